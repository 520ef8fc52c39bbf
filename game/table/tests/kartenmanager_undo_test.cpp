// The card manager's undo: what an undo or redo costs and counts, when it is
// refused, what the manager's own snapshot gives back, and a long random
// game of moves, undos and redos after which every card still lies on one
// pile with its links matching the piles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/table/piles/anordnung.h"
#include "game/table/style/kartenset.h"
#include "game/table/tests/listed_move_support.h"
#include "game/table/tests/dealt_table_support.h"

namespace {

using dealt_table_test::DealtTableFixture;
using namespace Solitaire;

// Two plain piles of six cards; nothing scores, nothing ends the game.
constexpr const wchar_t* UNDO_TWO_PILES =
    LR"(<V ANZAHL_KARTEN="12" AUTO_CHECK_END="0">
    <STAPEL NAME="A" INIT_KARTEN_SICHTBAR="6"><ANORDNUNG/></STAPEL>
    <STAPEL NAME="B" INIT_KARTEN_SICHTBAR="6"><ANORDNUNG/></STAPEL>
    <STAPEL NAME="G" IS_ZIELSTAPEL="1"><ANORDNUNG/></STAPEL>
    <STAPEL NAME="WILD" STAPELTYP="WILDCARD" DECKE_TOPKARTE_AUF="0"><ANORDNUNG/></STAPEL> </V>)";

// Gives the manager a style of the test's own and replaces two reaction hooks with recorders, so a
// test can see which statistics were counted and which emitters were started. The hooks capture
// this fixture while the manager is a singleton that may outlive it, so the destructor has to
// empty them.
class KartenmanagerUndoTest : public DealtTableFixture {
protected:
    KartenmanagerUndoTest() {
        style = new GameStyle(std::wstring(L"UNDO_TEST"));
        manager().useGameStyle(style);
        TableReactionHooks& hooks = manager().styleReactions.hooks;
        // Amounts are summed per counter. A counter that was never reported reads as 0, because
        // the map creates missing entries with that value.
        hooks.addStatistic = [this](const std::wstring& counter, uint32_t amount) { statistics[counter] += amount; };
        hooks.spawnEmitterOnPath = [this](const std::wstring& emitter, const platform::math::Vector2&,
                                          const platform::math::Vector2&, float,
                                          int32_t) { emitters.push_back(emitter); };
    }
    ~KartenmanagerUndoTest() override {
        manager().styleReactions.hooks = {};
        // The manager lets go of the style first; the release after it then gives back the
        // reference that came from new in the constructor.
        manager().useGameStyle(nullptr);
        style->release();
    }

    // The top card of one pile laid on another, recorded as a move.
    static void moveTop(const wchar_t* from, const wchar_t* to) {
        // The source pile must hold a card, since back() on an empty list is undefined. The last
        // card in the list is the top one.
        Kartenstapel* source = manager().findPile(from);
        Kartenstapel* target = manager().findPile(to);
        Karte* card = source->getCards(true, true).back();
        // A failed ASSERT leaves only this helper, not the test that called it, so the test runs
        // on without the move being recorded.
        ASSERT_TRUE(source->removeCard(card));
        ASSERT_TRUE(target->addCard(card, nullptr, true, true));
        // Each call closes one step, so one moveTop is exactly one undo.
        manager().saveUndoStep();
    }

    GameStyle* style = nullptr;
    std::map<std::wstring, uint32_t> statistics;
    std::vector<std::wstring> emitters;
};

// One row of the charging table: how the game is prepared, what is asked of undoStep, and what
// must come of it. Negative steps go back and positive ones forward.
struct UndoChargeCase {
    const char* label;
    int moves;      // moves made after the deal
    int freeUndos;  // uncharged undos before the step
    int32_t steps;  // the step asked for
    bool charge;
    float scoreBefore;
    int32_t moved;  // what undoStep returns
    float scoreAfter;
    uint32_t undos;  // counted UNDOS
    bool multiplierReset;
    // How often the emitter for removed points must start. It is 1 even for five undos in a single
    // call.
    size_t pointParticles;
};

