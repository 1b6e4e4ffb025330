/*
 * Draws a live picture of stage geometry, actor rectangles, attack phases and per-tick motion over
 * the running stage, and keeps a short list of recent contact points. configure() links it to a
 * stage, the overlay toggle and the combat event signal; until then on_draw() has no stage and
 * returns at once. From there events add markers, on_frame() ages them and asks for a redraw, and
 * on_draw() checks its inputs once before handing over to the private drawing methods, which rely
 * on that check. Geometry is given in world coordinates and shifted to the overlay's own position
 * by Pen at the last moment.
 */
#include "stages/collision_diagnostics.h"

#include <cmath>
#include <numbers>

#include "actors/enemies/enemy_actor.h"
#include "actors/player/player_controller.h"
#include "content/stage_definition.h"
#include "content/traversal_obstacle_definition.h"
#include "core/combat_event.h"
#include "core/dev_settings.h"
#include "core/stage_bus.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/core/tick_time.h"
#include "engine/render/canvas.h"
#include "stages/stage_director.h"
#include "stages/stage_loader.h"

namespace kel {

namespace {

// Screen pixels drawn per pixel of displacement, because one tick's motion is too short to see: a
// move of 3 px becomes a line of 36 px.
constexpr float MOTION_SCALE = 12.0f;

Color with_alpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// Draws world geometry on the overlay's canvas (the overlay may stand anywhere under StageRoot).
struct Pen {
    Canvas& canvas;
    // The overlay's global position. Only this offset is taken out, so the overlay must stand
    // unrotated and unscaled for the drawing to line up with the world.
    Vector2 origin;

    Vector2 at(Vector2 world) const { return world - origin; }

    // Takes world points and converts them itself; passing a point that already went through at()
    // would subtract the origin twice.
    void line(Vector2 a, Vector2 b, Color c, float width) const { canvas.draw_line(at(a), at(b), c, width); }

    // The outline (width 2) and both diagonals (width 1).
    void body_box(Rect2 r, Color c) const {
        canvas.draw_rect(Rect2(at(r.position), r.size), c, false, 2.0f);
        line(r.position, r.end(), c, 1.0f);
        line({r.end().x, r.position.y}, {r.position.x, r.end().y}, c, 1.0f);
    }

    // Dashes of `dash` px from a toward b, each followed by `gap`; the last is cut at b.
    void dashed(Vector2 a, Vector2 b, float dash, float gap, float width, Color c) const {
        const Vector2 d = b - a;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        // Guards the division below: a side of zero length has no direction.
        if (length <= 0.001f) return;
        const Vector2 dir = d * (1.0f / length);
        // With length 25, dash 6 and gap 4 the dashes run 0 to 6, 10 to 16 and 20 to 25, the last
        // one cut from 26.
        for (float t = 0.0f; t < length; t += dash + gap) line(a + dir * t, a + dir * std::min(t + dash, length), c, width);
    }

    // Top left to right, right side down, bottom right to left, left side up: dash 6, gap 4, width 2.
    void dashed_rect(Rect2 r, Color c) const {
        // Each side is a separate dashed() call and starts with a full dash at its own corner, so
        // the corners stay visible whatever the size.
        const Vector2 tl = r.position, tr{r.end().x, r.position.y}, br = r.end(), bl{r.position.x, r.end().y};
        dashed(tl, tr, 6, 4, 2, c);
        dashed(tr, br, 6, 4, 2, c);
        dashed(br, bl, 6, 4, 2, c);
        dashed(bl, tl, 6, 4, 2, c);
    }

    // Long dashes of 12 and short ones of 3, alternately, each followed by a gap of 5; width 2.
    void dash_dot_vertical(float x, float top, float bottom, Color c) const {
        bool long_dash = true;
        // The loop header only flips the dash kind; y moves on in the body. From 0 to 40 this
        // gives 0 to 12, 17 to 20 and 25 to 37, then y is 42 and the loop ends.
        for (float y = top; y < bottom; long_dash = !long_dash) {
            const float end = std::min(y + (long_dash ? 12.0f : 3.0f), bottom);
            line({x, y}, {x, end}, c, 2.0f);
            y = end + 5.0f;
        }
    }

