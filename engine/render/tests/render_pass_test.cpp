// The render pass base: its keywords, the due test, activation by use count
// and the order in which it begins effects, switches blending and draws
// objects, watched through a pass that records its device calls.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "engine/render/render_pass.h"
#include "engine/resources/effects/effect.h"
#include "engine/scene/base_objekt.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene_graph.h"
#include "platform/os/clock.h"

namespace {

using Orvo::BaseObjekt;
using Orvo::Effect;
using Orvo::RenderPass;

// Shared log of device calls, written by both the recording pass and the test objects so their
// calls interleave in one order. It is null except while a RenderPassDraw test runs, so a
// RecordingPass used elsewhere must not be rendered: its overrides dereference this without a
// check.
std::vector<std::wstring>* journal = nullptr;

class RecordingPass : public RenderPass {
public:
    using RenderPass::RenderPass;
    // Kept per pass and apart from the journal, so the use-count tests can read it without the
    // drawing fixture.
    std::vector<bool> activations;

protected:
    void onActivationChanged(const bool& active) override { activations.push_back(active); }
    void beginEffect(Effect& effect) override { journal->push_back(L"begin " + effect.getName()); }
    void endEffect(Effect& effect) override { journal->push_back(L"end " + effect.getName()); }
    void setAlphaBlending(bool transparent) override { journal->push_back(transparent ? L"blend" : L"opaque"); }
};

// An object whose effect, transparency and range flag are set directly in the base's fields, so a
// test decides what the pass sees without any mesh or bounding volume.
class TestObjekt : public BaseObjekt {
public:
    TestObjekt(const std::wstring& name, Effect* fx, bool see_through = false, bool drawable = true)
        : BaseObjekt(name) {
        effect = fx;
        transparent = see_through;
        inRange = drawable;
    }
    void calcBoundingBox() override {}
    void calcBoundingSphere() override {}
    // Both numbers go into the entry, so "select one 0 2" shows that the pass handed on its
    // technique (0) and its quality (2).
    void selectTechnique(const int32_t& passType, const int32_t& qualityValue) override {
        journal->push_back(L"select " + getName() + L" " + std::to_wstring(passType) + L" " +
                           std::to_wstring(qualityValue));
    }
    void draw(const Orvo::Camera*) override { journal->push_back(L"draw " + getName()); }
};

TEST(RenderPassKeywords, TechniqueNamesAreExact) {
    // The last five rows show that the match is exact: wrong case, a trailing space, a missing
    // prefix or an empty string all give 0. That is also the number of T_DIFFUSE, so a caller
    // cannot tell a misspelt keyword from the diffuse one.
    const std::pair<const wchar_t*, int32_t> cases[] = {
        {L"T_DIFFUSE", 0},      {L"T_DEPTH", 1},         {L"T_DEPTH_LINEAR", 2},
        {L"T_DEPTH_WATER", 3},  {L"T_SHADOW", 4},        {L"T_SPECIAL", 5},
        {L"T_NORMAL", 6},       {L"T_MASK", 7},          {L"T_SSOA", 8},
        {L"T_DEFERRED_3RT", 9}, {L"T_DEFERRED_1RT", 10}, {L"T_DISTANCE", 11},
        {L"t_depth", 0},        {L"T_DEPTH ", 0},        {L"", 0},
        {L"DEPTH", 0},
    };
    for (const auto& [keyword, number] : cases)
        EXPECT_EQ(RenderPass::techniqueFromKeyword(keyword), number) << std::wstring(keyword);
}

TEST(RenderPassKeywords, EntryKeysSetTheSchedule) {
    Orvo::XMLNode node(L"RENDERPASS");
    node.addAttribute(L"NAME", std::wstring(L"Schatten"));
    node.addAttribute(L"EVERY_FRAME", int32_t(3));
    node.addAttribute(L"EVERY_TICK", int32_t(100));
    node.addAttribute(L"TECHNIQUE", std::wstring(L"T_SHADOW"));
    RenderPass pass(node, nullptr);
    EXPECT_EQ(pass.getName(), L"Schatten");
    EXPECT_EQ(pass.getPassNames(), std::vector<std::wstring>{L"Schatten"});
    EXPECT_EQ(pass.getEveryFrame(), 3);
    EXPECT_EQ(pass.getEveryTick(), 100u);
    EXPECT_EQ(pass.getTechnique(), RenderPass::T_SHADOW);
    // With only a name given, the pass is due on every frame, has no tick interval and draws
    // diffuse.
    Orvo::XMLNode plain(L"RENDERPASS");
    plain.addAttribute(L"NAME", std::wstring(L"p"));
    RenderPass defaults(plain, nullptr);
    EXPECT_EQ(defaults.getEveryFrame(), 1);
    EXPECT_EQ(defaults.getEveryTick(), 0u);
    EXPECT_EQ(defaults.getTechnique(), RenderPass::T_DIFFUSE);
}

class DueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock reads the fixture's own field, so assigning to now moves time. The lambda
        // captures this, which is why TearDown has to replace the source before the fixture is
        // destroyed.
        platform::os::setTickSource([this] { return now; });
    }
    void TearDown() override { platform::os::setTickSource({}); }
    uint32_t now = 1000;
};

