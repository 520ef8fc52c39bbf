#pragma once
// The engine's own graphics device for resource tests: an application window
// (offscreen) and the device interface's device on it, created the way the
// engine's start-up does. Every singleton the textures touch starts clean.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/resources/sprites/engine_sprites.h"
#include "engine/resources/textures/texture_device.h"
#include "engine/runtime/texture_params.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "platform/gfx/device.h"
#include "platform/os/folders.h"
#include "platform/os/clock.h"
#include "platform/window/window.h"
#include "testing/reset.h"

namespace resourcetest {

// The file system reads the built archive only (ORVO_TEST_DATA), and the
// effect manager holds the game's effects (data\\FX\\effecte.fxf), compiled
// from their source as the program does.
inline void loadShippedGameEffects() {
    Orvo::resetFileSystem();
    const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA");
    ASSERT_TRUE(run.has_value()) << "ORVO_TEST_DATA is not set";
    Orvo::getFileSystem().addGOB(new Orvo::GOBFile(L"BASEGOB", platform::os::fromNativePath(*run + "/brannik.gob"), 0));
    Orvo::getFileSystem().buildDefaultOrder(0);
    Orvo::EffectManager::setCacheUse(false);
    Orvo::XMLNode effects;
    ASSERT_TRUE(Orvo::loadConfig(effects, L"data\\FX\\effecte.fxf", Orvo::CONFIG_SOURCE_FILE));
    Orvo::EffectManager::getInstance().loadEffects(effects);
}

inline void resetTextureState() { orvo::testing::resetAllForTests(); }

class EngineDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetTextureState();
        // As in the program, whose start switches the compiled-effect cache
        // off: with it on (its start value) every effect loaded would write
        // an entry below the user folder, which is the current folder until
        // a test sets one.
        Orvo::EffectManager::setCacheUse(false);
        platform::window::setHeadlessMode(false);
        platform::window::setMessageBoxHandler([this](const platform::window::MessageBoxRequest& request) {
            messageBoxes.push_back(request.text);
            return platform::window::IDOK;
        });
        window = std::make_unique<Orvo::AppWindow>();
        params = std::make_unique<Orvo::D3DInitParams>(window.get());
        params->displayMode = {640, 480, 0, Orvo::D3DFMT_X8R8G8B8};
        params->presentParams.windowed = true;
        ASSERT_TRUE(Orvo::D3DInterface::getInstance().createDevice(params.get()));
        device = Orvo::D3DInterface::getInstance().getDevice();
        ASSERT_NE(device, nullptr);
    }

    void TearDown() override {
        // The device goes before its window's context.
        Orvo::D3DInterface::resetForTests();
        window.reset();
        resetTextureState();
        platform::window::resetForTests();
    }

    // What the device interface does around a display-mode change.
    void loseAndResetDevice() {
        Orvo::D3DInterface& d3d = Orvo::D3DInterface::getInstance();
        d3d.onDeviceLost();
        platform::gfx::DeviceParams deviceParams = device->params();
        ASSERT_GE(device->reset(deviceParams), 0);
        d3d.onDeviceReset();
    }

    // The file system reads the built archive only, and the engine's sprite
    // batcher draws with the shipped "Sprite" effect, as in the game.
    void useShippedSpriteEffect(Orvo::Sprite*& batcher) {
        ASSERT_NO_FATAL_FAILURE(loadShippedGameEffects());
        Orvo::Effect* effect = Orvo::EffectManager::getInstance().getEffect(L"Sprite");
        ASSERT_NE(effect, nullptr);
        batcher = Orvo::D3DInterface::getInstance().getEngineSprites()->getSprite();
        batcher->setEffect(effect);
    }

    std::unique_ptr<Orvo::AppWindow> window;
    std::unique_ptr<Orvo::D3DInitParams> params;
    platform::gfx::Device* device = nullptr;
    std::vector<std::wstring> messageBoxes;
};

}  // namespace resourcetest
