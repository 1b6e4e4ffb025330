/*
 * Parses scene files into a tree of SceneNodeDesc and builds live nodes from it. SceneFile::load
 * goes through a cache and a cycle guard to parse_document, where SceneParser checks the structure
 * and converts props and meta to Values, loading instanced scenes and resources on the way.
 * instantiate then walks the finished tree with build, as often as wanted, without parsing again.
 * Structural errors thus show up at load, while props that a node refuses show up at
 * instantiation. install_scene_loader connects both steps to a SceneTree.
 */
#include "engine/resource/scene_file.h"

#include <cfloat>
#include <limits>
#include <map>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/io/json.h"
#include "engine/io/packaged_data.h"
#include "engine/math/math_util.h"
#include "engine/resource/document_read.h"
#include "engine/resource/node_type_registry.h"
#include "engine/resource/resource_loader.h"

namespace kel {

// One parsed node. The parser sets exactly one of type and instance, and build only reads the
// tree, so one tree serves many instantiations.
struct SceneNodeDesc {
    std::string where;  // "<file>: node 'Root/HUD'", for messages
    std::string type;
    // This share keeps the instanced scene alive even after clear_cache.
    std::shared_ptr<const SceneFile> instance;
    // Empty when the file gives none; build then leaves the type name, or the name of the
    // instanced scene's root.
    std::string name;
    Dict props;  // in file order
    std::vector<std::string> groups;
    std::vector<std::pair<std::string, Value>> meta;
    std::vector<std::unique_ptr<SceneNodeDesc>> children;
};

namespace {

using json::Json;

// Keyed by packaged path. The transparent std::less<> lets a string_view be looked up directly.
std::map<std::string, std::shared_ptr<const SceneFile>, std::less<>>& scene_cache() {
    static std::map<std::string, std::shared_ptr<const SceneFile>, std::less<>> c;
    return c;
}

// Scene files being parsed, so an instance cycle fails instead of recursing forever.
std::vector<std::string>& parsing_stack() {
    static std::vector<std::string> s;
    return s;
}

// The parser changes message but not code, so even a missing instanced file makes the outer scene
// FILE_CORRUPT.
struct ParseError {
    Error code = Error::FILE_CORRUPT;
    std::string message;
};

class SceneParser {
public:
    explicit SceneParser(std::string file) : _file(std::move(file)) {}

