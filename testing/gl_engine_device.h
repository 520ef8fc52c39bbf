#pragma once
// The engine's own graphics device for resource tests: an application window
// (offscreen) and the device interface's device on it, created the way the
// engine's start-up does. Every singleton the textures touch starts clean.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/resources/textures/texture_device.h"
#include "engine/runtime/texture_params.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "platform/gfx/device.h"
#include "platform/os/clock.h"
#include "platform/window/window.h"
#include "testing/reset.h"

namespace resourcetest {

inline void resetTextureState() { orvo::testing::resetAllForTests(); }

class EngineDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetTextureState();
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

    std::unique_ptr<Orvo::AppWindow> window;
    std::unique_ptr<Orvo::D3DInitParams> params;
    platform::gfx::Device* device = nullptr;
    std::vector<std::wstring> messageBoxes;
};

}  // namespace resourcetest
