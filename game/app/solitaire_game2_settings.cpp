// The options menu: volumes, card design, style sliders, cursor, tooltips,
// particles, and the display mode that is applied on leaving with a timed
// confirmation. The profile menus and the help book are in
// solitaire_game2_settings_profiles.cpp and solitaire_game2_settings_help.cpp.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/logger.h"
#include "engine/gui/controls/gui_checkbox.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_scroll_panel.h"
#include "engine/gui/controls/gui_slider.h"
#include "engine/gui/controls/gui_tooltip.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_drawer.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/resources/fonts/text.h"
#include "engine/resources/language_manager.h"
#include "engine/resources/sprites/base_sprite.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/display_mode_match.h"
#include "game/app/solitaire_game2.h"
#include "game/table/cards/karten_objekt.h"
#include "game/table/my_globals.h"
#include "game/table/style/background.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style_manager.h"
#include "platform/window/window.h"

namespace Solitaire {

namespace {

// Yields null for an empty id or when no language manager exists, so callers test the result
// before formatting with it.
Orvo::Text* optionsText(const std::wstring& id) {
    Orvo::LanguageManager* texts = Orvo::OrvoEngine::getInstance()->getLanguageManager();
    return texts != nullptr && !id.empty() ? texts->getText(id) : nullptr;
}

// The slider's label as a label, or null.
Orvo::GUILabel* optionsSliderLabel(Orvo::GUISlider& slider) { return dynamic_cast<Orvo::GUILabel*>(slider.getLabel()); }

// The slider's label gets the text of id formatted with the value cut to an
// integer; a missing text leaves it as it is.
void optionsFillPercent(Orvo::GUISlider& slider, const wchar_t* id, float value) {
    Orvo::GUILabel* label = optionsSliderLabel(slider);
    const Orvo::Text* text = optionsText(id);
    if (label == nullptr || text == nullptr) return;
    // The cast drops the fraction instead of rounding, so a slider value of 79.9 is shown as 79.
    label->setText(text->format(1, static_cast<int32_t>(value)));
}

// The resolution slider's text of a mode; a rate of 0 (the desktop's, as a
// window has it) is left out rather than shown as "0 Hz".
std::wstring optionsModeText(const Orvo::DisplayMode& mode) {
    std::wstring text = Orvo::D3DInterface::formatDisplayMode(mode, L" ");
    // The suffix is five characters long, so a text ending in "1080 0 Hz" is cut to "1080". Its
    // leading space keeps " 60 Hz" from matching, and a text with some other ending is left whole.
    if (mode.refreshRate == 0 && text.ends_with(L" 0 Hz")) text.resize(text.size() - 5);
    return text;
}

// Null counts as not skipped, which ends the loop in optionsStepBack when a step yields no menu.
// The names are compared exactly, so renaming one of these menus needs the same change here.
bool optionsIsSkippedMenu(const Orvo::GUIMenuN* menu) {
    if (menu == nullptr) return false;
    const std::wstring& name = menu->getName();
    return name == L"USE_SETTINGS_MENU" || name == L"WARNINGMENU" || name == L"OPTIONENMENU";
}

// Steps the history back past the options and its confirmation menus. When
// the history cannot go further back while still on one of them, the main
// menu is opened instead of stepping on the spot for ever.
void optionsStepBack(Orvo::GUIMenuManagerN* menus) {
    if (menus == nullptr) return;
    // Taken before the step so that an index that has not moved shows the start of the history was
    // reached.
    int32_t position = menus->getHistoryIndex();
    Orvo::GUIMenuN* reached = menus->stepHistory(-1, -1.0);
    while (optionsIsSkippedMenu(reached)) {
        if (menus->getHistoryIndex() == position) {
            menus->activateMenuByName(L"HAUPTMENU", -1.0);
            return;
        }
        // Renewed before every further step, since the test above must compare with the last step
        // only. Going from index 2 to 1 continues the loop; staying at 1 while still on a skipped
        // menu opens HAUPTMENU.
        position = menus->getHistoryIndex();
        reached = menus->stepHistory(-1, -1.0);
    }
}

// Maps 0..1 to 0..255 with rounding, so 0.5 becomes 128. The range is clamped first because
// casting a float outside the target type's range is undefined.
uint8_t optionsChannel(float c) {
    if (c >= 1.0f) return 255;
    if (c <= 0.0f) return 0;
    return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

// Packs alpha into the top byte, then red, green and blue, so opaque red is 0xFFFF0000. The
// parameters come in a different order, with alpha last.
uint32_t optionsArgb(float r, float g, float b, float a) {
    return uint32_t(optionsChannel(a)) << 24 | uint32_t(optionsChannel(r)) << 16 | uint32_t(optionsChannel(g)) << 8 |
           optionsChannel(b);
}

// A soft shadow of 32 black copies around the window, then the picture
// tinted with the window's colour.
void optionsDrawPreview(Orvo::BaseSprite* sprite, Orvo::GUIWindow& window, Orvo::Texture2D* picture) {
    if (sprite == nullptr || picture == nullptr) return;
    const Orvo::FRect rect = window.getScreenRect();
    const platform::math::Color c = window.getDrawColor();
    // Scaled with the window's alpha so the shadow fades along with the window. At full alpha each
    // copy gets 0.03 * 255, rounded to 8; below a window alpha of about 0.065 it rounds to 0.
    const uint32_t shadow = optionsArgb(0.0f, 0.0f, 0.0f, 0.03f * c.a);
    constexpr float PI = 3.14159265358979f;
    // Sixteen directions 22.5 degrees apart close the full circle, and two radii for each give the
    // 32 copies. k = 0 shifts by (0, r), k = 4 by (r, 0).
    for (int k = 0; k < 16; ++k) {
        const float theta = float(k) * 22.5f * PI / 180.0f;
        for (float r : {4.0f, 8.0f}) {
            const float dx = r * std::sin(theta), dy = r * std::cos(theta);
            // Both edges of an axis move by the same amount, so a copy is shifted but keeps the
            // size of the window.
            const Orvo::FRect moved(rect.x_min + dx, rect.y_min + dy, rect.x_max + dx, rect.y_max + dy);
            sprite->drawTextureInRect(picture, nullptr, &moved, Orvo::SDP_STRETCH, Orvo::SDP_STRETCH, &shadow);
        }
    }
    // The picture has to come after the shadow copies, otherwise they would darken it instead of
    // showing only around its edges.
    const uint32_t tint = optionsArgb(c.r, c.g, c.b, c.a);
    sprite->drawTextureInRect(picture, nullptr, &rect, Orvo::SDP_STRETCH, Orvo::SDP_STRETCH, &tint);
}

// Brings the panel's rectangle and state up to date before scrolling, then updates again so the
// new position takes effect. The target is a fixed large number, not the measured content size, so
// landing at the end relies on the panel limiting the position to its own range.
void optionsScrollToEnd(Orvo::GUIScrollPanel& panel) {
    panel.calcScreenRect();
    panel.update(0.0);
    panel.scrollTo(100000.0f, 100000.0f);
    panel.update(0.0);
}

}  // namespace

// ---------------------------------------------------------------- display mode

void SolitaireGame2::readCurrentDisplayMode() {
    // Without a device or its parameters the indices and fullscreen flags keep their last values.
    if (d3dInterface == nullptr || d3dInterface->getInitParams() == nullptr) return;
    matchDisplayMode(*d3dInterface->getInitParams());
}

// Matched on the size: the configured refresh rate is seldom one the display
// reports, and an unmatched mode would make the options menu switch to
// another resolution on its own.
void SolitaireGame2::matchDisplayMode(const Orvo::D3DInitParams& params) {
    const uint32_t desktopRate = static_cast<uint32_t>(platform::window::desktopMode().refreshRate);
    // -1 stands for "not in the list", also when there is no list at all. leaveOptionsMenu does
    // not take it for a resolution choice.
    currentModeIndex =
        displayModes != nullptr ? findDisplayModeBySize(*displayModes, params.displayMode, desktopRate) : -1;
    // Setting the chosen values equal to the current ones discards any pending choice, so leaving
    // the menu right afterwards changes nothing.
    chosenModeIndex = currentModeIndex;
    currentFullscreen = !params.presentParams.windowed;
    chosenFullscreen = currentFullscreen;
}

void SolitaireGame2::showCurrentDisplayMode() {
    const int32_t current = currentModeIndex;
    if (auto* slider = dynamic_cast<Orvo::GUISlider*>(guiSystem->findWindow(L"AufloesungSlider"))) {
        // A mode outside the list leaves the slider where it is; the choice
        // below stays "no change" either way.
        if (current >= 0 && displayModes != nullptr && static_cast<size_t>(current) < displayModes->size()) {
            const float before = slider->getValue();
            // The slider's value is the index into displayModes, the same reading
            // onResolutionSliderChanged uses.
            slider->setValue(static_cast<float>(current));
            // A moved slider ran the handler through its value signal; one
            // that stayed put still shows the mode in its label.
            if (slider->getValue() == before) onResolutionSliderChanged(*slider, slider->getValue());
        }
    }
    // Written last because the handler may have stored an index of its own while the slider was
    // being set.
    chosenModeIndex = current;
}

void SolitaireGame2::onResolutionSliderChanged(Orvo::GUISlider& slider, const float& value) {
    // Negative values are turned away before the cast, as converting them to unsigned can be
    // undefined. The fraction is then cut: 3.7 selects mode 3, and a list of five accepts indices
    // 0 to 4.
    if (displayModes == nullptr || value < 0.0f) return;
    const uint32_t index = static_cast<uint32_t>(value);
    if (index >= displayModes->size()) return;
    // Only notes the choice; the display is switched in leaveOptionsMenu. It is stored before the
    // label is looked up, so it counts even if the slider has no label.
    chosenModeIndex = static_cast<int32_t>(index);
    if (Orvo::GUILabel* label = optionsSliderLabel(slider)) {
        label->setText(optionsModeText((*displayModes)[index]));
    }
}

void SolitaireGame2::onFullscreenSliderChanged(Orvo::GUISlider& slider, const float& value) {
    // Stored ahead of the label checks, so a missing label or language manager does not lose the
    // choice.
    chosenFullscreen = value > 0.5f;
    Orvo::GUILabel* label = optionsSliderLabel(slider);
    if (label == nullptr) return;
    Orvo::LanguageManager* texts = Orvo::OrvoEngine::getInstance()->getLanguageManager();
    if (texts == nullptr) return;
    // Built from the label's text id rather than from the text it shows, so repeated changes do
    // not pile up one on/off word after another.
    label->setText(texts->getTextString(label->getTextId()) +
                   texts->getTextString(chosenFullscreen ? L"O_AN" : L"O_AUS"));
}

// Records the same pending choice as the fullscreen slider. This label shows the state alone, so
// switching its text id is enough and nothing has to be joined.
void SolitaireGame2::onFullscreenCheckboxChanged(Orvo::GUICheckboxButton& button) {
    chosenFullscreen = button.isChecked();
    if (auto* label = dynamic_cast<Orvo::GUILabel*>(button.findWindow(L"O_Fullscreen_Label"))) {
        label->setTextId(chosenFullscreen ? L"O_AN" : L"O_AUS");
    }
}

void SolitaireGame2::leaveOptionsMenu() {
    // Steps back whether or not anything changed, and before the mode switch, so a confirmation
    // menu opened by the switch is not itself stepped away from.
    optionsStepBack(menuManager);
    // Only an index inside the list is a resolution choice; a mode in effect
    // that the list lacks is kept unless the player picked another one.
    const bool validChoice =
        displayModes != nullptr && chosenModeIndex >= 0 && size_t(chosenModeIndex) < displayModes->size();
    const bool resolutionChanged = validChoice && chosenModeIndex != currentModeIndex;
    if (!resolutionChanged && chosenFullscreen == currentFullscreen) return;
    if (d3dInterface == nullptr || d3dInterface->getInitParams() == nullptr) return;
    currentFullscreen = chosenFullscreen;
    // When only fullscreen was toggled, the mode in effect is requested again, even if the list
    // lacks it. The request is a copy, so it stays the same should the device's parameters change
    // during the call.
    const Orvo::DisplayMode request =
        resolutionChanged ? (*displayModes)[size_t(chosenModeIndex)] : d3dInterface->getInitParams()->displayMode;
    const bool confirm = confirmModeChange;
    d3dInterface->changeDisplayMode(&request, chosenFullscreen ? 1 : 0, 1, &confirm);
    // Reads back what the device now reports instead of assuming the request succeeded; this also
    // overwrites the fullscreen flag set above and clears the pending choice.
    readCurrentDisplayMode();
}

// Passes the answer on first and reads the mode afterwards, since a refusal may put a different
// mode back in effect.
void SolitaireGame2::answerDisplayModeConfirmation(bool keep) {
    if (d3dInterface == nullptr) return;
    d3dInterface->confirmDisplayMode(keep);
    readCurrentDisplayMode();
}

// WARNINGMENU and USE_SETTINGS_MENU are both among the names optionsStepBack passes over, so
// stepping back does not end on either.
void SolitaireGame2::onDisplayModeWarning() { menuManager->activateMenuByName(L"WARNINGMENU", -1.0); }

void SolitaireGame2::onDisplayModeConfirmRequested() { menuManager->activateMenuByName(L"USE_SETTINGS_MENU", -1.0); }

void SolitaireGame2::onDisplayModeCountdown(const float& secondsLeft) {
    auto* label = dynamic_cast<Orvo::GUILabel*>(guiSystem->findWindow(L"US_LABEL"));
    if (label == nullptr) return;
    // The pattern is fetched again by text id on each call, because the label's visible text
    // already has the previous number filled in.
    const Orvo::Text* text = optionsText(label->getTextId());
    if (text == nullptr) return;
    label->setText(text->format(1, static_cast<double>(secondsLeft)));
}

// A kept mode just leaves the confirmation menus. Otherwise the fullscreen controls are set back
// to the mode in effect and the options menu is reopened.
void SolitaireGame2::onDisplayModeConfirmed(const bool& kept) {
    if (kept) {
        optionsStepBack(menuManager);
        return;
    }
    // Has to precede the controls, which are set from currentFullscreen.
    readCurrentDisplayMode();
    if (auto* slider = dynamic_cast<Orvo::GUISlider*>(guiSystem->findWindow(L"FullscreenSlider"))) {
        slider->setValue(currentFullscreen ? 1.0f : 0.0f);
        const float value = slider->getValue();
        // Called directly because a slider that did not move sends no value signal and its label
        // would stay old. A second run after a signal gives the same result.
        onFullscreenSliderChanged(*slider, value);
    }
    if (auto* box = dynamic_cast<Orvo::GUICheckboxButton*>(guiSystem->findWindow(L"O_Fullscreen"))) {
        box->setChecked(currentFullscreen);
        onFullscreenCheckboxChanged(*box);
    }
    // Both handlers above write chosenFullscreen from their control, so it is set once more to
    // match the mode in effect.
    chosenFullscreen = currentFullscreen;
    menuManager->activateMenuByName(L"OPTIONENMENU", -1.0);
}

// ---------------------------------------------------------------- sliders

void SolitaireGame2::onSoundVolumeChanged(Orvo::GUISlider& slider, const float& value) {
    // The volume is passed on in the slider's own units, unlike the style sliders, which divide by
    // 100. The label is updated even without globals.
    if (globals != nullptr) globals->setSoundVolume(value);
    optionsFillPercent(slider, L"O_SOUND_VOLUME_PERC", value);
}

void SolitaireGame2::onMusicVolumeChanged(Orvo::GUISlider& slider, const float& value) {
    if (globals != nullptr) globals->setMusicVolume(value);
    optionsFillPercent(slider, L"O_MUSIC_VOLUME_PERC", value);
}

void SolitaireGame2::onScaleSliderChanged(Orvo::GUISlider& slider, const float& value) {
    // The style manager takes a fraction while the label shows the slider value: 75 is stored as
    // 0.75 and displayed as 75.
    styleManager->setScaleParam(value / 100.0f);
    optionsFillPercent(slider, L"O_SCALE_PERC", value);
}

void SolitaireGame2::onRandomSliderChanged(Orvo::GUISlider& slider, const float& value) {
    styleManager->setStyleParam(value / 100.0f);
    optionsFillPercent(slider, L"O_RANDOM_PERC", value);
}

// ---------------------------------------------------------------- card design

void SolitaireGame2::onCardSetSet0Checked(Orvo::GUICheckboxButton& button) {
    // Only the box being checked acts; one losing its check must not select its set again.
    if (button.isChecked()) styleManager->selectKartensetSet(0);
}
void SolitaireGame2::onCardSetSet1Checked(Orvo::GUICheckboxButton& button) {
    if (button.isChecked()) styleManager->selectKartensetSet(1);
}
void SolitaireGame2::onCardSetSet2Checked(Orvo::GUICheckboxButton& button) {
    if (button.isChecked()) styleManager->selectKartensetSet(2);
}
void SolitaireGame2::onCardSetSet3Checked(Orvo::GUICheckboxButton& button) {
    if (button.isChecked()) styleManager->selectKartensetSet(3);
}
void SolitaireGame2::onCardSetSet4Checked(Orvo::GUICheckboxButton& button) {
    if (button.isChecked()) styleManager->selectKartensetSet(4);
}

void SolitaireGame2::onCardSetNext(Orvo::GUIWindow&) {
    const uint32_t n = styleManager->getKartensetSetCount();
    // An empty list returns early, as the modulo below would divide by zero. With five sets, index
    // 4 goes on to (4 + 1) % 5 = 0.
    if (n == 0) return;
    const uint32_t i = styleManager->getKartensetSetIndex(styleManager->getKartensetSet());
    styleManager->selectKartensetSet(int32_t((i + 1) % n));
}

void SolitaireGame2::onCardSetPrev(Orvo::GUIWindow&) {
    const uint32_t n = styleManager->getKartensetSetCount();
    if (n == 0) return;
    const uint32_t i = styleManager->getKartensetSetIndex(styleManager->getKartensetSet());
    // n is added before subtracting because the index is unsigned. From 0 with five sets, (0 + 5 -
    // 1) % 5 = 4, whereas 0 - 1 would wrap to 4294967295, which modulo 5 is 0 again.
    styleManager->selectKartensetSet(int32_t((i + n - 1) % n));
}

void SolitaireGame2::onBackgroundNext(Orvo::GUIWindow&) {
    const uint32_t n = styleManager->getBackgroundCount();
    if (n == 0) return;
    const uint32_t i = styleManager->getBackgroundIndex(styleManager->getBackground());
    // Wraps like the card sets: with three backgrounds, index 2 is followed by 0.
    styleManager->selectBackgroundByIndex(int32_t((i + 1) % n));
}

void SolitaireGame2::onBackgroundPrev(Orvo::GUIWindow&) {
    const uint32_t n = styleManager->getBackgroundCount();
    if (n == 0) return;
    const uint32_t i = styleManager->getBackgroundIndex(styleManager->getBackground());
    styleManager->selectBackgroundByIndex(int32_t((i + n - 1) % n));
}

void SolitaireGame2::onCardBackNext(Orvo::GUIWindow&) {
    // Card backs are numbered 0 to 3, so 3 is followed by 0. The count is fixed here, not asked
    // from the style manager.
    styleManager->setCardBackNr((styleManager->getCardBackNr() + 1) % 4);
}

void SolitaireGame2::onCardBackPrev(Orvo::GUIWindow&) {
    // Adding 3 equals stepping back by one modulo 4 without going negative: 0 becomes 3, and 2
    // becomes 5 % 4 = 1.
    styleManager->setCardBackNr((styleManager->getCardBackNr() + 3) % 4);
}

// The background is looked up at each drawing, so a new selection shows without the preview being
// told. With no background, a null picture makes optionsDrawPreview draw nothing.
void SolitaireGame2::onBackgroundPreviewDrawn(Orvo::GUIWindow& window, const bool& drawn) {
    if (!drawn) return;
    Background* background = styleManager->getBackground();
    optionsDrawPreview(Orvo::getGUISprite(), window, background != nullptr ? background->getTexture() : nullptr);
}

void SolitaireGame2::onCardSetPreviewDrawn(Orvo::GUIWindow& window, const bool& drawn) {
    if (!drawn) return;
    Kartenset* set = styleManager->getKartenset();
    // One fixed face stands for the whole set in the preview.
    constexpr int32_t HEARTS = 3, KING = 12;
    optionsDrawPreview(Orvo::getGUISprite(), window,
                       set != nullptr ? set->getTexture(Kartenset::faceSlot(HEARTS, KING)) : nullptr);
}

void SolitaireGame2::onCardBackPreviewDrawn(Orvo::GUIWindow& window, const bool& drawn) {
    if (!drawn) return;
    Kartenset* set = styleManager->getKartenset();
    if (set == nullptr) return;
    // Any nonzero value picks row 1, so the slot lookup sees only rows 0 and 1. The number stepped
    // by the card back buttons selects within that row.
    const int32_t row = styleManager->getCardsBg() != 0 ? 1 : 0;
    optionsDrawPreview(Orvo::getGUISprite(), window,
                       set->getTexture(Kartenset::backSlot(row, styleManager->getCardBackNr())));
}

// ---------------------------------------------------------------- cursor, tooltips, particles

void SolitaireGame2::onCursor0Clicked(Orvo::GUIWindow&) {
    // The number is stored before the setting is applied, since applyMouseCursorSetting is not
    // handed the new cursor.
    if (globals != nullptr) globals->setMouseCursor(0);
    applyMouseCursorSetting();
}
void SolitaireGame2::onCursor1Clicked(Orvo::GUIWindow&) {
    if (globals != nullptr) globals->setMouseCursor(1);
    applyMouseCursorSetting();
}
void SolitaireGame2::onCursor2Clicked(Orvo::GUIWindow&) {
    if (globals != nullptr) globals->setMouseCursor(2);
    applyMouseCursorSetting();
}
void SolitaireGame2::onCursor3Clicked(Orvo::GUIWindow&) {
    if (globals != nullptr) globals->setMouseCursor(3);
    applyMouseCursorSetting();
}

void SolitaireGame2::onTooltipTypeChanged(TooltipType type) {
    if (tooltipTypeLabel == nullptr) return;
    const int32_t kind = static_cast<int32_t>(type);
    // Guards the two three-entry tables below against an index outside them.
    if (kind < 0 || kind > 2) return;
    static const wchar_t* const TEXT_IDS[3] = {L"O_TT_OBEN", L"O_TT_CURSOR", L"O_TT_AUS"};
    static const wchar_t* const SEPARATORS[3] = {L" | ", L"\n", L" "};
    tooltipTypeLabel->setTextId(TEXT_IDS[kind]);
    // At most one of the two tooltips is active: kind 0 turns on the top one, kind 1 the one at
    // the cursor, and kind 2 turns both off.
    if (auto* top = dynamic_cast<Orvo::GUITooltip*>(guiSystem->findWindow(L"TOOLTIP_OBEN"))) top->setActive(kind == 0);
    if (auto* atCursor = dynamic_cast<Orvo::GUITooltip*>(guiSystem->findWindow(L"TOOLTIP_CURSOR"))) {
        atCursor->setActive(kind == 1);
    }
    // Goes with the tooltip kind, so kind 1 joins text with a line break and kind 0 with a bar.
    textSeparator = SEPARATORS[kind];
}

void SolitaireGame2::onParticleAmountChanged(float factor) {
    if (particleAmountLabel == nullptr) return;
    // The limits are strict: 1.0 shows O_NORMAL, exactly 0.75 still shows O_WENIGE, and 0.25 or
    // less shows O_AUS. Only the label changes here, not the amount itself.
    particleAmountLabel->setTextId(factor > 0.75f ? L"O_NORMAL" : factor > 0.25f ? L"O_WENIGE" : L"O_AUS");
}

// Scrolls once the frame's animation goal is reached; a missing panel, or a window of another type
// under that name, is ignored.
void SolitaireGame2::onOptionsFrameGoalReached(Orvo::GUIWindow&, Orvo::GUIAnimationsGoal&) {
    if (auto* panel = dynamic_cast<Orvo::GUIScrollPanel*>(guiSystem->findWindow(L"O_OptionsPanel"))) {
        optionsScrollToEnd(*panel);
    }
}

}  // namespace Solitaire
