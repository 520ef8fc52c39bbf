#pragma once
// Typed signals and slots for the program's one thread.
//
// A signal owns its connections and keeps them in connection order; a
// receiver derives from has_slots<> and remembers which signals point at it,
// so whichever side is destroyed first cleans up the other. Emitting is
// re-entrant: a slot may connect, disconnect, destroy receivers or emit the
// same signal again. An emission calls exactly the connections that existed
// when it began and still exist when their turn comes.
//
//     class Listener : public sigslot::has_slots<> {
//     public:
//         void onValue(const float& value);
//     };
//     sigslot::signal1<const float&> valueChanged;
//     valueChanged.connect(&listener, &Listener::onValue);
//     valueChanged.emit(1.0f);   // or valueChanged(1.0f)
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

namespace sigslot {

// The only lock policy: everything runs on one thread, so locking does
// nothing and re-entrant use from within a slot needs no recursive lock.
class single_threaded {
public:
    void lock() {}
    void unlock() {}
};

template <class mt_policy>
class lock_block {
public:
    explicit lock_block(mt_policy* mutex) : m_mutex(mutex) { m_mutex->lock(); }
    ~lock_block() { m_mutex->unlock(); }
    lock_block(const lock_block&) = delete;
    lock_block& operator=(const lock_block&) = delete;

private:
    mt_policy* m_mutex;
};

template <class mt_policy>
class has_slots;

// What a receiver needs of every signal, whatever its argument list.
template <class mt_policy>
class _signal_base : public mt_policy {
public:
    constexpr _signal_base() noexcept = default;
    virtual ~_signal_base() = default;

    // Called by a receiver that disconnects itself from everything: removes
    // its connections without touching its sender set (the receiver empties it).
    virtual void slot_disconnect(has_slots<mt_policy>* receiver) = 0;

protected:
    _signal_base(const _signal_base&) noexcept : mt_policy() {}
    _signal_base& operator=(const _signal_base&) noexcept { return *this; }
};

// The receiver base. A receiver is never copied from its source: a copy
// starts connected to nothing, and assignment leaves both sides' connections
// as they are.
template <class mt_policy = single_threaded>
class has_slots : public mt_policy {
public:
    has_slots() = default;
    has_slots(const has_slots&) : mt_policy() {}
    has_slots& operator=(const has_slots&) { return *this; }
    virtual ~has_slots() { disconnect_all(); }

    // Bookkeeping for the signals; each signal is held once however many
    // connections it has to this receiver.
    void signal_connect(_signal_base<mt_policy>* sender) {
        lock_block<mt_policy> lock(this);
        m_senders.insert(sender);
    }

    void signal_disconnect(_signal_base<mt_policy>* sender) {
        lock_block<mt_policy> lock(this);
        m_senders.erase(sender);
    }

    void disconnect_all() {
        lock_block<mt_policy> lock(this);
        std::set<_signal_base<mt_policy>*> senders;
        senders.swap(m_senders);
        for (_signal_base<mt_policy>* sender : senders) sender->slot_disconnect(this);
    }

private:
    std::set<_signal_base<mt_policy>*> m_senders;
};

// One connection: a receiver and one of its member functions. The serial
// number orders the connections of one signal and is never reused, so an
// emission cannot mistake a connection made while it runs for one removed
// meanwhile (even when the new one lands in the old one's memory).
template <class mt_policy, class... Args>
class _connection_base {
public:
    _connection_base(has_slots<mt_policy>* receiver, uint64_t serial) noexcept
        : m_receiver(receiver), m_serial(serial) {}
    virtual ~_connection_base() = default;
    _connection_base(const _connection_base&) = delete;
    _connection_base& operator=(const _connection_base&) = delete;

    has_slots<mt_policy>* getdest() const noexcept { return m_receiver; }
    uint64_t serial() const noexcept { return m_serial; }

    virtual void emit(Args... args) = 0;
    virtual std::unique_ptr<_connection_base> clone(uint64_t serial) const = 0;

private:
    has_slots<mt_policy>* m_receiver;
    uint64_t m_serial;
};

// Owner is the class that declares the slot (the receiver or one of its
// bases); the call goes through that base, so no member-pointer conversion
// is needed.
template <class Dest, class Owner, class mt_policy, class... Args>
class _connection final : public _connection_base<mt_policy, Args...> {
public:
    using Method = void (Owner::*)(Args...);

    _connection(Dest* object, Method method, uint64_t serial) noexcept
        : _connection_base<mt_policy, Args...>(object, serial), m_object(object), m_method(method) {}

    // The slot may delete this connection (by disconnecting or destroying
    // its receiver), so nothing of it is touched once the call has begun.
    void emit(Args... args) override { (static_cast<Owner*>(m_object)->*m_method)(std::forward<Args>(args)...); }

    std::unique_ptr<_connection_base<mt_policy, Args...>> clone(uint64_t serial) const override {
        return std::make_unique<_connection>(m_object, m_method, serial);
    }

private:
    Dest* m_object;
    Method m_method;
};

// The body of every signal type; signal0 ... signal6 only name it.
template <class mt_policy, class... Args>
class _signal_impl : public _signal_base<mt_policy> {
public:
    constexpr _signal_impl() noexcept = default;

    // The copy calls the same slots in the same order; every receiver learns
    // about the copy, so its destruction disconnects it from both.
    _signal_impl(const _signal_impl& other) : _signal_base<mt_policy>() {
        if (other.connection_count() == 0) return;
        lock_block<mt_policy> lock(this);
        try {
            State& state = ensureState();
            state.connections.reserve(other.m_state->connections.size());
            for (const auto& connection : other.m_state->connections) {
                state.connections.push_back(connection->clone(++state.lastSerial));
                connection->getdest()->signal_connect(this);
            }
        } catch (...) {
            disconnect_all();
            throw;
        }
    }

