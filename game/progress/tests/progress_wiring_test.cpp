// The catalogue's medal members over read goal lists and profile chapters,
// and the tutorial and story lookups following the profile manager's
// active profile.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/profil.h"
#include "game/progress/profil_manager.h"
#include "game/progress/wiring/progress_wiring.h"
#include "game/progress/tutorial/tutorial_profile.h"
#include "testing/config_test_helpers.h"
#include "testing/reset.h"

namespace {

using Solitaire::Profil;
using Solitaire::ProfilManager;
using Solitaire::SolSolitaire;
using Solitaire::SolVariant;
namespace medals = Solitaire::medals;

// Profiles, the active profile and the connected lookups live in process-wide objects, so a reset
// runs on both sides of every test here. A connection left behind by one test would break the
// check that the tutorial lookup answers null before it is connected. The catalogue entries are
// built straight from XML text, without a catalogue file or the catalogue's manager.
class ProgressWiringTest : public ::testing::Test {
protected:
    void SetUp() override { orvo::testing::resetAllForTests(); }
    void TearDown() override { orvo::testing::resetAllForTests(); }

    // The attributes are pasted into the element as they stand, so the caller supplies names,
    // quotes and spacing. An empty string gives a variant that has nothing but its name.
    static Orvo::Ref<SolVariant> variant(const std::wstring& attributes) {
        Orvo::XMLNode node = orvotest::parse(L"<VARIANTE NAME=\"V\" " + attributes + L"/>");
        return Orvo::Ref<SolVariant>::adopt(new SolVariant(node));
    }
    static Orvo::Ref<SolSolitaire> game(const std::wstring& text) {
        Orvo::XMLNode node = orvotest::parse(text);
        return Orvo::Ref<SolSolitaire>::adopt(new SolSolitaire(node));
    }
    // A listed profile; the manager holds its reference.
    static Profil* listedProfil(const std::wstring& name) {
        auto* profil = new Profil(name);
        // The pointer handed back carries no reference of its own. A test that uses it after
        // removing the profile from the list needs another holder.
        ProfilManager::getInstance().addProfil(profil);
        return profil;
    }
};

TEST_F(ProgressWiringTest, VariantMedalUsesEveryGoalListAsRead) {
    // The lists run gold, silver, bronze, and the weakest goal decides the medal. With 3 cards
    // left, score 600 and time 100 both reach gold, but 3 is above the silver limit of 2 and
    // within the bronze limit of 4, so the result is bronze. A time of exactly 120 misses gold and
    // still lies below 180, hence silver. A score of 99 misses even the 100 for bronze, so the
    // result stays open.
    Orvo::Ref<SolVariant> v = variant(L"PUNKTE=\"500 300 100\" TIME=\"120 180 240\" REST_CARDS=\"0 2 4\"");
    struct Case {
        float score;
        float time;
        uint32_t cardsLeft;
        int32_t medal;
    };
    const Case cases[] = {
        {600.0f, 100.0f, 0, medals::RESULT_GOLD},
        {600.0f, 120.0f, 0, medals::RESULT_SILVER},  // the time limit is strict
        {600.0f, 100.0f, 3, medals::RESULT_BRONZE},
        {99.0f, 100.0f, 0, medals::RESULT_OPEN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(v->calcMedal(c.score, c.time, 0, c.cardsLeft, 0.0f, nullptr), c.medal)
            << "score " << c.score << ", time " << c.time << ", cards left " << c.cardsLeft;
    }
    const medals::GoalKinds kinds = v->getGoalKinds();
    EXPECT_TRUE(kinds.punkte);
    EXPECT_TRUE(kinds.time);
    EXPECT_TRUE(kinds.restCards);
    EXPECT_FALSE(kinds.extraCards);
    EXPECT_FALSE(kinds.combo);

    // A variant without goal lists must report no kind at all. The result is held by value, since
    // the temporary variant is gone after this statement.
    const medals::GoalKinds none = variant(L"")->getGoalKinds();
    EXPECT_FALSE(none.punkte || none.time || none.extraCards || none.restCards || none.combo);
}

TEST_F(ProgressWiringTest, ChapterMedalAndMissingReadTheGameThresholdsAndTheProfileChapter) {
    // Read the four lists by column. Gold needs 3 gold levels, 3 silver or better, 3 bronze or
    // better and 4 stars; silver needs 1, 3, 3 and 2; bronze needs 0, 1, 3 and 0.
    Orvo::Ref<SolSolitaire> g = game(
        L"<GAME NAME=\"G\" GOLD=\"3 1 0\" SILVER=\"3 3 1\" BRONZE=\"3 3 3\" EXTRA_CARDS=\"4 2 0\">"
        L"<VARIANTE NAME=\"L0\" EXTRA_CARDS=\"1 1 1 2\"/><VARIANTE NAME=\"L1\" EXTRA_CARDS=\"1 1 1 2\"/>"
        L"<VARIANTE NAME=\"L2\" EXTRA_CARDS=\"1 1 1 2\"/></GAME>");
    // Three levels with two stars to find in each.
    ASSERT_EQ(g->starTotal, 6u);

    Profil::Kapitel kapitel;
    kapitel.result = medals::RESULT_OPEN;
    // The current and the best star counts differ on purpose: 3 x 1 = 3 against 3 x 2 = 6. That
    // shows below which of the two was summed.
    for (int32_t result : {medals::RESULT_GOLD, medals::RESULT_SILVER, medals::RESULT_SILVER}) {
        Profil::Level level;
        level.result = result;
        level.starsFound = 1;
        level.bestStarsFound = 2;
        kapitel.levels.push_back(level);
    }
    // One gold, three silver-or-better and 3 stars: silver; a gold chapter
    // would need 3 gold levels and 4 stars.
    EXPECT_EQ(g->calcKapitelMedal(kapitel), medals::RESULT_SILVER);

    medals::KapitelMissing missing;
    // The target is input and has to be set before the call; the other fields read below are its
    // results.
    missing.target = medals::RESULT_GOLD;
    // With false the current stars count: 1 of 3 gold levels leaves 2 missing, and 3 of 4 stars
    // leaves 1.
    EXPECT_EQ(g->calcKapitelMissing(kapitel, missing, false), 0);
    EXPECT_EQ(missing.goldMissing, 2u);
    EXPECT_EQ(missing.starsMissing, 1u);
    EXPECT_EQ(missing.starsFound, 3u);
    EXPECT_EQ(missing.starTotal, 6u);

    medals::KapitelMissing best;
    best.target = medals::RESULT_GOLD;
    // With true the best stars count. Their 6 exceed the 4 needed, and the surplus leaves the
    // missing count at 0.
    EXPECT_EQ(g->calcKapitelMissing(kapitel, best, true), 0);
    EXPECT_EQ(best.starsFound, 6u);
    EXPECT_EQ(best.starsMissing, 0u);
}

TEST_F(ProgressWiringTest, TutorialLookupFollowsTheActiveProfile) {
    Profil* anna = listedProfil(L"Anna");
    Profil* bert = listedProfil(L"Bert");
    ProfilManager& manager = ProfilManager::getInstance();
    EXPECT_EQ(Solitaire::getActiveTutorialProfile(), nullptr) << "not connected yet";
    Solitaire::connectProgressSeams();
    // Adding a profile can make it the active one, so the active profile is cleared explicitly
    // before the null check.
    manager.setActiveProfil(nullptr);
    EXPECT_EQ(Solitaire::getActiveTutorialProfile(), nullptr) << "no active profile";

    manager.setActiveProfil(anna);
    Solitaire::TutorialProfile* tutorials = Solitaire::getActiveTutorialProfile();
    ASSERT_NE(tutorials, nullptr);
    EXPECT_TRUE(tutorials->needsTutorial(L"SOLITAIRE_KLEIN"));
    // Written through the lookup and read back from the profile itself, which shows that the
    // adapter passes changes on and keeps no copy.
    tutorials->setTutorialSeen(L"SOLITAIRE_KLEIN");
    EXPECT_FALSE(anna->needsTutorial(L"SOLITAIRE_KLEIN"));

    anna->setShowTutorials(false);
    EXPECT_FALSE(Solitaire::getActiveTutorialProfile()->isTutorialAllowed(L"MENU"));

    manager.setActiveProfil(bert);
    // The lookup is asked again after the switch, so the test does not depend on what the earlier
    // pointer refers to now. Seen tutorials and the show setting both belong to one profile, so
    // Anna's changes must not appear here.
    tutorials = Solitaire::getActiveTutorialProfile();
    ASSERT_NE(tutorials, nullptr);
    EXPECT_TRUE(tutorials->needsTutorial(L"SOLITAIRE_KLEIN")) << "Bert has not seen it";
    EXPECT_TRUE(tutorials->isTutorialAllowed(L"MENU"));

    manager.setActiveProfil(nullptr);
    EXPECT_EQ(Solitaire::getActiveTutorialProfile(), nullptr);
}

TEST_F(ProgressWiringTest, StoryUnlocksReachTheActiveProfile) {
    ProfilManager& manager = ProfilManager::getInstance();
    // No connectProgressSeams call comes first, unlike in the tutorial test: the story lookup has
    // to answer null now and follow the manager once a profile is active.
    EXPECT_EQ(Solitaire::getActiveStoryUnlocks(), nullptr);
    Profil* anna = listedProfil(L"Anna");

    manager.setActiveProfil(anna);
    Solitaire::StoryUnlocks* unlocks = Solitaire::getActiveStoryUnlocks();
    ASSERT_NE(unlocks, nullptr);
    unlocks->addUnlock(L"KAPITEL_1", false);
    // The second argument picks the list: true puts the entry among the temporary unlocks, false
    // among the lasting ones. isUnlocked has to find entries of both.
    unlocks->addUnlock(L"INTRO", true);
    EXPECT_TRUE(unlocks->isUnlocked(L"KAPITEL_1"));
    EXPECT_TRUE(unlocks->isUnlocked(L"INTRO"));
    EXPECT_FALSE(unlocks->isUnlocked(L"KAPITEL_2"));
    EXPECT_EQ(anna->getUnlocks(), (std::vector<std::wstring>{L"KAPITEL_1"}));
    EXPECT_EQ(anna->getTemporaryUnlocks(), (std::vector<std::wstring>{L"INTRO"}));
}

TEST_F(ProgressWiringTest, AdaptersKeepARemovedActiveProfileAlive) {
    // The adapters hold a reference: a profile dropped from the list while
    // the lookups still point at it stays usable until they move on.
    Profil* anna = listedProfil(L"Anna");
    ProfilManager& manager = ProfilManager::getInstance();
    Solitaire::connectProgressSeams();
    manager.setActiveProfil(anna);
    // Both lookups are fetched while Anna is active, so that the adapters point at her before she
    // is removed.
    Solitaire::TutorialProfile* tutorials = Solitaire::getActiveTutorialProfile();
    Solitaire::StoryUnlocks* unlocks = Solitaire::getActiveStoryUnlocks();
    ASSERT_NE(tutorials, nullptr);
    ASSERT_NE(unlocks, nullptr);
    // The test's own reference keeps the object valid through the removal and lets the release
    // below report the count that remains.
    anna->addRef();
    manager.setActiveProfil(nullptr);
    manager.removeProfil(anna);
    // The test gives up its reference here. From now on the adapters' references alone justify
    // using anna, tutorials and unlocks.
    EXPECT_GE(anna->release(), 2) << "both adapters still hold it";
    tutorials->setTutorialSeen(L"MENU");
    unlocks->addUnlock(L"X", false);
    EXPECT_TRUE(anna->isTutorialSeen(L"MENU"));
    EXPECT_TRUE(anna->isUnlocked(L"X"));
}

}  // namespace
