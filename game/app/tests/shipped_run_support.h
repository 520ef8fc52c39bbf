#pragma once
// The real program on the shipped archive, driven as a player drives it:
// its clock runs with the steps from a fixed start, the mouse and the keys
// reach it through its input handlers, and each frame it draws can be read
// back from the back buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/logger.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/gui/tutorial/tutorial_strip.h"
#include "engine/resources/fonts/text.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/tests/ingame_test_support.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/profil.h"
#include "game/progress/profil_manager.h"
#include "game/progress/tutorial/extended_tutorial.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/tests/win_search_support.h"
#include "platform/gfx/device.h"
#include "platform/input/key_codes.h"
#include "platform/input/keyboard_layout.h"
#include "platform/os/clock.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"
#include "platform/window/window.h"
#include "testing/reset.h"

namespace shippedrun {

// The program's clock when the run begins, and one step of it, in
// milliseconds.
constexpr uint32_t SHIPPED_RUN_START_TICKS = 5000000;
constexpr uint32_t SHIPPED_RUN_STEP_MS = 50;
// Positions one search for a winning line looks at before it gives up.
constexpr size_t SHIPPED_RUN_SEARCH_LIMIT = 4000;

class ShippedRunGlTest : public ingametest::IngameGlTest {
protected:
    void SetUp() override {
        IngameGlTest::SetUp();
        if (!useOnlyTheShippedArchive()) GTEST_SKIP() << "no built archive";
        platform::input::setSessionKeyboardLayout(platform::input::KeyboardLayout::builtInUs());
    }

    // The program started; from here its clock runs with the steps.
    void start() {
        startProgram();
        ticks_ = SHIPPED_RUN_START_TICKS;
        platform::os::setTickSource([this] { return ticks_; });
        Orvo::OrvoEngine::getInstance()->getPerfTimer()->update();
    }

    // The path of "config.cfg" in the user folder, as the program start
    // gives it.
    static std::wstring configPath() { return Orvo::getAppInfo().getUserPath() + L"\\config.cfg"; }

    // A new process as far as the program sees it: every singleton back to
    // its start, the user folder and the windowed display as before; the
    // user folder's files stay.
    void restartProcess() {
        orvo::testing::resetAllForTests();
        const std::string home = (tempDir() / "home").string();
        platform::os::setEnvironmentSource([home](const std::string& key) -> std::optional<std::string> {
            if (key == "XDG_DATA_HOME") return home;
            return std::nullopt;
        });
        Orvo::MyLogger_buff::resetForTests(tempDir() / "logfile2.log");
        platform::window::setHeadlessMode(false);
        platform::input::setSessionKeyboardLayout(platform::input::KeyboardLayout::builtInUs());
        Orvo::resetAppInfo();
    }

