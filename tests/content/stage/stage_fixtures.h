/*
 * Assembles records from small builders, with obstacles, pits, beats, hazards and a boss feeding
 * the stage builders, and turns a stage's story lists into the JSON that its narrative check is
 * compared with. Each call returns a new object, so a test can edit its copy freely. Fields a
 * builder leaves alone keep their type's defaults, so a changed default also changes these
 * records. StageDataRoot ties records to disk: it must be alive while a stage with a story route
 * is validated, because the data root it installs is shared through static calls. The encounter,
 * archetype and difficulty builders stand apart from it.
 */
#pragma once
// Shared builders for the stage record tests: valid stage definitions of stages 01, 02 and 05, and a
// temporary packaged-data root holding the story contracts and coda streams their narrative checks
// read. Each test mutates one value of a valid record and compares the exact sentence list.
#include <memory>
#include <string>
#include <vector>

#include "content/boss_definition.h"
#include "content/difficulty_profile.h"
#include "content/directional_pit_definition.h"
#include "content/encounter_definition.h"
#include "content/enemy_archetype.h"
#include "content/enemy_definition.h"
#include "content/pit_hazard_definition.h"
#include "content/spore_vent_definition.h"
#include "content/stage01_review_contract.h"
#include "content/stage02_hazard_set.h"
#include "content/stage02_review_contract.h"
#include "content/stage05/mire_crossing_stage_definition.h"
#include "content/stage_definition.h"
#include "content/traversal_obstacle_definition.h"
#include "engine/core/strf.h"
#include "engine/core/value.h"
#include "engine/io/packaged_data.h"
#include "support/temp_folder.h"

namespace kel::test {

// A 48 kHz, 16-bit mono PCM WAV holding a few silent frames.
inline std::string tiny_wav() {
    // Writes the low byte first, as RIFF requires, whatever the host's byte order: 48000 is 0xBB80
    // and becomes 80 BB 00 00.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    // The braces matter: they select the list-of-characters constructor, while parentheses would
    // mean a count and a fill character.
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    const uint32_t frames = 4, data_bytes = frames * 2;
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the fmt chunk and 8 of the
    // data header make 36, plus 8 bytes of samples gives 44. The samples need the count
    // constructor, because a literal of zero bytes would end at its first one.
    return "RIFF" + u32(36 + data_bytes) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(48000) +
           u32(48000 * 2) + u16(2) + u16(16) + "data" + u32(data_bytes) + std::string(data_bytes, '\0');
}

// Stores the range as a two-element list, lowest first, the shape the schedule's duration checks
// read.
inline Dict beat_row(const std::string& id, int lo, int hi) {
    return Dict{{"beat_id", Value(id)}, {"duration_seconds", Value(List{Value(lo), Value(hi)})}};
}

// A story contract that mirrors the definition's route: textured transient events and a textured
// persistent completion event.
inline std::string contract_json(const StageDefinition& d) {
    // The loop runs over the event ids and uses the same index for markers and keys without a
    // check, so all three lists need the same length. Ids go into the text unescaped and must not
    // contain quotes or backslashes. No events gives an empty array.
    std::string events;
    for (size_t i = 0; i < d.story_event_ids.size(); ++i) {
        // The last event is persistent and gets no max_hold_seconds; the ones before it are
        // transient and hold for 2.0. A single event counts as the last.
        const bool last = i + 1 == d.story_event_ids.size();
        if (i) events += ",";
        events += strf(R"({"order": %d, "event_id": "%s", "marker_id": "%s", "localization_key": "%s",
            "source_lines": ["A line of story"], "fallback_text": "Fallback text", "score_delta": 0,
            "persistent": %s%s})",
                       int(i), d.story_event_ids[i].c_str(), d.story_marker_ids[i].c_str(),
                       d.story_localization_keys[i].c_str(), last ? "true" : "false",
                       last ? "" : R"(, "max_hold_seconds": 2.0)");
    }
    return strf(R"({"schema_version": 1, "stage_id": "%s", "events": [%s]})", d.stage_id.c_str(),
                events.c_str());
}

inline std::shared_ptr<TraversalObstacleDefinition> obstacle(const std::string& id, int center_x) {
    auto o = std::make_shared<TraversalObstacleDefinition>();
    o->obstacle_id = id;
    o->beat_id = "root_hop_lesson";
    // The collision size stays at its default of 48x40, so a centre of 960 gives a box from 936 to
    // 984, and y 684 puts its lower edge on the ground line at 704.
    o->collision_center = {center_x, 684};
    o->asset_id = id + "_art";
    return o;
}

