// The stage-01 director on the packaged stage-01 scene: stage ready and the bus order, the scripted
// entry, encounter triggers and starts, clears, awards and the extra life, lives and retries, game
// over, and the successful exit.
#include "director_world.h"

namespace kel::test {
namespace {

using Stage01Director = DirectorWorld;

// The log is compared as a whole, so an added, dropped or reordered signal fails here, including
// the second player_health_changed line. With no entry pending, the opening story request closes
// the same sequence; the next test shows it held back until the walk-in is over.
TEST_F(Stage01Director, StageReadyWithoutAnEntryRestartsTheRunInItsBusOrder) {
    open_stage();
    const std::vector<std::string> ready = {
        "story_run_reset_requested", "player_health_changed 5 5", "player_health_changed 5 5",
        "player_lives_changed 3",    "score_changed 0",           "wave_state_changed dormant 0",
        "run_state_changed playing", "story_event_requested home_ward_missing"};
    EXPECT_EQ(log, ready);
    EXPECT_EQ(hero()->position(), Vector2(320, 704));
    EXPECT_EQ(director->run_state, StageDirector::RUN_PLAYING);
    EXPECT_EQ(director->encounters.size(), 2u);
    EXPECT_EQ(director->get_hud()->displayed_lives(), 3);
}

// This test does not use open_stage: it starts a campaign from the landing scene, so the stage is
// reached with its entry pending, and it fills the fixture's stage and director itself.
TEST_F(Stage01Director, WithAnEntryPendingTheHeroWalksInAndTheOpeningStoryFollowsTheAcknowledgement) {
    boot_stage();
    open(CampaignFlow::LANDING_SCENE_PATH);
    ASSERT_EQ(flow->start_new_campaign(), Error::OK);
    // The scene change may take several ticks, so the loop polls for up to 240 and stops at the
    // first StageLoader. If none arrives, the ASSERT below reports it before anything is
    // dereferenced.
    for (int i = 0; i < 240 && !dynamic_cast<StageLoader*>(tree->current_scene()); ++i) tick();
    stage = dynamic_cast<StageLoader*>(tree->current_scene());
    ASSERT_NE(stage, nullptr);
    director = dynamic_cast<DirectorProbe*>(stage->child("StageDirector"));
    ASSERT_TRUE(hero()->is_scripted_entry_active());
    EXPECT_NEAR(hero()->position().x, 22.0f, 8.0f);
    // The log length is marked just before the restart request, so an empty remainder shows that
    // the request produced no signal at all.
    const size_t ready = log.size();
    bus->restart_requested.emit();  // ignored during the entry
    EXPECT_EQ(since(ready), std::vector<std::string>{});
    int ticks = 0;
    // The story count is checked before each tick for as long as the entry is active, so a request
    // made too early fails on the tick that reveals it. The bound of 120 only keeps a stuck entry
    // from hanging the test; the real limit is checked after the loop.
    while (hero()->is_scripted_entry_active() && ticks < 120) {
        EXPECT_EQ(std::count(log.begin(), log.end(), "story_event_requested home_ward_missing"), 0);
        tick();
        ++ticks;
    }
    EXPECT_LE(ticks, 72);  // 1.2 s
    // The entry's end and its acknowledgement are separate steps, so two more ticks pass before
    // the final state is read: exact spawn root, no pending entry, and one story request.
    tick(2);
    EXPECT_EQ(hero()->position(), Vector2(320, 704));
    EXPECT_FALSE(flow->is_stage_entry_pending("swamp_walk_01"));
    EXPECT_EQ(std::count(log.begin(), log.end(), "story_event_requested home_ward_missing"), 1);
}

// A crossing needs from < trigger <= to. 1519 to 1520 starts and so does a jump from 1400 to 1600
// in one step, while a hero already standing on 1520 starts nothing by staying or by moving on to
// 1530.
TEST(StageDirectorTrigger, OnlyAForwardCrossingStartsAnEncounter) {
    struct Case {
        double from, to;
        bool starts;
    };
    for (const Case c : {Case{1519, 1520, true}, Case{1520, 1530, false}, Case{1530, 1510, false},
                         Case{1400, 1600, true}, Case{1520, 1520, false}})
        EXPECT_EQ(StageDirector::crosses_trigger(c.from, c.to, 1520), c.starts) << c.from << " -> " << c.to;
}

TEST_F(Stage01Director, AnEncounterStartRaisesTheArenaAndSpawnsItsUndelayedEnemiesThatTick) {
    open_stage();
    // The tick at 1519 gives the director a previous position just short of the trigger, so the
    // move to 1520 counts as a forward crossing.
    put_hero(1519);
    tick();
    const size_t before = log.size();
    put_hero(1520);
    tick();
    // The wave reports 2 enemies although only one is live on this tick: the count includes the
    // hound whose spawn is still delayed.
    EXPECT_EQ(since(before), (std::vector<std::string>{"checkpoint_activated swamp_walk_01__leech_hound_spacing_01 1400 704",
                                                         "wave_state_changed active 2"}));
    EXPECT_TRUE(stage->are_arena_planes_active());
    EXPECT_EQ(stage->get_arena_planes_x(), Vector2(1360, 2160));
    EXPECT_TRUE(stage->is_camera_lock_active());
    ASSERT_EQ(director->live_enemies().size(), 1u);
    EXPECT_EQ(director->live_enemies()[0]->name(), "leech_hound_0");
    EXPECT_EQ(director->live_enemies()[0]->position(), Vector2(1780, 704));
    EXPECT_EQ(director->objective_text(), "KEEP YOUR DISTANCE, THEN STRIKE");  // the beat's guidance
    // The 0.6-s spawn stands on the 36th tick of the wave, the start tick counted (its pass runs).
    tick(34);
    // With the start tick as the first, 34 more make 35, one short of 0.6 s * 60 = 36, so the
    // second hound must still be absent. The next tick brings it.
    EXPECT_EQ(director->live_enemies().size(), 1u);
    tick();
    EXPECT_EQ(director->live_enemies().size(), 2u);
}

// _start_encounter is called directly, because a hero at 1370 has not reached the trigger at 1520.
// The left wall at 1360 would hold the root at 1360 + 22 = 1382, so raising it would shift the
// hero by 12 px, and the director refuses to start instead.
TEST_F(Stage01Director, AnArenaThatWouldMoveTheHeroIsRefused) {
    open_stage();
    put_hero(1370);  // inside the planes (1360, 2160) but not 22 px inside
    EXPECT_EQ(broken_contract([&] { director->_start_encounter(0); }),
              "Arena activation would correct player root for 'swamp_walk_01__leech_hound_spacing_01'");
}

// One continuous run through both encounters and the exit. Score, checkpoint and log carry over
// from step to step, so each step marks the log again before it compares.
TEST_F(Stage01Director, ClearsMoveTheCheckpointTellTheStoryAndLeadToTheExit) {
    open_stage();
    cross_trigger(0);
    size_t from = log.size();
    defeat_wave();
    // Two hounds at 100 each, then the clear's 100.
    EXPECT_EQ(since(from), (std::vector<std::string>{
                               "score_changed 100", "score_changed 200",
                               "player_lives_changed 4",  // the campaign's coins passed 255
                               "score_changed 300",
                               "encounter_cleared swamp_walk_01__leech_hound_spacing_01 300",
                               "wave_state_changed complete 0", "checkpoint_activated checkpoint_recovery_backtrack 2280 704",
                               "story_event_requested raider_trail_reveal"}));
    EXPECT_FALSE(stage->are_arena_planes_active());
    EXPECT_EQ(director->active_checkpoint, Vector2i(2280, 704));
    EXPECT_EQ(director->objective_text(), "CHECKPOINT SET");  // the beat's guidance first
    // The beat's guidance covers the objective for the hold time, converted to ticks at 60 per
    // second; after that the standing objective shows again.
    tick(int(StageDirector::GUIDANCE_HOLD_SECONDS * 60));
    EXPECT_EQ(director->objective_text(), "CHECKPOINT \u2014 MOVE TO THE MIXED WAVE");

    cross_trigger(1);
    from = log.size();
    defeat_wave();
    // The second clear must not request this story. It belongs to the exit and appears in the
    // exit's sequence further down.
    EXPECT_EQ(std::count(log.begin() + long(from), log.end(), "story_event_requested blackwater_ward_hook"), 0);
    tick(int(StageDirector::GUIDANCE_HOLD_SECONDS * 60));
    EXPECT_EQ(director->objective_text(), "REACH THE EXIT");
    const int cleared_score = director->score;

    // The completion trigger adds the bonus; the exit follows min(1.0, within) later.
    from = log.size();
    // One tick at 5000 is enough to award the bonus and arm the completion, but the run goes on
    // playing until the countdown ends.
    put_hero(5000);
    tick();
    EXPECT_EQ(director->score, cleared_score + 100);
    EXPECT_TRUE(director->is_completion_armed());
    // The arming tick counts as the first, so 58 more make 59 and the run must still be playing.
    // The single tick that follows is the 60th and ends it.
    tick(58);
    EXPECT_EQ(director->run_state, StageDirector::RUN_PLAYING) << director->completion_remaining();
    tick();  // 1.0 s: 60 ticks, the arming tick counted
    EXPECT_EQ(director->run_state, StageDirector::RUN_STAGE_COMPLETE) << director->completion_remaining();
    // The log was marked before the arming, so the bonus comes first and the exit's signals follow
    // a second later. The run state changes last, after the stage is reported complete with its
    // final score.
    const std::vector<std::string> exit = {
        strf("score_changed %d", cleared_score + 100), "story_event_requested blackwater_ward_hook",
        "achievement_fanfare_requested swamp_walk_01 1", strf("stage_completed swamp_walk_01 %d", cleared_score + 100),
        "run_state_changed stage_complete"};
    EXPECT_EQ(since(from), exit);
    auto* lifecycle = dynamic_cast<StageLifecycle*>(director->child("StageLifecycle"));
    ASSERT_NE(lifecycle, nullptr);
    EXPECT_EQ(lifecycle->banner_title()->text(), "STAGE COMPLETE");
    EXPECT_EQ(lifecycle->banner_detail()->text(), strf("SCORE %03d", cleared_score + 100));
    EXPECT_GE(hero()->position().x, 5000.0f);

    // A restart and a second exit: the fanfare's completion cycle counts on.
    bus->restart_requested.emit();
    tick();
    // Both encounters are marked complete and the first-clear story is requested by hand, in place
    // of fighting the two waves again after the restart.
    director->completed_encounter_ids = {director->encounters[0]->encounter_id, director->encounters[1]->encounter_id};
    request_first_clear_story(*bus, *stage->definition_res);
    put_hero(5000);
    // Sixty ticks, the arming one included, complete the exit, and the 61st is spare. The
    // fanfare's last number is now 2, so the restart did not reset the cycle.
    tick(61);
    EXPECT_EQ(std::count(log.begin(), log.end(), "achievement_fanfare_requested swamp_walk_01 2"), 1);
}

// 250 coins plus an award of 10 make 260, which passes 255 and turns 3 lives into 4.
TEST_F(Stage01Director, AnAwardThatReachesTheExtraLifeRaisesTheLives) {
    open_stage();
    flow->award_coins(250);
    const size_t from = log.size();
    director->_award_score(10);
    EXPECT_EQ(director->lives, 4);
    // _award_score reports the lives but sends no score_changed, so a caller that needs the score
    // announced has to do that itself.
    EXPECT_EQ(since(from), std::vector<std::string>{"player_lives_changed 4"});
    EXPECT_EQ(broken_contract([&] { director->_award_score(-1); }), "Score awards must be nonnegative");
}

TEST_F(Stage01Director, ALifeLostInAnEncounterRetriesItFromItsCheckpoint) {
    open_stage();
    cross_trigger(0);
    EnemyActor* first = director->live_enemies().at(0);
    // The defeat is made by hand: damage equal to the remaining health, then the director's defeat
    // step, which is what brings the 100 points.
    first->apply_jab_damage(first->health, 0.0);
    director->_emit_enemy_defeat_if_needed(first, hero(), "player_jab", 1);
    EXPECT_EQ(director->score, 100);
    // Coins are read after the kill, so the later comparison shows that a retry takes back the
    // score earned in the encounter but not the coins.
    const int coins = flow->get_coin_count();
    put_hero(1600);
    ASSERT_TRUE(hero()->accept_damage(5, 0.0));
    EXPECT_EQ(director->lives, 2);
    // The life is lost at the moment of the hit, but the retry waits 60 ticks. After 59 the score
    // still stands, and the next tick resets everything at once.
    tick(59);
    EXPECT_EQ(director->score, 100);
    const size_t from = log.size();
    tick();
    EXPECT_EQ(director->score, 0);
    EXPECT_EQ(flow->get_coin_count(), coins);
    EXPECT_EQ(hero()->position(), Vector2(1400, 704));
    EXPECT_EQ(hero()->health, 5);
    EXPECT_FALSE(hero()->can_accept_damage());  // 2.0 s of invulnerability
    // The retry announces the checkpoint again, exactly once, although it is the same one that the
    // encounter's start activated.
    EXPECT_EQ(std::count(log.begin() + long(from), log.end(),
                         "checkpoint_activated swamp_walk_01__leech_hound_spacing_01 1400 704"),
              1);
    EXPECT_EQ(director->wave_state, StageDirector::WAVE_ACTIVE);
    tick();
    // One hound, not two, and at full health: the spawn schedule has started over, so the delayed
    // hound is due again later. The hero stands at 1400, left of the trigger, so the retry needs
    // no new crossing.
    ASSERT_EQ(director->live_enemies().size(), 1u);  // the wave afresh
    EXPECT_EQ(director->live_enemies()[0]->health, director->live_enemies()[0]->definition->health);
}

TEST_F(Stage01Director, ARetryLeavesTheBeatAndTheBacktrackBeatFollowsAt2520) {
    open_stage();
    std::vector<std::string> revealed;
    bus->guidance_revealed.connect(&listener, [&revealed](const std::string& beat) { revealed.push_back(beat); });
    cross_trigger(0);
    const std::string beat = director->encounters[0]->beat_id;
    ASSERT_FALSE(revealed.empty());
    EXPECT_EQ(revealed.back(), beat);
    // The number of reveals is kept so that the retry can be checked by count. Comparing the last
    // beat alone would miss a repeat of the same one.
    const size_t shown = revealed.size();
    put_hero(1600);
    ASSERT_TRUE(hero()->accept_damage(5, 0.0));
    tick(60);
    ASSERT_EQ(director->wave_state, StageDirector::WAVE_ACTIVE);  // retried
    EXPECT_EQ(director->current_beat_id, beat);
    EXPECT_EQ(revealed.size(), shown) << "a retry shows no guidance again";

    defeat_wave();
    EXPECT_EQ(director->current_beat_id, "checkpoint_recovery_backtrack");
    // The beat changes by position here, not by a clear: 2519 still belongs to the backtrack and
    // 2520 is the first x of the next beat.
    put_hero(2519);
    tick();
    EXPECT_EQ(director->current_beat_id, "checkpoint_recovery_backtrack");
    put_hero(2520);
    tick();
    EXPECT_EQ(director->current_beat_id, "fallen_log_transfer");
}

// The counterpart of the retry: with no wave running, the same 60-tick delay ends at the last
// activated checkpoint, the score is left alone and the wave state stays dormant.
TEST_F(Stage01Director, ALifeLostOutsideAnEncounterRespawnsAtTheCheckpointAndKeepsTheScore) {
    open_stage();
    cross_trigger(0);
    defeat_wave();
    const int score = director->score;
    ASSERT_GT(score, 0);
    put_hero(2600);
    ASSERT_TRUE(hero()->accept_damage(5, 0.0));
    tick(60);
    EXPECT_EQ(hero()->position(), Vector2(2280, 704));  // the recovery checkpoint
    EXPECT_EQ(hero()->health, 5);
    // The timer is read on the respawn tick itself, before any tick has counted it down, so it
    // must hold exactly 2.0.
    EXPECT_DOUBLE_EQ(hero()->invulnerability_remaining, 2.0);
    EXPECT_EQ(director->score, score);
    EXPECT_EQ(director->wave_state, StageDirector::WAVE_DORMANT);
}

// A hero who stands still in the first encounter, where it starts or against the arena's right wall,
// played through the input actions: the hounds bite again and again until it loses a life to them
// (not to a pit), within 60 s.
TEST_F(Stage01Director, AHeroStandingStillInTheFirstEncounterLosesALifeToTheHounds) {
    // Each pass plays one starting place on a freshly built fixture, so wounds, score or enemies
    // from the first pass cannot affect the second.
    for (const bool at_wall : {false, true}) {
        SCOPED_TRACE(at_wall ? "against the right wall" : "where the encounter starts");
        open_stage();
        std::vector<std::string> hurt_by;  // the source of every hit the hero took
        int pit_falls = 0;
        // This callback and the next one refer to locals of the current pass, so those locals must
        // outlive every event the bus can still deliver to them.
        bus->combat_event.connect(&listener, [&](const CombatEvent& e) {
            if (e.event_type == CombatEvent::DAMAGE_APPLIED && e.target.get() == hero())
                hurt_by.push_back(e.source ? e.source->name() : "");
        });
        bus->environment_damage_applied.connect(&listener, [&](const std::string&, int, int, Vector2i) { ++pit_falls; });
        put_hero(1400);  // the encounter's checkpoint, left of its trigger
        tick(10);
        input().inject("move_right", true, 1.0);
        // Walking from 1400 lets the director see a real crossing. move_right stays held after the
        // encounter starts, which is what carries the hero on to the wall in the second pass.
        for (int i = 0; i < 120 && !director->active_encounter; ++i) tick();
        ASSERT_NE(director->active_encounter, nullptr);
        if (at_wall) {
            // On to the wall, hopping over the hounds on the way.
            for (int i = 0; i < 600 && hero()->position().x < 2130.0f; ++i) {
                bool hound_ahead = false;
                for (EnemyActor* e : director->live_enemies())
                    hound_ahead |= e->position().x > hero()->position().x && e->position().x - hero()->position().x < 110.0f;
                // A jump is pressed only with the feet on the floor and released after one tick,
                // so each hop is a fresh press and not one long hold.
                const bool hop = hound_ahead && hero()->floor_contact();
                if (hop) input().inject("jump", true, 1.0);
                tick();
                if (hop) input().inject("jump", false, 0.0);
            }
            // The arena's wall at 2160 stops the root at 2138, and the approach loop ends from
            // 2130 on. These 30 ticks, with move_right still held, cover the last few pixels.
            tick(30);
            ASSERT_GE(hero()->position().x, 2130.0f);
        }
        input().inject("move_right", false, 0.0);
        // Hits taken on the way to the wall are left out of the count, so the three bites required
        // below must fall while the hero stands still.
        const size_t hurt_before = hurt_by.size();
        const int lives = director->lives;
        int ticks = 0;
        // 3600 ticks are the 60 s allowed. The loop ends on the tick that takes the life, so the
        // tick count in the failure message shows how long it took.
        for (; ticks < 3600 && director->lives == lives; ++ticks) tick();
        EXPECT_EQ(director->lives, lives - 1) << "after " << ticks << " ticks";
        EXPECT_EQ(pit_falls, 0);
        EXPECT_GE(hurt_by.size() - hurt_before, 3u);
        // rfind with position 0 matches only at the start of the name, so this checks the prefix.
        // An empty source name fails as well.
        for (const std::string& source : hurt_by) EXPECT_EQ(source.rfind("leech_hound_", 0), 0u) << source;
        // The fixture is rebuilt even after the last pass, which leaves the framework's own
        // closing TearDown a live world to take down.
        TearDown();
        SetUp();
        log.clear();
    }
}

TEST_F(Stage01Director, TheLastLifeEndsInGameOverAfterTheDefeatDelay) {
    open_stage();
    // The lives are set on the campaign, and the restart makes the director take them up, so the
    // run begins with a single life.
    flow->set_current_lives(1);
    bus->restart_requested.emit();
    tick();
    size_t from = log.size();
    ASSERT_TRUE(hero()->accept_damage(5, 0.0));
    // Zero lives are reported at the hit itself; only the game over waits for the delay, which
    // ends on the 60th tick.
    EXPECT_EQ(std::count(log.begin() + long(from), log.end(), "player_lives_changed 0"), 1);
    tick(59);
    EXPECT_EQ(director->run_state, StageDirector::RUN_PLAYING);
    from = log.size();
    tick();
    EXPECT_EQ(director->run_state, StageDirector::RUN_GAME_OVER);
    EXPECT_EQ(since(from), std::vector<std::string>{"run_state_changed game_over"});
    EXPECT_TRUE(director->get_hud()->is_outcome_visible());
    from = log.size();
    // 1520 is the first encounter's trigger. After game over, crossing it and letting 30 ticks
    // pass must log nothing.
    put_hero(1520);
    tick(30);
    EXPECT_EQ(since(from), std::vector<std::string>{});
}

TEST_F(Stage01Director, TheLegacyClearExitsAfterItsDelayWithoutAClearReportOrBonus) {
    open_stage();
    cross_trigger(0);
    // The definition is copied before its id is changed, so the director's own encounter data
    // stays as it was for anything else that holds it. The copy replaces the active encounter
    // while its wave is running.
    auto legacy = std::make_shared<EncounterDefinition>(*director->active_encounter);
    legacy->encounter_id = StageDirector::LEGACY_ENCOUNTER_ID;
    director->active_encounter = legacy;
    // The legacy path requests no story of its own before the exit's.
    request_first_clear_story(*bus, *stage->definition_res);
    const size_t from = log.size();
    int guard = 0;
    for (; guard < 120 && director->wave_state == StageDirector::WAVE_ACTIVE; ++guard) {
        for (EnemyActor* e : director->live_enemies()) {
            // A defeated enemy can still be in the list on a later round, so it is skipped and not
            // defeated a second time.
            if (e->health <= 0) continue;
            e->apply_jab_damage(e->health, 0.0);
            director->_emit_enemy_defeat_if_needed(e, hero(), "player_jab", 1);
        }
        // The loop ticks only while the wave is active, to let the delayed hound spawn. The last
        // defeat therefore arms the exit between ticks, and the countdown starts with its full
        // 0.35 s.
        if (director->wave_state == StageDirector::WAVE_ACTIVE) tick();
    }
    EXPECT_EQ(director->wave_state, StageDirector::WAVE_COMPLETE);
    EXPECT_TRUE(director->is_completion_armed());
    EXPECT_EQ(director->active_encounter, legacy);
    EXPECT_FALSE(stage->are_arena_planes_active());
    const int cleared = director->score;
    // Two hounds at 100 each and 100 for the clear.
    EXPECT_EQ(cleared, 300);
    // Here no arming tick is counted, unlike at the ordinary exit: 20 ticks leave the run playing
    // and the 21st ends it.
    tick(20);
    EXPECT_EQ(director->run_state, StageDirector::RUN_PLAYING);
    tick();  // 0.35 s = 21 ticks
    EXPECT_EQ(director->run_state, StageDirector::RUN_STAGE_COMPLETE);
    EXPECT_EQ(director->score, cleared);  // no completion bonus
    for (const std::string& line : since(from)) EXPECT_EQ(line.rfind("encounter_cleared", 0), std::string::npos) << line;
}

TEST(Countdown, EachDurationEndsOnItsExactTick) {
    for (const double seconds : {0.35, 0.6, 0.8, 1.0, 1.2, 2.4}) {
        double remaining = seconds;
        int ticks = 0;
        while (!count_down(remaining, SceneTree::TICK_SECONDS)) ++ticks;
        // The call that returns true ends the loop uncounted, hence ticks + 1. lround is used
        // because a product such as 0.35 * 60 need not be exact in floating point, and a plain
        // cast could then drop a tick.
        EXPECT_EQ(ticks + 1, int(std::lround(seconds * 60))) << seconds;
        // Repeated subtraction of a tick rarely lands on zero by itself, so count_down must leave
        // exactly 0.0 and no small remainder.
        EXPECT_EQ(remaining, 0.0);
    }
}

}  // namespace
}  // namespace kel::test
