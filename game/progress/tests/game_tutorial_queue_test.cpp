// Game tutorials: the seen test of the profile, the queue of requests while
// one runs, forced starts, tutorials without a strip, the NEXT_ON_CLICK
// windows and the way back through the menu history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/gui_window.h"
#include "engine/gui/tutorial/tutorial_strip.h"
#include "game_tutorial_support.h"

namespace {

using gametut::GameTutorialTest;
using Solitaire::SolTutorialManager;

// Strips A, B and C of two pages each; menus Main and Tut.
class GameTutorialQueueTest : public GameTutorialTest {
protected:
    void SetUp() override {
        GameTutorialTest::SetUp();
        loadEngineTut(
            LR"(<STRIP NAME="A"><PAGE NAME="A1"/><PAGE NAME="A2"/></STRIP>
                <STRIP NAME="B"><PAGE NAME="B1"/><PAGE NAME="B2"/></STRIP>
                <STRIP NAME="C"><PAGE NAME="C1"/><PAGE NAME="C2"/></STRIP>)");
        loadMenus(
            LR"(<GUIMENU NAME="Main" MENU_ID="1"/><GUIMENU NAME="Other" MENU_ID="1"/>
                      <GUIMENU NAME="Tut" MENU_ID="2"/><GUIMENU NAME="Tut" MENU_ID="2"/>)");
        loadGameTut(LR"(<NEXT_ON_CLICK>"|next_button|" "|tut_ok|"</NEXT_ON_CLICK>)", LR"(TUTORIAL_MENU="Tut")");
        menus().activateMenuByName(L"Main", 0.0);
        manager().tutorialStarted.connect(&log, &GameTutorialQueueTest::Log::started);
        manager().tutorialsEnded.connect(&log, &GameTutorialQueueTest::Log::ended);
    }

    struct Log : sigslot::has_slots<> {
        int starts = 0;
        int ends = 0;
        void started() { ++starts; }
        void ended() { ++ends; }
    } log;

