#pragma once
// MudSpider: the enemy of the mud crossing. A regular enemy with its own state machine: it crawls
// after the hero along x and hurts only by touch (the director applies its contact damage). It has
// no queue, slot, tell or cooldown, and no hit stop, flash or tint of its own. The hero shoves it by
// moving into it: it slides 42 px away over 0.16 s. The director sinks a shoved spider standing on
// mud through mud_sink_depth_px and defeats it when it is deep enough; the spider only draws the
// sink, its sprite lowered by the rounded depth.
//
//   chase   crawl at move_speed, stopping 1 px short of the hero's root x
//   pushed  slide along push_direction, 262.5 px/s, until 42 px are slid or 0.16 s plus a tick pass
//   hurt    stunned for hurt_stun_seconds, then chase (a shove cuts it short)
//   defeat  final; removed after defeat_count_seconds
//
// Its strips are rows of 192 x 160 cells; the sprite's offset (0, -64) puts cell point (96, 144) on
// the root in both facings.
#include <memory>

#include "actors/enemies/enemy_actor.h"
#include "engine/math/vector2.h"

namespace kel {

class AnimationSet;

class MudSpider : public EnemyActor {
public:
    static constexpr const char* STATE_CHASE = "chase";
    static constexpr const char* STATE_PUSHED = "pushed";
    static constexpr double PUSH_DISPLACEMENT_PX = 42.0;
    static constexpr double PUSH_DURATION_SECONDS = 0.16;
    static constexpr double PUSH_SPEED_PX_PER_SECOND = PUSH_DISPLACEMENT_PX / PUSH_DURATION_SECONDS;  // 262.5
    static constexpr Vector2i CELL_SIZE{192, 160};
    static constexpr Vector2 ROOT_OFFSET{0.0f, -64.0f};
    // A slide with no more than this left is over; a direction this small is no shove.
    static constexpr double PUSH_REMAINING_EPSILON_PX = 0.001;
    static constexpr double DIRECTION_EPSILON = 0.00001;
    static constexpr double RASTER_TOLERANCE_PX = 0.001;
    static constexpr std::string_view AUTHORITY_PUSH = "mud_spider_player_push";
    static constexpr std::string_view AUTHORITY_CHASE = "mud_spider_horizontal_chase";

    explicit MudSpider(std::string name = "MudSpider");
    ~MudSpider() override;

    double push_remaining_px = 0.0;
    double push_direction = 0.0;  // -1 or +1 during a shove
    double mud_sink_depth_px = 0.0;  // written by the director every tick

    // Refused (false) unless in chase, hurt or idle and direction is not about zero.
    bool begin_player_push(double direction);

    // The spider's animation set: one animation per listed name, 192 x 160 cells, each strip asserted
    // to exist and to be exactly 192 x frames wide and 160 high.
    static std::shared_ptr<AnimationSet> build_frames(const EnemyDefinition& definition);

    void on_enter() override;
    void on_tick(double delta) override;
    void sync_raster_root_presentation() override;
    void _sync_facing_presentation() override;
    void _enter_state(std::string_view to) override;
};

}  // namespace kel
