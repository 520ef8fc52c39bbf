// Input routing and screenshots of the game object: the mouse goes to the
// GUI first and, when no GUI window takes it and a game is shown, to the
// camera and the card table; keys add the two capture keys and close the
// in-game info panels.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/app_info.h"
#include "engine/core/logger.h"
#include "engine/core/perf_timer.h"
#include "engine/core/ref.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/resources/textures/render_to_texture.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/input/key_state.h"
#include "engine/runtime/input/mouse_state.h"
#include "engine/runtime/sound/playing_sound_cue.h"
#include "engine/runtime/sound/sound_banks.h"
#include "engine/runtime/sound/sound_interface.h"
#include "game/app/screenshot_names.h"
#include "game/app/solitaire_game2.h"
#include "game/app/story_links.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/table/kartenmanager.h"
#include "game/table/style/play_sound.h"
#include "platform/gfx/device.h"
#include "platform/gfx/image.h"
#include "platform/gfx/texture.h"
#include "platform/os/folders.h"
#include "platform/os/test_reset.h"

namespace Solitaire {

namespace {

constexpr unsigned char INPUT_KEY_F7 = 0x41;
constexpr unsigned char INPUT_KEY_F8 = 0x42;
constexpr int32_t INPUT_PREVIEW_FLAGS = 5;
constexpr int32_t INPUT_PREVIEW_MARGIN = 50;
// The pause slot of the game clock that a game tutorial holds while its box
// is open (set and cleared with the tutorials' start and end).
constexpr unsigned char INPUT_TUTORIAL_PAUSE_SLOT = 7;

// The table took a move (its history grew by a step since before): a game
// tutorial's box may still be open over it, but the player plays on, and
// the time played counts from here.
void inputClockRunsAfterMove(Orvo::PerfTimer* timer, const Kartenmanager& table, int32_t stepBefore) {
    if (timer != nullptr && table.getIndex() != stepBefore) timer->setPause(INPUT_TUTORIAL_PAUSE_SLOT, false);
}

// The number the next screenshot tries first; files already there are
// skipped, so earlier pictures (also of earlier runs) are kept.
uint32_t inputScreenshotCounter = 0;

// The user's data folder, made when missing; empty when it cannot be.
std::wstring inputUserFolder() {
    const std::wstring folder = Orvo::getAppInfo().getUserPath();
    if (folder.empty() || !platform::os::createFolders(folder)) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_ERROR,
                         L"User folder not available: " + folder + L"\n");
        return std::wstring();
    }
    return folder;
}

}  // namespace

void resetScreenshotCounterForTests() { inputScreenshotCounter = 0; }

}  // namespace Solitaire

ORVO_REGISTER_TEST_RESET(EngineState, [] { Solitaire::resetScreenshotCounterForTests(); })

