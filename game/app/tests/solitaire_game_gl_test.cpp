// The whole program headless: it starts, loads (without data every loader
// gets an empty file), draws frames in the main loop and ends cleanly on a
// quit message and on a closed window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/picture_changes.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/program_start.h"
#include "game/app/solitaire_game2.h"
#include "game/app/tests/app_test_support.h"
#include "game/table/cards/karten_objekt.h"
#include "game/table/my_globals.h"
#include "engine/gui/controls/gui_progress_bar.h"
#include "engine/gui/gui_window.h"
#include "engine/resources/textures/texture_manager.h"
#include "platform/gfx/device.h"
#include "platform/gfx/image.h"
#include "platform/window/window.h"

namespace {

namespace pw = platform::window;

// Counts the frames the game presented and, after a few, asks to end the
// way the test wants.
struct SolgameQuitter : sigslot::has_slots<> {
    Solitaire::SolitaireGame2* game = nullptr;
    int renders = 0;
    int quitAfter = 3;
    bool closeWindow = false;
    bool asked = false;
    uint64_t framesAtQuit = 0;
    uint32_t centrePixel = 0;

    void watch(Solitaire::SolitaireGame2& g) {
        game = &g;
        Orvo::OrvoEngine::getInstance()->onRender.connect(this, &SolgameQuitter::render);
    }
    void render() {
        // The game draws a settled screen once; this watch wants frames.
        Orvo::markPictureChanged();
        if (asked || ++renders < quitAfter) return;
        asked = true;
        framesAtQuit = game->getFramesPresented();
        // The game's frame is still in the back buffer.
        if (platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice()) {
            std::vector<uint32_t> pixels;
            if (device->getBackBuffer() && device->readPixels(*device->getBackBuffer(), pixels) >= 0 &&
                !pixels.empty()) {
                centrePixel = pixels[pixels.size() / 2];
            }
        }
        if (closeWindow) {
            // What the window's close button or a SIGTERM turn into.
            pw::postMessage(Orvo::OrvoEngine::getInstance()->getWindow()->getWindowHandle(), pw::WM_SYSCOMMAND,
                            pw::SC_CLOSE, 0);
        } else {
            pw::postQuitMessage(0);
        }
    }
};

class SolitaireGameGlTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        useWindowedConfig("MOUSE_CURSOR=\"1\"");
    }
};

TEST_F(SolitaireGameGlTest, StartsDrawsFramesAndEndsOnAQuitMessage) {
    SolgameQuitter quitter;
    bool loaded = false;
    int32_t cursor = -1;
    int32_t modeIndex = -2;
    std::wstring separator;
    Solitaire::ProgramStart start;
    start.beforeLoop = [&](Solitaire::SolitaireGame2& game) {
        loaded = game.isLoadingDone();
        auto* globals = dynamic_cast<Solitaire::MyGlobals*>(Orvo::OrvoEngine::getInstance()->getUserGlobals());
        cursor = globals != nullptr ? globals->getMouseCursor() : -1;
        modeIndex = game.getCurrentModeIndex();
        separator = Solitaire::textSeparator;
        quitter.watch(game);
    };

    EXPECT_EQ(Solitaire::runProgram(start), 0);
    EXPECT_TRUE(loaded);
    // The game's cursor, whatever "config.cfg" held.
    EXPECT_EQ(cursor, 3);
    // The configured 1024x768 at "the desktop's" rate is found in the list.
    EXPECT_GE(modeIndex, 0);
    EXPECT_EQ(separator, L" | ");
    EXPECT_GE(quitter.framesAtQuit, 2u);
    // Nothing is loaded, so the frame is the cleared grey.
    EXPECT_EQ(quitter.centrePixel, 0xFF808080u);
    EXPECT_TRUE(messageBoxes.empty());
    EXPECT_TRUE(std::filesystem::exists(userFolder() / "config.cfg"));
}

TEST_F(SolitaireGameGlTest, ClosingTheWindowEndsTheProgramAndTearsDownCleanly) {
    SolgameQuitter quitter;
    quitter.closeWindow = true;
    Solitaire::ProgramStart start;
    start.beforeLoop = [&](Solitaire::SolitaireGame2& game) { quitter.watch(game); };

    EXPECT_EQ(Solitaire::runProgram(start), 0);
    EXPECT_TRUE(quitter.asked);
    // The device went with its window; tearing the engine down must not
    // touch GL any more (it would abort the process without a context).
    EXPECT_EQ(Orvo::D3DInterface::getInstance().getDevice(), nullptr);
    orvo::testing::resetAllForTests();
}

TEST_F(SolitaireGameGlTest, AQuitBeforeTheGameLoadsStopsTheLoadingAndTheLoop) {
    Orvo::OrvoEngine& engine = *Orvo::OrvoEngine::getInstance();
    Solitaire::prepareEngine({});
    ASSERT_TRUE(Orvo::D3DInterface::getInstance().createWindow());
    ASSERT_TRUE(engine.init());
    // A splash screen took the quit message and asked the engine to end.
    engine.quit(0);
    Solitaire::SolitaireGame2 game;
    EXPECT_FALSE(game.isLoadingDone());
    EXPECT_FALSE(game.stepLoadingProgress(0.5f, true));
    EXPECT_EQ(engine.run(), -1);
}

}  // namespace

