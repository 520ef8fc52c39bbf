#pragma once
// The scene's GL tests share this: an application window (offscreen) with
// the device interface's 64 x 64 device, created as the engine's start-up
// does, the back buffer read back, a lost and reset device, the shipped
// scene effects loaded from the built archive, and the message boxes shown
// meanwhile.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/scene/base_objekt.h"
#include "engine/scene/camera.h"
#include "engine/scene/objekt_effect.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/sun_light_system.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect/effect.h"
#include "platform/os/clock.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"
#include "platform/window/window.h"
#include "testing/gl_engine_device.h"

namespace scenetest {

// A file of data/test in the source tree, by its absolute path.
inline std::wstring testDataFile(const std::string& name) {
    const std::optional<std::string> source = platform::os::getEnvironment("ORVO_SOURCE_DIR");
    const std::string path = (source ? *source : std::string(".")) + "/data/test/" + name;
    return std::wstring(path.begin(), path.end());
}

class SceneGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        Orvo::OrvoEngine::resetForTests();
        Orvo::D3DInterface::resetForTests();
        Orvo::EffectManager::resetForTests();
        // As in the program, whose start switches the compiled-effect cache
        // off: with it on (its start value) each effect loaded would write
        // an entry below the user folder, the current folder until a test
        // sets one.
        Orvo::EffectManager::setCacheUse(false);
        platform::window::resetForTests();
        platform::os::setTickSource({});
        platform::window::setHeadlessMode(false);
        platform::window::setMessageBoxHandler([this](const platform::window::MessageBoxRequest& request) {
            messageBoxes.push_back(request.text);
            return platform::window::IDOK;
        });
        platform::window::setDesktopSizeOverride(platform::window::Size{1920, 1080});
        platform::window::setFallbackModes({{640, 480, 60, 32}});
        window = std::make_unique<Orvo::AppWindow>();
        params = std::make_unique<Orvo::D3DInitParams>(window.get());
        params->displayMode = {64, 64, 60, Orvo::D3DFMT_X8R8G8B8};
        params->presentParams.windowed = true;
        ASSERT_TRUE(Orvo::D3DInterface::getInstance().createDevice(params.get()));
        device = Orvo::D3DInterface::getInstance().getDevice();
        ASSERT_TRUE(device);
    }

    // Whatever the test made on the device goes first (release it before
    // calling this): the effects, then the device, then its window.
    void TearDown() override {
        Orvo::EffectManager::resetForTests();
        Orvo::D3DInterface::resetForTests();
        window.reset();
        platform::window::resetForTests();
    }

    std::vector<uint32_t> readBackBuffer() {
        std::vector<uint32_t> pixels;
        EXPECT_EQ(device->readPixels(*device->getBackBuffer(), pixels), platform::gfx::RESULT_OK);
        return pixels;
    }
    int width() const { return int(device->getBackBuffer()->width()); }
    int height() const { return int(device->getBackBuffer()->height()); }
    uint32_t pixel(int x, int y) { return readBackBuffer()[size_t(y) * size_t(width()) + size_t(x)]; }
    uint32_t centre() { return pixel(width() / 2, height() / 2); }
    // Where a world point lands on the back buffer, in pixels, and the
    // pixel there.
    platform::math::Vector2 screenOf(const Orvo::Camera& camera, const platform::math::Vector3& world) {
        const platform::math::Vector3 p = platform::math::vec3TransformCoord(world, camera.getViewProjection());
        return {(p.x + 1.0f) * 0.5f * float(width()), (1.0f - p.y) * 0.5f * float(height())};
    }
    uint32_t pixelAt(const Orvo::Camera& camera, const platform::math::Vector3& world) {
        const platform::math::Vector2 at = screenOf(camera, world);
        return pixel(int(at.x), int(at.y));
    }

    // What the device interface does around a display-mode change: the
    // owners of device objects hear of the loss, the device is reset, then
    // they hear of the reset.
    void loseAndResetDevice() {
        Orvo::D3DInterface& d3d = Orvo::D3DInterface::getInstance();
        d3d.onDeviceLost.emit();
        platform::gfx::DeviceParams deviceParams = device->params();
        ASSERT_GE(device->reset(deviceParams), 0);
        d3d.onDeviceReset.emit();
    }

    // What a render pass does for one object: the object chooses its
    // permutation, the effect's first technique begins its first pass, the
    // object draws. False when the object has no effect to draw with.
    bool drawInPass(Orvo::BaseObjekt& object, const Orvo::Camera& camera, int32_t passType = 0, int32_t quality = 3) {
        object.selectTechnique(passType, quality);
        Orvo::Effect* effect = object.getEffect();
        platform::gfx::Effect* compiled = effect ? effect->getD3DXEffect() : nullptr;
        if (!compiled) return false;
        compiled->setTechnique(compiled->getTechnique(0));
        uint32_t passes = 0;
        if (platform::gfx::failed(compiled->begin(passes, 0))) return false;
        compiled->beginPass(0);
        object.draw(&camera);
        compiled->endPass();
        compiled->end();
        return true;
    }

    // What the camera sees of the graph, in render order, each object drawn
    // through its effect in the colour pass at high quality on a back
    // buffer cleared to the background (no culling, no blending), lit by
    // the sun shining straight down with the given colours (by default an
    // ambient light of one only, so the colours show as they are); the
    // picture read back.
    std::vector<uint32_t> drawScene(Orvo::SceneGraph& graph, Orvo::Camera& camera, uint32_t background,
                                    const platform::math::Vector4& diffuse = {0, 0, 0, 1},
                                    const platform::math::Vector4& ambient = {1, 1, 1, 1}) {
        camera.refreshMatrices();
        camera.apply();
        device->setRenderState(platform::gfx::RS_CULLMODE, platform::gfx::CULL_NONE);
        device->setRenderState(platform::gfx::RS_ALPHABLENDENABLE, 0);
        device->clear(0, nullptr, platform::gfx::CLEAR_TARGET | platform::gfx::CLEAR_ZBUFFER, background, 1.0f, 0);
        std::vector<Orvo::BaseObjekt*> list;
        graph.getRenderList(camera, list, nullptr, true);
        Orvo::SceneGraph::calcCameraParams(camera, list, nullptr);
        for (Orvo::BaseObjekt* object : list) object->selectTechnique(0, 3);
        graph.getSunLightSystem().setLight({0, 1, 0}, diffuse, ambient);
        graph.setLightParams(list);
        for (Orvo::BaseObjekt* object : list) {
            if (object->isDrawable()) {
                EXPECT_TRUE(drawInPass(*object, camera, 0, 3)) << platform::os::wideToUtf8(object->getName());
            }
        }
        return readBackBuffer();
    }

    // The file system reads the built archive only and the effect manager
    // holds the shipped effects: the game's and, unless the scene loader is
    // to load them, the scene's.
    void loadShippedEffects(bool sceneEffects = true) {
        ASSERT_NO_FATAL_FAILURE(resourcetest::loadShippedGameEffects());
        if (!sceneEffects) return;
        Orvo::loadSceneEffects();
        ASSERT_NE(Orvo::EffectManager::getInstance().getEffectBundle(L"SceneMesh"), nullptr);
    }

    std::unique_ptr<Orvo::AppWindow> window;
    std::unique_ptr<Orvo::D3DInitParams> params;
    platform::gfx::Device* device = nullptr;
    // The texts of the message boxes shown since SetUp (each answered OK).
    std::vector<std::wstring> messageBoxes;
};

}  // namespace scenetest
