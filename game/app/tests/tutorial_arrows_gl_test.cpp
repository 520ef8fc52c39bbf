// The game tutorials as they ship, on a 640 x 480 device: the built
// archive's menus, texts and fonts, the engine tutorials (with their arrow
// animation) and the game tutorials, loaded the way the game loads them and
// started through the game's tutorial manager. A tutorial started by an
// event points its arrow at the window it talks about, one started at a
// card's position points at that spot, and the box moves out of the way of
// what it explains; read back from the back buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/gui/tutorial/tutorial_manager.h"
#include "engine/gui/tutorial/tutorial_page.h"
#include "engine/gui/tutorial/tutorial_strip.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/runtime/engine_init_params.h"
#include "engine/runtime/startup_params.h"
#include "game/app/tests/gui_data_support.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "game/progress/tutorial/tutorial_profile.h"
#include "platform/os/text.h"
#include "testing/gl_engine_device.h"

namespace {

using namespace Orvo;
namespace gfx = platform::gfx;
using platform::math::Vector2;

constexpr uint32_t TUTARROW_WIDTH = 640;
constexpr uint32_t TUTARROW_CLEAR = 0xFF203040u;

// A new player: every tutorial is still to be seen.
class TutArrowNewPlayer : public Solitaire::TutorialProfile {
public:
    bool needsTutorial(const std::wstring& name) const override { return !seen.count(name); }
    bool isTutorialAllowed(const std::wstring&) const override { return true; }
    void setTutorialSeen(const std::wstring& name) override { seen.insert(name); }
    std::set<std::wstring> seen;
};

// The arrow's fill colour: a strong yellow, unlike anything else on the
// screens the tests use.
bool tutArrowGold(uint32_t argb) {
    const uint32_t r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
    return r > 200 && g > 150 && g < 230 && b < 110;
}

class TutorialArrowsGlTest : public resourcetest::EngineDeviceTest {
protected:
    void SetUp() override {
        EngineDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        Sprite* batcher = nullptr;
        useShippedSpriteEffect(batcher);
        if (HasFatalFailure()) return;
        D3DXFontInterface::resetForTests();
        ASSERT_TRUE(guidata::loadShippedTextsAndFonts());
        ASSERT_TRUE(GUIMenuManagerN::getInstance()->loadFile(guidata::MENUS_FILE));

        // In the game's order: engine tutorials, then the game's own.
        XMLNode engineFile, gameFile;
        ASSERT_TRUE(loadConfig(engineFile, L"data\\tutorial.tut", CONFIG_SOURCE_FILE));
        TutorialManager::getInstance()->load(engineFile);
        ASSERT_TRUE(loadConfig(gameFile, L"data\\loctutorials.tut", CONFIG_SOURCE_FILE));
        tutorials().loadTutorials(gameFile);
        tutorials().setProfil(player);
    }
    void TearDown() override {
        GUIMenuManagerN::resetForTests();
        GUISystem::resetForTests();
        D3DXFontInterface::resetForTests();
        EngineDeviceTest::TearDown();
    }

    static Solitaire::SolTutorialManager& tutorials() { return *Solitaire::SolTutorialManager::getInstance(); }
    static GUIWindow* window(const wchar_t* name) { return GUISystem::getInstance()->findWindow(name); }

