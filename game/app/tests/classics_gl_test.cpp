// The classic games on the real program with the shipped archive: each is
// chosen in the free-game menu by its category, game and variant buttons,
// started with the Play button, and its table deals every card of its deck
// (of as many suits as the variant plays with) onto its piles with a move to
// make.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_scroll_panel.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "game/app/tests/shipped_run_support.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/tutorial/extended_tutorial.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/rules/rule_vocabulary.h"
#include "platform/os/text.h"

namespace {

using Solitaire::Kartenmanager;
using Solitaire::SolitaireManager;

class ClassicsGlTest : public shippedrun::ShippedRunGlTest {
protected:
    // The lesson a category's first variant opens, played as a player plays
    // it: "Weiter" turns a page, a page that waits for the stock gets a click
    // on the stock's top card; the lesson ends past its last page.
    void finishLesson(const Solitaire::SolVariant& variant) {
        if (variant.showExtendedTutorial.empty()) return;
        const Solitaire::ExtendedTutorialManager* lessons = Solitaire::ExtendedTutorialManager::getInstance();
        auto onAPage = [lessons] { return lessons->getCurrent() != nullptr && lessons->getCurrent()->currentPage; };
        ASSERT_TRUE(onAPage()) << "the lesson started";
        for (int step = 0; step < 20 && onAPage(); ++step) {
            frames(30);
            if (seen(find(L"T_WEITER"))) {
                clickOn(L"T_WEITER");
                continue;
            }
            for (Solitaire::Kartenstapel* pile : table().getPiles()) {
                const std::vector<Solitaire::Karte*> cards = pile->getCards(true, true);
                if (pile->getUserName() != L"VORRAT" || cards.empty()) continue;
                Orvo::FRect card{};
                cards.back()->getScreenRect(card, &camera(), true);
                clickAt((card.x_min + card.x_max) * 0.5f, (card.y_min + card.y_max) * 0.5f);
                break;
            }
        }
        frames(30);
        EXPECT_FALSE(onAPage()) << "the lesson played to its end";
    }
    static Kartenmanager& table() { return *Kartenmanager::getInstance(); }
    static SolitaireManager& catalogue() { return SolitaireManager::getInstance(); }

