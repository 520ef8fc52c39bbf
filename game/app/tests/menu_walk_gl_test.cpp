// The menu walk: every menu of the shipped menus file, in German and in
// English, opened through the menu manager from the start screen, settled
// on a clock of fixed steps, drawn at 1024 x 768 and compared, reduced to
// 256 x 192 by a box filter, with its kept golden picture in
// game/app/tests/golden/menus/<language>/<MENU>.png. Each menu also has to
// stay open with every blend ended, draw more than a blank screen and find
// the text of every label it shows, a text that fits the label. The list of
// menus is the menus file's own, so a new menu is walked without a change
// here (and fails until its golden pictures are made).
//
// Regenerate after a deliberate change of the menus, their texts or the art
// (see docs/gui-data.md):
//     tools/golden/update_menu_goldens.sh
// which builds the archive and the test program and runs, from build/,
//     ORVO_UPDATE_GOLDEN=1 game/app/solitaire_app_gl_test --gtest_filter='MenuWalk*'
// Look at the new pictures before committing them. A mismatch writes the
// picture drawn and a difference picture into menu_walk_output/ of the
// working folder (or $ORVO_TEST_OUTPUT_DIR) and names them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_tooltip_param.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/input/tastatur_layout_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/tests/golden_picture_support.h"
#include "game/app/tests/text_fit_support.h"
#include "game/app/tests/gui_data_support.h"
#include "platform/gfx/image.h"
#include "platform/input/keyboard_layout.h"
#include "platform/os/clock.h"
#include "platform/os/text.h"
#include "testing/gl_engine_device.h"

