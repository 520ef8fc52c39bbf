/*
 * Drives a card's animated values, each an interpolation with a start, an end and a progress. A
 * setter first stores its target and speed as pending, then either starts the change or, given a
 * delay, flags it as waiting. All waiting changes share one animationDelay, and they start when
 * setAnimationDelay takes it from above zero to zero or less. The face-up and lock queries prefer
 * a waiting target, so callers see the coming state before the animation begins.
 */
#include "game/table/cards/karte.h"

#include <algorithm>
#include <cmath>

#include "game/table/cards/card_look.h"
#include "game/table/rules/rule_vocabulary.h"

namespace Solitaire {

using platform::math::Vector2;
using platform::math::Vector4;

namespace {

// Slots of the pending speeds.
enum CardSpeedSlot { SLOT_POSITION, SLOT_ROTATION, SLOT_FACEUP, SLOT_LOCKS, SLOT_SCALE, SLOT_ALPHA, SLOT_KEYS };

// Restarts an interpolation from its current value toward target.
template <class T>
void restartCardValue(Orvo::Interpolation<T, float>& value, const T& target) {
    // Starting from the value shown now keeps the card from jumping when a running animation is
    // redirected.
    value.setStartValue(value.value);
    value.setEndValue(target);
    value.progress = 0.0f;
}

// Speed 0 or less (a negative speed would never arrive) jumps to the end (emitting the end signals); otherwise
// the speed becomes the interpolation's.
template <class T>
void runCardValueAt(Orvo::Interpolation<T, float>& value, float speed) {
    // An infinite speed also counts as a jump, which is why isfinite is tested as well.
    if (speed > 0.0f && std::isfinite(speed))
        value.setSpeed(speed);
    else
        value.setProgress(1.0f);
}

// Into (-90, 90] by half turns.
float wrapCardAngle(float degrees) {
    // Examples: 135 becomes -45, 270 becomes 90, 200 becomes 20, and -90 becomes 90 because the
    // lower bound is excluded. A value that is not finite becomes 0.
    if (!std::isfinite(degrees)) return 0.0f;
    float a = std::fmod(degrees, 180.0f);
    if (a > 90.0f) a -= 180.0f;
    if (a <= -90.0f) a += 180.0f;
    return a;
}

}  // namespace

Karte::Karte(const int32_t& rankValue, const int32_t& suitValue, const uint8_t& backDesignValue, const uint32_t& cardId)
    : KartenObjekt(cardId), rank(rankValue), suit(suitValue), backDesign(std::min<uint8_t>(backDesignValue, 3)) {
    wake();
    setName(farbeToString(suit) + L" " + wertToString(rank));
    // rotation is missing from this list on purpose of order: startRotation switches it on at the
    // first turn.
    position.setActive(true);
    alpha.setActive(true);
    scale.setActive(true);
    faceUp.setActive(true);
    locks.setActive(true);
    keys.setActive(true);
    offset.setActive(true);
    offset.setSpeed(4.0f);
    rotationOffset.setActive(true);
    rotationOffset.setSpeed(4.0f);
    offset.reachedEnd.connect(this, &Karte::onOffsetReachedEnd);
    rotationOffset.reachedEnd.connect(this, &Karte::onRotationOffsetReachedEnd);
    card_look::connect(*this);
    holdStyle(card_look::currentStyle());
    if (Kartenset* set = card_look::currentKartenset()) {
        holdKartenset(set);
        const Vector2 size = card_look::cardSize(*set);
        setSize(size.x, size.y);
    }
}

void Karte::holdStyle(Style* newStyle) {
    // Retain before release: if the new style is the one already held, releasing first could drop
    // its last reference.
    card_look::retain(newStyle);
    card_look::release(style);
    style = newStyle;
}

void Karte::holdKartenset(Kartenset* newSet) {
    card_look::retain(newSet);
    card_look::release(kartenset);
    kartenset = newSet;
}

Karte::~Karte() {
    // Links of other cards to this one would dangle.
    detachLinks();
    while (!coveringCards.empty()) unlink(*this, *coveringCards.front());
    card_look::release(kartenset);
    card_look::release(style);
}

void Karte::setSize(float w, float h) {
    width = w;
    height = h;
}

// The card set holds four back designs.
void Karte::setBackDesign(uint8_t design) { backDesign = std::min<uint8_t>(design, 3); }

void Karte::setPile(Kartenstapel* newPile) {
    // No reference is taken, so the card does not keep its pile alive.
    pile = newPile;
    tooltipDirty = true;
}

// ---- animation setters ----

bool Karte::deferOrStart(uint32_t bit, float delay) {
    // Returns true when the caller should start the change now. The setters store target and speed
    // before calling this, so a refused change is not lost.
    wake();
    if (delay > 0.0f) {
        pendingFlags |= bit;
        // The newest delay applies to everything that waits: moveTo with 2.0 followed by
        // setRotation with 0.5 leaves both waiting 0.5.
        animationDelay = delay;
        return false;
    }
    // A delayed change of the same kind is waiting: it wins.
    return !(animationDelay > 0.0f && (pendingFlags & bit));
}

void Karte::setFaceUp(const bool& target, const float& speed, const float& delay) {
    // Stored even when the change may not start. If a turn to face up is waiting and a call
    // without delay asks for face down, nothing starts now, and the card goes face down when the
    // delay ends.
    pendingFaceUp = target;
    pendingSpeeds[SLOT_FACEUP] = speed;
    if (deferOrStart(PENDING_FACEUP, delay)) startFaceUp(target, speed);
}

void Karte::setScale(const float& target, const float& speed, const float& delay) {
    pendingScale = target;
    pendingSpeeds[SLOT_SCALE] = speed;
    if (deferOrStart(PENDING_SCALE, delay)) startScale(target, speed);
}

void Karte::setAlpha(const float& target, const float& speed, const float& delay) {
    pendingAlpha = target;
    pendingSpeeds[SLOT_ALPHA] = speed;
    if (deferOrStart(PENDING_ALPHA, delay)) startAlpha(target, speed);
}

void Karte::setLocks(const Vec4& target, const float& speed, const float& delay) {
    pendingLocks = target;
    pendingSpeeds[SLOT_LOCKS] = speed;
    if (deferOrStart(PENDING_LOCKS, delay)) startLocks(target, speed);
}

void Karte::setKeys(const Vec4& target, const float& speed, const float& delay) {
    pendingKeys = target;
    pendingSpeeds[SLOT_KEYS] = speed;
    if (deferOrStart(PENDING_KEYS, delay)) startKeys(target, speed);
}

void Karte::moveTo(const Vec2& target, const float& speed, const float& delay) {
    pendingPosition = target;
    pendingSpeeds[SLOT_POSITION] = speed;
    if (deferOrStart(PENDING_POSITION, delay)) startPosition(target, speed);
}

void Karte::setRotation(const float& degrees, const float& speed, const float& delay, const bool& wrap) {
    // The start below uses this wrapped angle, so an immediate turn and a delayed one end at the
    // same value.
    pendingRotation = wrap ? wrapCardAngle(degrees) : degrees;
    pendingSpeeds[SLOT_ROTATION] = speed;
    pendingWrap = wrap;
    if (deferOrStart(PENDING_ROTATION, delay)) startRotation(pendingRotation, speed);
}

void Karte::startFaceUp(bool target, float speed) {
    // A card already turning toward this side is not restarted, just given the new speed.
    if ((faceUp.endValue > 0.5f) != target) restartCardValue(faceUp, target ? 1.0f : 0.0f);
    runCardValueAt(faceUp, speed);
    tooltipDirty = true;
}

void Karte::startScale(float target, float speed) {
    // Scale and alpha restart even for an unchanged target, unlike face-up, locks and keys.
    restartCardValue(scale, target);
    runCardValueAt(scale, speed);
}

void Karte::startAlpha(float target, float speed) {
    restartCardValue(alpha, target);
    runCardValueAt(alpha, speed);
}

void Karte::startLocks(const Vec4& target, float speed) {
    if (!(locks.endValue == target)) restartCardValue(locks, target);
    runCardValueAt(locks, speed);
}

void Karte::startKeys(const Vec4& target, float speed) {
    if (!(keys.endValue == target)) restartCardValue(keys, target);
    runCardValueAt(keys, speed);
}

void Karte::startPosition(const Vec2& target, float speed) {
    // Compared with the end of the current move, not with the place reached, so repeating a target
    // does not restart the move. A target within 0.1 on both axes counts as the same, and the old
    // end stays.
    const Vec2 end = position.endValue;
    if (std::fabs(end.x - target.x) > 0.1f || std::fabs(end.y - target.y) > 0.1f) {
        restartCardValue(position, target);
        const float distance = platform::math::vec2Length(target - position.value);
        float rate = speed;
        // Turns the speed into a rate of progress that depends on distance. With a cap and a
        // multiplier of 100, speed 1 gives 2 for 50 units and 1 for 400, as the span stops at 100.
        // Zero distance skips the division and uses the speed as it is.
        if (distance != 0.0f && speed != 0.0f) {
            const float span = std::min(distance, card_look::speed(style, card_look::Speed::MAX_LIN_DIST));
            rate = span > 0.0f ? speed / span * card_look::speed(style, card_look::Speed::SPEED_MULT) : 0.0f;
        }
        if (rate > 0.0f && std::isfinite(rate))
            position.setSpeed(rate);
        else
            position.setProgress(1.0f);
        return;
    }
    // The target is unchanged: speed 0 or less finishes the running move at once, while a positive
    // speed leaves it at its present rate.
    if (!(speed > 0.0f)) position.setProgress(1.0f);
}

void Karte::startRotation(float target, float speed) {
    // Done once, at the first turn; later turns find rotation active and keep the exponent.
    if (!rotation.active) {
        rotation.setActive(true);
        rotation.exponent = 0.5f;
    }
    restartCardValue(rotation, target);
    runCardValueAt(rotation, speed);
}

void Karte::setAnimationDelay(const float& delay, const int32_t& bits) {
    wake();
    // The mask drops bits that stand for no animated value.
    pendingFlags |= static_cast<uint32_t>(bits) & PENDING_ALL;
    const float old = animationDelay;
    animationDelay = delay;
    // Just the step from waiting to not waiting starts the changes; shortening a delay from 2.0 to
    // 0.5 starts nothing.
    if (old > 0.0f && delay <= 0.0f) {
        animationDelay = 0.0f;
        // Copied because a jump to the end emits signals, and a listener that calls a setter could
        // change pendingFlags halfway through the list.
        const uint32_t waiting = pendingFlags;
        if (waiting & PENDING_POSITION) startPosition(pendingPosition, pendingSpeeds[SLOT_POSITION]);
        if (waiting & PENDING_FACEUP) startFaceUp(pendingFaceUp, pendingSpeeds[SLOT_FACEUP]);
        if (waiting & PENDING_SCALE) startScale(pendingScale, pendingSpeeds[SLOT_SCALE]);
        if (waiting & PENDING_ROTATION) startRotation(pendingRotation, pendingSpeeds[SLOT_ROTATION]);
        if (waiting & PENDING_LOCKS) startLocks(pendingLocks, pendingSpeeds[SLOT_LOCKS]);
        if (waiting & PENDING_KEYS) startKeys(pendingKeys, pendingSpeeds[SLOT_KEYS]);
        if (waiting & PENDING_ALPHA) startAlpha(pendingAlpha, pendingSpeeds[SLOT_ALPHA]);
    }
    // Without a running delay the bits passed in are dropped here as well, so setting 0 when
    // nothing waits starts nothing.
    if (animationDelay <= 0.0f) pendingFlags = 0;
}

void Karte::setVisible(bool shown, float delay) {
    pendingVisible = shown;
    // Visibility has a delay of its own, apart from animationDelay. Until it ends, visible keeps
    // its old value.
    if (delay > 0.0f) {
        visibleDelay = delay;
        wake();
        return;
    }
    // A negative delay means that nothing waits, so an immediate call also cancels an earlier
    // delayed one.
    visibleDelay = -1.0f;
    // Shown or hidden at once: nothing to step, but the picture changes.
    if (visible != shown) noteChange();
    visible = shown;
}

// ---- queries ----

bool Karte::isFaceUp() const {
    // Answers with the side the card is going to, not the one it shows halfway through a turn.
    if (animationDelay > 0.0f && (pendingFlags & PENDING_FACEUP)) return pendingFaceUp;
    return faceUp.endValue > 0.5f;
}

bool Karte::hasLocks() const {
    // Tests the target, so locks that are still fading out already count as gone.
    const Vec4 target = (animationDelay > 0.0f && (pendingFlags & PENDING_LOCKS)) ? pendingLocks : locks.endValue;
    return platform::math::vec4Length(target) > 0.0f;
}

Karte::Vec4 Karte::getLocksShown() const {
    // Unlike hasLocks, this falls back to the value on display, which changes during the
    // animation.
    return (animationDelay > 0.0f && (pendingFlags & PENDING_LOCKS)) ? pendingLocks : locks.value;
}

// A move still waiting for its delay is not seen here; the end returned is that of the move before
// it.
Karte::Vec2 Karte::getPosition(bool current) const { return current ? position.value : position.endValue; }

float Karte::getRotation(bool current) const { return current ? rotation.value : rotation.endValue; }

}  // namespace Solitaire
