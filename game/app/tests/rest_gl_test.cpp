// A screen left alone is not drawn again: the game's menu on a clock of its
// own, with the frames it presents counted. Input, a blending window and a
// live particle each bring a new frame; after a rest and after a reset of
// the device the picture read back is still the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <map>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/resources/animations/texture_2d_animation.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/input/direct_input_state.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/program_start.h"
#include "game/app/solitaire_game2.h"
#include "game/app/tests/app_test_support.h"
#include "game/progress/tutorial/extended_tutorial.h"
#include "game/progress/tutorial/tutorial_profile.h"
#include "game/table/particles/sol_partikel.h"
#include "game/table/particles/sol_partikel_manager.h"
#include "platform/gfx/device.h"
#include "platform/gfx/image.h"
#include "platform/os/clock.h"
#include "platform/window/window.h"

namespace {

constexpr uint32_t restGreen = 0xFF20C040u;

const char* const restMenus = R"(<MENUS>
    <GUI FILE="data\GUI\rest_test.gui"/>
    <GUIMENUS ACTIVE_MENU="STARTMENU">
        <GUIMENU NAME="STARTMENU" MENU_ID="1" SPEED="0">
            <LINKED_GUI_WINDOWS>"|StartPanel|"</LINKED_GUI_WINDOWS>
        </GUIMENU>
    </GUIMENUS>
</MENUS>)";

// A green panel over the screen; its goal "HALB" blends it to half its
// alpha over a second. The map's particle layer (2) is drawn in a window of
// the panel, the in-game screen's (1) in another; a label at the top right
// stands for the game's clock.
const char* const restGui = R"(<GUI>
    <WINDOW NAME="StartPanel"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="0" Y_OFF="0"/><SIZE X_OFF="1024" Y_OFF="768"/></GUIRECT>
        <DRAWOPTIONS TEX_NORMAL="FRAME_GREEN" ALPHA="0"/><OPTIONS VISIBLE="0"/>
        <ANIMATION_GOAL NAME="AN" SPEED="0" INTERPOLATE_GUIRECTS="0"><DRAWOPTIONS ALPHA="1"/><OPTIONS VISIBLE="1"/></ANIMATION_GOAL>
        <ANIMATION_GOAL NAME="AUS" SPEED="0" INTERPOLATE_GUIRECTS="0"><DRAWOPTIONS ALPHA="0"/><OPTIONS VISIBLE="0"/></ANIMATION_GOAL>
        <ANIMATION_GOAL NAME="HALB" SPEED="1" INTERPOLATE_GUIRECTS="0"><DRAWOPTIONS ALPHA="0.5"/><OPTIONS VISIBLE="1"/></ANIMATION_GOAL>
    </WINDOW_PARAMS>
        <WINDOW NAME="LA_PARTIKEL_EBENE"><WINDOW_PARAMS>
            <GUIRECT><POS_TL X_OFF="0" Y_OFF="0"/><SIZE X_OFF="1024" Y_OFF="768"/></GUIRECT>
            <OPTIONS INPUT_IGNORE="1"/>
        </WINDOW_PARAMS></WINDOW>
        <WINDOW NAME="I_RenderWindowOverlay"><WINDOW_PARAMS>
            <GUIRECT><POS_TL X_OFF="0" Y_OFF="52"/><SIZE X_OFF="1024" Y_OFF="660"/></GUIRECT>
            <OPTIONS INPUT_IGNORE="1"/>
        </WINDOW_PARAMS></WINDOW>
        <WINDOW NAME="RestClock" TYPE="LABEL"><WINDOW_PARAMS>
            <GUIRECT><POS_TL X_OFF="820" Y_OFF="6"/><SIZE X_OFF="110" Y_OFF="40"/></GUIRECT>
            <OPTIONS INPUT_IGNORE="1"/>
        </WINDOW_PARAMS><LABEL_PARAMS TEXT="0:00" FLAGS="CENTER VCENTER"/></WINDOW>
    </WINDOW>
</GUI>)";

