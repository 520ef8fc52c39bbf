// The tutorial boxes a new player meets, in the real program on the shipped
// archive at every display mode, reached through its input: the first
// start's main menu, the free games with their statistics, the first
// Klondike game and the trader over it, the lessons of Spider, FreeCell and
// Golf (Spider's stock page measured again after the deal it asks for), the
// campaign map and its first level. On every page the box lies beside what
// the page explains, the piles its text speaks of and the windows listed
// for it, and its arrows (read back as the pixels the arrows change in the
// drawn frame) lie over neither the box nor any of them: over no column of
// cards they point at, no label of a button. Every goal the page names has
// its arrow on the screen; no two arrows lie over each other, and none over
// a card or a button it does not point at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/gui/controls/gui_button.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/tutorial/tutorial_manager.h"
#include "engine/gui/tutorial/tutorial_page.h"
#include "engine/gui/tutorial/tutorial_strip.h"
#include "engine/runtime/d3d_interface.h"
#include "game/app/tests/shipped_run_support.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/table/rules/rule_vocabulary.h"
#include "platform/window/window.h"

namespace {

// What a page must keep clear of beyond the windows and piles its arrows
// point at: windows (labels beside the buttons it explains, what a page
// without arrows explains) and the piles of a type (the columns a page
// talks about).
struct TutCoverCase {
    const char* page;
    std::vector<const wchar_t*> windows;
    std::vector<const wchar_t*> pileTypes;
};

const std::vector<TutCoverCase> TUT_COVER_CASES = {
    {"HAUPTMENU_1", {L"HM_FreiesSpiel", L"HM_Kampagne", L"HM_Optionen", L"HM_Profile", L"HM_Hilfe"}, {}},
    {"HAUPTMENU_2", {L"HM_FreiesSpiel", L"HM_Kampagne", L"HM_Optionen", L"HM_Profile", L"HM_Hilfe"}, {}},
    {"FREIESSPIELMENU_1", {L"FG_SpieleTitel", L"FG_VariantenTitel", L"FG_VariantenPanel", L"FG_Preview"}, {}},
    {"FREIESSPIELMENU_2", {L"FG_StartButton", L"FG_SEED", L"FG_SeedTitel"}, {}},
    {"STATISTIKENGAMEMENU_FG_1", {L"STG_StatPanel", L"STG_GAMESTATISTIKEN"}, {}},
    {"INGAMEMENU_FG_1", {L"I_Points", L"I_Time"}, {}},
    {"INGAMEMENU_FG_2", {L"I_Undo_Step", L"I_TIPP", L"I_Menu", L"I_Help_TZ", L"I_Statistiken_TZ"}, {}},
    {"KLONDIKE_1", {}, {L"BASIS"}},
    {"KLONDIKE_2", {}, {L"TABLEAU"}},
    {"KLONDIKE_3", {}, {L"VORRAT", L"TABLEAU"}},
    {"KLONDIKE_4", {L"I_Undo_Step", L"I_TIPP", L"I_Menu", L"I_Help_TZ", L"I_Statistiken_TZ"}, {}},
    {"SHOPMENU_1",
     {L"S_WILDCARD", L"S_WILDCARD_LABEL", L"S_PRICE_WILDCARD", L"S_JOKER", L"S_JOKER_LABEL", L"S_PRICE_JOKER"},
     {}},
    {"EXT_SPIDER_1", {}, {L"TABLEAU"}},
    {"EXT_SPIDER_2", {}, {L"BASIS"}},
    {"EXT_SPIDER_3", {}, {L"VORRAT", L"TABLEAU"}},
    {"EXT_SPIDER_4", {}, {L"TABLEAU"}},
    {"EXT_FREECELL_1", {}, {L"TABLEAU"}},
    {"EXT_FREECELL_2", {}, {L"RESERVE"}},
    {"EXT_FREECELL_3", {}, {L"BASIS"}},
    {"EXT_GOLF_1", {}, {L"TABLEAU"}},
    {"EXT_GOLF_2", {}, {L"BASIS"}},
    {"EXT_GOLF_3", {}, {L"VORRAT", L"BASIS"}},
    {"EXT_GOLF_4", {}, {L"BASIS", L"TABLEAU"}},
    {"LEVELAUSWAHLMENU_1", {L"LA_KAP_0_LEVEL_0", L"LA_Erfolge", L"LA_Back"}, {}},
    {"KAMPAGNE_START_1", {L"LA_KAP_0_LEVEL_0", L"LA_Erfolge", L"LA_Back"}, {}},
    {"INGAMEMENU_STORY_2", {L"I_Shop"}, {}},
    {"GOLF_1", {}, {L"BASIS", L"TABLEAU"}},
    {"GOLF_2", {}, {L"VORRAT", L"BASIS", L"TABLEAU"}},
};

bool tutCoverOverlap(const Orvo::FRect& a, const Orvo::FRect& b) {
    return a.x_min < b.x_max - 1.0f && b.x_min + 1.0f < a.x_max && a.y_min < b.y_max - 1.0f && b.y_min + 1.0f < a.y_max;
}

std::string tutCoverRect(const Orvo::FRect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.0f, %.0f)-(%.0f, %.0f)", r.x_min, r.y_min, r.x_max, r.y_max);
    return text;
}

