// The running engine's console drives the scene and the render pipeline:
// the engine starts with its own window and device (offscreen), the program's
// start-up work is done (the archive, the effects, the test scene's meshes,
// the render test description "data\test\render_scene.rp"), and every command
// below is typed key by key into the in-game console and entered, the keys
// fed to the input system and polled as the program's update does. Each
// reply is checked as the commands give it, and the state it leaves: the
// scene's objects in the registry and the graph, the active camera, the HDR
// chain, the forward and deferred renderers, the lights and the chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/render/deferred_renderer.h"
#include "engine/render/forward_renderer.h"
#include "engine/render/hdr_renderer.h"
#include "engine/render/post_effect_chain.h"
#include "engine/render/render_manager.h"
#include "engine/render/render_pass.h"
#include "engine/render/tests/pipeline_frame.h"
#include "engine/render/tests/render_scene_assets.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/input/tastatur_layout.h"
#include "engine/runtime/input/tastatur_layout_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/scene/camera.h"
#include "engine/scene/camera_manager.h"
#include "engine/scene/objekt_effect.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/scene_meshes.h"
#include "engine/scene/tests/scene_gl_fixture.h"
#include "platform/gfx/device.h"
#include "platform/input/input_event.h"
#include "platform/input/input_system.h"
#include "platform/input/key_codes.h"
#include "platform/input/keyboard_layout.h"
#include "platform/os/clock.h"
#include "platform/os/text.h"
#include "testing/engine_test_support.h"
#include "testing/gl_engine_device.h"

namespace engine_console_pipeline_gl_test {

using platform::input::InputEvent;
namespace gfx = platform::gfx;

// The session's keys with the console's editing keys marked; "\" counts as
// a character the console takes, so a file name with folders can be typed
// (the shipped layouts mark only "-", "_" and ".").
const wchar_t* const kConsolePipelineLayout =
    LR"(<TASTATUR_LAYOUTS><TASTATUR_LAYOUT NAME="KONSOLE">
        <CHAR_TYPE CHARS="-_.\" KEY_TYPE="SONDER"/>
        <KEY KEY_NAME="DIK_BACK" KEY_TYPE="BACKSPACE"/>
        <KEY KEY_NAME="DIK_DELETE" KEY_TYPE="DEL"/>
    </TASTATUR_LAYOUT></TASTATUR_LAYOUTS>)";

int pipelineRed(uint32_t c) { return int((c >> 16) & 0xFF); }
int pipelineGreen(uint32_t c) { return int((c >> 8) & 0xFF); }
int pipelineBlue(uint32_t c) { return int(c & 0xFF); }

class EngineConsolePipelineGlTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::window::setHeadlessMode(false);
        platform::input::setSessionKeyboardLayout(platform::input::KeyboardLayout::builtInUs());
        platform::os::setTickSource([this] { return ticks_; });

        engine_ = Orvo::OrvoEngine::getInstance();
        engine_->initParams.getD3DParams().displayMode = {64, 64, 0, Orvo::D3DFMT_X8R8G8B8};
        ASSERT_TRUE(engine_->parseCommandLine("-ENABLE_INGAME_CONSOLE 1"));
        ASSERT_TRUE(engine_->init());
        device_ = Orvo::D3DInterface::getInstance().getDevice();
        ASSERT_NE(device_, nullptr);
        ASSERT_NE(engine_->getRenderManager(), nullptr);
        ASSERT_NE(engine_->getObjektManager(), nullptr);
        ASSERT_NE(engine_->getSceneGraph(), nullptr);

        // What the program loads at its start: the archive and the effects,
        // the scene's meshes and the cube the scene's mirror shows, the keys
        // and the render description.
        ASSERT_NO_FATAL_FAILURE(resourcetest::loadShippedGameEffects());
        Orvo::loadSceneEffects();
        Orvo::loadDeferredEffects();
        ASSERT_NO_FATAL_FAILURE(rendertest::loadRenderSceneAssets(32));

        Orvo::XMLNode layouts;
        ASSERT_TRUE(Orvo::loadConfigText(layouts, kConsolePipelineLayout));
        Orvo::TastaturLayoutManager::getInstance().loadLayouts(&layouts);
        ASSERT_NE(Orvo::TastaturLayoutManager::getInstance().getActiveLayout(), nullptr);

        Orvo::XMLNode description;
        ASSERT_TRUE(Orvo::loadConfig(description, L"data\\test\\render_scene.rp", Orvo::CONFIG_SOURCE_FILE));
        render().load(description);

        // The sun stands 45 degrees up towards -z (its light falls along
        // +z), half of its light ambient (as in the other tests of the
        // scene).
        engine_->getSceneGraph()->getSunLightSystem().setLight(platform::math::vec3Normalize({0, 1, -1}), {1, 1, 1, 1},
                                                               {0.5f, 0.5f, 0.5f, 1});

        // The program's camera, from over the water looking back at the box.
        camera_ = new Orvo::LookAtCamera(L"Blick");
        camera_->setAspect(1.0f);
        camera_->setFov(60.0);
        camera_->setNearFar(1.0, 60.0);
        camera_->setEyePosition({0, 20, 0});
        camera_->setLookAt({-2, 0, 0});
        Orvo::CameraManager::getInstance()->addCamera(camera_);
        camera_->release();
    }

    void TearDown() override {
        Orvo::HDRRenderer::setProcessHdrMode(0);
        Orvo::DeferredRenderer::setDeferredAllowed(false);
        Orvo::CameraManager::resetForTests();
        platform::input::resetSessionKeyboardLayout();
        EngineTest::TearDown();
    }

    Orvo::RenderManager& render() { return *engine_->getRenderManager(); }

    // One pass of the program's update: the engine clock moves on and the
    // input is polled.
    void poll() {
        ticks_ += 50;
        Orvo::DirectInputInterface::getInstance().update();
    }

    // A key pressed and let go (with Shift held when asked), as the keyboard
    // reports it.
    void stroke(unsigned char key, bool shift = false) {
        platform::input::InputSystem& input = platform::input::InputSystem::instance();
        if (shift) input.feed(InputEvent::keyDown(platform::input::DIK_LSHIFT));
        input.feed(InputEvent::keyDown(key));
        poll();
        input.feed(InputEvent::keyUp(key));
        if (shift) input.feed(InputEvent::keyUp(platform::input::DIK_LSHIFT));
        poll();
    }

    // Types the line with the keys of the active layout, presses Enter and
    // gives the reply the console shows for it.
    std::wstring enter(const std::wstring& text) {
        const Orvo::TastaturLayout* layout = Orvo::TastaturLayoutManager::getInstance().getActiveLayout();
        EXPECT_NE(layout, nullptr);
        if (!layout) return L"<no layout>";
        for (wchar_t c : text) {
            unsigned char key = 0;
            if (!layout->findKeyByChar(c, key)) {
                ADD_FAILURE() << "no key types " << platform::os::wideToUtf8(std::wstring(1, c));
                return L"<not typed>";
            }
            stroke(key, layout->getCharacter(key, 0) != c);
        }
        EXPECT_EQ(engine_->getCurrentLine()->getLine(), text);
        stroke(platform::input::DIK_RETURN);
        // The entered line stays in the history above the new empty one.
        auto& lines = engine_->getConsoleLines();
        EXPECT_GE(lines.size(), 2u);
        if (lines.size() < 2) return L"<no line>";
        const Orvo::TypedConsoleCommand& entered = **std::prev(lines.end(), 2);
        EXPECT_EQ(entered.getLine(), text);
        return entered.getResult();
    }

    std::vector<std::wstring> objectsInGraph() {
        std::vector<Orvo::BaseObjekt*> list;
        engine_->getSceneGraph()->getRoot().collectAll(list);
        std::vector<std::wstring> names;
        for (const Orvo::BaseObjekt* object : list) names.push_back(object->getName());
        std::sort(names.begin(), names.end());
        return names;
    }

    // One frame through the renderers in force, seen by the active camera.
    rendertest::PipelineFrame drawFrame() {
        Orvo::Camera* camera = Orvo::CameraManager::getInstance()->getActiveCamera();
        EXPECT_NE(camera, nullptr);
        camera->refreshMatrices();
        camera->apply();
        device_->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
        device_->setRenderState(gfx::RS_ALPHABLENDENABLE, 0);
        device_->beginScene();
        rendertest::PipelineFrame frame = rendertest::drawPipelineFrame(render(), camera, 1000.0f);
        device_->endScene();
        return frame;
    }
    uint32_t at(const rendertest::PipelineFrame& frame, const platform::math::Vector3& world) {
        const platform::math::Vector3 p = platform::math::vec3TransformCoord(world, camera_->getViewProjection());
        const uint32_t width = device_->getBackBuffer()->width(), height = device_->getBackBuffer()->height();
        const auto x = uint32_t((p.x + 1.0f) * 0.5f * float(width)), y = uint32_t((1.0f - p.y) * 0.5f * float(height));
        return frame.finished.at(size_t(y) * width + x);
    }

    Orvo::OrvoEngine* engine_ = nullptr;
    gfx::Device* device_ = nullptr;
    Orvo::LookAtCamera* camera_ = nullptr;
    uint32_t ticks_ = 1000;
};