TEST_F(KartenmanagerUndoTest, StepsAreCountedAndUndosCharged) {
    // The penalty is 100 for each step undone, taken in one go: five steps bring 1000 down to 500,
    // and 50 stops at 0 instead of reaching -50. Steps beyond the history are cut to what is
    // there, so the two huge values mean all the way back or forward, and the return value tells
    // how far it really went.
    const std::vector<UndoChargeCase> cases = {
        {"undo right after the deal moves nothing", 0, 0, -1, true, 1000.0f, 0, 1000.0f, 0, false, 0},
        {"one undo costs the penalty", 1, 0, -1, true, 1000.0f, -1, 900.0f, 1, true, 1},
        {"a redo is neither counted nor charged", 1, 1, 1, true, 1000.0f, 1, 1000.0f, 0, false, 0},
        {"back to the start after five moves", 5, 0, -536870912, true, 1000.0f, -5, 500.0f, 5, true, 1},
        {"to the end after undoing three", 4, 3, 536870911, true, 1000.0f, 3, 1000.0f, 0, false, 0},
        {"the free undo power", 1, 0, -1, false, 1000.0f, -1, 1000.0f, 0, false, 0},
        {"the penalty never takes the score below 0", 1, 0, -1, true, 50.0f, -1, 0.0f, 1, true, 1},
    };
    for (const UndoChargeCase& c : cases) {
        SCOPED_TRACE(c.label);
        manager().reset();
        // The reset goes back to the style manager's choice of style, so the test's own style has
        // to be put in again before each game.
        manager().useGameStyle(style);
        readVariant(UNDO_TWO_PILES);
        startGame(L"3");
        // The moves alternate, A to B and then B to A, so the piles swing between five, six and
        // seven cards and neither runs empty however many moves a row asks for.
        for (int i = 0; i < c.moves; ++i) moveTop(i % 2 ? L"B" : L"A", i % 2 ? L"A" : L"B");
        for (int i = 0; i < c.freeUndos; ++i) ASSERT_EQ(manager().undoStep(-1, false), -1);
        // Sets the count to a known 2, so a multiplier reset by the undo (0) can be told from one
        // left alone (2).
        style->resetMultiplier();
        style->increaseMultiplier();
        style->increaseMultiplier();
        // Written after the preparing moves, so the row's starting score holds whatever those
        // moves did. The recorders are emptied here for the same reason.
        manager().scorePlus = c.scoreBefore;
        statistics.clear();
        emitters.clear();
        // Cleared so that finding it set below can only come from undoStep. It is expected even in
        // the first row, where nothing moves.
        manager().settlePending = false;

        EXPECT_EQ(manager().undoStep(c.steps, c.charge), c.moved);
        EXPECT_FLOAT_EQ(manager().getScorePlus(), c.scoreAfter);
        EXPECT_EQ(statistics[L"UNDOS"], c.undos);
        EXPECT_EQ(style->getMultiplierCount(), c.multiplierReset ? 0u : 2u);
        const std::wstring& points =
            StyleManager::getInstance().getKartenset()->getEmitterName(KartensetEmitter::REMOVEPOINTS);
        // Counted by name, so other emitters started by the same step do not disturb the result.
        EXPECT_EQ(static_cast<size_t>(std::count(emitters.begin(), emitters.end(), points)), c.pointParticles);
        EXPECT_TRUE(manager().settlePending) << "the restored table settles again";
        // The manager and every card keep separate histories. They must stand at the same step, or
        // the next undo would mix states from different moves.
        for (Karte* card : manager().getCards()) EXPECT_EQ(card->getUndo().getIndex(), manager().getIndex());
    }
}

