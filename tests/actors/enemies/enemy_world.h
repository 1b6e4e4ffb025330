#pragma once
// The hero's bare world with two arena planes (inner faces at x 200 and 1200, on ARENA_PLANE in the
// group "arena_plane") and packaged enemies spawned the way the stage director spawns them: configure,
// the root rounded to whole pixels, the facing toward the hero, the spawn root, a slot revoked with
// the difficulty, then added under the stage root. The hero stands at x 320 on the ground line.
#include <memory>
#include <string>

#include "actors/enemies/enemy_actor.h"
#include "actors/player/hero_fixture.h"
#include "content/content_types.h"
#include "content/difficulty_profile.h"
#include "content/enemy_definition.h"
#include "engine/resource/resource_loader.h"

namespace kel::test {

constexpr float ARENA_MIN_X = 200.0f;
constexpr float ARENA_MAX_X = 1200.0f;

inline std::shared_ptr<const EnemyDefinition> packaged_enemy_at(const std::string& path) {
    register_content_types();
    std::string message;
    auto def = ResourceLoader::load_as<EnemyDefinition>(path, &message);
    EXPECT_NE(def, nullptr) << message;
    return def;
}

inline std::shared_ptr<const EnemyDefinition> packaged_enemy(const std::string& kind) {
    return packaged_enemy_at("content/enemies/" + kind + ".res.json");
}

class EnemyWorld : public HeroWorld {
public:
    EnemyWorld() {
        for (float face : {ARENA_MIN_X, ARENA_MAX_X}) {
            const float center = face == ARENA_MIN_X ? face - 20.0f : face + 20.0f;
            add_static(face == ARENA_MIN_X ? "ArenaMin" : "ArenaMax", {0, 0}, {40, 600},
                       {center, GROUND_Y - 300}, CollisionLayers::ARENA_PLANE, "arena_plane");
        }
        difficulty = std::make_shared<DifficultyProfile>();
    }

    template <class T = EnemyActor>
    T* spawn(const std::string& kind, float x, int order = -1, float y = GROUND_Y) {
        return spawn_with<T>(packaged_enemy(kind), x, order, y);
    }

    template <class T = EnemyActor>
    T* spawn_with(std::shared_ptr<const EnemyDefinition> def, float x, int order = -1, float y = GROUND_Y) {
        auto e = std::make_unique<T>();
        e->set_name(def->enemy_id + "_" + std::to_string(++_spawned));
        e->configure(std::move(def), hero, {ARENA_MIN_X, ARENA_MAX_X});
        const Vector2 root(std::round(x), std::round(y));
        e->set_position(root);
        e->facing_right = hero->position().x >= root.x;
        e->configure_spawn_root({x, y}, order);
        e->configure_attack_slot(false, 0, difficulty.get());
        return stage->add_owned(std::move(e));
    }

    std::shared_ptr<DifficultyProfile> difficulty;

private:
    int _spawned = 0;
};

}  // namespace kel::test
