// StageBus: dispatch order, listeners that end with their scene, re-entrant disconnects, tracing.
#include "core/stage_bus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/combat_event.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"

namespace kel {
namespace {

// A scene node that connects to the bus when it enters the tree, as stage nodes do.
class BusListener : public Node {
public:
    // The listener borrows the log and never frees it. Several listeners append to the same
    // vector, so its contents show both who was called and in which order.
    BusListener(std::string name, std::vector<std::string>* heard) : Node(std::move(name)), _heard(heard) {}
    // Connecting waits for entry because the bus is looked up through the tree. The result is used
    // unchecked, so the bus must be registered before a listener enters; BusFixture does that
    // while its members initialise.
    void on_enter() override {
        auto* bus = tree()->service<StageBus>(StageBus::SERVICE_NAME);
        // Passing this ties the connection to the node. The class has no matching disconnect: the
        // tests rely on the connection ending when the node is freed.
        bus->stage_completed.connect(this, &BusListener::on_stage_completed);
    }
    // Builds one entry per call, for example "Director:swamp_walk_01:10". The third argument is
    // left unnamed because no expectation depends on it.
    void on_stage_completed(const std::string& stage_id, int score, double) {
        _heard->push_back(name() + ":" + stage_id + ":" + std::to_string(score));
    }

private:
    std::vector<std::string>* _heard;
};

// Member order matters: the initialiser of bus calls tree.add_service, so tree has to be declared
// first. Ownership of the StageBus moves into the tree and bus is only a borrowed pointer to it.
struct BusFixture : ::testing::Test {
    SceneTree tree;
    StageBus* bus = tree.add_service(std::make_unique<StageBus>());
    std::vector<std::string> heard;
};

// The name is spelled out instead of using SERVICE_NAME, so changing that constant's value fails
// here. Comparing pointers shows that the lookup returns the registered instance itself.
TEST_F(BusFixture, IsReachedByNameAsGlobalService) { EXPECT_EQ(tree.service<StageBus>("StageBus"), bus); }

TEST_F(BusFixture, ListenerOfFreedSceneNoLongerHearsTheBus) {
    // Registered before the scene is set, so this listener connects first and leads the expected
    // list. As a service it belongs to no scene and must keep hearing the bus through each change
    // below.
    Node* service = tree.add_service(std::make_unique<BusListener>("Service", &heard));
    auto scene = std::make_unique<Node>("Stage");
    // Stage is not in the tree yet, so Director connects only once set_current_scene brings the
    // whole scene in.
    scene->add<BusListener>("Director", &heard);
    tree.set_current_scene(std::move(scene));

    bus->stage_completed.emit("swamp_walk_01", 10, 1.0);
    EXPECT_EQ(heard, (std::vector<std::string>{"Service:swamp_walk_01:10", "Director:swamp_walk_01:10"}));

    // Freed at the end of the frame like a scene being left.
    tree.current_scene()->free_later();
    // free_later only marks the scene; a frame has to run before it is gone. Without this step
    // Director would still be connected for the next emission.
    tree.step_frame(1.0 / 60.0);
    heard.clear();
    bus->stage_completed.emit("swamp_walk_02", 20, 2.0);
    EXPECT_EQ(heard, (std::vector<std::string>{"Service:swamp_walk_02:20"}));

    // A scene replaced outright goes quiet too, and its successor is heard.
    auto next = std::make_unique<Node>("Next");
    next->add<BusListener>("NextDirector", &heard);
    tree.set_current_scene(std::move(next));
    // No frame is stepped between this replacement and the next emission, so the old scene's
    // listener has to be disconnected by the time the call returns.
    tree.set_current_scene(std::make_unique<Node>("Empty"));
    heard.clear();
    bus->stage_completed.emit("mire_crossing_05", 30, 3.0);
    EXPECT_EQ(heard, (std::vector<std::string>{"Service:mire_crossing_05:30"}));
    // Checks that the connections of Director and NextDirector were removed, not merely skipped:
    // only the one held by Service is left.
    EXPECT_EQ(bus->stage_completed.connection_count(), 1u);
    (void)service;
}

TEST_F(BusFixture, EmissionFollowsConnectionOrder) {
    std::vector<std::string> order;
    std::vector<std::unique_ptr<Node>> owners;
    // The names are deliberately out of alphabetical order: a bus that sorted its listeners would
    // give a, b, c, d and fail.
    for (const char* n : {"c", "a", "b", "d"}) {
        owners.push_back(std::make_unique<Node>(n));
        Node* o = owners.back().get();
        // The node pointer is captured by value because o ends with each loop pass. The node
        // itself stays at its address when owners grows, since the vector moves only the
        // unique_ptrs.
        bus->combat_event.connect(o, [&order, o](const CombatEvent&) { order.push_back(o->name()); });
    }
    bus->combat_event.emit(CombatEvent(CombatEvent::ATTACK_STARTED));
    EXPECT_EQ(order, (std::vector<std::string>{"c", "a", "b", "d"}));
}

TEST_F(BusFixture, ListenerThatDisconnectsAnotherDuringEmission) {
    Node first("first"), second("second"), third("third");
    std::vector<std::string> order;
    bus->release_inputs_requested.connect(&first, [&] {
        order.push_back("first");
        // Removes a listener whose turn has not come yet. It must already be skipped in the
        // running emission, which is why the first result is first, third.
        bus->release_inputs_requested.disconnect_all(&second);
    });
    bus->release_inputs_requested.connect(&second, [&] { order.push_back("second"); });
    bus->release_inputs_requested.connect(&third, [&] {
        order.push_back("third");
        bus->release_inputs_requested.disconnect_all(&first);  // one already called this emission
    });

    bus->release_inputs_requested.emit();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "third"}));
    order.clear();
    // By now both removals have taken effect: second was dropped by first, and first by third, so
    // third alone answers.
    bus->release_inputs_requested.emit();
    EXPECT_EQ(order, (std::vector<std::string>{"third"}));
}

