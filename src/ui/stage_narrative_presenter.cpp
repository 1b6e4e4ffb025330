/*
 * Shows a stage's story events one at a time in a banner under the HUD. When a stage is ready, its
 * narrative contract is checked against the StageDefinition and kept as a route, with marker
 * textures loaded for the events that need them. Each story request on the bus then replaces the
 * current event; on_frame times its emphasis and collapse, while the last event of the route stays
 * until the run is reset. Settings, lost focus and an application pause stop that clock. Changes
 * of text, marker or screen size end in _apply_text, which breaks the lines again.
 */
#include "ui/stage_narrative_presenter.h"

#include <algorithm>

#include "content/stage_definition.h"
#include "core/stage_bus.h"
#include "core/stage_lifecycle.h"
#include "engine/core/contract.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/core/tick_time.h"
#include "engine/input/input.h"
#include "engine/io/json_value.h"
#include "engine/io/packaged_data.h"
#include "engine/render/textures.h"
#include "engine/resource/resource_loader.h"
#include "engine/text/string_tables.h"
#include "engine/text/text_util.h"
#include "engine/input/input_event.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "ui/stage_hud.h"

namespace kel {

namespace {

const Value* field(const Dict& d, std::string_view key) { return d.find(key); }

// An absent key and a value that is not text both give an empty string, so callers test for
// emptiness instead of for the key.
std::string text_of(const Dict& d, std::string_view key) {
    const Value* v = d.find(key);
    return v && v->is_text() ? v->as_text() : std::string();
}

// A whole number as the contract authors it, or the fallback when absent or not a number.
int64_t whole_or(const Dict& d, std::string_view key, int64_t fallback) {
    const Value* v = d.find(key);
    if (!v) return fallback;
    return json_whole_number(*v).value_or(fallback);
}

// Only a real boolean true counts: an absent key, the number 1 or the text "true" all read as
// false.
bool is_true(const Dict& d, std::string_view key) {
    const Value* v = d.find(key);
    return v && v->is_bool() && v->as_bool();
}

}  // namespace

StageNarrativePresenter::StageNarrativePresenter(std::string name) : Control(std::move(name)) {}

StageNarrativePresenter::~StageNarrativePresenter() = default;

// Null outside a scene tree, so callers test the result before they connect or emit.
StageBus* StageNarrativePresenter::_bus() const {
    return tree() ? tree()->service<StageBus>(StageBus::SERVICE_NAME) : nullptr;
}

Label* StageNarrativePresenter::_hook_label() const { return node_at_as<Label>(HOOK_LABEL_PATH); }

// Null for an unknown id. The pointer leads into _events_by_id, so it must not be kept across a
// stage load, where _clear_events empties that map.
const Dict* StageNarrativePresenter::find_event(std::string_view event_id) const {
    auto it = _events_by_id.find(event_id);
    return it == _events_by_id.end() ? nullptr : &it->second;
}

// An id that is not on the route gives an empty string, while a loaded event that has not been
// shown gives UNSEEN.
std::string StageNarrativePresenter::get_event_state(std::string_view event_id) const {
    auto it = _event_states.find(event_id);
    return it == _event_states.end() ? std::string() : it->second;
}

// Markerless events have no entry here, so null is the normal answer for them.
std::shared_ptr<Texture> StageNarrativePresenter::marker_texture(std::string_view marker_id) const {
    auto it = _marker_textures.find(marker_id);
    return it == _marker_textures.end() ? nullptr : it->second;
}

// --- entering and leaving the scene ---

void StageNarrativePresenter::on_enter() {
    set_mouse_filter(MouseFilter::IGNORE);
    set_focus_mode(FocusMode::NONE);
    set_run_mode(RunMode::STOPS_WHEN_HELD);
    hide();
    if (Label* hook = _hook_label()) hook->set_text("");
    // The label's authored size and alignment are kept because _apply_text overwrites both for a
    // raised completion banner and has to return to them. This must come before the first layout
    // call below.
    if (auto* label = node_at_as<Label>("StoryLabel")) {
        _story_font_size = label->font_size();
        _story_v_align = label->v_align();
    }
    // The layout takes its safe-area insets from this parent; with any other parent it falls back
    // to zero insets.
    contract_check(dynamic_cast<StageHUD*>(parent()) != nullptr,
                   "Shared narrative presenter must stay owned by the HUD overlay layer");
    _register_string_tables();
    const Input* input = tree() ? &tree()->ext<Input>() : nullptr;
    // Each action gets an entry in _previous_action_pressed here, so on_frame has a state to
    // compare with when it looks for new presses.
    for (const char* action : GAMEPLAY_ACTIONS) {
        contract_check(input && input->defines(action), strf("Narrative collapse action is not registered: %s", action));
        _previous_action_pressed[action] = false;
    }
    if (StageBus* bus = _bus()) {
        bus->stage_ready.connect(this, [this](const std::shared_ptr<const StageDefinition>& d) { _on_stage_ready(d); });
        bus->story_event_requested.connect(
            this, [this](const std::string& id, const std::string& key, const std::string& marker) {
                _on_story_event_requested(id, key, marker);
            });
        bus->story_run_reset_requested.connect(this, [this] { _on_story_run_reset_requested(); });
        bus->settings_visibility_changed.connect(this, [this](bool open) { _on_settings_visibility_changed(open); });
    }
    if (tree()) tree()->ext<Gui>().screen_resized.connect(this, [this] { _apply_profile_layout(); });
    _apply_profile_layout();
    // Starts from the same blank state as a new run. It lays the banner out again, now surely in
    // the transient layout.
    _on_story_run_reset_requested();
}

void StageNarrativePresenter::_register_string_tables() {
    // A table that fails either check is skipped and the rest still load. _tables keeps just the
    // ones that were added, so on_exit removes exactly as many registrations as were made here.
    _tables.clear();
    for (const char* path : {HOME_WARD_TRANSLATION, STAGE02_TRANSLATION, KV9_CONTINUITY_TRANSLATION}) {
        std::string message;
        auto table = ResourceLoader::load_as<StringTable>(path, &message);
        if (!contract_check(table != nullptr, strf("Narrative string table failed to load: %s", path))) continue;
        if (!contract_check(table->locale == StringTables::LOCALE,
                            strf("Narrative string table must use the en locale: %s", path)))
            continue;
        StringTables::add(table);
        _tables.push_back(std::move(table));
    }
}

void StageNarrativePresenter::on_exit() {
    // Registrations are counted, so a table the next scene has registered already stays.
    for (const auto& table : _tables) StringTables::remove(table);
    _tables.clear();
}

// --- the stage's story ---

void StageNarrativePresenter::_clear_events() {
    _route.clear();
    _events_by_id.clear();
    _event_states.clear();
}

void StageNarrativePresenter::_on_stage_ready(std::shared_ptr<const StageDefinition> stage_definition) {
    definition = std::move(stage_definition);
    if (!definition) return;
    // A stage may have no story at all, but then its three story lists must be empty too. Whatever
    // the previous stage loaded is dropped, so its events can no longer be found.
    if (definition->narrative_contract_path.empty()) {
        contract_check(definition->story_event_ids.empty() && definition->story_marker_ids.empty() &&
                           definition->story_localization_keys.empty(),
                       "A stage without a narrative contract cannot declare story events");
        _clear_events();
        _marker_textures.clear();
        hide();
        return;
    }
    // Events come first: the texture load walks _route to learn which markers are needed.
    _load_externalized_events(definition->narrative_contract_path);
    _load_marker_textures();
}

void StageNarrativePresenter::_load_externalized_events(const std::string& path) {
    _clear_events();
    if (!definition) return;
    // A contract that breaks a rule comes back as an empty list, so the route stays empty and
    // later requests fail as unknown events. The contract's order becomes the order of _route,
    // whose last entry is treated as the completion event.
    for (auto& [id, e] : load_story_contract(*definition, path)) {
        _route.push_back(id);
        _event_states[id] = UNSEEN;
        _events_by_id[id] = std::move(e);
    }
}

// Reads and checks a contract without touching the presenter's state. Each result pairs an event
// id with a copy of its dictionary, in route order.
std::vector<std::pair<std::string, Dict>> StageNarrativePresenter::load_story_contract(
    const StageDefinition& def, const std::string& path) {
    // The rules in their order; the first broken one ends the load with no events, so no
    // half-loaded story is left behind.
    if (!contract_check(PackagedData::is_valid_path(path) && PackagedData::exists(path),
                        "Narrative contract path must resolve inside the project"))
        return {};
    const JsonRead read = read_json(path);
    if (!contract_check(read.ok() && read.value.is_dict(), "Phase 09 narrative contract failed to parse"))
        return {};
    const Dict& contract = read.value.as_dict();
    // The fallback of 0 can't equal 1, so a missing or non-numeric version fails as well. The
    // order and score_delta checks below use -1 in the same way, which makes those fields
    // mandatory.
    if (!contract_check(whole_or(contract, "schema_version", 0) == 1,
                        "Narrative contract schema_version must be 1"))
        return {};
    if (!contract_check(text_of(contract, "stage_id") == def.stage_id,
                        "Narrative contract stage_id must match the stage"))
        return {};
    const Value* events_value = field(contract, "events");
    if (!contract_check(events_value && events_value->is_list(),
                        "Narrative contract events must be an array"))
        return {};
    const List& events = events_value->as_list();
    const size_t count = events.size();
    // At least one event is needed because the last one serves as the completion.
    if (!contract_check(count == def.story_event_ids.size() && count >= 1,
                        "Narrative contract must match the typed StageDefinition route"))
        return {};
    // The loop below indexes all three definition lists with one counter, so equal lengths must be
    // settled before it starts.
    if (!contract_check(def.story_marker_ids.size() == count && def.story_localization_keys.size() == count,
                        "Narrative IDs, logical markers, and localization keys must have equal lengths"))
        return {};

    std::vector<std::pair<std::string, Dict>> loaded;
    for (size_t order = 0; order < count; ++order) {
        // Only the last entry is the completion. With three events, orders 0 and 1 are transient
        // and order 2 is the completion; with a single event, that event is the completion.
        const bool completion = order + 1 == count;
        if (!contract_check(events[order].is_dict(), "Narrative event entries must be dictionaries"))
            return {};
        const Dict& e = events[order].as_dict();
        const Value* lines = field(e, "source_lines");
        if (!contract_check(lines && lines->is_list(), "Narrative source_lines must be an array")) return {};
        const bool markerless = is_true(e, "markerless");
        // A markerless event shows no picture, so the contract must state text_redundant as true.
        // Events with a marker are not asked for it.
        if (markerless && !contract_check(is_true(e, "text_redundant"),
                                          "Markerless narrative must explicitly declare text redundancy"))
            return {};
        const Value* render = field(e, "render_on_completion");
        if (!contract_check(!render || render->is_bool(), "render_on_completion must be a boolean opt-in"))
            return {};
        // The authored order has to equal the position in the list: the second entry must say 1.
        // _on_story_event_requested relies on this when it compares order with the number of
        // events already seen.
        if (!contract_check(whole_or(e, "order", -1) == int64_t(order),
                            "Narrative event order must match its route index"))
            return {};
        const std::string event_id = text_of(e, "event_id");
        const std::string key = text_of(e, "localization_key");
        const std::string marker = text_of(e, "marker_id");
        if (!contract_check(!event_id.empty() && !key.empty() && !marker.empty(),
                            "Narrative event IDs, localization keys, and logical markers must be nonempty"))
            return {};
        if (!contract_check(event_id == def.story_event_ids[order] && marker == def.story_marker_ids[order] &&
                                key == def.story_localization_keys[order],
                            "Narrative event must match its StageDefinition route entry"))
            return {};
        const List& source = lines->as_list();
        const std::string fallback = text_of(e, "fallback_text");
        // A fallback equal to the key is refused because it would put the raw key on screen when
        // the string tables have no entry.
        if (!contract_check(!is_blank(fallback) && fallback != key && !source.empty() && source.size() <= 2,
                            "Narrative fallback text and one or two source lines must be authored"))
            return {};
        // Length is counted in code points, not bytes, so accented letters don't use up the limit
        // faster. A blank line fails, and so does one for which utf8_length gives no result.
        const bool lines_fit = std::all_of(source.begin(), source.end(), [](const Value& line) {
            if (!line.is_text() || is_blank(line.as_text())) return false;
            const auto length = utf8_length(line.as_text());
            return length && *length <= size_t(MAX_SOURCE_LINE_CODE_POINTS);
        });
        if (!contract_check(lines_fit, "Narrative source_lines must fit the reviewed two-line strip"))
            return {};
        if (!contract_check(whole_or(e, "score_delta", -1) == 0,
                            "Narrative events must not change the score"))
            return {};
        // Presence is checked apart from the value: is_true reads a missing field as false, so a
        // transient event that left it out would otherwise pass the next check.
        if (!contract_check(field(e, "persistent") != nullptr,
                            "Narrative persistence must be authored explicitly"))
            return {};
        if (!contract_check(is_true(e, "persistent") == completion,
                            "Only the final narrative event may use persistent presentation"))
            return {};
        if (!contract_check(!is_true(e, "render_on_completion") || (completion && markerless),
                            "Only a final markerless event may opt into completion rendering"))
            return {};
        // The hold is what ends a transient event, so it is required there and must lie within the
        // two limits, both included. A completion must not carry the field at all, not even as
        // zero.
        const Value* hold = field(e, "max_hold_seconds");
        if (completion) {
            if (!contract_check(hold == nullptr,
                                "Persistent completion narrative must not have an auto-collapse hold"))
                return {};
        } else {
            if (!contract_check(hold != nullptr, "Transient narrative must declare a bounded maximum hold"))
                return {};
            const auto seconds = json_number(*hold);
            if (!contract_check(seconds && *seconds >= MINIMUM_AUTHORED_HOLD_SECONDS &&
                                    *seconds <= MAXIMUM_AUTHORED_HOLD_SECONDS,
                                "Transient narrative hold must remain within the authored presentation cap"))
                return {};
        }
        if (markerless) {
            const Value* collapse = field(e, "collapse_eligible");
            // The field may be left out. When present it must be a boolean and the opposite of
            // completion: true for a transient event, false for the last one.
            const bool collapse_ok = !collapse || (collapse->is_bool() && collapse->as_bool() == !completion);
            if (!contract_check(collapse_ok, "Markerless narrative collapse policy must match persistence"))
                return {};
            if (!completion) {
                const Value* live = field(e, "controls_remain_live");
                // Two forms are accepted: the boolean true, or a list with at least one entry. A
                // missing field, false and an empty list all fail.
                const bool live_ok = live && ((live->is_bool() && live->as_bool()) ||
                                              (live->is_list() && !live->as_list().empty()));
                if (!contract_check(live_ok,
                                    "Markerless transient narrative must keep gameplay controls live"))
                    return {};
            }
        }
        loaded.emplace_back(event_id, e);
    }
    return loaded;
}

void StageNarrativePresenter::_load_marker_textures() {
    _marker_textures.clear();
    // Collects the marker ids of textured events only. If every event is markerless, or the route
    // is empty, no manifest is opened.
    std::vector<std::string> required;
    for (const std::string& id : _route) {
        const Dict& e = _events_by_id.at(id);
        if (!is_true(e, "markerless")) required.push_back(text_of(e, "marker_id"));
    }
    if (required.empty()) return;
    std::vector<const char*> manifests = {HAZARD_ART_MANIFEST_PATH};
    // The extra manifest is read second, so where both list the same required asset id, its
    // texture replaces the first one.
    if (definition && definition->stage_id == STAGE02_ID) manifests.push_back(STAGE02_HAZARD_ART_MANIFEST_PATH);
    for (const char* path : manifests) {
        if (!contract_check(PackagedData::exists(path), "Narrative marker manifest is missing")) return;
        const JsonRead read = read_json(path);
        if (!contract_check(read.ok() && read.value.is_dict(), "Narrative marker manifest failed to parse")) return;
        const Value* assets = read.value.as_dict().find("runtime_assets");
        if (!contract_check(assets && assets->is_list(), "Narrative marker manifest assets must be an array")) return;
        for (const Value& entry : assets->as_list()) {
            if (!contract_check(entry.is_dict(), "Narrative marker asset must be a dictionary")) return;
            const std::string asset_id = text_of(entry.as_dict(), "asset_id");
            // Manifests may hold assets that the story doesn't use; skipping them here avoids
            // loading their textures.
            if (std::find(required.begin(), required.end(), asset_id) == required.end()) continue;
            auto texture = Textures::load(text_of(entry.as_dict(), "runtime_texture"));
            if (!contract_check(texture != nullptr, strf("Narrative marker failed to load: %s", asset_id.c_str())))
                return;
            _marker_textures[asset_id] = std::move(texture);
        }
    }
    // Textures are keyed by id while required has one entry per event, so textured events must not
    // share a marker: three events with two distinct ids give 2 against 3 and fail the check.
    contract_check(_marker_textures.size() == required.size(),
                   "Every textured narrative event must resolve one reviewed marker");
}

// --- presentation ---

namespace {

Color backplate(int alpha) { return Color(9 / 255.0f, 19 / 255.0f, 18 / 255.0f, float(alpha) / 255.0f); }

}  // namespace

// Counts presentations since this node was made. A run reset leaves them alone, so replaying a
// stage once brings an event's count from 1 to 2.
int StageNarrativePresenter::get_present_count(std::string_view event_id) const {
    auto it = _lifetime_present_counts.find(event_id);
    return it == _lifetime_present_counts.end() ? 0 : it->second;
}

float StageNarrativePresenter::backplate_alpha() const {
    auto* plate = node_at_as<ColorRect>("Backplate");
    return plate ? plate->color().a : 0.0f;
}

// Takes alpha as 0 to 1, so callers divide their 0 to 255 constants by 255. The colour is rebuilt
// each time and only the alpha varies.
void StageNarrativePresenter::_set_backplate_alpha(float alpha) {
    if (auto* plate = node_at_as<ColorRect>("Backplate")) {
        Color c = backplate(0);
        c.a = alpha;
        plate->set_color(c);
    }
}

// Keeps the unbroken text in _text, so that a later change of size or offset can break it afresh
// instead of working from lines already broken.
void StageNarrativePresenter::_set_text(const std::string& text) {
    _text = text;
    _apply_text();
}

// The label does not wrap by itself: the text is broken between words into lines that fit the room
// the banner leaves right of the text's left edge.
void StageNarrativePresenter::_apply_text() {
    auto* label = node_at_as<Label>("StoryLabel");
    if (!label) return;
    // The right offset is added, so a negative one narrows the room: a width of 300 with offsets
    // 60 and -10 leaves 230.
    const float room = size().x - label->offset(SIDE_LEFT) + label->offset(SIDE_RIGHT);
    int font = _story_font_size > 0 ? _story_font_size : label->font_size();
    // A completion banner raised by a bottom inset reaches under the lifecycle's completion banner
    // at the top of the screen: its text keeps to one line (a size smaller where it must) at the
    // banner's bottom, clear of that banner.
    const bool raised = _completion_layout_active && tree() && position().y < _completion_top_unraised();
    if (raised)
        while (font > COMPLETION_MIN_FONT_SIZE && room > 0 && measure_lines(_text, font).x > room) --font;
    label->set_font_size(font);
    label->set_v_align(raised ? VAlign::BOTTOM : _story_v_align);
    std::string out, line, word;
    // Adds the finished word to the current line, or closes that line and starts a new one when
    // the joined text would be too wide. If "one two" fits and "one two three" doesn't, the result
    // is "one two" above "three". A single word wider than the room keeps its own line and is not
    // split.
    auto flush_word = [&] {
        if (word.empty()) return;
        const std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && room > 0 && measure_lines(candidate, font).x > room) {
            out += (out.empty() ? "" : "\n") + line;
            line = word;
        } else {
            line = candidate;
        }
        word.clear();
    };
    for (char c : _text) {
        // Authored line breaks count as plain spaces, and runs of spaces shrink to one because an
        // empty word is ignored.
        if (c == ' ' || c == '\n') flush_word();
        else word += c;
    }
    flush_word();
    if (!line.empty()) out += (out.empty() ? "" : "\n") + line;
    label->set_text(out);
}

