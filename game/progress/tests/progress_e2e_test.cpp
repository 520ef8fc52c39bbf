// The progress parts working together for one player: a variant picked by
// clicks in the free-game panels starts with its game tutorial once, and a
// story sequence plays to its end headless, its unlocks kept in the player's
// profile. The profile is reached only through the wiring the application
// sets up at start-up.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/gui/tutorial/tutorial_manager.h"
#include "engine/runtime/input/mouse_state.h"
#include "game/progress/tests/selection_panel_support.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/profil.h"
#include "game/progress/profil_manager.h"
#include "game/progress/wiring/progress_wiring.h"
#include "game/progress/story/story_manager.h"
#include "game/progress/tests/catalogue_support.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "game/table/kartenmanager.h"

namespace {

using Solitaire::Profil;
using Solitaire::ProfilManager;
using Solitaire::SolitaireManager;
using Solitaire::SolTutorialManager;

// One category of one game: "Standard" has no tutorial file, "Schnell"
// starts the game tutorial "SOLITAIRE_SCHNELL" from its own file.
const wchar_t PROGRESS_E2E_CATALOGUE[] =
    LR"(<LEVEL>
    <KATEGORIE NAME="Frei">
        <GAME NAME="Klein">
            <VARIANTE NAME="Standard" FILE="data\klein.var"/>
            <VARIANTE NAME="Schnell" FILE="data\klein.var" TUTORIAL_FILE="data\schnell.tut"
                START_TUTORIAL="SOLITAIRE_SCHNELL"/></GAME></KATEGORIE>
</LEVEL>)";

// This text is narrow, unlike the others, because it is written to disk as a file and loaded from
// there through the TUTORIAL_FILE path of the variant. Its names must match the other texts: the
// menu Tut is defined in buildPanels, the strip Erklaerung in the engine tutorials, and the
// tutorial name in START_TUTORIAL.
const char PROGRESS_E2E_TUTORIAL_FILE[] = R"(<TUTORIALS TUTORIAL_MENU="Tut">
    <USER_TUTORIAL NAME="SOLITAIRE_SCHNELL" STRIP="Erklaerung"/>
</TUTORIALS>)";

// The panels with their button templates; the panel windows stand side by
// side on an 800 x 600 screen.
const wchar_t PROGRESS_E2E_GUI[] =
    LR"(<GUI><VORLAGEN>
    <WINDOW NAME="FG_KategorieVorlage" TYPE="BUTTON"><WINDOW_PARAMS>
        <GUIRECT><POS_TL/><SIZE X_OFF="100" Y_OFF="30"/></GUIRECT><OPTIONS VISIBLE="0"/></WINDOW_PARAMS></WINDOW>
    <WINDOW NAME="FG_GameVorlage" TYPE="BUTTON"><WINDOW_PARAMS>
        <GUIRECT><POS_TL/><SIZE X_OFF="150" Y_OFF="30"/></GUIRECT><OPTIONS VISIBLE="0"/></WINDOW_PARAMS></WINDOW>
    <WINDOW NAME="FG_VarianteVorlage" TYPE="BUTTON"><WINDOW_PARAMS>
        <GUIRECT><POS_TL/><SIZE X_OFF="180" Y_OFF="30"/></GUIRECT><OPTIONS VISIBLE="0"/></WINDOW_PARAMS></WINDOW>
    </VORLAGEN>
