// The achievements seen from the game: the pop-up that announces each
// medal change in turn, and the achievements menu with its medal pictures,
// progress texts, tooltips, hover text box and cup bars.
#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/core/format.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_progress_bar.h"
#include "engine/gui/gui_animations_goal.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_tooltip_param.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/resources/animations/texture_2d_animation.h"
#include "engine/resources/fonts/text.h"
#include "engine/resources/language_manager.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/solitaire_game2.h"
#include "game/table/particles/sol_partikel_emitter.h"
#include "game/table/particles/sol_partikel_manager.h"
#include "game/table/stats/achivement.h"
#include "game/table/stats/achivement_manager.h"
#include "game/table/style/play_sound.h"

namespace Solitaire {

namespace {

// Loaded into achivementPopupTime each time a pop-up opens; hideAchivementPopup puts -1 there
// instead.
constexpr float ACHV_POPUP_SECONDS = 3.0f;
constexpr double ACHV_POPUP_BLEND_SPEED = 3.0;

// This table and the two below are indexed by the numeric medal value, so their order must follow
// the enum. The prefix joined to the achievement's name gives the animation name: medal 2 looks up
// L"SILBER_" + name.
const wchar_t* const ACHV_ANIMATION_PREFIX[4] = {L"NIX_", L"BRONZE_", L"SILBER_", L"GOLD_"};
const wchar_t* const ACHV_MEDAL_WORD[4] = {L"NIX", L"BRONZE", L"SILBER", L"GOLD"};
// Slot 0 is null because holding no medal has no particles; achvSpawnHeld turns that into an empty
// reference.
const wchar_t* const ACHV_PARTICLES[4] = {nullptr, L"SOLITAIRE_ACHIVE_PARTIKEL_BRONZE",
                                          L"SOLITAIRE_ACHIVE_PARTIKEL_SILBER", L"SOLITAIRE_ACHIVE_PARTIKEL_GOLD"};

// Gives nullptr for an empty id or when there is no language manager, so callers must test the
// result before formatting with it.
const Orvo::Text* achvText(const std::wstring& id) {
    Orvo::LanguageManager* texts = Orvo::OrvoEngine::getInstance()->getLanguageManager();
    return texts != nullptr && !id.empty() ? texts->getText(id) : nullptr;
}

std::wstring achvTextString(const std::wstring& id) {
    const Orvo::Text* text = achvText(id);
    return text != nullptr ? text->getString() : std::wstring();
}

// A label, or a button's inner label.
Orvo::GUILabel* achvLabel(Orvo::GUIWindow* window) {
    // A dynamic_cast of a null pointer yields null, so the result of findWindow can be passed in
    // unchecked.
    if (auto* label = dynamic_cast<Orvo::GUILabel*>(window)) return label;
    if (auto* button = dynamic_cast<Orvo::GUIButton*>(window)) return button->getLabel();
    return nullptr;
}

platform::math::Vector2 achvCentre(const Orvo::FRect& rect) {
    return {rect.x_min + 0.5f * (rect.x_max - rect.x_min), rect.y_min + 0.5f * (rect.y_max - rect.y_min)};
}

// A new emitter from the template at the window's centre, bound to it,
// kept alive until ended, shared with the caller.
Orvo::Ref<SolPartikelEmitter> achvSpawnHeld(const wchar_t* templateName, Orvo::GUIWindow& window) {
    if (templateName == nullptr) return nullptr;
    Orvo::Ref<SolPartikelEmitter> emitter(spawnEmitterAt(templateName, achvCentre(window.getScreenRect())));
    if (!emitter) return nullptr;
    emitter->setWindow(&window);
    emitter->setEnded(-1);
    return emitter;
}

// Clears the caller's reference as well as ending the emitter, so a second call does nothing. Call
// it before storing a new emitter in the same member, or the old one would be dropped without
// being ended.
void achvEndHeld(Orvo::Ref<SolPartikelEmitter>& emitter) {
    if (!emitter) return;
    emitter->setEnded(1);
    emitter.reset();
}

float achvPercent(double value, double goal) {
    // A zero goal would divide by zero, so it counts as no progress. Otherwise the result stays
    // within 0 to 100: value 30 against goal 20 gives 150 and is cut to 100.
    if (goal == 0.0) return 0.0f;
    return static_cast<float>(std::clamp(value / goal * 100.0, 0.0, 100.0));
}

}  // namespace

// Only queues the pointer, which must stay valid until the entry is used. The medal argument is
// ignored: showAchivementPopup reads the medal the achievement holds when the pop-up opens.
void SolitaireGame2::onAchivementMedalChanged(Achivement& achivement, const AchivementMedal&) {
    achivementQueue.push_back(&achivement);
}

// The answer depends only on the pop-up and the open menus, not on the achievement passed in. A
// pop-up still blending in or out blocks the next one.
bool SolitaireGame2::canShowAchivementPopup(Achivement*) {
    if (achivementPopup == nullptr || achivementPopup->isBlending()) return false;
    for (const wchar_t* menu :
         {L"ACHIVEMENTS_MENU", L"ACHIVEMENTS_MENU2", L"TUTORIALMENU", L"USE_SETTINGS_MENU", L"MINIGAMEMENU"}) {
        if (isMenuActive(menu)) return false;
    }
    return true;
}

// Every check that can fail comes before the first change, so a false result leaves the pop-up,
// its timer and its emitter as they were. The medal range check also guards the table lookups.
bool SolitaireGame2::showAchivementPopup(Achivement* achivement) {
    if (achivement == nullptr) return false;
    const int32_t medal = static_cast<int32_t>(achivement->getMedal());
    if (medal < 0 || medal > 3) return false;
    Orvo::Texture2DAnimation* animation = findAnimation(ACHV_ANIMATION_PREFIX[medal] + achivement->getName());
    if (animation == nullptr || achivementPopup == nullptr) return false;

    Orvo::GUIWindow* picture = achivementPopup->findWindow(L"SOLITAIRE_ACHIVEMENT_PIC");
    // Without a separate picture window, the medal is drawn as the background of the pop-up
    // itself.
    if (picture == nullptr) picture = achivementPopup;
    picture->getDrawOptions().aniBackground = Orvo::Ref<Orvo::Texture2DAnimation>(animation);

    achivementPopup->resetInterpolatedGoal();
    achivementPopup->blendToGoal(L"AN", ACHV_POPUP_BLEND_SPEED, false);
    achivementPopupTime = ACHV_POPUP_SECONDS;
    playSound(L"ACHIVEMENT_UNLOCKED");
    if (achivementPopupParticleWindow != nullptr) {
        achvEndHeld(achivementPopupEmitter);
        achivementPopupEmitter = achvSpawnHeld(ACHV_PARTICLES[medal], *achivementPopupParticleWindow);
    }
    return true;
}

void SolitaireGame2::hideAchivementPopup() {
    if (achivementPopup != nullptr) achivementPopup->blendToGoal(L"AUS", ACHV_POPUP_BLEND_SPEED, false);
    achvEndHeld(achivementPopupEmitter);
    achivementPopupTime = -1.0f;
}

// Can be run again at any time to refresh the menu: handlers are reconnected and texts are rebuilt
// from their language ids. Each achievement's own window and texts come first, because the cup
// bars need the average gathered in that loop.
void SolitaireGame2::fillAchivementsMenu() {
    const std::vector<Achivement*> achivements = achivementManager->getAchivements();
    double sum = 0.0;
    uint32_t count = 0;
    Orvo::GUIWindow* textBox = guiSystem->findWindow(L"ACHIVE_TEXT_BOX");

    for (Achivement* achivement : achivements) {
        if (achivement == nullptr) continue;
        const std::wstring& name = achivement->getName();
        Orvo::GUIWindow* entry = guiSystem->findWindow(name);
        // An achievement without a window in the menu is left out of the average too, since sum
        // and count are updated further down.
        if (entry == nullptr) continue;
        Orvo::GUILabel* label = achvLabel(guiSystem->findWindow(L"TEXT_" + name));
        const Orvo::Text* labelText = label != nullptr ? achvText(label->getTextId()) : nullptr;

        // Disconnecting first keeps repeated fills from attaching the same handler twice.
        entry->mouseEntered.disconnect(this);
        entry->mouseLeft.disconnect(this);
        entry->mouseEntered.connect(this, &SolitaireGame2::onAchivementEntryEntered);
        entry->mouseLeft.connect(this, &SolitaireGame2::onAchivementEntryLeft);

        const AchivementMedal medal = achivement->getMedal();
        const int32_t m = std::clamp(static_cast<int32_t>(medal), 0, 3);
        Orvo::GUITooltipParam* tooltip = entry->getTooltipParam();
        const Orvo::Text* tooltipText =
            tooltip != nullptr ? achvText(tooltip->getTextId() + achivement->getMedalText(medal)) : nullptr;

        const double value = achivement->getValue();
        // The cups measure progress towards gold, while the label measures it towards the next
        // medal. With bronze held, value 30, silver goal 50 and gold goal 100, the label shows 60
        // and the average takes in 30.
        sum += achvPercent(value, achivement->getGoal(ACHIVEMENT_MEDAL_GOLD));
        ++count;

        // The goal shown is that of the next medal; silver and gold both aim at gold.
        const AchivementMedal goalMedal = m == 0   ? ACHIVEMENT_MEDAL_BRONZE
                                          : m == 1 ? ACHIVEMENT_MEDAL_SILVER
                                                   : ACHIVEMENT_MEDAL_GOLD;
        const double goal = achivement->getGoal(goalMedal);
        Orvo::Texture2DAnimation* picture = findAnimation(ACHV_ANIMATION_PREFIX[m] + name);
        entry->getDrawOptions().aniBackground = Orvo::Ref<Orvo::Texture2DAnimation>(picture);
        if (labelText != nullptr) {
            label->setText(labelText->format(1, static_cast<double>(achvPercent(value, goal))));
        }
        if (tooltipText != nullptr && tooltip != nullptr) {
            std::wstring composed;
            if (achivement->getAddPre())
                composed += achvTextString(std::wstring(L"ACHIVEMENTS_PRE_") + ACHV_MEDAL_WORD[m]);
            // The leading number is the count of values that follow: 2 here, 1 for the percentage
            // texts.
            composed += tooltipText->format(2, value, goal);
            if (achivement->getAddPost()) {
                composed += achvTextString(std::wstring(L"ACHIVEMENTS_POST_") + ACHV_MEDAL_WORD[m]);
            }
            tooltip->setText(composed);
        }
        // Runs after the normal texts so that it replaces them. An achievement that already has a
        // medal keeps its progress texts whatever isUnlocked returns.
        if (m == 0 && !achivement->isUnlocked()) {
            if (label != nullptr) label->setText(achvTextString(L"ACHIVEMENTS_LOCKED"));
            if (tooltip != nullptr) tooltip->setText(achvTextString(L"ACHIVEMENTS_LOCKED2"));
        }
        // With a text box in the menu, a hidden label serves as storage: the tooltip's text moves
        // into it and onAchivementEntryEntered copies it to the box. This must follow the locked
        // step, so that the locked text is moved as well.
        if (textBox != nullptr && label != nullptr && !label->getOptions().visible && tooltip != nullptr) {
            label->setText(tooltip->getText());
            tooltip->setText(std::wstring());
        }
    }

    // The mean over the entries found, so 100, 50 and 0 give 50. With no entries the cups show
    // full, which also avoids dividing by zero.
    const float average = count > 0 ? static_cast<float>(sum / count) : 100.0f;
    Orvo::GUIWindowList windows;
    guiSystem->getAllWindows(windows);
    for (Orvo::GUIWindow* window : windows) {
        // Matches the marker anywhere in the name, not just at its start; windows that are not
        // progress bars are then skipped.
        if (window == nullptr || window->getName().find(L"ACH_CUP_") == std::wstring::npos) continue;
        auto* cup = dynamic_cast<Orvo::GUIProgressBar*>(window);
        if (cup == nullptr) continue;
        if (Orvo::GUITooltipParam* tooltip = cup->getTooltipParam()) {
            // The language text is the format every time: the literal set by
            // an earlier fill no longer holds the placeholder.
            if (const Orvo::Text* format = achvText(tooltip->getTextId())) {
                tooltip->setText(format->format(1, static_cast<double>(average)));
            } else if (const std::wstring text = tooltip->getText(); !text.empty()) {
                tooltip->setText(Orvo::formatWide(text, static_cast<double>(average)));
            }
        }
        cup->setValue(average);
    }
}

// Relies on each entry window bearing its achievement's name, as the fill does. The previous hover
// state is cleared first, so an early return leaves no emitter running from the last entry.
void SolitaireGame2::onAchivementEntryEntered(Orvo::GUIWindow& window) {
    achvEndHeld(achivementHoverEmitter);
    hoveredAchivement = nullptr;
    Achivement* achivement = achivementManager->find(window.getName());
    if (achivement == nullptr) return;
    Orvo::GUILabel* label = achvLabel(guiSystem->findWindow(L"TEXT_" + achivement->getName()));
    Orvo::GUILabel* textBox = achvLabel(guiSystem->findWindow(L"ACHIVE_TEXT_BOX"));
    if (label != nullptr && textBox != nullptr) textBox->setText(label->getText());
    Orvo::GUIWindow* mask = window.findWindow(L"PARTIKEL_MASK");
    // An entry without a mask still gets its text in the box, but no emitter, and
    // hoveredAchivement stays null.
    if (mask == nullptr) return;
    const int32_t medal = static_cast<int32_t>(achivement->getMedal());
    if (medal >= 0 && medal <= 3) achivementHoverEmitter = achvSpawnHeld(ACHV_PARTICLES[medal], *mask);
    hoveredAchivement = achivement;
}

void SolitaireGame2::onAchivementEntryLeft(Orvo::GUIWindow&) {
    achvEndHeld(achivementHoverEmitter);
    if (Orvo::GUILabel* textBox = achvLabel(guiSystem->findWindow(L"ACHIVE_TEXT_BOX"))) {
        // Entering an entry overwrote the box with a literal text; setting the id it already has
        // brings back the text belonging to that id.
        textBox->setTextId(textBox->getTextId());
    }
}

}  // namespace Solitaire
