#pragma once
// AssetManifest: the typed list of stage 01's runtime asset files with their SHA-256 digests (same
// index), which the stage-01 builder checks its textures against. Its rules are assertions.
#include <string>
#include <string_view>
#include <vector>

#include "engine/resource/resource.h"

namespace kel {

class AssetManifest : public Resource {
public:
    // Folder segments a runtime asset path must never pass through: review exports, review
    // evidence, and the engine's import cache.
    static constexpr std::string_view EXPORTS_SEGMENT = "exports";
    static constexpr std::string_view EVIDENCE_SEGMENT = "evidence";
    static constexpr std::string_view IMPORT_CACHE_SEGMENT = ".import";

    int schema_version = 1;
    std::string manifest_id;
    std::vector<std::string> runtime_assets;
    std::vector<std::string> source_assets;
    std::vector<std::string> sha256;
    std::string import_policy = "nearest_lossless";
    std::string provenance;
    std::string rights_status;
    std::string shipping_status;

    // The digest listed for a runtime asset path; empty when the path is not listed.
    std::string digest_for(std::string_view runtime_asset) const;

    // Assertions in order; the first broken one throws ContractViolation.
    void validate() const;
};

}  // namespace kel
