// CampaignFlow: starts, the stage order with its entry scores and required hand-offs, busy answers
// while an entry is pending, refusals that leave no trace, coins and the extra life, the record
// submitted at the end, and replays.
#include <gtest/gtest.h>

#include <functional>

#include "flow_fixture.h"

#include "content/stage_catalog.h"
#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/core/strf.h"

namespace kel::test {
namespace {

using Campaign = FlowWorld;

// Every campaign field, so a refusal can be shown to change none.
std::string state_of(const CampaignFlow& f) {
    return strf(
        "scores %d %d %d %d %d entries %d%d%d%d done %d%d%d committed %d%d target '%s' last '%s' "
        "coins %d lives %d extra %d elapsed %.3f active %d busy %d",
        f.stage01_completion_score, f.stage02_completion_score, f.bonus_completion_score,
        f.stage04_completion_score, f.stage05_completion_score, f.has_stage02_entry, f.has_bonus_entry,
        f.has_stage04_entry, f.has_stage05_entry, f.has_bonus_completion, f.has_stage04_completion,
        f.has_stage05_completion, f.bonus_handoff_committed, f.stage04_handoff_committed,
        f.required_handoff_target_id.c_str(), f.last_completed_stage_id.c_str(), f.campaign_coin_count,
        f.campaign_lives, f.extra_life_255_awarded, f.campaign_elapsed_seconds, f.campaign_active,
        f.is_scene_transition_busy());
}

TEST_F(Campaign, NewCampaignBeginsWithThreeLivesOnceItsSceneChangeIsAccepted) {
    boot();
    std::vector<int> coin_events;
    bus->campaign_coins_changed.connect(&listener, [&](int c) { coin_events.push_back(c); });
    flow->award_coins(40);  // a campaign left over from a stage run on its own
    coin_events.clear();

    ASSERT_EQ(flow->start_new_campaign(), Error::OK);
    EXPECT_TRUE(flow->campaign_active);
    EXPECT_EQ(flow->campaign_lives, 3);
    EXPECT_EQ(flow->campaign_coin_count, 0);
    EXPECT_EQ(coin_events, (std::vector<int>{0, 0}));  // cleared, then begun
    EXPECT_TRUE(flow->is_stage_entry_pending(CampaignFlow::STAGE01_ID));
    finish_fades();
    EXPECT_EQ(scene_name(), CampaignFlow::STAGE01_ID);
    EXPECT_EQ(flow->start_new_campaign(), Error::BUSY);  // the entry is still pending
    EXPECT_TRUE(flow->acknowledge_stage_entry(CampaignFlow::STAGE01_ID));
    EXPECT_FALSE(flow->is_scene_transition_busy());
}

TEST_F(Campaign, EveryRequestIsBusyWhileAnEntryIsPending) {
    boot();
    ASSERT_EQ(flow->start_new_campaign(), Error::OK);
    finish_fades();
    complete(CampaignFlow::STAGE01_ID, 100);  // so CONTINUE and a replay would have somewhere to go
    const std::string before = state_of(*flow);
    EXPECT_EQ(flow->start_new_campaign(), Error::BUSY);
    EXPECT_EQ(flow->start_fresh_stage(CampaignFlow::STAGE04_ID), Error::BUSY);
    EXPECT_EQ(flow->_on_continue_requested(), Error::BUSY);
    EXPECT_EQ(flow->replay_stage02(), Error::BUSY);
    EXPECT_EQ(flow->_request_scene_change_for_entry(CampaignFlow::LANDING_SCENE_PATH, ""), Error::BUSY);
    bus->restart_campaign_requested.emit();
    bus->continue_requested.emit();
    bus->replay_stage_requested.emit(CampaignFlow::STAGE02_ID);
    EXPECT_EQ(state_of(*flow), before);
    step(5);
    EXPECT_EQ(scene_name(), CampaignFlow::STAGE01_ID);
    EXPECT_TRUE(flow->is_stage_entry_pending(CampaignFlow::STAGE01_ID));
}

TEST_F(Campaign, WholeCampaignCarriesEntryScoresAndSubmitsTheRecordOnce) {
    boot();
    ASSERT_EQ(flow->start_new_campaign(), Error::OK);
    enter(CampaignFlow::STAGE01_ID);
    EXPECT_EQ(flow->_on_continue_requested(), Error::UNAVAILABLE);  // nothing completed yet

    complete(CampaignFlow::STAGE01_ID, 120, 30.0);
    EXPECT_EQ(flow->stage02_entry_score(), 120);
    EXPECT_FALSE(flow->is_required_handoff_pending());
    bus->continue_requested.emit();
    EXPECT_TRUE(flow->is_stage_entry_pending(CampaignFlow::STAGE02_ID));
    enter(CampaignFlow::STAGE02_ID);
    EXPECT_EQ(scene_name(), CampaignFlow::STAGE02_ID);

    complete(CampaignFlow::STAGE02_ID, 300, 40.0);
    EXPECT_EQ(flow->bonus_entry_score(), 300);
    EXPECT_EQ(flow->campaign_score(), 300);
    EXPECT_TRUE(flow->is_bonus_handoff_required());
    ASSERT_EQ(flow->_on_continue_requested(), Error::OK);
    enter(CampaignFlow::BONUS_STAGE_ID);
    EXPECT_TRUE(flow->bonus_handoff_committed);
    EXPECT_FALSE(flow->is_required_handoff_pending());

    complete(CampaignFlow::BONUS_STAGE_ID, 450, 20.0);
    EXPECT_EQ(flow->stage04_entry_score(), 450);
    EXPECT_TRUE(flow->is_stage04_handoff_required());
    ASSERT_EQ(flow->_on_continue_requested(), Error::OK);
    enter(CampaignFlow::STAGE04_ID);
    EXPECT_EQ(scene_name(), CampaignFlow::STAGE04_ID);
    // CONTINUE inside stage 04 before it is completed: the bonus hand-off is spent.
    EXPECT_EQ(flow->_on_continue_requested(), Error::INVALID_PARAMETER);

    complete(CampaignFlow::STAGE04_ID, 600, 25.0);
    EXPECT_EQ(flow->stage05_entry_score(), 600);
    EXPECT_EQ(flow->campaign_score(), 600);
    ASSERT_EQ(flow->_on_continue_requested(), Error::OK);
    enter(CampaignFlow::STAGE05_ID);

    flow->award_coins(77);
    complete(CampaignFlow::STAGE05_ID, 900, 35.0);
    EXPECT_EQ(flow->campaign_score(), 900);
    EXPECT_DOUBLE_EQ(flow->campaign_elapsed_seconds, 150.0);
    const CampaignRecord record = flow->get_campaign_record();
    EXPECT_EQ(record.best_campaign_score, 900);
    EXPECT_EQ(record.best_coin_count, 77);
    EXPECT_DOUBLE_EQ(record.best_completion_time, 150.0);
    EXPECT_EQ(record.completions, 1);
    EXPECT_TRUE(user.exists("campaign_records.v1.json"));
    // The id was made when the campaign began, before the first frame (0 µs on the clock).
    EXPECT_TRUE(flow->campaign_record_store->has_submitted_completion(
        strf("campaign_%lld_0", (long long)UNIX_START_MSEC)));

    // A second completion of stage 05 adds no time and is not counted again.
    complete(CampaignFlow::STAGE05_ID, 950, 35.0);
    EXPECT_DOUBLE_EQ(flow->campaign_elapsed_seconds, 150.0);
    EXPECT_EQ(flow->get_campaign_record().completions, 1);

    // Back to the landing screen, where the campaign stays active until a new start.
    ASSERT_EQ(flow->_on_continue_requested(), Error::OK);
    finish_fades();
    EXPECT_EQ(scene_name(), "landing");
    EXPECT_FALSE(flow->is_scene_transition_busy());
    EXPECT_TRUE(flow->campaign_active);
    ASSERT_EQ(flow->start_new_campaign(), Error::OK);
    EXPECT_EQ(flow->stage05_completion_score, 0);
    EXPECT_FALSE(flow->has_stage05_completion);
}

TEST_F(Campaign, RequiredHandoffBlocksStartsRestartsAndReplaysUntilTheNextEntry) {
    boot();
    ASSERT_EQ(flow->start_fresh_stage(CampaignFlow::STAGE02_ID), Error::OK);
    enter(CampaignFlow::STAGE02_ID);
    complete(CampaignFlow::STAGE02_ID, 210);
    const std::string before = state_of(*flow);
    EXPECT_EQ(flow->start_new_campaign(), Error::BUSY);
    EXPECT_EQ(flow->start_fresh_stage(CampaignFlow::STAGE05_ID), Error::BUSY);
    EXPECT_EQ(flow->replay_stage02(), Error::BUSY);
    bus->restart_campaign_requested.emit();
    bus->replay_stage_requested.emit(CampaignFlow::STAGE02_ID);
    step(3);
    EXPECT_EQ(state_of(*flow), before);
    EXPECT_EQ(flow->stage_transition()->is_active(), false);
    EXPECT_EQ(scene_name(), CampaignFlow::STAGE02_ID);
    // Only CONTINUE moves on; once the bonus stage has its entry, a restart is heard again.
    ASSERT_EQ(flow->_on_continue_requested(), Error::OK);
    enter(CampaignFlow::BONUS_STAGE_ID);
    bus->restart_campaign_requested.emit();
    EXPECT_TRUE(flow->is_stage_entry_pending(CampaignFlow::STAGE01_ID));
    EXPECT_FALSE(flow->campaign_active);  // progress cleared; stage 01's director begins the campaign
    EXPECT_EQ(flow->campaign_lives, 0);
}

TEST_F(Campaign, RefusedStartsLeaveNoTrace) {
    remove_file(CampaignFlow::STAGE05_SCENE_PATH);
    boot();
    ASSERT_EQ(flow->start_new_campaign(4), Error::OK);
    enter(CampaignFlow::STAGE01_ID);
    flow->award_coins(30);
    complete(CampaignFlow::STAGE01_ID, 80);
    const std::string before = state_of(*flow);

    EXPECT_EQ(flow->start_fresh_stage(CampaignFlow::STAGE05_ID), Error::FILE_NOT_FOUND);
    EXPECT_EQ(flow->start_fresh_stage("swamp_walk_03"), Error::INVALID_PARAMETER);
    EXPECT_EQ(flow->start_fresh_stage(""), Error::INVALID_PARAMETER);
    EXPECT_EQ(state_of(*flow), before);
    EXPECT_FALSE(flow->has_stage05_entry);
    step(3);
    EXPECT_FALSE(flow->stage_transition()->is_active());
    EXPECT_EQ(scene_name(), CampaignFlow::STAGE01_ID);

    // An id outside the five stages is refused even while busy.
    ASSERT_EQ(flow->start_fresh_stage(CampaignFlow::STAGE04_ID, 2), Error::OK);
    EXPECT_EQ(flow->start_fresh_stage("nowhere"), Error::INVALID_PARAMETER);
    EXPECT_EQ(flow->start_fresh_stage(CampaignFlow::STAGE02_ID), Error::BUSY);
}

TEST_F(Campaign, FreshStageStartIsANewCampaignWithItsEntryOpenAndNoHandoff) {
    boot();
    ASSERT_EQ(flow->start_new_campaign(), Error::OK);
    enter(CampaignFlow::STAGE01_ID);
    complete(CampaignFlow::STAGE01_ID, 500);
    flow->award_coins(12);

    ASSERT_EQ(flow->start_fresh_stage(CampaignFlow::STAGE04_ID, 5), Error::OK);
    EXPECT_EQ(flow->campaign_lives, 5);
    EXPECT_EQ(flow->campaign_coin_count, 0);
    EXPECT_TRUE(flow->has_stage04_entry);
    EXPECT_EQ(flow->stage04_entry_score(), 0);
    EXPECT_EQ(flow->stage01_completion_score, 0);
    EXPECT_FALSE(flow->is_required_handoff_pending());
    enter(CampaignFlow::STAGE04_ID);
    EXPECT_EQ(scene_name(), CampaignFlow::STAGE04_ID);

    // Stage 01 as a fresh stage is a new campaign.
    ASSERT_EQ(flow->start_fresh_stage(CampaignFlow::STAGE01_ID, 2), Error::OK);
    EXPECT_EQ(flow->campaign_lives, 2);
    EXPECT_FALSE(flow->has_stage04_entry);
}

TEST_F(Campaign, CoinsCrossing255GiveOneExtraLifeOncePerCampaign) {
    boot();
    std::vector<std::pair<int, int>> lives_events;
    std::vector<int> coin_events;
    bus->extra_life_awarded.connect(&listener, [&](int l, int c) { lives_events.emplace_back(l, c); });
    bus->campaign_coins_changed.connect(&listener, [&](int c) { coin_events.push_back(c); });

    // No campaign and no lives: an award begins one with 3 lives.
    EXPECT_FALSE(flow->award_coins(0));
    EXPECT_FALSE(flow->campaign_active);
    EXPECT_TRUE(coin_events.empty());
    EXPECT_FALSE(flow->award_coins(250));
    EXPECT_TRUE(flow->campaign_active);
    EXPECT_EQ(flow->campaign_lives, 3);
    EXPECT_TRUE(flow->award_coins(10));
    EXPECT_EQ(flow->campaign_lives, 4);
    EXPECT_EQ(lives_events, (std::vector<std::pair<int, int>>{{4, 260}}));
    EXPECT_EQ(coin_events, (std::vector<int>{0, 250, 260}));
    EXPECT_FALSE(flow->award_coins(300));
    EXPECT_EQ(flow->campaign_lives, 4);
    EXPECT_EQ(lives_events.size(), 1u);

    // A new campaign can earn it again; a count already at 255 earns nothing more.
    ASSERT_EQ(flow->start_new_campaign(), Error::OK);
    EXPECT_FALSE(flow->award_coins(254));
    EXPECT_TRUE(flow->award_coins(1));
    EXPECT_EQ(flow->campaign_lives, 4);
    EXPECT_EQ(lives_events.back(), (std::pair<int, int>{4, 255}));
}

TEST_F(Campaign, LivesAndCampaignBeginnings) {
    boot();
    // A stage scene run on its own gets a campaign with its director's lives.
    EXPECT_EQ(flow->current_lives_or_default(5), 5);
    EXPECT_EQ(flow->current_lives_or_default(3), 5);
    flow->set_current_lives(-2);
    EXPECT_EQ(flow->campaign_lives, 0);
    EXPECT_EQ(flow->current_lives_or_default(3), 0);  // active: no new campaign
    flow->begin_campaign(7);                          // active: nothing happens
    EXPECT_EQ(flow->campaign_lives, 0);
    // Lives left over from a cleared run seed the campaign an award begins.
    flow->clear_campaign_progress();
    flow->set_current_lives(2);
    flow->award_coins(1);
    EXPECT_EQ(flow->campaign_lives, 2);
}

TEST_F(Campaign, ContractSentencesOnMisuse) {
    boot();
    struct Case {
        const char* sentence;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {"A campaign requires at least one starting life", [&] { flow->start_new_campaign(0); }},
        {"A campaign requires at least one starting life", [&] { flow->begin_campaign(-1); }},
        {"A direct stage entry requires at least one starting life",
         [&] { flow->start_fresh_stage(CampaignFlow::STAGE02_ID, 0); }},
        {"Coin awards must be nonnegative", [&] { flow->award_coins(-5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        try {
            c.call();
            ADD_FAILURE() << "no contract violation";
        } catch (const ContractViolation& v) {
            EXPECT_EQ(v.sentence(), c.sentence);
        }
    }
    EXPECT_FALSE(flow->is_scene_transition_busy());
    EXPECT_FALSE(flow->campaign_active);
    // Where play goes on, the misuse is refused and changes nothing.
    ContractModeScope lenient(ContractMode::CONTINUE);
    LogCapture log;
    EXPECT_EQ(flow->start_new_campaign(0), Error::INVALID_PARAMETER);
    EXPECT_FALSE(flow->award_coins(-5));
    EXPECT_EQ(flow->campaign_coin_count, 0);
    EXPECT_FALSE(flow->is_scene_transition_busy());
}

TEST_F(Campaign, StageMissingFromTheCatalogIsABrokenContract) {
    data.write("production/content/catalogs/kelvaro_stage_catalog.res.json",
               R"({"type": "StageCatalog", "stages": [{"stage_id": "swamp_walk_01",
                   "scene_path": "stages/swamp_walk_01/swamp_walk_01.scene.json"}]})");
    boot();
    ASSERT_EQ(flow->start_new_campaign(), Error::OK);
    enter(CampaignFlow::STAGE01_ID);
    complete(CampaignFlow::STAGE01_ID, 10);
    try {
        flow->_on_continue_requested();
        ADD_FAILURE() << "no contract violation";
    } catch (const ContractViolation& v) {
        EXPECT_EQ(v.sentence(), "Campaign stage 'swamp_walk_02' has no catalog scene_path");
    }
    ContractModeScope lenient(ContractMode::CONTINUE);
    LogCapture log;
    EXPECT_EQ(flow->_on_continue_requested(), Error::INVALID_PARAMETER);
    EXPECT_TRUE(log.has_error("Campaign stage 'swamp_walk_02' has no catalog scene_path"));
    EXPECT_FALSE(flow->is_scene_transition_busy());
}

TEST_F(Campaign, ReplayGoesBackIntoAStageWhoseEntryIsOpen) {
    boot();
    ASSERT_EQ(flow->start_new_campaign(), Error::OK);
    enter(CampaignFlow::STAGE01_ID);
    complete(CampaignFlow::STAGE01_ID, 140);
    ASSERT_EQ(flow->_on_continue_requested(), Error::OK);
    enter(CampaignFlow::STAGE02_ID);
    const std::string before = state_of(*flow);
    bus->replay_stage_requested.emit(CampaignFlow::STAGE02_ID);
    EXPECT_TRUE(flow->is_stage_entry_pending(CampaignFlow::STAGE02_ID));
    enter(CampaignFlow::STAGE02_ID);
    EXPECT_EQ(state_of(*flow), before);  // progress untouched
    EXPECT_EQ(flow->stage02_entry_score(), 140);
}

// A replay into a stage whose entry was never opened would never be acknowledged, leaving every
// later request busy; it is refused before anything fades.
TEST_F(Campaign, ReplayIntoAStageWithoutItsEntryIsRefusedBeforeAnyFade) {
    boot();
    EXPECT_EQ(flow->current_lives_or_default(3), 3);  // the bonus stage run on its own
    const std::string before = state_of(*flow);
    EXPECT_EQ(flow->replay_bonus_stage(), Error::INVALID_PARAMETER);
    EXPECT_EQ(flow->replay_stage02(), Error::INVALID_PARAMETER);
    EXPECT_EQ(flow->replay_stage04(), Error::INVALID_PARAMETER);
    EXPECT_EQ(flow->replay_stage05(), Error::INVALID_PARAMETER);
    bus->replay_stage_requested.emit(CampaignFlow::BONUS_STAGE_ID);
    EXPECT_EQ(state_of(*flow), before);
    EXPECT_EQ(flow->stage_transition(), nullptr);
    step(3);
    EXPECT_EQ(scene_name(), "Start");
    // The flow is not locked: a start still goes through.
    EXPECT_EQ(flow->start_new_campaign(), Error::OK);
    // Stage 01 needs no entry flag.
    enter(CampaignFlow::STAGE01_ID);
    EXPECT_EQ(flow->_on_replay_stage_requested(CampaignFlow::STAGE01_ID), Error::OK);
}

TEST_F(Campaign, ReplayOfAnUnknownStageIsRefusedWithoutAContractFailure) {
    boot();
    LogCapture log;
    const std::string before = state_of(*flow);
    for (const char* id : {"", "swamp_walk_03", "SWAMP_WALK_01", "landing"}) {
        SCOPED_TRACE(id);
        EXPECT_NO_THROW(bus->replay_stage_requested.emit(id));
        EXPECT_EQ(flow->_on_replay_stage_requested(id), Error::INVALID_PARAMETER);
    }
    EXPECT_EQ(state_of(*flow), before);
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(flow->stage_transition(), nullptr);
}

// A new campaign or a restart clears progress only once its scene change is accepted: a refused
// one leaves everything as it was.
TEST_F(Campaign, ARefusedStartOrRestartLeavesProgressAsItWas) {
    boot();
    ASSERT_EQ(flow->start_fresh_stage(CampaignFlow::STAGE04_ID, 3), Error::OK);
    enter(CampaignFlow::STAGE04_ID);
    flow->award_coins(40);  // progress, and no hand-off pending that would refuse first
    remove_file(STAGE01_SCENE);
    const std::string before = state_of(*flow);
    EXPECT_NE(flow->start_new_campaign(), Error::OK);
    EXPECT_EQ(state_of(*flow), before);
    bus->restart_campaign_requested.emit();
    EXPECT_EQ(state_of(*flow), before);
}

// Each stage's time counts once per campaign, a negative time as 0, and clearing progress starts
// the count again.
TEST_F(Campaign, ElapsedTimeCountsEachStageOnceNeverNegativeAndClearsWithProgress) {
    boot();
    ASSERT_EQ(flow->start_new_campaign(), Error::OK);
    enter(CampaignFlow::STAGE01_ID);
    complete(CampaignFlow::STAGE01_ID, 100, 12.5);
    complete(CampaignFlow::STAGE01_ID, 100, 30.0);  // counted already
    EXPECT_EQ(flow->campaign_elapsed_seconds, 12.5);
    complete(CampaignFlow::STAGE02_ID, 100, -4.0);
    EXPECT_EQ(flow->campaign_elapsed_seconds, 12.5);
    flow->clear_campaign_progress();
    EXPECT_EQ(flow->campaign_elapsed_seconds, 0.0);
    complete(CampaignFlow::STAGE01_ID, 100, 7.0);  // timed again after the clear
    EXPECT_EQ(flow->campaign_elapsed_seconds, 7.0);
}

TEST_F(Campaign, ClearingProgressWaitsForTheSceneChange) {
    boot();
    ASSERT_EQ(flow->start_new_campaign(), Error::OK);
    flow->clear_campaign_progress();  // busy: ignored
    EXPECT_TRUE(flow->campaign_active);
    enter(CampaignFlow::STAGE01_ID);
    flow->clear_campaign_progress();
    EXPECT_FALSE(flow->campaign_active);
    EXPECT_EQ(flow->campaign_lives, 0);
}

TEST(CampaignFlowPackaged, LoadsThePackagedCatalogWithBothSwampStages) {
    register_content_types();
    ResourceLoader::clear_cache();
    TempFolder user;
    UserDataFolder::set_path(user.path());
    LogCapture log;  // no bus in this tree
    SceneTree tree;
    auto* flow = tree.add_service(std::make_unique<CampaignFlow>());
    ASSERT_NE(flow->STAGE_CATALOG(), nullptr);
    EXPECT_EQ(flow->STAGE_CATALOG()->get_stage_scene_path(CampaignFlow::STAGE01_ID),
              "stages/swamp_walk_01/swamp_walk_01.scene.json");
    EXPECT_EQ(flow->STAGE_CATALOG()->get_stage_scene_path(CampaignFlow::STAGE02_ID),
              "stages/swamp_walk_02/swamp_walk_02.scene.json");
    ResourceLoader::clear_cache();
    UserDataFolder::reset_path();
}

}  // namespace
}  // namespace kel::test
