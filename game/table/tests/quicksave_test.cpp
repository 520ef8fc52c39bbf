// The saved running game: a game in progress is written, read back onto a
// freshly dealt table of the same variant and played on; nothing is written
// once the game is over; a saved game that does not fit the table is refused
// before the table is touched; the restored table is the only undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "game/table/piles/anordnung.h"
#include "game/table/tests/dealt_table_support.h"

namespace {

using dealt_table_test::DealtTableFixture;
using namespace Solitaire;

// Twelve cards for nine places, so three stay off the piles; B holds its
// cards in two arrangements.
constexpr const wchar_t* QUICKSAVE_VARIANT =
    LR"(<V ANZAHL_KARTEN="12" AUTO_CHECK_END="0">
    <STAPEL NAME="A" INIT_KARTEN_VERDECKT="2" INIT_KARTEN_SICHTBAR="3"><ANORDNUNG/></STAPEL>
    <STAPEL NAME="B" INIT_KARTEN_SICHTBAR="4">
        <ANORDNUNG NAME="MAIN" MAX_CARDS="2"> <NEXT> "|MORE|" </NEXT> </ANORDNUNG>
        <ANORDNUNG NAME="MORE" DELTA_VISIBLE="0.3 0"/> </STAPEL>
    <STAPEL NAME="G" IS_ZIELSTAPEL="1"><ANORDNUNG/></STAPEL> </V>)";

// The helpers look each of these names up with findPile and dereference the result, so they have
// to match the STAPEL names in QUICKSAVE_VARIANT.
const std::vector<std::wstring> QUICKSAVE_PILES = {L"A", L"B", L"G"};

// Three cards in a stock that deals them to the waste one by one and may
// fetch them back twice.
constexpr const wchar_t* QUICKSAVE_REDEAL_VARIANT =
    LR"(<V ANZAHL_KARTEN="3" AUTO_CHECK_END="0">
    <STAPEL NAME="STOCK" STAPELTYP="VORRAT" INIT_KARTEN_VERDECKT="3" CLICK_ON_VERDECKT="MOVE_VERKN_STAPEL AUFDECKEN"
        REST_COUNT_HOLEN="2" CLICK_ON_LEER="HOLEN_VERKN_ALLE STAPEL_VERDECKEN HOLEN_xMULT">
        <VERKNÜPFT> "|WASTE|" </VERKNÜPFT> <ANORDNUNG/> </STAPEL>
    <STAPEL NAME="WASTE" STAPELTYP="MUELL"><ANORDNUNG/></STAPEL> </V>)";

// A pointer far from every card.
const Kartenmanager::Vec2 QUICKSAVE_OFF_TABLE(-1.0e6f, -1.0e6f);

// Collects what the log shows.
struct QuicksaveLogCapture : Orvo::LogConsole {
    // The logger holds a single console, and the destructor sets it to null instead of putting
    // back an earlier one. Two captures must therefore not overlap: the end of the inner one would
    // leave the outer one deaf.
    QuicksaveLogCapture() { Orvo::MyLogger_buff::getInstance().setConsole(this); }
    ~QuicksaveLogCapture() override { Orvo::MyLogger_buff::getInstance().setConsole(nullptr); }
    void setTextAttribute(uint16_t) override {}
    void write(std::wstring_view text) override { lines += text; }
    void show(bool) override {}
    // The logger buffers its text, so pubsync pushes out what is pending before lines is searched.
    // Reading lines directly, without a call to this first, can miss the latest messages.
    bool contains(const std::wstring& part) {
        Orvo::MyLogger_buff::getInstance().pubsync();
        return lines.find(part) != std::wstring::npos;
    }
    std::wstring lines;
};

// The node as the profile file holds it, read back from its text.
Orvo::XMLNode quicksaveThroughText(const Orvo::XMLNode& node) {
    // Going through the written bytes and the parser, instead of handing the node on in memory,
    // makes the tests fail for any value that the text format cannot carry.
    std::string bytes;
    Orvo::appendConfigUTF16(node, bytes, 0);
    std::wstring text;
    // Two bytes make one character, low byte first: 0xD6 0x00 becomes 0x00D6. The casts to
    // unsigned char matter because a signed 0xD6 would be extended to a negative number and spoil
    // the upper bits.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    Orvo::XMLNode back;
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns a node. The copy to a narrow string only serves the failure message.
    EXPECT_TRUE(Orvo::loadConfigText(back, text)) << std::string(text.begin(), text.end());
    return back;
}

// Turns a whole node, with its attributes and children, into bytes so that two states of it can be
// compared with one equality check. The result is for comparing, not for printing.
std::string quicksaveText(const Orvo::XMLNode& node) {
    std::string bytes;
    Orvo::appendConfigUTF16(node, bytes, 0);
    return bytes;
}

// Where every card lies and how, keyed by card id.
struct QuicksaveCardState {
    // Pile names and card ids are stored instead of pointers, so a state taken from one table can
    // still be compared after that table, or even its card manager, has been replaced.
    std::wstring pile;  // empty: off the piles
    bool faceUp = false;
    platform::math::Vector4 locks;
    platform::math::Vector4 keys;
    platform::math::Vector2 position;  // in card sizes: the cards are sized to the table they lie on
};

