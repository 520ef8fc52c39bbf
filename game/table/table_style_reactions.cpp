/*
 * Answers the signals of the style manager and of the followed game style with display particles,
 * cues, statistics and changes to the cards. The outward effects go through the hooks, which are
 * tested before each call, so an empty one drops just its own effect. follow() decides which game
 * style is heard, and its reference also serves the cue lookup. Statistics are counted whether or
 * not a game runs, while combo steps and combo ends show and sound only during a running game.
 */
#include "game/table/table_style_reactions.h"

#include <algorithm>

#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/style/game_style.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/play_sound.h"
#include "game/table/style/style.h"
#include "game/table/style/style_manager.h"

namespace Solitaire {

namespace {

// Amplitude factor and waves of the display particles' paths.
constexpr float DISPLAY_PATH_AMPLITUDE = 0.25f;
constexpr int32_t DISPLAY_PATH_WAVES = 2;
// The combo length from which steps play a cue.
constexpr uint32_t COMBO_CUE_LENGTH = 5;
// A collected star card waits this long before it flies off, and then
// stands behind every card that still lies in a pile.
constexpr float STAR_CARD_DELAY = 1.0f;
constexpr int32_t STAR_CARD_STACK_INDEX = 100000;

}  // namespace

TableStyleReactions::TableStyleReactions(Kartenmanager& manager) : manager_(manager) {
    // Cues work from the start; the other hooks stay empty until someone fills them.
    hooks.playCue = playSound;
    StyleManager& styles = StyleManager::getInstance();
    styles.kartensetChanged.connect(this, &TableStyleReactions::onKartensetChanged);
    styles.cardBackNrChanged.connect(this, &TableStyleReactions::onCardBackChanged);
}

// Lets go of the game style's signals and its reference through the same path as a change of
// style.
TableStyleReactions::~TableStyleReactions() { follow(nullptr); }

// Takes a star card out of its pile and sends it off fading; other cards are left alone. The
// removal comes first, so the delay, the animations and the stack index are set on a card that no
// longer belongs to the pile.
void TableStyleReactions::collectExtraCard(Kartenstapel& pile, Karte& card) {
    if (!card.isExtra()) return;
    // Held while it leaves the pile, which may hold the only reference.
    Orvo::Ref<Karte> held(&card);
    pile.removeCard(&card);
    card.setAnimationDelay(STAR_CARD_DELAY, -1);
    const StyleManager& styles = StyleManager::getInstance();
    const Kartenset* kartenset = styles.getKartenset();
    if (kartenset && hooks.spawnEmitterAttached) {
        hooks.spawnEmitterAttached(kartenset->getEmitterName(KartensetEmitter::EXTRACARD_EXPOSED), card);
    }
    const Style* current = styles.getStyle();
    // Stands in when no style is set, so the card still gets speeds, rotation and scale to fly off
    // with.
    const Style fallback(std::wstring(L"DEFAULT"));
    const Style& style = current ? *current : fallback;
    card.moveTo(starCardPoint, style.fadeoutSpeed, 0.0f);
    card.setAlpha(0.0f, style.makeAlpha0Speed, 0.0f);
    card.setRotation(style.fadeoutRotation, style.fadeoutSpeed, 0.0f, false);
    card.setScale(style.fadeoutScale, style.fadeoutSpeed, 0.0f);
    card.setStackIndex(STAR_CARD_STACK_INDEX);
    // Raised before the signal, so receivers get a count that includes this card: the first one
    // found reports 1.
    ++manager_.extraCardsFound;
    manager_.extraCardFreed.emit(card, manager_.extraCardsFound, manager_.starCount);
    playGameStyleCue(SOUND_EXTRACARD);
}

// The old style is disconnected before its reference is replaced, since that may be the last one.
// Following the same style again therefore leaves one connection per signal. Each signal added
// below needs its disconnect above.
void TableStyleReactions::follow(GameStyle* style) {
    if (gameStyle_) {
        gameStyle_->multiplierRaised.disconnect(this);
        gameStyle_->multiplierReset.disconnect(this);
        gameStyle_->comboChanged.disconnect(this);
        gameStyle_->comboEnded.disconnect(this);
        gameStyle_->maxComboChanged.disconnect(this);
        gameStyle_->multiplierStepped.disconnect(this);
    }
    gameStyle_ = Orvo::Ref<GameStyle>(style);
    if (!style) return;
    style->multiplierRaised.connect(this, &TableStyleReactions::onMultiplierRaised);
    style->multiplierReset.connect(this, &TableStyleReactions::onMultiplierReset);
    style->comboChanged.connect(this, &TableStyleReactions::onComboStep);
    style->comboEnded.connect(this, &TableStyleReactions::onComboEnded);
    style->maxComboChanged.connect(this, &TableStyleReactions::onComboRecord);
    style->multiplierStepped.connect(this, &TableStyleReactions::onComboCounted);
}

// Only marks the layout as changed; nothing is laid out here.
void TableStyleReactions::onKartensetChanged(Kartenset* kartenset) {
    if (!kartenset) return;
    manager_.layoutChanged = true;
}

// Applies only when the style asks for its own background. The number is clamped before it is
// narrowed to a byte: -1 becomes 0 instead of wrapping to 255.
void TableStyleReactions::onCardBackChanged(int32_t number) {
    const Style* style = StyleManager::getInstance().getStyle();
    if (!style || !style->useStyleBackground) return;
    const auto design = uint8_t(std::clamp(number, 0, StyleManager::CARD_BACK_DESIGNS - 1));
    for (Karte* card : manager_.getCards()) {
        if (card) card->setBackDesign(design);
    }
}

void TableStyleReactions::onMultiplierRaised(const float& multiplier) {
    if (hooks.raiseBestMultiplier) hooks.raiseBestMultiplier(multiplier);
    spawnAt(KartensetEmitter::ADDMULTIPLIER, multiplierPoint);
}

// Only the display reacts; the best multiplier in the statistics keeps its value.
void TableStyleReactions::onMultiplierReset(const float&) {
    spawnAt(KartensetEmitter::REMOVEMULTIPLIER, multiplierPoint);
}

// The statistics and the signal come before the check for a running game, so they are served in
// any state. For the cues, length 4 is silent, 5 plays the start cue and 6 or more the step cue.
void TableStyleReactions::onComboStep(const uint32_t& length) {
    if (hooks.raiseStatistic) hooks.raiseStatistic(L"MAX_COMBO", length);
    if (hooks.addStatistic) hooks.addStatistic(L"COMBOS", 1);
    manager_.comboChanged.emit(length);
    if (!gameRuns()) return;
    spawnAt(KartensetEmitter::ADDCOMBO, comboPoint);
    if (length == COMBO_CUE_LENGTH) playGameStyleCue(SOUND_COMBO_START);
    if (length > COMBO_CUE_LENGTH) playGameStyleCue(SOUND_COMBO);
}

void TableStyleReactions::onComboEnded(const uint32_t& length) {
    if (hooks.raiseStatistic) hooks.raiseStatistic(L"MAX_COMBO", length);
    // A combo of length 1 ends without particles or a cue, though its length has already gone to
    // MAX_COMBO.
    if (!gameRuns() || length < 2) return;
    spawnAt(KartensetEmitter::ENDCOMBO, comboPoint);
    playGameStyleCue(SOUND_COMBO_END);
}

void TableStyleReactions::onComboRecord(const uint32_t& length) {
    spawnAt(KartensetEmitter::MAXCOMBO, comboPoint);
    if (hooks.raiseStatistic) hooks.raiseStatistic(L"MAX_COMBO", length);
}

void TableStyleReactions::onComboCounted() {
    if (hooks.addStatistic) hooks.addStatistic(L"ANZ_COMBOS", 1);
}

// Start and end of the path are the same point, so amplitude and waves alone shape it. Without a
// card set there is no emitter name, and nothing is spawned.
void TableStyleReactions::spawnAt(KartensetEmitter emitter, const platform::math::Vector2& point) {
    const Kartenset* kartenset = StyleManager::getInstance().getKartenset();
    if (!kartenset || !hooks.spawnEmitterOnPath) return;
    hooks.spawnEmitterOnPath(kartenset->getEmitterName(emitter), point, point, DISPLAY_PATH_AMPLITUDE,
                             DISPLAY_PATH_WAVES);
}

// The cue name comes from the followed game style, so nothing plays while none is followed.
void TableStyleReactions::playGameStyleCue(uint32_t sound) {
    if (gameStyle_ && hooks.playCue) hooks.playCue(gameStyle_->getSound(sound));
}

bool TableStyleReactions::gameRuns() const { return manager_.getStatus() == GAME_RUNNING; }

}  // namespace Solitaire
