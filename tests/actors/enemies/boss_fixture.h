#pragma once
// A bare boss arena for the boss's tests: the bus and developer settings, a ground line at y 704
// from x 4000 to 6600, the hero standing on it at a chosen x, and the Bogroot Matriarch configured
// with the reviewed tuning (the definition's defaults) and its packaged art.
//
// Every signal of the boss is written to `log` as "name(args)" in emission order, with the tick it
// came in `log_ticks`; state entries also go to `entries` as (state, tick). Time runs one physics
// tick at a time.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "actors/enemies/bogroot_matriarch.h"
#include "actors/player/hero_fixture.h"
#include "content/boss_definition.h"
#include "engine/core/strf.h"

namespace kel::test {

// The reviewed boss: every default, and the three lists the tuning contract asks for.
inline std::shared_ptr<BossDefinition> reviewed_boss() {
    auto b = std::make_shared<BossDefinition>();
    b->attacks = {Dict{{"attack_id", Value("root_sweep")}}, Dict{{"attack_id", Value("mire_drop")}}};
    for (const char* name : BossDefinition::REVIEWED_ANIMATION_NAMES) b->required_animation_names.push_back(name);
    for (int i = 1; i <= 4; ++i)
        b->art_page_paths.push_back(strf("assets/enemies/bogroot_matriarch/page_%02d.png", i));
    return b;
}

class BossWorld {
public:
    explicit BossWorld(float hero_x = 5300.0f, bool configure = true) : _contract(ContractMode::THROW) {
        tree.add_service(std::make_unique<StageBus>());
        tree.add_service(std::make_unique<DevSettings>());
        stage = static_cast<Node2D*>(tree.set_current_scene(std::make_unique<Node2D>("Stage")));
        auto ground = std::make_unique<StaticBody2D>("Ground");
        ground->set_rect({2600, 8}, {5300, GROUND_Y + 4});
        ground->set_collision_layer(CollisionLayers::GROUND);
        ground->set_collision_mask(0);
        stage->add_owned(std::move(ground));

        auto h = std::make_unique<PlayerController>();
        h->definition = std::make_shared<StageDefinition>();
        h->sprite->set_animation_set(hero_frames());
        h->sprite->play("idle");
        h->set_position({hero_x, GROUND_Y});
        hero = stage->add_owned(std::move(h));
        hero->snap_to_floor();
        hero->configure_combat(hero_combat());

        boss = stage->add<BogrootMatriarch>();
        connect_log();
        if (configure) boss->configure(definition, hero);
    }

    void connect_log() {
        BogrootMatriarch* b = boss;
        auto note = [this](std::string line) {
            log.push_back(std::move(line));
            log_ticks.push_back(tick);
        };
        b->health_changed.connect(&_listener, [note](int c, int m) { note(strf("health_changed(%d,%d)", c, m)); });
        b->phase_changed.connect(&_listener, [note](int p) { note(strf("phase_changed(%d)", p)); });
        b->state_changed.connect(&_listener, [this, note](const std::string& s) {
            note("state_changed(" + s + ")");
            entries.emplace_back(s, tick);
        });
        b->attack_tell_started.connect(&_listener, [note](const std::string& a, int s) {
            note(strf("attack_tell_started(%s,%d)", a.c_str(), s));
        });
        b->root_wave_launched.connect(&_listener,
                                      [note](int s, int i) { note(strf("root_wave_launched(%d,%d)", s, i)); });
        b->player_damage_requested.connect(&_listener, [this, note](const std::string& a, int d, double k) {
            note(strf("player_damage_requested(%s,%d,%g)", a.c_str(), d, k));
            if (apply_damage) hero->accept_damage(d, k);
        });
        b->guarded_player_attack.connect(&_listener, [note](const std::string& a, int c) {
            note(strf("guarded_player_attack(%s,%d)", a.c_str(), c));
        });
        b->accepted_player_attack.connect(&_listener, [note](const std::string& a, int c, int h) {
            note(strf("accepted_player_attack(%s,%d,%d)", a.c_str(), c, h));
        });
        b->defeated.connect(&_listener, [note](int p) { note(strf("defeated(%d)", p)); });
    }

    // Ticks are numbered from 1: what the n-th tick logs carries n, and what happens between ticks
    // carries the number of ticks run so far, so an entry's tick counts its state's ticks alike.
    void step() {
        ++tick;
        tree.step_tick();
    }
    void run(int ticks) {
        for (int i = 0; i < ticks; ++i) step();
    }
    // Runs until the boss enters `state` (at most `limit` ticks); false when it never does.
    bool run_until(const std::string& state, int limit = 3000) {
        for (int i = 0; i < limit; ++i) {
            if (boss->state == state) return true;
            step();
        }
        return boss->state == state;
    }
    // Lines logged from index `from` on.
    std::vector<std::string> log_since(size_t from) const {
        return {log.begin() + std::ptrdiff_t(std::min(from, log.size())), log.end()};
    }
    int count(const std::string& prefix) const {
        int n = 0;
        for (auto& l : log)
            if (l.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    // A rectangle well inside the open core (facing either way).
    Rect2 core_strike() const { return Rect2::from_center(boss->get_exposed_core_rect().center(), {10, 10}); }

    SceneTree tree;
    Node2D* stage = nullptr;
    PlayerController* hero = nullptr;
    BogrootMatriarch* boss = nullptr;
    std::shared_ptr<BossDefinition> definition = reviewed_boss();
    bool apply_damage = false;  // answer damage requests as the director does
    int tick = 0;
    std::vector<std::string> log;
    std::vector<int> log_ticks;
    std::vector<std::pair<std::string, int>> entries;

private:
    ContractModeScope _contract;
    Node _listener{"BossTestListener"};
};

}  // namespace kel::test