    // The phase picks the style: dashed for startup and recovery, double outline with hatching for
    // the rest. Any other text, an empty one included, is therefore drawn as an active attack.
    void attack_rect(Rect2 r, const std::string& phase) const {
        if (phase == "startup") return dashed_rect(r, CollisionDiagnostics::ATTACK_STARTUP);
        if (phase == "recovery") return dashed_rect(r, CollisionDiagnostics::ATTACK_RECOVERY);
        const Color c = CollisionDiagnostics::ATTACK_ACTIVE;
        canvas.draw_rect(Rect2(at(r.position), r.size), c, false, 3.0f);
        canvas.draw_rect(Rect2(at(r.position + Vector2(3, 3)), r.size - Vector2(6, 6)), c, false, 1.0f);
        // Hatching, spilling past both sides.
        const float h = r.size.y, top = r.position.y, bottom = r.end().y;
        // Each stroke rises by h over a run of h, so it slants at 45 degrees, and starting h to
        // the left lets the first one reach the top left corner. For x 100 to 140 and height 30
        // the strokes start at 70, 79 and so on up to 133.
        for (float x = r.position.x - h; x < r.end().x; x += 9.0f) line({x, bottom}, {x + h, top}, c, 1.0f);
    }

    // Concentric arcs and three rays around a point 52 px above the root, opening 0.75 radians
    // (about 43 degrees) to each side of the facing direction.
    void tell_fan(Vector2 root, bool facing_right) const {
        const Vector2 centre = root + Vector2(0, -52);
        const float mid = facing_right ? 0.0f : float(std::numbers::pi);
        for (float radius : {26.0f, 36.0f, 46.0f})
            canvas.draw_arc(at(centre), radius, mid - 0.75f, mid + 0.75f, 12, CollisionDiagnostics::TELL_FAN, 2.0f);
        // Mirrors only the cosine. The ray angles are symmetric about zero, so the fan looks the
        // same facing left, and no angle has to be turned by pi here.
        const float d = facing_right ? 1.0f : -1.0f;
        for (float a : {-0.5f, 0.0f, 0.5f})
            line(centre, centre + Vector2(std::cos(a) * d, std::sin(a)) * 50.0f, CollisionDiagnostics::TELL_FAN, 1.0f);
    }

    void root_marker(Vector2 root, Color c) const {
        // A triangle with its tip 7 px above the root and its base 4 px below. The points are
        // converted here because they go straight to the canvas and not through line().
        const std::vector<Vector2> tri{at(root + Vector2(0, -7)), at(root + Vector2(-6, 4)), at(root + Vector2(6, 4))};
        canvas.draw_polygon(tri, with_alpha(c, 0.7f));
        canvas.draw_polyline(tri, c, 1.0f, true);
    }