const char* const restTextures = R"(<TEXTURES><TEXTUR2D NAME="FRAME_GREEN">
    <FILE FILENAME="data\textures\green.png"/></TEXTUR2D></TEXTURES>)";

// A cursor of the edge scroll that runs through two frames ten times a
// second: drawn only while the pointer pushes the table to a side.
const char* const restCursors = R"(<ANIMATIONS>
    <TEXTURES><TEXTUR2D NAME="ARROW_TEX"><FILE FILENAME="data\textures\green.png"/></TEXTUR2D></TEXTURES>
    <ANIMATION_2D NAME="PFEIL_LT" PLAY="1" ANIMSPEED="10">
        <FRAME TEXTUR="ARROW_TEX"/><FRAME TEXTUR="ARROW_TEX"/>
    </ANIMATION_2D>
</ANIMATIONS>)";

// The program's run on a clock that moves only by the loop's own waits (and
// a little per reading, so that passes take time): actions at given update
// counts, the frames presented seen at every update.
struct RestScript : sigslot::has_slots<> {
    Solitaire::SolitaireGame2* game = nullptr;
    int updates = 0;
    std::map<int, std::function<void()>> actions;
    std::vector<uint64_t> framesAt;  // frames presented when update n began

    void update() {
        framesAt.push_back(game->getFramesPresented());
        ++updates;
        auto it = actions.find(updates);
        if (it != actions.end()) it->second();
    }
    uint64_t framesBetween(int from, int to) const { return framesAt.at(to) - framesAt.at(from); }
};

// A live particle that lives on, in the layer (IGNORE_CAMERA) given, of
// 20 x 20 units at (100, 100).
Solitaire::SolPartikel* restAddParticle(int layer) {
    Orvo::XMLNode node(L"PARTIKEL");
    node.addAttribute(L"IGNORE_CAMERA", std::to_wstring(layer));
    auto* particle = new Solitaire::SolPartikel(node);
    particle->setEnded(-1);
    particle->position = {100.0f, 100.0f};
    particle->size = {20.0f, 20.0f};
    Solitaire::SolPartikelManager::getInstance().addLive(particle);
    return particle;
}

// The back buffer's pixel at (x, y) of the 1024-wide screen.
uint32_t restPixelAt(int x, int y) {
    platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
    std::vector<uint32_t> pixels;
    if (device == nullptr || !device->getBackBuffer() || device->readPixels(*device->getBackBuffer(), pixels) < 0 ||
        pixels.size() < size_t(y) * 1024 + size_t(x) + 1) {
        return 0;
    }
    return pixels[size_t(y) * 1024 + size_t(x)];
}

uint32_t restCentrePixel() { return restPixelAt(512, 384); }

class RestGlTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        useWindowedConfig();
        const std::filesystem::path root = tempDir() / "root";
        std::filesystem::create_directories(root / "data" / "GUI");
        std::filesystem::create_directories(root / "data" / "textures");
        std::filesystem::create_directories(root / "data" / "menu");
        std::ofstream(root / "data" / "menu" / "mouse.ani") << restCursors;
        ASSERT_TRUE(platform::gfx::writePng((root / "data" / "textures" / "green.png").string(), 4, 4,
                                            std::vector<uint32_t>(16, restGreen)));
        std::ofstream(root / "data" / "textures" / "publisher.tex") << restTextures;
        std::ofstream(root / "data" / "GUI" / "menus.mnu") << restMenus;
        std::ofstream(root / "data" / "GUI" / "rest_test.gui") << restGui;
        enterWorkingFolder(root);
        platform::os::setPreciseSource([this] { return clockSeconds += 0.00005; });
        platform::os::setTickSource([this] { return static_cast<uint32_t>((clockSeconds += 0.00005) * 1000.0); });
    }

    void run(RestScript& script, int lastUpdate) {
        script.actions[lastUpdate] = [] { platform::window::postQuitMessage(0); };
        Solitaire::ProgramStart start;
        start.beforeLoop = [this, &script](Solitaire::SolitaireGame2& game) {
            script.game = &game;
            Orvo::OrvoEngine* engine = Orvo::OrvoEngine::getInstance();
            engine->onUpdate.connect(&script, &RestScript::update);
            engine->sleepFunction = [this](uint32_t ms) { clockSeconds += ms / 1000.0; };
        };
        EXPECT_EQ(Solitaire::runProgram(start), 0);
    }

    double clockSeconds = 100.0;
};

