// The shipped menus on a real device: the keyboard layout, the loading
// screen, the texts, the fonts and the menus file are read from the built
// archive in the game's order, then the front menus are opened through the
// menu manager, driven by keys and clicks, and drawn; what shows is read
// back from the 640 x 480 back buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/ref.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_progress_bar.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/input/key_state.h"
#include "engine/runtime/input/mouse_state.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/tests/gui_data_support.h"
#include "platform/input/key_codes.h"
#include "testing/gl_engine_device.h"

namespace {

using namespace Orvo;
namespace gfx = platform::gfx;
namespace dik = platform::input;

constexpr uint32_t FRONT_GL_WIDTH = 640;
constexpr uint32_t FRONT_GL_HEIGHT = 480;

// Counts the clicks a window reports (the game's handlers listen there).
struct FrontGlClicks : sigslot::has_slots<sigslot::single_threaded> {
    std::vector<std::string> names;
    void onClick(GUIWindow& window) { names.push_back(guidata::narrow(window.getName())); }
};

class GuiFrontGlTest : public resourcetest::EngineDeviceTest {
protected:
    void SetUp() override {
        EngineDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        Sprite* batcher = nullptr;
        useShippedSpriteEffect(batcher);
        if (HasFatalFailure()) return;
        // The game's loading order: keyboard, loading screen, texts, fonts,
        // menus.
        ASSERT_TRUE(guidata::loadShippedKeyboardLayouts());
        XMLNode loadScreen;
        ASSERT_TRUE(loadConfig(loadScreen, guidata::LOADSCREEN_FILE, CONFIG_SOURCE_FILE));
        gui().load(loadScreen);
        ASSERT_TRUE(guidata::loadShippedTextsAndFonts());
        ASSERT_TRUE(menus().loadFile(guidata::MENUS_FILE));
    }
    void TearDown() override {
        GUIMenuManagerN::resetForTests();
        GUISystem::resetForTests();
        D3DXFontInterface::resetForTests();
        guidata::resetKeyboardLayouts();
        EngineDeviceTest::TearDown();
    }

    static GUISystem& gui() { return *GUISystem::getInstance(); }
    static GUIMenuManagerN& menus() { return *GUIMenuManagerN::getInstance(); }
    static std::string active() {
        GUIMenuN* menu = menus().getActiveMenu();
        return menu ? guidata::narrow(menu->getName()) : std::string("-");
    }
    static GUIWindow& find(const wchar_t* name) {
        GUIWindow* window = gui().findWindow(name);
        EXPECT_NE(window, nullptr) << guidata::narrow(name);
        static GUIWindow none(L"none");
        return window ? *window : none;
    }

    // Lets every blend run to its end.
    static void settle() {
        for (int i = 0; i < 60; ++i) {
            gui().update(0.05);
            menus().update(0.05);
        }
    }
    static void open(const std::wstring& menu) {
        ASSERT_TRUE(menus().activateMenuByName(menu, -1.0)) << guidata::narrow(menu);
        settle();
    }
    // A key goes down alone, as the keyboard poll reports it.
    static void press(uint8_t key) {
        KeyState keys;
        keys.keys[key] = 0x80;
        keys.newlyPressed[key] = 1;
        menus().onKey(keys, key);
        settle();
    }
    // A left click as the mouse handling delivers it to the window.
    static void click(const wchar_t* name) {
        Ref<GUIWindow> window(&find(name));
        MouseState mouse;
        window->leftButtonDown(mouse);
        window->leftButtonUp(mouse);
        settle();
    }

    void draw() {
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER | gfx::CLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
        gui().draw();
        readBack();
    }
    void readBack() { ASSERT_EQ(device->readPixels(*device->getBackBuffer(), back), 0); }
    uint32_t pixel(uint32_t x, uint32_t y) const { return back[size_t(y) * FRONT_GL_WIDTH + x]; }

