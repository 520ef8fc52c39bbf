// The campaign map (level buttons, blinking level, info texts, level start,
// end of a story part), the shop, the god powers, and the achievement
// pop-up queue and menu, driven through the real GUI and menu manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_progress_bar.h"
#include "engine/gui/gui_animations_goal.h"
#include "engine/gui/gui_tooltip_param.h"
#include "engine/gui/gui_window_drawer.h"
#include "engine/resources/animations/texture_2d_animation.h"
#include "engine/resources/textures/texture_manager.h"
#include "game/app/tests/ingame_test_support.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/story/story_manager.h"
#include "game/progress/story/story_part.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "engine/gui/tutorial/tutorial_strip.h"
#include "game/table/kartenmanager.h"
#include "game/table/my_globals.h"
#include "game/table/particles/sol_partikel_emitter.h"
#include "game/table/stats/achivement.h"
#include "game/table/stats/achivement_manager.h"
#include "game/table/style/game_style.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style_manager.h"
#include "engine/resources/textures/texture_2d.h"
#include "platform/os/text.h"
#include "testing/recording_sprite.h"

namespace Solitaire {

// Stands in for the control wiring and the per-frame update of the
// campaign, shop and achievement parts.
struct CampaignTestAccess {
    // Held by reference, so the accessors that return references write straight into the running
    // game. The struct keeps no state of its own, which is why campaign() can make a new one for
    // each call.
    SolitaireGame2& g;

    // Looks the windows up by name in the GUI the game has loaded, so it has to run after
    // startGameObject(). The pointers are stored in the game as they are found; a name missing
    // from campaignTestGui() would end up as a missing window there.
    void wire() {
        Orvo::GUISystem& gui = *g.guiSystem;
        // Indexed by chapter and then by level, in the shape of the test catalogue: two levels in
        // chapter 0, one in chapter 1. The handlers turn a clicked or hovered window back into
        // this pair, so the order here decides which level LA_KAP_0_LEVEL_1 stands for, namely
        // chapter 0, level 1.
        g.campaignLayout = {{gui.findWindow(L"LA_KAP_0_LEVEL_0"), gui.findWindow(L"LA_KAP_0_LEVEL_1")},
                            {gui.findWindow(L"LA_KAP_1_LEVEL_0")}};
        // The position is the chapter number: LA_GEB_1 at index 1 is the building of chapter 1 in
        // onChapterHover and the owner of bounces()[1] in the bounce test.
        g.bounceWindows = {gui.findWindow(L"LA_GEB_0"), gui.findWindow(L"LA_GEB_1")};
        g.levelSelectWindow = gui.findWindow(L"LA_LEVELAUSWAHL");
        // The cast yields null when the window is missing or is not a label, so LA_INFO must keep
        // TYPE="LABEL" in the test GUI for the info line to be written.
        g.levelInfoLabel = dynamic_cast<Orvo::GUILabel*>(gui.findWindow(L"LA_INFO"));
        g.achivementPopup = gui.findWindow(L"SOLITAIRE_ACHIVEMENT");
    }

    Orvo::GUIWindow* blinking() const { return g.blinkingLevelButton; }
    double blinkTimer() const { return g.levelBlinkTimer; }
    int32_t selectedChapter() const { return g.selectedChapter; }
    int32_t selectedLevel() const { return g.selectedLevel; }
    int32_t& nextChapter() { return g.nextChapter; }
    int32_t& nextLevel() { return g.nextLevel; }
    const std::wstring& chapterInfo() const { return g.chapterInfoText; }
    const std::wstring& levelInfo() const { return g.levelInfoText; }
    Profil::Level* currentLevel() const { return g.currentLevel; }
    uint32_t godCount() const { return g.globals != nullptr ? g.globals->getGodCount() : 0; }
    // A reference to the pointer itself, so that a test can hand the game its own parameters and
    // afterwards see that the game has set the pointer back to null. The parameters stay the
    // test's and must live until endStorySequence() has run.
    const StoryStartEndParam*& storyParams() { return g.storyPartParams; }
    int32_t& rank() { return g.wildcardRank; }
    int32_t& suit() { return g.wildcardSuit; }
    bool& storyMode() { return g.storyMode; }
    std::vector<float>& reminders() { return g.godReminderTimers; }
    // The index is not checked; the tests use 0 to 3, the four gods of the campaign.
    Orvo::GUIProgressBar* godBar(size_t god) const { return g.godBars[god]; }
    std::vector<Achivement*>& queue() { return g.achivementQueue; }
    float popupTime() const { return g.achivementPopupTime; }
    // The writable twin of blinkTimer(): the fade test sets the timer to chosen moments instead of
    // running frames up to them.
    double& blinkTimerRef() { return g.levelBlinkTimer; }
    std::vector<BounceRecord>& bounces() { return g.bounceRecords; }
    StoryPart* story() const { return g.currentStoryPart; }
    // Two map objects are set up, the second with an animation but without a window, so drawing
    // the map frame also passes over an object whose window is missing.
    void mapAnimations(Orvo::GUIWindow* window, Orvo::Texture2DAnimation* animation) {
        g.levelAnimationWindows = {window, nullptr};
        g.levelAnimations = {animation, animation};
    }
    // Advances the popup queue by a chosen number of seconds, so the three seconds of a popup can
    // be checked at their edges without waiting.
    void tickPopups(double dt) { g.updateAchivementPopups(dt); }
    // Kept apart from wire(), because only the particle test asks for the popup's emitter and the
    // window it is bound to.
    void useParticleWindow() {
        g.achivementPopupParticleWindow = g.guiSystem->findWindow(L"SOLITAIRE_ACHIVEMENT_PARTIKEL");
    }
    SolPartikelEmitter* popupEmitter() const { return g.achivementPopupEmitter.get(); }
    SolPartikelEmitter* hoverEmitter() const { return g.achivementHoverEmitter.get(); }
    Achivement* hovered() const { return g.hoveredAchivement; }
};

}  // namespace Solitaire

namespace {

using Solitaire::CampaignTestAccess;

std::string campaignTestGoals(std::initializer_list<const char*> names) { return ingametest::goals(names); }

// A window with extra WINDOW_PARAMS content (tooltips) and goals.
std::string campaignTestWindow(const char* name, const char* type, int x, int y, const std::string& inner = "",
                               const std::string& params = "", const std::string& windowParams = "",
                               std::initializer_list<const char*> goalNames = {}) {
    // Builds the XML of one window, 40 x 30 in size. Goals and windowParams go inside
    // WINDOW_PARAMS, while params (the block of the window's type, such as LABEL_PARAMS) and the
    // child windows in inner follow after it. An empty type leaves the TYPE attribute out
    // altogether. The strings are pasted in unescaped, so they have to be valid XML already.
    return std::string("<WINDOW NAME=\"") + name + "\"" + (type[0] ? std::string(" TYPE=\"") + type + "\"" : "") +
           "><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"" + std::to_string(x) + "\" Y_OFF=\"" + std::to_string(y) +
           "\"/><SIZE X_OFF=\"40\" Y_OFF=\"30\"/></GUIRECT>" + campaignTestGoals(goalNames) + windowParams +
           "</WINDOW_PARAMS>" + params + inner + "</WINDOW>";
}

// Extends the base fixture's ingame GUI rather than replacing it, so the windows the game itself
// expects remain and the map, shop and achievement windows are added at the end of the same GUI
// element.
std::string campaignTestGui() {
    std::string gui = ingametest::ingameGui();
    // Cuts the closing tag off so that more windows can be appended; it is put back in the return
    // statement. This needs ingameGui() to end exactly in "</GUI>", as even a trailing line break
    // would leave a broken tag behind.
    gui.resize(gui.size() - std::string("</GUI>").size());
    // The three level buttons lie on top of each other at 900, 600. That does no harm because the
    // tests pass the window to the game's handlers directly instead of clicking with the mouse.
    // Their goal names are the states the map can show, and goalOf() compares against them.
    for (const char* level : {"LA_KAP_0_LEVEL_0", "LA_KAP_0_LEVEL_1", "LA_KAP_1_LEVEL_0"}) {
        gui += campaignTestWindow(level, "BUTTON", 900, 600, "", "", "",
                                  {"LOCKED", "UNLOCKED", "BRONZE", "SILBER", "GOLD", "AUS"});
    }
    gui += campaignTestWindow("LA_GEB_0", "", 900, 650);
    gui += campaignTestWindow("LA_GEB_1", "", 950, 650);
    gui += campaignTestWindow("LA_LEVELAUSWAHL", "", 900, 700, "", "", "", {"AN", "AUS"});
    gui += campaignTestWindow("LA_INFO", "LABEL", 900, 720, "", "<LABEL_PARAMS TEXT_ID=\"T_LA_INFO\"/>");
    gui += campaignTestWindow("S_WILDCARD", "BUTTON", 700, 600);
    gui += campaignTestWindow("S_JOKER", "BUTTON", 750, 600);
    gui += campaignTestWindow("SOLITAIRE_ACHIVEMENT", "", 700, 650,
                              campaignTestWindow("SOLITAIRE_ACHIVEMENT_PIC", "", 0, 0), "", "", {"AN", "AUS"});
    // The achievements menu: three entries (one locked), a text box, a cup.
    int x = 10;
    // ACH_C is in the achievements file but gets no entry here, which lets a test show that an
    // achievement without a window stays out of the average. Only ACH_A has a PARTIKEL_MASK child,
    // so hovering ACH_B covers the case of an entry without one. The mask covers its whole entry
    // and carries INPUT_IGNORE, as the mouse is meant for the entry below it.
    for (const char* entry : {"ACH_A", "ACH_B", "ACH_D"}) {
        const std::string mask = std::string(entry) == "ACH_A" ? campaignTestWindow("PARTIKEL_MASK", "", 0, 0, "", "",
                                                                                    "<OPTIONS INPUT_IGNORE=\"1\"/>")
                                                               : "";
        // T_ACH_TIP is only the stem of a text id. The achievement's POST_TEXT_ID adds the ending
        // of its medal, so a silver ACH_A reads T_ACH_TIP_SILBER; the text file holds no text
        // under the bare stem.
        gui += campaignTestWindow(entry, "", x, 700, mask, "", "<TOOLTIP TEXT_ID=\"T_ACH_TIP\"/>");
        // The label belongs to its entry by name alone, TEXT_ in front of the achievement's name,
        // and shows the percentage reached or the word for locked.
        gui += campaignTestWindow((std::string("TEXT_") + entry).c_str(), "LABEL", x, 660, "",
                                  "<LABEL_PARAMS TEXT_ID=\"T_ACH_PCT\"/>");
        // Entries are 40 wide and 100 apart, at x = 10, 110 and 210, so a mouse position such as
        // 15, 705 meets ACH_A and no other entry.
        x += 100;
    }
    gui += campaignTestWindow("SOLITAIRE_ACHIVEMENT_PARTIKEL", "", 800, 650);
    gui += campaignTestWindow("ACHIVE_TEXT_BOX", "LABEL", 10, 740, "", "<LABEL_PARAMS TEXT_ID=\"T_ACH_BOX\"/>");
    // The bar runs to 100 because the game sets it to an average in percent; its tooltip text
    // T_CUP is a format that takes the same number.
    gui += campaignTestWindow("ACH_CUP_1", "PROGRESSBAR", 10, 760, "",
                              "<PROGRESSBAR_PARAMS MAX_WERT=\"100\" AKT_WERT=\"0\" TYP=\"LEFT_RIGHT\"/>",
                              "<TOOLTIP TEXT_ID=\"T_CUP\"/>");
    return gui + "</GUI>";
}

// STARTMENU is active after loading, and start() leaves it on purpose. The other names are those
// the tests open or expect to be opened; the menus hold no windows of their own here, so the tests
// check which menu is active and read the windows from ingame.gui. ACHIVEMENTS_MENU2 is there to
// show that a second menu of that kind is filled too.
const char CAMPAIGN_TEST_MENUS[] = R"(<MENUS>
    <GUI FILE="data\GUI\ingame.gui"/>
    <GUIMENUS ACTIVE_MENU="STARTMENU">
        <GUIMENU NAME="STARTMENU" MENU_ID="1" SPEED="0"/>
        <GUIMENU NAME="HAUPTMENU" MENU_ID="7" SPEED="0"/>
        <GUIMENU NAME="INGAMEMENU" MENU_ID="2" SPEED="0"/>
        <GUIMENU NAME="ACHIVEMENTS_MENU" MENU_ID="3" SPEED="0"/>
        <GUIMENU NAME="MINIGAMEMENU" MENU_ID="4" SPEED="0"/>
        <GUIMENU NAME="LEVELAUSWAHLMENU" MENU_ID="5" SPEED="0"/>
        <GUIMENU NAME="STORYENDMENU" MENU_ID="6" SPEED="0"/>
        <GUIMENU NAME="ACHIVEMENTS_MENU2" MENU_ID="8" SPEED="0"/>
        <GUIMENU NAME="TUTORIALMENU" MENU_ID="9" SPEED="0"/>
    </GUIMENUS>
</MENUS>)";

