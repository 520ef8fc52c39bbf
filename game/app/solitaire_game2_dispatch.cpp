// The menus' dispatchers: what happens when a menu opens or is left, what
// each button does, and the wiring of every control the code looks up by
// name once the GUI files are loaded.
#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "engine/core/app_info.h"
#include "platform/os/desktop.h"
#include "engine/core/logger.h"
#include "engine/core/perf_timer.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_checkbox.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_progress_bar.h"
#include "engine/gui/controls/gui_slider.h"
#include "engine/gui/gui_animations_goal.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_tooltip_param.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/resources/animations/texture_2d_animation.h"
#include "engine/resources/fonts/text.h"
#include "engine/resources/language_manager.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/runtime/sound/sound_interface.h"
#include "engine/runtime/sound/sound_variables.h"
#include "game/app/screenshot_names.h"
#include "game/app/solitaire_game2.h"
#include "game/app/story_links.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/profil_manager.h"
#include "game/progress/story/story_part.h"
#include "game/progress/tutorial/extended_tutorial.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "game/table/stats/achivement.h"
#include "game/table/stats/achivement_manager.h"
#include "game/table/stats/statistik.h"
#include "game/table/stats/statistik_manager.h"
#include "game/table/my_globals.h"
#include "game/table/style/game_style.h"
#include "game/table/style/play_sound.h"
#include "game/table/style/style_manager.h"
#include "platform/gfx/device.h"
#include "platform/gfx/image.h"
#include "platform/gfx/texture.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"

namespace Solitaire {

namespace {

// The undo buttons' step counts: to the start and to the latest step.
constexpr int32_t DISPATCH_UNDO_TO_START = -536870912;
// The step count goes to undoStep, where 1 is a single redo and -1 a single undo. This value is
// 2^29 - 1 and its counterpart is -2^29, both far beyond the length of a game.
constexpr int32_t DISPATCH_REDO_TO_END = 536870911;
// The pause slot of the game clock that the shop holds while it covers the
// table (the pause menu holds slot 1, the game tutorials 7, the rules 8).
constexpr unsigned char DISPATCH_SHOP_PAUSE_SLOT = 9;

// A window's signal reconnected: this receiver leaves it first, so a menu
// opened many times keeps exactly one connection.
template <class Signal, class Receiver, class Handler>
void dispatchReconnect(Signal& signal, Receiver* receiver, Handler handler) {
    signal.disconnect(receiver);
    signal.connect(receiver, handler);
}

Orvo::GUIWindow* dispatchFind(Orvo::GUISystem* gui, const wchar_t* name) {
    return gui != nullptr ? gui->findWindow(name) : nullptr;
}

template <class T>
T* dispatchFindAs(Orvo::GUISystem* gui, const std::wstring& name) {
    // A missing window and a window of another control type both give null, so each caller needs
    // only one test before it uses the control.
    return gui != nullptr ? dynamic_cast<T*>(gui->findWindow(name)) : nullptr;
}

void dispatchOpen(Orvo::GUIMenuManagerN* menus, const wchar_t* name) {
    if (menus != nullptr) menus->activateMenuByName(name, -1.0);
}

// Adds 1 to the achievement when it exists.
void dispatchCount(AchivementManager* achivements, const wchar_t* name) {
    if (achivements == nullptr) return;
    // Raises the stored value directly by one. A name the manager does not know is skipped without
    // a message, so a button works even if its achievement is not defined.
    if (Achivement* achivement = achivements->find(name)) achivement->setValue(achivement->getValue() + 1.0);
}

// The cue the game style (if any) names for the sound, else the default
// name.
void dispatchStyleSound(const GameStyle* style, GameStyleSound sound, const wchar_t* fallback) {
    // An empty cue covers two cases, no style at all and a style that names nothing for this
    // sound. Both play the fallback.
    const std::wstring cue = style != nullptr ? style->getSound(sound) : std::wstring();
    playSound(cue.empty() ? std::wstring(fallback) : cue);
}

// The variant's statistics reset and its highscores released.
void dispatchResetVariant(SolVariant& variant) {
    // The statistics object is optional, while the highscore list is part of the variant and can
    // be cleared without a test.
    if (variant.variantStatistik) variant.variantStatistik->reset();
    variant.highscores.clear();
}

// The leading decimal digits of the text; 0 without any.
int32_t dispatchLeadingNumber(const std::wstring& text) {
    // Computed in 64 bits and capped after each digit, so a long row of digits ends at INT32_MAX
    // and does not overflow. "12_A" gives 12, and "A12" gives 0 because the first character
    // already stops the loop.
    int64_t value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') break;
        value = std::min<int64_t>(value * 10 + (c - L'0'), INT32_MAX);
    }
    return static_cast<int32_t>(value);
}

// Returns null for an empty id or without a language manager, so the callers can test the text
// before they format it.
Orvo::Text* dispatchText(const std::wstring& id) {
    Orvo::LanguageManager* texts = Orvo::OrvoEngine::getInstance()->getLanguageManager();
    return texts != nullptr && !id.empty() ? texts->getText(id) : nullptr;
}

// The label itself or a button's inner label.
Orvo::GUILabel* dispatchLabelOf(Orvo::GUIWindow* window) {
    // Lets the caller set a text without knowing whether the GUI file uses a plain label or a
    // button. For any other window, and for null, the result is null.
    if (auto* label = dynamic_cast<Orvo::GUILabel*>(window)) return label;
    if (auto* button = dynamic_cast<Orvo::GUIButton*>(window)) return button->getLabel();
    return nullptr;
}

// Writes the texture as a PNG picture; false when it cannot be read or
// written.
bool dispatchWriteTexturePng(Orvo::Texture2D& texture, const std::wstring& path) {
    platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
    std::shared_ptr<platform::gfx::Texture> deviceTexture = texture.getBaseTexture();
    if (device == nullptr || !deviceTexture) return false;
    std::shared_ptr<platform::gfx::Surface> surface = deviceTexture->getSurfaceLevel(0);
    std::vector<uint32_t> pixels;
    const uint32_t width = texture.getWidth(), height = texture.getHeight();
    // The tests run in order: the surface must exist before it is read, and a negative result
    // means the read failed. The pixel count must match the texture's size, as writePng is given
    // that width and height; the cast keeps the product from wrapping at 32 bits.
    if (!surface || device->readPixels(*surface, pixels) < 0 || pixels.size() != static_cast<size_t>(width) * height) {
        return false;
    }
    return platform::gfx::writePng(platform::os::toNativePath(path), width, height, pixels);
}

}  // namespace

// ---------------------------------------------------------------------------
// Files and folders.

std::wstring SolitaireGame2::wallpaperFolder() {
    // An empty result stands for "no folder", whether the user path is missing or the folder could
    // not be created. Callers must test for it before they append a file name and write.
    const std::wstring user = Orvo::getAppInfo().getUserPath();
    if (user.empty()) return std::wstring();
    const std::wstring folder = user + L"\\Wallpapers";
    if (!platform::os::createFolders(folder)) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_ERROR,
                         L"Wallpaper folder not available: " + folder + L"\n");
        return std::wstring();
    }
    return folder;
}

bool SolitaireGame2::openFolderInFileManager(const std::wstring& folder) {
    // Accepts the empty result of wallpaperFolder directly, so a folder that could not be created
    // opens nothing and adds no second message to the log.
    if (folder.empty()) return false;
    if (!platform::os::openWithDesktop(platform::os::toNativePath(folder))) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_WARNING,
                         L"File manager not started: " + folder + L"\n");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Menu changes.