    // How many pixels of the rectangle (shrunk by a margin) pass the test.
    template <class Test>
    uint32_t count(const FRect& r, uint32_t margin, Test test) const {
        uint32_t n = 0;
        for (uint32_t y = uint32_t(r.y_min) + margin; y + margin < uint32_t(r.y_max) && y < FRONT_GL_HEIGHT; ++y)
            for (uint32_t x = uint32_t(r.x_min) + margin; x + margin < uint32_t(r.x_max) && x < FRONT_GL_WIDTH; ++x)
                n += test(pixel(x, y)) ? 1 : 0;
        return n;
    }
    static uint32_t area(const FRect& r, uint32_t margin) {
        return uint32_t(r.x_max - r.x_min - 2 * margin) * uint32_t(r.y_max - r.y_min - 2 * margin);
    }
    // Within a tolerance per channel of an RGB colour.
    static bool near(uint32_t argb, uint32_t rgb, int tolerance) {
        for (int shift : {0, 8, 16}) {
            const int a = int(argb >> shift & 0xFF), e = int(rgb >> shift & 0xFF);
            if (a - e > tolerance || e - a > tolerance) return false;
        }
        return true;
    }
    static bool bright(uint32_t argb) {
        return (argb & 0xFF) > 200 && (argb >> 8 & 0xFF) > 200 && (argb >> 16 & 0xFF) > 200;
    }

