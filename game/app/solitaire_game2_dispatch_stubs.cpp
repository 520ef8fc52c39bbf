// Handlers of the other menu areas that the dispatchers call. Each is
// filled in by the code of its own area; until then they do nothing.
#include "engine/gui/gui_window.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "game/app/solitaire_game2.h"

namespace Solitaire {

// filled in by the results code
void SolitaireGame2::fillGameStatisticsMenu() {}
void SolitaireGame2::fillStatisticsMenu() {}
// Window and goal arrive by non-const reference, so a handler could change both for its caller. An
// empty body hands them back exactly as they came in.
void SolitaireGame2::onGameStatisticsFrameGoalReached(Orvo::GUIWindow&, Orvo::GUIAnimationsGoal&) {}
void SolitaireGame2::applyChapterFlags() {}

// filled in by the campaign code
void SolitaireGame2::fillAchivementsMenu() {}
// The medal is const, so only the first argument can be changed from here. The parameters stay
// unnamed because the body reads neither, which avoids unused-parameter warnings.
void SolitaireGame2::onAchivementMedalChanged(Achivement&, const AchivementMedal&) {}
void SolitaireGame2::buildLevelSelect() {}
void SolitaireGame2::markLevelToBlink() {}
// The result is 0 for every input, and none of the three reference arguments is written. A caller
// must therefore set them before the call: 3, 7 and true come back as 3, 7 and true.
int32_t SolitaireGame2::startCampaignLevel(int32_t&, int32_t&, bool&) { return 0; }
// The text is passed by non-const reference, so it doubles as an output. With nothing assigned
// here, the caller keeps whatever string it passed in, and the same holds for the other tooltip
// handlers.
void SolitaireGame2::onGodBarTooltip(Orvo::GUIWindow&, Orvo::GUITooltipParam&, std::wstring&) {}
void SolitaireGame2::onGodButtonClicked(Orvo::GUIWindow&) {}
void SolitaireGame2::onGodBarFull(Orvo::GUIProgressBar&) {}
void SolitaireGame2::onMapFrameDrawn(Orvo::GUIWindow&, const bool&) {}
void SolitaireGame2::onLevelClicked(Orvo::GUIWindow&) {}
void SolitaireGame2::onLevelHover(Orvo::GUIWindow&) {}
void SolitaireGame2::onLevelHoverLeave(Orvo::GUIWindow&) {}
// The three flags are non-const references, unlike the const flag of the drawn handlers, so they
// can carry an answer back. Left alone, they keep the caller's values.
void SolitaireGame2::onLevelButtonPreDraw(Orvo::GUIWindow&, bool&, bool&, bool&) {}
void SolitaireGame2::onLevelTooltip(Orvo::GUIWindow&, Orvo::GUITooltipParam&, std::wstring&) {}
void SolitaireGame2::onChapterHover(Orvo::GUIWindow&) {}
void SolitaireGame2::onChapterTooltip(Orvo::GUIWindow&, Orvo::GUITooltipParam&, std::wstring&) {}
void SolitaireGame2::onParticleLayerDrawn(Orvo::GUIWindow&, const bool&) {}
void SolitaireGame2::onStoryPictureDrawn(Orvo::GUIWindow&, const bool&) {}
void SolitaireGame2::onWildcardPictureDrawn(Orvo::GUIWindow&, const bool&) {}
void SolitaireGame2::onJokerPictureDrawn(Orvo::GUIWindow&, const bool&) {}
void SolitaireGame2::onWildcardNext(Orvo::GUIWindow&) {}
void SolitaireGame2::onWildcardPrev(Orvo::GUIWindow&) {}
void SolitaireGame2::onBuyWildcard(Orvo::GUIWindow&) {}
void SolitaireGame2::onBuyJoker(Orvo::GUIWindow&) {}

// filled in by the settings code
void SolitaireGame2::onTutorialMenuGoalReached(Orvo::GUIWindow&, Orvo::GUIAnimationsGoal&) {}
void SolitaireGame2::onTutorialHelpTextResized(Orvo::GUIWindow&) {}
void SolitaireGame2::onTutorialHelpTextChanged(Orvo::GUILabel&) {}
void SolitaireGame2::onProfileMenuGoalReached(Orvo::GUIWindow&, Orvo::GUIAnimationsGoal&) {}
void SolitaireGame2::onOptionsFrameGoalReached(Orvo::GUIWindow&, Orvo::GUIAnimationsGoal&) {}
void SolitaireGame2::onHelpLabelResized(Orvo::GUIWindow&) {}
void SolitaireGame2::onHelpMenuGoalReached(Orvo::GUIWindow&, Orvo::GUIAnimationsGoal&) {}
// Records the position only; no window or menu is touched. Neither number is range-checked, so
// negative or too large values are stored as given. Both fields are set together so that the
// sub-page always belongs to the page beside it.
void SolitaireGame2::showHelpPage(int32_t page, int32_t subPage) {
    helpPage = page;
    helpSubPage = subPage;
}
// Gives back the position it was given, page first and sub-page second, whatever the flag says:
// (2, 1, true) and (2, 1, false) both yield {2, 1}. It leaves helpPage and helpSubPage alone, so a
// result takes effect only once it is passed to showHelpPage.
std::pair<int32_t, int32_t> SolitaireGame2::stepHelpPage(int32_t page, int32_t subPage, bool) {
    return {page, subPage};
}
void SolitaireGame2::showNewProfileMenu() {
    // Without a menu manager the request is dropped silently, and the void return gives the caller
    // no sign of it.
    if (menuManager != nullptr) menuManager->activateMenuByName(L"NEUESPROFIL", -1.0);
}
void SolitaireGame2::leaveProfileMenu() {}
void SolitaireGame2::cancelNewProfile() {}
void SolitaireGame2::confirmNewProfile() {}
void SolitaireGame2::leaveOptionsMenu() {}
void SolitaireGame2::answerDisplayModeConfirmation(bool) {}
void SolitaireGame2::onCardSetPreviewDrawn(Orvo::GUIWindow&, const bool&) {}
void SolitaireGame2::onCardBackPreviewDrawn(Orvo::GUIWindow&, const bool&) {}
void SolitaireGame2::onBackgroundPreviewDrawn(Orvo::GUIWindow&, const bool&) {}
void SolitaireGame2::onCardSetNext(Orvo::GUIWindow&) {}
void SolitaireGame2::onCardSetPrev(Orvo::GUIWindow&) {}
void SolitaireGame2::onCardBackNext(Orvo::GUIWindow&) {}
void SolitaireGame2::onCardBackPrev(Orvo::GUIWindow&) {}
void SolitaireGame2::onBackgroundNext(Orvo::GUIWindow&) {}
void SolitaireGame2::onBackgroundPrev(Orvo::GUIWindow&) {}
void SolitaireGame2::onFullscreenSliderChanged(Orvo::GUISlider&, const float&) {}
void SolitaireGame2::onFullscreenCheckboxChanged(Orvo::GUICheckboxButton&) {}
void SolitaireGame2::onResolutionSliderChanged(Orvo::GUISlider&, const float&) {}
void SolitaireGame2::onSoundVolumeChanged(Orvo::GUISlider&, const float&) {}
void SolitaireGame2::onMusicVolumeChanged(Orvo::GUISlider&, const float&) {}
void SolitaireGame2::onScaleSliderChanged(Orvo::GUISlider&, const float&) {}
void SolitaireGame2::onRandomSliderChanged(Orvo::GUISlider&, const float&) {}
// The cursor number exists only in the handler's name, since the argument is just the clicked
// window. Each cursor button therefore needs its own handler.
void SolitaireGame2::onCursor0Clicked(Orvo::GUIWindow&) {}
void SolitaireGame2::onCursor1Clicked(Orvo::GUIWindow&) {}
void SolitaireGame2::onCursor2Clicked(Orvo::GUIWindow&) {}
void SolitaireGame2::onCursor3Clicked(Orvo::GUIWindow&) {}
void SolitaireGame2::onCardSetSet0Checked(Orvo::GUICheckboxButton&) {}
void SolitaireGame2::onCardSetSet1Checked(Orvo::GUICheckboxButton&) {}
void SolitaireGame2::onCardSetSet2Checked(Orvo::GUICheckboxButton&) {}
void SolitaireGame2::onCardSetSet3Checked(Orvo::GUICheckboxButton&) {}
void SolitaireGame2::onCardSetSet4Checked(Orvo::GUICheckboxButton&) {}
void SolitaireGame2::onShowTutorialsChanged(Orvo::GUICheckboxButton&) {}
void SolitaireGame2::onTooltipTypeChanged(TooltipType) {}
void SolitaireGame2::onParticleAmountChanged(float) {}

}  // namespace Solitaire
