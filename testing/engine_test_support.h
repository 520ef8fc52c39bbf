#pragma once
// Shared by the engine tests: a clean process state per test, a fake device
// layer that records what the engine asks of it, and a hook object that
// records its calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/app_info.h"
#include "engine/core/file_system.h"
#include "engine/core/logger.h"
#include "engine/core/measures.h"
#include "engine/gui/gui_system.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/runtime/texture_params.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/input/input_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/runtime/sound/sound_interface.h"
#include "engine/scene/camera_manager.h"
#include "engine/runtime/instancing.h"
#include "platform/os/clock.h"
#include "platform/window/window.h"
#include "testing/reset.h"

namespace enginetest {

using Log = std::vector<std::string>;

// Every step the engine drives, answered with configurable results.
class FakeDeviceSteps : public Orvo::EngineDeviceSteps {
public:
    explicit FakeDeviceSteps(Log& log) : log_(log) {}

    bool deviceResult = true;
    bool inputResult = true;
    bool soundResult = true;
    // Called on every readiness test; answers it (true when empty).
    std::function<bool()> onReadyCheck;
    // The display's refresh rate the main loop is told (0: unknown, no cap).
    int32_t refreshRate = 0;

    bool createDevice(Orvo::D3DInitParams&) override { return record("createDevice", deviceResult); }
    bool initInput(Orvo::DInputInitParams&) override { return record("initInput", inputResult); }
    bool initSound(Orvo::SoundInitParams&) override { return record("initSound", soundResult); }
    bool createAllFonts() override { return record("createAllFonts", true); }
    void createBoundingBoxMesh(Orvo::ObjektManager*) override { log_.push_back("createBoundingBoxMesh"); }
    void setSceneGraph(Orvo::RenderManager*, Orvo::SceneGraph*) override { log_.push_back("setSceneGraph"); }
    bool isDeviceReady() override { return onReadyCheck ? onReadyCheck() : true; }
    void updateSound() override { log_.push_back("updateSound"); }
    void checkPendingModeChange() override { log_.push_back("checkPendingModeChange"); }
    void showMainWindow(Orvo::AppWindow*) override { log_.push_back("showMainWindow"); }
    int32_t displayRefreshRate() override { return refreshRate; }

private:
    bool record(const char* step, bool result) {
        log_.push_back(step);
        return result;
    }
    Log& log_;
};

class RecordingGlobals : public Orvo::UserGlobals {
public:
    RecordingGlobals(Log& log, int* destroyed = nullptr) : log_(log), destroyed_(destroyed) {}
    ~RecordingGlobals() override {
        if (destroyed_) ++*destroyed_;
    }

    bool preInitResult = true;
    bool postInitResult = true;
    bool readResult = true;

    bool readParams(Orvo::XMLNode&) override { return record("readParams", readResult); }
    bool writeParams(Orvo::XMLNode&) override { return record("writeParams", true); }
    bool preInit(Orvo::EngineInitParams&) override { return record("preInit", preInitResult); }
    bool postInit(Orvo::EngineInitParams&) override { return record("postInit", postInitResult); }

private:
    bool record(const char* step, bool result) {
        log_.push_back(step);
        return result;
    }
    Log& log_;
    int* destroyed_;
};

// Puts every singleton the engine touches back to its start state.
inline void resetProcessState() { orvo::testing::resetAllForTests(); }

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        // A parameterised case's name holds a '/': the folder must lie
        // directly in the temporary folder, or its parent stays behind.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        tempDir_ =
            std::filesystem::temp_directory_path() / ("orvo_engine_test_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::create_directories(tempDir_);
        resetProcessState();
        Orvo::MyLogger_buff::resetForTests(tempDir_ / "logfile.log");
        platform::window::setHeadlessMode(true);
        platform::window::setMessageBoxHandler([this](const platform::window::MessageBoxRequest& request) {
            messageBoxes.push_back(request.text);
            return platform::window::IDOK;
        });
    }

    void TearDown() override {
        resetProcessState();
        std::error_code ignored;
        std::filesystem::remove_all(tempDir_, ignored);
    }

    // The engine with the fake device layer in place.
    Orvo::OrvoEngine& engineWithFakeDevices() {
        Orvo::OrvoEngine& engine = *Orvo::OrvoEngine::getInstance();
        auto fake = std::make_unique<FakeDeviceSteps>(log);
        steps = fake.get();
        engine.setDeviceSteps(std::move(fake));
        return engine;
    }

    const std::filesystem::path& tempDir() const { return tempDir_; }

    Log log;
    FakeDeviceSteps* steps = nullptr;
    std::vector<std::wstring> messageBoxes;

private:
    std::filesystem::path tempDir_;
};

}  // namespace enginetest
