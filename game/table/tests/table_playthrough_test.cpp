// A whole game at the card table, headless: a tiny variant written for the
// test is read, dealt from a game number and played to a win by a scripted
// mouse (double clicks and drags at the cards' places), with one move undone
// and made again on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/style/style_manager.h"
#include "game/table/tests/table_input_support.h"
#include "testing/file_test_helpers.h"
#include "testing/reset.h"

namespace {

using Solitaire::Karte;
using Solitaire::Kartenmanager;
using Solitaire::Kartenstapel;
using Solitaire::StyleManager;
using table_input_test::TablePointer;
using table_input_test::Vector2;

const char PLAYTHROUGH_STYLES[] = R"(<STYLES SCALE_PARAM="0" ACTUAL_STYLE="Tisch" ACTUAL_GAMESTYLE="Normal">
    <KARTENSET FILE="data\mini.kset"/>
    <STYLE NAME="Tisch">
        <STAPEL VERSCHIEBUNG="1 1" RAND_VERSCHIEBUNG="0 0" RAND_ROTATION="0"/>
        <SPEEDS ANORDNENSPEED="2" ANORDNENSPEED_AUTO="2" ANORDNENSPEED_UNDO="4" ANORDNENSPEED_SPEED_MULT="100"
                ANORDNENSPEED_MAX_LIN_DIST="100"/>
        <KARTEN SHADOW_SAMPLES="0 0"/>
    </STYLE>
    <GAMESTYLE NAME="Normal"/>
</STYLES>)";

const char PLAYTHROUGH_CARD_SET[] = R"(<KARTENSET NAME="Mini" DEFAULT_SIZE="80 120"/>)";

// Hearts ace to four, dealt face up two and two onto columns that take any
// card; the goal builds up from the ace. The goal comes first, so a double
// click sends a card there when it fits.
const char PLAYTHROUGH_VARIANT[] = R"(<SOLITAER NAME="Mini" KARTEN_FARBE="HERZ" KARTEN_WERT="gASS k4" ANZAHL_KARTEN="4"
    ANZ_NOT_IN_GOAL="0">
    <STAPEL NAME="ZIEL" STAPELTYP="BASIS" POSITION_REL="5 1" IS_ZIELSTAPEL="1" ACCEPT_KARTEN_FARBE="VORHERIGE"
        ACCEPT_KARTEN_WERT="VORHERIGE_PLUS" ACCEPT_KARTEN_WERT_LEER="ASS" CAN_MOVE_STAPEL="0">
        <QUELLSTAPEL> "|LINKS|" "|RECHTS|" </QUELLSTAPEL>
        <ANORDNUNG DELTA_VISIBLE="0" DELTA_INVISIBLE="0"/>
    </STAPEL>
    <STAPEL NAME="LINKS" STAPELTYP="TABLEAU" POSITION_REL="1 1" INIT_KARTEN_SICHTBAR="2"
        ACCEPT_KARTEN_FARBE="ALLES" ACCEPT_KARTEN_WERT="ALLES" ACCEPT_KARTEN_WERT_LEER="ALLES">
        <QUELLSTAPEL> "|RECHTS|" </QUELLSTAPEL>
        <ZIELSTAPEL> "|RECHTS|" "|ZIEL|" </ZIELSTAPEL>
        <ANORDNUNG DELTA_VISIBLE="0 0.25"/>
    </STAPEL>
    <STAPEL NAME="RECHTS" STAPELTYP="TABLEAU" POSITION_REL="3 1" INIT_KARTEN_SICHTBAR="2"
        ACCEPT_KARTEN_FARBE="ALLES" ACCEPT_KARTEN_WERT="ALLES" ACCEPT_KARTEN_WERT_LEER="ALLES">
        <QUELLSTAPEL> "|LINKS|" </QUELLSTAPEL>
        <ZIELSTAPEL> "|LINKS|" "|ZIEL|" </ZIELSTAPEL>
        <ANORDNUNG DELTA_VISIBLE="0 0.25"/>
    </STAPEL>
</SOLITAER>)";

class TablePlaythroughTest : public ::testing::Test, public sigslot::has_slots<> {
public:
    void onFinished(const bool& won, const float&, const float&, const uint32_t&, const uint32_t&, const float&) {
        finishes.push_back(won);
    }

protected:
    void SetUp() override {
        orvo::testing::resetAllForTests();
        inFolder = std::make_unique<Orvo::test::CurrentFolderGuard>(folder.path());
        folder.write("data/Styles.sty", PLAYTHROUGH_STYLES);
        folder.write("data/mini.kset", PLAYTHROUGH_CARD_SET);
        folder.write("data/mini.var", PLAYTHROUGH_VARIANT);
        pointer = std::make_unique<TablePointer>();
        pointer->camera = &camera;
        // As in the game: the zoom stays 1.
        camera.setMaxZoom(1.0f);
        camera.setMinZoom(1.0f);
    }
    void TearDown() override {
        table().gameFinished.disconnect(this);
        table().reset();
        table().camera = nullptr;
        StyleManager::getInstance().clear();
        pointer.reset();
        inFolder.reset();
        orvo::testing::resetAllForTests();
    }

    static Kartenmanager& table() { return *Kartenmanager::getInstance(); }
    static Kartenstapel* pile(const wchar_t* name) { return table().findPile(name); }