// The current state and the per-event record are written together so they agree. With no current
// event, only the former changes.
void StageNarrativePresenter::_set_state(const std::string& state) {
    _current_state = state;
    if (!_current_event_id.empty()) _event_states[_current_event_id] = state;
}

// The one gate for input and timing: the elapsed times stand still while it is false, and go on
// from the same value afterwards. A completion or dismissed event is not live, so it neither ages
// nor reacts to input.
bool StageNarrativePresenter::_is_live() const {
    return (_current_state == EMPHASIZED || _current_state == CURRENT_COMPACT) && !_settings_open &&
           _lifecycle_blockers.empty() && can_run();
}

void StageNarrativePresenter::_on_story_event_requested(const std::string& event_id,
                                                        const std::string& localization_key,
                                                        const std::string& marker_id) {
    const Dict* event = find_event(event_id);
    if (!contract_check(event != nullptr, "StageDirector requested an unknown narrative event")) return;
    if (!contract_check(text_of(*event, "localization_key") == localization_key && text_of(*event, "marker_id") == marker_id,
                        "Narrative request must carry the event's own localization key and marker"))
        return;
    // A repeated request in the same run does nothing; the event can be shown again only after a
    // reset empties _seen_events.
    if (_seen_events.count(event_id)) return;
    // The size of _seen_events doubles as the next expected order: after events 0 and 1 it is 2.
    const int64_t order = whole_or(*event, "order", -1);
    // Where assertions are off, an out-of-order event is presented and counted as the next one.
    contract_check(order == int64_t(_seen_events.size()),
                   strf("Narrative event order failed closed: expected %d, got %d", int(_seen_events.size()), int(order)));

    // Must run before _current_event_id changes, or the new event would be marked instead. It also
    // overwrites DISMISSED, so an event that has timed out reads as superseded once the next one
    // arrives.
    if (!_current_event_id.empty()) _event_states[_current_event_id] = SUPERSEDED;
    _seen_events.insert(event_id);
    ++_lifetime_present_counts[event_id];
    _current_event_id = event_id;
    _emphasis_elapsed = 0.0;
    _collapse_remaining = 0.0;
    const Value* hold = event->find("max_hold_seconds");
    // Decides how the collapse ends: an event with its own hold is dismissed, one without it
    // shrinks to the compact look and stays. Completion events carry no hold and get the default
    // number, which goes unused because they are never live.
    _explicit_max_hold = hold && json_number(*hold).has_value();
    _current_max_hold_seconds = _explicit_max_hold ? *json_number(*hold) : AUTO_COLLAPSE_SECONDS;
    // Clears presses that belong to the previous event, so they can't collapse this one.
    _reset_input_tracking_to_current_state();

    std::string text = StringTables::lookup(localization_key);
    // Both an empty result and the key itself are taken as a missing translation, and the
    // contract's fallback text is used.
    if (text.empty() || text == localization_key) text = text_of(*event, "fallback_text");
    if (!contract_check(!is_blank(text) && text != localization_key,
                        "Narrative presentation must never expose an empty/raw localization key"))
        return;

    const bool completion = !_route.empty() && event_id == _route.back();
    if (completion) {
        _set_state(COMPLETION_PERSISTENT);
        // Every completion first clears the hook text and hides the banner; only one with
        // render_on_completion brings it back. The text and marker go in before the layout, whose
        // final pass breaks the lines for the banner's new position and width.
        if (Label* hook = _hook_label()) hook->set_text("");
        hide();
        if (is_true(*event, "render_on_completion")) {
            _set_text(text);
            _set_marker_presentation(*event);
            _set_completion_layout_enabled(true);
            set_visible(!_settings_open);
            _set_backplate_alpha(BACKPLATE_COMPACT_ALPHA / 255.0f);
        } else {
            _set_completion_layout_enabled(false);
        }
    } else {
        _set_state(EMPHASIZED);
        _set_text(text);
        _set_marker_presentation(*event);
        set_visible(!_settings_open);
        _set_backplate_alpha(BACKPLATE_EMPHASIZED_ALPHA / 255.0f);
    }
    // Also sent for a completion that stays hidden, so listeners can't take this signal to mean
    // that the banner is visible.
    if (StageBus* bus = _bus()) bus->story_event_presented.emit(event_id, localization_key, marker_id);
}

