// The longest column every shipped variant can hold in play ends above the
// in-game button bar at every display mode the options offer. The real
// program on the shipped archive deals each variant (every rules file the
// catalogue names, once) at each mode; each column of the dealt table is
// then filled to the longest it can become and laid out by the pile's own
// layout, which closes the column up once it holds more cards than its
// MAX_ANZ_FILL_KARTEN; the lower edge of its last card on the screen must
// lie above the top edge of "I_ButtonBar" as the shipped ingame.gui places
// it.
//
// The longest column follows from the variant's deal and rules: the cards
// dealt onto it face down and face up, the cards a dealing stock lays onto
// it, and the run it takes on its top card, one rank apart from card to
// card: twelve more ranks on a dealt card, a whole suit on an empty column.
// (A run up or down by one in the same suit of one deck holds every rank
// once at most, so it is no longer.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/gui/gui_window.h"
#include "engine/runtime/d3d_interface.h"
#include "game/app/tests/shipped_run_support.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/anordnung.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/rules/rule_vocabulary.h"
#include "platform/os/text.h"
#include "platform/window/window.h"

namespace {

using Solitaire::Karte;
using Solitaire::Kartenmanager;
using Solitaire::Kartenstapel;

struct ColumnFitMode {
    uint32_t width, height;
};

// Ranks a run adds on its top card: a run spans the thirteen ranks of a
// suit once.
constexpr uint32_t COLUMN_FIT_RUN_ON_A_CARD = 12;
constexpr uint32_t COLUMN_FIT_RUN_ON_EMPTY = 13;

// A column of the table and the most cards it can hold, the lowest of them
// face down.
struct LongestColumn {
    Kartenstapel* pile = nullptr;
    uint32_t faceDown = 0;
    uint32_t cards = 0;
};

// A pile that lays its face-up cards down the table, each below the one
// before it, and holds more than one card.
bool isColumn(const Kartenstapel& pile) {
    const Kartenstapel::Anordnung* root = pile.getRootAnordnung();
    return root != nullptr && root->getSpline() == nullptr && root->getDeltaVisible().y > 0.0f &&
           root->getMaxCards() > 1;
}

// The cards the table's dealing stocks lay onto the pile: a stock that
// deals one card onto each of its linked piles per click.
uint32_t cardsDealtOnto(const Kartenmanager& table, const Kartenstapel& pile) {
    uint32_t dealt = 0;
    for (const Kartenstapel* stock : table.getPiles()) {
        if (stock->rules.type != Solitaire::STAPELTYP_VORRAT) continue;
        const std::vector<std::wstring>& linked = stock->rules.linkedPiles;
        if (linked.empty() || std::find(linked.begin(), linked.end(), pile.getName()) == linked.end()) continue;
        const auto piles = static_cast<uint32_t>(linked.size());
        dealt += (stock->initKartenVerdeckt + piles - 1) / piles;
    }
    return dealt;
}

// The longest each column of the dealt table can become; a column whose
// rank rule this check does not know is reported.
std::vector<LongestColumn> longestColumns(const Kartenmanager& table) {
    std::vector<LongestColumn> out;
    for (Kartenstapel* pile : table.getPiles()) {
        if (!isColumn(*pile)) continue;
        LongestColumn column;
        column.pile = pile;
        column.faceDown = pile->initKartenVerdeckt;
        const uint32_t faceUp = pile->initKartenSichtbar + cardsDealtOnto(table, *pile);
        const int32_t rank = pile->rules.acceptRank;
        if (rank == Solitaire::WERT_NICHTS) {
            column.cards = column.faceDown + faceUp;
        } else if (rank == Solitaire::WERT_VORHERIGE_MINUS || rank == Solitaire::WERT_VORHERIGE_PLUS ||
                   (rank == Solitaire::WERT_PLUS_MINUS && pile->rules.acceptSuit == Solitaire::FARBE_VORHERIGE &&
                    table.deckSize <= 52)) {
            column.cards = column.faceDown + (faceUp > 0 ? faceUp + COLUMN_FIT_RUN_ON_A_CARD : COLUMN_FIT_RUN_ON_EMPTY);
        } else {
            ADD_FAILURE() << platform::os::wideToUtf8(pile->getName()) << " takes cards by rank rule " << rank
                          << ", for which the longest column is not known";
            continue;
        }
        out.push_back(column);
    }
    return out;
}

class ColumnFitGlTest : public shippedrun::ShippedRunGlTest {
protected:
    void TearDown() override {
        platform::window::setDesktopSizeOverride(std::nullopt);
        ShippedRunGlTest::TearDown();
    }

    static Kartenmanager& table() { return *Kartenmanager::getInstance(); }

    // The lower edge on the screen of the column's last card where the
    // layout puts it.
    float lastCardBottom(const Kartenstapel& pile) {
        const std::vector<Karte*> held = pile.getCards(true, true);
        if (held.empty()) return 0.0f;
        Orvo::FRect r;
        held.back()->getScreenRect(r, &access().camera(), false);
        return access().renderer().targetToWindow({r.x_min, r.y_max}).y;
    }