TEST_F(EngineConsolePipelineGlTest, TypedCommandsLoadTheSceneAndSwitchThePipeline) {
    stroke(platform::input::DIK_GRAVE);
    ASSERT_TRUE(engine_->isConsoleOpen());

    // The scene from the archive, into the registry and the graph.
    EXPECT_EQ(enter(L"OBJ_LoadFile data\\test\\render_scene.scn 1"), L"4 Objekte geladen");
    EXPECT_EQ(objectsInGraph(), (std::vector<std::wstring>{L"Boden", L"Kiste", L"See", L"Spiegel"}));
    EXPECT_NE(engine_->getObjektManager()->get(L"Kiste"), nullptr);

    // The camera: made active, moved, asked.
    EXPECT_EQ(enter(L"CAM_setActiveCamera Blick"), L"Camera ist Aktiv!");
    EXPECT_EQ(Orvo::CameraManager::getInstance()->getActiveCamera(), camera_);
    EXPECT_EQ(enter(L"CAM_setEyePosition Blick 10 3 -3"), L"Camera auf Position 10 3 -3 gesetzt!");
    EXPECT_EQ(enter(L"CAM_getEyePosition Blick"), L"Camera auf Position 10 3 -3");
    EXPECT_EQ(enter(L"CAM_setActiveCamera Nirgends"), L"Camera nicht gefunden!");
    EXPECT_EQ(Orvo::CameraManager::getInstance()->getActiveCamera(), camera_);
    camera_->refreshMatrices();

    // The description left HDR off (no process-wide mode yet): the forward
    // picture is 8-bit and the HDR chain is not made.
    EXPECT_FALSE(render().getHdrRenderer().isChainReady());
    EXPECT_EQ(render().getForwardRenderer().getColorTexture()->format(), gfx::FMT_A8R8G8B8);
    EXPECT_EQ(enter(L"RP_HDR 3"), L"gesetzt");
    EXPECT_TRUE(render().getHdrRenderer().isChainReady());
    EXPECT_EQ(render().getForwardRenderer().getColorTexture()->format(), gfx::FMT_A16B16G16R16F);

    // Forward: the box keeps its green through HDR and the blur.
    rendertest::PipelineFrame forward = drawFrame();
    ASSERT_TRUE(forward.drawn);
    const uint32_t box = at(forward, {-2.0f, 1.0f, 0});
    EXPECT_GT(pipelineGreen(box), pipelineRed(box) + 60) << std::hex << box;

    // Deferred on: the deferred list's G-buffer pass in use, the forward
    // list's passes given back, the description's two lights active.
    Orvo::RenderPass* gbuffer = render().findPass(L"GBuffer");
    Orvo::RenderPass* water = render().findPass(L"Oberflaeche");
    ASSERT_NE(gbuffer, nullptr);
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(gbuffer->getUseCount(), 1);
    EXPECT_EQ(water->getUseCount(), 1);
    EXPECT_EQ(enter(L"RP_DEF 1"), L"gesetzt");
    EXPECT_TRUE(render().getDeferredRenderer()->isEnabled());
    EXPECT_TRUE(render().getForwardRenderer().isDeferred());
    EXPECT_EQ(water->getUseCount(), 0);
    EXPECT_EQ(render().getDeferredRenderer()->getLights().size(), 2u);

    EXPECT_EQ(enter(L"RP_DEF_addPointLight Gruen FF00FF00 3 1 0 2 1"), L"erstellt");
    EXPECT_EQ(enter(L"RP_DEF_addPointLight Gruen FF00FF00 3 1 0 2 1"), L"es gibt bereits ein Licht mit diesen Namen!");
    EXPECT_EQ(render().getDeferredRenderer()->getLights().size(), 3u);
    EXPECT_EQ(enter(L"RP_DEF_removeLight Gruen"), L"gel\u00f6scht!");
    EXPECT_EQ(enter(L"RP_DEF_removeLight Gruen"), L"es gibt kein Licht mit diesen Namen!");
    EXPECT_EQ(render().getDeferredRenderer()->getLights().size(), 2u);

    rendertest::PipelineFrame deferred = drawFrame();
    ASSERT_TRUE(deferred.drawn);
    const uint32_t deferredBox = at(deferred, {-2.0f, 1.0f, 0});
    EXPECT_GT(pipelineGreen(deferredBox), pipelineRed(deferredBox) + 60) << std::hex << deferredBox;

    // The chain: the blur taken out draws the picture unchanged, put back
    // it softens it again.
    EXPECT_EQ(enter(L"RP_POST_removeActiveEffect Blur"), L"entfernt");
    EXPECT_TRUE(render().getActivePostEffects().empty());
    rendertest::PipelineFrame unblurred = drawFrame();
    ASSERT_TRUE(unblurred.drawn);
    EXPECT_EQ(unblurred.finished, unblurred.toneMapped);
    EXPECT_EQ(enter(L"RP_POST_addActiveEffect Blur"), L"gesetzt");
    EXPECT_EQ(render().getActivePostEffects().size(), 1u);
    EXPECT_EQ(enter(L"RP_POST_addActiveEffect Nebel"), L"Posteffekt nicht gefunden");

    // Everything off again: forward without HDR, the passes back in use.
    EXPECT_EQ(enter(L"RP_DEF 0"), L"gesetzt");
    EXPECT_FALSE(render().getDeferredRenderer()->isEnabled());
    EXPECT_FALSE(render().getForwardRenderer().isDeferred());
    EXPECT_EQ(water->getUseCount(), 1);
    EXPECT_EQ(gbuffer->getUseCount(), 1);
    EXPECT_EQ(enter(L"RP_HDR 0"), L"gesetzt");
    EXPECT_FALSE(render().getHdrRenderer().isChainReady());
    EXPECT_EQ(render().getForwardRenderer().getColorTexture()->format(), gfx::FMT_A8R8G8B8);

    // The scene leaves the graph with the last loaded objects.
    EXPECT_EQ(enter(L"OBJ_Remove_Last_Loaded"), L"4 Objekte entfernt");
    EXPECT_TRUE(objectsInGraph().empty());
}

}  // namespace engine_console_pipeline_gl_test
