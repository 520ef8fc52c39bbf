// Extended tutorials: pages that restrict the allowed cards and piles, the
// start and its seen test, the next page after clicks and card events, and
// the per-frame show timer and arrows on cards, piles and windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/tutorial/tutorial_page.h"
#include "engine/gui/tutorial/tutorial_strip.h"
#include "game/progress/tutorial/extended_tutorial.h"
#include "game/table/cards/karte.h"
#include "game_tutorial_support.h"

namespace {

using gametut::GameTutorialTest;
using Solitaire::ExtendedTutorial;
using Solitaire::ExtendedTutorialManager;
using Solitaire::ExtendedTutorialPage;
using ExtTutNames = std::vector<std::wstring>;

// "Lesson": Start allows exactly c1 and p1 and moves on after a move of c1
// (to Second), a failed move of c2 (to Missing) or a click on Ok (to Third);
// other successful events are ignored. Second ends on any unknown success
// and clears the cards when it is left. Third names no next page.
constexpr const wchar_t* extTutFile =
    LR"(<EXTENDED_TUTORIAL NAME="Lesson" START_PAGE="Start">
          <STOP_CANCEL_TUTORIALS>"|Running|" "|Other|"</STOP_CANCEL_TUTORIALS>
          <EXTENDED_TUTORIALPAGE NAME="Start" CLEAR_CARDS="1" CLEAR_STAPEL="1" STRIP_VORLAGE="SV" SHOW_TIMER="1.0"
                                 CLEAR_CARDS_POST="0">
            <CARD_TO_ADD>"|c1|"</CARD_TO_ADD><STAPEL_TO_ADD>"|p1|"</STAPEL_TO_ADD>
            <CARD_TO_ADD_POST>"|c9|"</CARD_TO_ADD_POST><STAPEL_TO_REMOVE_POST>"|p1|"</STAPEL_TO_REMOVE_POST>
            <NEXT KARTE="c1" NEXT="Second"/><NEXT KARTE="c3"/><NEXT NEXT="Third"/>
            <NEXT_FAIL KARTE="c2" NEXT="Missing"/>
            <NEXT_GUI GUI="Ok" NEXT="Third"/>
            <TUTORIAL_PAGE PAGE_VORLAGE="PV" TEXT_ID="T_START" PFEIL_VORLAGE_START="From" PFEIL_VORLAGE_END="To">
              <PFEIL_KO>"|c1|" "|p1|"</PFEIL_KO><GUI>"|Box|" "|NoWindow|"</GUI></TUTORIAL_PAGE>
            <TUTORIAL_PAGE PAGE_VORLAGE="NoSuchPage"/>
          </EXTENDED_TUTORIALPAGE>
          <EXTENDED_TUTORIALPAGE NAME="Second" END_ON_NF="1" CLEAR_CARDS_POST="1" SHOW_TIMER="0">
            <CARD_TO_REMOVE>"|c1|"</CARD_TO_REMOVE><CARD_TO_ADD>"|c2|"</CARD_TO_ADD>
            <NEXT KARTE="c2" NEXT="Start"/><NEXT KARTE="c2" NEXT="Third"/>
          </EXTENDED_TUTORIALPAGE>
          <EXTENDED_TUTORIALPAGE NAME="Third" STRIP_VORLAGE="NoSuchStrip" END_ON_NF_FAIL="1">
            <TUTORIAL_PAGE PAGE_VORLAGE="PV"/></EXTENDED_TUTORIALPAGE>
          <EXTENDED_TUTORIALPAGE NAME="Third" SHOW_TIMER="0" STRIP_VORLAGE="SV">
            <TUTORIAL_PAGE PAGE_VORLAGE="PV" PFEIL_VORLAGE_START="From" PFEIL_VORLAGE_END="To">
              <PFEIL_KO>"|c1|"</PFEIL_KO></TUTORIAL_PAGE></EXTENDED_TUTORIALPAGE>
        </EXTENDED_TUTORIAL>
        <EXTENDED_TUTORIAL NAME="NoStart" START_PAGE="Nowhere"/>)";