    // Game loop steps: the GUI, the menus and the tutorial pages.
    static void run(int steps) {
        for (int i = 0; i < steps; ++i) {
            GUISystem::getInstance()->update(0.05);
            GUIMenuManagerN::getInstance()->update(0.05);
            TutorialManager::getInstance()->update(0.05);
        }
    }
    void open(const wchar_t* menu) {
        ASSERT_TRUE(GUIMenuManagerN::getInstance()->activateMenuByName(menu, -1.0));
        run(40);
    }
    void draw() {
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER | gfx::CLEAR_STENCIL, TUTARROW_CLEAR, 1.0f, 0);
        GUISystem::getInstance()->draw();
        ASSERT_EQ(device->readPixels(*device->getBackBuffer(), back), 0);
    }
    // Arrow-coloured pixels within 3 pixels of the point.
    int goldNear(Vector2 at) const {
        int found = 0;
        for (int dy = -3; dy <= 3; ++dy) {
            for (int dx = -3; dx <= 3; ++dx) {
                const int x = int(at.x) + dx, y = int(at.y) + dy;
                if (x < 0 || y < 0 || x >= int(TUTARROW_WIDTH) || size_t(y) * TUTARROW_WIDTH + x >= back.size())
                    continue;
                found += tutArrowGold(back[size_t(y) * TUTARROW_WIDTH + size_t(x)]) ? 1 : 0;
            }
        }
        return found;
    }
    // A point on the shaft of an arrow whose tip is at tip and that comes
    // from from: far enough back for the pulse, near enough for the back
    // and forth motion (both within the page's MOVE_PFEIL settings).
    static Vector2 onShaft(Vector2 from, Vector2 tip) {
        const float dx = tip.x - from.x, dy = tip.y - from.y;
        const float len = std::sqrt(dx * dx + dy * dy);
        return Vector2(tip.x - dx / len * 27.0f, tip.y - dy / len * 27.0f);
    }
    static Vector2 centre(const FRect& r) { return Vector2(0.5f * (r.x_min + r.x_max), 0.5f * (r.y_min + r.y_max)); }

    std::shared_ptr<TutArrowNewPlayer> player = std::make_shared<TutArrowNewPlayer>();
    std::vector<uint32_t> back;
};

// A full gift bar starts its tutorial: the box shows the text and an arrow
// comes in at right angles onto the left edge of the bar, the side the box
// is on; when the player clicks the last page away, the arrow goes with it.
TEST_F(TutorialArrowsGlTest, AGiftReadyPointsAtItsBar) {
    open(L"INGAMEMENU");
    GUIWindow* bar = window(L"I_GODS_1");
    GUIWindow* box = window(L"T_TutorialBaseFrame");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(box, nullptr);
    const FRect barRect = bar->getScreenRect();
    const Vector2 tip(barRect.x_min, 0.5f * (barRect.y_min + barRect.y_max));

    ASSERT_TRUE(tutorials().startTutorial(L"GOD_0_READY", false, false, Vector2()));
    EXPECT_EQ(platform::os::wideToUtf8(GUIMenuManagerN::getInstance()->getActiveMenu()->getName()), "TUTORIALMENU");
    run(40);
    const Vector2 sample = onShaft(Vector2(tip.x - 100.0f, tip.y), tip);
    draw();
    EXPECT_GT(goldNear(sample), 10) << "no arrow at " << sample.x << ", " << sample.y;
    EXPECT_TRUE(player->seen.count(L"GOD_0_READY"));

    tutorials().endTutorial();
    run(40);
    draw();
    EXPECT_EQ(goldNear(sample), 0) << "the arrow stays after the tutorial";
}

// A find on the table passes the card's screen position: the arrow's tip is
// there, and the box, which would sit over the card in the bottom right,
// goes to the top right.
TEST_F(TutorialArrowsGlTest, AFindPointsAtTheCardAndTheBoxMakesWay) {
    open(L"INGAMEMENU");
    const Vector2 card(560.0f, 400.0f);
    ASSERT_TRUE(tutorials().startTutorial(L"EXTRACARD_FOUND", false, true, card));
    run(40);
    GUIWindow* box = window(L"T_TutorialBaseFrame");
    ASSERT_NE(box, nullptr);
    const FRect boxRect = box->getScreenRect();
    EXPECT_LT(boxRect.y_max, 300.0f) << "the box stays over the card";
    EXPECT_GT(boxRect.x_min, 320.0f);
    draw();
    EXPECT_GT(goldNear(onShaft(centre(boxRect), card)), 10);

    // A page without arrows puts the box back in its corner.
    tutorials().endTutorial();
    ASSERT_TRUE(tutorials().startTutorial(L"LOCKED_CARDS_FOUND_2", false, false, Vector2()));
    run(40);
    EXPECT_GT(box->getScreenRect().y_min, 240.0f);
}

// The buttons a box may lie over: the free-game screen's lists and preview
// fill every place the box could take; it keeps clear of the category
// tabs, the game number, "Spielen" and "Zurück".
const std::set<std::wstring> TUTARROW_COVERABLE_BUTTONS = {L"FG_Preview", L"FG_VariantenPanel_Hoch",
                                                           L"FG_VariantenPanel_Runter"};