// The way an arrow sweeps with its back and forth motion: from its tip as
// far forward as it comes to its tail as far back as it goes.
Orvo::TutArrow tutCoverSwept(const Orvo::TutArrow& arrow, const Orvo::TutorialPageSettings& s) {
    if (!s.movePfeil) return arrow;
    const float reach = s.maxMoveAbs, ahead = reach * s.movePhase;
    Orvo::TutArrow swept = arrow;
    swept.tail = platform::math::Vector2(arrow.tail.x - arrow.direction.x * (reach - ahead),
                                         arrow.tail.y - arrow.direction.y * (reach - ahead));
    swept.length = arrow.length + reach;
    return swept;
}

// What an arrow points at: its window, or the pile its spot lies on.
std::string tutCoverGoalName(const Orvo::TutPoint& goal,
                             const std::vector<std::pair<std::string, Orvo::FRect>>& piles) {
    if (goal.hasWindow) return platform::os::wideToUtf8(goal.guiWindow);
    for (const auto& [name, rect] : piles)
        if (goal.hasOffset && rect.x_min <= goal.offset.x && goal.offset.x <= rect.x_max &&
            rect.y_min <= goal.offset.y && goal.offset.y <= rect.y_max)
            return name;
    return "a spot";
}

// The window is the named one, holds it or lies inside it.
bool tutCoverRelated(const std::wstring& goal, const std::string& other) {
    Orvo::GUIWindow* a = Orvo::GUISystem::getInstance()->findWindow(goal);
    Orvo::GUIWindow* b = Orvo::GUISystem::getInstance()->findWindow(platform::os::utf8ToWide(other));
    if (a == nullptr || b == nullptr) return false;
    for (Orvo::GUIWindow* up = a; up != nullptr; up = up->getParent())
        if (up == b) return true;
    for (Orvo::GUIWindow* up = b; up != nullptr; up = up->getParent())
        if (up == a) return true;
    return false;
}

// The display modes the game offers, and the 1280 x 800 of a common laptop.
struct TutCoverMode {
    int32_t width, height;
};
const TutCoverMode TUT_COVER_MODES[] = {{1024, 768}, {1280, 720}, {1280, 800}, {1680, 1050}, {1920, 1080}};

class TutorialCoverGlTest : public shippedrun::ShippedRunGlTest, public ::testing::WithParamInterface<TutCoverMode> {
protected:
    void TearDown() override {
        platform::window::setDesktopSizeOverride(std::nullopt);
        ShippedRunGlTest::TearDown();
    }
    static Orvo::GUIWindow* withUserData(Orvo::GUIWindow* window, const void* data) {
        if (window == nullptr || window->getUserData() == data) return window;
        for (Orvo::GUIWindow* child : window->children()) {
            if (Orvo::GUIWindow* found = withUserData(child, data)) return found;
        }
        return nullptr;
    }
    // The category's button on the free-game screen clicked.
    void openCategory(const wchar_t* name) {
        const Solitaire::SolCategorie* chosen = nullptr;
        for (const auto& categorie : Solitaire::SolitaireManager::getInstance().getCategories())
            if (categorie->getName() == name) chosen = categorie.get();
        Orvo::GUIWindow* button = withUserData(find(L"FG_KategoriePanel"), chosen);
        ASSERT_NE(button, nullptr) << platform::os::wideToUtf8(name);
        const Orvo::FRect rect = button->getScreenRect();
        clickAt((rect.x_min + rect.x_max) * 0.5f, (rect.y_min + rect.y_max) * 0.5f);
        frames(20);
    }