void SolitaireGame2::onMenuChanged(Orvo::GUIMenuN& menu, Orvo::GUIMenuN* previous) {
    // Runs at each change of menu. It first deals with the menu being left, then starts the
    // tutorials, prepares the new menu by name, and selects the music at the end. Some leaving
    // cases return early because they open another menu or only pass through.
    const std::wstring name = menu.getName();
    const std::wstring previousName = previous != nullptr ? previous->getName() : std::wstring();
    SolTutorialManager* tutorials = solTutorialManager;

    // The profile notice lies over the menu below and leaves it as it was:
    // neither opening it nor going back from it is a change of menu.
    if (name == PROFILE_NOTICE_MENU) return;
    // Going back to the menu the notice was lying over is swallowed, so that menu is not prepared
    // a second time. If another menu follows the notice, the code below handles it as a normal
    // change.
    if (previousName == PROFILE_NOTICE_MENU && &menu == dataNoticeOver) {
        dataNoticeOver = nullptr;
        return;
    }

    // Leaving a menu.
    if (previous != nullptr) {
        if (previousName == L"STARTMENU") {
            // The start menu leads on by the state of the profiles: with an active one to the main
            // menu, with profiles but none active to the choice of profile, and with none at all
            // to creating the first one. The return skips preparing the menu that was about to
            // follow.
            if (profilManager != nullptr && profilManager->getActiveProfil() != nullptr) {
                onActiveProfileChanged(nullptr, profilManager->getActiveProfil());
                dispatchOpen(menuManager, L"HAUPTMENU");
            } else if (profilManager != nullptr && profilManager->getProfilCount() > 0) {
                dispatchOpen(menuManager, L"PROFILMENU");
            } else {
                // The menu tutorials wait for the player's next input.
                menuTutorialsDeferred = true;
                beginFirstProfile();
            }
            return;
        }
        if (previousName == L"WALLPAPER_FOLDER") {
            // The same folder the wallpaper buttons write into.
            openFolderInFileManager(wallpaperFolder());
            return;
        }
        // The tutorial ends only when the menu really changes; a tutorial menu that follows itself
        // keeps it running.
        if (previousName == L"TUTORIALMENU" && name != L"TUTORIALMENU") tutorials->endTutorial();
    }

    // Remembered so that the branches below can set musicKind freely; the music is switched once
    // at the end, and only if the value differs from this one.
    const int32_t kindBefore = musicKind;

    if (!menuTutorialsDeferred) {
        // The tutorial named after the tutorial menu is requested at every change of menu, before
        // the menu's own one.
        tutorials->startTutorial(L"TUTORIALMENU", false, false, platform::math::Vector2{0.0f, 0.0f});
        std::wstring own = name;
        // Three menus have separate tutorials for the campaign and the free game. "INGAMEMENU"
        // becomes "INGAMEMENU_STORY" in story mode and "INGAMEMENU_FG" otherwise; the other menus
        // use their plain name.
        if (name == L"INGAMEMENU" || name == L"STATISTIKENGAMEMENU" || name == L"AUSWERTUNGMENU") {
            own = name + (storyMode ? L"_STORY" : L"_FG");
        }
        tutorials->startTutorial(own, false, false, platform::math::Vector2{0.0f, 0.0f});
    }

    Orvo::GUISystem* gui = guiSystem;
    if (name == L"STARTMENU") {
        musicKind = 0;
        musicRestart = true;
    }
    // Tests for a part of the name, so every menu whose name contains this text is filled as an
    // achievements menu.
    if (name.find(L"ACHIVEMENTS_MENU") != std::wstring::npos) {
        musicKind = 0;
        fillAchivementsMenu();
    }
    if (name == L"TUTORIALMENU") {
        updateOverlayInput();
        // The frames are connected each time the menu opens, through dispatchReconnect, so
        // repeated openings do not make the handler run more than once per signal.
        for (const wchar_t* frame : {L"T_HELP_SCROLL", L"T_SOLITAIREHELP_SCROLL", L"T_TutorialBaseFrame"}) {
            if (Orvo::GUIWindow* window = dispatchFind(gui, frame)) {
                dispatchReconnect(window->goalReached, this, &SolitaireGame2::onTutorialMenuGoalReached);
            }
        }
        for (const wchar_t* text : {L"T_HELP_TEXT", L"T_SOLITAIREHELP_TEXT"}) {
            if (auto* label = dispatchFindAs<Orvo::GUILabel>(gui, text)) {
                dispatchReconnect(label->rectChanged, this, &SolitaireGame2::onTutorialHelpTextResized);
                dispatchReconnect(label->textChanged, this, &SolitaireGame2::onTutorialHelpTextChanged);
                // Called directly once, because the signal reports only later changes and the text
                // already has a size that the layout must follow.
                onTutorialHelpTextResized(*label);
            }
        }
        hideAchivementPopup();
    }
    if (name == L"HAUPTMENU") musicKind = 0;
    // The slot is released before the next lines may set it again. If the pause menu follows
    // itself, the clock therefore ends up paused.
    if (previousName == L"PAUSEMENU" && previous != nullptr) engine->getPerfTimer()->setPause(1, false);
    if (name == L"PAUSEMENU") {
        engine->getPerfTimer()->setPause(1, true);
        if (Orvo::GUIWindow* buttons = dispatchFind(gui, L"P_BUTTONS")) {
            // All children of the button frame get the goal of the current mode, so a button added
            // to this frame needs both an "ST" and an "FG" goal.
            for (Orvo::GUIWindow* child : buttons->children()) child->setGoal(storyMode ? L"ST" : L"FG");
        }
    }
    if (previousName == L"INGAMEMENU" && previous != nullptr) {
        // Uses only a sound interface that already exists. A game without sound skips the
        // variable, and nothing is created just to reset it.
        if (Orvo::SoundInterface* sound = Orvo::SoundInterface::existingInstance()) {
            if (Orvo::GlobalSoundVariable* variable = sound->getGlobalVariable(L"IN_INGAME")) variable->setValue(0.0f);
        }
    }
    if (name == L"INGAMEMENU") {
        musicKind = 2;
        musicRestart = true;
        // Story or free game is asked of the selected category here, not of storyMode. A missing
        // manager counts as free game, which also keeps the background choice below from using a
        // null pointer.
        const bool story = solitaireManager != nullptr && solitaireManager->isStoryKategorie();
        const wchar_t* goal = story ? L"ST" : L"FG";
        for (const wchar_t* button : {L"I_Multiplier", L"I_Shuffle", L"I_Undo_Step", L"I_Redo_Step", L"I_Undo_Start",
                                      L"I_Redo_End", L"I_Load", L"I_Save"}) {
            if (Orvo::GUIWindow* window = dispatchFind(gui, button)) window->setGoal(goal);
        }
        if (Orvo::GUIWindow* background = dispatchFind(gui, L"I_HG")) {
            // Three backgrounds are possible: "FG" for the free game, "ST_ALT" for a story game
            // with the alternative background set, and "ST" for any other story game.
            background->setGoal(!story ? L"FG" : solitaireManager->getAlternativHg() ? L"ST_ALT" : L"ST");
        }
    }
    if (name == L"STATISTIKENGAMEMENU") {
        if (Orvo::GUIWindow* frame = dispatchFind(gui, L"STG_StatistikenGameFrame")) {
            dispatchReconnect(frame->goalReached, this, &SolitaireGame2::onGameStatisticsFrameGoalReached);
        }
        // Filled after the frame's signal is connected and on every opening, so the lists show the
        // results of the game just played.
        fillGameStatisticsMenu();
    }
    if (name == L"STATISTIKENMENU") fillStatisticsMenu();
    if (name == L"AUSWERTUNGMENU") {
        musicKind = 0;
        musicRestart = true;
    }
    if (name == L"PROFILMENU") {
        musicKind = 0;
        if (Orvo::GUIWindow* frame = dispatchFind(gui, L"P_ProfileMenue")) {
            dispatchReconnect(frame->goalReached, this, &SolitaireGame2::onProfileMenuGoalReached);
        }
    }
    if (name == L"NEUESPROFIL") musicKind = 0;
    // The shop covers the table: its clock and with it the money wait until
    // the shop closes, so the money the shop shows is the money there is.
    if (previousName == L"SHOPMENU" && previous != nullptr) {
        // Released when the shop is left, before the branch that sets the slot. The shop has a
        // slot of its own, so closing it does not lift a pause that another menu holds.
        engine->getPerfTimer()->setPause(DISPATCH_SHOP_PAUSE_SLOT, false);
    }
    if (name == L"SHOPMENU") {
        // The clock is stopped before the shop is filled, so the money does not change between
        // filling the menu and showing it.
        engine->getPerfTimer()->setPause(DISPATCH_SHOP_PAUSE_SLOT, true);
        fillShopMenu();
    }
    if (name == L"OPTIONENMENU") {
        musicKind = 0;
        // The resolution slider shows the mode in effect; a mode the list
        // lacks leaves it in place and no resolution choice pending.
        showCurrentDisplayMode();
        if (Orvo::GUIWindow* frame = dispatchFind(gui, L"O_OptionenFrame")) {
            dispatchReconnect(frame->goalReached, this, &SolitaireGame2::onOptionsFrameGoalReached);
        }
    }
    if (name == L"HILFEMENU") {
        musicKind = 0;
        if (auto* label = dispatchFindAs<Orvo::GUILabel>(gui, L"H_HilfeLabel")) {
            dispatchReconnect(label->rectChanged, this, &SolitaireGame2::onHelpLabelResized);
            // The same direct call as for the tutorial texts: the label has its size already, and
            // rectChanged would report only the next change.
            onHelpLabelResized(*label);
        }
        if (Orvo::GUIWindow* frame = dispatchFind(gui, L"H_Hilfemenue")) {
            dispatchReconnect(frame->goalReached, this, &SolitaireGame2::onHelpMenuGoalReached);
        }
        // The help opens at its first page each time, whatever page was shown when it was last
        // closed.
        showHelpPage(0, 0);
    }
    if (name == L"CREDITSMENU") {
        musicKind = 0;
        if (auto* label = dispatchFindAs<Orvo::GUILabel>(gui, L"C_Version")) {
            const Orvo::Text* text = dispatchText(L"VERSION");
            const std::array<int32_t, 4>& version = Orvo::getAppInfo().getProductVersionNumbers();
            // Only the first two of the four version numbers are shown. Without the "VERSION" text
            // the label is emptied, so no raw format appears.
            label->setText(text != nullptr ? text->format(2, version[0], version[1]) : std::wstring());
        }
    }
    if (name == L"LEVELAUSWAHLMENU") {
        musicKind = 1;
        musicRestart = true;
        // The order matters: buildLevelSelect computes the chapter results and copies them into
        // chapterFlags, applyChapterFlags comes after that, and markLevelToBlink reads the same
        // results to find an open chapter.
        buildLevelSelect();
        applyChapterFlags();
        markLevelToBlink();
        // The info line shows the selection, not its label's bare format.
        showLevelInfo(selectedChapter, selectedLevel);
        // startNextStorySequence is called on every opening because it stands first in the
        // condition. The progress is refreshed only if no sequence began and the map was reached
        // without a previous menu or from the tutorial menu.
        if (!startNextStorySequence() && (previous == nullptr || previousName == L"TUTORIALMENU")) {
            refreshCampaignProgress();
        }
    }
    // The map fades out when it is really left. The tutorial menu is an exception, because the map
    // stays visible while that one is open.
    if (previous != nullptr && previousName == L"LEVELAUSWAHLMENU" && name != L"LEVELAUSWAHLMENU" &&
        name != L"TUTORIALMENU" && levelSelectWindow != nullptr) {
        levelSelectWindow->blendToGoal(L"AUS", 1.0, false);
    }

    if (musicKind != kindBefore) {
        // The restart wish is handed over and cleared only together with a change of kind. If the
        // kind stays the same, the running music is left alone and the wish stays set for the next
        // change.
        selectMusic(musicRestart);
        musicRestart = false;
    }
    if (name == L"FREIESSPIELMENU" && solitaireManager != nullptr) solitaireManager->refreshFreeGameSelection();
}

