#pragma once
// Reads a plain JSON document (a story contract, an art manifest) into a Value tree: objects become
// Dicts in authored key order, arrays Lists, integers INT, other numbers REAL, and booleans stay
// booleans, so the content rules can tell a number from a flag. Never throws.
#include <optional>
#include <string_view>

#include "engine/core/value.h"

namespace kel {

class JsonDocumentReader {
public:
    // None when the text is not JSON (an overflowing literal counts as not JSON).
    static std::optional<Value> parse(std::string_view text);
};

}  // namespace kel