    std::vector<uint32_t> back;
};

// Every GUI file the menus file names is loaded: its templates and its
// top-level windows are in the GUI system.
TEST_F(GuiFrontGlTest, EveryGuiFileOfTheMenusFileLoadsItsWindows) {
    XMLNode menusFile;
    ASSERT_TRUE(loadConfig(menusFile, guidata::MENUS_FILE, CONFIG_SOURCE_FILE));
    const std::vector<std::wstring> files = guidata::guiFilesOf(menusFile);
    ASSERT_FALSE(files.empty());
    for (const std::wstring& file : files) {
        SCOPED_TRACE(guidata::narrow(file));
        XMLNode root;
        ASSERT_TRUE(loadConfig(root, file, CONFIG_SOURCE_FILE));
        if (const XMLNode* list = root.getChild(L"VORLAGEN")) {
            for (const auto& child : list->children) {
                const std::wstring name = guidata::attributeOf(*child, L"NAME");
                EXPECT_NE(gui().findVorlage(name), nullptr) << "template " << guidata::narrow(name);
            }
        }
        for (const auto& child : root.children) {
            if (child->name != L"WINDOW") continue;
            const std::wstring name = guidata::attributeOf(*child, L"NAME");
            EXPECT_NE(gui().findWindow(name), nullptr) << guidata::narrow(name);
        }
    }
    EXPECT_EQ(active(), "STARTMENU");
}

// Each front menu alone on the screen, with a button drawn in the button
// art (the blue of the normal state over most of it) and its caption.
struct FrontGlMenu {
    const wchar_t* menu;
    const wchar_t* holder;
    const wchar_t* button;
};
const FrontGlMenu FRONT_GL_MENUS[] = {
    {L"HAUPTMENU", L"HM_Frame", L"HM_FreiesSpiel"},
    {L"PROFILMENU", L"P_ProfileMenue", L"P_NEUButton"},
    {L"NEUESPROFIL", L"NP_Frame", L"NP_OKButton"},
    {L"PROFILE_ERROR_MENU", L"PE_Frame", L"PE_OK"},
    {L"NEUES_PROFILE_ERROR_MENU", L"NPE_Frame", L"NPE_OK"},
    {L"OPTIONENMENU", L"O_OptionenFrame", L"O_Back"},
    {L"USE_SETTINGS_MENU", L"US_Frame", L"US_OK"},
    {L"WARNINGMENU", L"W_Frame", L"W_OK"},
    {L"HILFEMENU", L"H_HilfeFrame", L"H_Back"},
    {L"CREDITSMENU", L"C_Frame", L"C_Back"},
};
constexpr uint32_t FRONT_GL_BUTTON_BLUE = 0x2C5AA0u;

TEST_F(GuiFrontGlTest, EachFrontMenuShowsItsButtonsAndOnlyItsOwnWindows) {
    for (const FrontGlMenu& entry : FRONT_GL_MENUS) {
        SCOPED_TRACE(guidata::narrow(entry.menu));
        open(entry.menu);
        draw();
        for (const FrontGlMenu& other : FRONT_GL_MENUS)
            EXPECT_EQ(find(other.holder).getOptions().visible, other.holder == entry.holder)
                << guidata::narrow(other.holder);
        const FRect button = find(entry.button).getScreenRect();
        ASSERT_GT(button.x_max - button.x_min, 40.0f);
        ASSERT_GT(button.y_max - button.y_min, 20.0f);
        const uint32_t blue = count(button, 4, [](uint32_t p) { return near(p, FRONT_GL_BUTTON_BLUE, 24); });
        EXPECT_GT(blue, area(button, 4) / 3) << "the button art";
        EXPECT_GT(count(button, 4, bright), 10u) << "the caption";
        // Not a blank screen: the panel around the button covers much of it.
        const FRect screen(0.0f, 0.0f, float(FRONT_GL_WIDTH), float(FRONT_GL_HEIGHT));
        EXPECT_GT(count(screen, 0, [](uint32_t p) { return (p & 0xFFFFFFu) != 0; }), area(screen, 0) / 8);
    }
}

// The start screen shows the splash picture (the felt green) and its prompt.
TEST_F(GuiFrontGlTest, TheStartScreenShowsThePictureAndThePrompt) {
    settle();
    ASSERT_EQ(active(), "STARTMENU");
    draw();
    const FRect screen = find(L"S_StartScreen").getScreenRect();
    EXPECT_GT(count(screen, 0, [](uint32_t p) { return near(p, 0x1F5A38u, 40); }), area(screen, 0) / 4);
    const auto& prompt = dynamic_cast<GUILabel&>(find(L"S_PressKey"));
    EXPECT_FALSE(prompt.getText().empty());
    EXPECT_GT(count(prompt.getScreenRect(), 0, bright), 10u);
}

// The loading screen as the game draws it: the picture alone, its progress
// bar filled to the fraction from the left.
TEST_F(GuiFrontGlTest, TheLoadingScreenDrawsItsPictureAndProgress) {
    GUIWindow& picture = find(L"L_SplashScreen");
    auto* bar = dynamic_cast<GUIProgressBar*>(find(L"LoadingScreens").findWindow(L"LS_SplashProgress"));
    ASSERT_NE(bar, nullptr);
    bar->setFraction(0.5f);
    gui().update(0.0);
    picture.getOptions().visible = true;
    device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER | gfx::CLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
    picture.render(true);
    readBack();
    picture.getOptions().visible = false;

    const FRect p = picture.getScreenRect();
    EXPECT_NEAR((p.x_max - p.x_min) / (p.y_max - p.y_min), 16.0f / 9.0f, 0.02f) << "the picture keeps its shape";
    EXPECT_GT(count(p, 0, [](uint32_t c) { return near(c, 0x1F5A38u, 40); }), area(p, 0) / 4);
    const FRect r = bar->getScreenRect();
    const float mid = (r.y_min + r.y_max) / 2, quarter = (r.x_max - r.x_min) / 4;
    EXPECT_TRUE(near(pixel(uint32_t(r.x_min + quarter), uint32_t(mid)), 0x3FA66Au, 24)) << "filled";
    EXPECT_TRUE(near(pixel(uint32_t(r.x_max - quarter), uint32_t(mid)), 0x0E1620u, 24)) << "empty";
}

// The profile list as the game fills it: a copy of the template per
// profile, docked at the top of the panel one below the other, clipped to
// the panel and drawn with the profile styles.
TEST_F(GuiFrontGlTest, TheProfileListStacksTheStampedButtons) {
    open(L"PROFILMENU");
    GUIWindow& panel = find(L"P_ProfilePanel");
    panel.getOptions().setLayoutManager(L"DEFAULT");
    auto* vorlage = dynamic_cast<GUIButton*>(gui().findVorlage(L"P_ProfilNameVorlage"));
    ASSERT_NE(vorlage, nullptr);
    ASSERT_EQ(vorlage->getLabel()->getName(), L"P_ProfilNameVorlage_LABEL");
    std::vector<GUIButton*> buttons;
    for (int i = 0; i < 12; ++i) {
        auto* button = new GUIButton(*vorlage);
        button->getLabel()->setText(L"Spieler " + std::to_wstring(i + 1));
        button->getOptions().visible = true;
        button->getOptions().layoutParam = L"TOP";
        button->getOptions().usableForLayoutManager = true;
        ASSERT_TRUE(panel.addChild(button, true, true));
        buttons.push_back(button);
    }
    buttons[0]->getLabel()->setFontStyle(L"ACTIVE_PROFIL_NORMAL", 0);
    panel.calcScreenRect();
    settle();
    draw();

    const FRect area = panel.getScreenRect();
    for (size_t i = 1; i < buttons.size(); ++i) {
        const FRect above = buttons[i - 1]->getScreenRect(), here = buttons[i]->getScreenRect();
        EXPECT_GE(here.y_min, above.y_max - 1.0f) << "button " << i;
        EXPECT_GT(here.y_max - here.y_min, 20.0f) << "button " << i;
    }
    EXPECT_GT(buttons.back()->getScreenRect().y_max, area.y_max) << "twelve names overflow the panel";
    // The active profile in gold, the others in white; nothing below the panel.
    EXPECT_GT(count(buttons[0]->getScreenRect(), 2, [](uint32_t p) { return near(p, 0xD9A520u, 40); }), 10u);
    EXPECT_GT(count(buttons[1]->getScreenRect(), 2, bright), 10u);
    const FRect below(area.x_min, area.y_max + 2.0f, area.x_max - 30.0f, area.y_max + 12.0f);
    EXPECT_EQ(count(below, 0, bright), 0u) << "the list is clipped to the panel";
}

// The templates other GUI files build on, each taken the documented way
// (docs/gui-data.md) by a small GUI of its own: their art shows.
const wchar_t* const FRONT_GL_TEMPLATE_USERS =
    LR"(<GUI>
    <WINDOW NAME="TT_Bar" TYPE="PROGRESSBAR" VORLAGE_POST="V_PROGRESS ALL"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="20" Y_OFF="20"/><SIZE X_OFF="200" Y_OFF="30"/></GUIRECT></WINDOW_PARAMS>
        <PROGRESSBAR_PARAMS MAX_WERT="1" AKT_WERT="0.5" TYP="LEFT_RIGHT" CUT_TEXTURE="1"/></WINDOW>
    <WINDOW NAME="TT_Tip" TYPE="FRAME" VORLAGE_POST="V_TOOLTIP_FRAME ALL"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="20" Y_OFF="80"/><SIZE X_OFF="200" Y_OFF="80"/></GUIRECT></WINDOW_PARAMS>
        <FRAME_PARAMS><RAND_SIZE OFF="12"/></FRAME_PARAMS></WINDOW>
    <WINDOW NAME="TT_Box" TYPE="CHECKBOX" VORLAGE_POST="V_CHECKBOX ALL"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="20" Y_OFF="200"/><SIZE X_OFF="200" Y_OFF="40"/></GUIRECT></WINDOW_PARAMS>
        <CHECKBOX_PARAMS><CHECKBOX_BUTTON_PARAMS ENABLED="1"/><LABEL_PARAMS TEXT="Box"/></CHECKBOX_PARAMS></WINDOW>
    <WINDOW NAME="TT_Edit" TYPE="BUTTON" VORLAGE_PRE="V_EDIT ALL"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="20" Y_OFF="280"/><SIZE X_OFF="200" Y_OFF="40"/></GUIRECT></WINDOW_PARAMS>
        <BUTTON_PARAMS><LABEL_PARAMS TEXT="Game 4711"/></BUTTON_PARAMS></WINDOW>
    <WINDOW NAME="TT_Slider" TYPE="SLIDER" VORLAGE_PRE="V_SLIDER ALL !POSITION !SIZE !TEXTIDS"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="20" Y_OFF="360"/><SIZE X_OFF="240" Y_OFF="30"/></GUIRECT></WINDOW_PARAMS>
        <SLIDER_PARAMS VALUE_RANGE="0 10" VALUE="10" VALUE_CHANGE="1" USE_LOADED_SLIDER_POS="1"/></WINDOW>
    <WINDOW NAME="TT_Center" TYPE="FRAME" VORLAGE_POST="V_CENTER_FRAME ALL"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="300" Y_OFF="200"/><SIZE X_OFF="300" Y_OFF="200"/></GUIRECT></WINDOW_PARAMS>
        <FRAME_PARAMS><RAND_SIZE OFF="24"/></FRAME_PARAMS></WINDOW>
    <WINDOW NAME="TT_Medal" VORLAGE_PRE="V_MEDAL ALL"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="300" Y_OFF="20"/><SIZE X_OFF="128" Y_OFF="128"/></GUIRECT>
        <DRAWOPTIONS TEX_NORMAL="GUI_MEDAL_GOLD"/></WINDOW_PARAMS></WINDOW>
</GUI>)";