    // A click on the button of the panel that stands for the entry, rolled
    // into sight with the mouse wheel first when the panel hides it.
    void clickEntry(const std::vector<Orvo::Ref<Orvo::GUIButton>>& buttons, const wchar_t* panelName,
                    const void* entry) {
        Orvo::GUIButton* button = nullptr;
        for (const auto& candidate : buttons)
            if (candidate->getUserData() == entry) button = candidate.get();
        ASSERT_NE(button, nullptr) << "a button for the entry in " << platform::os::wideToUtf8(panelName);
        Orvo::GUIWindow* panel = find(panelName);
        ASSERT_NE(panel, nullptr);
        const Orvo::FRect area = panel->getScreenRect();
        mouseAt((area.x_min + area.x_max) * 0.5f, (area.y_min + area.y_max) * 0.5f);
        Orvo::MouseState& mouse = Orvo::DirectInputInterface::getDirectInputState().mouseState;
        for (int notch = 0; notch < 30 && button->getScreenRect().y_max > area.y_max; ++notch) {
            program().onMouseAxis(mouse, Orvo::WHEEL_MINUS);
            program().onMouseAxis(mouse, Orvo::WHEEL_MOVED);
            frames(10);
        }
        // A row of buttons rolls sideways with its arrows.
        const std::wstring panelText(panelName);
        for (int step = 0; step < 30 && button->getScreenRect().x_min < area.x_min; ++step) {
            clickOn((panelText + L"_Links").c_str());
            frames(5);
        }
        for (int step = 0; step < 30 && button->getScreenRect().x_max > area.x_max; ++step) {
            clickOn((panelText + L"_Rechts").c_str());
            frames(5);
        }
        const Orvo::FRect rect = button->getScreenRect();
        ASSERT_LE(rect.y_max, area.y_max) << "the button is in sight";
        ASSERT_GE(rect.x_min, area.x_min) << "the button is in sight";
        ASSERT_LE(rect.x_max, area.x_max) << "the button is in sight";
        clickAt((rect.x_min + rect.x_max) * 0.5f, (rect.y_min + rect.y_max) * 0.5f);
        frames(10);
    }
};

TEST_F(ClassicsGlTest, EveryClassicIsChosenInTheFreeGameMenuAndDealsItsWholeDeck) {
    struct Classic {
        const wchar_t* category;
        const wchar_t* game;
        const wchar_t* variant;
    };
    const Classic classics[] = {
        {L"Klondike", L"Gargantua", L"Gargantua"},
        {L"Yukon", L"Yukon", L"Alaska"},
        {L"Spider", L"Spider", L"Spider2"},
        {L"Spider", L"Spider", L"Spider4"},
        {L"Spider", L"EinfacherSimon", L"EinfacherSimon"},
        {L"Golf", L"Golf", L"Golf"},
        {L"Reserve", L"Canfield", L"Canfield3"},
        {L"Reserve", L"VierzigRaeuber", L"VierzigRaeuber"},
        {L"Reserve", L"VierzigRaeuber", L"Strassen"},
        {L"Reserve", L"VierzigRaeuber", L"NummerZehn"},
        {L"Reserve", L"VierzigRaeuber", L"ReiheUndGlied"},
        {L"Reserve", L"VierzigRaeuber", L"VierzigUndAcht"},
        {L"Burg", L"Belagerung", L"Belagerung"},
        {L"Burg", L"Belagerung", L"Gassen"},
        {L"Burg", L"Festung", L"Festung"},
        {L"Burg", L"Bastion", L"Bastion"},
        {L"Burg", L"Baeckerdutzend", L"SpanischePatience"},
        {L"Burg", L"Baeckerdutzend", L"LuftschloesserSpanien"},
        {L"Burg", L"Baeckerdutzend", L"Baeckerdutzend"},
        {L"Burg", L"Faecher", L"Faecher"},
    };
    startAsNewPlayer();
    ASSERT_NO_FATAL_FAILURE(openFreeGames());
    for (const Classic& classic : classics) {
        SCOPED_TRACE(platform::os::wideToUtf8(classic.variant));
        Solitaire::SolCategorie* category = catalogue().findKategorie(classic.category);
        ASSERT_NE(category, nullptr);
        Solitaire::SolSolitaire* game = category->findGame(classic.game);
        ASSERT_NE(game, nullptr);
        Solitaire::SolVariant* variant = game->findVariant(classic.variant);
        ASSERT_NE(variant, nullptr);
        clickEntry(catalogue().getKategorieButtons(), L"FG_KategoriePanel", category);
        clickEntry(catalogue().getGameButtons(), L"FG_GamePanel", game);
        clickEntry(catalogue().getVariantButtons(), L"FG_VariantenPanel", variant);
        ASSERT_EQ(catalogue().getCurrentVariant(), variant) << "the variant's button chose it";

        clickOn(L"FG_StartButton");
        frames(40);
        finishLesson(*variant);
        readOverlays();
        ASSERT_EQ(activeMenu(), "INGAMEMENU");
        EXPECT_EQ(table().getStatus(), Solitaire::GAME_RUNNING);
        size_t onPiles = 0;
        for (Solitaire::Kartenstapel* pile : table().getPiles()) onPiles += pile->getCards(true, true).size();
        EXPECT_EQ(table().getCards().size(), table().deckSize);
        EXPECT_EQ(onPiles, table().deckSize) << "every card lies on a pile";
        if (std::wstring(classic.variant) == L"Baeckerdutzend") {
            // Baker's Dozen lays every king at the bottom of a column.
            for (Solitaire::Kartenstapel* pile : table().getPiles()) {
                const std::vector<Solitaire::Karte*> held = pile->getCards(true, true);
                for (size_t i = 1; i < held.size(); ++i)
                    EXPECT_NE(held[i]->getWert(), Solitaire::WERT_KOENIG) << platform::os::wideToUtf8(pile->getName());
            }
        }
        // The spiders of two and four suits deal two and four suits, every
        // rank of them as often as every other.
        const std::wstring variantName(classic.variant);
        if (variantName == L"Spider2" || variantName == L"Spider4") {
            std::set<int32_t> suits;
            std::map<std::pair<int32_t, int32_t>, size_t> faces;
            for (const Solitaire::Karte* card : table().getCards()) {
                suits.insert(card->getFarbe());
                ++faces[{card->getFarbe(), card->getWert()}];
            }
            EXPECT_EQ(suits.size(), variantName == L"Spider2" ? 2u : 4u);
            EXPECT_EQ(faces.size(), 13 * suits.size()) << "every rank of every suit";
            for (const auto& [face, count] : faces) EXPECT_EQ(count * faces.size(), table().getCards().size());
        }
        table().buildLegalMoves();
        EXPECT_FALSE(table().legalMoves.empty()) << "the dealt table offers a move";

        ASSERT_NO_FATAL_FAILURE(endGameFromPauseMenu());
        ASSERT_EQ(activeMenu(), "FREIESSPIELMENU");
    }
}

}  // namespace