TEST_F(BusFixture, ListenerFreedByAnEarlierListenerIsSkipped) {
    auto victim = std::make_unique<Node>("victim");
    Node killer("killer");
    int victim_calls = 0;
    // Connected ahead of the victim, so it runs first and destroys the node while the emission is
    // still under way. Swapping the two connections would let the victim be called before it is
    // freed.
    bus->player_landed.connect(&killer, [&] { victim.reset(); });
    // The counter lives in the test and not in the node, so it can still be read after the victim
    // is gone.
    bus->player_landed.connect(victim.get(), [&] { ++victim_calls; });
    bus->player_landed.emit();
    EXPECT_EQ(victim_calls, 0);
}

// With no listener an emission still happens (the trace sees it) and logs nothing.
TEST_F(BusFixture, SignalsWithoutListenersEmitHarmlessly) {
    std::vector<std::string> traced;
    // The name arrives as a string_view; emplace_back makes an owned string from it, which stays
    // valid after the callback returns.
    bus->set_trace([&](std::string_view name, const List&) { traced.emplace_back(name); });
    // Opened before the first emission so that anything logged by the calls below is captured.
    LogCapture log;
    EXPECT_EQ(bus->replay_stage_requested.connection_count(), 0u);
    bus->replay_stage_requested.emit("swamp_walk_02");
    bus->stage01_completion_coda_requested.emit("music_stage01_coda", "assets/audio/coda.wav");
    bus->stage_ready.emit(nullptr);
    bus->lane_gauntlet_completed.emit("rootway_gauntlet_04", 1, 2, 3, 4, 5, 6.5, Dict{});
    EXPECT_EQ(traced, (std::vector<std::string>{"replay_stage_requested", "stage01_completion_coda_requested",
                                                "stage_ready", "lane_gauntlet_completed"}));
    EXPECT_TRUE(log.errors().empty());
    EXPECT_TRUE(log.warnings().empty());
    // The trace function refers to the local vector, while the bus belongs to the fixture and
    // outlives this body, so it is taken off before the vector goes away.
    bus->set_trace(nullptr);
}

