// Statistics sets and their manager: every counter operation reaches every
// active set, the list keeps one set per name (also when the player's set is
// replaced), the stored node reads back exactly, play time keeps growing in
// a long career, and the card table's combo and multiplier hooks count.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "game/table/kartenmanager.h"
#include "game/table/stats/statistik.h"
#include "game/table/stats/statistik_hooks.h"
#include "game/table/stats/statistik_manager.h"
#include "stats_support.h"
#include "testing/config_test_helpers.h"
#include "testing/reset.h"

namespace {

using Solitaire::Statistik;
using Solitaire::StatistikManager;

// The 14 keys that counterForKey is asked for in these tests. Play time and best multiplier are
// missing because they are not unsigned counters and have getters of their own. The loops over
// this list also check the counters an operation must leave alone, so a new unsigned counter is
// only covered once its key is added here.
const std::vector<std::wstring> statistikUnsignedKeys = {
    L"MOUSE_KM", L"CLICK", L"DBL_CLICK", L"FAIL_DBL_CLICK", L"STARTED",    L"WON",   L"END", L"UNDOS",
    L"TIPPS",    L"MOVED", L"MIX",       L"MAX_COMBO",      L"ANZ_COMBOS", L"COMBOS"};

// The manager is a singleton, so sets and counts would carry over from one test to the next.
// Resetting on both sides gives each test a manager holding just the DEFAULT set and leaves
// nothing behind for other fixtures.
class StatistikTest : public ::testing::Test {
protected:
    void SetUp() override { orvo::testing::resetAllForTests(); }
    void TearDown() override { orvo::testing::resetAllForTests(); }

    static StatistikManager& manager() { return StatistikManager::getInstance(); }

    // DEFAULT, then STATS made by the manager, then a variant's own set.
    static std::vector<Statistik*> openGameSets() {
        manager().createStatistik(L"STATS");
        // This local reference ends with the function. The one taken by the list keeps the set
        // alive, so the returned raw pointers hold only while the sets stay listed.
        auto variant = Orvo::makeRef<Statistik>(L"VAR_STATS");
        manager().addStatistik(variant.get());
        return manager().getActive();
    }