namespace {

// A working folder with "data\textures\publisher.tex" naming a small
// "PUBLISHER_SPLASH" picture, shown for the player's time; the previous
// folder comes back at the end.
class PublisherSplashGlTest : public SolitaireGameGlTest {
protected:
    void SetUp() override {
        SolitaireGameGlTest::SetUp();
        Solitaire::SolitaireGame2::setStartPictureTimes({});
        const std::filesystem::path root = tempDir() / "root";
        std::filesystem::create_directories(root / "data" / "textures");
        ASSERT_TRUE(platform::gfx::writePng((root / "data" / "textures" / "publisher.png").string(), 4, 4,
                                            std::vector<uint32_t>(16, 0xFF204080u)));
        std::ofstream(root / "data" / "textures" / "publisher.tex")
            << "<TEXTURES><TEXTUR2D NAME=\"PUBLISHER_SPLASH\">"
               "<FILE FILENAME=\"data\\textures\\publisher.png\"/></TEXTUR2D></TEXTURES>";
        enterWorkingFolder(root);
    }
};

TEST_F(PublisherSplashGlTest, AQuitDuringThePublisherSplashStopsTheLoading) {
    Orvo::OrvoEngine& engine = *Orvo::OrvoEngine::getInstance();
    Solitaire::prepareEngine({});
    ASSERT_TRUE(Orvo::D3DInterface::getInstance().createWindow());
    ASSERT_TRUE(engine.init());
    // Waiting when the splash starts (there are no branding images to take
    // it first): the splash must not swallow it.
    pw::postQuitMessage(0);
    Solitaire::SolitaireGame2 game;

    std::ifstream logFile(tempDir() / "logfile.log");
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    ASSERT_NE(log.find("Publisher splash shown for "), std::string::npos) << "the splash never ran:\n" << log;
    // Shown once, and gone when the splash ended, early or not.
    Orvo::Texture2D* splash = nullptr;
    Orvo::D3DInterface::getInstance().getTextureManager()->findTexture2D(Solitaire::PUBLISHER_SPLASH_TEXTURE, splash);
    EXPECT_EQ(splash, nullptr);
    EXPECT_FALSE(game.isLoadingDone());
    EXPECT_EQ(engine.run(), -1);
}

}  // namespace

namespace {

const char* const solgameLoadScreenGui = R"(<GUI>
    <WINDOW NAME="LoadingScreens" TYPE="FRAME"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="0" Y_OFF="0"/><SIZE X_OFF="400" Y_OFF="300"/></GUIRECT></WINDOW_PARAMS>
        <WINDOW NAME="L_SplashScreen" TYPE="FRAME"><WINDOW_PARAMS>
            <GUIRECT><POS_TL X_OFF="0" Y_OFF="0"/><SIZE X_OFF="400" Y_OFF="300"/></GUIRECT></WINDOW_PARAMS></WINDOW>
        <WINDOW NAME="LS_SplashProgress" TYPE="PROGRESSBAR"><WINDOW_PARAMS>
            <GUIRECT><POS_TL X_OFF="10" Y_OFF="250"/><SIZE X_OFF="380" Y_OFF="20"/></GUIRECT></WINDOW_PARAMS>
            <PROGRESSBAR_PARAMS MAX_WERT="100" AKT_WERT="0" TYP="LEFT_RIGHT"/></WINDOW>
    </WINDOW></GUI>)";

// A working folder holding only "data\GUI\Loadscreen.gui".
class LoadingScreenGlTest : public SolitaireGameGlTest {
protected:
    void SetUp() override {
        SolitaireGameGlTest::SetUp();
        const std::filesystem::path root = tempDir() / "root";
        std::filesystem::create_directories(root / "data" / "GUI");
        std::ofstream(root / "data" / "GUI" / "Loadscreen.gui") << solgameLoadScreenGui;
        enterWorkingFolder(root);
        Solitaire::prepareEngine({});
        ASSERT_TRUE(Orvo::D3DInterface::getInstance().createWindow());
        ASSERT_TRUE(Orvo::OrvoEngine::getInstance()->init());
    }
    static float progressOf(Solitaire::SolitaireGame2& game) {
        if (game.getLoadingScreen() == nullptr) return -1.0f;
        auto* bar = dynamic_cast<Orvo::GUIProgressBar*>(
            game.getLoadingScreen()->findWindow(Solitaire::LOADING_PROGRESS_WINDOW));
        return bar != nullptr ? bar->getFraction() : -1.0f;
    }
};

TEST_F(LoadingScreenGlTest, LoadingRunsToTheEndBehindTheProgressBar) {
    Solitaire::SolitaireGame2 game;
    ASSERT_NE(game.getLoadingScreen(), nullptr);
    EXPECT_TRUE(game.isLoadingDone());
    EXPECT_FLOAT_EQ(progressOf(game), 1.0f);
}

TEST_F(LoadingScreenGlTest, AQuitWhileTheLoadingScreenShowsStopsAtTheNextStep) {
    // Closing the window while loading ends in this message.
    pw::postQuitMessage(0);
    Solitaire::SolitaireGame2 game;
    ASSERT_NE(game.getLoadingScreen(), nullptr);
    EXPECT_FALSE(game.isLoadingDone());
    // The first progress step saw it; no later step ran.
    EXPECT_FLOAT_EQ(progressOf(game), 0.1f);
    EXPECT_EQ(Orvo::OrvoEngine::getInstance()->run(), -1);
}

}  // namespace
