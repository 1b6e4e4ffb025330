#pragma once
// Reading authored values out of free-form dictionaries (beat rows, mud spans, encounter authoring
// records) and small helpers shared by the validators of the stage records.
//
// Authored dictionaries come straight from JSON, so a pair may arrive as a two-entry list of numbers
// or as a point value; a missing or malformed entry answers the caller's fallback, and the rules
// compare that fallback like any other value.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.h"
#include "engine/math/vector2.h"

namespace kel {

// A two-number pair as reals: a list [a, b] of numbers, or a Vector2/Vector2i value.
bool value_to_pair(const Value& v, double& a, double& b);
// The pair at key, or the fallback when the key is absent or not a pair.
void dict_pair(const Dict& d, std::string_view key, double fallback_a, double fallback_b, double& a,
               double& b);
// A number at key as a real; the fallback when absent; NaN (equal to nothing) when present but not
// a number, so a malformed entry never matches a typed field.
double dict_number(const Dict& d, std::string_view key, double fallback);
// Text at key; the fallback when absent; empty when present but not text.
std::string dict_text(const Dict& d, std::string_view key, std::string_view fallback = "");
// True only for a present boolean true; the fallback when absent.
bool dict_true(const Dict& d, std::string_view key, bool fallback);
// A point as floats: [x, y] of numbers or a vector value.
bool value_to_vector2(const Value& v, Vector2& out);

// "(a, b)" with whole numbers, as the review sentences print pairs.
std::string pair_text(int a, int b);

}  // namespace kel
