// Achievements: the definition file's forms (GOALS with one to three values,
// aliases, texts), medals while locked and unlocked with their
// announcements, counting events by name or alias, and the player's values
// in the profile (matched by their own name, unknown entries kept, totals
// beyond float precision).
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/xml_node.h"
#include "game/table/stats/achivement.h"
#include "game/table/stats/achivement_manager.h"
#include "stats_support.h"
#include "testing/config_test_helpers.h"
#include "testing/file_test_helpers.h"
#include "testing/reset.h"

namespace {

using Solitaire::Achivement;
using Solitaire::AchivementManager;
using Solitaire::AchivementMedal;

class AchivementTest : public ::testing::Test {
protected:
    void SetUp() override { orvo::testing::resetAllForTests(); }
    void TearDown() override { orvo::testing::resetAllForTests(); }

    static AchivementManager& manager() { return AchivementManager::getInstance(); }

    // Loads definitions given as the children of a root.
    static void define(const std::wstring& children) {
        Orvo::XMLNode root = orvotest::parse(L"<ACHIVEMENTS>" + children + L"</ACHIVEMENTS>");
        manager().load(root);
    }
    static Achivement& get(const std::wstring& name) {
        Achivement* found = manager().find(name);
        if (!found) throw std::logic_error("no achievement of that name");
        return *found;
    }
};

TEST_F(AchivementTest, GoalsRepeatTheLastValueGiven) {
    struct Case {
        std::wstring goals;  // the attribute, or none
        std::array<double, 3> expected;
    };
    const std::vector<Case> cases = {
        {L"", {0.0, 0.0, 0.0}},
        {L"GOALS=\"10\"", {10.0, 10.0, 10.0}},
        {L"GOALS=\"10 20\"", {10.0, 20.0, 20.0}},
        {L"GOALS=\"10  20 \t30\"", {10.0, 20.0, 30.0}},
        {L"GOALS=\"1 2 3 4\"", {1.0, 2.0, 3.0}},
        {L"GOALS=\"0.5 1000000.25 2e7\"", {0.5, 1000000.25, 2e7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.goals.begin(), c.goals.end()));
        Orvo::XMLNode node = orvotest::parse(L"<ACHIVEMENT NAME=\"A\" " + c.goals + L"/>");
        Achivement achivement(node);
        EXPECT_EQ(achivement.getGoal(Solitaire::ACHIVEMENT_MEDAL_BRONZE), c.expected[0]);
        EXPECT_EQ(achivement.getGoal(Solitaire::ACHIVEMENT_MEDAL_SILVER), c.expected[1]);
        EXPECT_EQ(achivement.getGoal(Solitaire::ACHIVEMENT_MEDAL_GOLD), c.expected[2]);
    }
}

TEST_F(AchivementTest, DefinitionReadsFlagsAliasesAndTexts) {
    define(
        L"<ACHIVEMENT NAME=\"MOVER\" GOALS=\"1\" UNLOCKED=\"2\" ADD_PRE=\"0\" ADD_POST=\"1\">"
        L"<NAMEN>\"|KARTEN_MOVED|\" \"|MOVES|\"</NAMEN>"
        L"<POST_TEXT_ID>\"|_N|\" \"|_B|\" \"|_S|\" \"|_G|\" \"|_X|\"</POST_TEXT_ID></ACHIVEMENT>"
        L"<ACHIVEMENT NAME=\"PLAIN\"/>"
        L"<OTHER NAME=\"SKIPPED\"/>");
    ASSERT_EQ(manager().getAchivements().size(), 2u);
    const Achivement& mover = get(L"MOVER");
    EXPECT_TRUE(mover.isUnlocked());
    EXPECT_FALSE(mover.getAddPre());
    EXPECT_TRUE(mover.getAddPost());
    EXPECT_EQ(mover.getAliases(), (std::vector<std::wstring>{L"KARTEN_MOVED", L"MOVES"}));
    EXPECT_EQ(mover.getMedalText(Solitaire::ACHIVEMENT_MEDAL_NONE), L"_N");
    EXPECT_EQ(mover.getMedalText(Solitaire::ACHIVEMENT_MEDAL_GOLD), L"_G");

    const Achivement& plain = get(L"PLAIN");
    EXPECT_FALSE(plain.isUnlocked());
    EXPECT_TRUE(plain.getAddPre());
    EXPECT_TRUE(plain.getAddPost());
    EXPECT_TRUE(plain.getAliases().empty());
    EXPECT_EQ(plain.getMedalText(Solitaire::ACHIVEMENT_MEDAL_SILVER), L"");
}

TEST_F(AchivementTest, MedalChangesAreAnnouncedUpAndDown) {
    define(
        L"<ACHIVEMENT NAME=\"STEPS\" GOALS=\"10 20 30\" UNLOCKED=\"1\"/>"
        L"<ACHIVEMENT NAME=\"ONE\" GOALS=\"10\" UNLOCKED=\"1\"/>"
        L"<ACHIVEMENT NAME=\"FREE\" UNLOCKED=\"1\"/>");
    statstest::MedalLog log;
    for (Achivement* a : manager().getAchivements()) log.watch(*a);

    Achivement& steps = get(L"STEPS");
    for (double value : {5.0, 10.0, 15.0, 25.0, 30.0, 100.0, 0.0}) steps.setValue(value);
    EXPECT_EQ(log.lines, (std::vector<std::wstring>{L"STEPS 1", L"STEPS 2", L"STEPS 3", L"STEPS 0"}));

    // One goal for all three medals: from none straight to gold, once.
    log.lines.clear();
    get(L"ONE").setValue(9.5);
    get(L"ONE").setValue(10.0);
    EXPECT_EQ(log.lines, std::vector<std::wstring>{L"ONE 3"});

    // Without goals an unlocked achievement has gold from the start.
    log.lines.clear();
    EXPECT_EQ(get(L"FREE").getMedal(), Solitaire::ACHIVEMENT_MEDAL_GOLD);
    get(L"FREE").setValue(3.0);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(AchivementTest, ALockedAchievementCountsWithoutMedals) {
    define(L"<ACHIVEMENT NAME=\"HIDDEN\" GOALS=\"1 2 3\"/>");
    statstest::MedalLog log;
    Achivement& hidden = get(L"HIDDEN");
    log.watch(hidden);

    EXPECT_TRUE(manager().count(L"HIDDEN", 2.0));
    EXPECT_TRUE(manager().count(L"HIDDEN", 0.5));
    EXPECT_EQ(hidden.getValue(), 2.5);
    EXPECT_EQ(hidden.getMedal(), Solitaire::ACHIVEMENT_MEDAL_NONE);

    // Unlocked by the profile, the medal follows the value at once, quietly.
    Orvo::XMLNode stored = orvotest::parse(L"<ACHIVEMENT NAME=\"HIDDEN\" UNLOCKED=\"1\"/>");
    hidden.readConfig(stored);
    EXPECT_EQ(hidden.getMedal(), Solitaire::ACHIVEMENT_MEDAL_SILVER);
    EXPECT_EQ(hidden.getValue(), 2.5);
    EXPECT_TRUE(log.lines.empty());

    // reset brings back the definition's flag and value 0, quietly too.
    manager().reset();
    EXPECT_FALSE(hidden.isUnlocked());
    EXPECT_EQ(hidden.getValue(), 0.0);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(AchivementTest, AnEventReachesTheFirstAchievementAnsweringToIt) {
    define(
        L"<ACHIVEMENT NAME=\"FIRST\"><NAMEN>\"|SHARED|\" \"|LATER|\"</NAMEN></ACHIVEMENT>"
        L"<ACHIVEMENT NAME=\"SECOND\"><NAMEN>\"|SHARED|\"</NAMEN></ACHIVEMENT>"
        L"<ACHIVEMENT NAME=\"LATER\"/>");
    Achivement* first = manager().find(L"FIRST");
    EXPECT_EQ(manager().find(L"SHARED"), first);
    EXPECT_EQ(manager().find(L"LATER"), first);
    EXPECT_EQ(manager().find(L"SECOND")->getName(), L"SECOND");
    EXPECT_EQ(manager().find(L"shared"), nullptr);
    EXPECT_EQ(manager().find(L"NONE"), nullptr);

    manager().count(L"SHARED", 1.0);
    manager().count(L"LATER", 2.0);
    EXPECT_FALSE(manager().count(L"NONE", 5.0));
    EXPECT_EQ(first->getValue(), 3.0);
    EXPECT_EQ(get(L"SECOND").getValue(), 0.0);
}

// The profile entry was written under the achievement's own name; an earlier
// achievement that lists that name as an alias must not take its value.
TEST_F(AchivementTest, StoredEntriesFindTheirOwnAchievementFirst) {
    define(
        L"<ACHIVEMENT NAME=\"COUNTER\"><NAMEN>\"|LATER|\" \"|OLD_NAME|\"</NAMEN></ACHIVEMENT>"
        L"<ACHIVEMENT NAME=\"LATER\"/>");
    Orvo::XMLNode stored = orvotest::parse(
        L"<ACHIVEMENT_DATA>"
        L"<ACHIVEMENT NAME=\"LATER\" VALUE=\"7\" UNLOCKED=\"1\"/>"
        L"<ACHIVEMENT NAME=\"OLD_NAME\" VALUE=\"4\"/>"
        L"<ACHIVEMENT VALUE=\"99\"/>"
        L"</ACHIVEMENT_DATA>");
    manager().readProfileData(stored);
    Achivement* counter = manager().getAchivements()[0];
    Achivement* later = manager().getAchivements()[1];
    EXPECT_EQ(later->getValue(), 7.0);
    EXPECT_TRUE(later->isUnlocked());
    // An entry under a name that is only an alias still finds its holder.
    EXPECT_EQ(counter->getValue(), 4.0);
    EXPECT_FALSE(counter->isUnlocked());
}

// Entries of achievements the definitions do not know (dropped, renamed or
// not yet shipped) are the player's data: they go back into the profile.
TEST_F(AchivementTest, UnknownStoredEntriesAreWrittenBackUnchanged) {
    define(L"<ACHIVEMENT NAME=\"KNOWN\" UNLOCKED=\"1\"/>");
    Orvo::XMLNode stored = orvotest::parse(
        L"<ACHIVEMENT_DATA>"
        L"<ACHIVEMENT NAME=\"RETIRED\" VALUE=\"123.5\" UNLOCKED=\"1\" EXTRA=\"x\"/>"
        L"<ACHIVEMENT NAME=\"KNOWN\" VALUE=\"3\" UNLOCKED=\"0\"/>"
        L"</ACHIVEMENT_DATA>");
    manager().readProfileData(stored);

    Orvo::XMLNode saved(L"ACHIVEMENT_DATA");
    manager().writeProfileData(saved);
    ASSERT_EQ(saved.countChildren(L"ACHIVEMENT"), 2u);
    EXPECT_EQ(statstest::attributeLines(*saved.getChild(L"ACHIVEMENT", 0)),
              (std::vector<std::wstring>{L"NAME=KNOWN", L"VALUE=3", L"UNLOCKED=0"}));
    EXPECT_EQ(statstest::attributeLines(*saved.getChild(L"ACHIVEMENT", 1)),
              (std::vector<std::wstring>{L"NAME=RETIRED", L"VALUE=123.5", L"UNLOCKED=1", L"EXTRA=x"}));

    // They belong to that profile: the next profile starts without them.
    manager().reset();
    Orvo::XMLNode next(L"ACHIVEMENT_DATA");
    manager().writeProfileData(next);
    EXPECT_EQ(next.countChildren(L"ACHIVEMENT"), 1u);
}

// Totals that grow past 2^24 (scores) or by 1/60 s per frame (play time)
// stall in a float; they must keep counting and read back exactly.
TEST_F(AchivementTest, TotalsKeepCountingBeyondFloatPrecisionAndReadBackExactly) {
    define(
        L"<ACHIVEMENT NAME=\"SCORE\"><NAMEN>\"|SCORE_CHANGED|\"</NAMEN></ACHIVEMENT>"
        L"<ACHIVEMENT NAME=\"AC_TIME\" GOALS=\"3600 36000 603000\" UNLOCKED=\"1\"/>");
    get(L"SCORE").setValue(16777216.0);
    manager().count(L"SCORE_CHANGED", 1.0);
    EXPECT_EQ(get(L"SCORE").getValue(), 16777217.0);

    statstest::MedalLog log;
    log.watch(get(L"AC_TIME"));
    get(L"AC_TIME").setValue(600000.0);
    log.lines.clear();
    for (int frame = 0; frame < 3600 * 60; ++frame) manager().count(L"AC_TIME", 1.0f / 60.0f);
    EXPECT_NEAR(get(L"AC_TIME").getValue(), 603600.0, 0.01);
    EXPECT_EQ(log.lines, std::vector<std::wstring>{L"AC_TIME 3"});

    Orvo::XMLNode saved(L"ACHIVEMENT_DATA");
    manager().writeProfileData(saved);
    EXPECT_EQ(saved.getChild(L"ACHIVEMENT", 0)->findAttribute(L"VALUE")->getValue(), L"16777217");
    const double played = get(L"AC_TIME").getValue();
    manager().reset();
    manager().readProfileData(saved);
    EXPECT_EQ(get(L"SCORE").getValue(), 16777217.0);
    EXPECT_EQ(get(L"AC_TIME").getValue(), played);
}

TEST_F(AchivementTest, DefinitionFileIsReadFromTheDataFolder) {
    Orvo::test::TempFolder folder;
    Orvo::test::FileSystemGuard fileSystemGuard;
    Orvo::test::CurrentFolderGuard inFolder(folder.path());

    EXPECT_FALSE(manager().loadFile());
    EXPECT_TRUE(manager().getAchivements().empty());
    EXPECT_FALSE(manager().count(L"KARTEN_MOVED", 1.0));

    folder.write("data/achivement.acv",
                 "<ACHIVEMENTS>\n"
                 "<ACHIVEMENT NAME=\"MOVES\" GOALS=\"100 1000 10000\" UNLOCKED=\"1\">\n"
                 "<NAMEN>\"|KARTEN_MOVED|\"</NAMEN></ACHIVEMENT>\n"
                 "<ACHIVEMENT NAME=\"ERRORS\" GOALS=\"5\"/>\n"
                 "</ACHIVEMENTS>\n");
    ASSERT_TRUE(manager().loadFile());
    ASSERT_EQ(manager().getAchivements().size(), 2u);
    EXPECT_TRUE(manager().count(L"KARTEN_MOVED", 100.0));
    EXPECT_EQ(get(L"MOVES").getMedal(), Solitaire::ACHIVEMENT_MEDAL_BRONZE);
}

}  // namespace
