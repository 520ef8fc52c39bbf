// The free-game menu on the engine's device: the catalogue's preview
// pictures loaded from disk, a game and a variant picked by clicks, and the
// picture the preview window shows read back from the 640 x 480 back buffer.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/xml_node.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/runtime/input/mouse_state.h"
#include "game/progress/tests/selection_panel_support.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "platform/gfx/image.h"
#include "platform/os/text.h"
#include "testing/gl_engine_device.h"
#include "testing/reset.h"

namespace {

namespace gfx = platform::gfx;
using Orvo::GUIWindow;
using Solitaire::SolitaireManager;

// Also the row length used to find a pixel in the back buffer that was read.
constexpr uint32_t PANEL_GL_WIDTH = 640;
// Colours are 0xAARRGGBB with full alpha. Black is the clear colour, so a spot where nothing was
// drawn matches none of the three pictures.
constexpr uint32_t PANEL_GL_BLACK = 0xFF000000u;
constexpr uint32_t PANEL_GL_RED = 0xFFFF0000u;
constexpr uint32_t PANEL_GL_GREEN = 0xFF00FF00u;
constexpr uint32_t PANEL_GL_BLUE = 0xFF0000FFu;

// "Klein" has two variants with pictures of their own; "Solo" one variant
// whose named picture the texture manager does not know, so the game's
// picture stands in.
const wchar_t PANEL_GL_CATALOGUE[] =
    LR"(<LEVEL>
    <KATEGORIE NAME="Frei">
        <GAME NAME="Klein">
            <VARIANTE NAME="Standard" FILE="klein.var" PREVIEW_FILE="red.png"/>
            <VARIANTE NAME="Schnell" FILE="klein.var" PREVIEW_FILE="green.png"/></GAME>
        <GAME NAME="Solo" PREVIEW_FILE="blue.png">
            <VARIANTE NAME="Einzig" FILE="klein.var" PREVIEW="NoSuchPicture"/></GAME></KATEGORIE>
</LEVEL>)";

// The rectangles are chosen for the two points that are probed. The normal preview covers x 440 to
// 620 and y 60 to 240; the full one covers x 220 to 620 and y 60 to 460, over the place of the
// variant panel. The point (530, 150) lies in both, (300, 400) only in the full one. The preview
// goals have speed 0, so the short updates of a click are enough to reach them.
const wchar_t PANEL_GL_GUI[] =
    LR"(<GUI>
<VORLAGEN>
    <WINDOW NAME="FG_KategorieVorlage" TYPE="BUTTON"><WINDOW_PARAMS>
        <GUIRECT><POS_TL/><SIZE X_OFF="100" Y_OFF="30"/></GUIRECT><OPTIONS VISIBLE="0"/></WINDOW_PARAMS></WINDOW>
    <WINDOW NAME="FG_GameVorlage" TYPE="BUTTON"><WINDOW_PARAMS>
        <GUIRECT><POS_TL/><SIZE X_OFF="150" Y_OFF="30"/></GUIRECT><OPTIONS VISIBLE="0"/></WINDOW_PARAMS></WINDOW>
    <WINDOW NAME="FG_VarianteVorlage" TYPE="BUTTON"><WINDOW_PARAMS>
        <GUIRECT><POS_TL/><SIZE X_OFF="150" Y_OFF="30"/></GUIRECT><OPTIONS VISIBLE="0"/></WINDOW_PARAMS></WINDOW>
