#include "ui/stage_narrative_presenter.h"

#include <algorithm>

#include "content/stage_definition.h"
#include "core/stage_bus.h"
#include "engine/core/contract.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/input/input.h"
#include "engine/io/json_value.h"
#include "engine/io/packaged_data.h"
#include "engine/render/textures.h"
#include "engine/resource/resource_loader.h"
#include "engine/text/string_tables.h"
#include "engine/text/text_util.h"
#include "engine/ui/label.h"
#include "ui/stage_hud.h"

namespace kel {

namespace {

const Value* field(const Dict& d, std::string_view key) { return d.find(key); }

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

bool is_true(const Dict& d, std::string_view key) {
    const Value* v = d.find(key);
    return v && v->is_bool() && v->as_bool();
}

}  // namespace

StageNarrativePresenter::StageNarrativePresenter(std::string name) : Control(std::move(name)) {}

StageNarrativePresenter::~StageNarrativePresenter() = default;

StageBus* StageNarrativePresenter::_bus() const {
    return tree() ? tree()->service<StageBus>(StageBus::SERVICE_NAME) : nullptr;
}

Label* StageNarrativePresenter::_hook_label() const { return node_at_as<Label>(HOOK_LABEL_PATH); }

const Dict* StageNarrativePresenter::find_event(std::string_view event_id) const {
    auto it = _events_by_id.find(event_id);
    return it == _events_by_id.end() ? nullptr : &it->second;
}

std::string StageNarrativePresenter::get_event_state(std::string_view event_id) const {
    auto it = _event_states.find(event_id);
    return it == _event_states.end() ? std::string() : it->second;
}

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
    contract_check(dynamic_cast<StageHUD*>(parent()) != nullptr,
                   "Shared narrative presenter must stay owned by the HUD overlay layer");
    _register_string_tables();
    const Input* input = tree() ? &tree()->ext<Input>() : nullptr;
    for (const char* action : GAMEPLAY_ACTIONS) {
        contract_check(input && input->defines(action), strf("Narrative collapse action is not registered: %s", action));
        _previous_action_pressed[action] = false;
    }
    if (StageBus* bus = _bus())
        bus->stage_ready.connect(this, [this](const std::shared_ptr<const StageDefinition>& d) { _on_stage_ready(d); });
}

void StageNarrativePresenter::_register_string_tables() {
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
    if (definition->narrative_contract_path.empty()) {
        contract_check(definition->story_event_ids.empty() && definition->story_marker_ids.empty() &&
                           definition->story_localization_keys.empty(),
                       "A stage without a narrative contract cannot declare story events");
        _clear_events();
        _marker_textures.clear();
        hide();
        return;
    }
    _load_externalized_events(definition->narrative_contract_path);
    _load_marker_textures();
}