// ---------------------------------------------------------------------------
// Button clicks.

void SolitaireGame2::onButtonClicked(Orvo::GUIWindow& window) {
    // Receives the left click of every window, as connectGuiControls wires it, and decides by the
    // window's name. Tutorials and a running story see the click first; after them comes one long
    // chain in which the first matching name wins.
    const std::wstring name = window.getName();
    ExtendedTutorialManager::getInstance()->onGuiClick(name);

    // A running story part that has its picture takes the click here and the tutorial manager is
    // not asked. In all other cases the tutorial manager may consume the click, and then no button
    // action follows.
    if (currentStoryPart != nullptr && !storyWaitsForItsPicture()) {
        if (name == L"T_STORY_CLICK") {
            Orvo::FRect area{};
            if (storyPictureWindow != nullptr) {
                // The click is measured against the story picture, or against the whole back
                // buffer if the GUI has no picture window. With neither, the area stays empty and
                // the position becomes (0, 0).
                area = storyPictureWindow->getScreenRect();
            } else if (platform::gfx::Device* device = d3dInterface->getDevice();
                       device != nullptr && device->getBackBuffer()) {
                area = {0.0f, 0.0f, static_cast<float>(device->getBackBuffer()->width()),
                        static_cast<float>(device->getBackBuffer()->height())};
            }
            const platform::math::Vector2 mouse = mousePosition();
            const float width = area.x_max - area.x_min, height = area.y_max - area.y_min;
            // Turns the mouse position into a fraction of the area, independent of the resolution:
            // x = 500 in an area from 100 to 900 gives 0.5. An area without width or height gives
            // 0, which avoids a division by zero.
            const float u = width != 0.0f ? (mouse.x - area.x_min) / width : 0.0f;
            const float v = height != 0.0f ? (mouse.y - area.y_min) / height : 0.0f;
            // onClick answers whether the part is finished by this click; only then does the
            // sequence end. The other click window ends it without asking the part.
            if (currentStoryPart->onClick(u, v)) endStorySequence();
        } else if (name == L"T_END_STORY_CLICK") {
            endStorySequence();
        }
    } else if (solTutorialManager->onGuiClick(window)) {
        return;
    }

    // A wallpaper button: its picture into the wallpaper folder.
    if (name.find(L"WALLPAPER") != std::wstring::npos) {
        Orvo::TextureManager* textures = d3dInterface != nullptr ? d3dInterface->getTextureManager() : nullptr;
        Orvo::Texture2D* texture = nullptr;
        // The button carries both names: its window name is the texture to look up, and its user
        // id gives the file name. If either leads to nothing, no file is written and no message
        // appears.
        const std::wstring file = plainFileName(window.getUserId());
        if (textures != nullptr && textures->findTexture2D(name, texture) && texture != nullptr && !file.empty()) {
            const std::wstring folder = wallpaperFolder();
            const std::wstring path = folder + L"\\" + file + L".png";
            // The folder is tested before the write, because with an empty folder the path would
            // consist of the file name alone. Only after a successful write are the folder and the
            // "saved" menu opened.
            if (!folder.empty() && dispatchWriteTexturePng(*texture, path)) {
                openFolderInFileManager(folder);
                if (auto* status = dispatchFindAs<Orvo::GUILabel>(guiSystem, L"EWS_STATUS")) {
                    // The status line's format is read through the label's text id and filled with
                    // the full path, so it names the file just written.
                    if (const Orvo::Text* text = dispatchText(status->getTextId())) {
                        status->setText(text->format(1, path));
                    }
                }
                // The menu is optional: without it in the GUI files the picture is still saved and
                // the folder still opened.
                if (menuManager->findMenu(L"EXTRASMENUW_SAVED") != nullptr) {
                    dispatchOpen(menuManager, L"EXTRASMENUW_SAVED");
                }
            } else {
                Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_ERROR,
                                 L"Wallpaper not written: " + path + L"\n");
            }
        }
    }

    if (name == L"FG_StartButton" || name == L"FG_Preview") {
        // The empty string is the game number: a fresh game asks for none, while a replay from the
        // highscores passes one in the same place.
        startGame(true, false, std::wstring(), true, true);
    } else if (name == L"HSE_COPYSEED") {
        // The stored number is cleared and the entry's game name is written into the seed field,
        // so the player can start that game again from there.
        gameNumber.clear();
        if (editedHighscore != nullptr) {
            if (Orvo::GUILabel* seed = dispatchLabelOf(dispatchFind(guiSystem, L"FG_SEED"))) {
                seed->setText(editedHighscore->getGameName());
            }
        }
        dispatchOpen(menuManager, L"STATISTIKENGAMEMENU");
    } else if (name == L"HSE_DELETE") {
        SolVariant* variant = solitaireManager != nullptr ? solitaireManager->getCurrentVariant() : nullptr;
        if (variant != nullptr && editedHighscore != nullptr) {
            // Searches by address, not by content, so exactly the edited entry goes, even if
            // another one holds the same result.
            HighscoreList& list = variant->highscores;
            auto found = std::find_if(list.begin(), list.end(), [this](const Orvo::Ref<HighscoreEintrag>& entry) {
                return entry.get() == editedHighscore;
            });
            if (found != list.end()) {
                // Cleared before the erase: the list holds the reference to the entry, and this
                // plain pointer must not outlive it. The order also lets the search above still
                // compare with it.
                editedHighscore = nullptr;
                list.erase(found);
            }
        }
        dispatchOpen(menuManager, L"STATISTIKENGAMEMENU");
    } else if (name == L"HSE_SPIELEN") {
        if (editedHighscore != nullptr) {
            // The number is copied into a local before the running game is ended, so the new start
            // does not depend on the highscore entry any more.
            const std::wstring number = editedHighscore->getGameName();
            solitaireManager->endGame(false);
            startGame(false, false, number, true, true);
        }
    } else if (name == L"I_END_GAME") {
        if (endGameButton != nullptr) endGameButton->setGoal(L"AUS");
        if (kartenmanager != nullptr) kartenmanager->endGame();
    } else if (name == L"P_NEUSTART" || name == L"A_RESTART") {
        // The game menu is opened before the restart, so the new game begins with its own menu
        // active. The current mode is kept by passing storyMode on.
        dispatchOpen(menuManager, L"INGAMEMENU");
        startGame(false, storyMode, std::wstring(), true, false);
    } else if (name == L"P_HILFE" || name == L"I_Info") {
        dispatchOpen(menuManager, L"INGAMEMENU");
        solitaireManager->startVariantTutorial(true);
    } else if (name == L"P_ENDE") {
        // Read later by the buttons of the result menu: a story game that was left leads back to
        // the map and not on to the next level.
        gameLeft = true;
        // The game is counted as ended before the menu opens: the free-game
        // menu shows the variant's games played as it opens.
        solitaireManager->endGame(false);
        dispatchOpen(menuManager, storyMode ? L"LEVELAUSWAHLMENU" : L"FREIESSPIELMENU");
        saveProfiles();
    } else if (name == L"STG_RESET") {
        // Reset, refresh, save: the menu is filled again so that it shows the cleared values, and
        // the profiles are saved so that the reset survives the end of the program.
        if (SolVariant* variant = solitaireManager->getCurrentVariant()) dispatchResetVariant(*variant);
        fillGameStatisticsMenu();
        saveProfiles();
    } else if (name == L"ST_RESET") {
        // Clears every variant and then the overall statistics, which are kept separately under
        // "DEFAULT" and would otherwise still show the old sums.
        for (SolVariant* variant : solitaireManager->getAllVariants()) {
            if (variant != nullptr) dispatchResetVariant(*variant);
        }
        if (Statistik* global = StatistikManager::getInstance().find(L"DEFAULT")) global->reset();
        fillStatisticsMenu();
        saveProfiles();
    } else if (name == L"H_HELP_CREDITS") {
        // Page -1 stands for the credits; the numbered pages begin at 0.
        showHelpPage(-1, 0);
    } else if (name.starts_with(L"H_HELP_S")) {
        // The prefix has eight characters, so the digits start at index 8: "H_HELP_S3" opens page
        // 3. A name without digits after the prefix opens page 0.
        showHelpPage(dispatchLeadingNumber(name.substr(8)), 0);
    } else if (name == L"H_PREV" || name == L"H_NEXT") {
        // The step is worked out on local copies, and the result is then shown through
        // showHelpPage, as with the other help buttons.
        int32_t page = helpPage, subPage = helpSubPage;
        stepHelpPage(page, subPage, name == L"H_NEXT");
        showHelpPage(page, subPage);
    } else if (name == L"P_NEUButton") {
        requestNewProfile();
    } else if (name == L"P_DELButton") {
        deleteActiveProfile();
    } else if (name == L"P_Back") {
        leaveProfileMenu();
    } else if (name == L"NP_CancelButton") {
        cancelNewProfile();
    } else if (name == L"NP_OKButton") {
        confirmNewProfile();
    } else if (name == L"O_UPDATE") {
        // Only a web address is handed on, never a local path or command.
        const std::wstring page = Orvo::getAppInfo().getUpdatePage();
        if (page.starts_with(L"https://") || page.starts_with(L"http://")) {
            if (!platform::os::openWithDesktop(platform::os::wideToUtf8(page))) {
                Orvo::logMessage(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_WARNING,
                                 L"Update page not opened: " + page + L"\n");
                // The notice is only queued here and not shown at once, so the click on the
                // options menu can finish first.
                waitingDataNotices.emplace_back(UPDATE_PAGE_NOT_OPENED_TEXT);
            }
        } else {
            Orvo::logMessage(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_INFO,
                             L"No update service in this build: the player is told\n");
            waitingDataNotices.emplace_back(NO_UPDATE_SERVICE_TEXT);
        }
    } else if (name == L"O_Back") {
        leaveOptionsMenu();
    } else if (name == L"ResetStory") {
        if (Profil* active = profilManager->getActiveProfil()) active->resetStory();
    } else if (name == L"H_ResetTut") {
        if (Profil* active = profilManager->getActiveProfil()) active->resetTutorials();
    } else if (name == L"H_Exit") {
        engine->quit(0);
    } else if (name == L"US_OK") {
        answerDisplayModeConfirmation(true);
    } else if (name == L"US_CANCEL") {
        answerDisplayModeConfirmation(false);
    } else if (name == L"A_BACK" || name == L"A_NEXT") {
        // Both buttons do the same. The progress is saved before anything else starts, so a
        // finished game is on record even if the next level does not begin.
        saveProfiles();
        if (!storyMode) {
            dispatchOpen(menuManager, L"FREIESSPIELMENU");
        } else if (gameLeft || !hasNextLevel) {
            dispatchOpen(menuManager, L"LEVELAUSWAHLMENU");
        } else {
            // Copies, because the start changes nextChapter and nextLevel while it runs.
            int32_t chapter = nextChapter, level = nextLevel;
            bool tutorials = true;
            const int32_t started = startCampaignLevel(chapter, level, tutorials);
            if (started == 1) {
                // Result 1 needs the game menu, but it is opened only if it is not active yet, to
                // avoid preparing it twice. Result 2 opens nothing here, and any other result
                // leads back to the map.
                if (!isMenuActive(ingameMenu)) dispatchOpen(menuManager, L"INGAMEMENU");
            } else if (started != 2) {
                dispatchOpen(menuManager, L"LEVELAUSWAHLMENU");
            }
        }
    } else if (name == L"I_Undo_Start" || name == L"I_Undo_Step" || name == L"I_Redo_Step" || name == L"I_Redo_End") {
        const int32_t steps = name == L"I_Undo_Start"  ? DISPATCH_UNDO_TO_START
                              : name == L"I_Undo_Step" ? -1
                              : name == L"I_Redo_Step" ? 1
                                                       : DISPATCH_REDO_TO_END;
        // A result of 0 means that no step was possible, for example at the start of a game. Then
        // there is no sound, and no achievement is counted.
        if (kartenmanager != nullptr && kartenmanager->undoStep(steps, true) != 0) {
            dispatchStyleSound(styleManager->getGameStyle(), SOUND_UNDO, L"UNDO");
            // All four buttons count here, and three of them have a further counter of their own:
            // a click on "I_Undo_Start" raises both UNDO_USED and UNDOSTART_USED.
            dispatchCount(achivementManager, L"UNDO_USED");
            if (name == L"I_Undo_Start") dispatchCount(achivementManager, L"UNDOSTART_USED");
            if (name == L"I_Redo_Step") dispatchCount(achivementManager, L"REDO_USED");
            if (name == L"I_Redo_End") dispatchCount(achivementManager, L"REDOEND_USED");
        }
    } else if (name == L"I_Load") {
        // Either outcome opens a menu, so the player learns whether there was a saved game to
        // load.
        dispatchOpen(menuManager, solitaireManager->loadQuickSave() ? L"GAME_LOADED_MENU" : L"GAME_NOTLOADED_MENU");
    } else if (name == L"I_Save") {
        // "Saved" only once the file holds it; else the profile notice.
        if (solitaireManager->storeQuickSave() && saveProfiles(true)) dispatchOpen(menuManager, L"GAME_SAVED_MENU");
    } else if (name == L"I_Shuffle") {
        if (kartenmanager != nullptr) kartenmanager->shuffleCards();
        dispatchStyleSound(styleManager->getGameStyle(), SOUND_MIX, L"MIX");
        dispatchCount(achivementManager, L"SHUFFLE_USED");
    } else if (name == L"I_TIPP") {
        // Reported before the hint is shown. The tip button is also tied to the cool-down set up
        // in connectGuiControls.
        onTipUsed();
        if (kartenmanager != nullptr) kartenmanager->showHint(false);
        dispatchCount(achivementManager, L"TIPP_USED");
    } else if (name == L"LA_CLOSE" || name == L"LA_AuswahlFrame") {
        if (levelSelectWindow != nullptr) levelSelectWindow->blendToGoal(L"AUS", 1.0, false);
    } else if (&window == tooltipTypeLabel) {
        // Steps through the three types in a ring: 0, 1, 2 and back to 0. The label is not written
        // here; the style manager's signal, connected in connectGuiControls, takes care of it.
        styleManager->setTooltipType(
            static_cast<TooltipType>((static_cast<int32_t>(styleManager->getTooltipType()) + 1) % 3));
    } else if (&window == particleAmountLabel) {
        const float amount = styleManager->getPartikelSpawnMult();
        // Steps from 0 to 0.5 to 1 and back to 0. The limits 0.75 and 0.25 lie between the three
        // values, so a stored amount that is slightly off still moves to the next one.
        styleManager->setPartikelSpawnMult(amount > 0.75f ? 0.0f : amount > 0.25f ? 1.0f : 0.5f);
    }
}

