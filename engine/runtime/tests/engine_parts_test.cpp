// The seam between the runtime and the layers above it: the engine object
// and the graphics device object take their upper managers from the slots
// of engineParts(), and with empty slots (the runtime alone) they build,
// init and drop without those managers.
#include <memory>

#include "engine/resources/effects/effect_manager.h"
#include "engine/resources/language_manager.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/engine_parts.h"
#include "engine/scene/scene_graph.h"
#include "testing/engine_test_support.h"

namespace {

class EnginePartsTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = Orvo::engineParts();
    }
    void TearDown() override {
        // Engine objects built from the test's slots go before the program's
        // slots come back.
        enginetest::resetProcessState();
        Orvo::engineParts() = saved_;
        EngineTest::TearDown();
    }

private:
    Orvo::EngineParts saved_;
};

TEST_F(EnginePartsTest, EmptySlotsLeaveTheUpperManagersOut) {
    Orvo::engineParts() = Orvo::EngineParts{};
    Orvo::OrvoEngine& engine = *Orvo::OrvoEngine::getInstance();
    Orvo::D3DInterface& d3d = *engine.getD3DInterface();

    EXPECT_EQ(engine.getLanguageManager(), nullptr);
    EXPECT_EQ(engine.getFontInterface(), nullptr);
    EXPECT_EQ(engine.getObjektManager(), nullptr);
    EXPECT_EQ(engine.getSceneGraph(), nullptr);
    EXPECT_EQ(engine.getRenderManager(), nullptr);
    EXPECT_EQ(d3d.getTextureManager(), nullptr);
    EXPECT_EQ(d3d.getEngineSprites(), nullptr);
    EXPECT_EQ(d3d.getEffectManager(), nullptr);
    // The runtime's own managers are still there.
    EXPECT_NE(d3d.getMeshStore(), nullptr);
    EXPECT_NE(engine.getSplineManager(), nullptr);

    // The default steps that reach the upper layers do nothing, and fonts
    // that nobody makes count as made.
    Orvo::EngineDeviceSteps steps;
    EXPECT_TRUE(steps.createAllFonts());
    steps.createBoundingBoxMesh(nullptr);
    steps.setSceneGraph(nullptr, nullptr);
}

TEST_F(EnginePartsTest, EngineAndDeviceBuildTheirManagersThroughTheSlots) {
    auto scene = std::make_shared<Orvo::SceneGraph>();
    auto textures = std::make_shared<Orvo::TextureManager>();
    int sceneGraphsMade = 0;
    Orvo::EngineParts& parts = Orvo::engineParts();
    parts.makeSceneGraph = [&] {
        ++sceneGraphsMade;
        return scene;
    };
    parts.makeTextureManager = [&] { return textures; };

    Orvo::OrvoEngine& engine = *Orvo::OrvoEngine::getInstance();
    EXPECT_EQ(sceneGraphsMade, 1);
    EXPECT_EQ(engine.getSceneGraph(), scene.get());
    EXPECT_EQ(engine.getD3DInterface()->getTextureManager(), textures.get());

    // Dropping the engine and the device object releases their share only.
    enginetest::resetProcessState();
    EXPECT_EQ(scene.use_count(), 1);
    EXPECT_EQ(textures.use_count(), 1);
}

TEST_F(EnginePartsTest, TheProgramsSlotsGiveTheEngineEveryLayer) {
    // The test program filled the slots through installEngineParts, as a
    // program does.
    Orvo::OrvoEngine& engine = *Orvo::OrvoEngine::getInstance();
    EXPECT_NE(engine.getLanguageManager(), nullptr);
    EXPECT_NE(engine.getFontInterface(), nullptr);
    EXPECT_NE(engine.getObjektManager(), nullptr);
    EXPECT_NE(engine.getSceneGraph(), nullptr);
    EXPECT_NE(engine.getRenderManager(), nullptr);
    EXPECT_NE(engine.getD3DInterface()->getTextureManager(), nullptr);
    EXPECT_NE(engine.getD3DInterface()->getEngineSprites(), nullptr);
    EXPECT_EQ(engine.getD3DInterface()->getEffectManager(), &Orvo::EffectManager::getInstance());
}

}  // namespace