inline std::shared_ptr<PitHazardDefinition> pit(const std::string& id, int gap_start, int width = 64) {
    auto p = std::make_shared<PitHazardDefinition>();
    p->hazard_id = id;
    p->beat_id = "root_hop_lesson";
    // The other points derive from the gap. With gap_start 1160 and width 64 the gap is
    // 1160..1224, the root 1192, and the recovery points 1064 and 1320, each 96 pixels outside an
    // edge. An odd width would round the root's offset down.
    p->floor_gap_x = {gap_start, gap_start + width};
    p->world_root = {gap_start + width / 2, 704};
    p->forward_recovery_root = {gap_start - 96, 704};
    p->reverse_recovery_root = {gap_start + width + 96, 704};
    p->asset_id = id + "_art";
    return p;
}

// Sets just the lists that are empty by default; id, bounds, story route and durations come from
// StageDefinition itself. The pits at 1160..1224 and 4500..4572 stay clear of both obstacles and
// of the combat arenas, so a table row can move one without meeting the other.
inline std::shared_ptr<StageDefinition> valid_stage01() {
    auto d = std::make_shared<StageDefinition>();
    d->encounter_ids = {"swamp_walk_01__first_01", "swamp_walk_01__second_02"};
    d->traversal_obstacles = {obstacle("root_hop_01", 960), obstacle("fallen_log_02", 2900)};
    d->pit_hazards = {pit("sinkhole_01", 1160), pit("blackwater_washout_02", 4500, 72)};
    for (const auto& b : Stage01ReviewContract::beats())
        d->beat_schedule.push_back(beat_row(b.beat_id, b.min_seconds, b.max_seconds));
    return d;
}

inline std::shared_ptr<Stage02HazardSet> valid_hazard_set() {
    auto set = std::make_shared<Stage02HazardSet>();
    set->causeway_pit = std::make_shared<DirectionalPitDefinition>();
    for (int i = 0; i < 2; ++i) {
        auto vent = std::make_shared<SporeVentDefinition>();
        vent->hazard_id = i == 0 ? "spore_vent_01" : "spore_vent_02";
        vent->beat_id = "spore_vent_timing";
        vent->root = {i == 0 ? 3040 : 3440, 704};
        vent->affect_rect = Rect2(float(vent->root.x - 32), 624.0f, 64.0f, 80.0f);
        vent->sequence_offset_seconds = i == 0 ? 0.0 : 1.9;
        vent->asset_prefix = "spore_vent";
        set->vents.push_back(vent);
    }
    return set;
}

inline std::shared_ptr<BossDefinition> valid_boss() {
    auto boss = std::make_shared<BossDefinition>();
    boss->attacks = {Dict{{"attack_id", Value("root_sweep")}}, Dict{{"attack_id", Value("mire_drop")}}};
    boss->required_animation_names.assign(std::begin(BossDefinition::REVIEWED_ANIMATION_NAMES),
                                          std::end(BossDefinition::REVIEWED_ANIMATION_NAMES));
    // Counts from 1 because the file names do, giving page_01.png to page_04.png. StageDataRoot
    // writes none of these images, and the stage-02 record is still expected to validate.
    for (int i = 1; i <= 4; ++i)
        boss->art_page_paths.push_back(strf("assets/enemies/bogroot_matriarch/page_%02d.png", i));
    return boss;
}

// Replaces the stage-01 defaults that differ for this stage. Beats and encounter ids come from the
// review contract, so the beats have to add up to the 101-137 set here.
inline std::shared_ptr<StageDefinition> valid_stage02() {
    auto d = std::make_shared<StageDefinition>();
    d->stage_id = "swamp_walk_02";
    d->display_name = "Swamp Walk 02";
    d->target_duration_seconds = {100, 145};
    d->authored_duration_seconds = {101, 137};
    d->encounter_ids = Stage02ReviewContract::encounter_ids();
    d->stage02_hazards = valid_hazard_set();
    d->boss_definition = valid_boss();
    for (const auto& b : Stage02ReviewContract::beats())
        d->beat_schedule.push_back(beat_row(b.beat_id, b.min_seconds, b.max_seconds));
    d->story_event_ids = {"reach_arrival", "homeward_mark", "matriarch_fallen"};
    d->story_marker_ids = {"reach_marker_a", "reach_marker_b", "reach_marker_c"};
    d->story_localization_keys = {"story.stage02.arrival", "story.stage02.homeward", "story.stage02.fallen"};
    d->narrative_contract_path = "content/stage02.narrative.v1.json";
    d->completion_coda_cue_id = "music_stage02_victory_reprise";
    d->completion_coda_stream_path = "assets/audio/stage02/music_stage02_victory_reprise.wav";
    d->completion_trigger_x = 6160;
    // Matches the checkpoint the hazard set has to keep, (2600, 704); the two are separate fields,
    // each with its own check.
    d->recovery_checkpoint_root = {2600, 704};
    d->stage_complete_within_seconds = 2.0;
    d->stage_completion_score_bonus = 200;
    d->max_success_score = 3500;
    d->environment_manifest_id = "swamp_walk_02_assets";
    d->required_environment_revision_id = "swamp_walk_02_blackwater_reach_6396x941";
    d->stage_bounds_max_x = 6198;
    d->camera_textures_max_x = 6396;
    return d;
}