// Two chapters: chapter 0 with two levels (points and combo goals), chapter
// 1 with one.
const char CAMPAIGN_TEST_CATALOGUE[] = R"(<LEVEL>
    <KATEGORIE NAME="Frei" TEXT_ID="CAT_FREI">
        <GAME NAME="Klein" TEXT_ID="GAME_KLEIN"><VARIANTE NAME="Standard" FILE="data\klein.var"/></GAME>
    </KATEGORIE>
    <KATEGORIE NAME="KAMPAGNE" IS_STORY="1">
        <GAME NAME="KAPITEL_0" TEXT_ID="T_KAP0">
            <VARIANTE NAME="LEVEL_0" FILE="data\klein.var" TEXT_ID="T_LEV00" PUNKTE="900 600 300" COMBO="6 4 2"/>
            <VARIANTE NAME="LEVEL_1" FILE="data\klein.var" TEXT_ID="T_LEV01" PUNKTE="900 600 300"/>
        </GAME>
        <GAME NAME="KAPITEL_1" TEXT_ID="T_KAP1">
            <VARIANTE NAME="LEVEL_0" FILE="data\klein.var" TEXT_ID="T_LEV10" PUNKTE="900 600 300"/>
        </GAME>
    </KATEGORIE>
</LEVEL>)";

const char CAMPAIGN_TEST_TEXTS[] = R"(<TEXTE DEF_LANGUAGE="DE">
    <TEXT NAME="CAT_FREI" LANG="DE">"|Frei|"</TEXT>
    <TEXT NAME="GAME_KLEIN" LANG="DE">"|Klein|"</TEXT>
    <TEXT NAME="T_KAP0" LANG="DE">"|Wald|"</TEXT>
    <TEXT NAME="T_KAP1" LANG="DE">"|Berg|"</TEXT>
    <TEXT NAME="T_LEV00" LANG="DE">"|Lichtung|"</TEXT>
    <TEXT NAME="T_LEV01" LANG="DE">"|Bach|"</TEXT>
    <TEXT NAME="T_LEV10" LANG="DE">"|Gipfel|"</TEXT>
    <TEXT NAME="T_LA_INFO" LANG="DE">"|%s / %s|"</TEXT>
    <TEXT NAME="LA_LOCKED" LANG="DE">"|zu|"</TEXT>
    <TEXT NAME="LA_UNLOCKED" LANG="DE">"|offen|"</TEXT>
    <TEXT NAME="LA_BRONZE" LANG="DE">"|bronze|"</TEXT>
    <TEXT NAME="LA_SILBER" LANG="DE">"|silber|"</TEXT>
    <TEXT NAME="LA_GOLD" LANG="DE">"|gold|"</TEXT>
    <TEXT NAME="LA_KAPITEL_INFO" LANG="DE">"|%s %s: %u/%u, %u fehlen; %u %u; %u %u; %u %u|"</TEXT>
    <TEXT NAME="LA_KAPITEL_INFO_LOCKED" LANG="DE">"|%s ist %s|"</TEXT>
    <TEXT NAME="LA_KAPITEL_INFO_GOLD" LANG="DE">"|%s ganz %s|"</TEXT>
    <TEXT NAME="LA_LEVEL_INFO_LOCKED" LANG="DE">"|%s/%s %s|"</TEXT>
    <TEXT NAME="LA_LEVEL_INFO_P" LANG="DE">"|%s/%s %s %u/%u: %.0f %.0f %.0f|"</TEXT>
    <TEXT NAME="LA_LEVEL_INFO_P_C" LANG="DE">"|%s/%s %s %u/%u: %.0f c%u %.0f c%u %.0f c%u|"</TEXT>
    <TEXT NAME="T_ACH_PCT" LANG="DE">"|%.0f|"</TEXT>
    <TEXT NAME="T_ACH_BOX" LANG="DE">"|Zeig auf eine Auszeichnung|"</TEXT>
    <TEXT NAME="T_ACH_TIP_SILBER" LANG="DE">"|%.0f von %.0f|"</TEXT>
    <TEXT NAME="T_ACH_TIP_GOLD" LANG="DE">"|fertig %.0f/%.0f|"</TEXT>
    <TEXT NAME="T_ACH_TIP_NIX" LANG="DE">"|%.0f bis %.0f|"</TEXT>
    <TEXT NAME="ACHIVEMENTS_PRE_SILBER" LANG="DE">"|[S]|"</TEXT>
    <TEXT NAME="ACHIVEMENTS_POST_SILBER" LANG="DE">"|[/S]|"</TEXT>
    <TEXT NAME="ACHIVEMENTS_LOCKED" LANG="DE">"|gesperrt|"</TEXT>
    <TEXT NAME="ACHIVEMENTS_LOCKED2" LANG="DE">"|noch gesperrt|"</TEXT>
    <TEXT NAME="T_GOD_TIP" LANG="DE">"|bereit %.0f|"</TEXT>
    <TEXT NAME="T_CUP" LANG="DE">"|Schnitt %.1f|"</TEXT>
</TEXTE>)";

// Bronze, silver, gold goals. ACH_B (silver goal reached by ADD_PRE off)
// has POST texts per medal.
const char CAMPAIGN_TEST_ACHIVEMENTS[] = R"(<ACHIVEMENTS>
    <ACHIVEMENT NAME="ACH_A" GOALS="10 20 40" UNLOCKED="1"><POST_TEXT_ID>"|_NIX|" "|_BRONZE|" "|_SILBER|" "|_GOLD|"</POST_TEXT_ID></ACHIVEMENT>
    <ACHIVEMENT NAME="ACH_B" GOALS="1 2 4" UNLOCKED="1" ADD_PRE="0" ADD_POST="0"><POST_TEXT_ID>"|_NIX|" "|_BRONZE|" "|_SILBER|" "|_GOLD|"</POST_TEXT_ID></ACHIVEMENT>
    <ACHIVEMENT NAME="ACH_C" GOALS="1 2 0" UNLOCKED="1"/>
    <ACHIVEMENT NAME="ACH_D" GOALS="10 20 20" UNLOCKED="0"/>
    <ACHIVEMENT NAME="GOD3_USED" GOALS="1 5 10" UNLOCKED="1"/>
    <ACHIVEMENT NAME="GOD1_USED" GOALS="1 5 10" UNLOCKED="1"/>
</ACHIVEMENTS>)";