TEST_F(GuiFrontGlTest, TheTemplatesDrawTheirArtInOtherGuiFiles) {
    open(L"CREDITSMENU");
    // Only the test's windows on black: no menu frame, no backdrop.
    find(L"C_Frame").getOptions().visible = false;
    find(L"R_BACKDROP").getOptions().visible = false;
    XMLNode users;
    ASSERT_TRUE(loadConfigText(users, FRONT_GL_TEMPLATE_USERS));
    gui().load(users);
    settle();
    draw();
    const FRect bar = find(L"TT_Bar").getScreenRect();
    const float mid = (bar.y_min + bar.y_max) / 2, quarter = (bar.x_max - bar.x_min) / 4;
    EXPECT_TRUE(near(pixel(uint32_t(bar.x_min + quarter), uint32_t(mid)), 0x3FA66Au, 24)) << "the progress bar's fill";
    EXPECT_TRUE(near(pixel(uint32_t(bar.x_max - quarter), uint32_t(mid)), 0x0E1620u, 24)) << "its empty part";
    const FRect tip = find(L"TT_Tip").getScreenRect();
    EXPECT_GT(count(tip, 14, [](uint32_t p) { return near(p, 0xFBFAF6u, 12); }), area(tip, 14) * 9 / 10)
        << "the tooltip's paper";
    const FRect edge(tip.x_min, tip.y_min + 14.0f, tip.x_min + 3.0f, tip.y_max - 14.0f);
    EXPECT_GT(count(edge, 0, [](uint32_t p) { return near(p, 0x8A8F99u, 40); }), 20u) << "the tooltip's edge";
    const FRect box = find(L"TT_Box").getScreenRect();
    const FRect mark(box.x_min, box.y_min, box.x_min + 40.0f, box.y_max);
    EXPECT_GT(count(mark, 0, [](uint32_t p) { return near(p, 0xD9A520u, 40); }), 20u) << "the check mark";
    EXPECT_GT(count(find(L"TT_Medal").getScreenRect(), 0, [](uint32_t p) { return near(p, 0xD9A520u, 30); }), 2000u)
        << "the gold medal";
    const FRect edit = find(L"TT_Edit").getScreenRect();
    EXPECT_GT(count(edit, 2, [](uint32_t p) { return near(p, 0x0E1620u, 12); }), area(edit, 2) / 2) << "the field";
    EXPECT_GT(count(edit, 2, bright), 10u) << "its text";
    // The slider at its highest value: arrows at both ends, the knob at the
    // right end of the track.
    const FRect slider = find(L"TT_Slider").getScreenRect();
    const uint32_t sy = uint32_t((slider.y_min + slider.y_max) / 2);
    const auto knobAt = [&](float x) { return near(pixel(uint32_t(x), sy), 0xD9A520u, 30); };
    EXPECT_TRUE(knobAt(slider.x_max - 32.0f - 8.0f)) << "the knob at the right";
    EXPECT_FALSE(knobAt(slider.x_min + 32.0f + 8.0f)) << "no knob at the left";
    EXPECT_TRUE(near(pixel(uint32_t(slider.x_min + 16.0f), sy), 0xFFFFFFu, 60) ||
                near(pixel(uint32_t(slider.x_min + 6.0f), sy), 0x2C5AA0u, 30))
        << "the left arrow";
    // The centre frame: a dark green edge and a gold line, open inside.
    const FRect centre = find(L"TT_Center").getScreenRect();
    const uint32_t cx = uint32_t((centre.x_min + centre.x_max) / 2);
    EXPECT_TRUE(near(pixel(cx, uint32_t(centre.y_min + 1.0f)), 0x0C2416u, 24)) << "the edge";
    EXPECT_EQ(pixel(cx, uint32_t((centre.y_min + centre.y_max) / 2)) & 0xFFFFFFu, 0u) << "open inside";
    EXPECT_GT(count(FRect(centre.x_min, centre.y_min, centre.x_max, centre.y_min + 6.0f), 0,
                    [](uint32_t p) { return near(p, 0xD9A520u, 60); }),
              20u)
        << "the gold line";
}

