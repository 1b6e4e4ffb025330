/*
 * Builds the still art of a stage from JSON manifests: panorama panels, then props, hazard rims
 * and pit cues, put as sprites into layers the loader owns. The typed asset catalog must be loaded
 * before the Stage 01 art, whose file digests are looked up in it; Stage 02 checks its files
 * without the catalog. Rows are read through a small typed reader, compared with the stage
 * definition and with constants here, and drawn after their own checks pass. A failed check ends
 * the load with false, and sprites added earlier stay in their layers.
 */
#include "stages/stage_art_loader.h"

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "content/asset_manifest.h"
#include "content/directional_pit_definition.h"
#include "content/pit_hazard_definition.h"
#include "content/stage02_hazard_set.h"
#include "content/stage_definition.h"
#include "engine/core/contract.h"
#include "engine/core/node2d.h"
#include "engine/core/strf.h"
#include "engine/io/json_value.h"
#include "engine/io/packaged_data.h"
#include "engine/io/sha256.h"
#include "engine/os/os.h"
#include "engine/render/sprite2d.h"
#include "engine/render/texture.h"
#include "engine/render/textures.h"
#include "engine/resource/resource_loader.h"
#include "stages/pit_hazard_cue.h"
#include "stages/stage_loader.h"

namespace kel {

namespace {

// These words are the endings of the vent asset ids and of the texture metadata keys, so renaming
// one means renaming the manifest's assets too. The first one is also spelled out where a vent's
// opening picture is chosen.
constexpr const char* STATES[] = {"dormant", "tell", "active", "recovery"};

// Typed reads of one JSON object, each failing as a broken contract that names the file and key (the
// rules without a sentence of their own).
class Fields {
public:
    // The dictionary is kept by reference and the label by value. A label built on the spot is
    // fine, but the dictionary must outlive this reader.
    Fields(const Dict& d, std::string label) : _d(d), _label(std::move(label)) {}

