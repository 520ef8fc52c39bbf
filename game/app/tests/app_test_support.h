#pragma once
// The game program's tests: the engine fixture with the user folder in the
// test's own folder, and a "config.cfg" written there.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/app_info.h"
#include "game/app/solitaire_game2.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"
#include "platform/window/window.h"
#include "testing/engine_test_support.h"

namespace apptest {

class AppTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        useLocale("de_DE.UTF-8");
        // The start's pictures would hold every start on the shipped archive
        // up for seconds; the tests of those screens give them their times.
        Solitaire::SolitaireGame2::setStartPictureTimes({.brandingImageMs = 0, .publisherSplashMs = 0});
    }

    // The session's locale (LANG; LC_ALL and LC_MESSAGES unset) the program
    // takes its language from. The tests run German by default, the
    // language the test data is written in, whatever the machine's locale.
    void useLocale(const std::string& lang) {
        const std::string home = (tempDir() / "home").string();
        platform::os::setEnvironmentSource([home, lang](const std::string& name) -> std::optional<std::string> {
            if (name == "XDG_DATA_HOME") return home;
            if (name == "LANG") return lang;
            return std::nullopt;
        });
    }

    void TearDown() override {
        leaveWorkingFolder();
        EngineTest::TearDown();
    }

    // Makes root the working folder (where the program looks for "data");
    // the folder before comes back at the end of the test.
    void enterWorkingFolder(const std::filesystem::path& root) {
        if (!previousFolder_) previousFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(root);
    }
    void leaveWorkingFolder() {
        if (!previousFolder_) return;
        std::filesystem::current_path(*previousFolder_);
        previousFolder_.reset();
    }

    // The user folder the program uses: the save-path name below
    // XDG_DATA_HOME.
    std::filesystem::path userFolder() const {
        return tempDir() / "home" / platform::os::wideToUtf8(Orvo::getAppInfo().getSavePath());
    }

    // A visible 1024x768 window at the desktop's refresh rate, with the
    // given API_PARAMS attributes (e.g. MOUSE_CURSOR="1").
    void useWindowedConfig(const std::string& apiParams = "") {
        platform::window::setHeadlessMode(false);
        writeConfig(
            "<MyEngineParams><ENGINE_PARAMS><D3DINITPARAMS>"
            "<DISP_MODE RES_X=\"1024\" RES_Y=\"768\" REFRESH_RATE=\"0\"/>"
            "<PRESENTER_PARAMS FULLSCREEN=\"0\"/>"
            "</D3DINITPARAMS></ENGINE_PARAMS>" +
            (apiParams.empty() ? std::string() : "<API_PARAMS " + apiParams + "/>") + "</MyEngineParams>");
    }

    // Writes "config.cfg" (UTF-8 text) into that folder.
    void writeConfig(const std::string& text) {
        std::filesystem::create_directories(userFolder());
        std::ofstream(userFolder() / "config.cfg", std::ios::binary) << text;
    }

private:
    std::optional<std::filesystem::path> previousFolder_;
};

}  // namespace apptest