namespace {

using namespace Orvo;
using namespace goldenpicture;
namespace gfx = platform::gfx;

// Each menu opens from the start screen; both get this many steps of the
// game loop, long enough for every blend to end.
constexpr int MENU_WALK_SETTLE_STEPS = 40;
constexpr double MENU_WALK_STEP = 0.05;
constexpr const char* MENU_WALK_BASE_MENU = "STARTMENU";

std::filesystem::path menuWalkGoldenPath(const std::string& language, const std::string& menu) {
    const char* source = std::getenv("ORVO_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "game/app/tests/golden/menus" / language / (menu + ".png");
}

std::filesystem::path menuWalkOutputFolder() {
    const char* folder = std::getenv("ORVO_TEST_OUTPUT_DIR");
    return std::filesystem::absolute(folder ? std::filesystem::path(folder) / "menu_walk_output"
                                            : std::filesystem::path("menu_walk_output"));
}

// The menu's picture against its golden one, in the places the
// environment names (ORVO_SOURCE_DIR, ORVO_UPDATE_GOLDEN,
// ORVO_TEST_OUTPUT_DIR).
::testing::AssertionResult menuWalkMatchesGolden(const std::string& language, const std::string& menu,
                                                 const MenuWalkPicture& picture, bool keepFailures = true) {
    MenuWalkGoldenCheck check;
    check.golden = menuWalkGoldenPath(language, menu);
    if (keepFailures) check.failureFolder = menuWalkOutputFolder() / language;
    check.update = menuWalkUpdating();
    return menuWalkCheck(check, menu, picture);
}

// The check on its own, with pictures of the reduced size in a temporary
// folder.
class MenuWalkGoldenTest : public ::testing::Test {
protected:
    void SetUp() override {
        orvo::testing::resetAllForTests();
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("menu_walk_golden_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        orvo::testing::resetAllForTests();
    }
    static MenuWalkPicture plain(uint32_t argb) {
        return {MENU_WALK_WIDTH / MENU_WALK_REDUCTION, MENU_WALK_HEIGHT / MENU_WALK_REDUCTION,
                std::vector<uint32_t>(
                    size_t(MENU_WALK_WIDTH / MENU_WALK_REDUCTION) * (MENU_WALK_HEIGHT / MENU_WALK_REDUCTION), argb)};
    }
    MenuWalkGoldenCheck check() const { return {folder / "golden" / "MENU.png", folder / "out", false}; }
    std::filesystem::path folder;
};

TEST_F(MenuWalkGoldenTest, ReductionAveragesEachBlockPerChannel) {
    // Two 4 x 4 blocks: half black and half white, and one colour.
    std::vector<uint32_t> pixels(8 * 4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8; ++x) pixels[y * 8 + x] = x >= 4 ? 0x00102030u : (y < 2 ? 0xFFFFFFFFu : 0xFF000000u);
    const MenuWalkPicture reduced = menuWalkReduce(pixels, 8, 4, 4);
    ASSERT_EQ(reduced.width, 2u);
    ASSERT_EQ(reduced.height, 1u);
    EXPECT_EQ(reduced.argb, (std::vector<uint32_t>{0xFF808080u, 0xFF102030u}));
}

TEST_F(MenuWalkGoldenTest, AMissingGoldenPictureFailsNamingTheCommandAndIsNotWritten) {
    const ::testing::AssertionResult result = menuWalkCheck(check(), "MENU", plain(0xFF203040u));
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("update_menu_goldens.sh"), std::string::npos) << result.message();
    EXPECT_FALSE(std::filesystem::exists(check().golden));

    MenuWalkGoldenCheck update = check();
    update.update = true;
    ASSERT_TRUE(menuWalkCheck(update, "MENU", plain(0xFF203040u)));
    EXPECT_TRUE(menuWalkCheck(check(), "MENU", plain(0xFF203040u))) << "the written picture reads back";
    EXPECT_FALSE(menuWalkCheck(check(), "MENU", MenuWalkPicture{128, 96, std::vector<uint32_t>(128 * 96)}))
        << "another size";
}

// Every pixel may be off by the channel tolerance; beyond it, no more than
// the allowed share (24 of 256 x 192) may differ.
TEST_F(MenuWalkGoldenTest, ToleranceAndShareDecideAndAMismatchLeavesItsPictures) {
    MenuWalkGoldenCheck update = check();
    update.update = true;
    ASSERT_TRUE(menuWalkCheck(update, "MENU", plain(0xFF808080u)));

    const struct {
        uint32_t changedPixels;
        uint32_t changedTo;
        bool matches;
    } cases[] = {
        {49152, 0xFF808080u + 0x202020u, true},  // everything within the tolerance
        {24, 0xFF000000u, true},
        {25, 0xFF000000u, false},
        {25, 0xFF808080u + 0x210000u, false},  // one channel just beyond
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.changedPixels << " pixels " << std::hex << c.changedTo);
        std::filesystem::remove_all(check().failureFolder);
        MenuWalkPicture picture = plain(0xFF808080u);
        for (uint32_t i = 0; i < c.changedPixels; ++i) picture.argb[i * 7 % picture.argb.size()] = c.changedTo;
        const ::testing::AssertionResult result = menuWalkCheck(check(), "MENU", picture);
        EXPECT_EQ(bool(result), c.matches) << result.message();
        const std::filesystem::path actual = check().failureFolder / "MENU.actual.png";
        const std::filesystem::path diff = check().failureFolder / "MENU.diff.png";
        EXPECT_EQ(std::filesystem::exists(actual), !c.matches);
        if (c.matches) continue;
        const std::string message = result.message();
        EXPECT_NE(message.find(actual.string()), std::string::npos) << message;
        EXPECT_NE(message.find(diff.string()), std::string::npos) << message;
        const std::optional<MenuWalkPicture> drawn = menuWalkReadPng(actual);
        const std::optional<MenuWalkPicture> marked = menuWalkReadPng(diff);
        ASSERT_TRUE(drawn && marked);
        EXPECT_EQ(drawn->argb, picture.argb);
        EXPECT_EQ(std::count(marked->argb.begin(), marked->argb.end(), 0xFFFF0000u), c.changedPixels);
    }
}

// The shipped GUI in the game's loading order on a 1024 x 768 device, in
// one language; the clock of the GUI is the test's.
class MenuWalkGlTest : public resourcetest::EngineDeviceTest {
protected:
    // The base fixture's device, at the walk's size.
    void SetUp() override {
        resourcetest::resetTextureState();
        platform::window::setHeadlessMode(false);
        platform::window::setMessageBoxHandler(
            [](const platform::window::MessageBoxRequest&) { return platform::window::IDOK; });
        window = std::make_unique<AppWindow>();
        params = std::make_unique<D3DInitParams>(window.get());
        params->displayMode = {MENU_WALK_WIDTH, MENU_WALK_HEIGHT, 0, D3DFMT_X8R8G8B8};
        params->presentParams.windowed = true;
        ASSERT_TRUE(D3DInterface::getInstance().createDevice(params.get()));
        device = D3DInterface::getInstance().getDevice();
        ASSERT_NE(device, nullptr);
        platform::os::setTickSource([this] { return now; });
    }
    void TearDown() override {
        GUIMenuManagerN::resetForTests();
        GUISystem::resetForTests();
        D3DXFontInterface::resetForTests();
        TastaturLayoutManager::resetInstance();
        platform::input::resetSessionKeyboardLayout();
        platform::os::setTickSource({});
        EngineDeviceTest::TearDown();
    }

