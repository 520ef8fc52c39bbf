// The game's frames in the running main loop: the active menu of the data
// drawn through the GUI; the game tutorials' pause of the game time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/perf_timer.h"
#include "engine/core/picture_changes.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/program_start.h"
#include "game/app/solitaire_game2.h"
#include "game/app/tests/app_test_support.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "game/table/my_globals.h"
#include "platform/gfx/device.h"
#include "platform/gfx/image.h"
#include "platform/os/clock.h"
#include "platform/window/window.h"

namespace {

namespace pw = platform::window;

constexpr uint32_t gameframeGreen = 0xFF20C040u;

// A start menu whose one panel covers the screen in green; the panel is
// hidden until its menu shows it.
const char* const gameframeMenus = R"(<MENUS>
    <GUI FILE="data\GUI\frame_test.gui"/>
    <GUIMENUS ACTIVE_MENU="STARTMENU">
        <GUIMENU NAME="STARTMENU" MENU_ID="1" SPEED="0">
            <LINKED_GUI_WINDOWS>"|StartPanel|"</LINKED_GUI_WINDOWS>
        </GUIMENU>
    </GUIMENUS>
</MENUS>)";

const char* const gameframeGui = R"(<GUI>
    <WINDOW NAME="StartPanel"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="0" Y_OFF="0"/><SIZE X_OFF="1024" Y_OFF="768"/></GUIRECT>
        <DRAWOPTIONS TEX_NORMAL="FRAME_GREEN" ALPHA="0"/><OPTIONS VISIBLE="0"/>
        <ANIMATION_GOAL NAME="AN" SPEED="0" INTERPOLATE_GUIRECTS="0"><DRAWOPTIONS ALPHA="1"/><OPTIONS VISIBLE="1"/></ANIMATION_GOAL>
        <ANIMATION_GOAL NAME="AUS" SPEED="0" INTERPOLATE_GUIRECTS="0"><DRAWOPTIONS ALPHA="0"/><OPTIONS VISIBLE="0"/></ANIMATION_GOAL>
    </WINDOW_PARAMS></WINDOW>
</GUI>)";

// The first texture file the loading reads holds the panel's picture.
const char* const gameframeTextures = R"(<TEXTURES><TEXTUR2D NAME="FRAME_GREEN">
    <FILE FILENAME="data\textures\green.png"/></TEXTUR2D></TEXTURES>)";

// Reads the centre of the back buffer after a few frames of the game, then
// ends the program.
struct GameframeWatch : sigslot::has_slots<> {
    Solitaire::SolitaireGame2* game = nullptr;
    int renders = 0;
    bool asked = false;
    uint64_t framesAtQuit = 0;
    uint32_t centrePixel = 0;

    void render() {
        // The game draws a settled menu once; this watch wants a few frames.
        Orvo::markPictureChanged();
        if (asked || ++renders < 5) return;
        asked = true;
        framesAtQuit = game->getFramesPresented();
        if (platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice()) {
            std::vector<uint32_t> pixels;
            if (device->getBackBuffer() && device->readPixels(*device->getBackBuffer(), pixels) >= 0 &&
                !pixels.empty()) {
                centrePixel = pixels[pixels.size() / 2 + 512];
            }
        }
        pw::postQuitMessage(0);
    }
};

struct GameframePauseLog : sigslot::has_slots<> {
    std::vector<int> slots;
    void changed(const unsigned char& slot, const bool&) { slots.push_back(slot); }
};

class GameFrameGlTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        useWindowedConfig();
        const std::filesystem::path root = tempDir() / "root";
        std::filesystem::create_directories(root / "data" / "GUI");
        std::filesystem::create_directories(root / "data" / "textures");
        ASSERT_TRUE(platform::gfx::writePng((root / "data" / "textures" / "green.png").string(), 4, 4,
                                            std::vector<uint32_t>(16, gameframeGreen)));
        std::ofstream(root / "data" / "textures" / "publisher.tex") << gameframeTextures;
        std::ofstream(root / "data" / "GUI" / "menus.mnu") << gameframeMenus;
        std::ofstream(root / "data" / "GUI" / "frame_test.gui") << gameframeGui;
        enterWorkingFolder(root);
    }
};