</VORLAGEN>
<WINDOW NAME="FG_FreiesSpielFrame"><WINDOW_PARAMS><GUIRECT><POS_TL/><SIZE X_OFF="640" Y_OFF="480"/></GUIRECT>
    </WINDOW_PARAMS>
    <WINDOW NAME="FG_KategoriePanel" TYPE="SCROLL_PANEL"><WINDOW_PARAMS>
        <GUIRECT><POS_TL/><SIZE X_OFF="640" Y_OFF="50"/></GUIRECT></WINDOW_PARAMS>
        <SCROLL_PANEL_PARAMS SIZE_ABSOLUT="20" USE_LAYOUTMANAGER="1" LAYOUTMANAGER="DEFAULT_USEOFFEST"
            LAYOUTMANAGER_PARAMS="LEFT"/></WINDOW>
    <WINDOW NAME="FG_GamePanel" TYPE="SCROLL_PANEL"><WINDOW_PARAMS>
        <GUIRECT><POS_TL Y_OFF="60"/><SIZE X_OFF="200" Y_OFF="200"/></GUIRECT></WINDOW_PARAMS>
        <SCROLL_PANEL_PARAMS SIZE_ABSOLUT="20" USE_LAYOUTMANAGER="1" LAYOUTMANAGER="DEFAULT_USEOFFEST"
            LAYOUTMANAGER_PARAMS="TOP"/></WINDOW>
    <WINDOW NAME="FG_VariantenPanel" TYPE="SCROLL_PANEL"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="220" Y_OFF="60"/><SIZE X_OFF="200" Y_OFF="200"/></GUIRECT>
        <ANIMATION_GOAL NAME="NORMAL" SPEED="0" INTERPOLATE_GUIRECTS="0"><OPTIONS VISIBLE="1"/></ANIMATION_GOAL>
        <ANIMATION_GOAL NAME="AUS" SPEED="0" INTERPOLATE_GUIRECTS="0"><OPTIONS VISIBLE="0"/></ANIMATION_GOAL>
        </WINDOW_PARAMS>
        <SCROLL_PANEL_PARAMS SIZE_ABSOLUT="20" USE_LAYOUTMANAGER="1" LAYOUTMANAGER="DEFAULT_USEOFFEST"
            LAYOUTMANAGER_PARAMS="TOP"/></WINDOW>
    <WINDOW NAME="FG_Preview"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="440" Y_OFF="60"/><SIZE X_OFF="180" Y_OFF="180"/></GUIRECT>
        <ANIMATION_GOAL NAME="NORMAL" SPEED="0">
            <GUIRECT><POS_TL X_OFF="440" Y_OFF="60"/><SIZE X_OFF="180" Y_OFF="180"/></GUIRECT></ANIMATION_GOAL>
        <ANIMATION_GOAL NAME="FULL" SPEED="0">
            <GUIRECT><POS_TL X_OFF="220" Y_OFF="60"/><SIZE X_OFF="400" Y_OFF="400"/></GUIRECT></ANIMATION_GOAL>
        </WINDOW_PARAMS></WINDOW>
</WINDOW>
</GUI>)";

