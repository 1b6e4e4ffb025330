// The developer collision overlay on the packaged stage 01: what it draws, read back from the
// renderer's draw recorder and mapped to world coordinates through the stage camera.
#include <cmath>

#include <gtest/gtest.h>

#include "actors/enemies/enemy_actor.h"
#include "content/combat_definition.h"
#include "content/enemy_definition.h"
#include "core/combat_event.h"
#include "engine/render/renderer.h"
#include "content/encounter_definition.h"
#include "stage_world.h"
#include "stages/collision_diagnostics.h"
#include "stages/stage_director.h"
#include "ui/ui_world.h"

namespace kel::test {
namespace {

using CD = CollisionDiagnostics;

// Fixture for the overlay tests: each test changes the world, calls frame(), then reads back what
// the overlay drew. The readers below see the last recorded frame only, so a change to an actor, a
// setting or the loader shows up in them only after another frame().
class OverlayTest : public ::testing::Test {
protected:
    // The catalog is loaded once and shared by the whole suite, while SetUp builds a new
    // StageWorld for each test, so toggles, markers and actors never carry over from one test to
    // the next.
    static void SetUpTestSuite() { catalog = packaged_catalog(); }
    static inline std::shared_ptr<const StageCatalog> catalog;

    void SetUp() override {
        w = std::make_unique<StageWorld>(StageSetup{catalog});
        // A static_cast checks nothing at run time: the assertion below catches a null pointer,
        // not an object of another type.
        overlay = static_cast<CD*>(w->loader->collision_diagnostics);
        ASSERT_NE(overlay, nullptr);
    }

    // One tick by default. Tests pass 0.0 to redraw state they have set by hand without letting
    // time pass.
    void frame(double delta = SceneTree::TICK_SECONDS) { w->tree.step_frame(delta); }
    void show(bool on) { w->dev->set_collision_overlay(on); }

    // The overlay's commands of the last frame, in world coordinates.
    std::vector<DrawCommand> drawn() const {
        Renderer& r = w->tree.ext<Renderer>();
        const Vector2i screen = r.logical_size();
        // Recorded points are in screen space, so the inverse of the camera's view transform
        // brings them back to the world. It is taken from the camera as it stands now, so read a
        // frame before anything moves the camera.
        const Transform2D to_world = w->loader->camera->view_transform(Vector2(float(screen.x), float(screen.y))).affine_inverse();
        std::vector<DrawCommand> out;
        for (const DrawRecord* rec : r.recorder().of_name("CollisionDiagnostics")) {
            DrawCommand c = rec->command;
            for (Vector2& p : c.points) p = to_world.xform(p);
            // Only the rectangle's corner is mapped. Its size, like line widths and font sizes,
            // stays as recorded, which is why the tests can compare widths exactly.
            c.rect.position = to_world.xform(c.rect.position);
            out.push_back(std::move(c));
        }
        return out;
    }

    // The trip from world to screen and back leaves float rounding, so points are compared per
    // axis to within 0.01 px.
    static bool near(Vector2 a, Vector2 b) { return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f; }

    // Lines of this colour and width, as (from, to) pairs.
    std::vector<std::pair<Vector2, Vector2>> lines(Color c, float width) const {
        // Keeps the order of drawing, which tests rely on when they index the result: ground[0] is
        // the first dash drawn, ground[1] the next. Colour and width must match exactly.
        std::vector<std::pair<Vector2, Vector2>> out;
        for (const DrawCommand& d : drawn())
            if (d.kind == DrawKind::LINE && d.color == c && d.width == width) out.emplace_back(d.points[0], d.points[1]);
        return out;
    }
    // The x of every vertical line of this colour, with the span it covers.
    struct Vertical {
        float x, top, bottom;
    };
    // Joins the dashes that share an x into one span. Dashes 484..496 and 501..504 at x 1360, for
    // example, become {1360, 484, 504}. The result is in order of first appearance, so gaps in a
    // pattern are not visible here; use lines() to check those.
    std::vector<Vertical> verticals(Color c) const {
        std::vector<Vertical> out;
        for (auto [a, b] : lines(c, 2.0f)) {
            // Skips anything not strictly vertical, so other lines of the same colour do not
            // disturb the spans.
            if (a.x != b.x) continue;
            const float x = a.x;  // a named copy: clang 14 lambdas cannot capture structured bindings
            auto it = std::find_if(out.begin(), out.end(), [&](const Vertical& v) { return v.x == x; });
            // The first dash opens the span with its start as the top and its end as the bottom,
            // which holds as long as dashes are drawn downwards.
            if (it == out.end()) out.push_back({a.x, a.y, b.y});
            else it->top = std::min(it->top, a.y), it->bottom = std::max(it->bottom, b.y);
        }
        return out;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const DrawCommand& d : drawn())
            if (d.kind == DrawKind::TEXT) out.push_back(d.text);
        return out;
    }

