#pragma once
// A small played table for the settlement, move-list and hint tests: two
// tableau columns, two foundations and a stock, a game style of default
// values, and cards that the card manager lists as its own.
#include <memory>
#include <string>

#include "game/table/hint_finder.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/style/game_style.h"
#include "game/table/tests/pile_fixture.h"

namespace table_moves_test {

using namespace Solitaire;  // suit, rank and pile-type codes

// Every pile of the small table names every other as source and target.
inline constexpr const wchar_t* ALL_PILES =
    LR"(<QUELLSTAPEL> "|T1|" "|T2|" "|T3|" "|F1|" "|F2|" "|STOCK|" "|G2|" </QUELLSTAPEL>
        <ZIELSTAPEL> "|T1|" "|T2|" "|T3|" "|F1|" "|F2|" "|G2|" </ZIELSTAPEL>)";

// Rules of a classic table: tableau columns build down in alternating
// colours from a king, foundations build up in suit from an ace.
inline const std::wstring CLASSIC_COLUMN =
    LR"(STAPELTYP="TABLEAU" ACCEPT_KARTEN_FARBE="ROT/SCHWARZ" ACCEPT_KARTEN_WERT="VORHERIGE_MINUS"
        ACCEPT_KARTEN_WERT_LEER="KÖNIG")";
inline const std::wstring CLASSIC_FOUNDATION =
    LR"(STAPELTYP="BASIS" IS_ZIELSTAPEL="1" ACCEPT_KARTEN_FARBE="VORHERIGE" ACCEPT_KARTEN_WERT="VORHERIGE_PLUS"
        ACCEPT_KARTEN_WERT_LEER="ASS")";

class TableMovesFixture : public pile_test::PileFixture {
protected:
    TableMovesFixture() {
        setUpTable();
        style = new GameStyle(std::wstring(L"MOVES_TEST"));
        manager().useGameStyle(style);
        manager().camera = &camera;
    }
    ~TableMovesFixture() override {
        // The manager shares the fixture's cards and alone holds those it
        // made for purchases.
        manager().removeAllCards();
        manager().boughtCards.clear();
        manager().boughtWildcards.clear();
        manager().boughtJokers.clear();
        manager().legalMoves.clear();
        manager().camera = nullptr;
        manager().useGameStyle(nullptr);
        style->release();
    }

    static Kartenmanager& manager() { return *Kartenmanager::getInstance(); }

    // A pile of the small table; extra is added to the STAPEL attributes.
    Kartenstapel* addPile(const std::wstring& name, const std::wstring& extra) {
        Kartenstapel* pile =
            readPile(L"<STAPEL NAME=\"" + name + L"\" " + extra + L">" + ALL_PILES + L"<ANORDNUNG/> </STAPEL>");
        registerPile(pile);
        return pile;
    }
    // Tableau columns build down in alternating colours from a king; the
    // foundations build up in suit from an ace and score as cards arrive.
    void addClassicPiles() {
        t1 = addPile(L"T1", CLASSIC_COLUMN);
        t2 = addPile(L"T2", CLASSIC_COLUMN);
        f1 = addPile(L"F1", CLASSIC_FOUNDATION);
        f2 = addPile(L"F2", CLASSIC_FOUNDATION);
    }

    // A card of the manager laid on top of the pile.
    Karte* lay(Kartenstapel* pile, int32_t rank, int32_t suit, bool faceUp = true) {
        Karte* c = card(rank, suit, faceUp);
        manager().addCard(Orvo::Ref<Karte>(c));
        EXPECT_TRUE(pile->addCard(c, nullptr, true, false));
        return c;
    }
    // Takes the card from its pile and lays it on top of another.
    static void move(Karte* c, Kartenstapel* to) {
        ASSERT_TRUE(c->getPile()->removeCard(c));
        ASSERT_TRUE(to->addCard(c, nullptr, true, false));
    }

    GameStyle* style = nullptr;
    SolitaireCamera camera{1.0f, 1.0f};
    Kartenstapel* t1 = nullptr;
    Kartenstapel* t2 = nullptr;
    Kartenstapel* f1 = nullptr;
    Kartenstapel* f2 = nullptr;
};

}  // namespace table_moves_test