// ---------------------------------------------------------------------------
// Control wiring.

void SolitaireGame2::connectGuiControls() {
    Orvo::GUISystem* gui = guiSystem;
    // Without a GUI nothing is wired and the members keep their values. Windows missing from the
    // GUI files are tolerated one by one further down.
    if (gui == nullptr) return;

    // Every window's click reaches the button dispatcher first.
    Orvo::GUIWindowList all;
    gui->getAllWindows(all);
    // This has to come before the special click handlers. The reconnect removes this object's
    // connections from leftClicked, so handlers added earlier would be lost; added later, they run
    // besides the dispatcher.
    for (Orvo::GUIWindow* window : all) dispatchReconnect(window->leftClicked, this, &SolitaireGame2::onButtonClicked);

    // Connects a handler to one named tooltip parameter of a window. A missing window or parameter
    // is skipped, so callers can pass the result of a search directly.
    auto tooltip = [this](Orvo::GUIWindow* window, const wchar_t* param,
                          void (SolitaireGame2::*handler)(Orvo::GUIWindow&, Orvo::GUITooltipParam&, std::wstring&)) {
        if (window == nullptr) return;
        if (Orvo::GUITooltipParam* found = window->findTooltipParam(param)) {
            dispatchReconnect(found->textRequested, this, handler);
        }
    };
    // Connects a handler to the window's own drawing and returns the window, or null. Callers can
    // store the result in a member in the same step.
    auto drawn = [this, gui](const wchar_t* name, void (SolitaireGame2::*handler)(Orvo::GUIWindow&, const bool&)) {
        Orvo::GUIWindow* window = dispatchFind(gui, name);
        if (window != nullptr) window->drawnSelf.connect(this, handler);
        return window;
    };
    // Adds a click handler on top of the dispatcher connected above, so a click on such a window
    // reaches both.
    auto clicked = [this, gui](const wchar_t* name, void (SolitaireGame2::*handler)(Orvo::GUIWindow&)) {
        Orvo::GUIWindow* window = dispatchFind(gui, name);
        if (window != nullptr) window->leftClicked.connect(this, handler);
        return window;
    };

    cardTooltipWindow = dispatchFind(gui, L"TMPWINDOW");
    tooltip(cardTooltipWindow, L"KARTEN_TOOLTIP", &SolitaireGame2::onCardTooltipText);

    drawn(L"O_CARDSSET_PREVIEW", &SolitaireGame2::onCardSetPreviewDrawn);
    drawn(L"O_CARDSSETBACK_PREVIEW", &SolitaireGame2::onCardBackPreviewDrawn);
    drawn(L"O_BACK_PREVIEW", &SolitaireGame2::onBackgroundPreviewDrawn);
    clicked(L"O_CARDSSET_NEXT", &SolitaireGame2::onCardSetNext);
    clicked(L"O_CARDSSET_PREV", &SolitaireGame2::onCardSetPrev);
    clicked(L"O_CARDSSETBACK_NEXT", &SolitaireGame2::onCardBackNext);
    clicked(L"O_CARDSSETBACK_PREV", &SolitaireGame2::onCardBackPrev);
    clicked(L"O_BACK_NEXT", &SolitaireGame2::onBackgroundNext);
    clicked(L"O_BACK_PREV", &SolitaireGame2::onBackgroundPrev);

    // The table windows; without "I_DRAW" the frame draws the table itself.
    if (Orvo::GUIWindow* table = dispatchFind(gui, L"I_DRAW")) {
        // The table window and its render window are handed over together and only if the first
        // exists; the second may be null.
        renderer.setTableWindows(table, dispatchFind(gui, L"I_RenderWindow"));
    }
    renderer.setParticleWindow(dispatchFind(gui, L"I_RenderWindowOverlay"));

    // Display options.
    if (Orvo::PresentParams* params = d3dInterface != nullptr ? d3dInterface->getPresentParams() : nullptr) {
        // The device settings store "windowed", so the value is turned round here. Chosen and
        // current state start out equal, which means no change is pending.
        currentFullscreen = !params->windowed;
        chosenFullscreen = currentFullscreen;
    }
    if (auto* slider = dispatchFindAs<Orvo::GUISlider>(gui, L"FullscreenSlider")) {
        slider->setRange(0.0f, 1.0f);
        slider->valueChanged.connect(this, &SolitaireGame2::onFullscreenSliderChanged);
        slider->setValue(chosenFullscreen ? 1.0f : 0.0f);
        // The handler is called directly after the value is set, so its work is done even if the
        // slider already stood at this value.
        onFullscreenSliderChanged(*slider, slider->getValue());
    }
    // A check button itself (not a check box around one), as the options'
    // GUI file and the confirmation's revert take it.
    if (auto* box = dispatchFindAs<Orvo::GUICheckboxButton>(gui, L"O_Fullscreen")) {
        // The state is set before the handler is connected, so showing the present mode does not
        // count as a choice by the player.
        box->setChecked(chosenFullscreen);
        box->checkedChanged.connect(this, &SolitaireGame2::onFullscreenCheckboxChanged);
        if (auto* label = dynamic_cast<Orvo::GUILabel*>(box->findWindow(L"O_Fullscreen_Label"))) {
            // The label inside the box must be set by hand here, because the change handler is not
            // connected yet when the box gets its state.
            label->setTextId(chosenFullscreen ? L"O_AN" : L"O_AUS");
        }
    }
    if (auto* slider = dispatchFindAs<Orvo::GUISlider>(gui, L"AufloesungSlider")) {
        const size_t modes = displayModes != nullptr ? displayModes->size() : 0;
        // The slider's value is an index into the list of modes: 12 modes give the range 0 to 11.
        // The empty list needs its own case, since 0 - 1 would wrap round to a huge unsigned
        // number.
        slider->setRange(0.0f, modes > 0 ? static_cast<float>(modes - 1) : 0.0f);
        slider->valueChanged.connect(this, &SolitaireGame2::onResolutionSliderChanged);
        // The mode in effect only when the list holds it (see onMenuChanged).
        if (currentModeIndex >= 0 && static_cast<size_t>(currentModeIndex) < modes) {
            slider->setValue(static_cast<float>(currentModeIndex));
            onResolutionSliderChanged(*slider, slider->getValue());
        }
    }

    // Volume and style sliders.
    struct Hundred {
        const wchar_t* name;
        void (SolitaireGame2::*handler)(Orvo::GUISlider&, const float&);
        float value;
    };
    // All four sliders run from 0 to 100. The volumes are stored in that range already, while the
    // two style values are fractions: 0.35 is shown as 35. Without the globals both volumes start
    // at 100.
    const Hundred sliders[] = {
        {L"SoundSlider", &SolitaireGame2::onSoundVolumeChanged,
         globals != nullptr ? globals->getSoundVolume() : 100.0f},
        {L"MusicSlider", &SolitaireGame2::onMusicVolumeChanged,
         globals != nullptr ? globals->getMusicVolume() : 100.0f},
        {L"ScaleSlider", &SolitaireGame2::onScaleSliderChanged, styleManager->getScaleParam() * 100.0f},
        {L"RandomSlider", &SolitaireGame2::onRandomSliderChanged, styleManager->getStyleParam() * 100.0f},
    };
    for (const Hundred& entry : sliders) {
        if (auto* slider = dispatchFindAs<Orvo::GUISlider>(gui, entry.name)) {
            slider->setRange(0.0f, 100.0f);
            // Connected first, then set, then called once directly, so each setting takes effect
            // at start-up and not only when the player moves the slider.
            slider->valueChanged.connect(this, entry.handler);
            slider->setValue(entry.value);
            (this->*entry.handler)(*slider, slider->getValue());
        }
    }

    // Cursor choices.
    using ClickHandler = void (SolitaireGame2::*)(Orvo::GUIWindow&);
    // The handlers take no number, so there is one for each cursor; the place in this array must
    // match the digit in the window's name.
    const ClickHandler cursorHandlers[4] = {&SolitaireGame2::onCursor0Clicked, &SolitaireGame2::onCursor1Clicked,
                                            &SolitaireGame2::onCursor2Clicked, &SolitaireGame2::onCursor3Clicked};
    for (int i = 0; i < 4; ++i) {
        // Each cursor can be chosen by two windows, for example "O_Cursor2" and "O_C2", and both
        // are tied to the same handler. Only the first one shows the picture.
        Orvo::GUIWindow* button = clicked((L"O_Cursor" + std::to_wstring(i)).c_str(), cursorHandlers[i]);
        // The button shows the cursor it chooses.
        Orvo::Texture2DAnimation* cursor =
            cursorAnimations.size() > 9u + i ? cursorAnimations[9u + static_cast<size_t>(i)] : nullptr;
        // The four pictures are the entries 9 to 12 of the cursor animations. If the list is
        // shorter, the button keeps its own look and still works.
        if (button != nullptr && cursor != nullptr) {
            const Orvo::AnimationFrame& frame = cursor->getCurrentFrame();
            Orvo::GUIDrawOptions& look = button->getDrawOptions();
            look.texBackground = Orvo::Ref<Orvo::Texture2D>(frame.texture.get());
            // The frame is one part of its texture, so the source rectangle is set along with the
            // texture and switched on by inUse.
            look.backRect.rect = frame.source;
            look.backRect.inUse = true;
        }
        clicked((L"O_C" + std::to_wstring(i)).c_str(), cursorHandlers[i]);
    }
    applyMouseCursorSetting();

    // Card-set sets: five check boxes that behave as one choice.
    using CheckHandler = void (SolitaireGame2::*)(Orvo::GUICheckboxButton&);
    const CheckHandler setHandlers[5] = {&SolitaireGame2::onCardSetSet0Checked, &SolitaireGame2::onCardSetSet1Checked,
                                         &SolitaireGame2::onCardSetSet2Checked, &SolitaireGame2::onCardSetSet3Checked,
                                         &SolitaireGame2::onCardSetSet4Checked};
    // The saved choice is turned into its position once, so exactly the box with that number is
    // checked below. If the position is outside 0 to 4, none is.
    const uint32_t setIndex = styleManager->getKartensetSetIndex(styleManager->getKartensetSet());
    for (uint32_t i = 0; i < 5; ++i) {
        auto* box = dispatchFindAs<Orvo::GUICheckbox>(gui, L"O_CARDSETSET" + std::to_wstring(i));
        Orvo::GUICheckboxButton* button = box != nullptr ? box->getButton() : nullptr;
        if (button == nullptr) continue;
        // Set before the handler is connected, so filling the boxes does not act like five choices
        // in a row.
        button->setChecked(setIndex == i);
        button->checkedChanged.connect(this, setHandlers[i]);
        // Each box learns the four others, not itself. The relation has to be entered from both
        // sides, which the outer loop does when it reaches the other box.
        for (uint32_t other = 0; other < 5; ++other) {
            if (other == i) continue;
            // The name for a later load of the box's look, the peer for now:
            // names are resolved into peers only while the GUI loads.
            const std::wstring peer = L"O_CARDSETSET" + std::to_wstring(other) + L"_BUTTON";
            button->addGroupName(peer);
            button->addGroupPeer(dispatchFindAs<Orvo::GUICheckboxButton>(gui, peer));
        }
    }

    // Show-tutorial check boxes.
    Profil* active = profilManager != nullptr ? profilManager->getActiveProfil() : nullptr;
    // The table pairs each box with the address of its member, so the loop can fill the member and
    // wire the button in one go. The member is reset to null when the GUI has no such box.
    const std::pair<const wchar_t*, Orvo::GUICheckbox**> tutBoxes[] = {
        {L"T_HELP_CHECKBOX_1", &tutorialMenuShowTutsBox},
        {L"H_HELP_CHECKBOX_2", &helpMenuShowTutsBox},
        {L"NP_HELP_CHECKBOX_3", &newProfileShowTutsBox},
    };
    for (const auto& [boxName, member] : tutBoxes) {
        *member = dispatchFindAs<Orvo::GUICheckbox>(gui, boxName);
        Orvo::GUICheckboxButton* button = *member != nullptr ? (*member)->getButton() : nullptr;
        if (button == nullptr) continue;
        // The profile's setting is written before the signal is connected, so it does not come
        // back as a change by the player. Without an active profile the boxes keep the state from
        // the GUI files.
        if (active != nullptr) button->setChecked(active->getShowTutorials());
        button->checkedChanged.connect(this, &SolitaireGame2::onShowTutorialsChanged);
    }

    // In-game displays; what their labels were filled with before belongs
    // to the windows found before.
    ingameDisplayMemo.labels.clear();
    pointsWindow = dispatchFind(gui, L"I_Points");
    points2Window = dispatchFind(gui, L"I_Points2");
    timeWindow = dispatchFind(gui, L"I_Time");
    multiplierWindow = dispatchFind(gui, L"I_Multiplier");
    comboWindow = dispatchFind(gui, L"I_Combo");
    itemWindow = dispatchFind(gui, L"I_Item");
    medalTotalWindow = dispatchFind(gui, L"I_GesMed");
    // Searched as a progress bar, because the cool-down below is shown on it; a window of another
    // type leaves this null.
    tipButton = dispatchFindAs<Orvo::GUIProgressBar>(gui, L"I_TIPP");
    comboGoalWindow = dispatchFind(gui, L"I_ComboANI");
    itemGoalWindow = dispatchFind(gui, L"I_ItemANI");

    // The tip's cool-down: ten seconds from a use to the next.
    tipCooldown.setValues(0.0f, 10.0f, 0.0f, 0.0f, false);
    tipCooldown.active = true;
    tipCooldown.speed = 0.1f;
    dispatchReconnect(tipCooldown.reachedEnd, this, &SolitaireGame2::onTipCooldownEnded);
    dispatchReconnect(tipCooldown.changed, this, &SolitaireGame2::onTipCooldownChanged);
    // Called once by hand so that the tip button shows its starting state before the cool-down
    // reports a change.
    onTipCooldownChanged(tipCooldown);

    tutorialArrowAnimation = findAnimation(L"T_PFEIL_ANI");

    // Gods.
    godsWindow = dispatchFind(gui, L"I_GODS");
    // The number of gods decides the size of both lists, which share one index. Without the
    // globals there are no gods, and both lists are empty.
    const uint32_t godCount = globals != nullptr ? globals->getGodCount() : 0;
    godBars.assign(godCount, nullptr);
    godReminderTimers.assign(godCount, -1.0f);
    for (uint32_t i = 0; i < godCount; ++i) {
        // The windows are numbered from 1 and the lists from 0, so god 0 belongs to "I_GODS_1". A
        // missing bar stays null in its place, which keeps the numbers of the others right.
        auto* bar = dispatchFindAs<Orvo::GUIProgressBar>(gui, L"I_GODS_" + std::to_wstring(i + 1));
        godBars[i] = bar;
        if (bar == nullptr) continue;
        tooltip(bar, L"DEF", &SolitaireGame2::onGodBarTooltip);
        bar->leftClicked.connect(this, &SolitaireGame2::onGodButtonClicked);
        bar->finished.connect(this, &SolitaireGame2::onGodBarFull);
    }

    // Info panels.
    endGameButton = dispatchFind(gui, L"I_END_GAME");
    statisticsPanel = dispatchFind(gui, L"I_Statistiken");
    statisticsHoverZone = dispatchFind(gui, L"I_Statistiken_TZ");
    // A panel and its hover zone work as a pair: the zone reports the mouse and the panel is
    // changed when it draws. With one of them missing, neither is connected.
    if (statisticsPanel != nullptr && statisticsHoverZone != nullptr) {
        statisticsPanel->preDraw.connect(this, &SolitaireGame2::onStatisticsPreDraw);
        statisticsHoverZone->mouseEntered.connect(this, &SolitaireGame2::onStatisticsHoverEnter);
        statisticsHoverZone->mouseLeft.connect(this, &SolitaireGame2::onStatisticsHoverLeave);
    }
    helpPanel = dispatchFind(gui, L"I_Help");
    helpHoverZone = dispatchFind(gui, L"I_Help_TZ");
    if (helpPanel != nullptr && helpHoverZone != nullptr) {
        helpPanel->preDraw.connect(this, &SolitaireGame2::onHelpPreDraw);
        helpHoverZone->mouseEntered.connect(this, &SolitaireGame2::onHelpHoverEnter);
        helpHoverZone->mouseLeft.connect(this, &SolitaireGame2::onHelpHoverLeave);
    }
    gameNameLabel = dispatchFind(gui, L"I_GameName");
    if (gameNameLabel != nullptr) gameNameLabel->preDraw.connect(this, &SolitaireGame2::onGameNamePreDraw);
    tooltip(pointsWindow, L"DEF", &SolitaireGame2::onPointsTooltip);

    // Result windows and their stars.
    const wchar_t* const results[5] = {L"I_ABSCHLUSS_NIX", L"I_ABSCHLUSS_BRONZE", L"I_ABSCHLUSS_SILBER",
                                       L"I_ABSCHLUSS_GOLD", L"I_ABSCHLUSS_PERFEKT"};
    // Runs parallel to the result names above. The first result is the one without a medal and has
    // no star, so its entry is null and is skipped in the loop.
    const wchar_t* const stars[5] = {nullptr, L"I_BRONZE_STERN", L"I_SILBER_STERN", L"I_GOLD_STERN",
                                     L"I_PERFEKT_STERN"};
    for (size_t i = 0; i < 5; ++i) {
        resultWindows[i] = dispatchFind(gui, results[i]);
        resultStarWindows[i] = stars[i] != nullptr ? dispatchFind(gui, stars[i]) : nullptr;
        if (resultStarWindows[i] != nullptr) {
            resultStarWindows[i]->preDraw.connect(this, &SolitaireGame2::onResultStarPreDraw);
        }
    }
    medalStarAnimation = findAnimation(L"I_ABSCHLUSS_STERN");

    // Level select.
    drawn(L"LA_AuswahlFrame", &SolitaireGame2::onMapFrameDrawn);
    levelSelectWindow = dispatchFind(gui, L"LA_LEVELAUSWAHL");
    chapterScoreWindow = dispatchFind(gui, L"LA_LEVELAUSWAHL_SCORE");
    // Built as campaignLayout[chapter][level]. The code that handles hovering and clicks takes
    // these two positions as the chapter and level numbers, so the order of the entries carries
    // meaning.
    campaignLayout.clear();
    if (SolCategorie* campaign = solitaireManager != nullptr ? solitaireManager->findKategorie(L"KAMPAGNE") : nullptr) {
        for (size_t chapter = 0; chapter < campaign->games.size(); ++chapter) {
            Orvo::GUIWindowList buttons;
            // The name part includes "_LEVEL_" right after the number, so the search for chapter 1
            // does not also find the buttons of chapter 10.
            gui->findWindows(buttons,
                             Orvo::GUINameFilter(L"LA_KAP_" + std::to_wstring(chapter) + L"_LEVEL_", L"_LABEL"));
            // The position after sorting is used as the level number, so the names of the buttons
            // decide which level a click starts.
            std::sort(buttons.begin(), buttons.end(), Orvo::NamedObject::lessByName);
            for (Orvo::GUIWindow* button : buttons) {
                button->leftClicked.connect(this, &SolitaireGame2::onLevelClicked);
                button->mouseEntered.connect(this, &SolitaireGame2::onLevelHover);
                button->mouseLeft.connect(this, &SolitaireGame2::onLevelHoverLeave);
                button->preDraw.connect(this, &SolitaireGame2::onLevelButtonPreDraw);
                tooltip(button, L"LEVEL_TOOLTIP", &SolitaireGame2::onLevelTooltip);
            }
            // Added even when no button was found. An empty row keeps the following chapters at
            // their own numbers.
            campaignLayout.push_back(std::move(buttons));
        }
    }

    // Chapter buildings and their flags.
    Orvo::GUIWindowList buildings;
    gui->findWindows(buildings, Orvo::GUINameFilter(L"BUILDING_"));
    // This order is the chapter order. The windows, records, flags and goals filled below all
    // share the index, and onChapterHover reads the chapter number from it.
    std::sort(buildings.begin(), buildings.end(), Orvo::NamedObject::lessByName);
    bounceWindows = buildings;
    bounceRecords.assign(buildings.size(), BounceRecord{});
    chapterFlags.clear();
    bounceGoals.clear();
    for (Orvo::GUIWindow* building : buildings) {
        Orvo::GUIWindow* flag = building->findWindow(L"LA_FLAGGE");
        // A building without a flag still gets an entry with a null window, so that the positions
        // agree with bounceWindows. The result starts at 0 and is filled in by buildLevelSelect.
        chapterFlags.emplace_back(flag, 0);
        // Building and flag get the same handlers, so the chapter's tooltip appears over either
        // one; onChapterHover looks in both lists for this reason.
        for (Orvo::GUIWindow* hover : {building, flag}) {
            if (hover == nullptr) continue;
            hover->mouseEntered.connect(this, &SolitaireGame2::onChapterHover);
            tooltip(hover, L"KAPITEL_TOOLTIP", &SolitaireGame2::onChapterTooltip);
        }
        bounceGoals.push_back(nullptr);
    }

    levelInfoLabel = dispatchFindAs<Orvo::GUILabel>(gui, L"LA_INFO");
    drawn(L"LA_PARTIKEL_EBENE", &SolitaireGame2::onParticleLayerDrawn);
    // The window is kept as well as connected, because onButtonClicked measures clicks on the
    // story picture against its rectangle.
    storyPictureWindow = drawn(L"T_STORY_BILD", &SolitaireGame2::onStoryPictureDrawn);

    // Level animations.
    levelAnimationWindows.clear();
    levelAnimations.clear();
    gui->findWindows(levelAnimationWindows, Orvo::GUINameFilter(L"LA_ANI_OBJ_", L"_LABEL"));
    for (Orvo::GUIWindow* window : levelAnimationWindows) {
        // The animation bears the window's name. One entry is added for each window, found or not,
        // because onMapFrameDrawn pairs the two lists by position.
        levelAnimations.push_back(findAnimation(window->getName()));
    }

    // The centre frame and the border around it.
    randCenterWindow = dispatchFind(gui, L"R_RANDCENTER");
    randMenuWindow = drawn(L"R_RANDMENU", &SolitaireGame2::onBorderFrameDrawn);

    // Shop.
    wildcardWindow = drawn(L"S_WILDCARD", &SolitaireGame2::onWildcardPictureDrawn);
    jokerWindow = drawn(L"S_JOKER", &SolitaireGame2::onJokerPictureDrawn);
    clicked(L"S_WILDCARD_NEXT", &SolitaireGame2::onWildcardNext);
    clicked(L"S_WILDCARD_PREV", &SolitaireGame2::onWildcardPrev);
    if (wildcardWindow != nullptr) wildcardWindow->leftClicked.connect(this, &SolitaireGame2::onBuyWildcard);
    if (jokerWindow != nullptr) jokerWindow->leftClicked.connect(this, &SolitaireGame2::onBuyJoker);

    // Achievements.
    if (achivementManager != nullptr) {
        for (Achivement* achivement : achivementManager->getAchivements()) {
            // The handler is attached to each achievement singly, since the medal is reported by
            // the achievement itself and not by the manager.
            achivement->onMedalChanged.connect(this, &SolitaireGame2::onAchivementMedalChanged);
        }
        playTimeAchivement = achivementManager->find(L"AC_TIME");
    }
    achivementPopup = dispatchFind(gui, L"SOLITAIRE_ACHIVEMENT");
    achivementPopupParticleWindow = dispatchFind(gui, L"SOLITAIRE_ACHIVEMENT_PARTIKEL");

    // Tooltip type and particle amount.
    tooltipTypeLabel = dispatchFindAs<Orvo::GUILabel>(gui, L"O_TOOLTIPTYPE");
    // The label is searched first and then written through the handler, so it shows the present
    // type at once. From here on the style manager's signal keeps it up to date, also after a
    // click on the label.
    onTooltipTypeChanged(styleManager->getTooltipType());
    dispatchReconnect(styleManager->tooltipTypeChanged, this, &SolitaireGame2::onTooltipTypeChanged);
    particleAmountLabel = dispatchFindAs<Orvo::GUILabel>(gui, L"O_PARTIKELSPWANMULT");
    onParticleAmountChanged(styleManager->getPartikelSpawnMult());
    // The style manager's signals go through dispatchReconnect: the manager is not one of the
    // GUI's windows, so an earlier connection could still be there when the controls are wired
    // again.
    dispatchReconnect(styleManager->partikelSpawnMultChanged, this, &SolitaireGame2::onParticleAmountChanged);
}

}  // namespace Solitaire
