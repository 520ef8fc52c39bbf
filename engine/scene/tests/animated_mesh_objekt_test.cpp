// Animated mesh objects: keys, their own animation controllers (two objects
// of one mesh advance apart), the loop signal, copies and bounds.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/config_format.h"
#include "engine/core/perf_timer.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/mesh_store.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/scene/animated_mesh_objekt.h"
#include "engine/scene/scene_meshes.h"
#include "platform/os/clock.h"
#include "testing/engine_test_support.h"

namespace animated_mesh_objekt_test {

using Orvo::AnimatedMeshObjekt;
using platform::math::Vector3;

using AniPtr = std::unique_ptr<AnimatedMeshObjekt, void (*)(Orvo::BaseObjekt*)>;

// Objects are reference counted, so the deleter calls release instead of delete. A parse failure
// is only recorded with EXPECT, since ASSERT needs a function returning void.
AniPtr makeAnimated(const std::wstring& text) {
    Orvo::XMLNode root;
    EXPECT_TRUE(Orvo::loadConfigText(root, text));
    return {new AnimatedMeshObjekt(root, nullptr), [](Orvo::BaseObjekt* o) { o->release(); }};
}

// has_slots lets the fixture receive signals and drops its connections when it is destroyed.
class AnimatedMeshObjektTest : public enginetest::EngineTest, public sigslot::has_slots<> {
public:
    void onLooped(AnimatedMeshObjekt&, const int& track, const platform::gfx::AnimationSet*& set) {
        loops.push_back(track);
        EXPECT_NE(set, nullptr);
    }

protected:
    void SetUp() override {
        EngineTest::SetUp();
        const char* source = std::getenv("ORVO_SOURCE_DIR");
        const std::string path = std::string(source ? source : ".") + "/data/test/skinned_bar.gltf";
        // The path is widened character by character, which works for plain ASCII paths only.
        Orvo::AnimatedMesh* mesh = Orvo::AnimatedMesh::load(L"Stange", std::wstring(path.begin(), path.end()));
        // A fatal failure in SetUp keeps the test body from running without the mesh.
        ASSERT_NE(mesh, nullptr);
        Orvo::D3DInterface::getInstance().getMeshStore()->addAnimatedMesh(mesh);
        // The store keeps its own reference, so the one from load is given back.
        mesh->release();
    }
    void TearDown() override {
        Orvo::D3DInterface::resetForTests();
        EngineTest::TearDown();
    }
    std::vector<int> loops;
};

double trackPosition(const AnimatedMeshObjekt& o) {
    platform::gfx::TrackDesc desc;
    EXPECT_EQ(o.getController()->getTrackDesc(0, desc), platform::gfx::RESULT_OK);
    return desc.position;
}

TEST_F(AnimatedMeshObjektTest, KeysAndUnknownMesh) {
    const AniPtr o = makeAnimated(
        LR"(<OBJEKT NAME="A"><ANIMESH_DATA NAME="Stange" SPECULAR_POWER="8" SHADOW_RECEIVE="0.25" BUMP_AMOUNT="0.5">
        </ANIMESH_DATA><TEXTURES TEX_BUMP="fehlt.dds"></TEXTURES></OBJEKT>)");
    ASSERT_NE(o->getAnimatedMesh(), nullptr);
    EXPECT_NE(o->getController(), nullptr);
    EXPECT_EQ(o->specularPower, 8.0f);
    // The key is stored inverted: 1 - 0.25 = 0.75.
    EXPECT_EQ(o->shadow, 0.75f);
    EXPECT_EQ(o->bumpAmount, 0.5f);
    EXPECT_TRUE(o->hasBumpTexture);
    EXPECT_FALSE(o->hasReflectionTexture);
    EXPECT_EQ(makeAnimated(L"<OBJEKT NAME=\"B\"></OBJEKT>")->specularPower, 55.0f);

    // The object and its copy hold the mesh, so emptying the store leaves
    // it alive for them.
    Orvo::AnimatedMesh* held = o->getAnimatedMesh();
    const int32_t stored = held->getRefCount();
    {
        AniPtr copy(static_cast<AnimatedMeshObjekt*>(o->clone()), [](Orvo::BaseObjekt* c) { c->release(); });
        EXPECT_EQ(held->getRefCount(), stored + 1);
    }
    Orvo::D3DInterface::getInstance().getMeshStore()->releaseAll();
    // The copy's reference went with its block, the store's with releaseAll: starting from a count
    // of 2, it goes 3, 2, 1.
    EXPECT_EQ(held->getRefCount(), stored - 1);
    EXPECT_GE(o->getBoundingBox()->max.y, 1.0f);

    // Without its mesh: no controller, no bounds change, advancing is a no-op.
    const AniPtr lost = makeAnimated(LR"(<OBJEKT NAME="C"><ANIMESH_DATA NAME="Fehlt"></ANIMESH_DATA></OBJEKT>)");
    EXPECT_EQ(lost->getAnimatedMesh(), nullptr);
    EXPECT_EQ(lost->getController(), nullptr);
    lost->advanceAnimation(1.0);
    EXPECT_EQ(lost->getElapsedTime(), 0.0);
}

TEST_F(AnimatedMeshObjektTest, TwoObjectsOfOneMeshAdvanceApart) {
    const AniPtr a = makeAnimated(LR"(<OBJEKT NAME="A"><ANIMESH_DATA NAME="Stange"></ANIMESH_DATA></OBJEKT>)");
    const AniPtr b = makeAnimated(LR"(<OBJEKT NAME="B"><ANIMESH_DATA NAME="Stange"></ANIMESH_DATA></OBJEKT>)");
    ASSERT_NE(a->getController(), nullptr);
    ASSERT_NE(a->getController(), b->getController());
    ASSERT_NE(a->getController(), a->getAnimatedMesh()->getController());
    a->advanceAnimation(1.0);
    b->advanceAnimation(0.25);
    // With a shared controller both tracks would read 1.25.
    EXPECT_DOUBLE_EQ(trackPosition(*a), 1.0);
    EXPECT_DOUBLE_EQ(trackPosition(*b), 0.25);
    EXPECT_DOUBLE_EQ(a->getElapsedTime(), 1.0);
    // The mesh's own controller has not moved.
    EXPECT_DOUBLE_EQ(a->getAnimatedMesh()->getController()->getTime(), 0.0);

    // A copy animates on its own from the start.
    AniPtr copy(static_cast<AnimatedMeshObjekt*>(a->clone()), [](Orvo::BaseObjekt* o) { o->release(); });
    ASSERT_NE(copy->getController(), nullptr);
    EXPECT_NE(copy->getController(), a->getController());
    // The original stands at 1.0 when copied, so 0 shows that its progress is not taken over.
    EXPECT_DOUBLE_EQ(copy->getElapsedTime(), 0.0);
    copy->advanceAnimation(0.5);
    // A controller shared with the copy would read 1.5 here.
    EXPECT_DOUBLE_EQ(trackPosition(*a), 1.0);
}

TEST_F(AnimatedMeshObjektTest, LoopSignalAndLongestStep) {
    const AniPtr a = makeAnimated(LR"(<OBJEKT NAME="A"><ANIMESH_DATA NAME="Stange"></ANIMESH_DATA></OBJEKT>)");
    ASSERT_NE(a->getController(), nullptr);
    const double period = a->getController()->getTrackAnimationSet(0)->period();
    ASSERT_GT(period, 0.0);
    a->animationLooped.connect(this, &AnimatedMeshObjektTest::onLooped);
    a->advanceAnimation(period * 0.6);
    EXPECT_TRUE(loops.empty());
    // The two steps add up to 1.2 periods, so the end is passed once and track 0 is reported once.
    // Each step must stay within the two-second limit tested below, which holds for periods up to
    // 10/3 seconds.
    a->advanceAnimation(period * 0.6);
    EXPECT_EQ(loops, std::vector<int>{0});
    // A long pause moves the animation by two seconds at most.
    const double before = a->getElapsedTime();
    a->advanceAnimation(60.0);
    // Compared as a difference, because the elapsed time already holds the earlier steps.
    EXPECT_DOUBLE_EQ(a->getElapsedTime() - before, 2.0);
}

// The per-frame update moves each object by the engine clock's step, and
// a saved object reads back animated with its mesh.
TEST_F(AnimatedMeshObjektTest, UpdateAdvancesByTheEngineClockAndSavingKeepsTheKind) {
    double seconds = 50.0;
    uint32_t ticks = 5000;
    // Both sources capture locals by reference, so they must be replaced before the test returns.
    platform::os::setPreciseSource([&] { return seconds; });
    platform::os::setTickSource([&] { return ticks; });
    Orvo::PerfTimer* timer = Orvo::OrvoEngine::getInstance()->getPerfTimer();
    // Sets the starting point, so that the next timer update measures just the 0.4 seconds added
    // below.
    timer->update();
    const AniPtr a = makeAnimated(LR"(<OBJEKT NAME="A"><ANIMESH_DATA NAME="Stange"></ANIMESH_DATA></OBJEKT>)");
    seconds += 0.4;
    ticks += 400;
    timer->update();
    a->update(nullptr);
    // The timer is not updated in between, so both calls see the same step of 0.4 seconds and add
    // up to 0.8.
    a->update(nullptr);
    EXPECT_NEAR(trackPosition(*a), 0.8, 1e-9);
    EXPECT_NEAR(a->getElapsedTime(), 0.8, 1e-9);
    platform::os::setPreciseSource({});
    platform::os::setTickSource({});

    Orvo::XMLNode saved(L"OBJEKT");
    a->writeConfig(saved);
    EXPECT_EQ(saved.findAttribute(L"TYPE")->copyValue(), L"ANI_MESH");
    Orvo::XMLNode copy = saved;
    const AniPtr read(new AnimatedMeshObjekt(copy, nullptr), [](Orvo::BaseObjekt* o) { o->release(); });
    // The same pointer, not just an equal mesh: the saved name leads back to the store's entry.
    EXPECT_EQ(read->getAnimatedMesh(), a->getAnimatedMesh());
}

TEST_F(AnimatedMeshObjektTest, BoundsFollowTheWorld) {
    const AniPtr a = makeAnimated(
        LR"(<OBJEKT NAME="A"><ANIMESH_DATA NAME="Stange"></ANIMESH_DATA>
        <BASE_DATA><POSITION X="5"></POSITION><SCALE X="2" Y="2" Z="2"></SCALE></BASE_DATA></OBJEKT>)");
    const Orvo::AABB& rest = a->getAnimatedMesh()->getLocalBox();
    const Orvo::AABB box = *a->getBoundingBox();
    // Scale applies before position: a rest minimum of -0.5 would give 5 - 1 = 4. No Y position is
    // given, so the height shows the scale alone.
    EXPECT_NEAR(box.min.x, 5.0f + 2.0f * rest.min.x, 1e-4f);
    EXPECT_NEAR(box.max.y, 2.0f * rest.max.y, 1e-4f);
    // The scale is equal on all three axes, so the radius simply doubles; the position plays no
    // part in it.
    EXPECT_NEAR(a->refreshBoundingSphere()->radius, 2.0f * a->getAnimatedMesh()->getLocalSphere().radius, 1e-4f);
}

}  // namespace animated_mesh_objekt_test