// The fixture owns one GameStyle for the length of a test and lends it to whichever card manager
// is current. A reset or a new manager has to be given the style again, which dealTable does for
// every table it builds.
class QuicksaveTest : public DealtTableFixture {
protected:
    QuicksaveTest() {
        style = new GameStyle(std::wstring(L"QUICKSAVE_TEST"));
        // The tests expect a card laid on the goal to add exactly style->moveOnGoal, so the
        // automatic multiplier is kept out of the sums.
        style->autoMultiplier = false;
        manager().useGameStyle(style);
    }
    ~QuicksaveTest() override {
        // The manager has to let go of the style before the fixture gives up its reference; the
        // other way round it could be left with a pointer to a destroyed style.
        manager().useGameStyle(nullptr);
        style->release();
    }

    // A table of the test variant dealt from the number; with newManager on
    // a card manager made afresh.
    void dealTable(const std::wstring& number, bool quick = true, bool newManager = false) {
        // The order counts. The old table is cleared first, then the manager is replaced if asked
        // for, and only then are the style and the pointer position set, since a new manager knows
        // neither. Each line calls manager() afresh, because a reference taken before
        // resetForTests would belong to the old manager.
        manager().reset();
        if (newManager) Kartenmanager::resetForTests();
        manager().useGameStyle(style);
        // The pointer rests off the table, so hovering lifts no card.
        manager().mousePosition = QUICKSAVE_OFF_TABLE;
        readVariant(QUICKSAVE_VARIANT);
        // The number decides the deal and also becomes the name of the game: a table dealt from
        // L"7" is expected to report L"7" from getGameName, which the tests use to tell the saved
        // game from the fresh one.
        startGame(number, quick);
    }

    // The top card of one pile laid on another, recorded as a move.
    static void moveTop(const wchar_t* from, const wchar_t* to) {
        // The card is moved with removeCard and addCard directly, not by a click or a drag. It has
        // to leave the source before the target takes it, and both piles are laid out again before
        // the step is recorded, so that one call adds one complete step to the history.
        Kartenstapel* source = manager().findPile(from);
        Kartenstapel* target = manager().findPile(to);
        ASSERT_FALSE(source->getCards(true, true).empty());
        // The list runs from the bottom card to the top one, so back() is the card that nothing
        // covers and front() the lowest.
        Karte* card = source->getCards(true, true).back();
        ASSERT_TRUE(source->removeCard(card));
        ASSERT_TRUE(target->addCard(card, nullptr, true, true));
        source->relayout(nullptr);
        target->relayout(nullptr);
        manager().saveUndoStep();
    }

    // Lets every card reach its place; the game clock stands still.
    static void settleAnimations() {
        // 200 updates of 0.05 give the animations 10 units of time, while the 0.0 in front keeps
        // the clock where it is. Without that the saved time of 89.0625 could not be compared
        // exactly.
        for (int i = 0; i < 200; ++i) manager().update(0.0, 0.05, QUICKSAVE_OFF_TABLE);
    }