    // Keeps the order of the list, so comparisons also pin where a replaced set ends up.
    static std::vector<std::wstring> activeNames() {
        std::vector<std::wstring> names;
        for (Statistik* s : manager().getActive()) names.push_back(s->getName());
        return names;
    }
};

TEST_F(StatistikTest, EveryOperationChangesItsCounterInEveryActiveSet) {
    // One operation, the key it should change and the value expected there when starting from
    // zero.
    struct Case {
        std::wstring key;
        std::function<void(StatistikManager&)> operation;
        uint32_t expected;
    };
    // The last two rows reach MOVED and MAX_COMBO by key instead of through addMoved and
    // setMaxCombo, so both routes must end in the same counter.
    const std::vector<Case> cases = {
        {L"MOUSE_KM", [](StatistikManager& m) { m.addMouseKm(7); }, 7},
        {L"CLICK", [](StatistikManager& m) { m.incClick(); }, 1},
        {L"DBL_CLICK", [](StatistikManager& m) { m.incDblClick(); }, 1},
        {L"FAIL_DBL_CLICK", [](StatistikManager& m) { m.incFailDblClick(); }, 1},
        {L"STARTED", [](StatistikManager& m) { m.incStarted(); }, 1},
        {L"WON", [](StatistikManager& m) { m.incWon(); }, 1},
        {L"END", [](StatistikManager& m) { m.incEnd(); }, 1},
        {L"UNDOS", [](StatistikManager& m) { m.addUndos(4); }, 4},
        {L"TIPPS", [](StatistikManager& m) { m.incTipps(); }, 1},
        {L"MIX", [](StatistikManager& m) { m.incMix(); }, 1},
        {L"MOVED", [](StatistikManager& m) { m.addMoved(3); }, 3},
        {L"ANZ_COMBOS", [](StatistikManager& m) { m.incAnzCombos(); }, 1},
        {L"MAX_COMBO", [](StatistikManager& m) { m.setMaxCombo(6); }, 6},
        {L"COMBOS", [](StatistikManager& m) { m.incCombos(); }, 1},
        {L"MOVED", [](StatistikManager& m) { m.addCounter(L"MOVED", 5); }, 5},
        {L"MAX_COMBO", [](StatistikManager& m) { m.raiseCounter(L"MAX_COMBO", 9); }, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Each case needs counters at zero, otherwise values from earlier rows would show up as
        // unexpected changes. The manager is fetched anew after this call and no reference to it
        // is kept across it.
        StatistikManager::resetForTests();
        const std::vector<Statistik*> sets = openGameSets();
        ASSERT_EQ(sets.size(), 3u);
        c.operation(manager());
        for (Statistik* set : sets) {
            SCOPED_TRACE(set->getName());
            for (const std::wstring& key : statistikUnsignedKeys) {
                // Looks at all 14 counters in each of the three sets: the one named by the case
                // must hold the expected value and the other 13 must still be 0, which catches a
                // key mapped to the wrong counter.
                EXPECT_EQ(set->get(Statistik::counterForKey(key)), key == c.key ? c.expected : 0u) << key;
            }
            EXPECT_EQ(set->getTime(), 0.0);
        }
    }
}

TEST_F(StatistikTest, RaisingKeepsTheLargerValueAndTimeAndMultiplierReachEverySet) {
    const std::vector<Statistik*> sets = openGameSets();
    manager().setMaxCombo(5);
    // Smaller than the 5 before it, so it must leave the record as it is. The multiplier calls
    // below repeat this with 3 and 2.
    manager().setMaxCombo(2);
    manager().setBestMultiplier(3.0f);
    manager().setBestMultiplier(2.0f);
    manager().addTime(1.5);
    for (Statistik* set : sets) {
        EXPECT_EQ(set->getMaxCombo(), 5u);
        EXPECT_FLOAT_EQ(set->getBestMultiplier(), 3.0f);
        EXPECT_EQ(set->getTime(), 1.5);
    }
    // A name that is no unsigned counter changes nothing.
    EXPECT_FALSE(manager().addCounter(L"TIME", 1));
    EXPECT_FALSE(manager().raiseCounter(L"NO_SUCH", 1));
    // Would read 2.5 if TIME had been accepted as a counter key.
    EXPECT_EQ(sets[0]->getTime(), 1.5);
}

TEST_F(StatistikTest, OneSetPerNameInTheActiveList) {
    EXPECT_EQ(activeNames(), std::vector<std::wstring>{L"DEFAULT"});

    Statistik* first = manager().createStatistik(L"STATS");
    // Without this extra reference the first set would be gone once its replacement is created,
    // and its count could not be read.
    first->addRef();  // kept by this test
    manager().incClick();
    manager().createStatistik(L"VAR_STATS");
    // Replacing drops the old entry and appends the new one, so VAR_STATS moves ahead of STATS in
    // the list.
    Statistik* second = manager().createStatistik(L"STATS");
    EXPECT_EQ(activeNames(), (std::vector<std::wstring>{L"DEFAULT", L"VAR_STATS", L"STATS"}));
    EXPECT_EQ(manager().find(L"STATS"), second);
    // The click went to the first set, and the replacement does not inherit it.
    EXPECT_EQ(second->getClicks(), 0u);
    EXPECT_EQ(first->getRefCount(), 1);  // the list gave its reference back
    // Balances the addRef above and gives up the last reference.
    first->release();

    // The list takes a reference of its own and gives it back on removal;
    // adding the set that is already there keeps it alive and listed once.
    auto variant = Orvo::makeRef<Statistik>(L"VAR_STATS");
    // Takes the place of the VAR_STATS set created above, again at the end of the list.
    manager().addStatistik(variant.get());
    // One reference belongs to the local variant and one to the list.
    EXPECT_EQ(variant->getRefCount(), 2);
    manager().addStatistik(variant.get());
    EXPECT_EQ(variant->getRefCount(), 2);
    EXPECT_EQ(activeNames(), (std::vector<std::wstring>{L"DEFAULT", L"STATS", L"VAR_STATS"}));
    // Also when the list holds its only reference.
    orvotest::DeathLog deaths;
    Statistik* solo = manager().createStatistik(L"SOLO");
    deaths.watch(*solo);
    // The list must not release its old entry before it holds the new reference. Here both are the
    // same object with a single reference, so the wrong order would destroy the set while it is
    // being added.
    manager().addStatistik(solo);
    EXPECT_TRUE(deaths.names.empty());
    EXPECT_EQ(manager().find(L"SOLO"), solo);
    manager().removeStatistik(L"SOLO");
    // The list held the last reference, so removal destroys the set, and the log shows that this
    // happened only now.
    EXPECT_EQ(deaths.names, std::vector<std::wstring>{L"SOLO"});

    // Null is ignored: DEFAULT, STATS and VAR_STATS remain.
    manager().addStatistik(nullptr);
    EXPECT_EQ(manager().getActive().size(), 3u);
    manager().removeStatistik(L"VAR_STATS");
    EXPECT_EQ(variant->getRefCount(), 1);
    manager().removeStatistik(L"NOT_THERE");
    EXPECT_EQ(activeNames(), (std::vector<std::wstring>{L"DEFAULT", L"STATS"}));

    manager().reset();
    EXPECT_EQ(activeNames(), std::vector<std::wstring>{L"DEFAULT"});
    EXPECT_EQ(manager().getDefault(), manager().getActive()[0]);
    // DEFAULT had counted the click near the start, so 0 shows that reset also clears the player's
    // counts.
    EXPECT_EQ(manager().getDefault()->getClicks(), 0u);
}

// The player's set replaced by one of the same name must not leave the
// manager pointing at the released set: the new set is the player's now.
TEST_F(StatistikTest, ASetNamedLikeThePlayersReplacesIt) {
    auto stored = Orvo::makeRef<Statistik>(L"DEFAULT");
    stored->clicks = 40;
    manager().addStatistik(stored.get());
    // Adding a set under the player's name also moves the default pointer, not just the list
    // entry.
    ASSERT_EQ(manager().getDefault(), stored.get());
    manager().incClick();
    EXPECT_EQ(stored->getClicks(), 41u);

    Statistik* created = manager().createStatistik(L"DEFAULT");
    EXPECT_EQ(manager().getDefault(), created);
    EXPECT_EQ(manager().getActive(), std::vector<Statistik*>{created});
    // Only the local reference is left, so neither the list nor the default pointer still holds
    // the replaced set.
    EXPECT_EQ(stored->getRefCount(), 1);

    // Removed by name, the player's set stays readable and is still what
    // gets stored, but it counts no more.
    manager().incClick();
    manager().removeStatistik(L"DEFAULT");
    ASSERT_EQ(manager().getDefault(), created);
    // Comes after the removal, so it must not reach the set: the count stays at the 1 from the
    // click before it.
    manager().incClick();
    EXPECT_EQ(created->getClicks(), 1u);
    Orvo::XMLNode profile(L"STATISTIK");
    manager().writeDefault(profile);
    // writeDefault adds the set as a child of the node it is given, and that child has the same
    // tag as the outer node here.
    ASSERT_NE(profile.getChild(L"STATISTIK"), nullptr);
    EXPECT_EQ(profile.getChild(L"STATISTIK")->findAttribute(L"CLICK")->getValue(), L"1");
}

TEST_F(StatistikTest, WrittenSetReadsBackExactly) {
    auto written = Orvo::makeRef<Statistik>(L"VAR_STATS");
    uint32_t value = 4000000000u;
    // Values run from 4000000000 to 4000000013. They are above the signed 32-bit maximum of
    // 2147483647, so a signed conversion would show, and they differ per key, so two swapped keys
    // would too.
    for (const std::wstring& key : statistikUnsignedKeys) written->add(Statistik::counterForKey(key), value++);
    // A sum of sixtieths has no short decimal form, so the exact comparison after reading fails if
    // the writer rounds the time.
    for (int i = 0; i < 1000; ++i) written->addTime(1.0 / 60.0);
    written->addTime(123456.0);
    written->raiseBestMultiplier(4.0f);

    Orvo::XMLNode node(L"STATISTIK");
    written->writeConfig(node);
    const std::vector<std::wstring> lines = statstest::attributeLines(node);
    std::vector<std::wstring> keys;
    for (const auto& line : lines) keys.push_back(line.substr(0, line.find(L'=')));
    // Fixes the attribute order as well as the names. The multiplier was raised to 4 but has no
    // entry.
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"NAME", L"MOUSE_KM", L"CLICK", L"DBL_CLICK", L"FAIL_DBL_CLICK",
                                               L"STARTED", L"WON", L"END", L"UNDOS", L"TIME", L"TIPPS", L"MOVED",
                                               L"MIX", L"MAX_COMBO", L"ANZ_COMBOS", L"COMBOS"}));
    // Index 0 is NAME, and MOUSE_KM got the first value because it leads the key list.
    EXPECT_EQ(lines[1], L"MOUSE_KM=4000000000");

    auto read = Orvo::makeRef<Statistik>(node);
    EXPECT_EQ(read->getName(), L"VAR_STATS");
    for (const std::wstring& key : statistikUnsignedKeys) {
        const Statistik::Counter counter = Statistik::counterForKey(key);
        EXPECT_EQ(read->get(counter), written->get(counter)) << key;
    }
    // Compared exactly, not within a tolerance: the written text must carry enough digits to
    // restore the same double.
    EXPECT_EQ(read->getTime(), written->getTime());
    EXPECT_FLOAT_EQ(read->getBestMultiplier(), 1.0f);  // never stored

    // A whole number of seconds stays short in the file.
    auto hour = Orvo::makeRef<Statistik>(L"STATS");
    hour->addTime(3600.0);
    Orvo::XMLNode hourNode(L"STATISTIK");
    hour->writeConfig(hourNode);
    EXPECT_EQ(hourNode.findAttribute(L"TIME")->getValue(), L"3600");
}

