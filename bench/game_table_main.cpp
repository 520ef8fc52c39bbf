// The game's program as `brannik` runs it, with a new player's first steps
// played before its main loop: a profile made, the free-game menu opened and
// a game dealt, through the program's own mouse and key handlers. Then the
// main loop runs as in the shipped program, left alone on the dealt table;
// the game benchmark measures it from outside. The log says "Table dealt"
// once the table is dealt (or why not); the tutorial boxes on the way are
// read to their end as a player reads them. With ORVO_BENCH_STOP_AT_PANEL
// set in the environment the steps end with the free-game menu shown, and
// the log says "Free-game panel shown (<n> variants)". With
// ORVO_BENCH_MAIN_MENU_BOXES set to "read" they end at the main menu after
// its first tutorial box was read to its end; set to "left", the new-profile
// screen's box is then left with its menu as well (Profile, "Neues Profil",
// "Abbrechen", Escape). The log then says "Main menu shown after its boxes".
// With ORVO_BENCH_DEAL_AGAIN set the dealt table is dealt once more from the
// pause menu, and the log says "Table dealt again" just after that deal.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "game_process.h"

#include "engine/core/logger.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/gui/tutorial/tutorial_manager.h"
#include "engine/gui/tutorial/tutorial_strip.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/input/direct_input_state.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/setup/engine_setup.h"
#include "game/app/program_start.h"
#include "game/app/solitaire_game2.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/tutorial/extended_tutorial.h"
#include "platform/input/key_codes.h"
#include "platform/os/clock.h"
#include "platform/os/heap.h"
#include "platform/os/text.h"

namespace {

// The player's steps run on a clock that moves 50 ms a frame; afterwards
// it runs on in real time from where the steps left it.
class TableDriver {
public:
    explicit TableDriver(Solitaire::SolitaireGame2& game) : game_(game) {
        base_ = platform::os::tickCount();
        start_ = std::chrono::steady_clock::now();
        platform::os::setTickSource([this] {
            const auto real = std::chrono::steady_clock::now() - start_;
            return base_ + ahead_ +
                   static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(real).count());
        });
    }

    // The steps up to the free-game menu with its panel of categories,
    // games and variants.
    bool openFreeGamePanel() {
        if (!newProfile()) return false;
        if (!clickOn(L"HM_FreiesSpiel")) return false;
        frames(40);
        readOverlays();
        if (activeMenu() != "FREIESSPIELMENU") return fail("no free-game menu");
        return true;
    }

    // A new player's main menu, its first tutorial boxes read to their end;
    // with
    // `leaveAnother`, the new-profile screen opened from the profiles, its
    // box shown, and the screen left with "Abbrechen" and Escape.
    bool mainMenuAfterItsBoxes(bool leaveAnother) {
        const int boxesBefore = pagesRead_;
        if (!newProfile()) return false;
        if (pagesRead_ == boxesBefore) return fail("no tutorial box over the main menu");
        if (leaveAnother) {
            if (!clickOn(L"HM_Profile")) return false;
            frames(40);
            if (!clickOn(L"P_NEUButton")) return false;
            frames(40);
            if (activeMenu() != "TUTORIALMENU") return fail("no tutorial box over the new profile");
            if (!clickOn(L"NP_CancelButton")) return false;
            frames(40);
            typeKey(platform::input::DIK_ESCAPE);
            frames(40);
            if (activeMenu() != "HAUPTMENU") return fail("no main menu after the new profile was left");
        }
        mouseAt(-1.0f, -1.0f);
        return true;
    }

    bool dealTable() {
        if (!openFreeGamePanel()) return false;
        if (!clickOn(L"FG_StartButton")) return false;
        frames(60);
        readOverlays();
        frames(100);
        readOverlays();
        if (activeMenu() != "INGAMEMENU") return fail("no table");
        // The pointer leaves the window, as when the player lets go of the
        // mouse.
        mouseAt(-1.0f, -1.0f);
        // The first game's lesson, followed to its end: "T_WEITER" on each
        // page, the stock clicked where a page asks for it.
        Solitaire::ExtendedTutorialManager* lesson = Solitaire::ExtendedTutorialManager::getInstance();
        for (int page = 0; page < 20 && lessonPageShown(); ++page) {
            frames(20);
            if (seen(find(L"T_WEITER"))) {
                clickOn(L"T_WEITER");
            } else {
                lesson->onCardEvent(L"VORRAT", true);
            }
            frames(10);
        }
        if (lessonPageShown()) return fail("the lesson did not end");
        // The first game's boxes over the table read to their end (one box
        // may bring up the next).
        for (int page = 0; page < 40 && boxShown(); ++page) {
            frames(20);
            if (!seen(find(L"T_WEITER"))) return fail("a box on the table without its button");
            clickOn(L"T_WEITER");
            frames(20);
        }
        if (boxShown()) return fail("boxes still shown");
        mouseAt(-1.0f, -1.0f);
        return true;
    }

