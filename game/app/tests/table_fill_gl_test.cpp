// The dealt table fills the screen at every display mode the options offer:
// the real program on the shipped archive switches to each mode, deals
// Klondike, FreeCell and Spider from the free-game screen and draws the
// frame; the cards are told from the felt by drawing the frame once more
// without the table window's piles and cards. Their pixels span a large
// share of the screen's width, and none lies under the top bar or the
// button bar (both hidden for the measure, so a card under them would
// show). The bars reach the screen's edges: on a wide screen the menus'
// border beside their 4:3 centre covered the buttons at their ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/xml_node.h"
#include "engine/gui/gui_window.h"
#include "engine/runtime/d3d_interface.h"
#include "game/app/tests/shipped_run_support.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/rules/rule_vocabulary.h"
#include "platform/os/text.h"
#include "platform/window/window.h"

namespace {

struct TableFillMode {
    uint32_t width, height;
};

// The card pixels of a frame: where it differs from the frame without the
// cards; the leftmost and rightmost column and the topmost and lowest row
// that hold one.
struct TableFillExtent {
    int32_t left = -1, right = -1, top = -1, bottom = -1;
};

class TableFillGlTest : public shippedrun::ShippedRunGlTest {
protected:
    void TearDown() override {
        platform::window::setDesktopSizeOverride(std::nullopt);
        ShippedRunGlTest::TearDown();
    }

    // A click on the free-game screen's button of the catalogue entry.
    void clickEntry(const std::vector<Orvo::Ref<Orvo::GUIButton>>& buttons, const std::wstring& name) {
        for (const Orvo::Ref<Orvo::GUIButton>& button : buttons) {
            const auto* entry = static_cast<const Solitaire::CatalogueEntry*>(button->getUserData());
            if (entry == nullptr || entry->getName() != name || !seen(button.get())) continue;
            const Orvo::FRect r = button->getScreenRect();
            clickAt((r.x_min + r.x_max) * 0.5f, (r.y_min + r.y_max) * 0.5f);
            frames(20);
            return;
        }
        ADD_FAILURE() << "no button shown for " << platform::os::wideToUtf8(name);
    }

    // The game of the category dealt from the free-game screen with the
    // game number 7; the tutorial that opens it read.
    void deal(const std::wstring& kategorie, const std::wstring& game) {
        if (activeMenu() == "HAUPTMENU") {
            ASSERT_NO_FATAL_FAILURE(openFreeGames());
        }
        ASSERT_EQ(activeMenu(), "FREIESSPIELMENU");
        Solitaire::SolitaireManager& catalogue = Solitaire::SolitaireManager::getInstance();
        clickEntry(catalogue.getKategorieButtons(), kategorie);
        clickEntry(catalogue.getGameButtons(), game);
        ASSERT_NE(catalogue.getHighlightedGame(), nullptr);
        ASSERT_EQ(catalogue.getHighlightedGame()->getName(), game);
        chooseGameNumber({platform::input::DIK_7});
        clickThrough(L"FG_StartButton", 100);
        ASSERT_EQ(activeMenu(), "INGAMEMENU");
        frames(60);
    }

    // Back to the free-game screen from a game, through the pause menu.
    void leaveGame() {
        typeKey(platform::input::DIK_ESCAPE);
        frames(30);
        ASSERT_EQ(activeMenu(), "PAUSEMENU");
        clickThrough(L"P_ENDE");
        ASSERT_EQ(activeMenu(), "FREIESSPIELMENU");
    }

    // The window is seen in the frame: hidden, it changes a tenth of its
    // rectangle at least (a border drawn over it changes nothing).
    bool drawsItself(const wchar_t* name, uint32_t width) {
        Orvo::GUIWindow* window = find(name);
        if (window == nullptr || !seen(window)) return false;
        const std::vector<uint32_t> with = drawn();
        window->getOptions().visible = false;
        const std::vector<uint32_t> without = drawn();
        window->getOptions().visible = true;
        if (with.size() != without.size() || width == 0) return false;
        const auto height = static_cast<int32_t>(with.size() / width);
        const Orvo::FRect r = window->getScreenRect();
        size_t differing = 0, all = 0;
        for (int32_t y = std::max(int32_t(r.y_min), 0); y < std::min(int32_t(r.y_max), height); ++y) {
            for (int32_t x = std::max(int32_t(r.x_min), 0); x < std::min(int32_t(r.x_max), int32_t(width)); ++x) {
                const size_t i = size_t(y) * width + size_t(x);
                differing += with[i] != without[i] ? 1u : 0u;
                ++all;
            }
        }
        return all != 0 && differing * 10 > all;
    }