TEST_F(StatistikTest, MissingKeysKeepTheirCounters) {
    Orvo::XMLNode node = orvotest::parse(L"<STATISTIK NAME=\"STATS\" CLICK=\"5\" TIME=\"2.5\"/>");
    auto read = Orvo::makeRef<Statistik>(node);
    EXPECT_EQ(read->getClicks(), 5u);
    EXPECT_EQ(read->getTime(), 2.5);
    EXPECT_EQ(read->getMoved(), 0u);
    EXPECT_FLOAT_EQ(read->getBestMultiplier(), 1.0f);

    // Reading over counted values changes only what the node names.
    read->moved = 9;
    Orvo::XMLNode partial = orvotest::parse(L"<STATISTIK WON=\"2\"/>");
    // The node has no NAME either, so the set keeps the name it had.
    read->readConfig(partial);
    EXPECT_EQ(read->getMoved(), 9u);
    EXPECT_EQ(read->getClicks(), 5u);
    EXPECT_EQ(read->getWon(), 2u);
    EXPECT_EQ(read->getName(), L"STATS");

    read->raiseBestMultiplier(2.0f);
    read->reset();
    EXPECT_EQ(read->getMoved(), 0u);
    EXPECT_EQ(read->getTime(), 0.0);
    // The multiplier goes back to 1, not to 0 like the counters, and the name survives the reset.
    EXPECT_FLOAT_EQ(read->getBestMultiplier(), 1.0f);
    EXPECT_EQ(read->getName(), L"STATS");
}