    EnemyActor* spawn_enemy(float x) {
        // The content types are registered before the load so that the resource's type is known to
        // the loader.
        register_content_types();
        auto def = ResourceLoader::load_as<EnemyDefinition>("content/enemies/leech_hound.res.json");
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used
        // in a function that returns a pointer.
        EXPECT_NE(def, nullptr);
        auto e = std::make_unique<EnemyActor>("Hound");
        e->configure(def, w->hero(), {200, 5000});
        e->set_position({x, 704});
        auto* enemy = w->loader->stage_root->add_owned(std::move(e));
        // The lambda keeps a bare pointer to an enemy that the stage root owns, so the enemy must
        // stay in the tree for as long as the test draws frames.
        overlay->set_enemy_source([enemy] { return std::vector<EnemyActor*>{enemy}; });
        return enemy;
    }

    // Puts the event straight on the bus, so a marker can be tested at an exact point without
    // staging a fight.
    void hit(Vector2 at, const std::string& shape_id, CombatEvent::Type type = CombatEvent::HIT_ACCEPTED) {
        CombatEvent e(type);
        e.contact_point = at;
        e.attack_shape_id = shape_id;
        w->bus->combat_event.emit(e);
    }

    std::unique_ptr<StageWorld> w;
    CD* overlay = nullptr;
};

TEST_F(OverlayTest, TheToggleShowsAndHidesInTheSameFrame) {
    EXPECT_EQ(overlay->z_index(), CD::DRAW_ORDER);
    EXPECT_EQ(overlay->parent(), w->loader->stage_root);
    // The overlay starts switched off in a fresh world. Each change below is given exactly one
    // frame to take effect.
    frame();
    EXPECT_TRUE(drawn().empty());
    show(true);
    frame();
    EXPECT_FALSE(drawn().empty());
    show(false);
    frame();
    EXPECT_TRUE(drawn().empty());
}

// Two conditions make a marker: the event is an accepted hit and it carries a shape id. The table
// breaks one at a time, and the contact id shows that the id need not be an attack's.
TEST_F(OverlayTest, HitsMarkForTheirTimeAndAgeWhileHidden) {
    struct Case {
        const char* what;
        CombatEvent::Type type;
        const char* shape_id;
        bool marks;
    };
    for (const Case& c : {Case{"hero attack", CombatEvent::HIT_ACCEPTED, "player_jab_shape", true},
                          Case{"body contact", CombatEvent::HIT_ACCEPTED, "leech_hound_contact", true},
                          Case{"no shape id", CombatEvent::HIT_ACCEPTED, "", false},
                          Case{"not a hit", CombatEvent::DAMAGE_APPLIED, "player_jab_shape", false}}) {
        hit({500, 650}, c.shape_id, c.type);
        // Checked before any frame runs: the marker is added while the event is being emitted, not
        // at the next draw.
        EXPECT_EQ(overlay->contact_markers().size(), c.marks ? 1u : 0u) << c.what;
        // Long enough to outlive any marker, so the next case starts from an empty list.
        frame(0.2);
        EXPECT_TRUE(overlay->contact_markers().empty()) << c.what;
    }
    // Hidden, a marker still ages: switched on 0.1 s later it shows, 0.1 s after that it is gone.
    hit({500, 650}, "player_jab_shape");
    frame(0.1);
    show(true);
    // A zero-length frame draws the marker at the age it reached while hidden, 0.1 s. The 0.08 s
    // frame further down takes it to 0.18 s, so its lifetime lies between those two ages.
    frame(0.0);
    // Counts the pieces of a marker at (500, 650): a closed ring of radius 6, and a cross whose
    // arms reach 8 px each way. A whole marker gives 1 + 2 = 3.
    auto marker_parts = [&] {
        int parts = 0;
        for (const DrawCommand& d : drawn()) {
            if (d.kind == DrawKind::POLYLINE && d.closed && d.color == CD::MARKER_RING && d.width == 2.0f) {
                for (Vector2 p : d.points) EXPECT_NEAR(std::hypot(p.x - 500.0f, p.y - 650.0f), 6.0f, 0.01f);
                ++parts;
            }
        }
        // Other parts of the overlay may use thin white lines too, so an arm counts only when both
        // its ends match.
        for (auto [a, b] : lines(CD::WHITE, 1.0f))
            if ((near(a, {492, 650}) && near(b, {508, 650})) || (near(a, {500, 642}) && near(b, {500, 658}))) ++parts;
        return parts;
    };
    EXPECT_EQ(marker_parts(), 3);  // the ring and both arms of the cross
    frame(0.08);
    EXPECT_EQ(marker_parts(), 0);
}

TEST_F(OverlayTest, BoundsPlanesLockAndTheGroundLine) {
    show(true);
    frame();
    auto bounds = verticals(CD::ROOT_BOUNDS);
    // Exactly two verticals, the left bound first. The arena planes and the camera lock are absent
    // until the loader is given some.
    ASSERT_EQ(bounds.size(), 2u);
    EXPECT_EQ(bounds[0].x, 198.0f);
    EXPECT_EQ(bounds[1].x, 5198.0f);
    // From y - 180 down to y + 8 (the pattern's last dash ends within 8 px of the bottom).
    EXPECT_EQ(bounds[0].top, 704.0f - 180.0f);
    EXPECT_LE(bounds[0].bottom, 704.0f + 8.0f);
    EXPECT_GT(bounds[0].bottom, 704.0f);
    EXPECT_TRUE(verticals(CD::ARENA_PLANES).empty());
    EXPECT_TRUE(verticals(CD::CAMERA_LOCK).empty());

    // The three pairs share no value, so a pair drawn in another's colour would fail the checks
    // below.
    w->hero()->set_runtime_bounds(600, 900);
    w->loader->set_arena_planes(1360, 2160);
    w->loader->set_camera_lock(1300, 2200);
    frame();
    bounds = verticals(CD::ROOT_BOUNDS);
    ASSERT_EQ(bounds.size(), 2u);
    EXPECT_EQ(bounds[0].x, 600.0f);
    EXPECT_EQ(bounds[1].x, 900.0f);
    // Planes and lock share one height, from 220 px above the ground line to 12 px below it, which
    // is taller than the 180 and 8 of the root bounds. The bottom is a range because a dash
    // pattern may end in a gap.
    for (auto [colour, a, b] : {std::tuple{CD::ARENA_PLANES, 1360.0f, 2160.0f}, std::tuple{CD::CAMERA_LOCK, 1300.0f, 2200.0f}}) {
        const auto v = verticals(colour);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_EQ(v[0].x, a);
        EXPECT_EQ(v[1].x, b);
        EXPECT_EQ(v[0].top, 704.0f - 220.0f);
        EXPECT_LE(v[0].bottom, 704.0f + 12.0f);
        EXPECT_GT(v[0].bottom, 704.0f + 4.0f);
    }
    // Dash-dot: a long dash of 12, a gap of 5, a short one of 3.
    const auto plane_lines = lines(CD::ARENA_PLANES, 2.0f);
    ASSERT_GE(plane_lines.size(), 2u);
    EXPECT_EQ(plane_lines[0].second.y - plane_lines[0].first.y, 12.0f);
    EXPECT_EQ(plane_lines[1].first.y - plane_lines[0].second.y, 5.0f);
    EXPECT_EQ(plane_lines[1].second.y - plane_lines[1].first.y, 3.0f);

    // The ground: dashes of 10 with gaps of 5 from stage_min_x to stage_max_x.
    const auto ground = lines(CD::GROUND, 2.0f);
    // A dash starts every 15 px (10 drawn, 5 clear), so more than 300 of them cover over 4500 px.
    ASSERT_GT(ground.size(), 300u);
    EXPECT_TRUE(near(ground[0].first, {float(w->loader->stage_min_x), 704}));
    EXPECT_TRUE(near(ground[0].second, {float(w->loader->stage_min_x) + 10, 704}));
    EXPECT_TRUE(near(ground[1].first, {float(w->loader->stage_min_x) + 15, 704}));
    EXPECT_LE(ground.back().second.x, float(w->loader->stage_max_x));
    // 15 px is one full period. A last dash that does not fit whole may be left out, but no more
    // than that.
    EXPECT_GT(ground.back().second.x, float(w->loader->stage_max_x) - 15.0f);
}

TEST_F(OverlayTest, AttackRectanglesByStateAndTheTellFan) {
    show(true);
    auto* enemy = spawn_enemy(900);
    // Counts matching outlines from every actor, the enemy included. That is why the enemy goes
    // back to the move state, which draws none, before the hero's attacks are checked.
    auto outlines = [&](Color c, float width) {
        int n = 0;
        for (const DrawCommand& d : drawn()) n += d.kind == DrawKind::RECT_OUTLINE && d.color == c && d.width == width;
        return n;
    };
    // The active phase is one solid outline 3 px wide; recovery is made of dashes 2 px wide, so it
    // is looked for among the lines instead.
    struct Case {
        const char* state;
        int active_outlines, fan_arcs;
        bool recovery_dashes;
    };
    // The tell comes last: the fan checks below read it.
    for (const Case& c : {Case{EnemyActor::STATE_QUEUED, 0, 0, false}, Case{EnemyActor::STATE_MOVE, 0, 0, false},
                          Case{EnemyActor::STATE_ATTACK_ACTIVE, 1, 0, false},
                          Case{EnemyActor::STATE_RECOVERY, 0, 0, true}, Case{EnemyActor::STATE_TELL, 0, 3, false}}) {
        // The state is written directly, and the zero-length frame draws it as set.
        enemy->state = c.state;
        frame(0.0);
        EXPECT_EQ(outlines(CD::ATTACK_ACTIVE, 3.0f), c.active_outlines) << c.state;
        EXPECT_EQ(!lines(CD::ATTACK_RECOVERY, 2.0f).empty(), c.recovery_dashes) << c.state;
        int arcs = 0;
        for (const DrawCommand& d : drawn())
            if (d.kind == DrawKind::POLYLINE && d.color == CD::TELL_FAN && d.points.size() == 12) ++arcs;
        EXPECT_EQ(arcs, c.fan_arcs) << c.state;
    }
    // The fan opens to the side the enemy faces, from 52 px above its root.
    for (bool right : {true, false}) {
        enemy->facing_right = right;
        frame(0.0);
        // The fan's centre, from which both the arcs and the rays are measured.
        const Vector2 centre = enemy->global_position() + Vector2(0, -52);
        std::vector<float> radii;
        for (const DrawCommand& d : drawn()) {
            if (d.kind != DrawKind::POLYLINE || d.color != CD::TELL_FAN) continue;
            const Vector2 first = d.points.front() - centre;
            radii.push_back(std::round(std::hypot(first.x, first.y)));
            // Facing right, a vertex may lie level with the centre; facing left, each must be at
            // least 0.01 px to its left. So the whole arc lies on one side.
            for (Vector2 p : d.points) EXPECT_EQ(p.x > centre.x - 0.01f, right) << "facing right " << right;
        }
        // Arcs come innermost first, 10 px apart. The rays are 50 px long and so reach past the
        // outer arc at 46.
        EXPECT_EQ(radii, (std::vector<float>{26, 36, 46}));
        const auto rays = lines(CD::TELL_FAN, 1.0f);
        ASSERT_EQ(rays.size(), 3u);
        for (auto [a, b] : rays) {
            EXPECT_TRUE(near(a, centre));
            EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), 50.0f, 0.01f);
            EXPECT_EQ(b.x > a.x, right);
        }
    }
    // The hero: a jab draws its attack rectangle, the duck jab none.
    enemy->state = EnemyActor::STATE_MOVE;
    // The hero's jab, duck jab and tackle below run on the packaged combat data, so their phases
    // and rectangles come from it.
    w->hero()->combat_definition =
        ResourceLoader::load_as<CombatDefinition>("content/combat/kelvaro_combat_definition.res.json");
    ASSERT_NE(w->hero()->combat_definition, nullptr);
    for (int i = 0; i < 30; ++i) frame();  // the hero lands from its entry
    w->hold("attack");
    int with_rect = 0;
    for (int i = 0; i < 20; ++i) {
        frame();
        // Frames before the jab starts and after it ends are left out, so the count covers jab
        // frames alone.
        if (w->hero()->get_state_name() != PlayerController::STATE_JAB) continue;
        const std::string phase = w->hero()->get_attack_phase();
        const bool dashed = phase == "startup" || phase == "recovery";
        // Adds one when the frame shows the drawing of its own phase: dashes in the startup or
        // recovery colour, or exactly one solid outline for the remaining phases.
        with_rect += dashed ? !lines(phase == "startup" ? CD::ATTACK_STARTUP : CD::ATTACK_RECOVERY, 2.0f).empty()
                            : outlines(CD::ATTACK_ACTIVE, 3.0f) == 1;
    }
    w->let_go("attack");
    EXPECT_GT(with_rect, 3);
    for (int i = 0; i < 60; ++i) frame();
    // Both actions are held before the next frame, so the attack is chosen while the hero ducks.
    w->hold("duck");
    w->hold("attack");
    int duck_jab_frames = 0;
    for (int i = 0; i < 20; ++i) {
        frame();
        if (w->hero()->get_state_name() != PlayerController::STATE_DUCK_JAB) continue;
        ++duck_jab_frames;
        EXPECT_EQ(outlines(CD::ATTACK_ACTIVE, 3.0f), 0);
        EXPECT_TRUE(lines(CD::ATTACK_STARTUP, 2.0f).empty());
    }
    // Without this the loop could pass by never reaching the duck jab, since its checks run only
    // in that state.
    EXPECT_GT(duck_jab_frames, 0);
    // A tackle (an attack on the run) draws its rectangle too.
    w->let_go("attack");
    w->let_go("duck");
    // A second for the duck jab to finish and the hero to stand up; the 20 frames of running after
    // it make the next attack a tackle.
    for (int i = 0; i < 60; ++i) frame();
    w->hold("move_right");
    for (int i = 0; i < 20; ++i) frame();
    w->hold("attack");
    int tackle_frames = 0, tackle_rects = 0;
    for (int i = 0; i < 20; ++i) {
        frame();
        if (w->hero()->get_state_name() != PlayerController::STATE_TACKLE) continue;
        ++tackle_frames;
        tackle_rects += outlines(CD::ATTACK_ACTIVE, 3.0f) == 1 || !lines(CD::ATTACK_STARTUP, 2.0f).empty() ||
                        !lines(CD::ATTACK_RECOVERY, 2.0f).empty();
    }
    w->let_go("attack");
    w->let_go("move_right");
    EXPECT_GT(tackle_frames, 0);
    // Stricter than the jab's check: each tackle frame seen must have a rectangle, whatever its
    // phase.
    EXPECT_EQ(tackle_rects, tackle_frames);
}