void StageNarrativePresenter::on_unhandled_input(InputEvent& event) {
    if (!_is_live()) return;
    if (event.is_touch() || event.is_pointer_button()) {
        // Touches and pointer buttons are held apart by index, so two fingers are two holds.
        const std::string key =
            event.is_touch() ? strf("touch:%d", event.index()) : strf("button:%d", event.button());
        if (event.is_pressed()) {
            _active_pointer_inputs.insert(key);
            // Remembers the press even if the release arrives before the next frame, when the set
            // of held pointers would already be empty again.
            _input_started_since_process = true;
        } else {
            _active_pointer_inputs.erase(key);
        }
        return;
    }
    for (const char* action : GAMEPLAY_ACTIONS)
        if (event.is_press_of(action)) {
            _input_started_since_process = true;
            return;
        }
}

void StageNarrativePresenter::note_gameplay_input() {
    if (_is_live()) _input_started_since_process = true;
}

// Runs the current event from emphasis through collapse. Input is gathered first, from the events
// noted since the last frame and from polled actions, since a press may show up in only one of
// them.
void StageNarrativePresenter::on_frame(double delta) {
    if (!_is_live()) return;
    bool started = _input_started_since_process;
    // Cleared on each live frame, used or not: a quick tap before the minimum emphasis time is
    // forgotten, while an input still held at that time does start the collapse.
    _input_started_since_process = false;
    bool held = !_active_pointer_inputs.empty();
    if (tree()) {
        const Input& input = tree()->ext<Input>();
        for (const char* action : GAMEPLAY_ACTIONS) {
            const bool pressed = input.pressed(action);
            bool& previous = _previous_action_pressed[action];
            if (pressed && !previous) started = true;
            previous = pressed;
            held = held || pressed;
        }
    }
    if (_current_state == EMPHASIZED) {
        _emphasis_elapsed += delta;
        // An authored hold includes the fade. If the hold were 6 s and the transition 0.5 s, the
        // collapse would begin at 5.5 s and end at 6 s.
        const double threshold =
            _explicit_max_hold ? _current_max_hold_seconds - COLLAPSE_TRANSITION_SECONDS : AUTO_COLLAPSE_SECONDS;
        // Input can shorten the emphasis but not below the minimum; without input, the threshold
        // ends it.
        if ((time_reached(_emphasis_elapsed, MINIMUM_EMPHASIS_SECONDS) && (started || held)) ||
            time_reached(_emphasis_elapsed, threshold))
            _begin_collapse();
    }
    // Not an else branch: a collapse begun just above already uses this frame's delta.
    if (_collapse_remaining > 0.0) {
        const bool collapsed = count_down(_collapse_remaining, delta);
        const double progress = 1.0 - _collapse_remaining / COLLAPSE_TRANSITION_SECONDS;
        // The alpha falls evenly with progress: halfway through, 39.0 * 0.5 = 19.5 steps of 255
        // are gone. The compact branch below then sets its exact end value.
        _set_backplate_alpha(float((BACKPLATE_EMPHASIZED_ALPHA - 39.0 * progress) / 255.0));
        if (collapsed) {
            if (_explicit_max_hold) {
                _dismiss_current_event();
            } else {
                _set_state(CURRENT_COMPACT);
                _set_backplate_alpha(BACKPLATE_COMPACT_ALPHA / 255.0f);
            }
        }
    }
}

