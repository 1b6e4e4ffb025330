/*
 * Maps type names to node factories in one shared table; has() and create() first make sure the
 * engine's own types are in it.
 */
#include "engine/resource/node_type_registry.h"

#include <map>

#include "engine/core/node2d.h"

namespace kel {

namespace {

std::map<std::string, NodeTypeRegistry::Factory, std::less<>>& factories() {
    static std::map<std::string, NodeTypeRegistry::Factory, std::less<>> f;
    return f;
}

}  // namespace

// Must not call ensure_engine_types(): that function registers through here while its static is
// still being initialised, and entering it again at that point is undefined behaviour.
void NodeTypeRegistry::add(std::string_view type_name, Factory factory) {
    factories()[std::string(type_name)] = std::move(factory);
}

bool NodeTypeRegistry::has(std::string_view type_name) {
    ensure_engine_types();
    return factories().count(type_name) != 0;
}

std::unique_ptr<Node> NodeTypeRegistry::create(std::string_view type_name) {
    ensure_engine_types();
    auto it = factories().find(type_name);
    return it == factories().end() ? nullptr : it->second();
}

void NodeTypeRegistry::ensure_engine_types() {
    static const bool done = [] {
        register_node_type<Node>("Node");
        register_node_type<Node2D>("Node2D");
        return true;
    }();
    (void)done;
}

}  // namespace kel