TEST_F(KartenmanagerUndoTest, FinishedGameRefusesUndoAndRedo) {
    for (const uint8_t status : {GAME_WON, GAME_LOST}) {
        for (const int32_t steps : {-1, 1}) {
            SCOPED_TRACE(std::to_string(status) + " " + std::to_string(steps));
            manager().reset();
            manager().useGameStyle(style);
            readVariant(UNDO_TWO_PILES);
            startGame(L"3");
            moveTop(L"A", L"B");
            moveTop(L"A", L"B");
            // Two moves and one undo leave index 1 in a history of 0 to 2. A step is available in
            // both directions, so the 0 returned below comes from the game's status and not from
            // running out of steps.
            ASSERT_EQ(manager().undoStep(-1, false), -1);
            const std::vector<uint32_t> before = pileIds(L"B");
            manager().status = status;
            const float score = manager().getScorePlus();
            EXPECT_EQ(manager().undoStep(steps, true), 0);
            EXPECT_EQ(manager().getIndex(), 1);
            EXPECT_EQ(pileIds(L"B"), before);
            EXPECT_FLOAT_EQ(manager().getScorePlus(), score);
            // The statistics are not cleared in this test, so this also shows that the uncharged
            // undo of the preparation was not counted.
            EXPECT_EQ(statistics[L"UNDOS"], 0u);
        }
    }
}

TEST_F(KartenmanagerUndoTest, UndoGivesBackMoneyAndCardsButNotTheScore) {
    readVariant(UNDO_TWO_PILES);
    // The last argument is the starting money, which the undo has to bring back.
    manager().startGame(&camera, L"3", true, {}, {}, 300.0f);
    const size_t dealt = manager().getCards().size();
    ASSERT_EQ(manager().goalCountAll, 0u);

    // A card onto the goal pile scores MOVE_ON_ZIEL (score and money); a
    // wildcard bought during the game joins the card list.
    moveTop(L"A", L"G");
    EXPECT_EQ(manager().goalCount1, 1u);
    // One card on the goal adds 100 to both: money goes from 300 to 400 and score from 1000 to
    // 1100. The undo below takes back only the money.
    EXPECT_FLOAT_EQ(manager().getMoney(), 400.0f);
    EXPECT_FLOAT_EQ(manager().getScorePlus(), 1100.0f);
    Karte* wildcard = manager().createWildcardCard(FARBE_PIK, 3);
    ASSERT_NE(wildcard, nullptr);
    // Makes the purchase a step of its own. The history now holds the deal at 0, the goal move at
    // 1 and the wildcard at 2, so going back two steps returns to the deal.
    manager().saveUndoStep();
    ASSERT_EQ(manager().getCards().size(), dealt + 1);

    // Uncharged, so the penalty cannot blur the check that the score stays at 1100.
    ASSERT_EQ(manager().undoStep(-2, false), -2);
    EXPECT_EQ(manager().goalCount1, 0u);
    EXPECT_EQ(manager().goalCountAll, 0u);
    EXPECT_FLOAT_EQ(manager().getMoney(), 300.0f);
    EXPECT_FLOAT_EQ(manager().getScorePlus(), 1100.0f) << "the score stays; undo is paid by its penalty";
    EXPECT_EQ(manager().getCards().size(), dealt);
    EXPECT_TRUE(manager().findPile(L"G")->getCards(true, true).empty());

    // The snapshot keeps the dropped card alive for the redo.
    ASSERT_EQ(manager().undoStep(2, false), 2);
    ASSERT_EQ(manager().getCards().size(), dealt + 1);
    // Compares pointers: the redo must bring back the same card object, not a new card with the
    // same face.
    EXPECT_EQ(manager().getCards().back(), wildcard);
    EXPECT_EQ(manager().findPile(L"WILD")->getCards(true, true), std::vector<Karte*>{wildcard});
    EXPECT_FLOAT_EQ(manager().getMoney(), 400.0f);

    // A new move after an undo drops the redo steps of every history.
    ASSERT_EQ(manager().undoStep(-1, false), -1);
    // From index 1 the new move becomes step 2 in place of the wildcard purchase, so the count
    // stays 3. Had the old step been kept, it would be 4.
    moveTop(L"B", L"A");
    EXPECT_EQ(manager().getStepCount(), 3u);
    for (Kartenstapel* pile : manager().getPiles()) {
        EXPECT_EQ(pile->getUndo().getStepCount(), 3u);
        // The arrangements of a pile record their own steps as well. If one kept an old redo step,
        // the same index would mean different moves in different histories.
        for (Kartenstapel::Anordnung* a : pile->getAnordnungen()) EXPECT_EQ(a->getStepCount(), 3u);
    }
}