void StageNarrativePresenter::_begin_collapse() {
    // The state stays EMPHASIZED during the fade and the threshold stays reached, so on_frame
    // calls this again on each frame. Without the second test, the countdown would restart every
    // time.
    if (_current_state != EMPHASIZED || _collapse_remaining > 0.0) return;
    _input_started_since_process = false;
    _collapse_remaining = COLLAPSE_TRANSITION_SECONDS;
}

void StageNarrativePresenter::_dismiss_current_event() {
    // Needs _current_event_id, which is left in place, so the event's own record changes to
    // DISMISSED as well.
    _set_state(DISMISSED);
    _set_text("");
    if (auto* marker = node_at_as<TextureRect>("Marker")) marker->set_texture(nullptr);
    hide();
}

void StageNarrativePresenter::_on_settings_visibility_changed(bool is_open) {
    _settings_open = is_open;
    // Done on opening and on closing. A key that is down across the change then counts as held,
    // not as a new press.
    _reset_input_tracking_to_current_state();
    const bool transient = _current_state == EMPHASIZED || _current_state == CURRENT_COMPACT;
    const bool completion = _current_state == COMPLETION_PERSISTENT && _completion_layout_active;
    // Closing settings brings back only what was showing: a dismissed event stays hidden, and so
    // does a completion that didn't opt into rendering, since it never turned the completion
    // layout on.
    set_visible(!is_open && (transient || completion));
}

