// The profile menus: the list of profiles with one button each, the
// new-profile menu, the first start without a profile, switching and
// deleting profiles.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/logger.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_checkbox.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_progress_bar.h"
#include "engine/gui/controls/gui_scroll_panel.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/resources/fonts/text.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/solitaire_game2.h"
#include "game/progress/profil.h"
#include "game/progress/profil_manager.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "game/progress/tutorial/tutorial_profile.h"
#include "game/table/my_globals.h"

namespace Solitaire {

namespace {

// A profile list holds at most this many profiles.
constexpr uint32_t PROFILES_MAX = 20;
// The name that opens the whole campaign for its profile.
constexpr wchar_t PROFILES_FULL_CAMPAIGN_NAME[] = L"QWZTX";

Orvo::LanguageManager* profilesTexts() { return Orvo::OrvoEngine::getInstance()->getLanguageManager(); }

// Null both when there is no language manager and when it has no such text, so callers need one
// check and can bring their own fallback.
Orvo::Text* profilesText(const std::wstring& id) {
    Orvo::LanguageManager* texts = profilesTexts();
    return texts != nullptr ? texts->getText(id) : nullptr;
}

// Sets the button without looking at who listens. Callers raise syncingShowTutsBoxes around it, or
// onShowTutorialsChanged would take the change for a click by the player.
void profilesSetChecked(Orvo::GUICheckbox* box, bool on) {
    if (box != nullptr && box->getButton() != nullptr) box->getButton()->setChecked(on);
}

// Sets both states of the look, style 0 for normal and 1 for marked, plus the font. It has to be
// called for inactive buttons as well, since that is how the formerly active one loses its
// highlight.
void profilesStyleButton(Orvo::GUIButton& button, bool active) {
    Orvo::GUILabel* label = button.getLabel();
    if (label == nullptr) return;
    label->setFontStyle(active ? L"ACTIVE_PROFIL_NORMAL" : L"INACTIVE_PROFIL_NORMAL", 0);
    label->setFontStyle(active ? L"ACTIVE_PROFIL_MARKED" : L"INACTIVE_PROFIL_MARKED", 1);
    label->setFont(active ? L"ActiveProfilFont" : L"ProfilFont");
}

// The whole button in view of the panel.
void profilesKeepInView(Orvo::GUIWindow* panelWindow, Orvo::GUIButton* button) {
    auto* panel = dynamic_cast<Orvo::GUIScrollPanel*>(panelWindow);
    if (panel != nullptr) panel->setFocusWindow(button, Orvo::FRect(0.0f, 0.0f, 1.0f, 1.0f));
}

// The game tutorials test against this profile from now on; null: the
// active profile again.
void profilesTutorialsUse(SolTutorialManager* tutorials, Profil* profil) {
    // Calls come in pairs: showNewProfileMenu hands over the pending profile, and cancelling,
    // confirming or leaving the profile menu hands back null.
    if (tutorials == nullptr) return;
    if (profil == nullptr) {
        tutorials->setProfil(nullptr);
        return;
    }
    tutorials->setProfil(std::make_shared<TutorialProfileOf<Profil>>(profil));
}

}  // namespace

std::wstring SolitaireGame2::getDefaultPlayerName() {
    // Starts one above the number of profiles: with two in the list the first try is number 3, and
    // if that name is taken, 4 follows. Counting from there skips most names already given out,
    // while gaps left by deleted profiles are not filled.
    uint32_t n = profilManager->getProfilCount() + 1;
    const Orvo::Text* text = profilesText(L"PLAYERNAME");
    auto nameFor = [&](bool firstTry) {
        // The translated PLAYERNAME text takes the number. Without it the name is built here, as
        // Player3 on the first try and PLAYER4 on the next.
        if (text != nullptr) return text->format(1, n);
        return std::wstring(firstTry ? L"Player" : L"PLAYER") + std::to_wstring(n);
    };
    std::wstring name = nameFor(true);
    // Bounded: each try takes a new number, and at most every listed profile
    // can stand in the way.
    for (uint32_t tries = 0; profilManager->findProfil(name) != nullptr && tries <= profilManager->getProfilCount();
         ++tries) {
        ++n;
        name = nameFor(false);
    }
    return name;
}

void SolitaireGame2::showNewProfileMenu() {
    // A pending profile from an earlier visit is dropped first. The label then shows the
    // NEUES_PROFIL text, which confirmNewProfile recognises as "nothing typed".
    newProfil.reset();
    if (auto* label = dynamic_cast<Orvo::GUILabel*>(guiSystem->findWindow(L"NP_ProfilName_LABEL"))) {
        label->setTextId(L"NEUES_PROFIL");
    }
    // This name is provisional; confirmNewProfile sets the real one. From here until the profile
    // is detached or reset, newProfil being set makes onShowTutorialsChanged write to it instead
    // of to the active profile.
    newProfil = Orvo::makeRef<Profil>(makeAcceptablePlayerName(L""));
    newProfil->setShowTutorials(true);
    profilesTutorialsUse(solTutorialManager, newProfil.get());
    // Without the flag, ticking the tutorial menu's or the help menu's box could run
    // onShowTutorialsChanged, which would start the TUTORIALMENU tutorial just as the new-profile
    // menu opens.
    syncingShowTutsBoxes = true;
    profilesSetChecked(tutorialMenuShowTutsBox, true);
    profilesSetChecked(helpMenuShowTutsBox, true);
    profilesSetChecked(newProfileShowTutsBox, true);
    if (newProfileShowTutsBox != nullptr && newProfileShowTutsBox->getLabel() != nullptr) {
        newProfileShowTutsBox->getLabel()->setTextId(L"O_AN");
    }
    syncingShowTutsBoxes = false;
    menuManager->activateMenuByName(L"NEUESPROFIL", -1.0);
}

void SolitaireGame2::beginFirstProfile() {
    // While this is set, cancelNewProfile does nothing and confirmNewProfile leads to the main
    // menu instead of the profile menu. The player therefore cannot back out of the first start
    // without a profile.
    firstProfilePending = true;
    showNewProfileMenu();
}

void SolitaireGame2::onProfileListChanged() {
    // activeProfileButton is a plain pointer to one of these buttons, so it is cleared together
    // with them, before the first possible return.
    profileButtons.clear();
    activeProfileButton = nullptr;
    Orvo::GUIWindow* panel = guiSystem->findWindow(L"P_ProfilePanel");
    if (panel == nullptr) return;
    panel->removeAllChildren();
    panel->getOptions().setLayoutManager(L"DEFAULT");
    // Each entry is a copy of this template button. Without the template the list stays empty, and
    // the code below simply finds no active button.
    auto* vorlage = dynamic_cast<Orvo::GUIButton*>(guiSystem->findVorlage(L"P_ProfilNameVorlage"));
    if (vorlage != nullptr) {
        for (uint32_t i = 0; i < profilManager->getProfilCount(); ++i) {
            Profil* profil = profilManager->getProfil(i);
            auto* button = new Orvo::GUIButton(*vorlage);
            profileButtons.push_back(Orvo::Ref<Orvo::GUIButton>::adopt(button));
            if (Orvo::GUILabel* label = button->getLabel()) label->setText(profil->getName());
            // The profile's address ties the button to its profile: it is compared to find the
            // active entry and read back in onProfileButtonClicked. Names would not do for this,
            // as the label only displays them.
            button->setUserData(profil);
            Orvo::GUIWindowOptions& options = button->getOptions();
            options.visible = true;
            options.layoutParam = L"TOP";
            options.usableForLayoutManager = true;
            // Disconnected first so that the handler is connected exactly once, whatever the copy
            // brought along from the template.
            button->leftClicked.disconnect(this);
            button->leftClicked.connect(this, &SolitaireGame2::onProfileButtonClicked);
            panel->addChild(button, false, true);
        }
    }
    Profil* active = profilManager->getActiveProfil();
    // A separate pass over the finished list, with the same test as in onActiveProfileChanged.
    // Without an active profile every button gets the inactive look and activeProfileButton stays
    // null.
    for (const Orvo::Ref<Orvo::GUIButton>& button : profileButtons) {
        const bool isActive = active != nullptr && button->getUserData() == active;
        profilesStyleButton(*button, isActive);
        if (isActive) activeProfileButton = button.get();
    }
    profilesKeepInView(panel, activeProfileButton);
}

// Works on the existing buttons and only restyles them; the list is not rebuilt. Either profile
// may be null: without an old one nothing is written back, and without a new one no button counts
// as active and the rest is skipped.
void SolitaireGame2::onActiveProfileChanged(Profil* oldProfil, Profil* newActive) {
    activeProfileButton = nullptr;
    if (oldProfil != nullptr) {
        // The bars still show the old profile's powers, so their fractions are written to it
        // before it is deactivated. The loop is held to both the god count and the number of bars;
        // without globals nothing is stored.
        const uint32_t gods = globals != nullptr ? globals->getGodCount() : 0;
        for (uint32_t i = 0; i < gods; ++i) {
            if (i < godBars.size() && godBars[i] != nullptr) oldProfil->setPercentGod(i, godBars[i]->getFraction());
        }
        oldProfil->deactivate();
    }
    if (newActive == nullptr) return;
    newActive->activate();
    for (const Orvo::Ref<Orvo::GUIButton>& button : profileButtons) {
        const bool isActive = button->getUserData() == newActive;
        profilesStyleButton(*button, isActive);
        if (isActive) activeProfileButton = button.get();
    }
    profilesKeepInView(guiSystem->findWindow(L"P_ProfilePanel"), activeProfileButton);
    // The boxes follow the new profile only once all three exist. The flag keeps this from being
    // stored again as a choice of the player.
    if (tutorialMenuShowTutsBox != nullptr && helpMenuShowTutsBox != nullptr && newProfileShowTutsBox != nullptr) {
        syncingShowTutsBoxes = true;
        const bool show = newActive->getShowTutorials();
        profilesSetChecked(tutorialMenuShowTutsBox, show);
        profilesSetChecked(helpMenuShowTutsBox, show);
        profilesSetChecked(newProfileShowTutsBox, show);
        syncingShowTutsBoxes = false;
    }
    refreshCampaignProgress();
}

void SolitaireGame2::onProfileButtonClicked(Orvo::GUIWindow& window) {
    auto* profil = static_cast<Profil*>(window.getUserData());
    if (profil == nullptr) return;
    // Only a profile the manager still lists: the button may outlive it.
    for (uint32_t i = 0; i < profilManager->getProfilCount(); ++i) {
        // Only addresses are compared, so the button's pointer is not followed before it is found
        // in the list. A click on a button whose profile is gone does nothing.
        if (profilManager->getProfil(i) == profil) {
            profilManager->setActiveProfil(profil);
            return;
        }
    }
}

// Once the menu has reached its goal the panel is measured and scrolled anew. Bringing the active
// button into view comes last, so that it has the final say over the position.
void SolitaireGame2::onProfileMenuGoalReached(Orvo::GUIWindow&, Orvo::GUIAnimationsGoal&) {
    auto* panel = dynamic_cast<Orvo::GUIScrollPanel*>(guiSystem->findWindow(L"P_ProfilePanel"));
    if (panel == nullptr) return;
    panel->calcScreenRect();
    panel->update(0.0);
    panel->scrollTo(100000.0f, 100000.0f);
    panel->update(0.0);
    profilesKeepInView(panel, activeProfileButton);
}

// ---------------------------------------------------------------- buttons

void SolitaireGame2::requestNewProfile() {
    // With 19 profiles one more is allowed; with 20 the error menu opens and no pending profile is
    // made.
    if (profilManager->getProfilCount() >= PROFILES_MAX) {
        menuManager->activateMenuByName(L"PROFILE_ERROR_MENU", -1.0);
        return;
    }
    showNewProfileMenu();
}

// Does not pick a successor. If none becomes active, leaveProfileMenu deals with it: it stays in
// the menu while other profiles remain, and makes a new one if the list is empty.
void SolitaireGame2::deleteActiveProfile() {
    Profil* active = profilManager->getActiveProfil();
    if (active == nullptr) return;
    profilManager->removeProfil(active);
    saveProfiles();
}

// There are three outcomes. With an active profile the main menu opens. With profiles but none
// active nothing happens, so the player has to choose one. With an empty list a profile with a
// default name is made, added, activated and saved, and then the main menu opens.
void SolitaireGame2::leaveProfileMenu() {
    if (profilManager->getActiveProfil() != nullptr) {
        menuManager->activateMenuByName(L"HAUPTMENU", -1.0);
        return;
    }
    if (profilManager->getProfilCount() != 0) return;
    newProfil = Orvo::makeRef<Profil>(getDefaultPlayerName());
    newProfil->setShowTutorials(true);
    syncingShowTutsBoxes = true;
    profilesSetChecked(tutorialMenuShowTutsBox, true);
    profilesSetChecked(helpMenuShowTutsBox, true);
    profilesSetChecked(newProfileShowTutsBox, true);
    syncingShowTutsBoxes = false;
    Profil* made = newProfil.detach();  // the manager takes the reference
    profilesTutorialsUse(solTutorialManager, nullptr);
    profilManager->addProfil(made);
    // After detach newProfil is null and made is only a plain pointer, so the profile is added to
    // the manager before it is made active. The same order holds in confirmNewProfile.
    profilManager->setActiveProfil(made);
    saveProfiles();
    menuManager->activateMenuByName(L"HAUPTMENU", -1.0);
    firstProfilePending = false;
}

void SolitaireGame2::cancelNewProfile() {
    if (firstProfilePending) return;
    newProfil.reset();
    profilesTutorialsUse(solTutorialManager, nullptr);
    menuManager->activateMenuByName(L"PROFILMENU", -1.0);
}

void SolitaireGame2::confirmNewProfile() {
    Orvo::GUIWindow* nameWindow = guiSystem->findWindow(L"NP_ProfilName_LABEL");
    auto* label = dynamic_cast<Orvo::GUILabel*>(nameWindow);
    // The name window may be a label or a button that carries one; both are accepted.
    if (label == nullptr) {
        if (auto* button = dynamic_cast<Orvo::GUIButton*>(nameWindow)) label = button->getLabel();
    }
    const std::wstring typed = label != nullptr ? label->getText() : std::wstring();
    // A name already in the list is refused here. The pending profile is kept, so the player can
    // correct the name and confirm again.
    if (newProfil == nullptr || label == nullptr || profilManager->findProfil(typed) != nullptr) {
        menuManager->activateMenuByName(L"NEUES_PROFILE_ERROR_MENU", -1.0);
        return;
    }
    const std::wstring placeholder = profilesTexts() != nullptr ? profilesTexts()->getTextString(L"NEUES_PROFIL") : L"";
    // An empty field, or one still showing the NEUES_PROFIL text set by showNewProfileMenu, counts
    // as no name, and the next free default name is used.
    const std::wstring name = !typed.empty() && typed != placeholder ? typed : getDefaultPlayerName();
    // A name the profile refuses (it becomes a file entry) is not taken;
    // the player can type another one.
    if (!newProfil->setName(name)) {
        menuManager->activateMenuByName(L"NEUES_PROFILE_ERROR_MENU", -1.0);
        return;
    }
    // One number per chapter, the count of its windows: chapters with 5, 4 and 6 windows give 5,
    // 4, 6. The profile gets this layout before the possible unlock below, which is passed no
    // layout of its own.
    Profil::KampagneLayout layout;
    for (const std::vector<Orvo::GUIWindow*>& chapter : campaignLayout) {
        layout.push_back(static_cast<uint32_t>(chapter.size()));
    }
    newProfil->syncKampagne(layout);
    // The whole name has to match, upper case included.
    if (name == PROFILES_FULL_CAMPAIGN_NAME) newProfil->unlockWholeKampagne();
    Profil* made = newProfil.detach();  // the manager takes the reference
    profilManager->addProfil(made);
    profilManager->setActiveProfil(made);
    profilesTutorialsUse(solTutorialManager, nullptr);
    // The choice made in the new-profile menu is put into the finished profile and copied to the
    // other two boxes. It comes before saveProfiles so that the saved file already holds it.
    if (newProfileShowTutsBox != nullptr && newProfileShowTutsBox->getButton() != nullptr) {
        const bool show = newProfileShowTutsBox->getButton()->isChecked();
        made->setShowTutorials(show);
        syncingShowTutsBoxes = true;
        profilesSetChecked(tutorialMenuShowTutsBox, show);
        profilesSetChecked(helpMenuShowTutsBox, show);
        syncingShowTutsBoxes = false;
    }
    saveProfiles();
    // The flag picks the menu first and is cleared only afterwards; the other way round, the first
    // start would end in the profile menu.
    menuManager->activateMenuByName(firstProfilePending ? L"HAUPTMENU" : L"PROFILMENU", -1.0);
    firstProfilePending = false;
}

// A run of failures is told once: three failed saves in a row queue one notice, unless the player
// asked for the save, which queues one each time. A successful save resets this, so a later
// failure is told again. The result says whether the profiles were written.
bool SolitaireGame2::saveProfiles(bool askedByPlayer) {
    if (profilManager->save()) {
        saveFailureTold = false;
        return true;
    }
    Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_ERROR, L"Profiles could not be saved\n");
    if (!saveFailureTold || askedByPlayer) waitingDataNotices.emplace_back(PROFILE_SAVE_FAILED_TEXT);
    saveFailureTold = true;
    return false;
}

