/*
 * Turns JSON text into typed resource objects. load answers from the cache, or reads the packaged
 * text and hands it to build_document, which parses it and sends the root through build_inline to
 * build_record. build_record picks a registered class, creates the object and runs the binding of
 * each field present; read_field, read_elements and read_resource do the value reading, and
 * read_resource goes back into build_inline or load for nested records. One LoadContext per
 * document carries the field path, the $id table and the first failure. The cache and the stack of
 * files in progress are static, shared by all loads.
 */
#include "engine/resource/resource_loader.h"

#include <cfloat>
#include <limits>
#include <map>
#include <set>

#include "engine/io/json.h"
#include "engine/io/packaged_data.h"
#include "engine/math/math_util.h"
#include "engine/resource/document_read.h"
#include "engine/resource/resource_registry.h"
#include "engine/resource/scene_file.h"

namespace kel {

namespace detail {

// Holds a reference into the parsed document, so a JsonNode must not outlive it.
class JsonNode {
public:
    explicit JsonNode(const json::Json& value) : j(value) {}
    const json::Json& j;
};

// State of one document's build. A file reached through $ref gets a context of its own, so $ids
// are local to a file and field paths start again there.
class LoadContext {
public:
    LoadContext(std::string label, const json::Json& doc) : file(std::move(label)), document(doc) {}

    // Joins the parts with dots, except before an index: "waves", "[2]", "name" gives
    // "waves[2].name".
    std::string field_path() const {
        std::string out;
        for (const auto& p : path) {
            if (!out.empty() && p.front() != '[') out.push_back('.');
            out += p;
        }
        return out;
    }
    // Keeps the first message, since the innermost failure is reported first. It reads path at the
    // time of the call, so call it while the PathScopes of the field are still alive. The constant
    // false lets readers write "return c.fail(...)".
    bool fail(const std::string& what) {
        if (!failed) {
            failed = true;
            message = path.empty()
                          ? strf("%s: %s", file.c_str(), what.c_str())
                          : strf("%s: field '%s': %s", file.c_str(), field_path().c_str(), what.c_str());
        }
        return false;
    }

    struct Shared {
        // The object that carries the id; its address tells a second visit to one record from a
        // second record with the same id.
        const json::Json* node = nullptr;
        std::shared_ptr<Resource> record;
        // True while the record's own fields are being read.
        bool building = false;
    };

