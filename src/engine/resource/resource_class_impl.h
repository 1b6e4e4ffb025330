#pragma once
// The template half of resource_class.h. The JSON itself stays inside the loader: a field reader
// sees an opaque JsonNode and reports errors through the opaque LoadContext, so record headers never
// include nlohmann.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/value.h"
#include "engine/math/color.h"
#include "engine/math/rect2.h"
#include "engine/math/vector2.h"
#include "engine/resource/resource.h"

namespace kel {
namespace detail {

class JsonNode;     // one JSON value of the file being loaded (defined by the loader)
class LoadContext;  // the load in progress: file, field path, shared records, first error

// Reads one JSON value into one member of the record being built.
struct FieldBinding {
    std::function<bool(Resource& target, const JsonNode& node, LoadContext& ctx)> read;
};

// Readers for each member type the loader understands. Each answers false after recording the
// error (file and field named) in ctx.
bool read_field(const JsonNode& n, LoadContext& c, bool& out);
bool read_field(const JsonNode& n, LoadContext& c, int& out);
bool read_field(const JsonNode& n, LoadContext& c, int64_t& out);
bool read_field(const JsonNode& n, LoadContext& c, double& out);
bool read_field(const JsonNode& n, LoadContext& c, float& out);
bool read_field(const JsonNode& n, LoadContext& c, std::string& out);
bool read_field(const JsonNode& n, LoadContext& c, Vector2& out);
bool read_field(const JsonNode& n, LoadContext& c, Vector2i& out);
bool read_field(const JsonNode& n, LoadContext& c, Rect2& out);
bool read_field(const JsonNode& n, LoadContext& c, Color& out);
bool read_field(const JsonNode& n, LoadContext& c, Value& out);
bool read_field(const JsonNode& n, LoadContext& c, Dict& out);
bool read_field(const JsonNode& n, LoadContext& c, List& out);

// A record: null, {"$ref": "path.res.json"}, {"$ref": "#id"} or an inline object (its "type", when
// given, must make a record that accepts() takes; without one the declared class is made).
using ResourceAccepts = bool (*)(const Resource*);
bool read_resource(const JsonNode& n, LoadContext& c, const std::type_info& declared, ResourceAccepts accepts,
                   std::shared_ptr<const Resource>& out);
// Calls each() on every element of an array (the field path names the index); false for a non-array.
bool read_elements(const JsonNode& n, LoadContext& c,
                   const std::function<bool(const JsonNode&, LoadContext&)>& each);

template <class R>
bool accepts_as(const Resource* r) {
    return dynamic_cast<const R*>(r) != nullptr;
}

template <class R>
bool read_field(const JsonNode& n, LoadContext& c, std::shared_ptr<const R>& out) {
    static_assert(std::is_base_of_v<Resource, R>, "record fields hold Resource subclasses");
    std::shared_ptr<const Resource> r;
    if (!read_resource(n, c, typeid(R), &accepts_as<R>, r)) return false;
    out = std::dynamic_pointer_cast<const R>(r);
    return true;
}

template <class X>
bool read_field(const JsonNode& n, LoadContext& c, std::vector<X>& out) {
    std::vector<X> items;
    const bool ok = read_elements(n, c, [&](const JsonNode& e, LoadContext& ec) {
        X x{};
        if (!read_field(e, ec, x)) return false;
        items.push_back(std::move(x));
        return true;
    });
    if (ok) out = std::move(items);
    return ok;
}

template <class F>
struct FieldTraits {
    static bool read(const JsonNode& n, LoadContext& c, F& out) { return read_field(n, c, out); }
};

// The registered name of a class ("" for Resource itself or an unregistered class).
std::string registered_name_of(const std::type_info& cls);
// Logs that a class was registered on a parent that is not (its inherited fields would be lost).
void report_unregistered_base(std::string_view type_name);

}  // namespace detail

template <class T>
template <class F>
ResourceClass<T>& ResourceClass<T>::field(std::string_view name, F T::*member) {
    detail::add_field(
        _info, name,
        detail::FieldBinding{[member](Resource& r, const detail::JsonNode& n, detail::LoadContext& c) {
            return detail::FieldTraits<F>::read(n, c, dynamic_cast<T&>(r).*member);
        }});
    return *this;
}

template <class T, class Base>
ResourceClass<T> register_resource_class(std::string_view type_name) {
    static_assert(std::is_base_of_v<Resource, T>, "a record class derives from Resource");
    static_assert(std::is_base_of_v<Base, T>, "Base must be a parent of T");
    static_assert(std::is_default_constructible_v<T>, "a record class needs a default constructor");
    const std::string base =
        std::is_same_v<Base, Resource> ? std::string() : detail::registered_name_of(typeid(Base));
    if (!std::is_same_v<Base, Resource> && base.empty()) detail::report_unregistered_base(type_name);
    auto& info = detail::register_class_info(
        type_name, base, [] { return std::make_shared<T>(); }, typeid(T));
    return ResourceClass<T>(info);
}

}  // namespace kel