    // One pass of the program's update with the engine clock moved on.
    void frame() {
        ticks_ += SHIPPED_RUN_STEP_MS;
        Orvo::OrvoEngine::getInstance()->getPerfTimer()->update();
        program().update();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    static std::string activeMenu() {
        const Orvo::GUIMenuN* menu = Orvo::GUIMenuManagerN::getInstance()->getActiveMenu();
        return menu != nullptr ? platform::os::wideToUtf8(menu->getName()) : std::string("-");
    }

    void mouseAt(float x, float y) {
        Orvo::MouseState& mouse = Orvo::DirectInputInterface::getDirectInputState().mouseState;
        mouse.lastDeltaX = x - mouse.pixelX;
        mouse.lastDeltaY = y - mouse.pixelY;
        mouse.pixelX = x;
        mouse.pixelY = y;
        program().onMouseAxis(mouse, Orvo::X_MOVED);
    }
    // The left button's state as the device reports it, then its signal.
    void pressMouse() {
        Orvo::MouseState& mouse = Orvo::DirectInputInterface::getDirectInputState().mouseState;
        mouse.raw.buttons[0] = 0x80;
        program().onMouseButtonDown(mouse, Orvo::MOUSE_LEFT);
    }
    void releaseMouse() {
        Orvo::MouseState& mouse = Orvo::DirectInputInterface::getDirectInputState().mouseState;
        mouse.raw.buttons[0] = 0;
        program().onMouseButtonUp(mouse, Orvo::MOUSE_LEFT);
    }
    void clickAt(float x, float y) {
        mouseAt(x, y);
        frame();
        pressMouse();
        frame();
        releaseMouse();
        frame();
    }
    // A left click on the middle of the named window.
    void clickOn(const wchar_t* name) {
        Orvo::GUIWindow* target = find(name);
        ASSERT_NE(target, nullptr) << platform::os::wideToUtf8(name);
        const Orvo::FRect rect = target->getScreenRect();
        clickAt((rect.x_min + rect.x_max) * 0.5f, (rect.y_min + rect.y_max) * 0.5f);
    }

    // A key pressed and let go: the keyboard's state, its pressed signal
    // (the menu links follow it) and the program's key handler.
    void typeKey(unsigned char code) {
        Orvo::KeyState& keys = Orvo::DirectInputInterface::getDirectInputState().keyState;
        keys.keys[code] = 0x80;
        keys.newlyPressed[code] = 1;
        keys.onKeyPressed(keys, code);
        program().onKeyDown(keys, code);
        keys.keys[code] = 0;
        keys.newlyPressed[code] = 0;
        frame();
    }

    // The window is on the screen: it and every window above it are
    // visible, with all but no transparency.
    static bool seen(const Orvo::GUIWindow* w) {
        if (w == nullptr || w->getAbsoluteAlpha() <= 0.99f) return false;
        for (const Orvo::GUIWindow* up = w; up != nullptr; up = up->getParent())
            if (!up->getOptions().visible) return false;
        return true;
    }

    // A lesson's next page waits out its show timer before its box opens.
    static bool lessonPageComing() {
        const Solitaire::ExtendedTutorial* lesson = Solitaire::ExtendedTutorialManager::getInstance()->getCurrent();
        const Solitaire::ExtendedTutorialPage* page = lesson != nullptr ? lesson->currentPage : nullptr;
        return page != nullptr && page->active && page->ownStrip && page->timer > 0.0f;
    }

    // The game tutorials, lesson pages and story pages shown over the
    // menus, read to their end as a player does; the tutorials' names are
    // noted. Each page, once settled, is handed to the reader when given.
    void readOverlays(const std::function<void()>& onPage = {}) {
        for (int page = 0; page < 40; ++page) {
            for (int wait = 0; wait < 40 && activeMenu() != "TUTORIALMENU" && lessonPageComing(); ++wait) frame();
            if (activeMenu() != "TUTORIALMENU") break;
            const Solitaire::SolTutorialManager* tutorials = Solitaire::SolTutorialManager::getInstance();
            if (tutorials->isRunning() && tutorials->getCurrentStrip() != nullptr) {
                tutorialsShown.insert(platform::os::wideToUtf8(tutorials->getCurrentStrip()->getName()));
            }
            frames(30);
            if (onPage) onPage();
            if (seen(find(L"T_WEITER"))) {
                clickOn(L"T_WEITER");
            } else if (seen(find(L"T_END_STORY_CLICK"))) {
                clickOn(L"T_END_STORY_CLICK");
            } else {
                clickOn(L"T_STORY_CLICK");
            }
        }
        frames(30);
        EXPECT_NE(activeMenu(), "TUTORIALMENU");
    }

    // One step of a scripted player: a click on the named window, the
    // frames the menus take to answer, and whatever pages that brings up
    // read to their end.
    void clickThrough(const wchar_t* name, int frameCount = 40) {
        clickOn(name);
        frames(frameCount);
        readOverlays();
    }
    // The frames a menu or the table takes to settle, and the pages that
    // come up meanwhile read.
    void settle(int frameCount) {
        frames(frameCount);
        readOverlays();
    }
    // The running game left through the pause menu's end button.
    void endGameFromPauseMenu() {
        clickOn(L"I_Menu");
        frames(30);
        ASSERT_EQ(activeMenu(), "PAUSEMENU");
        clickThrough(L"P_ENDE");
    }

    // The goal a window moves to or rests in.
    static std::wstring goalOf(const wchar_t* name) {
        const Orvo::GUIWindow* w = find(name);
        return w != nullptr ? w->getTargetGoal().name : L"(missing)";
    }
    // The language text of the id in the language shown.
    static std::wstring languageText(const wchar_t* id) {
        const Orvo::Text* found = Orvo::OrvoEngine::getInstance()->getLanguageManager()->getText(id);
        return found != nullptr ? found->getString() : L"(no text)";
    }
    // The text of a label, or of a button's label.
    static std::wstring labelText(const wchar_t* name) {
        Orvo::GUIWindow* window = find(name);
        auto* label = dynamic_cast<Orvo::GUILabel*>(window);
        if (auto* button = dynamic_cast<Orvo::GUIButton*>(window)) label = button->getLabel();
        return label != nullptr ? label->getText() : L"(missing)";
    }

    // The first start as far as the main menu (in the language, when one is
    // given): a profile with the typed name "lena", every page shown over
    // the menus read.
    void startAsNewPlayer(const std::string& language = {}) {
        start();
        if (!language.empty()) {
            Orvo::LanguageManager* texts = Orvo::OrvoEngine::getInstance()->getLanguageManager();
            ASSERT_NE(texts, nullptr);
            ASSERT_TRUE(texts->setLanguage(platform::os::utf8ToWide(language))) << language;
        }
        ASSERT_EQ(activeMenu(), "STARTMENU");
        ASSERT_NO_FATAL_FAILURE(makeNewProfile());
        readOverlays();
        ASSERT_NE(Solitaire::ProfilManager::getInstance().getActiveProfil(), nullptr);
        ASSERT_EQ(activeMenu(), "HAUPTMENU");
    }

    // From the start screen of a first start: the new-profile screen, the
    // name "lena" typed and the pages over it read, its OK button clicked.
    void makeNewProfile() {
        clickOn(L"S_StartScreen");
        frames(40);
        ASSERT_EQ(activeMenu(), "NEUESPROFIL");
        typeText({platform::input::DIK_L, platform::input::DIK_E, platform::input::DIK_N, platform::input::DIK_A});
        readOverlays();
        clickOn(L"NP_OKButton");
    }
    // The keys pressed and let go one after the other.
    void typeText(std::initializer_list<uint8_t> keys) {
        for (const uint8_t key : keys) typeKey(key);
    }

    // The free-game screen opened from the main menu.
    void openFreeGames() {
        clickThrough(L"HM_FreiesSpiel");
        ASSERT_EQ(activeMenu(), "FREIESSPIELMENU");
    }
    // The game number typed into the free-game screen's number field.
    void chooseGameNumber(std::initializer_list<uint8_t> digits) {
        clickOn(L"FG_SEED");
        typeText(digits);
    }
    // The free-game screen's chosen game dealt with its start button (given
    // the frames to answer), and the table settled with the pages that come
    // up over it read.
    void dealChosenFreeGame(int startFrames = 60) {
        clickThrough(L"FG_StartButton", startFrames);
        ASSERT_EQ(activeMenu(), "INGAMEMENU");
        settle(100);
    }
    // A new player's first free game: the preselected game of the
    // free-game screen dealt and settled.
    void startAsNewPlayerInAFreeGame(int startFrames = 60) {
        ASSERT_NO_FATAL_FAILURE(startAsNewPlayer());
        ASSERT_NO_FATAL_FAILURE(openFreeGames());
        ASSERT_NO_FATAL_FAILURE(dealChosenFreeGame(startFrames));
    }

    // The lesson a category's first variant opens, played as a player plays
    // it: "Weiter" turns a page, a page that waits for the stock gets a click
    // on the stock's top card; the lesson ends past its last page.
    void finishLesson(const Solitaire::SolVariant& variant) {
        if (variant.showExtendedTutorial.empty()) return;
        const Solitaire::ExtendedTutorialManager* lessons = Solitaire::ExtendedTutorialManager::getInstance();
        auto onAPage = [lessons] { return lessons->getCurrent() != nullptr && lessons->getCurrent()->currentPage; };
        ASSERT_TRUE(onAPage()) << "the lesson started";
        for (int step = 0; step < 20 && onAPage(); ++step) {
            frames(30);
            if (seen(find(L"T_WEITER"))) {
                clickOn(L"T_WEITER");
                continue;
            }
            for (Solitaire::Kartenstapel* pile : table().getPiles()) {
                const std::vector<Solitaire::Karte*> cards = pile->getCards(true, true);
                if (pile->getUserName() != L"VORRAT" || cards.empty()) continue;
                Orvo::FRect card{};
                cards.back()->getScreenRect(card, &camera(), true);
                clickAt((card.x_min + card.x_max) * 0.5f, (card.y_min + card.y_max) * 0.5f);
                break;
            }
        }
        frames(30);
        EXPECT_FALSE(onAPage()) << "the lesson played to its end";
    }

    // A click on the button of the panel that stands for the entry, rolled
    // into sight with the mouse wheel first when the panel hides it.
    void clickEntry(const std::vector<Orvo::Ref<Orvo::GUIButton>>& buttons, const wchar_t* panelName,
                    const void* entry) {
        Orvo::GUIButton* button = nullptr;
        for (const auto& candidate : buttons)
            if (candidate->getUserData() == entry) button = candidate.get();
        ASSERT_NE(button, nullptr) << "a button for the entry in " << platform::os::wideToUtf8(panelName);
        Orvo::GUIWindow* panel = find(panelName);
        ASSERT_NE(panel, nullptr);
        const Orvo::FRect area = panel->getScreenRect();
        mouseAt((area.x_min + area.x_max) * 0.5f, (area.y_min + area.y_max) * 0.5f);
        Orvo::MouseState& mouse = Orvo::DirectInputInterface::getDirectInputState().mouseState;
        for (int notch = 0; notch < 30 && button->getScreenRect().y_max > area.y_max; ++notch) {
            program().onMouseAxis(mouse, Orvo::WHEEL_MINUS);
            program().onMouseAxis(mouse, Orvo::WHEEL_MOVED);
            frames(10);
        }
        // A row of buttons rolls sideways with its arrows.
        const std::wstring panelText(panelName);
        for (int step = 0; step < 30 && button->getScreenRect().x_min < area.x_min; ++step) {
            clickOn((panelText + L"_Links").c_str());
            frames(5);
        }
        for (int step = 0; step < 30 && button->getScreenRect().x_max > area.x_max; ++step) {
            clickOn((panelText + L"_Rechts").c_str());
            frames(5);
        }
        const Orvo::FRect rect = button->getScreenRect();
        ASSERT_LE(rect.y_max, area.y_max) << "the button is in sight";
        ASSERT_GE(rect.x_min, area.x_min) << "the button is in sight";
        ASSERT_LE(rect.x_max, area.x_max) << "the button is in sight";
        clickAt((rect.x_min + rect.x_max) * 0.5f, (rect.y_min + rect.y_max) * 0.5f);
        frames(10);
    }
    // Klondike ("Klondike – eine Karte") dealt from the free-game screen
    // and its lesson read, as a new player's first Klondike game goes.
    void dealKlondikeReadingItsLesson() {
        ASSERT_NO_FATAL_FAILURE(openFreeGames());
        ASSERT_NO_FATAL_FAILURE(chooseFreeVariant(L"Klondike", L"Klondike", L"Klondike1"));
        clickOn(L"FG_StartButton");
        frames(40);
        finishLesson(*Solitaire::SolitaireManager::getInstance().getCurrentVariant());
        readOverlays();
        ASSERT_EQ(activeMenu(), "INGAMEMENU");
    }
    // A variant of the free-game screen chosen by its category, game and
    // variant buttons.
    void chooseFreeVariant(const wchar_t* categoryName, const wchar_t* gameName, const wchar_t* variantName) {
        Solitaire::SolitaireManager& catalogue = Solitaire::SolitaireManager::getInstance();
        Solitaire::SolCategorie* category = catalogue.findKategorie(categoryName);
        ASSERT_NE(category, nullptr);
        Solitaire::SolSolitaire* game = category->findGame(gameName);
        ASSERT_NE(game, nullptr);
        Solitaire::SolVariant* variant = game->findVariant(variantName);
        ASSERT_NE(variant, nullptr);
        clickEntry(catalogue.getKategorieButtons(), L"FG_KategoriePanel", category);
        clickEntry(catalogue.getGameButtons(), L"FG_GamePanel", game);
        clickEntry(catalogue.getVariantButtons(), L"FG_VariantenPanel", variant);
        ASSERT_EQ(catalogue.getCurrentVariant(), variant) << "the variant's button chose it";
    }

    // The campaign map opened from the main menu with the first chapter's
    // building (and its level buttons) in place.
    void openCampaignMap() {
        clickThrough(L"HM_Kampagne");
        ASSERT_EQ(activeMenu(), "LEVELAUSWAHLMENU");
        Solitaire::Profil* active = Solitaire::ProfilManager::getInstance().getActiveProfil();
        ASSERT_NE(active, nullptr);
        Solitaire::Profil& player = *active;
        if (!player.isUnlocked(L"BUILDING_00")) {
            player.addUnlock(L"BUILDING_00", false);
            program().refreshCampaignProgress();
            frames(40);
        }
    }

    // The back buffer after the program drew a frame (0xAARRGGBB, row 0
    // on top).
    std::vector<uint32_t> drawn() {
        program().render();
        platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
        std::vector<uint32_t> pixels;
        EXPECT_NE(device, nullptr);
        if (device != nullptr) {
            EXPECT_EQ(device->readPixels(*device->getBackBuffer(), pixels), 0);
        }
        return pixels;
    }
    // What the window shows after the last present, in the back buffer's
    // layout; empty when the picture was scaled into the window.
    static std::vector<uint32_t> shown() {
        platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
        std::vector<uint32_t> pixels;
        if (device == nullptr || device->readPresentedPixels(pixels) != 0) pixels.clear();
        return pixels;
    }
    static uint32_t backBufferWidth() {
        platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
        return device != nullptr ? device->getBackBuffer()->width() : 0u;
    }

    // Two colours differ by more than the tolerance in a channel.
    static bool farApart(uint32_t a, uint32_t b, int tolerance) {
        for (int shift = 0; shift < 24; shift += 8) {
            if (std::abs(int((a >> shift) & 0xFFu) - int((b >> shift) & 0xFFu)) > tolerance) return true;
        }
        return false;
    }
    // The pixels of the rectangle that differ from the colour.
    static size_t differingIn(const std::vector<uint32_t>& pixels, uint32_t width, const Orvo::FRect& rect,
                              uint32_t colour, int tolerance) {
        size_t count = 0;
        for (int y = int(rect.y_min); y < int(rect.y_max); ++y)
            for (int x = int(rect.x_min); x < int(rect.x_max); ++x)
                if (farApart(pixels[size_t(y) * width + size_t(x)], colour, tolerance)) ++count;
        return count;
    }
    // The pixels of the rectangle that differ between two pictures.
    static size_t changedIn(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, uint32_t width,
                            const Orvo::FRect& rect) {
        size_t count = 0;
        for (int y = int(rect.y_min); y < int(rect.y_max); ++y)
            for (int x = int(rect.x_min); x < int(rect.x_max); ++x) {
                const size_t i = size_t(y) * width + size_t(x);
                if (farApart(a[i], b[i], 24)) ++count;
            }
        return count;
    }

    // The card table played with the mouse.
    using Kartenmanager = Solitaire::Kartenmanager;
    using Vec2 = platform::math::Vector2;
    Solitaire::SolitaireCamera& camera() { return access().camera(); }
    // A point of the table's picture in window pixels, where the mouse is.
    Vec2 window(const Vec2& table) { return access().renderer().targetToWindow(table); }
    static Kartenmanager& table() { return *Kartenmanager::getInstance(); }

    static Orvo::FRect cardRect(const Solitaire::Karte& card, Solitaire::SolitaireCamera& camera) {
        Orvo::FRect rect;
        card.getScreenRect(rect, &camera, true);
        return rect;
    }

    // A winning line from the table's position, found with the table
    // quiet (no counters, no sounds, no settling, no end check) and taken
    // back again. Empty when none is found.
    std::vector<Kartenmanager::Tipp> findWinningLine() {
        Kartenmanager& t = table();
        const Solitaire::TableReactionHooks hooks = t.styleReactions.hooks;
        const auto inputHooks = t.inputHooks;
        Solitaire::SolitaireCamera* tableCamera = t.camera;
        const bool autoCheck = t.autoCheckEnd;
        t.styleReactions.hooks = Solitaire::TableReactionHooks{};
        t.inputHooks = {};
        t.camera = nullptr;
        t.autoCheckEnd = false;
        std::vector<Kartenmanager::Tipp> line;
        for (const bool byPoints : {false, true}) {
            win_search::WinSearch search(SHIPPED_RUN_SEARCH_LIMIT, byPoints);
            const bool found = search.findWin();
            if (search.broken) break;
            if (!found) continue;
            for (const auto& step : search.line()) line.push_back(step.move);
            search.unwind();
            break;
        }
        // The search laid the cards out at once wherever it went: back to
        // their places.
        float atOnce = 0.0f;
        for (Solitaire::Kartenstapel* pile : t.getPiles()) pile->relayout(&atOnce);
        t.styleReactions.hooks = hooks;
        t.inputHooks = inputHooks;
        t.camera = tableCamera;
        t.autoCheckEnd = autoCheck;
        return line;
    }

    // The move is still one the table offers.
    static bool offered(const Kartenmanager::Tipp& move) {
        table().buildLegalMoves();
        for (const Kartenmanager::Tipp& legal : table().legalMoves) {
            if (legal.kind == move.kind && legal.pile == move.pile && legal.target == move.target &&
                legal.object == move.object && legal.targetCard == move.targetCard) {
                return true;
            }
        }
        return false;
    }

    // The move made with the mouse: a run dragged by its first card onto
    // the target card or pile, a click on a face-down card or empty pile.
    // A second try grabs the card in its middle and drops on the pile.
    void playByMouse(const Kartenmanager::Tipp& move, bool secondTry) {
        Solitaire::SolitaireCamera& cam = camera();
        if (move.kind == Kartenmanager::TIPP_MOVE) {
            const auto* card = static_cast<const Solitaire::Karte*>(move.object);
            const Orvo::FRect from = cardRect(*card, cam);
            Orvo::FRect onto;
            if (move.targetCard != nullptr && !secondTry) {
                onto = cardRect(*move.targetCard, cam);
            } else {
                move.target->getScreenRect(onto, &cam);
            }
            const Vec2 grab = window(
                {(from.x_min + from.x_max) * 0.5f, secondTry ? (from.y_min + from.y_max) * 0.5f : from.y_min + 5.0f});
            const Vec2 drop = window({(onto.x_min + onto.x_max) * 0.5f, (onto.y_min + onto.y_max) * 0.5f});
            mouseAt(grab.x, grab.y);
            frame();
            pressMouse();
            frame();
            mouseAt(grab.x + 10.0f, grab.y + 10.0f);
            frame();
            mouseAt(drop.x, drop.y);
            frame();
            releaseMouse();
        } else {
            Orvo::FRect at;
            if (move.kind == Kartenmanager::TIPP_FLIP && move.object != nullptr) {
                at = cardRect(*static_cast<const Solitaire::Karte*>(move.object), cam);
            } else {
                move.pile->getScreenRect(at, &cam);
            }
            const Vec2 point = window({(at.x_min + at.x_max) * 0.5f, (at.y_min + at.y_max) * 0.5f});
            clickAt(point.x, point.y);
        }
        // The cards settle; a second click waits past the double-click time.
        frames(20);
    }

    // The move took effect: the run lies on its target, the turned card
    // shows its face or has left its pile.
    static bool done(const Kartenmanager::Tipp& move) {
        if (move.kind == Kartenmanager::TIPP_MOVE) {
            return static_cast<const Solitaire::Karte*>(move.object)->getPile() == move.target;
        }
        if (move.kind == Kartenmanager::TIPP_FLIP && move.object != nullptr) {
            const auto* card = static_cast<const Solitaire::Karte*>(move.object);
            return card->isFaceUp() || card->getPile() != move.pile;
        }
        return true;
    }

    // A deal the search cannot win (or without what the run looks for) is
    // dealt anew from the pause menu, as a player restarts a hopeless game
    // (the campaign deals from the clock, so other data may bring another
    // deal). A new deal lays the table out anew: piles looked up before it
    // are gone, and are looked up again on the deal that is played.
    void dealUntilWinnable() {
        dealUntil([this] { return !findWinningLine().empty(); }, "a deal the search can win");
    }
    void dealUntil(const std::function<bool()>& wanted, const std::string& what) {
        for (int deal = 0; deal < 12; ++deal) {
            if (wanted()) return;
            clickOn(L"I_Menu");
            frames(30);
            ASSERT_EQ(activeMenu(), "PAUSEMENU");
            clickThrough(L"P_NEUSTART", 100);
            ASSERT_EQ(activeMenu(), "INGAMEMENU");
        }
        FAIL() << "no " << what;
    }

    // Plays the running game with the mouse, along the search's winning
    // line, until the point is reached (or the game ends), searching again
    // whenever the table went another way than the line foresaw. A game
    // tutorial that a move brings up is read as a player reads it.
    void playUntil(const std::function<bool()>& reached, const std::string& what) {
        int moves = 0;
        for (int search = 0; search < 300 && !reached() && table().getStatus() == Solitaire::GAME_RUNNING; ++search) {
            const std::vector<Kartenmanager::Tipp> line = findWinningLine();
            ASSERT_FALSE(line.empty()) << "no win found after " << moves << " moves";
            for (const Kartenmanager::Tipp& move : line) {
                if (reached() || table().getStatus() != Solitaire::GAME_RUNNING || !offered(move)) break;
                playByMouse(move, false);
                ++moves;
                if (!done(move) && offered(move)) {
                    playByMouse(move, true);
                }
                if (activeMenu() == "TUTORIALMENU") readOverlays();
                if (!done(move)) {
                    break;
                }
            }
        }
        frames(40);
        EXPECT_TRUE(reached()) << what << " after " << moves << " moves";
    }
    void playToWin() {
        playUntil([] { return table().getStatus() == Solitaire::GAME_WON; }, "the game won");
    }

    uint32_t ticks_ = 0;
    // The tutorials read over the menus so far.
    std::set<std::string> tutorialsShown;
};

}  // namespace shippedrun
