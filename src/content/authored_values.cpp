/*
 * Turns loosely typed authored values into pairs, numbers, text and flags that validators can
 * compare. value_to_pair does the conversion that dict_pair and value_to_vector2 build on. The
 * dict_ helpers look a key up once and, where the difference matters, treat a missing entry apart
 * from a malformed one.
 */
#include "content/authored_values.h"

#include <cmath>
#include <limits>

#include "engine/core/strf.h"

namespace kel {

bool value_to_pair(const Value& v, double& a, double& b) {
    switch (v.kind()) {
        case Value::Kind::LIST: {
            const List& l = v.as_list();
            // Both entries are tested before a or b is written, so [3, "4"] returns false and
            // leaves the caller's values alone.
            if (l.size() != 2 || !l[0].is_number() || !l[1].is_number()) return false;
            a = l[0].as_real();
            b = l[1].as_real();
            return true;
        }
        case Value::Kind::VECTOR2: {
            Vector2 p = v.as_vector2();
            a = p.x;
            b = p.y;
            return true;
        }
        case Value::Kind::VECTOR2I: {
            Vector2i p = v.as_vector2i();
            a = p.x;
            b = p.y;
            return true;
        }
        default:
            return false;
    }
}

void dict_pair(const Dict& d, std::string_view key, double fallback_a, double fallback_b, double& a,
               double& b) {
    const Value* v = d.find(key);
    if (!v || !value_to_pair(*v, a, b)) {
        a = fallback_a;
        b = fallback_b;
    }
}

double dict_number(const Dict& d, std::string_view key, double fallback) {
    const Value* v = d.find(key);
    if (!v) return fallback;
    if (!v->is_number()) return std::numeric_limits<double>::quiet_NaN();
    return v->as_real();
}

std::string dict_text(const Dict& d, std::string_view key, std::string_view fallback) {
    const Value* v = d.find(key);
    if (!v) return std::string(fallback);
    return v->as_text();
}

bool dict_true(const Dict& d, std::string_view key, bool fallback) {
    const Value* v = d.find(key);
    if (!v) return fallback;
    // A present 1 or "true" gives false even when the fallback is true.
    return v->is_bool() && v->as_bool();
}

bool value_to_vector2(const Value& v, Vector2& out) {
    double a = 0.0, b = 0.0;
    if (!value_to_pair(v, a, b)) return false;
    // Written only after a successful read; the doubles are narrowed to float here.
    out = Vector2(float(a), float(b));
    return true;
}

std::string pair_text(int a, int b) { return strf("(%d, %d)", a, b); }

}  // namespace kel