<WINDOW NAME="FG_FreiesSpielFrame"><WINDOW_PARAMS><GUIRECT><POS_TL/><SIZE X_OFF="800" Y_OFF="600"/></GUIRECT>
    </WINDOW_PARAMS>
    <WINDOW NAME="FG_KategoriePanel" TYPE="SCROLL_PANEL"><WINDOW_PARAMS>
        <GUIRECT><POS_TL/><SIZE X_OFF="800" Y_OFF="60"/></GUIRECT></WINDOW_PARAMS>
        <SCROLL_PANEL_PARAMS SIZE_ABSOLUT="20" USE_LAYOUTMANAGER="1" LAYOUTMANAGER="DEFAULT_USEOFFEST"
            LAYOUTMANAGER_PARAMS="LEFT"/></WINDOW>
    <WINDOW NAME="FG_GamePanel" TYPE="SCROLL_PANEL"><WINDOW_PARAMS>
        <GUIRECT><POS_TL Y_OFF="100"/><SIZE X_OFF="250" Y_OFF="300"/></GUIRECT></WINDOW_PARAMS>
        <SCROLL_PANEL_PARAMS SIZE_ABSOLUT="20" USE_LAYOUTMANAGER="1" LAYOUTMANAGER="DEFAULT_USEOFFEST"
            LAYOUTMANAGER_PARAMS="TOP"/></WINDOW>
    <WINDOW NAME="FG_VariantenPanel" TYPE="SCROLL_PANEL"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="300" Y_OFF="100"/><SIZE X_OFF="230" Y_OFF="200"/></GUIRECT></WINDOW_PARAMS>
        <SCROLL_PANEL_PARAMS SIZE_ABSOLUT="20" USE_LAYOUTMANAGER="1" LAYOUTMANAGER="DEFAULT_USEOFFEST"
            LAYOUTMANAGER_PARAMS="TOP"/></WINDOW>
</WINDOW></GUI>)";

// Engine tutorials: the strip template the game tutorial copies.
const wchar_t PROGRESS_E2E_ENGINE_TUTORIALS[] =
    LR"(<TUTORIAL><VORLAGEN>
    <STRIP_VORLAGE NAME="Erklaerung"><PAGE NAME="Seite1"/><PAGE NAME="Seite2"/></STRIP_VORLAGE>
</VORLAGEN></TUTORIAL>)";

// "STORY_1" runs half a second, then waits for a click; "STORY_2" needs what
// STORY_1 unlocks at its end.
const wchar_t PROGRESS_E2E_STORY[] =
    LR"(<STORY>
    <STORY_PART NAME="STORY_1" UNLOCK_TMP_PRE="IM_PROLOG" UNLOCK_POST="KAPITEL_1">
        <SWITCH SWITCH_AT="1" TIMER="0.5"><SWITCH_PARM PART_PART_NAME="bild" VISIBLE="1"/></SWITCH>
        <SWITCH SWITCH_AT="2"/>
        <PART_PART NAME="bild" VISIBLE="0"><POSITION L="0" T="0" R="1" B="1"/></PART_PART>
    </STORY_PART>
    <STORY_PART NAME="STORY_2"><NEEDED_UNLOCKS>"|KAPITEL_1|"</NEEDED_UNLOCKS><SWITCH/></STORY_PART>
</STORY>)";

// Gives each test an active player, Anna, and the connected progress wiring. Only the panel test
// also calls buildPanels; the story test needs no windows.
class ProgressE2ETest : public catalogue_test::CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // The size matches the 800 x 600 frame in the GUI text, so the panels and the click
        // positions fit the screen.
        Orvo::setGuiScreenSizeForTests(800, 600);
        // The tutorial file has to exist before a test loads the variant Schnell, which names it.
        folder.write("data/schnell.tut", PROGRESS_E2E_TUTORIAL_FILE);

        anna = new Profil(L"Anna");
        ProfilManager::getInstance().addProfil(anna);
        ProfilManager::getInstance().setActiveProfil(anna);
        // The tests hand no profile to the tutorials or the story; these connections are what
        // leads both to the active one.
        Solitaire::connectProgressSeams();
    }

    // Loads the windows, the strip templates and the menus first, then the catalogue whose entries
    // become buttons in those panels. The fatal assertions end only this helper, so a test goes on
    // after a failure in here and may then fail in other places too.
    void buildPanels() {
        Orvo::XMLNode gui;
        ASSERT_TRUE(Orvo::loadConfigText(gui, PROGRESS_E2E_GUI));
        Orvo::GUISystem::getInstance()->load(gui);
        Orvo::XMLNode engineTutorials;
        ASSERT_TRUE(Orvo::loadConfigText(engineTutorials, PROGRESS_E2E_ENGINE_TUTORIALS));
        Orvo::TutorialManager::getInstance()->load(engineTutorials);
        Orvo::XMLNode menus;
        ASSERT_TRUE(Orvo::loadConfigText(
            menus,
            L"<MENUS><GUIMENUS><GUIMENU NAME=\"Frei\" MENU_ID=\"1\"/><GUIMENU NAME=\"Tut\" MENU_ID=\"2\"/>"
            L"</GUIMENUS></MENUS>"));
        Orvo::GUIMenuManagerN::getInstance()->load(menus);
        // The menu Frei is made active so that the later switch to Tut can only come from the
        // tutorial's start.
        Orvo::GUIMenuManagerN::getInstance()->activateMenuByName(L"Frei", 0.0);
        loadCatalogueText(PROGRESS_E2E_CATALOGUE);
        loadStyles();
        settle();
    }

    static Orvo::GUISystem& gui() { return *Orvo::GUISystem::getInstance(); }
    static SolTutorialManager& tutorials() { return *SolTutorialManager::getInstance(); }
    static void settle() { selectionpaneltest::settlePanels(); }
    static Orvo::GUIButton& buttonFor(const std::vector<Orvo::Ref<Orvo::GUIButton>>& buttons,
                                      const std::wstring& entry) {
        return selectionpaneltest::panelButtonFor(buttons, entry);
    }
    // A left click at the centre of the window through the GUI's mouse
    // handling.
    static void click(Orvo::GUIWindow& target) { selectionpaneltest::clickPanelWindow(target); }
    // Gives an empty text when no strip is running, so a comparison with a tutorial name fails
    // cleanly without touching a null strip.
    static std::wstring runningTutorial() {
        return tutorials().getCurrentStrip() ? tutorials().getCurrentStrip()->getName() : L"";
    }

    Profil* anna = nullptr;  // held by the profile manager
};