TEST_F(DueTest, TickIntervalHoldsThePassBackExceptOnFrameMultiples) {
    Orvo::XMLNode node(L"RENDERPASS");
    node.addAttribute(L"NAME", std::wstring(L"p"));
    node.addAttribute(L"EVERY_FRAME", int32_t(3));
    node.addAttribute(L"EVERY_TICK", int32_t(100));
    RenderPass pass(node, nullptr);
    EXPECT_TRUE(pass.isDue(1));  // 1000 ms since tick 0: due, stamps 1000
    // Only 50 ms have passed since the stamp at 1000, so frames 4 and 5 are refused; frame 6
    // passes on the frame rule alone.
    now = 1050;
    EXPECT_FALSE(pass.isDue(4));
    EXPECT_FALSE(pass.isDue(5));
    EXPECT_TRUE(pass.isDue(6));  // a multiple of 3: due, stamps 1050
    // 99 ms after the stamp of frame 6. Had that frame not stamped, 149 ms would have passed and
    // frame 7 would be due.
    now = 1149;
    EXPECT_FALSE(pass.isDue(7));
    // Exactly 100 ms after 1050, so the interval's limit is inclusive. It also shows that the
    // refused call at 1149 left no stamp, or just 1 ms would have passed here.
    now = 1150;
    EXPECT_TRUE(pass.isDue(7));  // the interval has passed
    // The clock wrapping round: the unsigned difference still counts.
    now = 0xFFFFFFF0u;
    EXPECT_TRUE(pass.isDue(8));
    // From 0xFFFFFFF0 to 20 is 16 + 20 = 36 ms in 32-bit unsigned arithmetic, still under 100, and
    // 10 is no multiple of 3.
    now = 20;
    EXPECT_FALSE(pass.isDue(10));

    // The clock stands still at 20 through this loop, so being due here does not depend on time
    // passing.
    RenderPass everyTest(L"e", RenderPass::T_DIFFUSE, 0, nullptr);
    for (uint32_t frame = 0; frame < 4; ++frame) EXPECT_TRUE(everyTest.isDue(frame));
    Orvo::XMLNode noFrames(L"RENDERPASS");
    noFrames.addAttribute(L"NAME", std::wstring(L"z"));
    // Zero cannot be used as a divisor, so it needs its own case: the pass is due on each frame.
    // The long interval rules out the tick test as the reason, as the clock is only at 20.
    noFrames.addAttribute(L"EVERY_FRAME", int32_t(0));
    noFrames.addAttribute(L"EVERY_TICK", int32_t(100000));
    RenderPass zero(noFrames, nullptr);
    EXPECT_TRUE(zero.isDue(1));
    EXPECT_TRUE(zero.isDue(2));
}

TEST(RenderPassUse, FirstUseAndEveryReleaseToZeroReport) {
    RecordingPass pass(L"p", RenderPass::T_DIFFUSE, 0, nullptr);
    pass.beginUse();
    // The second use raises the count without a report, and so does the first release, from 2 to
    // 1. The surplus release below leaves the count at 0 instead of going negative.
    pass.beginUse();
    EXPECT_EQ(pass.getUseCount(), 2);
    pass.endUse();
    pass.endUse();
    pass.endUse();  // already unused: reports again
    EXPECT_EQ(pass.getUseCount(), 0);
    EXPECT_EQ(pass.activations, (std::vector<bool>{true, false, false}));
}