TEST_F(RestGlTest, ASettledMenuIsNotDrawnAgainUntilInputABlendOrAParticleChangesIt) {
    RestScript script;
    uint32_t pictureAfterRest = 0;
    // 1..60: the menu settles. 60..120: left alone.
    script.actions[120] = [&] {
        pictureAfterRest = restCentrePixel();
        // The pointer moves over the window.
        Orvo::MouseState& mouse = Orvo::DirectInputInterface::getDirectInputState().mouseState;
        mouse.pixelX += 17.0f;
        mouse.pixelY += 9.0f;
    };
    // 130: a blend of the panel over a second.
    script.actions[130] = [] { Orvo::GUISystem::getInstance()->findWindow(L"StartPanel")->blendToGoal(L"HALB"); };
    // 250: a particle that lives on, in the layer the panel draws.
    script.actions[250] = [] { restAddParticle(2); };
    run(script, 280);

    ASSERT_GE(script.framesAt.size(), 279u);
    EXPECT_GE(script.framesAt[59], 1u);
    EXPECT_EQ(script.framesBetween(60, 119), 0u) << "a settled menu was drawn again";
    EXPECT_EQ(pictureAfterRest, restGreen);
    EXPECT_GE(script.framesBetween(119, 123), 1u) << "moving the pointer drew no frame";
    EXPECT_EQ(script.framesBetween(123, 129), 0u);
    // The blend runs for a second: a frame with about every update of it.
    EXPECT_GE(script.framesBetween(130, 190), 50u) << "a blend was not drawn";
    EXPECT_EQ(script.framesBetween(200, 249), 0u);
    EXPECT_GE(script.framesBetween(250, 278), 20u) << "a live particle was not drawn";
}

TEST_F(RestGlTest, AnAnimationNobodyDrawsBringsNoFrames) {
    RestScript script;
    int framesSeen = -1;
    script.actions[30] = [&] {
        const Orvo::Texture2DAnimation* arrow = script.game->getCursorAnimations().front();
        ASSERT_NE(arrow, nullptr);
        framesSeen = arrow->getCurrentFrameIndex();
    };
    script.actions[60] = [&] {
        // The cursor ran on meanwhile; nobody saw it.
        EXPECT_NE(script.game->getCursorAnimations().front()->getCurrentFrameIndex(), framesSeen);
    };
    run(script, 120);
    ASSERT_GE(script.framesAt.size(), 119u);
    EXPECT_EQ(script.framesBetween(20, 119), 0u) << "a cursor that is not drawn brought new frames";
}

// The table's particles (layer 0) live on behind a menu that does not show
// the table, and the ready signs of the bars (the map's layer, 2) on a table
// that does not show the map: nobody sees them, so they bring no frames.
TEST_F(RestGlTest, ParticlesInALayerNobodyDrawsBringNoFrames) {
    RestScript script;
    script.actions[60] = [] { restAddParticle(0); };
    script.actions[90] = [] {
        Orvo::GUISystem::getInstance()->findWindow(L"LA_PARTIKEL_EBENE")->getOptions().visible = false;
    };
    script.actions[100] = [] { restAddParticle(2); };
    run(script, 140);
    ASSERT_GE(script.framesAt.size(), 139u);
    EXPECT_EQ(Solitaire::SolPartikelManager::getInstance().getLiveParticles().size(), 2u);
    EXPECT_EQ(script.framesBetween(61, 89), 0u) << "a particle of the table's layer brought frames over a menu";
    EXPECT_EQ(script.framesBetween(101, 139), 0u) << "a particle of a hidden layer brought frames";
}