    static std::wstring activeMenu() { return menus().getActiveMenu() ? menus().getActiveMenu()->getName() : L""; }
    // A window with that user id, made for the click.
    static Orvo::Ref<Orvo::GUIWindow> clickWindow(const std::wstring& userId) {
        auto window = Orvo::Ref<Orvo::GUIWindow>::adopt(new Orvo::GUIWindow(L"W_" + userId));
        window->setUserId(userId);
        return window;
    }
};

TEST_F(GameTutorialQueueTest, RequestsWhileOneRunsWaitAndRunInOrder) {
    ASSERT_TRUE(start(L"A"));
    EXPECT_EQ(runningName(), L"A");
    EXPECT_EQ(engine().getActiveStrip(), engine().getStrips()[0].get());
    EXPECT_EQ(activeMenu(), L"Tut");
    EXPECT_EQ(log.starts, 1);
    EXPECT_EQ(profile->seenCalls, std::vector<std::wstring>{L"A"});

    // B and C wait; B is seen meanwhile and is dropped when its turn comes.
    EXPECT_TRUE(start(L"B"));
    EXPECT_TRUE(start(L"C"));
    EXPECT_EQ(runningName(), L"A");
    ASSERT_EQ(manager().getQueue().size(), 2u);
    profile->seen.insert(L"B");

    manager().endTutorial();
    EXPECT_EQ(runningName(), L"C");
    EXPECT_TRUE(manager().getQueue().empty());
    EXPECT_EQ(activeMenu(), L"Tut");
    EXPECT_EQ(log.ends, 0);

    manager().endTutorial();
    EXPECT_FALSE(manager().isRunning());
    EXPECT_EQ(manager().getCurrentStrip(), nullptr);
    EXPECT_EQ(activeMenu(), L"Main");
    EXPECT_EQ(log.starts, 2);
    EXPECT_EQ(log.ends, 1);
    EXPECT_EQ(profile->seenCalls, (std::vector<std::wstring>{L"A", L"C"}));
}

TEST_F(GameTutorialQueueTest, SeenTutorialsRunOnlyWhenForcedAndForcedOnesStayUnmarked) {
    profile->seen.insert(L"A");
    EXPECT_FALSE(start(L"A"));
    EXPECT_FALSE(manager().isRunning());
    EXPECT_EQ(activeMenu(), L"Main");

    ASSERT_TRUE(start(L"A", true));
    EXPECT_EQ(runningName(), L"A");
    ASSERT_TRUE(start(L"B", true));  // queued, still forced
    manager().endTutorial();
    EXPECT_EQ(runningName(), L"B");
    EXPECT_TRUE(profile->seenCalls.empty());

    // Without any profile nothing starts, forced or not.
    manager().endTutorial();
    Solitaire::setActiveTutorialProfileHook(nullptr);
    EXPECT_FALSE(start(L"C", true));
    EXPECT_FALSE(manager().isRunning());
}

TEST_F(GameTutorialQueueTest, ATutorialWithoutStripFailsAndIsMarkedSeenUnlessForced) {
    EXPECT_FALSE(start(L"Missing", true));
    EXPECT_TRUE(profile->seenCalls.empty());
    EXPECT_FALSE(start(L"Missing"));
    EXPECT_EQ(profile->seenCalls, std::vector<std::wstring>{L"Missing"});
    EXPECT_FALSE(manager().isRunning());
    EXPECT_EQ(activeMenu(), L"Main");
    EXPECT_EQ(log.starts, 0);

    // Queued behind a running one, it is dropped and the next one runs.
    ASSERT_TRUE(start(L"A"));
    EXPECT_TRUE(start(L"Missing2"));
    EXPECT_TRUE(start(L"B"));
    manager().endTutorial();
    EXPECT_EQ(runningName(), L"B");
    EXPECT_TRUE(profile->seen.count(L"Missing2"));
}

TEST_F(GameTutorialQueueTest, TheOverrideProfileDecidesInsteadOfTheActiveOne) {
    auto other = std::make_shared<gametut::RecordingProfile>();
    other->seen.insert(L"A");
    manager().setProfil(other);
    EXPECT_EQ(manager().getProfil(), other.get());
    EXPECT_FALSE(start(L"A"));
    ASSERT_TRUE(start(L"B"));
    EXPECT_EQ(other->seenCalls, std::vector<std::wstring>{L"B"});
    EXPECT_TRUE(profile->seenCalls.empty());

    manager().setProfil(nullptr);
    EXPECT_EQ(manager().getProfil(), profile.get());
}

// A reference-counted profile of its own, as the player's profile is.
class GameTutCountedProfile : public Orvo::NamedObject {
public:
    explicit GameTutCountedProfile(bool* destroyed) : NamedObject(L"P"), destroyed_(destroyed) {}
    ~GameTutCountedProfile() override { *destroyed_ = true; }
    bool needsTutorial(const std::wstring& name) const { return name != L"A"; }
    bool isTutorialAllowed(const std::wstring&) const { return true; }
    void setTutorialSeen(const std::wstring& name) { seen.push_back(name); }
    std::vector<std::wstring> seen;

private:
    bool* destroyed_;
};

TEST_F(GameTutorialQueueTest, AProfileOverrideIsHeldAndAskedThroughTheAdapter) {
    bool destroyed = false;
    auto* counted = new GameTutCountedProfile(&destroyed);
    manager().setProfil(std::make_shared<Solitaire::TutorialProfileOf<GameTutCountedProfile>>(counted));
    counted->release();  // the override keeps the profile alive
    EXPECT_FALSE(destroyed);
    EXPECT_FALSE(start(L"A"));
    EXPECT_TRUE(start(L"B"));
    EXPECT_EQ(counted->seen, std::vector<std::wstring>{L"B"});

    manager().setProfil(nullptr);  // released with the override
    EXPECT_TRUE(destroyed);
}

TEST_F(GameTutorialQueueTest, NextOnClickWindowsAdvanceTheStripAndEndItAfterTheLastPage) {
    const auto next = clickWindow(L"tut_ok");
    const auto other = clickWindow(L"cancel");

    EXPECT_TRUE(manager().onGuiClick(*next));  // listed, nothing runs
    ASSERT_TRUE(start(L"A"));
    Orvo::TutorialStrip* strip = manager().getCurrentStrip();
    EXPECT_EQ(strip->getCurrentPageIndex(), 0);

    EXPECT_FALSE(manager().onGuiClick(*other));
    EXPECT_EQ(strip->getCurrentPageIndex(), 0);

    EXPECT_TRUE(manager().onGuiClick(*next));
    EXPECT_EQ(strip->getCurrentPageIndex(), 1);
    EXPECT_TRUE(manager().isRunning());

    EXPECT_TRUE(manager().onGuiClick(*next));  // past the last page
    EXPECT_FALSE(manager().isRunning());
    EXPECT_EQ(activeMenu(), L"Main");
    EXPECT_EQ(log.ends, 1);
}

TEST_F(GameTutorialQueueTest, AClickEndsTheTutorialOnceThePlayerSwitchedTutorialsOff) {
    const auto next = clickWindow(L"next_button");
    ASSERT_TRUE(start(L"A"));
    ASSERT_TRUE(start(L"B"));
    profile->allowed = false;
    EXPECT_TRUE(manager().onGuiClick(*next));
    // A ends before its last page; B is no longer needed and is dropped.
    EXPECT_FALSE(manager().isRunning());
    EXPECT_TRUE(manager().getQueue().empty());
    EXPECT_EQ(activeMenu(), L"Main");

    // Without any profile a tutorial goes on page by page.
    profile->allowed = true;
    ASSERT_TRUE(start(L"C"));
    Solitaire::setActiveTutorialProfileHook(nullptr);
    EXPECT_TRUE(manager().onGuiClick(*next));
    EXPECT_TRUE(manager().isRunning());
    EXPECT_EQ(manager().getCurrentStrip()->getCurrentPageIndex(), 1);
}

TEST_F(GameTutorialQueueTest, EndingGoesBackPastEveryTutorialMenuEntryInARow) {
    // History Main, Other, Tut, Tut (two menus of that name).
    menus().activateMenuByName(L"Other", 0.0);
    std::vector<Orvo::GUIMenuN*> tutMenus;
    for (Orvo::GUIMenuN* m : menus().getMenus())
        if (m->getName() == L"Tut") tutMenus.push_back(m);
    ASSERT_EQ(tutMenus.size(), 2u);
    menus().activateMenu(*tutMenus[0], 0.0);
    ASSERT_TRUE(start(L"A"));  // the tutorial menu is active already: no new entry
    menus().activateMenu(*tutMenus[1], 0.0);
    ASSERT_EQ(historyNames(), (std::vector<std::wstring>{L"Main", L"Other", L"Tut", L"Tut"}));

    manager().endTutorial();
    EXPECT_EQ(menus().getHistoryIndex(), 1);
    EXPECT_EQ(activeMenu(), L"Other");
    EXPECT_EQ(historyNames().size(), 4u);  // stepping keeps the history
}

TEST_F(GameTutorialQueueTest, EndingStopsAtTheFirstHistoryEntry) {
    // Only tutorial-menu entries: the walk stops at the first one.
    Orvo::GUIMenuManagerN::resetForTests();
    loadMenus(LR"(<GUIMENU NAME="Tut" MENU_ID="2"/>)");
    ASSERT_TRUE(start(L"A"));
    ASSERT_EQ(historyNames(), std::vector<std::wstring>{L"Tut"});
    manager().endTutorial();
    EXPECT_EQ(menus().getHistoryIndex(), 0);
    EXPECT_EQ(activeMenu(), L"Tut");
    EXPECT_EQ(log.ends, 1);
}

}  // namespace
