#include "engine/core/node.h"

#include <algorithm>

#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"

namespace kel {

Node::Node(std::string name) : _name(name.empty() ? "Node" : std::move(name)) {}

Node::~Node() {
    // Children go last first, mirroring the exit order.
    while (!_children.empty()) _children.pop_back();
}

void Node::set_name(std::string name) {
    if (name.empty()) name = "Node";
    _name = _parent ? _parent->_unique_child_name(name, this) : std::move(name);
}

std::string Node::_unique_child_name(const std::string& wanted, const Node* self) const {
    auto clash = [&](const std::string& n) -> Node* {
        for (auto& c : _children)
            if (c.get() != self && c->_name == n) return c.get();
        return nullptr;
    };
    Node* other = clash(wanted);
    if (!other) return wanted;
    if (other->_freeing) {
        // A sibling on its way out gives up its name, so retried spawns keep their ids.
        other->_name = strf("%s@freed%llu", other->_name.c_str(), (unsigned long long)other->object_id());
        return wanted;
    }
    for (int i = 2;; ++i) {
        std::string candidate = strf("%s@%d", wanted.c_str(), i);
        if (!clash(candidate)) {
            log_warning(strf("Node: name '%s' is taken under '%s'; using '%s'", wanted.c_str(), _name.c_str(),
                             candidate.c_str()));
            return candidate;
        }
    }
}

Node* Node::add_child(std::unique_ptr<Node> child) {
    if (!contract_check(child != nullptr, "Node: add_child needs a node")) return nullptr;
    if (!contract_check(child->_parent == nullptr, "Node: add_child of a node that already has a parent"))
        return nullptr;
    Node* c = child.get();
    c->_name = _unique_child_name(c->_name, c);
    c->_parent = this;
    _children.push_back(std::move(child));
    if (_tree) {
        _tree->_structure_changed();
        c->_enter_tree(_tree);
        c->_ready_subtree();
    }
    return c;
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
    auto it = std::find_if(_children.begin(), _children.end(), [&](auto& p) { return p.get() == child; });
    if (!contract_check(it != _children.end(), "Node: remove_child of a node that is not a child"))
        return nullptr;
    if (child->_tree) child->_exit_tree();
    // The exit hooks may have moved siblings; look again.
    it = std::find_if(_children.begin(), _children.end(), [&](auto& p) { return p.get() == child; });
    std::unique_ptr<Node> out = std::move(*it);
    _children.erase(it);
    out->_parent = nullptr;
    if (_tree) _tree->_structure_changed();
    return out;
}

void Node::move_child(Node* child, size_t to_index) {
    auto it = std::find_if(_children.begin(), _children.end(), [&](auto& p) { return p.get() == child; });
    if (!contract_check(it != _children.end(), "Node: move_child of a node that is not a child")) return;
    std::unique_ptr<Node> held = std::move(*it);
    _children.erase(it);
    to_index = std::min(to_index, _children.size());
    _children.insert(_children.begin() + std::ptrdiff_t(to_index), std::move(held));
    if (_tree) _tree->_structure_changed();
}

void Node::_enter_tree(SceneTree* tree) {
    _tree = tree;
    if (_run_mode == RunMode::ONLY_WHEN_HELD) tree->_only_when_held_seen = true;
    _on_enter_tree();
    on_enter();
    // By index: an enter hook may add children, which enter through add_child themselves.
    for (size_t i = 0; i < _children.size(); ++i)
        if (_children[i]->_tree != tree) _children[i]->_enter_tree(tree);
}

void Node::_ready_subtree() {
    for (size_t i = 0; i < _children.size(); ++i)
        if (_children[i]->_tree) _children[i]->_ready_subtree();
    if (!_ready_done && _tree) {
        _ready_done = true;
        on_ready();
    }
}

void Node::_exit_tree() {
    for (size_t i = _children.size(); i-- > 0;)
        if (i < _children.size() && _children[i]->_tree) _children[i]->_exit_tree();
    on_exit();
    _on_exit_tree();
    _tree = nullptr;
}

Node* Node::child(std::string_view name) const {
    for (auto& c : _children)
        if (!c->_freeing && c->_name == name) return c.get();
    return nullptr;
}

Node* Node::node_at(std::string_view path) const {
    const Node* at = this;
    if (!path.empty() && path.front() == '/') {
        if (!_tree) {
            while (at->_parent) at = at->_parent;
        } else {
            at = _tree->root();
        }
        path.remove_prefix(1);
    }
    while (!path.empty() && at) {
        const size_t slash = path.find('/');
        std::string_view seg = path.substr(0, slash);
        if (seg == "..")
            at = at->_parent;
        else if (!seg.empty() && seg != ".")
            at = at->child(seg);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Node*>(at);
}

int Node::index_in_parent() const {
    if (!_parent) return -1;
    for (size_t i = 0; i < _parent->_children.size(); ++i)
        if (_parent->_children[i].get() == this) return int(i);
    return -1;
}

std::string Node::path() const {
    if (!_parent) return "/";
    std::vector<const Node*> chain;
    for (const Node* n = this; n->_parent; n = n->_parent) chain.push_back(n);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) out += "/" + (*it)->_name;
    return out;
}

bool Node::is_ancestor_of(const Node* other) const {
    for (const Node* p = other ? other->_parent : nullptr; p; p = p->_parent)
        if (p == this) return true;
    return false;
}

void Node::walk(const std::function<void(Node*)>& fn) {
    fn(this);
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->walk(fn);
}

void Node::join_group(std::string_view group) {
    if (!in_group(group)) _groups.emplace_back(group);
}

void Node::leave_group(std::string_view group) {
    std::erase_if(_groups, [&](const std::string& g) { return g == group; });
}

bool Node::in_group(std::string_view group) const {
    return std::find(_groups.begin(), _groups.end(), group) != _groups.end();
}

void Node::set_visible(bool v) {
    if (_visible == v) return;
    _visible = v;
    visible_changed.emit();
}

bool Node::visible_in_scene() const {
    for (const Node* n = this; n; n = n->_parent)
        if (!n->_visible) return false;
    return true;
}

bool Node::can_run() const {
    if (!_tree || _freeing) return false;
    const bool held = _tree->is_held();
    // Until some node asks to run only while held, an unheld tree runs everyone without a walk.
    if (!held && !_tree->_only_when_held_seen) return true;
    for (const Node* n = this; n; n = n->_parent) {
        switch (n->_run_mode) {
            case RunMode::KEEPS_RUNNING:
                return true;
            case RunMode::STOPS_WHEN_HELD:
                return !held;
            case RunMode::ONLY_WHEN_HELD:
                return held;
            case RunMode::FROM_PARENT:
                break;
        }
    }
    return !held;  // the root stops while held
}

void Node::set_frame_processing(bool on) {
    if (_frame_on == on) return;
    _frame_on = on;
    if (_tree) _tree->_frame_list.changed(on);
}

void Node::set_tick_processing(bool on) {
    if (_tick_on == on) return;
    _tick_on = on;
    if (_tree) _tree->_tick_list.changed(on);
}

void Node::on_frame(double /*delta*/) {
    _frame_unhandled = true;
    if (_tree) _tree->_frame_list.changed(false);
}

void Node::on_tick(double /*dt*/) {
    _tick_unhandled = true;
    if (_tree) _tree->_tick_list.changed(false);
}

void Node::set_run_mode(RunMode m) {
    _run_mode = m;
    if (m == RunMode::ONLY_WHEN_HELD && _tree) _tree->_only_when_held_seen = true;
}

bool Node::configure(const Dict& fields, std::string* refused) {
    for (const auto& [name, value] : fields) {
        if (!set_prop(name, value)) {
            if (refused) *refused = name;
            return false;
        }
    }
    return true;
}

void Node::free_later() {
    if (_freeing) return;
    walk([](Node* n) { n->_freeing = true; });
    if (_tree) {
        _tree->_queue_free(this);
    } else if (_parent) {
        // Outside the tree nothing is mid-pass over it: free at once.
        _parent->remove_child(this);
    }
}

void Node::defer(std::function<void()> fn) {
    if (!contract_check(_tree != nullptr, "Node: defer needs a node inside the tree")) return;
    _tree->defer(this, std::move(fn));
}

}  // namespace kel