TEST_F(KartenmanagerUndoTest, CardBoughtDuringTheGameComesBackWithItsStep) {
    readVariant(UNDO_TWO_PILES);
    startGame(L"3");
    Kartenstapel* wild = manager().findPile(L"WILD");
    // Step 1: a wildcard is bought (face up); step 2: it is turned down.
    Karte* wildcard = manager().createWildcardCard(FARBE_HERZ, 5);
    manager().saveUndoStep();
    wildcard->setFaceUp(false, 0.0f, 0.0f);
    manager().saveUndoStep();
    // Reads the card anew at each call, so the same lambda can be used after every undo and redo.
    auto faceUp = [wildcard] { return wildcard->getFaceUpAmount(false) > 0.5f; };

    // Back before the purchase, then forward to it: the card is as step 1
    // recorded it, not as step 2 did.
    ASSERT_EQ(manager().undoStep(-2, false), -2);
    ASSERT_EQ(manager().undoStep(1, false), 1);
    // A card bought later has a shorter history than the table: its index 0 is the table's step 1
    // and its index 1 the table's step 2. Using the table's index on it directly would restore the
    // face-down state too early.
    EXPECT_EQ(wildcard->getUndo().getIndex(), 0) << "its first step is the table's step 1";
    EXPECT_TRUE(faceUp());
    EXPECT_EQ(wildcard->getPile(), wild);
    EXPECT_EQ(wild->getCards(true, true), std::vector<Karte*>{wildcard});
    ASSERT_EQ(manager().undoStep(1, false), 1);
    EXPECT_FALSE(faceUp());
}

TEST_F(KartenmanagerUndoTest, UndoWhileTheDealStillFliesPutsCardsStraightOnTheirPiles) {
    // A staged deal: most cards still wait at their start above the table
    // when the first move is made and undone.
    readVariant(UNDO_TWO_PILES);
    startGame(L"3", false);
    Kartenstapel* a = manager().findPile(L"A");
    const Karte* waiting = a->getCards(true, true).back();
    // These two checks make sure the test really starts in the middle of the deal; with the cards
    // already landed the rest would prove nothing. Smaller y is higher up.
    ASSERT_GT(waiting->getAnimationDelay(), 0.0f);
    ASSERT_LT(waiting->getPosition(true).y, a->getPosition().y - 500.0f) << "still at its start";

    moveTop(L"B", L"A");
    ASSERT_EQ(manager().undoStep(-1, false), -1);
    for (Karte* card : manager().getCards()) EXPECT_LE(card->getAnimationDelay(), 0.0f) << "no delayed action left";
    // 600 frames of a sixtieth of a second are ten seconds of play, time for the flight to its
    // pile to finish.
    for (int frame = 0; frame < 600; ++frame) manager().update(1.0 / 60.0, 1.0 / 60.0, {});
    EXPECT_NEAR(waiting->getPosition(true).x, a->getPosition().x, 1.0f);
    EXPECT_NEAR(waiting->getPosition(true).y, a->getPosition().y, 2.0f * pile_test::CARD_H)
        << "it went to its pile, not back to its start";
}

// --- a random game -------------------------------------------------------------------

