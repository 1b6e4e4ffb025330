#pragma once
// Registration of record types with the resource loader.
//
//   register_resource_class<AttackWindow>("AttackWindow")
//       .field("start", &AttackWindow::start)
//       .field("shapes", &AttackWindow::shapes);
//   register_resource_class<ContactOnlyAttackDefinition, AttackDefinition>("ContactOnlyAttackDefinition")
//       .field(...);   // inherits every field registered for AttackDefinition
//
// Field member types understood by the loader:
//   bool; int, int64_t (integral JSON numbers only, clamped into range); double, float (any JSON
//   number; never a bool); std::string; Vector2 ([x, y]); Vector2i ([x, y], integral); Rect2
//   ([x, y, w, h]); Color ([r, g, b] or [r, g, b, a]); Value (any JSON); Dict (object, key order
//   kept); List (array); std::vector<X> of bool/int/int64_t/double/float/std::string/Vector2/
//   Vector2i/Rect2/Color/Dict; std::shared_ptr<const R> (R a Resource subclass: inline object,
//   {"$ref": "path.res.json"} or null; an inline object without "type" takes R, one with "type"
//   must name R or a registered subclass of R); std::vector<std::shared_ptr<const R>> (entries may
//   be null).
// Missing fields keep the class default. An unknown field or a wrong kind fails the load, naming
// the file and the field. Loading never runs validation.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/resource/resource.h"

namespace kel {

namespace detail {
struct FieldBinding;  // defined by the loader
class ResourceClassInfo;
ResourceClassInfo& register_class_info(std::string_view type_name, std::string_view base_type_name,
                                       std::function<std::shared_ptr<Resource>()> factory,
                                       const std::type_info& cls);
template <class F>
struct FieldTraits;  // specialised in resource_class_impl.h
void add_field(ResourceClassInfo& info, std::string_view name, FieldBinding binding);
}  // namespace detail

template <class T>
class ResourceClass {
public:
    explicit ResourceClass(detail::ResourceClassInfo& info) : _info(info) {}
    template <class F>
    ResourceClass& field(std::string_view name, F T::*member);

private:
    detail::ResourceClassInfo& _info;
};

// Registers T under type_name (idempotent: a second registration of the same name answers the
// existing class). Base is the registered parent class whose fields T inherits, or Resource.
template <class T, class Base = Resource>
ResourceClass<T> register_resource_class(std::string_view type_name);

}  // namespace kel

#include "engine/resource/resource_class_impl.h"