// Runs the real game on small data files made for the campaign. SetUp only writes the files; a
// test loads them with start(), or with startGameObject() when it wants other profile records, and
// can still replace a file before that.
class CampaignMenusGlTest : public ingametest::IngameGlTest {
protected:
    void SetUp() override {
        // The base fixture goes first because the files written below take the place of its own
        // under the same names, ingame.gui among them.
        IngameGlTest::SetUp();
        write("data/GUI/ingame.gui", campaignTestGui());
        write("data/GUI/menus.mnu", CAMPAIGN_TEST_MENUS);
        write("data/Level/Level.dat", CAMPAIGN_TEST_CATALOGUE);
        write("data/texte.lng", CAMPAIGN_TEST_TEXTS);
        write("data/achivement.acv", CAMPAIGN_TEST_ACHIVEMENTS);
        // The list has gaps on purpose: there is no LOCKED_CARDS_FOUND_3 and no CARD_UNLOCKED_1 or
        // CARD_UNLOCKED_2. The lock test relies on CARD_UNLOCKED_1 being absent to show that the
        // search goes on to the next component.
        std::string tutorials = "<TUTORIALS>";
        for (const char* name : {"HILFE_KLEIN", "LOCKED_CARDS_FOUND_0", "LOCKED_CARDS_FOUND_1", "LOCKED_CARDS_FOUND_2",
                                 "CARD_UNLOCKED_0", "CARD_UNLOCKED_3", "EXTRACARD_FOUND", "GOD_2_READY"}) {
            tutorials += std::string("<USER_TUTORIAL NAME=\"") + name +
                         "\" STRIP=\"SV\"><TUTORIAL_PAGE NAME=\"P1\" PAGE=\"PV\"/></USER_TUTORIAL>";
        }
        write("data/loctutorials.tut", tutorials + "</TUTORIALS>");
        // Silver is the only medal with a particle template. A silver popup or hovered entry
        // therefore gets an emitter, while a bronze one finds no template.
        write("data/Partikel.par",
              "<PAR><EMITTER_VORLAGE NAME=\"SOLITAIRE_ACHIVE_PARTIKEL_SILBER\" LIFETIME=\"-1\" PPS=\"0\"/></PAR>");
    }

    // The running game tutorial's name, empty when none runs; ends it.
    static std::wstring takeRunningTutorial() {
        // The name is read first, because after endTutorial() the strip need not be the current
        // one any more. The loop goes on until nothing runs, so the next case of a table starts
        // without a tutorial left over from this one.
        Solitaire::SolTutorialManager* tutorials = Solitaire::SolTutorialManager::getInstance();
        std::wstring name;
        if (tutorials->isRunning() && tutorials->getCurrentStrip() != nullptr) {
            name = tutorials->getCurrentStrip()->getName();
        }
        while (tutorials->isRunning()) tutorials->endTutorial();
        return name;
    }

    // The game loaded and wired, a profile with the campaign's records, the
    // start menu left: leaving it applies the active profile (its
    // achievement values among them), so progress made before would be lost.
    Solitaire::SolitaireGame2& start() {
        // The order matters: the game object loads the GUI that wire() searches and the profile
        // that syncKampagne() fills. The counts 2 and 1 are the levels per chapter and have to
        // agree with campaignLayout and the catalogue.
        Solitaire::SolitaireGame2& game = startGameObject();
        campaign().wire();
        activeProfile()->syncKampagne({2, 1});
        activate(L"HAUPTMENU");
        EXPECT_TRUE(menuActive(L"HAUPTMENU"));
        return game;
    }

    // Borrows the game reference from the base fixture's access object, so it is usable only once
    // startGameObject() has made the game.
    CampaignTestAccess campaign() { return CampaignTestAccess{access().g}; }

    // A one-frame animation of that name in the game's texture manager,
    // showing the whole of the texture of that name (a 4 x 4 texture made
    // when asked).
    static void addAnimation(const std::wstring& name, const std::wstring& texture = L"KEINE",
                             bool makeTexture = false) {
        // The animation goes into the device's texture manager, where the game looks medal
        // pictures up by names such as BRONZE_ACH_A. With the default texture name no texture is
        // made, which is enough for tests that only compare which animation is shown.
        Orvo::TextureManager& textures = *Orvo::D3DInterface::getInstance().getTextureManager();
        if (makeTexture) {
            auto* t = new Orvo::Texture2D();
            t->setName(texture);
            t->suspend();
            ASSERT_TRUE(t->create(4, 4, 1, 0, 21, 1));
            ASSERT_TRUE(textures.addTexture(t, true));
        }
        // An ASSERT in this helper leaves only the helper and not the test that called it. A
        // caller that needs the animation has to check for it, as the map frame test does with
        // ASSERT_NE.
        Orvo::XMLNode node;
        ASSERT_TRUE(Orvo::loadConfigText(node, L"<ANIMS><ANIMATION_2D NAME=\"" + name +
                                                   L"\"><FRAME FRAME_SIZE=\"4 4\"><FRAME_PART TEXTUR=\"" + texture +
                                                   L"\" TEX_RECT=\"1 1 3 4\"/></FRAME></ANIMATION_2D></ANIMS>"));
        textures.loadAnimations(node);
    }

    // Gives the live record of the active profile, so writing to it changes what the map shows at
    // its next build. The pointer is not checked: ask only for chapters that syncKampagne() was
    // given.
    static Solitaire::Profil::Kapitel& kapitel(uint32_t n) { return *activeProfile()->findKapitel(n); }
    static std::wstring goalOf(const wchar_t* window) {
        // Reads the goal the window is heading for, not the one it has reached, so the result is
        // right at once and no blend has to be waited for. A missing window gives a text that
        // shows up readably in a failed comparison instead of a crash.
        Orvo::GUIWindow* w = find(window);
        return w != nullptr ? w->getTargetGoal().name : L"(missing)";
    }
    static std::wstring textOf(const wchar_t* window) {
        // A window that is missing and one that is not a label both give "(missing)", which keeps
        // them apart from a label whose text is empty.
        auto* label = dynamic_cast<Orvo::GUILabel*>(find(window));
        return label != nullptr ? label->getText() : L"(missing)";
    }
};

// ---------------------------------------------------------------- level select

