#pragma once
// NodeTypeRegistry: node classes that scene files can name in "type".
//
//   register_node_type<StageHUD>("StageHUD");
//
// The engine's Node and Node2D are registered on first use.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/node.h"

namespace kel {

class NodeTypeRegistry {
public:
    using Factory = std::function<std::unique_ptr<Node>()>;
    // Idempotent per name; a later registration of the same name replaces the factory.
    static void add(std::string_view type_name, Factory factory);
    static bool has(std::string_view type_name);
    // A fresh node of the type, or null when the name is not registered.
    static std::unique_ptr<Node> create(std::string_view type_name);
    static void ensure_engine_types();
};

template <class T>
void register_node_type(std::string_view type_name) {
    static_assert(std::is_base_of_v<Node, T>, "scene node types derive from Node");
    static_assert(std::is_default_constructible_v<T>, "scene node types need a default constructor");
    NodeTypeRegistry::add(type_name, [] { return std::unique_ptr<Node>(std::make_unique<T>()); });
}

}  // namespace kel
