/*
 * Keeps the table of record classes that the loader consults, filled by register_class_info and
 * add_field. Each class is found by name or by C++ type, and find_field climbs from a class to its
 * parents by name. Registration has to precede loading; ensure_engine_classes does this for the
 * engine's own class.
 */
#include "engine/resource/resource_registry.h"

#include <map>
#include <typeindex>

#include "engine/core/log.h"
#include "engine/core/strf.h"
#include "engine/text/string_table.h"

namespace kel {

namespace {

// by_name owns the infos and by_type borrows them. Each info sits in its own heap block, so
// pointers and references to it survive later registrations.
struct Registry {
    std::map<std::string, std::unique_ptr<detail::ResourceClassInfo>, std::less<>> by_name;
    std::map<std::type_index, detail::ResourceClassInfo*> by_type;
};

// A function-local static exists from its first use, so registering during static initialization
// works in any order.
Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

namespace detail {

// A name registered again returns the existing info, with its first factory and parent unchanged.
ResourceClassInfo& register_class_info(std::string_view type_name, std::string_view base_type_name,
                                       std::function<std::shared_ptr<Resource>()> factory,
                                       const std::type_info& cls) {
    Registry& r = registry();
    if (auto it = r.by_name.find(type_name); it != r.by_name.end()) {
        if (*it->second->cls != cls)
            log_error(strf("Resource class %.*s is already registered for another C++ class",
                           int(type_name.size()), type_name.data()));
        return *it->second;
    }
    auto info = std::make_unique<ResourceClassInfo>();
    info->name = std::string(type_name);
    info->base_name = std::string(base_type_name);
    info->factory = std::move(factory);
    info->cls = &cls;
    ResourceClassInfo& ref = *info;
    // emplace does not overwrite, so a class registered under two names is found by type under the
    // first.
    r.by_type.emplace(std::type_index(cls), &ref);
    r.by_name.emplace(ref.name, std::move(info));
    return ref;
}

void add_field(ResourceClassInfo& info, std::string_view name, FieldBinding binding) {
    for (auto& [n, b] : info.fields) {
        if (n == name) {  // a repeated registration replaces the binding
            b = std::move(binding);
            return;
        }
    }
    info.fields.emplace_back(std::string(name), std::move(binding));
}

std::string registered_name_of(const std::type_info& cls) {
    const ResourceClassInfo* info = ResourceRegistry::find(cls);
    return info ? info->name : std::string();
}

void report_unregistered_base(std::string_view type_name) {
    log_error(strf("Resource class %.*s: its parent class is not registered, so it inherits no fields",
                   int(type_name.size()), type_name.data()));
}

}  // namespace detail

const detail::ResourceClassInfo* ResourceRegistry::find(std::string_view type_name) {
    auto& m = registry().by_name;
    auto it = m.find(type_name);
    return it == m.end() ? nullptr : it->second.get();
}

// Matches the exact class; an unregistered subclass does not find its parent.
const detail::ResourceClassInfo* ResourceRegistry::find(const std::type_info& cls) {
    auto& m = registry().by_type;
    auto it = m.find(std::type_index(cls));
    return it == m.end() ? nullptr : it->second;
}

const detail::FieldBinding* ResourceRegistry::find_field(const detail::ResourceClassInfo& info,
                                                         std::string_view field) {
    // Starting at the class itself lets its field hide a parent's field of the same name.
    const detail::ResourceClassInfo* c = &info;
    // The chain is short; a depth guard keeps a mis-registered cycle from hanging.
    for (int depth = 0; c && depth < 64; ++depth) {
        for (const auto& [n, b] : c->fields)
            if (n == field) return &b;
        // An unregistered parent gives null and ends the climb.
        c = c->base_name.empty() ? nullptr : find(c->base_name);
    }
    return nullptr;
}

void ResourceRegistry::ensure_engine_classes() {
    // The static's initializer runs once, so later calls do no work.
    static const bool done = [] {
        register_resource_class<StringTable>("StringTable")
            .field("locale", &StringTable::locale)
            .field("messages", &StringTable::messages);
        return true;
    }();
    (void)done;
}

}  // namespace kel