TEST_F(StatistikTest, PlayersSetComesFromAndGoesToTheProfile) {
    Orvo::XMLNode empty(L"STATISTIK");
    manager().incClick();
    manager().reset();
    // The node has no set inside, so reading it leaves the freshly reset player's set at zero.
    manager().readDefault(empty);
    EXPECT_EQ(manager().getDefault()->getClicks(), 0u);

    Orvo::XMLNode profile =
        orvotest::parse(L"<STATISTIK><STATISTIK NAME=\"DEFAULT\" CLICK=\"12\" TIME=\"7200.25\"/></STATISTIK>");
    manager().readDefault(profile);
    EXPECT_EQ(manager().getDefault()->getClicks(), 12u);
    // 7200.25 plus 0.25 is exact in binary, so the saved text can be compared literally as 7200.5.
    manager().addTime(0.25);

    Orvo::XMLNode saved(L"STATISTIK");
    manager().writeDefault(saved);
    ASSERT_EQ(saved.countChildren(L""), 1u);
    const Orvo::XMLNode& child = *saved.getChild(L"STATISTIK");
    EXPECT_EQ(child.findAttribute(L"NAME")->getValue(), L"DEFAULT");
    EXPECT_EQ(child.findAttribute(L"CLICK")->getValue(), L"12");
    EXPECT_EQ(child.findAttribute(L"TIME")->getValue(), L"7200.5");
}

