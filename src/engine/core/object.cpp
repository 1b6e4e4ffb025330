#include "engine/core/object.h"

#include <unordered_map>

#include "engine/core/signal.h"

namespace kel {

namespace {
// Ids count from 1 and are never reused within a run. One game thread owns every object.
ObjectId g_next_id = 1;
std::unordered_map<ObjectId, Object*>& registry() {
    static std::unordered_map<ObjectId, Object*> r;
    return r;
}
}  // namespace

Object::Object() : _object_id(g_next_id++) { registry().emplace(_object_id, this); }

Object::~Object() {
    disconnect_inbound();
    registry().erase(_object_id);
    ++_destructions;
}

Object* Object::from_id(ObjectId id) {
    auto& r = registry();
    auto it = r.find(id);
    return it == r.end() ? nullptr : it->second;
}

void Object::_track_inbound(const std::shared_ptr<ConnectionState>& c) {
    // Drop expired entries now and then so long-lived receivers don't accumulate them.
    if (_inbound.size() >= 16 && (_inbound.size() & (_inbound.size() - 1)) == 0)
        std::erase_if(_inbound, [](const std::weak_ptr<ConnectionState>& w) { return w.expired(); });
    _inbound.push_back(c);
}

void Object::disconnect_inbound() {
    for (auto& w : _inbound)
        if (auto s = w.lock()) s->connected = false;
    _inbound.clear();
}

}  // namespace kel