void StageNarrativePresenter::_reset_input_tracking_to_current_state() {
    _input_started_since_process = false;
    _active_pointer_inputs.clear();
    const Input* input = tree() ? &tree()->ext<Input>() : nullptr;
    // Copies the present state instead of clearing it; with false for a key that is down, the next
    // frame would see a fresh press.
    for (const char* action : GAMEPLAY_ACTIONS) _previous_action_pressed[action] = input && input->pressed(action);
}

// Moving the label's left edge changes the room for the text, so both paths break the lines again.
// The texture is cleared for a markerless event so that the previous event's picture can't come
// back with the node.
void StageNarrativePresenter::_set_marker_presentation(const Dict& event) {
    auto* marker = node_at_as<TextureRect>("Marker");
    auto* label = node_at_as<Label>("StoryLabel");
    if (is_true(event, "markerless")) {
        if (marker) {
            marker->hide();
            marker->set_texture(nullptr);
        }
        if (label) label->set_offset(SIDE_LEFT, MARKERLESS_STORY_LEFT_OFFSET);
        _apply_text();
        return;
    }
    auto texture = marker_texture(text_of(event, "marker_id"));
    contract_check(texture != nullptr, "Narrative marker has no reviewed texture");
    if (marker) {
        marker->set_texture(texture);
        marker->show();
    }
    if (label) label->set_offset(SIDE_LEFT, TEXTURED_STORY_LEFT_OFFSET);
    _apply_text();
}