bool tutArrowOverlap(const FRect& a, const FRect& b) {
    return a.x_min < b.x_max - 1.0f && b.x_min + 1.0f < a.x_max && a.y_min < b.y_max - 1.0f && b.y_min + 1.0f < a.y_max;
}

// Every game tutorial page at every display mode the game offers (and the
// 1280 x 800 of a common laptop), opened over the menus it shows over: the
// box lies beside every window its arrows explain and every button of the
// menu below (a click meant for the box must not find one there once the
// box has gone), no arrow ends inside its own box, and no arrow as drawn
// lies over the box or over a window the page explains. Every goal with an
// arrow has it drawn, no two arrows cross, and no arrow lies over a button
// of the menu below it does not point at.
TEST_F(TutorialArrowsGlTest, NoBoxCoversWhatItExplainsAtAnyDisplayMode) {
    XMLNode gameFile;
    ASSERT_TRUE(loadConfig(gameFile, L"data\\loctutorials.tut", CONFIG_SOURCE_FILE));
    std::vector<std::wstring> names;
    for (const auto& child : gameFile.children) {
        const XMLAttribute* name = child->findAttribute(L"NAME");
        if (child->name == L"USER_TUTORIAL" && name != nullptr && name->getValue() != L"STORY")
            names.push_back(name->getValue());
    }
    ASSERT_GT(names.size(), 10u);
    // The menus a tutorial shows over: its own name without the game kind's
    // ending; the box's own tutorial over the first start's new profile and
    // the main menu; the events of a game over the running game.
    const auto menusOf = [](std::wstring name) -> std::vector<std::wstring> {
        for (const wchar_t* ending : {L"_FG", L"_STORY"})
            if (name.ends_with(ending)) name.resize(name.size() - std::wcslen(ending));
        if (name == L"TUTORIALMENU") return {L"NEUESPROFIL", L"HAUPTMENU"};
        if (GUIMenuManagerN::getInstance()->findMenu(name) != nullptr) return {name};
        return {L"INGAMEMENU"};
    };
    Orvo::EngineInitParams params(nullptr);
    applyFixedStartupOverrides(params);
    std::vector<std::pair<uint32_t, uint32_t>> modes;
    for (const auto& mode : params.getD3DParams().includeList) modes.emplace_back(mode.width, mode.height);
    modes.emplace_back(1280u, 800u);
    size_t arrows = 0, drawnArrows = 0;
    for (const auto& [width, height] : modes) {
        setGuiScreenSizeForTests(width, height);
        GUIWindowList tops;
        GUISystem::getInstance()->getTopLevelWindows(tops);
        for (GUIWindow* top : tops) top->calcScreenRect();
        for (const std::wstring& name : names) {
            for (const std::wstring& menu : menusOf(name)) {
                SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + " " +
                             platform::os::wideToUtf8(name) + " over " + platform::os::wideToUtf8(menu));
                open(menu.c_str());
                player->seen.clear();
                ASSERT_TRUE(tutorials().startTutorial(name, true, false, Vector2()));
                TutorialStrip* strip = TutorialManager::getInstance()->getActiveStrip();
                ASSERT_NE(strip, nullptr);
                for (int page = 0; page < 10 && TutorialManager::getInstance()->getActiveStrip() == strip &&
                                   strip->getCurrentPage() != nullptr;
                     ++page) {
                    run(40);
                    const TutorialPage& shown = *strip->getCurrentPage();
                    const std::string pageName = platform::os::wideToUtf8(shown.getName());
                    const FRect box = window(L"T_TutorialBaseFrame")->getScreenRect();
                    for (const TutPointPair& pair : shown.getPointPairs()) {
                        const TutPoint& goal = *pair.goal;
                        GUIWindow* target = goal.hasWindow ? window(goal.guiWindow.c_str()) : nullptr;
                        if (target == nullptr) continue;
                        const FRect r = target->getScreenRect();
                        Vector2 tip(r.x_min, r.y_min);
                        if (goal.hasRelativ)
                            tip =
                                Vector2(tip.x + goal.relativ.x * r.getWidth(), tip.y + goal.relativ.y * r.getHeight());
                        if (goal.hasOffset) tip = Vector2(tip.x + goal.offset.x, tip.y + goal.offset.y);
                        const std::string what = pageName + " -> " + platform::os::wideToUtf8(goal.guiWindow);
                        EXPECT_FALSE(tutArrowOverlap(r, box)) << what << ": the box covers what it explains";
                        EXPECT_FALSE(box.x_min < tip.x && tip.x < box.x_max && box.y_min < tip.y && tip.y < box.y_max)
                            << what << ": the arrow ends inside its own box";
                        ++arrows;
                    }
                    // The arrows as drawn lie over neither the box and its
                    // text nor any window the page explains.
                    for (const TutArrow& arrow : shown.getArrows()) {
                        EXPECT_FALSE(arrow.overlaps(box)) << pageName << ": an arrow over the box";
                        for (const TutPointPair& pair : shown.getPointPairs()) {
                            GUIWindow* target = pair.goal->hasWindow ? window(pair.goal->guiWindow.c_str()) : nullptr;
                            if (target == nullptr) continue;
                            EXPECT_FALSE(arrow.overlaps(target->getScreenRect()))
                                << pageName << ": an arrow over " << platform::os::wideToUtf8(pair.goal->guiWindow);
                        }
                        ++drawnArrows;
                    }
                    std::vector<GUIWindow*> buttons;
                    const std::function<void(GUIWindow&)> collect = [&](GUIWindow& w) {
                        if (!w.getOptions().visible || w.getAbsoluteAlpha() < 0.5) return;
                        if (dynamic_cast<GUIButton*>(&w) != nullptr) buttons.push_back(&w);
                        for (GUIWindow* child : w.children()) collect(*child);
                    };
                    for (GUIWindow* linked : GUIMenuManagerN::getInstance()->findMenu(menu)->getLinkedWindows())
                        collect(*linked);
                    for (GUIWindow* button : buttons) {
                        if (TUTARROW_COVERABLE_BUTTONS.count(button->getName())) continue;
                        EXPECT_FALSE(tutArrowOverlap(button->getScreenRect(), box))
                            << pageName << ": the box covers the button "
                            << platform::os::wideToUtf8(button->getName());
                    }
                    // Every goal with an arrow has it, no two arrows lie over
                    // each other, and none over a button of the menu below
                    // that it does not point at.
                    const std::vector<TutArrow> drawnNow = shown.getArrows();
                    size_t named = 0;
                    for (const TutPointPair& pair : shown.getPointPairs())
                        if (pair.start->drawPfeil && pair.goal->drawPfeil &&
                            (!pair.goal->hasWindow || window(pair.goal->guiWindow.c_str()) != nullptr))
                            ++named;
                    EXPECT_EQ(drawnNow.size(), named) << pageName << ": an arrow the page names is not drawn";
                    for (size_t i = 0; i < drawnNow.size(); ++i) {
                        for (size_t j = i + 1; j < drawnNow.size(); ++j)
                            EXPECT_FALSE(drawnNow[i].overlaps(drawnNow[j])) << pageName << ": two arrows cross";
                        for (GUIWindow* button : buttons) {
                            bool aimedAt = false;
                            for (const TutPointPair& pair : shown.getPointPairs()) {
                                GUIWindow* goal = pair.goal->hasWindow ? window(pair.goal->guiWindow.c_str()) : nullptr;
                                for (GUIWindow* up = goal; up != nullptr && !aimedAt; up = up->getParent())
                                    aimedAt = up == button;
                            }
                            EXPECT_TRUE(aimedAt || !drawnNow[i].overlaps(button->getScreenRect()))
                                << pageName << ": an arrow over the button "
                                << platform::os::wideToUtf8(button->getName());
                        }
                    }
                    tutorials().onGuiClick(*window(L"T_WEITER"));
                }
                tutorials().endTutorial();
                run(10);
            }
        }
    }
    setGuiScreenSizeForTests(0, 0);
    EXPECT_GT(arrows, 50u);
    EXPECT_GT(drawnArrows, 40u);
}

}  // namespace