    // Parses j and, recursively, its children; returns null with err filled on the first failure.
    // parent_path is empty for the root.
    std::unique_ptr<SceneNodeDesc> node(const Json& j, const std::string& parent_path, ParseError& err) {
        if (!j.is_object()) return fail(err, parent_path, "a node is an object");
        auto desc = std::make_unique<SceneNodeDesc>();
        const bool has_type = j.contains("type"), has_instance = j.contains("instance");
        // Equal flags mean both keys or neither, and both cases are refused.
        if (has_type == has_instance)
            return fail(err, parent_path, "a node has either \"type\" or \"instance\"");
        // Read early so that later messages can name the node; until the label is known, errors
        // are placed at the parent. A '/' in a name would blur the paths joined below.
        if (auto n = j.find("name"); n != j.end()) {
            if (!n->is_string() || n->get<std::string>().empty() ||
                n->get<std::string>().find('/') != std::string::npos)
                return fail(err, parent_path, "\"name\" must be a non-empty text without '/'");
            desc->name = n->get<std::string>();
        }
        if (has_type) {
            const Json& t = j["type"];
            if (!t.is_string()) return fail(err, parent_path, "\"type\" must be a text");
            desc->type = t.get<std::string>();
        }
        const std::string label =
            desc->name.empty() ? (has_type ? desc->type : std::string("<instance>")) : desc->name;
        // Under parent "Root", a node named "HUD" becomes "Root/HUD". An unnamed one is shown by
        // its type, or as "<instance>".
        const std::string here = parent_path.empty() ? label : parent_path + "/" + label;
        desc->where = strf("%s: node '%s'", _file.c_str(), here.c_str());

        for (const auto& [key, value] : j.items()) {
            // A misspelt key such as "prop" fails here instead of being ignored.
            if (key != "type" && key != "instance" && key != "name" && key != "props" && key != "groups" &&
                key != "meta" && key != "children")
                return fail(err, here, strf("unknown key \"%s\"", key.c_str()));
        }
        if (has_type && !NodeTypeRegistry::has(desc->type))
            return fail(err, here, strf("unknown node type '%s'", desc->type.c_str()));
        if (has_instance) {
            const Json& inst = j["instance"];
            if (!inst.is_string()) return fail(err, here, "\"instance\" must be a scene path");
            // Loads the instanced scene during parsing, through the same cache and guard, so an
            // instance cycle is found here and not while building nodes.
            SceneFile::LoadResult r = SceneFile::load(inst.get<std::string>());
            if (!r.scene)
                return fail(
                    err, here,
                    strf("cannot instance '%s': %s", inst.get<std::string>().c_str(), r.message.c_str()));
            desc->instance = r.scene;
        }
        if (auto p = j.find("props"); p != j.end()) {
            if (!p->is_object()) return fail(err, here, "\"props\" must be an object");
            for (const auto& [key, value] : p->items()) {
                Value v;
                std::string why;
                // Only the value is converted here; whether the node knows the prop is settled by
                // configure in build.
                if (!convert(value, v, why))
                    return fail(err, here, strf("prop '%s': %s", key.c_str(), why.c_str()));
                desc->props.set(key, std::move(v));
            }
        }
        if (auto g = j.find("groups"); g != j.end()) {
            if (!g->is_array()) return fail(err, here, "\"groups\" must be a list of texts");
            for (const auto& e : *g) {
                if (!e.is_string() || e.get<std::string>().empty())
                    return fail(err, here, "\"groups\" must be a list of texts");
                desc->groups.push_back(e.get<std::string>());
            }
        }
        if (auto m = j.find("meta"); m != j.end()) {
            if (!m->is_object()) return fail(err, here, "\"meta\" must be an object");
            for (const auto& [key, value] : m->items()) {
                Value v;
                std::string why;
                if (!convert(value, v, why))
                    return fail(err, here, strf("meta '%s': %s", key.c_str(), why.c_str()));
                desc->meta.emplace_back(key, std::move(v));
            }
        }
        if (auto c = j.find("children"); c != j.end()) {
            if (!c->is_array()) return fail(err, here, "\"children\" must be a list of nodes");
            for (const auto& e : *c) {
                auto child = node(e, here, err);
                // The nested call has already filled err.
                if (!child) return nullptr;
                desc->children.push_back(std::move(child));
            }
        }
        return desc;
    }

private:
    // Keeps the first message. The null result lets callers write "return fail(...)".
    std::unique_ptr<SceneNodeDesc> fail(ParseError& err, const std::string& at, const std::string& what) {
        if (err.message.empty())
            err.message = at.empty() ? strf("%s: %s", _file.c_str(), what.c_str())
                                     : strf("%s: node '%s': %s", _file.c_str(), at.c_str(), what.c_str());
        return nullptr;
    }

    // Fills as many entries as the array has and leaves the rest alone, so out needs room for hi.
    // Clamping to float's range keeps the callers' later casts to float defined.
    static bool numbers(const Json& j, size_t lo, size_t hi, double* out) {
        if (!j.is_array() || j.size() < lo || j.size() > hi) return false;
        for (size_t i = 0; i < j.size(); ++i) {
            auto d = json::to_real(j[i]);
            if (!d) return false;
            out[i] = clamp(*d, -double(FLT_MAX), double(FLT_MAX));
        }
        return true;
    }