TEST_F(CampaignMenusGlTest, LevelButtonsFollowTheChapterAndLevelRecords) {
    Solitaire::SolitaireGame2& game = start();
    struct Case {
        const char* what;
        int32_t chapter0, level00, level01, chapter1, level10;
        const wchar_t *button00, *button01, *button10;
    };
    // The table fixes how a level's result becomes a goal: 0 is LOCKED, 1 UNLOCKED, 2 BRONZE, 3
    // SILBER, and both 4 and 5 are GOLD. The chapter comes first: with a chapter result of 0 its
    // buttons are AUS whatever the levels say, as in the last case, where level 0 has gold and is
    // still hidden.
    const Case cases[] = {
        {"first level open, chapter 1 locked", 1, 1, 0, 0, 0, L"UNLOCKED", L"LOCKED", L"AUS"},
        {"all cards cleared shows gold", 1, 5, 3, 0, 1, L"GOLD", L"SILBER", L"AUS"},
        {"bronze and gold", 1, 2, 4, 1, 0, L"BRONZE", L"GOLD", L"LOCKED"},
        {"a locked chapter hides also a finished level", 0, 4, 0, 1, 1, L"AUS", L"AUS", L"UNLOCKED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes all five records, because buildLevelSelect() can itself raise a
        // chapter's result (two gold levels make chapter 0 a 4) and a value left standing would
        // leak into the next case.
        kapitel(0).result = c.chapter0;
        kapitel(0).levels[0].result = c.level00;
        kapitel(0).levels[1].result = c.level01;
        kapitel(1).result = c.chapter1;
        kapitel(1).levels[0].result = c.level10;
        game.buildLevelSelect();
        EXPECT_EQ(goalOf(L"LA_KAP_0_LEVEL_0"), c.button00);
        EXPECT_EQ(goalOf(L"LA_KAP_0_LEVEL_1"), c.button01);
        EXPECT_EQ(goalOf(L"LA_KAP_1_LEVEL_0"), c.button10);
    }
}

TEST_F(CampaignMenusGlTest, ButtonsWithoutProfileRecordsStayLockedAndNothingReadsPastTheRecords) {
    // Uses startGameObject() instead of start(), since start() would create records for both
    // chapters and the gap this test needs would be gone.
    Solitaire::SolitaireGame2& game = startGameObject();
    campaign().wire();
    // Records for one level of chapter 0 only; the map has three buttons.
    activeProfile()->syncKampagne({1});
    ASSERT_EQ(kapitel(0).levels.size(), 1u);
    kapitel(0).levels[0].result = 3;
    game.buildLevelSelect();
    // Three different outcomes: a record with result 3 shows SILBER, a missing level in a known
    // chapter shows LOCKED, and a button whose whole chapter has no record shows AUS.
    EXPECT_EQ(goalOf(L"LA_KAP_0_LEVEL_0"), L"SILBER");
    EXPECT_EQ(goalOf(L"LA_KAP_0_LEVEL_1"), L"LOCKED");
    EXPECT_EQ(goalOf(L"LA_KAP_1_LEVEL_0"), L"AUS");
    // The one recorded level has a medal already and the other two have no record, so no candidate
    // is left and the blinking window must be null.
    game.markLevelToBlink();
    EXPECT_EQ(campaign().blinking(), nullptr);
    game.onLevelHover(*find(L"LA_KAP_0_LEVEL_1"));
    EXPECT_EQ(campaign().levelInfo(), L"");
    game.onChapterHover(*find(L"LA_GEB_1"));
    EXPECT_EQ(campaign().chapterInfo(), L"");
}

TEST_F(CampaignMenusGlTest, TheFirstOpenedLevelWithoutAMedalBlinks) {
    Solitaire::SolitaireGame2& game = start();
    struct Case {
        const char* what;
        int32_t chapter0, level00, level01, chapter1, level10;
        const wchar_t* blinking;  // null: none
    };
    // A level blinks when its result is exactly 1, open but without a medal, and its chapter's
    // result is not 0. The search goes by chapter and then level and takes the first hit. In the
    // third case level 1 0 has a 1, but chapter 1 is locked, so nothing blinks.
    const Case cases[] = {
        {"the first level of the campaign", 1, 1, 0, 0, 0, L"LA_KAP_0_LEVEL_0"},
        {"the second, after a medal on the first", 1, 3, 1, 0, 0, L"LA_KAP_0_LEVEL_1"},
        {"a locked chapter is skipped", 1, 3, 3, 0, 1, nullptr},
        {"the next opened chapter", 4, 4, 5, 1, 1, L"LA_KAP_1_LEVEL_0"},
        {"nothing open without a medal", 1, 2, 5, 1, 4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kapitel(0).result = c.chapter0;
        kapitel(0).levels[0].result = c.level00;
        kapitel(0).levels[1].result = c.level01;
        kapitel(1).result = c.chapter1;
        kapitel(1).levels[0].result = c.level10;
        game.markLevelToBlink();
        // The cases without a blinking level follow cases with one, so they also prove that
        // markLevelToBlink() clears the button of the call before.
        EXPECT_EQ(campaign().blinking(), c.blinking != nullptr ? find(c.blinking) : nullptr);
        if (c.blinking != nullptr) {
            // Marking a level sets the timer to two seconds, during which the button stays fully
            // visible; the fade test below starts from this value.
            EXPECT_DOUBLE_EQ(campaign().blinkTimer(), 2.0);
        }
    }
}

TEST_F(CampaignMenusGlTest, HoveringLevelsAndChaptersComposesTheirInfoTexts) {
    Solitaire::SolitaireGame2& game = start();
    kapitel(0).result = 1;
    kapitel(0).levels[0].result = 5;
    kapitel(0).levels[0].bestStarsFound = 2;  // stored
    kapitel(0).levels[0].starsFound = 1;      // found in a running game
    kapitel(0).levels[1].result = 0;

    game.onLevelHover(*find(L"LA_KAP_0_LEVEL_0"));
    // Result 5 is worded as gold like a 4. The 2 is bestStarsFound and not the 1 of starsFound,
    // and the pairs come from PUNKTE "900 600 300" and COMBO "6 4 2" in the catalogue. The shorter
    // line LA_INFO gets only the two titles.
    EXPECT_EQ(campaign().levelInfo(), L"Wald/Lichtung gold 2/0: 900 c6 600 c4 300 c2");
    EXPECT_EQ(textOf(L"LA_INFO"), L"Wald / Lichtung");
    game.onLevelHover(*find(L"LA_KAP_0_LEVEL_1"));
    // A level with result 0 takes the locked format, which has room for the titles and the word
    // for locked but not for goals or stars.
    EXPECT_EQ(campaign().levelInfo(), L"Wald/Bach zu");
    // Leaving shows the selected chapter (none yet) without a level: an
    // empty line, no separator of the joined format.
    game.onLevelHoverLeave(*find(L"LA_KAP_0_LEVEL_1"));
    EXPECT_EQ(textOf(L"LA_INFO"), L"");
    // A window that is no level button: empty texts, empty titles.
    game.onLevelHover(*find(L"LA_GEB_0"));
    EXPECT_EQ(campaign().levelInfo(), L"");

    // An open chapter: what it still needs, with the stored stars.
    game.onChapterHover(*find(L"LA_GEB_0"));
    // Only the first 18 characters are compared, "Wald offen: 0/2, 0": the title, the state and
    // the first three counts. The remaining counts of the format are left open by this test.
    EXPECT_EQ(campaign().chapterInfo().substr(0, 18), L"Wald offen: 0/2, 0");

    // Chapter 0 with all its levels gold is a gold chapter; chapter 1 locked.
    kapitel(0).levels[1].result = 4;
    // The chapter's result is worked out while the map is built, not while hovering. Levels with 5
    // and 4 both count as gold and lift chapter 0 from 1 to 4, so without this call the hover
    // below would still describe an open chapter.
    game.buildLevelSelect();
    ASSERT_EQ(kapitel(0).result, 4);
    game.onChapterHover(*find(L"LA_GEB_0"));
    EXPECT_EQ(campaign().chapterInfo(), L"Wald ganz gold");
    game.onChapterHover(*find(L"LA_GEB_1"));
    EXPECT_EQ(campaign().chapterInfo(), L"Berg ist zu");
    game.onLevelHover(*find(L"LA_KAP_0_LEVEL_1"));
    // LEVEL_1 has no COMBO in the catalogue, so the format without combo values is used and the
    // three point goals stand alone.
    EXPECT_EQ(campaign().levelInfo(), L"Wald/Bach gold 0/0: 900 600 300");
}

TEST_F(CampaignMenusGlTest, ALevelClickStartsTheLevelAndHidesThePanel) {
    Solitaire::SolitaireGame2& game = start();
    // The level is open and has more stars in starsFound (3) than in bestStarsFound (1), so the
    // checks further down can tell whether the better count is saved before the new game resets
    // the running one.
    kapitel(0).levels[1].result = 1;
    kapitel(0).levels[1].starsFound = 3;
    kapitel(0).levels[1].bestStarsFound = 1;
    find(L"LA_LEVELAUSWAHL")->setGoal(L"AN");

    // Not a level button: the selection is cleared and nothing starts.
    game.onLevelClicked(*find(L"LA_GEB_0"));
    EXPECT_EQ(campaign().selectedChapter(), -1);
    EXPECT_EQ(campaign().selectedLevel(), -1);
    EXPECT_FALSE(menuActive(L"INGAMEMENU"));
    EXPECT_EQ(goalOf(L"LA_LEVELAUSWAHL"), L"AN");

    game.onLevelClicked(*find(L"LA_KAP_0_LEVEL_1"));
    EXPECT_TRUE(menuActive(L"INGAMEMENU"));
    EXPECT_EQ(campaign().selectedChapter(), 0);
    EXPECT_EQ(campaign().selectedLevel(), 1);
    EXPECT_EQ(campaign().nextChapter(), 0);
    EXPECT_EQ(campaign().nextLevel(), 1);
    EXPECT_EQ(goalOf(L"LA_LEVELAUSWAHL"), L"AUS");
    // Compares addresses: the game must point at the profile's own record and not at a copy,
    // because the stars found during play are counted directly in it.
    ASSERT_EQ(campaign().currentLevel(), &kapitel(0).levels[1]);
    EXPECT_EQ(kapitel(0).levels[1].starsFound, 0u) << "counts this game's finds";
    // Starting a level first raises bestStarsFound to the larger of 1 and 3 and then sets
    // starsFound to 0. The other way round the 3 stars would be lost.
    EXPECT_EQ(kapitel(0).levels[1].bestStarsFound, 3u) << "the better count was kept first";
    EXPECT_EQ(textOf(L"LA_INFO"), L"Wald / Bach");
    // Off the buttons the chosen chapter stands alone.
    game.onLevelHoverLeave(*find(L"LA_KAP_0_LEVEL_1"));
    EXPECT_EQ(textOf(L"LA_INFO"), L"Wald");

    // A level that is not in the catalogue: nothing starts, nothing changes.
    EXPECT_EQ(game.startCampaignLevel(1, 5, true), 0);
    EXPECT_EQ(game.startCampaignLevel(7, 0, true), 0);
    // Chapter 1 exists but has no level 5, and there is no chapter 7. Both calls return 0 before
    // they touch the selection, which therefore still names level 1 of chapter 0.
    EXPECT_EQ(campaign().selectedChapter(), 0);
    EXPECT_EQ(campaign().selectedLevel(), 1);
}

TEST_F(CampaignMenusGlTest, ALevelClickThatStartsAStoryFirstStillHidesThePanel) {
    Solitaire::SolitaireGame2& game = start();
    Orvo::XMLNode story;
    ASSERT_TRUE(Orvo::loadConfigText(
        story, L"<STORY><STORY_PART NAME=\"S1\"><SWITCH SWITCH_AT=\"1\" TIMER=\"5\"/></STORY_PART></STORY>"));
    // The story is loaded after start() and straight into the manager, so this test alone has a
    // story part waiting when a level is clicked.
    Solitaire::StoryManager::getInstance().loadStory(story);
    find(L"LA_LEVELAUSWAHL")->setGoal(L"AN");
    game.onLevelClicked(*find(L"LA_KAP_0_LEVEL_0"));
    EXPECT_NE(campaign().story(), nullptr);
    EXPECT_FALSE(menuActive(L"INGAMEMENU")) << "the level waits for the story";
    EXPECT_EQ(goalOf(L"LA_LEVELAUSWAHL"), L"AUS");
    // The chosen level is remembered in nextChapter and nextLevel while the story runs; a story
    // end with startNextLevel set takes the level from there.
    EXPECT_EQ(campaign().nextChapter(), 0);
    EXPECT_EQ(campaign().nextLevel(), 0);
}

TEST_F(CampaignMenusGlTest, OnlyTheBlinkingButtonFadesAfterItsFirstTwoSeconds) {
    Solitaire::SolitaireGame2& game = start();
    game.markLevelToBlink();
    Orvo::GUIWindow& blinking = *find(L"LA_KAP_0_LEVEL_0");
    Orvo::GUIWindow& other = *find(L"LA_KAP_0_LEVEL_1");
    ASSERT_EQ(campaign().blinking(), &blinking);
    struct Case {
        double timer;
        double blinkingAlpha;
    };
    // Down to 0 the alpha stays at 1. Below that it goes down and up again in a cycle of 0.8
    // seconds: with t the time past zero it is |1 - t / 0.4|, so t = 0.2 gives 0.5, t = 0.4 gives
    // 0 and t = 0.79 gives 0.975.
    const Case cases[] = {{2.0, 1.0}, {0.0, 1.0}, {-0.2, 0.5}, {-0.4, 0.0}, {-0.6, 0.5}, {-0.79, 0.975}};
    bool a = true, b = true, c = true;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.timer);
        campaign().blinkTimerRef() = k.timer;
        game.onLevelButtonPreDraw(blinking, a, b, c);
        // The same handler serves all level buttons, so it must compare the window with the
        // blinking one; the second button is drawn at the same timer value and has to keep alpha
        // 1.
        game.onLevelButtonPreDraw(other, a, b, c);
        EXPECT_NEAR(blinking.getDrawOptions().alpha, k.blinkingAlpha, 1e-9);
        EXPECT_DOUBLE_EQ(other.getDrawOptions().alpha, 1.0);
    }
}