inline std::shared_ptr<MireCrossingStageDefinition> valid_stage05() {
    auto d = std::make_shared<MireCrossingStageDefinition>();
    d->stage_id = "mire_crossing_05";
    d->stage_bounds_max_x = 3718;
    d->camera_textures_max_x = 3916;
    d->target_duration_seconds = {60, 90};
    d->authored_duration_seconds = {64, 80};
    d->completion_trigger_x = 3520;
    d->stage_completion_score_bonus = 220;
    d->max_success_score = 1240;
    // Two equal beats add up to the authored range: 32 + 32 = 64 and 40 + 40 = 80.
    d->beat_schedule = {beat_row("entry", 32, 40), beat_row("exit", 32, 40)};
    // The spans meet at 600 and together cover the stage from 198 to its maximum of 3718, with no
    // gap or overlap. Moving stage_bounds_max_x means moving the last span's end too.
    d->mud_spans = {Dict{{"x_range", Value(List{Value(198.0), Value(600.0)})}, {"surface", Value("mud")}},
                    Dict{{"x_range", Value(List{Value(600.0), Value(3718.0)})}, {"surface", Value("safe")}}};
    d->story_event_ids = {"mire_start", "mire_end"};
    d->story_marker_ids = {"mire_marker_a", "mire_marker_b"};
    d->story_localization_keys = {"story.stage05.start", "story.stage05.end"};
    d->narrative_contract_path = "content/stage05.narrative.v1.json";
    return d;
}

inline List encounter_point_list(int x, int y) { return List{Value(x), Value(y)}; }

// A schema-2 encounter whose dictionaries mirror its typed fields: two hounds in (1360, 2160).
inline std::shared_ptr<EncounterDefinition> schema2_encounter() {
    auto e = std::make_shared<EncounterDefinition>();
    e->schema_version = 2;
    e->encounter_id = "swamp_walk_01__low_hounds_01";
    e->stage_id = "swamp_walk_01";
    e->trigger_x = 1520;
    e->lock_bounds = {1360, 2160};
    e->arena_planes_x = {1360, 2160};
    e->checkpoint_root = {1400, 704};
    // The enemy, position, delay and facing lists are parallel, one entry per hound, so adding an
    // enemy means extending all four along with spawn_groups and required_defeats.
    e->enemy_ids = {"leech_hound", "leech_hound"};
    e->spawn_positions = {{1760, 704}, {1960, 704}};
    e->spawn_delays_seconds = {0.0f, 0.4f};
    e->spawn_facings = {"left", "left"};
    e->completion_score = 300;
    e->stage_complete_delay_seconds = 0.35;
    e->trigger = Dict{{"type", Value("player_crosses_x_forward")}, {"x", Value(1520)}};
    e->camera_lock = Dict{{"min_x", Value(1360)},
                          {"max_x", Value(2160)},
                          {"keep_player_inside", Value(true)},
                          {"physical_planes", Value(true)}};
    e->checkpoint = Dict{{"root", Value(encounter_point_list(1400, 704))}};
    // One group per hound, since delay and facing belong to a group and the delays differ. The 0.4
    // here is a double while the typed list holds 0.4f, so the two differ by about 6e-9 and match
    // only within a tolerance.
    e->spawn_groups = {Dict{{"enemy_id", Value("leech_hound")},
                            {"count", Value(1)},
                            {"positions", Value(List{Value(encounter_point_list(1760, 704))})},
                            {"spawn_delay_seconds", Value(0.0)},
                            {"facing", Value("left")}},
                       Dict{{"enemy_id", Value("leech_hound")},
                            {"count", Value(1)},
                            {"positions", Value(List{Value(encounter_point_list(1960, 704))})},
                            {"spawn_delay_seconds", Value(0.4)},
                            {"facing", Value("left")}}};
    e->completion = Dict{{"condition", Value("all_defeated")},
                         {"required_defeats", Value(2)},
                         {"presentation_delay_seconds", Value(0.35)}};
    e->rewards = Dict{{"score_bonus", Value(300)}};
    return e;
}

