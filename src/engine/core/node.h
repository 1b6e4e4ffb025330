#pragma once
// Node: the unit of the scene tree.
//
// Lifecycle contract (each guarantee is pinned by tests/engine/core):
//  1. add_child() into an in-tree parent runs on_enter() over the new subtree in pre-order, then
//     on_ready() in post-order (children before parent, siblings in child order), all before
//     add_child() returns. on_ready() runs once per node lifetime.
//  2. A node added while another node readies enters and readies inside that add_child() call.
//  3. Removal runs on_exit() children first (last child first), then the node itself.
//  4. Frame and tick passes visit nodes in pre-order over a snapshot taken when the pass starts;
//     nodes added during a pass are first visited in the next one; a node freed or removed during
//     a pass is not visited again. A pass visits only the nodes that process it: each pass's
//     switch is on by default, but a node whose class does not override that hook leaves the pass
//     the first time the pass reaches the base hook (so an override never calls the base hook).
//     A switch turned on during a pass takes effect from the next pass; one turned off, at once.
//  5. free_later() marks the node; it and its subtree are freed at the end of the frame. A marked
//     node gets no further frame, tick or input callbacks, but stays live for signals and handles
//     until then. A second call is harmless.
//  6. Names are unique among live siblings: a clash gets the suffix "@2", "@3"... and a warning;
//     lookups skip nodes being freed.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/value.h"

namespace kel {

class SceneTree;
class InputEvent;

// Application and tree notices, delivered to every node in pre-order whatever its run mode.
enum class Notice { FOCUS_LOST, FOCUS_REGAINED, APP_PAUSED, APP_RESUMED, TREE_HELD, TREE_UNHELD };

// What a node does while the tree is held. FROM_PARENT takes the nearest ancestor's mode (the root
// stops while held); ONLY_WHEN_HELD runs while the tree is held and rests otherwise (a pause menu).
enum class RunMode { FROM_PARENT, STOPS_WHEN_HELD, KEEPS_RUNNING, ONLY_WHEN_HELD };

class Node : public Object {
    // What every pass reads of every node, first so that it shares a cache line with the object's
    // header.
    SceneTree* _tree = nullptr;
    Node* _parent = nullptr;
    RunMode _run_mode = RunMode::FROM_PARENT;
    bool _visible = true;
    bool _frame_on = true;
    bool _tick_on = true;
    bool _input_on = true;
    // Set when the pass reached the base hook: the class does not process that pass.
    bool _frame_unhandled = false;
    bool _tick_unhandled = false;
    bool _freeing = false;
    bool _ready_done = false;

public:
    explicit Node(std::string name = "");
    ~Node() override;

    // --- names and structure ---
    const std::string& name() const { return _name; }
    void set_name(std::string name);
    Node* parent() const { return _parent; }
    SceneTree* tree() const { return _tree; }
    bool in_tree() const { return _tree != nullptr; }

    // Adds a child at the end and answers it. See the lifecycle contract above.
    Node* add_child(std::unique_ptr<Node> child);
    template <class T, class... A>
    T* add(A&&... args) {
        return static_cast<T*>(add_child(std::make_unique<T>(std::forward<A>(args)...)));
    }
    template <class T>
    T* add_owned(std::unique_ptr<T> child) {
        return static_cast<T*>(add_child(std::move(child)));
    }
    // Detaches a child (running its exit hooks) and hands ownership back.
    std::unique_ptr<Node> remove_child(Node* child);
    void move_child(Node* child, size_t to_index);

    size_t child_count() const { return _children.size(); }
    Node* child_at(size_t i) const { return _children[i].get(); }
    const std::vector<std::unique_ptr<Node>>& children() const { return _children; }
    // Direct child by name, skipping nodes being freed; null when absent.
    Node* child(std::string_view name) const;
    // "A/B", "../X/Y", "/StageBus" (from the root); null when absent.
    Node* node_at(std::string_view path) const;
    template <class T>
    T* node_at_as(std::string_view path) const {
        return dynamic_cast<T*>(node_at(path));
    }
    int index_in_parent() const;
    std::string path() const;
    bool is_ancestor_of(const Node* other) const;