// Loads the engine's templates and one strip, then the two extended tutorials, then the page text.
// Templates come first because the pages refer to them by name, and their strips already exist
// once the tutorials are loaded.
class GameTutorialExtendedTest : public GameTutorialTest {
protected:
    void SetUp() override {
        GameTutorialTest::SetUp();
        // A fixed size keeps the window positions that the arrow test compares reproducible.
        Orvo::setGuiScreenSizeForTests(800, 600);
        loadEngineTut(
            LR"(<VORLAGEN><STRIP_VORLAGE NAME="SV"/><PAGE_VORLAGE NAME="PV"/>
                <PTS_VORLAGE NAME="From" OFFSET="1 2"/><PTS_VORLAGE NAME="To"/></VORLAGEN>
                <STRIP NAME="Running"><PAGE NAME="R1"/></STRIP>)");
        // The constant holds two elements side by side, so they are wrapped in one root.
        Orvo::XMLNode root = parse(L"<EXT>" + std::wstring(extTutFile) + L"</EXT>");
        ext().loadTutorials(root);
        loadTexts({{L"T_START", L"Move the ace"}});
    }
    static ExtendedTutorialManager& ext() { return *ExtendedTutorialManager::getInstance(); }
    static ExtendedTutorial& lesson() { return *ext().getTutorials()[0]; }
    // Returns a copy, so a test compares a snapshot; allowedNames below gives the live list.
    static ExtTutNames allowedCards() { return Solitaire::Kartenmanager::getInstance()->getAllowedCardNames(); }
    static ExtTutNames allowedPiles() { return Solitaire::Kartenmanager::getInstance()->getAllowedPileNames(); }
    // A tutorial that has ended can still be the current one without a page, so both are checked.
    // The empty string covers either case.
    static std::wstring pageName() {
        const ExtendedTutorial* t = ext().getCurrent();
        return t && t->currentPage ? t->currentPage->getName() : L"";
    }
    // A card with that user name at a current position, moving elsewhere.
    static Solitaire::Karte* addCard(const std::wstring& userName, platform::math::Vector2 current) {
        Solitaire::Kartenmanager* table = Solitaire::Kartenmanager::getInstance();
        // The number of cards already on the table goes in as the last argument, so cards added
        // one after another get different values.
        auto* card = new Solitaire::Karte(1, 0, uint8_t(0), static_cast<uint32_t>(table->getCards().size()));
        card->setUserName(userName);
        card->moveTo(current, 0.0f, 0.0f);
        // Leaves the card on its way to a far-off target, so that its current position and its
        // target differ and a test can see which of them an arrow uses.
        card->moveTo(platform::math::Vector2{-500.0f, -500.0f}, 1.0f, 0.0f);
        // The table takes over the card; the pointer returned is borrowed.
        table->addCard(Orvo::Ref<Solitaire::Karte>::adopt(card));
        return card;
    }
    static void frame(float dt) { ext().update(dt); }
    // Makes "Lesson" startable again, since a tutorial already seen is refused, and empties both
    // lists so that one case's names do not reach the next. The current tutorial and the recorded
    // calls are left as they are.
    void resetAll() {
        profile->seen.clear();
        allowedNames(true).clear();
        allowedNames(false).clear();
    }
    static ExtTutNames& allowedNames(bool cards) {
        Solitaire::Kartenmanager* table = Solitaire::Kartenmanager::getInstance();
        return cards ? table->getAllowedCardNames() : table->getAllowedPileNames();
    }
    static void loadGui(const std::wstring& windows) {
        Orvo::XMLNode root = parse(L"<GUI>" + windows + L"</GUI>");
        Orvo::GUISystem::getInstance()->load(root);
    }
};

TEST_F(GameTutorialExtendedTest, TheFileGivesPagesByNameWithTheirStripsAndNextEntries) {
    ASSERT_EQ(ext().getTutorials().size(), 2u);
    const ExtendedTutorial& t = lesson();
    EXPECT_EQ(t.startPage, L"Start");
    EXPECT_EQ(t.stopNames, (ExtTutNames{L"Running", L"Other"}));
    // The file has four page elements, but the two named "Third" end up as one.
    ASSERT_EQ(t.pages.size(), 3u);

    const ExtendedTutorialPage& start = *t.findPage(L"Start");
    EXPECT_FLOAT_EQ(start.showTimer, 1.0f);
    EXPECT_EQ(start.nextByCard.size(), 1u);  // entries without KARTE or NEXT add nothing
    ASSERT_NE(start.ownStrip, nullptr);
    EXPECT_EQ(start.ownStrip->getName(), L"Start");
    // The first "Third" asks for an unknown strip template and gets none; "Second" asks for none.
    EXPECT_EQ(engine().getStrips().size(), 3u);  // Running, Start, the second Third
    // An entry with an unknown page template is kept with a null engine page, so code that walks
    // the entries has to check for null. The strip gets just the one real page.
    ASSERT_EQ(start.entries.size(), 2u);
    ASSERT_NE(start.entries[0].enginePage, nullptr);
    EXPECT_EQ(start.entries[0].enginePage->getName(), L"Start");
    EXPECT_EQ(start.ownStrip->getPages().size(), 1u);
    EXPECT_EQ(start.entries[1].enginePage, nullptr);

    // A repeated KARTE replaces the earlier target; the later "Third"
    // replaces the earlier one in the map.
    std::wstring next;
    // The target's name comes back through the first argument, and the result is 2 where an entry
    // matches. "Second" lists c2 twice, with Start and then Third.
    EXPECT_EQ(t.findPage(L"Second")->nextForCard(next, L"c2", true), 2);
    EXPECT_EQ(next, L"Third");
    const ExtendedTutorialPage& third = *t.findPage(L"Third");
    EXPECT_FLOAT_EQ(third.showTimer, 0.0f);
    // Shows that the later "Third" was kept: it names the template SV, the earlier one a template
    // that does not exist.
    EXPECT_NE(third.ownStrip, nullptr);
    EXPECT_FLOAT_EQ(t.findPage(L"Second")->showTimer, 0.0f);
}