namespace Solitaire {

bool SolitaireGame2::runDeferredMenuTutorials() {
    if (!menuTutorialsDeferred) return false;
    menuTutorialsDeferred = false;
    if (Orvo::GUIMenuN* menu = menuManager->getActiveMenu()) onMenuChanged(*menu, menu);
    return true;
}

bool SolitaireGame2::closeInfoPanels() {
    if (gameNameLabel != nullptr && gameNamePresenceTarget > 0.5f) {
        gameNamePresenceTarget = 0.0f;
        gameNameLabel->blendToGoal(L"AUS", 1.0, false);
        if (helpPending) showHelpPanel();
        return true;
    }
    if (helpPanel != nullptr && helpPresenceTarget > 0.5f) {
        helpPresenceTarget = 0.0f;
        helpPanel->blendToGoal(L"AUS", 1.0, false);
        holdClockForRules(false);
        return true;
    }
    return false;
}

void SolitaireGame2::updateOverlayInput() {
    // The map's own buttons and keys must not end a story sequence half way
    // or leave the map from under its tutorials; over the other menus the
    // player goes on working the menu its tutorial explains.
    Orvo::GUIMenuN* overlay = tutorialMenu.find(menuManager);
    if (overlay == nullptr) return;
    const bool storyShows = currentStoryPart != nullptr && !storyWaitsForItsPicture();
    overlay->setModal(storyShows || isMenuActive(levelSelectMenu));
}

bool SolitaireGame2::guiTakesMouse() const {
    const Orvo::GUIWindow* hover = guiSystem->getHoverWindow();
    return hover != nullptr && hover->getOptions().inputIgnore == 0 && hover != cardTooltipWindow;
}

void SolitaireGame2::onKeyDown(Orvo::KeyState&, const unsigned char& key) {
    if (runDeferredMenuTutorials()) return;
    if (key == INPUT_KEY_F7) takeScreenshot();
    if (key == INPUT_KEY_F8) saveVariantPreview();
    closeInfoPanels();
}

void SolitaireGame2::onMouseButtonDown(Orvo::MouseState& mouse, const Orvo::OrvoMouseButton& button) {
    // Until the table takes a press, a double click that follows is not
    // the table's.
    pressTakenAboveTable = true;
    if (runDeferredMenuTutorials()) return;
    if (medalPresentationActive && medalTimer > 0.0f) medalSkipRequested = true;
    guiSystem->mouseDown(mouse, button);
    if (closeInfoPanels()) return;
    cardDragActive = false;
    if (guiTakesMouse()) {
        playSound(L"KLICK2");
        return;
    }
    pressTakenAboveTable = false;
    // The table camera pans and zooms on movement only; a press alone never
    // ends with it.
    camera.onMouseButton(mouse, button);
    if (!isMenuActive(ingameMenu) || kartenmanager == nullptr) return;
    if (kartenmanager->getClickMode() != CLICK_MODE_NONE && button != Orvo::MOUSE_LEFT) {
        kartenmanager->setClickMode(CLICK_MODE_NONE);
        return;
    }
    const int32_t stepBefore = kartenmanager->getIndex();
    kartenmanager->handleClick(mouse, button, mappedMousePosition());
    inputClockRunsAfterMove(engine->getPerfTimer(), *kartenmanager, stepBefore);
    cardDragActive = true;
}

void SolitaireGame2::onMouseDoubleClick(Orvo::MouseState& mouse, const Orvo::OrvoMouseButton& button) {
    if (runDeferredMenuTutorials()) return;
    // The second press of a double click whose first press a window took
    // (the tutorial's "Weiter" that ended the tutorial and faded with it)
    // must not land on the table that lies under it now.
    if (pressTakenAboveTable) return;
    if (closeInfoPanels()) return;
    if (guiTakesMouse()) {
        playSound(L"KLICK2");
        return;
    }
    camera.onMouseButton(mouse, button);
    if (!isMenuActive(ingameMenu) || kartenmanager == nullptr) return;
    const int32_t stepBefore = kartenmanager->getIndex();
    kartenmanager->onMouseButton(mouse, button, mappedMousePosition());
    inputClockRunsAfterMove(engine->getPerfTimer(), *kartenmanager, stepBefore);
}

void SolitaireGame2::onMouseAxis(Orvo::MouseState& mouse, const Orvo::OrvoAchse& axis) {
    guiSystem->mouseMove(mouse, axis);
    if (guiTakesMouse()) return;
    if (camera.onMouseAxis(mouse, axis)) return;
    if (!isMenuActive(ingameMenu) || kartenmanager == nullptr) return;
    kartenmanager->onMouseMove(mouse, axis, mappedMousePosition());
}

void SolitaireGame2::onMouseButtonUp(Orvo::MouseState& mouse, const Orvo::OrvoMouseButton& button) {
    guiSystem->mouseUp(mouse, button);
    if (guiTakesMouse()) {
        playSound(L"KLICK");
        // A card run dragged from the table still ends on the table.
        if (!cardDragActive) return;
    }
    if (!isMenuActive(ingameMenu) || kartenmanager == nullptr) return;
    const int32_t stepBefore = kartenmanager->getIndex();
    kartenmanager->onMouseRelease(mouse, button, mappedMousePosition());
    inputClockRunsAfterMove(engine->getPerfTimer(), *kartenmanager, stepBefore);
    cardDragActive = false;
}

void SolitaireGame2::onHoverWindowChanged(Orvo::GUIWindow* window) {
    if (window == nullptr || dynamic_cast<Orvo::GUIButton*>(window) == nullptr) return;
    if (window->getOptions().inputIgnore != 0) return;
    Orvo::SoundInterface* sound = Orvo::SoundInterface::existingInstance();
    Orvo::Soundbank* bank = sound != nullptr ? sound->getDefaultSoundbank() : nullptr;
    if (bank == nullptr) return;
    // The cue plays to its end; the reference it comes with is not kept.
    Orvo::Ref<Orvo::PlayingSoundCue>::adopt(bank->playCue(L"OverButton", true));
}

bool SolitaireGame2::takeScreenshot() {
    platform::gfx::Device* device = d3dInterface->getDevice();
    const std::shared_ptr<platform::gfx::Surface> backBuffer = device != nullptr ? device->getBackBuffer() : nullptr;
    if (backBuffer == nullptr) return false;
    std::vector<uint32_t> pixels;
    const uint32_t width = backBuffer->width(), height = backBuffer->height();
    if (device->readPixels(*backBuffer, pixels) < 0 || pixels.size() != static_cast<size_t>(width) * height) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_ERROR, L"Screenshot: picture not readable\n");
        return false;
    }
    // The back buffer has no alpha of its own: the picture is opaque.
    for (uint32_t& pixel : pixels) pixel |= 0xFF000000u;
    const std::wstring folder = inputUserFolder();
    if (folder.empty()) return false;
    const uint32_t number = nextFreeScreenshotNumber(folder, inputScreenshotCounter);
    inputScreenshotCounter = number + 1;
    const std::wstring path = folder + L"\\" + screenshotFileName(number);
    if (!platform::gfx::writePng(platform::os::toNativePath(path), width, height, pixels)) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_ERROR, L"Screenshot not written: " + path + L"\n");
        return false;
    }
    Orvo::logMessage(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_INFO, L"Screenshot: " + path + L"\n");
    return true;
}