// Setting up goes from the device to the picture files, then the GUI and last the catalogue,
// because each step uses what came before. Tearing down releases the catalogue and the GUI, which
// hold textures, while the device still exists.
class SelectionPanelGlTest : public resourcetest::EngineDeviceTest {
protected:
    void SetUp() override {
        orvo::testing::resetAllForTests();
        EngineDeviceTest::SetUp();
        // A fatal failure in the base class leaves only the base's SetUp, so it has to be checked
        // here before the device is used.
        if (HasFatalFailure()) return;
        // Process id and counter together keep the folder unique, both for test programs running
        // side by side and for several tests in one process.
        static std::atomic<int> counter{0};
        folder = std::filesystem::temp_directory_path() /
                 ("orvo-panels-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(folder);
        Orvo::resetFileSystem();
        // The folder joins the search list before the default order is built, so that the bare
        // names in the catalogue, such as red.png, are found there.
        Orvo::searchFolders().push_back(platform::os::utf8ToWide(folder.string()));
        Orvo::getFileSystem().buildDefaultOrder(0);
        writePng("red.png", PANEL_GL_RED);
        writePng("green.png", PANEL_GL_GREEN);
        writePng("blue.png", PANEL_GL_BLUE);

        Orvo::XMLNode gui;
        ASSERT_TRUE(Orvo::loadConfigText(gui, PANEL_GL_GUI));
        // The windows must exist before the catalogue is loaded, because loading fills the panels
        // and selects the first variant.
        Orvo::GUISystem::getInstance()->load(gui);
        Orvo::XMLNode catalogue;
        ASSERT_TRUE(Orvo::loadConfigText(catalogue, PANEL_GL_CATALOGUE));
        SolitaireManager::getInstance().loadCatalogue(catalogue);
    }
    void TearDown() override {
        SolitaireManager::resetForTests();
        Orvo::GUISystem::resetForTests();
        EngineDeviceTest::TearDown();
        Orvo::resetFileSystem();
        std::error_code ignored;
        // The overload with an error code does not throw, so a folder that cannot be deleted does
        // not disturb the rest of the teardown.
        std::filesystem::remove_all(folder, ignored);
        orvo::testing::resetAllForTests();
    }

    void writePng(const std::string& name, uint32_t argb) {
        std::vector<uint8_t> bytes;
        // All 64 pixels of the 8 x 8 picture have one colour, so stretching it over the preview
        // window leaves the probed colour unchanged.
        ASSERT_TRUE(gfx::encodePng(8, 8, std::vector<uint32_t>(64, argb), bytes));
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the catalogue asks for it.
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    static Orvo::GUISystem& gui() { return *Orvo::GUISystem::getInstance(); }

    static Orvo::GUIButton& buttonFor(const std::vector<Orvo::Ref<Orvo::GUIButton>>& buttons,
                                      const std::wstring& entry) {
        return selectionpaneltest::panelButtonFor(buttons, entry);
    }

    static void click(GUIWindow& target) {
        // A step without time brings the layout up to date; otherwise the rectangle read next
        // could be that of an earlier selection.
        gui().update(0.0);
        const Orvo::FRect r = target.getScreenRect();
        Orvo::MouseState up;
        up.pixelX = (r.x_min + r.x_max) / 2.0f;
        up.pixelY = (r.y_min + r.y_max) / 2.0f;
        up.normX = up.pixelX / 640.0f;
        up.normY = up.pixelY / 480.0f;
        up.setSwapSetting(0);
        // Copied after position and swap setting are filled in, so pressed and released states
        // differ in nothing but the button byte.
        Orvo::MouseState down = up;
        down.raw.buttons[0] = 0x80;
        // The move comes before the press so that the GUI already knows which window is under the
        // pointer.
        gui().mouseMove(up, 0);
        gui().mouseDown(down, 0);
        gui().update(0.1);
        gui().mouseUp(up, 0);
        gui().update(0.0);
    }

    // The colour in the middle of the normal preview window.
    uint32_t previewColour() { return colourAt(530, 150); }
    uint32_t colourAt(uint32_t x, uint32_t y) {
        // Depth and stencil are cleared along with the colour, so nothing from an earlier draw can
        // affect this one.
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER | gfx::CLEAR_STENCIL, PANEL_GL_BLACK, 1.0f, 0);
        gui().draw();
        std::vector<uint32_t> back;
        EXPECT_EQ(device->readPixels(*device->getBackBuffer(), back), 0);
        // A short read gives 0, which equals none of the expected colours because they all have
        // full alpha. The comparison then fails without an access past the end.
        if (back.size() < size_t(PANEL_GL_WIDTH) * 480) return 0;
        // Rows lie one after another: (530, 150) is element 150 x 640 + 530 = 96530. Alpha is
        // forced to full because only the visible colour is compared.
        return back[size_t(y) * PANEL_GL_WIDTH + x] | 0xFF000000u;
    }

    std::filesystem::path folder;
};

TEST_F(SelectionPanelGlTest, ThePreviewShowsThePictureOfWhatWasClicked) {
    SolitaireManager& m = SolitaireManager::getInstance();
    ASSERT_EQ(m.getVariantButtons().size(), 2u);
    EXPECT_EQ(previewColour(), PANEL_GL_RED) << "the first variant, selected on loading";
    // Only the picture shown is loaded; the one shown before goes.
    EXPECT_EQ(Solitaire::heldCataloguePreviewCount(), 1u);

    click(buttonFor(m.getVariantButtons(), L"Schnell"));
    EXPECT_EQ(m.getCurrentVariant()->getName(), L"Schnell");
    EXPECT_EQ(previewColour(), PANEL_GL_GREEN);
    EXPECT_EQ(Solitaire::heldCataloguePreviewCount(), 1u);

    // A game of one variant without a picture of its own: the game's.
    click(buttonFor(m.getGameButtons(), L"Solo"));
    EXPECT_EQ(m.getCurrentVariant()->getName(), L"Einzig");
    EXPECT_EQ(previewColour(), PANEL_GL_BLUE);
    // This point lies below the normal preview and the variant panel, so blue here proves that the
    // window has grown, beyond having changed its picture.
    EXPECT_EQ(colourAt(300, 400), PANEL_GL_BLUE) << "the full picture takes the variant panel's place";
    EXPECT_EQ(Solitaire::heldCataloguePreviewCount(), 1u);
}

}  // namespace