inline std::shared_ptr<EncounterDefinition> schema3_encounter() {
    // Starts from the schema-2 record and changes what differs, so an edit there reaches this one
    // as well. The trigger keeps its x of 1520, and the typed delay of 0.35 remains although its
    // dictionary key is erased below.
    auto e = schema2_encounter();
    e->schema_version = 3;
    e->encounter_id = "swamp_walk_02__hound_relay_01";
    e->stage_id = "swamp_walk_02";
    e->trigger.set("type", "player_crosses_x_forward_once");
    e->camera_lock.erase("physical_planes");
    e->touch_composition.set("actor_movement_authority", true);
    e->actor_inset_policy = "anything";
    e->completion.erase("presentation_delay_seconds");
    e->spawn_conditions = {"immediate", "after_prior_defeat"};
    return e;
}

inline std::shared_ptr<EnemyArchetype> valid_archetype(const std::string& id) {
    auto a = std::make_shared<EnemyArchetype>();
    a->enemy_id = id;
    auto def = std::make_shared<EnemyDefinition>();
    // The same id goes to the archetype and to its definition, and the asset and attack names are
    // built from it: "leech_hound" gives "leech_hound_assets" and "leech_hound_bite". A test that
    // renames one part leaves the others behind.
    def->enemy_id = id;
    a->definition = def;
    a->role = "melee";
    a->asset_manifest_id = id + "_assets";
    a->stats = Dict{{"health", Value(3)}, {"score_on_defeat", Value(100)}};
    a->movement = Dict{{"move_speed_px_per_second", Value(60)},
                       {"preferred_range_px", Value(72)},
                       {"movement_animation", Value("walk")}};
    a->attacks = {Dict{{"attack_id", Value(id + "_bite")}}};
    a->body_references = Dict{{"body", Value("body")}, {"hurtbox", Value("hurtbox")}};
    a->animations = {Dict{{"name", Value("idle")},
                          {"runtime_texture", Value("idle.png")},
                          {"frames", Value(4)},
                          {"fps", Value(6)},
                          {"loop", Value(true)},
                          {"cell", Value(List{384, 192})},
                          {"pivot", Value(List{128, 176})}}};
    a->provenance = Dict{{"source_status", Value("generated")},
                         {"rights_status", Value("owned")},
                         {"shipping_status", Value("placeholder")}};
    return a;
}

inline std::shared_ptr<DifficultyProfile> valid_difficulty(const std::string& id,
                                                           std::vector<std::string> stages) {
    auto p = std::make_shared<DifficultyProfile>();
    p->difficulty_id = id;
    p->display_name = "Normal";
    p->applies_to_stage_ids = std::move(stages);
    // Each group is present but empty, so a test can remove a group or add a single modifier
    // without clearing others first.
    for (const char* group : {"player", "enemy", "encounter", "timing", "score", "assist"})
        p->modifiers.set(group, Dict{});
    for (const char* key : {"touch_target_scale", "camera_shake_scale", "flash_intensity_scale"})
        p->accessibility.set(key, 1.0);
    p->forbidden_overrides = {"scene_path", "stage_art_path",    "animation_cell",
                              "pivot",      "source_provenance", "rights_status"};
    return p;
}

// A packaged-data root with the stage-01, stage-02 and stage-05 contracts and both coda streams,
// installed for the fixture's lifetime.
class StageDataRoot {
public:
    StageDataRoot() {
        folder.write("assets/audio/music/music_stage01_homeward_coda.wav", tiny_wav());
        folder.write("assets/audio/stage02/music_stage02_victory_reprise.wav", tiny_wav());
        write_contract(*valid_stage01());
        write_contract(*valid_stage02());
        write_contract(*valid_stage05());
        // Comes last so that a write that throws leaves the root untouched: the destructor would
        // not run for a half-built object, and the root would keep naming a folder that is gone.
        PackagedData::set_data_root(folder.path());
    }
    // The body runs before the folder member is destroyed, so the root stops pointing at the
    // folder while it still exists. Two overlapping instances would not work, as the first to go
    // resets the root for the other.
    ~StageDataRoot() { PackagedData::reset_data_root(); }
    // Writes to the path named in the record, so records sharing a path replace each other's
    // contract. Tests use this to match the file to an edited record and later to restore it.
    void write_contract(const StageDefinition& d) const {
        folder.write(d.narrative_contract_path, contract_json(d));
    }

    // Public so that a test can add files of its own, such as a coda stream under another name.
    TempFolder folder;
};

}  // namespace kel::test