TEST_F(CampaignMenusGlTest, ABuildingShownForTheFirstTimeBouncesOnce) {
    Solitaire::SolitaireGame2& game = start();
    // One record per building is needed, as the handler writes to the record at the building's
    // index in bounceWindows. A default record has time -1, which means that no bounce runs.
    campaign().bounces().assign(2, Solitaire::BounceRecord{});
    Orvo::GUIWindow& building = *find(L"LA_GEB_1");
    // The test makes the connection that the handler is expected to undo during its first call.
    // That is what makes the bounce happen once, and the second emit below checks it.
    building.goalReached.connect(&game, &Solitaire::SolitaireGame2::onChapterBuildingShown);
    Orvo::GUIAnimationsGoal goal;
    building.goalReached.emit(building, goal);
    EXPECT_FLOAT_EQ(campaign().bounces()[1].time, 6.0f);
    EXPECT_FLOAT_EQ(campaign().bounces()[1].duration, 6.0f);
    EXPECT_FLOAT_EQ(campaign().bounces()[1].amplitude, 0.25f);
    EXPECT_FLOAT_EQ(campaign().bounces()[1].speed, 6.0f);
    EXPECT_FLOAT_EQ(campaign().bounces()[0].time, -1.0f);
    // Disconnected: a later goal leaves a finished bounce alone.
    campaign().bounces()[1].time = -1.0f;
    // With the time set back to -1 the record looks like a bounce that has ended; if the slot were
    // still connected, this emit would set it to 6 again.
    building.goalReached.emit(building, goal);
    EXPECT_FLOAT_EQ(campaign().bounces()[1].time, -1.0f);
}

TEST_F(CampaignMenusGlTest, TheMapFrameShowsEachAnimatedObjectsCurrentFrame) {
    Solitaire::SolitaireGame2& game = start();
    addAnimation(L"LA_ANI_OBJ_MUEHLE", L"MUEHLE_TEX", true);
    Orvo::Texture2DAnimation* animation =
        Orvo::D3DInterface::getInstance().getTextureManager()->getAnimation(L"LA_ANI_OBJ_MUEHLE");
    ASSERT_NE(animation, nullptr);
    Orvo::GUIWindow& object = *find(L"LA_GEB_0");
    campaign().mapAnimations(&object, animation);
    // The flag tells whether the window was really drawn. With false the handler must leave the
    // object's texture alone.
    game.onMapFrameDrawn(*find(L"LA_LEVELAUSWAHL"), false);
    EXPECT_EQ(object.getDrawOptions().texNormal.get(), nullptr) << "only when drawn";
    game.onMapFrameDrawn(*find(L"LA_LEVELAUSWAHL"), true);
    const Orvo::Texture2D* frameTexture = animation->getCurrentFrame().texture.get();
    ASSERT_NE(frameTexture, nullptr);
    EXPECT_EQ(object.getDrawOptions().texNormal.get(), frameTexture);
    EXPECT_TRUE(object.getDrawOptions().frontRect.inUse);
    // The edges come from TEX_RECT="1 1 3 4" in addAnimation(): left 1 and bottom 4. The frame
    // thus shows a part of the 4 x 4 texture, and the rectangle has to be passed on along with the
    // texture.
    EXPECT_EQ(object.getDrawOptions().frontRect.rect.left, 1);
    EXPECT_EQ(object.getDrawOptions().frontRect.rect.bottom, 4);
    EXPECT_EQ(object.getCurrentGoal().drawOptions.texNormal.get(), frameTexture) << "the goal follows";
}

TEST_F(CampaignMenusGlTest, TheEndOfAStoryPartStartsTheLevelItNames) {
    Solitaire::SolitaireGame2& game = start();
    // Both ways of starting a level are set and name different levels, chapter 1 level 0 here and
    // chapter 0 level 1 as the remembered one, so the selection afterwards shows which one was
    // taken. An end menu is named too, yet the game ends up in INGAMEMENU.
    Solitaire::StoryStartEndParam params;
    params.startLevel = true;
    params.startNextLevel = true;
    params.chapter = 1;
    params.level = 0;
    params.endMenu = L"STORYENDMENU";
    params.achievements.push_back({L"GOD1_USED", 2.0f});
    campaign().nextChapter() = 0;
    campaign().nextLevel() = 1;
    campaign().storyParams() = &params;
    EXPECT_TRUE(game.endStorySequence());
    // The parameters are used once. The pointer has to be cleared, since it refers to an object of
    // the caller that may be gone by the next call.
    EXPECT_EQ(campaign().storyParams(), nullptr);
    EXPECT_EQ(campaign().selectedChapter(), 1) << "START_LEVEL wins over START_NEXT_LEVEL";
    EXPECT_EQ(campaign().selectedLevel(), 0);
    EXPECT_TRUE(menuActive(L"INGAMEMENU"));
    // The achievements listed in the parameters are credited at the end of the part; GOD1_USED
    // starts at 0 and gets 2.
    EXPECT_DOUBLE_EQ(Solitaire::AchivementManager::getInstance().find(L"GOD1_USED")->getValue(), 2.0);

    // Only the next level: the one remembered.
    Solitaire::StoryStartEndParam next;
    next.startNextLevel = true;
    campaign().nextChapter() = 0;
    campaign().nextLevel() = 1;
    campaign().storyParams() = &next;
    EXPECT_TRUE(game.endStorySequence());
    EXPECT_EQ(campaign().selectedChapter(), 0);
    EXPECT_EQ(campaign().selectedLevel(), 1);

    // Neither: the end menu opens and nothing is started.
    Solitaire::StoryStartEndParam menuOnly;
    menuOnly.endMenu = L"STORYENDMENU";
    campaign().storyParams() = &menuOnly;
    EXPECT_TRUE(game.endStorySequence());
    EXPECT_TRUE(menuActive(L"STORYENDMENU"));
}

// ---------------------------------------------------------------- shop

TEST_F(CampaignMenusGlTest, TheWildcardChoiceRunsThroughAllCardsAndWrapsAround) {
    // The choice is a pair of rank, 0 for the ace to 12 for the king, and suit, 0 to 3. A step
    // past either end of the ranks moves on to the neighbouring suit, and the suits wrap around as
    // well.
    Solitaire::SolitaireGame2& game = start();
    Orvo::GUIWindow& button = *find(L"S_WILDCARD");
    EXPECT_EQ(campaign().rank(), 0);
    EXPECT_EQ(campaign().suit(), 3) << "the first choice is the ace of HERZ";
    struct Case {
        int32_t rank, suit;
        bool next;
        int32_t wantRank, wantSuit;
    };
    const Case cases[] = {
        {0, 0, false, 12, 3},  // ace of KREUZ back to the king of HERZ
        {12, 3, true, 0, 0},   // king of HERZ on to the ace of KREUZ
        {12, 1, true, 0, 2},   // king of KARO on to the ace of PIK
        {0, 2, false, 12, 1},  // ace of PIK back to the king of KARO
        {5, 2, true, 6, 2},   {5, 2, false, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rank) + "/" + std::to_string(c.suit) + (c.next ? " next" : " prev"));
        campaign().rank() = c.rank;
        campaign().suit() = c.suit;
        if (c.next)
            game.onWildcardNext(button);
        else
            game.onWildcardPrev(button);
        EXPECT_EQ(campaign().rank(), c.wantRank);
        EXPECT_EQ(campaign().suit(), c.wantSuit);
    }
    // 52 steps forward come back to the start, passing every card once.
    campaign().rank() = 7;
    campaign().suit() = 1;
    std::vector<int> seen(52, 0);
    for (int i = 0; i < 52; ++i) {
        game.onWildcardNext(button);
        // Every card has its own slot, suit times 13 plus rank, so the start card 1/7 is slot 20.
        // If 52 steps leave a 1 in all 52 slots, no card was passed twice or left out.
        ++seen[static_cast<size_t>(campaign().suit() * 13 + campaign().rank())];
    }
    EXPECT_EQ(campaign().rank(), 7);
    EXPECT_EQ(campaign().suit(), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 52);
}

TEST_F(CampaignMenusGlTest, BuyingNeedsMoreMoneyThanThePriceAndCreatesTheShownCard) {
    Solitaire::SolitaireGame2& game = start();
    Solitaire::Kartenmanager& table = *Solitaire::Kartenmanager::getInstance();
    ASSERT_TRUE(Solitaire::SolitaireManager::getInstance().selectVariant(L"Frei", L"Klein", L"Standard"));
    // A running game is needed before anything is bought, because the purchase puts a card on the
    // table. It is a free game, so the shop does not depend on the campaign.
    ASSERT_EQ(game.startGame(false, false, L"1", false, false), 1);
    Solitaire::GameStyle* style = Solitaire::StyleManager::getInstance().getGameStyle();
    ASSERT_NE(style, nullptr);
    const float wildcardPrice = static_cast<float>(style->wildcardPrice);
    const float jokerPrice = static_cast<float>(style->jokerPrice);
    std::vector<Solitaire::Kartenmanager::SuitRank> cards;

    // Equal money buys nothing.
    activate(L"HAUPTMENU");
    // The money must be greater than the price, not equal to it. The two amounts tried, the price
    // itself and the price plus one, lie on either side of that limit, and the second leaves
    // exactly 1.
    table.setMoney(wildcardPrice, true);
    game.onBuyWildcard(*find(L"S_WILDCARD"));
    EXPECT_FLOAT_EQ(table.getMoney(), wildcardPrice);
    table.getWildcardCards(cards);
    EXPECT_TRUE(cards.empty());
    EXPECT_FALSE(menuActive(L"INGAMEMENU"));

    // One point more buys exactly the card shown, and closes the shop.
    campaign().rank() = 10;
    campaign().suit() = 1;
    table.setMoney(wildcardPrice + 1.0f, true);
    game.onBuyWildcard(*find(L"S_WILDCARD"));
    EXPECT_FLOAT_EQ(table.getMoney(), 1.0f);
    table.getWildcardCards(cards);
    ASSERT_EQ(cards.size(), 1u);
    // SuitRank names the suit first and the rank second, the reverse of the order in which the
    // choice was set above: suit 1, rank 10.
    EXPECT_EQ(cards[0], (Solitaire::Kartenmanager::SuitRank{1, 10}));
    EXPECT_TRUE(menuActive(L"INGAMEMENU"));

    // The purchase opened INGAMEMENU. Going back to another menu first lets the last check prove
    // that the joker purchase opens it again.
    activate(L"HAUPTMENU");
    table.setMoney(jokerPrice, true);
    game.onBuyJoker(*find(L"S_JOKER"));
    // The vector still holds the wildcard from above; it is emptied so that the next check speaks
    // of jokers alone.
    cards.clear();
    table.getJokerCards(cards);
    EXPECT_TRUE(cards.empty());
    table.setMoney(jokerPrice + 1.0f, true);
    game.onBuyJoker(*find(L"S_JOKER"));
    EXPECT_FLOAT_EQ(table.getMoney(), 1.0f);
    table.getJokerCards(cards);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0], (Solitaire::Kartenmanager::SuitRank{3, 0})) << "a joker is always the ace of HERZ";
    EXPECT_TRUE(menuActive(L"INGAMEMENU"));
}

