// The game object's per-frame work: the update that advances everything
// that moves, the frame it draws, and the handlers that keep the timing and
// the display consistent (window activation, the tutorials' pause, a new
// resolution, the cursor option, the border fill of the menus).
#include <cmath>

#include "engine/core/math_helpers.h"
#include "engine/core/picture_changes.h"
#include "engine/core/perf_timer.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_progress_bar.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_drawer.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/gui/menu/links/gui_menu_edit_label.h"
#include "engine/gui/tutorial/tutorial_manager.h"
#include "engine/gui/tutorial/tutorial_strip.h"
#include "engine/resources/animations/texture_2d_animation.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/resources/fonts/text.h"
#include "engine/resources/language_manager.h"
#include "engine/resources/sprites/base_sprite.h"
#include "engine/resources/sprites/frect.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/input/direct_input_state.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/runtime/sound/music_player.h"
#include "game/app/fixed_step.h"
#include "game/app/solitaire_game2.h"
#include "game/progress/profil_manager.h"
#include "game/app/story_links.h"
#include "game/progress/story/story_part.h"
#include "game/progress/tutorial/extended_tutorial.h"
#include "game/table/my_globals.h"
#include "game/table/particles/sol_partikel_manager.h"
#include "game/table/stats/achivement.h"
#include "game/table/style/background.h"
#include "game/table/style/game_style.h"
#include "game/table/style/play_sound.h"
#include "game/table/style/style_manager.h"
#include "platform/gfx/device.h"
#include "platform/window/window.h"