// Columns building down in alternating colours, two foundations and a stock
// that is turned card by card. Cards turn only when clicked, so every change
// of face is a move of its own.
constexpr const wchar_t* UNDO_WALK_VARIANT =
    LR"(<V ANZAHL_KARTEN="26" AUTO_CHECK_END="0">
    <STAPEL_VORLAGE NAME="COL" STAPELTYP="TABLEAU" DECKE_TOPKARTE_AUF="0" ACCEPT_KARTEN_FARBE="ALLE_WECHSEL"
        ACCEPT_KARTEN_WERT="VORHERIGE_MINUS" MOVE_STAPEL_FARBE="ALLE_WECHSEL" MOVE_STAPEL_WERT="VORHERIGE_MINUS">
        <QUELLSTAPEL> "|C1|" "|C2|" "|C3|" "|C4|" "|F1|" "|F2|" "|STOCK|" </QUELLSTAPEL>
        <ZIELSTAPEL> "|C1|" "|C2|" "|C3|" "|C4|" "|F1|" "|F2|" </ZIELSTAPEL>
        <ANORDNUNG DELTA_VISIBLE="0 0.25" DELTA_INVISIBLE="0 0.1"/>
    </STAPEL_VORLAGE>
    <STAPEL_VORLAGE NAME="FOUNDATION" STAPELTYP="BASIS" IS_ZIELSTAPEL="1" DECKE_TOPKARTE_AUF="0"
        ACCEPT_KARTEN_FARBE="VORHERIGE" ACCEPT_KARTEN_WERT="VORHERIGE_PLUS" ACCEPT_KARTEN_WERT_LEER="ASS"
        CAN_MOVE_STAPEL="0">
        <QUELLSTAPEL> "|C1|" "|C2|" "|C3|" "|C4|" "|STOCK|" </QUELLSTAPEL>
        <ZIELSTAPEL> "|C1|" "|C2|" "|C3|" "|C4|" </ZIELSTAPEL>
        <ANORDNUNG DELTA_VISIBLE="0" DELTA_INVISIBLE="0"/>
    </STAPEL_VORLAGE>
    <STAPEL NAME="C1" VORLAGE="COL" POSITION_REL="0 2" INIT_KARTEN_VERDECKT="2" INIT_KARTEN_SICHTBAR="1"/>
    <STAPEL NAME="C2" VORLAGE="COL" POSITION_REL="1 2" INIT_KARTEN_VERDECKT="2" INIT_KARTEN_SICHTBAR="2"/>
    <STAPEL NAME="C3" VORLAGE="COL" POSITION_REL="2 2" INIT_KARTEN_VERDECKT="1" INIT_KARTEN_SICHTBAR="2"/>
    <STAPEL NAME="C4" VORLAGE="COL" POSITION_REL="3 2" INIT_KARTEN_SICHTBAR="3"/>
    <STAPEL NAME="F1" VORLAGE="FOUNDATION" POSITION_REL="5 0"/>
    <STAPEL NAME="F2" VORLAGE="FOUNDATION" POSITION_REL="6 0"/>
    <STAPEL NAME="STOCK" STAPELTYP="VORRAT" DECKE_TOPKARTE_AUF="0" POSITION_REL="0 0" INIT_KARTEN_VERDECKT="13">
        <ZIELSTAPEL> "|C1|" "|C2|" "|C3|" "|C4|" "|F1|" "|F2|" </ZIELSTAPEL>
        <ANORDNUNG DELTA_VISIBLE="0" DELTA_INVISIBLE="0"/>
    </STAPEL> </V>)";

// Each pile's cards with their faces, as "id+" (face up) and "id-".
using UndoWalkTable = std::vector<std::vector<std::string>>;