// A float play time stops growing at 2^19 s (about 146 hours): a 1/60 s step
// is then below half its spacing. One more hour of play must still count.
TEST_F(StatistikTest, PlayTimeKeepsGrowingInALongCareer) {
    // The start lies above 2^19 = 524288, already in the range where a float total would stand
    // still. The outer tag differs from the other tests, as only the child is looked up.
    Orvo::XMLNode profile = orvotest::parse(L"<P><STATISTIK NAME=\"DEFAULT\" TIME=\"600000\"/></P>");
    manager().readDefault(profile);
    // 216000 steps of 1/60 s make 3600 s, hence 603600. The float step is slightly too large,
    // which adds up to about 0.0002 s, well within the tolerance of 0.01.
    for (int step = 0; step < 3600 * 60; ++step) manager().addTime(1.0f / 60.0f);
    EXPECT_NEAR(manager().getDefault()->getTime(), 603600.0, 0.01);

    Orvo::XMLNode saved(L"P");
    manager().writeDefault(saved);
    auto read = Orvo::makeRef<Statistik>(*saved.getChild(L"STATISTIK"));
    EXPECT_EQ(read->getTime(), manager().getDefault()->getTime());
}

// The card table's combo and multiplier reactions, wired to the manager,
// count in every active set.
TEST_F(StatistikTest, TableHooksCountCombosAndTheBestMultiplier) {
    Solitaire::Kartenmanager* table = Solitaire::Kartenmanager::getInstance();
    // Connects the table's reactions to the statistics. The sets are opened afterwards and still
    // receive the counts.
    Solitaire::fillStatistikHooks(table->styleReactions.hooks);
    const std::vector<Statistik*> sets = openGameSets();

    table->styleReactions.onComboStep(2);
    table->styleReactions.onComboStep(3);
    // This call and onComboCounted together raise ANZ_COMBOS by just 1.
    table->styleReactions.onComboEnded(3);
    table->styleReactions.onComboCounted();
    table->styleReactions.onComboRecord(4);
    table->styleReactions.onMultiplierRaised(2.5f);
    // Lower than the 2.5 before it, so the best value must stay.
    table->styleReactions.onMultiplierRaised(1.5f);

    for (Statistik* set : sets) {
        SCOPED_TRACE(set->getName());
        // The two steps count once each, whatever their arguments: 2, not 2 + 3 = 5.
        EXPECT_EQ(set->getCombos(), 2u);
        EXPECT_EQ(set->getAnzCombos(), 1u);
        // Matches the value passed to onComboRecord, the highest combo length reported in this
        // test.
        EXPECT_EQ(set->getMaxCombo(), 4u);
        EXPECT_FLOAT_EQ(set->getBestMultiplier(), 2.5f);
    }
}

}  // namespace