TEST_F(OverlayTest, MotionTextsOnlyForAnActorWithEventsOrSources) {
    show(true);
    auto* enemy = spawn_enemy(900);
    enemy->set_frame_processing(false);
    enemy->set_tick_processing(false);  // its telemetry stays as set here
    // Requested 4 and applied 2 give a correction of 2 - 4 = -2, the third text below. An empty
    // source list is printed as [none].
    enemy->last_requested_displacement = {4, 0};
    enemy->last_applied_displacement = {2, 0};
    enemy->last_request_sources = {"a", "b"};
    enemy->last_correction_sources = {};
    enemy->last_motion_events.clear();
    frame(0.0);
    const Vector2 root = enemy->global_position();
    std::vector<std::pair<std::string, Vector2>> enemy_texts;
    for (const DrawCommand& d : drawn())
        if (d.kind == DrawKind::TEXT && d.points[0].x > root.x && d.points[0].x < root.x + 9) {
            // Texts start 8 px right of their actor's root, so the 9 px window keeps this enemy's
            // and leaves out the hero's.
            enemy_texts.emplace_back(d.text, d.points[0]);
            EXPECT_EQ(d.font_size, 9);
        }
    ASSERT_EQ(enemy_texts.size(), 3u);
    EXPECT_EQ(enemy_texts[0].first, "REQUESTED (4.000,0.000) [a,b]");
    EXPECT_EQ(enemy_texts[1].first, "APPLIED (2.000,0.000)");
    EXPECT_EQ(enemy_texts[2].first, "CORRECTION (-2.000,0.000) [none]");
    // Three rows 12 px apart, the first 132 px above the root.
    EXPECT_TRUE(near(enemy_texts[0].second, root + Vector2(8, -132)));
    EXPECT_TRUE(near(enemy_texts[1].second, root + Vector2(8, -120)));
    EXPECT_TRUE(near(enemy_texts[2].second, root + Vector2(8, -108)));
    // Totals: requested from the root, applied from 4 px lower, both × 12.
    const auto requested = lines(CD::REQUESTED_TOTAL, 1.5f);
    // A displacement of 4 px is drawn 48 px long and one of 2 px 24 px long. The search goes by
    // end points because the hero's total lines have the same colour and width.
    EXPECT_TRUE(std::any_of(requested.begin(), requested.end(),
                            [&](auto l) { return near(l.first, root) && near(l.second, root + Vector2(48, 0)); }));
    const auto applied = lines(CD::APPLIED_TOTAL, 1.5f);
    EXPECT_TRUE(std::any_of(applied.begin(), applied.end(), [&](auto l) {
        return near(l.first, root + Vector2(0, 4)) && near(l.second, root + Vector2(24, 4));
    }));

    // Each motion event i: its requested motion × 12 from 8 + 3 i px below the root, its applied
    // motion from one pixel lower.
    EnemyMotionEvent first, second;
    // Event 0 sits at 8 and 9 px below the root and reaches 12 and 6 px to the right. Event 1 sits
    // at 11 and 12 px and reaches 12 and 24 px to the left, so sign and row are both covered.
    first.requested = {1, 0};
    first.applied = {0.5f, 0};
    second.requested = {-1, 0};
    second.applied = {-2, 0};
    enemy->last_motion_events = {first, second};
    frame(0.0);
    auto drawn_between = [&](Color c, Vector2 a, Vector2 b) {
        const auto all = lines(c, 1.0f);
        return std::any_of(all.begin(), all.end(), [&](auto l) { return near(l.first, a) && near(l.second, b); });
    };
    EXPECT_TRUE(drawn_between(CD::REQUESTED_EVENT, root + Vector2(0, 8), root + Vector2(12, 8)));
    EXPECT_TRUE(drawn_between(CD::APPLIED_EVENT, root + Vector2(0, 9), root + Vector2(6, 9)));
    EXPECT_TRUE(drawn_between(CD::REQUESTED_EVENT, root + Vector2(0, 11), root + Vector2(-12, 11)));
    EXPECT_TRUE(drawn_between(CD::APPLIED_EVENT, root + Vector2(0, 12), root + Vector2(-24, 12)));
    enemy->last_motion_events.clear();

    // With no events and no sources left the texts go, although the displacements are still not
    // zero. The total lines stay, one for each actor.
    enemy->last_request_sources.clear();
    frame(0.0);
    int near_enemy = 0;
    for (const DrawCommand& d : drawn())
        near_enemy += d.kind == DrawKind::TEXT && d.points[0].x > root.x && d.points[0].x < root.x + 9;
    EXPECT_EQ(near_enemy, 0);
    EXPECT_EQ(lines(CD::REQUESTED_TOTAL, 1.5f).size(), 2u);  // the hero's and the enemy's total lines
}