    // Turns a JSON value into a Value, with the reason in why on failure. Recursion follows
    // arrays; an object without a known tag goes whole to json::to_value.
    bool convert(const Json& j, Value& out, std::string& why) {
        if (j.is_array()) {
            double d[2];
            // Two numbers always mean a vector: [3, 4] becomes Vector2(3, 4), while [3, 4, 5]
            // becomes a List and [[1, 2], [3, 4]] a List of two Vector2s.
            if (j.size() == 2 && numbers(j, 2, 2, d)) {
                out = Vector2(float(d[0]), float(d[1]));
                return true;
            }
            List l;
            for (const auto& e : j) {
                Value v;
                if (!convert(e, v, why)) return false;
                l.push_back(std::move(v));
            }
            out = std::move(l);
            return true;
        }
        // A tag must be the object's sole key. The size test also guarantees that begin() points
        // at an entry.
        if (j.is_object() && j.size() == 1) {
            const std::string& key = j.begin().key();
            const Json& arg = j.begin().value();
            if (key == "$vector2i") {
                // The shape is checked before indexing; a wrong shape and a non-whole element both
                // end up as nullopt and share one message.
                auto x = arg.is_array() && arg.size() == 2 ? json::to_integral(arg[0]) : std::nullopt;
                auto y = arg.is_array() && arg.size() == 2 ? json::to_integral(arg[1]) : std::nullopt;
                if (!x || !y) return (why = "{\"$vector2i\": [x, y]} takes two whole numbers", false);
                const int64_t lo = std::numeric_limits<int32_t>::min(),
                              hi = std::numeric_limits<int32_t>::max();
                // Clamped before narrowing, so 3000000000 becomes 2147483647 instead of wrapping.
                out = Vector2i(int32_t(clamp(*x, lo, hi)), int32_t(clamp(*y, lo, hi)));
                return true;
            }
            if (key == "$rect2") {
                double d[4];
                if (!numbers(arg, 4, 4, d))
                    return (why = "{\"$rect2\": [x, y, w, h]} takes four numbers", false);
                out = Rect2(float(d[0]), float(d[1]), float(d[2]), float(d[3]));
                return true;
            }
            if (key == "$color") {
                // The preset alpha of 1 stays when three numbers are given.
                double d[4] = {1, 1, 1, 1};
                if (!numbers(arg, 3, 4, d))
                    return (why = "{\"$color\": [r, g, b, a]} takes three or four numbers", false);
                out = Color(float(d[0]), float(d[1]), float(d[2]), float(d[3]));
                return true;
            }
            if (key == "$res" || key == "$ref") {
                if (!arg.is_string()) return (why = "a resource reference takes a path", false);
                // Both tags load the resource now, through the resource cache, so a broken one
                // fails the scene's load.
                ResourceLoadResult r = ResourceLoader::load(arg.get<std::string>());
                if (!r.resource) return (why = r.message, false);
                out = Value(r.resource);
                return true;
            }
            if (key == "$scene") {
                if (!arg.is_string()) return (why = "{\"$scene\": path} takes a path", false);
                // Yields the path as text and does not load the scene, so two scenes may name each
                // other this way, which "instance" would refuse as a cycle. The checks below still
                // make a bad or missing path fail at parse time.
                const std::string p = arg.get<std::string>();
                std::string reason;
                if (!PackagedData::is_valid_path(p, &reason)) return (why = reason, false);
                if (!PackagedData::exists(p, FileKind::FILE))
                    return (why = strf("no scene file at '%s'", p.c_str()), false);
                out = Value(p);
                return true;
            }
        }
        out = json::to_value(j);
        return true;
    }