    void rings(Vector2 centre, float radius, Color c) const {
        canvas.draw_circle_outline(at(centre), radius, 32, c, 2.0f);
        canvas.draw_circle_outline(at(centre), radius - 5.0f, 32, c, 1.0f);
    }
};

// A missing key reads as a default vector, so telemetry without that entry needs no special case
// in the callers.
Vector2 motion_at(const Dict& d, std::string_view key) {
    const Value* v = d.find(key);
    return v ? v->as_vector2() : Vector2();
}

// Entries that are not text are skipped, and a missing key or a value that is not a list gives an
// empty result, which sources_text() writes as "none".
std::vector<std::string> names_at(const Dict& d, std::string_view key) {
    std::vector<std::string> out;
    const Value* v = d.find(key);
    if (v && v->is_list())
        for (const Value& e : v->as_list())
            if (e.is_text()) out.push_back(e.as_text());
    return out;
}

}  // namespace

CollisionDiagnostics::CollisionDiagnostics(std::string name) : Node2D(std::move(name)) {}

CollisionDiagnostics::~CollisionDiagnostics() = default;

// The static cast holds because configure() is the only writer of _stage and stores a StageLoader
// there.
StageLoader* CollisionDiagnostics::stage() const { return static_cast<StageLoader*>(_stage.get()); }

// As with stage(), the cast is sound because configure() stores the pointer only after a
// dynamic_cast to this type.
StageDirector* CollisionDiagnostics::director() const { return static_cast<StageDirector*>(_director.get()); }

// Must run with the overlay already in the tree, since the services are looked up through it. It
// also replaces the enemy source, so a custom one has to be set after this call. A null stage is
// accepted and leaves nothing to draw.
void CollisionDiagnostics::configure(StageLoader* new_stage) {
    _stage = new_stage;
    auto* found = new_stage ? dynamic_cast<StageDirector*>(new_stage->child("StageDirector")) : nullptr;
    _director = found;
    _enemies = nullptr;
    if (found)
        _enemies = [this] {
            // Looks the director up through its handle on each call instead of capturing the
            // pointer, and gives an empty list when the handle yields null.
            const StageDirector* d = director();
            return d ? d->live_enemies() : std::vector<EnemyActor*>{};
        };
    set_z_index(DRAW_ORDER);
    SceneTree* t = tree();
    auto* dev = t ? t->service<DevSettings>(DevSettings::SERVICE_NAME) : nullptr;
    // The signal reports later changes only, so the starting state is read here; without the
    // settings service the overlay stays hidden.
    _shown = dev && dev->collision_overlay_enabled;
    set_visible(_shown);
    if (dev) dev->collision_overlay_changed.connect(this, [this](bool enabled) { _on_overlay_changed(enabled); });
    if (auto* bus = t ? t->service<StageBus>(StageBus::SERVICE_NAME) : nullptr)
        bus->combat_event.connect(this, [this](const CombatEvent& e) { _on_combat_event(e); });
    // Stays on while the overlay is hidden, because on_frame() is also what ages the markers.
    set_frame_processing(true);
    request_redraw();
}

void CollisionDiagnostics::_on_overlay_changed(bool enabled) {
    _shown = enabled;
    set_visible(enabled);
    request_redraw();
}

void CollisionDiagnostics::_on_combat_event(const CombatEvent& event) {
    // Accepted hits that name no attack shape leave no marker, nor do events of other types.
    if (event.event_type != CombatEvent::HIT_ACCEPTED || event.attack_shape_id.empty()) return;
    _markers.push_back({event.contact_point, MARKER_SECONDS});
    request_redraw();
}

void CollisionDiagnostics::on_frame(double delta) {
    // Ageing and removal share one pass: the result of count_down() decides whether the marker
    // goes. At 60 frames a second 0.18 s is about 11 frames.
    std::erase_if(_markers, [delta](ContactMarker& m) { return count_down(m.time_left, delta); });
    if (_shown) request_redraw();
}

std::string CollisionDiagnostics::motion_text(Vector2 motion) {
    return strf("(%.3f,%.3f)", double(motion.x), double(motion.y));
}

// The comma depends on the text gathered so far: {"a", "b"} gives "a,b", with no comma in front of
// the first name.
std::string CollisionDiagnostics::sources_text(const std::vector<std::string>& sources) {
    if (sources.empty()) return "none";
    std::string out;
    for (const std::string& s : sources) out += (out.empty() ? "" : ",") + s;
    return out;
}

void CollisionDiagnostics::on_draw(Canvas& canvas) {
    const StageLoader* s = stage();
    // The drawing methods below use the stage, its player and its definition without testing them
    // again, so this line is their precondition.
    if (!_shown || !s || !s->get_player() || !s->definition_res) return;
    const Pen pen{canvas, global_position()};
    const double ground_y = s->definition_res->ground_root_y();
    _draw_ground_and_bounds(canvas, *s, ground_y);
    _draw_hero(canvas);
    // The source may be unset, and calling an empty std::function throws. Null entries and enemies
    // already being freed are passed over.
    if (_enemies)
        for (EnemyActor* enemy : _enemies())
            if (enemy && !enemy->is_freeing()) _draw_enemy(canvas, *enemy);
    // Painted last, so that a hit stays visible on top of the rectangles around it.
    for (const ContactMarker& m : _markers) {
        canvas.draw_circle_outline(pen.at(m.point), 6.0f, 24, MARKER_RING, 2.0f);
        pen.line(m.point - Vector2(8, 0), m.point + Vector2(8, 0), WHITE, 1.0f);
        pen.line(m.point - Vector2(0, 8), m.point + Vector2(0, 8), WHITE, 1.0f);
    }
}

void CollisionDiagnostics::_draw_ground_and_bounds(Canvas& canvas, const StageLoader& s, double ground_y) const {
    const Pen pen{canvas, global_position()};
    const float y = float(ground_y);
    pen.dashed({float(s.stage_min_x), y}, {float(s.stage_max_x), y}, 10, 5, 2, GROUND);
    const PlayerController* hero = s.get_player();
    const Vector2 root = hero->global_position();
    pen.root_marker(root, WHITE);
    // NaN stands for "no runtime bound". Each side falls back by itself: with a runtime minimum of
    // 400 and a NaN maximum, the lines stand at 400 and at the definition's maximum.
    const double min_x = std::isnan(hero->get_runtime_min_x()) ? s.definition_res->player_min_x() : hero->get_runtime_min_x();
    const double max_x = std::isnan(hero->get_runtime_max_x()) ? s.definition_res->player_max_x() : hero->get_runtime_max_x();
    for (double x : {min_x, max_x}) pen.dash_dot_vertical(float(x), y - 180.0f, y + 8.0f, ROOT_BOUNDS);
    for (const auto& o : s.get_traversal_obstacles())
        if (o) pen.body_box(o->collision_rect(), OBSTACLE);
    if (s.are_arena_planes_active()) {
        // The vector is a pair of x positions, not a point: its y member is the second plane's x.
        const Vector2 planes = s.get_arena_planes_x();
        for (float x : {planes.x, planes.y}) pen.dash_dot_vertical(x, y - 220.0f, y + 12.0f, ARENA_PLANES);
    }
    // Same height and dash pattern as the arena planes, so where a lock edge and a plane share an
    // x, the lock colour covers the plane's.
    if (s.is_camera_lock_active())
        for (double x : {s.get_camera_lock_min_x(), s.get_camera_lock_max_x()})
            pen.dash_dot_vertical(float(x), y - 220.0f, y + 12.0f, CAMERA_LOCK);
}

void CollisionDiagnostics::_draw_hero(Canvas& canvas) const {
    const Pen pen{canvas, global_position()};
    const PlayerController* hero = stage()->get_player();
    const Vector2 root = hero->global_position();
    pen.body_box(hero->get_body_rect(), HERO_BODY);
    pen.dashed_rect(hero->get_hurt_rect(), HERO_HURT);
    const std::string& state = hero->get_state_name();
    // Only these two states have an attack rectangle drawn; the phase then decides its style.
    if (state == PlayerController::STATE_JAB || state == PlayerController::STATE_TACKLE)
        pen.attack_rect(hero->get_active_attack_rect(), hero->get_attack_phase());
    // Either timer alone is enough to show the rings.
    if (hero->invulnerability_remaining > 0.0 || hero->damage_cooldown_remaining > 0.0)
        pen.rings(root + Vector2(0, -48), 34.0f, INVULNERABILITY);
    pen.root_marker(root, HERO_ROOT);
    _draw_motion_trace(canvas, root, hero->get_movement_telemetry());
}

void CollisionDiagnostics::_draw_enemy(Canvas& canvas, const EnemyActor& enemy) const {
    const Pen pen{canvas, global_position()};
    const Vector2 root = enemy.global_position();
    pen.body_box(enemy.get_body_rect(), ENEMY_BODY);
    pen.dashed_rect(enemy.get_hurt_rect(), ENEMY_HURT);
    // A tell shows its direction and no rectangle; the rectangle appears from the active state on.
    // The phase names are passed as literals because the enemy's state already settles them.
    if (enemy.state == EnemyActor::STATE_TELL)
        pen.tell_fan(root, enemy.facing_right);
    else if (enemy.state == EnemyActor::STATE_ATTACK_ACTIVE)
        pen.attack_rect(enemy.get_attack_rect(), "active");
    else if (enemy.state == EnemyActor::STATE_RECOVERY)
        pen.attack_rect(enemy.get_attack_rect(), "recovery");
    pen.root_marker(root, ENEMY_ROOT);
    _draw_motion_trace(canvas, root, enemy.get_movement_telemetry());
}

void CollisionDiagnostics::_draw_motion_trace(Canvas& canvas, Vector2 root, const Dict& telemetry) const {
    const Pen pen{canvas, global_position()};
    const Vector2 requested = motion_at(telemetry, "requested_displacement");
    const Vector2 applied = motion_at(telemetry, "applied_displacement");
    pen.line(root, root + requested * MOTION_SCALE, REQUESTED_TOTAL, 1.5f);
    // Shifted down 4 px so that the applied line does not hide the requested one when both are
    // equal.
    const Vector2 applied_from = root + Vector2(0, 4);
    pen.line(applied_from, applied_from + applied * MOTION_SCALE, APPLIED_TOTAL, 1.5f);
    const Value* events = telemetry.find("motion_events");
    size_t event_count = 0;
    if (events && events->is_list()) {
        for (const Value& e : events->as_list()) {
            const Dict empty;
            // An entry that is not a dict is read as an empty one: it adds no visible motion but
            // still takes its row and counts as an event.
            const Dict& ev = e.is_dict() ? e.as_dict() : empty;
            const Vector2 from = root + Vector2(0, 8.0f + 3.0f * float(event_count));
            pen.line(from, from + motion_at(ev, "requested_displacement") * MOTION_SCALE, REQUESTED_EVENT, 1.0f);
            const Vector2 lower = from + Vector2(0, 1);
            pen.line(lower, lower + motion_at(ev, "applied_displacement") * MOTION_SCALE, APPLIED_EVENT, 1.0f);
            ++event_count;
        }
    }
    const std::vector<std::string> request_sources = names_at(telemetry, "request_sources");
    const std::vector<std::string> correction_sources = names_at(telemetry, "correction_sources");
    // Without events or named sources the three text lines are left out, which keeps idle actors
    // free of labels; the total lines above are already drawn by then.
    if (event_count == 0 && request_sources.empty() && correction_sources.empty()) return;
    canvas.draw_text(pen.at(root + Vector2(8, -132)),
                     "REQUESTED " + motion_text(requested) + " [" + sources_text(request_sources) + "]", TEXT_SIZE,
                     REQUESTED_TEXT);
    canvas.draw_text(pen.at(root + Vector2(8, -120)), "APPLIED " + motion_text(applied), TEXT_SIZE, APPLIED_TEXT);
    // The correction is what was applied beyond the request: asked (3,0) and given (1,0), it reads
    // (-2.000,0.000).
    canvas.draw_text(pen.at(root + Vector2(8, -108)),
                     "CORRECTION " + motion_text(applied - requested) + " [" + sources_text(correction_sources) + "]",
                     TEXT_SIZE, WHITE);
}

}  // namespace kel