void StageNarrativePresenter::on_notice(Notice notice) {
    switch (notice) {
        // Blockers are kept by name because the two causes can overlap: if focus is lost and the
        // application is paused, regaining focus alone doesn't restart the clock. A repeated
        // notice changes nothing.
        case Notice::FOCUS_LOST: _lifecycle_blockers.insert("focus"); break;
        case Notice::FOCUS_REGAINED: _lifecycle_blockers.erase("focus"); break;
        case Notice::APP_PAUSED: _lifecycle_blockers.insert("application"); break;
        case Notice::APP_RESUMED: _lifecycle_blockers.erase("application"); break;
        // Other notices leave here, before the tracking reset, so they don't drop pointers that
        // are being held.
        default: return;
    }
    _reset_input_tracking_to_current_state();
}

// Returns to the start of the route without reloading it: events, textures and lifetime counts
// stay, while seen events and states are cleared. The next request is therefore expected to have
// order 0.
void StageNarrativePresenter::_on_story_run_reset_requested() {
    _seen_events.clear();
    for (auto& [id, state] : _event_states) state = UNSEEN;
    _current_event_id.clear();
    _current_state = UNSEEN;
    _emphasis_elapsed = 0.0;
    _current_max_hold_seconds = AUTO_COLLAPSE_SECONDS;
    _explicit_max_hold = false;
    _collapse_remaining = 0.0;
    _reset_input_tracking_to_current_state();
    _set_completion_layout_enabled(false);
    _set_text("");
    if (auto* label = node_at_as<Label>("StoryLabel")) label->set_offset(SIDE_LEFT, TEXTURED_STORY_LEFT_OFFSET);
    if (auto* marker = node_at_as<TextureRect>("Marker")) {
        marker->set_texture(nullptr);
        // A markerless event may have hidden this node, so it is shown again, empty, for the next
        // textured one.
        marker->show();
    }
    if (Label* hook = _hook_label()) hook->set_text("");
    hide();
}

