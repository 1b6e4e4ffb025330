#pragma once
// Typed synchronous signals.
//  - emit() calls listeners at once, in connection order, discarding results.
//  - Every connection names a receiver Object; it ends when the receiver is destroyed (or calls
//    disconnect_inbound()), and when the signal itself is destroyed.
//  - Re-entrancy: an emission walks the connections present when it began; one removed meanwhile
//    is skipped if not yet called; one added meanwhile waits for the next emission; emitting from a
//    handler (the same signal included) is allowed. An exception from a handler ends the emission
//    and leaves the signal consistent.
//  - A member-function connection is keyed by (receiver id, member pointer); a duplicate connect is
//    refused with a warning. A pointer to a virtual member dispatches virtually.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"

namespace kel {

struct ConnectionState {
    bool connected = true;
};

void signal_warn_duplicate();

template <class... Args>
class Signal {
public:
    using Callback = std::function<void(Args...)>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() {
        for (auto& c : _conns) c->state->connected = false;
    }

    // Connects a callable owned by receiver. Answers false (and warns) for a duplicate key.
    bool connect(Object* receiver, Callback fn, bool one_shot = false) {
        return _add(receiver, std::move(fn), Key{}, false, one_shot);
    }

    template <class C, class R>
    bool connect(C* receiver, R (C::*method)(Args...), bool one_shot = false) {
        Key key = _key_of(method);
        if (_find(receiver->object_id(), key) >= 0) {
            signal_warn_duplicate();
            return false;
        }
        return _add(
            receiver, [receiver, method](Args... a) { (receiver->*method)(std::forward<Args>(a)...); }, key,
            true, one_shot);
    }

    // "Connected once": removed just before its first call.
    template <class C, class R>
    bool connect_once(C* receiver, R (C::*method)(Args...)) {
        return connect(receiver, method, true);
    }

    template <class C, class R>
    bool is_connected(const C* receiver, R (C::*method)(Args...)) const {
        return _find(receiver->object_id(), _key_of(method)) >= 0;
    }

    template <class C, class R>
    void disconnect(const C* receiver, R (C::*method)(Args...)) {
        const int i = _find(receiver->object_id(), _key_of(method));
        if (i >= 0) _conns[size_t(i)]->state->connected = false;
        _compact();
    }

    // Ends every connection of this receiver.
    void disconnect_all(const Object* receiver) {
        for (auto& c : _conns)
            if (c->receiver == receiver->object_id()) c->state->connected = false;
        _compact();
    }

    void disconnect_everything() {
        for (auto& c : _conns) c->state->connected = false;
        _compact();
    }

    size_t connection_count() const {
        size_t n = 0;
        for (auto& c : _conns) n += c->state->connected;
        return n;
    }

    void emit(Args... args) {
        const size_t n = _conns.size();
        ++_emitting;
        struct Guard {
            Signal* s;
            ~Guard() {
                if (--s->_emitting == 0) s->_compact();
            }
        } guard{this};
        for (size_t i = 0; i < n; ++i) {
            // Index, not iterator: handlers may append while we walk. Connections live on the heap
            // and are only erased once no emission runs, so the callable stays put during its call.
            Conn& c = *_conns[i];
            if (!c.state->connected) continue;
            if (c.one_shot) c.state->connected = false;
            c.fn(args...);
        }
    }

private:
    using Key = std::array<unsigned char, 2 * sizeof(void*)>;
    struct Conn {
        ObjectId receiver;
        Key key;
        bool keyed;
        bool one_shot;
        Callback fn;
        std::shared_ptr<ConnectionState> state;
    };

    template <class M>
    static Key _key_of(M method) {
        static_assert(sizeof(M) <= sizeof(Key), "member pointer too large");
        Key k{};
        std::memcpy(k.data(), &method, sizeof(M));
        return k;
    }

    int _find(ObjectId receiver, const Key& key) const {
        for (size_t i = 0; i < _conns.size(); ++i) {
            const Conn& c = *_conns[i];
            if (c.keyed && c.receiver == receiver && c.key == key && c.state->connected) return int(i);
        }
        return -1;
    }

    bool _add(Object* receiver, Callback fn, Key key, bool keyed, bool one_shot) {
        auto state = std::make_shared<ConnectionState>();
        receiver->_track_inbound(state);
        _compact();
        _conns.push_back(std::make_unique<Conn>(
            Conn{receiver->object_id(), key, keyed, one_shot, std::move(fn), std::move(state)}));
        return true;
    }

    void _compact() {
        if (_emitting) return;
        std::erase_if(_conns, [](const std::unique_ptr<Conn>& c) { return !c->state->connected; });
    }

    std::vector<std::unique_ptr<Conn>> _conns;
    int _emitting = 0;
};

}  // namespace kel