// On a wide screen every menu keeps the 4:3 centre the borders frame, and
// the splash picture its 16:9 shape; on a tall one the centre keeps the
// width.
TEST_F(GuiFrontGlTest, TheMenusKeepTheCentreShapeOnAnyScreen) {
    struct Screen {
        uint32_t width, height;
        FRect centre;
    };
    for (const Screen& screen : {Screen{1280, 720, FRect(160.0f, 0.0f, 1120.0f, 720.0f)},
                                 Screen{1024, 1024, FRect(0.0f, 128.0f, 1024.0f, 896.0f)}}) {
        SCOPED_TRACE(std::to_string(screen.width) + " x " + std::to_string(screen.height));
        setGuiScreenSizeForTests(screen.width, screen.height);
        for (const wchar_t* top : {L"R_RANDMENU", L"R_BACKDROP", L"LoadingScreens", L"S_StartScreen"})
            find(top).calcScreenRect();
        for (const FrontGlMenu& entry : FRONT_GL_MENUS) find(entry.holder).calcScreenRect();
        // The backdrop fills the centre; the border fills go on beside it.
        std::vector<const wchar_t*> centred = {L"R_RANDCENTER", L"R_BACKDROP", L"S_StartScreen"};
        for (const FrontGlMenu& entry : FRONT_GL_MENUS) centred.push_back(entry.holder);
        for (const wchar_t* name : centred) {
            const FRect r = find(name).getScreenRect();
            EXPECT_NEAR(r.x_min, screen.centre.x_min, 1.0f) << guidata::narrow(name);
            EXPECT_NEAR(r.y_min, screen.centre.y_min, 1.0f) << guidata::narrow(name);
            EXPECT_NEAR(r.x_max, screen.centre.x_max, 1.0f) << guidata::narrow(name);
            EXPECT_NEAR(r.y_max, screen.centre.y_max, 1.0f) << guidata::narrow(name);
        }
        const FRect splash = find(L"L_SplashScreen").getScreenRect();
        EXPECT_NEAR((splash.x_max - splash.x_min) / (splash.y_max - splash.y_min), 16.0f / 9.0f, 0.01f);
        EXPECT_NEAR((splash.x_min + splash.x_max) / 2, screen.width / 2.0f, 1.0f);
    }
    setGuiScreenSizeForTests(0, 0);
}

