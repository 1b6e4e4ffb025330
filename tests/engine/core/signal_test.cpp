/*
 * Checks who hears a Signal, in what order, and what happens when connections change during an
 * emission. Receivers are nodes and a connection ends when its receiver is destroyed, so tests
 * connect a few nodes, emit numbers and compare what was heard. The number in a journal entry
 * tells one emission from another, which matters when they nest.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/signal.h"

namespace kel {
namespace {

class Listener : public Node {
public:
    explicit Listener(std::vector<std::string>* log, std::string tag = "L") : Node(tag), _log(log) {}
    void hear(int v) { _log->push_back(name() + ":" + std::to_string(v)); }
    // Leaves a "base:" entry, so a call that missed the override would show in the journal; the
    // override records elsewhere.
    virtual void virt(int v) { _log->push_back("base:" + std::to_string(v)); }

private:
    std::vector<std::string>* _log;
};

class Derived : public Listener {
public:
    using Listener::Listener;
    void virt(int v) override { _seen.push_back(v); }
    std::vector<int> _seen;
};

TEST(Signal, EmissionOrderIsConnectionOrder) {
    std::vector<std::string> log;
    Listener a(&log, "A"), b(&log, "B"), c(&log, "C");
    Signal<int> s;
    // Connected as B, A, C, so neither construction order nor name order could give the expected
    // result.
    s.connect(&b, &Listener::hear);
    s.connect(&a, &Listener::hear);
    s.connect(&c, &Listener::hear);
    s.emit(7);
    EXPECT_EQ(log, (std::vector<std::string>{"B:7", "A:7", "C:7"}));
}

TEST(Signal, ConnectionEndsWithItsReceiver) {
    std::vector<std::string> log;
    Signal<int> s;
    {
        // Destroyed at the end of the block with no disconnect call; the signal must then neither
        // call it nor count it.
        Listener gone(&log, "Gone");
        s.connect(&gone, &Listener::hear);
    }
    s.emit(1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(s.connection_count(), 0u);
}

TEST(Signal, ListenerOfFreedSceneNoLongerHears) {
    std::vector<std::string> log;
    Signal<int> bus;
    SceneTree tree;
    auto scene = std::make_unique<Node>("Scene");
    auto* l = scene->add<Listener>(&log);
    tree.set_current_scene(std::move(scene));
    bus.connect(l, &Listener::hear);
    tree.switch_scene_to(std::make_unique<Node>("Next"));
    // The switch happens here and destroys the old scene with its listener, before the bus emits.
    tree.run_end_of_frame();
    bus.emit(3);
    EXPECT_TRUE(log.empty());
}

TEST(Signal, DuplicateMemberConnectionIsRefusedWithWarning) {
    std::vector<std::string> log;
    Listener a(&log);
    Signal<int> s;
    LogCapture capture;
    EXPECT_TRUE(s.connect(&a, &Listener::hear));
    // The same receiver and member function may be connected once. The second try returns false
    // and leaves the first connection in place, so one emission gives one entry.
    EXPECT_FALSE(s.connect(&a, &Listener::hear));
    EXPECT_TRUE(s.is_connected(&a, &Listener::hear));
    EXPECT_EQ(capture.warnings().size(), 1u);
    s.emit(1);
    EXPECT_EQ(log.size(), 1u);
}

TEST(Signal, VirtualMemberDispatchesToOverride) {
    std::vector<std::string> log;
    Derived d(&log);
    Signal<int> s;
    // The cast matches the receiver to the class of the member pointer; the call still goes
    // through virtual dispatch.
    s.connect(static_cast<Listener*>(&d), &Listener::virt);
    s.emit(5);
    EXPECT_EQ(d._seen, std::vector<int>{5});
    EXPECT_TRUE(log.empty());
}

// Re-entrancy table: what a handler does during an emission, and who runs.
struct ReentryCase {
    const char* name;
    // The first listener's handler; it owns its node a (and may free it).
    std::function<void(Signal<int>&, std::unique_ptr<Node>&, Node&, Node&, std::vector<std::string>&, int)>
        first;
    // The second emission uses the same signal, so it shows which connections the first one left
    // behind.
    std::vector<std::string> expected_first_emit;
    std::vector<std::string> expected_second_emit;
};

TEST(Signal, ReentrancyTable) {
    std::vector<ReentryCase> cases = {
        {"disconnects itself",
         [](Signal<int>& s, std::unique_ptr<Node>& a, Node&, Node&, std::vector<std::string>& log, int v) {
             log.push_back("a" + std::to_string(v));
             s.disconnect_all(a.get());
         },
         {"a1", "b1", "c1"},
         {"b2", "c2"}},
        {"disconnects a later listener",
         [](Signal<int>& s, std::unique_ptr<Node>&, Node& b, Node&, std::vector<std::string>& log, int v) {
             log.push_back("a" + std::to_string(v));
             s.disconnect_all(&b);
         },
         {"a1", "c1"},
         {"a2", "c2"}},
        {"connects a new listener",
         [](Signal<int>& s, std::unique_ptr<Node>& a, Node&, Node&, std::vector<std::string>& log, int v) {
             log.push_back("a" + std::to_string(v));
             // A listener added during an emission is not called by it, so n first appears for 2,
             // at the end. The test on v keeps the second emission from adding another.
             if (v == 1) s.connect(a.get(), [&log](int w) { log.push_back("n" + std::to_string(w)); });
         },
         {"a1", "b1", "c1"},
         {"a2", "b2", "c2", "n2"}},
        {"emits recursively",
         [](Signal<int>& s, std::unique_ptr<Node>&, Node&, Node&, std::vector<std::string>& log, int v) {
             log.push_back("a" + std::to_string(v));
             // The nested emission runs to its end before the outer one goes on to b and c. Since
             // 10 does not emit again, it nests only once.
             if (v == 1) s.emit(10);
         },
         {"a1", "a10", "b10", "c10", "b1", "c1"},
         {"a2", "b2", "c2"}},
        {"frees its own node",
         [](Signal<int>&, std::unique_ptr<Node>& a, Node&, Node&, std::vector<std::string>& log, int v) {
             log.push_back("a" + std::to_string(v));
             // Destroys the receiver of the very connection being called, so the handler has
             // logged first and touches nothing afterwards.
             a.reset();
         },
         {"a1", "b1", "c1"},
         {"b2", "c2"}},
    };
    for (auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto a = std::make_unique<Node>("a");
        Node b("b"), c("c");
        std::vector<std::string> log;
        Signal<int> s;
        // Connected with a as its receiver, so freeing or disconnecting a ends this connection.
        s.connect(a.get(), [&](int v) { tc.first(s, a, b, c, log, v); });
        s.connect(&b, [&](int v) { log.push_back("b" + std::to_string(v)); });
        s.connect(&c, [&](int v) { log.push_back("c" + std::to_string(v)); });
        s.emit(1);
        EXPECT_EQ(log, tc.expected_first_emit);
        log.clear();
        s.emit(2);
        EXPECT_EQ(log, tc.expected_second_emit);
    }
}

TEST(Signal, ReceiverMarkedForFreeingStillHearsUntilEndOfFrame) {
    std::vector<std::string> log;
    SceneTree tree;
    Node* scene = tree.set_current_scene(std::make_unique<Node>("Scene"));
    auto* l = scene->add<Listener>(&log);
    Signal<int> s;
    s.connect(l, &Listener::hear);
    // Marking does not end the connection: the listener hears 1, is destroyed at the end of the
    // frame and misses 2.
    l->free_later();
    s.emit(1);
    tree.run_end_of_frame();
    s.emit(2);
    EXPECT_EQ(log, std::vector<std::string>{"L:1"});
}

TEST(Signal, OneShotRemovedBeforeFirstCall) {
    std::vector<std::string> log;
    Listener a(&log);
    Signal<int> s;
    s.connect_once(&a, &Listener::hear);
    s.emit(1);
    s.emit(2);
    EXPECT_EQ(log, std::vector<std::string>{"L:1"});
    EXPECT_FALSE(s.is_connected(&a, &Listener::hear));

    // Removed before the call, so an emission from inside its own call does not call it again.
    log.clear();
    Node b("b");
    s.connect(
        &b,
        [&](int v) {
            log.push_back("once:" + std::to_string(v));
            // The nested 13 reaches only b, giving "b:13" before the outer emission gets to "b:3".
            // Were the one-shot still connected, "once:13" would appear too.
            if (v < 10) s.emit(v + 10);
        },
        /*one_shot=*/true);
    s.connect(&b, [&](int v) { log.push_back("b:" + std::to_string(v)); });
    s.emit(3);
    EXPECT_EQ(log, (std::vector<std::string>{"once:3", "b:13", "b:3"}));
}

TEST(Signal, ExceptionLeavesSignalConsistent) {
    Node a("a");
    Signal<int> s;
    int calls = 0;
    s.connect(&a, [&](int v) {
        ++calls;
        // Thrown for 1 only, so hearing 2 shows that the connection survived and the signal can
        // emit again.
        if (v == 1) throw std::runtime_error("boom");
    });
    EXPECT_THROW(s.emit(1), std::runtime_error);
    s.emit(2);
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace kel
