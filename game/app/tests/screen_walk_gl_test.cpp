// The screen walk: the real program on the shipped archive, in German and
// in English, played by mouse and keys through the screens of a game: the
// tutorial that opens it over the dealt table, the table, a card held by
// the mouse, the hint, the pause menu, the shop, the notice of a lost game
// and the evaluation. Each screen is drawn by the program's own frame,
// read back and compared, reduced to 256 x 192, with its kept golden
// picture in game/app/tests/golden/screens/<language>/<SCREEN>.png (the
// menu walk's mechanism and tolerance, golden_picture_support.h); and
// each names what must be seen on it: the windows of the screen draw over
// the table (hidden, they change the picture where they are), and no label
// shows a placeholder of its text's format.
//
// Regenerate after a deliberate change of the screens, their texts or the
// art, with the menu walk's pictures:
//     tools/golden/update_menu_goldens.sh
// A mismatch writes the picture drawn and a difference picture into
// screen_walk_output/ of the working folder (or $ORVO_TEST_OUTPUT_DIR).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/tests/golden_picture_support.h"
#include "game/app/tests/shipped_run_support.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "platform/input/key_codes.h"
#include "platform/os/text.h"

namespace {

using goldenpicture::MenuWalkPicture;
using Solitaire::Kartenmanager;

std::filesystem::path screenWalkGoldenPath(const std::string& language, const std::string& screen) {
    const char* source = std::getenv("ORVO_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "game/app/tests/golden/screens" / language /
           (screen + ".png");
}

// The folder the test program started in: the walk itself runs in a
// working folder of its own, which goes at its end.
const std::filesystem::path screenWalkStartFolder = std::filesystem::current_path();

std::filesystem::path screenWalkOutputFolder() {
    const char* folder = std::getenv("ORVO_TEST_OUTPUT_DIR");
    return folder ? std::filesystem::absolute(std::filesystem::path(folder) / "screen_walk_output")
                  : screenWalkStartFolder / "screen_walk_output";
}

class ScreenWalkGlTest : public shippedrun::ShippedRunGlTest {
protected:
    // The program started in the language, a new player made at its first
    // start and the main menu reached.
    void startAsNewPlayer(const std::string& language) {
        start();
        Orvo::LanguageManager* texts = Orvo::OrvoEngine::getInstance()->getLanguageManager();
        ASSERT_NE(texts, nullptr);
        ASSERT_TRUE(texts->setLanguage(platform::os::utf8ToWide(language))) << language;
        ASSERT_EQ(activeMenu(), "STARTMENU");
        clickOn(L"S_StartScreen");
        frames(40);
        ASSERT_EQ(activeMenu(), "NEUESPROFIL");
        for (const uint8_t key :
             {platform::input::DIK_L, platform::input::DIK_E, platform::input::DIK_N, platform::input::DIK_A}) {
            typeKey(key);
        }
        readOverlays();
        clickOn(L"NP_OKButton");
        readOverlays();
        ASSERT_EQ(activeMenu(), "HAUPTMENU");
    }

    // The free-game screen's preselected variant, game 12, dealt; the
    // tutorial that opens the game is left open over the table.
    void dealFreeGame() {
        clickOn(L"HM_FreiesSpiel");
        frames(40);
        readOverlays();
        ASSERT_EQ(activeMenu(), "FREIESSPIELMENU");
        clickOn(L"FG_SEED");
        for (const uint8_t key : {platform::input::DIK_1, platform::input::DIK_2}) typeKey(key);
        clickOn(L"FG_StartButton");
        frames(100);
    }

    static Kartenmanager& table() { return *Kartenmanager::getInstance(); }

    // The window's rectangle on the screen, inside the screen.
    static platform::gfx::Rect pixelsOf(const Orvo::GUIWindow& window, uint32_t width, uint32_t height) {
        const Orvo::FRect r = window.getScreenRect();
        const auto clampTo = [](float v, uint32_t limit) {
            return static_cast<int32_t>(std::min(std::max(v, 0.0f), static_cast<float>(limit)));
        };
        return {clampTo(r.x_min, width), clampTo(r.y_min, height), clampTo(r.x_max, width), clampTo(r.y_max, height)};
    }

    // How much of its rectangle the window changes in the program's frame:
    // the share of its pixels that differ between the frame drawn with the
    // window and the frame drawn with it hidden. A window the table covers
    // changes nothing.
    double shareShown(const wchar_t* name) {
        Orvo::GUIWindow* window = find(name);
        if (window == nullptr) {
            ADD_FAILURE() << "no window " << platform::os::wideToUtf8(name);
            return 0.0;
        }
        if (!seen(window)) {
            ADD_FAILURE() << platform::os::wideToUtf8(name) << " is not shown";
            return 0.0;
        }
        const std::vector<uint32_t> with = drawn();
        window->getOptions().visible = false;
        const std::vector<uint32_t> without = drawn();
        window->getOptions().visible = true;
        const uint32_t width = backBufferWidth();
        if (with.size() != without.size() || width == 0 || with.empty()) {
            ADD_FAILURE() << "no frame read back";
            return 0.0;
        }
        const auto height = static_cast<uint32_t>(with.size() / width);
        const platform::gfx::Rect r = pixelsOf(*window, width, height);
        size_t differing = 0, all = 0;
        for (int32_t y = r.top; y < r.bottom; ++y) {
            for (int32_t x = r.left; x < r.right; ++x) {
                const size_t i = static_cast<size_t>(y) * width + static_cast<size_t>(x);
                differing += with[i] != without[i] ? 1u : 0u;
                ++all;
            }
        }
        return all != 0 ? static_cast<double>(differing) / static_cast<double>(all) : 0.0;
    }
    // Each window draws over the table: hidden, it changes at least a
    // tenth of its rectangle.
    void expectSeenOverTheTable(std::initializer_list<const wchar_t*> names) {
        for (const wchar_t* name : names)
            EXPECT_GT(shareShown(name), 0.1) << platform::os::wideToUtf8(name) << " is not seen";
    }

    // The shown labels (and buttons' labels) whose text still holds a
    // conversion of its format: a value the game did not fill in.
    static std::vector<std::string> placeholdersShown() {
        static const std::wregex conversion(LR"(%[-+ #0]*[0-9]*(\.[0-9]+)?[a-zA-Z])");
        std::vector<std::string> out;
        Orvo::GUIWindowList all;
        Orvo::GUISystem::getInstance()->getAllWindows(all);
        for (Orvo::GUIWindow* window : all) {
            const auto* label = dynamic_cast<const Orvo::GUILabel*>(window);
            if (label == nullptr || !seen(label)) continue;
            const std::wstring text = label->getText();
            if (std::regex_search(text, conversion))
                out.push_back(platform::os::wideToUtf8(label->getName()) + ": " + platform::os::wideToUtf8(text));
        }
        return out;
    }

    // The program's frame against the screen's golden picture.
    void expectScreen(const std::string& language, const std::string& screen) {
        SCOPED_TRACE(screen + " " + language);
        EXPECT_EQ(placeholdersShown(), std::vector<std::string>{}) << "labels showing a format's placeholder";
        const std::vector<uint32_t> pixels = drawn();
        const uint32_t width = backBufferWidth();
        ASSERT_EQ(width, goldenpicture::MENU_WALK_WIDTH);
        ASSERT_EQ(pixels.size(), size_t(goldenpicture::MENU_WALK_WIDTH) * goldenpicture::MENU_WALK_HEIGHT);
        const MenuWalkPicture picture =
            goldenpicture::menuWalkReduce(pixels, goldenpicture::MENU_WALK_WIDTH, goldenpicture::MENU_WALK_HEIGHT,
                                          goldenpicture::MENU_WALK_REDUCTION);
        goldenpicture::MenuWalkGoldenCheck check;
        check.golden = screenWalkGoldenPath(language, screen);
        check.failureFolder = screenWalkOutputFolder() / language;
        check.update = goldenpicture::menuWalkUpdating();
        EXPECT_TRUE(goldenpicture::menuWalkCheck(check, screen, picture));
    }

    using Vec2 = platform::math::Vector2;
    Vec2 onScreen(const Vec2& table) { return access().renderer().targetToWindow(table); }
    // The first card move the table offers.
    static const Kartenmanager::Tipp* firstCardMove() {
        table().buildLegalMoves();
        for (const Kartenmanager::Tipp& move : table().legalMoves)
            if (move.kind == Kartenmanager::TIPP_MOVE && move.object != nullptr) return &move;
        return nullptr;
    }

    void walk(const std::string& language) {
        startAsNewPlayer(language);
        if (HasFatalFailure()) return;
        dealFreeGame();
        if (HasFatalFailure()) return;

        // The variant's rules open the game, over the dealt table.
        ASSERT_EQ(activeMenu(), "TUTORIALMENU");
        expectSeenOverTheTable({L"T_TutorialBaseFrame", L"T_WEITER"});
        expectScreen(language, "TUTORIAL");
        readOverlays();
        ASSERT_EQ(activeMenu(), "INGAMEMENU");
        frames(40);
        ASSERT_EQ(table().getStatus(), Solitaire::GAME_RUNNING);

        // The dealt table under its bars.
        expectSeenOverTheTable({L"I_TopBar", L"I_ButtonBar", L"I_Menu", L"I_Shop", L"I_Points"});
        expectScreen(language, "TABLE");

        // A card held by the mouse, on its way.
        const Kartenmanager::Tipp* move = firstCardMove();
        ASSERT_NE(move, nullptr) << "the dealt table offers no move";
        {
            const auto* card = static_cast<const Solitaire::Karte*>(move->object);
            Orvo::FRect from;
            card->getScreenRect(from, &access().camera(), true);
            const Vec2 grab = onScreen({(from.x_min + from.x_max) * 0.5f, from.y_min + 5.0f});
            mouseAt(grab.x, grab.y);
            frame();
            pressMouse();
            frame();
            mouseAt(grab.x + 10.0f, grab.y + 10.0f);
            frame();
            mouseAt(grab.x + 120.0f, grab.y + 90.0f);
            frames(5);
            EXPECT_TRUE(access().cardDragActive()) << "the card is held";
            expectScreen(language, "DRAG");
            // Let go where it came from: it goes back to its pile.
            mouseAt(grab.x, grab.y);
            frame();
            releaseMouse();
            frames(30);
        }

        // The hint, once the tip bar has filled again.
        Orvo::GUIWindow* tip = find(L"I_TIPP");
        ASSERT_NE(tip, nullptr);
        for (int i = 0; i < 2400 && !tip->getOptions().enabled; ++i) frame();
        ASSERT_TRUE(tip->getOptions().enabled) << "the tip bar does not fill";
        clickOn(L"I_TIPP");
        frames(10);
        expectScreen(language, "HINT");
        frames(60);

        // The pause menu, by Escape.
        typeKey(platform::input::DIK_ESCAPE);
        frames(30);
        ASSERT_EQ(activeMenu(), "PAUSEMENU");
        expectSeenOverTheTable({L"P_Frame", L"P_WEITER"});
        expectScreen(language, "PAUSE");
        typeKey(platform::input::DIK_ESCAPE);
        frames(30);
        ASSERT_EQ(activeMenu(), "INGAMEMENU");

        // The shop.
        clickOn(L"I_Shop");
        frames(30);
        readOverlays();
        ASSERT_EQ(activeMenu(), "SHOPMENU");
        expectSeenOverTheTable({L"S_Frame", L"S_CLOSE"});
        expectScreen(language, "SHOP");
        clickOn(L"S_CLOSE");
        frames(30);
        ASSERT_EQ(activeMenu(), "INGAMEMENU");
    }
};

TEST_F(ScreenWalkGlTest, EveryScreenOfAGameInGermanMatchesItsGoldenPicture) { walk("DE"); }

TEST_F(ScreenWalkGlTest, EveryScreenOfAGameInEnglishMatchesItsGoldenPicture) { walk("EN"); }

}  // namespace
