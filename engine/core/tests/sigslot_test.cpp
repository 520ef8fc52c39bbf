#include "engine/core/sigslot.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using sigslot::has_slots;
using sigslot::signal0;
using sigslot::signal1;

// The process has one statically initialised signal; it must need no
// constructor call, so it is safe to use from other static initialisers.
constinit sigslot::signal2<const int&, const int&> staticSignal;

// A receiver that writes its tag into a shared log and may run an action
// from inside its slot.
class Recorder : public has_slots<> {
public:
    Recorder(std::vector<int>& log, int tag) : log(&log), tag(tag) {}

    void onCall() {
        log->push_back(tag);
        if (action) {
            // The action may destroy this receiver: take it off the object first.
            std::function<void()> run = action;
            run();
        }
    }
    void onOther() { log->push_back(-tag); }

    std::vector<int>* log;
    int tag;
    std::function<void()> action;
};

using Log = std::vector<int>;

TEST(SignalTest, EmitsNothingWithoutConnections) {
    signal0<> signal;
    signal.emit();
    signal();

    Log log;
    Recorder r(log, 1);
    signal.connect(&r, &Recorder::onCall);
    signal.disconnect_all();
    signal.emit();
    EXPECT_TRUE(log.empty());
}

// Objects carry many signals that are never connected (a GUI window two
// dozen, and the menus build thousands of windows): such a signal is its
// vtable pointer and one pointer, its connections held apart once it has
// any. A signal that had connections and lost them, and the copy of an
// unconnected one, work as any other.
TEST(SignalTest, AnUnconnectedSignalIsTwoPointersAndConnectsLikeAnyOther) {
    static_assert(sizeof(signal0<>) == 2 * sizeof(void*));
    static_assert(sizeof(sigslot::signal4<int, int, int, int>) == 2 * sizeof(void*));

    Log log;
    Recorder a(log, 1), b(log, 2);
    signal0<> unconnected;
    signal0<> copy(unconnected);
    EXPECT_EQ(copy.connection_count(), 0u);
    copy.emit();
    copy.disconnect(&a);
    copy.disconnect_all();
    copy.connect(&a, &Recorder::onCall);
    copy.emit();
    EXPECT_EQ(log, (Log{1}));

    copy.disconnect(&a);
    copy.connect(&b, &Recorder::onCall);
    signal0<> copyOfConnected(copy);
    copyOfConnected.emit();
    copy.emit();
    EXPECT_EQ(log, (Log{1, 2, 2}));
}

TEST(SignalTest, CallsSlotsInConnectionOrderIncludingRepeats) {
    Log log;
    Recorder a(log, 1), b(log, 2);
    signal0<> signal;
    signal.connect(&a, &Recorder::onCall);
    signal.connect(&b, &Recorder::onCall);
    signal.connect(&a, &Recorder::onCall);
    signal.connect(&a, &Recorder::onOther);

    signal.emit();
    EXPECT_EQ(log, (Log{1, 2, 1, -1}));
    log.clear();
    signal();
    EXPECT_EQ(log, (Log{1, 2, 1, -1}));
}

TEST(SignalTest, DisconnectRemovesEveryConnectionOfTheReceiverAndKeepsTheOrder) {
    Log log;
    Recorder a(log, 1), b(log, 2), c(log, 3), stranger(log, 4);
    signal0<> signal;
    signal.connect(&a, &Recorder::onCall);
    signal.connect(&b, &Recorder::onCall);
    signal.connect(&a, &Recorder::onOther);
    signal.connect(&c, &Recorder::onCall);
    signal.connect(&a, &Recorder::onCall);
    signal.connect(&b, &Recorder::onOther);

    signal.disconnect(&a);
    signal.disconnect(&stranger);  // not connected: nothing happens
    signal.emit();
    EXPECT_EQ(log, (Log{2, 3, -2}));
}

TEST(SignalTest, ReceiverDisconnectAllLeavesEverySignal) {
    Log log;
    Recorder a(log, 1), b(log, 2);
    signal0<> first, second;
    first.connect(&a, &Recorder::onCall);
    first.connect(&b, &Recorder::onCall);
    second.connect(&a, &Recorder::onCall);

    a.disconnect_all();
    first.emit();
    second.emit();
    EXPECT_EQ(log, (Log{2}));
}