// Writes the table as plain text so two states can be compared with ==. Card 7 lying face up is
// "7+". The order of piles and of the cards within each pile counts, so two swapped cards already
// make a difference.
UndoWalkTable undoWalkTable() {
    UndoWalkTable table;
    for (Kartenstapel* pile : Kartenmanager::getInstance()->getPiles()) {
        std::vector<std::string> row;
        for (Karte* card : pile->getCards(true, true))
            row.push_back(std::to_string(card->getId()) + (card->isFaceUp() ? "+" : "-"));
        table.push_back(row);
    }
    return table;
}

// Every card lies on exactly one pile, the one it names; the links are
// kept on both cards and are those the arrangements give; every history
// stands at the same step.
void checkUndoWalkTable(const char* when) {
    SCOPED_TRACE(when);
    Kartenmanager& manager = *Kartenmanager::getInstance();
    std::map<const Karte*, int> seen;
    // Pairs of lower and upper card, worked out from the arrangements alone and compared at the
    // end with what the cards themselves say.
    std::set<std::pair<const Karte*, const Karte*>> expectedLinks;
    for (Kartenstapel* pile : manager.getPiles()) {
        for (Karte* card : pile->getCards(true, true)) {
            ++seen[card];
            EXPECT_EQ(card->getPile(), pile) << card->getId();
        }
        for (const Kartenstapel::Anordnung* a : pile->getAnordnungen()) {
            const std::vector<Karte*>& held = a->getCards();
            // Neighbours in one arrangement are linked: three cards give the pairs first-second
            // and second-third.
            for (size_t i = 1; i < held.size(); ++i) expectedLinks.insert({held[i - 1], held[i]});
            // An empty arrangement has no front card, so the loop after this must not run for it.
            if (held.empty()) continue;
            for (const Kartenstapel::Anordnung* before : a->getPredecessors())
                if (const Karte* below = before->getTopCard()) expectedLinks.insert({below, held.front()});
        }
        EXPECT_EQ(pile->getUndo().getIndex(), manager.getIndex());
        for (const Kartenstapel::Anordnung* a : pile->getAnordnungen()) EXPECT_EQ(a->getIndex(), manager.getIndex());
    }
    std::set<std::pair<const Karte*, const Karte*>> links;
    // Goes through the manager's card list and not the piles, so a card that lies on no pile is
    // noticed too: its entry in seen is then created as 0.
    for (Karte* card : manager.getCards()) {
        EXPECT_EQ(seen[card], 1) << "card " << card->getId() << " lies on " << seen[card] << " piles";
        EXPECT_EQ(card->getUndo().getIndex(), manager.getIndex());
        for (Karte* above : card->getCoveringCards()) {
            links.insert({card, above});
            const std::vector<Karte*>& back = above->getCoveredCards();
            EXPECT_NE(std::find(back.begin(), back.end(), card), back.end()) << "one-sided link";
        }
        // The links are gathered from the lower card's side only. This loop checks the other side,
        // so a lower card remembered by the upper one alone is caught as well.
        for (Karte* below : card->getCoveredCards()) {
            const std::vector<Karte*>& back = below->getCoveringCards();
            EXPECT_NE(std::find(back.begin(), back.end(), card), back.end()) << "one-sided link";
        }
    }
    // Comparing whole sets finds both a missing link and a stale one left over from an earlier
    // position.
    EXPECT_EQ(links, expectedLinks);
}

// Two seconds of play at 60 frames a second, to let started card movements come to rest before the
// table is read.
void runUndoWalkFrames() {
    for (int frame = 0; frame < 120; ++frame) Kartenmanager::getInstance()->update(1.0 / 60.0, 1.0 / 60.0, {});
}

bool applyUndoWalkMove(const Kartenmanager::Tipp& move) { return listed_move_test::applyListedMove(move, 2.0f); }