    // Frames of 1/60 s until the cards rest and the last move has settled.
    void rest() {
        for (int frame = 0; frame < 600; ++frame) {
            pointer->wait(16);
            table().update(1.0 / 60.0, 1.0 / 60.0, pointer->tablePoint());
            const bool moving = std::any_of(table().getCards().begin(), table().getCards().end(), [](const Karte* c) {
                return c->getPositionProgress() < 1.0f || c->getAnimationDelay() > 0.0f || c->getFlight() != nullptr;
            });
            if (!moving && !table().settlePending) return;
        }
        ADD_FAILURE() << "the table never came to rest";
    }

    // The card of that rank (hearts ace = 0).
    static Karte* cardOfRank(int32_t rank) {
        for (Karte* c : table().getCards())
            if (c->getWert() == rank) return c;
        return nullptr;
    }

    // One move towards the win: the card the goal needs goes there (the ace
    // by a double click, the others dragged) when nothing lies on it, else
    // the card on it is dragged onto the other column.
    void playOneMove() {
        Kartenstapel* goal = pile(L"ZIEL");
        const auto need = static_cast<int32_t>(goal->getCards(true, true).size());
        Karte* wanted = cardOfRank(need);
        ASSERT_NE(wanted, nullptr);
        Kartenstapel* home = wanted->getPile();
        ASSERT_NE(home, nullptr);
        const std::vector<Karte*> free = home->getFreeCards();
        ASSERT_FALSE(free.empty());
        if (free.back() == wanted) {
            if (need == 0)
                pointer->doubleClick(TablePointer::grip(wanted));
            else
                pointer->drag(TablePointer::grip(wanted), TablePointer::at(goal));
        } else {
            Kartenstapel* other = home == pile(L"LINKS") ? pile(L"RECHTS") : pile(L"LINKS");
            const std::vector<Karte*> onOther = other->getFreeCards();
            const Vector2 to = onOther.empty() ? TablePointer::at(other) : TablePointer::at(onOther.back());
            pointer->drag(TablePointer::grip(free.back()), to);
        }
        rest();
    }

    Orvo::test::TempFolder folder;
    Orvo::test::FileSystemGuard fileSystemGuard;
    std::unique_ptr<Orvo::test::CurrentFolderGuard> inFolder;
    std::unique_ptr<TablePointer> pointer;
    Solitaire::SolitaireCamera camera{1.0f, 1.0f};
    std::vector<bool> finishes;
};

TEST_F(TablePlaythroughTest, ATinyVariantIsDealtFromAGameNumberAndPlayedToAWinByMouse) {
    ASSERT_TRUE(StyleManager::getInstance().loadStylesFile());
    table().reset();
    Orvo::XMLNode root;
    ASSERT_TRUE(Orvo::loadConfig(root, L"data\\mini.var", Orvo::CONFIG_SOURCE_FILE));
    table().readVariant(root);
    ASSERT_EQ(table().getPiles().size(), 3u);
    table().gameFinished.connect(this, &TablePlaythroughTest::onFinished);

    table().startGame(&camera, L"4711", false, {}, {}, 0.0f);
    rest();
    ASSERT_EQ(table().getCards().size(), 4u);
    EXPECT_EQ(pile(L"LINKS")->getCards(true, true).size(), 2u);
    EXPECT_EQ(pile(L"RECHTS")->getCards(true, true).size(), 2u);
    for (const Karte* c : table().getCards()) EXPECT_TRUE(c->isFaceUp());
    // The same game number deals the same cards.
    std::vector<int32_t> dealt;
    for (const wchar_t* name : {L"LINKS", L"RECHTS"})
        for (const Karte* c : pile(name)->getCards(true, true)) dealt.push_back(c->getWert());

    // Up to the ace on the goal.
    Karte* ace = cardOfRank(0);
    Kartenstapel* aceColumn = ace->getPile();
    while (ace->getPile() != pile(L"ZIEL") && table().getStatus() == Solitaire::GAME_RUNNING) playOneMove();
    ASSERT_EQ(ace->getPile(), pile(L"ZIEL"));

    // Take the ace back: it lies on its column again; then put it there
    // again by mouse.
    const size_t steps = table().getStepCount();
    ASSERT_EQ(table().undoStep(-1, true), -1);
    rest();
    ASSERT_EQ(ace->getPile(), aceColumn);
    EXPECT_TRUE(pile(L"ZIEL")->getCards(true, true).empty());
    EXPECT_EQ(aceColumn->getFreeCards().back(), ace);
    playOneMove();
    EXPECT_EQ(ace->getPile(), pile(L"ZIEL"));
    EXPECT_EQ(table().getStepCount(), steps) << "the new move replaces the undone step";

    for (int move = 0; move < 12 && table().getStatus() == Solitaire::GAME_RUNNING; ++move) playOneMove();

    EXPECT_EQ(table().getStatus(), Solitaire::GAME_WON);
    EXPECT_EQ(finishes, (std::vector<bool>{true})) << "gameFinished once, for a win";
    EXPECT_EQ(pile(L"ZIEL")->getCards(true, true).size(), 4u);

    // A second table from the same number lies the same way.
    table().gameFinished.disconnect(this);
    table().reset();
    Orvo::XMLNode again;
    ASSERT_TRUE(Orvo::loadConfig(again, L"data\\mini.var", Orvo::CONFIG_SOURCE_FILE));
    table().readVariant(again);
    table().startGame(&camera, L"4711", false, {}, {}, 0.0f);
    std::vector<int32_t> redealt;
    for (const wchar_t* name : {L"LINKS", L"RECHTS"})
        for (const Karte* c : pile(name)->getCards(true, true)) redealt.push_back(c->getWert());
    EXPECT_EQ(redealt, dealt);
}

}  // namespace
