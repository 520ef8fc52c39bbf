// Two cards trading places: what belongs to a place on the table stays with
// the place, the cards themselves (suit, rank, look) change over.
#include <utility>

#include "game/table/cards/karte.h"

namespace Solitaire {

namespace {

template <class T>
void swapCardInterpolation(Orvo::Interpolation<T, float>& a, Orvo::Interpolation<T, float>& b) {
    std::swap(a.startValue, b.startValue);
    std::swap(a.endValue, b.endValue);
    std::swap(a.value, b.value);
    std::swap(a.progress, b.progress);
    std::swap(a.exponent, b.exponent);
    std::swap(a.active, b.active);
    std::swap(a.speed, b.speed);
}

}  // namespace

void Karte::swapPlaceState(Karte& other) {
    if (&other == this) return;
    std::swap(coveredOffsets, other.coveredOffsets);
    std::swap(coveringOffsets, other.coveringOffsets);
    std::swap(stackIndex, other.stackIndex);
    std::swap(pile, other.pile);

    // The values each place was heading for, a waiting delayed change
    // included.
    const bool faceA = isFaceUp();
    const bool faceB = other.isFaceUp();
    auto waiting = [](const Karte& card, uint32_t bit) {
        return card.animationDelay > 0.0f && (card.pendingFlags & bit) != 0;
    };
    const Vec4 keysA = waiting(*this, PENDING_KEYS) ? pendingKeys : keys.endValue;
    const Vec4 keysB = waiting(other, PENDING_KEYS) ? other.pendingKeys : other.keys.endValue;
    const Vec4 locksA = waiting(*this, PENDING_LOCKS) ? pendingLocks : locks.endValue;
    const Vec4 locksB = waiting(other, PENDING_LOCKS) ? other.pendingLocks : other.locks.endValue;
    const float now = 0.0f;
    setFaceUp(faceB, now, now);
    other.setFaceUp(faceA, now, now);
    setKeys(keysB, now, now);
    other.setKeys(keysA, now, now);
    setLocks(locksB, now, now);
    other.setLocks(locksA, now, now);

    std::swap(goalKind, other.goalKind);
    swapCardInterpolation(scale, other.scale);
    tooltipDirty = true;
    other.tooltipDirty = true;
}

}  // namespace Solitaire