TEST_F(GameTutorialExtendedTest, StartingAppliesTheStartPageAndStopsTheNamedTutorials) {
    // "old" shows that the list is emptied, and c1 that a name already present does not end up in
    // it twice.
    Solitaire::Kartenmanager::getInstance()->getAllowedCardNames() = {L"old", L"c1"};
    ASSERT_TRUE(start(L"Running", true));
    ASSERT_EQ(engine().getActiveStrip()->getName(), L"Running");

    ASSERT_TRUE(ext().startTutorial(L"Lesson"));
    EXPECT_TRUE(ext().isRunning());
    EXPECT_EQ(pageName(), L"Start");
    EXPECT_TRUE(lesson().currentPage->active);
    // CLEAR_CARDS with CARD_TO_ADD leaves exactly the added names.
    EXPECT_EQ(allowedCards(), ExtTutNames{L"c1"});
    EXPECT_EQ(allowedPiles(), ExtTutNames{L"p1"});
    // The stop names are marked as seen first, in file order, and the tutorial itself last.
    // "Other" is marked even though no strip of that name is loaded.
    EXPECT_EQ(profile->seenCalls, (ExtTutNames{L"Running", L"Other", L"Lesson"}));
    EXPECT_FALSE(manager().isRunning());
    EXPECT_EQ(engine().getActiveStrip(), nullptr);
}

TEST_F(GameTutorialExtendedTest, ATutorialQueuedBehindAStoppedOneKeepsRunning) {
    loadEngineTut(LR"(<STRIP NAME="Queued"><PAGE NAME="Q1"/></STRIP>)");
    ASSERT_TRUE(start(L"Running"));
    // Waits behind "Running", which is still on show.
    ASSERT_TRUE(start(L"Queued"));
    // Taken before the start, because afterwards the active strip is another one.
    Orvo::TutorialStrip* running = engine().getActiveStrip();

    ASSERT_TRUE(ext().startTutorial(L"Lesson"));
    // Stopping "Running" moves the queue on to "Queued", which is not among the stop names and so
    // must survive.
    EXPECT_EQ(runningName(), L"Queued");
    ASSERT_NE(engine().getActiveStrip(), nullptr);
    EXPECT_EQ(engine().getActiveStrip()->getName(), L"Queued");
    EXPECT_EQ(engine().getActiveStrip()->getCurrentPageIndex(), 0);  // shown, not stopped
    EXPECT_TRUE(running->isFinished());
}

TEST_F(GameTutorialExtendedTest, AStartThatFailsLeavesNoTutorialAndAppliesNothing) {
    // The seen test comes before any change, so neither the stop names nor the allowed cards are
    // touched.
    profile->seen.insert(L"Lesson");
    EXPECT_FALSE(ext().startTutorial(L"Lesson"));
    EXPECT_FALSE(ext().isRunning());
    EXPECT_EQ(profile->seenCalls, ExtTutNames{});  // the stop names are not touched
    EXPECT_TRUE(allowedCards().empty());

    // Its start page does not exist in the tutorial, which makes the start fail just as an unknown
    // name does.
    EXPECT_FALSE(ext().startTutorial(L"NoStart"));
    EXPECT_FALSE(ext().startTutorial(L"Unknown"));
    Solitaire::setActiveTutorialProfileHook(nullptr);
    // Cleared so that the refusal below is due to the absent profile and not to the seen test.
    profile->seen.clear();
    EXPECT_FALSE(ext().startTutorial(L"Lesson"));
    EXPECT_FALSE(ext().isRunning());
    // With no tutorial current, both event handlers answer false.
    EXPECT_FALSE(ext().onGuiClick(L"Ok"));
    EXPECT_FALSE(ext().onCardEvent(L"c1", true));
}