    // The column filled to the longest it can become, with cards from
    // wherever they lie; false when the table has too few cards.
    static bool fill(const LongestColumn& column) {
        Kartenstapel& pile = *column.pile;
        for (Karte* card : pile.getCards(true, true)) pile.removeCard(card);
        uint32_t placed = 0;
        for (Karte* card : table().getCards()) {
            if (placed == column.cards) break;
            if (card->getFarbe() == Solitaire::FARBE_EXTRA || card->getPile() == &pile) continue;
            if (Kartenstapel* from = card->getPile()) from->removeCard(card);
            card->setFaceUp(placed >= column.faceDown, 0.0f, 0.0f);
            if (!pile.addCard(card, nullptr, true, true)) return false;
            ++placed;
        }
        pile.relayout(nullptr);
        return placed == column.cards;
    }

    // The largest MAX_ANZ_FILL_KARTEN under which the filled column ends
    // above the bar (0: none), for the report.
    uint32_t largestFittingLimit(Kartenstapel& pile, float barTop) {
        const uint32_t kept = pile.maxAnzFillKarten;
        uint32_t found = 0;
        for (uint32_t limit = static_cast<uint32_t>(pile.getCards(true, true).size()); limit > 0 && found == 0;
             --limit) {
            pile.maxAnzFillKarten = limit;
            pile.relayout(nullptr);
            if (lastCardBottom(pile) <= barTop) found = limit;
        }
        pile.maxAnzFillKarten = kept;
        pile.relayout(nullptr);
        return found;
    }

    // On a desktop of this size, each of the modes the options offer
    // there: every rules file of the catalogue dealt and its columns
    // filled.
    void checkEveryVariant(const ColumnFitMode& desktop, const std::vector<ColumnFitMode>& modes) {
        platform::window::setDesktopSizeOverride(
            platform::window::Size{int32_t(desktop.width), int32_t(desktop.height)});
        startAsNewPlayer();
        if (HasFatalFailure()) return;
        Orvo::D3DInterface& device = Orvo::D3DInterface::getInstance();
        const std::vector<Orvo::DisplayMode> offered = device.getDisplayModes();
        Solitaire::SolitaireManager& catalogue = Solitaire::SolitaireManager::getInstance();
        size_t columnsChecked = 0;
        for (const ColumnFitMode& wanted : modes) {
            SCOPED_TRACE(std::to_string(wanted.width) + "x" + std::to_string(wanted.height));
            const auto mode = std::find_if(offered.begin(), offered.end(), [&wanted](const Orvo::DisplayMode& m) {
                return m.width == wanted.width && m.height == wanted.height;
            });
            ASSERT_NE(mode, offered.end()) << "the mode is offered";
            const bool confirm = false;
            ASSERT_TRUE(device.changeDisplayMode(&*mode, 0, 1, &confirm));
            frames(3);
            ASSERT_EQ(backBufferWidth(), wanted.width);

            std::set<std::wstring> filesSeen;
            for (const auto& kategorie : catalogue.getCategories()) {
                for (const auto& game : kategorie->games) {
                    for (const auto& variant : game->variants) {
                        if (!filesSeen.insert(variant->file).second) continue;
                        const std::string where = platform::os::wideToUtf8(variant->file);
                        ASSERT_TRUE(catalogue.selectVariant(kategorie->getName(), game->getName(), variant->getName()));
                        ASSERT_EQ(program().startGame(false, kategorie->isStory, L"7", false, false), 1) << where;
                        frames(2);
                        const float barTop = find(L"I_ButtonBar")->getScreenRect().y_min;
                        for (const LongestColumn& column : longestColumns(table())) {
                            const std::string pile = platform::os::wideToUtf8(column.pile->getName());
                            ASSERT_TRUE(fill(column)) << where << " " << pile << ": too few cards for " << column.cards;
                            ++columnsChecked;
                            const float bottom = lastCardBottom(*column.pile);
                            EXPECT_LE(bottom, barTop)
                                << where << " " << pile << " with " << column.cards << " cards (" << column.faceDown
                                << " face down) ends at " << bottom << ", the bar begins at " << barTop
                                << "; it fits with MAX_ANZ_FILL_KARTEN " << largestFittingLimit(*column.pile, barTop);
                        }
                    }
                }
            }
            EXPECT_GE(filesSeen.size(), 60u) << "every rules file of the catalogue";
        }
        EXPECT_GT(columnsChecked, 0u);
    }
};

TEST_F(ColumnFitGlTest, TheLongestColumnOfEveryShippedVariantEndsAboveTheButtonBarOnALargeDesktop) {
    checkEveryVariant({2560, 1600}, {{1024, 768}, {1280, 720}, {1680, 1050}, {1920, 1080}});
}

// The 1280 x 800 screen in its own mode.
TEST_F(ColumnFitGlTest, TheLongestColumnOfEveryShippedVariantEndsAboveTheButtonBarOnA1280x800Desktop) {
    checkEveryVariant({1280, 800}, {{1280, 800}});
}

}  // namespace