// Counts the destroyed signal from outside, so a test can check a deletion without reading the
// deleted pass.
struct DeathWatch : sigslot::has_slots<> {
    int deaths = 0;
    void onDestroyed(Orvo::NamedObject*) { ++deaths; }
};

TEST(RenderPassUse, HoldingThePassIsNoUse) {
    // A pass made on the heap, held the way its owners hold it.
    auto* made = new RecordingPass(L"p", RenderPass::T_DIFFUSE, 0, nullptr);
    // Adopting takes over the reference that the new object starts with and adds none, so the copy
    // below makes it 2 and the end of its scope brings it back to 1.
    Orvo::Ref<RenderPass> held = Orvo::Ref<RenderPass>::adopt(made);
    {
        Orvo::Ref<RenderPass> shared = held;
        EXPECT_EQ(made->getRefCount(), 2);
        EXPECT_EQ(made->getUseCount(), 0);
    }
    EXPECT_TRUE(made->activations.empty());
    EXPECT_EQ(made->getRefCount(), 1);

    // A use switches it on, a moved use stays one, and its end switches it
    // off without touching the lifetime.
    {
        Orvo::PassUse use(made);
        // The moved-from use is empty and ends nothing, so a single false is reported. A PassUse
        // adds no reference, so the pass has to outlive it.
        Orvo::PassUse moved = std::move(use);
        EXPECT_FALSE(use);
        EXPECT_EQ(made->getUseCount(), 1);
        EXPECT_EQ(made->getRefCount(), 1);
    }
    EXPECT_EQ(made->activations, (std::vector<bool>{true, false}));

    // A held pass is kept alive and in use until let go.
    Orvo::HeldPass<RenderPass> owner;
    // Takes a reference and a use of its own, which is why the pass survives the reset of held,
    // and made stays valid until owner lets go.
    owner.set(made);
    held.reset();
    EXPECT_EQ(made->getRefCount(), 1);
    EXPECT_EQ(made->getUseCount(), 1);
    // Connected while the pass still exists. After owner.reset() made dangles, so only the watch
    // is read.
    DeathWatch watch;
    made->destroyed.connect(&watch, &DeathWatch::onDestroyed);
    owner.reset();
    EXPECT_EQ(watch.deaths, 1);
}

TEST(RenderPassUse, AListUsesItsPassesOnlyWhileOn) {
    RecordingPass first(L"a", RenderPass::T_DIFFUSE, 0, nullptr);
    RecordingPass second(L"b", RenderPass::T_DIFFUSE, 0, nullptr);
    // Starts off: adding passes merely records them, and their uses begin with setOn(true).
    Orvo::PassUseList list(false);
    list.add(&first);
    list.add(&first);  // once only
    list.add(&second);
    EXPECT_EQ(list.passes(), (std::vector<RenderPass*>{&first, &second}));
    EXPECT_EQ(first.getUseCount(), 0);
    list.setOn(true);
    EXPECT_EQ(first.getUseCount(), 1);
    EXPECT_EQ(second.getUseCount(), 1);
    // Removing a pass while the list is on ends its use at once; the second call finds nothing and
    // returns false.
    EXPECT_TRUE(list.remove(&first));
    EXPECT_FALSE(list.remove(&first));
    EXPECT_EQ(first.getUseCount(), 0);
    EXPECT_EQ(second.getUseCount(), 1);
    list.clear();
    EXPECT_EQ(second.getUseCount(), 0);
    EXPECT_EQ(second.activations, (std::vector<bool>{true, false}));
}

