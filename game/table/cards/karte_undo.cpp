/*
 * Takes snapshots of a card and puts them back on undo. saveUndo appends a snapshot to the card's
 * history; its constructor copies the links, the identity and the values the card is heading for,
 * and apply later writes them to the same card, gliding at the style's undo speeds. The snapshot
 * refers to its card and must not outlive it.
 */
#include "game/table/cards/card_look.h"
#include "game/table/cards/karte.h"

namespace Solitaire {

Karte::KartenUndoData::KartenUndoData(Karte& card)
    : card_(card), covered_(card.coveredCards), covering_(card.coveringCards) {
    // While a delay runs, a change with its bit set is still in the pending value and endValue is
    // the old target. A card at alpha 1 with a delayed fade to 0 is saved with 0.
    const auto waiting = [&card](uint32_t bit) { return card.animationDelay > 0.0f && (card.pendingFlags & bit); };
    position_ = waiting(PENDING_POSITION) ? card.pendingPosition : card.position.endValue;
    rotation_ = waiting(PENDING_ROTATION) ? card.pendingRotation : card.rotation.endValue;
    suit_ = card.suit;
    rank_ = card.rank;
    stackIndex_ = card.stackIndex;
    faceUp_ = card.isFaceUp();
    lastPileName_ = card.lastPileName;
    pile_ = card.pile;
    alpha_ = waiting(PENDING_ALPHA) ? card.pendingAlpha : card.alpha.endValue;
    scale_ = waiting(PENDING_SCALE) ? card.pendingScale : card.scale.endValue;
    visible_ = card.visibleDelay > 0.0f ? card.pendingVisible : card.visible;
    keys_ = waiting(PENDING_KEYS) ? card.pendingKeys : card.keys.endValue;
    locks_ = waiting(PENDING_LOCKS) ? card.pendingLocks : card.locks.endValue;
    goalKind_ = card.goalKind;
    isWildcard_ = card.isWildcard;
    isJoker_ = card.isJoker;
    jokerWaiting_ = card.jokerWaiting;
    moveable_ = card.moveable;
}

void Karte::KartenUndoData::apply() {
    Karte& card = card_;
    card.setAnimationDelay(0.0f, -1);
    // The lists are written directly, not through the add methods, so the neighbours' mirrored
    // entries come back only with their own snapshots.
    card.coveredCards = covered_;
    card.coveringCards = covering_;
    // The other cards' positions come back in the same undo step; the
    // offsets are rebuilt from them when they are next needed.
    card.coveredOffsets.clear();
    card.coveringOffsets.clear();
    card.suit = suit_;
    card.rank = rank_;
    card.stackIndex = stackIndex_;
    card.lastPileName = lastPileName_;
    card.pile = pile_;
    card.goalKind = goalKind_;
    card.isWildcard = isWildcard_;
    card.isJoker = isJoker_;
    card.jokerWaiting = jokerWaiting_;
    card.moveable = moveable_;
    card.pendingVisible = visible_;
    // While a visibility delay runs only the pending value is replaced; update makes it current
    // when the delay ends.
    if (!(card.visibleDelay > 0.0f)) card.visible = visible_;
    const Style* style = card.style;
    const float undoSpeed = card_look::speed(style, card_look::Speed::UNDO);
    const float alphaSpeed = card_look::speed(style, card_look::Speed::UNDO_ALPHA);
    card.moveTo(position_, undoSpeed, 0.0f);
    card.setRotation(rotation_, undoSpeed, 0.0f, true);
    card.setFaceUp(faceUp_, card_look::speed(style, card_look::Speed::UNDO_VISIBILITY), 0.0f);
    card.setAlpha(alpha_, alphaSpeed, 0.0f);
    card.setScale(scale_, alphaSpeed, 0.0f);
    card.setLocks(locks_, alphaSpeed, 0.0f);
    card.setKeys(keys_, alphaSpeed, 0.0f);
    // Ends any hold, so computeDepth works out a new depth instead of returning the held one.
    card.depthHoldTime = -1.0f;
    card.tooltipDirty = true;
}

void Karte::saveUndo() {
    // The redo steps are dropped before the new step is appended to the history.
    undo.save();
    undo.addStep(std::make_unique<KartenUndoData>(*this));
}

}  // namespace Solitaire
