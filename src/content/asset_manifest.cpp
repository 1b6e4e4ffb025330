/*
 * Pairs each runtime asset with its digest by list position, and checks that the lists and paths
 * can be used that way. digest_for relies on the equal list lengths that validate demands, while
 * the two helpers judge paths by text alone and never open a file.
 */
#include "content/asset_manifest.h"

#include "content/validation.h"
#include "engine/core/strf.h"

namespace kel {

namespace {

// The length test comes first because size_t subtraction would wrap for a text shorter than the
// suffix. Matching is case-sensitive, so "a.PNG" does not end with ".png".
bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Whether a folder segment of the path (every segment but the file name) equals the segment.
bool has_folder_segment(std::string_view path, std::string_view segment) {
    // Segments are compared whole: "art/exports/a.png" matches "exports", while
    // "art/exports_old/a.png" and "art/exports" do not.
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) return false;
        if (path.substr(start, slash - start) == segment) return true;
        start = slash + 1;
    }
}

}  // namespace

std::string AssetManifest::digest_for(std::string_view runtime_asset) const {
    // Stopping at the shorter list keeps an unvalidated manifest from being read out of bounds.
    // For a path listed twice, the first digest wins.
    for (size_t i = 0; i < runtime_assets.size() && i < sha256.size(); ++i)
        if (runtime_assets[i] == runtime_asset) return sha256[i];
    return "";
}

void AssetManifest::validate() const {
    require_rule(schema_version == 1 && !manifest_id.empty(),
                 "AssetManifest requires schema_version 1 and a manifest_id");
    require_rule(runtime_assets.size() == sha256.size(),
                 "AssetManifest runtime_assets and sha256 counts must match");
    for (const std::string& path : runtime_assets) {
        require_rule(ends_with(path, ".png") || ends_with(path, ".json") || ends_with(path, ".wav"),
                     strf("AssetManifest runtime asset must be .png, .json or .wav: %s", path.c_str()));
        require_rule(!has_folder_segment(path, EXPORTS_SEGMENT) &&
                         !has_folder_segment(path, EVIDENCE_SEGMENT) &&
                         !has_folder_segment(path, IMPORT_CACHE_SEGMENT),
                     strf("AssetManifest runtime asset lies in an excluded folder: %s", path.c_str()));
    }
}

}  // namespace kel
