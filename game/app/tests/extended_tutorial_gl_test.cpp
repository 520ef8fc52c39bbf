// The extended tutorials as a player meets them on the shipped archive: a
// new player opens a category in the free-game menu and starts its first
// game; the lesson of that variant shows its pages in the tutorial box, each
// with arrows onto the piles it talks about, moves on with "T_WEITER" and
// waits on the page that asks for a click on the stock until the stock is
// clicked. Every category of the free games holds a lesson.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/gui/controls/gui_button.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/tests/shipped_run_support.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/profil.h"
#include "game/progress/profil_manager.h"
#include "game/progress/tutorial/extended_tutorial.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "platform/os/text.h"

namespace {

using Solitaire::Kartenmanager;
using Vec2 = platform::math::Vector2;

// The arrow's fill colour (tools/tutorialart): a strong yellow.
bool extTutGold(uint32_t argb) {
    const uint32_t r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
    return r > 200 && g > 150 && g < 230 && b < 110;
}

class ExtendedTutorialGlTest : public shippedrun::ShippedRunGlTest {
protected:
    static Kartenmanager& table() { return *Kartenmanager::getInstance(); }

    // The category's button in the free-game menu's category panel.
    static Orvo::GUIWindow* categoryButton(const Solitaire::SolCategorie* categorie) {
        return withUserData(find(L"FG_KategoriePanel"), categorie);
    }
    static Orvo::GUIWindow* withUserData(Orvo::GUIWindow* window, const void* data) {
        if (window == nullptr || window->getUserData() == data) return window;
        for (Orvo::GUIWindow* child : window->children()) {
            if (Orvo::GUIWindow* found = withUserData(child, data)) return found;
        }
        return nullptr;
    }
    static Solitaire::SolCategorie* category(const std::wstring& name) {
        for (const auto& categorie : Solitaire::SolitaireManager::getInstance().getCategories()) {
            if (categorie->getName() == name) return categorie.get();
        }
        return nullptr;
    }
    static std::wstring text(const std::wstring& id) {
        return Orvo::OrvoEngine::getInstance()->getLanguageManager()->getTextString(id);
    }

    // The piles of the table with this user name.
    static std::vector<Solitaire::Kartenstapel*> pilesNamed(const std::wstring& userName) {
        std::vector<Solitaire::Kartenstapel*> found;
        for (Solitaire::Kartenstapel* pile : table().getPiles()) {
            if (pile->getUserName() == userName) found.push_back(pile);
        }
        return found;
    }
    // The pile with all its cards on the screen.
    Orvo::FRect onScreen(Solitaire::Kartenstapel& pile) {
        Orvo::FRect table;
        pile.getBounds(table, true);
        const auto toScreen = [this](Vec2 at) {
            return access().renderer().targetToWindow(access().camera().viewToTable(at, false));
        };
        const Vec2 low = toScreen({table.x_min, table.y_min}), high = toScreen({table.x_max, table.y_max});
        return Orvo::FRect(std::min(low.x, high.x), std::min(low.y, high.y), std::max(low.x, high.x),
                           std::max(low.y, high.y));
    }
    // Arrow pixels in a band of 30 pixels around the rectangle.
    int goldAround(const std::vector<uint32_t>& back, const Orvo::FRect& r) {
        const int width = static_cast<int>(backBufferWidth());
        const int height = width > 0 ? static_cast<int>(back.size()) / width : 0;
        int found = 0;
        for (int y = std::max(0, int(r.y_min) - 30); y < std::min(height, int(r.y_max) + 30); ++y) {
            for (int x = std::max(0, int(r.x_min) - 30); x < std::min(width, int(r.x_max) + 30); ++x) {
                const bool inside = x >= int(r.x_min) && x < int(r.x_max) && y >= int(r.y_min) && y < int(r.y_max);
                if (!inside && extTutGold(back[static_cast<size_t>(y) * width + x])) ++found;
            }
        }
        return found;
    }