    // Loads the shipped GUI with the language current from the start, as
    // the game does with the player's language.
    void load(const std::string& language) {
        Sprite* batcher = nullptr;
        useShippedSpriteEffect(batcher);
        if (HasFatalFailure()) return;
        platform::input::setSessionKeyboardLayout(platform::input::KeyboardLayout::builtInUs());
        ASSERT_NE(TastaturLayoutManager::getInstance().loadLayoutFile(), nullptr);
        XMLNode loadScreen;
        ASSERT_TRUE(loadConfig(loadScreen, guidata::LOADSCREEN_FILE, CONFIG_SOURCE_FILE));
        gui().load(loadScreen);
        ASSERT_TRUE(guidata::loadShippedTextsAndFonts());
        ASSERT_TRUE(texts().setLanguage(platform::os::utf8ToWide(language))) << language;
        ASSERT_TRUE(menus().loadFile(guidata::MENUS_FILE));
    }

    static GUISystem& gui() { return *GUISystem::getInstance(); }
    static GUIMenuManagerN& menus() { return *GUIMenuManagerN::getInstance(); }
    static LanguageManager& texts() { return *OrvoEngine::getInstance()->getLanguageManager(); }

    void step() {
        now += static_cast<uint32_t>(MENU_WALK_STEP * 1000.0);
        gui().update(MENU_WALK_STEP);
        menus().update(MENU_WALK_STEP);
    }
    // The menu as the player meets it coming from the start screen: the
    // same steps for every menu, so no menu's picture depends on the menus
    // walked before it.
    bool open(const std::string& menu) {
        for (const std::string& name : {std::string(MENU_WALK_BASE_MENU), menu}) {
            if (!menus().activateMenuByName(platform::os::utf8ToWide(name), -1.0)) {
                ADD_FAILURE() << "cannot open " << name;
                return false;
            }
            for (int i = 0; i < MENU_WALK_SETTLE_STEPS; ++i) step();
        }
        GUIMenuN* active = menus().getActiveMenu();
        const std::string name = active ? guidata::narrow(active->getName()) : std::string("no menu");
        EXPECT_EQ(name, menu) << "the menu does not stay open";
        EXPECT_EQ(stillBlending(), std::vector<std::string>{}) << "the picture would catch a blend on its way";
        return name == menu;
    }
    MenuWalkPicture draw() {
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER | gfx::CLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
        gui().draw();
        std::vector<uint32_t> pixels;
        EXPECT_EQ(device->readPixels(*device->getBackBuffer(), pixels), 0);
        if (pixels.size() != size_t(MENU_WALK_WIDTH) * MENU_WALK_HEIGHT) {
            ADD_FAILURE() << "read back " << pixels.size() << " pixels";
            return {};
        }
        return menuWalkReduce(pixels, MENU_WALK_WIDTH, MENU_WALK_HEIGHT, MENU_WALK_REDUCTION);
    }

