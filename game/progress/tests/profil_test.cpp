// A profile's rules in memory: the three kinds of tutorial names, permanent
// and temporary unlocks, the campaign sync and opening of levels, the god
// slots, name checks, activation order and the manager's signals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "game/progress/profil.h"
#include "game/progress/profil_catalogue_link.h"
#include "game/progress/profil_manager.h"
#include "game/table/stats/statistik_manager.h"
#include "profil_support.h"
#include "testing/config_test_helpers.h"
#include "testing/reset.h"

namespace {

using Solitaire::Profil;
using Solitaire::ProfilManager;

// These cases drive the profile's rules and compare its lists, campaign entries and slots after
// each call. Most of them build a profile on the stack and touch nothing else. The later ones go
// through the shared profile manager, statistics manager and catalogue link, so the fixture calls
// the common reset before and after each test. Without it, profiles or callbacks set by one test
// could reach the next, and some of those callbacks refer to a test's local variables.
class ProfilTest : public ::testing::Test {
protected:
    void SetUp() override { orvo::testing::resetAllForTests(); }
    void TearDown() override { orvo::testing::resetAllForTests(); }
};

TEST_F(ProfilTest, TutorialKindsFollowTheirOwnRules) {
    Profil profil(L"Anna");
    profil.setShowTutorials(false);

    // A story part is needed whatever SHOW says, until it was shown.
    EXPECT_TRUE(profil.isTutorialAllowed(L"STORY_1"));
    EXPECT_TRUE(profil.needsTutorial(L"STORY_1"));
    profil.setTutorialSeen(L"STORY_1");
    // Once seen, a story part is not needed again, and its name goes into a list of its own, apart
    // from the game and plain tutorials.
    EXPECT_FALSE(profil.needsTutorial(L"STORY_1"));
    EXPECT_EQ(profil.getStory(), std::vector<std::wstring>{L"STORY_1"});

    // A game tutorial is not recorded while SHOW is off and comes back with it.
    EXPECT_TRUE(profil.isTutorialAllowed(L"SOLITAIRE_KLONDIKE"));
    profil.setTutorialSeen(L"SOLITAIRE_KLONDIKE");
    // The answer is false because SHOW is off, not because the tutorial counts as seen: the list
    // checked next is still empty, so the call above left no trace.
    EXPECT_FALSE(profil.needsTutorial(L"SOLITAIRE_KLONDIKE"));
    EXPECT_TRUE(profil.getSolitaireTutorials().empty());
    profil.setShowTutorials(true);
    EXPECT_TRUE(profil.needsTutorial(L"SOLITAIRE_KLONDIKE"));
    // With SHOW on, the same call does record the name, so the tutorial stays unneeded from here
    // on.
    profil.setTutorialSeen(L"SOLITAIRE_KLONDIKE");
    EXPECT_FALSE(profil.needsTutorial(L"SOLITAIRE_KLONDIKE"));
    profil.setShowTutorials(false);

    // A plain tutorial is recorded once even while SHOW is off.
    EXPECT_FALSE(profil.isTutorialAllowed(L"MENU_HELP"));
    profil.setTutorialSeen(L"MENU_HELP");
    // The second call checks that a name already in the list is not added again.
    profil.setTutorialSeen(L"MENU_HELP");
    EXPECT_EQ(profil.getTutorials(), std::vector<std::wstring>{L"MENU_HELP"});
    EXPECT_TRUE(profil.isTutorialSeen(L"MENU_HELP"));
    profil.setShowTutorials(true);
    EXPECT_FALSE(profil.needsTutorial(L"MENU_HELP"));
    // SHOW is on here, so MENU_HELP was refused for being recorded, while an unrecorded plain name
    // is still wanted.
    EXPECT_TRUE(profil.needsTutorial(L"MENU_OTHER"));
    // Prefixes count only at the start.
    profil.setShowTutorials(false);
    // MY_STORY has no record and SHOW is off. Taken for a story part it would be needed, so false
    // shows that it is handled as a plain tutorial.
    EXPECT_FALSE(profil.needsTutorial(L"MY_STORY"));

    // This reset empties the plain and game lists but leaves the story list with its one entry,
    // which only the story reset below clears.
    profil.resetTutorials();
    EXPECT_TRUE(profil.getTutorials().empty());
    EXPECT_TRUE(profil.getSolitaireTutorials().empty());
    EXPECT_EQ(profil.getStory().size(), 1u);
    profil.resetStory();
    EXPECT_TRUE(profil.getStory().empty());
}

TEST_F(ProfilTest, UnlockOrderDecidesWhichListsHoldTheName) {
    Profil profil(L"Anna");
    profil.addUnlock(L"GOD0", true);
    profil.addUnlock(L"GOD0", true);
    // Making a temporary unlock permanent takes the name out of the temporary list, so GOD0 ends
    // up in one list only, and once despite the repeated temporary call.
    profil.addUnlock(L"GOD0", false);
    EXPECT_EQ(profil.getUnlocks(), std::vector<std::wstring>{L"GOD0"});
    EXPECT_TRUE(profil.getTemporaryUnlocks().empty());

    profil.addUnlock(L"GOD1", false);
    // In the opposite order nothing is taken away: GOD1 is already permanent, and the later
    // temporary call adds it to the temporary list as well.
    profil.addUnlock(L"GOD1", true);
    EXPECT_EQ(profil.getUnlocks(), (std::vector<std::wstring>{L"GOD0", L"GOD1"}));
    EXPECT_EQ(profil.getTemporaryUnlocks(), std::vector<std::wstring>{L"GOD1"});

    profil.addUnlock(L"TRY", true);
    // A temporary entry is enough for the name to count as unlocked. The comparison is
    // case-sensitive.
    EXPECT_TRUE(profil.isUnlocked(L"TRY"));
    EXPECT_FALSE(profil.isUnlocked(L"try"));
}

TEST_F(ProfilTest, SyncKampagneFillsGapsAndOpensTheFirstLevel) {
    Profil empty(L"Empty");
    // With no level counts there is no first chapter to open, so the call must cope with an empty
    // campaign.
    empty.syncKampagne({});
    EXPECT_TRUE(empty.getKampagne().empty());

    Profil profil(L"Anna");
    // The parsed node is a temporary that lives until the end of this statement, so the profile
    // can rely on it only during the call.
    profil.readConfig(*std::make_unique<Orvo::XMLNode>(orvotest::parse(
        L"<PROFIL><KAMPAGNE><KAPITEL KAPITEL=\"0\" RESULT=\"3\"><LEVEL LEVEL=\"1\"/><LEVEL LEVEL=\"0\"/></KAPITEL>"
        L"<KAPITEL KAPITEL=\"2\"/></KAMPAGNE></PROFIL>")));
    // The index is the chapter number and the value its level count. Chapters 0 and 2 are stored
    // already and keep their places; the missing 1 and 3 are appended, which gives the order 0, 2,
    // 1, 3. Position 2 is therefore chapter 1 with two levels, and position 3 is chapter 3 with
    // one.
    profil.syncKampagne({5, 2, 3, 1});

    const auto& kampagne = profil.getKampagne();
    ASSERT_EQ(kampagne.size(), 4u);
    const std::vector<uint32_t> numbers = {kampagne[0].number, kampagne[1].number, kampagne[2].number,
                                           kampagne[3].number};
    EXPECT_EQ(numbers, (std::vector<uint32_t>{0, 2, 1, 3}));
    EXPECT_EQ(kampagne[2].levels.size(), 2u);
    EXPECT_EQ(kampagne[3].levels.size(), 1u);
    // A stored chapter keeps its own levels; the first chapter keeps its medal.
    EXPECT_EQ(kampagne[0].levels.size(), 2u);
    EXPECT_EQ(kampagne[0].result, 3);
    EXPECT_EQ(kampagne[0].levels[0].result, 0) << "level 1 stays locked";
    EXPECT_EQ(kampagne[0].levels[1].result, 1) << "level 0 is opened wherever it stands";
    // Position 2 is chapter 1, which was just added and stays locked, as only the first chapter is
    // opened by the sync.
    EXPECT_EQ(kampagne[2].result, 0);
}

TEST_F(ProfilTest, UnlockNextLevelOpensTheNextLevelOrChapter) {
    Profil profil(L"Anna");
    profil.syncKampagne({2, 3, 2, 2});
    // The value 99 matches no chapter or level here, so an output that a refused call leaves alone
    // can be told from one that was written.
    uint32_t chapter = 99;
    uint32_t level = 99;

    ASSERT_TRUE(profil.unlockNextLevel(0, 0, chapter, level, false));
    EXPECT_EQ(chapter, 0u);
    EXPECT_EQ(level, 1u);
    EXPECT_EQ(profil.findKapitel(0)->findLevel(1)->result, 1);

    // The last level of chapter 2: only with allowNextChapter.
    chapter = level = 99;
    EXPECT_FALSE(profil.unlockNextLevel(2, 1, chapter, level, false));
    EXPECT_EQ(chapter, 99u);
    EXPECT_EQ(profil.findKapitel(3)->result, 0);
    ASSERT_TRUE(profil.unlockNextLevel(2, 1, chapter, level, true));
    EXPECT_EQ(chapter, 3u);
    EXPECT_EQ(level, 0u);
    // Moving on to a new chapter opens two things, the chapter itself and its level 0.
    EXPECT_EQ(profil.findKapitel(3)->result, 1);
    EXPECT_EQ(profil.findKapitel(3)->findLevel(0)->result, 1);

    // A medal is never lowered by opening.
    profil.findKapitel(1)->findLevel(1)->result = 4;
    // Opening a level that already has a result above 1 still reports success and names it as the
    // next one; only its result is left alone.
    ASSERT_TRUE(profil.unlockNextLevel(1, 0, chapter, level, false));
    EXPECT_EQ(profil.findKapitel(1)->findLevel(1)->result, 4);

    // No chapter after the last one.
    EXPECT_FALSE(profil.unlockNextLevel(3, 1, chapter, level, true));
}

TEST_F(ProfilTest, WholeKampagneAndStarsKeepMedalsAndTheBest) {
    Profil profil(L"Anna");
    profil.syncKampagne({2, 2});
    // This pointer leads into the profile's own campaign data and is read again after the two
    // calls below, so they must change the levels in place and not rebuild the lists.
    Profil::Level* medal = profil.findKapitel(1)->findLevel(1);
    medal->result = 4;
    medal->starsFound = 3;
    profil.findKapitel(0)->findLevel(0)->bestStarsFound = 5;

    profil.unlockWholeKampagne();
    // The merge works in both directions and both fields end at the larger value: 3 found with no
    // best gives a best of 3, and a best of 5 with none found gives 5 found.
    profil.mergeStarsFound();
    for (auto& kapitel : profil.getKampagne()) {
        EXPECT_GE(kapitel.result, 1);
        for (auto& level : kapitel.levels) EXPECT_GE(level.result, 1);
    }
    EXPECT_EQ(medal->result, 4);
    EXPECT_EQ(medal->bestStarsFound, 3u);
    EXPECT_EQ(profil.findKapitel(0)->findLevel(0)->starsFound, 5u);
}

TEST_F(ProfilTest, GodIndexPastTheEndAddressesTheLastSlot) {
    Profil profil(L"Anna");
    ASSERT_EQ(profil.getPercentGodCount(), 4u);
    // There are four slots, so index 7 lands in slot 3, where the value is read back below. Even
    // the largest 32-bit index ends there.
    profil.setPercentGod(7, 0.5f);
    profil.setPercentGod(1, 0.25f);
    EXPECT_EQ(profil.getPercentGod(3), 0.5f);
    EXPECT_EQ(profil.getPercentGod(1), 0.25f);
    EXPECT_EQ(profil.getPercentGod(0xFFFFFFFFu), 0.5f);
}

TEST_F(ProfilTest, HostileNamesAreRefused) {
    struct NameCase {
        std::wstring name;
        bool accepted;
    };
    const std::vector<NameCase> cases = {
        {L"Anna", true},       {L"Jörg Öhm", true}, {L"O'Brien & Co", true},       {L"a\"b", false},
        {L"x<!--", false},     {L"a>b", false},     {L"bar|bar", false},           {L"line\nbreak", false},
        {L"tab\tname", false}, {L"", false},        {std::wstring(1, 0x85), false}};
    for (const NameCase& c : cases) {
        Profil profil(L"Before");
        // A refused name must leave the earlier one in place, so each case starts from a fresh
        // profile called Before.
        EXPECT_EQ(profil.setName(c.name), c.accepted) << "name " << testing::PrintToString(c.name);
        EXPECT_EQ(profil.getName(), c.accepted ? c.name : L"Before");
        EXPECT_EQ(Solitaire::isAcceptablePlayerName(c.name), c.accepted);
    }
    // Made from a hostile name, the profile gets a harmless one.
    Profil made(L"evil\"><!--");
    EXPECT_TRUE(Solitaire::isAcceptablePlayerName(made.getName()));
    // The quote and the two angle brackets are each replaced by an underscore, while the
    // exclamation mark and the hyphens stay, so the length is unchanged.
    EXPECT_EQ(made.getName(), L"evil___!--");
}

TEST_F(ProfilTest, ManagerSignalsComeInOrder) {
    ProfilManager& manager = ProfilManager::getInstance();
    // The log is connected before the first profile is added, so it also catches the signals of
    // that first call.
    profiltest::ProfilSignalLog log(manager);
    auto* anna = new Profil(L"Anna");
    auto* ben = new Profil(L"Ben");

    manager.addProfil(anna);
    // Adding the same profile again sends no signal and does not raise the count.
    manager.addProfil(anna);
    manager.addProfil(ben);
    manager.setActiveProfil(anna);
    EXPECT_EQ(manager.findProfil(L"Ben"), ben);
    EXPECT_EQ(manager.findProfil(L"ben"), nullptr);
    EXPECT_EQ(manager.getProfil(2), nullptr);

    orvotest::DeathLog deaths;
    deaths.watch(*anna);
    // The expected lines trace the calls: adding Anna sends a list change and makes her active,
    // Ben sends only a list change, and activating Anna again is reported although nothing
    // changes. Removal first clears the active profile, then reports the list.
    manager.removeProfil(anna);
    EXPECT_EQ(log.lines, (std::vector<std::wstring>{L"list", L"active ->Anna", L"list", L"active Anna>Anna",
                                                    L"active Anna>-", L"list"}));
    // Removal destroys the profile, so the pointer to Anna must not be used after it.
    EXPECT_EQ(deaths.names, std::vector<std::wstring>{L"Anna"});
    EXPECT_EQ(manager.getProfilCount(), 1u);
    // Ben is still in the list but is not made active in Anna's place.
    EXPECT_EQ(manager.getActiveProfil(), nullptr);
}

TEST_F(ProfilTest, CampaignSyncReachesEveryProfile) {
    ProfilManager& manager = ProfilManager::getInstance();
    manager.addProfil(new Profil(L"Anna"));
    manager.addProfil(new Profil(L"Ben"));
    manager.syncKampagne({3, 1});
    for (uint32_t i = 0; i < manager.getProfilCount(); ++i) {
        ASSERT_EQ(manager.getProfil(i)->getKampagne().size(), 2u);
        EXPECT_EQ(manager.getProfil(i)->findKapitel(0)->findLevel(0)->result, 1);
    }
}

TEST_F(ProfilTest, ActivationHandsDataToTheManagersAndTakesItBack) {
    std::vector<std::wstring> calls;
    // These callbacks play the catalogue's part. Each notes its call, and the read callback also
    // notes how many variant entries it was handed, so one stored entry gives the text "read
    // PROFILE_DATA 1".
    Solitaire::profilCatalogueLink().readVariantData = [&](Orvo::XMLNode& node) {
        calls.push_back(L"read " + node.name + L" " + std::to_wstring(node.countChildren(L"VARIANT_DATA")));
    };
    Solitaire::profilCatalogueLink().writeVariantData = [&](Orvo::XMLNode& node) {
        calls.push_back(L"write");
        node.addChild(L"VARIANT_DATA").addAttribute(L"VAR_NAME", std::wstring(L"V1"));
    };
    Orvo::XMLNode stored = orvotest::parse(
        L"<PROFIL NAME=\"Anna\"><PROFILE_DATA><VARIANT_DATA VAR_NAME=\"V0\"/></PROFILE_DATA>"
        L"<STATISTIK><STATISTIK NAME=\"DEFAULT\" WON=\"7\"/></STATISTIK></PROFIL>");
    Profil profil(stored);

    profil.activate();
    EXPECT_TRUE(profil.getIsActive());
    Solitaire::StatistikManager& statistik = Solitaire::StatistikManager::getInstance();
    EXPECT_EQ(statistik.getDefault()->won, 7u);
    // The win is counted in the shared manager, not in the profile. Deactivating brings it back,
    // so the stored 7 becomes 8.
    statistik.incWon();
    profil.deactivate();

    EXPECT_FALSE(profil.getIsActive());
    EXPECT_EQ(calls, (std::vector<std::wstring>{L"read PROFILE_DATA 1", L"write"}));
    ASSERT_NE(profil.getProfileData().getChild(L"VARIANT_DATA"), nullptr);
    // The entry found is V1 from the write callback, not the V0 the profile was loaded with.
    EXPECT_EQ(profil.getProfileData().getChild(L"VARIANT_DATA")->findAttribute(L"VAR_NAME")->getValue(), L"V1");
    const Orvo::XMLNode* taken = profil.getStatistikData().getChild(L"STATISTIK");
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->findAttribute(L"WON")->getValue(), L"8");
}

TEST_F(ProfilTest, WithoutCatalogueTheStoredVariantDataStays) {
    Orvo::XMLNode stored =
        orvotest::parse(L"<PROFIL NAME=\"Anna\"><PROFILE_DATA><VARIANT_DATA VAR_NAME=\"V0\"/></PROFILE_DATA></PROFIL>");
    Profil profil(stored);
    // No callbacks are set in this test, so activating and deactivating must not clear the variant
    // data: with nobody to write it anew, the player's stored entry would be lost.
    profil.activate();
    profil.deactivate();
    EXPECT_EQ(profil.getProfileData().countChildren(L"VARIANT_DATA"), 1u);
}

}  // namespace