// The links: keys and clicks switch the front menus; a key that stands for
// a button clicks it, so the game's handler of the button hears it.
TEST_F(GuiFrontGlTest, KeysAndClicksWalkTheFrontMenus) {
    FrontGlClicks clicks;
    for (const wchar_t* name : {L"O_Back", L"NP_OKButton", L"NP_CancelButton", L"P_Back", L"US_OK", L"US_CANCEL"})
        find(name).leftClicked.connect(&clicks, &FrontGlClicks::onClick);

    settle();
    EXPECT_EQ(active(), "STARTMENU");
    press(dik::DIK_RETURN);
    EXPECT_EQ(active(), "HAUPTMENU");
    click(L"HM_Optionen");
    EXPECT_EQ(active(), "OPTIONENMENU");
    press(dik::DIK_ESCAPE);
    EXPECT_EQ(clicks.names, std::vector<std::string>{"O_Back"}) << "the game leaves the options itself";

    open(L"HAUPTMENU");
    click(L"HM_Hilfe");
    EXPECT_EQ(active(), "HILFEMENU");
    click(L"H_Back");
    EXPECT_EQ(active(), "HAUPTMENU");
    click(L"HM_Credits");
    EXPECT_EQ(active(), "CREDITSMENU");
    press(dik::DIK_ESCAPE);
    EXPECT_EQ(active(), "HAUPTMENU");
    click(L"HM_Profile");
    EXPECT_EQ(active(), "PROFILMENU");
    press(dik::DIK_ESCAPE);

    // The game opens the new profile; typing goes to the name field, Enter
    // and Escape are OK and cancel.
    open(L"NEUESPROFIL");
    const auto& name = dynamic_cast<GUILabel&>(find(L"NP_ProfilName_LABEL"));
    press(dik::DIK_B);
    press(dik::DIK_O);
    EXPECT_EQ(name.getText(), L"bo");
    press(dik::DIK_RETURN);
    press(dik::DIK_ESCAPE);
    EXPECT_EQ(name.getText(), L"bo");

    // The messages go back where they came from.
    open(L"NEUES_PROFILE_ERROR_MENU");
    press(dik::DIK_RETURN);
    EXPECT_EQ(active(), "NEUESPROFIL");
    open(L"USE_SETTINGS_MENU");
    press(dik::DIK_RETURN);
    press(dik::DIK_ESCAPE);
    EXPECT_EQ(clicks.names,
              (std::vector<std::string>{"O_Back", "P_Back", "NP_OKButton", "NP_CancelButton", "US_OK", "US_CANCEL"}));
}

}  // namespace