class RenderPassDraw : public ::testing::Test {
protected:
    void SetUp() override { journal = &log; }
    void TearDown() override { journal = nullptr; }
    std::vector<std::wstring> log;
    Orvo::SceneGraph graph;
    Orvo::LookAtCamera camera{L"cam"};
    std::unique_ptr<Effect> fxA = named(L"A"), fxB = named(L"B");
    static std::unique_ptr<Effect> named(const std::wstring& name) {
        auto fx = std::make_unique<Effect>();
        fx->setName(name);
        return fx;
    }
    // Feeds the pass a fixed list instead of objects from the graph. Sorting is off by default, so
    // the journal can be compared with the order of the list.
    void run(RecordingPass& pass, const std::vector<BaseObjekt*>& objects, bool sort = false) {
        Orvo::RenderSettings settings;
        settings.fixedList = objects;
        settings.useFixedList = true;
        settings.sortObjects = sort;
        pass.copyRenderSettings(settings);
        pass.render(&camera);
    }
};

TEST_F(RenderPassDraw, EffectsBeginOncePerRunAndBlendingFollowsTransparency) {
    RecordingPass pass(L"p", RenderPass::T_DIFFUSE, 2, nullptr);
    std::vector<std::pair<Effect*, Effect*>> changes;
    struct Listener : sigslot::has_slots<sigslot::single_threaded> {
        std::vector<std::pair<Effect*, Effect*>>* out;
        // The first effect is the one now current and the second the one before; null stands for
        // none.
        void changed(RenderPass&, Effect* now, Effect* before) { out->emplace_back(now, before); }
    } listener;
    listener.out = &changes;
    pass.onEffectChanged.connect(&listener, &Listener::changed);
    TestObjekt one(L"one", fxA.get()), two(L"two", fxA.get()), glass(L"glass", fxA.get(), true);
    TestObjekt other(L"other", fxB.get()), none(L"none", nullptr);

    // Inactive or without a scene graph: nothing happens.
    run(pass, {&one});
    EXPECT_TRUE(log.empty());
    // In use now, but still without a graph. Even the "opaque" that starts a drawing run must be
    // missing.
    pass.beginUse();
    run(pass, {&one});
    EXPECT_TRUE(log.empty());
    pass.setSceneGraph(&graph);

    run(pass, {&one, &two, &glass, &none, &other});
    // Blending is set at the start, again after each begin, and when transparency changes within
    // an effect. So "two" needs neither a begin nor a blend call, while "glass" switches blending
    // but keeps A running. "none" is asked for its technique but has no effect, so it is not drawn
    // and does not end A. Each select comes before the effect change it may lead to, as "select
    // other" does before "end A".
    const std::vector<std::wstring> expected = {L"opaque",   L"select one 0 2", L"begin A",         L"opaque",
                                                L"draw one", L"select two 0 2", L"draw two",        L"select glass 0 2",
                                                L"blend",    L"draw glass",     L"select none 0 2", L"select other 0 2",
                                                L"end A",    L"begin B",        L"opaque",          L"draw other",
                                                L"end B"};
    EXPECT_EQ(log, expected);
    // One report for each change, not for each object: the first comes from null and the last goes
    // back to it.
    EXPECT_EQ(changes, (std::vector<std::pair<Effect*, Effect*>>{
                           {fxA.get(), nullptr}, {fxB.get(), fxA.get()}, {nullptr, fxB.get()}}));

    // An empty list begins nothing and tells nobody.
    log.clear();
    changes.clear();
    run(pass, {});
    EXPECT_EQ(log, std::vector<std::wstring>{L"opaque"});
    EXPECT_TRUE(changes.empty());
}

TEST_F(RenderPassDraw, DepthPassesNeverBlendAndUndrawableObjectsAreNotAsked) {
    RecordingPass depth(L"d", RenderPass::T_DEPTH, 1, nullptr);
    depth.beginUse();
    depth.setSceneGraph(&graph);
    // Both share effect A and hidden comes first in the list, yet A begins only after glass is
    // selected: an object out of range leaves no trace in the journal.
    TestObjekt glass(L"glass", fxA.get(), true), hidden(L"hidden", fxA.get(), false, false);
    run(depth, {&hidden, &glass});
    // After "begin A" no blending call follows, unlike in the diffuse pass, so the transparent
    // object is drawn with the opaque state set at the start.
    EXPECT_EQ(log, (std::vector<std::wstring>{L"opaque", L"select glass 1 1", L"begin A", L"draw glass", L"end A"}));
}

}  // namespace