TEST_F(BusFixture, TraceSeesEveryEmissionInOrderWithRenderedArguments) {
    struct Line {
        std::string name;
        List args;
    };
    std::vector<Line> lines;
    // Name and arguments are both copied, so every line can be compared after all the emissions
    // are over.
    bus->set_trace([&](std::string_view name, const List& args) {
        lines.push_back({std::string(name), args});
    });

    // A listener that emits from inside an emission: the cause is traced before its effect.
    Node flow("flow");
    // The nested emission runs while stage_completed is still being delivered. For it to land at
    // index 1, the trace must be called before the listeners are.
    bus->stage_completed.connect(
        &flow, [&](const std::string&, int, double) { bus->campaign_coins_changed.emit(7); });
    EXPECT_EQ(bus->stage_completed.connection_count(), 1u);  // tracing adds no connection

    bus->stage_completed.emit("swamp_walk_01", 1200, 61.5);
    bus->checkpoint_activated.emit("cp_gate", Vector2i{320, 704});
    bus->bonus_run_completed.emit("rootway_token_run", 4, 850, 2050, 40.25,
                                  Dict{{"best_points", Value(850)}});

    // Three direct emissions plus the nested one make four. This is an ASSERT because the indexed
    // reads below would run past the end of a shorter vector.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].name, "stage_completed");
    EXPECT_EQ(lines[0].args, (List{Value("swamp_walk_01"), Value(1200), Value(61.5)}));
    EXPECT_EQ(lines[1].name, "campaign_coins_changed");
    EXPECT_EQ(lines[1].args, (List{Value(7)}));
    EXPECT_EQ(lines[2].name, "checkpoint_activated");
    // A Vector2i is rendered as a list of its two integers, so {320, 704} becomes [320, 704]
    // inside the argument list.
    EXPECT_EQ(lines[2].args, (List{Value("cp_gate"), Value(List{Value(320), Value(704)})}));
    EXPECT_EQ(lines[3].args.back(), Value(Dict{{"best_points", Value(850)}}));

    // An empty function turns tracing off: the emission that follows must leave the count at four.
    bus->set_trace({});
    bus->player_landed.emit();
    EXPECT_EQ(lines.size(), 4u);
}

TEST_F(BusFixture, TraceRendersCombatRecordsAndDefinitions) {
    List last;
    // Each emission overwrites last, so it holds only the latest arguments. The second function
    // renders a StageDefinition as a value.
    bus->set_trace([&](std::string_view, const List& args) { last = args; },
                   [](const StageDefinition&) { return Value("swamp_walk_01"); });
    // The hero has to sit in a scene in the tree, because the trace writes a node as its path,
    // here "/Stage/Hero".
    tree.set_current_scene(std::make_unique<Node>("Stage"));
    Node* hero = tree.current_scene()->add<Node>("Hero");
    bus->combat_event.emit(CombatEvent(CombatEvent::HIT_ACCEPTED, hero, {}, "player_jab", 3));
    ASSERT_EQ(last.size(), 1u);
    // This refers into last, which the next emission reassigns, so d must not be read after
    // stage_ready is emitted below.
    const Dict& d = last[0].as_dict();
    EXPECT_EQ(d.get("event_type", {}), Value("HIT_ACCEPTED"));
    EXPECT_EQ(d.get("source", {}), Value("/Stage/Hero"));
    // The fallback is 1 on purpose: if the key were absent, get would return 1 and the check would
    // fail. Passing therefore means that target is present and nil.
    EXPECT_TRUE(d.get("target", Value(1)).is_nil());
    EXPECT_EQ(d.get("attack_cycle_id", {}), Value(3));
    // Fields left unset in this event are still written, so the size stays fixed. Adding or
    // dropping a key in the rendered record changes this number.
    EXPECT_EQ(d.size(), 16u);

    // A null definition must come out as nil, not as the id that the rendering function returns.
    bus->stage_ready.emit(nullptr);
    EXPECT_TRUE(last.at(0).is_nil());
}

