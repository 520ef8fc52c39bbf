// The game's loading sequence read through a recording data source: every
// data file in its order, a quit arriving at any step ending the loading at
// the next progress step (nothing after it read, the profiles not written),
// and the once-a-second tick and the textures' clock driven by the running
// main loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/picture_changes.h"
#include "engine/core/config_format.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/runtime/texture_params.h"
#include "game/app/program_start.h"
#include "game/app/solitaire_game2.h"
#include "game/app/tests/app_test_support.h"
#include "game/table/style/style_manager.h"
#include "platform/os/clock.h"
#include "platform/os/text.h"
#include "platform/window/window.h"

namespace {

namespace pw = platform::window;

const wchar_t* const gameloadScreenGui =
    LR"(<GUI>
    <WINDOW NAME="LoadingScreens" TYPE="FRAME"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="0" Y_OFF="0"/><SIZE X_OFF="400" Y_OFF="300"/></GUIRECT></WINDOW_PARAMS>
        <WINDOW NAME="L_SplashScreen" TYPE="FRAME"><WINDOW_PARAMS>
            <GUIRECT><POS_TL X_OFF="0" Y_OFF="0"/><SIZE X_OFF="400" Y_OFF="300"/></GUIRECT></WINDOW_PARAMS></WINDOW>
        <WINDOW NAME="LS_SplashProgress" TYPE="PROGRESSBAR"><WINDOW_PARAMS>
            <GUIRECT><POS_TL X_OFF="10" Y_OFF="250"/><SIZE X_OFF="380" Y_OFF="20"/></GUIRECT></WINDOW_PARAMS>
            <PROGRESSBAR_PARAMS MAX_WERT="100" AKT_WERT="0" TYP="LEFT_RIGHT"/></WINDOW>
    </WINDOW></GUI>)";

// The data files in loading order, grouped by the progress step that comes
// after them: a quit seen at that step leaves exactly the groups up to it
// read.
const std::vector<std::vector<std::wstring>> gameloadGroups = {
    {L"data\\FX\\effecte.fxf", L"data\\textures\\publisher.tex", L"tastaturlayout.lay", L"data\\GUI\\renderpass.rp",
     L"data\\GUI\\Loadscreen.gui"},
    {L"data\\texte.lng", L"data\\font.fnt"},
    {L"data\\GUI\\menus.mnu"},
    {L"data\\tutorial.tut", L"data\\exttutorial.tut"},
    {L"data\\loctutorials.tut"},
    {L"data\\menu\\mouse.ani"},
    {L"data\\menu\\dot.tex"},
    {L"data\\Styles.sty"},
    {L"data\\Level\\Level.dat"},
    {L"data\\Level\\Partikel.par", L"data\\Partikel.par"},
    {L"data\\FlySplines.fsp"},
    {L"data\\Story\\Story.str"},
    {L"data\\achivement.acv"},
    {L"data\\Sounds\\sounds.snd"},
};

std::vector<std::wstring> gameloadReadsUpTo(size_t lastGroup) {
    std::vector<std::wstring> reads;
    for (size_t g = 0; g <= lastGroup && g < gameloadGroups.size(); ++g) {
        reads.insert(reads.end(), gameloadGroups[g].begin(), gameloadGroups[g].end());
    }
    return reads;
}

class GameLoadingGlTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        useWindowedConfig();
    }

    void startEngine() {
        Solitaire::prepareEngine({});
        ASSERT_TRUE(Orvo::D3DInterface::getInstance().createWindow());
        ASSERT_TRUE(Orvo::OrvoEngine::getInstance()->init());
    }

    // Records every read; only the loading screen has content. When the
    // read number quitAtRead happens, the player closes the window.
    void recordReads(size_t quitAtRead = SIZE_MAX) {
        Solitaire::SolitaireGame2::setDataFileSource([this, quitAtRead](Orvo::XMLNode& node, const std::wstring& path) {
            reads.push_back(path);
            if (reads.size() == quitAtRead + 1) pw::postQuitMessage(0);
            if (path != L"data\\GUI\\Loadscreen.gui") return false;
            return Orvo::loadConfigText(node, gameloadScreenGui);
        });
    }

    std::filesystem::path profileFile() const { return userFolder() / "profile.prf"; }

    std::vector<std::wstring> reads;
};