// What a slot of the first receiver does to the second, connected later.
struct RemovalCase {
    const char* name;
    std::function<void(signal0<>&, std::unique_ptr<Recorder>&)> remove;
};

class RemovalDuringEmissionTest : public testing::TestWithParam<RemovalCase> {};

TEST_P(RemovalDuringEmissionTest, LaterConnectionIsNotCalled) {
    Log log;
    signal0<> signal;
    Recorder first(log, 1);
    auto second = std::make_unique<Recorder>(log, 2);
    Recorder third(log, 3);
    signal.connect(&first, &Recorder::onCall);
    signal.connect(second.get(), &Recorder::onCall);
    signal.connect(&third, &Recorder::onCall);
    first.action = [&] { GetParam().remove(signal, second); };

    signal.emit();
    EXPECT_EQ(log, (Log{1, 3}));
    log.clear();
    first.action = nullptr;
    signal.emit();
    EXPECT_EQ(log, (Log{1, 3}));
}

INSTANTIATE_TEST_SUITE_P(
    Removals, RemovalDuringEmissionTest,
    testing::Values(
        RemovalCase{"SignalDisconnect", [](signal0<>& s, std::unique_ptr<Recorder>& r) { s.disconnect(r.get()); }},
        RemovalCase{"ReceiverDisconnectAll", [](signal0<>&, std::unique_ptr<Recorder>& r) { r->disconnect_all(); }},
        RemovalCase{"ReceiverDestroyed", [](signal0<>&, std::unique_ptr<Recorder>& r) { r.reset(); }}),
    [](const testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

TEST(SignalTest, DisconnectAllDuringEmissionStopsIt) {
    Log log;
    signal0<> signal;
    Recorder a(log, 1), b(log, 2);
    signal.connect(&a, &Recorder::onCall);
    signal.connect(&b, &Recorder::onCall);
    a.action = [&] { signal.disconnect_all(); };
    signal.emit();
    EXPECT_EQ(log, (Log{1}));
}

TEST(SignalTest, ConnectionMadeDuringEmissionWaitsForTheNextOne) {
    Log log;
    signal0<> signal;
    Recorder a(log, 1), b(log, 2);
    signal.connect(&a, &Recorder::onCall);
    a.action = [&] {
        signal.connect(&b, &Recorder::onCall);
        a.action = nullptr;
    };

    signal.emit();
    EXPECT_EQ(log, (Log{1}));
    log.clear();
    signal.emit();
    EXPECT_EQ(log, (Log{1, 2}));
}

// A replacement made in the same slot that removes a pending connection may
// reuse the removed connection's memory; it still is a new connection.
TEST(SignalTest, ReplacementOfARemovedConnectionIsNotTakenForIt) {
    Log log;
    signal0<> signal;
    Recorder a(log, 1), b(log, 2), c(log, 3);
    signal.connect(&a, &Recorder::onCall);
    signal.connect(&b, &Recorder::onCall);
    a.action = [&] {
        for (int i = 0; i < 8; ++i) {
            signal.disconnect(&b);
            signal.disconnect(&c);
            signal.connect(&c, &Recorder::onCall);
        }
        a.action = nullptr;
    };

    signal.emit();
    EXPECT_EQ(log, (Log{1}));
    log.clear();
    signal.emit();
    EXPECT_EQ(log, (Log{1, 3}));
}

TEST(SignalTest, SlotMayDisconnectOrDestroyItsOwnReceiver) {
    Log log;
    signal0<> signal;
    Recorder keeper(log, 1);
    auto self = std::make_unique<Recorder>(log, 2);
    Recorder after(log, 3);
    signal.connect(&keeper, &Recorder::onCall);
    signal.connect(self.get(), &Recorder::onCall);
    signal.connect(self.get(), &Recorder::onOther);
    signal.connect(&after, &Recorder::onCall);

    keeper.action = [&] {
        signal.disconnect(&keeper);
        keeper.action = nullptr;
    };
    self->action = [&] { self.reset(); };
    signal.emit();
    EXPECT_EQ(log, (Log{1, 2, 3}));
    EXPECT_EQ(self, nullptr);
    log.clear();
    signal.emit();
    EXPECT_EQ(log, (Log{3}));
}

// An owner holding a signal and the receivers connected to it; the first
// receiver's slot throws all of the owner's receivers away, itself included.
TEST(SignalTest, SlotMayDestroyTheOwnersOtherReceivers) {
    struct Owner {
        signal0<> changed;
        std::vector<std::unique_ptr<Recorder>> children;
    };
    Log log;
    Owner owner;
    Recorder outsider(log, 99);
    for (int tag = 1; tag <= 4; ++tag) {
        owner.children.push_back(std::make_unique<Recorder>(log, tag));
        owner.changed.connect(owner.children.back().get(), &Recorder::onCall);
        if (tag == 2) owner.changed.connect(&outsider, &Recorder::onCall);
    }
    owner.children[1]->action = [&] { owner.children.clear(); };

    owner.changed.emit();
    EXPECT_EQ(log, (Log{1, 2, 99}));
    log.clear();
    owner.changed.emit();
    EXPECT_EQ(log, (Log{99}));
}

TEST(SignalTest, NestedEmissionSeesCurrentConnectionsThenOuterGoesOn) {
    Log log;
    signal0<> signal;
    Recorder a(log, 1), b(log, 2), c(log, 3), d(log, 4);
    signal.connect(&a, &Recorder::onCall);
    signal.connect(&b, &Recorder::onCall);
    signal.connect(&c, &Recorder::onCall);
    a.action = [&] {
        a.action = nullptr;
        signal.connect(&d, &Recorder::onCall);
        // The inner emission removes b once it has been called there.
        b.action = [&] {
            b.action = nullptr;
            signal.disconnect(&b);
        };
        signal.emit();
    };

    signal.emit();
    // Outer: a; inner: a b c d; outer goes on: c (b gone, d too new).
    EXPECT_EQ(log, (Log{1, 1, 2, 3, 4, 3}));
}

TEST(SignalTest, SlotWritesThroughReferenceArgumentsForLaterSlotsAndTheEmitter) {
    struct Handler : has_slots<> {
        void handle(bool& handled, std::wstring& text) {
            sawHandled = handled;
            handled = true;
            text += L"x";
        }
        bool sawHandled = false;
    };
    Handler first, second;
    sigslot::signal2<bool&, std::wstring&> signal;
    signal.connect(&first, &Handler::handle);
    signal.connect(&second, &Handler::handle);

    bool handled = false;
    std::wstring text = L"a";
    signal.emit(handled, text);
    EXPECT_FALSE(first.sawHandled);
    EXPECT_TRUE(second.sawHandled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(text, L"axx");
}

TEST(SignalTest, ValueArgumentsAreCopiesReferenceArgumentsAreTheCallersObjects) {
    struct Sink : has_slots<> {
        void take(int value, const std::wstring& text) {
            seen.push_back(value);
            value = -1;  // changes this slot's copy only
            textAddress = &text;
        }
        std::vector<int> seen;
        const std::wstring* textAddress = nullptr;
    };
    Sink a, b;
    sigslot::signal2<int, const std::wstring&> signal;
    signal.connect(&a, &Sink::take);
    signal.connect(&b, &Sink::take);
    const std::wstring text = L"t";
    signal(7, text);
    EXPECT_EQ(a.seen, std::vector<int>{7});
    EXPECT_EQ(b.seen, std::vector<int>{7});
    EXPECT_EQ(a.textAddress, &text);
    EXPECT_EQ(b.textAddress, &text);
}

struct Arity : has_slots<> {
    void s0() { got = {0}; }
    void s1(int a) { got = {a}; }
    void s2(int a, const int& b) { got = {a, b}; }
    void s3(int a, int b, int c) { got = {a, b, c}; }
    void s4(int a, int b, int c, int d) { got = {a, b, c, d}; }
    void s5(int a, int b, int c, int d, int e) { got = {a, b, c, d, e}; }
    void s6(const bool& a, const float& b, const float& c, const unsigned long& d, const unsigned long& e,
            const float& f) {
        got = {a ? 1 : 0, int(b), int(c), int(d), int(e), int(f)};
    }
    std::vector<int> got;
};

TEST(SignalTest, EveryArgumentCountFromZeroToSix) {
    Arity r;
    signal0<> s0;
    signal1<int> s1;
    sigslot::signal2<int, const int&> s2;
    sigslot::signal3<int, int, int> s3;
    sigslot::signal4<int, int, int, int> s4;
    sigslot::signal5<int, int, int, int, int> s5;
    sigslot::signal6<const bool&, const float&, const float&, const unsigned long&, const unsigned long&, const float&>
        s6;
    s0.connect(&r, &Arity::s0);
    s1.connect(&r, &Arity::s1);
    s2.connect(&r, &Arity::s2);
    s3.connect(&r, &Arity::s3);
    s4.connect(&r, &Arity::s4);
    s5.connect(&r, &Arity::s5);
    s6.connect(&r, &Arity::s6);

    s0();
    EXPECT_EQ(r.got, (std::vector<int>{0}));
    s1(1);
    EXPECT_EQ(r.got, (std::vector<int>{1}));
    s2(1, 2);
    EXPECT_EQ(r.got, (std::vector<int>{1, 2}));
    s3.emit(1, 2, 3);
    EXPECT_EQ(r.got, (std::vector<int>{1, 2, 3}));
    s4.emit(1, 2, 3, 4);
    EXPECT_EQ(r.got, (std::vector<int>{1, 2, 3, 4}));
    s5(1, 2, 3, 4, 5);
    EXPECT_EQ(r.got, (std::vector<int>{1, 2, 3, 4, 5}));
    s6(true, 2.f, 3.f, 4ul, 5ul, 6.f);
    EXPECT_EQ(r.got, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(SignalTest, StaticSignalWorksWithoutConstruction) {
    struct Quality : has_slots<> {
        void changed(const int& now, const int& before) { seen = now * 10 + before; }
        int seen = 0;
    };
    Quality q;
    staticSignal.connect(&q, &Quality::changed);
    staticSignal(2, 1);
    EXPECT_EQ(q.seen, 21);
    // q goes first and leaves the static signal clean for program exit.
}

// Heap objects so that a stale pointer on either side would be a reported
// use after free.
TEST(SignalLifetimeTest, EitherSideMayBeDestroyedFirst) {
    Log log;
    for (bool signalFirst : {false, true}) {
        auto signal = std::make_unique<signal0<>>();
        auto other = std::make_unique<signal0<>>();
        auto receiver = std::make_unique<Recorder>(log, 1);
        signal->connect(receiver.get(), &Recorder::onCall);
        signal->connect(receiver.get(), &Recorder::onOther);
        other->connect(receiver.get(), &Recorder::onCall);
        if (signalFirst) {
            signal.reset();
            receiver.reset();
        } else {
            receiver.reset();
            signal->emit();
            signal.reset();
        }
        other->emit();
    }
    EXPECT_TRUE(log.empty());
}

TEST(SignalLifetimeTest, ExplicitDisconnectsLeaveNoStaleSenderEntry) {
    Log log;
    const std::vector<std::function<void(signal0<>&, Recorder&)>> disconnects = {
        [](signal0<>& s, Recorder& r) { s.disconnect(&r); },
        [](signal0<>& s, Recorder&) { s.disconnect_all(); },
    };
    for (const auto& disconnect : disconnects) {
        auto signal = std::make_unique<signal0<>>();
        Recorder receiver(log, 1);
        signal->connect(&receiver, &Recorder::onCall);
        disconnect(*signal, receiver);
        signal.reset();
        // The receiver's destruction must not reach the freed signal.
    }
    EXPECT_TRUE(log.empty());
}

TEST(SignalLifetimeTest, SlotMayDestroyTheEmittingSignal) {
    Log log;
    auto signal = std::make_unique<signal0<>>();
    Recorder a(log, 1), b(log, 2), c(log, 3);
    signal->connect(&a, &Recorder::onCall);
    signal->connect(&b, &Recorder::onCall);
    signal->connect(&c, &Recorder::onCall);
    // b re-emits; the inner emission's a destroys the signal, which ends
    // the inner and the outer emission.
    b.action = [&] {
        b.action = nullptr;
        a.action = [&] { signal.reset(); };
        signal->emit();
    };
    signal->emit();
    EXPECT_EQ(log, (Log{1, 2, 1}));
    EXPECT_EQ(signal, nullptr);
}

TEST(SignalLifetimeTest, ThrowingSlotLeavesTheSignalUsable) {
    Log log;
    auto signal = std::make_unique<signal0<>>();
    Recorder a(log, 1), b(log, 2);
    signal->connect(&a, &Recorder::onCall);
    signal->connect(&b, &Recorder::onCall);
    a.action = [] { throw std::runtime_error("slot failed"); };
    EXPECT_THROW(signal->emit(), std::runtime_error);
    EXPECT_EQ(log, (Log{1}));

    a.action = nullptr;
    log.clear();
    signal->emit();
    EXPECT_EQ(log, (Log{1, 2}));
    signal.reset();  // must not touch the frame of the aborted emission
}

TEST(SignalCopyTest, CopyCallsTheSameSlotsUntilTheReceiverGoes) {
    Log log;
    auto receiver = std::make_unique<Recorder>(log, 1);
    Recorder other(log, 2);
    auto source = std::make_unique<signal0<>>();
    source->connect(receiver.get(), &Recorder::onCall);
    source->connect(&other, &Recorder::onCall);
    source->connect(receiver.get(), &Recorder::onOther);

    signal0<> copy(*source);
    copy.emit();
    EXPECT_EQ(log, (Log{1, 2, -1}));
    log.clear();
    source->emit();
    EXPECT_EQ(log, (Log{1, 2, -1}));

    log.clear();
    receiver.reset();
    source->emit();
    copy.emit();
    EXPECT_EQ(log, (Log{2, 2}));

    // The copy outlives its source; other's destruction later must only
    // reach the copy.
    source.reset();
    log.clear();
    copy.emit();
    EXPECT_EQ(log, (Log{2}));
}

TEST(SignalCopyTest, AssignmentLeavesBothSidesConnectionsAlone) {
    Log log;
    Recorder a(log, 1), b(log, 2);
    signal0<> left, right;
    left.connect(&a, &Recorder::onCall);
    right.connect(&b, &Recorder::onCall);
    left = right;
    left.emit();
    right.emit();
    EXPECT_EQ(log, (Log{1, 2}));
}

TEST(ReceiverCopyTest, CopyStartsUnconnected) {
    Log log;
    signal0<> signal;
    auto source = std::make_unique<Recorder>(log, 1);
    signal.connect(source.get(), &Recorder::onCall);

    Recorder copy(*source);
    copy.tag = 2;
    signal.emit();
    EXPECT_EQ(log, (Log{1}));

    // Once the source is gone nothing calls either of them.
    source.reset();
    log.clear();
    signal.emit();
    EXPECT_TRUE(log.empty());

    copy.log = &log;
    signal.connect(&copy, &Recorder::onCall);
    signal.emit();
    EXPECT_EQ(log, (Log{2}));
}

TEST(ReceiverCopyTest, AssignmentCopiesNoConnections) {
    Log log;
    signal0<> first, second;
    auto a = std::make_unique<Recorder>(log, 1);
    Recorder b(log, 2);
    first.connect(a.get(), &Recorder::onCall);
    second.connect(&b, &Recorder::onCall);

    b = *a;  // b now carries tag 1 but stays on second only
    first.emit();
    EXPECT_EQ(log, (Log{1}));
    a.reset();
    log.clear();
    first.emit();
    second.emit();
    EXPECT_EQ(log, (Log{1}));
}

// A receiver whose receiver base is not its first base, with a slot in a
// further base: the call and the cleanup both need the pointer adjusted.
struct Padding {
    virtual ~Padding() = default;
    long pad[3] = {};
};
struct Listener {
    virtual ~Listener() = default;
    void heard() { self = this; }
    Listener* self = nullptr;
};
struct Composite : Padding, Listener, has_slots<> {
    void own(int value) { seen = value; }
    int seen = 0;
};

TEST(SignalTest, ReceiverWithSeveralBases) {
    auto composite = std::make_unique<Composite>();
    signal0<> heard;
    signal1<int> value;
    heard.connect(composite.get(), &Listener::heard);
    value.connect(composite.get(), &Composite::own);

    heard.emit();
    value.emit(5);
    EXPECT_EQ(composite->self, static_cast<Listener*>(composite.get()));
    EXPECT_EQ(composite->seen, 5);

    composite.reset();
    heard.emit();
    value.emit(6);
}

}  // namespace
