#pragma once
// SceneTree: the root, the global services under it, the current scene, and the frame loop.
//
// One frame, step_frame(delta):
//   1. AUDIO_NOTICES   extensions deliver audio end notices
//   2. INPUT_DISPATCH  queued input is dispatched (injected events included)
//   3. ticks           while the accumulator holds one (at most 8 a frame, excess dropped):
//                      BEFORE_TICK, the tick pass (on_tick in pre-order), AFTER_TICK (physics'
//                      deferred shape changes and area evaluation)
//   4. frame pass      on_frame in pre-order, then AFTER_FRAME_PASS (tweens, headless mixing)
//   Each pass visits only the nodes that process it (see Node), so idle nodes cost a pass nothing.
//   5. end of frame    repeat until nothing is left: deferred calls (first in, first out), frees,
//                      a pending scene switch
//   6. DRAW            layout and drawing
// The delta is clamped to 0..MAX_FRAME_DELTA. Frame and tick numbers only grow.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/node.h"
#include "engine/core/signal.h"

namespace kel {

enum class FrameStage { AUDIO_NOTICES, INPUT_DISPATCH, BEFORE_TICK, AFTER_TICK, AFTER_FRAME_PASS, DRAW };

// Per-tree facilities (physics world, input, mixer, renderer...) hook into the frame loop here.
// They are created on first use with tree.ext<T>(), live until the tree is destroyed, and are
// destroyed after every node, so nodes may unregister from them in their destructors.
class TreeExtension {
public:
    virtual ~TreeExtension() = default;
    virtual void on_stage(FrameStage /*stage*/, double /*delta*/) {}
};

class SceneTree : public Object {
    friend class Node;

public:
    static constexpr double TICK_SECONDS = 1.0 / 60.0;
    static constexpr double MAX_FRAME_DELTA = 0.25;
    static constexpr int MAX_TICKS_PER_FRAME = 8;

    // Loads a scene file into a fresh node tree. Installed by the resource module (scene files).
    using SceneLoader = std::function<Error(const std::string& path, std::unique_ptr<Node>& out)>;
    using SceneProbe = std::function<bool(const std::string& path)>;

    SceneTree();
    ~SceneTree() override;

    Node* root() const { return _root.get(); }
    Node* current_scene() const { return _current; }

    // A named global service under the root, entered and readied before the next is added.
    Node* add_service(std::unique_ptr<Node> service);
    // The same, answering the service as its own type.
    template <class T>
    T* add_service(std::unique_ptr<T> service) {
        return static_cast<T*>(add_service(std::unique_ptr<Node>(std::move(service))));
    }
    template <class T>
    T* service(std::string_view name) const {
        return dynamic_cast<T*>(_root->child(name));
    }

    // Replaces the current scene at once (tests, start-up). The old one exits and is freed first.
    Node* set_current_scene(std::unique_ptr<Node> scene);
    // Requests a switch at the end of the frame. Loading is eager; only the swap waits.
    Error switch_scene(const std::string& path);
    void switch_scene_to(std::unique_ptr<Node> scene);
    bool scene_exists(const std::string& path) const;
    bool is_switch_pending() const { return _pending_scene != nullptr; }
    void set_scene_loader(SceneLoader loader, SceneProbe probe);
    // Raised after the new scene's ready.
    Signal<> scene_switched;

    // --- held state and notices ---
    void set_held(bool held);
    bool is_held() const { return _held; }
    void send_notice(Notice n);

    // --- stepping ---
    void step_frame(double delta);
    // One fixed tick without a frame (tests).
    void step_tick();
    uint64_t frame_count() const { return _frames; }
    uint64_t tick_count() const { return _ticks; }
    // Sum of the (clamped) frame deltas; sprite animation and the headless mixer run on it.
    double time_seconds() const { return _time; }
    double last_frame_delta() const { return _last_delta; }
    bool in_tick_pass() const { return _in_tick; }

    // --- deferred work ---
    void defer(Object* owner, std::function<void()> fn);
    void run_end_of_frame();

    std::vector<Node*> nodes_in_group(std::string_view group) const;

    // --- extensions ---
    template <class T>
    T& ext() {
        const std::type_index key(typeid(T));
        for (auto& [k, e] : _extensions)
            if (k == key) return static_cast<T&>(*e);
        auto made = std::make_unique<T>(*this);
        T& ref = *made;
        _extensions.emplace_back(key, std::move(made));
        return ref;
    }
    template <class T>
    T* find_ext() const {
        const std::type_index key(typeid(T));
        for (auto& [k, e] : _extensions)
            if (k == key) return static_cast<T*>(e.get());
        return nullptr;
    }
    void run_stage(FrameStage stage, double delta);

    // Structure changes bump this; passes cache their visiting order by it.
    void _structure_changed() {
        ++_structure_version;
        _tick_list.changed(true);
        _frame_list.changed(true);
    }
    void _queue_free(Node* n);

private:
    // The nodes one pass visits, in tree order. Kept between passes and brought up to date when a
    // pass starts: a node that joined (entered, moved, switched on) makes it walk the tree again;
    // nodes that only left (switched off, found not to handle the pass) are filtered out.
    struct PassList {
        enum class State : uint8_t { CLEAN, FILTER, REBUILD };
        std::vector<Node*> nodes;
        std::vector<ObjectId> ids;
        State state = State::REBUILD;
        void changed(bool joined) {
            if (joined)
                state = State::REBUILD;
            else if (state == State::CLEAN)
                state = State::FILTER;
        }
    };
    // Visits every node of the pass that can run, in pre-order over the list as the pass starts.
    // processes(node) answers whether the node takes part in the pass.
    template <class Processes, class Visit>
    void _pass(PassList& list, Processes processes, Visit visit);
    template <class Processes>
    void _bring_up_to_date(PassList& list, Processes processes);
    // Appends the nodes of n's subtree that process the pass, in pre-order.
    template <class Processes>
    static void _collect(Node* n, Processes processes, PassList& list);
    void _tick_pass(double dt);
    void _frame_pass(double delta);
    const std::vector<Node*>& _visit_order();
    void _swap_pending_scene();
    void _free_marked();

    std::unique_ptr<Node> _root;
    Node* _current = nullptr;
    std::unique_ptr<Node> _pending_scene;
    SceneLoader _loader;
    SceneProbe _probe;
    bool _held = false;
    // Set once a node in the tree runs only while held; until then no run-mode walk is needed
    // while the tree is not held.
    bool _only_when_held_seen = false;
    bool _in_tick = false;
    double _accumulator = 0.0;
    double _time = 0.0;
    double _last_delta = 0.0;
    uint64_t _frames = 0;
    uint64_t _ticks = 0;
    uint64_t _structure_version = 1;
    uint64_t _order_version = 0;
    std::vector<Node*> _order;
    PassList _tick_list;
    PassList _frame_list;
    int _passes_running = 0;
    struct Deferred {
        ObjectId owner;
        std::function<void()> fn;
    };
    std::vector<Deferred> _deferred;
    std::vector<ObjectId> _to_free;
    std::vector<std::pair<std::type_index, std::unique_ptr<TreeExtension>>> _extensions;
};

}  // namespace kel