    template <class T>
    T* find_ancestor() const {
        for (Node* p = _parent; p; p = p->_parent)
            if (auto* t = dynamic_cast<T*>(p)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> children_of_type() const {
        std::vector<T*> out;
        for (auto& c : _children)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->is_freeing()) out.push_back(t);
        return out;
    }
    // The first node of type T below this one, in pre-order (this node not included).
    template <class T>
    T* find_descendant() const {
        for (auto& c : _children) {
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
            if (T* t = c->find_descendant<T>()) return t;
        }
        return nullptr;
    }
    // Pre-order walk of this subtree (this node first).
    void walk(const std::function<void(Node*)>& fn);

    // --- groups and metadata ---
    void join_group(std::string_view group);
    void leave_group(std::string_view group);
    bool in_group(std::string_view group) const;
    const std::vector<std::string>& groups() const { return _groups; }
    Dict& meta() { return _meta; }
    const Dict& meta() const { return _meta; }

    // --- visibility ---
    bool is_visible() const { return _visible; }
    // Emits visible_changed only on a real change.
    void set_visible(bool v);
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    // Itself and every ancestor visible.
    bool visible_in_scene() const;
    Signal<> visible_changed;

    // --- processing ---
    // The pass switches (on by default). Switching leaves the children alone.
    void set_frame_processing(bool on);
    void set_tick_processing(bool on);
    void set_input_processing(bool on) { _input_on = on; }
    bool is_frame_processing() const { return _frame_on; }
    bool is_tick_processing() const { return _tick_on; }
    bool is_input_processing() const { return _input_on; }
    void set_run_mode(RunMode m);
    RunMode run_mode() const { return _run_mode; }
    // Whether callbacks run now, given the tree's held state and the run modes up the chain.
    bool can_run() const;

    // --- freeing ---
    void free_later();
    bool is_freeing() const { return _freeing; }

    // Queues fn for the end of the frame, skipped if this node is freed first.
    void defer(std::function<void()> fn);

    // --- hooks ---
    virtual void on_enter() {}
    virtual void on_ready() {}
    virtual void on_exit() {}
    // The base hooks only take the node out of their pass: classes that process a pass override it.
    virtual void on_frame(double delta);
    virtual void on_tick(double dt);
    virtual void on_notice(Notice /*n*/) {}
    // General input stage (every node, reverse pre-order) and unhandled stage.
    virtual void on_input(InputEvent& /*event*/) {}
    virtual void on_unhandled_input(InputEvent& /*event*/) {}
    // Scene files: a configurable field by name. Answers false for an unknown name or wrong kind.
    virtual bool set_prop(std::string_view /*name*/, const Value& /*value*/) { return false; }
    // Applies configurable fields in their order through set_prop(). Stops at the first one refused
    // and answers false, naming it in refused.
    bool configure(const Dict& fields, std::string* refused = nullptr);

    bool is_ready_done() const { return _ready_done; }

protected:
    // Engine-level enter and exit work (registering a body with the physics world, a control with
    // the widget router). They run before on_enter() and after on_exit(), so game classes override
    // those freely without calling a base.
    virtual void _on_enter_tree() {}
    virtual void _on_exit_tree() {}

private:
    friend class SceneTree;
    void _enter_tree(SceneTree* tree);
    void _ready_subtree();
    void _exit_tree();
    bool _processes_tick() const { return _tick_on && !_tick_unhandled; }
    bool _processes_frame() const { return _frame_on && !_frame_unhandled; }
    std::string _unique_child_name(const std::string& wanted, const Node* self) const;

    std::string _name;
    std::vector<std::unique_ptr<Node>> _children;
    std::vector<std::string> _groups;
    Dict _meta;
};

}  // namespace kel