namespace Solitaire {

namespace {

constexpr uint32_t SOLFRAME_GREY = 0xFF808080u;
constexpr uint32_t SOLFRAME_WHITE = 0xFFFFFFFFu;
constexpr uint32_t SOLFRAME_PAUSE_SHADE = 0xA0000000u;
constexpr uint32_t SOLFRAME_TARGET_DEPTH_STENCIL =
    platform::gfx::CLEAR_TARGET | platform::gfx::CLEAR_ZBUFFER | platform::gfx::CLEAR_STENCIL;
// The value a GUI tree clears the stencil to before its clipping windows
// write their bits.
constexpr uint32_t SOLFRAME_GUI_STENCIL = 1;
constexpr int32_t SOLFRAME_ALL_RENDER_FLAGS = -1;
constexpr uint32_t SOLFRAME_CENTRED_TEXT = 5;  // horizontally and vertically centred
constexpr uint32_t SOLFRAME_CURSOR_FLAGS = 5;
constexpr size_t SOLFRAME_FIRST_POINTER = 9;
constexpr size_t SOLFRAME_FIRST_GOD_CURSOR = 13;
constexpr float SOLFRAME_MEDAL_FADE_OUT = 1.0f;

// The medal presentation's banner and sound of a result.
struct SolframeMedal {
    const wchar_t* window;
    uint32_t sound;
};

SolframeMedal solframeMedalOf(int32_t result) {
    switch (result) {
    case 2: return {L"I_ABSCHLUSS_BRONZE", SOUND_BRONZE};
    case 3: return {L"I_ABSCHLUSS_SILBER", SOUND_SILBER};
    case 4: return {L"I_ABSCHLUSS_GOLD", SOUND_GOLD};
    case 5: return {L"I_ABSCHLUSS_PERFEKT", SOUND_PERFEKT};
    default: return {L"I_ABSCHLUSS_NIX", SOUND_LOSE};
    }
}

void solframeAdvance(Orvo::Texture2DAnimation* animation, double seconds) {
    if (animation != nullptr) animation->update(seconds);
}

Orvo::Texture2D* solframeFrameTexture(Orvo::Texture2DAnimation* animation, platform::gfx::Rect& source) {
    if (animation == nullptr) return nullptr;
    const Orvo::AnimationFrame& frame = animation->getCurrentFrame();
    source = frame.source;
    return frame.texture.get();
}

// The label of a label window, or of a button's inner label.
Orvo::GUILabel* solframeLabelOf(Orvo::GUIWindow* window) {
    if (auto* label = dynamic_cast<Orvo::GUILabel*>(window)) return label;
    if (auto* button = dynamic_cast<Orvo::GUIButton*>(window)) return button->getLabel();
    return nullptr;
}

// Moves current toward target by dt, then clamps it to [0, 1].
void solframeStepPresence(float& current, float target, float dt) {
    if (target > current) current += dt;
    if (current > target) current -= dt;
    current = current < 0.0f ? 0.0f : (current > 1.0f ? 1.0f : current);
}

platform::math::Vector2 solframeCentre(const Orvo::FRect& rect) {
    return {(rect.x_min + rect.x_max) * 0.5f, (rect.y_min + rect.y_max) * 0.5f};
}

}  // namespace

bool SolitaireGame2::isMenuActive(const wchar_t* name) const {
    const Orvo::GUIMenuN* menu = menuManager->findMenu(name);
    return menu != nullptr && menu->isActive();
}

bool SolitaireGame2::isMenuActive(Orvo::KeptMenu& kept) const {
    const Orvo::GUIMenuN* menu = kept.find(menuManager);
    return menu != nullptr && menu->isActive();
}

void SolitaireGame2::update() {
    Orvo::PerfTimer* timer = engine->getPerfTimer();
    const double dtGame = timer->getDeltaTime();
    const double dtReal = timer->getDeltaUpTime();

    guiSystem->update(dtReal);
    menuManager->update(dtReal);
    engineTutorials->update(dtReal);
    updateOverlayInput();
    // The texture clock and the once-a-second tick.
    secondTicker.advance(dtReal);
    if (!windowActive) return;

    if (isMenuActive(ingameMenu)) {
        updateGameBlock(dtGame, dtReal);
    } else {
        updateMenuBlock(dtReal);
    }
    if (medalPresentationActive) updateMedalPresentation(dtReal);
    updateCountUp(dtReal);
    updateCardTooltipPosition();
    updateMusicFades(static_cast<float>(dtReal));
    levelBlinkTimer -= dtGame;
    if (levelBlinkTimer <= -0.8) levelBlinkTimer = 0.0;
    if (currentStoryPart != nullptr && !storyWaitsForItsPicture() &&
        currentStoryPart->update(static_cast<float>(dtReal))) {
        endStorySequence();
    }
    updatePanelPresence(dtReal);
    updateAnimations(dtReal);
    updateBounces(dtReal);
    if (isMenuActive(newProfileMenu)) updateNewProfileFont();
    if (isMenuActive(optionsMenu)) updateOptionsTimers(dtReal);
    updateAchivementPopups(dtReal);
    showWaitingDataNotice();
    notePictureChanges();
}

bool SolitaireGame2::tableHasFocus() const {
    const Orvo::GUIWindow* hover = guiSystem->getHoverWindow();
    const bool guiTakesMouse = hover != nullptr && hover->getOptions().inputIgnore == 0 && hover != cardTooltipWindow;
    return !guiTakesMouse && !kartenmanager->isHoverOnDynamicPile();
}

platform::math::Vector2 SolitaireGame2::mousePosition() const {
    const Orvo::MouseState& mouse = Orvo::DirectInputInterface::getDirectInputState().mouseState;
    return {mouse.pixelX, mouse.pixelY};
}

platform::math::Vector2 SolitaireGame2::mappedMousePosition() const { return renderer.windowToTarget(mousePosition()); }

void SolitaireGame2::updateGameBlock(double dtGame, double dtReal) {
    stepAccumulator += dtGame;
    float tutorialTime = static_cast<float>(dtGame);
    ExtendedTutorialManager* extended = ExtendedTutorialManager::getInstance();
    extended->update(tutorialTime);

    const FixedStep fixed = takeFixedStep(stepAccumulator, stepLength);
    if (fixed.advance > 0.0) {
        stepAccumulator = fixed.backlog;
        const double step = fixed.advance;
        const bool focus = tableHasFocus();
        const platform::math::Vector2 mouse = mousePosition();
        edgeScrollFlags = camera.update(step, &mouse, focus);
        kartenmanager->update(step, step, mappedMousePosition());
        partikelManager->update(static_cast<float>(step), -1);
        tipCooldown.update(static_cast<float>(step));
        updateGameDisplay();
        for (size_t i = 0; i < godBars.size() && i < godReminderTimers.size(); ++i) {
            remindWhenFull(godBars[i], godReminderTimers[i], static_cast<float>(dtReal), L"GOD_READY_EMITTER_ERINNERN");
        }
        remindWhenFull(tipButton, tipReminderTimer, static_cast<float>(dtReal), L"TIPP_READY_EMITTER_ERINNERN");
    }
    if (dtGame == 0.0) {
        // The game time stands still (a tutorial runs): the table's display
        // stays alive.
        if (extended->isRunning()) partikelManager->update(static_cast<float>(dtReal), -1);
        const Orvo::TutorialStrip* strip = engineTutorials->getActiveStrip();
        const bool extraCardPage =
            isMenuActive(tutorialMenu) && strip != nullptr && strip->getName() == L"EXTRACARD_FOUND";
        kartenmanager->update(0.0, extraCardPage ? 0.0 : dtReal, mappedMousePosition());
    }
    if (playTimeAchivement != nullptr) playTimeAchivement->setValue(playTimeAchivement->getValue() + dtGame);
}

void SolitaireGame2::remindWhenFull(Orvo::GUIProgressBar* bar, float& timer, float dtReal, const wchar_t* emitter) {
    if (bar == nullptr || bar->getFraction() < 1.0f) return;
    timer -= dtReal;
    if (timer > 0.0f) return;
    timer = Orvo::randomFloat(5.0f, 10.0f);
    const platform::math::Vector2 centre = solframeCentre(bar->getScreenRect());
    spawnEmitterOnPath(emitter, centre, centre, 0.25f, 2);
}

void SolitaireGame2::updateMenuBlock(double dtReal) {
    edgeScrollFlags = 0;
    if (ExtendedTutorialManager::getInstance()->isRunning()) {
        partikelManager->update(static_cast<float>(dtReal), -1);
    } else {
        partikelManager->update(static_cast<float>(dtReal), 2);
        // The story's effects run over the map as well.
        partikelManager->update(static_cast<float>(dtReal), PARTIKEL_LAYER_STORY);
    }
    if (!isMenuActive(pauseMenu)) {
        kartenmanager->update(0.0, dtReal, mappedMousePosition());
        return;
    }
    cardTooltipShown = false;
    if (cardTooltipWindow == nullptr) return;
    placeCardTooltipWindow(-1000.0f, -1000.0f);
    if (guiSystem->getHoverWindow() == cardTooltipWindow) guiSystem->setHoverWindow(nullptr);
}

void SolitaireGame2::updateMedalPresentation(double dtReal) {
    if (isMenuActive(L"GAME_LOST_MENU")) return;
    const float previous = medalTimer;
    medalTimer -= static_cast<float>(dtReal);
    if (medalSkipRequested) medalTimer = -1.0f;
    if (storyMode) {
        if (previous >= medalShowTime && medalShowTime >= medalTimer) {
            const SolframeMedal medal = solframeMedalOf(lastResult);
            if (Orvo::GUIWindow* banner = guiSystem->findWindow(medal.window)) banner->blendToGoal(L"AN", 1.0, false);
            if (GameStyle* style = styleManager->getGameStyle()) playSound(style->getSound(medal.sound));
        }
        if (previous > SOLFRAME_MEDAL_FADE_OUT && SOLFRAME_MEDAL_FADE_OUT >= medalTimer) {
            for (Orvo::GUIWindow* banner : resultWindows) {
                if (banner != nullptr) banner->blendToGoal(L"WEG", 1.0, false);
            }
        }
    }
    if (medalTimer <= 0.0f) {
        playSound(L"COUNT_POINTS");
        menuManager->activateMenuByName(L"AUSWERTUNGMENU", -1.0);
        medalPresentationActive = false;
    }
}

void SolitaireGame2::updateCountUp(double dtReal) {
    if (countUpLabel == nullptr || !isMenuActive(L"AUSWERTUNGMENU")) return;
    pointsCountUp.update(static_cast<float>(dtReal));
    if (Orvo::LanguageManager* texts = engine->getLanguageManager()) {
        if (const Orvo::Text* text = texts->getText(countUpLabel->getTextId())) {
            const std::wstring points = formatNumber(static_cast<int32_t>(pointsCountUp.value));
            countUpLabel->setText(text->format(1, points));
        }
    }
    if (pointsCountUp.progress >= 1.0f) countUpLabel = nullptr;
}

void SolitaireGame2::updateCardTooltipPosition() {
    if (cardTooltipWindow == nullptr || !cardTooltipShown) return;
    const platform::math::Vector2 mouse = mousePosition();
    const Orvo::GUIWindow* parent = cardTooltipWindow->getParent();
    const Orvo::FRect parentRect = parent != nullptr ? parent->getScreenRect() : Orvo::FRect();
    placeCardTooltipWindow(mouse.x - 20.0f - parentRect.x_min, mouse.y - 20.0f - parentRect.y_min);
}

void SolitaireGame2::placeCardTooltipWindow(float x, float y) {
    // Only pixels: no share of the parent or the screen moves it.
    Orvo::GUIRectParams& rect = cardTooltipWindow->getRectParams();
    rect.position = Orvo::GUIPosParam();
    rect.size = Orvo::GUIPosParam();
    rect.position.x_off = x;
    rect.position.y_off = y;
    rect.size.x_off = 40.0f;
    rect.size.y_off = 40.0f;
    cardTooltipWindow->calcScreenRect();
}

void SolitaireGame2::updatePanelPresence(double dtReal) {
    const float dt = static_cast<float>(dtReal);
    if (gameNamePresence != gameNamePresenceTarget) {
        solframeStepPresence(gameNamePresence, gameNamePresenceTarget, dt);
    } else if (helpPresence != helpPresenceTarget) {
        solframeStepPresence(helpPresence, helpPresenceTarget, dt);
    }
}

void SolitaireGame2::updateAnimations(double dtReal) {
    for (Orvo::Texture2DAnimation* animation : levelAnimations) solframeAdvance(animation, dtReal);
    const bool leftHeld =
        Orvo::DirectInputInterface::getDirectInputState().mouseState.isButtonDown(Orvo::OrvoMouseButton(0));
    for (size_t i = 0; i < cursorAnimations.size() && i < SOLFRAME_FIRST_GOD_CURSOR; ++i) {
        const bool pointer = i >= SOLFRAME_FIRST_POINTER;
        solframeAdvance(cursorAnimations[i], pointer && !leftHeld ? -dtReal : dtReal);
    }
    solframeAdvance(tutorialArrowAnimation, dtReal);
    solframeAdvance(medalStarAnimation, dtReal);
}

void SolitaireGame2::updateBounces(double dtReal) {
    for (size_t i = 0; i < bounceRecords.size() && i < bounceGoals.size() && i < bounceWindows.size(); ++i) {
        BounceRecord& record = bounceRecords[i];
        Orvo::GUIAnimationsGoal* goal = bounceGoals[i];
        Orvo::GUIWindow* window = bounceWindows[i];
        if (record.time < 0.0f || goal == nullptr || window == nullptr) continue;
        record.time -= static_cast<float>(dtReal) * record.speed;
        window->setGoal(goal->getName());
        if (record.time > 0.0f) {
            const Orvo::FRect old = window->getScreenRect();
            float phase = std::fmod(record.time + 0.5f, 2.0f);
            if (phase > 1.0f) phase = 2.0f - phase;
            const float k = record.duration != 0.0f ? record.time / record.duration * record.amplitude : 0.0f;
            const float lo = 1.0f - k, hi = 1.0f + k;
            const float width = old.getWidth() * (hi + (lo - hi) * phase);
            const float height = old.getHeight() * (lo + (hi - lo) * phase);
            const Orvo::GUIWindow* parent = window->getParent();
            const Orvo::FRect parentRect = parent != nullptr ? parent->getScreenRect() : Orvo::FRect();
            Orvo::GUIRectParams& rect = window->getRectParams();
            rect.anchor = 20;
            rect.position = Orvo::GUIPosParam();
            rect.size = Orvo::GUIPosParam();
            rect.position.x_off = (old.x_min + old.x_max) * 0.5f - width * 0.5f - parentRect.x_min;
            rect.position.y_off = old.y_max - height - parentRect.y_min;
            rect.size.x_off = width;
            rect.size.y_off = height;
            window->calcScreenRect();
        } else if (record.time > -1.0f) {
            window->setGoal(goal->getName());
            record.time = -1.0f;
        }
    }
}

void SolitaireGame2::updateNewProfileFont() {
    Orvo::GUILabel* label = solframeLabelOf(guiSystem->findWindow(L"NP_ProfilName_LABEL"));
    if (label == nullptr) return;
    const bool taken = profilManager->findProfil(label->getText()) != nullptr;
    const wchar_t* style = taken ? L"NP_FontStyle_ERR" : L"NP_FontStyle_OK";
    label->setFontStyle(style, 0);
    label->setFontStyle(style, 1);

    // A name that fills the field takes no more characters: the caption
    // says so, rather than keys doing nothing.
    const Orvo::GUIMenuN* menu = newProfileMenu.find(menuManager);
    const auto* edit =
        menu != nullptr ? dynamic_cast<const Orvo::GUIMenuEditLabelN*>(menu->findLink(L"NP_NAME")) : nullptr;
    if (Orvo::GUILabel* caption = solframeLabelOf(guiSystem->findWindow(L"NP_NameCaption")); caption && edit) {
        const bool full = !edit->isClearPending() && label->getText().size() >= edit->getMaxLength();
        const wchar_t* captionText = full ? L"NP_NAME_FULL" : L"NP_NAME_CAPTION";
        if (caption->getTextId() != captionText) caption->setTextId(captionText);
    }
}

void SolitaireGame2::updateOptionsTimers(double dtReal) {
    optionsMenuTime += dtReal;
    backgroundPreviewTimer += dtReal;
    if (backgroundPreviewTimer < 1.0) return;
    if (Background* background = styleManager->getBackground()) background->pickRandomTexture();
    backgroundPreviewTimer = 0.0;
}

void SolitaireGame2::updateAchivementPopups(double dtReal) {
    if (achivementPopup == nullptr) return;
    if (achivementPopupTime > 0.0f) {
        achivementPopupTime -= static_cast<float>(dtReal);
        if (achivementPopupTime <= 0.0f) hideAchivementPopup();
        return;
    }
    if (achivementQueue.empty() || !canShowAchivementPopup(achivementQueue.front())) return;
    Achivement* next = achivementQueue.front();
    showAchivementPopup(next);
    // The popup may have changed the queue; the shown entry goes.
    if (!achivementQueue.empty() && achivementQueue.front() == next) achivementQueue.erase(achivementQueue.begin());
}

void SolitaireGame2::render() {
    platform::gfx::Device* device = d3dInterface->getDevice();
    if (device == nullptr) return;
    // The pointer's place, taken once for the frame (the position alone: a
    // copy of the mouse's whole state would copy its signals' connections).
    const Orvo::MouseState& mouseState = Orvo::DirectInputInterface::getDirectInputState().mouseState;
    const platform::math::Vector2 pointer{mouseState.pixelX, mouseState.pixelY};
    // Changes that told where they lie (a label's new text, a sparkle) are
    // drawn there only: the rest of the back buffer still holds the last
    // frame. Each such area is a pass that draws everything as always,
    // clipped to it; one present shows them all.
    const bool partial = Orvo::takeChangedAreas(changedAreas);
    if (partial) ++partialFramesDrawn;
    animationsDrawn.clear();
    partikelManager->forgetDrawnLayers();
    renderer.setRenderFlags(SOLFRAME_ALL_RENDER_FLAGS);
    device->beginScene();
    if (!partial) drawPass(pointer, nullptr);
    for (const Orvo::PictureArea& area : changedAreas) {
        const platform::gfx::Rect clip{area.left, area.top, area.right, area.bottom};
        device->setFrameClip(&clip);
        const Orvo::FRect rect(float(area.left), float(area.top), float(area.right), float(area.bottom));
        drawPass(pointer, &rect);
    }
    if (partial) device->setFrameClip(nullptr);
    device->endScene();
    if (device->present() >= 0) ++framesPresented;
}

void SolitaireGame2::drawPass(const platform::math::Vector2& pointer, const Orvo::FRect* changedRect) {
    platform::gfx::Device* device = d3dInterface->getDevice();
    // The stencil is cleared with the rest, to the value the GUI's trees
    // start from: the first tree then finds it clean and leaves out a clear
    // of its own, unless the table wrote a stencil bit in between.
    device->clear(0, nullptr, SOLFRAME_TARGET_DEPTH_STENCIL, SOLFRAME_GREY, 1.0f, SOLFRAME_GUI_STENCIL);
    // In this order, each finished before the next: the table, the GUI (the
    // table's windows draw the table in their place among the windows, with
    // the GUI's sprite), the pause overlay and the cursor over everything.
    drawTableWithoutTableWindow();
    guiSystem->draw(changedRect);
    // The overlays with the GUI's sprite: every picture of the menus and the
    // table then goes through one program, and the sprite batcher's effect
    // is never built for the few quads drawn here.
    Orvo::BaseSprite* sprite = Orvo::getGUISprite();
    if (sprite == nullptr) sprite = gameSprite;
    if (sprite != nullptr) {
        sprite->Begin(Orvo::D3DXSPRITE_ALPHABLEND);
        if (!windowActive) drawPauseOverlay(*sprite);
        drawCursor(*sprite, pointer);
        sprite->End();
    }
}

void SolitaireGame2::drawTableWithoutTableWindow() {
    // The table is drawn by its GUI window ("I_DRAW") once the controls are
    // wired; a GUI without that window still shows the running game.
    if (!isMenuActive(ingameMenu) || guiShowsTable()) return;
    if (!tableStandIn) tableStandIn = Orvo::Ref<Orvo::GUIWindow>::adopt(new Orvo::GUIWindow(std::wstring(L"TABLE")));
    Orvo::BaseSprite* sprite = Orvo::getGUISprite();
    if (sprite == nullptr) return;
    ++tablesDrawnWithoutWindow;
    sprite->Begin(Orvo::D3DXSPRITE_ALPHABLEND);
    renderer.onTableWindowDrawn(*tableStandIn, true);
    sprite->End();
}

bool SolitaireGame2::guiShowsTable() {
    static const std::wstring tableWindowName(L"I_DRAW");
    // A window taken out of the GUI, renamed or replaced is noticed here:
    // the one kept must still be in a tree under that name.
    const Orvo::GUIWindow* kept = tableWindowFound.get();
    if (kept != nullptr && kept->getName() == tableWindowName && guiSystem->holdsWindow(kept)) return true;
    tableWindowFound = Orvo::Ref<Orvo::GUIWindow>(guiSystem->findWindow(tableWindowName));
    return tableWindowFound != nullptr;
}

void SolitaireGame2::drawPauseOverlay(Orvo::BaseSprite& sprite) {
    platform::gfx::Rect screen{};
    d3dInterface->getScreenRect(screen);
    // The text first: it joins the open batch, and the shade drawn after it
    // covers it (as when the shade waited for the sprite batcher's end).
    Orvo::LanguageManager* texts = engine->getLanguageManager();
    Orvo::D3DXFontInterface* fonts = engine->getFontInterface();
    if (texts != nullptr && fonts != nullptr) {
        fonts->drawTextWithStyleName(L"PauseFont", texts->getTextString(L"PAUSE"), screen, SOLFRAME_CENTRED_TEXT,
                                     L"PauseText");
    }
    if (globals != nullptr) {
        globals->drawFrame(sprite, screen, 0, SOLFRAME_PAUSE_SHADE, SOLFRAME_PAUSE_SHADE, SOLFRAME_PAUSE_SHADE, 0, 0, 0,
                           0);
    }
}

void SolitaireGame2::drawCursor(Orvo::BaseSprite& sprite, const platform::math::Vector2& at) {
    if (!Orvo::DirectInputInterface::getInstance().isMouseInClient()) return;
    platform::gfx::Rect screenRect{};
    d3dInterface->getScreenRect(screenRect);
    const Orvo::FRect screen(screenRect);
    const float size = screen.getWidth() / 32.0f;
    const int32_t cursorSetting = globals != nullptr ? globals->getMouseCursor() : 3;
    const uint32_t white = SOLFRAME_WHITE;
    platform::gfx::Rect source{};

    const size_t pointerIndex = SOLFRAME_FIRST_POINTER + static_cast<size_t>(cursorSetting);
    if (cursorSetting != 3 && cursorSetting >= 0 && pointerIndex < cursorAnimations.size()) {
        noteAnimationDrawn(cursorAnimations[pointerIndex]);
        if (Orvo::Texture2D* texture = solframeFrameTexture(cursorAnimations[pointerIndex], source)) {
            const Orvo::SpriteDrawParams params(at, {size, size}, 0.0f, {0.0f, 0.0f}, SOLFRAME_CURSOR_FLAGS);
            sprite.drawTexture(texture, &source, &params, 12, 0, &white);
        }
    }
    if (edgeScrollFlags != 0) {
        const size_t column = (edgeScrollFlags & 1) ? 0 : ((edgeScrollFlags & 4) ? 2 : 1);
        const size_t row = (edgeScrollFlags & 2) ? 0 : ((edgeScrollFlags & 8) ? 2 : 1);
        noteAnimationDrawn(cursorAnimations[column + 3 * row]);
        if (Orvo::Texture2D* texture = solframeFrameTexture(cursorAnimations[column + 3 * row], source)) {
            Orvo::FRect target(at.x + size, at.y + size, at.x + 2.0f * size, at.y + 2.0f * size);
            target.keepInside(screen);
            sprite.drawTextureInRect(texture, &source, &target, 1, 1, &white);
        }
    }
    if (isMenuActive(ingameMenu)) {
        static constexpr size_t godCursorOfMode[] = {0, 0, 3, 2, 1};  // click modes 1..4
        const int32_t mode = kartenmanager->getClickMode();
        if (mode >= 1 && mode <= 4) {
            const size_t index = SOLFRAME_FIRST_GOD_CURSOR + godCursorOfMode[mode];
            if (index < cursorAnimations.size()) noteAnimationDrawn(cursorAnimations[index]);
            Orvo::Texture2D* texture =
                index < cursorAnimations.size() ? solframeFrameTexture(cursorAnimations[index], source) : nullptr;
            if (texture != nullptr) {
                const float godSize = screen.getWidth() * 50.0f / 1024.0f;
                const platform::math::Vector2 offset =
                    cursorSetting == 3 ? platform::math::Vector2{15.0f, 20.0f} : platform::math::Vector2{size, size};
                const Orvo::FRect target(at.x + offset.x, at.y + offset.y, at.x + offset.x + godSize,
                                         at.y + offset.y + godSize);
                sprite.drawTextureInRect(texture, &source, &target, 12, 12, &white);
            }
        }
    }
}

void SolitaireGame2::onWindowActive(const bool& active) {
    windowActive = active;
    if (active) {
        // The time spent inactive must not arrive as one frame's delta.
        engine->getPerfTimer()->update();
        engine->getPerfTimer()->update();
    }
    MusicPlayer* player = globals != nullptr ? globals->getMusicPlayer() : nullptr;
    if (player == nullptr) return;
    if (active) {
        player->play();
    } else {
        player->pause();
    }
}

void SolitaireGame2::onTutorialStarted() { engine->getPerfTimer()->setPause(7, true); }

void SolitaireGame2::onTutorialEnded() { engine->getPerfTimer()->setPause(7, false); }

void SolitaireGame2::onResolutionChanged(const uint32_t&, const uint32_t&) {
    const Orvo::FRect table = renderer.getTableRect();
    const platform::gfx::Rect rect{static_cast<int32_t>(table.x_min), static_cast<int32_t>(table.y_min),
                                   static_cast<int32_t>(table.x_max), static_cast<int32_t>(table.y_max)};
    renderer.setRect(rect, false);
    camera.setViewRect(rect);
    camera.setScreenRect(rect);
    styleManager->setScreenScale(table.y_max / 1024.0f);
    styleManager->setViewScreenScale(table.y_max / 768.0f);
    styleManager->setScaleParam(styleManager->getScaleParam());
    // A table on the screen is sized to the new view as after its deal.
    if (kartenmanager != nullptr) kartenmanager->refitCamera = true;
}

void SolitaireGame2::applyMouseCursorSetting() {
    const bool systemCursor = globals == nullptr || globals->getMouseCursor() == 3;
    engine->initParams.getDInputParams().useHardwareCursor = systemCursor;
    // The platform's cursor is always the arrow; only its visibility changes.
    // Only as many steps as the show count needs, so that applying the
    // setting again does not move it.
    if (systemCursor) {
        while (platform::window::cursorShowCount() < 0) platform::window::showCursor(true);
    } else {
        while (platform::window::cursorShowCount() >= 0) platform::window::showCursor(false);
    }
}

void SolitaireGame2::onBorderFrameDrawn(Orvo::GUIWindow& window, const bool& drawn) {
    Orvo::BaseSprite* sprite = Orvo::getGUISprite();
    if (!drawn || randCenterWindow == nullptr || sprite == nullptr) return;
    // A game fills the whole screen, its bars from edge to edge; the menus
    // over it keep their centre without a border.
    if (isMenuActive(ingameMenu)) return;
    // With the GUI's sprite: the windows drawn after the border cover it.
    drawBorders(*sprite, window.getScreenRect(), randCenterWindow->getScreenRect(), packColor(window.getDrawColor()));
}

}  // namespace Solitaire
