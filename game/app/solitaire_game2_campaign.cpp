// The campaign map and the story sequences: the level buttons' states, the
// blinking level, the chapter and level info texts, the start of a level
// and the end of a story part with what it starts next.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/gui_animations_goal.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_drawer.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/resources/animations/animation_frame.h"
#include "engine/resources/animations/texture_2d_animation.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/fonts/text.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/solitaire_game2.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/medal_rules.h"
#include "game/progress/profil_manager.h"
#include "game/progress/wiring/progress_wiring.h"
#include "game/progress/story/story_part.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "game/table/particles/sol_partikel_emitter.h"
#include "game/table/particles/sol_partikel_manager.h"
#include "game/table/stats/achivement_manager.h"

namespace Solitaire {

namespace {

// Every text of this file comes through this lookup. It returns null when the language manager
// does not exist or the id is empty, so the callers test one pointer and then leave their text as
// it was or empty.
const Orvo::Text* campText(const std::wstring& id) {
    Orvo::LanguageManager* texts = Orvo::OrvoEngine::getInstance()->getLanguageManager();
    return texts != nullptr && !id.empty() ? texts->getText(id) : nullptr;
}

std::wstring campTextString(const std::wstring& id) {
    const Orvo::Text* text = campText(id);
    return text != nullptr ? text->getString() : std::wstring();
}

// Chapters are found by name: number 3 becomes the game "KAPITEL_3" of the category "KAMPAGNE". A
// negative number means no chapter is chosen and gives null, which the other helpers and the info
// texts accept.
SolSolitaire* campChapterGame(int32_t chapter) {
    if (chapter < 0) return nullptr;
    SolCategorie* campaign = SolitaireManager::getInstance().findKategorie(L"KAMPAGNE");
    return campaign != nullptr ? campaign->findGame(L"KAPITEL_" + std::to_wstring(chapter)) : nullptr;
}

// Takes the result of campChapterGame unchecked: a null game or a negative level gives null. Level
// 2 becomes the variant "LEVEL_2" of that chapter's game.
SolVariant* campLevelVariant(SolSolitaire* game, int32_t level) {
    return game != nullptr && level >= 0 ? game->findVariant(L"LEVEL_" + std::to_wstring(level)) : nullptr;
}

// The sign is tested before the cast, because -1 would turn into 4294967295 as a uint32_t and be
// looked up as a real chapter number.
Profil::Kapitel* campKapitel(Profil* profil, int32_t chapter) {
    return profil != nullptr && chapter >= 0 ? profil->findKapitel(static_cast<uint32_t>(chapter)) : nullptr;
}

Profil::Level* campLevel(Profil::Kapitel* kapitel, int32_t level) {
    return kapitel != nullptr && level >= 0 ? kapitel->findLevel(static_cast<uint32_t>(level)) : nullptr;
}

// "LA_LOCKED" ... "LA_GOLD" for results 0 to 4; results above 4 count as
// gold when allowed (levels: all cards cleared).
std::wstring campStatus(int32_t result, bool fiveIsGold) {
    // The index into this table is the result itself, so the order of the names must follow the
    // results 0 to 4.
    static const wchar_t* const names[] = {L"LA_LOCKED", L"LA_UNLOCKED", L"LA_BRONZE", L"LA_SILBER", L"LA_GOLD"};
    // A level result of 5 is shown with the gold text. With fiveIsGold false, as the chapters call
    // it, a 5 falls through to the range test and gives an empty text.
    if (fiveIsGold && result == 5) result = 4;
    if (result < 0 || result > 4) return std::wstring();
    return campTextString(names[result]);
}

// Gives the goal name for a level button. Unlike campStatus it takes both 4 and 5 as gold without
// a flag, and an unknown result gives null, which tells the caller to leave the button's goal
// alone.
const wchar_t* campButtonGoal(int32_t result) {
    switch (result) {
    case 0: return L"LOCKED";
    case 1: return L"UNLOCKED";
    case 2: return L"BRONZE";
    case 3: return L"SILBER";
    case 4:
    case 5: return L"GOLD";
    default: return nullptr;
    }
}

platform::math::Vector2 campCentre(const Orvo::FRect& rect) {
    return {rect.x_min + 0.5f * (rect.x_max - rect.x_min), rect.y_min + 0.5f * (rect.y_max - rect.y_min)};
}

}  // namespace

void SolitaireGame2::buildLevelSelect() {
    // Brings the map up to date in three passes that build on each other: first the chapter
    // results are computed, then the level buttons take their goals from them, and last the
    // results are copied for the flags. Without an active profile nothing on the map changes.
    Profil* profil = profilManager->getActiveProfil();
    if (profil == nullptr) return;
    profil->mergeStarsFound();
    // The chapter numbers are taken as gapless from 0, so the first one the profile lacks ends the
    // loop. A chapter without a game in the catalogue keeps the result it had.
    for (int32_t n = 0;; ++n) {
        Profil::Kapitel* kapitel = campKapitel(profil, n);
        if (kapitel == nullptr) break;
        if (SolSolitaire* game = campChapterGame(n)) kapitel->result = game->calcKapitelMedal(*kapitel);
    }
    for (size_t c = 0; c < campaignLayout.size(); ++c) {
        Profil::Kapitel* kapitel = campKapitel(profil, static_cast<int32_t>(c));
        for (size_t l = 0; l < campaignLayout[c].size(); ++l) {
            Orvo::GUIWindow* button = campaignLayout[c][l];
            if (button == nullptr) continue;
            // A locked chapter overrides its levels: all of its buttons go to "AUS", whatever
            // results the levels hold. The "LOCKED" goal is therefore seen only on levels inside
            // an open chapter.
            if (kapitel == nullptr || kapitel->result == 0) {
                button->setGoal(L"AUS");
                continue;
            }
            Profil::Level* level = campLevel(kapitel, static_cast<int32_t>(l));
            // A level the profile has no record for counts as result 0 and is shown as locked.
            const wchar_t* goal = campButtonGoal(level != nullptr ? level->result : 0);
            if (goal != nullptr) button->setGoal(goal);
        }
    }
    SolCategorie* campaign = solitaireManager->findKategorie(L"KAMPAGNE");
    const size_t games = campaign != nullptr ? campaign->games.size() : 0;
    // Bounded by both lists, since the flags come from the GUI's building windows and the games
    // from the catalogue, and their counts need not agree. A chapter the profile lacks keeps its
    // flag's old value.
    for (size_t n = 0; n < games && n < chapterFlags.size(); ++n) {
        if (Profil::Kapitel* kapitel = campKapitel(profil, static_cast<int32_t>(n))) {
            chapterFlags[n].second = kapitel->result;
        }
    }
}

void SolitaireGame2::markLevelToBlink() {
    // Cleared before the search, so that no button blinks when there is no profile or no level
    // waiting to be won.
    blinkingLevelButton = nullptr;
    levelInfoText.clear();
    Profil* profil = profilManager->getActiveProfil();
    if (profil == nullptr) return;
    for (size_t c = 0; c < campaignLayout.size(); ++c) {
        Profil::Kapitel* kapitel = campKapitel(profil, static_cast<int32_t>(c));
        if (kapitel == nullptr || kapitel->result < 1) continue;
        for (size_t l = 0; l < kapitel->levels.size() && l < campaignLayout[c].size(); ++l) {
            Profil::Level* level = campLevel(kapitel, static_cast<int32_t>(l));
            // Result 1 is unlocked without a medal. The search runs by chapter and then by level
            // and stops at the first hit, so at most one button blinks: with results 4, 2, 1, 1 in
            // the first open chapter it is the third one.
            if (level != nullptr && level->result == 1) {
                blinkingLevelButton = campaignLayout[c][l];
                // onLevelButtonPreDraw blinks only while the timer is below zero, so this start
                // value leaves the button steady at first.
                levelBlinkTimer = 2.0;
                return;
            }
        }
    }
}

void SolitaireGame2::onLevelButtonPreDraw(Orvo::GUIWindow& window, bool&, bool&, bool&) {
    // One handler serves all level buttons, so the opacity is written on each call. A button that
    // stops being the blinking one returns to full opacity by this default.
    double alpha = 1.0;
    if (&window == blinkingLevelButton && levelBlinkTimer < 0.0) {
        // A triangle wave over the timer's range from 0 to -0.8: at 0 the opacity is 1, at -0.2 it
        // is 2 * |0.5 - 0.25| = 0.5, at -0.4 it is 0, and at -0.8 it is 1 again.
        alpha = 2.0 * std::fabs(0.5 - std::fabs(levelBlinkTimer / -0.8));
    }
    window.getDrawOptions().alpha = alpha;
}

void SolitaireGame2::showLevelInfo(const int32_t& chapter, const int32_t& level) {
    if (levelInfoLabel == nullptr) return;
    // A chapter or level of -1 passes through the helpers as null and ends up as an empty title,
    // so callers may pass "nothing chosen" without a test of their own.
    SolSolitaire* game = campChapterGame(chapter);
    SolVariant* variant = campLevelVariant(game, level);
    const std::wstring chapterTitle = game != nullptr ? campTextString(game->textId) : std::wstring();
    const std::wstring levelTitle = variant != nullptr ? campTextString(variant->textId) : std::wstring();
    // The text joins a chapter and a level title; with no level the chapter
    // stands alone, with neither the line is empty (never the bare format or
    // a dangling separator).
    if (chapterTitle.empty() && levelTitle.empty()) {
        levelInfoLabel->setText(std::wstring());
    } else if (levelTitle.empty()) {
        levelInfoLabel->setText(chapterTitle);
    } else if (const Orvo::Text* text = campText(levelInfoLabel->getTextId())) {
        // The format is fetched through the label's text id on every call and the finished line is
        // set as plain text. The 2 is the number of values that follow and must match them.
        levelInfoLabel->setText(text->format(2, chapterTitle, levelTitle));
    }
}

void SolitaireGame2::onChapterHover(Orvo::GUIWindow& window) {
    chapterInfoText.clear();
    int32_t chapter = -1;
    // The hovered window is either a flag or a building. connectGuiControls fills chapterFlags and
    // bounceWindows from the same sorted list, so the position in either one is the chapter
    // number.
    for (size_t i = 0; i < chapterFlags.size(); ++i) {
        if (chapterFlags[i].first == &window) chapter = static_cast<int32_t>(i);
    }
    if (chapter < 0) {
        const auto it = std::find(bounceWindows.begin(), bounceWindows.end(), &window);
        if (it != bounceWindows.end()) chapter = static_cast<int32_t>(it - bounceWindows.begin());
    }
    Profil::Kapitel* kapitel = campKapitel(profilManager->getActiveProfil(), chapter);
    SolSolitaire* game = campChapterGame(chapter);
    if (kapitel == nullptr || game == nullptr) return;

    medals::KapitelMissing missing;
    // The goal is the next medal above the present one, capped at gold: bronze (2) asks for 3,
    // silver (3) asks for 4, and gold (4) stays at 4.
    missing.target = std::min(kapitel->result + 1, 4);
    // Stored stars: the best counts, not the finds of a running game.
    const int32_t answer = game->calcKapitelMissing(*kapitel, missing, true);
    const std::wstring title = campTextString(game->textId);
    const std::wstring status = campStatus(kapitel->result, false);
    // The answer picks the text: 0 lists what is still missing, 1 is the locked text and 2 the
    // gold text. With any other answer the tooltip stays empty, as it was cleared at the start.
    if (answer == 0) {
        if (const Orvo::Text* text = campText(L"LA_KAPITEL_INFO")) {
            chapterInfoText =
                text->format(11, title, status, missing.starTotal, missing.starsFound, missing.starsMissing,
                             missing.goldLevels, missing.goldMissing, missing.silverLevels, missing.silverMissing,
                             missing.bronzeLevels, missing.bronzeMissing);
        }
    } else if (answer == 1) {
        if (const Orvo::Text* text = campText(L"LA_KAPITEL_INFO_LOCKED"))
            chapterInfoText = text->format(2, title, status);
    } else if (answer == 2) {
        if (const Orvo::Text* text = campText(L"LA_KAPITEL_INFO_GOLD")) {
            chapterInfoText = text->format(7, title, status, missing.starTotal, missing.starsFound, missing.goldLevels,
                                           missing.silverLevels, missing.bronzeLevels);
        }
    }
}

void SolitaireGame2::onChapterTooltip(Orvo::GUIWindow&, Orvo::GUITooltipParam&, std::wstring& text) {
    // The text was built by onChapterHover when the mouse entered; the tooltip only hands it over
    // and does no lookup of its own.
    text = chapterInfoText;
}

void SolitaireGame2::onLevelTooltip(Orvo::GUIWindow&, Orvo::GUITooltipParam&, std::wstring& text) {
    text = levelInfoText;
}

void SolitaireGame2::onLevelHover(Orvo::GUIWindow& window) {
    int32_t chapter = -1, level = -1;
    // The outer loop stops once a chapter is found. A window outside the layout leaves both
    // numbers at -1, so the helpers below return null, the tooltip stays empty and showLevelInfo
    // clears the line.
    for (size_t c = 0; c < campaignLayout.size() && chapter < 0; ++c) {
        const auto it = std::find(campaignLayout[c].begin(), campaignLayout[c].end(), &window);
        if (it != campaignLayout[c].end()) {
            chapter = static_cast<int32_t>(c);
            level = static_cast<int32_t>(it - campaignLayout[c].begin());
        }
    }
    levelInfoText.clear();
    Profil::Kapitel* kapitel = campKapitel(profilManager->getActiveProfil(), chapter);
    SolSolitaire* game = campChapterGame(chapter);
    Profil::Level* record = campLevel(kapitel, level);
    SolVariant* variant = campLevelVariant(game, level);
    // The profile's record gives what was reached and the catalogue's variant gives the goals, so
    // a tooltip needs both of them.
    if (kapitel != nullptr && game != nullptr && record != nullptr && variant != nullptr) {
        const std::wstring chapterTitle = campTextString(game->textId);
        const std::wstring levelTitle = campTextString(variant->textId);
        const std::wstring status = campStatus(record->result, true);
        if (record->result < 1) {
            if (const Orvo::Text* text = campText(L"LA_LEVEL_INFO_LOCKED")) {
                levelInfoText = text->format(3, chapterTitle, levelTitle, status);
            }
        } else {
            // The goal kinds choose among four texts, tested from the most kinds to the fewest so
            // that a level with combo goals does not end in the points-only text. A level without
            // point goals matches none and gets no tooltip.
            const medals::GoalKinds kinds = variant->getGoalKinds();
            const uint32_t stars = record->bestStarsFound;
            const uint32_t total = variant->starsOffered;
            // Converts the point goals to double for the format call. The indexes 0, 1 and 2 are
            // the three goal steps, and the texts list all kinds of one step before going on to
            // the next.
            const auto p = [&](int i) { return static_cast<double>(variant->punkte[i]); };
            const auto& c = variant->combo;
            const auto& e = variant->extraCards;
            if (kinds.punkte && kinds.combo && kinds.extraCards) {
                if (const Orvo::Text* text = campText(L"LA_LEVEL_INFO_P_C_I")) {
                    // The leading count has to match the values passed: five general ones and
                    // three kinds at three steps make 14. The shorter texts follow the same sum, 5
                    // + 6 = 11 and 5 + 3 = 8.
                    levelInfoText = text->format(14, chapterTitle, levelTitle, status, stars, total, p(0), c[0], e[0],
                                                 p(1), c[1], e[1], p(2), c[2], e[2]);
                }
            } else if (kinds.punkte && kinds.combo) {
                if (const Orvo::Text* text = campText(L"LA_LEVEL_INFO_P_C")) {
                    levelInfoText = text->format(11, chapterTitle, levelTitle, status, stars, total, p(0), c[0], p(1),
                                                 c[1], p(2), c[2]);
                }
            } else if (kinds.punkte && kinds.extraCards) {
                if (const Orvo::Text* text = campText(L"LA_LEVEL_INFO_P_I")) {
                    levelInfoText = text->format(11, chapterTitle, levelTitle, status, stars, total, p(0), e[0], p(1),
                                                 e[1], p(2), e[2]);
                }
            } else if (kinds.punkte) {
                if (const Orvo::Text* text = campText(L"LA_LEVEL_INFO_P")) {
                    levelInfoText = text->format(8, chapterTitle, levelTitle, status, stars, total, p(0), p(1), p(2));
                }
            }
        }
    }
    showLevelInfo(chapter, level);
}

// Falls back from the hovered level to the selected chapter alone, since level -1 yields no level
// title. If no chapter is selected the line becomes empty.
void SolitaireGame2::onLevelHoverLeave(Orvo::GUIWindow&) { showLevelInfo(selectedChapter, -1); }

void SolitaireGame2::onLevelClicked(Orvo::GUIWindow& window) {
    // The old selection is dropped first, because the loop runs only while selectedLevel is
    // negative. It also means that a click on an unknown window leaves nothing selected.
    selectedChapter = nextChapter = selectedLevel = nextLevel = -1;
    for (size_t c = 0; c < campaignLayout.size() && selectedLevel < 0; ++c) {
        const auto it = std::find(campaignLayout[c].begin(), campaignLayout[c].end(), &window);
        if (it == campaignLayout[c].end()) continue;
        selectedChapter = nextChapter = static_cast<int32_t>(c);
        selectedLevel = nextLevel = static_cast<int32_t>(it - campaignLayout[c].begin());
        showLevelInfo(selectedChapter, selectedLevel);
    }
    if (selectedLevel == -1) return;
    // Local copies, because startCampaignLevel takes references and writes the selection members
    // itself.
    const int32_t chapter = selectedChapter, level = selectedLevel;
    const int32_t started = startCampaignLevel(chapter, level, true);
    // The map fades out for results 1 and 2 alike. Result 0 means that nothing was started, and
    // the map stays open for another choice.
    if ((started == 1 || started == 2) && levelSelectWindow != nullptr)
        levelSelectWindow->blendToGoal(L"AUS", 1.0, false);
}

int32_t SolitaireGame2::startCampaignLevel(const int32_t& chapter, const int32_t& level, const bool& tutorials) {
    if (chapter < 0 || level < 0) return 0;
    // The variant must be selected before startGame runs, since startGame receives no chapter or
    // level. An unknown one ends here with 0, before the profile or the current level is touched.
    if (!solitaireManager->selectVariant(L"KAMPAGNE", L"KAPITEL_" + std::to_wstring(chapter),
                                         L"LEVEL_" + std::to_wstring(level))) {
        return 0;
    }
    // Copies: the story end passes its own members, which the start changes.
    const int32_t c = chapter, l = level;
    if (Profil* profil = profilManager->getActiveProfil()) {
        // The merge comes before the start, because starsFound of the level is set to 0 once the
        // game has begun.
        profil->mergeStarsFound();
        currentKapitel = campKapitel(profil, c);
        currentLevel = campLevel(currentKapitel, l);
    }
    const int32_t started = startGame(false, true, std::wstring(), tutorials, true);
    // Only a real start (1) moves the selection and clears the level's star count. The star bars
    // are refreshed after that, so they do not show the last game's finds.
    if (started == 1) {
        musicRestart = true;
        selectedChapter = nextChapter = c;
        selectedLevel = nextLevel = l;
        if (currentLevel != nullptr) currentLevel->starsFound = 0;
        updateChapterStarBars();
    }
    return started;
}

bool SolitaireGame2::endStorySequence() {
    // Part and parameters are kept in locals because the members are cleared before the tutorial
    // ends. Whatever endTutorial sets off then finds no running story part.
    StoryPart* part = currentStoryPart;
    const StoryStartEndParam* params = storyPartParams;
    ProfilStoryUnlocks unlocks(profilManager->getActiveProfil());
    // The unlocks come in two steps, one before the tutorial is ended and one after it. Both are
    // skipped when there is no active profile to write them to.
    if (part != nullptr && unlocks.get() != nullptr) part->applyUnlocksPost(unlocks);
    currentStoryPart = nullptr;
    storyPartParams = nullptr;
    solTutorialManager->endTutorial();
    if (part != nullptr && unlocks.get() != nullptr) part->applyUnlocksPostPost(unlocks);
    if (params == nullptr) return true;

    // The parameters belong to the part, which the story manager keeps.
    for (const StoryAchievementIncrement& inc : params->achievements) {
        achivementManager->count(inc.achievement, inc.increment);
    }
    if (!params->endMenu.empty()) menuManager->activateMenuByName(params->endMenu, -1.0);
    const platform::math::Vector2 nowhere{0.0f, 0.0f};
    // A part that goes on to the next level does not start its tutorial here; it waits for the
    // level and starts further down, once that has really begun.
    if (params->startTutorial && !params->startNextLevel) {
        solTutorialManager->startTutorial(params->tutorial, false, false, nowhere);
    }
    int32_t started = 0;
    if (params->startLevel) {
        // A named level overwrites the next level, while startNextLevel uses the one already
        // stored. In both cases the level's own tutorials are switched off when the part brings a
        // tutorial of its own.
        nextChapter = static_cast<int32_t>(params->chapter);
        nextLevel = static_cast<int32_t>(params->level);
        started = startCampaignLevel(nextChapter, nextLevel, !params->startTutorial);
    } else if (params->startNextLevel) {
        started = startCampaignLevel(nextChapter, nextLevel, !params->startTutorial);
    } else {
        return true;
    }
    if (params->startTutorial && started == 1) {
        solTutorialManager->startTutorial(params->tutorial, false, false, nowhere);
        solitaireManager->startVariantTutorial(false);
        kartenmanager->reportLockedCards();
    }
    // False is returned only for the start result 2. A failed start (0) also counts as a finished
    // sequence.
    return started != 2;
}

void SolitaireGame2::onChapterBuildingShown(Orvo::GUIWindow& window, Orvo::GUIAnimationsGoal&) {
    // The handler serves one appearance of the building, so it disconnects itself before anything
    // else and also when one of the early returns below is taken.
    window.goalReached.disconnect(this);
    const auto it = std::find(bounceWindows.begin(), bounceWindows.end(), &window);
    if (it == bounceWindows.end()) return;
    const size_t i = static_cast<size_t>(it - bounceWindows.begin());
    // The records run parallel to bounceWindows, so the building's position there picks the record
    // to restart.
    if (i < bounceRecords.size()) bounceRecords[i] = BounceRecord{6.0f, 6.0f, 0.25f, 6.0f};
    SolPartikelManager& particles = *partikelManager;
    // The effect is chosen by name: a building "BUILDING_1" looks for the emitter template
    // "BUILDING_1_END". Without such a template the building appears without particles.
    SolPartikelEmitter* source = particles.findEmitterTemplate(window.getName() + L"_END");
    if (source == nullptr) return;
    SolPartikelEmitter* emitter = spawnEmitterAt(source->getName(), campCentre(window.getScreenRect()));
    if (emitter != nullptr) emitter->setWindow(&window);
}

void SolitaireGame2::onMapFrameDrawn(Orvo::GUIWindow&, const bool& drawn) {
    if (!drawn) return;
    // Windows and animations are paired by position. An entry without an animation is skipped and
    // not removed, so the later pairs stay aligned.
    for (size_t i = 0; i < levelAnimationWindows.size() && i < levelAnimations.size(); ++i) {
        Orvo::GUIWindow* window = levelAnimationWindows[i];
        Orvo::Texture2DAnimation* animation = levelAnimations[i];
        if (window == nullptr || animation == nullptr) continue;
        noteAnimationDrawn(animation);
        const Orvo::AnimationFrame& frame = animation->getCurrentFrame();
        Orvo::GUIDrawOptions& draw = window->getDrawOptions();
        // An animation frame is a part of a larger texture, so the texture and its source
        // rectangle are set together; the rectangle takes effect through inUse.
        draw.texNormal = Orvo::Ref<Orvo::Texture2D>(frame.texture.get());
        draw.frontRect.inUse = true;
        draw.frontRect.rect = frame.source;
        window->resetInterpolatedGoal();
    }
}

void SolitaireGame2::onParticleLayerDrawn(Orvo::GUIWindow& window, const bool& drawn) {
    if (!drawn) return;
    // The offset is the layer's corner measured from the centre frame. With the layer at (300,
    // 100) and the frame at (200, 50) it is (100, 50); without a centre frame the screen position
    // is used as it is.
    platform::math::Vector2 offset{window.getScreenRect().x_min, window.getScreenRect().y_min};
    if (randCenterWindow != nullptr) {
        offset.x -= randCenterWindow->getScreenRect().x_min;
        offset.y -= randCenterWindow->getScreenRect().y_min;
    }
    // With the GUI's sprite: the menus, tutorials and pop-ups drawn after
    // the map cover its particles (the table's sprite draws at the end of
    // the frame, over the whole GUI).
    renderer.renderParticleLayer(2, offset, Orvo::getGUISprite());
}

void SolitaireGame2::onStoryPictureDrawn(Orvo::GUIWindow& window, const bool& drawn) {
    if (drawn && currentStoryPart != nullptr) currentStoryPart->drawIntoWindow(window);
}

}  // namespace Solitaire
