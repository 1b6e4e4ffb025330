/*
 * Stores dynamic values as a tagged variant and dictionaries as a vector of entries searched in
 * order. Typed reads test which alternative is held and fall back to a default instead of failing.
 * Lists and dictionaries sit behind shared pointers, so copying and comparing need code that looks
 * through the pointer.
 */
#include "engine/core/value.h"

#include <cmath>

#include "engine/math/math_util.h"

namespace kel {

// ---- Dict ----

Dict::Dict(std::initializer_list<Entry> init) {
    // Going through set() merges duplicates: {a:1, b:2, a:3} becomes {a:3, b:2}.
    for (auto& e : init) set(e.first, e.second);
}

bool Dict::has(std::string_view key) const { return find(key) != nullptr; }

// The result points into _entries, so appending or erasing an entry can invalidate it.
const Value* Dict::find(std::string_view key) const {
    for (auto& e : _entries)
        if (e.first == key) return &e.second;
    return nullptr;
}

Value* Dict::find(std::string_view key) {
    for (auto& e : _entries)
        if (e.first == key) return &e.second;
    return nullptr;
}

// When the key is absent the result refers to def itself, so don't keep the reference if def was a
// temporary.
const Value& Dict::get(std::string_view key, const Value& def) const {
    const Value* v = find(key);
    return v ? *v : def;
}

void Dict::set(std::string key, Value v) {
    if (Value* existing = find(key)) {
        *existing = std::move(v);
        return;
    }
    _entries.emplace_back(std::move(key), std::move(v));
}

bool Dict::erase(std::string_view key) {
    for (auto it = _entries.begin(); it != _entries.end(); ++it)
        if (it->first == key) {
            // Later entries shift down and keep their order. The iterator is invalid from here on,
            // hence the immediate return.
            _entries.erase(it);
            return true;
        }
    return false;
}

// Order counts: {a:1, b:2} differs from {b:2, a:1}.
bool Dict::operator==(const Dict& o) const { return _entries == o._entries; }

// ---- Value ----

Value::Value(const Value& o) { *this = o; }

// The copy constructor also comes through here, and copying a container copies its elements the
// same way, so nesting is handled by recursion.
Value& Value::operator=(const Value& o) {
    if (this == &o) return *this;
    // Lists and dictionaries are deep-copied so no two values share a container.
    if (auto* l = std::get_if<std::shared_ptr<List>>(&o._v))
        _v = std::make_shared<List>(**l);
    else if (auto* d = std::get_if<std::shared_ptr<Dict>>(&o._v))
        _v = std::make_shared<Dict>(**d);
    else
        _v = o._v;
    return *this;
}

bool Value::as_bool(bool def) const {
    auto* b = std::get_if<bool>(&_v);
    return b ? *b : def;
}

int64_t Value::as_int(int64_t def) const {
    if (auto* i = std::get_if<int64_t>(&_v)) return *i;
    if (auto* d = std::get_if<double>(&_v)) {
        // 3.0 reads as 3, while 2.5 and NaN give def. Infinity passes this test, which leaves the
        // range to trunc_to_int64.
        if (std::trunc(*d) != *d) return def;
        return trunc_to_int64(*d, def);
    }
    return def;
}

double Value::as_real(double def) const {
    if (auto* d = std::get_if<double>(&_v)) return *d;
    if (auto* i = std::get_if<int64_t>(&_v)) return double(*i);
    return def;
}

const std::string& Value::as_text() const {
    // A static object lets the mismatch case return a reference that stays valid.
    static const std::string empty;
    auto* s = std::get_if<std::string>(&_v);
    return s ? *s : empty;
}

Vector2 Value::as_vector2(Vector2 def) const {
    if (auto* v = std::get_if<Vector2>(&_v)) return *v;
    if (auto* v = std::get_if<Vector2i>(&_v)) return v->to_float();
    return def;
}

Vector2i Value::as_vector2i(Vector2i def) const {
    auto* v = std::get_if<Vector2i>(&_v);
    return v ? *v : def;
}

Rect2 Value::as_rect2(Rect2 def) const {
    auto* r = std::get_if<Rect2>(&_v);
    return r ? *r : def;
}

Color Value::as_color(Color def) const {
    auto* c = std::get_if<Color>(&_v);
    return c ? *c : def;
}

const List& Value::as_list() const {
    static const List empty;
    auto* l = std::get_if<std::shared_ptr<List>>(&_v);
    return l ? **l : empty;
}

const Dict& Value::as_dict() const {
    static const Dict empty;
    auto* d = std::get_if<std::shared_ptr<Dict>>(&_v);
    return d ? **d : empty;
}

List* Value::list_ptr() {
    auto* l = std::get_if<std::shared_ptr<List>>(&_v);
    return l ? l->get() : nullptr;
}

Dict* Value::dict_ptr() {
    auto* d = std::get_if<std::shared_ptr<Dict>>(&_v);
    return d ? d->get() : nullptr;
}

std::shared_ptr<const Resource> Value::as_resource() const {
    auto* r = std::get_if<std::shared_ptr<const Resource>>(&_v);
    return r ? *r : nullptr;
}

bool Value::operator==(const Value& o) const {
    // Numbers compare by value across int and real; a bool is never a number.
    if (is_number() && o.is_number()) {
        // Two ints compare exactly. Mixed pairs go through double, so int 9007199254740993 equals
        // real 9007199254740992.0 after rounding.
        if (is_int() && o.is_int()) return as_int() == o.as_int();
        return as_real() == o.as_real();
    }
    if (_v.index() != o._v.index()) return false;
    // Comparing the variants directly would compare container addresses, so contents are compared
    // here. Resources do reach the last line and are equal only when they share the same pointer.
    if (is_list()) return as_list() == o.as_list();
    if (is_dict()) return as_dict() == o.as_dict();
    return _v == o._v;
}

std::string Value::kind_name() const {
    // Indexed by the variant's alternative, so this table, Kind and the variant's type list must
    // keep the same order.
    static const char* names[] = {"null",     "bool",  "int",   "real", "text",       "Vector2",
                                  "Vector2i", "Rect2", "Color", "list", "dictionary", "resource"};
    return names[_v.index()];
}

}  // namespace kel