// One event and the state after it. For a click, success is not used. An empty pageAfter means
// that no page is current any more.
struct ExtEventCase {
    const char* what;
    bool click;
    std::wstring name;
    bool success;
    bool expected;
    std::wstring pageAfter;
    ExtTutNames cardsAfter;
    ExtTutNames pilesAfter;
};

// The result tells whether a page is still current, so an ignored event gives true and a target
// that does not exist gives false. For the move of c1, the list goes from c1 to c1, c9 when Start
// is left; then Second removes c1 and adds c2, leaving c9, c2. The changes on leaving are made
// even when no page follows, as the last case shows.
TEST_F(GameTutorialExtendedTest, ClicksAndCardEventsLeadToTheNextPage) {
    // From the Start page (cards c1, piles p1). Leaving Start adds c9 and
    // removes p1.
    const std::vector<ExtEventCase> cases = {
        {"END_ON_NF 0 ignores an unknown success", false, L"c7", true, true, L"Start", {L"c1"}, {L"p1"}},
        {"an unknown failure is ignored as well", false, L"c1", false, true, L"Start", {L"c1"}, {L"p1"}},
        {"an unknown window is ignored", true, L"Cancel", false, true, L"Start", {L"c1"}, {L"p1"}},
        {"a move of c1 leads to Second", false, L"c1", true, true, L"Second", {L"c9", L"c2"}, {}},
        {"a click on Ok leads to Third", true, L"Ok", false, true, L"Third", {L"c1", L"c9"}, {}},
        {"a next page missing from the map ends", false, L"c2", false, false, L"", {L"c1", L"c9"}, {}},
    };
    for (const ExtEventCase& c : cases) {
        resetAll();
        ASSERT_TRUE(ext().startTutorial(L"Lesson")) << c.what;
        const bool result = c.click ? ext().onGuiClick(c.name) : ext().onCardEvent(c.name, c.success);
        EXPECT_EQ(result, c.expected) << c.what;
        EXPECT_EQ(pageName(), c.pageAfter) << c.what;
        EXPECT_EQ(allowedCards(), c.cardsAfter) << c.what;
        EXPECT_EQ(allowedPiles(), c.pilesAfter) << c.what;
        EXPECT_TRUE(ext().isRunning()) << c.what;  // current until another start
    }
}

TEST_F(GameTutorialExtendedTest, EndOnNotFoundEndsTheTutorialAndAppliesThePostChanges) {
    ASSERT_TRUE(ext().startTutorial(L"Lesson"));
    ASSERT_TRUE(ext().onCardEvent(L"c1", true));
    // Kept because currentPage becomes null when the tutorial ends; the page itself still belongs
    // to the tutorial and can be looked at.
    ExtendedTutorialPage* second = lesson().currentPage;
    ASSERT_EQ(second->getName(), L"Second");
    EXPECT_EQ(allowedCards(), (ExtTutNames{L"c9", L"c2"}));

    // c5 matches no entry of Second. On Start, the same kind of event was ignored.
    EXPECT_FALSE(ext().onCardEvent(L"c5", true));  // END_ON_NF 1
    EXPECT_EQ(lesson().currentPage, nullptr);
    EXPECT_FALSE(second->active);
    EXPECT_TRUE(allowedCards().empty());  // CLEAR_CARDS_POST
    EXPECT_TRUE(ext().isRunning());
    EXPECT_FALSE(ext().onGuiClick(L"Ok"));  // no page any more
}