void StageNarrativePresenter::_load_externalized_events(const std::string& path) {
    _clear_events();
    if (!definition) return;
    const StageDefinition& def = *definition;
    // A broken rule leaves no half-loaded story behind.
    auto holds = [this](bool cond, std::string_view sentence) {
        if (contract_check(cond, sentence)) return true;
        _clear_events();
        return false;
    };

    if (!holds(PackagedData::is_valid_path(path) && PackagedData::exists(path),
               "Narrative contract path must resolve inside the project"))
        return;
    const JsonRead read = read_json(path);
    if (!holds(read.ok() && read.value.is_dict(), "Phase 09 narrative contract failed to parse")) return;
    const Dict& contract = read.value.as_dict();
    if (!holds(whole_or(contract, "schema_version", 0) == 1, "Narrative contract schema_version must be 1")) return;
    if (!holds(text_of(contract, "stage_id") == def.stage_id, "Narrative contract stage_id must match the stage"))
        return;
    const Value* events_value = field(contract, "events");
    if (!holds(events_value && events_value->is_list(), "Narrative contract events must be an array")) return;
    const List& events = events_value->as_list();
    const size_t count = events.size();
    if (!holds(count == def.story_event_ids.size() && count >= 1,
               "Narrative contract must match the typed StageDefinition route"))
        return;
    if (!holds(def.story_marker_ids.size() == count && def.story_localization_keys.size() == count,
               "Narrative IDs, logical markers, and localization keys must have equal lengths"))
        return;

    std::vector<std::pair<std::string, Dict>> loaded;
    for (size_t order = 0; order < count; ++order) {
        const bool completion = order + 1 == count;
        if (!holds(events[order].is_dict(), "Narrative event entries must be dictionaries")) return;
        const Dict& e = events[order].as_dict();
        const Value* lines = field(e, "source_lines");
        if (!holds(lines && lines->is_list(), "Narrative source_lines must be an array")) return;
        const bool markerless = is_true(e, "markerless");
        if (markerless && !holds(is_true(e, "text_redundant"), "Markerless narrative must explicitly declare text redundancy"))
            return;
        const Value* render = field(e, "render_on_completion");
        if (!holds(!render || render->is_bool(), "render_on_completion must be a boolean opt-in")) return;
        if (!holds(whole_or(e, "order", -1) == int64_t(order), "Narrative event order must match its route index"))
            return;
        const std::string event_id = text_of(e, "event_id");
        const std::string key = text_of(e, "localization_key");
        const std::string marker = text_of(e, "marker_id");
        if (!holds(!event_id.empty() && !key.empty() && !marker.empty(),
                   "Narrative event IDs, localization keys, and logical markers must be nonempty"))
            return;
        if (!holds(event_id == def.story_event_ids[order] && marker == def.story_marker_ids[order] &&
                       key == def.story_localization_keys[order],
                   "Narrative event must match its StageDefinition route entry"))
            return;
        const List& source = lines->as_list();
        const std::string fallback = text_of(e, "fallback_text");
        if (!holds(!is_blank(fallback) && fallback != key && !source.empty() && source.size() <= 2,
                   "Narrative fallback text and one or two source lines must be authored"))
            return;
        const bool lines_fit = std::all_of(source.begin(), source.end(), [](const Value& line) {
            if (!line.is_text() || is_blank(line.as_text())) return false;
            const auto length = utf8_length(line.as_text());
            return length && *length <= size_t(MAX_SOURCE_LINE_CODE_POINTS);
        });
        if (!holds(lines_fit, "Narrative source_lines must fit the reviewed two-line strip")) return;
        if (!holds(whole_or(e, "score_delta", -1) == 0, "Narrative events must not change the score")) return;
        if (!holds(field(e, "persistent") != nullptr, "Narrative persistence must be authored explicitly")) return;
        if (!holds(is_true(e, "persistent") == completion, "Only the final narrative event may use persistent presentation"))
            return;
        if (!holds(!is_true(e, "render_on_completion") || (completion && markerless),
                   "Only a final markerless event may opt into completion rendering"))
            return;
        const Value* hold = field(e, "max_hold_seconds");
        if (completion) {
            if (!holds(hold == nullptr, "Persistent completion narrative must not have an auto-collapse hold")) return;
        } else {
            if (!holds(hold != nullptr, "Transient narrative must declare a bounded maximum hold")) return;
            const auto seconds = json_number(*hold);
            if (!holds(seconds && *seconds >= MINIMUM_AUTHORED_HOLD_SECONDS && *seconds <= MAXIMUM_AUTHORED_HOLD_SECONDS,
                       "Transient narrative hold must remain within the authored presentation cap"))
                return;
        }
        if (markerless) {
            const Value* collapse = field(e, "collapse_eligible");
            const bool collapse_ok = !collapse || (collapse->is_bool() && collapse->as_bool() == !completion);
            if (!holds(collapse_ok, "Markerless narrative collapse policy must match persistence")) return;
            if (!completion) {
                const Value* live = field(e, "controls_remain_live");
                const bool live_ok = live && ((live->is_bool() && live->as_bool()) ||
                                              (live->is_list() && !live->as_list().empty()));
                if (!holds(live_ok, "Markerless transient narrative must keep gameplay controls live")) return;
            }
        }
        loaded.emplace_back(event_id, e);
    }
    for (auto& [id, e] : loaded) {
        _route.push_back(id);
        _event_states[id] = UNSEEN;
        _events_by_id[id] = std::move(e);
    }
}

void StageNarrativePresenter::_load_marker_textures() {
    _marker_textures.clear();
    std::vector<std::string> required;
    for (const std::string& id : _route) {
        const Dict& e = _events_by_id.at(id);
        if (!is_true(e, "markerless")) required.push_back(text_of(e, "marker_id"));
    }
    if (required.empty()) return;
    std::vector<const char*> manifests = {HAZARD_ART_MANIFEST_PATH};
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
            if (std::find(required.begin(), required.end(), asset_id) == required.end()) continue;
            auto texture = Textures::load(text_of(entry.as_dict(), "runtime_texture"));
            if (!contract_check(texture != nullptr, strf("Narrative marker failed to load: %s", asset_id.c_str())))
                return;
            _marker_textures[asset_id] = std::move(texture);
        }
    }
    contract_check(_marker_textures.size() == required.size(),
                   "Every textured narrative event must resolve one reviewed marker");
}

}  // namespace kel