    // A pile on the screen: its place and all its cards.
    Orvo::FRect pileOnScreen(Solitaire::Kartenstapel& pile) {
        Orvo::FRect table;
        pile.getScreenRect(table, &camera());
        // Where the cards lie once dealt: a deal may still be on its way.
        for (Solitaire::Karte* card : pile.getCards(true, true)) {
            Orvo::FRect rect;
            card->getScreenRect(rect, &camera(), false);
            table.unite(rect);
        }
        const Vec2 low = window({table.x_min, table.y_min}), high = window({table.x_max, table.y_max});
        return Orvo::FRect(std::min(low.x, high.x), std::min(low.y, high.y), std::max(low.x, high.x),
                           std::max(low.y, high.y));
    }

    // The page shown now, measured: what it must keep clear of, the box,
    // and the pixels its arrows change.
    void measure(Orvo::TutorialPage& page) {
        const std::string name = platform::os::wideToUtf8(page.getName());
        measured.insert(name);
        ++timesMeasured[name];
        SCOPED_TRACE(name);
        std::map<std::string, Orvo::FRect> clear;
        // A bare label is its text; a label drawn as a button (the in-game
        // tabs) and any other window all of itself.
        const auto addWindow = [&clear](const std::wstring& windowName) {
            Orvo::GUIWindow* w = find(windowName.c_str());
            if (w == nullptr || !seen(w)) return;
            Orvo::FRect rect = w->getScreenRect();
            auto* label = dynamic_cast<Orvo::GUILabel*>(w);
            if (label != nullptr && !label->getDrawOptions().texNormal) {
                platform::gfx::Rect text;
                label->getTextRect(text);
                rect = Orvo::FRect(text);
            }
            clear[platform::os::wideToUtf8(windowName)] = rect;
        };
        const bool onTable = activeMenu() == "TUTORIALMENU" && table().getStatus() == Solitaire::GAME_RUNNING &&
                             find(L"I_Menu") != nullptr && seen(find(L"I_Menu"));
        std::vector<std::pair<std::string, Orvo::FRect>> piles;
        std::set<std::string> withCards;
        if (onTable) {
            for (Solitaire::Kartenstapel* pile : table().getPiles()) {
                piles.emplace_back(platform::os::wideToUtf8(pile->getName()), pileOnScreen(*pile));
                if (!pile->getCards(true, true).empty()) withCards.insert(piles.back().first);
            }
        }
        for (const Orvo::TutPointPair& pair : page.getPointPairs()) {
            const Orvo::TutPoint& goal = *pair.goal;
            if (goal.hasWindow) {
                addWindow(goal.guiWindow);
            } else if (goal.hasOffset) {
                // The pile the arrow aims at.
                for (const auto& [pileName, rect] : piles)
                    if (rect.x_min <= goal.offset.x && goal.offset.x <= rect.x_max && rect.y_min <= goal.offset.y &&
                        goal.offset.y <= rect.y_max)
                        clear[pileName] = rect;
            }
        }
        for (const TutCoverCase& entry : TUT_COVER_CASES) {
            if (name != entry.page) continue;
            for (const wchar_t* windowName : entry.windows) {
                addWindow(windowName);
                EXPECT_TRUE(clear.count(platform::os::wideToUtf8(windowName)))
                    << platform::os::wideToUtf8(windowName) << " is not on the screen";
            }
            for (const wchar_t* type : entry.pileTypes) {
                ASSERT_TRUE(onTable);
                for (Solitaire::Kartenstapel* pile : table().getPilesOfType(Solitaire::stringToStapelTyp(type)))
                    clear[platform::os::wideToUtf8(pile->getName())] = pileOnScreen(*pile);
            }
        }
        clear.erase("T_TutorialBaseFrame");

        const Orvo::FRect box = find(L"T_TutorialBaseFrame")->getScreenRect();
        for (const auto& [what, rect] : clear)
            EXPECT_FALSE(tutCoverOverlap(box, rect))
                << "the box " << tutCoverRect(box) << " covers " << what << " " << tutCoverRect(rect);

        // The arrows: the frame drawn with them and without them.
        const std::vector<uint32_t> withArrows = drawn();
        const std::wstring arrow = page.settings().pfeil;
        page.settings().pfeil.clear();
        const std::vector<uint32_t> without = drawn();
        page.settings().pfeil = arrow;
        const uint32_t width = backBufferWidth();
        ASSERT_EQ(withArrows.size(), without.size());
        const auto arrowPixelsIn = [&](Orvo::FRect r) {
            r = Orvo::FRect(std::max(r.x_min + 1.0f, 0.0f), std::max(r.y_min + 1.0f, 0.0f),
                            std::min(r.x_max - 1.0f, float(width)),
                            std::min(r.y_max - 1.0f, float(withArrows.size() / width)));
            return changedIn(withArrows, without, width, r);
        };
        const size_t everywhere =
            arrowPixelsIn(Orvo::FRect(0.0f, 0.0f, float(width), float(withArrows.size() / width)));
        arrowPixels += everywhere;
        EXPECT_EQ(arrowPixelsIn(box), 0u) << "arrows over the box " << tutCoverRect(box);
        for (const auto& [what, rect] : clear)
            EXPECT_EQ(arrowPixelsIn(rect), 0u) << "arrows over " << what << " " << tutCoverRect(rect);

        // Every goal the page names has its arrow, drawn, its tip at the
        // goal; no two arrows lie over each other, and none over a card or
        // a button it does not point at, wherever its motion takes it.
        const std::vector<Orvo::TutArrow> arrows = page.getArrows();
        std::vector<bool> taken(arrows.size(), false);
        std::vector<std::pair<const Orvo::TutPointPair*, Orvo::TutArrow>> named;
        for (const Orvo::TutPointPair& pair : page.getPointPairs()) {
            Orvo::FRect goal;
            if (!pair.start->drawPfeil || !pair.goal->drawPfeil || !page.getPointRect(*pair.goal, goal)) continue;
            const std::string what = tutCoverGoalName(*pair.goal, piles);
            size_t best = arrows.size();
            float bestGap = 4.0f + (page.settings().movePfeil ? page.settings().maxMoveAbs : 0.0f);
            for (size_t i = 0; i < arrows.size(); ++i) {
                const platform::math::Vector2 tip = arrows[i].tip();
                const float gx = std::max({goal.x_min - tip.x, tip.x - goal.x_max, 0.0f});
                const float gy = std::max({goal.y_min - tip.y, tip.y - goal.y_max, 0.0f});
                if (!taken[i] && std::max(gx, gy) <= bestGap) {
                    best = i;
                    bestGap = std::max(gx, gy);
                }
            }
            if (best == arrows.size()) {
                ADD_FAILURE() << "no arrow drawn onto " << what << " " << tutCoverRect(goal);
                continue;
            }
            taken[best] = true;
            const std::array<platform::math::Vector2, 4> quad = arrows[best].corners();
            Orvo::FRect around(quad[0].x, quad[0].y, quad[0].x, quad[0].y);
            for (const platform::math::Vector2& p : quad) around.unite(Orvo::FRect(p.x, p.y, p.x, p.y));
            EXPECT_GT(arrowPixelsIn(around), 20u) << "the arrow onto " << what << " is not on the screen";
            named.emplace_back(&pair, tutCoverSwept(arrows[best], page.settings()));
        }
        for (size_t i = 0; i < named.size(); ++i)
            for (size_t j = i + 1; j < named.size(); ++j)
                EXPECT_FALSE(named[i].second.overlaps(named[j].second))
                    << "the arrows onto " << tutCoverGoalName(*named[i].first->goal, piles) << " and "
                    << tutCoverGoalName(*named[j].first->goal, piles) << " cross";
        const std::vector<std::pair<std::string, Orvo::FRect>> buttons = buttonsOnScreen();
        for (const auto& [pair, arrow] : named) {
            const std::string goal = tutCoverGoalName(*pair->goal, piles);
            for (const auto& [what, rect] : buttons) {
                if (pair->goal->hasWindow && tutCoverRelated(pair->goal->guiWindow, what)) continue;
                EXPECT_FALSE(arrow.overlaps(rect))
                    << "the arrow onto " << goal << " lies over the button " << what << " " << tutCoverRect(rect);
            }
            for (const auto& [what, rect] : piles) {
                if (what == goal || !withCards.count(what) || seen(find(L"S_Frame"))) continue;
                EXPECT_FALSE(arrow.overlaps(rect))
                    << "the arrow onto " << goal << " lies over the cards of " << what << " " << tutCoverRect(rect);
            }
        }
    }