TEST_F(GameTutorialExtendedTest, TheStripStartsWhenTheShowTimerRunsOutAndArrowsFollowTheTable) {
    addPile(0, {100.0f, 50.0f}, L"p1")->setUserName(L"p1");
    addCard(L"c1", {7.0f, 8.0f});
    // Not named by the page, so it must not get an arrow.
    addCard(L"c8", {9.0f, 9.0f});
    // The window's corner is at 100, 200 and its size is 50 by 20, so its centre is 100 + 25 = 125
    // and 200 + 10 = 210.
    loadGui(
        LR"(<WINDOW NAME="Box"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF="100" Y_OFF="200"/>
                <SIZE X_OFF="50" Y_OFF="20"/></GUIRECT></WINDOW_PARAMS></WINDOW>)");
    ASSERT_TRUE(ext().startTutorial(L"Lesson"));
    const Orvo::TutorialPage& page = *lesson().currentPage->entries[0].enginePage;

    // The page's SHOW_TIMER is 1.0, so 0.4 is left after this frame. Arrows wait for the timer
    // just as the strip does.
    frame(0.6f);
    EXPECT_FALSE(manager().isRunning());
    EXPECT_TRUE(page.getPointPairs().empty());

    frame(0.6f);  // the timer runs out: strip started, arrows built
    EXPECT_EQ(runningName(), L"Start");
    EXPECT_EQ(profile->seenCalls, (ExtTutNames{L"Running", L"Other", L"Lesson"}));  // forced: Start is not marked
    const auto& pairs = page.getPointPairs();
    // "NoWindow" is not loaded and gives no arrow. The file names c1 before p1, but piles are
    // handled ahead of cards, which fixes the indexes used below.
    ASSERT_EQ(pairs.size(), 3u);  // the pile first, then the card, then the window
    EXPECT_FLOAT_EQ(pairs[0].goal->offset.x, 100.0f);
    for (const auto& pair : pairs) EXPECT_TRUE(pair.goal->hasOffset);  // "To" has none of its own
    EXPECT_FLOAT_EQ(pairs[1].goal->offset.x, 7.0f);                    // the card's current position
    EXPECT_FLOAT_EQ(pairs[1].goal->offset.y, 8.0f);
    EXPECT_FLOAT_EQ(pairs[2].goal->offset.x, 125.0f);  // the window's centre
    EXPECT_FLOAT_EQ(pairs[2].goal->offset.y, 210.0f);
    // Comes from the template "From", whose OFFSET is "1 2"; the start point keeps its own offset.
    EXPECT_FLOAT_EQ(pairs[0].start->offset.x, 1.0f);

    // Rebuilt every frame: the arrows follow a moving card; the strip is
    // started once.
    Solitaire::Kartenmanager::getInstance()->getCards()[0]->moveTo(platform::math::Vector2{30.0f, 31.0f}, 0.0f, 0.0f);
    // Ends the strip by hand, so that a second start by the next frame would show.
    manager().endTutorial();
    frame(0.1f);
    EXPECT_FALSE(manager().isRunning());
    ASSERT_EQ(page.getPointPairs().size(), 3u);
    EXPECT_FLOAT_EQ(page.getPointPairs()[1].goal->offset.x, 30.0f);
}

TEST_F(GameTutorialExtendedTest, APageWithoutShowTimerGetsArrowsAtOnceButNeverItsStrip) {
    addCard(L"c1", {7.0f, 8.0f});
    ASSERT_TRUE(ext().startTutorial(L"Lesson"));
    // Leads to Third, which has SHOW_TIMER 0 and a strip of its own.
    ASSERT_TRUE(ext().onGuiClick(L"Ok"));
    ASSERT_EQ(pageName(), L"Third");
    const Orvo::TutorialPage& page = *lesson().currentPage->entries[0].enginePage;
    // A frame of no length is enough, since there is no timer to wait for. The page names one
    // card, hence one arrow.
    frame(0.0f);
    EXPECT_EQ(page.getPointPairs().size(), 1u);
    // Five further time units pass. A timer of 0 means that the strip is not started at all, not
    // that it starts immediately.
    for (int i = 0; i < 5; ++i) frame(1.0f);
    EXPECT_FALSE(manager().isRunning());
}

TEST_F(GameTutorialExtendedTest, EnginePagesShowTheTextOfTheirEntry) {
    ExtendedTutorialPage& start = *lesson().findPage(L"Start");
    Orvo::TutorialPage& page = *start.entries[0].enginePage;
    std::wstring text;
    bool useId = true;
    // Raises the page's signal by hand, as a request for its text. The handler fills in the text
    // found under T_START and sets the flag to false, so both are in and out values.
    page.textRequested.emit(page, L"ID", text, useId);
    EXPECT_EQ(text, L"Move the ace");
    EXPECT_FALSE(useId);

    // A page of another tutorial page is left alone.
    Orvo::TutorialPage& other = *lesson().findPage(L"Third")->entries[0].enginePage;
    // Put back to known values, so that an untouched result can be told from one written again.
    text = L"kept";
    useId = true;
    // Called directly on Start's page, because raising the signal on the other page would not put
    // that foreign page to Start's handler. It has to compare the page with its own entries before
    // writing.
    start.onTextRequested(other, L"ID", text, useId);
    EXPECT_EQ(text, L"kept");
    EXPECT_TRUE(useId);
}

}  // namespace
