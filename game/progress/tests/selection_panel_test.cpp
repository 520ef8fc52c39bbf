// The free-game menu's panels built from a small GUI description with the
// real GUI system on an 800 x 600 screen, filled from a test catalogue and
// driven by clicks through the GUI system's mouse handling.
#include <gtest/gtest.h>

#include <cwchar>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/ref.h"
#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_scroll_panel.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/resources/language_manager.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/runtime/input/mouse_state.h"
#include "engine/runtime/orvo_engine.h"
#include "game/progress/tests/selection_panel_support.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/tests/catalogue_support.h"
#include "game/table/kartenmanager.h"
#include "game/table/stats/statistik.h"

namespace {

using Orvo::GUIWindow;
using Solitaire::SolitaireManager;

// "Versteckt" is never offered; "Frei" holds a game of two shown variants
// (and a hidden one) and a one-variant game with the extra banner; the games
// of "Leer" are all hidden; "Mehr" carries the extra banner and a game of
// twelve variants, more than the variant panel shows at once.
std::wstring selectionPanelCatalogue() {
    // The doubled backslash becomes a single one, giving the same path as the raw text below.
    // Twelve entries of 30 units need 360, against a variant panel 200 high.
    std::wstring many;
    for (int i = 1; i <= 12; ++i) many += L"<VARIANTE NAME=\"M" + std::to_wstring(i) + L"\" FILE=\"data\\klein.var\"/>";
    return LR"(<LEVEL>
    <KATEGORIE NAME="Versteckt" SHOW_IN_AUSWAHL="0">
        <GAME NAME="Geheim"><VARIANTE NAME="G1" FILE="data\klein.var"/></GAME></KATEGORIE>
    <KATEGORIE NAME="Frei" TEXT_ID="CAT_FREI">
        <GAME NAME="Klein">
            <VARIANTE NAME="Standard" FILE="data\klein.var"/>
            <VARIANTE NAME="Alt" FILE="data\klein.var" SHOW_IN_AUSWAHL="0"/>
            <VARIANTE NAME="Schnell" FILE="data\klein.var" SHOW_EXTRA_BANNER="1"/></GAME>
        <GAME NAME="Solo" SHOW_EXTRA_BANNER="1">
            <VARIANTE NAME="Weg" FILE="data\klein.var" SHOW_IN_AUSWAHL="0"/>
            <VARIANTE NAME="Einzig" FILE="data\klein.var"/></GAME></KATEGORIE>
    <KATEGORIE NAME="Leer">
        <GAME NAME="Fort" SHOW_IN_AUSWAHL="0"><VARIANTE NAME="X" FILE="data\klein.var"/></GAME></KATEGORIE>
    <KATEGORIE NAME="Mehr" SHOW_EXTRA_BANNER="1">
        <GAME NAME="Gross">)" +
           many +
           LR"(</GAME></KATEGORIE>
</LEVEL>)";
}

// Templates by name; the game banners differ in height (40 plain, 60 extra)
// so a test can tell which pair built a game's entry.
struct SelectionPanelVorlage {
    // Has to equal the NAME inside the text, because build() leaves templates out by this field
    // while the GUI looks at the text.
    const wchar_t* name;
    const wchar_t* text;
};
// Templates come in pairs of button and banner. For categories and variants the banner is put on
// the button, while a game's button sits on its banner. That is why the game banners, and not the
// small 10 x 10 ones, carry a LAYOUT_PARAM: the panel lays them out in the button's place. The
// pair ending in 2 serves games with SHOW_EXTRA_BANNER.
const SelectionPanelVorlage SELECTION_PANEL_VORLAGEN[] = {
    {L"FG_KategorieVorlage",
     LR"(<WINDOW NAME="FG_KategorieVorlage" TYPE="BUTTON"><WINDOW_PARAMS>
        <GUIRECT><POS_TL/><SIZE X_OFF="100" Y_OFF="30"/></GUIRECT><OPTIONS VISIBLE="0"/></WINDOW_PARAMS></WINDOW>)"},
    {L"FG_KategorieBannerVorlage",
     LR"(<WINDOW NAME="FG_KategorieBannerVorlage"><WINDOW_PARAMS>
        <GUIRECT><POS_TL/><SIZE X_OFF="10" Y_OFF="10"/></GUIRECT></WINDOW_PARAMS></WINDOW>)"},
    {L"FG_GameVorlage",
     LR"(<WINDOW NAME="FG_GameVorlage" TYPE="BUTTON"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="5" Y_OFF="5"/><SIZE X_OFF="150" Y_OFF="30"/></GUIRECT>
        <OPTIONS VISIBLE="0" LAYOUT_PARAM="TOP"/></WINDOW_PARAMS></WINDOW>)"},
    {L"FG_GameBannerVorlage",
     LR"(<WINDOW NAME="FG_GameBannerVorlage"><WINDOW_PARAMS>
        <GUIRECT><POS_TL/><SIZE X_OFF="200" Y_OFF="40"/></GUIRECT><OPTIONS VISIBLE="0" LAYOUT_PARAM="TOP"/></WINDOW_PARAMS></WINDOW>)"},
    {L"FG_GameVorlage2",
     LR"(<WINDOW NAME="FG_GameVorlage2" TYPE="BUTTON"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="5" Y_OFF="5"/><SIZE X_OFF="150" Y_OFF="50"/></GUIRECT>
        <OPTIONS VISIBLE="0"/></WINDOW_PARAMS></WINDOW>)"},
    {L"FG_GameBannerVorlage2",
     LR"(<WINDOW NAME="FG_GameBannerVorlage2"><WINDOW_PARAMS>
        <GUIRECT><POS_TL/><SIZE X_OFF="200" Y_OFF="60"/></GUIRECT><OPTIONS VISIBLE="0" LAYOUT_PARAM="TOP"/></WINDOW_PARAMS></WINDOW>)"},
    {L"FG_VarianteVorlage",
     LR"(<WINDOW NAME="FG_VarianteVorlage" TYPE="BUTTON"><WINDOW_PARAMS>
        <GUIRECT><POS_TL/><SIZE X_OFF="180" Y_OFF="30"/></GUIRECT><OPTIONS VISIBLE="0" LAYOUT_PARAM="TOP"/></WINDOW_PARAMS></WINDOW>)"},
    {L"FG_VarianteBannerVorlage",
     LR"(<WINDOW NAME="FG_VarianteBannerVorlage"><WINDOW_PARAMS>
        <GUIRECT><POS_TL/><SIZE X_OFF="10" Y_OFF="10"/></GUIRECT></WINDOW_PARAMS></WINDOW>)"},
};

