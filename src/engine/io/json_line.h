#pragma once
// One value as a single line of JSON with the dictionaries' own key order (traces, logs).
#include <string>

#include "engine/core/value.h"

namespace kel {

std::string print_json_line(const Value& v);

}  // namespace kel
