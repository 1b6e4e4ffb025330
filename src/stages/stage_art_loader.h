#pragma once
// StageArtLoader: the stage builder's art step for stages 01 and 02. It reads the environment
// manifests, art manifests and placement contracts under assets/stages/, checks them against each
// other and against the typed stage data (and on stage 01 the typed asset manifest), and places one
// sprite per panel and per placement, with pit markers over every gap. Every disagreement is a broken
// contract that stops the start-up; nothing falls back.
//
// Digests: on stage 01 every digest the manifests give must equal the typed asset manifest's for the
// same path in every build, and the file's own SHA-256 only in a development build; on stage 02 the
// digest's form and the file's presence are checked, and the file's SHA-256 in a development build.
//
// Sprites are plain Sprite2D nodes at scale 1: panels with their top-left at the chunk's world origin,
// placed art with its pivot pixel on its world root (the node stands on the root, offset -pivot).
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/value.h"
#include "engine/math/vector2.h"

namespace kel {

class Node2D;
class Sprite2D;
class StageLoader;

class StageArtLoader {
public:
    static constexpr const char* TYPED_MANIFEST_PATH = "content/manifests/swamp_walk_01_assets.res.json";
    static constexpr const char* PHASE08_ENVIRONMENT = "assets/stages/phase08_expansion/phase08_environment_manifest.json";
    static constexpr const char* PHASE08_PACKAGE = "assets/stages/phase08_expansion/phase08_art_package_manifest.json";
    static constexpr const char* STAGE01_PRESENTATION =
        "assets/stages/stage01_presentation/stage01_presentation_manifest.json";
    static constexpr const char* PHASE08_OBSTACLES = "assets/stages/phase08_obstacles/phase08_obstacle_manifest.json";
    static constexpr const char* PHASE08_PLACEMENTS = "assets/stages/phase08_expansion/phase08_art_placement_contract.json";
    static constexpr const char* PHASE09_HAZARDS = "assets/stages/phase09_hazards/phase09_hazard_art_manifest.json";
    static constexpr const char* PHASE09_PLACEMENTS = "assets/stages/phase09_hazards/phase09_art_placement_contract.json";
    static constexpr const char* STAGE02_ENVIRONMENT = "assets/stages/stage02_environment/stage02_environment_manifest.json";
    static constexpr const char* STAGE02_PLACEMENTS =
        "assets/stages/stage02_environment/stage02_art_placement_contract.json";
    static constexpr const char* STAGE02_HAZARDS = "assets/stages/stage02_hazards/stage02_hazard_art_manifest.json";
    static constexpr const char* REVIEW_STATUS = "runtime_candidate_art_director_review_pending";
    static constexpr int PANORAMA_HEIGHT = 941;
    static constexpr int PHASE08_PLACEMENT_COUNT = 9;
    static constexpr int PHASE09_PLACEMENT_COUNT = 7;
    static constexpr size_t STAGE02_HAZARD_CHILDREN = 3;

    explicit StageArtLoader(StageLoader& loader) : _loader(loader) {}

    // The typed stage-01 asset manifest, kept as the builder's stage_asset_manifest.
    bool load_typed_manifest();
    // Panels, then the stage's presentation: stage 01 and Phase 09, or stage 02.
    bool load_art();

    // The shared readers, reachable for tests of their sentences.
    std::optional<Dict> read_json_object(std::string_view path, std::string_view label) const;
    // An array of exactly two numbers, each cut toward zero to a whole number that fits an int; else
    // "Expected a two-value integer coordinate".
    static std::optional<Vector2i> json_vector2i(const Value& value);
    // The marker of a stage-01 pit rim (its checks against the typed pit), reachable for tests of
    // the checks that consistent data cannot reach.
    bool _attach_pit_hazard_cue(Sprite2D& rim, const Dict& asset);

private:
    bool _load_panels_from_manifest();
    bool _load_stage02_panels();
    bool _load_chunks(const List& chunks, bool stage01);
    bool _load_stage01_presentation();
    bool _load_phase09_presentation();
    bool _load_stage02_presentation();
    bool _validate_runtime_asset_hash(const std::string& path, const std::string& digest,
                                      const std::string& label) const;
    bool _validate_source_hash(const std::string& path, const std::string& digest, const std::string& label) const;
    bool _attach_stage02_causeway_cue(Vector2i gap);
    Sprite2D* _place(Node2D& layer, const std::string& name, const std::string& texture_path, Vector2i root,
                     Vector2i pivot);

    StageLoader& _loader;
};

}  // namespace kel