    TableFillExtent cardPixels(uint32_t width) {
        Orvo::GUIWindow* cards = find(L"I_DRAW");
        std::vector<Orvo::GUIWindow*> hidden;
        for (const wchar_t* name : {L"I_TopBar", L"I_ButtonBar", L"I_RenderWindowOverlay", L"I_InfoBar"})
            if (Orvo::GUIWindow* w = find(name); w != nullptr && w->getOptions().visible) hidden.push_back(w);
        for (Orvo::GUIWindow* w : hidden) w->getOptions().visible = false;
        const std::vector<uint32_t> with = drawn();
        cards->getOptions().visible = false;
        const std::vector<uint32_t> without = drawn();
        cards->getOptions().visible = true;
        for (Orvo::GUIWindow* w : hidden) w->getOptions().visible = true;
        TableFillExtent e;
        if (with.size() != without.size() || width == 0) return e;
        const auto height = static_cast<int32_t>(with.size() / width);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < int32_t(width); ++x) {
                const size_t i = size_t(y) * width + size_t(x);
                if (with[i] == without[i]) continue;
                e.left = e.left < 0 ? x : std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = e.top < 0 ? y : std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
            }
        }
        return e;
    }

    // Every mode the program offers on a desktop of that size: the table of
    // each variant fills the screen.
    void dealAtEveryMode(const TableFillMode& desktop) {
        platform::window::setDesktopSizeOverride(
            platform::window::Size{int32_t(desktop.width), int32_t(desktop.height)});
        startAsNewPlayer();
        if (HasFatalFailure()) return;
        Orvo::D3DInterface& device = Orvo::D3DInterface::getInstance();
        const std::vector<Orvo::DisplayMode> modes = device.getDisplayModes();
        ASSERT_FALSE(modes.empty());
        EXPECT_TRUE(std::any_of(modes.begin(), modes.end(), [&desktop](const Orvo::DisplayMode& m) {
            return m.width == desktop.width && m.height == desktop.height;
        })) << "the desktop's own mode is offered";
        for (const Orvo::DisplayMode& mode : modes) {
            SCOPED_TRACE(std::to_string(mode.width) + "x" + std::to_string(mode.height));
            const bool confirm = false;
            ASSERT_TRUE(device.changeDisplayMode(&mode, 0, 1, &confirm));
            frames(5);
            const uint32_t width = backBufferWidth();
            ASSERT_EQ(width, mode.width) << "the mode is applied";
            for (const auto& [kategorie, game] : {std::pair<const wchar_t*, const wchar_t*>{L"Klondike", L"Klondike"},
                                                  {L"FreeCell", L"FreeCell"},
                                                  {L"Spider", L"Spider"}}) {
                SCOPED_TRACE(platform::os::wideToUtf8(game));
                deal(kategorie, game);
                if (HasFatalFailure()) return;
                const TableFillExtent cards = cardPixels(width);
                ASSERT_GE(cards.left, 0) << "no card drawn";
                const double share = double(cards.right - cards.left + 1) / double(width);
                // At 4:3 the width or the height bounds the table (a tall
                // FreeCell); on wider screens the height does. Before the
                // cards were sized to the table they spanned two fifths of
                // a 4:3 screen and less of a wider one.
                const bool wide = double(mode.width) / double(mode.height) > 1.45;
                EXPECT_GT(share, wide ? 0.45 : 0.6) << "cards from " << cards.left << " to " << cards.right;
                EXPECT_GE(cards.top, int32_t(find(L"I_TopBar")->getScreenRect().y_max) - 1)
                    << "a card under the top bar";
                EXPECT_LE(cards.bottom, int32_t(find(L"I_ButtonBar")->getScreenRect().y_min) + 1)
                    << "a card under the button bar";
                // The bars reach the screen's edges, with the buttons at
                // their ends.
                for (const wchar_t* end : {L"I_Menu", L"I_Shop", L"I_Undo_Start"})
                    EXPECT_TRUE(drawsItself(end, width)) << platform::os::wideToUtf8(end) << " is not seen";
                leaveGame();
                if (HasFatalFailure()) return;
            }
        }
    }
};

