// The hero's mud sink: depth, bands, multiplier and the once-per-episode full-depth report.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/contract.h"
#include "stages/mire_sink_model.h"

namespace kel {
namespace {

using M = MireSinkModel;

// Drives the sink model one step at a time and checks the state it hands back, copied by read()
// into a plain struct. On mud the depth grows by 42 px a second up to 34, and the band is shallow
// below 14, impaired from 14 and lethal at 34. Reaching 34 leaves a report pending until
// consume_lethal_event() takes it. A reset, or a tick that breaks the contact with the mud, ends
// the episode, so depth and report start over together.
struct Snap {
    double depth;
    std::string band;
    double multiplier;
    bool pending;
};

Snap read(const Dict& d) {
    return {d.get("depth_px", Value()).as_real(), d.get("band", Value()).as_text(),
            d.get("move_multiplier", Value()).as_real(), d.get("lethal_event_pending", Value()).as_bool()};
}

TEST(MireSinkModel, StepsOnMudThroughItsBands) {
    const struct {
        double start, step;
        double depth;
        const char* band;
        double multiplier;
        bool pending;
    } cases[] = {
        {0.0, 1.0, 34.0, "lethal", 0.55, true},       // one long step reaches full depth
        {0.0, 14.0 / 42.0, 14.0, "impaired", 0.55, false},
        {0.0, 0.1, 4.2, "shallow", 1.0, false},
        {13.9, 0.0, 13.9, "shallow", 1.0, false},     // a zero step changes nothing
        {30.0, 0.05, 32.1, "impaired", 0.55, false},
        {33.0, 0.5, 34.0, "lethal", 0.55, true},      // capped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.step);
        M m;
        m.depth_px = c.start;
        const Snap s = read(m.advance(c.step, true, true));
        EXPECT_NEAR(s.depth, c.depth, 1e-9);
        EXPECT_EQ(s.band, c.band);
        EXPECT_DOUBLE_EQ(s.multiplier, c.multiplier);
        EXPECT_EQ(s.pending, c.pending);
    }
    // Each limit belongs to the deeper band. No step is run here, so the band has to follow from
    // the depth alone.
    M exact;
    exact.depth_px = 14.0;
    EXPECT_EQ(exact.feedback_band(), "impaired");
    exact.depth_px = 34.0;
    EXPECT_EQ(exact.feedback_band(), "lethal");
}

// Standing on mud at 60 ticks a second the depth grows 0.7 px a tick: the impaired band begins on
// the 20th tick (20 × 0.7 = 14, which the sums reach a hair short), full depth on the 49th
// (48.57 ticks), reported once on that tick.
TEST(MireSinkModel, BandsBeginOnTheTicksTheExactSumsGive) {
    M m;
    // Zero means "not seen yet", which is why the ticks count from 1.
    int impaired = 0, lethal = 0, reported = 0;
    for (int t = 1; t <= 60; ++t) {
        const Snap s = read(m.advance(1.0 / 60.0, true, true));
        if (!impaired && s.band == "impaired") impaired = t;
        if (!lethal && s.band == "lethal") lethal = t;
        EXPECT_EQ(s.multiplier, s.band == "shallow" ? 1.0 : 0.55) << "tick " << t;
        // Asked on each tick, so the report is taken on the tick it arises and the eleven ticks
        // left at full depth would show a second one.
        if (m.consume_lethal_event()) {
            EXPECT_EQ(reported, 0) << "once per episode";
            reported = t;
        }
    }
    EXPECT_EQ(impaired, 20);
    EXPECT_EQ(lethal, 49);
    EXPECT_EQ(reported, 49);
    // The comparison can be exact because the depth is capped: 49 × 0.7 would be 34.3.
    EXPECT_EQ(m.depth_px, 34.0);
}

TEST(MireSinkModel, FullDepthIsReportedOncePerEpisode) {
    M m;
    m.advance(1.0, true, true);
    EXPECT_TRUE(read(m.advance(0.0, true, true)).pending) << "a zero step keeps the report pending";
    // A snapshot shows the pending report without taking it.
    EXPECT_TRUE(read(m.snapshot()).pending);
    EXPECT_TRUE(m.consume_lethal_event());
    EXPECT_FALSE(m.consume_lethal_event());
    // Staying at full depth after the report was taken must not raise it again.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(read(m.advance(0.1, true, true)).pending);
    EXPECT_EQ(m.depth_px, 34.0);
    EXPECT_FALSE(m.consume_lethal_event());
    // A new episode can report again.
    m.reset();
    m.advance(1.0, true, true);
    EXPECT_TRUE(m.consume_lethal_event());
    // A report never taken is dropped by a reset.
    m.reset();
    m.advance(1.0, true, true);
    m.reset();
    EXPECT_FALSE(m.consume_lethal_event());
    EXPECT_FALSE(read(m.snapshot()).pending);
}

TEST(MireSinkModel, AnyTickInTheAirOrOffTheMudResets) {
    const struct {
        const char* name;
        bool grounded, on_mud, liftoff, respawned;
    } cases[] = {{"airborne", false, true, false, false},
                 {"off the mud", true, false, false, false},
                 {"jump lift-off", true, true, true, false},
                 {"respawned", true, true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        M m;
        m.advance(1.0, true, true);  // pending, at full depth
        // The reset shows in the same tick's result, and that tick adds no depth of its own: 0.0,
        // not 0.7, even for the two rows that are grounded on mud.
        const Snap s = read(m.advance(1.0 / 60.0, c.grounded, c.on_mud, c.liftoff, c.respawned));
        EXPECT_EQ(s.depth, 0.0);
        EXPECT_EQ(s.band, "shallow");
        EXPECT_EQ(s.multiplier, 1.0);
        EXPECT_FALSE(s.pending);
        EXPECT_FALSE(m.consume_lethal_event());
        m.advance(1.0, true, true);
        EXPECT_TRUE(m.consume_lethal_event()) << "the next full depth is reported again";
    }
}

TEST(MireSinkModel, ABadStepIsABrokenContract) {
    ContractModeScope strict(ContractMode::THROW);
    for (double bad : {-0.01, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        M m;
        m.depth_px = 10.0;
        EXPECT_THROW(m.advance(bad, true, true), ContractViolation) << bad;
        // The step is refused before the depth is touched; a NaN added to it would stay in every
        // later sum.
        EXPECT_EQ(m.depth_px, 10.0);
    }
}

}  // namespace
}  // namespace kel
