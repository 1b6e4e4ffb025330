/*
 * Parses the packaged sheet and proves it in a fixed order: the header values, then each animation
 * entry, then each of its frames, and last that no required name is absent. Frames go into a local
 * set as they pass, and that set leaves the function only at the final return, so a failure
 * halfway drops it and answers a fresh one. The small helpers read absent or mistyped JSON as
 * nothing, empty text or false, so malformed input ends in a failed contract check instead of a
 * bad access.
 */
#include "actors/enemies/bogroot_sprite_frames_builder.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "content/boss_definition.h"
#include "engine/core/contract.h"
#include "engine/core/strf.h"
#include "engine/io/json_value.h"
#include "engine/io/packaged_data.h"
#include "engine/render/textures.h"

namespace kel {

namespace {

// An index past the end, an element that is no number and a number that is not finite all read as
// nullopt, so callers need no bounds check.
std::optional<double> number_at(const List& l, size_t i) {
    if (i >= l.size()) return std::nullopt;
    const auto n = json_number(l[i]);
    if (!n || !std::isfinite(*n)) return std::nullopt;
    return n;
}

// A list of exactly `values.size()` numbers equal to them.
bool numbers_equal(const Value* v, std::initializer_list<double> values) {
    if (!v || !v->is_list() || v->as_list().size() != values.size()) return false;
    size_t i = 0;
    // An empty optional differs from every number, so a text element fails like a wrong value. The
    // comparison is exact, so 512.5 does not pass for 512.
    for (double expected : values)
        if (number_at(v->as_list(), i++) != expected) return false;
    return true;
}

// A missing key and a value of another type both read as empty text, which the callers then reject
// by comparison or lookup.
std::string text_at(const Dict& d, std::string_view key) {
    const Value* v = d.find(key);
    return v && v->is_text() ? v->as_text() : std::string();
}

bool listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::shared_ptr<AnimationSet> BogrootSpriteFramesBuilder::build(const BossDefinition& definition) {
    return build_from(definition, PRODUCTION_SHEET_PATH);
}

std::shared_ptr<AnimationSet> BogrootSpriteFramesBuilder::build_from(const BossDefinition& definition,
                                                                     std::string_view sheet_path) {
    // A missing sheet reads as empty text, which does not parse either.
    const TextRead read = PackagedData::read_text(sheet_path);
    Value parsed;
    if (!contract_check(parse_json(read.text, parsed) && parsed.is_dict(), "Bogroot production sheet did not parse"))
        return std::make_shared<AnimationSet>();
    // This reference, and entry, metadata and frame below, point into parsed, which must stay
    // alive and unchanged until the build returns.
    const Dict& sheet = parsed.as_dict();

    const auto failed = [] { return std::make_shared<AnimationSet>(); };
    if (!contract_check(text_at(sheet, "enemy_id") == definition.boss_id,
                        "Bogroot production sheet enemy_id does not match the boss definition"))
        return failed();
    if (!contract_check(numbers_equal(sheet.find("cell"), {CELL.x, CELL.y}),
                        "Bogroot production sheet cell must be [512, 256]"))
        return failed();
    if (!contract_check(numbers_equal(sheet.find("pivot"), {PIVOT.x, PIVOT.y}),
                        "Bogroot production sheet pivot must be [256, 232]"))
        return failed();
    if (!contract_check(numbers_equal(sheet.find("runtime_scale"), {1.0, 1.0}),
                        "Bogroot production sheet runtime_scale must be [1, 1]"))
        return failed();
    const Value* animations = sheet.find("animations");
    if (!contract_check(animations && animations->is_list(), "Bogroot production sheet needs an animations array"))
        return failed();

    auto frames = std::make_shared<AnimationSet>();
    frames->clear();
    std::vector<std::string> seen;
    for (const Value& item : animations->as_list()) {
        if (!contract_check(item.is_dict(), "Bogroot animation entry must be an object")) return failed();
        const Dict& entry = item.as_dict();
        const std::string name = text_at(entry, "name");
        // An entry without a name arrives here as empty text and is looked up like any other name.
        if (!contract_check(listed(definition.required_animation_names, name),
                            strf("Unexpected Bogroot animation '%s'", name.c_str())))
            return failed();
        const std::optional<double> fps = json_number(entry.find("fps") ? *entry.find("fps") : Value());
        const Value* loop = entry.find("loop");
        if (!contract_check(fps && std::isfinite(*fps) && *fps > 0.0 && loop && loop->is_bool(),
                            strf("Bogroot animation '%s' needs a positive fps and a boolean loop", name.c_str())))
            return failed();
        // A false answer is taken as a second entry of the same name. Together with the lookup
        // above, each required name can be accepted once.
        if (!contract_check(frames->add_animation(name, *fps, loop->as_bool()),
                            strf("Bogroot animation '%s' is listed twice", name.c_str())))
            return failed();
        const Value* metadata = entry.find("frame_metadata");
        const std::optional<double> count = entry.find("frames") ? json_number(*entry.find("frames")) : std::nullopt;
        // The count is compared as a real number, so 3 needs exactly three metadata entries, and
        // 3.5 can match no list.
        if (!contract_check(metadata && metadata->is_list() && count &&
                                *count == double(metadata->as_list().size()),
                            strf("Bogroot animation '%s' frames must equal its frame_metadata entries",
                                 name.c_str())))
            return failed();
        for (const Value& frame_item : metadata->as_list()) {
            const Dict empty;
            // A frame that is not an object is read as an empty one, so it fails at the page check
            // below with an empty path.
            const Dict& frame = frame_item.is_dict() ? frame_item.as_dict() : empty;
            const std::string page_path = text_at(frame, "runtime_texture");
            const auto page = page_path.empty() ? nullptr : Textures::load(page_path);
            if (!contract_check(page != nullptr, strf("Missing Bogroot runtime page '%s'", page_path.c_str())))
                return failed();
            const Value* region = frame.find("page_region");
            // These stay empty unless the region is a list of exactly four elements, so a missing
            // or short region fails the next check before anything is dereferenced.
            std::optional<double> r[4];
            if (region && region->is_list() && region->as_list().size() == 4)
                for (size_t i = 0; i < 4; ++i) r[i] = number_at(region->as_list(), i);
            if (!contract_check(r[0] && r[1] && r[2] == double(CELL.x) && r[3] == double(CELL.y),
                                strf("Bogroot animation '%s' frame region must measure 512 x 256", name.c_str())))
                return failed();
            // The region must lie on its page, or the frame would draw clipped or empty.
            if (!contract_check(*r[0] >= 0.0 && *r[1] >= 0.0 && *r[0] + CELL.x <= double(page->width()) &&
                                    *r[1] + CELL.y <= double(page->height()),
                                strf("Bogroot animation '%s' frame region at (%s, %s) lies outside its page %s (%d x %d)",
                                     name.c_str(), real_text(*r[0]).c_str(), real_text(*r[1]).c_str(),
                                     page_path.c_str(), page->width(), page->height())))
                return failed();
            // Frames play in the order of their metadata entries. A region may touch the page's
            // edge: on a 2048 x 1024 page, (1536, 768) still fits, since 1536 + 512 = 2048 and 768
            // + 256 = 1024, while (1537, 768) is refused.
            frames->add_frame(name, AtlasRegion(page, Rect2(float(*r[0]), float(*r[1]), CELL.x, CELL.y)));
        }
        seen.push_back(name);
    }
    // The loop above refused names that are not required; this one refuses a sheet that leaves a
    // required name out. Both are needed for the two sets of names to be equal.
    for (const std::string& name : definition.required_animation_names)
        if (!contract_check(listed(seen, name), strf("Bogroot production sheet missing '%s'", name.c_str())))
            return failed();
    return frames;
}

}  // namespace kel