    std::string file;
    const json::Json& document;
    std::vector<std::string> path;
    std::map<std::string, Shared> ids;
    std::string message;
    bool failed = false;
};

namespace {

// Pops its part on any way out of the scope, so early returns cannot leave a stale part in later
// messages.
struct PathScope {
    PathScope(LoadContext& c, std::string part) : ctx(c) { ctx.path.push_back(std::move(part)); }
    ~PathScope() { ctx.path.pop_back(); }
    LoadContext& ctx;
};

std::string got(const json::Json& j) {
    if (j.is_number_float()) return strf("got the real %s", real_text(j.get<double>()).c_str());
    return strf("got %s %s", j.is_array() || j.is_object() || j.is_number_integer() ? "an" : "a",
                json::kind_name(j));
}

// Name for messages; a class that was never registered is called "record".
std::string declared_name(const std::type_info& declared) {
    std::string n = registered_name_of(declared);
    return n.empty() ? std::string("record") : n;
}

// Converting a double outside float's range is undefined, so 1e300 becomes FLT_MAX first.
float clamp_to_float(double d) { return float(clamp(d, -double(FLT_MAX), double(FLT_MAX))); }

// Writes as many floats as the array has, so out needs room for hi, and entries past the array's
// size keep what the caller put there. A bad element can leave out partly written, which is why
// callers pass a local array.
bool read_floats(const JsonNode& n, LoadContext& c, size_t lo, size_t hi, const char* form, float* out) {
    const json::Json& j = n.j;
    if (!j.is_array() || j.size() < lo || j.size() > hi)
        return c.fail(strf("expected %s, %s", form, got(j).c_str()));
    for (size_t i = 0; i < j.size(); ++i) {
        auto d = json::to_real(j[i]);
        if (!d) return c.fail(strf("expected %s, element %zu %s", form, i, got(j[i]).c_str()));
        out[i] = clamp_to_float(*d);
    }
    return true;
}

// Finds the object whose "$id" is id, anywhere in the document, in document order.
const json::Json* find_id(const json::Json& j, const std::string& id) {
    if (j.is_object()) {
        // An object is tested before its members, so an outer record wins over a nested one with
        // the same id.
        if (auto it = j.find("$id"); it != j.end() && it->is_string() && it->get<std::string>() == id)
            return &j;
        for (const auto& [k, v] : j.items())
            if (const json::Json* f = find_id(v, id)) return f;
    } else if (j.is_array()) {
        for (const auto& e : j)
            if (const json::Json* f = find_id(e, id)) return f;
    }
    return nullptr;
}

// Builds a new object from j and returns null after a failure. Fields that the JSON leaves out
// keep the values the factory gave them.
std::shared_ptr<Resource> build_record(const json::Json& j, LoadContext& c, const std::type_info& declared,
                                       ResourceAccepts accepts) {
    const ResourceClassInfo* info = nullptr;
    if (auto t = j.find("type"); t != j.end()) {
        if (!t->is_string()) {
            PathScope s(c, "type");
            c.fail(strf("expected a type name, %s", got(*t).c_str()));
            return nullptr;
        }
        info = ResourceRegistry::find(t->get<std::string>());
        if (!info) {
            PathScope s(c, "type");
            c.fail(strf("unknown record type '%s'", t->get<std::string>().c_str()));
            return nullptr;
        }
    } else {
        // Without "type" the class declared by the referring field is used, which needs that class
        // itself to be registered.
        info = ResourceRegistry::find(declared);
        if (!info) {
            c.fail(strf("a %s needs a \"type\"", declared_name(declared).c_str()));
            return nullptr;
        }
    }
    std::shared_ptr<Resource> obj = info->factory();
    obj->set_resource_type(info->name);
    // Runs before any field is read, so a record of the wrong class is reported as such and not as
    // an unknown field. accepts is null for a document's root, where any registered class will do.
    if (accepts && !accepts(obj.get())) {
        PathScope s(c, "type");
        c.fail(strf("a %s is not a %s", info->name.c_str(), declared_name(declared).c_str()));
        return nullptr;
    }
    for (const auto& [key, value] : j.items()) {
        // These two keys belong to the loader and never reach the field table.
        if (key == "type" || key == "$id") continue;
        PathScope s(c, key);
        const FieldBinding* b = ResourceRegistry::find_field(*info, key);
        if (!b) {
            c.fail(strf("unknown field of %s", info->name.c_str()));
            return nullptr;
        }
        if (!b->read(*obj, JsonNode(value), c)) return nullptr;
    }
    return obj;
}

// An inline record, shared through its "$id" when it has one.
std::shared_ptr<Resource> build_inline(const json::Json& j, LoadContext& c, const std::type_info& declared,
                                       ResourceAccepts accepts) {
    auto id_it = j.find("$id");
    // A record without an id gets no entry in ids, as nothing can refer to it.
    if (id_it == j.end()) return build_record(j, c, declared, accepts);
    if (!id_it->is_string() || id_it->get<std::string>().empty()) {
        PathScope s(c, "$id");
        c.fail(strf("expected a non-empty text, %s", got(*id_it).c_str()));
        return nullptr;
    }
    const std::string id = id_it->get<std::string>();
    LoadContext::Shared& shared = c.ids[id];
    // One object may be visited twice: when {"$ref": "#a"} is read before the inline record "a",
    // the reference builds it, and the later visit finds the same address and takes the finished
    // record.
    if (shared.node && shared.node != &j) {
        c.fail(strf("$id '%s' is given to two records", id.c_str()));
        return nullptr;
    }
    shared.node = &j;
    // Still building means this call came from inside the record's own fields; going on would
    // recurse without end.
    if (shared.building) {
        c.fail(strf("record '%s' refers to itself", id.c_str()));
        return nullptr;
    }
    // The first visit builds the record, so if it has no "type", the field that reaches it first
    // decides its class.
    if (!shared.record) {
        shared.building = true;
        auto rec = build_record(j, c, declared, accepts);
        c.ids[id].building = false;
        if (!rec) return nullptr;
        c.ids[id].record = rec;
    }
    std::shared_ptr<Resource> rec = c.ids[id].record;
    // A shared record may have been built for a field of another declared class, so it is tested
    // again for this one.
    if (accepts && !accepts(rec.get())) {
        c.fail(strf("record '%s' is a %s, not a %s", id.c_str(), rec->resource_type().c_str(),
                    declared_name(declared).c_str()));
        return nullptr;
    }
    return rec;
}

// Files being loaded, outermost first, so a cycle of $refs fails instead of recursing forever.
std::vector<std::string>& loading_stack() {
    static std::vector<std::string> s;
    return s;
}

// std::less<> allows lookup by string_view without making a string. The cache's share keeps a
// resource alive until clear_cache.
std::map<std::string, std::shared_ptr<const Resource>, std::less<>>& cache() {
    static std::map<std::string, std::shared_ptr<const Resource>, std::less<>> c;
    return c;
}

}  // namespace

// The read_field overloads share a contract: out is written on success only, and false means the
// failure is already recorded in the context.
bool read_field(const JsonNode& n, LoadContext& c, bool& out) {
    if (!n.j.is_boolean()) return c.fail(strf("expected a bool, %s", got(n.j).c_str()));
    out = n.j.get<bool>();
    return true;
}

bool read_field(const JsonNode& n, LoadContext& c, int64_t& out) {
    auto v = json::to_integral(n.j);
    if (!v) return c.fail(strf("expected a whole number, %s", got(n.j).c_str()));
    out = *v;
    return true;
}

// Clamps instead of wrapping: with a 32-bit int, 3000000000 is stored as 2147483647.
bool read_field(const JsonNode& n, LoadContext& c, int& out) {
    int64_t v = 0;
    if (!read_field(n, c, v)) return false;
    out = int(clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return true;
}

bool read_field(const JsonNode& n, LoadContext& c, double& out) {
    auto v = json::to_real(n.j);
    if (!v) return c.fail(strf("expected a number, %s", got(n.j).c_str()));
    out = *v;
    return true;
}

bool read_field(const JsonNode& n, LoadContext& c, float& out) {
    double d = 0.0;
    if (!read_field(n, c, d)) return false;
    out = clamp_to_float(d);
    return true;
}

bool read_field(const JsonNode& n, LoadContext& c, std::string& out) {
    if (!n.j.is_string()) return c.fail(strf("expected a text, %s", got(n.j).c_str()));
    out = n.j.get<std::string>();
    return true;
}

bool read_field(const JsonNode& n, LoadContext& c, Vector2& out) {
    float f[2];
    if (!read_floats(n, c, 2, 2, "[x, y]", f)) return false;
    out = Vector2(f[0], f[1]);
    return true;
}

// Does not go through read_floats, because a float cannot hold every whole number above 16777216.
bool read_field(const JsonNode& n, LoadContext& c, Vector2i& out) {
    const json::Json& j = n.j;
    if (!j.is_array() || j.size() != 2)
        return c.fail(strf("expected whole-number [x, y], %s", got(j).c_str()));
    int32_t v[2];
    for (size_t i = 0; i < 2; ++i) {
        auto w = json::to_integral(j[i]);
        if (!w) return c.fail(strf("expected whole-number [x, y], element %zu %s", i, got(j[i]).c_str()));
        v[i] = int32_t(
            clamp<int64_t>(*w, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    }
    out = Vector2i(v[0], v[1]);
    return true;
}

bool read_field(const JsonNode& n, LoadContext& c, Rect2& out) {
    float f[4];
    if (!read_floats(n, c, 4, 4, "[x, y, w, h]", f)) return false;
    out = Rect2(f[0], f[1], f[2], f[3]);
    return true;
}

bool read_field(const JsonNode& n, LoadContext& c, Color& out) {
    // The preset alpha survives a three-element array: [0.5, 0, 0] gives Color(0.5, 0, 0, 1).
    float f[4] = {1, 1, 1, 1};
    if (!read_floats(n, c, 3, 4, "[r, g, b] or [r, g, b, a]", f)) return false;
    out = Color(f[0], f[1], f[2], f[3]);
    return true;
}

// Takes any JSON value, so it cannot fail.
bool read_field(const JsonNode& n, LoadContext&, Value& out) {
    out = json::to_value(n.j);
    return true;
}

bool read_field(const JsonNode& n, LoadContext& c, Dict& out) {
    if (!n.j.is_object()) return c.fail(strf("expected a dictionary, %s", got(n.j).c_str()));
    out = json::to_value(n.j).as_dict();
    return true;
}

bool read_field(const JsonNode& n, LoadContext& c, List& out) {
    if (!n.j.is_array()) return c.fail(strf("expected a list, %s", got(n.j).c_str()));
    out = json::to_value(n.j).as_list();
    return true;
}

// Stops at the first element that fails; each has by then already run for the earlier ones.
bool read_elements(const JsonNode& n, LoadContext& c,
                   const std::function<bool(const JsonNode&, LoadContext&)>& each) {
    if (!n.j.is_array()) return c.fail(strf("expected a list, %s", got(n.j).c_str()));
    for (size_t i = 0; i < n.j.size(); ++i) {
        PathScope s(c, strf("[%zu]", i));
        if (!each(JsonNode(n.j[i]), c)) return false;
    }
    return true;
}

// Accepts null, a reference to an id in this document, a reference to another file, or an inline
// record.
bool read_resource(const JsonNode& n, LoadContext& c, const std::type_info& declared, ResourceAccepts accepts,
                   std::shared_ptr<const Resource>& out) {
    const json::Json& j = n.j;
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (!j.is_object())
        return c.fail(strf("expected a %s, a {\"$ref\": path} or null, %s", declared_name(declared).c_str(),
                           got(j).c_str()));
    if (auto ref = j.find("$ref"); ref != j.end()) {
        // Fields written beside a $ref would otherwise be dropped without a word.
        if (j.size() != 1) return c.fail("a {\"$ref\": path} object holds nothing else");
        if (!ref->is_string() || ref->get<std::string>().empty())
            return c.fail(strf("expected a $ref path, %s", got(*ref).c_str()));
        const std::string target = ref->get<std::string>();
        if (target.front() == '#') {
            const std::string id = target.substr(1);
            auto it = c.ids.find(id);
            // Records already visited are in ids; the search of the whole document covers
            // references that come before their record. Using find rather than [] leaves no empty
            // entry for an unknown id.
            const json::Json* node =
                it != c.ids.end() && it->second.node ? it->second.node : find_id(c.document, id);
            if (!node) return c.fail(strf("no record with $id '%s' in this file", id.c_str()));
            // The field path stays that of the reference, so a failure inside the record is
            // reported under the referring field.
            auto rec = build_inline(*node, c, declared, accepts);
            if (!rec) return false;
            out = rec;
            return true;
        }
        ResourceLoadResult r = ResourceLoader::load(target);
        // The other file's error code is not passed on: a missing target makes the referring file
        // FILE_CORRUPT, with the reason kept in the text.
        if (!r.resource) return c.fail(strf("cannot load $ref '%s': %s", target.c_str(), r.message.c_str()));
        if (accepts && !accepts(r.resource.get()))
            return c.fail(strf("$ref '%s' is a %s, not a %s", target.c_str(),
                               r.resource->resource_type().c_str(), declared_name(declared).c_str()));
        out = r.resource;
        return true;
    }
    auto rec = build_inline(j, c, declared, accepts);
    if (!rec) return false;
    out = rec;
    return true;
}

// Builds the record of a whole file (or text): an object with a registered "type".
ResourceLoadResult build_document(std::string_view text, const std::string& label) {
    ResourceLoadResult out;
    json::Json doc;
    std::string why;
    if (!json::parse(text, doc, &why)) {
        out.error = Error::FILE_CORRUPT;
        out.message = strf("%s: %s", label.c_str(), why.c_str());
        return out;
    }
    // The context refers to doc, so doc must outlive it.
    LoadContext c(label, doc);
    // Checked here because build_record would otherwise fall back to the declared class, which for
    // a root is plain Resource.
    if (!doc.is_object() || !doc.contains("type")) {
        out.error = Error::FILE_CORRUPT;
        out.message = strf("%s: a resource file holds an object with a \"type\"", label.c_str());
        return out;
    }
    // Going through build_inline registers a "$id" on the root too, so a nested reference to it
    // fails as a self-reference.
    auto rec = build_inline(doc, c, typeid(Resource), nullptr);
    if (!rec) {
        out.error = Error::FILE_CORRUPT;
        // Covers a binding that returned false without recording a message.
        out.message = c.message.empty() ? strf("%s: cannot build the record", label.c_str()) : c.message;
        return out;
    }
    out.resource = rec;
    return out;
}

}  // namespace detail

ResourceLoadResult ResourceLoader::load(std::string_view packaged_path) {
    // Must come before any document is built, or the engine's own type names would be unknown.
    ResourceRegistry::ensure_engine_classes();
    ResourceLoadResult out;
    auto& c = detail::cache();
    // Only finished loads are stored, so a path that failed is read again on the next call.
    if (auto it = c.find(packaged_path); it != c.end()) {
        out.resource = it->second;
        return out;
    }
    const std::string path(packaged_path);
    TextRead t = PackagedData::read_text(path);
    if (!t.ok()) {
        out.error = detail::load_error_of_read(t.error);
        out.message = t.message;
        return out;
    }
    // The cache cannot stop a cycle, since a file enters it only once complete. If a refers to b
    // and b to a, the second load of a misses the cache and is refused here. The guard has to live
    // until build_document returns.
    const detail::LoadingGuard guard(detail::loading_stack(), path);
    if (guard.refused()) {
        out.error = Error::FILE_CORRUPT;
        out.message = strf("%s: $ref cycle through this file", path.c_str());
        return out;
    }
    out = detail::build_document(t.text, path);
    if (!out.resource) return out;
    // The path is set before the object is cached or handed out. The cast is valid because the
    // factory made a non-const object.
    std::const_pointer_cast<Resource>(out.resource)->set_resource_path(path);
    c.emplace(path, out.resource);
    return out;
}

// The result gets no resource path, and calling twice with the same text gives two objects.
ResourceLoadResult ResourceLoader::parse_text(std::string_view json_text, std::string_view label) {
    ResourceRegistry::ensure_engine_classes();
    return detail::build_document(json_text, std::string(label));
}

// Looks for the file without parsing it, so true does not promise that load succeeds.
bool ResourceLoader::exists(std::string_view packaged_path) {
    return PackagedData::exists(packaged_path, FileKind::RESOURCE);
}

bool ResourceLoader::is_cached(std::string_view packaged_path) {
    return detail::cache().count(packaged_path) != 0;
}

// Parsed scenes hold resources in their props, so keeping them would go on giving out the old
// objects. Resources still held elsewhere live on through their own shared_ptr.
void ResourceLoader::clear_cache() {
    detail::cache().clear();
    SceneFile::clear_cache();
}

}  // namespace kel