// --- layout ---

namespace {

// Negative insets count as zero, and the right and bottom edges can't cross the left and top ones,
// so the width never goes below zero. The height is fixed and doesn't shrink on a small screen.
Rect2 banner_rect(Vector2 size, const SafeInsets& in, float margin, float top_offset, float clearance, float height) {
    const float left = float(std::max(0.0, in.left)), top = float(std::max(0.0, in.top));
    const float right = std::max(left, size.x - float(std::max(0.0, in.right)));
    const float bottom = std::max(top, size.y - float(std::max(0.0, in.bottom)));
    const float banner_left = std::min(left + margin, right);
    const float banner_right = std::max(banner_left, right - margin);
    const float latest_top = bottom - StageNarrativePresenter::TOUCH_CONTROL_RESERVED_BOTTOM - clearance - height;
    // The banner moves up to stay clear of the touch controls, but never above the top inset. If
    // the wanted top is 100 and the latest allowed is 70, it sits at 70; if the latest is 30 and
    // the inset 40, it sits at 40.
    const float banner_top = std::max(top, std::min(top + top_offset, latest_top));
    return {banner_left, banner_top, std::max(0.0f, banner_right - banner_left), height};
}

}  // namespace

Rect2 StageNarrativePresenter::compute_story_rect(Vector2 logical_size, const SafeInsets& insets) {
    return banner_rect(logical_size, insets, STORY_SIDE_MARGIN, STORY_TOP_OFFSET, STORY_TOUCH_CLEARANCE, STORY_HEIGHT);
}

