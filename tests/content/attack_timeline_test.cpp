// Attack timelines: phases, open windows, root motion, authored frames and the validation chains.
#include <gtest/gtest.h>

#include <functional>

#include "content/attack_definition.h"
#include "content/contact_only_attack_definition.h"
#include "content_builders.h"
#include "engine/core/log.h"

namespace kel {
namespace {

using test::make_attack;
using test::violation_of;

// The builder's attack has startup to 0.1, active to 0.22 and a total of 0.42. A boundary time
// belongs to the phase that starts there, so 0.1 is already active and 0.42 is complete. A
// follow-through end equal to the active end makes an empty interval; raising it to 0.3 takes the
// time from 0.22 to 0.3 away from recovery.
TEST(AttackTimeline, PhasesAreHalfOpenIntervals) {
    auto a = make_attack();
    EXPECT_EQ(a->phase_at(0.0), "startup");
    EXPECT_EQ(a->phase_at(0.0999), "startup");
    EXPECT_EQ(a->phase_at(0.1), "active");
    EXPECT_EQ(a->phase_at(0.22), "recovery");  // follow-through end equals the active end: no follow-through
    EXPECT_EQ(a->phase_at(0.4199), "recovery");
    EXPECT_EQ(a->phase_at(0.42), "complete");
    a->follow_through_end_seconds = 0.3;
    EXPECT_EQ(a->phase_at(0.22), "follow_through");
    EXPECT_EQ(a->phase_at(0.3), "recovery");
}

// A contact-only attack keeps its startup and active ends at 0. Those intervals are then empty, so
// time 0 falls through to recovery, or to follow-through once its end is moved past 0.
TEST(AttackTimeline, ContactOnlyPhasesSkipStartupAndActive) {
    auto a = test::make_contact_only_attack();
    EXPECT_EQ(a->phase_at(0.0), "recovery");
    a->follow_through_end_seconds = 0.5;
    EXPECT_EQ(a->phase_at(0.0), "follow_through");
    EXPECT_EQ(a->phase_at(1.0), "complete");
}

// The result is a plain pointer to the window held in active_windows, so it gives no ownership,
// and null stands for no open window. The end time 0.22 is outside the window, in step with
// phase_at, where 0.22 is no longer active.
TEST(AttackTimeline, WindowOpensAtStartAndClosesAtEnd) {
    auto a = make_attack();
    const AttackWindow* w = a->active_windows[0].get();
    EXPECT_EQ(a->active_window_at(0.0999), nullptr);
    EXPECT_EQ(a->active_window_at(0.1), w);
    EXPECT_EQ(a->active_window_at(0.2199), w);
    EXPECT_EQ(a->active_window_at(0.22), nullptr);
}

// Earlier means earlier in the list, not in time. With late listed first it wins at 0.15, although
// strike opened at 0.1 and late at 0.12. At 0.11 late is still closed, so strike is found behind
// it.
TEST(AttackTimeline, EarlierOfOverlappingWindowsWins) {
    auto a = make_attack();
    auto late = test::make_window(0.12, 0.22, "late");
    a->active_windows = {a->active_windows[0], late};
    EXPECT_EQ(a->active_window_at(0.15)->window_id, "strike");
    a->active_windows = {late, test::make_window()};
    EXPECT_EQ(a->active_window_at(0.15)->window_id, "late");
    EXPECT_EQ(a->active_window_at(0.11)->window_id, "strike");
}

// The curve gives the distance covered by a time, not a speed: 0.125 is half of 0.25 and yields 12
// of 24. The second curve starts at 0.05 with 6, and times before that hold 6 instead of running
// up from 0. At 0.1 it is halfway from 6 to 16, so 11.
TEST(AttackTimeline, RootMotionInterpolatesAndHoldsTheEnds) {
    auto a = make_attack();
    a->root_motion_curve = {{0.0f, 0.0f}, {0.25f, 24.0f}};
    EXPECT_NEAR(a->sample_root_distance(0.125), 12.0, 1e-4);
    EXPECT_NEAR(a->sample_root_distance(0.3), 24.0, 1e-6);
    EXPECT_NEAR(a->sample_root_distance(-1.0), 0.0, 1e-6);
    a->root_motion_curve = {{0.05f, 6.0f}, {0.15f, 16.0f}, {0.25f, 16.0f}};
    EXPECT_NEAR(a->sample_root_distance(0.0), 6.0, 1e-6);
    EXPECT_NEAR(a->sample_root_distance(0.1), 11.0, 1e-4);
    EXPECT_NEAR(a->sample_root_distance(0.2), 16.0, 1e-6);
    // An empty curve reads as no movement, unlike empty shape samples, which break a contract. An
    // ordinary attack without a curve is still refused by validate.
    a->root_motion_curve.clear();
    EXPECT_EQ(a->sample_root_distance(0.1), 0.0);
}

TEST(AttackTimeline, FramesWithoutCurveWrapAtTheFrameRate) {
    auto a = make_attack();
    a->animation_start_frame = 1;
    a->animation_fps = 10.0;
    EXPECT_EQ(a->animation_frame_at(0.35, 4), 0);  // (1 + 3) mod 4
    EXPECT_EQ(a->animation_frame_at(0.0, 4), 1);
    EXPECT_EQ(a->animation_frame_at(0.25, 4), 3);
}

// With a curve, the frame is that of the last point reached, with no blending: 0.05 is halfway to
// frame 1 but still shows 0. The microsecond of slack absorbs small rounding errors in the time,
// so 0.0999995 already counts as 0.1.
TEST(AttackTimeline, FrameCurveShowsThePointReachedWithinAMicrosecond) {
    auto a = make_attack();
    a->animation_frame_curve = {{0.0f, 0.0f}, {0.1f, 1.0f}, {0.2f, 2.0f}};
    a->authored_animation_frame_count = 3;
    EXPECT_EQ(a->animation_frame_at(0.05, 3), 0);
    EXPECT_EQ(a->animation_frame_at(0.0999995, 3), 1);
    EXPECT_EQ(a->animation_frame_at(0.099998, 3), 0);  // 2 µs short of the point: not reached
    EXPECT_EQ(a->animation_frame_at(0.3, 3), 2);
    // The first point sits at 0.1 with frame 2, so a fallback to frame 0 before it would be
    // caught.
    a->animation_frame_curve = {{0.1f, 2.0f}, {0.2f, 1.0f}};
    a->authored_animation_frame_count = 3;
    EXPECT_EQ(a->animation_frame_at(0.0, 3), 2);  // before the first point its frame shows
}

// A curve is tied to an animation of a known length. The query therefore needs at least one
// runtime frame, a declared authored count and a match between the two. The curve is first set
// without its count, to reach the second of these sentences.
TEST(AttackTimeline, FrameQueriesRefuseBadRuntimeAnimations) {
    auto a = make_attack();
    EXPECT_EQ(violation_of([&] { a->animation_frame_at(0.0, 0); }),
              "Attack animation requires at least one frame");
    a->animation_frame_curve = {{0.0f, 0.0f}, {0.1f, 1.0f}, {0.2f, 2.0f}};
    EXPECT_EQ(violation_of([&] { a->animation_frame_at(0.0, 3); }),
              "Authored animation frame curve requires authored_animation_frame_count");
    a->authored_animation_frame_count = 3;
    EXPECT_EQ(violation_of([&] { a->animation_frame_at(0.0, 4); }),
              "Runtime attack frame count does not match authored_animation_frame_count");
    EXPECT_TRUE(a->assert_animation_frame_count(3));

    // In lenient mode the same failures return -1 from the query and false from the check, so a
    // caller must test for -1 before using the result as an index.
    ContractModeScope lenient(ContractMode::CONTINUE);
    LogCapture log;
    EXPECT_EQ(a->animation_frame_at(0.0, 4), -1);
    EXPECT_FALSE(a->assert_animation_frame_count(4));
    EXPECT_TRUE(log.has_error("Runtime attack frame count does not match authored_animation_frame_count"));
    EXPECT_EQ(a->animation_frame_at(0.0, 0), -1);
}

// The declared count matches the runtime count, so that check passes, and frame 5 comes to light
// when its point is reached. At 0.05 the curve is still on frame 0 and the answer is valid. No
// lenient scope is opened here, yet the call logs and returns -1.
TEST(AttackTimeline, AuthoredFrameOutsideTheRuntimeAnimationIsReported) {
    auto a = make_attack();
    a->animation_frame_curve = {{0.0f, 0.0f}, {0.1f, 5.0f}};
    a->authored_animation_frame_count = 3;
    LogCapture log;
    EXPECT_EQ(a->animation_frame_at(0.05, 3), 0);
    EXPECT_EQ(a->animation_frame_at(0.15, 3), -1);
    EXPECT_TRUE(log.has_error("Authored attack frame is outside the runtime animation"));
}

// The fallback matters for contact-only attacks, which validate without animation names; an
// ordinary attack must list some.
TEST(AttackTimeline, PreferredAnimationFallsBackToTheAttackId) {
    auto a = make_attack();
    EXPECT_EQ(a->preferred_animation(), "jab");
    a->animation_names.clear();
    EXPECT_EQ(a->preferred_animation(), "player_jab");
}

// The rule is a label printed on failure, spoil damages a freshly built attack, and sentence is
// the full text expected. The chain stops at its first broken rule, so a spoil must not upset an
// earlier rule than the one it is meant for.
struct BrokenAttack {
    const char* rule;
    std::function<void(AttackDefinition&)> spoil;
    const char* sentence;
};

// One minimal break per rule, in the order the rules are tested.
const BrokenAttack BROKEN_ATTACKS[] = {
    {"id", [](AttackDefinition& a) { a.attack_id.clear(); },
     "AttackDefinition '' requires an attack_id and a positive total_seconds"},
    {"total", [](AttackDefinition& a) { a.total_seconds = 0.0; },
     "AttackDefinition 'player_jab' requires an attack_id and a positive total_seconds"},
    {"startup", [](AttackDefinition& a) { a.startup_end_seconds = -0.01; },
     "AttackDefinition 'player_jab' startup and active ends must be ordered inside the attack"},
    {"active_past_total", [](AttackDefinition& a) { a.active_end_seconds = 0.5; },
     "AttackDefinition 'player_jab' startup and active ends must be ordered inside the attack"},
    {"follow_through", [](AttackDefinition& a) { a.follow_through_end_seconds = 0.2; },
     "AttackDefinition 'player_jab' follow-through end must lie between the active end and the total"},
    {"facing_lock", [](AttackDefinition& a) { a.facing_lock_until_seconds = 0.43; },
     "AttackDefinition 'player_jab' facing lock must end between the active end and the total"},
    {"facing_lock_before_active_end", [](AttackDefinition& a) { a.facing_lock_until_seconds = 0.21; },
     "AttackDefinition 'player_jab' facing lock must end between the active end and the total"},
    {"buffer", [](AttackDefinition& a) { a.buffer_open_seconds = 0.1; },
     "AttackDefinition 'player_jab' buffer must open between the active end and the total"},
    {"buffer_past_total", [](AttackDefinition& a) { a.buffer_open_seconds = 0.43; },
     "AttackDefinition 'player_jab' buffer must open between the active end and the total"},
    {"priority", [](AttackDefinition& a) { a.interrupt_priority = 0; },
     "AttackDefinition 'player_jab' needs a positive interrupt_priority and a non-negative hit stop"},
    {"hit_stop", [](AttackDefinition& a) { a.hit_stop_seconds = -0.01; },
     "AttackDefinition 'player_jab' needs a positive interrupt_priority and a non-negative hit stop"},
    {"names", [](AttackDefinition& a) { a.animation_names.clear(); },
     "AttackDefinition 'player_jab' requires animation_names"},
    {"curve_count",
     [](AttackDefinition& a) {
         a.animation_frame_curve = {{0.0f, 0.0f}};
     },
     "Authored animation frame curve requires authored_animation_frame_count"},
    {"curve_times",
     [](AttackDefinition& a) {
         // The second point is later by half a microsecond, which is within the slack of
         // animation_frame_at, so both points would be reached together.
         a.animation_frame_curve = {{0.0f, 0.0f}, {0.0000005f, 1.0f}};
         a.authored_animation_frame_count = 3;
     },
     "AttackDefinition 'player_jab' animation_frame_curve times must increase inside the attack"},
    {"curve_past_end",
     [](AttackDefinition& a) {
         a.animation_frame_curve = {{0.0f, 0.0f}, {0.43f, 1.0f}};
         a.authored_animation_frame_count = 3;
     },
     "AttackDefinition 'player_jab' animation_frame_curve times must increase inside the attack"},
    {"curve_end_past_the_slack",  // 0.42 + 0.0001 is the last time allowed
     [](AttackDefinition& a) {
         a.animation_frame_curve = {{0.0f, 0.0f}, {0.4202f, 1.0f}};
         a.authored_animation_frame_count = 3;
     },
     "AttackDefinition 'player_jab' animation_frame_curve times must increase inside the attack"},
    {"curve_before_zero",
     [](AttackDefinition& a) {
         // The times do increase, so it is the start below 0 that fails.
         a.animation_frame_curve = {{-0.01f, 0.0f}, {0.1f, 1.0f}};
         a.authored_animation_frame_count = 3;
     },
     "AttackDefinition 'player_jab' animation_frame_curve times must increase inside the attack"},
    {"curve_negative_frame",
     [](AttackDefinition& a) {
         a.animation_frame_curve = {{0.0f, -1.0f}};
         a.authored_animation_frame_count = 3;
     },
     "Animation frame indices must be integers inside authored_animation_frame_count"},
    {"curve_fraction",
     [](AttackDefinition& a) {
         // 1.5 lies between the valid indices 0 and 2, so it fails for being a fraction.
         a.animation_frame_curve = {{0.0f, 0.0f}, {0.1f, 1.5f}};
         a.authored_animation_frame_count = 3;
     },
     "Animation frame indices must be integers inside authored_animation_frame_count"},
    {"curve_frame_range",
     [](AttackDefinition& a) {
         // Frames count from 0, so with a count of 3 the last valid index is 2.
         a.animation_frame_curve = {{0.0f, 3.0f}};
         a.authored_animation_frame_count = 3;
     },
     "Animation frame indices must be integers inside authored_animation_frame_count"},
    {"root_empty", [](AttackDefinition& a) { a.root_motion_curve.clear(); },
     "AttackDefinition 'player_jab' requires a root_motion_curve"},
    {"root_times",
     [](AttackDefinition& a) {
         // The curve still ends at 12, the attack's forward_displacement, so the equal times are
         // what fails. A gap of zero length would leave nothing to interpolate over.
         a.root_motion_curve = {{0.1f, 0.0f}, {0.1f, 12.0f}};
     },
     "AttackDefinition 'player_jab' root_motion_curve times must increase inside the attack"},
    {"root_before_zero",
     [](AttackDefinition& a) {
         a.root_motion_curve = {{-0.01f, 0.0f}, {0.22f, 12.0f}};
     },
     "AttackDefinition 'player_jab' root_motion_curve times must increase inside the attack"},
    {"displacement", [](AttackDefinition& a) { a.forward_displacement = 12.01; },
     "AttackDefinition 'player_jab' root motion must end at forward_displacement"},
    {"whiff", [](AttackDefinition& a) { a.whiff_confirms = true; },
     "Whiffs cannot authorize hit confirmation"},
    {"policy", [](AttackDefinition& a) { a.contact_policy = nullptr; },
     "AttackDefinition contact_policy required"},
    {"policy_mode", [](AttackDefinition& a) { a.contact_policy = test::make_policy("sweep"); },
     "Unsupported contact policy mode"},
    {"windows", [](AttackDefinition& a) { a.active_windows.clear(); },
     "AttackDefinition 'player_jab' requires active_windows"},
    {"window_null", [](AttackDefinition& a) { a.active_windows = {nullptr}; },
     "AttackDefinition 'player_jab' active_windows cannot contain null"},
    {"window_rules", [](AttackDefinition& a) { a.active_windows = {test::make_window(0.1, 0.22, "")}; },
     "AttackWindow window_id required"},
    {"window_phase", [](AttackDefinition& a) { a.active_windows = {test::make_window(0.05, 0.2)}; },
     "AttackDefinition 'player_jab' window 'strike' must lie inside the active phase"},
    {"window_past_active_end", [](AttackDefinition& a) { a.active_windows = {test::make_window(0.1, 0.23)}; },
     "AttackDefinition 'player_jab' window 'strike' must lie inside the active phase"},
    {"fps", [](AttackDefinition& a) { a.animation_fps = 0.0; },
     "AttackDefinition 'player_jab' animation_fps must be a positive number"},
    {"start_frame", [](AttackDefinition& a) { a.animation_start_frame = -1; },
     "AttackDefinition 'player_jab' animation_start_frame cannot be negative"},
};

// The untouched attack is validated first, because the table proves nothing unless the builder's
// default passes.
TEST(AttackValidation, EachRuleFailsWithItsSentence) {
    EXPECT_EQ(violation_of([] { make_attack()->validate(); }), "");
    for (const BrokenAttack& c : BROKEN_ATTACKS) {
        auto a = make_attack();
        c.spoil(*a);
        EXPECT_EQ(violation_of([&] { a->validate(); }), c.sentence) << c.rule;
    }
}

// Both rules are broken and the whiff rule comes first, so its sentence is the one reported.
// Moving a check within validate changes which sentence an attack with several mistakes yields.
TEST(AttackValidation, FirstBrokenRuleStopsTheChain) {
    auto a = make_attack();
    a->whiff_confirms = true;
    a->contact_policy = nullptr;
    EXPECT_EQ(violation_of([&] { a->validate(); }), "Whiffs cannot authorize hit confirmation");
}

// A buffer opening at 0 lies before the active end at 0.22, which fails for the builder's default
// attack. The enemy input_kind lifts that rule.
TEST(AttackValidation, EnemyAttacksSkipTheBufferRule) {
    auto a = make_attack("grunt_swipe");
    a->input_kind = "enemy";
    a->buffer_open_seconds = 0.0;
    EXPECT_EQ(violation_of([&] { a->validate(); }), "");
}

TEST(AttackValidation, ValidFrameCurveAndCurveEndSlackPass) {
    auto a = make_attack();
    a->animation_frame_curve = {{0.0f, 0.0f}, {0.000002f, 1.0f}, {0.42005f, 2.0f}};  // 2 µs apart is apart
    a->authored_animation_frame_count = 3;
    a->forward_displacement = 12.000001;
    EXPECT_EQ(violation_of([&] { a->validate(); }), "");
}

struct BrokenWindow {
    std::function<void(AttackWindow&)> spoil;
    const char* sentence;
};

// The window is given the attack's length, 0.42, and is held against that; the rule about the
// active phase belongs to AttackDefinition's own chain. The last case shows that a window also
// validates its shapes and passes their sentence on.
TEST(AttackWindowValidation, EachRuleFailsWithItsSentence) {
    const BrokenWindow cases[] = {
        {[](AttackWindow& w) { w.window_id.clear(); }, "AttackWindow window_id required"},
        {[](AttackWindow& w) { w.start_seconds = -0.1; },
         "AttackWindow 'strike' must lie inside the attack's length"},
        {[](AttackWindow& w) { w.end_seconds = w.start_seconds; },
         "AttackWindow 'strike' must lie inside the attack's length"},
        {[](AttackWindow& w) { w.end_seconds = 0.5; },
         "AttackWindow 'strike' must lie inside the attack's length"},
        {[](AttackWindow& w) { w.damage = -1; },
         "AttackWindow 'strike' needs a non-negative damage and at least one shape"},
        {[](AttackWindow& w) { w.shapes.clear(); },
         "AttackWindow 'strike' needs a non-negative damage and at least one shape"},
        {[](AttackWindow& w) { w.shapes = {nullptr}; }, "AttackWindow 'strike' shapes cannot contain null"},
        {[](AttackWindow& w) { w.shapes = {test::make_shape("")}; },
         "AttackShape shape_id, socket_id and visual_contact_landmark required"},
    };
    for (const BrokenWindow& c : cases) {
        auto w = test::make_window();
        c.spoil(*w);
        EXPECT_EQ(violation_of([&] { w->validate(0.42); }), c.sentence);
    }
    auto w = test::make_window();
    w->damage = 0;  // a zero-damage window still validates
    EXPECT_EQ(violation_of([&] { w->validate(0.42); }), "");
}

struct BrokenContactOnly {
    std::function<void(ContactOnlyAttackDefinition&)> spoil;
    const char* sentence;
};

// A contact-only attack may not travel or have a strike phase: its startup, active end and
// displacement are 0 and its root curve ends at 0. The policy checks give the same sentences as
// for ordinary attacks.
TEST(ContactOnlyAttackValidation, EachRuleFailsWithItsSentence) {
    const BrokenContactOnly cases[] = {
        {[](ContactOnlyAttackDefinition& a) { a.total_seconds = 0.0; },
         "ContactOnlyAttackDefinition 'spider_body' requires an attack_id and a positive total_seconds"},
        {[](ContactOnlyAttackDefinition& a) { a.input_kind = "neutral"; },
         "ContactOnlyAttackDefinition 'spider_body' input_kind must be enemy"},
        {[](ContactOnlyAttackDefinition& a) { a.startup_end_seconds = 0.1; },
         "ContactOnlyAttackDefinition 'spider_body' startup_end_seconds must be 0"},
        {[](ContactOnlyAttackDefinition& a) { a.active_end_seconds = 0.1; },
         "ContactOnlyAttackDefinition 'spider_body' active_end_seconds must be 0"},
        {[](ContactOnlyAttackDefinition& a) { a.forward_displacement = 2.0; },
         "ContactOnlyAttackDefinition 'spider_body' forward_displacement must be 0"},
        {[](ContactOnlyAttackDefinition& a) {
             // The builder's forward_displacement stays 0, so the curve's end at 4 is judged on
             // its own.
             a.root_motion_curve = {{0.0f, 0.0f}, {0.5f, 4.0f}};
         },
         "ContactOnlyAttackDefinition 'spider_body' root motion must be present and end at 0"},
        {[](ContactOnlyAttackDefinition& a) { a.contact_policy = nullptr; },
         "AttackDefinition contact_policy required"},
        {[](ContactOnlyAttackDefinition& a) { a.contact_policy = test::make_policy("both"); },
         "Unsupported contact policy mode"},
        {[](ContactOnlyAttackDefinition& a) { a.active_windows = {test::make_window(0.0, 0.5)}; },
         "Contact-only enemy attacks must have no active windows"},
    };
    EXPECT_EQ(violation_of([] { test::make_contact_only_attack()->validate(); }), "");
    for (const BrokenContactOnly& c : cases) {
        auto a = test::make_contact_only_attack();
        c.spoil(*a);
        EXPECT_EQ(violation_of([&] { a->validate(); }), c.sentence);
    }
}

TEST(ContactOnlyAttackValidation, BaseRulesDoNotApplyAndValidateDispatchesOnTheClass) {
    auto a = test::make_contact_only_attack();
    a->animation_names.clear();
    a->whiff_confirms = true;
    // Empty names and whiff_confirms would each fail the rules of AttackDefinition. The call
    // through a base pointer still passes, so validate is virtual and the override replaces the
    // base chain rather than extending it. A rule added to the base chain therefore does not reach
    // contact-only attacks by itself.
    std::shared_ptr<const AttackDefinition> as_base = a;
    EXPECT_EQ(violation_of([&] { as_base->validate(); }), "");
}

}  // namespace
}  // namespace kel