    // The dealt table dealt once more through the pause menu ("Neustart"),
    // left just after the deal, with the pointer out of the window.
    bool dealAgain() {
        if (!clickOn(L"I_Menu")) return false;
        frames(30);
        if (activeMenu() != "PAUSEMENU") return fail("no pause menu");
        if (!clickOn(L"P_NEUSTART")) return false;
        if (activeMenu() != "INGAMEMENU") return fail("no table after the new deal");
        mouseAt(-1.0f, -1.0f);
        return true;
    }

private:
    // The splash screens, the start screen and a new profile named "lena":
    // the main menu.
    bool newProfile() {
        for (int i = 0; i < 400 && activeMenu() != "STARTMENU"; ++i) frame();
        if (activeMenu() != "STARTMENU") return fail("not at the start screen");
        if (!clickOn(L"S_StartScreen")) return false;
        frames(40);
        for (const uint8_t key :
             {platform::input::DIK_L, platform::input::DIK_E, platform::input::DIK_N, platform::input::DIK_A}) {
            typeKey(key);
        }
        readOverlays();
        if (!clickOn(L"NP_OKButton")) return false;
        readOverlays();
        if (activeMenu() != "HAUPTMENU") return fail("no main menu after the new profile");
        return true;
    }

    // A tutorial box shows a page.
    static bool boxShown() {
        const Orvo::TutorialStrip* strip = Orvo::TutorialManager::getInstance()->getActiveStrip();
        return strip != nullptr && strip->getCurrentPage() != nullptr;
    }

    bool fail(const std::string& why) {
        Orvo::MyLogger_buff::getInstance().log(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_INFO,
                                               L"Table not dealt: " + platform::os::utf8ToWide(why) + L" (" +
                                                   platform::os::utf8ToWide(activeMenu()) + L")\n");
        return false;
    }

    static bool lessonPageShown() {
        const Solitaire::ExtendedTutorial* current = Solitaire::ExtendedTutorialManager::getInstance()->getCurrent();
        return current != nullptr && current->currentPage != nullptr;
    }

    static std::string activeMenu() {
        const Orvo::GUIMenuN* menu = Orvo::GUIMenuManagerN::getInstance()->getActiveMenu();
        return menu != nullptr ? platform::os::wideToUtf8(menu->getName()) : std::string("-");
    }
    static Orvo::GUIWindow* find(const wchar_t* name) { return Orvo::GUISystem::getInstance()->findWindow(name); }
    static bool seen(const Orvo::GUIWindow* w) {
        if (w == nullptr || w->getAbsoluteAlpha() <= 0.99f) return false;
        for (const Orvo::GUIWindow* up = w; up != nullptr; up = up->getParent())
            if (!up->getOptions().visible) return false;
        return true;
    }

    void frame() {
        ahead_ += 50;
        Orvo::OrvoEngine::getInstance()->getPerfTimer()->update();
        game_.update();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }
    void mouseAt(float x, float y) {
        Orvo::MouseState& mouse = Orvo::DirectInputInterface::getDirectInputState().mouseState;
        mouse.lastDeltaX = x - mouse.pixelX;
        mouse.lastDeltaY = y - mouse.pixelY;
        mouse.pixelX = x;
        mouse.pixelY = y;
        game_.onMouseAxis(mouse, Orvo::X_MOVED);
    }
    bool clickOn(const wchar_t* name) {
        const Orvo::GUIWindow* target = find(name);
        if (target == nullptr) return fail("no window " + platform::os::wideToUtf8(name));
        const Orvo::FRect rect = target->getScreenRect();
        mouseAt((rect.x_min + rect.x_max) * 0.5f, (rect.y_min + rect.y_max) * 0.5f);
        frame();
        Orvo::MouseState& mouse = Orvo::DirectInputInterface::getDirectInputState().mouseState;
        mouse.raw.buttons[0] = 0x80;
        game_.onMouseButtonDown(mouse, Orvo::MOUSE_LEFT);
        frame();
        mouse.raw.buttons[0] = 0;
        game_.onMouseButtonUp(mouse, Orvo::MOUSE_LEFT);
        frame();
        return true;
    }
    void typeKey(unsigned char code) {
        Orvo::KeyState& keys = Orvo::DirectInputInterface::getDirectInputState().keyState;
        keys.keys[code] = 0x80;
        keys.newlyPressed[code] = 1;
        keys.onKeyPressed(keys, code);
        game_.onKeyDown(keys, code);
        keys.keys[code] = 0;
        keys.newlyPressed[code] = 0;
        frame();
    }
    // The tutorial and story pages shown over the menus, read to their end.
    void readOverlays() {
        for (int page = 0; page < 40 && activeMenu() == "TUTORIALMENU"; ++page) {
            ++pagesRead_;
            frames(30);
            if (seen(find(L"T_WEITER"))) {
                clickOn(L"T_WEITER");
            } else if (seen(find(L"T_END_STORY_CLICK"))) {
                clickOn(L"T_END_STORY_CLICK");
            } else {
                clickOn(L"T_STORY_CLICK");
            }
        }
        frames(30);
    }