// Plays three deals with random moves, undos and redos, and keeps a text picture of the table for
// each step in recorded. After each action the table must be consistent and equal to the picture
// stored under the manager's current index.
TEST_F(KartenmanagerUndoTest, RandomMovesUndosAndRedosKeepTheTableWhole) {
    for (const wchar_t* number : {L"1", L"77", L"4242"}) {
        SCOPED_TRACE(std::string(number, number + std::wcslen(number)));
        manager().reset();
        manager().useGameStyle(style);
        readVariant(UNDO_WALK_VARIANT);
        startGame(number, false);
        runUndoWalkFrames();
        // The variant deals everything: 3, 4, 3 and 3 cards to the columns and 13 to the stock
        // make 26.
        ASSERT_EQ(manager().getCards().size(), 26u);
        ASSERT_EQ(cardsOnPiles(), 26u);
        checkUndoWalkTable("after the deal");

        // The table as each step recorded it.
        std::vector<UndoWalkTable> recorded{undoWalkTable()};
        // Seeded from the length of the game number, giving 7919, 15838 and 31676. The seeds are
        // fixed, so a failing run repeats with the same choices.
        std::mt19937 chooser(static_cast<uint32_t>(std::wcslen(number)) * 7919u);
        int movesMade = 0;
        int stepsBack = 0;
        // Stops early when the game ends, because a finished game refuses undo and redo and the
        // expected step counts would no longer hold.
        for (int action = 0; action < 200 && manager().getStatus() == GAME_RUNNING; ++action) {
            const uint32_t roll = chooser() % 10;
            manager().buildLegalMoves();
            const int32_t index = manager().getIndex();
            // Rolls 0 and 1 undo, 2 redoes and 3 to 9 make a move. With no legal move left it
            // undoes whatever the roll, which also keeps the modulo further down from dividing by
            // zero.
            if (roll < 2 || manager().legalMoves.empty()) {
                const int32_t k = -static_cast<int32_t>(1 + chooser() % 3);
                const int32_t moved = manager().undoStep(k, chooser() % 2 == 0);
                // The undo stops at the deal: at index 2 a request for -3 moves -2, and at index 0
                // it moves 0.
                EXPECT_EQ(moved, std::max(k, -index));
                // Adds 1 for an undo that moved at all, however many steps it covered.
                stepsBack += moved != 0;
            } else if (roll < 3) {
                const int32_t k = static_cast<int32_t>(1 + chooser() % 3);
                const int32_t last = static_cast<int32_t>(manager().getStepCount()) - 1;
                // The redo stops at the last step: with five steps and index 3, a request for 3
                // moves only 1.
                EXPECT_EQ(manager().undoStep(k, true), std::min(k, last - index));
            } else {
                // A copy, so the move stays intact even if the list changes while it is carried
                // out.
                const Kartenmanager::Tipp move = manager().legalMoves[chooser() % manager().legalMoves.size()];
                ASSERT_TRUE(applyUndoWalkMove(move));
                manager().saveUndoStep();
                ++movesMade;
                // A new move discards the redo steps, so their pictures must go too. If the move
                // became step 4, entries 0 to 3 stay and the picture pushed below lands at 4.
                recorded.resize(static_cast<size_t>(manager().getIndex()));
                runUndoWalkFrames();
                recorded.push_back(undoWalkTable());
            }
            runUndoWalkFrames();
            checkUndoWalkTable("after an action");
            // Guards the lookup in the next check, which would otherwise read past the end of the
            // vector.
            ASSERT_LT(static_cast<size_t>(manager().getIndex()), recorded.size());
            EXPECT_EQ(undoWalkTable(), recorded[static_cast<size_t>(manager().getIndex())])
                << "the table is the one its step recorded";
            // The checks above do not stop the test themselves. Going on with a broken table would
            // only bury the first failure under later ones.
            if (HasFailure()) return;
        }
        // Guards against a walk that passes because hardly anything happened. Both counters start
        // again at 0 for each deal.
        EXPECT_GT(movesMade, 50);
        EXPECT_GT(stepsBack, 10);
    }
}

}  // namespace
