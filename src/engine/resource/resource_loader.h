#pragma once
// ResourceLoader: loads typed data resources ("<path>.res.json") through a cache keyed by packaged
// path, kept for the run, so one path yields one shared, read-only object.
//
//   auto def = ResourceLoader::load_as<StageDefinition>("content/stages/swamp_walk_01.res.json", &msg);
//
// A file's object names its registered class in "type" and holds the class's fields (see
// resource_class.h). Inside a file, {"$ref": "other.res.json"} loads another file through the cache,
// and {"$id": "a"} on an inline record with {"$ref": "#a"} elsewhere shares that record. Failures:
// INVALID_PARAMETER (refused path), FILE_NOT_FOUND, FILE_CORRUPT (unparseable text, an unknown type
// or field, a wrong kind, a broken reference), each with a message naming the file and the field.
// Loading never runs validation.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/error.h"
#include "engine/core/strf.h"
#include "engine/resource/resource.h"

namespace kel {

struct ResourceLoadResult {
    std::shared_ptr<const Resource> resource;
    Error error = Error::OK;
    std::string message;
    bool ok() const { return resource != nullptr; }
};

class ResourceLoader {
public:
    static ResourceLoadResult load(std::string_view packaged_path);

    // The record, or null (with the reason in message) on failure or when it is not a T.
    template <class T>
    static std::shared_ptr<const T> load_as(std::string_view packaged_path, std::string* message = nullptr) {
        ResourceLoadResult r = load(packaged_path);
        if (!r.resource) {
            if (message) *message = r.message;
            return nullptr;
        }
        auto t = std::dynamic_pointer_cast<const T>(r.resource);
        if (!t && message)
            *message = strf("%.*s: a %s is not the record type asked for", int(packaged_path.size()),
                            packaged_path.data(), r.resource->resource_type().c_str());
        return t;
    }

    // Builds a record from JSON text without caching it (tests, generated data). label names the
    // text in messages. References to files still go through the cache.
    static ResourceLoadResult parse_text(std::string_view json_text, std::string_view label = "<text>");

    // Whether a resource file is there (the path checked as packaged resource path).
    static bool exists(std::string_view packaged_path);
    // Whether the path is cached (loaded and kept).
    static bool is_cached(std::string_view packaged_path);
    // Forgets every cached resource and scene file (tests, a changed data root).
    static void clear_cache();
};

}  // namespace kel