    // The buttons on the screen but the box's own.
    static std::vector<std::pair<std::string, Orvo::FRect>> buttonsOnScreen() {
        std::vector<std::pair<std::string, Orvo::FRect>> buttons;
        const std::function<void(Orvo::GUIWindow&)> collect = [&](Orvo::GUIWindow& w) {
            if (!w.getOptions().visible || w.getAbsoluteAlpha() <= 0.99f || w.getName() == L"T_TutorialBaseFrame")
                return;
            const Orvo::FRect r = w.getScreenRect();
            if (dynamic_cast<Orvo::GUIButton*>(&w) != nullptr && r.getWidth() > 0.0f && r.getHeight() > 0.0f)
                buttons.emplace_back(platform::os::wideToUtf8(w.getName()), r);
            for (Orvo::GUIWindow* child : w.children()) collect(*child);
        };
        Orvo::GUIWindowList tops;
        Orvo::GUISystem::getInstance()->getTopLevelWindows(tops);
        for (Orvo::GUIWindow* top : tops) collect(*top);
        return buttons;
    }

    // The pages that come up, each measured, read to their end as a
    // player reads them.
    // A lesson's page that asks for a click on the stock is followed by
    // the player doing it while its box is up: the box gives way to the
    // next page, which comes up over the new cards and is measured in turn.
    // A box still up over the deal is measured again.
    void readMeasuring() {
        readOverlays([this] {
            Orvo::TutorialStrip* strip = Orvo::TutorialManager::getInstance()->getActiveStrip();
            if (strip == nullptr || strip->getCurrentPage() == nullptr || !seen(find(L"T_WEITER"))) return;
            Orvo::TutorialPage& page = *strip->getCurrentPage();
            measure(page);
            if (!pageAsksForTheStock()) return;
            ASSERT_NO_FATAL_FAILURE(clickStock());
            frames(40);
            Orvo::TutorialStrip* after = Orvo::TutorialManager::getInstance()->getActiveStrip();
            if (after == strip && strip->getCurrentPage() == &page) {
                measure(page);
            } else if (after != nullptr && after->getCurrentPage() != nullptr && seen(find(L"T_WEITER"))) {
                // The next page is up already; the reading goes on from it.
                measure(*after->getCurrentPage());
            }
        });
    }
    static bool pageAsksForTheStock() {
        const Solitaire::ExtendedTutorial* lesson = Solitaire::ExtendedTutorialManager::getInstance()->getCurrent();
        const Solitaire::ExtendedTutorialPage* page = lesson != nullptr ? lesson->currentPage : nullptr;
        return page != nullptr && page->nextByCard.count(L"VORRAT") != 0;
    }
    void step(const wchar_t* name, int count = 40) {
        clickOn(name);
        frames(count);
        readMeasuring();
    }
    // The first start as far as the main menu, its pages measured.
    void newPlayer() {
        platform::window::setDesktopSizeOverride(platform::window::Size{GetParam().width, GetParam().height});
        start();
        // The desktop's own mode, as a player picks it in the options.
        Orvo::D3DInterface& device = Orvo::D3DInterface::getInstance();
        for (const Orvo::DisplayMode& mode : device.getDisplayModes()) {
            if (backBufferWidth() == uint32_t(GetParam().width)) break;
            if (mode.width != uint32_t(GetParam().width) || mode.height != uint32_t(GetParam().height)) continue;
            const bool confirm = false;
            ASSERT_TRUE(device.changeDisplayMode(&mode, 0, 1, &confirm));
            frames(5);
        }
        ASSERT_EQ(backBufferWidth(), uint32_t(GetParam().width)) << "the mode is applied";
        clickOn(L"S_StartScreen");
        frames(40);
        typeText({platform::input::DIK_L, platform::input::DIK_E, platform::input::DIK_N, platform::input::DIK_A});
        readMeasuring();
        step(L"NP_OKButton");
        ASSERT_EQ(activeMenu(), "HAUPTMENU");
    }
    // A game started from the free-game screen, its pages measured.
    void playFromFreeGames() {
        step(L"FG_StartButton", 60);
        ASSERT_EQ(activeMenu(), "INGAMEMENU");
        frames(100);
        readMeasuring();
    }
    // A click on the stock's top card.
    void clickStock() {
        for (Solitaire::Kartenstapel* pile : table().getPiles()) {
            if (pile->getUserName() != L"VORRAT") continue;
            const std::vector<Solitaire::Karte*> cards = pile->getCards(true, true);
            ASSERT_FALSE(cards.empty());
            const Orvo::FRect card = cardRect(*cards.back(), camera());
            const Vec2 at = window({(card.x_min + card.x_max) * 0.5f, (card.y_min + card.y_max) * 0.5f});
            clickAt(at.x, at.y);
            return;
        }
        FAIL() << "no stock";
    }
    void leaveGame() {
        clickOn(L"I_Menu");
        frames(30);
        ASSERT_EQ(activeMenu(), "PAUSEMENU");
        step(L"P_ENDE");
    }
    // Every page of the table was met, and the arrows were seen at all.
    void expectMeasured(std::initializer_list<const char*> pages) {
        for (const char* page : pages) EXPECT_TRUE(measured.count(page)) << page << " was not shown";
        EXPECT_GT(arrowPixels, 1000u) << "no arrows drawn";
    }