// The clock's label changes once a second: each change is one frame, and
// that frame draws the label's part of the screen only (the rest of the
// back buffer, painted red behind the game's back here, stays as it was).
// A change of any other window, or of the pointer, draws the whole screen.
TEST_F(RestGlTest, AClockLabelTickingOnASettledScreenRedrawsOnlyItsOwnPart) {
    RestScript script;
    constexpr uint32_t red = 0xFFFF0000u;
    uint64_t partialBefore = 0, partialAfterTicks = 0;
    uint32_t centreAfterTicks = 0, clockAfterTicks = 0, centreAfterPointer = 0;
    script.actions[60] = [&] {
        partialBefore = script.game->getPartialFramesDrawn();
        platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
        ASSERT_NE(device, nullptr);
        device->clear(0, nullptr, platform::gfx::CLEAR_TARGET, red, 1.0f, 0);
    };
    // Ten seconds of a clock that ticks every second.
    for (int second = 1; second <= 10; ++second) {
        script.actions[60 + second * 60] = [second] {
            auto* clock = dynamic_cast<Orvo::GUILabel*>(Orvo::GUISystem::getInstance()->findWindow(L"RestClock"));
            ASSERT_NE(clock, nullptr);
            clock->setText(L"0:" + std::to_wstring(10 + second));
        };
    }
    script.actions[670] = [&] {
        partialAfterTicks = script.game->getPartialFramesDrawn();
        centreAfterTicks = restCentrePixel();
        clockAfterTicks = restPixelAt(822, 8);
        Orvo::MouseState& mouse = Orvo::DirectInputInterface::getDirectInputState().mouseState;
        mouse.pixelX += 5.0f;
    };
    script.actions[680] = [&] { centreAfterPointer = restCentrePixel(); };
    // A blend of a panel (no label) is drawn whole.
    script.actions[690] = [] { Orvo::GUISystem::getInstance()->findWindow(L"StartPanel")->blendToGoal(L"HALB"); };
    // Read while the game object lives: it is gone once the run returns.
    uint64_t partialAtEnd = 0;
    script.actions[759] = [&] { partialAtEnd = script.game->getPartialFramesDrawn(); };
    run(script, 760);

    ASSERT_GE(script.framesAt.size(), 759u);
    // framesAt[n] is read as update n + 1 begins, before its action.
    const uint64_t ticks = script.framesBetween(59, 669);
    EXPECT_GE(ticks, 10u) << "a tick of the clock was not drawn";
    EXPECT_LE(ticks, 20u) << "the clock drew frames between its ticks";
    EXPECT_EQ(partialAfterTicks - partialBefore, ticks) << "a tick of the clock redrew the whole screen";
    EXPECT_EQ(centreAfterTicks, red) << "the clock's frames drew outside its label";
    EXPECT_EQ(clockAfterTicks, restGreen) << "the clock's frames did not draw its label's part";
    EXPECT_EQ(centreAfterPointer, restGreen) << "moving the pointer did not draw the whole screen";
    EXPECT_GE(script.framesBetween(690, 750), 30u);
    EXPECT_EQ(partialAtEnd, partialAfterTicks) << "a blending panel was drawn in part only";
}

// A particle over the game (the ready signs of the bars) is drawn where it
// is, with frames that redraw that part of the screen only; when it moves,
// its old place is drawn again as well.
TEST_F(RestGlTest, AParticleOfTheInGameScreenLayerRedrawsOnlyWhereItIs) {
    RestScript script;
    constexpr uint32_t red = 0xFFFF0000u;
    Solitaire::SolPartikel* particle = nullptr;
    uint64_t partialBefore = 0, partialAfter = 0;
    uint32_t centre = 0, near = 0, oldPlace = 0;
    script.actions[60] = [&] {
        partialBefore = script.game->getPartialFramesDrawn();
        Orvo::D3DInterface::getInstance().getDevice()->clear(0, nullptr, platform::gfx::CLEAR_TARGET, red, 1.0f, 0);
        particle = restAddParticle(1);
    };
    script.actions[80] = [&] {
        Orvo::D3DInterface::getInstance().getDevice()->clear(0, nullptr, platform::gfx::CLEAR_TARGET, red, 1.0f, 0);
        particle->position = {300.0f, 100.0f};
    };
    script.actions[90] = [&] {
        partialAfter = script.game->getPartialFramesDrawn();
        centre = restCentrePixel();
        near = restPixelAt(310, 110);
        oldPlace = restPixelAt(100, 100);
    };
    run(script, 100);
    ASSERT_GE(script.framesAt.size(), 99u);
    EXPECT_GE(script.framesBetween(61, 89), 20u) << "a live particle over the game was not drawn";
    // framesAt[n] is read as update n + 1 begins, before its action.
    EXPECT_EQ(partialAfter - partialBefore, script.framesBetween(59, 89))
        << "a particle over the game redrew the whole screen";
    EXPECT_EQ(centre, red) << "the particle's frames drew far from it";
    EXPECT_EQ(near, restGreen);
    EXPECT_EQ(oldPlace, restGreen) << "the particle's old place was not drawn again";
}

