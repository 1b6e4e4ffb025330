/*
 * Builds the hero's AnimationSet from two packaged JSON files. Base animations come from the
 * manifest first; the attack metadata is then checked as a whole against the fixed geometry and
 * against those base animations, and only if it passes are its stance and attacks added. That
 * order matters, because the adding step reads fields without testing them and relies on the
 * validation before it. Failures are reported through contract_check, and their cost depends on
 * the step: a bad manifest entry is skipped, while a missing base atlas or rejected metadata
 * leaves the hero with an empty set.
 */
#include "actors/player/sprite_frames_builder.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>

#include "core/texture_cells.h"
#include "engine/core/contract.h"
#include "engine/core/strf.h"
#include "engine/io/json_value.h"
#include "engine/io/packaged_data.h"
#include "engine/io/sha256.h"
#include "engine/math/math_util.h"
#include "engine/math/rect2.h"
#include "engine/os/os.h"
#include "engine/render/textures.h"

namespace kel {

namespace {

constexpr const char* BASE_ATLAS_FOLDER = "assets/animations/";
// The duck stance is pinned to four frames: its atlas is 4 x 512 = 2048 wide.
constexpr int DUCK_STANCE_FRAMES = 4;
// Presence of all of these is checked before any value is read, so the later find(key)-> calls on
// an attack entry never meet a null pointer. A new field read that way belongs in this list too.
constexpr std::array<const char*, 8> ENTRY_KEYS = {
    "attack_id", "animation_name", "frames", "fps", "loop", "pivot", "runtime_texture", "atlas_sha256"};
constexpr std::array<const char*, 8> STANCE_KEYS = {
    "stance_id", "animation_name", "frames", "fps", "loop", "pivot", "runtime_texture", "atlas_sha256"};

// Exact, case-sensitive match. Manifest entries with other names are skipped without a report, and
// atlas_paths() applies the same filter as build().
bool is_player_animation(std::string_view name) {
    const auto& names = SpriteFramesBuilder::PLAYER_ANIMATIONS;
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A null pointer, a non-number, NaN and infinity all give nullopt, so callers can pass the result
// of Dict::find straight in and test once.
std::optional<double> finite_number(const Value* v) {
    if (!v) return std::nullopt;
    const auto n = json_number(*v);
    if (!n || !std::isfinite(*n)) return std::nullopt;
    return n;
}

// A list of exactly two finite numbers.
std::optional<Vector2> finite_pair(const Value* v) {
    if (!v || !v->is_list() || v->as_list().size() != 2) return std::nullopt;
    const auto a = finite_number(&v->as_list()[0]);
    const auto b = finite_number(&v->as_list()[1]);
    if (!a || !b) return std::nullopt;
    // Narrowed to float here, so callers use this result only to learn that the shape is right;
    // exact values are compared by pair_equals.
    return Vector2(float(*a), float(*b));
}

// Compared as the authored reals, so 190.5 never passes as 190 through a float.
bool pair_equals(const Value* v, Vector2 expected) {
    // Precondition: finite_pair has accepted v. The list, its two elements and both numbers are
    // dereferenced unchecked.
    const List& l = v->as_list();
    return *json_number(l[0]) == double(expected.x) && *json_number(l[1]) == double(expected.y);
}

// A missing key and a value that is not text both come back as empty text, so callers cannot tell
// them apart here.
std::string text_at(const Dict& d, std::string_view key) {
    const Value* v = d.find(key);
    return v && v->is_text() ? v->as_text() : std::string();
}

// Reports the sentence and returns false, which lets validation report and leave in one statement.
bool fail(const std::string& sentence) {
    contract_check(false, sentence);
    return false;
}

// Index 3 gives x = 1536, y = 0, 512 wide and 320 high.
Rect2 cell_region(int index) {
    const Vector2 cell = SpriteFramesBuilder::CELL;
    return {cell.x * float(index), 0.0f, cell.x, cell.y};
}

// Every atlas a build reads: the manifest's base atlases and the attack metadata's attack and
// stance atlases. Gathered without judging the files (build() does that), so that they can be
// decoded side by side before the build starts.
std::vector<std::string> atlas_paths(const Dict& manifest) {
    std::vector<std::string> paths;
    if (const Value* animations = manifest.find("animations"); animations && animations->is_list())
        for (const Value& entry : animations->as_list()) {
            if (!entry.is_dict()) continue;
            const std::string name = text_at(entry.as_dict(), "name");
            // Must compose the path exactly as build() does, or the atlas decoded ahead is not the
            // one build() asks for.
            if (is_player_animation(name)) paths.push_back(BASE_ATLAS_FOLDER + name + ".png");
        }
    // The metadata is parsed here only for its paths. A failure stays silent and leaves the base
    // paths alone, because build() loads the same file again and reports it then.
    Value runtime;
    if (!parse_json(PackagedData::read_text(SpriteFramesBuilder::ATTACK_RUNTIME_PATH).text, runtime) ||
        !runtime.is_dict())
        return paths;
    for (const char* key : {"attacks", "stances"}) {
        const Value* list = runtime.as_dict().find(key);
        if (!list || !list->is_list()) continue;
        // Paths are not deduplicated: an attack whose texture is also a base atlas is listed
        // twice.
        for (const Value& entry : list->as_list())
            if (entry.is_dict())
                if (std::string t = text_at(entry.as_dict(), "runtime_texture"); !t.empty()) paths.push_back(t);
    }
    return paths;
}

}  // namespace

Vector2 SpriteFramesBuilder::root_offset_for_facing(bool facing_right) {
    // Only x is mirrored, since facing flips the sprite about a vertical line through the root:
    // (66, -136) facing right becomes (-66, -136) facing left.
    return facing_right ? ROOT_OFFSET : Vector2(-ROOT_OFFSET.x, ROOT_OFFSET.y);
}

Dict SpriteFramesBuilder::_load_object(std::string_view path, std::string_view failure_sentence) {
    // A missing file reads as empty text, which does not parse either.
    const TextRead read = PackagedData::read_text(path);
    Value parsed;
    const bool ok = parse_json(read.text, parsed) && parsed.is_dict();
    // After a failure the caller gets an empty object, so its next lookup fails as well: build()
    // finds no animations array, and validation finds no cell.
    contract_check(ok, failure_sentence);
    return ok ? parsed.as_dict() : Dict();
}

Dict SpriteFramesBuilder::load_manifest() {
    return _load_object(MANIFEST_PATH, "Animation manifest did not parse");
}

Dict SpriteFramesBuilder::load_attack_runtime() {
    return _load_object(ATTACK_RUNTIME_PATH, "Player attack runtime metadata did not parse");
}

Dict SpriteFramesBuilder::load_runtime() {
    return _load_object(RUNTIME_PATH, "Character runtime metadata did not parse");
}

// The result is never null. Returning a fresh AnimationSet instead of frames is how a fatal
// failure throws away the animations already added.
std::shared_ptr<AnimationSet> SpriteFramesBuilder::build() {
    const Dict manifest = load_manifest();
    auto frames = std::make_shared<AnimationSet>();
    frames->clear();
    // Held to the end, so that checking an attack atlas and adding its frames decode it once.
    const std::vector<std::shared_ptr<Texture>> atlases = Textures::load_all(atlas_paths(manifest));

    const Value* animations = manifest.find("animations");
    if (!contract_check(animations && animations->is_list(),
                        "Animation manifest requires an animations array"))
        return frames;
    for (const Value& entry : animations->as_list()) {
        if (!entry.is_dict()) continue;
        const Dict& e = entry.as_dict();
        const std::string name = text_at(e, "name");
        if (!is_player_animation(name)) continue;
        const auto fps = finite_number(e.find("fps"));
        const Value* loop = e.find("loop");
        const auto count = finite_number(e.find("frames"));
        // Skipping costs only this entry. For duck, jab, tackle and duck_jab the attack metadata
        // can still supply the animation below; the others, such as idle or run, stay absent.
        if (!contract_check(
                fps && loop && loop->is_bool() && count,
                strf("Animation manifest entry %s needs numeric fps and frames and a boolean loop",
                     name.c_str())))
            continue;
        // The first entry that was added wins. An earlier one skipped for bad fields does not
        // count, so a later entry of the same name can still take its place.
        if (!contract_check(!frames->has_animation(name),
                            strf("Animation manifest lists %s more than once", name.c_str())))
            continue;
        const std::string path = BASE_ATLAS_FOLDER + name + ".png";
        const auto atlas = Textures::load(path);
        // Nothing recovers from a missing base atlas: the hero gets no animations at all.
        if (!contract_check(atlas != nullptr, strf("Missing atlas: %s", path.c_str())))
            return std::make_shared<AnimationSet>();
        // A base atlas must hold its frames' row of cells, or they would draw clipped or empty.
        if (!check_cell_row(atlas.get(), path, {int(CELL.x), int(CELL.y)}, std::max(0, clamp_to_int(*count))))
            continue;
        frames->add_animation(name, *fps, loop->as_bool());
        // Uses the same clamped count that check_cell_row was given, so the cells cut are the
        // cells checked. A negative count becomes 0.
        frames->add_strip_frames(name, atlas, CELL, std::max(0, clamp_to_int(*count)));
    }

    const Dict runtime = load_attack_runtime();
    // Validation needs the base animations already in the set, because it compares them with the
    // metadata. A failure discards those too, not just the attacks.
    if (!validate_attack_runtime(runtime, *frames)) return std::make_shared<AnimationSet>();

    // Validation has established that stances is a list holding exactly one dictionary, so element
    // 0 and the unchecked dereferences hold.
    _add_runtime_animation(*frames, runtime.find("stances")->as_list()[0].as_dict(), "stance");
    for (const Value& entry : runtime.find("attacks")->as_list())
        _add_runtime_animation(*frames, entry.as_dict(), "attack");
    return frames;
}

void SpriteFramesBuilder::_add_runtime_animation(AnimationSet& frames, const Dict& entry,
                                                 std::string_view label) {
    const std::string name = text_at(entry, "animation_name");
    // A base animation of the manifest wins over the metadata's entry of the same name.
    if (frames.has_animation(name)) return;
    const std::string path = text_at(entry, "runtime_texture");
    const auto atlas = Textures::load(path);
    // Only this animation is lost here, unlike a missing base atlas. The label is a string_view
    // with no promised terminator, so its length is passed along with the pointer.
    if (!contract_check(atlas != nullptr,
                        strf("Missing %.*s atlas: %s", int(label.size()), label.data(), path.c_str())))
        return;
    // fps, loop and frames are dereferenced without a test; calling this with an entry that
    // validate_attack_runtime has not accepted would break that.
    frames.add_animation(name, *finite_number(entry.find("fps")), entry.find("loop")->as_bool());
    frames.add_strip_frames(name, atlas, CELL, clamp_to_int(*finite_number(entry.find("frames"))));
}

// Works from the shared geometry to the attacks and then the stance, and stops at the first
// failure, so one run reports one problem. The set passed in is only read; where it already has an
// attack's animation, the metadata must agree with it.
bool SpriteFramesBuilder::validate_attack_runtime(const Dict& attack_runtime, const AnimationSet& frames) {
    const bool development = OS::get().is_development_build();

    const Value* cell = attack_runtime.find("cell");
    // Shape before value: pair_equals may only see a pair that finite_pair accepted.
    if (!finite_pair(cell)) return fail("Player attack metadata cell must be exactly two finite numbers");
    if (!pair_equals(cell, CELL)) return fail("Player attack cell drift");
    const Value* pivot = attack_runtime.find("pivot");
    if (!finite_pair(pivot)) return fail("Player attack metadata pivot must be exactly two finite numbers");
    if (!pair_equals(pivot, PIVOT)) return fail("Player attack pivot drift");

    const Value* attacks = attack_runtime.find("attacks");
    if (!attacks || !attacks->is_list()) return fail("Player attack metadata requires attacks");
    // With three entries required, no ID repeated and each ID and name pair found in the expected
    // table, the list can only be those three pairs, in any order.
    if (attacks->as_list().size() != EXPECTED_ATTACK_ANIMATIONS.size())
        return fail("Player attack metadata must contain exactly the expected attack entries");

    std::set<std::string> seen_ids, seen_names;
    for (const Value& item : attacks->as_list()) {
        if (!item.is_dict()) return fail("Player attack entry must be a dictionary");
        const Dict& entry = item.as_dict();
        for (const char* key : ENTRY_KEYS)
            if (!entry.has(key)) return fail(strf("Player attack entry missing %s", key));
        for (const char* key : {"attack_id", "animation_name", "runtime_texture", "atlas_sha256"})
            if (!entry.find(key)->is_text())
                return fail("Player attack ID, animation, texture, and digest fields must be strings");
        const std::string id = text_at(entry, "attack_id");
        const std::string name = text_at(entry, "animation_name");
        const std::string texture = text_at(entry, "runtime_texture");
        const std::string digest = text_at(entry, "atlas_sha256");
        if (id.empty() || name.empty() || texture.empty() || digest.empty())
            return fail("Player attack string fields must not be empty");
        if (!seen_ids.insert(id).second) return fail(strf("Duplicate player attack ID: %s", id.c_str()));
        if (!seen_names.insert(name).second)
            return fail(strf("Duplicate player attack animation: %s", name.c_str()));
        // ID and name must match in the same row: player_jab with tackle is refused although both
        // are known on their own.
        const bool expected_pair =
            std::any_of(EXPECTED_ATTACK_ANIMATIONS.begin(), EXPECTED_ATTACK_ANIMATIONS.end(),
                        [&](const auto& pair) { return pair.first == id && pair.second == name; });
        if (!expected_pair)
            return fail(
                strf("Unexpected player attack ID/animation mapping: %s -> %s", id.c_str(), name.c_str()));

        const auto count = finite_number(entry.find("frames"));
        // The floor comparison rejects fractions: 4.0 passes and 4.5 does not.
        if (!count || *count <= 0.0 || std::floor(*count) != *count)
            return fail(strf("Player attack frames must be a finite positive integer: %s", name.c_str()));
        const auto fps = finite_number(entry.find("fps"));
        if (!fps || *fps <= 0.0)
            return fail(strf("Player attack FPS must be a finite positive number: %s", name.c_str()));
        const Value* loop = entry.find("loop");
        if (!loop->is_bool()) return fail(strf("Player attack loop must be a bool: %s", name.c_str()));
        const Value* entry_pivot = entry.find("pivot");
        if (!finite_pair(entry_pivot))
            return fail(strf("Player attack pivot must be exactly two finite numbers: %s", name.c_str()));
        if (!pair_equals(entry_pivot, PIVOT)) return fail(strf("Attack pivot drift: %s", name.c_str()));

        // Asked before hashing and loading, so that an absent file gets its own sentence instead
        // of a digest or decode failure.
        if (!PackagedData::exists(texture, FileKind::TEXTURE))
            return fail(strf("Missing attack atlas: %s", texture.c_str()));
        // The digests are compared as text, so letter case counts. Other builds skip the hashing
        // but keep the existence, load and size checks.
        if (development && sha256_packaged(texture).value_or("") != digest)
            return fail(strf("Attack atlas SHA-256 disagrees with metadata: %s", name.c_str()));
        const auto atlas = Textures::load(texture);
        if (!atlas) return fail(strf("Attack atlas did not load as a texture: %s", texture.c_str()));
        // Exact, not a minimum: 5 frames need an atlas 2560 wide and 320 high, and a spare cell at
        // the end is refused.
        if (double(atlas->width()) != *count * double(CELL.x) || float(atlas->height()) != CELL.y)
            return fail(strf("Attack atlas dimensions disagree with metadata: %s", name.c_str()));

        // The manifest may already have supplied this animation, and _add_runtime_animation will
        // then keep that version. The two must therefore describe the same frames, or the metadata
        // would differ from what is played.
        if (const AnimationSet::Animation* existing = frames.find(name)) {
            if (double(existing->frames.size()) != *count)
                return fail(strf("Existing attack frame count disagrees with metadata: %s", name.c_str()));
            // The rate is compared with a tolerance, while frame count and loop must match
            // exactly.
            if (!approx_equal(existing->fps, *fps))
                return fail(strf("Existing attack FPS disagrees with metadata: %s", name.c_str()));
            if (existing->loop != loop->as_bool())
                return fail(strf("Existing attack loop disagrees with metadata: %s", name.c_str()));
            for (size_t i = 0; i < existing->frames.size(); ++i) {
                const AtlasRegion& frame = existing->frames[i];
                const int index = int(i);
                if (!frame.atlas)
                    return fail(
                        strf("Existing attack frame is not an atlas region: %s[%d]", name.c_str(), index));
                // Identity is the path text: a jab built from the manifest uses
                // assets/animations/jab.png, so the metadata must name that same path.
                if (frame.atlas->path() != texture)
                    return fail(strf("Existing attack frame atlas identity disagrees with metadata: %s[%d]",
                                     name.c_str(), index));
                // Also fixes the order of the frames: frame 2 must start at x = 1024.
                if (frame.region != cell_region(index))
                    return fail(strf("Existing attack frame region disagrees with fixed cell: %s[%d]",
                                     name.c_str(), index));
            }
        }
    }
    if (seen_ids.size() != EXPECTED_ATTACK_ANIMATIONS.size())
        return fail("Player attack metadata is missing an expected attack ID");

    const Value* stances = attack_runtime.find("stances");
    if (!stances || !stances->is_list() || stances->as_list().size() != 1)
        return fail("Player runtime metadata requires exactly one duck stance entry");
    if (!stances->as_list()[0].is_dict()) return fail("Player duck stance entry must be a dictionary");
    const Dict& stance = stances->as_list()[0].as_dict();
    // As with the attacks, this presence check is what permits the unchecked dereferences below.
    for (const char* key : STANCE_KEYS)
        if (!stance.has(key)) return fail(strf("Player duck stance entry missing %s", key));
    const Value* stance_id = stance.find("stance_id");
    const Value* stance_name = stance.find("animation_name");
    const Value* stance_loop = stance.find("loop");
    // Each type test stands before the read it guards. The stance has to loop, whereas an attack
    // may have either loop value.
    if (!stance_id->is_text() || stance_id->as_text() != "player_duck" || !stance_name->is_text() ||
        stance_name->as_text() != "duck" || !stance_loop->is_bool() || !stance_loop->as_bool())
        return fail("Unexpected player duck stance identity or loop policy");
    const Value* stance_pivot = stance.find("pivot");
    if (!finite_pair(stance_pivot) || !pair_equals(stance_pivot, PIVOT))
        return fail("Player duck stance pivot drift");
    const auto stance_frames = finite_number(stance.find("frames"));
    const auto stance_fps = finite_number(stance.find("fps"));
    const std::string stance_texture = text_at(stance, "runtime_texture");
    const auto stance_atlas = stance_texture.empty() ? nullptr : Textures::load(stance_texture);
    // The null test on the atlas must come before its width and height are read. Frame count,
    // rate, texture and size share one sentence, so the report does not say which of them failed.
    if (!stance_frames || *stance_frames != double(DUCK_STANCE_FRAMES) || !stance_fps || *stance_fps <= 0.0 ||
        !stance_atlas || float(stance_atlas->width()) != float(DUCK_STANCE_FRAMES) * CELL.x ||
        float(stance_atlas->height()) != CELL.y)
        return fail("Player duck stance atlas contract drift");
    if (development) {
        const Value* digest = stance.find("atlas_sha256");
        if (!digest->is_text() || sha256_packaged(stance_texture).value_or("") != digest->as_text())
            return fail("Player duck stance atlas SHA-256 disagrees with metadata");
    }
    return true;
}

}  // namespace kel
