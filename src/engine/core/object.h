#pragma once
// Engine objects carry a 64-bit id from a counter that starts at 1 and never repeats in a run.
// Bookkeeping keyed by identity uses these ids, never addresses, so a new object can never inherit
// the entry of a freed one. Handle<T> is a weak reference by id.
#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

using ObjectId = uint64_t;
struct ConnectionState;

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId object_id() const { return _object_id; }

    // The live object with this id, or null.
    static Object* from_id(ObjectId id);
    static bool is_live(ObjectId id) { return from_id(id) != nullptr; }
    // Counts destructions; passes over snapshots use it to notice that a pointer may have died.
    static uint64_t destruction_count() { return _destructions; }

    // Signal connections whose receiver is this object; they end when it is destroyed.
    void _track_inbound(const std::shared_ptr<ConnectionState>& c);
    // Ends every connection this object receives (called on destruction, and by nodes being freed).
    void disconnect_inbound();

private:
    static inline uint64_t _destructions = 0;
    ObjectId _object_id;
    std::vector<std::weak_ptr<ConnectionState>> _inbound;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(const T* obj) : _id(obj ? obj->object_id() : 0) {}  // NOLINT: implicit by design
    static Handle from_id(ObjectId id) {
        Handle h;
        h._id = id;
        return h;
    }

    // The object, or null once it is freed. Ids are never reused, so a live object with this id
    // is the very object the handle was made from.
    T* get() const { return _id ? static_cast<T*>(Object::from_id(_id)) : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    ObjectId id() const { return _id; }
    bool is_null() const { return _id == 0; }
    bool operator==(const Handle& o) const { return _id == o._id; }

private:
    ObjectId _id = 0;
};

template <class T>
bool alive(const Handle<T>& h) {
    return h.alive();
}

}  // namespace kel