    // A missing key is reported here, so the readers below can return empty on null without a
    // second report. Call has() first for a key that may be absent.
    const Value* value(std::string_view key) const {
        const Value* v = _d.find(key);
        contract_check(v != nullptr, strf("%s requires '%s'", _label.c_str(), std::string(key).c_str()));
        return v;
    }
    bool has(std::string_view key) const { return _d.has(key); }
    std::optional<std::string> text(std::string_view key) const {
        const Value* v = value(key);
        if (!v) return std::nullopt;
        auto t = json_text(*v);
        if (!_kind(t.has_value(), key, "a text")) return std::nullopt;
        return t;
    }
    // Infinities and NaN count as no number, which keeps them away from the integer conversion in
    // whole() and from the exact width comparison of the pit cue.
    std::optional<double> number(std::string_view key) const {
        const Value* v = value(key);
        if (!v) return std::nullopt;
        auto n = json_number(*v);
        if (!_kind(n.has_value() && std::isfinite(*n), key, "a number")) return std::nullopt;
        return n;
    }
    // A failure has already been reported by number(), so the empty result is just passed on.
    // Fractions are not refused here; read with number() where a fraction must count as a
    // mismatch.
    std::optional<int> whole(std::string_view key) const {
        const auto n = number(key);
        return n ? std::optional<int>(clamp_to_int(*n)) : std::nullopt;
    }
    // A value of the wrong shape is reported by json_vector2i in its general sentence, without
    // this object's label or the key. A missing key still gets the labelled sentence from value().
    std::optional<Vector2i> pair(std::string_view key) const {
        const Value* v = value(key);
        return v ? StageArtLoader::json_vector2i(*v) : std::nullopt;
    }
    // The pointer leads into the dictionary being read, so it is good for as long as that
    // dictionary lives unchanged.
    const List* list(std::string_view key) const {
        const Value* v = value(key);
        return v && _kind(v->is_list(), key, "a list") ? &v->as_list() : nullptr;
    }
    const Dict* object(std::string_view key) const {
        const Value* v = value(key);
        return v && _kind(v->is_dict(), key, "an object") ? &v->as_dict() : nullptr;
    }
    // A fixed value of the file's format.
    bool text_is(std::string_view key, std::string_view expected) const {
        // Absent, wrong type and wrong value give three different sentences, and at most one is
        // reported, because the value is compared only once it has been read.
        auto t = text(key);
        return t && _rule(*t == expected, key);
    }
    bool whole_is(std::string_view key, int expected) const {
        auto n = whole(key);
        return n && _rule(*n == expected, key);
    }
    bool pair_is(std::string_view key, Vector2i expected) const {
        auto p = pair(key);
        return p && _rule(*p == expected, key);
    }
    bool bool_is(std::string_view key, bool expected) const {
        const Value* v = value(key);
        return v && _rule(json_bool(*v) == expected, key);
    }
    const std::string& label() const { return _label; }

private:
    bool _kind(bool ok, std::string_view key, const char* kind) const {
        return contract_check(ok, strf("%s '%s' must be %s", _label.c_str(), std::string(key).c_str(), kind));
    }
    bool _rule(bool ok, std::string_view key) const {
        return contract_check(ok, strf("%s '%s' has an unexpected value", _label.c_str(), std::string(key).c_str()));
    }
    const Dict& _d;
    std::string _label;
};

// The objects of a list; a member that is no object is a broken contract.
std::optional<std::vector<const Dict*>> objects_of(const List& list, const std::string& label) {
    // The pointers refer to members of the caller's list, not to copies, so the parsed document
    // must stay alive while they are used. An empty list gives an empty vector, which is a
    // success; counts are checked by the callers.
    std::vector<const Dict*> out;
    for (const Value& v : list) {
        if (!contract_check(v.is_dict(), strf("%s lists a member that is not an object", label.c_str())))
            return std::nullopt;
        out.push_back(&v.as_dict());
    }
    return out;
}

}  // namespace

// Returns the parsed object by value. Callers keep it in a local for the whole load, since their
// row tables hold pointers into it. A file that is missing or empty is told apart from one that
// does not parse, and a document whose top level is not an object counts as the latter.
std::optional<Dict> StageArtLoader::read_json_object(std::string_view path, std::string_view label) const {
    const std::string p(path), l(label);
    const auto text = PackagedData::read_text(path);
    if (!contract_check(text.ok() && !text.text.empty(), strf("%s is missing or empty: %s", l.c_str(), p.c_str())))
        return std::nullopt;
    Value parsed;
    if (!contract_check(parse_json(text.text, parsed) && parsed.is_dict(), strf("%s did not parse: %s", l.c_str(), p.c_str())))
        return std::nullopt;
    return parsed.as_dict();
}

std::optional<Vector2i> StageArtLoader::json_vector2i(const Value& value) {
    // Each value is cut toward zero; a value that is no number, or whose cut falls outside the int
    // range, is refused with the same sentence (a cast there would be undefined).
    bool ok = value.is_list() && value.as_list().size() == 2;
    int cut[2] = {0, 0};
    for (int i = 0; ok && i < 2; ++i) {
        // The range is tested after the cut, so [32.9, -0.5] gives {32, 0} and 2147483647.9 still
        // fits as 2147483647, while 2147483648 is refused. The loop stops at the first bad member.
        const auto n = json_number(value.as_list()[size_t(i)]);
        const double t = n ? std::trunc(*n) : 0.0;
        ok = n && std::isfinite(t) && t >= double(std::numeric_limits<int>::min()) &&
             t <= double(std::numeric_limits<int>::max());
        if (ok) cut[i] = int(t);
    }
    if (!contract_check(ok, "Expected a two-value integer coordinate")) return std::nullopt;
    return Vector2i{cut[0], cut[1]};
}

// Ties three things together: the digest written in a JSON manifest, the one in the typed catalog
// and, in a development build, the packaged file itself. Replacing a picture therefore means
// updating both the manifest and the catalog.
bool StageArtLoader::_validate_runtime_asset_hash(const std::string& path, const std::string& digest,
                                                  const std::string& label) const {
    if (!contract_check(digest.size() == 64, strf("%s has an invalid SHA-256", label.c_str()))) return false;
    // With no catalog loaded the search below finds nothing and the asset is reported as absent,
    // so load_typed_manifest has to succeed before this is called.
    const AssetManifest* typed = _loader.stage_asset_manifest.get();
    size_t index = 0;
    bool listed = false;
    if (typed)
        for (; index < typed->runtime_assets.size(); ++index)
            if (typed->runtime_assets[index] == path) {
                listed = true;
                break;
            }
    if (!contract_check(listed, strf("%s is absent from the typed asset catalog: %s", label.c_str(), path.c_str())))
        return false;
    // The catalog's paths and digests are parallel lists: the digest at the path's index belongs
    // to it. The size test covers a digest list shorter than the path list. Digests are compared
    // as text, so upper and lower case hex differ.
    if (!contract_check(index < typed->sha256.size() && typed->sha256[index] == digest,
                        strf("%s manifest/catalog SHA-256 mismatch", label.c_str())))
        return false;
    // Hashing the file is left to development builds; elsewhere the agreement of manifest and
    // catalog decides.
    if (OS::get().is_development_build())
        return contract_check(sha256_packaged(path).value_or("") == digest,
                              strf("%s source pixels drifted", label.c_str()));
    return true;
}

// The Stage 02 counterpart, which does not consult the typed catalog. It asks for a 64 character
// digest and a packaged file at the path, and compares the two in a development build.
bool StageArtLoader::_validate_source_hash(const std::string& path, const std::string& digest,
                                           const std::string& label) const {
    if (!contract_check(digest.size() == 64 && PackagedData::exists(path),
                        strf("%s missing/hash invalid", label.c_str())))
        return false;
    if (OS::get().is_development_build())
        return contract_check(sha256_packaged(path).value_or("") == digest,
                              strf("%s source pixels drifted", label.c_str()));
    return true;
}

// Puts the pivot pixel of the picture on the world root. With root {100, 300} and pivot {32, 48}
// the top left corner lands at (68, 252). The layer owns the sprite; the returned pointer is for
// setting metadata and draw order. Callers check that the texture loads before they come here.
Sprite2D* StageArtLoader::_place(Node2D& layer, const std::string& name, const std::string& texture_path,
                                 Vector2i root, Vector2i pivot) {
    auto sprite = std::make_unique<Sprite2D>(name);
    sprite->set_texture(Textures::load(texture_path));
    // The pivot is measured from the top left corner, so centring has to be off or the offset
    // would be counted from the middle of the picture.
    sprite->set_centered(false);
    sprite->set_position(root.to_float());
    sprite->set_offset({-float(pivot.x), -float(pivot.y)});
    return layer.add_owned(std::move(sprite));
}

bool StageArtLoader::load_typed_manifest() {
    std::string message;
    auto typed = ResourceLoader::load_as<AssetManifest>(TYPED_MANIFEST_PATH, &message);
    if (!contract_check(typed != nullptr, "Missing typed Stage 01 asset manifest")) return false;
    // validate() reports by throwing. The exception is turned into the same kind of failed check
    // as the others, so a bad catalog comes back as false with its own sentence.
    try {
        typed->validate();
    } catch (const ContractViolation& e) {
        return contract_check(false, e.sentence());
    }
    if (!contract_check(typed->manifest_id == _loader.definition_res->environment_manifest_id,
                        "StageDefinition and typed asset manifest disagree"))
        return false;
    // Handed to the loader after the checks, so a catalog that fails them does not become the one
    // the hash checks read.
    _loader.stage_asset_manifest = std::move(typed);
    return true;
}

// Panels go first, and a failure there leaves the presentation layers untouched. Stage 01 needs
// both of its presentation phases: Phase 08 gives the visual cues, Phase 09 the solid obstacles,
// pit rims and story markers.
bool StageArtLoader::load_art() {
    if (!_load_panels_from_manifest()) return false;
    if (_loader.stage_id == "swamp_walk_01") return _load_stage01_presentation() && _load_phase09_presentation();
    return _load_stage02_presentation();
}

bool StageArtLoader::_load_panels_from_manifest() {
    if (_loader.stage_id == "swamp_walk_02") return _load_stage02_panels();
    const StageDefinition& def = *_loader.definition_res;
    const auto env = read_json_object(PHASE08_ENVIRONMENT, "Phase 08 environment manifest");
    if (!env) return false;
    const Fields f(*env, "Phase 08 environment manifest");
    if (!f.whole_is("schema_version", 3)) return false;
    // The definition names the exact panorama revision it was laid out for. New art under another
    // revision id needs this constant, the definition and the manifest changed together.
    if (!contract_check(def.required_environment_revision_id == "phase08_expanded_continuous_5396x941",
                        "StageDefinition does not request the reviewed Phase 08 environment revision"))
        return false;
    if (!f.text_is("id", "swamp_walk_01_phase08_expanded_continuous_panorama")) return false;
    const Dict* master = f.object("master");
    if (!master) return false;
    const auto size = Fields(*master, "Phase 08 master").pair("size");
    if (!size) return false;
    // The expected width is the definition's horizontal texture extent, maximum minus minimum. The
    // chunk loader later proves the same width from the real textures, so the declared size and
    // the built panorama cannot disagree.
    if (!contract_check(*size == Vector2i{def.camera_textures_max_x - def.camera_textures_min_x, PANORAMA_HEIGHT},
                        "Phase 08 master dimensions disagree with StageDefinition"))
        return false;
    // Read apart from the comparison so that a nonzero count gets its own sentence instead of the
    // general one from whole_is.
    const auto mismatches = f.whole("runtime_reconstruction_mismatch_count");
    if (!mismatches ||
        !contract_check(*mismatches == 0, "Phase 08 environment reconstruction must remain pixel-identical"))
        return false;
    const Dict* policy = f.object("import_policy");
    if (!policy) return false;
    const Fields p(*policy, "Phase 08 import policy");
    // These test what the manifest declares; nothing here applies the settings to a texture.
    // Nearest filtering at 1:1 without mipmaps or repeat is what keeps the chunk seams free of
    // blended pixels.
    if (!p.text_is("texture_filter", "nearest") || !p.pair_is("runtime_scale", {1, 1}) ||
        !p.bool_is("mipmaps", false) || !p.bool_is("repeat", false))
        return false;
    const List* chunks = f.list("chunks");
    if (!chunks) return false;
    if (!contract_check(int(chunks->size()) == def.panel_count,
                        "Phase 08 chunk count disagrees with StageDefinition.panel_count"))
        return false;
    return _load_chunks(*chunks, true);
}

// Same steps as for Stage 01, but the master width is a constant here and not taken from the
// definition. The definition's extent still has to match, because the chunks must end exactly at
// its right edge.
bool StageArtLoader::_load_stage02_panels() {
    const StageDefinition& def = *_loader.definition_res;
    const auto env = read_json_object(STAGE02_ENVIRONMENT, "Stage 02 environment manifest");
    if (!env) return false;
    const Fields f(*env, "Stage 02 environment manifest");
    if (!f.whole_is("schema_version", 1) || !f.text_is("stage_id", _loader.stage_id) ||
        !contract_check(def.required_environment_revision_id == "swamp_walk_02_blackwater_reach_6396x941",
                        "Stage 02 environment manifest: the definition requests another environment revision") ||
        !f.whole_is("runtime_reconstruction_mismatch_count", 0))
        return false;
    const Dict* master = f.object("master");
    if (!master || !Fields(*master, "Stage 02 master").pair_is("size", {6396, PANORAMA_HEIGHT})) return false;
    const List* chunks = f.list("chunks");
    if (!chunks || !contract_check(int(chunks->size()) == def.panel_count,
                                   "Stage 02 environment manifest: chunk count disagrees with panel_count"))
        return false;
    return _load_chunks(*chunks, false);
}

// Lays the panels from left to right while checking that they tile the extent with no gap, overlap
// or swap. Panels are added as the loop goes, so a bad later chunk leaves the earlier ones in the
// layer.
bool StageArtLoader::_load_chunks(const List& chunks, bool stage01) {
    const StageDefinition& def = *_loader.definition_res;
    const std::string label = stage01 ? "Phase 08 chunk" : "Stage 02 chunk";
    const auto rows = objects_of(chunks, label);
    if (!rows) return false;
    // The x where the next chunk must start. From a left edge of 0, a first chunk 1024 wide forces
    // the second origin to {1024, 0}; an origin of 1023 or 1025 is refused. List order therefore
    // matters, not just the set of origins.
    int running_x = def.camera_textures_min_x;
    for (const Dict* row : *rows) {
        const Fields c(*row, label);
        const auto id = c.text("id");
        const auto texture = c.text("runtime_texture");
        const auto digest = c.text("output_sha256");
        const auto origin = c.pair("world_origin");
        const auto world_size = c.pair("world_size");
        const auto scale = c.pair("runtime_scale");
        if (!id || !texture || !digest || !origin || !world_size || !scale) return false;
        // The stages differ in their sentences and in the hash check: Stage 01 chunks must be in
        // the typed catalog, Stage 02 chunks need a packaged file. The origin and scale rules are
        // the same.
        if (stage01) {
            if (!contract_check(*scale == Vector2i{1, 1}, "Phase 08 panorama runtime scale must remain 1:1") ||
                !_validate_runtime_asset_hash(*texture, *digest, "panorama chunk " + *id) ||
                !contract_check(*origin == Vector2i{running_x, 0},
                                "Phase 08 panorama chunks must be ordered, contiguous, and top-aligned"))
                return false;
        } else if (!_validate_source_hash(*texture, *digest, "Stage 02 panorama") ||
                   !contract_check(*origin == Vector2i{running_x, 0},
                                   "Stage 02 panorama chunks must be ordered, contiguous, and top-aligned") ||
                   !contract_check(*scale == Vector2i{1, 1}, "Stage 02 panorama runtime scale must remain 1:1")) {
            return false;
        }
        const auto tex = Textures::load(*texture);
        if (!contract_check(tex != nullptr, strf("Missing panel texture: %s", texture->c_str()))) return false;
        // The declared world size must equal the pixel size, because the panel is drawn unscaled
        // and the next origin is worked out from the texture's width.
        if (!contract_check(tex->size() == *world_size,
                            strf("Panel world_size != texture size (would imply scaling): %s", texture->c_str())))
            return false;
        auto panel = std::make_unique<Sprite2D>(*id);
        panel->set_texture(tex);
        panel->set_centered(false);
        panel->set_position(origin->to_float());
        _loader.panel_layer->add_owned(std::move(panel));
        running_x += tex->width();
    }
    // Catches a missing last chunk, which the origin checks cannot see since the chunks before it
    // still join up. It also covers an empty list, which passes only if the extent is empty.
    return contract_check(running_x == def.camera_textures_max_x,
                          stage01 ? "Phase 08 panorama chunks do not reconstruct the reviewed 5396 px width"
                                  : "Stage 02 panorama chunks do not reconstruct the art extent");
}

// Checks four linked documents, then draws the Phase 08 cues. The documents stay in locals to the
// end because the asset table and the placement rows point into them.
bool StageArtLoader::_load_stage01_presentation() {
    const StageDefinition& def = *_loader.definition_res;
    const auto package = read_json_object(PHASE08_PACKAGE, "Phase 08 art package manifest");
    if (!package) return false;
    const auto presentation = read_json_object(STAGE01_PRESENTATION, "Stage 01 presentation manifest");
    if (!presentation) return false;
    const auto obstacles = read_json_object(PHASE08_OBSTACLES, "Phase 08 obstacle manifest");
    if (!obstacles) return false;
    const auto contract = read_json_object(PHASE08_PLACEMENTS, "Phase 08 art placement contract");
    if (!contract) return false;

    // The package names the other files by path and each must match the path read here. Moving one
    // of them means changing the constant and the manifests that mention it.
    const Fields pk(*package, "Phase 08 art package manifest");
    if (!pk.whole_is("schema_version", 1) || !pk.text_is("id", "swamp_walk_01_phase08_art_package") ||
        !pk.text_is("shipping_status", REVIEW_STATUS) || !pk.text_is("environment_manifest", PHASE08_ENVIRONMENT) ||
        !pk.text_is("obstacle_manifest", PHASE08_OBSTACLES) || !pk.text_is("placement_contract", PHASE08_PLACEMENTS))
        return false;
    const Fields pr(*presentation, "Stage 01 presentation manifest");
    // This is the id load_typed_manifest compares with the catalog, so the definition, the catalog
    // and this manifest share one identity.
    if (!pr.text_is("id", def.environment_manifest_id)) return false;
    const Fields ob(*obstacles, "Phase 08 obstacle manifest");
    if (!ob.whole_is("schema_version", 2) || !ob.text_is("shipping_status", REVIEW_STATUS)) return false;
    const Fields ct(*contract, "Phase 08 art placement contract");
    if (!ct.whole_is("schema_version", 2) || !ct.text_is("stage_id", def.stage_id) ||
        !ct.text_is("environment_manifest", PHASE08_ENVIRONMENT) || !ct.text_is("obstacle_manifest", PHASE08_OBSTACLES))
        return false;

    // One table of assets by id: presentation assets, then obstacle assets.
    struct Asset {
        const Dict* row;
        bool obstacle;
    };
    // A repeated id keeps the row written last, and obstacle rows are written after presentation
    // rows, so an obstacle replaces a presentation asset of the same id.
    std::map<std::string, Asset> table;
    const List* pr_assets = pr.list("runtime_assets");
    const List* ob_assets = ob.list("runtime_assets");
    const List* placements = ct.list("placements");
    if (!pr_assets || !ob_assets || !placements) return false;
    const auto pr_rows = objects_of(*pr_assets, "Stage 01 presentation manifest");
    const auto ob_rows = objects_of(*ob_assets, "Phase 08 obstacle manifest");
    const auto pl_rows = objects_of(*placements, "Phase 08 art placement contract");
    if (!pr_rows || !ob_rows || !pl_rows) return false;
    for (const Dict* row : *pr_rows) {
        const auto id = Fields(*row, "Stage 01 presentation asset").text("id");
        if (!id) return false;
        table[*id] = {row, false};
    }
    for (const Dict* row : *ob_rows) {
        const Fields a(*row, "Phase 08 obstacle asset");
        const auto id = a.text("asset_id");
        const auto texture = a.text("runtime_texture");
        const auto digest = a.text("sha256");
        if (!id || !texture || !digest) return false;
        if (!_validate_runtime_asset_hash(*texture, *digest, "obstacle " + *id)) return false;
        // The pivot {32, 48} of a 64 by 48 picture is the middle of its bottom edge, so the world
        // root is the point where the obstacle stands. The root's value may vary and is only
        // required to be readable.
        if (!a.pair_is("dimensions", {64, 48}) || !a.pair_is("pivot", {32, 48}) || !a.pair_is("runtime_scale", {1, 1}) ||
            !a.pair_is("collision_size", {32, 32}) || !a.text_is("shipping_status", REVIEW_STATUS) ||
            !a.pair("world_root"))
            return false;
        table[*id] = {row, true};
    }

    // Uniqueness is by instance, not by asset: several placements may share one asset, but two
    // sprites may not share a name.
    std::set<std::string> instances;
    for (const Dict* row : *pl_rows) {
        const Fields pl(*row, "Phase 08 placement");
        const auto asset_id = pl.text("asset_id");
        const auto instance = pl.text("instance_id");
        const auto kind = pl.text("kind");
        const auto root = pl.pair("world_root");
        if (!asset_id || !instance || !kind || !root) return false;
        if (!contract_check(*kind == "visual_cue" || *kind == "solid_obstacle",
                            strf("Phase 08 placement kind is not known: %s", kind->c_str())))
            return false;
        if (!contract_check(instances.insert(*instance).second,
                            strf("Duplicate Phase 08 placement instance: %s", instance->c_str())))
            return false;
        const auto it = table.find(*asset_id);
        if (!contract_check(it != table.end(), strf("Unknown Stage 01 presentation asset: %s", asset_id->c_str())))
            return false;
        const Fields asset(*it->second.row, "Stage 01 asset " + *asset_id);
        // The row is still compared with its asset's root, so the two documents have to be edited
        // together even though no sprite comes of it.
        if (*kind == "solid_obstacle") {
            // Retired: the stage's solid obstacles come from Phase 09, so nothing is drawn or built.
            const auto asset_root = asset.pair("world_root");
            if (!asset_root || !contract_check(*asset_root == *root, strf("Retired Phase 08 obstacle placement drifted: %s",
                                                                          instance->c_str())))
                return false;
            continue;
        }
        // The two manifests name the picture differently, so the key is probed with has() first;
        // asking text() for an absent key would report a broken contract even where the other key
        // is present.
        const std::string texture_path = asset.has("runtime_texture") ? asset.text("runtime_texture").value_or("")
                                                                      : asset.text("path").value_or("");
        const auto tex = Textures::load(texture_path);
        if (!contract_check(tex != nullptr, strf("Missing Stage 01 presentation texture: %s", texture_path.c_str())))
            return false;
        // The pivot is given in pixels of a picture of these dimensions, so a resized texture
        // would shift the sprite off its root; it is refused instead.
        const auto dims = asset.pair("dimensions");
        const auto pivot = asset.pair("pivot");
        if (!dims || !pivot ||
            !contract_check(tex->size() == *dims, strf("Stage 01 presentation texture size changed: %s",
                                                       texture_path.c_str())))
            return false;
        Sprite2D* s = _place(*_loader.presentation_layer, *instance, texture_path, *root, *pivot);
        s->meta().set("asset_id", Value(*asset_id));
    }
    // Counts placement rows, not sprites, so the solid obstacles skipped above are part of the
    // nine.
    return contract_check(int(pl_rows->size()) == PHASE08_PLACEMENT_COUNT,
                          "Phase 08 requires exactly nine reviewed art placements");
}

// Draws the seven Phase 09 pieces: solid obstacles, pit rims and story markers. Unlike Phase 08,
// an asset id may appear once among the assets and once among the placements, so seven accepted
// rows mean seven different assets.
bool StageArtLoader::_load_phase09_presentation() {
    const StageDefinition& def = *_loader.definition_res;
    const auto manifest = read_json_object(PHASE09_HAZARDS, "Phase 09 hazard art manifest");
    if (!manifest) return false;
    const auto contract = read_json_object(PHASE09_PLACEMENTS, "Phase 09 art placement contract");
    if (!contract) return false;
    const Fields mf(*manifest, "Phase 09 hazard art manifest");
    // The asset count compared here is the number the manifest declares, not the length of its
    // list. The placement count at the end is what tests the real rows.
    if (!mf.whole_is("schema_version", 1) || !mf.text_is("id", "swamp_walk_01_phase09_hazard_story_art") ||
        !mf.text_is("placement_contract", PHASE09_PLACEMENTS) || !mf.whole_is("runtime_asset_count", 7))
        return false;
    const Fields ct(*contract, "Phase 09 art placement contract");
    if (!ct.whole_is("schema_version", 1) || !ct.text_is("stage_id", def.stage_id) ||
        !ct.pair_is("runtime_scale", {1, 1}))
        return false;
    const List* assets = mf.list("runtime_assets");
    const List* placements = ct.list("placements");
    if (!assets || !placements) return false;
    const auto asset_rows = objects_of(*assets, "Phase 09 hazard art manifest");
    const auto placement_rows = objects_of(*placements, "Phase 09 art placement contract");
    if (!asset_rows || !placement_rows) return false;

    std::map<std::string, const Dict*> table;
    for (const Dict* row : *asset_rows) {
        const Fields a(*row, "Phase 09 asset");
        const auto id = a.text("asset_id");
        const auto texture = a.text("runtime_texture");
        const auto digest = a.text("sha256");
        if (!id || !texture || !digest) return false;
        if (!contract_check(!table.count(*id), strf("Duplicate Phase 09 runtime asset: %s", id->c_str()))) return false;
        if (!_validate_runtime_asset_hash(*texture, *digest, "Phase 09 asset " + *id) ||
            !a.pair_is("runtime_scale", {1, 1}))
            return false;
        table[*id] = row;
    }

    // Keyed by asset id, which rules out drawing one piece twice while another is left out and the
    // total still comes to seven.
    std::set<std::string> placed;
    for (const Dict* row : *placement_rows) {
        const Fields pl(*row, "Phase 09 placement");
        const auto asset_id = pl.text("asset_id");
        const auto kind = pl.text("kind");
        const auto pivot = pl.pair("pivot");
        const auto root = pl.pair("world_root");
        if (!asset_id || !kind || !pivot || !root) return false;
        const auto it = table.find(*asset_id);
        if (!contract_check(it != table.end(), strf("Unknown Phase 09 placement asset: %s", asset_id->c_str())) ||
            !contract_check(placed.insert(*asset_id).second, strf("Duplicate Phase 09 placement: %s", asset_id->c_str())))
            return false;
        if (!contract_check(*kind == "solid_obstacle" || *kind == "pit_rim_hazard" || *kind == "story_marker",
                            strf("Phase 09 placement kind is not known: %s", kind->c_str())))
            return false;
        const Fields asset(*it->second, "Phase 09 asset " + *asset_id);
        const auto asset_pivot = asset.pair("pivot");
        const auto asset_root = asset.pair("world_root");
        const auto dims = asset.pair("dimensions");
        const auto texture_path = asset.text("runtime_texture");
        if (!asset_pivot || !asset_root || !dims || !texture_path) return false;
        // Pivot and root are written in both documents on purpose of this comparison: moving a
        // piece takes the same edit in the manifest and in the placement contract.
        if (!contract_check(*asset_pivot == *pivot && *asset_root == *root,
                            strf("Phase 09 placement changed reviewed pivot/root for %s", asset_id->c_str())))
            return false;
        const auto tex = Textures::load(*texture_path);
        if (!contract_check(tex && tex->size() == *dims,
                            strf("Phase 09 runtime texture dimensions changed: %s", texture_path->c_str())))
            return false;

        // The sprite takes the most specific id its asset has, and the last key found wins. An
        // asset with just a hazard_id is named by it; one with both hazard_id and obstacle_id
        // takes the obstacle_id. With none of the three, the asset id stays.
        std::string name = *asset_id;
        for (const char* key : {"story_event_id", "hazard_id", "obstacle_id"})
            if (asset.has(key)) name = asset.text(key).value_or(name);
        const bool rim = *kind == "pit_rim_hazard";
        Node2D& layer = rim ? *_loader.hazard_presentation_layer : *_loader.presentation_layer;
        Sprite2D* s = _place(layer, name, *texture_path, *root, *pivot);
        if (rim) s->set_z_index(StageLoader::HERO_DRAW_ORDER);  // its marker stays over the hero
        s->meta().set("asset_id", Value(*asset_id));
        // No collision body is built here. The centre and size are left on the sprite as metadata,
        // and a solid obstacle that lacks either fails the load.
        if (*kind == "solid_obstacle") {
            const auto center = asset.pair("collision_center_world");
            const auto size = asset.pair("collision_size");
            if (!center || !size) return false;
            s->meta().set("collision_center_world", Value(*center));
            s->meta().set("collision_size", Value(*size));
        }
        // Comes after the sprite is placed, because the cue check compares the sprite's real
        // position with the gap.
        if (rim && !_attach_pit_hazard_cue(*s, *it->second)) return false;
    }
    return contract_check(int(placement_rows->size()) == PHASE09_PLACEMENT_COUNT,
                          "Phase 09 requires exactly seven active placements");
}

// Hangs the warning cue on a pit rim once the art agrees with the typed hazard that defines the
// real gap. Span, root, width and drawn position are each compared, so the marker cannot point
// beside the hole.
bool StageArtLoader::_attach_pit_hazard_cue(Sprite2D& rim, const Dict& asset) {
    const Fields a(asset, "Phase 09 pit rim");
    const auto hazard_id = a.text("hazard_id");
    // A number, not cut: a marker width off the typed gap by a fraction is refused too.
    const auto gap_width = a.number("gap_width_px");
    const auto gap = a.pair("floor_gap_world_x");
    const auto root = a.pair("world_root");
    if (!hazard_id || !gap_width || !gap || !root) return false;
    std::shared_ptr<const PitHazardDefinition> pit;
    // Empty entries in the definition's list are skipped, and the first hazard with the id is
    // taken.
    for (const auto& p : _loader.definition_res->pit_hazards)
        if (p && p->hazard_id == *hazard_id) {
            pit = p;
            break;
        }
    if (!contract_check(pit != nullptr, strf("Pit presentation has no typed hazard: %s", hazard_id->c_str()))) return false;
    const char* id = hazard_id->c_str();
    // A gap from 1000 to 1080 has its centre at x 1040. The rim stands on a whole-pixel root, so a
    // gap whose ends add up to an odd number, such as 1000 to 1081 with centre 1040.5, cannot pass
    // the position check below.
    const Vector2 centre{float((pit->floor_gap_x.x + pit->floor_gap_x.y) * 0.5), float(pit->world_root.y)};
    if (!contract_check(*gap == pit->floor_gap_x, strf("Pit gameplay cue span must match the causal floor gap: %s", id)) ||
        !contract_check(*root == pit->world_root, strf("Pit gameplay cue root must match the typed hazard root: %s", id)) ||
        !contract_check(*gap_width == double(pit->gap_width()),
                        strf("Pit gameplay cue width must match causal floor gap: %s", id)) ||
        !contract_check(rim.position() == centre, strf("Pit gameplay cue must be centered on the causal floor gap: %s", id)))
        return false;
    auto cue = std::make_unique<PitHazardCue>();
    cue->configure(*hazard_id, *gap_width);
    // The rim owns the cue and carries it along as a child, so the cue needs no world position of
    // its own.
    rim.add_owned(std::move(cue));
    return true;
}

// Draws the Stage 02 props and vents and then adds the causeway cue. A placement finds its art in
// one of three ways: its own row holds the texture, it names an asset, or it gives an id prefix
// shared by a vent's four state pictures.
bool StageArtLoader::_load_stage02_presentation() {
    const auto contract = read_json_object(STAGE02_PLACEMENTS, "Stage 02 placement contract");
    if (!contract) return false;
    const auto manifest = read_json_object(STAGE02_HAZARDS, "Stage 02 hazard art manifest");
    if (!manifest) return false;
    const Fields ct(*contract, "Stage 02 placement contract");
    const Fields mf(*manifest, "Stage 02 hazard art manifest");
    if (!ct.text_is("stage_id", _loader.stage_id) || !mf.whole_is("schema_version", 1)) return false;
    const List* assets = mf.list("runtime_assets");
    const List* placements = ct.list("placements");
    const auto gap = ct.pair("collapsed_causeway_gap_x");
    if (!assets || !placements || !gap) return false;
    const auto asset_rows = objects_of(*assets, "Stage 02 hazard art manifest");
    const auto placement_rows = objects_of(*placements, "Stage 02 placement contract");
    if (!asset_rows || !placement_rows) return false;

    std::map<std::string, const Dict*> table;
    for (const Dict* row : *asset_rows) {
        const Fields a(*row, "Stage 02 hazard/story asset");
        const auto id = a.text("asset_id");
        const auto texture = a.text("runtime_texture");
        const auto digest = a.text("sha256");
        if (!id || !texture || !digest) return false;
        if (!_validate_source_hash(*texture, *digest, "Stage 02 hazard/story asset")) return false;
        table[*id] = row;
    }
    // Reports an unknown id itself and returns null, so callers just stop. The pointer leads into
    // the manifest held by this function.
    auto asset_named = [&](const std::string& id) -> const Dict* {
        const auto it = table.find(id);
        contract_check(it != table.end(), strf("Stage 02 placement names no asset: %s", id.c_str()));
        return it == table.end() ? nullptr : it->second;
    };

    for (const Dict* row : *placement_rows) {
        const Fields pl(*row, "Stage 02 placement");
        const auto instance = pl.text("instance_id");
        const auto root = pl.pair("world_root");
        if (!instance || !root) return false;
        const Dict* art = nullptr;
        std::string tag_asset;
        // True only when the prefix is the placement's sole way to its art, which matches the
        // order of the branches below: a texture in the row wins over an asset id, and that wins
        // over a prefix.
        const bool prefix = !pl.has("runtime_texture") && !pl.has("asset_id") && pl.has("asset_id_prefix");
        if (pl.has("runtime_texture")) {
            art = row;
            // This art is not in the asset table, so its digest has not been checked by the loop
            // above and is checked here.
            const auto texture = pl.text("runtime_texture");
            const auto digest = pl.text("sha256");
            if (!texture || !digest || !_validate_source_hash(*texture, *digest, "reviewed Stage 01 ward glint"))
                return false;
        } else if (pl.has("asset_id")) {
            tag_asset = pl.text("asset_id").value_or("");
            art = asset_named(tag_asset);
        } else {
            const auto p = pl.text("asset_id_prefix");
            if (!p) return false;
            tag_asset = *p;
            // A vent starts on its dormant picture. For a prefix p the table must hold p_dormant,
            // p_tell, p_active and p_recovery.
            art = asset_named(strf("%s_%s", p->c_str(), "dormant"));
        }
        if (!art) return false;
        const Fields a(*art, "Stage 02 art of " + *instance);
        const auto texture_path = a.text("runtime_texture");
        const auto pivot = a.pair("pivot");
        const auto scale = a.pair("runtime_scale");
        if (!texture_path || !pivot || !scale) return false;
        if (!contract_check(Textures::load(*texture_path) != nullptr,
                            strf("Stage 02 texture did not load: %s", texture_path->c_str())) ||
            !contract_check(*scale == Vector2i{1, 1}, strf("Stage 02 art scale must remain 1:1: %s", instance->c_str())))
            return false;
        Node2D& layer = prefix ? *_loader.hazard_presentation_layer : *_loader.presentation_layer;
        Sprite2D* s = _place(layer, *instance, *texture_path, *root, *pivot);
        s->meta().set("asset_id", Value(tag_asset));
        // Leaves the four texture paths on the sprite as texture_dormant, texture_tell and so on,
        // so its picture can be changed by state without reading the manifest again. The files
        // were already checked when the table was filled.
        if (prefix) {
            for (const char* state : STATES) {
                const Dict* state_art = asset_named(strf("%s_%s", tag_asset.c_str(), state));
                if (!state_art) return false;
                const auto path = Fields(*state_art, "Stage 02 vent state").text("runtime_texture");
                if (!path) return false;
                s->meta().set(strf("texture_%s", state), Value(*path));
            }
        }
    }
    if (!_attach_stage02_causeway_cue(*gap)) return false;
    // The children are counted after the causeway marker is added: two vents plus one marker. The
    // count covers the whole layer, so anything else put there beforehand would break it.
    return contract_check(_loader.hazard_presentation_layer->child_count() == STAGE02_HAZARD_CHILDREN,
                          "Stage 02 hazard layer must hold the two vents and the causeway marker");
}

// The causeway has no rim sprite to hang the cue on, so a bare node is made to hold it, named
// after the pit's asset.
bool StageArtLoader::_attach_stage02_causeway_cue(Vector2i gap) {
    const auto& hazards = _loader.definition_res->stage02_hazards;
    // A definition without a hazard set gives a null pit, which the next check reports instead of
    // dereferencing it.
    const DirectionalPitDefinition* pit = hazards ? hazards->causeway_pit.get() : nullptr;
    if (!contract_check(pit && pit->floor_gap_x == gap,
                        "Stage 02 pit affordance must match the causal collapsed-causeway gap"))
        return false;
    // Art id and width are fixed here, so a gap of another width needs this line changed along
    // with the definition and the placement contract. A gap from 2000 to 2080 passes; 2000 to 2084
    // does not.
    if (!contract_check(pit->asset_id == "collapsed_causeway_gap_01_art" && pit->gap_width() == 80,
                        "Stage 02 pit affordance must retain the reviewed art identity and width"))
        return false;
    auto node = std::make_unique<Node2D>(pit->asset_id);
    // Centred over the gap at ground height: for 2000 to 2080 the node stands at x 2040. The
    // contract gives just the gap's two x values, so the height comes from the definition.
    node->set_position({float((gap.x + gap.y) * 0.5), float(_loader.definition_res->ground_y)});
    node->set_z_index(StageLoader::HERO_DRAW_ORDER);  // its marker stays over the hero
    auto cue = std::make_unique<PitHazardCue>();
    cue->configure(pit->hazard_id, double(pit->gap_width()));
    node->add_owned(std::move(cue));
    _loader.hazard_presentation_layer->add_owned(std::move(node));
    return true;
}

}  // namespace kel