// Every signal is traced under its own name: a name copied from a neighbour would misreport it.
TEST_F(BusFixture, EachOfTheFortySevenSignalsTracesItsOwnName) {
    std::vector<std::string> names;
    // The arguments are ignored, so the values emitted below only need to fit each signal's
    // parameters.
    bus->set_trace([&](std::string_view name, const List&) { names.emplace_back(name); });
    const std::string id = "x";
    const Dict d;
    auto& b = *bus;
    // The emissions run in the same order as the expected list. A new signal needs its call and
    // its name at the same position in both.
    b.stage_ready.emit(nullptr);
    b.stage_completed.emit(id, 0, 0.0);
    b.achievement_fanfare_requested.emit(id, 1);
    b.run_state_changed.emit(id);
    b.restart_requested.emit();
    b.continue_requested.emit();
    b.restart_campaign_requested.emit();
    b.replay_stage_requested.emit(id);
    b.player_state_changed.emit(id);
    b.player_facing_changed.emit(true);
    b.player_jump_accepted.emit();
    b.player_landed.emit();
    b.player_health_changed.emit(1, 2);
    b.player_lives_changed.emit(3);
    b.combat_event.emit(CombatEvent(CombatEvent::ENEMY_DEFEATED));
    b.environment_damage_applied.emit(id, 1, 2, Vector2i{});
    b.hazard_state_changed.emit(id, id, 0);
    b.spore_vent_tell_started.emit(id, 1);
    b.boss_health_changed.emit(1, 2);
    b.boss_state_changed.emit(id);
    b.boss_phase_changed.emit(2);
    b.boss_attack_tell_started.emit(id, 1);
    b.boss_root_wave_launched.emit(1, 0);
    b.boss_music_pressure_requested.emit(true);
    b.boss_defeated_music_requested.emit();
    b.score_changed.emit(0);
    b.campaign_coins_changed.emit(0);
    b.extra_life_awarded.emit(4, 255);
    b.wave_state_changed.emit(id, 0);
    b.checkpoint_activated.emit(id, Vector2i{});
    b.encounter_cleared.emit(id, 0);
    b.guidance_revealed.emit(id);
    b.story_event_requested.emit(id, id, id);
    b.story_event_presented.emit(id, id, id);
    b.story_run_reset_requested.emit();
    b.music_mute_requested.emit();
    b.music_volume_requested.emit(-8.0);
    b.music_is_muted_changed.emit(false);
    b.music_volume_changed.emit(-8.0);
    b.stage01_completion_coda_requested.emit(id, id);
    b.settings_visibility_changed.emit(true);
    b.release_inputs_requested.emit();
    b.bonus_token_collected.emit(id, id, 1, 2, 3);
    b.bonus_run_completed.emit(id, 1, 2, 3, 4.0, d);
    b.lane_prize_collected.emit(id, id, 1, 2, 3);
    b.lane_hazard_resolved.emit(id, id, id, id, 1, 2, 3, 4);
    b.lane_gauntlet_completed.emit(id, 1, 2, 3, 4, 5, 6.0, d);
    const std::vector<std::string> expected = {
        "stage_ready",
        "stage_completed",
        "achievement_fanfare_requested",
        "run_state_changed",
        "restart_requested",
        "continue_requested",
        "restart_campaign_requested",
        "replay_stage_requested",
        "player_state_changed",
        "player_facing_changed",
        "player_jump_accepted",
        "player_landed",
        "player_health_changed",
        "player_lives_changed",
        "combat_event",
        "environment_damage_applied",
        "hazard_state_changed",
        "spore_vent_tell_started",
        "boss_health_changed",
        "boss_state_changed",
        "boss_phase_changed",
        "boss_attack_tell_started",
        "boss_root_wave_launched",
        "boss_music_pressure_requested",
        "boss_defeated_music_requested",
        "score_changed",
        "campaign_coins_changed",
        "extra_life_awarded",
        "wave_state_changed",
        "checkpoint_activated",
        "encounter_cleared",
        "guidance_revealed",
        "story_event_requested",
        "story_event_presented",
        "story_run_reset_requested",
        "music_mute_requested",
        "music_volume_requested",
        "music_is_muted_changed",
        "music_volume_changed",
        "stage01_completion_coda_requested",
        "settings_visibility_changed",
        "release_inputs_requested",
        "bonus_token_collected",
        "bonus_run_completed",
        "lane_prize_collected",
        "lane_hazard_resolved",
        "lane_gauntlet_completed",
    };
    // Guards the length of the hand-written list, so a name and its emission cannot be dropped
    // together unnoticed. Raise the number when a signal is added.
    ASSERT_EQ(expected.size(), 47u);
    // One comparison covers spelling, order and count: a signal carrying its neighbour's name
    // shows up as a duplicate at its own position.
    EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace kel