    std::string _file;
};

// label appears in messages; path is what the SceneFile stores, and is empty for text that came
// from no file.
SceneFile::LoadResult parse_document(std::string_view text, const std::string& label,
                                     const std::string& path) {
    SceneFile::LoadResult out;
    Json doc;
    std::string why;
    if (!json::parse(text, doc, &why)) {
        out.error = Error::FILE_CORRUPT;
        out.message = strf("%s: %s", label.c_str(), why.c_str());
        return out;
    }
    ParseError err;
    SceneParser parser(label);
    auto root = parser.node(doc, "", err);
    if (!root) {
        out.error = err.code;
        out.message = err.message;
        return out;
    }
    out.scene = std::make_shared<SceneFile>(path, std::move(root));
    return out;
}

// Builds the node and its subtree, or returns null with the reason in message when message is
// given. On failure the unique_ptrs destroy whatever was built so far.
std::unique_ptr<Node> build(const SceneNodeDesc& desc, std::string* message) {
    std::unique_ptr<Node> node;
    if (desc.instance) {
        // The instanced scene applies its own props, groups, meta and children first; what this
        // description holds is applied on top by the steps below.
        node = desc.instance->instantiate(message);
        if (!node) return nullptr;
    } else {
        node = NodeTypeRegistry::create(desc.type);
        if (!node) {
            if (message) *message = strf("%s: unknown node type '%s'", desc.where.c_str(), desc.type.c_str());
            return nullptr;
        }
        // Default name, replaced below when the file gives one.
        node->set_name(desc.type);
    }
    if (!desc.name.empty()) node->set_name(desc.name);
    // refused receives the prop's name, which is used to look up the kind of its value for the
    // message.
    if (std::string refused; !node->configure(desc.props, &refused)) {
        if (message)
            *message = strf("%s: prop '%s' refused (unknown, or a %s of the wrong kind)", desc.where.c_str(),
                            refused.c_str(), desc.props.get(refused, Value()).kind_name().c_str());
        return nullptr;
    }
    for (const auto& g : desc.groups) node->join_group(g);
    for (const auto& [key, value] : desc.meta) node->meta().set(key, value);
    for (const auto& c : desc.children) {
        // A child is complete, with its own children, before it is attached. For an instance,
        // these children come after the ones the instanced scene brought.
        auto child = build(*c, message);
        if (!child) return nullptr;
        node->add_child(std::move(child));
    }
    return node;
}

}  // namespace

SceneFile::SceneFile(std::string path, std::unique_ptr<SceneNodeDesc> root)
    : _path(std::move(path)), _root(std::move(root)) {}

// Defaulted here, where SceneNodeDesc is complete, because unique_ptr cannot delete an incomplete
// type.
SceneFile::~SceneFile() = default;

SceneFile::LoadResult SceneFile::load(std::string_view packaged_path) {
    LoadResult out;
    auto& cache = scene_cache();
    // Holds successful loads only; after a failure the next call reads the file again.
    if (auto it = cache.find(packaged_path); it != cache.end()) {
        out.scene = it->second;
        return out;
    }
    const std::string path(packaged_path);
    TextRead t = PackagedData::read_text(path);
    if (!t.ok()) {
        out.error = detail::load_error_of_read(t.error);
        out.message = t.message;
        return out;
    }
    // The path is cached only after parsing, so a scene that instances itself misses the cache and
    // has to be stopped here. The guard must stay alive through parse_document.
    const detail::LoadingGuard guard(parsing_stack(), path);
    if (guard.refused()) {
        out.error = Error::FILE_CORRUPT;
        out.message = strf("%s: the scene instances itself", path.c_str());
        return out;
    }
    out = parse_document(t.text, path, path);
    if (out.scene) cache.emplace(path, out.scene);
    return out;
}

// Neither cached nor guarded by itself; scenes it instances still go through load.
SceneFile::LoadResult SceneFile::parse_text(std::string_view json_text, std::string_view label) {
    return parse_document(json_text, std::string(label), "");
}

bool SceneFile::is_cached(std::string_view packaged_path) { return scene_cache().count(packaged_path) != 0; }

// Drops the cache's shares; scenes held elsewhere stay usable.
void SceneFile::clear_cache() { scene_cache().clear(); }

// Each call makes a new, independent node tree owned by the caller.
std::unique_ptr<Node> SceneFile::instantiate(std::string* message) const {
    if (!_root) {
        if (message) *message = _path + ": empty scene";
        return nullptr;
    }
    return build(*_root, message);
}

// Gives the tree two callbacks: one loads and instantiates a scene, the other tells whether a path
// can be loaded. The second does a full load, so a successful check leaves the scene cached for
// the first.
void install_scene_loader(SceneTree& tree) {
    tree.set_scene_loader(
        [](const std::string& path, std::unique_ptr<Node>& out) -> Error {
            // Cleared first, so a failed load leaves null rather than the caller's earlier node.
            out.reset();
            SceneFile::LoadResult r = SceneFile::load(path);
            if (!r.scene) {
                log_error(r.message);
                // Passes on the load's own code, so a missing file can be told from a broken one;
                // a failed instantiation is reported as FILE_CORRUPT.
                return r.error;
            }
            std::string message;
            out = r.scene->instantiate(&message);
            if (!out) {
                log_error(message);
                return Error::FILE_CORRUPT;
            }
            return Error::OK;
        },
        [](const std::string& path) { return SceneFile::load(path).scene != nullptr; });
}

}  // namespace kel