    // The page of the lesson shown in the tutorial box: its text read back
    // from the box's label, and an arrow drawn at every pile it names.
    void expectPageShown(const wchar_t* page, const std::wstring& piles) {
        SCOPED_TRACE(platform::os::wideToUtf8(page));
        for (int wait = 0; wait < 40 && activeMenu() != "TUTORIALMENU"; ++wait) frame();
        frames(30);
        ASSERT_EQ(activeMenu(), "TUTORIALMENU");
        EXPECT_TRUE(seen(find(L"T_HELP_TEXT")));
        EXPECT_EQ(labelText(L"T_HELP_TEXT"), text(page));
        const std::vector<uint32_t> back = drawn();
        const std::vector<Solitaire::Kartenstapel*> targets = pilesNamed(piles);
        ASSERT_FALSE(targets.empty()) << platform::os::wideToUtf8(piles);
        // An arrow stops at the edge of the pile's cards.
        for (Solitaire::Kartenstapel* pile : targets) {
            EXPECT_GT(goldAround(back, onScreen(*pile)), 10)
                << "no arrow at the pile " << platform::os::wideToUtf8(pile->getName());
        }
    }
    void nextPage() {
        clickOn(L"T_WEITER");
        frames(5);
    }
};

// Every free category holds a game whose first variant starts a lesson; a
// lesson names a tutorial of the shipped file.
TEST_F(ExtendedTutorialGlTest, EveryFreeCategoryStartsALesson) {
    start();
    size_t categories = 0;
    for (const auto& categorie : Solitaire::SolitaireManager::getInstance().getCategories()) {
        if (!categorie->showInAuswahl) continue;
        ++categories;
        bool withLesson = false;
        for (const auto& game : categorie->games) {
            for (const auto& variant : game->variants) {
                if (variant->showExtendedTutorial.empty()) continue;
                withLesson = true;
                SCOPED_TRACE(platform::os::wideToUtf8(variant->showExtendedTutorial));
                const Solitaire::ExtendedTutorial* lesson = nullptr;
                for (const auto& candidate : Solitaire::ExtendedTutorialManager::getInstance()->getTutorials()) {
                    if (candidate->getName() == variant->showExtendedTutorial) lesson = candidate.get();
                }
                ASSERT_NE(lesson, nullptr);
                EXPECT_NE(lesson->findPage(lesson->startPage), nullptr);
                for (const auto& [name, page] : lesson->pages) {
                    ASSERT_EQ(page->entries.size(), 1u) << platform::os::wideToUtf8(name);
                    EXPECT_NE(page->ownStrip.get(), nullptr) << platform::os::wideToUtf8(name);
                    const std::wstring& id = page->entries[0].textId;
                    EXPECT_FALSE(text(id).empty());
                    EXPECT_NE(text(id), id) << "no text for " << platform::os::wideToUtf8(id);
                }
            }
        }
        EXPECT_TRUE(withLesson) << platform::os::wideToUtf8(categorie->getName());
    }
    EXPECT_GE(categories, 6u);
}

// Golf opened from its category: the four pages one after the other, the
// third waiting for the stock, and the lesson done for the profile.
TEST_F(ExtendedTutorialGlTest, TheGolfLessonFromItsCategoryToItsLastPage) {
    startAsNewPlayer();
    ASSERT_NO_FATAL_FAILURE(openFreeGames());
    Orvo::GUIWindow* golf = categoryButton(category(L"Golf"));
    ASSERT_NE(golf, nullptr);
    const Orvo::FRect rect = golf->getScreenRect();
    clickAt((rect.x_min + rect.x_max) * 0.5f, (rect.y_min + rect.y_max) * 0.5f);
    frames(20);
    Solitaire::SolVariant* variant = Solitaire::SolitaireManager::getInstance().getCurrentVariant();
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant->getName(), L"GolfRund");
    clickOn(L"FG_StartButton");
    frames(10);

    expectPageShown(L"EXT_GOLF_1", L"TABLEAU");
    nextPage();
    expectPageShown(L"EXT_GOLF_2", L"BASIS");
    nextPage();
    expectPageShown(L"EXT_GOLF_3", L"VORRAT");
    // The box closes; the lesson waits for the stock.
    nextPage();
    frames(40);
    ASSERT_EQ(activeMenu(), "INGAMEMENU");
    EXPECT_EQ(labelText(L"T_HELP_TEXT"), text(L"EXT_GOLF_3"));
    const std::vector<Solitaire::Kartenstapel*> stock = pilesNamed(L"VORRAT");
    ASSERT_EQ(stock.size(), 1u);
    const std::vector<Solitaire::Karte*> cards = stock[0]->getCards(true, true);
    ASSERT_FALSE(cards.empty());
    Orvo::FRect card{};
    cards.back()->getScreenRect(card, &access().camera(), true);
    clickAt((card.x_min + card.x_max) * 0.5f, (card.y_min + card.y_max) * 0.5f);
    expectPageShown(L"EXT_GOLF_4", L"BASIS");
    nextPage();
    frames(40);
    EXPECT_EQ(activeMenu(), "INGAMEMENU");
    EXPECT_FALSE(Solitaire::ProfilManager::getInstance().getActiveProfil()->needsTutorial(L"EXT_GOLF"));
}

}  // namespace