// The menu: a category strip along the top, the game and variant panels
// beside each other, the preview and the two statistics lines.
const wchar_t SELECTION_PANEL_WINDOWS[] =
    LR"(
<WINDOW NAME="FG_FreiesSpielFrame"><WINDOW_PARAMS><GUIRECT><POS_TL/><SIZE X_OFF="800" Y_OFF="600"/></GUIRECT>
    <ANIMATION_GOAL NAME="AN" SPEED="0" INTERPOLATE_GUIRECTS="0"><OPTIONS VISIBLE="1"/></ANIMATION_GOAL></WINDOW_PARAMS>
    <WINDOW NAME="FG_KategoriePanel" TYPE="SCROLL_PANEL"><WINDOW_PARAMS>
        <GUIRECT><POS_TL/><SIZE X_OFF="800" Y_OFF="60"/></GUIRECT></WINDOW_PARAMS>
        <SCROLL_PANEL_PARAMS SIZE_ABSOLUT="20" USE_LAYOUTMANAGER="1" LAYOUTMANAGER="DEFAULT_USEOFFEST"
            LAYOUTMANAGER_PARAMS="LEFT"/></WINDOW>
    <WINDOW NAME="FG_GamePanel" TYPE="SCROLL_PANEL"><WINDOW_PARAMS>
        <GUIRECT><POS_TL Y_OFF="100"/><SIZE X_OFF="250" Y_OFF="300"/></GUIRECT></WINDOW_PARAMS>
        <SCROLL_PANEL_PARAMS SIZE_ABSOLUT="20" USE_LAYOUTMANAGER="1" LAYOUTMANAGER="DEFAULT_USEOFFEST"
            LAYOUTMANAGER_PARAMS="TOP"/></WINDOW>
    <WINDOW NAME="FG_VariantenPanel" TYPE="SCROLL_PANEL"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="300" Y_OFF="100"/><SIZE X_OFF="230" Y_OFF="200"/></GUIRECT>
        <ANIMATION_GOAL NAME="NORMAL" SPEED="0" INTERPOLATE_GUIRECTS="0"><OPTIONS VISIBLE="1"/></ANIMATION_GOAL>
        <ANIMATION_GOAL NAME="AUS" SPEED="0" INTERPOLATE_GUIRECTS="0"><OPTIONS VISIBLE="0"/></ANIMATION_GOAL>
        </WINDOW_PARAMS><SCROLL_PANEL_PARAMS SIZE_ABSOLUT="20" USE_LAYOUTMANAGER="1"
            LAYOUTMANAGER="DEFAULT_USEOFFEST" LAYOUTMANAGER_PARAMS="TOP"/></WINDOW>
    <WINDOW NAME="FG_Preview"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="550" Y_OFF="100"/><SIZE X_OFF="200" Y_OFF="200"/></GUIRECT>
        <ANIMATION_GOAL NAME="NORMAL" SPEED="0" INTERPOLATE_GUIRECTS="0"/>
        <ANIMATION_GOAL NAME="FULL" SPEED="0" INTERPOLATE_GUIRECTS="0"/></WINDOW_PARAMS></WINDOW>
    <WINDOW NAME="FG_STATISTIKEN_WIN" TYPE="LABEL"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="550" Y_OFF="320"/><SIZE X_OFF="200" Y_OFF="20"/></GUIRECT></WINDOW_PARAMS>
        <LABEL_PARAMS TEXT_ID="FG_WON"/></WINDOW>
    <WINDOW NAME="FG_STATISTIKEN_STARTED" TYPE="LABEL"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="550" Y_OFF="350"/><SIZE X_OFF="200" Y_OFF="20"/></GUIRECT></WINDOW_PARAMS>
        <LABEL_PARAMS TEXT_ID="FG_STARTED"/></WINDOW>