TEST_F(ProgressE2ETest, AVariantPickedInThePanelsShowsItsTutorialOnlyOnce) {
    buildPanels();
    SolitaireManager& m = catalogue();
    // Standard is current before any click, so finding Schnell afterwards proves that the clicks
    // made the choice.
    ASSERT_EQ(m.getCurrentVariant()->getName(), L"Standard");

    // The clicks follow the panels' order, category, then game, then variant, and each button is
    // looked up only when its turn comes.
    click(buttonFor(m.getKategorieButtons(), L"Frei"));
    click(buttonFor(m.getGameButtons(), L"Klein"));
    click(buttonFor(m.getVariantButtons(), L"Schnell"));
    ASSERT_EQ(m.getCurrentVariant()->getName(), L"Schnell");

    ASSERT_TRUE(m.loadVariant());
    EXPECT_EQ(table().variantName, L"Klein");
    ASSERT_EQ(tutorials().getUserTutorials().size(), 1u) << "the variant's tutorial file reached the tutorials";
    // Loading the variant brings its tutorial file in but does not mark the tutorial as seen; that
    // happens when it starts.
    EXPECT_TRUE(anna->needsTutorial(L"SOLITAIRE_SCHNELL"));

    // False stands for the normal start of a game, where the profile decides whether the tutorial
    // is shown. True, used further down, shows it regardless of the record.
    ASSERT_TRUE(m.startVariantTutorial(false));
    EXPECT_EQ(runningTutorial(), L"SOLITAIRE_SCHNELL");
    EXPECT_EQ(Orvo::GUIMenuManagerN::getInstance()->getActiveMenu()->getName(), L"Tut");
    // The record is made at the start and not at the end: the strip is still running here and the
    // profile already no longer needs it.
    EXPECT_FALSE(anna->needsTutorial(L"SOLITAIRE_SCHNELL")) << "the player's profile records it";
    EXPECT_EQ(anna->getSolitaireTutorials(), std::vector<std::wstring>{L"SOLITAIRE_SCHNELL"});
    tutorials().endTutorial();
    EXPECT_FALSE(tutorials().isRunning());
    m.endGame(false);

    // The same variant again: no tutorial, and none queued.
    ASSERT_TRUE(m.loadVariant());
    EXPECT_FALSE(m.startVariantTutorial(false));
    EXPECT_FALSE(tutorials().isRunning());
    EXPECT_TRUE(tutorials().getQueue().empty());
    // Asked for from the help it still shows, and stays recorded once.
    EXPECT_TRUE(m.startVariantTutorial(true));
    EXPECT_EQ(runningTutorial(), L"SOLITAIRE_SCHNELL");
    tutorials().endTutorial();
    EXPECT_EQ(anna->getSolitaireTutorials().size(), 1u);

    // Another player has not seen it.
    auto* bert = new Profil(L"Bert");
    ProfilManager::getInstance().addProfil(bert);
    // The wiring was connected while Anna was active and is not connected again. Bert gets the
    // tutorial only because the active profile is looked up at the time of each request.
    ProfilManager::getInstance().setActiveProfil(bert);
    EXPECT_TRUE(m.startVariantTutorial(false));
    EXPECT_EQ(runningTutorial(), L"SOLITAIRE_SCHNELL");
}

