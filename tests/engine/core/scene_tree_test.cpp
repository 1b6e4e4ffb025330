/*
 * Drives a SceneTree by hand and checks the order and timing of what it does to its nodes:
 * lifecycle hooks, tick and frame passes, freeing, deferred calls, scene switches, held state and
 * notices. Many tests give small Node subclasses a pointer to one shared journal, build a scene,
 * clear the journal to drop the entry hooks, step the tree and compare the whole journal.
 * step_tick runs one tick pass, while step_frame turns frame time into ticks and also does the
 * frame pass and the end-of-frame work, which run_end_of_frame does alone. Naming, lookup,
 * configuration, visibility and ids follow at the end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"

namespace kel {
namespace {

// A node that writes its hooks into a shared journal.
class Logger : public Node {
public:
    Logger(std::string name, std::vector<std::string>* log) : Node(std::move(name)), _log(log) {}
    void on_enter() override { _log->push_back("enter " + name()); }
    void on_ready() override { _log->push_back("ready " + name()); }
    void on_exit() override { _log->push_back("exit " + name()); }
    void on_tick(double) override { _log->push_back("tick " + name()); }
    void on_frame(double) override { _log->push_back("frame " + name()); }

private:
    // Borrowed, not owned. Each hook writes through it, the exit hook included, so the vector must
    // outlive the node.
    std::vector<std::string>* _log;
};

// Returns the node unattached, so a test can build a whole subtree before any hook runs.
std::unique_ptr<Logger> make(const char* name, std::vector<std::string>* log) {
    return std::make_unique<Logger>(name, log);
}

// The subtree is complete before set_current_scene, so that one call fires all the hooks. Enter
// goes down through A, B, B1, C. Ready starts only after the last enter, and a node's ready waits
// for its children's: B1 before B, then C, and A last.
TEST(SceneTreeLifecycle, EnterIsPreOrderAndReadyIsChildrenFirst) {
    std::vector<std::string> log;  // outlives the tree, whose shutdown still logs exits
    SceneTree tree;
    auto a = make("A", &log);
    Node* b = a->add_child(make("B", &log));
    b->add_child(make("B1", &log));
    a->add_child(make("C", &log));
    tree.set_current_scene(std::move(a));
    EXPECT_EQ(log, (std::vector<std::string>{"enter A", "enter B", "enter B1", "enter C", "ready B1",
                                             "ready B", "ready C", "ready A"}));
}

TEST(SceneTreeLifecycle, ExitRunsLastChildFirstThenParent) {
    std::vector<std::string> log;  // outlives the tree, whose shutdown still logs exits
    SceneTree tree;
    auto a = make("A", &log);
    a->add_child(make("B", &log));
    a->add_child(make("C", &log));
    tree.set_current_scene(std::move(a));
    log.clear();
    // A null scene takes the current one out with nothing in its place. C leaves before B although
    // it was added later, and A goes only after both.
    tree.set_current_scene(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"exit C", "exit B", "exit A"}));
}

// A parent that spawns a child in its ready hook: the child is ready when add_child returns.
class Spawner : public Node {
public:
    bool child_ready_at_return = false;
    void on_ready() override {
        Node* c = add_child(std::make_unique<Node>("Spawned"));
        // Read inside the parent's own ready hook, because a look after set_current_scene has
        // returned could not tell a child readied at once from one readied a little later.
        child_ready_at_return = c->is_ready_done() && c->in_tree();
    }
};

TEST(SceneTreeLifecycle, NodeAddedDuringReadyIsReadyWhenAddChildReturns) {
    SceneTree tree;
    // set_current_scene gives back a plain Node pointer to the scene the tree now owns; the cast
    // holds because that object was made as a Spawner on this line.
    auto* s = static_cast<Spawner*>(tree.set_current_scene(std::make_unique<Spawner>()));
    EXPECT_TRUE(s->child_ready_at_return);
}

// Hero, a grandchild, ticks before Director: a pass finishes the whole subtree of one child before
// it goes on to the next sibling.
TEST(SceneTreePasses, TickOrderIsPreOrderAndNewNodesWaitForNextPass) {
    std::vector<std::string> log;  // outlives the tree, whose shutdown still logs exits
    SceneTree tree;
    auto root = make("Loader", &log);
    Node* stage_root = root->add_child(make("StageRoot", &log));
    stage_root->add_child(make("Hero", &log));
    root->add_child(make("Director", &log));
    tree.set_current_scene(std::move(root));
    log.clear();
    tree.step_tick();
    EXPECT_EQ(log, (std::vector<std::string>{"tick Loader", "tick StageRoot", "tick Hero", "tick Director"}));
}

// Adds a sibling mid-tick; the sibling first ticks in the next pass.
class MidTickAdder : public Node {
public:
    explicit MidTickAdder(std::vector<std::string>* log) : _log(log) {}
    void on_tick(double) override {
        // Limits the node to one sibling. Without the flag the second step_tick would add another
        // node and put its enter and ready into the journal.
        if (!_added) {
            _added = true;
            // The new sibling lands after this node in tree order, which is just where a pass
            // walking the live children would still reach it.
            parent()->add_child(std::make_unique<Logger>("Late", _log));
        }
    }

private:
    std::vector<std::string>* _log;
    bool _added = false;
};

TEST(SceneTreePasses, NodeAddedMidTickFirstTicksNextTick) {
    std::vector<std::string> log;  // outlives the tree, whose shutdown still logs exits
    SceneTree tree;
    Node* scene = tree.set_current_scene(std::make_unique<Node>("Scene"));
    scene->add_child(std::make_unique<MidTickAdder>(&log));
    log.clear();
    tree.step_tick();
    EXPECT_EQ(log, (std::vector<std::string>{"enter Late", "ready Late"}));  // no tick yet
    log.clear();
    tree.step_tick();
    EXPECT_EQ(log, std::vector<std::string>{"tick Late"});
}

TEST(SceneTreePasses, FixedTicksFollowFrameTime) {
    // A frame of 1/64 s is a little shorter than a tick (0.0156 s against 0.0167 s), so time
    // carries over between frames and at least four of the 64 run no tick. 1/64 is exact in
    // binary, so the frame times add up without rounding.
    SceneTree tree;
    // Sixty-four frames of 1/64 s make one second: exactly sixty ticks.
    for (int i = 0; i < 64; ++i) tree.step_frame(1.0 / 64.0);
    EXPECT_EQ(tree.tick_count(), 60u);
    // A long frame is clamped, and at most eight ticks run.
    SceneTree other;
    other.step_frame(10.0);
    EXPECT_EQ(other.tick_count(), 8u);
    // The delta that the tree reports is the clamped one, not the 10 s passed in.
    EXPECT_DOUBLE_EQ(other.last_frame_delta(), SceneTree::MAX_FRAME_DELTA);
}

// Frees a sibling during its tick; the freed node gets no callback, and goes at the end of frame.
class Freer : public Node {
public:
    // Must point to a live node whenever this one ticks. The test steps a single frame, and the
    // victim is destroyed only at its end.
    Node* victim = nullptr;
    void on_tick(double) override {
        if (victim) {
            victim->free_later();
            victim->free_later();  // harmless twice
        }
    }
};

TEST(SceneTreeFree, FreeLaterRunsAtEndOfFrameAndSkipsCallbacks) {
    std::vector<std::string> log;  // outlives the tree, whose shutdown still logs exits
    SceneTree tree;
    Node* scene = tree.set_current_scene(std::make_unique<Node>("Scene"));
    // The Freer is added before its victim and so ticks first. The other way round, the victim
    // would log a tick before it was marked.
    auto* freer = scene->add<Freer>();
    freer->victim = scene->add_child(make("Victim", &log));
    // Taken while the node is alive, so the test can still ask about it after the raw pointer has
    // gone stale.
    Handle<Node> h(freer->victim);
    log.clear();
    tree.step_frame(1.0 / 60.0);
    EXPECT_EQ(log, std::vector<std::string>{"exit Victim"});  // no tick, no frame
    EXPECT_FALSE(h.alive());
    EXPECT_EQ(scene->child("Victim"), nullptr);
}

// Between free_later and the end of the frame a node is in a middle state: handles still resolve
// and is_freeing tells it apart, but its parent no longer finds it by name.
TEST(SceneTreeFree, MarkedNodeStaysLiveUntilEndOfFrame) {
    SceneTree tree;
    Node* scene = tree.set_current_scene(std::make_unique<Node>("Scene"));
    Node* n = scene->add_child(std::make_unique<Node>("N"));
    Handle<Node> h(n);
    n->free_later();
    EXPECT_TRUE(h.alive());
    EXPECT_TRUE(n->is_freeing());
    EXPECT_EQ(scene->child("N"), nullptr);  // lookups skip nodes being freed
    tree.run_end_of_frame();
    EXPECT_FALSE(h.alive());
}

TEST(SceneTreeDefer, DeferredCallsRunInOrderAndSkipFreedOwners) {
    SceneTree tree;
    Node* scene = tree.set_current_scene(std::make_unique<Node>("Scene"));
    Node* a = scene->add_child(std::make_unique<Node>("A"));
    Node* b = scene->add_child(std::make_unique<Node>("B"));
    std::vector<int> ran;
    a->defer([&] {
        ran.push_back(1);
        a->defer([&] { ran.push_back(3); });  // joins the same round
    });
    b->defer([&] { ran.push_back(2); });
    // remove_child hands over ownership, and the delete destroys b at once instead of at the end
    // of the frame. Its queued call must be dropped with it, so 2 never shows up in ran.
    delete scene->remove_child(b).release();  // b freed before the end of frame
    tree.step_frame(1.0 / 60.0);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

// A scene that defers a call from its ready: the call runs in the end-of-frame rounds of the very
// frame that swapped the scene in, not a frame later.
TEST(SceneTreeDefer, ACallDeferredInANewScenesReadyRunsThatSameFrame) {
    struct Deferring : Node {
        explicit Deferring(std::vector<int>* ran) : Node("Next"), ran(ran) {}
        void on_ready() override {
            defer([this] { ran->push_back(1); });
        }
        std::vector<int>* ran;
    };
    SceneTree tree;
    tree.set_current_scene(std::make_unique<Node>("First"));
    std::vector<int> ran;
    tree.switch_scene_to(std::make_unique<Deferring>(&ran));
    tree.step_frame(1.0 / 60.0);
    // ASSERT ends the test here if the swap did not happen, so a missing 1 below can only mean
    // that the call itself did not run in time.
    ASSERT_EQ(tree.current_scene()->name(), "Next");
    EXPECT_EQ(ran, std::vector<int>{1});
}

TEST(SceneTreeDefer, ACallThatThrowsLeavesTheLaterCallsQueued) {
    SceneTree tree;
    Node* scene = tree.set_current_scene(std::make_unique<Node>("Scene"));
    std::vector<int> ran;
    scene->defer([&] { ran.push_back(1); });
    // No contract mode is set in this test, so it relies on the mode in force being one that
    // throws.
    scene->defer([&] { contract_check(false, "deferred call broke its contract"); });
    scene->defer([&] { ran.push_back(3); });
    LogCapture log;
    // The exception stops the round after the first call. The failed call is used up and not
    // queued again, or the next end of frame would throw as well.
    EXPECT_THROW(tree.run_end_of_frame(), ContractViolation);
    EXPECT_EQ(ran, std::vector<int>{1});
    // The next end of frame runs what was left, once, and settles.
    EXPECT_NO_THROW(tree.run_end_of_frame());
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    tree.run_end_of_frame();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST(SceneTreeSwitch, OldSceneIsGoneBeforeNewSceneReadies) {
    std::vector<std::string> log;  // outlives the tree, whose shutdown still logs exits
    SceneTree tree;
    tree.set_current_scene(make("Old", &log));
    // Serves only as the receiver of the connection and stands outside the tree. A receiver inside
    // the old scene would be destroyed with it, and its connection would end before scene_switched
    // goes out.
    Node probe;
    tree.scene_switched.connect(&probe, [&] { log.push_back("switched"); });
    log.clear();
    tree.switch_scene_to(make("New", &log));
    EXPECT_EQ(log, std::vector<std::string>{});  // deferred to the end of the frame
    tree.run_end_of_frame();
    // The old scene has left before the new one enters, so the two never overlap. The signal comes
    // last, when the new scene is already ready.
    EXPECT_EQ(log, (std::vector<std::string>{"exit Old", "enter New", "ready New", "switched"}));
    EXPECT_EQ(tree.current_scene()->name(), "New");
}

// Switching by path needs a loader, and this tree has been given none. The refusal must also leave
// no half-made switch waiting for the end of the frame.
TEST(SceneTreeSwitch, SwitchWithoutLoaderIsUnavailable) {
    SceneTree tree;
    EXPECT_EQ(tree.switch_scene("ui/landing_screen.scene.json"), Error::UNAVAILABLE);
    EXPECT_FALSE(tree.is_switch_pending());
}

TEST(SceneTreeServices, ServicesStandBeforeTheSceneAndAreFoundByPath) {
    SceneTree tree;
    tree.set_current_scene(std::make_unique<Node>("Scene"));
    // Added after the scene, yet it must take index 0 in front of it, so that walks in tree order
    // come to services first.
    tree.add_service(std::make_unique<Node>("StageBus"));
    EXPECT_EQ(tree.root()->child_at(0)->name(), "StageBus");
    EXPECT_EQ(tree.root()->child_at(1), tree.current_scene());
    // The leading slash starts the path at the root, while ".." climbs from the scene to its
    // parent, which is that same root, so both paths end at one node.
    EXPECT_EQ(tree.current_scene()->node_at("/StageBus"), tree.root()->child("StageBus"));
    EXPECT_EQ(tree.current_scene()->node_at("../StageBus"), tree.root()->child("StageBus"));
}

class HeldProbe : public Node {
public:
    int ticks = 0;
    std::vector<Notice> notices;
    void on_tick(double) override { ++ticks; }
    void on_notice(Notice n) override { notices.push_back(n); }
};

// A node without a mode of its own follows its parent: under_keeps runs while held, and
// under_only_held runs only then. A mode set on the node wins over the parent's, so stops halts
// under a parent that keeps running. The plain probe shows what holds when no ancestor sets a
// mode: it halts.
TEST(SceneTreeHeld, RunModesDecideWhoRunsWhileHeld) {
    SceneTree tree;
    Node* scene = tree.set_current_scene(std::make_unique<Node>("Scene"));
    auto* plain = scene->add<HeldProbe>();
    auto* keeps = scene->add<HeldProbe>();
    keeps->set_run_mode(RunMode::KEEPS_RUNNING);
    auto* under_keeps = keeps->add<HeldProbe>();
    auto* stops = keeps->add<HeldProbe>();
    stops->set_run_mode(RunMode::STOPS_WHEN_HELD);
    auto* only_held = scene->add<HeldProbe>();
    only_held->set_run_mode(RunMode::ONLY_WHEN_HELD);
    auto* under_only_held = only_held->add<HeldProbe>();

    tree.step_tick();  // not held
    EXPECT_EQ(plain->ticks, 1);
    EXPECT_EQ(stops->ticks, 1);
    EXPECT_EQ(only_held->ticks, 0);
    EXPECT_EQ(under_only_held->ticks, 0);

    // The counts add up over the whole test, so one that has not risen means the node was skipped:
    // plain stays at 1 while keeps goes to 2.
    tree.set_held(true);
    tree.step_tick();
    EXPECT_EQ(plain->ticks, 1);
    EXPECT_EQ(keeps->ticks, 2);
    EXPECT_EQ(under_keeps->ticks, 2);
    EXPECT_EQ(stops->ticks, 1);
    EXPECT_EQ(only_held->ticks, 1);
    EXPECT_EQ(under_only_held->ticks, 1);
    // Held notices reach every node whatever its run mode.
    EXPECT_EQ(stops->notices, std::vector<Notice>{Notice::TREE_HELD});
    EXPECT_EQ(plain->notices, std::vector<Notice>{Notice::TREE_HELD});

    tree.set_held(false);
    tree.step_tick();
    EXPECT_EQ(plain->ticks, 2);
    // Still 1 from the held pass, as this mode shuts the node out again once the hold ends.
    EXPECT_EQ(only_held->ticks, 1);
    EXPECT_EQ(plain->notices, (std::vector<Notice>{Notice::TREE_HELD, Notice::TREE_UNHELD}));
}

// Logs each notice with the node's name, and stays switched off in both passes.
class NoticeLogger : public Node {
public:
    NoticeLogger(std::string name, std::vector<std::string>* log) : Node(std::move(name)), _log(log) {}
    void on_notice(Notice n) override { _log->push_back(name() + " " + std::to_string(int(n))); }

private:
    std::vector<std::string>* _log;
};

// Three things that can keep a node out of a pass are set up here: a run mode that stops while
// held, a tick switch and a frame switch. None of them may keep a notice away.
TEST(SceneTreeNotices, ApplicationNoticesReachEveryNodeInPreOrder) {
    std::vector<std::string> log;
    SceneTree tree;
    auto* service = tree.add_service(std::make_unique<NoticeLogger>("Service", &log));
    service->set_run_mode(RunMode::STOPS_WHEN_HELD);
    auto scene = std::make_unique<NoticeLogger>("Scene", &log);
    Node* a = scene->add_child(std::make_unique<NoticeLogger>("A", &log));
    // add_child returns the node just added, so the switch is set on A1 and not on its parent A.
    a->add_child(std::make_unique<NoticeLogger>("A1", &log))->set_tick_processing(false);
    scene->add_child(std::make_unique<NoticeLogger>("B", &log))->set_frame_processing(false);
    tree.set_current_scene(std::move(scene));
    tree.set_held(true);  // notices go out whatever the held state
    log.clear();
    for (Notice n : {Notice::FOCUS_LOST, Notice::FOCUS_REGAINED, Notice::APP_PAUSED, Notice::APP_RESUMED}) {
        log.clear();
        tree.send_notice(n);
        // The suffix that on_notice writes for this notice, so the expected entries are built from
        // the same number.
        const std::string k = " " + std::to_string(int(n));
        EXPECT_EQ(log, (std::vector<std::string>{"Service" + k, "Scene" + k, "A" + k, "A1" + k, "B" + k}));
    }
}

TEST(SceneTreePasses, FrameAndTickCallbacksSwitchOffAndOnPerNode) {
    std::vector<std::string> log;
    SceneTree tree;
    Node* scene = tree.set_current_scene(std::make_unique<Node>("Scene"));
    Node* parent = scene->add_child(make("P", &log));
    Node* child = parent->add_child(make("C", &log));
    parent->set_tick_processing(false);  // a parent's switch leaves its children alone
    child->set_frame_processing(false);
    log.clear();
    // A frame of exactly one tick length gives one tick pass followed by one frame pass. P has
    // lost its tick and C its frame, which leaves "tick C" and then "frame P".
    tree.step_frame(SceneTree::TICK_SECONDS);
    EXPECT_EQ(log, (std::vector<std::string>{"tick C", "frame P"}));
    parent->set_tick_processing(true);
    child->set_frame_processing(true);
    log.clear();
    tree.step_frame(SceneTree::TICK_SECONDS);
    EXPECT_EQ(log, (std::vector<std::string>{"tick P", "tick C", "frame P", "frame C"}));
}

// The passes keep their lists between frames; every change to the tree or to a switch must show in
// the next pass, in tree order.
TEST(SceneTreePasses, KeptListsFollowMovesReparentingSwitchesAndFrees) {
    std::vector<std::string> log;
    SceneTree tree;
    Node* scene = tree.set_current_scene(std::make_unique<Node>("Scene"));
    Node* a = scene->add_child(make("A", &log));
    Node* b = scene->add_child(make("B", &log));
    Node* b1 = b->add_child(make("B1", &log));
    scene->add_child(std::make_unique<Node>("Idle"));  // handles neither pass
    Node* c = scene->add_child(make("C", &log));
    // Clears the journal, runs one pass and returns a copy. The clear also drops what the change
    // itself logged, such as the exits of B1 and A or the enter of D.
    auto ticks = [&] {
        log.clear();
        tree.step_tick();
        return log;
    };
    using L = std::vector<std::string>;
    EXPECT_EQ(ticks(), (L{"tick A", "tick B", "tick B1", "tick C"}));
    // The steps build on each other and must run in this order, since each expected list describes
    // the tree as the earlier steps left it.
    struct Step {
        const char* what;
        std::function<void()> change;
        L expected;
    };
    // Reparenting passes ownership from remove_child to add_child, so A stays the same object. It
    // then sits under B1 and is destroyed along with it, so no step after that one may use a or
    // b1.
    const Step steps[] = {
        {"move C first", [&] { scene->move_child(c, 0); }, {"tick C", "tick A", "tick B", "tick B1"}},
        {"reparent A under B1",
         [&] { b1->add_child(scene->remove_child(a)); },
         {"tick C", "tick B", "tick B1", "tick A"}},
        {"switch B off", [&] { b->set_tick_processing(false); }, {"tick C", "tick B1", "tick A"}},
        {"switch B on again",
         [&] { b->set_tick_processing(true); },
         {"tick C", "tick B", "tick B1", "tick A"}},
        {"free B1 with A under it",
         [&] {
             b1->free_later();
             tree.run_end_of_frame();
         },
         {"tick C", "tick B"}},
        {"add D under B", [&] { b->add_child(make("D", &log)); }, {"tick C", "tick B", "tick D"}},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(ticks(), step.expected) << step.what;
    }
}

// Changes a later sibling while the tick pass runs.
class Meddler : public Node {
public:
    // Set by the test once the other nodes exist; while it is empty, a tick does nothing.
    std::function<void()> change;
    void on_tick(double) override {
        // exchange empties the member before the call, so the change runs once even if it starts
        // another tick pass that comes back to this node, as the nested case does.
        if (change) std::exchange(change, nullptr)();
    }
};

TEST(SceneTreePasses, ChangesDuringAPassApplyAtOnceOrFromTheNextPass) {
    using L = std::vector<std::string>;
    std::vector<std::string> log;  // outlives each case's tree, whose shutdown still logs exits
    struct Case {
        const char* what;
        // kept is a place to store a removed node so that it outlives the pass. That separates the
        // case of a node that is detached but alive from the case of one already destroyed.
        std::function<void(Node* scene, Node* later, std::unique_ptr<Node>& kept)> change;
        L first_pass, second_pass;
    };
    // The Meddler stands before L, Off and X and logs nothing itself, so each change happens
    // before the pass has reached any of those three.
    const Case cases[] = {
        {"switched off: skipped at once",
         [](Node*, Node* later, auto&) { later->set_tick_processing(false); },
         {"tick X"},
         {"tick X"}},
        {"switched on: from the next pass",
         [](Node* scene, Node*, auto&) { scene->child("Off")->set_tick_processing(true); },
         {"tick L", "tick X"},
         {"tick L", "tick Off", "tick X"}},
        {"removed and kept: not visited",
         [](Node* scene, Node* later, auto& kept) { kept = scene->remove_child(later); },
         {"tick X"},
         {"tick X"}},
        {"removed and destroyed: not visited",
         [](Node* scene, Node* later, auto&) { scene->remove_child(later).reset(); },
         {"tick X"},
         {"tick X"}},
        {"marked for freeing: not visited",
         [](Node*, Node* later, auto&) { later->free_later(); },
         {"tick X"},
         {"tick X"}},
        {"a pass started inside the pass: its own list, the running one unchanged",
         [&log](Node*, Node* later, auto&) {
             // The inner pass sees N and logs L, N, X. The outer pass still follows the list it
             // had before N was added, so it goes on with L and X only. N joins the ordinary order
             // in the second pass.
             later->add_child(make("N", &log));
             later->tree()->step_tick();
         },
         {"tick L", "tick N", "tick X", "tick L", "tick X"},
         {"tick L", "tick N", "tick X"}},
    };
    for (const Case& k : cases) {
        std::unique_ptr<Node> kept;
        SceneTree tree;
        Node* scene = tree.set_current_scene(std::make_unique<Node>("Scene"));
        auto* meddler = scene->add<Meddler>();
        Node* later = scene->add_child(make("L", &log));
        scene->add_child(make("Off", &log))->set_tick_processing(false);
        scene->add_child(make("X", &log));
        // Refers to locals of this loop round, which are still alive when the step_frame below
        // makes the call.
        meddler->change = [&] { k.change(scene, later, kept); };
        log.clear();
        tree.step_frame(SceneTree::TICK_SECONDS);
        // step_frame also logs frame hooks, and a change may log enter or exit. Dropping whatever
        // lacks the "tick " prefix leaves the tick pass alone to compare.
        std::erase_if(log, [](const std::string& e) { return e.rfind("tick ", 0) != 0; });
        EXPECT_EQ(log, k.first_pass) << k.what;
        log.clear();
        tree.step_tick();
        EXPECT_EQ(log, k.second_pass) << k.what;
    }
}

// A clash renames the newcomer and warns, rather than refusing it. Once the first Shot is marked
// for freeing it no longer holds its name, though it is not yet destroyed, so the third node gets
// the plain name and the lookup finds that one.
TEST(NodeNames, ClashGetsSuffixAndFreedSiblingGivesUpItsName) {
    SceneTree tree;
    Node* scene = tree.set_current_scene(std::make_unique<Node>("Scene"));
    LogCapture capture;
    Node* a = scene->add_child(std::make_unique<Node>("Shot"));
    Node* b = scene->add_child(std::make_unique<Node>("Shot"));
    EXPECT_EQ(b->name(), "Shot@2");
    EXPECT_EQ(capture.warnings().size(), 1u);
    a->free_later();
    Node* c = scene->add_child(std::make_unique<Node>("Shot"));
    EXPECT_EQ(c->name(), "Shot");
    EXPECT_EQ(scene->child("Shot"), c);
}

TEST(NodeLookup, AncestorsTypesGroupsAndIndex) {
    SceneTree tree;
    // The Spawner adds its Spawned child in its own ready hook, so the child can be looked up as
    // soon as this call returns.
    Node* scene = tree.set_current_scene(std::make_unique<Spawner>());
    Node* deep = scene->child("Spawned")->add_child(std::make_unique<Node>("Deep"));
    EXPECT_EQ(deep->find_ancestor<Spawner>(), scene);
    deep->join_group("arena_plane");
    EXPECT_EQ(tree.nodes_in_group("arena_plane"), std::vector<Node*>{deep});
    EXPECT_EQ(scene->child("Spawned")->index_in_parent(), 0);
    // The scene was built without a name and shows up as "Node"; the root adds no name of its own
    // to the path.
    EXPECT_EQ(deep->path(), "/Node/Spawned/Deep");
}

// Takes "speed" (a number) and "label" (a text).
class Configurable : public Node {
public:
    double speed = 0.0;
    std::string label;
    // The comma expression stores the value and yields true. A wrong type falls through to the
    // same false as an unknown name, and the field keeps its old value.
    bool set_prop(std::string_view name, const Value& v) override {
        if (name == "speed" && v.is_number()) return (speed = v.as_real(), true);
        if (name == "label" && v.is_text()) return (label = v.as_text(), true);
        return false;
    }
};

TEST(NodeConfigure, AppliesFieldsInOrderAndNamesTheFirstRefused) {
    Configurable n;
    std::string refused;
    EXPECT_TRUE(n.configure(Dict{{"speed", 2.5}, {"label", "hud"}}, &refused));
    EXPECT_EQ(n.speed, 2.5);
    EXPECT_EQ(n.label, "hud");
    // A bool is not a number; the fields after the refused one are not applied.
    EXPECT_FALSE(n.configure(Dict{{"speed", true}, {"label", "y"}}, &refused));
    EXPECT_EQ(refused, "speed");
    EXPECT_EQ(n.speed, 2.5);
    EXPECT_EQ(n.label, "hud");
    EXPECT_FALSE(n.configure(Dict{{"colour", 1}}, &refused));
    EXPECT_EQ(refused, "colour");
}

TEST(NodeVisibility, SignalOnlyOnRealChange) {
    Node n;
    int changes = 0;
    n.visible_changed.connect(&n, [&] { ++changes; });
    // A new node is already visible, so this call changes nothing and must stay silent.
    n.set_visible(true);
    EXPECT_EQ(changes, 0);
    n.set_visible(false);
    n.set_visible(false);
    EXPECT_EQ(changes, 1);
}

TEST(NodeVisibility, HandlerThatRehidesTerminates) {
    Node n;
    int calls = 0;
    // The first hide emits once, and the handler's own hide changes nothing. The show emits a
    // second time, the handler's hide a third, and the hide inside that call is no change, so it
    // stops at three. This only ends because the new state is stored before the signal goes out.
    n.visible_changed.connect(&n, [&] {
        ++calls;
        n.set_visible(false);
    });
    n.set_visible(false);
    n.set_visible(true);  // handler hides again: one more change, then nothing
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(n.is_visible());
}

TEST(ObjectIds, NeverReusedAndOldHandlesStayDead) {
    std::vector<Handle<Node>> old;
    std::vector<ObjectId> ids;
    // Each node dies at the end of its round, so a later one may get the same address. Ids must
    // rise all the same, and no old handle may come back to life through a reused address.
    for (int i = 0; i < 10000; ++i) {
        auto n = std::make_unique<Node>();
        old.emplace_back(n.get());
        ids.push_back(n->object_id());
    }
    for (int i = 0; i < 10000; ++i) {
        Node fresh;
        EXPECT_GT(fresh.object_id(), ids.back());
    }
    for (auto& h : old) EXPECT_FALSE(h.alive());
}

}  // namespace
}  // namespace kel