</WINDOW>)";

// Deriving from has_slots lets a test connect a scroll panel's signal to the fixture. Its
// destructor drops the connections that are left, so a signal cannot call a fixture that is gone.
class SelectionPanelTest : public catalogue_test::CatalogueTest, public sigslot::has_slots<> {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // All rectangles of the menu description are laid out against this size, so it is set
        // before build() loads the windows.
        Orvo::setGuiScreenSizeForTests(800, 600);
    }

    // Loads the menu without the named templates, then the texts and the
    // catalogue (which fills the panels).
    void build(const std::set<std::wstring>& withoutVorlagen = {}, const std::wstring& wonText = L"Gewonnen: %d",
               const std::wstring& startedText = L"Gespielt: %u") {
        // Templates are collected first and the windows follow in the same document. Leaving out a
        // template changes which look the panels can choose, while the menu windows stay the same.
        std::wstring gui = L"<GUI><VORLAGEN>";
        for (const SelectionPanelVorlage& v : SELECTION_PANEL_VORLAGEN)
            if (!withoutVorlagen.count(v.name)) gui += v.text;
        gui += L"</VORLAGEN>";
        gui += SELECTION_PANEL_WINDOWS;
        gui += L"</GUI>";
        Orvo::XMLNode root;
        ASSERT_TRUE(Orvo::loadConfigText(root, gui));
        // The GUI has to be loaded before the catalogue, which looks for the panels by name and
        // fills nothing when they are absent.
        Orvo::GUISystem::getInstance()->load(root);

        // The texts sit between the marks "| and |", which do not appear in the labels. Both
        // formats are parameters so that a test can play a faulty translation.
        Orvo::XMLNode texts;
        ASSERT_TRUE(Orvo::loadConfigText(texts,
                                         L"<TEXTE DEF_LANGUAGE=\"DE\">"
                                         L"<TEXT NAME=\"FG_WON\" LANG=\"DE\">\"|" +
                                             wonText +
                                             L"|\"</TEXT>"
                                             L"<TEXT NAME=\"FG_STARTED\" LANG=\"DE\">\"|" +
                                             startedText +
                                             L"|\"</TEXT>"
                                             L"</TEXTE>"));
        // Comes before the catalogue, because loading that selects a variant and at once writes
        // the two statistics lines with these formats.
        Orvo::OrvoEngine::getInstance()->getLanguageManager()->loadTexts(texts);
        loadCatalogueText(selectionPanelCatalogue());
        settle();
    }

    static Orvo::GUISystem& gui() { return *Orvo::GUISystem::getInstance(); }
    static GUIWindow& window(const wchar_t* name) {
        GUIWindow* w = gui().findWindow(name);
        // Throwing turns a misspelt or missing window into a failed test with a message, where a
        // null pointer would end the whole program.
        if (!w) throw std::runtime_error("missing window");
        return *w;
    }
    static Orvo::GUIScrollPanel& scrollPanel(const wchar_t* name) {
        // A cast to a reference throws if the window has another type, so a wrong TYPE in the
        // description is noticed here.
        return dynamic_cast<Orvo::GUIScrollPanel&>(window(name));
    }
    static std::wstring labelText(const wchar_t* name) { return dynamic_cast<Orvo::GUILabel&>(window(name)).getText(); }

    // Frames of the GUI with no time passing: layout and focus scrolling.
    static void settle() { selectionpaneltest::settlePanels(); }

    // The catalogue names the panel's buttons stand for, in panel order.
    static std::vector<std::wstring> entryNames(const std::vector<Orvo::Ref<Orvo::GUIButton>>& buttons) {
        // The cast of the user data is unchecked and relies on each panel button carrying its
        // catalogue entry. It must not be used for other buttons.
        std::vector<std::wstring> out;
        for (const auto& b : buttons)
            out.push_back(static_cast<Solitaire::CatalogueEntry*>(b->getUserData())->getName());
        return out;
    }
    static Orvo::GUIButton& buttonFor(const std::vector<Orvo::Ref<Orvo::GUIButton>>& buttons,
                                      const std::wstring& entry) {
        return selectionpaneltest::panelButtonFor(buttons, entry);
    }

    // A left click at the centre of the window, as the mouse would make it.
    static void click(Orvo::GUIWindow& target) { selectionpaneltest::clickPanelWindow(target); }

    // Whether the button lies wholly within the scroll panel's view.
    static bool inView(Orvo::GUIScrollPanel& panel, GUIWindow& button) {
        // Only top and bottom are compared, as the panels tested scroll vertically. Half a pixel
        // of tolerance absorbs rounding: in a view from 100 to 300 a button ending at 300.4 counts
        // as visible, one ending at 301 does not.
        const Orvo::FRect p = panel.getPanelWindow()->getScreenRect();
        const Orvo::FRect b = button.getScreenRect();
        return b.y_min >= p.y_min - 0.5f && b.y_max <= p.y_max + 0.5f;
    }