    // A game in progress: a card on the goal, locks and keys, a score, a
    // time, then saved.
    Orvo::XMLNode playAndSave() {
        // Pile A is dealt 2 + 3 = 5 cards, B 4 and G none. After the two moves A has 5 - 1 + 1 =
        // 5, B 3 and G 1. B's three cards still fill MAIN with two and leave one in MORE, so both
        // arrangements have something to save.
        dealTable(L"7");
        moveTop(L"A", L"G");
        moveTop(L"B", L"A");
        // The lowest cards of A and B get the keys and locks, so the later moves of top cards in
        // the tests do not take them away from their piles.
        manager().findPile(L"A")->getCards(true, true).front()->setKeys({1.0f, 0.0f, 0.5f, 0.0f}, 0.0f, 0.0f);
        manager().findPile(L"B")->getCards(true, true).front()->setLocks({0.5f, 0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
        // These are set after the moves and so replace whatever the card on the goal earned. The
        // fractions .5, .125 and .0625 are exact in binary, so a difference after loading is not a
        // rounding effect of the chosen numbers.
        manager().scorePlus = 1234.5f;
        manager().scoreMinus = -67.125f;
        manager().time = 89.0625f;
        // The cards come to rest before the save, because callers record the positions on this
        // table afterwards and compare them with a restored table that has settled too.
        settleAnimations();
        Orvo::XMLNode node(L"QUICK_SAVE");
        EXPECT_TRUE(manager().writeQuickSave(node));
        return quicksaveThroughText(node);
    }

    // Reads a save that must fit; the log tells why when it does not.
    static void restore(Orvo::XMLNode& node) {
        // The capture starts before the read, so the reason for a refusal is in the failure
        // message. The contains call is there only for its flush; its result is not used.
        QuicksaveLogCapture log;
        const bool read = manager().readQuickSave(node);
        log.contains(L"");
        // A failed ASSERT leaves only this helper, not the test that called it. That is why the
        // callers wrap restore in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(read) << std::string(log.lines.begin(), log.lines.end());
    }

    static std::map<uint32_t, QuicksaveCardState> cardStates() {
        // Walks the manager's cards, not the piles, so the three cards that lie on no pile are
        // recorded as well, with an empty pile name.
        std::map<uint32_t, QuicksaveCardState> states;
        for (Karte* card : manager().getCards()) {
            QuicksaveCardState& s = states[card->getId()];
            s.pile = card->getPile() ? card->getPile()->getName() : std::wstring();
            s.faceUp = card->isFaceUp();
            s.locks = card->getLocks(false);
            s.keys = card->getKeys(false);
            const platform::math::Vector2 at = card->getPosition(false), size = card->getSize();
            // A position divided by the card size stays comparable between tables of different
            // scale: x = 150 with cards 100 wide gives 1.5. A card without a size keeps its raw
            // position, which avoids a division by zero.
            s.position = {size.x > 0.0f ? at.x / size.x : at.x, size.y > 0.0f ? at.y / size.y : at.y};
        }
        return states;
    }

    static std::map<std::wstring, std::vector<uint32_t>> arrangementIds() {
        // Maps pile and place to the card ids in their order, so one comparison covers which cards
        // lie where and in what sequence. The second arrangement of B, for example, has the key
        // B/1.
        std::map<std::wstring, std::vector<uint32_t>> ids;
        for (const std::wstring& name : QUICKSAVE_PILES) {
            // Unnamed arrangements are named after their object ids, which
            // differ from table to table: they go by their place.
            const std::vector<Kartenstapel::Anordnung*>& arrangements = manager().findPile(name)->getAnordnungen();
            for (size_t place = 0; place < arrangements.size(); ++place) {
                // The index operator creates the entry even if the arrangement holds no card. An
                // empty goal pile thus appears as G/0 with an empty list, and two tables of the
                // variant have the same keys.
                std::vector<uint32_t>& list = ids[name + L"/" + std::to_wstring(place)];
                for (const Karte* card : arrangements[place]->getCards()) list.push_back(card->getId());
            }
        }
        return ids;
    }

    GameStyle* style = nullptr;
};

TEST_F(QuicksaveTest, GameInProgressComesBackOnAFreshTableAndPlaysOn) {
    // The second table is dealt quickly by the same card manager, or by a
    // new one with the deal's flights still waiting for their start.
    for (const bool quickDeal : {true, false}) {
        SCOPED_TRACE(quickDeal ? "quick deal" : "visible deal, new card manager");
        // The table that wrote the save is still standing after this call, so the expected states
        // are taken from it directly. The node itself is replaced below by a second save that also
        // carries the money and the wildcard flag's chance to slip in.
        Orvo::XMLNode node = playAndSave();
        const std::map<uint32_t, QuicksaveCardState> saved = cardStates();
        const std::map<std::wstring, std::vector<uint32_t>> savedArrangements = arrangementIds();
        const uint32_t savedGoalCount = manager().goalCount1;
        Karte* flagged = manager().getCards()[0];
        // The flag is set while saving and cleared on the fresh table, so if loading brought it
        // back, the check for false further down would fail.
        flagged->setIsWildcard(true);
        manager().setMoney(500.0f, true);
        Orvo::XMLNode again(L"QUICK_SAVE");
        ASSERT_TRUE(manager().writeQuickSave(again));
        node = quicksaveThroughText(again);

        // In the second round resetForTests replaces the card manager. Card pointers from before,
        // such as flagged, must not be used from here on; the comparisons below rely on ids and
        // names alone.
        dealTable(L"4242", quickDeal, !quickDeal);
        // If both numbers gave the same deal, the comparison after loading would pass even if
        // nothing had been restored.
        ASSERT_NE(arrangementIds(), savedArrangements) << "the fresh deal differs";
        // The fresh table gets 20 so that the 500 expected below can only come from the save.
        manager().setMoney(20.0f, true);
        manager().getCards()[0]->setIsWildcard(false);
        ASSERT_NO_FATAL_FAILURE(restore(node));
        // The fresh deal may still have cards in flight, and restored cards may still be moving.
        // Positions are compared only after everything has come to rest.
        settleAnimations();

        EXPECT_EQ(arrangementIds(), savedArrangements);
        const std::map<uint32_t, QuicksaveCardState> restored = cardStates();
        // Equal sizes are required before the loop, which looks each saved id up with at(); that
        // throws if a card is absent.
        ASSERT_EQ(restored.size(), saved.size());
        for (const auto& [id, want] : saved) {
            SCOPED_TRACE("card " + std::to_string(id));
            const QuicksaveCardState& got = restored.at(id);
            EXPECT_EQ(got.pile, want.pile);
            EXPECT_EQ(got.faceUp, want.faceUp);
            EXPECT_EQ(got.locks, want.locks);
            EXPECT_EQ(got.keys, want.keys);
            // Only cards on a pile have their position compared. The tolerance is in card sizes,
            // so 1e-4 means a ten-thousandth of a card's width or height.
            if (!want.pile.empty()) {
                EXPECT_NEAR(got.position.x, want.position.x, 1e-4f);
                EXPECT_NEAR(got.position.y, want.position.y, 1e-4f);
            }
        }
        // Each pile's cards lie on one another in their order, B's second
        // arrangement going on from the first.
        for (const std::wstring& name : QUICKSAVE_PILES) {
            // For B the chain holds three cards, two from MAIN and one from MORE, which gives two
            // links to check. Each card must be covered by its successor and by no other, across
            // the border between the arrangements too.
            const std::vector<Karte*> chain = manager().findPile(name)->getCards(true, true);
            for (size_t i = 0; i + 1 < chain.size(); ++i)
                EXPECT_EQ(chain[i]->getCoveringCards(), std::vector<Karte*>{chain[i + 1]});
        }
        for (Karte* card : manager().getCards()) {
            // A card that has left the piles must not keep covering links from the fresh deal, or
            // it would still count as lying on or under a card in play.
            if (card->getPile()) continue;
            EXPECT_TRUE(card->getCoveringCards().empty() && card->getCoveredCards().empty());
        }

        // Score, money and clock as saved; the card already on the goal
        // earns nothing again. Wildcard flags are not part of the save.
        EXPECT_FLOAT_EQ(manager().getScorePlus(), 1234.5f);
        EXPECT_FLOAT_EQ(manager().getScoreMinus(), -67.125f);
        EXPECT_FLOAT_EQ(manager().getTime(), 89.0625f);
        EXPECT_EQ(manager().getGameName(), L"7");
        EXPECT_EQ(manager().goalCount1, savedGoalCount);
        EXPECT_FLOAT_EQ(manager().getMoney(), 500.0f);
        EXPECT_FLOAT_EQ(manager().getShownMoney(), 500.0f) << "the money shows at once";
        EXPECT_FALSE(manager().getCards()[0]->getIsWildcard());

        // Play goes on: the next card onto the goal scores once.
        moveTop(L"A", L"G");
        EXPECT_EQ(manager().goalCount1, savedGoalCount + 1);
        EXPECT_FLOAT_EQ(manager().getScorePlus(), 1234.5f + style->moveOnGoal);
        // One step back is reported as -1. It undoes the move just made and lands on the restored
        // table, which is the first entry of the history.
        EXPECT_EQ(manager().undoStep(-1, false), -1);
        EXPECT_EQ(arrangementIds(), savedArrangements) << "undo goes back to the restored table";
    }
}

TEST_F(QuicksaveTest, NothingIsWrittenOnceTheGameIsOver) {
    struct Case {
        const char* label;
        uint8_t status;
        bool finished;
        bool written;
    };
    // Status and finished are set independently. In the row for a given up game the status still
    // says running, so the finished flag by itself has to stop the write.
    const std::vector<Case> cases = {
        {"running", GAME_RUNNING, false, true},
        {"won", GAME_WON, true, false},
        {"lost", GAME_LOST, true, false},
        {"given up", GAME_RUNNING, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dealTable(L"7");
        // A game stored earlier, with the statistics kept beside it.
        Orvo::XMLNode node(L"QUICK_SAVE");
        // The node starts with content from another game. A refused write must leave it whole,
        // while a successful one has to replace the name and drop the STATISTIK child.
        node.addAttribute(L"GAME_NAME", L"earlier");
        node.addChild(L"STATISTIK").addAttribute(L"NAME", L"STATS");
        // The text is taken before the write, so the check after a refusal covers the entire node
        // and not just single attributes.
        const std::string before = quicksaveText(node);

        manager().status = c.status;
        manager().finished = c.finished;
        EXPECT_EQ(manager().writeQuickSave(node), c.written);
        EXPECT_EQ(node.name, L"QUICK_SAVE");
        if (!c.written) {
            EXPECT_EQ(quicksaveText(node), before) << "the stored game stays";
            continue;
        }
        // Every card gets a KARTE node, including the three on no pile, so this variant gives 12
        // of them and 3 STAPEL nodes.
        EXPECT_EQ(node.countChildren(L"KARTE"), manager().getCards().size());
        EXPECT_EQ(node.countChildren(L"STAPEL"), manager().getPiles().size());
        EXPECT_EQ(node.countChildren(L"STATISTIK"), 0u) << "the old content gives way";
        ASSERT_NE(node.findAttribute(L"GAME_NAME"), nullptr);
        EXPECT_EQ(node.findAttribute(L"GAME_NAME")->value, L"7");
        ASSERT_NE(node.findAttribute(L"GAMESTATUS"), nullptr);
        // A running game is stored with the status 0. The check for null comes first because
        // findAttribute gives null for a missing attribute.
        EXPECT_EQ(node.findAttribute(L"GAMESTATUS")->value, L"0");
    }
}

TEST_F(QuicksaveTest, LoadingLeavesOneUndoStep) {
    Orvo::XMLNode node = playAndSave();
    const std::map<std::wstring, std::vector<uint32_t>> savedArrangements = arrangementIds();
    // Two more moves lengthen the history and change the table, so loading has both something to
    // cut off and something to put back.
    moveTop(L"A", L"B");
    moveTop(L"B", L"G");
    ASSERT_GT(manager().getStepCount(), 1u);

    ASSERT_NO_FATAL_FAILURE(restore(node));
    EXPECT_EQ(manager().getStepCount(), 1u);
    EXPECT_EQ(manager().getIndex(), 0);
    // Cards, piles and arrangements each keep a history of their own beside the manager's. All of
    // them have to shrink to one step together, or an undo would find the counts out of line with
    // each other.
    for (Karte* card : manager().getCards()) EXPECT_EQ(card->getUndo().getStepCount(), 1u);
    for (Kartenstapel* pile : manager().getPiles()) {
        EXPECT_EQ(pile->getUndo().getStepCount(), 1u);
        for (Kartenstapel::Anordnung* a : pile->getAnordnungen()) EXPECT_EQ(a->getStepCount(), 1u);
    }
    const float score = manager().getScorePlus();
    // With a single step there is nothing to go back to, so the result is 0 where a successful
    // step back gives -1. The attempt must change neither the score nor the cards.
    EXPECT_EQ(manager().undoStep(-1, true), 0) << "nothing before the restored table";
    EXPECT_FLOAT_EQ(manager().getScorePlus(), score);
    EXPECT_EQ(arrangementIds(), savedArrangements);
}

TEST_F(QuicksaveTest, SavedGameThatDoesNotFitIsRefusedAndTheTableStays) {
    using Edit = std::function<void(Orvo::XMLNode&)>;
    // Saved piles carry an id, not a name, so the name is turned into an id through the table. The
    // edits run while the table that wrote the save still stands.
    const auto pileNode = [](Orvo::XMLNode& save, const wchar_t* name) -> Orvo::XMLNode& {
        const uint32_t id = manager().findPile(name)->getId();
        for (auto& child : save.children)
            if (child->name == L"STAPEL" && child->findAttribute(L"ID")->getUInt() == id) return *child;
        // The lambda returns a reference and has to hand back something valid even when the pile
        // is not found; the failure is recorded and the save itself is returned.
        ADD_FAILURE() << "no STAPEL";
        return save;
    };
    // The result of getChild is dereferenced at once, so the caller must ask for a child that
    // exists.
    const auto firstOf = [](Orvo::XMLNode& parent, const wchar_t* name) -> Orvo::XMLNode& {
        return *parent.getChild(name);
    };
    // The child is found by its address, so a sibling with the same content stays. Erasing
    // destroys the node, and the reference passed in must not be used afterwards.
    const auto removeChild = [](Orvo::XMLNode& parent, const Orvo::XMLNode& child) {
        auto& siblings = parent.children;
        siblings.erase(
            std::remove_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == &child; }),
            siblings.end());
    };
    struct Case {
        const char* label;
        Edit edit;
    };
    // Each row spoils one thing in a save that would otherwise fit. Note the spelling: the saved
    // nodes are called ANNORDNUNG with a double N, while the variant text has ANORDNUNG.
    const std::vector<Case> cases = {
        {"a card missing", [&](Orvo::XMLNode& s) { removeChild(s, firstOf(s, L"KARTE")); }},
        {"a card given twice",
         [&](Orvo::XMLNode& s) { s.addChild(std::make_unique<Orvo::XMLNode>(firstOf(s, L"KARTE"))); }},
        {"a card no table has", [&](Orvo::XMLNode& s) { s.addChild(L"KARTE").addAttribute(L"ID", L"12"); }},
        {"a card on two piles",
         [&](Orvo::XMLNode& s) {
             // The first card of A is also entered on G and stays listed on A, so the save as a
             // whole names it in two places although each list is fine by itself.
             Orvo::XMLNode& a = firstOf(pileNode(s, L"A"), L"ANNORDNUNG");
             firstOf(pileNode(s, L"G"), L"ANNORDNUNG").addValue(a.getValue(0)->value);
         }},
        {"a card listed twice in one arrangement",
         [&](Orvo::XMLNode& s) {
             Orvo::XMLNode& a = firstOf(pileNode(s, L"A"), L"ANNORDNUNG");
             a.addValue(a.getValue(0)->value);
         }},
        {"an unknown card on a pile",
         [&](Orvo::XMLNode& s) { firstOf(pileNode(s, L"G"), L"ANNORDNUNG").addValue(L"999"); }},
        {"a card id that is no number",
         [&](Orvo::XMLNode& s) { firstOf(pileNode(s, L"A"), L"ANNORDNUNG").getValue(0)->value = L"x1"; }},
        {"an unknown pile", [&](Orvo::XMLNode& s) { s.addChild(L"STAPEL").addAttribute(L"ID", L"42"); }},
        {"a pile missing", [&](Orvo::XMLNode& s) { removeChild(s, pileNode(s, L"G")); }},
        {"a pile given twice",
         [&](Orvo::XMLNode& s) {
             auto copy = std::make_unique<Orvo::XMLNode>(pileNode(s, L"G"));
             // The copy of G would bring its card along. Its lists are emptied so that the
             // repeated pile is the only thing wrong, and not a card listed on two piles.
             for (auto& a : copy->children) a->values.clear();
             s.addChild(std::move(copy));
         }},
        {"an arrangement missing",
         [&](Orvo::XMLNode& s) {
             // Index 1 is the second arrangement, MORE, which still holds one card at this point.
             // Its KARTE node remains, so only the arrangement is gone from the save.
             Orvo::XMLNode& b = pileNode(s, L"B");
             removeChild(b, *b.getChild(L"ANNORDNUNG", 1));
         }},
        {"an arrangement the pile lacks",
         [&](Orvo::XMLNode& s) { pileNode(s, L"B").getChild(L"ANNORDNUNG", 1)->findAttribute(L"NAME")->value = L"X"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Orvo::XMLNode node = playAndSave();
        // The edit comes before the next deal because pileNode looks the ids up on the current
        // table.
        c.edit(node);
        dealTable(L"4242");
        // One move gives the table a history and a score of its own, so a loader that cleared
        // either before refusing would be noticed.
        moveTop(L"A", L"G");
        const std::map<uint32_t, QuicksaveCardState> before = cardStates();
        const std::map<std::wstring, std::vector<uint32_t>> arrangementsBefore = arrangementIds();
        const size_t steps = manager().getStepCount();
        const float score = manager().getScorePlus();

        // Opened only after both deals, so the word searched for below must come from this read.
        QuicksaveLogCapture log;
        EXPECT_FALSE(manager().readQuickSave(node));
        EXPECT_TRUE(log.contains(L"discarded")) << std::string(log.lines.begin(), log.lines.end());
        EXPECT_EQ(arrangementIds(), arrangementsBefore);
        const std::map<uint32_t, QuicksaveCardState> after = cardStates();
        for (const auto& [id, want] : before) {
            EXPECT_EQ(after.at(id).pile, want.pile);
            EXPECT_EQ(after.at(id).faceUp, want.faceUp);
        }
        EXPECT_EQ(manager().getStepCount(), steps) << "the history stays";
        EXPECT_FLOAT_EQ(manager().getScorePlus(), score);
        EXPECT_EQ(manager().getGameName(), L"4242");
    }
}

TEST_F(QuicksaveTest, OlderScoreAttribute) {
    struct Case {
        const char* label;
        // Attributes are applied from first to last, which is what the cases depend on. SCORE
        // 750.5 gives 750.5 and 0; a SCORE_MINUS of -20 after it then changes only the second
        // value, leaving 750.5 and -20.
        std::vector<std::pair<std::wstring, std::wstring>> attributes;  // in this order
        float plus;
        float minus;
    };
    const std::vector<Case> cases = {
        {"SCORE alone sets the earned part and clears the time part", {{L"SCORE", L"750.5"}}, 750.5f, 0.0f},
        {"a later SCORE_PLUS wins", {{L"SCORE", L"750.5"}, {L"SCORE_PLUS", L"800"}}, 800.0f, 0.0f},
        {"a later SCORE_MINUS wins", {{L"SCORE", L"750.5"}, {L"SCORE_MINUS", L"-20"}}, 750.5f, -20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Orvo::XMLNode node = playAndSave();
        // The save written just now carries both newer attributes. They are taken out so that the
        // score depends on the row's attributes alone.
        node.attributes.erase(
            std::remove_if(node.attributes.begin(), node.attributes.end(),
                           [](const auto& a) { return a->name == L"SCORE_PLUS" || a->name == L"SCORE_MINUS"; }),
            node.attributes.end());
        for (const auto& [key, value] : c.attributes) node.addAttribute(key, value);
        dealTable(L"4242");
        // With -5 on the fresh table, an expected 0 shows that SCORE clears the time part and does
        // not merely leave it as dealt.
        manager().scoreMinus = -5.0f;
        ASSERT_NO_FATAL_FAILURE(restore(node));
        settleAnimations();
        EXPECT_FLOAT_EQ(manager().getScorePlus(), c.plus);
        EXPECT_FLOAT_EQ(manager().getScoreMinus(), c.minus);
    }
}

// A save from before the money was kept, or with money that is no amount,
// leaves the money the new deal brought; the latter says so in the log.
TEST_F(QuicksaveTest, SavedMoneyThatIsMissingOrNoAmountLeavesTheDealsMoney) {
    struct Case {
        const char* label;
        const wchar_t* saved;  // MONEY as stored; null: none stored
        float money;
        bool logged;
    };
    // In the rows with a logged message the text is present but unusable. L"12x" starts with a
    // number and L"inf" can be read as one, so parsing a prefix or accepting whatever parses is
    // not enough.
    const Case cases[] = {
        {"as written", L"", 500.0f, false},  {"a save from before the money was kept", nullptr, 20.0f, false},
        {"no number", L"viel", 20.0f, true}, {"a number with something after it", L"12x", 20.0f, true},
        {"below zero", L"-40", 20.0f, true}, {"not finite", L"inf", 20.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dealTable(L"7");
        manager().setMoney(500.0f, true);
        Orvo::XMLNode written(L"QUICK_SAVE");
        ASSERT_TRUE(manager().writeQuickSave(written));
        Orvo::XMLNode node = quicksaveThroughText(written);
        ASSERT_NE(node.findAttribute(L"MONEY"), nullptr);
        // Null removes the attribute and a non-empty text replaces it; otherwise the node keeps
        // the amount that was written.
        if (!c.saved) {
            node.attributes.erase(std::remove_if(node.attributes.begin(), node.attributes.end(),
                                                 [](const auto& a) { return a->name == L"MONEY"; }),
                                  node.attributes.end());
        } else if (*c.saved) {
            node.findAttribute(L"MONEY")->value = c.saved;
        }
        dealTable(L"4242");
        manager().setMoney(20.0f, true);
        QuicksaveLogCapture log;
        // Bad money does not make the loader refuse the game: the read succeeds and only the
        // amount is left alone, unlike the misfits in cards and piles, which discard the whole
        // save.
        ASSERT_TRUE(manager().readQuickSave(node));
        EXPECT_FLOAT_EQ(manager().getMoney(), c.money);
        EXPECT_EQ(log.contains(L"MONEY"), c.logged);
    }
}

// The fetches a stock has left are part of the saved game: a stock that
// used one of its two redeals still has one after loading, and a save from
// before the count was kept (or with a count that is no number) leaves the
// count the new deal gave.
TEST_F(QuicksaveTest, TheStocksRedealsLeftComeBackWithTheGame) {
    // Does what dealTable does, but for the variant with the stock. The style and pointer position
    // are set again after the reset here too.
    auto dealRedeal = [this](const std::wstring& number) {
        manager().reset();
        manager().useGameStyle(style);
        manager().mousePosition = QUICKSAVE_OFF_TABLE;
        readVariant(QUICKSAVE_REDEAL_VARIANT);
        startGame(number);
    };
    // Deals the whole stock to the waste, one click per card.
    auto dealOut = [] {
        // The ASSERT in the loop ends only this lambda, so its callers check for a fatal failure.
        // It also keeps a click that is refused from looping for ever on a stock that does not
        // shrink.
        Kartenstapel* stock = manager().findPile(L"STOCK");
        while (!stock->getFreeCards().empty()) ASSERT_TRUE(stock->clickFaceDown(stock->getFreeCards().front()));
    };
    // The counts come in the order of the piles, stock first. The waste has no REST_COUNT_HOLEN in
    // the variant and shows -1.
    auto counts = [] {
        std::vector<int32_t> fetches;
        for (const Kartenstapel* pile : manager().getPiles()) fetches.push_back(pile->restCountHolen);
        return fetches;
    };
    struct Case {
        const char* label;
        const wchar_t* saved;  // the STOCK's REST_COUNT_HOLEN as stored; null: none stored
        std::vector<int32_t> restored;
        bool logged;
    };
    const Case cases[] = {
        {"as written", L"", {1, -1}, false},
        {"a save from before the count was kept", nullptr, {2, -1}, false},
        {"a count that is no number", L"eins", {2, -1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dealRedeal(L"5");
        ASSERT_NO_FATAL_FAILURE(dealOut());
        // clickEmpty needs the stock to be dealt out first. It fetches the three cards back and
        // lowers the count from 2 to 1.
        ASSERT_TRUE(manager().findPile(L"STOCK")->clickEmpty()) << "the first redeal";
        manager().saveUndoStep();
        const std::vector<int32_t> written = counts();
        ASSERT_EQ(written, (std::vector<int32_t>{1, -1}));
        Orvo::XMLNode saved(L"QUICK_SAVE");
        ASSERT_TRUE(manager().writeQuickSave(saved));
        Orvo::XMLNode node = quicksaveThroughText(saved);
        for (const auto& pileNode : node.children) {
            if (pileNode->name != L"STAPEL") continue;
            ASSERT_NE(pileNode->findAttribute(L"REST_COUNT_HOLEN"), nullptr) << "every pile writes its count";
            // All piles are checked for the attribute, but only the stock's node is edited, so the
            // waste keeps its written count in every case.
            if (pileNode->findAttribute(L"ID")->getUInt() != manager().findPile(L"STOCK")->getId()) continue;
            if (!c.saved)
                pileNode->attributes.erase(std::remove_if(pileNode->attributes.begin(), pileNode->attributes.end(),
                                                          [](const auto& a) { return a->name == L"REST_COUNT_HOLEN"; }),
                                           pileNode->attributes.end());
            else if (*c.saved)
                pileNode->findAttribute(L"REST_COUNT_HOLEN")->value = c.saved;
        }

        // The new deal starts with 2 again, so a count of 1 after loading can only have come from
        // the save.
        dealRedeal(L"6");
        QuicksaveLogCapture log;
        ASSERT_TRUE(manager().readQuickSave(node));
        EXPECT_EQ(counts(), c.restored);
        EXPECT_EQ(log.contains(L"REST_COUNT_HOLEN"), c.logged);
    }

    // Played on from the restored count: one more redeal, then none.
    dealRedeal(L"5");
    ASSERT_NO_FATAL_FAILURE(dealOut());
    ASSERT_TRUE(manager().findPile(L"STOCK")->clickEmpty());
    Orvo::XMLNode node(L"QUICK_SAVE");
    ASSERT_TRUE(manager().writeQuickSave(node));
    dealRedeal(L"6");
    ASSERT_NO_FATAL_FAILURE(restore(node));
    // The save was made right after the first redeal, with the cards back in the stock, so they
    // have to be dealt out again before another fetch. The count goes 2, 1 in the save, then 0
    // after the second redeal, and the third is refused.
    ASSERT_NO_FATAL_FAILURE(dealOut());
    EXPECT_TRUE(manager().findPile(L"STOCK")->clickEmpty()) << "the second redeal";
    ASSERT_NO_FATAL_FAILURE(dealOut());
    EXPECT_FALSE(manager().findPile(L"STOCK")->clickEmpty()) << "no third";
}

TEST_F(QuicksaveTest, LoadingOverAnEndedGameResumesPlay) {
    Orvo::XMLNode node = playAndSave();
    const uint32_t goalCount = manager().goalCount1;
    dealTable(L"4242");
    // Both marks of an ended game are set, and loading has to undo both; the goal move below then
    // shows that scoring works again.
    manager().status = GAME_WON;
    manager().finished = true;

    ASSERT_NO_FATAL_FAILURE(restore(node));
    EXPECT_EQ(manager().getStatus(), GAME_RUNNING);
    EXPECT_FALSE(manager().isGameFinished());
    moveTop(L"A", L"G");
    EXPECT_EQ(manager().goalCount1, goalCount + 1);
    EXPECT_FLOAT_EQ(manager().getScorePlus(), 1234.5f + style->moveOnGoal) << "the move to the goal scores";
}

TEST_F(QuicksaveTest, PileStateNamesItsArrangementsAndSkipsWhatItLacks) {
    dealTable(L"7");
    Kartenstapel* pile = manager().findPile(L"B");
    Orvo::XMLNode node(L"STAPEL");
    // B was dealt four cards and MAIN takes at most two, so each of its two arrangements is
    // written with two.
    pile->writeState(node);
    ASSERT_EQ(node.countChildren(L"ANNORDNUNG"), 2u);
    EXPECT_EQ(node.getChild(L"ANNORDNUNG", 0)->findAttribute(L"NAME")->value, L"MAIN");
    EXPECT_EQ(node.getChild(L"ANNORDNUNG", 1)->findAttribute(L"NAME")->value, L"MORE");
    EXPECT_EQ(node.getChild(L"ANNORDNUNG", 0)->getValueCount(), 2u);

    // MAIN takes A's top card and an unknown id; an arrangement the pile
    // lacks is passed over; MORE, not named, keeps its cards.
    Karte* fromA = manager().findPile(L"A")->getCards(true, true).back();
    const std::vector<Karte*> more = pile->findAnordnung(L"MORE")->getCards();
    Orvo::XMLNode edited(L"STAPEL");
    Orvo::XMLNode& main = edited.addChild(L"ANNORDNUNG");
    main.addAttribute(L"NAME", L"MAIN");
    // MAIN held two other cards. Reading replaces its list instead of adding to it, so this one
    // card is all that remains. The unknown 999 is skipped here, whereas a whole save containing
    // it is refused by readQuickSave before the table is touched.
    main.addValue(fromA->getId());
    main.addValue(L"999");
    Orvo::XMLNode& unknown = edited.addChild(L"ANNORDNUNG");
    unknown.addAttribute(L"NAME", L"NOWHERE");
    unknown.addValue(manager().getCards()[1]->getId());
    // The card is taken off A first, so that it lies on no pile when readState puts it on B.
    manager().findPile(L"A")->removeCard(fromA);
    // Pile and card get different scales, 0.5 and 1.0, so the check at the end shows that a card
    // read onto a pile takes over the pile's scale.
    pile->setScale(0.5f);
    fromA->setScale(1.0f, 0.0f, 0.0f);

    pile->readState(edited, manager().getCards());
    EXPECT_EQ(pile->findAnordnung(L"MAIN")->getCards(), std::vector<Karte*>{fromA});
    EXPECT_EQ(pile->findAnordnung(L"MORE")->getCards(), more);
    EXPECT_EQ(fromA->getPile(), pile);
    EXPECT_EQ(fromA->getLastPileName(), L"B");
    EXPECT_FLOAT_EQ(fromA->getScale(false), 0.5f);
}

TEST_F(QuicksaveTest, CardStateKeepsWhatTheNodeDoesNotName) {
    dealTable(L"7");
    Karte* card = manager().getCards()[0];
    // The card is turned face up first, so the stored VISIBLE of 0 has something to change, while
    // the locks and keys absent from the node must stay as set.
    card->setFaceUp(true, 0.0f, 0.0f);
    card->setLocks({1.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    card->setKeys({0.0f, 0.25f, 0.0f, 0.0f}, 0.0f, 0.0f);
    Orvo::XMLNode node(L"KARTE");
    node.addAttribute(L"VISIBLE", L"0");
    card->readState(node);
    EXPECT_FALSE(card->isFaceUp());
    EXPECT_EQ(card->getLocks(false), (platform::math::Vector4{1.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(card->getKeys(false), (platform::math::Vector4{0.0f, 0.25f, 0.0f, 0.0f}));
}

}  // namespace
