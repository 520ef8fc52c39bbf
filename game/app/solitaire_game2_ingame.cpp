// Game start and the in-game display of the game object: from the player's
// request to a dealt table, and the handlers that keep the display alive
// while the game runs (level name, help panel and game-name banner,
// statistics panel, tip button, tooltips, end-game button, combos).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/format_decimals.h"
#include "engine/core/logger.h"
#include "engine/core/math_helpers.h"
#include "engine/core/picture_changes.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_progress_bar.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_drawer.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/resources/animations/texture_2d_animation.h"
#include "engine/resources/fonts/text.h"
#include "engine/resources/language_manager.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/ingame_values.h"
#include "game/app/results_rules.h"
#include "game/app/solitaire_game2.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/profil_manager.h"
#include "game/progress/wiring/progress_wiring.h"
#include "game/progress/story/story_manager.h"
#include "game/progress/tutorial/extended_tutorial.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "game/table/my_globals.h"
#include "game/table/particles/sol_partikel_manager.h"
#include "game/table/stats/achivement.h"
#include "game/table/table_style_reactions.h"
#include "game/table/stats/achivement_manager.h"
#include "game/table/stats/statistik.h"
#include "game/table/style/game_style.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style_manager.h"

namespace Solitaire {

namespace {

// The label a display shows: the window itself, a button's or progress
// bar's label, else the first label among its children.
Orvo::GUILabel* ingameLabelOf(Orvo::GUIWindow* window) {
    // Null in gives null out, so callers can pass the result of findWindow or an unset member
    // straight in and test only the label.
    if (window == nullptr) return nullptr;
    if (auto* label = dynamic_cast<Orvo::GUILabel*>(window)) return label;
    // The button case ends the search: a button without a label gives null, and its children are
    // not looked at. A progress bar without a label falls through to the child search below.
    if (auto* button = dynamic_cast<Orvo::GUIButton*>(window)) return button->getLabel();
    if (auto* bar = dynamic_cast<Orvo::GUIProgressBar*>(window)) {
        if (bar->getLabel() != nullptr) return bar->getLabel();
    }
    // Only direct children are tried, in their stored order; a label nested one level deeper is
    // not found.
    for (Orvo::GUIWindow* child : window->children()) {
        if (auto* label = dynamic_cast<Orvo::GUILabel*>(child)) return label;
    }
    return nullptr;
}

Orvo::LanguageManager* ingameTexts() { return Orvo::OrvoEngine::getInstance()->getLanguageManager(); }

// The language text of that id, or null.
Orvo::Text* ingameText(const std::wstring& id) {
    Orvo::LanguageManager* texts = ingameTexts();
    return texts != nullptr && !id.empty() ? texts->getText(id) : nullptr;
}

std::wstring ingameTextString(const std::wstring& id) {
    // A missing text and an empty one look the same to the caller. startGame relies on this: an
    // empty variant name keeps the game-name banner away.
    const Orvo::Text* text = ingameText(id);
    return text != nullptr ? text->getString() : std::wstring();
}

void ingameStampValue(Orvo::PictureStamp& stamp, const std::wstring& value, int) {
    // The length goes in before the characters so that neighbouring strings cannot run together:
    // "ab" then "c" would otherwise feed the same bytes as "a" then "bc". As a plain overload this
    // wins over the template below for wide strings, so the text itself is stamped.
    stamp.add(value.size()).addBytes(value.data(), value.size() * sizeof(wchar_t));
}
// A number shown without decimals is stamped as shown: the running time
// then formats its text once a second, not at every update.
template <class T>
void ingameStampValue(Orvo::PictureStamp& stamp, const T& value, int decimals) {
    if constexpr (std::is_floating_point_v<T>) {
        if (decimals == 0) {
            // With 0 decimals, 12.2 and 12.4 both stamp as 12 and count as unchanged, while 12.6
            // stamps as 13. Other decimal counts, including the -1 used for a missing text, stamp
            // the exact value, so the smallest change counts.
            stamp.add(std::nearbyint(static_cast<double>(value)));
            return;
        }
    }
    stamp.add(value);
}

// Sets the label to the language text of textId formatted with the values;
// a missing text leaves the label as it is. The text is looked up again only
// when the id or the language changed or texts were loaded meanwhile, and
// formatted again only then, when a value changed as the text shows it, or
// when the label shows something else than it was given.
template <class... Args>
void ingameFill(IngameDisplayMemo& memos, Orvo::GUILabel* label, const std::wstring& textId, const Args&... args) {
    if (label == nullptr) return;
    Orvo::LanguageManager* texts = ingameTexts();
    const Orvo::Language* language = texts != nullptr ? texts->getCurrentLanguage() : nullptr;
    const uint64_t loadCount = texts != nullptr ? texts->getLoadCount() : 0u;
    // The memo entries hold plain pointers to texts, so a new load drops them all before one is
    // used again. This has to happen before the entry below is fetched, because clearing the map
    // would leave that reference dangling.
    if (memos.textsLoadCount != loadCount) {
        memos.labels.clear();
        memos.textsLoadCount = loadCount;
    }
    IngameDisplayMemo::Entry& memo = memos.labels[label];
    // Without a current language this is never true, so the text is then looked up and the label
    // filled at each call.
    const bool sameText = language != nullptr && memo.language == language && memo.textId == textId;
    if (!sameText) {
        // A missing text is remembered too: only loaded texts can bring it.
        memo.text = ingameText(textId);
        // One decimal count for each argument, in argument order. The fallback for a missing text
        // has the same length, since the stamping below reads one element for each argument
        // without a bounds check.
        memo.decimals = memo.text != nullptr ? Orvo::fixedDecimalsOfArgs(memo.text->getString(), sizeof...(Args))
                                             : std::vector<int>(sizeof...(Args), -1);
        memo.textId = textId;
        memo.language = language;
    }
    Orvo::PictureStamp stamp;
    // The comma fold runs strictly left to right, so index++ pairs the first argument with the
    // first decimal count, the second with the second, and so on.
    std::size_t index = 0;
    (ingameStampValue(stamp, args, memo.decimals[index++]), ...);
    if (sameText && memo.values == stamp.value() && label->showsText(memo.shown)) return;
    ++memos.lookups;
    // With no text the label is left alone, but its present content is still remembered below. The
    // next call with equal values then leaves early instead of trying again at each update.
    if (memo.text != nullptr) label->setText(memo.text->format(static_cast<int>(sizeof...(Args)), args...));
    memo.values = stamp.value();
    // Read back from the label rather than taken from the formatted string, so the entry is right
    // also when nothing was set. Text put there by other code, as startGame does with some labels,
    // fails the showsText test and is replaced at the next fill.
    memo.shown = label->getText();
}

// The label's text id, or with "_GOAL" added (the next goal shown), built
// in the memo's string: no new string at every update.
const std::wstring& ingameGoalId(IngameDisplayMemo& memos, const Orvo::GUILabel& label, bool nextGoal) {
    if (!nextGoal) return label.getTextId();
    // The string is shared by all labels of the memo and overwritten by the next call that asks
    // for a goal text, so the result has to be used at once. The callers hand it directly to
    // ingameFill, which keeps its own copy. An id "X" becomes "X_GOAL"; assign and append reuse
    // the memory already held.
    memos.goalTextId.assign(label.getTextId()).append(L"_GOAL");
    return memos.goalTextId;
}

platform::math::Vector2 ingameCentre(const Orvo::GUIWindow& window) {
    const Orvo::FRect rect = window.getScreenRect();
    return {(rect.x_min + rect.x_max) * 0.5f, (rect.y_min + rect.y_max) * 0.5f};
}

// A frame behind the label's measured text, grown by `grow` on every side.
void ingameFrameBehind(Orvo::GUIWindow& window, Orvo::BaseSprite* sprite, MyGlobals* globals, int32_t grow,
                       int32_t corner, uint32_t fill, uint32_t second) {
    Orvo::GUILabel* label = ingameLabelOf(&window);
    if (label == nullptr || sprite == nullptr || globals == nullptr) return;
    platform::gfx::Rect rect{};
    // The rectangle comes from the text as it is set at this moment, so a handler that changes the
    // text must do so before it calls here.
    label->getTextRect(rect);
    rect = {rect.left - grow, rect.top - grow, rect.right + grow, rect.bottom + grow};
    globals->drawFrame(*sprite, rect, corner, fill, second, 0u, 0, 0, 0, 0);
}

// The alpha is widened before the shift because a uint8_t would be promoted to a signed int, and
// 0x80 shifted by 24 reaches its sign bit. Alpha 0x80 with 0xFFFFFF gives 0x80FFFFFF; bits of rgb
// above the lower 24 are masked off so they cannot disturb the alpha.
uint32_t ingameColor(uint8_t alpha, uint32_t rgb) { return static_cast<uint32_t>(alpha) << 24 | (rgb & 0xFFFFFFu); }

// Guards startNextStorySequence against running inside itself.
bool ingameStoryStarting = false;

// The centre of the display's rectangle on the screen: where the particles
// that belong to it fly to.
// The display's goal windows are set at every step of the table: a goal is
// set only when it is not the window's goal already, since setting one
// wakes the window and applies the goal again (and the GUI then stamps its
// windows at every update).
// The goals come as literals: a text is made of one only to set it.
void ingameShowGoal(Orvo::GUIWindow* window, std::wstring_view goal) {
    if (window == nullptr) return;
    // The early return needs both conditions. A window still blending gets the goal set even when
    // its target already has that name.
    if (!window->isBlending() && window->getTargetGoal().name == goal) return;
    window->setGoal(std::wstring(goal));
}

platform::math::Vector2 ingameDisplayCentre(const Orvo::GUIWindow& window) {
    const Orvo::FRect rect = window.getScreenRect();
    return {(rect.x_min + rect.x_max) * 0.5f, (rect.y_min + rect.y_max) * 0.5f};
}

}  // namespace

// True means that a story part is showing, whether it was already running or has just been
// started; false means there is none to start or that the call came from inside another one.
// startGame uses true to put off the deal.
bool SolitaireGame2::startNextStorySequence() {
    if (ingameStoryStarting) return false;
    if (currentStoryPart != nullptr) return true;
    // Each way out below has to clear this flag again. If one left it set, every later call would
    // return false at the guard and no further story part could start.
    ingameStoryStarting = true;
    ProfilStoryUnlocks unlocks(profilManager->getActiveProfil());
    StoryPart* part = storyManager->startNextPart(unlocks.get() != nullptr ? &unlocks : nullptr);
    if (part == nullptr) {
        currentStoryPart = nullptr;
        storyPartParams = nullptr;
        ingameStoryStarting = false;
        return false;
    }
    currentStoryPart = part;
    // This points into the part itself, so it is set and cleared together with currentStoryPart
    // and must not outlive it.
    storyPartParams = &part->getParameters();
    if (!storyPartParams->startMenu.empty()) menuManager->activateMenuByName(storyPartParams->startMenu, -1.0);
    solTutorialManager->startTutorial(L"STORY", true, false, platform::math::Vector2{0.0f, 0.0f});
    ingameStoryStarting = false;
    return true;
}

// Returns 0 when the variant could not be loaded, 1 when the table is dealt and 2 when a story
// part was started or is still running, in which case nothing has been dealt. The order matters:
// story first, then loading, then game state, deal and display, because the display reads what the
// deal has set up.
int32_t SolitaireGame2::startGame(const bool& seedFromField, const bool& story, const std::wstring& number,
                                  const bool& tutorials, const bool& checkStory) {
    // This happens before the early returns, so a free game lets go of the chapter and level even
    // when its variant then fails to load.
    if (!story) {
        currentKapitel = nullptr;
        currentLevel = nullptr;
    }
    SolVariant* variant = solitaireManager->getCurrentVariant();
    Profil* profil = profilManager->getActiveProfil();
    if (variant != nullptr && story && checkStory) {
        // Story parts already due come first. Only when there is none are the variant's unlocksPre
        // given to the profile, and since these may make another part due, the story is asked a
        // second time.
        if (startNextStorySequence()) return 2;
        if (!variant->unlocksPre.empty() && profil != nullptr) {
            profil->addUnlock(variant->unlocksPre, false);
            if (startNextStorySequence()) return 2;
        }
    }
    if (!solitaireManager->loadVariant()) return 0;
    // Fetched again because the pointer above was taken before loadVariant; everything below works
    // with the variant as it stands after loading.
    variant = solitaireManager->getCurrentVariant();

    // From here on the game counts as started. A failed load has returned above, so it leaves
    // storyMode and gameNumber as they were.
    gameLeft = false;
    storyMode = story;
    gameNumber = number;
    if (seedFromField) {
        if (Orvo::GUILabel* seed = ingameLabelOf(guiSystem->findWindow(L"FG_SEED"))) {
            // The player typed over the placeholder (the text of its id).
            // The number is for this one game: the field shows the
            // placeholder again, so the next deal from it is a new one, as
            // after a restart.
            const std::wstring placeholder = ingameTextString(seed->getTextId());
            const std::wstring typed = seed->getText();
            if (typed != placeholder) {
                gameNumber = typed;
                seed->setText(placeholder);
            }
        }
    }
    if (endGameButton != nullptr) endGameButton->setGoal(L"AUS");
    menuManager->activateMenuByName(L"INGAMEMENU", -1.0);

    // The variant's extended tutorial takes the place of its ordinary one; the two are not started
    // together. With tutorials false the && stops before either start call. The result goes into
    // the deal and later keeps the help panel and the banner closed, so they do not cover a
    // running tutorial.
    bool tutorialRuns = false;
    if (variant != nullptr && !variant->showExtendedTutorial.empty()) {
        tutorialRuns =
            tutorials && ExtendedTutorialManager::getInstance()->startTutorial(variant->showExtendedTutorial);
    } else {
        tutorialRuns = tutorials && solitaireManager->startVariantTutorial(false);
    }

    // Without an active profile both lists stay empty and the points stay 0, and the game is dealt
    // all the same.
    std::vector<Kartenmanager::SuitRank> wildcards, jokers;
    float points = 0.0f;
    if (profil != nullptr) {
        for (const Profil::CardCode& card : profil->getWildcards()) wildcards.emplace_back(card.farbe, card.wert);
        for (const Profil::CardCode& card : profil->getJokers()) jokers.emplace_back(card.farbe, card.wert);
        points = profil->getPoints();
    }
    kartenmanager->startGame(&camera, gameNumber, tutorialRuns, wildcards, jokers, points);
    if (tutorials) kartenmanager->reportLockedCards();

    // The tip starts locked in each game, the same state onTipUsed sets. onTipCooldownEnded
    // enables the button again.
    if (tipButton != nullptr) tipButton->getOptions().enabled = false;
    tipCooldown.setProgress(0.0f);

    // The level-name line.
    if (Orvo::GUILabel* levelName = ingameLabelOf(guiSystem->findWindow(L"I_LevelName"))) {
        const Orvo::Text* format = ingameText(story ? L"INGAME_LEVELNAME_STORY" : L"INGAME_LEVELNAME_FG");
        const SolSolitaire* game = solitaireManager->getCurrentGame();
        const std::wstring gameTitle = game != nullptr ? ingameTextString(game->textId) : std::wstring();
        const std::wstring variantTitle = variant != nullptr ? ingameTextString(variant->textId) : std::wstring();
        // A campaign level names its chapter and itself; a free game the
        // variant the player chose, whose title names its game already.
        std::wstring text;
        if (format != nullptr && story) {
            text = format->format(2, gameTitle, variantTitle);
        } else if (format != nullptr) {
            text = format->format(1, variantTitle);
        }
        // Set even when the format is missing: the line then becomes empty instead of keeping the
        // name of the game before.
        levelName->setText(text);
    }

    // The help panel takes the start tutorial's text when it is new.
    helpPresence = 0.0f;
    helpPresenceTarget = 0.0f;
    helpPending = false;
    // A game left with its rules still open would have the clock held; the hold is released here,
    // and showHelpPanel takes it again if this game shows its rules.
    holdClockForRules(false);
    Orvo::GUILabel* helpLabel = ingameLabelOf(helpPanel);
    if (helpLabel != nullptr && ingameText(helpLabel->getTextId()) != nullptr && variant != nullptr) {
        const std::wstring helpText = solTutorialManager->getUserTutorialText(variant->startTutorial, true);
        // The label doubles as the memory of what was last offered: dealing again with the same
        // rules text finds it equal and does not open the panel a second time. While a tutorial
        // runs the text is still put into the label, but the panel is not marked as pending.
        if (!helpText.empty() && helpText != helpLabel->getText()) {
            helpLabel->setText(helpText);
            if (!tutorialRuns) helpPending = true;
        }
    }

    // The game-name banner of a story game.
    gameNamePresence = 0.0f;
    gameNamePresenceTarget = 0.0f;
    bool bannerShown = false;
    Orvo::GUILabel* nameLabel = ingameLabelOf(gameNameLabel);
    if (story && nameLabel != nullptr && variant != nullptr) {
        // The label's own language text serves as the format and the variant's name is filled into
        // it, so both must exist for the banner to show.
        const Orvo::Text* own = ingameText(nameLabel->getTextId());
        const std::wstring name = ingameTextString(variant->gameName);
        if (own != nullptr && !name.empty()) {
            nameLabel->setText(own->format(1, name));
            if (!tutorialRuns) {
                gameNameLabel->blendToGoal(L"AN", 1.0, false);
                gameNamePresence = 1.0f;
                gameNamePresenceTarget = 1.0f;
                bannerShown = true;
            }
        }
    }
    // Banner and help panel do not open together. When the banner is up, helpPending stays set,
    // and closeInfoPanels opens the help panel once the player has dismissed the banner.
    if (helpPending && !bannerShown) showHelpPanel();

    if (godsWindow != nullptr) godsWindow->setGoal(story ? L"AN" : L"AUS");
    if (story) {
        const uint32_t godCount = globals != nullptr ? globals->getGodCount() : 0;
        // Bounded by both the god count and the number of bars, so a mismatch between the two
        // skips the rest instead of reading past the array. Bar 2 follows the unlock named "GOD2".
        for (uint32_t god = 0; god < godCount && god < godBars.size(); ++god) {
            Orvo::GUIProgressBar* bar = godBars[god];
            if (bar == nullptr || profil == nullptr) continue;
            bar->setGoal(profil->isUnlocked(L"GOD" + std::to_wstring(god)) ? L"AN" : L"AUS");
            bar->setFraction(profil->getPercentGod(god));
        }
        if (itemWindow != nullptr) {
            Kartenset* set = styleManager->getKartenset();
            // The star display uses the player's current card back as its picture. If the set or
            // its texture is missing, the window keeps the background it had.
            Orvo::Texture2D* back =
                set != nullptr
                    ? set->getTexture(Kartenset::backSlot(styleManager->getCardsBg(), styleManager->getCardBackNr()))
                    : nullptr;
            if (back != nullptr) {
                Orvo::GUIDrawOptions& draw = itemWindow->getDrawOptions();
                draw.texBackground = Orvo::Ref<Orvo::Texture2D>(back);
                // The source rectangle covers the whole texture, since a different card back may
                // have another size than the one before.
                draw.backRect.rect = {0, 0, static_cast<int32_t>(back->getWidth()),
                                      static_cast<int32_t>(back->getHeight())};
                draw.backRect.inUse = true;
                itemWindow->resetGoals();
            }
        }
        // Cleared before updateGameDisplay runs, which may set a medal again; without statistics
        // or a variant it sets none and the display stays at NIX.
        if (medalTotalWindow != nullptr) medalTotalWindow->setGoal(L"NIX");
    }
    for (Orvo::GUIWindow* result : resultWindows) {
        if (result != nullptr) result->setGoal(L"AUS");
    }
    updateGameDisplay();
    if (variant != nullptr && !variant->showTutorial.empty()) {
        solTutorialManager->startTutorial(variant->showTutorial, false, false, platform::math::Vector2{0.0f, 0.0f});
    }
    // The time spent dealing is not game time.
    engine->getPerfTimer()->update();
    engine->getPerfTimer()->update();
    return 1;
}

// Used by startGame when no banner is in the way and by closeInfoPanels when the banner has just
// gone. It stops the game clock, so whatever closes the panel must call holdClockForRules(false),
// as closeInfoPanels does.
void SolitaireGame2::showHelpPanel() {
    if (helpPanel != nullptr) helpPanel->blendToGoal(L"CENTER", 1.0, false);
    helpPresence = 1.0f;
    helpPresenceTarget = 1.0f;
    holdClockForRules(true);
}

void SolitaireGame2::holdClockForRules(bool hold) {
    // The rules cover the cards: the played time starts once the player
    // has put them away.
    engine->getPerfTimer()->setPause(8, hold);
}

void SolitaireGame2::updateChapterStarBars() {
    auto* bar = dynamic_cast<Orvo::GUIProgressBar*>(guiSystem->findWindow(L"I_PROGRESS_BAR"));
    const SolSolitaire* game = solitaireManager->getCurrentGame();
    if (bar == nullptr || game == nullptr) return;
    // The same star total scales both bars, so their fill levels can be compared directly.
    // I_PROGRESS_BAR2 shows the count taken with the flag true, the main bar the count taken with
    // false.
    const medals::KapitelThresholds thresholds = game->getKapitelThresholds();
    const float total = static_cast<float>(thresholds.starTotal);
    bar->setMaxValue(total);
    medals::KapitelMissing stored, current;
    if (currentKapitel != nullptr) {
        game->calcKapitelMissing(*currentKapitel, stored, true);
        game->calcKapitelMissing(*currentKapitel, current, false);
    }
    if (auto* storedBar = dynamic_cast<Orvo::GUIProgressBar*>(guiSystem->findWindow(L"I_PROGRESS_BAR2"))) {
        storedBar->setMaxValue(total);
        storedBar->setValue(static_cast<float>(stored.starsFound));
    }
    bar->setValue(static_cast<float>(current.starsFound));
    // The marks are placed by dividing by the total, so a chapter without stars stops here, after
    // the bars have been set.
    if (thresholds.starTotal == 0) return;
    // Marks at bronze, silver and gold (the thresholds are kept gold first).
    const std::pair<const wchar_t*, uint32_t> marks[] = {{L"I_PROGRESS_BRONZE", thresholds.extraCards[2]},
                                                         {L"I_PROGRESS_SILBER", thresholds.extraCards[1]},
                                                         {L"I_PROGRESS_GOLD", thresholds.extraCards[0]}};
    for (const auto& [name, threshold] : marks) {
        Orvo::GUIWindow* mark = guiSystem->findWindow(name);
        if (mark == nullptr) continue;
        Orvo::GUIRectParams& rect = mark->getRectParams();
        // Positions count from the top while the bar fills from the bottom, hence the 1 minus.
        // Half the mark's height is taken off so that its middle, not its edge, meets the
        // threshold: 30 of 40 stars with a mark 0.1 high gives 1 - 0.75 - 0.05 = 0.2, which puts
        // the middle at 0.25.
        rect.position.y_rel = 1.0f - static_cast<float>(threshold) / total - rect.size.y_rel * 0.5f;
        // The relative position alone does not move the mark; its screen rectangle has to be
        // worked out again.
        mark->calcScreenRect();
    }
}

// Runs once at the end of the deal and again while the game goes on. Each display is optional and
// skipped when its window or label is missing. The label's own text id names the format, and
// ingameFill keeps repeated calls cheap, so values are passed in without checking here whether
// they changed.
void SolitaireGame2::updateGameDisplay() {
    const Statistik* stats = solitaireManager->getGameStatistik();
    const SolVariant* variant = solitaireManager->getCurrentVariant();
    // The table's particles fly to the displays they belong to: the score,
    // multiplier and combo points on the screen, the star-card point among
    // the cards (the screen point through the renderer onto the table, then
    // through the camera into the cards' space). Both points displays place
    // the score point; the second wins.
    TableStyleReactions& displays = kartenmanager->styleReactions;
    if (pointsWindow != nullptr) displays.scorePoint = ingameDisplayCentre(*pointsWindow);
    if (points2Window != nullptr) displays.scorePoint = ingameDisplayCentre(*points2Window);
    if (multiplierWindow != nullptr) displays.multiplierPoint = ingameDisplayCentre(*multiplierWindow);
    if (comboWindow != nullptr) displays.comboPoint = ingameDisplayCentre(*comboWindow);
    if (itemWindow != nullptr)
        displays.starCardPoint = camera.tableToView(renderer.windowToTarget(ingameDisplayCentre(*itemWindow)), false);
    if (Orvo::GUILabel* label = ingameLabelOf(pointsWindow)) {
        ingameFill(ingameDisplayMemo, label, label->getTextId(), kartenmanager->getShownScorePlus());
    }
    if (Orvo::GUILabel* label = ingameLabelOf(points2Window)) {
        // The cast cuts off a fraction, so 1234.9 shows as 1234. The grouped string is built again
        // only when this whole number or the separator differs from the remembered pair; the
        // separator has to be compared too, because the same amount is written differently with
        // another one.
        const auto money = static_cast<int64_t>(kartenmanager->getShownMoney());
        const wchar_t separator = currentThousandsSeparator();
        if (ingameDisplayMemo.groupedValue != money || ingameDisplayMemo.groupedSeparator != separator) {
            ingameDisplayMemo.groupedText = groupedNumber(money, separator);
            ingameDisplayMemo.groupedValue = money;
            ingameDisplayMemo.groupedSeparator = separator;
        }
        ingameFill(ingameDisplayMemo, label, label->getTextId(), ingameDisplayMemo.groupedText);
    }
    if (Orvo::GUILabel* label = ingameLabelOf(multiplierWindow)) {
        const GameStyle* style = styleManager->getGameStyle();
        // Without a game style the multiplier shows as 1, the value that changes nothing.
        ingameFill(ingameDisplayMemo, label, label->getTextId(), style != nullptr ? style->getMultiplier() : 1.0f);
    }
    if (Orvo::GUILabel* label = ingameLabelOf(timeWindow); label != nullptr && stats != nullptr) {
        ingameFill(ingameDisplayMemo, label, label->getTextId(), stats->getTime());
    }
    const medals::GoalKinds kinds = variant != nullptr ? variant->getGoalKinds() : medals::GoalKinds{};
    if (Orvo::GUILabel* label = ingameLabelOf(comboWindow); label != nullptr && stats != nullptr) {
        const uint32_t best = stats->getMaxCombo();
        // The goal is judged by the best combo of the game, while the label's first number is the
        // running one, so a goal once reached does not go back when the combo breaks. One step
        // supplies the goal window, the choice of text and the second number, which keeps the
        // three in agreement.
        const GoalDisplayStep step =
            goalDisplayStep(best, variant != nullptr ? variant->combo : GoalList{0, 0, 0}, kinds.combo, best);
        ingameShowGoal(comboGoalWindow, step.goal);
        const GameStyle* style = styleManager->getGameStyle();
        const uint32_t combo = style != nullptr ? style->getCombo() : 0u;
        ingameFill(ingameDisplayMemo, label, ingameGoalId(ingameDisplayMemo, *label, step.nextGoalText), combo,
                   step.second);
    }
    if (Orvo::GUILabel* label = ingameLabelOf(itemWindow)) {
        const uint32_t found = kartenmanager->getExtraCardsFound();
        const uint32_t total = variant != nullptr ? variant->starsOffered : 0u;
        // Works as for the combo, but judged by the stars found so far and with the number of
        // stars on offer as the last argument; without a variant that number is 0.
        const GoalDisplayStep step = goalDisplayStep(
            found, variant != nullptr ? variant->extraCards : GoalList{0, 0, 0}, kinds.extraCards, total);
        ingameShowGoal(itemGoalWindow, step.goal);
        ingameFill(ingameDisplayMemo, label, ingameGoalId(ingameDisplayMemo, *label, step.nextGoalText), found,
                   step.second);
    }
    if (medalTotalWindow != nullptr && stats != nullptr && variant != nullptr) {
        // The medal is worked out from the game as it stands now, so the display can change with
        // score, time and cards during play. Codes 2, 3 and 4 stand for bronze, silver and gold;
        // any other value shows NIX.
        const int32_t medal = variant->calcMedal(
            kartenmanager->getScore(), static_cast<float>(stats->getTime()), kartenmanager->getExtraCardsFound(),
            kartenmanager->getCardsNotOnGoal(), kartenmanager->getGoalRatio(), stats);
        ingameShowGoal(medalTotalWindow, medal == 2   ? L"BRONZE"
                                         : medal == 3 ? L"SILBER"
                                         : medal == 4 ? L"GOLD"
                                                      : L"NIX");
    }
}

void SolitaireGame2::onHelpHoverEnter(Orvo::GUIWindow&) {
    // Hovering works the panel only while helpPresence is 0. Once showHelpPanel has opened it, the
    // mouse passing over must not blend it to another goal. Closing lowers only
    // helpPresenceTarget, so hovering stays without effect until helpPresence itself has come
    // down.
    if (helpPanel != nullptr && helpPresence <= 0.0f) helpPanel->blendToGoal(L"AN", 1.0, false);
}

void SolitaireGame2::onHelpHoverLeave(Orvo::GUIWindow&) {
    // The same condition as on entering: without it, moving the mouse away would close the rules
    // while the clock is still held for them.
    if (helpPanel != nullptr && helpPresence <= 0.0f) helpPanel->blendToGoal(L"AUS", 1.0, false);
}

void SolitaireGame2::onStatisticsHoverEnter(Orvo::GUIWindow&) {
    if (statisticsPanel != nullptr) statisticsPanel->blendToGoal(L"AN", 1.0, false);
}

void SolitaireGame2::onStatisticsHoverLeave(Orvo::GUIWindow&) {
    if (statisticsPanel != nullptr) statisticsPanel->blendToGoal(L"AUS", 1.0, false);
}

void SolitaireGame2::onGameNamePreDraw(Orvo::GUIWindow& window, bool&, bool&, bool&) {
    const double alpha = window.getAbsoluteAlpha();
    // The frame's alpha follows the window's absolute alpha, so the frame fades in and out with
    // its text, here at half its strength. The second colour is 0, fully transparent, unlike in
    // the two panels below.
    ingameFrameBehind(window, Orvo::getGUISprite(), globals, 10, 40, ingameColor(alphaByte(alpha * 0.5), 0xFFFFFF), 0u);
}

void SolitaireGame2::onHelpPreDraw(Orvo::GUIWindow& window, bool&, bool&, bool&) {
    const double alpha = window.getAbsoluteAlpha();
    ingameFrameBehind(window, Orvo::getGUISprite(), globals, 20, 10, ingameColor(alphaByte(alpha * 0.75), 0xFFFFFF),
                      ingameColor(alphaByte(alpha), 0x000000));
}

void SolitaireGame2::onStatisticsPreDraw(Orvo::GUIWindow& window, bool&, bool&, bool&) {
    // The text is filled before the frame is drawn because the frame is measured from it; the
    // other way round the frame would fit the previous numbers. The order of the values is fixed
    // by the language text they are formatted into. Without statistics the old text stays and
    // still gets its frame.
    if (const Statistik* stats = solitaireManager->getGameStatistik()) {
        Orvo::GUILabel* label = ingameLabelOf(&window);
        if (label != nullptr) {
            ingameFill(ingameDisplayMemo, label, label->getTextId(), mouseTravelMetres(stats->getMouseKm()),
                       stats->getClicks(), stats->getDblClicks(), stats->getFailDblClicks(), stats->getUndos(),
                       stats->getTime(), stats->getTipps(), stats->getMoved());
        }
    }
    const double alpha = window.getAbsoluteAlpha();
    ingameFrameBehind(window, Orvo::getGUISprite(), globals, 20, 10, ingameColor(alphaByte(alpha * 0.75), 0xFFFFFF),
                      ingameColor(alphaByte(alpha), 0x000000));
}

void SolitaireGame2::onResultStarPreDraw(Orvo::GUIWindow& window, bool&, bool&, bool&) {
    if (medalStarAnimation == nullptr) return;
    noteAnimationDrawn(medalStarAnimation);
    const Orvo::AnimationFrame& frame = medalStarAnimation->getCurrentFrame();
    // A frame without a part or texture leaves the window with the picture it had. Otherwise only
    // the first part of the frame is used.
    if (frame.parts.empty() || frame.parts.front().texture.get() == nullptr) return;
    Orvo::GUIDrawOptions& draw = window.getDrawOptions();
    // Texture and source rectangle are set together at each draw, since the next frame of the
    // animation may lie elsewhere or in another texture. Windows drawn with this handler share the
    // one animation and so show the same frame.
    draw.texBackground = Orvo::Ref<Orvo::Texture2D>(frame.parts.front().texture.get());
    draw.backRect.rect = frame.parts.front().source;
    draw.backRect.inUse = true;
}

void SolitaireGame2::onPointsTooltip(Orvo::GUIWindow&, Orvo::GUITooltipParam&, std::wstring& text) {
    const SolVariant* variant = solitaireManager->getCurrentVariant();
    const Orvo::Text* format = ingameText(L"INGAME_POINTS_TIPP_STORY");
    // Leaving here keeps the text the caller passed in; the three point values are filled in only
    // for a story game.
    if (!storyMode || variant == nullptr || format == nullptr) return;
    text = format->format(3, static_cast<double>(variant->punkte[0]), static_cast<double>(variant->punkte[1]),
                          static_cast<double>(variant->punkte[2]));
}

void SolitaireGame2::onCardTooltipText(Orvo::GUIWindow&, Orvo::GUITooltipParam&, std::wstring& text) {
    text = cardTooltipText;
}

void SolitaireGame2::onCardTooltip(const std::wstring& text, const bool& show) {
    if (cardTooltipWindow == nullptr) return;
    cardTooltipText = text;
    // In a story game the tooltip is never shown, though its text is still stored for
    // onCardTooltipText. An empty text counts as a request to hide.
    cardTooltipShown = show && !text.empty() && !storyMode;
    if (cardTooltipShown) {
        const Orvo::MouseState& mouse = Orvo::DirectInputInterface::getDirectInputState().mouseState;
        const Orvo::GUIWindow* parent = cardTooltipWindow->getParent();
        const Orvo::FRect origin = parent != nullptr ? parent->getScreenRect() : Orvo::FRect();
        // The window is placed relative to its parent, so the parent's origin is taken off the
        // mouse position: mouse at 500, 300 with the parent at 100, 50 gives 380, 230. The 20
        // pixels put the window's corner up and left of the pointer.
        placeCardTooltipWindow(mouse.pixelX - 20.0f - origin.x_min, mouse.pixelY - 20.0f - origin.y_min);
        // This makes the tooltip the hover window although it lies over the cards. guiTakesMouse
        // leaves this window out, so clicks still reach the table below it.
        guiSystem->setHoverWindow(cardTooltipWindow);
        return;
    }
    placeCardTooltipWindow(-1000.0f, -1000.0f);
    // The hover is cleared only when it is the tooltip's own; another window the mouse has reached
    // meanwhile keeps it.
    if (guiSystem->getHoverWindow() == cardTooltipWindow) guiSystem->setHoverWindow(nullptr);
}

void SolitaireGame2::onComboChanged(const uint32_t& combo) {
    if (Achivement* best = achivementManager->find(L"MAX_COMBO")) {
        // The best value only ever rises; a combo that breaks and starts again at a lower number
        // leaves it alone.
        if (static_cast<double>(combo) > best->getValue()) best->setValue(static_cast<double>(combo));
    }
    // A combo is counted at the moment it reaches 2, so a run reported as 1, 2, 3, 4 adds one to
    // COMBOS, not three.
    if (combo == 2) {
        if (Achivement* combos = achivementManager->find(L"COMBOS")) combos->setValue(combos->getValue() + 1.0);
    }
}

void SolitaireGame2::onSpecialPileEmptied(Kartenstapel&) { onSpecialPileMissing(); }

void SolitaireGame2::onSpecialPileMissing() {
    // The end-game button is offered in story games only, and not once the game is finished. A
    // special pile that is missing from the start is treated like one that has been emptied.
    if (!storyMode || endGameButton == nullptr || kartenmanager->isGameFinished()) return;
    endGameButton->blendToGoal(L"AN", 1.0, false);
}

void SolitaireGame2::onSpecialPileRefilled(Kartenstapel&) {
    if (!storyMode || endGameButton == nullptr) return;
    endGameButton->blendToGoal(L"AUS", 1.0, false);
}

void SolitaireGame2::onTipUsed() {
    // The button has to be disabled together with the reset of the cooldown, otherwise a second
    // tip could be taken while it is still filling.
    if (tipButton != nullptr) tipButton->getOptions().enabled = false;
    tipCooldown.setProgress(0.0f);
}

void SolitaireGame2::onTipCooldownChanged(Orvo::Interpolation<float, float>& cooldown) {
    if (tipButton == nullptr) return;
    tipButton->setFraction(cooldown.progress);
    // Below full, only the bar on the button moves: progress 0.4 sets the fraction to 0.4 and ends
    // here. At full, the emitter starts at the button and the reminder gets a random wait between
    // 5 and 10. Enabling the button is left to onTipCooldownEnded.
    if (cooldown.progress < 1.0f) return;
    const platform::math::Vector2 centre = ingameCentre(*tipButton);
    // Start and end of the path are the same point, so the emitter stays on the button.
    spawnEmitterOnPath(L"TIPP_READY_EMITTER", centre, centre, 0.25f, 2);
    tipReminderTimer = Orvo::randomFloat(5.0f, 10.0f);
}

void SolitaireGame2::onTipCooldownEnded(Orvo::Interpolation<float, float>&) {
    if (tipButton != nullptr) tipButton->getOptions().enabled = true;
}

void SolitaireGame2::onTutorialPointToScreen(platform::math::Vector2& point) {
    // Goes from the cards' space through the camera onto the table, then through the renderer to
    // the window. It is the reverse of the way updateGameDisplay takes for starCardPoint, so a
    // change to one chain needs the matching change to the other.
    point = renderer.targetToWindow(camera.viewToTable(point, false));
}

void SolitaireGame2::onTutorialAreaToScreen(Orvo::FRect& area) {
    platform::math::Vector2 low(area.x_min, area.y_min), high(area.x_max, area.y_max);
    onTutorialPointToScreen(low);
    onTutorialPointToScreen(high);
    // The mapping may turn an axis round, so the corners are sorted again. If low.y comes out as
    // 700 and high.y as 100, the area runs from 100 to 700 and its minimum stays below its
    // maximum.
    area =
        Orvo::FRect(std::min(low.x, high.x), std::min(low.y, high.y), std::max(low.x, high.x), std::max(low.y, high.y));
}

}  // namespace Solitaire
