#include "engine/core/scene_tree.h"

#include <algorithm>

#include "engine/core/contract.h"
#include "engine/core/log.h"

namespace kel {

SceneTree::SceneTree() : _root(std::make_unique<Node>("root")) {
    _root->_enter_tree(this);
    _root->_ready_subtree();
}

SceneTree::~SceneTree() {
    _pending_scene.reset();
    // The current scene exits first (it is the root's last child), then the services in reverse.
    if (_root) {
        _root->_exit_tree();
        _root.reset();
    }
    // Extensions go after every node, so nodes may unregister from them on the way out.
    while (!_extensions.empty()) _extensions.pop_back();
}

Node* SceneTree::add_service(std::unique_ptr<Node> service) {
    Node* s = _root->add_child(std::move(service));
    // Services stand before the current scene, so the scene stays the root's last child.
    if (s && _current) _root->move_child(s, size_t(std::max(0, _current->index_in_parent())));
    return s;
}

Node* SceneTree::set_current_scene(std::unique_ptr<Node> scene) {
    if (_current) {
        Node* old = _current;
        _current = nullptr;
        std::unique_ptr<Node> gone = _root->remove_child(old);
        gone.reset();
    }
    _current = scene ? _root->add_child(std::move(scene)) : nullptr;
    return _current;
}

void SceneTree::set_scene_loader(SceneLoader loader, SceneProbe probe) {
    _loader = std::move(loader);
    _probe = std::move(probe);
}

Error SceneTree::switch_scene(const std::string& path) {
    if (!_loader) return Error::UNAVAILABLE;
    std::unique_ptr<Node> loaded;
    const Error e = _loader(path, loaded);
    if (e != Error::OK) return e;
    if (!loaded) return Error::FILE_CORRUPT;
    _pending_scene = std::move(loaded);
    return Error::OK;
}

void SceneTree::switch_scene_to(std::unique_ptr<Node> scene) { _pending_scene = std::move(scene); }

bool SceneTree::scene_exists(const std::string& path) const { return _probe && _probe(path); }

void SceneTree::_swap_pending_scene() {
    std::unique_ptr<Node> next = std::move(_pending_scene);
    // The old scene exits and is freed completely before the new one enters, so neither scene
    // ever hears the other's signals.
    set_current_scene(std::move(next));
    scene_switched.emit();
}

void SceneTree::set_held(bool held) {
    if (_held == held) return;
    _held = held;
    send_notice(held ? Notice::TREE_HELD : Notice::TREE_UNHELD);
}

void SceneTree::send_notice(Notice n) {
    // A local snapshot: notices may arrive while a pass is running.
    std::vector<Node*> order = _visit_order();
    std::vector<ObjectId> ids;
    ids.reserve(order.size());
    for (Node* node : order) ids.push_back(node->object_id());
    const uint64_t d0 = Object::destruction_count();
    for (size_t i = 0; i < order.size(); ++i) {
        if (Object::destruction_count() != d0 && Object::from_id(ids[i]) != order[i]) continue;
        if (order[i]->_tree == this) order[i]->on_notice(n);
    }
}

const std::vector<Node*>& SceneTree::_visit_order() {
    if (_order_version != _structure_version) {
        _order.clear();
        _root->walk([this](Node* n) { _order.push_back(n); });
        _order_version = _structure_version;
    }
    return _order;
}

template <class Processes>
void SceneTree::_collect(Node* n, Processes processes, PassList& list) {
    if (processes(n) && !n->_freeing) {
        list.nodes.push_back(n);
        list.ids.push_back(n->object_id());
    }
    for (const auto& c : n->_children) _collect(c.get(), processes, list);
}

template <class Processes>
void SceneTree::_bring_up_to_date(PassList& list, Processes processes) {
    if (list.state == PassList::State::REBUILD) {
        list.nodes.clear();
        list.ids.clear();
        _collect(_root.get(), processes, list);
    } else if (list.state == PassList::State::FILTER) {
        // Nothing joined or was destroyed since the last pass (either would have asked for a rebuild),
        // so every listed node is live.
        size_t kept = 0;
        for (size_t i = 0; i < list.nodes.size(); ++i) {
            Node* n = list.nodes[i];
            if (!processes(n)) continue;
            list.nodes[kept] = n;
            list.ids[kept] = list.ids[i];
            ++kept;
        }
        list.nodes.resize(kept);
        list.ids.resize(kept);
    }
    list.state = PassList::State::CLEAN;
}

namespace {
constexpr size_t PREFETCH_AHEAD = 8;
}

template <class Processes, class Visit>
void SceneTree::_pass(PassList& list, Processes processes, Visit visit) {
    // A pass started from inside another (a hook stepping the tree) walks a list of its own: the
    // running pass's list must not change under it.
    PassList nested;
    PassList& use = _passes_running > 0 ? nested : list;
    _bring_up_to_date(use, processes);
    ++_passes_running;
    struct Leave {
        int& running;
        ~Leave() { --running; }
    } leave{_passes_running};
    const uint64_t d0 = Object::destruction_count();
    const size_t n = use.nodes.size();
    for (size_t i = 0; i < n; ++i) {
        Node* node = use.nodes[i];
        // Nodes lie all over the heap; ask for one a few places ahead so that its header is in
        // cache when the pass reaches it.
        if (i + PREFETCH_AHEAD < n) __builtin_prefetch(use.nodes[i + PREFETCH_AHEAD]);
        // Only look the id up when something was destroyed since the pass started.
        if (Object::destruction_count() != d0 && Object::from_id(use.ids[i]) != node) continue;
        if (node->_tree != this || !processes(node)) continue;
        // An unheld tree with no node that runs only while held runs everyone not being freed.
        const bool runs = !_held && !_only_when_held_seen ? !node->_freeing : node->can_run();
        if (runs) visit(node);
    }
}

void SceneTree::_tick_pass(double dt) {
    _in_tick = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{_in_tick};
    _pass(
        _tick_list, [](const Node* node) { return node->_processes_tick(); },
        [dt](Node* node) { node->on_tick(dt); });
}

void SceneTree::_frame_pass(double delta) {
    _pass(
        _frame_list, [](const Node* node) { return node->_processes_frame(); },
        [delta](Node* node) { node->on_frame(delta); });
}

void SceneTree::run_stage(FrameStage stage, double delta) {
    // By index: a hook may create another extension.
    for (size_t i = 0; i < _extensions.size(); ++i) _extensions[i].second->on_stage(stage, delta);
}

void SceneTree::step_tick() {
    run_stage(FrameStage::BEFORE_TICK, TICK_SECONDS);
    _tick_pass(TICK_SECONDS);
    run_stage(FrameStage::AFTER_TICK, TICK_SECONDS);
    ++_ticks;
}

void SceneTree::step_frame(double delta) {
    if (!(delta >= 0.0)) delta = 0.0;  // NaN and negatives
    delta = std::min(delta, MAX_FRAME_DELTA);
    _last_delta = delta;
    ++_frames;
    run_stage(FrameStage::AUDIO_NOTICES, delta);
    run_stage(FrameStage::INPUT_DISPATCH, delta);

    _accumulator += delta;
    int ticks = 0;
    // The small slack keeps sums of exact frame times (1/60, 1/64) from losing a tick to rounding.
    constexpr double SLACK = 1e-9;
    while (_accumulator + SLACK >= TICK_SECONDS) {
        _accumulator -= TICK_SECONDS;
        if (ticks < MAX_TICKS_PER_FRAME) {
            step_tick();
            ++ticks;
        }
    }
    if (_accumulator < 0.0) _accumulator = 0.0;

    _time += delta;
    _frame_pass(delta);
    run_stage(FrameStage::AFTER_FRAME_PASS, delta);
    run_end_of_frame();
    run_stage(FrameStage::DRAW, delta);
}

void SceneTree::defer(Object* owner, std::function<void()> fn) {
    _deferred.push_back(Deferred{owner ? owner->object_id() : 0, std::move(fn)});
}

void SceneTree::_queue_free(Node* n) { _to_free.push_back(n->object_id()); }

void SceneTree::_free_marked() {
    std::vector<ObjectId> batch;
    batch.swap(_to_free);
    for (ObjectId id : batch) {
        auto* n = static_cast<Node*>(Object::from_id(id));
        if (!n || !n->_parent) continue;  // already gone with an ancestor
        if (n == _current) _current = nullptr;
        std::unique_ptr<Node> gone = n->_parent->remove_child(n);
        gone.reset();
    }
}

void SceneTree::run_end_of_frame() {
    constexpr int MAX_ROUNDS = 1000;
    for (int round = 0; round < MAX_ROUNDS; ++round) {
        const bool work = !_deferred.empty() || !_to_free.empty() || _pending_scene;
        if (!work) return;
        // Deferred calls first in, first out; calls deferred meanwhile join this round. When a call
        // throws (a broken contract in strict mode), the calls already run are dropped and the rest
        // stay queued for the next end of frame, so nothing runs twice or as an empty function.
        {
            size_t ran = 0;
            struct DropRan {
                std::vector<Deferred>& queue;
                size_t& ran;
                ~DropRan() { queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(ran)); }
            } drop{_deferred, ran};
            while (ran < _deferred.size()) {
                Deferred d = std::move(_deferred[ran++]);
                if (d.fn && (d.owner == 0 || Object::is_live(d.owner))) d.fn();
            }
        }
        _free_marked();
        if (_pending_scene) _swap_pending_scene();
    }
    log_error("SceneTree: end of frame did not settle after 1000 rounds");
}

std::vector<Node*> SceneTree::nodes_in_group(std::string_view group) const {
    std::vector<Node*> out;
    _root->walk([&](Node* n) {
        if (!n->is_freeing() && n->in_group(group)) out.push_back(n);
    });
    return out;
}

}  // namespace kel
