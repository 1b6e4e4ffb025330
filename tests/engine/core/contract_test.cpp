/*
 * Checks how a broken contract behaves in its two modes and how the text helpers format values.
 * Each contract test sets a mode for its own scope, opens a LogCapture before the call, and passes
 * harmless_max a zero to break the contract.
 */
#include <gtest/gtest.h>

#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/core/strf.h"

namespace kel {
namespace {

// The return of 1 is reached only when contract_check gives back false, as in CONTINUE mode; in
// THROW mode a zero leaves by exception.
int harmless_max(int m) {
    if (!contract_check(m > 0, "Boss HUD maximum must be positive")) return 1;
    return m;
}

TEST(Contract, ThrowModeCarriesTheExactSentence) {
    ContractModeScope mode(ContractMode::THROW);
    LogCapture capture;
    try {
        harmless_max(0);
        FAIL() << "expected a ContractViolation";
    } catch (const ContractViolation& v) {
        EXPECT_EQ(v.sentence(), "Boss HUD maximum must be positive");
    }
    EXPECT_TRUE(capture.has_error("Boss HUD maximum must be positive"));
}

TEST(Contract, ContinueModeLogsAndReturnsHarmlessValue) {
    ContractModeScope mode(ContractMode::CONTINUE);
    LogCapture capture;
    EXPECT_EQ(harmless_max(0), 1);
    EXPECT_EQ(capture.errors(), std::vector<std::string>{"Boss HUD maximum must be positive"});
}

TEST(Strf, FormatsAndNeverInterpretsData) {
    EXPECT_EQ(strf("SCORE %03d", 7), "SCORE 007");
    EXPECT_EQ(strf("SFX_LOAD_FAIL %s", "%s%n"), "SFX_LOAD_FAIL %s%n");
    EXPECT_EQ(strf("%" PRId64, int64_t(1767139200123)), "1767139200123");
}

TEST(Strf, RealTextIsShortestRoundTripWithAFraction) {
    EXPECT_EQ(real_text(1000.0), "1000.0");
    EXPECT_EQ(real_text(0.1), "0.1");
    EXPECT_EQ(real_text(-2.5), "-2.5");
    EXPECT_EQ(real_text(1.0 / 3.0), "0.3333333333333333");
}

}  // namespace
}  // namespace kel