public:
    // Public because a test body is a member of a derived class, and from there a pointer to a
    // protected member could not be formed through this class's name.
    void onScrolled(Orvo::GUIScrollPanel&) { ++scrolls; }

protected:
    // Counts scroll signals since the last time a test set it to 0.
    int scrolls = 0;
};

TEST_F(SelectionPanelTest, LoadingTheCatalogueFillsThePanelsWithTheFirstShownEntriesHighlighted) {
    build();
    SolitaireManager& m = catalogue();
    // "Leer" is offered although all its games are hidden: a category is judged by its own flag,
    // not by what it contains.
    EXPECT_EQ(entryNames(m.getKategorieButtons()), (std::vector<std::wstring>{L"Frei", L"Leer", L"Mehr"}));
    EXPECT_EQ(entryNames(m.getGameButtons()), (std::vector<std::wstring>{L"Klein", L"Solo"}));
    // "Alt" is missing because it is hidden, and the remaining two keep the order of the
    // catalogue.
    EXPECT_EQ(entryNames(m.getVariantButtons()), (std::vector<std::wstring>{L"Standard", L"Schnell"}));
    ASSERT_NE(m.getCurrentVariant(), nullptr);
    EXPECT_EQ(m.getCurrentKategorie()->getName(), L"Frei");
    EXPECT_EQ(m.getCurrentGame()->getName(), L"Klein");
    EXPECT_EQ(m.getCurrentVariant()->getName(), L"Standard");
    // Selected and highlighted variant are kept separately and can drift apart, as the refresh
    // tests show. After loading they must agree.
    EXPECT_EQ(m.getHighlightedVariant(), m.getCurrentVariant());

    // Captions carry the text ids; the buttons are shown although their
    // templates are hidden, and sit in the panels' content.
    Orvo::GUIButton& frei = buttonFor(m.getKategorieButtons(), L"Frei");
    EXPECT_EQ(frei.getLabel()->getTextId(), L"CAT_FREI");
    EXPECT_TRUE(frei.getOptions().visible);
    // The template names no LAYOUT_PARAM, so LEFT has to be set when the button is placed; it
    // matches the strip's layout from left to right.
    EXPECT_EQ(frei.getOptions().layoutParam, L"LEFT");
    EXPECT_EQ(frei.getParent(), scrollPanel(L"FG_KategoriePanel").getPanelWindow());

    // Highlighted entries get the active look, the others the plain one.
    struct StyleCase {
        // The lists are the manager's own, held by reference. That works because nothing is
        // clicked while the cases run, so no panel is refilled in between.
        const std::vector<Orvo::Ref<Orvo::GUIButton>>& buttons;
        const wchar_t *active, *inactive, *activeFont, *inactiveFont;
    };
    const StyleCase cases[] = {
        {m.getKategorieButtons(), L"Frei", L"Mehr", L"ActiveSolKategorieFont", L"SolKategorieFont"},
        {m.getGameButtons(), L"Klein", L"Solo", L"ActiveSolGameFont", L"SolGameFont"},
        {m.getVariantButtons(), L"Standard", L"Schnell", L"ActiveSolVariantFont", L"SolVariantFont"},
    };
    for (const StyleCase& c : cases) {
        Orvo::GUILabel& on = *buttonFor(c.buttons, c.active).getLabel();
        Orvo::GUILabel& off = *buttonFor(c.buttons, c.inactive).getLabel();
        EXPECT_EQ(on.getFontName(), c.activeFont);
        // Style 0 is the normal look and style 1 the one for a marked button. Both must change
        // with the selection, or a button would fall back to the wrong look under the pointer.
        EXPECT_EQ(on.getFontStyleName(0), L"ACTIVE_FG_NORMAL");
        EXPECT_EQ(on.getFontStyleName(1), L"ACTIVE_FG_MARKED");
        EXPECT_EQ(off.getFontName(), c.inactiveFont);
        EXPECT_EQ(off.getFontStyleName(0), L"INACTIVE_FG_NORMAL");
        EXPECT_EQ(off.getFontStyleName(1), L"INACTIVE_FG_MARKED");
    }

    // Banners: the category "Mehr" and the variant "Schnell" carry one
    // beside their caption.
    EXPECT_EQ(buttonFor(m.getKategorieButtons(), L"Mehr").children().size(), 2u);
    // One child is the caption alone; a second one is the banner.
    EXPECT_EQ(frei.children().size(), 1u);
    EXPECT_EQ(buttonFor(m.getVariantButtons(), L"Schnell").children().size(), 2u);

    // Two shown variants: the panel stays, the preview is normal; a variant
    // never played counts 0.
    EXPECT_EQ(window(L"FG_VariantenPanel").getCurrentGoal().name, L"NORMAL");
    EXPECT_EQ(window(L"FG_Preview").getCurrentGoal().name, L"NORMAL");
    EXPECT_EQ(labelText(L"FG_STATISTIKEN_WIN"), L"Gewonnen: 0");
    EXPECT_EQ(labelText(L"FG_STATISTIKEN_STARTED"), L"Gespielt: 0");

    // The hidden category is never offered, but stays selectable by name.
    EXPECT_TRUE(m.selectVariant(L"Versteckt", L"Geheim", L"G1"));
}

