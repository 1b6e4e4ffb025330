// EnemyActor's bounded motion, soft separation and movement telemetry: every displacement of an
// enemy passes _apply_bounded_motion, which refuses moves in cooldown, moves the body with the
// collide step otherwise and records the request, its authority and its corrections.
#include <cmath>
#include <limits>

#include "actors/enemies/enemy_actor.h"
#include "actors/player/player_controller.h"
#include "engine/math/math_util.h"
#include "engine/physics/physics_body_2d.h"

namespace kel {

namespace {

// The views stay unowned in the telemetry vectors, so the ids pushed there must be strings with
// static storage. Items keep their order and repeats: two pushes of one authority in a tick give
// two entries.
List text_list(const std::vector<std::string_view>& items) {
    List out;
    out.reserve(items.size());
    for (std::string_view s : items) out.emplace_back(s);
    return out;
}

}  // namespace

// The kind picks which fields are reported, so a reader of the dictionary must look at the source
// or the keys present first. SLOT is the one kind whose details carry no authority.
Dict EnemyMotionCorrection::details() const {
    switch (kind) {
        case Kind::CONTACT:
            return Dict{{"authority", authority},
                        {"collider_id", int64_t(collider_id)},
                        {"normal", normal},
                        {"travel", travel},
                        {"remainder", remainder}};
        case Kind::COOLDOWN:
            return Dict{{"authority", authority}, {"entry_root", entry_root}, {"requested_displacement", requested}};
        case Kind::SLOT:
            return Dict{{"granted", granted}, {"side", side}};
        case Kind::AUTHORITY:
            break;
    }
    // Reached by AUTHORITY, which has nothing to tell beyond who asked for the move.
    return Dict{{"authority", authority}};
}

Dict EnemyMotionEvent::to_dict() const {
    List sources;
    List list;
    for (size_t i = 0; i < correction_count; ++i) {
        sources.emplace_back(corrections[i].source);
        list.emplace_back(Dict{{"source", corrections[i].source}, {"details", corrections[i].details()}});
    }
    return Dict{{"authority", authority},
                {"requested_displacement", requested},
                {"applied_displacement", applied},
                {"correction_displacement", applied - requested},
                {"correction_sources", std::move(sources)},
                {"corrections", std::move(list)}};
}

// Derived from the events instead of being stored, so it matches last_correction_reason as long as
// whoever sets the reason also pushes its event.
Dict EnemyActor::last_correction_details() const {
    // The last correction is the last one of the newest event that holds any.
    for (auto it = last_motion_events.rbegin(); it != last_motion_events.rend(); ++it)
        if (it->correction_count > 0) return it->corrections[it->correction_count - 1].details();
    return Dict();
}

void EnemyActor::_reset_movement_telemetry() {
    // clear() keeps the capacity, so a tick in steady play allocates nothing here.
    last_requested_displacement = {};
    last_applied_displacement = {};
    last_correction_reason = "none";
    last_request_sources.clear();
    last_correction_sources.clear();
    last_motion_events.clear();
}

// Returns what the body really moved, which may be shorter than the request. Each path records an
// event, even for a request too small to move.
Vector2 EnemyActor::_apply_bounded_motion(Vector2 requested, std::string_view authority) {
    EnemyMotionEvent event;
    event.authority = authority;
    event.requested = requested;
    // Compares squared lengths: a 0.0005 px request (0.00000025) stays put, one of 0.002 px
    // (0.000004) moves.
    const bool moving = double(requested.length_squared()) > MIN_MOTION_LENGTH_SQUARED;
    // Cooldown keeps the root where it is, whoever asks. The request still enters the totals and
    // sources, but the applied total is left alone, and the return comes before any separation or
    // knockback correction is added. A request below the threshold skips this branch and is
    // recorded without a lock.
    if (state == STATE_COOLDOWN && moving) {
        EnemyMotionCorrection lock;
        lock.source = SOURCE_COOLDOWN_LOCK;
        lock.kind = EnemyMotionCorrection::Kind::COOLDOWN;
        lock.authority = authority;
        lock.entry_root = cooldown_entry_root;
        lock.requested = requested;
        event.corrections[event.correction_count++] = lock;
        last_requested_displacement += requested;
        last_request_sources.push_back(authority);
        last_correction_sources.push_back(SOURCE_COOLDOWN_LOCK);
        last_correction_reason = SOURCE_COOLDOWN_LOCK;
        last_motion_events.push_back(event);
        return {};
    }

    std::optional<KinematicCollision> contact;
    if (moving) {
        // Measured from the position, not from the contact's travel, so it also holds when there
        // is no contact.
        const Vector2 before = position();
        contact = collide_move(requested);
        event.applied = position() - before;
    }
    // Separation and knockback count as corrections in themselves, with or without a contact.
    // Added before the contact, so that a contact in the same move has the last word in
    // last_correction_reason. This path writes at most two entries by index; a further one needs
    // room in the event.
    if (authority == AUTHORITY_SEPARATION || authority == AUTHORITY_KNOCKBACK) {
        EnemyMotionCorrection c;
        c.source = authority == AUTHORITY_SEPARATION ? SOURCE_SEPARATION : SOURCE_DAMAGE_CONTACT;
        c.authority = authority;
        event.corrections[event.correction_count++] = c;
    }
    if (contact) {
        const PhysicsBody2D* collider = contact->get_collider();
        EnemyMotionCorrection c;
        // A contact whose collider can't be resolved counts as a body sweep.
        c.source = collider && collider->in_group("arena_plane") ? SOURCE_ARENA_PLANE : SOURCE_BODY_SWEEP;
        c.kind = EnemyMotionCorrection::Kind::CONTACT;
        c.authority = authority;
        c.collider_id = contact->collider_id;
        c.normal = contact->normal;
        c.travel = contact->travel;
        c.remainder = contact->remainder;
        event.corrections[event.correction_count++] = c;
    }
    // Totals are signed sums over the calls since the last reset: a walk of 1.5 px and a push of
    // -0.5 px leave 1.0.
    last_requested_displacement += requested;
    last_applied_displacement += event.applied;
    last_request_sources.push_back(authority);
    for (size_t i = 0; i < event.correction_count; ++i) {
        last_correction_sources.push_back(event.corrections[i].source);
        last_correction_reason = event.corrections[i].source;
    }
    last_motion_events.push_back(event);
    return event.applied;
}

// Notes a constraint that moved nothing by itself: the displacement totals and
// last_request_sources stay untouched.
void EnemyActor::_record_constraint_correction(const EnemyMotionCorrection& correction,
                                               std::string_view authority) {
    EnemyMotionEvent event;
    event.authority = authority;
    event.corrections[event.correction_count++] = correction;
    last_correction_sources.push_back(correction.source);
    last_correction_reason = correction.source;
    last_motion_events.push_back(event);
}

// Pushes this enemy only, along x and away from the other, and returns the pixels really moved,
// without sign. The other needs its own call to give way.
double EnemyActor::apply_soft_separation_from(EnemyActor* other) {
    if (state == STATE_COOLDOWN || state == STATE_DEFEAT) return 0.0;
    // A slot holder that has not attacked yet (granted this tick in move, queued or telling) holds
    // its ground: pushed out past its commit distance, or in past its band's floor, it would keep
    // its slot and never get its attack.
    const bool holder = state == STATE_MOVE || state == STATE_QUEUED || state == STATE_TELL;
    // A slot alone does not exempt: in attack_active, recovery or hurt its holder is pushed like
    // the rest.
    if (attack_slot_granted && holder) return 0.0;
    if (!other || other == this || other->state == STATE_DEFEAT) return 0.0;
    const double dx = double(position().x) - double(other->position().x);
    if (std::fabs(dx) >= SOFT_SEPARATION_MIN_ROOT_DISTANCE) return 0.0;
    double direction = double(sign(dx));
    // With equal x there is no side to read from dx, so the spawn order decides: orders 2 and 5
    // part with 2 going left and 5 right.
    if (dx == 0.0) {
        auto order_of = [](const EnemyActor* e) {
            return e->authored_spawn_order >= 0 ? e->authored_spawn_order : e->index_in_parent();
        };
        direction = order_of(this) < order_of(other) ? -1.0 : 1.0;
    }
    const double penetration = SOFT_SEPARATION_MIN_ROOT_DISTANCE - std::fabs(dx);
    // A neighbour in cooldown refuses its half, so this enemy takes the whole overlap. At 135 px
    // apart the overlap is 1 px: the step is 0.5 px, or 1 px beside a cooling neighbour. At 100 px
    // both cases hit the 2 px cap.
    const double share = other->state == STATE_COOLDOWN ? 1.0 : 0.5;
    double step = std::min(SOFT_SEPARATION_MAX_STEP_PER_FRAME, penetration * share);
    // Nor does it push a queued-lifecycle enemy in past its band's floor, from where it walks back
    // out: a neighbour walking in behind would otherwise pin it there.
    const PlayerController* hero = _live_target();
    if (hero && uses_attack_queue()) {
        const double to_hero = double(_target_root(*hero).x) - double(position().x);
        // Positive when the push points at the hero; pushes away are not limited. With the aim at
        // 90 px and the hero 91 px off, the step shrinks to 1 px at most. Already nearer than the
        // aim, it becomes 0, not a push back.
        if (direction * to_hero > 0.0)
            step = std::min(step, std::max(0.0, std::fabs(to_hero) - _queue_band_floor_aim()));
    }
    // A step cut to 0 still goes through, so the telemetry shows the attempt.
    const Vector2 applied = _apply_bounded_motion({float(direction * step), 0.0f}, AUTHORITY_SEPARATION);
    return std::fabs(double(applied.x));
}

// Mixes recorded values with ones worked out at the call: the hero distances are current, while
// the state_check and last_attack_commit entries are stored samples.
Dict EnemyActor::get_movement_telemetry() const {
    List events;
    events.reserve(last_motion_events.size());
    for (const EnemyMotionEvent& e : last_motion_events) events.emplace_back(e.to_dict());
    // NaN in lock_min_x marks released bounds; arena_planes_x then carries that NaN too.
    const bool bounded = !std::isnan(lock_min_x);
    const PlayerController* hero = _live_target();
    constexpr double INF = std::numeric_limits<double>::infinity();
    // Infinity tells a missing hero from one standing at distance 0.
    double root_distance = INF, vertical_distance = INF;
    if (hero) {
        const Vector2 d = _target_root(*hero) - position();
        root_distance = std::fabs(double(d.x));
        vertical_distance = std::fabs(double(d.y));
    }
    return Dict{
        {"requested_displacement", last_requested_displacement},
        {"applied_displacement", last_applied_displacement},
        {"correction_reason", last_correction_reason},
        {"correction_details", last_correction_details()},
        {"request_sources", text_list(last_request_sources)},
        {"correction_sources", text_list(last_correction_sources)},
        {"motion_events", std::move(events)},
        {"bounds_source", bounded ? "arena_planes_inset_by_movement_body_half_width" : "released_no_actor_constraint"},
        {"arena_planes_x", Vector2(float(lock_min_x), float(lock_max_x))},
        {"legal_root_bounds_x", Vector2(float(get_arena_min_root_x()), float(get_arena_max_root_x()))},
        {"authored_spawn_root", authored_spawn_root},
        {"spawn_correction", spawn_correction},
        {"attack_queue_eligible", attack_queue_eligible},
        {"attack_queue_age_seconds", attack_queue_age_seconds},
        {"attack_queue_state_check_root_distance", attack_queue_state_check_root_distance},
        {"attack_queue_state_check_vertical_distance", attack_queue_state_check_vertical_distance},
        {"attack_queue_exit_reason", attack_queue_exit_reason},
        {"attack_queue_root_distance", root_distance},
        {"attack_queue_vertical_distance", vertical_distance},
        {"last_attack_commit_queue_age_seconds", last_attack_commit_queue_age_seconds},
        {"last_attack_commit_root_distance", last_attack_commit_root_distance},
        {"last_attack_commit_vertical_distance", last_attack_commit_vertical_distance},
    };
}

}  // namespace kel