// A player who wants every lesson.
class RestLessonProfile : public Solitaire::TutorialProfile {
public:
    bool needsTutorial(const std::wstring& /*name*/) const override { return true; }
    bool isTutorialAllowed(const std::wstring& /*name*/) const override { return true; }
    void setTutorialSeen(const std::wstring& /*name*/) override {}
};

// A lesson showing its page keeps the frames coming (its arrows follow the
// piles). Past its last page it stays the current lesson but shows
// nothing: the screen settles again.
TEST_F(RestGlTest, ALessonPastItsLastPageBringsNoFrames) {
    RestScript script;
    RestLessonProfile profile;
    script.actions[60] = [&profile] {
        Solitaire::setActiveTutorialProfileHook([&profile] { return &profile; });
        Orvo::XMLNode root;
        ASSERT_TRUE(Orvo::loadConfigText(root,
                                         LR"(<EXT><EXTENDED_TUTORIAL NAME="RestLesson" START_PAGE="Only">
            <EXTENDED_TUTORIALPAGE NAME="Only" SHOW_TIMER="0"><NEXT_GUI GUI="Weiter" NEXT="ENDE"/></EXTENDED_TUTORIALPAGE>
            </EXTENDED_TUTORIAL></EXT>)"));
        Solitaire::ExtendedTutorialManager* lessons = Solitaire::ExtendedTutorialManager::getInstance();
        lessons->loadTutorials(root);
        ASSERT_TRUE(lessons->startTutorial(L"RestLesson"));
    };
    script.actions[100] = [] {
        Solitaire::ExtendedTutorialManager* lessons = Solitaire::ExtendedTutorialManager::getInstance();
        EXPECT_FALSE(lessons->onGuiClick(L"Weiter"));
        EXPECT_TRUE(lessons->isRunning()) << "the lesson no longer stays current after its last page";
    };
    run(script, 160);
    Solitaire::setActiveTutorialProfileHook(nullptr);
    ASSERT_GE(script.framesAt.size(), 159u);
    EXPECT_EQ(script.framesBetween(30, 59), 0u);
    EXPECT_GE(script.framesBetween(61, 99), 30u) << "a lesson's page was not drawn";
    EXPECT_EQ(script.framesBetween(110, 159), 0u) << "a lesson past its last page kept drawing";
}

TEST_F(RestGlTest, AResetDeviceIsDrawnAgainAfterTheRest) {
    RestScript script;
    uint32_t pictureAfterReset = 0;
    uint64_t framesBeforeReset = 0;
    script.actions[60] = [&] {
        framesBeforeReset = script.game->getFramesPresented();
        Orvo::D3DInterface& d3d = Orvo::D3DInterface::getInstance();
        d3d.resetDevice(nullptr);
    };
    script.actions[90] = [&] { pictureAfterReset = restCentrePixel(); };
    run(script, 100);
    EXPECT_GT(script.framesAt.at(89), framesBeforeReset);
    EXPECT_EQ(script.framesBetween(70, 89), 0u);
    EXPECT_EQ(pictureAfterReset, restGreen);
}

}  // namespace