Rect2 StageNarrativePresenter::compute_completion_story_rect(Vector2 logical_size, const SafeInsets& insets) {
    return banner_rect(logical_size, insets, COMPLETION_STORY_SIDE_MARGIN, COMPLETION_STORY_TOP_OFFSET,
                       COMPLETION_TOUCH_CLEARANCE, COMPLETION_STORY_HEIGHT);
}

void StageNarrativePresenter::refresh_layout() { _apply_profile_layout(); }

// The top the completion banner would have if nothing at the bottom pushed it up; _apply_text
// compares the real position with it. Requires a tree.
float StageNarrativePresenter::_completion_top_unraised() const {
    const auto* hud = dynamic_cast<const StageHUD*>(parent());
    const Vector2 size = tree()->ext<Gui>().screen_size();
    const SafeInsets insets = hud ? hud->get_safe_area_insets_for_narrative(size) : SafeInsets{};
    return float(std::max(0.0, insets.top)) + COMPLETION_STORY_TOP_OFFSET;
}

void StageNarrativePresenter::_apply_profile_layout() {
    if (!tree()) return;
    const Vector2 size = tree()->ext<Gui>().screen_size();
    const auto* hud = dynamic_cast<const StageHUD*>(parent());
    const SafeInsets insets = hud ? hud->get_safe_area_insets_for_narrative(size) : SafeInsets{};
    // Must come before the plate and text steps, since both read the position and size set here.
    set_rect(_completion_layout_active ? compute_completion_story_rect(size, insets) : compute_story_rect(size, insets));
    // The completion banner comes up while the lifecycle's completion banner shows just above it
    // (or over its top, when a bottom inset raises it): its backplate starts a gap below that banner
    // so the two read as two panels, not one.
    if (auto* plate = node_at_as<ColorRect>("Backplate")) {
        const float lifecycle_bottom = StageLifecycle::BANNER_TOP + StageLifecycle::BANNER_SIZE.y;
        // The plate's top is measured from this banner's own top. With the lifecycle banner ending
        // at 90 and a gap of 6, a story banner at y 80 gets 96 - 80 = 16, while one at y 100 would
        // get -4 and so takes the plain gap of 6.
        const float top =
            std::max(COMPLETION_PLATE_GAP, lifecycle_bottom + COMPLETION_PLATE_GAP - position().y);
        // Limited to the banner's height so that the plate's top can't pass the banner's lower
        // edge. The local variable size is the screen here, hence this->size().
        plate->set_offset(SIDE_TOP, _completion_layout_active ? std::min(top, this->size().y) : 0.0f);
    }
    _apply_text();
}

void StageNarrativePresenter::_set_completion_layout_enabled(bool on) {
    _completion_layout_active = on;
    if (auto* label = node_at_as<Label>("StoryLabel")) {
        // Both offsets move by 10, so the label sits higher in the completion layout but keeps its
        // height. They are set before the layout call, which ends by fitting the text.
        label->set_offset(SIDE_TOP, on ? -4.0f : 6.0f);
        label->set_offset(SIDE_BOTTOM, on ? 40.0f : 50.0f);
    }
    _apply_profile_layout();
}

}  // namespace kel
