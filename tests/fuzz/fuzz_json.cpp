// The JSON reader: any bytes parse or are refused; what parses survives the trip to Value and back
// and prints to text that parses again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/io/json.h"
#include "engine/io/json_value.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kel;
    fuzz::init_once();
    fuzz::QuietInput quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    json::SortedJson sorted;
    const bool sorted_ok = json::parse(text, sorted, &why);
    json::Json ordered;
    if (json::parse(text, ordered, &why) != sorted_ok) fuzz::fault("the two JSON flavours disagree");
    if (!sorted_ok) {
        fuzz::QuietInput::refused(why);
        return 0;
    }
    const Value v = json::to_value(ordered);
    for (const std::string& printed : {json::print_record(sorted), json::print_ordered(json::from_value(v))}) {
        Value again;
        if (!parse_json(printed, again, &why)) fuzz::fault("printed JSON does not parse again");
    }
    return 0;
}
