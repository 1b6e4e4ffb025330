#pragma once
// Value: the dynamic value of free-form dictionaries, node metadata and scene-file props.
// Bool is never a number; is_number() covers int and real; numbers compare by value (1 == 1.0);
// copies are deep. Dict keeps insertion order.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect2.h"
#include "engine/math/vector2.h"

namespace kel {

class Resource;
class Value;
using List = std::vector<Value>;

class Dict {
public:
    using Entry = std::pair<std::string, Value>;
    Dict() = default;
    Dict(std::initializer_list<Entry> init);

    bool has(std::string_view key) const;
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    // The value at key, or def when absent.
    const Value& get(std::string_view key, const Value& def) const;
    // Inserts at the end, or replaces in place (keeping the key's position).
    void set(std::string key, Value v);
    bool erase(std::string_view key);
    // Defined below Value: the entries' type must be complete first (clang insists).
    size_t size() const;
    bool empty() const;
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;
    const std::vector<Entry>& entries() const { return _entries; }
    bool operator==(const Dict& o) const;

private:
    std::vector<Entry> _entries;
};

class Value {
public:
    enum class Kind { NIL, BOOL, INT, REAL, TEXT, VECTOR2, VECTOR2I, RECT2, COLOR, LIST, DICT, RESOURCE };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : _v(b) {}
    Value(int i) : _v(int64_t(i)) {}
    Value(int64_t i) : _v(i) {}
    Value(double d) : _v(d) {}
    Value(const char* s) : _v(std::string(s)) {}
    Value(std::string s) : _v(std::move(s)) {}
    Value(std::string_view s) : _v(std::string(s)) {}
    Value(Vector2 v) : _v(v) {}
    Value(Vector2i v) : _v(v) {}
    Value(Rect2 r) : _v(r) {}
    Value(Color c) : _v(c) {}
    Value(List l) : _v(std::make_shared<List>(std::move(l))) {}
    Value(Dict d) : _v(std::make_shared<Dict>(std::move(d))) {}
    Value(std::shared_ptr<const Resource> r) : _v(std::move(r)) {}

    Value(const Value& o);
    Value& operator=(const Value& o);
    Value(Value&&) noexcept = default;
    Value& operator=(Value&&) noexcept = default;

    Kind kind() const { return Kind(_v.index()); }
    bool is_nil() const { return kind() == Kind::NIL; }
    bool is_bool() const { return kind() == Kind::BOOL; }
    bool is_int() const { return kind() == Kind::INT; }
    // An int that fits in 32 bits: what an int property takes without wrapping.
    bool is_int32() const {
        return is_int() && std::get<int64_t>(_v) >= INT32_MIN && std::get<int64_t>(_v) <= INT32_MAX;
    }
    bool is_real() const { return kind() == Kind::REAL; }
    bool is_number() const { return is_int() || is_real(); }
    bool is_text() const { return kind() == Kind::TEXT; }
    bool is_list() const { return kind() == Kind::LIST; }
    bool is_dict() const { return kind() == Kind::DICT; }

    // Typed reads; the default comes back when the kind differs (a bool never reads as a number).
    bool as_bool(bool def = false) const;
    int64_t as_int(int64_t def = 0) const;   // ints, and reals that are whole and in range
    double as_real(double def = 0.0) const;  // ints and reals
    const std::string& as_text() const;      // empty text when not text
    Vector2 as_vector2(Vector2 def = {}) const;
    Vector2i as_vector2i(Vector2i def = {}) const;
    Rect2 as_rect2(Rect2 def = {}) const;
    Color as_color(Color def = {}) const;
    const List& as_list() const;
    const Dict& as_dict() const;
    List* list_ptr();
    Dict* dict_ptr();
    std::shared_ptr<const Resource> as_resource() const;

    bool operator==(const Value& o) const;
    std::string kind_name() const;

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, Vector2, Vector2i, Rect2, Color,
                 std::shared_ptr<List>, std::shared_ptr<Dict>, std::shared_ptr<const Resource>>
        _v;
};

inline size_t Dict::size() const { return _entries.size(); }
inline bool Dict::empty() const { return _entries.empty(); }
inline std::vector<Dict::Entry>::const_iterator Dict::begin() const { return _entries.begin(); }
inline std::vector<Dict::Entry>::const_iterator Dict::end() const { return _entries.end(); }

}  // namespace kel