TEST_F(OverlayTest, InvulnerabilityRingsAndTheRootMarkers) {
    show(true);
    for (int i = 0; i < 30; ++i) frame();  // the hero lands from its entry
    auto rings = [&] {
        std::vector<std::pair<float, float>> out;  // (radius, width)
        // The rings are centred 48 px above the hero's root.
        const Vector2 centre = w->hero()->global_position() + Vector2(0, -48);
        for (const DrawCommand& d : drawn())
            if (d.kind == DrawKind::POLYLINE && d.color == CD::INVULNERABILITY) {
                EXPECT_EQ(d.points.size(), 32u);
                out.emplace_back(std::round(std::hypot(d.points[0].x - centre.x, d.points[0].y - centre.y)), d.width);
            }
        return out;
    };
    EXPECT_TRUE(rings().empty());
    // Either timer alone must bring up both rings, so each is set in turn and put back to zero
    // before the next.
    for (double* timer : {&w->hero()->invulnerability_remaining, &w->hero()->damage_cooldown_remaining}) {
        *timer = 0.5;
        // No time passes, so the timer is still at 0.5 when the rings are drawn.
        frame(0.0);
        EXPECT_EQ(rings(), (std::vector<std::pair<float, float>>{{34.0f, 2.0f}, {29.0f, 1.0f}}));
        *timer = 0.0;
    }
    // The hero's root marker over a white one: filled at alpha 0.7, outlined in the full colour.
    const Vector2 root = w->hero()->global_position();
    // Collected in drawing order: white comes first and so lies beneath the hero's own colour. The
    // marker is a triangle with its tip 7 px above the root and its base 4 px below.
    std::vector<Color> fills;
    for (const DrawCommand& d : drawn())
        if (d.kind == DrawKind::POLYGON && near(d.points[0], root + Vector2(0, -7))) {
            EXPECT_TRUE(near(d.points[1], root + Vector2(-6, 4)));
            EXPECT_TRUE(near(d.points[2], root + Vector2(6, 4)));
            fills.push_back(d.color);
        }
    EXPECT_EQ(fills, (std::vector<Color>{Color(1, 1, 1, 0.7f), Color(0.2f, 0.8f, 1.0f, 0.7f)}));
}