TEST_F(GameFrameGlTest, TheMainLoopDrawsTheActiveMenuOfTheData) {
    GameframeWatch watch;
    Solitaire::ProgramStart start;
    start.beforeLoop = [&watch](Solitaire::SolitaireGame2& game) {
        watch.game = &game;
        Orvo::OrvoEngine::getInstance()->onRender.connect(&watch, &GameframeWatch::render);
    };
    EXPECT_EQ(Solitaire::runProgram(start), 0);
    EXPECT_GE(watch.framesAtQuit, 4u);
    EXPECT_EQ(watch.centrePixel, gameframeGreen);
}

TEST_F(GameFrameGlTest, AGameTutorialStopsTheGameTimeUntilItEnds) {
    Solitaire::prepareEngine({});
    ASSERT_TRUE(Orvo::D3DInterface::getInstance().createWindow());
    ASSERT_TRUE(Orvo::OrvoEngine::getInstance()->init());
    Solitaire::SolitaireGame2 game;
    ASSERT_TRUE(game.isLoadingDone());
    Orvo::PerfTimer& timer = *Orvo::OrvoEngine::getInstance()->getPerfTimer();
    Solitaire::SolTutorialManager& tutorials = *Solitaire::SolTutorialManager::getInstance();

    GameframePauseLog log;
    timer.onPauseSlotChanged.connect(&log, &GameframePauseLog::changed);
    // The pause menu's slot is another one: ending a tutorial must not
    // release it.
    timer.setPause(1, true);

    tutorials.tutorialStarted.emit();
    EXPECT_TRUE(timer.isPaused());
    tutorials.tutorialsEnded.emit();
    EXPECT_TRUE(timer.isPaused());
    timer.setPause(1, false);
    EXPECT_FALSE(timer.isPaused());
    EXPECT_EQ(log.slots, (std::vector<int>{1, 7, 7, 1}));
}

TEST_F(GameFrameGlTest, TheTimeSpentInactiveDoesNotArriveAsOneFrame) {
    Solitaire::prepareEngine({});
    ASSERT_TRUE(Orvo::D3DInterface::getInstance().createWindow());
    ASSERT_TRUE(Orvo::OrvoEngine::getInstance()->init());
    Solitaire::SolitaireGame2 game;
    Orvo::OrvoEngine& engine = *Orvo::OrvoEngine::getInstance();

    // The program's clocks stand still but for the time spent inactive, so
    // a busy machine cannot stretch the frame after it.
    double now = 100.0;
    platform::os::setPreciseSource([&now] { return now; });
    platform::os::setTickSource([&now] { return static_cast<uint32_t>(now * 1000.0); });
    engine.getPerfTimer()->update();
    engine.onWindowActive.emit(false);
    EXPECT_FALSE(game.isWindowActive());
    now += 0.3;
    engine.onWindowActive.emit(true);
    EXPECT_TRUE(game.isWindowActive());
    // The clock caught up on activation: the main loop's next update
    // measures a short frame.
    engine.getPerfTimer()->update();
    EXPECT_LT(engine.getPerfTimer()->getDeltaUpTime(), 0.25);
    EXPECT_LT(engine.getPerfTimer()->getDeltaTime(), 0.25);
    platform::os::setPreciseSource({});
    platform::os::setTickSource({});
}

TEST_F(GameFrameGlTest, TheCursorOptionSwitchesBetweenTheSystemCursorAndTheDrawnOne) {
    Solitaire::prepareEngine({});
    ASSERT_TRUE(Orvo::D3DInterface::getInstance().createWindow());
    ASSERT_TRUE(Orvo::OrvoEngine::getInstance()->init());
    Solitaire::SolitaireGame2 game;
    Orvo::OrvoEngine& engine = *Orvo::OrvoEngine::getInstance();
    auto* globals = dynamic_cast<Solitaire::MyGlobals*>(engine.getUserGlobals());
    ASSERT_NE(globals, nullptr);

    for (int32_t cursor : {1, 3, 0}) {
        SCOPED_TRACE(cursor);
        globals->setMouseCursor(cursor);
        game.applyMouseCursorSetting();
        const bool system = cursor == 3;
        EXPECT_EQ(engine.initParams.getDInputParams().useHardwareCursor, system);
        EXPECT_EQ(pw::cursorShowCount() >= 0, system);
        // Applied again (the options do so on every click): nothing moves.
        const int32_t count = pw::cursorShowCount();
        game.applyMouseCursorSetting();
        EXPECT_EQ(pw::cursorShowCount(), count);
    }
}

}  // namespace
