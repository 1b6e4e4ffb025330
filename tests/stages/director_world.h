#pragma once
// The packaged stage scenes with the game's services, for the director tests: the bus emissions
// recorded in order, one physics tick per frame, and the scene's director swapped for a probe
// subclass (registered under the scene's type name) so its protected steps are within reach.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "actors/actor_types.h"
#include "actors/enemies/enemy_actor.h"
#include "actors/player/player_controller.h"
#include "content/encounter_definition.h"
#include "content/stage_definition.h"
#include "content/enemy_definition.h"
#include "engine/ui/label.h"
#include "core/dev_settings.h"
#include "core/stage_lifecycle.h"
#include "engine/render/camera2d.h"
#include "engine/core/strf.h"
#include "engine/resource/node_type_registry.h"
#include "stages/stage_director.h"
#include "stages/stage_loader.h"
#include "stages/stage_types.h"
#include "ui/stage_hud.h"
#include "ui/ui_world.h"
#include "stage_world.h"

namespace kel::test {

inline constexpr const char* SCENE = "stages/swamp_walk_01/swamp_walk_01.scene.json";

// The director with its protected steps within the tests' reach.
class DirectorProbe : public StageDirector {
public:
    using StageDirector::_advance_pending_spawns;
    using StageDirector::_apply_enemy_soft_separation;
    using StageDirector::_assign_attack_slots;
    using StageDirector::_enemy_queue_obstruction_reason;
    using StageDirector::_enemies_in_attack_order;
    using StageDirector::_resolve_enemy_attacks;
    using StageDirector::_resolve_enemy_body_contacts;
    using StageDirector::_resolve_player_attack;
    using StageDirector::_pending_spawns;
    using StageDirector::_award_score;
    using StageDirector::_emit_enemy_defeat_if_needed;
    using StageDirector::_start_encounter;
    using StageDirector::_run_combat_pass;
    using StageDirector::_previous_player_x;

    // When set, the arena pair the combat pass reads in place of the encounter's.
    std::optional<Vector2> arena_override;
    Vector2 _active_arena_planes() const override {
        return arena_override ? *arena_override : StageDirector::_active_arena_planes();
    }
};

// Test drivers that skip the fights also skip the first clear's story request; the story presenter
// takes the events strictly in order, so the skipped one is requested for them.
inline void request_first_clear_story(StageBus& bus, const StageDefinition& def) {
    bus.story_event_requested.emit(def.story_event_ids[1], def.story_localization_keys[1], def.story_marker_ids[1]);
}

struct DirectorWorld : UiWorld {
    std::vector<std::string> log;  // bus emissions, in order
    DirectorProbe* director = nullptr;
    StageLoader* stage = nullptr;

    void SetUp() override {
        UiWorld::SetUp();
        register_node_type<Camera2D>("Camera2D");
        register_actor_types();
        register_stage_types();
        register_node_type<DirectorProbe>("StageDirector");
    }
    void TearDown() override {
        register_node_type<StageDirector>("StageDirector");
        UiWorld::TearDown();
    }

    void boot_stage() {
        boot();
        tree->add_service(std::make_unique<DevSettings>());
        record();
    }
    void record() {
        auto add = [this](std::string s) { log.push_back(std::move(s)); };
        bus->story_run_reset_requested.connect(&listener, [add] { add("story_run_reset_requested"); });
        bus->player_health_changed.connect(&listener, [add](int h, int m) { add(strf("player_health_changed %d %d", h, m)); });
        bus->player_lives_changed.connect(&listener, [add](int l) { add(strf("player_lives_changed %d", l)); });
        bus->score_changed.connect(&listener, [add](int s) { add(strf("score_changed %d", s)); });
        bus->wave_state_changed.connect(&listener, [add](const std::string& s, int n) {
            add(strf("wave_state_changed %s %d", s.c_str(), n));
        });
        bus->run_state_changed.connect(&listener, [add](const std::string& s) { add("run_state_changed " + s); });
        bus->story_event_requested.connect(&listener, [add](const std::string& e, const std::string&, const std::string&) {
            add("story_event_requested " + e);
        });
        bus->checkpoint_activated.connect(&listener, [add](const std::string& id, Vector2i r) {
            add(strf("checkpoint_activated %s %d %d", id.c_str(), r.x, r.y));
        });
        bus->encounter_cleared.connect(&listener, [add](const std::string& id, int s) {
            add(strf("encounter_cleared %s %d", id.c_str(), s));
        });
        bus->achievement_fanfare_requested.connect(&listener, [add](const std::string& id, int n) {
            add(strf("achievement_fanfare_requested %s %d", id.c_str(), n));
        });
        bus->stage_completed.connect(&listener, [add](const std::string& id, int s, double) {
            add(strf("stage_completed %s %d", id.c_str(), s));
        });
    }
    // Opens a packaged stage scene on its own (no campaign entry pending) and answers its director
    // as D, which must be what the scene made.
    template <class D>
    void open_scene(const std::string& path, D*& out) {
        boot_stage();
        open(path);
        stage = dynamic_cast<StageLoader*>(tree->current_scene());
        ASSERT_NE(stage, nullptr);
        out = dynamic_cast<D*>(stage->child("StageDirector"));
        ASSERT_NE(out, nullptr);
    }
    // Opens the stage-01 scene on its own (no campaign entry pending).
    void open_stage() { open_scene(SCENE, director); }
    PlayerController* hero() const { return stage->get_player(); }
    // One physics tick per frame.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) tree->step_frame(SceneTree::TICK_SECONDS);
    }
    void put_hero(float x) { hero()->set_position({x, 704.0f}); }
    // Starts an encounter by walking the hero over its trigger.
    void cross_trigger(int index) {
        const int trigger = director->encounters.at(size_t(index))->trigger_x;
        put_hero(float(trigger - 1));
        tick();
        put_hero(float(trigger));
        tick();
    }
    // Defeats every enemy of the active wave, the delayed ones as they come.
    void defeat_wave() {
        for (int guard = 0; guard < 240 && director->active_encounter; ++guard) {
            for (EnemyActor* e : director->live_enemies()) {
                if (e->health <= 0) continue;
                e->apply_jab_damage(e->health, 0.0);
                director->_emit_enemy_defeat_if_needed(e, hero(), "player_jab", 1);
            }
            tick();
        }
        ASSERT_EQ(director->active_encounter, nullptr);
    }
    std::vector<std::string> since(size_t from) const { return {log.begin() + long(from), log.end()}; }
};

}  // namespace kel::test