    // Assignment never touches connections: owners copy values only.
    _signal_impl& operator=(const _signal_impl&) noexcept { return *this; }

    ~_signal_impl() override {
        // A slot destroyed this signal while it was emitting: tell every
        // running emission to stop instead of reading freed memory.
        if (m_state) {
            for (Emission* emission = m_state->emitting; emission; emission = emission->outer)
                emission->signalGone = true;
        }
        disconnect_all();
    }

    template <class Dest, class Owner>
    void connect(Dest* receiver, void (Owner::*method)(Args...)) {
        static_assert(std::is_base_of_v<has_slots<mt_policy>, Dest>, "a receiver derives from sigslot::has_slots");
        static_assert(std::is_base_of_v<Owner, Dest>, "the slot is a member of the receiver");
        assert(receiver);
        lock_block<mt_policy> lock(this);
        using Connection = _connection<Dest, Owner, mt_policy, Args...>;
        State& state = ensureState();
        state.connections.push_back(std::make_unique<Connection>(receiver, method, ++state.lastSerial));
        try {
            receiver->signal_connect(this);
        } catch (...) {
            state.connections.pop_back();
            throw;
        }
    }

    // How many connections the signal has (tests check that receivers leave).
    std::size_t connection_count() const noexcept { return m_state ? m_state->connections.size() : 0; }

    // Removes every connection to the receiver, whatever slot it calls; the
    // remaining connections keep their order.
    void disconnect(has_slots<mt_policy>* receiver) {
        if (!m_state) return;
        lock_block<mt_policy> lock(this);
        const auto removed = std::erase_if(
            m_state->connections, [receiver](const auto& connection) { return connection->getdest() == receiver; });
        if (removed > 0) receiver->signal_disconnect(this);
    }

    void disconnect_all() {
        if (!m_state) return;
        lock_block<mt_policy> lock(this);
        std::vector<std::unique_ptr<Connection>> connections;
        connections.swap(m_state->connections);
        for (const auto& connection : connections) connection->getdest()->signal_disconnect(this);
    }

    void slot_disconnect(has_slots<mt_policy>* receiver) override {
        if (!m_state) return;
        lock_block<mt_policy> lock(this);
        std::erase_if(m_state->connections,
                      [receiver](const auto& connection) { return connection->getdest() == receiver; });
    }

    // Calls, in connection order, every connection that exists now and still
    // exists when its turn comes. All slots get the same argument objects, so
    // what one slot writes through a reference the next slot and the caller see.
    void emit(Args... args) {
        if (connection_count() == 0) return;
        // The state outlives every emission: only the destructor frees it,
        // and an emission stops at once when the signal goes.
        State& state = *m_state;
        Emission emission(*this);
        const uint64_t lastSerial = state.connections.back()->serial();
        uint64_t calledSerial = 0;
        for (;;) {
            // The live list is sorted by serial: the next connection due is
            // the first one after the last called.
            const auto next =
                std::upper_bound(state.connections.begin(), state.connections.end(), calledSerial,
                                 [](uint64_t serial, const auto& connection) { return serial < connection->serial(); });
            if (next == state.connections.end() || (*next)->serial() > lastSerial) break;
            Connection* connection = next->get();
            calledSerial = connection->serial();
            connection->emit(args...);
            if (emission.signalGone) return;
        }
    }

    void operator()(Args... args) { emit(args...); }

private:
    using Connection = _connection_base<mt_policy, Args...>;

    // One running emission; nested emissions form a chain so that the
    // destructor can reach all of them.
    struct Emission {
        explicit Emission(_signal_impl& signal) : signal(signal), outer(signal.m_state->emitting) {
            signal.lock();
            signal.m_state->emitting = this;
        }
        ~Emission() {
            if (signalGone) return;
            signal.m_state->emitting = outer;
            signal.unlock();
        }
        Emission(const Emission&) = delete;
        Emission& operator=(const Emission&) = delete;

        _signal_impl& signal;
        Emission* outer;
        bool signalGone = false;
    };

    // What a signal with connections holds, made at its first connection.
    // Most signals of an object are never connected (a GUI window has two
    // dozen, and thousands of windows are built at start), so an unconnected
    // signal is its vtable pointer and one null pointer.
    struct State {
        std::vector<std::unique_ptr<Connection>> connections;
        uint64_t lastSerial = 0;
        Emission* emitting = nullptr;
    };

    State& ensureState() {
        if (!m_state) m_state = std::make_unique<State>();
        return *m_state;
    }

    std::unique_ptr<State> m_state;
};

template <class mt_policy = single_threaded>
class signal0 : public _signal_impl<mt_policy> {};

template <class A1, class mt_policy = single_threaded>
class signal1 : public _signal_impl<mt_policy, A1> {};

template <class A1, class A2, class mt_policy = single_threaded>
class signal2 : public _signal_impl<mt_policy, A1, A2> {};

template <class A1, class A2, class A3, class mt_policy = single_threaded>
class signal3 : public _signal_impl<mt_policy, A1, A2, A3> {};

template <class A1, class A2, class A3, class A4, class mt_policy = single_threaded>
class signal4 : public _signal_impl<mt_policy, A1, A2, A3, A4> {};

template <class A1, class A2, class A3, class A4, class A5, class mt_policy = single_threaded>
class signal5 : public _signal_impl<mt_policy, A1, A2, A3, A4, A5> {};

template <class A1, class A2, class A3, class A4, class A5, class A6, class mt_policy = single_threaded>
class signal6 : public _signal_impl<mt_policy, A1, A2, A3, A4, A5, A6> {};

}  // namespace sigslot