    // The window shows: it and every window above it are visible, with
    // some alpha.
    static bool shown(const GUIWindow& window) {
        for (const GUIWindow* w = &window; w != nullptr; w = w->getParent())
            if (!w->getOptions().visible) return false;
        return window.getAbsoluteAlpha() > 0.01;
    }
    // The text ids of the shown labels and tooltips that the current
    // language lacks, and of shown labels whose text is empty in it: such a
    // label draws nothing.
    static std::vector<std::string> missingTexts() {
        std::vector<std::string> missing;
        GUIWindowList all;
        gui().getAllWindows(all);
        for (GUIWindow* window : all) {
            if (!shown(*window)) continue;
            const std::string where = guidata::narrow(window->getName());
            const auto* label = dynamic_cast<const GUILabel*>(window);
            if (label && label->isTextIdMode() && !label->getTextId().empty() &&
                (texts().getText(label->getTextId()) == nullptr || label->getText().empty()))
                missing.push_back(where + ": " + guidata::narrow(label->getTextId()));
            for (GUITooltipParam* tip : window->getTooltipParams())
                if (tip->usesTextId() && !tip->getTextId().empty() && texts().getText(tip->getTextId()) == nullptr)
                    missing.push_back(where + " (tooltip): " + guidata::narrow(tip->getTextId()));
        }
        return missing;
    }

    static std::vector<std::string> stillBlending() {
        std::vector<std::string> out;
        GUIWindowList all;
        gui().getAllWindows(all);
        for (GUIWindow* window : all)
            if (window->isBlending()) out.push_back(guidata::narrow(window->getName()));
        return out;
    }
    // The shown labels whose text does not fit their rectangle (the label
    // clips it), but for format texts, which the game fills with values.
    static std::vector<std::string> textsCutOff() {
        return textfit::textsCutOff([](const GUIWindow& w) { return shown(w); },
                                    [](const std::wstring& text) { return text.find(L'%') != std::wstring::npos; });
    }

    // Every menu of the menus file, in its order; each one the manager made.
    std::vector<std::string> menuNames() {
        XMLNode file;
        EXPECT_TRUE(loadConfig(file, guidata::MENUS_FILE, CONFIG_SOURCE_FILE));
        std::vector<std::string> names;
        for (const XMLNode* node : guidata::menuNodesOf(file)) {
            const std::wstring name = guidata::attributeOf(*node, L"NAME");
            EXPECT_NE(menus().findMenu(name), nullptr) << "the manager did not make " << guidata::narrow(name);
            names.push_back(guidata::narrow(name));
        }
        EXPECT_FALSE(names.empty());
        return names;
    }

    void walk(const std::string& language) {
        load(language);
        if (HasFatalFailure()) return;
        for (const std::string& menu : menuNames()) {
            SCOPED_TRACE(menu + " " + language);
            if (!open(menu)) continue;
            EXPECT_EQ(missingTexts(), std::vector<std::string>{}) << "labels without their text";
            EXPECT_EQ(textsCutOff(), std::vector<std::string>{}) << "texts larger than their labels";
            const MenuWalkPicture picture = draw();
            // Not blank: a golden picture made of a blank screen would pass.
            const auto drawn = size_t(
                std::count_if(picture.argb.begin(), picture.argb.end(), [](uint32_t p) { return p != 0xFF000000u; }));
            EXPECT_GT(drawn, picture.argb.size() / 20) << "the menu draws (next to) nothing";
            EXPECT_TRUE(menuWalkMatchesGolden(language, menu, picture));
        }
    }

