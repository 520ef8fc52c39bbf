#pragma once
// A dealt table for tests that play whole games: the pile fixture's style and
// card set, a variant read from description text into the card manager, and
// a game started from a game number, so the same number deals the same cards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/style/game_style.h"
#include "game/table/style/style_manager.h"
#include "game/table/tests/pile_fixture.h"

namespace dealt_table_test {

using namespace Solitaire;  // suit, rank and pile-type codes

class DealtTableFixture : public pile_test::PileFixture {
protected:
    DealtTableFixture() { setUpTable(); }
    ~DealtTableFixture() override {
        // The manager's snapshots and lists go before the style they use.
        manager().camera = nullptr;
        manager().reset();
    }

    static Kartenmanager& manager() { return *Kartenmanager::getInstance(); }

    // The variant's root node as text, e.g. <V ANZAHL_KARTEN="8"> <STAPEL ...>
    // <ANORDNUNG/> </STAPEL> </V>.
    void readVariant(const std::wstring& text) {
        Orvo::XMLNode root;
        ASSERT_TRUE(Orvo::loadConfigText(root, text));
        manager().readVariant(root);
    }

    // Starts a game from the number: quick deals lay every card on its pile
    // at once. With the camera the table runs its updates (and so its
    // settlements).
    void startGame(const std::wstring& number, bool quick = true, bool withCamera = true) {
        manager().startGame(withCamera ? &camera : nullptr, number, quick, {}, {}, 0.0f);
    }

    // The ids of the pile's cards in lying order.
    static std::vector<uint32_t> pileIds(const std::wstring& name) {
        std::vector<uint32_t> ids;
        Kartenstapel* pile = manager().findPile(name);
        EXPECT_NE(pile, nullptr) << "no pile " << std::string(name.begin(), name.end());
        if (!pile) return ids;
        for (Karte* card : pile->getCards(true, true)) ids.push_back(card->getId());
        return ids;
    }
    // 'u' for a face-up card, 'd' for a face-down one, in lying order.
    static std::string pileFaces(const std::wstring& name) {
        std::string faces;
        Kartenstapel* pile = manager().findPile(name);
        if (!pile) return faces;
        for (Karte* card : pile->getCards(true, true)) faces += card->isFaceUp() ? 'u' : 'd';
        return faces;
    }
    static size_t cardsOnPiles() {
        size_t n = 0;
        for (Kartenstapel* pile : manager().getPiles()) n += pile->getCards(true, true).size();
        return n;
    }

    SolitaireCamera camera{1.0f, 1.0f};
};

}  // namespace dealt_table_test
