#pragma once
// StringTable: one locale's texts by key, a data resource:
//   {"type": "StringTable", "locale": "en", "messages": {"story.intro": "..."}}
// Header-only so the resource loader can register it without linking the text module.
#include <string>
#include <string_view>

#include "engine/core/value.h"
#include "engine/resource/resource.h"

namespace kel {

class StringTable : public Resource {
public:
    std::string locale = "en";
    Dict messages;

    // The text at key, or null when absent or not a text.
    const std::string* find(std::string_view key) const {
        const Value* v = messages.find(key);
        return v && v->is_text() ? &v->as_text() : nullptr;
    }
};

}  // namespace kel
