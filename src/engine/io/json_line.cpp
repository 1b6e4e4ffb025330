/*
 * Dumps without an indent, which keeps the whole value on one line.
 */
#include "engine/io/json_line.h"

#include "engine/io/json.h"

namespace kel {

std::string print_json_line(const Value& v) { return json::from_value(v).dump(); }

}  // namespace kel
