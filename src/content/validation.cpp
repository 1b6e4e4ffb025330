/*
 * Builds the text of a validation failure, raises it when there is something to report, and spells
 * loose values as text for comparisons.
 */
#include "content/validation.h"

#include "engine/core/contract.h"
#include "engine/core/strf.h"

namespace kel {

std::string join_validation_errors(std::string_view header, const ValidationErrors& errors) {
    std::string text(header);
    for (size_t i = 0; i < errors.size(); ++i) {
        // The first sentence gets no bullet here, so the header has to end with one. An empty list
        // returns the bare header.
        if (i > 0) text += "\n- ";
        text += errors[i];
    }
    return text;
}

void fail_on_validation_errors(std::string_view header, const ValidationErrors& errors) {
    if (!errors.empty()) fail_validation(join_validation_errors(header, errors));
}

std::string value_as_text(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::TEXT:
            return v.as_text();
        case Value::Kind::INT:
            return strf("%" PRId64, v.as_int());
        case Value::Kind::REAL:
            return real_text(v.as_real());
        case Value::Kind::BOOL:
            return v.as_bool() ? "true" : "false";
        case Value::Kind::NIL:
            return "null";
        default:
            // Other kinds yield only the name of their kind, so two different values of such a
            // kind read the same.
            return v.kind_name();
    }
}

}  // namespace kel