    std::set<std::string> measured;
    std::map<std::string, int> timesMeasured;
    size_t arrowPixels = 0;
};

// The main menu, the free games, their statistics, Klondike with the
// in-game menu's pages, and the trader.
TEST_P(TutorialCoverGlTest, MenusKlondikeAndTheTrader) {
    ASSERT_NO_FATAL_FAILURE(newPlayer());
    step(L"HM_FreiesSpiel");
    ASSERT_EQ(activeMenu(), "FREIESSPIELMENU");
    step(L"FG_Statistik");
    ASSERT_EQ(activeMenu(), "STATISTIKENGAMEMENU");
    step(L"STG_Back");
    ASSERT_NO_FATAL_FAILURE(playFromFreeGames());
    step(L"I_Shop", 30);
    expectMeasured({"HAUPTMENU_1", "HAUPTMENU_2", "FREIESSPIELMENU_1", "FREIESSPIELMENU_2", "STATISTIKENGAMEMENU_FG_1",
                    "INGAMEMENU_FG_1", "INGAMEMENU_FG_2", "KLONDIKE_1", "KLONDIKE_2", "KLONDIKE_3", "KLONDIKE_4",
                    "SHOPMENU_1"});
}

// The lessons of Spider, FreeCell and Golf from their categories; the
// stock clicked where a page asks for it, with its box up.
TEST_P(TutorialCoverGlTest, TheLessonsOfSpiderFreeCellAndGolf) {
    ASSERT_NO_FATAL_FAILURE(newPlayer());
    step(L"HM_FreiesSpiel");
    for (const wchar_t* name : {L"Spider", L"FreeCell", L"Golf"}) {
        SCOPED_TRACE(platform::os::wideToUtf8(name));
        ASSERT_NO_FATAL_FAILURE(openCategory(name));
        ASSERT_NO_FATAL_FAILURE(playFromFreeGames());
        ASSERT_NO_FATAL_FAILURE(leaveGame());
        ASSERT_EQ(activeMenu(), "FREIESSPIELMENU");
    }
    expectMeasured({"EXT_SPIDER_1", "EXT_SPIDER_2", "EXT_SPIDER_3", "EXT_SPIDER_4", "EXT_FREECELL_1", "EXT_FREECELL_2",
                    "EXT_FREECELL_3", "EXT_GOLF_1", "EXT_GOLF_2", "EXT_GOLF_3", "EXT_GOLF_4"});
    // The stock pages give way once the player deals as they ask; the
    // pages after them (EXT_SPIDER_4, EXT_GOLF_4) are measured with the
    // deal's new cards on the table.
}

