// The screen walk: the real program on the shipped archive, in German and
// in English, played by mouse and keys through the screens a new player
// meets: the story part that opens the campaign over the map, the map with
// the pointer on a level, the dealt campaign level, the notice of a lost
// game and the evaluation; the tutorial that opens a free game over the
// dealt table, the table, a card held by the mouse, the hint, the pause
// menu, the shop; the achievements and the help. Each screen is drawn by the program's own frame,
// read back and compared, reduced to 256 x 192, with its kept golden
// picture in game/app/tests/golden/screens/<language>/<SCREEN>.png (the
// menu walk's mechanism and tolerance, golden_picture_support.h); and
// each names what must be seen on it: the windows of the screen draw over
// the table (hidden, they change the picture where they are), no label
// shows a placeholder of its text's format, and every shown label's text
// fits its window. The new-profile screen is looked at with its name field
// full, whose notice stays clear of the first hint box.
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
#include "game/app/tests/text_fit_support.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/highscore.h"
#include "game/progress/profil.h"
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
    // The free-game screen's preselected variant, game 12, dealt; the
    // tutorial that opens the game is left open over the table.
    void dealFreeGame() {
        ASSERT_NO_FATAL_FAILURE(openFreeGames());
        chooseGameNumber({platform::input::DIK_1, platform::input::DIK_2});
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
    double shareShown(const wchar_t* name) { return shareChangedBy(name, name); }
    // The share of the rectangle of the window `in` that changes in the
    // program's frame when the window `by` is hidden.
    double shareChangedBy(const wchar_t* name, const wchar_t* in) {
        Orvo::GUIWindow* window = find(name);
        Orvo::GUIWindow* area = find(in);
        if (window == nullptr || area == nullptr) {
            ADD_FAILURE() << "no window " << platform::os::wideToUtf8(window == nullptr ? name : in);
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
        const platform::gfx::Rect r = pixelsOf(*area, width, height);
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

    // Every shown label's text fits its window.
    static void expectTextsFit() {
        EXPECT_EQ(textfit::textsCutOff([](const Orvo::GUIWindow& w) { return seen(&w); }), std::vector<std::string>{})
            << "texts larger than their labels";
    }

    // From the start screen of a first start: the new-profile screen with
    // its hint boxes, a name typed until the field is full (the caption
    // says so, whole, and the hint box leaves it readable), then the name
    // "lena" with the OK button.
    void makeNewProfileWithAFullNameField() {
        clickOn(L"S_StartScreen");
        frames(40);
        ASSERT_EQ(activeMenu(), "NEUESPROFIL");
        for (int i = 0; i < 24; ++i) typeKey(platform::input::DIK_A);
        frames(40);
        auto* caption = dynamic_cast<Orvo::GUILabel*>(find(L"NP_NameCaption"));
        ASSERT_NE(caption, nullptr);
        ASSERT_EQ(caption->getTextId(), L"NP_NAME_FULL");
        expectTextsFit();
        // The hint boxes that come up over the full field leave its notice
        // readable.
        size_t boxes = 0;
        readOverlays([&boxes, caption] {
            expectTextsFit();
            Orvo::GUIWindow* box = find(L"T_TutorialBaseFrame");
            if (!seen(box) || caption->getTextId() != L"NP_NAME_FULL") return;
            ++boxes;
            platform::gfx::Rect notice{};
            caption->getTextRect(notice);
            const Orvo::FRect r = box->getScreenRect();
            EXPECT_TRUE(r.x_max <= float(notice.left) || float(notice.right) <= r.x_min ||
                        r.y_max <= float(notice.top) || float(notice.bottom) <= r.y_min)
                << "a hint box covers the full name field's notice";
        });
        EXPECT_GT(boxes, 0u) << "the new-profile screen shows its hint box";
        for (int i = 0; i < 24; ++i) typeKey(platform::input::DIK_BACK);
        typeText({platform::input::DIK_L, platform::input::DIK_E, platform::input::DIK_N, platform::input::DIK_A});
        readOverlays();
        clickOn(L"NP_OKButton");
        readOverlays();
        ASSERT_EQ(activeMenu(), "HAUPTMENU");
    }

    // The program's frame against the screen's golden picture.
    void expectScreen(const std::string& language, const std::string& screen) {
        SCOPED_TRACE(screen + " " + language);
        EXPECT_EQ(placeholdersShown(), std::vector<std::string>{}) << "labels showing a format's placeholder";
        expectTextsFit();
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

    // The first window below this one that carries user data (a highscore
    // line carries its entry).
    static Orvo::GUIWindow* withUserData(Orvo::GUIWindow& window) {
        for (Orvo::GUIWindow* child : window.children()) {
            if (child->getUserData() != nullptr) return child;
            if (Orvo::GUIWindow* found = withUserData(*child)) return found;
        }
        return nullptr;
    }

    // The first campaign level, opened from the main menu on the map: the
    // story part that opens the campaign (after the map's own tutorial),
    // the map with the first chapter's building, and the dealt level.
    void openFirstLevel(const std::string& language) {
        clickOn(L"HM_Kampagne");
        frames(40);
        for (int page = 0; page < 20 && activeMenu() == "TUTORIALMENU" && !seen(find(L"T_STORY_BILD")); ++page) {
            clickOn(L"T_WEITER");
            frames(10);
        }
        ASSERT_TRUE(seen(find(L"T_STORY_BILD"))) << "no story part over the map";
        frames(40);
        expectSeenOverTheTable({L"T_STORY_BILD", L"T_END_STORY_CLICK"});
        // Its end button lies clear of the map's buttons under it.
        const Orvo::FRect skip = find(L"T_END_STORY_CLICK")->getScreenRect();
        for (const wchar_t* below : {L"LA_Erfolge", L"LA_Back"}) {
            const Orvo::FRect r = find(below)->getScreenRect();
            EXPECT_TRUE(skip.x_max <= r.x_min || r.x_max <= skip.x_min || skip.y_max <= r.y_min ||
                        r.y_max <= skip.y_min)
                << "the story's end button lies over " << platform::os::wideToUtf8(below);
        }
        expectScreen(language, "STORY");
        readOverlays();
        ASSERT_EQ(activeMenu(), "LEVELAUSWAHLMENU");
        Solitaire::Profil& player = *activeProfile();
        ASSERT_TRUE(player.isUnlocked(L"BUILDING_00")) << "the story grants the first building";

        // The map, the pointer on the first level: the info line names it.
        const Orvo::FRect level = find(L"LA_KAP_0_LEVEL_0")->getScreenRect();
        mouseAt((level.x_min + level.x_max) * 0.5f, (level.y_min + level.y_max) * 0.5f);
        frames(40);
        const std::wstring info = labelText(L"LA_INFO");
        EXPECT_FALSE(info.empty()) << "the info line names the level under the pointer";
        EXPECT_FALSE(info.ends_with(L"\u2013") || info.ends_with(L"\u2013 ") || info.ends_with(L"- "))
            << platform::os::wideToUtf8(info);
        expectSeenOverTheTable({L"LA_LEVELAUSWAHL", L"LA_Erfolge", L"LA_Back"});
        // The tooltip line over the map leaves its title readable.
        EXPECT_LT(shareChangedBy(L"TOOLTIP_OBEN", L"LA_Titel"), 0.001) << "the tooltip covers the map's title";
        expectScreen(language, "MAP");
        clickThrough(L"LA_KAP_0_LEVEL_0");
        ASSERT_EQ(activeMenu(), "INGAMEMENU");
        settle(100);
        ASSERT_EQ(activeMenu(), "INGAMEMENU");

        // The level's table under its bars.
        expectSeenOverTheTable({L"I_TopBar", L"I_ButtonBar", L"I_Menu", L"I_Points"});
        expectScreen(language, "LEVEL");
    }

    // The first campaign level given up at once by a player whose money
    // from earlier games lies above every points goal of the level: the
    // notice of the lost game, then the evaluation, which rates the level
    // by this game's points (nothing earned); back on the main menu.
    void giveUpTheFirstLevel(const std::string& language) {
        Solitaire::Profil& player = *activeProfile();
        player.setPoints(50000.0f);
        openFirstLevel(language);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(seen(find(L"I_END_GAME"))) << "a level without a special pile can be given up at once";
        clickOn(L"I_END_GAME");
        frames(30);
        ASSERT_EQ(activeMenu(), "GAME_LOST_MENU");
        expectSeenOverTheTable({L"GL_Frame", L"GL_WEITER"});
        expectScreen(language, "LOST");
        clickThrough(L"GL_WEITER", 200);
        ASSERT_EQ(activeMenu(), "AUSWERTUNGMENU");
        const Solitaire::Profil::Level* level = player.findKapitel(0)->findLevel(0);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->result, 1) << "a level given up at once earns no medal";
        EXPECT_EQ(goalOf(L"A_AUSWERTUNG_RESULT"), L"NEUTRAL");
        EXPECT_EQ(goalOf(L"A_NEXT"), L"AUS");
        const float points = table().getScore();
        EXPECT_NE(labelText(L"A_ST_Points_Lose").find(Solitaire::SolitaireGame2::formatNumber(int32_t(points))),
                  std::wstring::npos)
            << platform::os::wideToUtf8(labelText(L"A_ST_Points_Lose"));
        expectSeenOverTheTable({L"A_Frame", L"A_BACK"});
        expectScreen(language, "EVALUATION");

        // The game's line in the level's highscore list shows the points
        // the evaluation counted up to.
        const Solitaire::SolVariant* variant = Solitaire::SolitaireManager::getInstance().getCurrentVariant();
        ASSERT_NE(variant, nullptr);
        ASSERT_EQ(variant->highscores.size(), 1u) << "the game given up has its highscore entry";
        const auto shown = static_cast<int32_t>(variant->highscores.front()->getScore());
        EXPECT_EQ(static_cast<int32_t>(points), shown) << "the table's points stand where the game ended";
        clickThrough(L"A_Statistik");
        ASSERT_EQ(activeMenu(), "STATISTIKENGAMEMENU");
        Orvo::GUIWindow* scroll = find(L"STG_HIGHSCORE_SCROLL");
        ASSERT_NE(scroll, nullptr);
        Orvo::GUIWindow* line = withUserData(*scroll);
        ASSERT_NE(line, nullptr) << "the highscore line";
        auto* lineButton = dynamic_cast<Orvo::GUIButton*>(line);
        ASSERT_NE(lineButton, nullptr);
        ASSERT_NE(lineButton->getLabel(), nullptr);
        const std::wstring lineText = lineButton->getLabel()->getText();
        EXPECT_NE(lineText.find(L" " + std::to_wstring(shown) + L" "), std::wstring::npos)
            << platform::os::wideToUtf8(lineText) << " shows other points than the evaluation's "
            << platform::os::wideToUtf8(labelText(L"A_ST_Points_Lose"));
        clickOn(L"STG_Back");
        frames(40);
        ASSERT_EQ(activeMenu(), "AUSWERTUNGMENU");
        clickThrough(L"A_BACK");
        ASSERT_EQ(activeMenu(), "LEVELAUSWAHLMENU");
        clickOn(L"LA_Back");
        frames(40);
        ASSERT_EQ(activeMenu(), "HAUPTMENU");
    }

    void walk(const std::string& language) {
        start();
        Orvo::LanguageManager* texts = Orvo::OrvoEngine::getInstance()->getLanguageManager();
        ASSERT_NE(texts, nullptr);
        ASSERT_TRUE(texts->setLanguage(platform::os::utf8ToWide(language))) << language;
        ASSERT_EQ(activeMenu(), "STARTMENU");
        makeNewProfileWithAFullNameField();
        if (HasFatalFailure()) return;
        giveUpTheFirstLevel(language);
        if (HasFatalFailure()) return;
        dealFreeGame();
        if (HasFatalFailure()) return;
        // After the campaign level, the free-game screen deals the variant
        // it highlights.
        const Solitaire::SolVariant* variant = Solitaire::SolitaireManager::getInstance().getCurrentVariant();
        ASSERT_NE(variant, nullptr);
        EXPECT_EQ(variant, Solitaire::SolitaireManager::getInstance().getHighlightedVariant());
        EXPECT_FALSE(Solitaire::SolitaireManager::getInstance().isStoryKategorie()) << "a campaign level dealt";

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
        clickThrough(L"I_Shop", 30);
        ASSERT_EQ(activeMenu(), "SHOPMENU");
        expectSeenOverTheTable({L"S_Frame", L"S_CLOSE"});
        // The prices group their thousands as the language does.
        const std::wstring thousand = language == "EN" ? L"0,000" : L"0.000";
        EXPECT_NE(labelText(L"S_PRICE_WILDCARD").find(thousand), std::wstring::npos)
            << platform::os::wideToUtf8(labelText(L"S_PRICE_WILDCARD"));
        expectScreen(language, "SHOP");
        clickOn(L"S_CLOSE");
        frames(30);
        ASSERT_EQ(activeMenu(), "INGAMEMENU");

        // Out of the game to the main menu, then the achievements on the
        // map and the help.
        typeKey(platform::input::DIK_ESCAPE);
        frames(30);
        ASSERT_EQ(activeMenu(), "PAUSEMENU");
        clickThrough(L"P_ENDE");
        ASSERT_EQ(activeMenu(), "FREIESSPIELMENU");
        clickOn(L"FG_Back");
        frames(40);
        ASSERT_EQ(activeMenu(), "HAUPTMENU");
        clickThrough(L"HM_Kampagne");
        ASSERT_EQ(activeMenu(), "LEVELAUSWAHLMENU");
        clickThrough(L"LA_Erfolge");
        ASSERT_EQ(activeMenu(), "ACHIVEMENTS_MENU");
        expectScreen(language, "ACHIEVEMENTS");
        clickOn(L"ACH_Back");
        frames(40);
        ASSERT_EQ(activeMenu(), "LEVELAUSWAHLMENU");
        clickOn(L"LA_Back");
        frames(40);
        ASSERT_EQ(activeMenu(), "HAUPTMENU");
        clickThrough(L"HM_Hilfe");
        ASSERT_EQ(activeMenu(), "HILFEMENU");
        expectScreen(language, "HELP");
        clickOn(L"H_Back");
        frames(40);
        ASSERT_EQ(activeMenu(), "HAUPTMENU");
    }
};

TEST_F(ScreenWalkGlTest, EveryScreenOfAGameInGermanMatchesItsGoldenPicture) { walk("DE"); }

TEST_F(ScreenWalkGlTest, EveryScreenOfAGameInEnglishMatchesItsGoldenPicture) { walk("EN"); }

}  // namespace