TEST_F(SelectionPanelTest, ClicksPickACategoryAndAVariantThatThenStarts) {
    build();
    // Needed for the loadVariant at the end; the panels by themselves work without styles.
    loadStyles();
    SolitaireManager& m = catalogue();
    Solitaire::SolVariant* m5 = m.findKategorie(L"Mehr")->findGame(L"Gross")->findVariant(L"M5");
    Orvo::XMLNode stats;
    // The started line is derived: 3 won and 4 ended otherwise make 7 games played.
    ASSERT_TRUE(Orvo::loadConfigText(stats, L"<STATISTIK NAME=\"VAR_STATS\" WON=\"3\" END=\"4\"/>"));
    // The statistics must be in place before the variant is clicked, because the two lines are
    // written at the moment of selection.
    m5->variantStatistik = Orvo::Ref<Solitaire::Statistik>::adopt(new Solitaire::Statistik(stats));

    click(buttonFor(m.getKategorieButtons(), L"Mehr"));
    EXPECT_EQ(m.getCurrentKategorie()->getName(), L"Mehr");
    EXPECT_EQ(entryNames(m.getGameButtons()), (std::vector<std::wstring>{L"Gross"}));
    // Every shown variant gets a button, including those that lie outside the visible part until
    // the panel is scrolled.
    ASSERT_EQ(m.getVariantButtons().size(), 12u);
    EXPECT_EQ(m.getCurrentGame()->getName(), L"Gross");
    // Picking a category also picks its first shown game and that game's first shown variant, so
    // the menu is not left without a choice when there is one.
    EXPECT_EQ(m.getCurrentVariant()->getName(), L"M1");
    EXPECT_EQ(buttonFor(m.getKategorieButtons(), L"Mehr").getLabel()->getFontName(), L"ActiveSolKategorieFont");
    EXPECT_EQ(buttonFor(m.getKategorieButtons(), L"Frei").getLabel()->getFontName(), L"SolKategorieFont");

    Orvo::GUIScrollPanel& variants = scrollPanel(L"FG_VariantenPanel");
    // Fetched after the category click, which replaced the variant buttons. The reference outlives
    // the next click, because choosing a variant only restyles the buttons that are there.
    Orvo::GUIButton& button5 = buttonFor(m.getVariantButtons(), L"M5");
    // Five rows of 30 units take 150 of the panel's 200, so the centre of this button can be
    // reached without scrolling.
    ASSERT_TRUE(inView(variants, button5)) << "M7 must be clickable";
    click(button5);
    EXPECT_EQ(m.getCurrentVariant(), m5);
    EXPECT_EQ(button5.getLabel()->getFontName(), L"ActiveSolVariantFont");
    EXPECT_EQ(labelText(L"FG_STATISTIKEN_WIN"), L"Gewonnen: 3");
    EXPECT_EQ(labelText(L"FG_STATISTIKEN_STARTED"), L"Gespielt: 7");

    ASSERT_TRUE(m.loadVariant());
    // Neither the game "Gross" nor the variant "M5" has this name, so it must come from the
    // variant file that was loaded.
    EXPECT_EQ(table().variantName, L"Klein");
}

TEST_F(SelectionPanelTest, ACategoryOfHiddenGamesClearsTheGameButKeepsTheVariantPanel) {
    build();
    SolitaireManager& m = catalogue();
    // Remembered to show that the selection stays the very same object, not just one of the same
    // name.
    Solitaire::SolVariant* before = m.getCurrentVariant();
    click(buttonFor(m.getKategorieButtons(), L"Leer"));
    EXPECT_EQ(m.getCurrentKategorie()->getName(), L"Leer");
    EXPECT_TRUE(m.getGameButtons().empty());
    // The windows must leave the panel's content too; emptying the manager's list alone would
    // leave old buttons on the screen.
    EXPECT_TRUE(scrollPanel(L"FG_GamePanel").getPanelWindow()->children().empty());
    EXPECT_EQ(m.getCurrentGame(), nullptr);
    EXPECT_EQ(entryNames(m.getVariantButtons()), (std::vector<std::wstring>{L"Standard", L"Schnell"}));
    // The variant stays selected while the game is null, so code that reads the selection cannot
    // infer one from the other. Starting is refused in this state.
    EXPECT_EQ(m.getCurrentVariant(), before);
    EXPECT_FALSE(m.loadVariant()) << "no game selected";
}

