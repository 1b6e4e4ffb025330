#pragma once
// SceneFile: a parsed "<path>.scene.json" node tree, cached by packaged path, instanced on demand.
//
// Each node is an object:
//   {"type": "Node2D", "name": "StageRoot", "props": {...}, "groups": [...], "meta": {...},
//    "children": [...]}
// or an instance of another scene, whose root takes the overrides:
//   {"instance": "ui/stage_hud.scene.json", "name": "HUD", "props": {...}, "groups": [...],
//    "meta": {...}, "children": [...]}
// Only "type" (or "instance") is required; a node without "name" keeps the instance root's name, or
// takes its type name. An instance's props are applied after the instanced scene's own, its groups
// and meta are added, and its children come after the instanced ones.
//
// Prop and meta values:
//   [x, y] (two numbers)             Vector2
//   {"$vector2i": [x, y]}            Vector2i (whole numbers)
//   {"$rect2": [x, y, w, h]}         Rect2
//   {"$color": [r, g, b] | [r, g, b, a]}  Color
//   {"$res": "path.res.json"}        the loaded resource (also {"$ref": ...}), loaded with the scene
//   {"$scene": "path.scene.json"}    the path as text, checked to name an existing scene file; the
//                                    receiving node loads it when it needs it (scenes may name
//                                    each other without loading in a loop)
//   other arrays                     List (elements converted the same way)
//   other objects, texts, numbers, bools, null   Dict (values kept as JSON gives them), text, ...
// Props are applied through Node::configure(), in file order; one it refuses fails the instancing,
// naming the file, the node and the prop. Scene files hold no connections.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/error.h"
#include "engine/core/node.h"

namespace kel {

struct SceneNodeDesc;  // the parsed form of one node

class SceneFile {
public:
    struct LoadResult {
        std::shared_ptr<const SceneFile> scene;
        Error error = Error::OK;  // INVALID_PARAMETER, FILE_NOT_FOUND, FILE_CORRUPT
        std::string message;
        bool ok() const { return scene != nullptr; }
    };

    ~SceneFile();

    // Parses the file (instances and $res values eagerly) through the cache.
    static LoadResult load(std::string_view packaged_path);
    // Parses JSON text without caching (tests). label names it in messages.
    static LoadResult parse_text(std::string_view json_text, std::string_view label = "<scene>");
    static bool is_cached(std::string_view packaged_path);
    static void clear_cache();

    const std::string& path() const { return _path; }

    // A fresh node tree, outside any tree; null (with the reason in message) when a prop is refused.
    std::unique_ptr<Node> instantiate(std::string* message = nullptr) const;
    template <class T>
    std::unique_ptr<T> instantiate_as(std::string* message = nullptr) const {
        std::unique_ptr<Node> n = instantiate(message);
        if (!n) return nullptr;
        if (auto* t = dynamic_cast<T*>(n.get())) {
            n.release();
            return std::unique_ptr<T>(t);
        }
        if (message) *message = _path + ": the scene's root is not of the type asked for";
        return nullptr;
    }

    // Internal: made by load() and parse_text().
    SceneFile(std::string path, std::unique_ptr<SceneNodeDesc> root);

private:
    std::string _path;
    std::unique_ptr<SceneNodeDesc> _root;
};

class SceneTree;
// Installs the scene-file loader and probe on the tree, so switch_scene() answers INVALID_PARAMETER
// for a refused path, FILE_NOT_FOUND for a missing file and FILE_CORRUPT for one that fails to load
// or instance (the reason goes to the error log).
void install_scene_loader(SceneTree& tree);

}  // namespace kel
