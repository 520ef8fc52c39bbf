/*
 * Builds the process-wide state an effect test needs and takes it down again. SetUp first resets
 * the file system and the effect manager, then creates a window, a device on that window, and
 * hands the device to the manager. TearDown goes the other way: manager, device, window. In
 * between, tests write effect files with writeFile, parse markup with description and issue
 * console lines with run, while messageBoxes collects what would have been shown.
 */
#pragma once
// Shared by the effect tests: a real GL device on a hidden window handed to
// the effect manager, effect files in a temporary folder found through the
// search folders, captured message boxes and a clean manager per test.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/app_info.h"
#include "engine/core/config_format.h"
#include "engine/core/console_command.h"
#include "engine/core/file_system.h"
#include "engine/resources/effects/effect_manager.h"
#include "platform/gfx/device.h"
#include "platform/gfx/present_target.h"
#include "platform/os/folders.h"
#include "platform/window/window.h"

namespace effecttest {

class EffectFixture : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The process id separates test programs running in parallel and the counter separates
        // tests within one process: process 4211 uses orvo-effects-4211-0, then
        // orvo-effects-4211-1.
        folder = std::filesystem::temp_directory_path() /
                 ("orvo-effects-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(folder / "fx");
        Orvo::resetFileSystem();
        Orvo::searchFolders().push_back(platform::os::fromNativePath(folder.string()));
        Orvo::EffectManager::resetForTests();
        Orvo::EffectManager::setCacheUse(false);
        platform::window::setMessageBoxHandler([this](const platform::window::MessageBoxRequest& request) {
            // Each box is stored as "caption|text", and returning 1 answers it at once so that no
            // test waits for input.
            messageBoxes.push_back(request.caption + L"|" + request.text);
            return 1;
        });
        platform::window::setHeadlessMode(false);
        platform::window::WindowParams params;
        params.title = L"effects";
        params.rect = {0, 0, 32, 16};
        params.style = 0;
        window = platform::window::createWindow(params);
        // A fatal failure here leaves SetUp early, but GoogleTest still runs TearDown, which
        // therefore has to cope with a null window and an empty device.
        ASSERT_NE(window, nullptr);
        platform::gfx::DeviceParams deviceParams;
        deviceParams.backBufferWidth = 32;
        deviceParams.backBufferHeight = 16;
        std::string error;
        ASSERT_GE(
            platform::gfx::Device::create(platform::gfx::makeSdlPresentTarget(platform::window::nativeWindow(window),
                                                                              platform::window::glContext(window)),
                                          deviceParams, device, &error),
            0)
            << error;
        Orvo::EffectManager::setDevice(device.get());
    }

    void TearDown() override {
        // The manager was given a raw pointer to the device, so it is reset while the device still
        // exists.
        Orvo::EffectManager::resetForTests();
        device.reset();
        if (window) platform::window::destroyWindow(window);
        // The handler captures this and has to be removed before the fixture is destroyed.
        platform::window::setMessageBoxHandler(nullptr);
        Orvo::resetFileSystem();
        Orvo::resetAppInfo();
        platform::os::setEnvironmentSource(nullptr);
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Writes a file below the temporary folder ("fx/a.fx").
    void writeFile(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((folder / relative).parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete on
        // return; binary mode keeps line endings as written.
        std::ofstream(folder / relative, std::ios::binary) << text;
    }

    Orvo::XMLNode description(const std::wstring& text) {
        Orvo::XMLNode root;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(Orvo::loadConfigText(root, text));
        return root;
    }

    std::wstring run(const std::wstring& line) {
        Orvo::TypedConsoleCommand command(line);
        Orvo::getConsoleCommandRegistry().run(command);
        return command.getResult();
    }

    Orvo::EffectManager& manager() { return Orvo::EffectManager::getInstance(); }

    std::filesystem::path folder;
    platform::window::WindowHandle window = nullptr;
    std::unique_ptr<platform::gfx::Device> device;
    std::vector<std::wstring> messageBoxes;
};

}  // namespace effecttest
