// A card's per-frame work: its flight, its interpolations, the mark timer,
// the delays, and the nudge and wobble of its mark state.
#include <cmath>

#include "engine/core/math_helpers.h"
#include "game/table/cards/card_look.h"
#include "game/table/cards/karte.h"

namespace Solitaire {

using platform::math::Vector2;

namespace {

// A nudge or wobble runs only at a usable speed: at speed 0 it would arrive
// at once, and its end handler would start the next one at once, without end.
template <class T>
void glideMarkValue(Orvo::Interpolation<T, float>& value, const T& target, float speed) {
    if (!(speed > 0.0f) || !std::isfinite(speed)) {
        value.setValues(target, target, target, 1.0f, false);
        return;
    }
    value.setStartValue(value.value);
    value.setEndValue(target);
    value.progress = 0.0f;
    value.setSpeed(speed);
}

// An animated value a step leaves as it is: not running, at a standstill,
// or at the end its speed runs toward.
template <class T>
bool valueRests(const Orvo::Interpolation<T, float>& value) {
    if (!value.active || value.speed == 0.0f) return true;
    return value.speed > 0.0f ? value.progress == 1.0f : value.progress == 0.0f;
}

}  // namespace

bool Karte::restsAfterStep() const {
    if (flight) return false;
    if (mouseState != SELECT_NONE && mouseStateTime > MOUSE_STATE_FOREVER) return false;
    if (animationDelay > 0.0f || visibleDelay > 0.0f || depthHoldTime > 0.0f) return false;
    return valueRests(position) && valueRests(alpha) && valueRests(rotation) && valueRests(scale) &&
           valueRests(offset) && valueRests(rotationOffset) && valueRests(faceUp) && valueRests(locks) &&
           valueRests(keys);
}

bool Karte::isPositionAtRest() const {
    if (flight) return false;
    if (animationDelay > 0.0f && (pendingFlags & PENDING_POSITION)) return false;
    return valueRests(position);
}

void Karte::update(float dt) {
    if (!stepping) return;
    stepFlight(dt);
    position.update(dt);
    alpha.update(dt);
    rotation.update(dt);
    scale.update(dt);
    offset.update(dt);
    rotationOffset.update(dt);
    faceUp.update(dt);
    locks.update(dt);
    keys.update(dt);
    if (mouseState != SELECT_NONE && mouseStateTime > MOUSE_STATE_FOREVER) {
        mouseStateTime -= dt;
        if (mouseStateTime <= 0.0f) setMouseState(SELECT_NONE, MOUSE_STATE_EXPIRED);
    }
    if (animationDelay > 0.0f) setAnimationDelay(animationDelay - dt, 0);
    if (visibleDelay > 0.0f) {
        visibleDelay -= dt;
        if (visibleDelay <= 0.0f) visible = pendingVisible;
    }
    if (depthHoldTime > 0.0f) depthHoldTime -= dt;
    // What the step's own signals started (a mark's next nudge) is read here.
    stepping = !restsAfterStep();
}

void Karte::setFlight(std::unique_ptr<CardFlight> newFlight) {
    flight = std::move(newFlight);
    wake();
    if (!flight) return;
    flight->startPosition = position.value;
    flight->rotationOffset = rotation.value;
    flight->scaleFactor = scale.value;
    flight->progress = 0.0f;
}

void Karte::stepFlight(float dt) {
    if (!flight) return;
    flight->waitTime -= dt;
    if (flight->waitTime > 0.0f) return;
    flight->progress = std::min(flight->progress + flight->speed * dt, 1.0f);
    if (flight->path) {
        Vector2 point;
        float angle = 0.0f, size = 1.0f;
        flight->path->evaluate(flight->progress, point, angle, size);
        const float blend = flight->blend;
        if (flight->flags & CardFlight::FOLLOW_POSITION)
            moveTo(position.value + (point - position.value) * blend, 0.0f, 0.0f);
        if (flight->flags & CardFlight::FOLLOW_ROTATION) {
            const float target = (flight->flags & CardFlight::ADD_ROTATION_OFFSET)
                                     ? angle + flight->rotationOffset
                                     : rotation.value + (angle - rotation.value) * blend;
            setRotation(target, 0.0f, 0.0f, false);
        }
        if (flight->flags & CardFlight::FOLLOW_SCALE) {
            const float target = (flight->flags & CardFlight::MULTIPLY_SCALE)
                                     ? size * flight->scaleFactor
                                     : scale.value + (size - scale.value) * blend;
            setScale(target, 0.0f, 0.0f);
        }
    }
    // A flight that cannot advance (speed 0 or less) ends rather than hang on.
    if (flight->progress >= 1.0f || !(flight->speed > 0.0f)) flight.reset();
}

void Karte::setMouseState(int32_t state, float duration) {
    wake();
    const int32_t before = mouseState;
    KartenObjekt::setMouseState(state, duration);
    // The same mark again only renews its time; restarting would snap the
    // nudge to a new side on every renewal.
    if (state == before) return;
    startMarkNudge();
    startMarkWobble();
}

void Karte::startMarkNudge() {
    if (mouseState == SELECT_NONE) {
        glideMarkValue(offset, Vector2(), 4.0f);
        return;
    }
    const card_look::MarkMotion motion = card_look::markMotion(style, mouseState);
    float x = std::fabs(motion.offset.x), y = std::fabs(motion.offset.y);
    const Vector2 now = offset.value;
    // The nudge swings to another side each time.
    if (x == 0.0f) {
        if (now.y > 0.0f) y = -y;
    } else if (y == 0.0f) {
        if (now.x > 0.0f) x = -x;
    } else {
        const uint32_t current = (now.x > 0.0f ? 1u : 0u) | (now.y > 0.0f ? 2u : 0u);
        uint32_t side = current;
        while (side == current) side = Orvo::randomStep() & 3u;
        if (!(side & 1u)) x = -x;
        if (!(side & 2u)) y = -y;
    }
    glideMarkValue(offset, Vector2(x, y), motion.speed);
}

void Karte::startMarkWobble() {
    if (mouseState == SELECT_NONE) {
        glideMarkValue(rotationOffset, 0.0f, 4.0f);
        return;
    }
    const card_look::MarkMotion motion = card_look::markMotion(style, mouseState);
    const float target = rotationOffset.value <= 0.0f ? motion.rotation : -motion.rotation;
    glideMarkValue(rotationOffset, target, motion.speed);
}

void Karte::onOffsetReachedEnd(Orvo::Interpolation<Vec2, float>&) {
    if (mouseState != SELECT_NONE) startMarkNudge();
}

void Karte::onRotationOffsetReachedEnd(Orvo::Interpolation<float, float>&) {
    if (mouseState != SELECT_NONE) startMarkWobble();
}

void Karte::onStyleChanged(Style* newStyle) {
    if (!newStyle) return;
    holdStyle(newStyle);
}

void Karte::onKartensetChanged(Kartenset* newSet) {
    if (!newSet) return;
    holdKartenset(newSet);
    const Vector2 size = card_look::cardSize(*newSet);
    setSize(size.x, size.y);
    std::vector<LinkedCard> bases;
    getBaseCards(bases);
    if (!bases.empty()) bases.front().first->relayoutLinked(card_look::speed(style, card_look::Speed::ARRANGE));
}

}  // namespace Solitaire