TEST_F(CampaignMenusGlTest, TheShopPicturesShowTheChosenCardUnderTheWildcardMarkAndTheJoker) {
    // The card set finds its pictures by texture name, so small textures under the right names are
    // enough to stand for the real art. The draws are then recorded and compared by texture and
    // place.
    Solitaire::SolitaireGame2& game = start();
    Solitaire::Kartenset* set = Solitaire::StyleManager::getInstance().getKartenset();
    ASSERT_NE(set, nullptr);
    using Solitaire::Kartenset;
    Orvo::TextureManager textures;
    for (uint32_t slot :
         {Kartenset::faceSlot(1, 10), Kartenset::faceSlot(3, 0), Kartenset::WILDCARD_SLOT, Kartenset::JOKER_SLOT}) {
        auto* texture = new Orvo::Texture2D();
        texture->setName(Kartenset::slotTextureName(slot));
        texture->suspend();
        ASSERT_TRUE(texture->create(4, 4, 1, 0, 21, 1));
        ASSERT_TRUE(textures.addTexture(texture, true));
    }
    // Takes the pictures from the test's own manager by the names given above; without this the
    // slots would not hold the textures the comparison expects.
    set->fillSlots(textures);
    orvo::testing::RecordingSprite recording;
    recording.recordRects = true;
    // The pictures are drawn among the shop's windows, with the GUI's
    // sprite.
    Orvo::setGUISprite(&recording);
    Orvo::GUIWindow& wildcard = *find(L"S_WILDCARD");
    campaign().rank() = 10;
    campaign().suit() = 1;
    game.onWildcardPictureDrawn(wildcard, false);
    EXPECT_TRUE(recording.rectDraws.empty()) << "only when drawn";
    game.onWildcardPictureDrawn(wildcard, true);
    game.onJokerPictureDrawn(*find(L"S_JOKER"), true);
    // Set back before the first ASSERT below, so that a failed check cannot leave the GUI with a
    // pointer to a sprite that lives only in this test.
    Orvo::setGUISprite(nullptr);

    ASSERT_EQ(recording.rectDraws.size(), 3u);
    // The order is part of the check: the chosen card is drawn first and the wildcard mark over
    // it, then the joker's picture. The joker does not draw the ace of HERZ, although that texture
    // was supplied, as there are exactly three draws.
    const Orvo::Texture2D* expected[] = {set->getTexture(Kartenset::faceSlot(1, 10)),
                                         set->getTexture(Kartenset::WILDCARD_SLOT),
                                         set->getTexture(Kartenset::JOKER_SLOT)};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& draw = recording.rectDraws[i];
        EXPECT_EQ(draw.texture, expected[i]);
        EXPECT_NE(draw.texture, nullptr);
        EXPECT_EQ(draw.modeX, 4u);
        EXPECT_EQ(draw.modeY, 4u);
        EXPECT_EQ(draw.color, 0xFFFFFFFFu);
    }
    EXPECT_FLOAT_EQ(recording.rectDraws[0].target.x_min, wildcard.getScreenRect().x_min);
    EXPECT_FLOAT_EQ(recording.rectDraws[0].target.y_max, wildcard.getScreenRect().y_max);
    // Filled again from an empty manager before the local one goes out of scope, because the card
    // set belongs to the style manager and does not end with this test.
    set->fillSlots(Orvo::TextureManager());
}

// ---------------------------------------------------------------- gods

TEST_F(CampaignMenusGlTest, AFullUnlockedGodBarTogglesItsPowerAndNothingElseDoes) {
    Solitaire::SolitaireGame2& game = start();
    Solitaire::Kartenmanager& table = *Solitaire::Kartenmanager::getInstance();
    Solitaire::Profil* profil = activeProfile();
    // Two conditions are needed for a click to work, the god unlocked and its bar full. God 3
    // meets both, god 2 is unlocked but half full, and god 0 is full but locked, so each condition
    // is missing once.
    profil->addUnlock(L"GOD3", false);
    profil->addUnlock(L"GOD2", false);
    Orvo::GUIProgressBar& god3 = *campaign().godBar(3);
    Orvo::GUIProgressBar& god2 = *campaign().godBar(2);
    Orvo::GUIProgressBar& god0 = *campaign().godBar(0);
    god3.setValue(god3.getMaxValue());
    god2.setValue(god2.getMaxValue() / 2);
    god0.setValue(god0.getMaxValue());  // full but locked

    game.onGodButtonClicked(god3);
    EXPECT_EQ(table.getClickMode(), Solitaire::CLICK_MODE_REMOVE);
    // A bar that is not full does nothing while another power waits.
    game.onGodButtonClicked(god2);
    EXPECT_EQ(table.getClickMode(), Solitaire::CLICK_MODE_REMOVE);
    game.onGodButtonClicked(god0);
    EXPECT_EQ(table.getClickMode(), Solitaire::CLICK_MODE_REMOVE);
    // A window that is not one of the god bars is ignored and leaves the waiting power in place.
    game.onGodButtonClicked(*find(L"S_JOKER"));
    EXPECT_EQ(table.getClickMode(), Solitaire::CLICK_MODE_REMOVE);
    // The second click takes the waiting power back.
    game.onGodButtonClicked(god3);
    EXPECT_EQ(table.getClickMode(), Solitaire::CLICK_MODE_NONE);
}

TEST_F(CampaignMenusGlTest, UsingAPowerEmptiesOnlyThatGodAndCountsItsAchievement) {
    Solitaire::SolitaireGame2& game = start();
    Solitaire::Profil* profil = activeProfile();
    // All four gods start full, with their share stored in the profile and a reminder running, so
    // that any change to a god other than the one used would show.
    for (uint32_t god = 0; god < 4; ++god) {
        campaign().godBar(god)->setValue(campaign().godBar(god)->getMaxValue());
        profil->setPercentGod(god, 1.0f);
        campaign().reminders()[god] = 4.0f;
    }
    game.onGodPowerUsed(Solitaire::CLICK_MODE_REMOVE);  // god 3
    EXPECT_FLOAT_EQ(campaign().godBar(3)->getFraction(), 0.0f);
    EXPECT_FLOAT_EQ(profil->getPercentGod(3), 0.0f);
    // A reminder of -1 is switched off. An emptied bar has nothing left to remind of, and the
    // other gods keep their 4 seconds.
    EXPECT_FLOAT_EQ(campaign().reminders()[3], -1.0f);
    EXPECT_DOUBLE_EQ(Solitaire::AchivementManager::getInstance().find(L"GOD3_USED")->getValue(), 1.0);
    for (uint32_t god = 0; god < 3; ++god) {
        SCOPED_TRACE(god);
        EXPECT_FLOAT_EQ(campaign().godBar(god)->getFraction(), 1.0f);
        EXPECT_FLOAT_EQ(profil->getPercentGod(god), 1.0f);
        EXPECT_FLOAT_EQ(campaign().reminders()[god], 4.0f);
    }
    // No god belongs to CLICK_MODE_NONE, so the call must empty nothing, not even god 0.
    game.onGodPowerUsed(Solitaire::CLICK_MODE_NONE);
    EXPECT_FLOAT_EQ(campaign().godBar(0)->getFraction(), 1.0f);
}

TEST_F(CampaignMenusGlTest, GodCardsFillTheirGodsBarOnlyInAStoryGame) {
    Solitaire::SolitaireGame2& game = start();
    Solitaire::Profil* profil = activeProfile();
    for (const wchar_t* god : {L"GOD0", L"GOD1", L"GOD2", L"GOD3"}) profil->addUnlock(god, false);
    struct Case {
        int32_t suit;
        size_t god;
    };
    // The suit number is not the god's number: suits 0, 1, 2 and 3 fill gods 1, 3, 2 and 0. Only
    // suit 2 has the same number as its god.
    const Case cases[] = {{0, 1}, {1, 3}, {2, 2}, {3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suit);
        Orvo::Ref<Solitaire::Karte> card(new Solitaire::Karte(0, c.suit, 0, 99));
        // The Ref holds its own reference, so the one from new is given back here. From then on
        // the Ref alone keeps the card, and it goes at the end of the round.
        card->release();
        Orvo::GUIProgressBar& bar = *campaign().godBar(c.god);
        // Emptied for each suit, so that the value 1 afterwards is exactly what one card adds.
        bar.setValue(0.0f);
        campaign().storyMode() = false;
        game.onGodCardFound(*card);
        EXPECT_FLOAT_EQ(bar.getValue(), 0.0f) << "a free game fills no bar";
        campaign().storyMode() = true;
        game.onGodCardFound(*card);
        EXPECT_FLOAT_EQ(bar.getValue(), 1.0f);
        // The profile stores the filled share of the bar and not its value, so it is compared with
        // getFraction().
        EXPECT_FLOAT_EQ(profil->getPercentGod(static_cast<uint32_t>(c.god)), bar.getFraction());
    }
}