bool SolitaireGame2::saveVariantPreview() {
    const bool wasRenderToTexture = renderer.isRenderToTexture();
    renderer.setRenderToTexture(true);
    renderer.setRenderFlags(INPUT_PREVIEW_FLAGS);

    bool saved = false;
    platform::gfx::Device* device = d3dInterface->getDevice();
    Orvo::RenderToTexture* target = renderer.getRenderTarget();
    std::shared_ptr<platform::gfx::Surface>* surface = target != nullptr ? target->getSurface() : nullptr;
    std::vector<uint32_t> pixels;
    if (device != nullptr && surface != nullptr && *surface != nullptr && device->readPixels(**surface, pixels) >= 0) {
        const int32_t width = static_cast<int32_t>((*surface)->width());
        const int32_t height = static_cast<int32_t>((*surface)->height());
        int32_t left = width, top = height, right = 0, bottom = 0;
        if (pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height)) {
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    if ((pixels[static_cast<size_t>(y) * width + x] >> 24) == 0) continue;
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x + 1);
                    bottom = std::max(bottom, y + 1);
                }
            }
        }
        const std::wstring name = plainFileName(solitaireManager->getPreviewFile());
        if (right > left && bottom > top && !name.empty()) {
            left = std::max(0, left - INPUT_PREVIEW_MARGIN);
            top = std::max(0, top - INPUT_PREVIEW_MARGIN);
            right = std::min(width, right + INPUT_PREVIEW_MARGIN);
            bottom = std::min(height, bottom + INPUT_PREVIEW_MARGIN);
            std::vector<uint32_t> box;
            box.reserve(static_cast<size_t>(right - left) * static_cast<size_t>(bottom - top));
            for (int32_t y = top; y < bottom; ++y) {
                const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y) * width;
                box.insert(box.end(), row + left, row + right);
            }
            // Into the user's folder under the plain name: the program's own
            // data is never written.
            const std::wstring folder = inputUserFolder();
            const std::wstring path = folder + L"\\" + name;
            saved = !folder.empty() &&
                    platform::gfx::writePng(platform::os::toNativePath(path), static_cast<uint32_t>(right - left),
                                            static_cast<uint32_t>(bottom - top), box);
            if (!saved)
                Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_ERROR,
                                 L"Preview not written: " + path + L"\n");
        }
    }
    renderer.setRenderToTexture(wasRenderToTexture);
    return saved;
}

}  // namespace Solitaire