// The saved game changed as a long game of Klondike leaves it: the last
// column holds its six face-down cards and on them a run from king to ace,
// black and red in turn; the card dealt face up on it and every card of the
// run leave the arrangements they lay in (the dealt card goes onto the
// stock).
void lengthenLastColumn(Orvo::XMLNode& saved, const Solitaire::Kartenmanager& table) {
    const Solitaire::Kartenstapel* last = table.findPile(L"T7");
    const Solitaire::Kartenstapel* stock = table.findPile(L"STOCK");
    ASSERT_NE(last, nullptr);
    ASSERT_NE(stock, nullptr);
    const std::vector<Solitaire::Karte*> down = last->getCards(true, false);
    ASSERT_EQ(down.size(), 6u);
    std::vector<uint32_t> run;
    for (int32_t rank = Solitaire::WERT_KOENIG; rank >= Solitaire::WERT_ASS; --rank) {
        const bool black = (Solitaire::WERT_KOENIG - rank) % 2 == 0;
        const int32_t suits[2] = {black ? Solitaire::FARBE_PIK : Solitaire::FARBE_HERZ,
                                  black ? Solitaire::FARBE_KREUZ : Solitaire::FARBE_KARO};
        for (const int32_t suit : suits) {
            const auto card = std::find_if(table.getCards().begin(), table.getCards().end(), [&](Solitaire::Karte* c) {
                return c->getFarbe() == suit && c->getWert() == rank &&
                       std::find(down.begin(), down.end(), c) == down.end();
            });
            if (card == table.getCards().end()) continue;
            run.push_back((*card)->getId());
            break;
        }
    }
    ASSERT_EQ(run.size(), 13u);
    const auto inRun = [&run](uint32_t id) { return std::find(run.begin(), run.end(), id) != run.end(); };
    // The card dealt face up on the column, unless the run takes it.
    std::vector<uint32_t> toStock;
    for (const Solitaire::Karte* card : last->getCards(false, true))
        if (!inRun(card->getId())) toStock.push_back(card->getId());
    const auto leaves = [&](uint32_t id) {
        return inRun(id) || std::find(toStock.begin(), toStock.end(), id) != toStock.end();
    };
    for (Orvo::XMLNode& card : saved.childrenNamed(L"KARTE")) {
        const uint32_t id = card.findAttribute(L"ID")->getUInt();
        if (inRun(id)) card.findAttribute(L"VISIBLE")->setBool(true);
        if (std::find(toStock.begin(), toStock.end(), id) != toStock.end())
            card.findAttribute(L"VISIBLE")->setBool(false);
    }
    for (Orvo::XMLNode& pile : saved.childrenNamed(L"STAPEL")) {
        const uint32_t pileId = pile.findAttribute(L"ID")->getUInt();
        for (Orvo::XMLNode& arrangement : pile.childrenNamed(L"ANNORDNUNG")) {
            std::vector<uint32_t> kept;
            for (const auto& value : arrangement.values)
                if (!leaves(value->getUInt())) kept.push_back(value->getUInt());
            if (pileId == last->getId()) kept.insert(kept.end(), run.begin(), run.end());
            if (pileId == stock->getId()) kept.insert(kept.begin(), toStock.begin(), toStock.end());
            arrangement.values.clear();
            for (const uint32_t id : kept) arrangement.addValue(std::to_wstring(id));
        }
    }
}

// A long column is closed up above the button bar: the real program on the
// issue's 1280 x 800 screen deals Klondike, saves it with "Speichern", and
// "Laden" brings back the saved game with a last column of nineteen cards
// (as the saved game of a long game holds it). Drawn without the bars, no
// card pixel lies below the bar's top edge, and the column's last card
// ends where the column's pixels end.
TEST_F(TableFillGlTest, ALongKlondikeColumnLoadedThroughLadenEndsAboveTheButtonBar) {
    platform::window::setDesktopSizeOverride(platform::window::Size{1280, 800});
    startAsNewPlayer();
    ASSERT_FALSE(HasFatalFailure());
    deal(L"Klondike", L"Klondike");
    ASSERT_FALSE(HasFatalFailure());
    clickOn(L"I_Save");
    frames(40);
    ASSERT_EQ(activeMenu(), "GAME_SAVED_MENU");
    clickOn(L"GS_OK");
    frames(30);
    Solitaire::SolVariant* variant = Solitaire::SolitaireManager::getInstance().getCurrentVariant();
    ASSERT_NE(variant, nullptr);
    ASSERT_FALSE(variant->savedGame.isEmpty());
    ASSERT_NO_FATAL_FAILURE(lengthenLastColumn(variant->savedGame, *Solitaire::Kartenmanager::getInstance()));

    clickOn(L"I_Load");
    frames(60);
    ASSERT_EQ(activeMenu(), "GAME_LOADED_MENU") << "the saved game fits the table";
    clickOn(L"GLD_OK");
    frames(60);
    const Solitaire::Kartenstapel* last = Solitaire::Kartenmanager::getInstance()->findPile(L"T7");
    const std::vector<Solitaire::Karte*> column = last->getCards(true, true);
    ASSERT_EQ(column.size(), 19u);

    const uint32_t width = backBufferWidth();
    const TableFillExtent cards = cardPixels(width);
    const float barTop = find(L"I_ButtonBar")->getScreenRect().y_min;
    EXPECT_LE(cards.bottom, int32_t(barTop)) << "a card under the button bar";
    Orvo::FRect lastCard;
    column.back()->getScreenRect(lastCard, &camera(), true);
    const float lastBottom = access().renderer().targetToWindow({lastCard.x_min, lastCard.y_max}).y;
    EXPECT_NEAR(lastBottom, float(cards.bottom), 8.0f) << "the last card is the lowest one drawn";
}

// The 1280 x 800 screen: its own mode and the smaller ones.
TEST_F(TableFillGlTest, TheDealtTableFillsTheScreenAtEveryModeOfA1280x800Desktop) { dealAtEveryMode({1280, 800}); }

// A desktop larger than every mode, so that each is offered as a window.
TEST_F(TableFillGlTest, TheDealtTableFillsTheScreenAtEveryModeOfALargeDesktop) { dealAtEveryMode({2560, 1600}); }

}  // namespace
