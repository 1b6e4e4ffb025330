#pragma once
// Shared wording of validation failures. A record's error list is a list of plain sentences; an empty
// list means valid. validate() fails hard with "<header>" followed by the sentences joined by "\n- ".
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/contract.h"
#include "engine/core/value.h"

namespace kel {

using ValidationErrors = std::vector<std::string>;

// header + sentences joined by "\n- " ("MoveCatalog validation failed:\n- " + "a\n- b").
std::string join_validation_errors(std::string_view header, const ValidationErrors& errors);

// Throws ContractViolation with the joined text when errors is not empty.
void fail_on_validation_errors(std::string_view header, const ValidationErrors& errors);

// Small records check their rules by assertions: fail with the sentence unless cond holds.
inline void require_rule(bool cond, std::string_view sentence) {
    if (!cond) fail_validation(sentence);
}

// A free-form value compared "as text": text as itself, numbers and bools in their plain spelling.
std::string value_as_text(const Value& v);

}  // namespace kel