    uint32_t now = 500000;
};

TEST_F(MenuWalkGlTest, EveryMenuInGermanMatchesItsGoldenPicture) { walk("DE"); }

TEST_F(MenuWalkGlTest, EveryMenuInEnglishMatchesItsGoldenPicture) { walk("EN"); }

// The tolerance lets the menu as drawn pass but not the same menu with one
// button missing or moved by a few pixels of the screen (a moved button
// differs in some 90 reduced pixels, 24 are allowed; the walk itself
// repeats to the pixel on one machine).
TEST_F(MenuWalkGlTest, AMissingOrMovedWindowIsCaught) {
    if (menuWalkUpdating()) GTEST_SKIP() << "the golden pictures are being made";
    load("EN");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(open("HAUPTMENU"));
    ASSERT_TRUE(menuWalkMatchesGolden("EN", "HAUPTMENU", draw(), false));

    GUIWindow* button = gui().findWindow(L"HM_Optionen");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(shown(*button));
    button->getOptions().visible = false;
    EXPECT_FALSE(menuWalkMatchesGolden("EN", "HAUPTMENU", draw(), false)) << "a missing button";
    button->getOptions().visible = true;
    ASSERT_TRUE(menuWalkMatchesGolden("EN", "HAUPTMENU", draw(), false));

    // Moved by 4 pixels of the screen, one pixel of the reduced picture.
    const struct { float dx, dy; } moves[] = {{4.0f, 0.0f}, {-4.0f, 0.0f}, {0.0f, 4.0f}};
    for (const auto& move : moves) {
        SCOPED_TRACE(testing::Message() << "moved by " << move.dx << ", " << move.dy);
        const FRect before = button->getScreenRect();
        const FRect parent = button->getParent()->getScreenRect();
        ASSERT_TRUE(button->moveTo(before.x_min - parent.x_min + move.dx, before.y_min - parent.y_min + move.dy));
        ASSERT_NEAR(button->getScreenRect().x_min, before.x_min + move.dx, 0.5f);
        ASSERT_NEAR(button->getScreenRect().y_min, before.y_min + move.dy, 0.5f);
        EXPECT_FALSE(menuWalkMatchesGolden("EN", "HAUPTMENU", draw(), false));
        ASSERT_TRUE(button->moveTo(before.x_min - parent.x_min, before.y_min - parent.y_min));
    }
}

// A shown label whose text the language lacks or does not fit is reported;
// a hidden one is not (its menu is not on the screen).
TEST_F(MenuWalkGlTest, AShownTextThatIsMissingOrCutOffIsReported) {
    load("DE");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(open("HAUPTMENU"));
    ASSERT_EQ(missingTexts(), std::vector<std::string>{});

    GUIWindowList labels;
    gui().getAllWindows(labels);
    GUILabel* caption = nullptr;
    GUILabel* hidden = nullptr;
    for (GUIWindow* window : labels) {
        auto* label = dynamic_cast<GUILabel*>(window);
        if (label == nullptr || !label->isTextIdMode()) continue;
        if (caption == nullptr && shown(*label)) caption = label;
        if (hidden == nullptr && !shown(*label)) hidden = label;
    }
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(hidden, nullptr);
    const std::string name = guidata::narrow(caption->getName());
    caption->setTextId(L"MENU_WALK_NO_SUCH_TEXT");
    hidden->setTextId(L"MENU_WALK_NO_SUCH_TEXT_EITHER");
    EXPECT_EQ(missingTexts(), std::vector<std::string>{name + ": MENU_WALK_NO_SUCH_TEXT"});

    caption->setTextId(L"");
    EXPECT_EQ(missingTexts(), std::vector<std::string>{}) << "no id: the game fills the label";

    // A text longer than its label is cut off; a format text is the game's
    // to fill.
    caption->setText(std::wstring(200, L'W'));
    EXPECT_EQ(textsCutOff().size(), 1u);
    caption->setText(L"%s " + std::wstring(200, L'W'));
    EXPECT_EQ(textsCutOff(), std::vector<std::string>{});
}

}  // namespace
