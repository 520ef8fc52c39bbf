#pragma once
// The game program's tests: the engine fixture with the user folder in the
// test's own folder, and a "config.cfg" written there.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/app_info.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"
#include "testing/engine_test_support.h"

namespace apptest {

class AppTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        const std::string home = (tempDir() / "home").string();
        platform::os::setEnvironmentSource([home](const std::string& name) -> std::optional<std::string> {
            if (name == "XDG_DATA_HOME") return home;
            return std::nullopt;
        });
    }

    // The user folder the program uses: the save-path name below
    // XDG_DATA_HOME.
    std::filesystem::path userFolder() const {
        return tempDir() / "home" / platform::os::wideToUtf8(Orvo::getAppInfo().getSavePath());
    }

    // Writes "config.cfg" (UTF-8 text) into that folder.
    void writeConfig(const std::string& text) {
        std::filesystem::create_directories(userFolder());
        std::ofstream(userFolder() / "config.cfg", std::ios::binary) << text;
    }
};

}  // namespace apptest
