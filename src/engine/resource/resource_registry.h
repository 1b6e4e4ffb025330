#pragma once
// ResourceRegistry: the registered record classes (name, parent, factory, field table). Used by the
// loader; record code registers through resource_class.h.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/resource/resource_class.h"

namespace kel {

namespace detail {

class ResourceClassInfo {
public:
    std::string name;
    std::string base_name;  // empty: derives from Resource directly
    std::function<std::shared_ptr<Resource>()> factory;
    const std::type_info* cls = nullptr;
    std::vector<std::pair<std::string, FieldBinding>> fields;  // in registration order
};

}  // namespace detail

class ResourceRegistry {
public:
    static const detail::ResourceClassInfo* find(std::string_view type_name);
    static const detail::ResourceClassInfo* find(const std::type_info& cls);
    // The field's binding on the class or, failing that, on its registered parents.
    static const detail::FieldBinding* find_field(const detail::ResourceClassInfo& info,
                                                  std::string_view field);
    // Registers the engine's own record classes (StringTable); idempotent.
    static void ensure_engine_classes();
};

}  // namespace kel
