/*
 * Turns JSON text into the engine's Value tree, giving an empty result for malformed text or a
 * number that is not finite.
 */
#include "content/json_document_reader.h"

#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace kel {

namespace {

// Recurses through arrays and objects with one shared overflow flag. The flag is only ever set, so
// conversion runs to the end and parse then discards the whole tree.
Value to_value(const nlohmann::ordered_json& j, bool& overflow) {
    switch (j.type()) {
        case nlohmann::ordered_json::value_t::null: return Value();
        case nlohmann::ordered_json::value_t::boolean: return Value(j.get<bool>());
        case nlohmann::ordered_json::value_t::number_integer: return Value(j.get<int64_t>());
        case nlohmann::ordered_json::value_t::number_unsigned: {
            uint64_t u = j.get<uint64_t>();
            // Integers up to 9223372036854775807 stay exact. Larger ones become doubles and may
            // lose low digits.
            if (u <= uint64_t(INT64_MAX)) return Value(int64_t(u));
            return Value(double(u));
        }
        case nlohmann::ordered_json::value_t::number_float: {
            double d = j.get<double>();
            if (!std::isfinite(d)) overflow = true;
            return Value(d);
        }
        case nlohmann::ordered_json::value_t::string: return Value(j.get<std::string>());
        case nlohmann::ordered_json::value_t::array: {
            List list;
            list.reserve(j.size());
            for (const auto& e : j) list.push_back(to_value(e, overflow));
            return Value(std::move(list));
        }
        case nlohmann::ordered_json::value_t::object: {
            Dict dict;
            for (auto it = j.begin(); it != j.end(); ++it) dict.set(it.key(), to_value(it.value(), overflow));
            return Value(std::move(dict));
        }
        default: return Value();
    }
}

}  // namespace

std::optional<Value> JsonDocumentReader::parse(std::string_view text) {
    // The final false turns off parse exceptions, so malformed text comes back as a discarded
    // value, which the next line must catch before conversion.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    bool overflow = false;
    Value v = to_value(j, overflow);
    if (overflow) return std::nullopt;
    return v;
}

}  // namespace kel