    Solitaire::SolitaireGame2& game_;
    uint32_t base_ = 0;
    uint32_t ahead_ = 0;
    // The pages of tutorial boxes and story read so far.
    int pagesRead_ = 0;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace

int main(int argc, char** argv) {
    // As the shipped program does.
    platform::os::keepLargeBlocksReturnable();
    Orvo::installEngineParts();

    std::error_code error;
    const std::filesystem::path programFile = std::filesystem::canonical("/proc/self/exe", error);
    const std::filesystem::path dataRoot = Solitaire::findDataRoot(programFile, std::filesystem::current_path(error));
    std::filesystem::current_path(dataRoot, error);
    Orvo::MyLogger_buff::useLogFile(Solitaire::userLogFile());

    Solitaire::ProgramStart start;
    for (int i = 1; i < argc; ++i) {
        if (!start.commandLine.empty()) start.commandLine += ' ';
        start.commandLine += argv[i];
    }
    // With ORVO_BENCH_STOP_AT_PANEL set the steps end at the free-game
    // panel, which stays shown.
    const char* stopAtPanelValue = std::getenv(gamebench::kStopAtPanelVariable);
    const bool stopAtPanel = stopAtPanelValue != nullptr && *stopAtPanelValue != '\0';
    const char* mainMenuBoxesValue = std::getenv(gamebench::kMainMenuBoxesVariable);
    const std::string mainMenuBoxes = mainMenuBoxesValue != nullptr ? mainMenuBoxesValue : "";
    // With ORVO_BENCH_DEAL_AGAIN set the dealt table is dealt once more and
    // the main loop starts just after that deal.
    const char* dealAgainValue = std::getenv(gamebench::kDealAgainVariable);
    const bool dealAgain = dealAgainValue != nullptr && *dealAgainValue != '\0';
    start.beforeLoop = [stopAtPanel, mainMenuBoxes, dealAgain](Solitaire::SolitaireGame2& game) {
        // Kept to the end: the program's clock reads it.
        static std::unique_ptr<TableDriver> driver;
        driver = std::make_unique<TableDriver>(game);
        Orvo::MyLogger_buff& log = Orvo::MyLogger_buff::getInstance();
        if (!mainMenuBoxes.empty()) {
            if (driver->mainMenuAfterItsBoxes(mainMenuBoxes == gamebench::kMainMenuBoxLeft)) {
                log.log(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_INFO,
                        platform::os::utf8ToWide(gamebench::kMainMenuAfterBoxesReady) + L"\n");
            }
        } else if (stopAtPanel) {
            if (driver->openFreeGamePanel()) {
                // The catalogue's size, so the memory benchmark sees which
                // catalogue was read.
                const size_t variants = Solitaire::SolitaireManager::getInstance().getAllVariants().size();
                log.log(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_INFO,
                        platform::os::utf8ToWide(gamebench::kPanelReady) + L" (" + std::to_wstring(variants) +
                            L" variants)\n");
            }
        } else if (dealAgain) {
            if (driver->dealTable() && driver->dealAgain()) {
                log.log(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_INFO,
                        platform::os::utf8ToWide(gamebench::kTableDealtAgainReady) + L"\n");
            }
        } else if (driver->dealTable()) {
            log.log(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_INFO,
                    platform::os::utf8ToWide(gamebench::kTableReady) + L"\n");
        }
        Orvo::MyLogger_buff::getInstance().flush();
    };
    const int exitCode = Solitaire::runProgram(start);
    Orvo::OrvoEngine::resetForTests();
    return exitCode;
}
