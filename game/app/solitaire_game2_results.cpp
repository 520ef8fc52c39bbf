// The end of a game: the evaluation, highscores and statistics, the
// settlement of free games and campaign levels and the campaign progress.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/perf_timer.h"
#include "engine/core/ref.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_scroll_panel.h"
#include "engine/gui/gui_animations_goal.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/resources/fonts/text.h"
#include "engine/resources/language_manager.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/runtime/sound/playing_sound_cue.h"
#include "engine/runtime/sound/sound_banks.h"
#include "engine/runtime/sound/sound_interface.h"
#include "game/app/ingame_values.h"
#include "game/app/results_rules.h"
#include "game/app/solitaire_game2.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/highscore.h"
#include "game/progress/profil_manager.h"
#include "game/table/particles/sol_partikel_emitter.h"
#include "game/table/particles/sol_partikel_manager.h"
#include "game/table/stats/achivement.h"
#include "game/table/stats/achivement_manager.h"
#include "game/table/stats/statistik.h"
#include "game/table/stats/statistik_manager.h"
#include "game/table/style/game_style.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style.h"
#include "game/table/style/style_manager.h"

namespace Solitaire {

namespace {

// Settles a finished game and fills the menus that report it. onGameFinished leads: it stores
// cards and money in the profile, rates the game, has settleCampaignLevel update records and
// unlocks, fills the evaluation, and then enters the highscore and ends the game. The menus are
// filled by window name, with the label's own language text as the format, so a missing window or
// label is passed over. refreshCampaignProgress reads the unlocks and chapter results back from
// the profile and turns them into the goals of buildings and flags.
Orvo::Text* resultsText(const std::wstring& id) {
    Orvo::LanguageManager* texts = Orvo::OrvoEngine::getInstance()->getLanguageManager();
    return texts != nullptr && !id.empty() ? texts->getText(id) : nullptr;
}

Orvo::GUIWindow* resultsWindow(const wchar_t* name) {
    Orvo::GUISystem* gui = Orvo::GUISystem::peekInstance();
    return gui != nullptr ? gui->findWindow(name) : nullptr;
}

// A window of that name that is no label gives null through the cast and so counts as missing.
Orvo::GUILabel* resultsLabel(const std::wstring& name) {
    Orvo::GUISystem* gui = Orvo::GUISystem::peekInstance();
    return gui != nullptr ? dynamic_cast<Orvo::GUILabel*>(gui->findWindow(name)) : nullptr;
}

// A null goal leaves the window as it stands, so a caller can pass on the outcome of
// resultMedalGoal untested.
void resultsGoal(const wchar_t* name, const wchar_t* goal) {
    if (goal == nullptr) return;
    if (Orvo::GUIWindow* window = resultsWindow(name)) window->setGoal(goal);
}

// The label's own language text formatted with the values; a missing label
// is skipped, a missing text leaves the label as it is.
template <class... Args>
void resultsFill(Orvo::GUILabel* label, const Args&... args) {
    if (label == nullptr) return;
    const Orvo::Text* text = resultsText(label->getTextId());
    if (text == nullptr) return;
    // The number of values goes in front: two values become format(2, a, b).
    label->setText(text->format(static_cast<int>(sizeof...(Args)), args...));
}

template <class... Args>
void resultsFillNamed(const std::wstring& name, const Args&... args) {
    resultsFill(resultsLabel(name), args...);
}

// As resultsFill, but without statistics or text the label is emptied.
template <class... Args>
void resultsFillOrEmpty(const std::wstring& name, bool haveValues, const Args&... args) {
    // The text id is read from the label again at each fill, so an emptied label can be filled
    // later. Emptying keeps the figures of an earlier fill from staying on display.
    Orvo::GUILabel* label = resultsLabel(name);
    if (label == nullptr) return;
    const Orvo::Text* text = resultsText(label->getTextId());
    if (!haveValues || text == nullptr) {
        label->setText(std::wstring());
        return;
    }
    label->setText(text->format(static_cast<int>(sizeof...(Args)), args...));
}

// The statistics labels of one menu ("STG_" or "ST_") from stats (may be null).
void resultsFillStatisticsLabels(const std::wstring& prefix, const Statistik* stats) {
    // Without statistics the zeros below just give the calls valid arguments; the flag makes every
    // label come out empty instead of showing 0.
    const bool have = stats != nullptr;
    const uint32_t won = have ? stats->getWon() : 0u;
    // Won and ended games are counted apart: 3 won and 1 ended make 4 finished, and the success
    // rate further down gets the 3 and the 1.
    const uint32_t finished = have ? stats->getWon() + stats->getEnded() : 0u;
    const uint32_t undos = have ? stats->getUndos() : 0u;
    const uint32_t moved = have ? stats->getMoved() : 0u;
    const uint32_t maxCombo = have ? stats->getMaxCombo() : 0u;
    const uint32_t clicks = have ? stats->getClicks() : 0u;
    const uint32_t dblClicks = have ? stats->getDblClicks() : 0u;
    const double time = have ? stats->getTime() : 0.0;
    const double metres = have ? mouseTravelMetres(stats->getMouseKm()) : 0.0;
    const HoursMinutesSeconds hms = splitPlayTime(time);
    if (prefix == L"STG_") {
        // The playing time in the whole seconds the total statistics show
        // as hours, minutes and seconds, so that the two never disagree.
        const double wholeSeconds = double(hms.hours) * 3600.0 + double(hms.minutes) * 60.0 + double(hms.seconds);
        resultsFillOrEmpty(L"STG_GAMESTATISTIKEN", have, finished, won, undos, wholeSeconds, maxCombo, moved);
    } else {
        resultsFillOrEmpty(L"ST_STATISTIKEN", have, metres, clicks, dblClicks, have ? stats->getFailDblClicks() : 0u,
                           finished, won, undos, hms.hours, hms.minutes, hms.seconds, maxCombo, moved);
    }
    // No finished game yet: a rate of 0 instead of a division by zero.
    resultsFillOrEmpty(prefix + L"STATISTIKEN_ERFOLGSRATE", have,
                       successRatePercent(won, have ? stats->getEnded() : 0u));
    // The same list serves both prefixes; a label that one of the menus lacks is skipped.
    resultsFillOrEmpty(prefix + L"STATISTIKEN_MOVED", have, moved);
    resultsFillOrEmpty(prefix + L"STATISTIKEN_MOUSEKM", have, metres);
    resultsFillOrEmpty(prefix + L"STATISTIKEN_LCLICKS", have, clicks);
    resultsFillOrEmpty(prefix + L"STATISTIKEN_DBLCLICKS", have, dblClicks);
    resultsFillOrEmpty(prefix + L"STATISTIKEN_UNDO", have, undos);
    resultsFillOrEmpty(prefix + L"STATISTIKEN_WIN", have, won);
    resultsFillOrEmpty(prefix + L"STATISTIKEN_STARTED", have, finished);
    resultsFillOrEmpty(prefix + L"STATISTIKEN_TIME", have, hms.hours, hms.minutes, hms.seconds);
}

// The order matters: the rectangle and a first update come before the scroll, so it works on the
// current children. The second update carries the new position through, and both pass zero time,
// so no animation moves on.
void resultsRefreshScroll(Orvo::GUIScrollPanel& panel) {
    panel.calcScreenRect();
    panel.update(0.0);
    panel.scrollTo(100000.0f, 100000.0f);
    panel.update(0.0);
}

// Ownership goes by name alone: an entry made under another profile of the same name counts as
// own, and without an active profile none does.
bool resultsIsOwnEntry(const HighscoreEintrag& entry) {
    const Profil* profil = ProfilManager::getInstance().getActiveProfil();
    return profil != nullptr && entry.getName() == profil->getName();
}

// Takes the default bank, not the music bank; without sound or a bank the cue is silently left
// out.
void resultsPlayCue(const std::wstring& name) {
    Orvo::SoundInterface* sound = Orvo::SoundInterface::existingInstance();
    Orvo::Soundbank* bank = sound != nullptr ? sound->getDefaultSoundbank() : nullptr;
    if (bank == nullptr) return;
    // The cue plays to its end; the reference it comes with is not kept.
    Orvo::Ref<Orvo::PlayingSoundCue>::adopt(bank->playCue(name, true));
}

// A highscore's points as the evaluation counts them up to: whole points,
// the fraction cut off (a format's rounding would show one point more than
// the evaluation of the same game).
double shownScore(float score) { return std::trunc(static_cast<double>(score)); }

// Gives the first goal of that name, or null, which refreshCampaignProgress stores as it is.
Orvo::GUIAnimationsGoal* resultsFindGoal(Orvo::GUIWindow& window, const wchar_t* name) {
    for (Orvo::GUIAnimationsGoal* goal : window.getGoals()) {
        if (goal != nullptr && goal->getName() == name) return goal;
    }
    return nullptr;
}

}  // namespace

wchar_t SolitaireGame2::currentThousandsSeparator() {
    // Without an engine or a language manager an empty language code goes to thousandsSeparator,
    // which then has to choose.
    const Orvo::LanguageManager* texts =
        Orvo::OrvoEngine::hasInstance() ? Orvo::OrvoEngine::getInstance()->getLanguageManager() : nullptr;
    return thousandsSeparator(texts != nullptr ? texts->getCurrentLanguageCode() : std::wstring());
}

std::wstring SolitaireGame2::formatNumber(int32_t value) { return groupedNumber(value, currentThousandsSeparator()); }

// The label may be null; the count still starts and resultsFill skips the text. Writing the start
// value at once keeps the points of the previous game from showing until the count moves. The cast
// cuts the fraction, so 1234.9 is shown as 1234.
void SolitaireGame2::restartPointsCountUp(Orvo::GUILabel* label) {
    countUpLabel = label;
    const float score = kartenmanager != nullptr ? kartenmanager->getScore() : 0.0f;
    pointsCountUp.setValues(0.0f, score, 0.0f, 0.0f, true);
    resultsFill(countUpLabel, formatNumber(static_cast<int32_t>(pointsCountUp.value)));
}

// Fills one of two label groups, A_ST_ for a campaign level or A_FG_ for a free game. The three
// missed flags count in the campaign group alone, where they switch between a label and its _Lose
// twin by giving the two opposite goals. The managers may be null, and the labels that depend on
// them then stay as they are; styleManager has to exist.
void SolitaireGame2::fillEvaluationMenu(const int32_t& result, const bool& storeResult, const bool& freeGame,
                                        const bool& pointsMissed, const bool& comboMissed,
                                        const bool& extraCardsMissed) {
    const Statistik* game = solitaireManager != nullptr ? solitaireManager->getGameStatistik() : nullptr;
    const Statistik* global = StatistikManager::getInstance().getDefault();
    const SolVariant* variant = solitaireManager != nullptr ? solitaireManager->getCurrentVariant() : nullptr;
    resultsGoal(L"A_STORY", storyMode ? L"AN" : L"AUS");
    resultsGoal(L"A_FREIES_SPIEL", storyMode ? L"AUS" : L"AN");
    // A lost free game comes with storeResult false, so lastResult keeps the value of an earlier
    // game.
    if (storeResult) lastResult = result;
    GameStyle* style = styleManager->getGameStyle();
    // The penalty of all undos, truncated toward zero.
    const auto undoPenalty = [&](uint32_t undos) {
        // Without a game style the penalty per undo goes in as 0.
        return undoPenaltyTotal(style != nullptr ? style->takeUndoPenalty(true) : 0.0f, undos);
    };
    if (storyMode) {
        if (game != nullptr) resultsFillNamed(L"A_ST_Zeit", game->getTime());
        resultsGoal(L"A_ST_Points", pointsMissed ? L"AUS" : L"AN");
        resultsGoal(L"A_ST_Points_Lose", pointsMissed ? L"AN" : L"AUS");
        // The count has to run in the twin that is switched on: with pointsMissed set, A_ST_Points
        // goes to AUS and A_ST_Points_Lose counts up.
        restartPointsCountUp(resultsLabel(pointsMissed ? L"A_ST_Points_Lose" : L"A_ST_Points"));
        if (game != nullptr) {
            resultsFillNamed(L"A_ST_Undos", game->getUndos(), formatNumber(undoPenalty(game->getUndos())));
            if (global != nullptr) {
                resultsGoal(L"A_ST_Combo", comboMissed ? L"AUS" : L"AN");
                resultsGoal(L"A_ST_Combo_Lose", comboMissed ? L"AN" : L"AUS");
                // Both twins get the figure whichever is on, so the goals alone decide what is
                // seen. A_ST_Combo2 sets the overall best combo beside it.
                resultsFillNamed(L"A_ST_Combo", game->getMaxCombo());
                resultsFillNamed(L"A_ST_Combo_Lose", game->getMaxCombo());
                resultsFillNamed(L"A_ST_Combo2", global->getMaxCombo());
            }
            resultsFillNamed(L"A_ST_Multi", static_cast<double>(game->getBestMultiplier()));
        }
        resultsGoal(L"A_ST_Rohstoff", extraCardsMissed ? L"AUS" : L"AN");
        resultsGoal(L"A_ST_Rohstoff_Lose", extraCardsMissed ? L"AN" : L"AUS");
        const uint32_t found = kartenmanager != nullptr ? kartenmanager->getExtraCardsFound() : 0u;
        for (const wchar_t* name : {L"A_ST_Rohstoff", L"A_ST_Rohstoff_Lose"}) {
            if (variant != nullptr) {
                // With a variant the text gets the stars found and those offered; without one it
                // gets the number found alone.
                resultsFillNamed(name, found, variant->starsOffered);
            } else {
                resultsFillNamed(name, found);
            }
        }
        // Shows the back of the cards now in use. Without a texture the background is cleared and
        // the rectangle is left untouched.
        if (Orvo::GUIWindow* picture = resultsWindow(L"A_ST_Rohstoffbild")) {
            const Kartenset* set = styleManager->getKartenset();
            Orvo::Texture2D* back =
                set != nullptr
                    ? set->getTexture(Kartenset::backSlot(styleManager->getCardsBg(), styleManager->getCardBackNr()))
                    : nullptr;
            Orvo::GUIDrawOptions& draw = picture->getDrawOptions();
            draw.texBackground = Orvo::Ref<Orvo::Texture2D>(back);
            if (back != nullptr) {
                draw.backRect.rect = back->getRect();
                draw.backRect.inUse = true;
            }
        }
    } else {
        if (game != nullptr) resultsFillNamed(L"A_FG_Zeit", game->getTime());
        restartPointsCountUp(resultsLabel(L"A_FG_Points"));
        if (game != nullptr) {
            resultsFillNamed(L"A_FG_Undos", game->getUndos(), undoPenalty(game->getUndos()));
            resultsFillNamed(L"A_FG_Mix", game->getMix());
        }
    }
    // The points counted up are the table's points less the time the game
    // took: campaign level and free game alike say so in a line that adds
    // up to them.
    if (kartenmanager != nullptr) {
        const ShownScoreParts parts = shownScoreParts(kartenmanager->getScorePlus(), kartenmanager->getScoreMinus());
        resultsFillNamed(storyMode ? L"A_ST_Time_Pen" : L"A_FG_Time_Pen", parts.earned, parts.taken);
    }
    resultsGoal(L"A_AUSWERTUNG_RESULT", resultMedalGoal(result, true));
    // Depends on nextLevelAvailable, which onGameFinished resets and settleCampaignLevel may set,
    // so the level has to be settled before this menu is filled.
    const EvaluationButtonGoals buttons = evaluationButtonGoals(freeGame, storyMode, nextLevelAvailable);
    resultsGoal(L"A_BACK", buttons.back);
    resultsGoal(L"A_NEXT", buttons.next);
    resultsGoal(L"A_RESTART", buttons.restart);
}

// Rebuilds the highscore list from nothing: the old buttons go, and the template button is cloned
// once for each entry of the current variant. The statistics labels are filled even when the list
// panel is missing, and are left alone without a variant.
void SolitaireGame2::fillGameStatisticsMenu() {
    Orvo::GUIWindow* panel = resultsWindow(L"STG_HIGHSCORE_SCROLL");
    SolVariant* variant = solitaireManager != nullptr ? solitaireManager->getCurrentVariant() : nullptr;
    if (panel != nullptr) {
        // Keeps the panel alive until the rebuild is done.
        Orvo::Ref<Orvo::GUIWindow> hold(panel);
        panel->removeAllChildren();
        panel->getOptions().setLayoutManager(L"DEFAULT");
        Orvo::GUISystem* gui = Orvo::GUISystem::peekInstance();
        // The GUI system cannot be null here, since the panel was found through it.
        auto* vorlage = dynamic_cast<Orvo::GUIButton*>(gui->findVorlage(L"STG_HighscoreVorlage"));
        if (vorlage != nullptr && variant != nullptr) {
            // Read once from the template's label and used for all entries. Without it a line
            // shows just the player's name.
            const Orvo::Text* format =
                vorlage->getLabel() != nullptr ? resultsText(vorlage->getLabel()->getTextId()) : nullptr;
            int32_t line = 1;
            for (const Orvo::Ref<HighscoreEintrag>& entry : variant->highscores) {
                // Skipped before the counter moves, so the shown places stay 1, 2, 3 without a
                // gap.
                if (entry.get() == nullptr) continue;
                auto button = Orvo::Ref<Orvo::GUIButton>::adopt(static_cast<Orvo::GUIButton*>(vorlage->clone()));
                const Statistik* stats = entry->getStatistik();
                if (Orvo::GUILabel* label = button->getLabel()) {
                    if (format != nullptr) {
                        // The 11 is the number of values that follow and has to change with them.
                        // An entry without statistics shows 0 for time, combo and undos, while its
                        // date comes from the entry itself.
                        label->setText(format->format(11, line, entry->getName(), shownScore(entry->getScore()),
                                                      stats != nullptr ? stats->getTime() : 0.0, entry->getDay(),
                                                      entry->getMonth(), entry->getYear(), entry->getHour(),
                                                      entry->getMinute(), stats != nullptr ? stats->getMaxCombo() : 0u,
                                                      stats != nullptr ? stats->getUndos() : 0u));
                    } else {
                        label->setText(entry->getName());
                    }
                    const wchar_t* font =
                        resultsIsOwnEntry(*entry) ? L"HIGHSCORE_EIGEN_FONTSTYLE" : L"HIGHSCORE_FREMD_FONTSTYLE";
                    // Set for all three states, so an own entry keeps its mark when the button
                    // changes between them.
                    for (unsigned state = 0; state < 3; ++state) label->setFontStyle(font, state);
                }
                // The clone starts with the template's options, so it is made visible and handed
                // to the layout here, stacked from the top.
                Orvo::GUIWindowOptions& options = button->getOptions();
                options.visible = true;
                options.layoutParam = L"TOP";
                options.usableForLayoutManager = true;
                button->leftClicked.connect(this, &SolitaireGame2::onHighscoreEntryClicked);
                // A bare pointer that onHighscoreEntryClicked casts back. It holds as long as the
                // variant keeps the entry, so the list has to be filled again after entries are
                // removed.
                button->setUserData(entry.get());
                panel->addChild(button.get());
                ++line;
            }
        }
        // A scroll panel needs its bars brought up to date before it is scrolled; a plain window
        // just gets its rectangle and one update without time.
        if (auto* scroll = dynamic_cast<Orvo::GUIScrollPanel*>(panel)) {
            scroll->updateScrollBars();
            resultsRefreshScroll(*scroll);
        } else {
            panel->calcScreenRect();
            panel->update(0.0);
        }
    }
    if (variant != nullptr) resultsFillStatisticsLabels(L"STG_", variant->variantStatistik.get());
}

// The list was scrolled while its frame may still have been on the move, so the position is worked
// out again once the frame has reached its goal, and the bars follow.
void SolitaireGame2::onGameStatisticsFrameGoalReached(Orvo::GUIWindow&, Orvo::GUIAnimationsGoal&) {
    auto* scroll = dynamic_cast<Orvo::GUIScrollPanel*>(resultsWindow(L"STG_HIGHSCORE_SCROLL"));
    if (scroll == nullptr) return;
    resultsRefreshScroll(*scroll);
    scroll->updateScrollBars();
}

void SolitaireGame2::fillStatisticsMenu() {
    resultsFillStatisticsLabels(L"ST_", StatistikManager::getInstance().getDefault());
}

void SolitaireGame2::onHighscoreEntryClicked(Orvo::GUIWindow& window) {
    // In a campaign the entries are for reading only: a click opens nothing and leaves
    // editedHighscore alone.
    if (storyMode) return;
    // Kept as a bare pointer beyond this call, so the entry must outlive the edit menu's use of
    // it. It is set before the null test, so an empty button clears the previous choice.
    editedHighscore = static_cast<HighscoreEintrag*>(window.getUserData());
    if (editedHighscore == nullptr) return;
    const HighscoreEintrag& entry = *editedHighscore;
    const Statistik* stats = entry.getStatistik();
    const bool have = stats != nullptr;
    // The flag is true even without statistics, because the date can always be shown; the missing
    // figures then read 0.
    resultsFillOrEmpty(L"HSE_LABEL", true, entry.getDay(), entry.getMonth(), entry.getYear(), entry.getHour(),
                       entry.getMinute(), have ? stats->getTime() : 0.0, have ? stats->getUndos() : 0u,
                       have ? stats->getMix() : 0u, have ? stats->getMoved() : 0u, have ? stats->getClicks() : 0u,
                       have ? stats->getDblClicks() : 0u, have ? mouseTravelMetres(stats->getMouseKm()) : 0.0);
    resultsFillOrEmpty(L"HSE_TITEL_LABEL", true, entry.getName(), shownScore(entry.getScore()));
    if (Orvo::GUIWindow* del = resultsWindow(L"HSE_DELETE")) {
        const bool own = resultsIsOwnEntry(entry);
        // An entry of another player can be looked at but not deleted; half opacity shows the
        // button as disabled.
        del->getOptions().enabled = own;
        del->getDrawOptions().alpha = own ? 1.0 : 0.5;
    }
    if (menuManager != nullptr) menuManager->activateMenuByName(L"HIGHSCOREEDITMENU", -1.0);
}

// The order of the steps carries the result. The level is settled first, because the level
// selection and the evaluation read what that changes. The highscore is entered before endGame,
// and the profiles are saved last. The goals reached in the level enter through extraCards,
// cardsLeft and goalRatio, which are used to rate a campaign level that was not cleared.
void SolitaireGame2::onGameFinished(const bool& won, const float&, const float&, const uint32_t& extraCards,
                                    const uint32_t& cardsLeft, const float& goalRatio) {
    // Read before the flags below change: a finished campaign level.
    const bool campaign = storyMode;
    updateGameDisplay();
    if (endGameButton != nullptr) endGameButton->setGoal(L"AUS");
    Profil* profil = profilManager->getActiveProfil();
    if (profil != nullptr && kartenmanager != nullptr) {
        std::vector<Kartenmanager::SuitRank> cards;
        std::vector<Profil::CardCode> codes;
        kartenmanager->getWildcardCards(cards);
        for (const auto& [suit, rank] : cards) codes.push_back({suit, rank});
        profil->setWildcards(codes);
        // Both lists are used again for the jokers; without clearing them the wildcards would be
        // stored as jokers too.
        cards.clear();
        codes.clear();
        kartenmanager->getJokerCards(cards);
        for (const auto& [suit, rank] : cards) codes.push_back({suit, rank});
        profil->setJokers(codes);
        profil->setPoints(kartenmanager->getMoney());
    }
    // Starting values for settleCampaignLevel, which returns early in several cases. The next
    // level then stays the one just played.
    hasNextLevel = false;
    nextLevelAvailable = false;
    nextChapter = selectedChapter;
    nextLevel = selectedLevel;
    MissedGoals missed;
    SolVariant* variant = solitaireManager != nullptr ? solitaireManager->getCurrentVariant() : nullptr;
    const Statistik* gameStats = solitaireManager != nullptr ? solitaireManager->getGameStatistik() : nullptr;

    // A win is always 5 and needs no rating; a lost free game stays at 1. A lost campaign level is
    // rated by calcMedal and may still reach 2 or more, which counts as a medal.
    int32_t result = won ? 5 : 1;
    if (campaign) {
        if (!won && variant != nullptr) {
            // A level not cleared is rated by this game's own points, as the
            // medal shown while it ran and the evaluation's points: the
            // player's money holds the points of earlier games too, so a
            // level given up at once would earn a medal from them.
            const float points = kartenmanager != nullptr ? kartenmanager->getScore() : 0.0f;
            const float time = gameStats != nullptr ? static_cast<float>(gameStats->getTime()) : 0.0f;
            result = variant->calcMedal(points, time, extraCards, cardsLeft, goalRatio, gameStats);
            // Below 2 there is no medal, so the bronze goals that were missed are worked out for
            // the evaluation. In all other cases the flags stay as MissedGoals starts them.
            if (result < 2) {
                missed = missedBronzeGoals(variant->punkte, variant->combo, variant->extraCards, points,
                                           gameStats != nullptr ? gameStats->getMaxCombo() : 0u, extraCards);
            }
        }
        settleCampaignLevel(profil, won, result, extraCards);
    }
    // Comes after the settlement, so that a level it opened is already part of the selection.
    buildLevelSelect();

    medalPresentationActive = true;
    float flight = 0.0f;
    // Without a medal no cards fly and flight stays 0. Result 5 uses the winning flight, 2 to 4
    // the other one.
    if (result >= 2 && kartenmanager != nullptr) {
        const Style* style = styleManager->getStyle();
        if (style != nullptr) flight = kartenmanager->flyCards(result == 5 ? style->flyWin : style->flyLose);
    }
    // Depends on the win alone, so the menu also opens for a lost level that earned a medal.
    if (!won && menuManager != nullptr) menuManager->activateMenuByName(L"GAME_LOST_MENU", -1.0);
    // The flight is added so that it does not use up the medal's time: a show time of 3 and a
    // flight of 2 give 5.
    medalTimer = (campaign ? medalShowTime : freeGameMedalTime) + flight;
    medalSkipRequested = false;

    const bool storeResult = campaign || won;
    const bool freeGame = !storyMode;
    fillEvaluationMenu(result, storeResult, freeGame, missed.points, missed.combo, missed.extraCards);

    if (solitaireManager != nullptr) {
        // Entered before endGame, while the finished game is still the current one.
        solitaireManager->addHighscore();
        solitaireManager->endGame(won);
    }
    // Last, so that the cards, the money, the level records and the unlocks set above are saved
    // with the rest.
    saveProfiles();
}

// Carries a campaign result into the profile: first the level's record, then the chapter's medal
// that is worked out from it, then the unlocks and the achievements for extra cards. Each step
// reads what the one before has written. achivementManager has to exist; profil may be null.
void SolitaireGame2::settleCampaignLevel(Profil* profil, bool won, int32_t result, uint32_t extraCards) {
    AchivementManager& achivements = *achivementManager;
    // Counted before the tests below, so a game counts as played even without a profile or a
    // selected level.
    if (won) achivements.count(L"LEVEL_PERFECT", 1.0);
    achivements.count(L"LEVEL_PLAYED", 1.0);
    if (profil == nullptr || selectedChapter < 0 || selectedLevel < 0) return;
    Profil::Kapitel* kapitel = profil->findKapitel(static_cast<uint32_t>(selectedChapter));
    Profil::Level* level = kapitel != nullptr ? kapitel->findLevel(static_cast<uint32_t>(selectedLevel)) : nullptr;
    if (level == nullptr) return;
    settleLevelRecord(*level, result, extraCards);
    const SolSolitaire* chapterGame = solitaireManager != nullptr ? solitaireManager->getCurrentGame() : nullptr;
    // Has to follow the level record, since the chapter's medal is worked out from the records in
    // kapitel.
    if (chapterGame != nullptr) kapitel->result = chapterGame->calcKapitelMedal(*kapitel);
    if (chapterScoreWindow != nullptr) {
        if (const wchar_t* goal = resultMedalGoal(kapitel->result, false)) chapterScoreWindow->setGoal(goal);
    }
    const std::wstring chapter = std::to_wstring(selectedChapter);
    // For chapter 2 the key is KAPITEL_2_FINISHED. It needs a chapter result of at least 2.
    if (kapitel->result > 1) profil->addUnlock(L"KAPITEL_" + chapter + L"_FINISHED", false);
    // Tests the stored record, not the result of this game. Without a medal on record nothing
    // below is unlocked, and the extra cards are not counted either.
    if (level->result <= 1) return;
    uint32_t openedChapter = 0, openedLevel = 0;
    // The last argument tells whether the chapter has its own medal. The opened pair is read only
    // when the call returns true.
    hasNextLevel = profil->unlockNextLevel(static_cast<uint32_t>(selectedChapter), static_cast<uint32_t>(selectedLevel),
                                           openedChapter, openedLevel, kapitel->result > 1);
    if (hasNextLevel) {
        nextChapter = static_cast<int32_t>(openedChapter);
        nextLevel = static_cast<int32_t>(openedLevel);
    }
    // Set even when unlockNextLevel opened nothing; nextChapter and nextLevel then still name the
    // level just played. hasNextLevel tells the two cases apart.
    nextLevelAvailable = true;
    const SolVariant* variant = solitaireManager != nullptr ? solitaireManager->getCurrentVariant() : nullptr;
    if (variant != nullptr && !variant->unlocks.empty()) profil->addUnlock(variant->unlocks, false);
    // The chapter record may have moved when the next chapter was opened.
    kapitel = profil->findKapitel(static_cast<uint32_t>(selectedChapter));
    // This one adds up over all games, while the one below keeps the best: with 7 stored and 5
    // stars now in the chapter it stays 7.
    achivements.count(L"EXTRACARDS_CPT_ACCUM_" + chapter, static_cast<double>(extraCards));
    if (Achivement* best = achivements.find(L"EXTRACARDS_CPT_" + chapter); best != nullptr && kapitel != nullptr) {
        best->setValue(std::max(best->getValue(), static_cast<double>(chapterStoredStars(*kapitel))));
    }
    achivements.count(L"EXTRACARDS", static_cast<double>(extraCards));
}

// Brings the campaign map in line with the active profile and can be called again at any time:
// what has been presented once is marked by a _SHOWN unlock, so the effects run a single time.
// Without an active profile nothing changes.
void SolitaireGame2::refreshCampaignProgress() {
    Profil* profil = profilManager->getActiveProfil();
    if (profil == nullptr) return;
    const SolCategorie* kampagne = solitaireManager != nullptr ? solitaireManager->findKategorie(L"KAMPAGNE") : nullptr;
    const size_t chapterCount = kampagne != nullptr ? kampagne->games.size() : 0u;
    // The two lists belong together by index, so bounceGoals is made long enough before it is
    // written to below.
    if (bounceGoals.size() < bounceWindows.size()) bounceGoals.resize(bounceWindows.size(), nullptr);
    for (size_t i = 0; i < bounceWindows.size(); ++i) {
        Orvo::GUIWindow* building = bounceWindows[i];
        if (building == nullptr) continue;
        // Disconnected first, so that repeated calls do not connect the handler twice and a
        // building shown before does not set it off again.
        building->goalReached.disconnect(this);
        // The window's name is also the unlock key, the emitter template and the cue, so renaming
        // a window affects all four.
        const std::wstring& name = building->getName();
        if (!profil->isUnlocked(name)) {
            building->setGoal(L"AUS");
            continue;
        }
        const std::wstring shownName = name + L"_SHOWN";
        const bool firstTime = !profil->isUnlocked(shownName);
        if (firstTime) {
            // Connected before blendToGoal below, so that the handler is in place however soon the
            // goal is reached.
            building->goalReached.connect(this, &SolitaireGame2::onChapterBuildingShown);
            bounceGoals[i] = resultsFindGoal(*building, L"AN");
            if (partikelManager != nullptr && partikelManager->findEmitterTemplate(name) != nullptr) {
                const Orvo::FRect rect = building->getScreenRect();
                // The middle of the building on the screen: edges at 100 and 300 give 200.
                const platform::math::Vector2 centre{(rect.x_min + rect.x_max) * 0.5f,
                                                     (rect.y_min + rect.y_max) * 0.5f};
                if (SolPartikelEmitter* emitter = spawnEmitterAt(name, centre)) emitter->setWindow(building);
            }
            resultsPlayCue(name);
        }
        // A new building blends in with a time of 1.0; one already known gets 0.0 and is simply
        // there.
        building->blendToGoal(L"AN", firstTime ? 1.0 : 0.0, false);
        profil->addUnlock(shownName, false);
    }
    // Bounded by both lists, so a chapter without a flag, or a flag without a chapter, is passed
    // over. A chapter missing from the profile keeps its former state.
    for (size_t n = 0; n < chapterCount && n < chapterFlags.size(); ++n) {
        if (const Profil::Kapitel* kapitel = profil->findKapitel(static_cast<uint32_t>(n))) {
            chapterFlags[n].second = kapitel->result;
        }
    }
    for (Orvo::GUIWindow* object : levelAnimationWindows) {
        // The other way round from the buildings: these are on while locked and go off once their
        // name is unlocked.
        if (object != nullptr) object->setGoal(profil->isUnlocked(object->getName()) ? L"AUS" : L"AN");
    }
    // Needs the chapter results copied into chapterFlags above.
    applyChapterFlags();
    if (profil->isUnlocked(L"FIREWORKS") && !profil->isUnlocked(L"FIREWORKS_SHOWN")) {
        // Marked as shown before the template is looked up, so without a template the fireworks
        // are used up all the same.
        profil->addUnlock(L"FIREWORKS_SHOWN", false);
        if (partikelManager != nullptr && partikelManager->findEmitterTemplate(L"FIREWORKS") != nullptr) {
            const platform::math::Vector2 places[] = {{473.0f / 1024.0f, 649.0f / 768.0f},
                                                      {565.0f / 1024.0f, 291.0f / 768.0f},
                                                      {1176.0f / 1024.0f, 444.0f / 768.0f},
                                                      {1685.0f / 1024.0f, 430.0f / 768.0f}};
            // The places are fractions of the window, so they move with its size: 473 / 1024 is
            // about 0.46 of the width.
            for (const auto& place : places) spawnEmitterAt(L"FIREWORKS", renderer.relativeToWindow(place));
        }
    }
    if (Orvo::OrvoEngine* orvo = Orvo::OrvoEngine::getInstance()) {
        // The second update follows directly on the first, so the last interval is next to nothing
        // and the time spent here does not appear as one long step.
        orvo->getPerfTimer()->update();
        orvo->getPerfTimer()->update();
    }
}

void SolitaireGame2::applyChapterFlags() {
    for (const auto& [flag, state] : chapterFlags) {
        if (flag == nullptr) continue;
        // A state without a goal of its own gives null and leaves the flag as it is.
        if (const wchar_t* goal = chapterFlagGoal(state)) flag->setGoal(goal);
    }
}

}  // namespace Solitaire