void SolitaireGame2::noteProfileLoad(ProfilLoadResult result) {
    // Only queues the text, because loading may happen before a menu can show it;
    // showWaitingDataNotice brings it up later. Other results queue nothing.
    if (result == ProfilLoadResult::FROM_BACKUP) waitingDataNotices.emplace_back(PROFILE_RESTORED_TEXT);
    if (result == ProfilLoadResult::DAMAGED) waitingDataNotices.emplace_back(PROFILE_DAMAGED_TEXT);
}

// Shows at most one notice per call, the oldest first. When it is not the moment, the queue is
// left alone and a later call tries again.
void SolitaireGame2::showWaitingDataNotice() {
    if (waitingDataNotices.empty() || !loadingDone || menuManager == nullptr) return;
    Orvo::GUIMenuN* notice = menuManager->findMenu(PROFILE_NOTICE_MENU);
    Orvo::GUIMenuN* below = menuManager->getActiveMenu();
    // Without the notice menu the texts could not be shown, so they are dropped instead of piling
    // up.
    if (notice == nullptr) {
        waitingDataNotices.clear();
        return;
    }
    // Not over a tutorial or story page (going back from the notice would
    // not close it), nor while a menu is switching.
    if (notice->isActive() || below == nullptr || below->isBusy() || isMenuActive(tutorialMenu)) return;
    if (auto* label = dynamic_cast<Orvo::GUILabel*>(guiSystem->findWindow(PROFILE_NOTICE_TEXT_WINDOW))) {
        label->setTextId(waitingDataNotices.front());
    }
    // Taken off the queue before the menu opens, so that the next call goes on with the following
    // text.
    waitingDataNotices.erase(waitingDataNotices.begin());
    // Only the notice's own links take the keys, and its dim the clicks.
    notice->setModal(true);
    // Remembers the menu the notice lies over, read before the switch, since afterwards the active
    // menu may be the notice itself.
    dataNoticeOver = below;
    menuManager->activateMenu(*notice, -1.0);
}

}  // namespace Solitaire
