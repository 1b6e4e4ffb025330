#pragma once
// MireCrossingDirector: runs the mud crossing, the campaign's last stage. The stage director with part
// of its operations replaced: no encounters, waves, pending spawns, attack slots, enemy attacks,
// guidance beats or pits; instead the hero's mud sink (MireSinkModel), spider groups spawned by the
// hero's x, a three-spider gauntlet between walls, the hero's shoves, and shoved spiders sinking in
// the mud until they are defeated. From the base it keeps the entry, the story requests, lives,
// score and coins, hit feel, the exit and hand-off, and from the combat pass the hero's attack, soft
// separation, body contacts, the counted defeat and whole-pixel placement.
//
// Its tick must follow the hero's own (the hero places its sprite, then the sink is added here), so
// the scene holds StageRoot (with the hero) before "StageDirector".
//
// Route: x >= 1040 spawns the intro pair; x >= 1880 starts the gauntlet (walls and camera lock at
// 1880 .. 2600, the hero held inside 22 px from each wall, three members, respawn at (1900, 704));
// its third member defeat clears it (+180); then x >= 2600 spawns the finale pair and x >= 3520 ends
// the stage (+220, "MIRE CROSSED").
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/math/vector2.h"
#include "stages/mire_sink_model.h"
#include "stages/stage_director.h"

namespace kel {

class EnemyDefinition;
class MireCrossingLoader;
class MudSpider;
class Texture;

class MireCrossingDirector : public StageDirector {
public:
    static constexpr const char* SPIDER_DEF_PATH = "content/stage05/mud_spider.res.json";
    static constexpr const char* SHALLOW_TEXTURE = "assets/stage05/mire_crossing_05/mud_shallow_surface.png";
    static constexpr const char* IMPAIRED_TEXTURE = "assets/stage05/mire_crossing_05/mud_impaired_surface.png";
    static constexpr const char* LETHAL_TEXTURE = "assets/stage05/mire_crossing_05/mud_lethal_surface.png";
    static constexpr double BASE_RUN_SPEED = 256.0;
    static constexpr double INTRO_TRIGGER_X = 1040.0;
    static constexpr double GAUNTLET_TRIGGER_X = 1880.0;
    static constexpr Vector2 GAUNTLET_BOUNDS{1880.0f, 2600.0f};
    static constexpr Vector2i GAUNTLET_CHECKPOINT{1900, 704};
    static constexpr int GAUNTLET_SCORE = 180;
    static constexpr int GAUNTLET_CLEAR_DEFEATS = 3;
    static constexpr double FINALE_TRIGGER_X = 2600.0;
    static constexpr double EXIT_TRIGGER_X = 3520.0;
    static constexpr Vector2 ROUTE_BOUNDS{198.0f, 3718.0f};
    static constexpr double RUNTIME_BOUNDS_INSET = 22.0;
    static constexpr double SPIDER_SINK_RATE_PX_PER_SECOND = 42.0 * 1.6;  // 67.2
    static constexpr double SPIDER_SINK_DEPTH_PX = 34.0;
    static constexpr double DECAL_VISIBLE_DEPTH_PX = 0.01;
    static constexpr double SINK_RASTER_TOLERANCE_PX = 0.001;
    static constexpr const char* GAUNTLET_ID = "mire_crossing_05__spider_gauntlet_01";
    static constexpr const char* ARMED_META = "environment_sink_armed";
    static constexpr const char* SINK_ATTACK_NAME = "mud_spider_environment_sink";
    static constexpr Vector2i INTRO_ROOTS[] = {{1300, 704}, {1520, 704}};
    static constexpr Vector2i GAUNTLET_ROOTS[] = {{2100, 704}, {2300, 704}, {2480, 704}};
    static constexpr Vector2i FINALE_ROOTS[] = {{2870, 704}, {3080, 704}};

    explicit MireCrossingDirector(std::string name = "StageDirector");
    ~MireCrossingDirector() override;

    // --- run state beside the base's ---
    MireSinkModel sink_model;
    bool gauntlet_started = false;
    bool gauntlet_cleared = false;
    bool intro_spawned = false;
    bool finale_spawned = false;
    std::set<ObjectId> gauntlet_members;
    int gauntlet_defeats = 0;
    std::map<ObjectId, double> spider_sink_depths;
    bool exit_started = false;

    void restart_run() override;
    std::string objective_text() const override;
    MireCrossingLoader* mire_loader() const;

    void on_enter() override;
    void on_tick(double delta) override;

protected:
    void _on_stage_ready(std::shared_ptr<const StageDefinition> definition) override;
    Vector2 _active_arena_planes() const override;
    void _on_enemy_counted_defeat(EnemyActor* enemy, int points) override;
    void _finish_life_transition() override;
    void _refresh_hud() override;

    void _update_sink(double delta);
    void _sync_player_sink_presentation();
    void _spawn_route_groups();
    void _start_gauntlet();
    MudSpider* _spawn_spider(Vector2i root, bool gauntlet_member);
    void _resolve_player_pushes();
    void _resolve_environmental_spider_sink(double delta);
    void _begin_mire_exit();

private:
    void _style_sink(std::string_view band);
    std::vector<MudSpider*> _live_spiders() const;

    std::shared_ptr<const EnemyDefinition> _spider_definition;
    std::shared_ptr<Texture> _decal_textures[3];
    int _spiders_made = 0;
};

}  // namespace kel
