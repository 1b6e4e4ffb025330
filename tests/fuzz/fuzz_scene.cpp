// Scene files: any text parses as a node tree or is refused; a tree that parses is instanced, so
// every prop goes through its node's configure. A node whose contract breaks throws, never crashes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/node.h"
#include "engine/resource/scene_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kel;
    fuzz::init_once();
    fuzz::QuietInput quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SceneFile::LoadResult parsed = SceneFile::parse_text(text, "fuzz.scene.json");
    if (!parsed.scene) {
        fuzz::QuietInput::refused(parsed.message);
        return 0;
    }
    try {
        std::string why;
        if (!parsed.scene->instantiate(&why)) fuzz::QuietInput::refused(why);
    } catch (const ContractViolation& e) {
        fuzz::QuietInput::refused(e.what());
    }
    return 0;
}