TEST_F(ProgressE2ETest, AStorySequencePlaysToItsEndAndItsUnlocksStayWithTheProfile) {
    Orvo::XMLNode root;
    ASSERT_TRUE(Orvo::loadConfigText(root, PROGRESS_E2E_STORY));
    Solitaire::StoryManager& story = Solitaire::StoryManager::getInstance();
    story.loadStory(root);

    // Starting a part changes the profile at once: its own name becomes a permanent unlock, which
    // marks it as seen, and the name in UNLOCK_TMP_PRE becomes a temporary one.
    Solitaire::StoryPart* part = story.startNextPart(Solitaire::getActiveStoryUnlocks());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getName(), L"STORY_1");
    EXPECT_TRUE(anna->isUnlocked(L"STORY_1")) << "seen from its start";
    EXPECT_EQ(anna->getTemporaryUnlocks(), std::vector<std::wstring>{L"IM_PROLOG"});

    // The game's loop at 60 frames a second, clicking once the sequence
    // waits for a click.
    bool ended = false;
    int frames = 0;
    // The first switch takes 0.5 seconds, about 30 frames, and the click follows soon after. The
    // limit of 600 frames, ten seconds of play, makes a sequence that never ends fail the test
    // instead of hanging it.
    for (; frames < 600 && !ended; ++frames) {
        ended = part->update(1.0f / 60.0f);
        // The current switch is looked up only while the part is still running, since an ended
        // part need not have a valid index. Trigger 2 is the SWITCH_AT value of the switch that
        // waits for a click.
        if (!ended && part->getSwitches()[static_cast<size_t>(part->getCurrentSwitch())].trigger == 2)
            ended = part->onClick(0.5f, 0.5f);
    }
    ASSERT_TRUE(ended) << "still running after " << frames << " frames";
    // The picture starts with VISIBLE 0, so it can be visible now only because the first switch
    // was carried out.
    EXPECT_TRUE(part->findPartPart(L"bild")->isVisible());
    EXPECT_FALSE(anna->isUnlocked(L"KAPITEL_1")) << "the end unlocks wait for the game";

    // The end unlocks are not applied by update or onClick; the caller has to do it after the end.
    // The pointer is dereferenced, so a profile must be active at this point.
    part->applyUnlocksPost(*Solitaire::getActiveStoryUnlocks());
    EXPECT_TRUE(anna->isUnlocked(L"KAPITEL_1"));
    // The order follows the run: STORY_1 was entered at the start of the part, KAPITEL_1 only now.
    EXPECT_EQ(anna->getUnlocks(), (std::vector<std::wstring>{L"STORY_1", L"KAPITEL_1"}));

    // The profile file keeps the permanent unlocks, not the temporary one.
    Orvo::XMLNode saved(L"PROFIL");
    anna->writeConfig(saved);
    // A second profile is built from the saved tree, so the checks see only what was written and
    // not what Anna still holds in memory. The reference takes over the new object and releases it
    // at the end of the test.
    auto reread = Orvo::Ref<Profil>::adopt(new Profil(saved));
    EXPECT_TRUE(reread->isUnlocked(L"KAPITEL_1"));
    EXPECT_FALSE(reread->isUnlocked(L"IM_PROLOG"));

    // STORY_1 is passed over because its name is among the unlocks, and STORY_2 may start because
    // KAPITEL_1 is there now. Without the applyUnlocksPost call above, its condition would not be
    // met.
    Solitaire::StoryPart* next = story.startNextPart(Solitaire::getActiveStoryUnlocks());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getName(), L"STORY_2");
    // STORY_2 was marked as seen by its start, although it was never played to its end, so no part
    // is left and the result is null.
    EXPECT_EQ(story.startNextPart(Solitaire::getActiveStoryUnlocks()), nullptr) << "every sequence seen";
}

}  // namespace