TEST_F(CampaignMenusGlTest, AFullBarArmsItsRemindersAndAnnouncesAnUnlockedGod) {
    Solitaire::SolitaireGame2& game = start();
    activeProfile()->addUnlock(L"GOD2", false);
    Orvo::GUIProgressBar& god2 = *campaign().godBar(2);
    Orvo::GUIProgressBar& god1 = *campaign().godBar(1);
    game.onGodBarFull(god1);  // locked
    // A locked god is neither announced nor reminded of, even when its bar is full; the reminder
    // stays at -1.
    EXPECT_FLOAT_EQ(campaign().reminders()[1], -1.0f);
    EXPECT_EQ(takeRunningTutorial(), L"");
    game.onGodBarFull(god2);
    // The delay is only known to lie between 5 and 10 seconds, so the test checks the range and no
    // exact value.
    EXPECT_GE(campaign().reminders()[2], 5.0f);
    EXPECT_LE(campaign().reminders()[2], 10.0f);
    EXPECT_EQ(takeRunningTutorial(), L"GOD_2_READY");

    // A quarter of the maximum is shown as 25, since the tooltip's number is a percentage and not
    // the bar's value.
    god2.setValue(god2.getMaxValue() / 4);
    Orvo::XMLNode node;
    ASSERT_TRUE(Orvo::loadConfigText(node, L"<TOOLTIP NAME=\"DEF\" TEXT_ID=\"T_GOD_TIP\"/>"));
    Orvo::GUITooltipParam tooltip(node);
    std::wstring text = L"alt";
    // The text is passed in and changed in place. For a window that is not a progress bar the
    // handler must return without touching it, so "alt" stays.
    game.onGodBarTooltip(god2, tooltip, text);
    EXPECT_EQ(text, L"bereit 25");
    text = L"alt";
    game.onGodBarTooltip(*find(L"S_JOKER"), tooltip, text);
    EXPECT_EQ(text, L"alt") << "no progress bar";
}

// ---------------------------------------------------------------- found cards and locks

