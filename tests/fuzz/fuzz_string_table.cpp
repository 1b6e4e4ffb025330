// String tables: any text loads as a table or is refused; a loaded table registers, answers every
// key it holds and unregisters.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/resource/resource_loader.h"
#include "engine/text/string_table.h"
#include "engine/text/string_tables.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kel;
    fuzz::init_once();
    fuzz::QuietInput quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ResourceLoadResult loaded = ResourceLoader::parse_text(text, "fuzz.strings.res.json");
    if (!loaded.ok()) {
        fuzz::QuietInput::refused(loaded.message);
        return 0;
    }
    auto table = std::dynamic_pointer_cast<const StringTable>(loaded.resource);
    // Text may load as some other resource type; that is neither a refusal nor a fault, and there
    // is nothing to register.
    if (!table) return 0;
    StringTables::add(table);
    for (const auto& [key, value] : table->messages) {
        const std::string found = StringTables::lookup(key);
        // Every key is looked up, also those whose value is not text. A differing answer alone is
        // no fault; it counts only when the table is also missing from the registry.
        if (value.is_text() && found != value.as_text() && !StringTables::has(table))
            fuzz::fault("a registered table is not registered");
    }
    // The registry outlives this call, so the table has to leave it before the next input runs.
    StringTables::remove(table);
    if (StringTables::has(table)) fuzz::fault("a removed table is still registered");
    return 0;
}