TEST_F(SelectionPanelTest, AGameWithOneShownVariantShowsTheFullPreviewInsteadOfThePanel) {
    build();
    SolitaireManager& m = catalogue();
    // "Solo" has two variants, but "Weg" is hidden. The choice between panel and full preview
    // counts the shown ones, which is one here.
    click(buttonFor(m.getGameButtons(), L"Solo"));
    EXPECT_EQ(m.getCurrentGame()->getName(), L"Solo");
    EXPECT_EQ(window(L"FG_Preview").getCurrentGoal().name, L"FULL");
    EXPECT_EQ(window(L"FG_VariantenPanel").getCurrentGoal().name, L"AUS");
    // Checked besides the goal's name, because the goal has to take effect: its options switch the
    // panel off.
    EXPECT_FALSE(window(L"FG_VariantenPanel").getOptions().visible);
    ASSERT_NE(m.getCurrentVariant(), nullptr);
    // The hidden "Weg" comes first in the catalogue and must be skipped when the first variant is
    // picked.
    EXPECT_EQ(m.getCurrentVariant()->getName(), L"Einzig");

    // Back to a game of two: both return to normal.
    click(buttonFor(m.getGameButtons(), L"Klein"));
    EXPECT_EQ(window(L"FG_Preview").getCurrentGoal().name, L"NORMAL");
    EXPECT_TRUE(window(L"FG_VariantenPanel").getOptions().visible);
}