TEST_F(GameLoadingGlTest, ReadsEveryDataFileInOrderAndSavesTheProfilesAtTheEnd) {
    startEngine();
    recordReads();
    {
        Solitaire::SolitaireGame2 game;
        EXPECT_TRUE(game.isLoadingDone());
        EXPECT_EQ(reads, gameloadReadsUpTo(gameloadGroups.size()));
        // The resolution handler ran once: the 1024x768 table sets the card
        // and layout factors.
        EXPECT_FLOAT_EQ(Solitaire::StyleManager::getInstance().getScreenScale(), 768.0f / 1024.0f);
        EXPECT_FLOAT_EQ(Solitaire::StyleManager::getInstance().getViewScreenScale(), 1.0f);
        EXPECT_FALSE(std::filesystem::exists(profileFile()));
    }
    EXPECT_TRUE(std::filesystem::exists(profileFile()));
}

// Counts the once-a-second ticks and ends the program after the first.
struct GameloadTickWatch : sigslot::has_slots<> {
    int ticks = 0;
    uint32_t clockAtStart = 0;
    uint32_t clockAtTick = 0;
    uint32_t startedMs = 0;
    bool asked = false;

    void tick() {
        if (++ticks == 1) clockAtTick = Orvo::textureClock;
    }
    void render() {
        // The game draws a settled screen once; this watch wants frames.
        Orvo::markPictureChanged();
        // A second tick, or a wait long enough only for a program that never
        // ticks, which fails the test below.
        if (asked || (ticks == 0 && platform::os::tickCount() - startedMs < 60000)) return;
        asked = true;
        pw::postQuitMessage(0);
    }
};

TEST_F(GameLoadingGlTest, TheRunningMainLoopDrivesTheSecondTickAndTheTextureClock) {
    recordReads();
    GameloadTickWatch watch;
    Solitaire::ProgramStart start;
    start.beforeLoop = [&watch](Solitaire::SolitaireGame2&) {
        Orvo::OrvoEngine* engine = Orvo::OrvoEngine::getInstance();
        engine->onSecondTick.connect(&watch, &GameloadTickWatch::tick);
        engine->onRender.connect(&watch, &GameloadTickWatch::render);
        watch.clockAtStart = Orvo::textureClock;
        watch.startedMs = platform::os::tickCount();
    };
    EXPECT_EQ(Solitaire::runProgram(start), 0);
    ASSERT_GE(watch.ticks, 1);
    // More than a second of updates was summed for the tick; the clock
    // moved with them (less the dropped fractions of a millisecond).
    EXPECT_GE(watch.clockAtTick - watch.clockAtStart, 900u);
}

// The index of a read in the whole sequence, with the group it belongs to.
struct GameloadRead {
    size_t index;
    size_t group;
};

std::vector<GameloadRead> gameloadWatchedReads() {
    // From the loading screen on, the progress steps look for a quit.
    std::vector<GameloadRead> watched;
    size_t index = 0;
    bool screenRead = false;
    for (size_t g = 0; g < gameloadGroups.size(); ++g) {
        for (const std::wstring& file : gameloadGroups[g]) {
            screenRead = screenRead || file == L"data\\GUI\\Loadscreen.gui";
            if (screenRead) watched.push_back({index, g});
            ++index;
        }
    }
    return watched;
}

class GameLoadingQuitGlTest : public GameLoadingGlTest, public testing::WithParamInterface<GameloadRead> {};

TEST_P(GameLoadingQuitGlTest, AQuitDuringAStepStopsTheLoadingAtTheNextProgressStep) {
    const GameloadRead quit = GetParam();
    startEngine();
    recordReads(quit.index);
    {
        Solitaire::SolitaireGame2 game;
        EXPECT_FALSE(game.isLoadingDone());
        EXPECT_EQ(reads, gameloadReadsUpTo(quit.group));
        EXPECT_EQ(Orvo::OrvoEngine::getInstance()->run(), -1);
    }
    EXPECT_FALSE(std::filesystem::exists(profileFile()));
}

INSTANTIATE_TEST_SUITE_P(EveryRead, GameLoadingQuitGlTest, testing::ValuesIn(gameloadWatchedReads()),
                         [](const testing::TestParamInfo<GameloadRead>& info) {
                             return "Read" + std::to_string(info.param.index);
                         });

}  // namespace
