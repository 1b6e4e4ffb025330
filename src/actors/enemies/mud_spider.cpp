/*
 * Runs the spider's states on one clock, state_elapsed, which _enter_state restarts at each
 * change. on_enter prepares the sprite, the body and the first state; on_tick then lets the
 * current state wait, slide or crawl, and redraws the sprite on whole pixels last. A shove from
 * begin_player_push only stores a direction and a distance, which the pushed branch of later ticks
 * uses up.
 */
#include "actors/enemies/mud_spider.h"

#include <cmath>

#include "actors/enemies/enemy_sprite_frames_builder.h"
#include "actors/player/player_controller.h"
#include "content/enemy_definition.h"
#include "engine/core/contract.h"
#include "engine/core/strf.h"
#include "engine/core/tick_time.h"
#include "engine/math/math_util.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/textures.h"

namespace kel {

MudSpider::MudSpider(std::string name) : EnemyActor(std::move(name)) { state = STATE_CHASE; }

MudSpider::~MudSpider() = default;

std::shared_ptr<AnimationSet> MudSpider::build_frames(const EnemyDefinition& definition) {
    auto set = std::make_shared<AnimationSet>();
    const Vector2 cell(float(CELL_SIZE.x), float(CELL_SIZE.y));
    for (size_t i = 0; i < definition.animation_names.size(); ++i) {
        const std::string& name = definition.animation_names[i];
        const int frames = definition.animation_frames[i];
        set->add_animation(name, double(definition.animation_fps[i]), definition.animation_loops[i]);
        const std::string path = EnemySpriteFramesBuilder::strip_path(definition, name);
        const std::shared_ptr<Texture> strip = Textures::load(path);
        // The width must match exactly: 4 frames need a strip of 768 x 160. A strip that fails
        // leaves its name in the set without frames.
        if (!contract_check(strip && strip->height() == CELL_SIZE.y && strip->width() == CELL_SIZE.x * frames,
                            strf("MudSpider strip must be %d x %d by %d: %s", CELL_SIZE.x, frames, CELL_SIZE.y,
                                 path.c_str())))
            continue;
        set->add_strip_frames(name, strip, cell, frames);
    }
    return set;
}

void MudSpider::on_enter() {
    if (!contract_check(definition != nullptr, "MudSpider requires EnemyDefinition before entering tree")) return;
    definition->validate();
    health = definition->health;
    sprite->set_animation_set(build_frames(*definition));
    set_rect(definition->body_half_extents * 2.0f, definition->body_center);
    // Has to follow set_animation_set, because it returns early while the sprite has no set.
    _sync_facing_presentation();
    _enter_state(STATE_CHASE);
}

bool MudSpider::begin_player_push(double direction) {
    // A spider already being pushed refuses a new shove, so a slide under way cannot have its
    // distance filled up again.
    const bool shovable = state == STATE_CHASE || state == STATE_HURT || state == STATE_IDLE;
    if (!shovable || std::fabs(direction) < DIRECTION_EPSILON) return false;
    push_direction = direction > 0.0 ? 1.0 : -1.0;
    push_remaining_px = PUSH_DISPLACEMENT_PX;
    _enter_state(STATE_PUSHED);
    return true;
}

void MudSpider::on_tick(double delta) {
    const PlayerController* hero = _live_target();
    // Without a live hero the whole tick is skipped, so the state's clock stands still too.
    if (!definition || !hero) return;
    _reset_movement_telemetry();
    state_elapsed += delta;
    if (state == STATE_DEFEAT) {
        if (time_reached(state_elapsed, definition->defeat_count_seconds) && !is_freeing()) free_later();
    } else if (state == STATE_HURT) {
        if (time_reached(state_elapsed, definition->hurt_stun_seconds)) _enter_state(STATE_CHASE);
    } else if (state == STATE_PUSHED) {
        // At 60 ticks a second a step is 4.375 px: nine full steps cover 39.375 px and the tenth
        // takes the last 2.625.
        const double step = std::min(push_remaining_px, PUSH_SPEED_PX_PER_SECOND * delta);
        const Vector2 applied = _apply_bounded_motion({float(push_direction * step), 0.0f}, AUTHORITY_PUSH);
        // Counts the distance really moved, so a slide that is held up keeps its remainder.
        push_remaining_px = std::max(0.0, push_remaining_px - std::fabs(double(applied.x)));
        // The time limit ends a slide that cannot finish its distance: at 60 ticks a second, on
        // the eleventh tick (0.183 s against 0.177 s).
        if (push_remaining_px <= PUSH_REMAINING_EPSILON_PX || time_reached(state_elapsed, PUSH_DURATION_SECONDS + delta))
            _enter_state(STATE_CHASE);
    } else {
        _face_target(*hero);
        const double dx = double(_target_root(*hero).x) - double(position().x);
        // Never steps past the stopping point: at dx 10 at most 9 px are left to crawl, and at dx
        // 0.5 the step is 0, so the spider does not jitter around the hero.
        const double step = std::min(definition->move_speed * delta, std::max(0.0, std::fabs(dx) - 1.0));
        _apply_bounded_motion({float(double(sign(dx)) * step), 0.0f}, AUTHORITY_CHASE);
    }
    sync_raster_root_presentation();
}

void MudSpider::sync_raster_root_presentation() {
    const Vector2 root = position();
    const Vector2 snapped(round_half_away(root.x), round_half_away(root.y));
    const float depth = float(round_half_away(mud_sink_depth_px));
    // The sprite's position is relative to the root, so it carries the rounding difference: a root
    // x of 100.4 gives -0.4 and draws at 100. The root itself keeps its fraction.
    sprite->set_position(snapped - root + Vector2(0.0f, depth));
    const Vector2 drawn = root + sprite->position();
    contract_check(std::fabs(drawn.x - std::round(drawn.x)) <= RASTER_TOLERANCE_PX &&
                       std::fabs(drawn.y - std::round(drawn.y)) <= RASTER_TOLERANCE_PX,
                   "Mud Spider sink presentation produced a fractional raster root");
}

void MudSpider::_sync_facing_presentation() {
    if (!sprite->animation_set()) return;
    sprite->set_mirror_x(!facing_right);
    // The offset's x is 0, so mirroring needs no change of sign here.
    sprite->set_offset(ROOT_OFFSET);
}

void MudSpider::_enter_state(std::string_view to) {
    if (state == STATE_DEFEAT && to != STATE_DEFEAT) return;  // defeat is final
    state = std::string(to);
    state_elapsed = 0.0;
    if (!sprite->animation_set()) return;
    if (to == STATE_CHASE) {
        _play_animation("walk");
    } else if (to == STATE_PUSHED) {
        _play_animation("push");
    } else if (to == STATE_HURT) {
        _play_animation("hurt");
    } else if (to == STATE_DEFEAT) {
        // A defeated spider leaves collision at once, although its node stays until the defeat
        // count has passed.
        set_collision_layer(0);
        set_collision_mask(0);
        _play_animation("defeat");
    }
}

}  // namespace kel