TEST_F(SelectionPanelTest, GameButtonsUseTheSecondTemplatePairOnlyWhenBothExist) {
    // Each case leaves out some templates and states where the game buttons then have to sit.
    // "Klein" has no extra banner and serves as the comparison for "Solo".
    struct Case {
        const char* what;
        std::set<std::wstring> without;
        bool banners;      // game buttons sit on banners
        float soloHeight;  // height of Solo's banner
    };
    // The second pair counts only as a whole: without its button or its banner, "Solo" falls back
    // to the first pair and its banner is 40 high instead of 60. Without the first banner no game
    // gets one, even though the second pair is complete.
    const Case cases[] = {
        {"all templates", {}, true, 60.0f},
        {"no second button", {L"FG_GameVorlage2"}, true, 40.0f},
        {"no second banner", {L"FG_GameBannerVorlage2"}, true, 40.0f},
        {"no banner", {L"FG_GameBannerVorlage"}, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh GUI and catalogue, so the fixture is torn down and set up by
        // hand. The calls stay paired, because the framework's own SetUp comes before the first
        // case and its TearDown follows the last.
        TearDown();
        SetUp();
        build(c.without);
        SolitaireManager& m = catalogue();
        ASSERT_EQ(entryNames(m.getGameButtons()), (std::vector<std::wstring>{L"Klein", L"Solo"}));
        // Looked up anew for each case, since the windows of the previous one went with its
        // teardown.
        GUIWindow* content = scrollPanel(L"FG_GamePanel").getPanelWindow();
        GUIWindow* klein = buttonFor(m.getGameButtons(), L"Klein").getParent();
        GUIWindow* solo = buttonFor(m.getGameButtons(), L"Solo").getParent();
        if (!c.banners) {
            EXPECT_EQ(klein, content);
            EXPECT_EQ(solo, content);
            // Without a banner the panel has to place the button itself, so the button must take
            // part in the layout.
            EXPECT_TRUE(buttonFor(m.getGameButtons(), L"Solo").getOptions().usableForLayoutManager);
            continue;
        }
        // Fatal, because the checks below treat the parent as a banner; if it were the content,
        // its height would say nothing about the template used.
        ASSERT_NE(klein, content);
        ASSERT_NE(solo, content);
        EXPECT_EQ(klein->getParent(), content);
        EXPECT_EQ(solo->getParent(), content);
        EXPECT_TRUE(solo->getOptions().visible);
        // 40 in every case with banners, as "Klein" must not pick up the second pair even when
        // that exists.
        EXPECT_FLOAT_EQ(klein->getRectParams().size.y_off, 40.0f);
        EXPECT_FLOAT_EQ(solo->getRectParams().size.y_off, c.soloHeight);
        // The button on the banner still answers the click.
        click(buttonFor(m.getGameButtons(), L"Solo"));
        EXPECT_EQ(m.getCurrentGame()->getName(), L"Solo");
    }
}

TEST_F(SelectionPanelTest, TheStatisticsLinesTakeOnlyConversionsThatFitANumber) {
    struct Case {
        const wchar_t* format;
        const wchar_t* shown;
    };
    // A translation with a string conversion, a missing argument or "%n"
    // prints those conversions as they stand instead of reading past the
    // argument.
    const Case cases[] = {
        {L"%d gewonnen", L"2 gewonnen"},
        {L"%s gewonnen", L"%s gewonnen"},
        {L"%d von %d", L"2 von %d"},
        {L"100%% und %n", L"100% und %n"},
    };
    // In "%d von %d" the single argument is used up by the first conversion, so the second remains
    // as text. "%%" is still reduced to one percent sign, while "%n" and "%s" are left alone.
    for (const Case& c : cases) {
        // Narrows character by character, which is enough for these formats because they are plain
        // ASCII.
        SCOPED_TRACE(std::string(c.format, c.format + std::wcslen(c.format)));
        TearDown();
        SetUp();
        build({}, c.format);
        SolitaireManager& m = catalogue();
        Solitaire::SolVariant* schnell = m.getCurrentGame()->findVariant(L"Schnell");
        // Attached before the click that shows it. "Schnell" is used because "Standard" is already
        // selected after loading, so the click is a real change of selection.
        schnell->variantStatistik = Orvo::Ref<Solitaire::Statistik>::adopt(new Solitaire::Statistik(L"VAR_STATS"));
        Orvo::XMLNode stats;
        // 2 won and 1 ended otherwise, which gives the 3 games in the second line.
        ASSERT_TRUE(Orvo::loadConfigText(stats, L"<STATISTIK WON=\"2\" END=\"1\"/>"));
        schnell->variantStatistik->readConfig(stats);
        click(buttonFor(m.getVariantButtons(), L"Schnell"));
        EXPECT_EQ(labelText(L"FG_STATISTIKEN_WIN"), c.shown);
        // The second line has its own format, left at its default here, so a faulty translation of
        // the first must not affect it.
        EXPECT_EQ(labelText(L"FG_STATISTIKEN_STARTED"), L"Gespielt: 3");
    }
}

TEST_F(SelectionPanelTest, ALabelWhoseTextIdHasNoTextBecomesEmpty) {
    build();
    auto& won = dynamic_cast<Orvo::GUILabel&>(window(L"FG_STATISTIKEN_WIN"));
    won.setTextId(L"FG_NO_SUCH_TEXT");
    // Choosing another variant makes the lines be written again, this time with the unknown id.
    click(buttonFor(catalogue().getVariantButtons(), L"Schnell"));
    // Before the click the label read "Gewonnen: 0". It must not keep that, as the number would
    // then belong to another variant.
    EXPECT_EQ(won.getText(), L"");
    EXPECT_EQ(labelText(L"FG_STATISTIKEN_STARTED"), L"Gespielt: 0");
}

TEST_F(SelectionPanelTest, ThePreviewShowsTheVariantsPictureElseTheGames) {
    build();
    SolitaireManager& m = catalogue();
    Solitaire::SolSolitaire* klein = m.getCurrentGame();
    // The textures have no content; the test compares just which object the preview window holds.
    auto gamePicture = Orvo::Ref<Orvo::Texture2D>::adopt(new Orvo::Texture2D());
    auto variantPicture = Orvo::Ref<Orvo::Texture2D>::adopt(new Orvo::Texture2D());
    klein->preview = gamePicture;
    klein->findVariant(L"Schnell")->preview = variantPicture;
    // A variant without a picture of its own (PREVIEW named none).
    klein->findVariant(L"Standard")->preview = nullptr;
    // Cleared together with the picture, so that the variant has neither a picture nor a file to
    // take one from.
    klein->findVariant(L"Standard")->previewFromFile = false;
    GUIWindow& preview = window(L"FG_Preview");

    // "Schnell" goes first because "Standard" is the selection after loading. The second click
    // then has to replace a picture that is really shown.
    click(buttonFor(m.getVariantButtons(), L"Schnell"));
    EXPECT_EQ(preview.getDrawOptions().texBackground.get(), variantPicture.get());
    click(buttonFor(m.getVariantButtons(), L"Standard"));
    // The variant's missing picture must lead to the game's, not leave the one of "Schnell" in the
    // window.
    EXPECT_EQ(preview.getDrawOptions().texBackground.get(), gamePicture.get());
}

TEST_F(SelectionPanelTest, TheFrameReachingItsGoalScrollsTheHighlightedVariantIntoViewOnce) {
    build();
    SolitaireManager& m = catalogue();
    click(buttonFor(m.getKategorieButtons(), L"Mehr"));
    Orvo::GUIScrollPanel& variants = scrollPanel(L"FG_VariantenPanel");
    Solitaire::SolVariant* last = m.getCurrentGame()->findVariant(L"M12");
    // The twelfth row ends at 12 x 30 = 360, far below the panel's 200, so the selection has to
    // scroll by itself to make the button visible.
    m.selectVariantInPanel(last);
    settle();
    Orvo::GUIButton& button12 = buttonFor(m.getVariantButtons(), L"M12");
    EXPECT_TRUE(inView(variants, button12));

    // Scrolled back to the top by hand, the frame's goal brings it back.
    variants.scrollTo(0.0f, 0.0f);
    settle();
    // Makes sure the button has really left the view; otherwise the check after the goal would
    // pass without any scrolling.
    ASSERT_FALSE(inView(variants, button12));
    m.connectFreeGameFrame();
    // Connected after the scrolling done so far, so the counter holds just what the frame's goal
    // causes.
    variants.scrolled.connect(this, &SelectionPanelTest::onScrolled);
    window(L"FG_FreiesSpielFrame").setGoal(L"AN");
    settle();
    EXPECT_TRUE(inView(variants, button12));
    // The count of one opening serves as the measure for the second round. It must be above 0, or
    // the later comparison would merely set nothing against nothing.
    const int once = scrolls;
    EXPECT_GT(once, 0);

    // Connected a second time: the same scrolling, not twice as much.
    variants.scrollTo(0.0f, 0.0f);
    settle();
    m.connectFreeGameFrame();
    // Reset after the manual scroll to the top, which may send signals of its own and would spoil
    // the comparison.
    scrolls = 0;
    window(L"FG_FreiesSpielFrame").setGoal(L"AN");
    settle();
    // A handler connected twice would scroll twice for the same goal and raise the count, so
    // connectFreeGameFrame can be called again without harm.
    EXPECT_EQ(scrolls, once);
    EXPECT_TRUE(inView(variants, button12));
}

TEST_F(SelectionPanelTest, RefreshHighlightsTheVariantSelectedByNameWhileTheMenuWasClosed) {
    build();
    SolitaireManager& m = catalogue();
    // Both buttons are taken before the selection changes and used to the end: the refresh is
    // expected to restyle the existing buttons, not to build new ones.
    Orvo::GUIButton& standard = buttonFor(m.getVariantButtons(), L"Standard");
    Orvo::GUIButton& schnell = buttonFor(m.getVariantButtons(), L"Schnell");
    // Moves the current variant but leaves the highlight where it was. The two disagree until the
    // refresh below.
    ASSERT_TRUE(m.selectVariant(L"Frei", L"Klein", L"Schnell"));
    EXPECT_EQ(standard.getLabel()->getFontName(), L"ActiveSolVariantFont") << "selecting by name restyles nothing";

    m.refreshFreeGameSelection();
    EXPECT_EQ(m.getHighlightedVariant(), m.getCurrentVariant());
    EXPECT_EQ(schnell.getLabel()->getFontName(), L"ActiveSolVariantFont");
    // The old highlight must be taken back as well, or two variants would look selected.
    EXPECT_EQ(standard.getLabel()->getFontName(), L"SolVariantFont");
}

// A variant chosen by name that the panels do not offer (a campaign level
// played in between, a hidden variant) leaves the menu showing the panels'
// pick, and that pick is what a start deals.
TEST_F(SelectionPanelTest, RefreshSelectsThePanelsPickAgainAfterAVariantThePanelsDoNotOffer) {
    build();
    SolitaireManager& m = catalogue();
    // The pick is moved off "Standard" first. Were it still the first variant, a refresh that just
    // chose the first entry would pass unnoticed.
    ASSERT_TRUE(m.selectVariant(L"Frei", L"Klein", L"Schnell"));
    m.refreshFreeGameSelection();
    Orvo::GUIButton& schnell = buttonFor(m.getVariantButtons(), L"Schnell");
    const struct {
        const char* what;
        const wchar_t *categorie, *game, *variant;
    } elsewhere[] = {{"a hidden category", L"Versteckt", L"Geheim", L"G1"},
                     {"a hidden variant", L"Frei", L"Klein", L"Alt"},
                     {"a hidden game", L"Leer", L"Fort", L"X"}};
    // The cases share one menu. Each must end on "Schnell" again, which is the starting point of
    // the next.
    for (const auto& c : elsewhere) {
        SCOPED_TRACE(c.what);
        // Selecting by name succeeds for hidden entries too, so the current variant is now one
        // that has no button in the panels.
        ASSERT_TRUE(m.selectVariant(c.categorie, c.game, c.variant));
        m.refreshFreeGameSelection();
        ASSERT_NE(m.getCurrentVariant(), nullptr);
        EXPECT_EQ(m.getCurrentVariant()->getName(), L"Schnell");
        // The same object is required, because a start deals the current variant while the menu
        // shows the highlighted one.
        EXPECT_EQ(m.getCurrentVariant(), m.getHighlightedVariant());
        ASSERT_NE(m.getCurrentKategorie(), nullptr);
        // Category and game have to return along with the variant, also when, as with "Geheim" and
        // "Fort", all three had been changed.
        EXPECT_EQ(m.getCurrentKategorie()->getName(), L"Frei");
        ASSERT_NE(m.getCurrentGame(), nullptr);
        EXPECT_EQ(m.getCurrentGame()->getName(), L"Klein");
        EXPECT_EQ(schnell.getLabel()->getFontName(), L"ActiveSolVariantFont");
    }
}

TEST_F(SelectionPanelTest, WithoutTheMenuWindowsNothingIsFilledOrSelected) {
    // build() is left out on purpose: no menu windows are loaded, so the catalogue has no panels
    // to fill.
    loadCatalogueText(selectionPanelCatalogue());
    SolitaireManager& m = catalogue();
    EXPECT_TRUE(m.getKategorieButtons().empty());
    EXPECT_EQ(m.getCurrentKategorie(), nullptr);
    // The first selection comes from filling the panels. Without them the catalogue is loaded but
    // nothing is chosen until a variant is selected by name.
    EXPECT_EQ(m.getCurrentVariant(), nullptr);
}

}  // namespace