// The campaign map with the story's first box, and the first level (Golf).
TEST_P(TutorialCoverGlTest, TheCampaignMapAndItsFirstLevel) {
    ASSERT_NO_FATAL_FAILURE(newPlayer());
    step(L"HM_Kampagne");
    ASSERT_EQ(activeMenu(), "LEVELAUSWAHLMENU");
    Solitaire::Profil& player = *Solitaire::ProfilManager::getInstance().getActiveProfil();
    if (!player.isUnlocked(L"BUILDING_00")) {
        player.addUnlock(L"BUILDING_00", false);
        program().refreshCampaignProgress();
        frames(40);
    }
    readMeasuring();
    step(L"LA_KAP_0_LEVEL_0");
    ASSERT_EQ(activeMenu(), "INGAMEMENU");
    frames(100);
    readMeasuring();
    expectMeasured(
        {"LEVELAUSWAHLMENU_1", "KAMPAGNE_START_1", "INGAMEMENU_STORY_1", "INGAMEMENU_STORY_2", "GOLF_1", "GOLF_2"});
}

INSTANTIATE_TEST_SUITE_P(DisplayModes, TutorialCoverGlTest, ::testing::ValuesIn(TUT_COVER_MODES),
                         [](const ::testing::TestParamInfo<TutCoverMode>& mode) {
                             return std::to_string(mode.param.width) + "x" + std::to_string(mode.param.height);
                         });

}  // namespace