TEST_F(OverlayTest, WithoutEnemiesEverythingElseIsDrawn) {
    show(true);
    frame();
    // This test spawns no enemy, so nothing may appear in either enemy colour, while the hero, the
    // ground and the obstacles must still be there.
    int enemy_boxes = 0;
    for (const DrawCommand& d : drawn()) enemy_boxes += d.color == CD::ENEMY_BODY || d.color == CD::ENEMY_ROOT;
    EXPECT_EQ(enemy_boxes, 0);
    EXPECT_FALSE(lines(CD::HERO_BODY, 1.0f).empty());   // the body box's diagonals
    EXPECT_FALSE(lines(CD::GROUND, 2.0f).empty());
    EXPECT_FALSE(lines(CD::OBSTACLE, 1.0f).empty());
}

}  // namespace
}  // namespace kel::test

// On the packaged stage-01 scene, the overlay finds the real director and draws the enemies of its
// active wave.
namespace kel::test {
namespace {

// Gives these tests a suite name of their own on top of the UiWorld fixture.
struct OverlaySceneWorld : UiWorld {};

TEST_F(OverlaySceneWorld, TheDirectorsEnemiesAreDrawn) {
    boot();
    auto* dev = tree->add_service(std::make_unique<DevSettings>());
    open("stages/swamp_walk_01/swamp_walk_01.scene.json");
    auto* stage = dynamic_cast<StageLoader*>(tree->current_scene());
    ASSERT_NE(stage, nullptr);
    auto* overlay = static_cast<CD*>(stage->collision_diagnostics);
    ASSERT_NE(overlay, nullptr);
    auto* director = dynamic_cast<StageDirector*>(stage->child("StageDirector"));
    ASSERT_NE(director, nullptr);
    // No enemy source is set by hand here: the overlay has to have found the director by itself.
    EXPECT_EQ(overlay->director(), director);
    dev->set_collision_overlay(true);
    const int trigger = director->encounters.at(0)->trigger_x;
    // One frame just short of the trigger and one on it, so the hero crosses the line as it would
    // on foot.
    for (int x : {trigger - 1, trigger}) {
        stage->get_player()->set_position({float(x), 704.0f});
        tree->step_frame(SceneTree::TICK_SECONDS);
    }
    // Waits up to 120 ticks, two seconds, and stops at the first frame with a live enemy.
    for (int i = 0; i < 120 && director->live_enemies().empty(); ++i) tree->step_frame(SceneTree::TICK_SECONDS);
    // No frame runs between this count and the read of the recorder, so both describe the same
    // moment.
    const size_t enemies = director->live_enemies().size();
    ASSERT_GT(enemies, 0u);
    size_t enemy_roots = 0;
    // Only kind and colour matter here, so the commands are read as recorded, without mapping them
    // to the world. Each live enemy must have exactly one such root marker.
    for (const DrawRecord* r : tree->ext<Renderer>().recorder().of_name("CollisionDiagnostics"))
        enemy_roots += r->command.kind == DrawKind::POLYGON && r->command.color == Color(1.0f, 0.55f, 0.2f, 0.7f);
    EXPECT_EQ(enemy_roots, enemies);
}

}  // namespace
}  // namespace kel::test
