// Input timelines (the headless driver's --input): any text parses or is refused with its line; a
// timeline that parses and names only known actions is fed into a running tree.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "engine/app/input_timeline.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kel;
    fuzz::init_once();
    fuzz::QuietInput quiet;
    static SceneTree* tree = new SceneTree();  // one tree for the whole run, on purpose never freed
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    InputTimeline timeline;
    std::string why;
    if (!timeline.parse(text, &why) || !timeline.check_actions(tree->ext<Input>(), &why)) {
        fuzz::QuietInput::refused(why);
        return 0;
    }
    timeline.feed_until(*tree, std::numeric_limits<uint64_t>::max());
    tree->step_frame(SceneTree::TICK_SECONDS);
    return 0;
}