TEST_F(CampaignMenusGlTest, LockAndUnlockReportsStartTheFirstTutorialThatIsStillNeeded) {
    Solitaire::SolitaireGame2& game = start();
    Solitaire::Profil* profil = activeProfile();
    struct Case {
        const char* what;
        bool unlock;
        platform::math::Vector4 amounts;
        bool firstSeen;
        const wchar_t* started;
    };
    // The position of a component is the number at the end of the tutorial's name. With 0, 2, 3, 0
    // the first is skipped and the second starts LOCKED_CARDS_FOUND_1, after which the third is
    // not tried. With 0, 1, 0, 1 there is no CARD_UNLOCKED_1 in the data, so CARD_UNLOCKED_3
    // starts.
    const Case cases[] = {
        {"zero components are skipped", false, {0.0f, 2.0f, 3.0f, 0.0f}, false, L"LOCKED_CARDS_FOUND_1"},
        {"a seen tutorial lets the next one try", false, {1.0f, 1.0f, 0.0f, 0.0f}, true, L"LOCKED_CARDS_FOUND_1"},
        {"nothing locked", false, {0.0f, 0.0f, 0.0f, 0.0f}, false, L""},
        {"no such tutorial lets the next one try", true, {0.0f, 1.0f, 0.0f, 1.0f}, false, L"CARD_UNLOCKED_3"},
        {"the first unlocked", true, {2.0f, 0.0f, 0.0f, 1.0f}, false, L"CARD_UNLOCKED_0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first two cases start the same tutorial, and one that has been seen does not start
        // again, so the profile's list is cleared before each case.
        profil->resetTutorials();
        if (c.firstSeen) profil->setTutorialSeen(L"LOCKED_CARDS_FOUND_0");
        if (c.unlock)
            game.onCardsUnlocked(c.amounts);
        else
            game.onLockedCardsFound(c.amounts);
        EXPECT_EQ(takeRunningTutorial(), c.started);
    }
}

TEST_F(CampaignMenusGlTest, AnExtraCardCountsAStarForTheRunningLevelAndPointsAtTheCard) {
    Solitaire::SolitaireGame2& game = start();
    Orvo::Ref<Solitaire::Karte> card(new Solitaire::Karte(0, 4, 0, 98));
    card->release();
    // A free game: no level record counts, the page still shows.
    ASSERT_TRUE(Solitaire::SolitaireManager::getInstance().selectVariant(L"Frei", L"Klein", L"Standard"));
    ASSERT_EQ(game.startGame(false, false, L"1", false, false), 1);
    game.onExtraCardFound(*card, 1, 3);
    EXPECT_EQ(takeRunningTutorial(), L"EXTRACARD_FOUND");
    // The free game has no level record of the campaign to count for, so the star must not end up
    // in the first level by mistake.
    EXPECT_EQ(kapitel(0).levels[0].starsFound, 0u);

    // EXTRACARD_FOUND has just been shown; the profile starts the second half without any seen
    // tutorials.
    activeProfile()->resetTutorials();
    ASSERT_EQ(game.startCampaignLevel(0, 0, false), 1);
    // Ends whatever tutorial the start of the level may have opened, so the finds below are
    // reported with none running.
    takeRunningTutorial();
    game.onExtraCardFound(*card, 1, 3);
    game.onExtraCardFound(*card, 2, 3);
    // Each report adds one star to the running level's record; two reports give 2, which here is
    // also the number passed with the second one.
    EXPECT_EQ(kapitel(0).levels[0].starsFound, 2u);
}

// ---------------------------------------------------------------- achievements

class CampaignPopupGlTest : public CampaignMenusGlTest {
protected:
    static Solitaire::Achivement* achivement(const wchar_t* name) {
        return Solitaire::AchivementManager::getInstance().find(name);
    }
    Orvo::Texture2DAnimation* shownPicture() {
        return find(L"SOLITAIRE_ACHIVEMENT_PIC")->getDrawOptions().aniBackground.get();
    }
};

TEST_F(CampaignPopupGlTest, MedalChangesArePoppedUpInOrderOneAtATimeForThreeSeconds) {
    start();
    // The picture's name is the medal followed by the achievement's name. There is no BRONZE_ACH_B
    // and nothing for GOD3_USED, so the test can tell the current medal from the one that caused
    // the signal and can watch an entry without a picture being dropped.
    for (const wchar_t* name : {L"BRONZE_ACH_A", L"SILBER_ACH_B", L"GOLD_ACH_B"}) addAnimation(name);
    // The wired medal signals queue each change, oldest first.
    achivement(L"ACH_A")->setValue(10.0);  // bronze
    achivement(L"ACH_B")->setValue(1.0);   // bronze
    achivement(L"ACH_B")->setValue(4.0);   // gold
    // No animation for its current medal: dropped without a popup.
    achivement(L"GOD3_USED")->setValue(1.0);  // bronze
    // ACH_B is in the queue twice, because each medal change adds an entry even when the same
    // achievement is still waiting. Going from 1 to 4 skips silver and counts as one change.
    ASSERT_EQ(campaign().queue(),
              (std::vector<Solitaire::Achivement*>{achivement(L"ACH_A"), achivement(L"ACH_B"), achivement(L"ACH_B"),
                                                   achivement(L"GOD3_USED")}));
    Orvo::TextureManager& textures = *Orvo::D3DInterface::getInstance().getTextureManager();

    campaign().tickPopups(0.1);
    EXPECT_EQ(campaign().queue().size(), 3u);
    // The tick that opens a popup sets its time to the full 3 seconds and does not take its own
    // 0.1 off.
    EXPECT_FLOAT_EQ(campaign().popupTime(), 3.0f);
    EXPECT_EQ(goalOf(L"SOLITAIRE_ACHIVEMENT"), L"AN");
    EXPECT_EQ(shownPicture(), textures.getAnimation(L"BRONZE_ACH_A"));

    campaign().tickPopups(2.9);
    EXPECT_EQ(goalOf(L"SOLITAIRE_ACHIVEMENT"), L"AN") << "still within its 3 s";
    EXPECT_EQ(campaign().queue().size(), 3u);
    // After 2.9 seconds 0.1 is left, and 0.2 more ends the popup. The next one is not opened in
    // the same tick, so the window goes to AUS in between and the queue keeps its three entries.
    campaign().tickPopups(0.2);
    EXPECT_EQ(goalOf(L"SOLITAIRE_ACHIVEMENT"), L"AUS");
    EXPECT_FLOAT_EQ(campaign().popupTime(), -1.0f);

    // The medal went up twice before its popup: both announce the medal it
    // has now, not the bronze of the first change.
    for (int shown = 0; shown < 2; ++shown) {
        SCOPED_TRACE(shown);
        campaign().tickPopups(0.1);
        EXPECT_EQ(goalOf(L"SOLITAIRE_ACHIVEMENT"), L"AN");
        EXPECT_EQ(shownPicture(), textures.getAnimation(L"GOLD_ACH_B"));
        // Exactly 3.0 uses the time up, and reaching 0 already counts as over: otherwise the next
        // tick would close this popup instead of opening the second one.
        campaign().tickPopups(3.0);
    }
    // The last entry, GOD3_USED, is taken out of the queue although it cannot be shown; if it
    // stayed, it would block everything queued after it.
    campaign().tickPopups(0.1);
    EXPECT_TRUE(campaign().queue().empty());
    EXPECT_EQ(goalOf(L"SOLITAIRE_ACHIVEMENT"), L"AUS") << "GOD3_USED had no picture";
}

TEST_F(CampaignPopupGlTest, NoPopupWhileAnAchievementsMenuOrTheMiniGameIsOpen) {
    Solitaire::SolitaireGame2& game = start();
    struct Case {
        const wchar_t* menu;
        double value;
        const wchar_t* picture;
    };
    // The values 10 and 20 cross ACH_A's first and second goal, so each round brings a new medal
    // and with it a new entry in the queue.
    for (const Case& c :
         {Case{L"ACHIVEMENTS_MENU", 10.0, L"BRONZE_ACH_A"}, Case{L"MINIGAMEMENU", 20.0, L"SILBER_ACH_A"}}) {
        SCOPED_TRACE(c.menu);
        addAnimation(c.picture);
        achivement(L"ACH_A")->setValue(c.value);
        ASSERT_EQ(campaign().queue().size(), 1u) << "the medal change is queued by its signal";
        activate(c.menu);
        EXPECT_FALSE(game.canShowAchivementPopup(nullptr));
        campaign().tickPopups(1.0);
        EXPECT_EQ(campaign().queue().size(), 1u) << "kept until the menu closes";
        EXPECT_NE(goalOf(L"SOLITAIRE_ACHIVEMENT"), L"AN");
        activate(L"HAUPTMENU");
        campaign().tickPopups(0.1);
        EXPECT_TRUE(campaign().queue().empty());
        EXPECT_EQ(goalOf(L"SOLITAIRE_ACHIVEMENT"), L"AN");
        EXPECT_EQ(shownPicture(), Orvo::D3DInterface::getInstance().getTextureManager()->getAnimation(c.picture));
        // Closes the popup by hand, so the next round begins with the window at AUS and its check
        // for no popup is not met by the old one.
        game.hideAchivementPopup();
    }
}

// The wiring and the menu-opened dispatcher reach this area's parts: one
// medal connection per achievement, no god reminder armed, the map built
// when the level select opens, the achievements filled for every menu of
// that name, the popup hidden by the tutorial menu.
TEST_F(CampaignPopupGlTest, TheWiringAndTheOpenedMenusDriveTheMapTheAchievementsAndThePopup) {
    Solitaire::SolitaireGame2& game = start();
    // Without at least one god the comparison below would match two empty lists and prove nothing.
    ASSERT_GT(campaign().godCount(), 0u);
    EXPECT_EQ(campaign().reminders(), std::vector<float>(campaign().godCount(), -1.0f));
    for (Solitaire::Achivement* a : Solitaire::AchivementManager::getInstance().getAchivements()) {
        // More than one connection would queue each medal several times and show its popup again
        // and again.
        EXPECT_EQ(a->onMedalChanged.connection_count(), 1u) << platform::os::wideToUtf8(a->getName());
    }

    kapitel(0).result = 1;
    kapitel(0).levels[0].result = 3;
    kapitel(0).levels[1].result = 1;
    kapitel(1).result = 0;
    // Opening the menu has to do both steps by itself, building the buttons and marking the
    // blinking level; the test calls neither of them.
    activate(L"LEVELAUSWAHLMENU");
    EXPECT_EQ(goalOf(L"LA_KAP_0_LEVEL_0"), L"SILBER");
    EXPECT_EQ(goalOf(L"LA_KAP_0_LEVEL_1"), L"UNLOCKED");
    EXPECT_EQ(goalOf(L"LA_KAP_1_LEVEL_0"), L"AUS");
    EXPECT_EQ(campaign().blinking(), find(L"LA_KAP_0_LEVEL_1"));

    achivement(L"ACH_A")->setValue(30.0);
    activate(L"ACHIVEMENTS_MENU2");
    // 30 of the gold goal 40 is 75 percent, filled in by opening the menu and not by a call from
    // the test.
    EXPECT_EQ(textOf(L"TEXT_ACH_A"), L"75");

    activate(L"HAUPTMENU");
    addAnimation(L"SILBER_ACH_A");
    ASSERT_TRUE(game.showAchivementPopup(achivement(L"ACH_A")));
    activate(L"TUTORIALMENU");
    // Opening the tutorial menu ends the popup before its 3 seconds are over, and the time goes to
    // -1 as it does at a normal end.
    EXPECT_EQ(goalOf(L"SOLITAIRE_ACHIVEMENT"), L"AUS");
    EXPECT_FLOAT_EQ(campaign().popupTime(), -1.0f);
}

TEST_F(CampaignPopupGlTest, TheAchievementsMenuShowsProgressTooltipsLocksAndTheAverage) {
    Solitaire::SolitaireGame2& game = start();
    addAnimation(L"SILBER_ACH_A");
    achivement(L"ACH_A")->setValue(30.0);  // silver, 30 of the gold goal 40
    achivement(L"ACH_B")->setValue(9.0);   // gold, above its goal
    achivement(L"ACH_C")->setValue(5.0);   // no entry window: not counted
    achivement(L"ACH_D")->setValue(7.0);   // locked
    game.fillAchivementsMenu();

    EXPECT_EQ(textOf(L"TEXT_ACH_A"), L"75");
    // T_ACH_TIP with the ending _SILBER gives "30 von 40", and the silver PRE and POST texts are
    // put around it. ACH_B switches these off with ADD_PRE and ADD_POST.
    EXPECT_EQ(find(L"ACH_A")->getTooltipParam()->getText(), L"[S]30 von 40[/S]");
    EXPECT_EQ(find(L"ACH_A")->getDrawOptions().aniBackground.get(),
              Orvo::D3DInterface::getInstance().getTextureManager()->getAnimation(L"SILBER_ACH_A"));
    // 9 of 4 would be 225 percent; the label and the average stop at 100, while the tooltip keeps
    // the real numbers 9/4.
    EXPECT_EQ(textOf(L"TEXT_ACH_B"), L"100");
    EXPECT_EQ(find(L"ACH_B")->getTooltipParam()->getText(), L"fertig 9/4") << "no PRE and POST texts";
    EXPECT_EQ(textOf(L"TEXT_ACH_D"), L"gesperrt");
    EXPECT_EQ(find(L"ACH_D")->getTooltipParam()->getText(), L"noch gesperrt");
    // Average of 75, 100 and 35.
    auto* cup = dynamic_cast<Orvo::GUIProgressBar*>(find(L"ACH_CUP_1"));
    // ACH_D stands at 7 of its gold goal 20, which is 35 percent, and counts although its label
    // says it is locked: (75 + 100 + 35) / 3 = 70. ACH_C has no entry window and adds nothing to
    // the sum or to the count.
    EXPECT_FLOAT_EQ(cup->getValue(), 70.0f);
    EXPECT_EQ(cup->getTooltipParam()->getText(), L"Schnitt 70.0");

    // Filled again after progress, the cup's tooltip shows the new average
    // (not the text of the first fill).
    achivement(L"ACH_D")->setValue(10.0);
    game.fillAchivementsMenu();
    // ACH_D is now at 10 of 20, or 50 percent, so the average is (75 + 100 + 50) / 3 = 75.
    EXPECT_FLOAT_EQ(cup->getValue(), 75.0f);
    EXPECT_EQ(cup->getTooltipParam()->getText(), L"Schnitt 75.0");

    // The hover slots stay connected once: one entry, one leave restores
    // the text box.
    EXPECT_EQ(find(L"ACH_A")->mouseEntered.connection_count(), 1u);
    EXPECT_EQ(find(L"ACH_A")->mouseLeft.connection_count(), 1u);
    // This point lies in ACH_A, which covers x 10 to 50 and y 700 to 730. Unlike the particle
    // test, this one goes through the real mouse signals, so it also shows that the slots are
    // connected.
    moveMouse(15, 705);
    EXPECT_EQ(textOf(L"ACHIVE_TEXT_BOX"), L"75");
    moveMouse(500, 5);
    EXPECT_EQ(textOf(L"ACHIVE_TEXT_BOX"), L"Zeig auf eine Auszeichnung");
}

TEST_F(CampaignPopupGlTest, PopupAndHoveredEntryHoldTheirMedalsParticlesUntilTheyGo) {
    Solitaire::SolitaireGame2& game = start();
    campaign().useParticleWindow();
    addAnimation(L"SILBER_ACH_A");
    addAnimation(L"BRONZE_ACH_B");
    achivement(L"ACH_A")->setValue(25.0);  // silver
    achivement(L"ACH_B")->setValue(1.0);   // bronze: no template in this data

    ASSERT_TRUE(game.showAchivementPopup(achivement(L"ACH_A")));
    Solitaire::SolPartikelEmitter* popup = campaign().popupEmitter();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getWindow(), find(L"SOLITAIRE_ACHIVEMENT_PARTIKEL"));
    EXPECT_FALSE(popup->isEnded());
    // A second reference keeps the emitter alive after the game has let go of it; otherwise
    // isEnded() could not be asked afterwards.
    Orvo::Ref<Solitaire::SolPartikelEmitter> keep(popup);
    game.hideAchivementPopup();
    EXPECT_EQ(campaign().popupEmitter(), nullptr);
    EXPECT_TRUE(keep->isEnded());
    EXPECT_EQ(goalOf(L"SOLITAIRE_ACHIVEMENT"), L"AUS");

    game.fillAchivementsMenu();
    game.onAchivementEntryEntered(*find(L"ACH_A"));
    Solitaire::SolPartikelEmitter* hover = campaign().hoverEmitter();
    ASSERT_NE(hover, nullptr);
    // The emitter is bound to the entry's own mask window and not to the entry or the popup's
    // particle window.
    EXPECT_EQ(hover->getWindow(), find(L"PARTIKEL_MASK"));
    EXPECT_EQ(campaign().hovered(), achivement(L"ACH_A"));
    Orvo::Ref<Solitaire::SolPartikelEmitter> keepHover(hover);
    // An entry without a mask ends the previous particles and holds none.
    game.onAchivementEntryEntered(*find(L"ACH_B"));
    // Moving straight from one entry to the next without a leave in between must still end the old
    // particles, so entering does that clean-up itself.
    EXPECT_TRUE(keepHover->isEnded());
    EXPECT_EQ(campaign().hoverEmitter(), nullptr);
    EXPECT_EQ(campaign().hovered(), nullptr);
    game.onAchivementEntryLeft(*find(L"ACH_B"));
    EXPECT_EQ(textOf(L"ACHIVE_TEXT_BOX"), L"Zeig auf eine Auszeichnung");
}

TEST_F(CampaignPopupGlTest, WithoutEntryWindowsEveryCupShowsAHundred) {
    // Replaces the achievements file after SetUp has written it and before start() reads it. The
    // single achievement has no entry window in the GUI, so there is nothing to average.
    write("data/achivement.acv", "<ACHIVEMENTS><ACHIVEMENT NAME=\"ANDERS\" GOALS=\"1 2 3\"/></ACHIVEMENTS>");
    Solitaire::SolitaireGame2& game = start();
    game.fillAchivementsMenu();
    // With no entries the count is 0 and no average can be formed; the cup then shows the full 100
    // and not 0.
    EXPECT_FLOAT_EQ(dynamic_cast<Orvo::GUIProgressBar*>(find(L"ACH_CUP_1"))->getValue(), 100.0f);
}

}  // namespace
