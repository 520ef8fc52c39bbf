// God powers and the shuffle bonus: revealing or removing a clicked card,
// shuffling the discard pile into itself, a free undo step, and the bonus
// that lets the shufflable cards of the whole table trade places.
#include <algorithm>
#include <vector>

#include "engine/core/math_helpers.h"
#include "game/table/card_swap.h"
#include "game/table/cards/karte.h"
#include "game/table/hint_finder.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/anordnung.h"
#include "game/table/piles/crt_shuffle.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/style/game_style.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style.h"
#include "game/table/style/style_manager.h"

namespace Solitaire {

namespace {

// The path parameters of particles that start at a display point.
constexpr float POWERS_DISPLAY_AMPLITUDE = 0.25f;
constexpr int32_t POWERS_DISPLAY_WAVES = 2;

float powersArrangeSpeed() {
    const Style* style = StyleManager::getInstance().getStyle();
    return style ? style->arrangeSpeed : 1.0f;
}

float powersMakeVisibleSpeed() {
    const Style* style = StyleManager::getInstance().getStyle();
    return style ? style->makeVisibleSpeed : 2.0f;
}

// The hooks may be unset and the style absent; the power then works without a sound, as it does
// without particles in powersEmitterOn.
void powersCue(Kartenmanager& manager, uint32_t sound) {
    GameStyle* style = manager.getGameStyle();
    const TableReactionHooks& hooks = manager.styleReactions.hooks;
    if (style && hooks.playCue) hooks.playCue(style->getSound(sound));
}

void powersEmitterOn(Kartenmanager& manager, KartensetEmitter emitter, KartenObjekt& object) {
    const Kartenset* kartenset = StyleManager::getInstance().getKartenset();
    const TableReactionHooks& hooks = manager.styleReactions.hooks;
    if (kartenset && hooks.spawnEmitterAttached) hooks.spawnEmitterAttached(kartenset->getEmitterName(emitter), object);
}

// Where the slot of a card lies now: its pile and that pile's name.
void powersFollowSlot(Karte& card, Kartenstapel::Anordnung& arrangement) {
    Kartenstapel* pile = arrangement.getPile();
    card.setPile(pile);
    if (pile) card.setLastPileName(pile->getName());
    card.setTooltipDirty();
}

// Links are rebuilt from the root of the pile, not just from the arrangement that changed. The
// arrangement itself is the starting point only if no root can be found.
void powersRelink(Kartenstapel::Anordnung& arrangement) {
    Kartenstapel* pile = arrangement.getPile();
    Kartenstapel::Anordnung* root = pile ? pile->getRootAnordnung() : nullptr;
    (root ? *root : arrangement).linkCards();
}

// Whether a move leads from the shuffled pile to another ordinary pile or
// back, as the hint search sees it.
bool powersShuffleOffersMove(const Kartenmanager& manager, Kartenstapel& shuffled) {
    const Kartenstapel* joker = manager.findJokerPile();
    const Kartenstapel* wildcard = manager.findWildcardPile();
    const std::vector<Kartenstapel*> onlyShuffled{&shuffled};
    std::vector<Kartenmanager::Tipp> scratch;
    for (Kartenstapel* pile : manager.getPiles()) {
        if (!pile || pile == &shuffled || pile == joker || pile == wildcard) continue;
        // The search reports m + 2 for m moves.
        scratch.clear();
        if (findHints(*pile, onlyShuffled, scratch) > 2) return true;
        scratch.clear();
        if (findHints(shuffled, std::vector<Kartenstapel*>{pile}, scratch) > 2) return true;
    }
    return false;
}

}  // namespace

// Exchanges only what the cards themselves hold about their places; the arrangement lists are left
// to swapCardPlaces. Extra cards, wildcards and jokers are refused, and a refusal changes neither
// card.
bool swapCardData(Karte* a, Karte* b) {
    if (!a || !b || a == b) return false;
    for (const Karte* card : {a, b})
        if (card->isExtra() || card->getIsWildcard() || card->getIsJoker()) return false;
    a->swapPlaceState(*b);
    return true;
}

// Both slots are found before anything changes, so a false result leaves lists and cards
// untouched. The lists keep their length, which keeps both iterators valid even if the two cards
// lie in the same arrangement.
bool swapCardPlaces(Karte* a, Kartenstapel::Anordnung* arrangementA, Karte* b, Kartenstapel::Anordnung* arrangementB) {
    if (!a || !b || !arrangementA || !arrangementB) return false;
    std::vector<Karte*>& listA = arrangementA->cards();
    std::vector<Karte*>& listB = arrangementB->cards();
    const auto slotA = std::find(listA.begin(), listA.end(), a);
    const auto slotB = std::find(listB.begin(), listB.end(), b);
    if (slotA == listA.end() || slotB == listB.end()) return false;
    if (!swapCardData(a, b)) return false;
    *slotA = b;
    *slotB = a;
    powersFollowSlot(*b, *arrangementA);
    powersFollowSlot(*a, *arrangementB);
    powersRelink(*arrangementA);
    // For two arrangements of one pile the first relink has already started from that pile's root.
    if (arrangementB->getPile() != arrangementA->getPile()) powersRelink(*arrangementB);
    return true;
}

// Reveal and the modes of the default branch wait in clickMode for a card to be clicked, while
// free undo and shuffle act at once and leave the mode at none. clickModeUsed is sent only when a
// power has taken effect, so arming one does not use it up.
bool Kartenmanager::setClickMode(const ClickMode& mode) {
    switch (mode) {
    case CLICK_MODE_REVEAL: {
        const std::vector<Kartenstapel*> candidates = getPilesOfType(showPileType);
        const bool faceDown = std::any_of(candidates.begin(), candidates.end(), [](const Kartenstapel* pile) {
            return !pile->getCards(true, false).empty();
        });
        // Without a face-down card on a pile of the right type the mode is not armed, as no click
        // could fulfil it.
        clickMode = faceDown ? CLICK_MODE_REVEAL : CLICK_MODE_NONE;
        return faceDown;
    }
    case CLICK_MODE_FREE_UNDO: {
        clickMode = CLICK_MODE_NONE;
        // One step back, by force and free of charge.
        const int32_t back = -1;
        const bool charge = false;
        if (undoStep(back, charge) != 0) clickModeUsed.emit(mode);
        return true;
    }
    case CLICK_MODE_SHUFFLE: {
        clickMode = CLICK_MODE_NONE;
        Kartenstapel* pile = findPile(shufflePileName);
        if (!pile) return true;
        const size_t cardCount = pile->getCards(true, true).size();
        // If every card lies in the root, no others are left to trade with it. An empty pile ends
        // here too, with 0 against 0.
        if (pile->getRootCards().size() >= cardCount) return false;
        // Trades the root cards for random others until the pile offers a move, at most twice as
        // many times as it has cards: 20 attempts for 10 cards. If none succeeds, the last
        // arrangement stays.
        for (size_t attempt = 0; attempt < 2 * cardCount; ++attempt) {
            // Taken afresh on each attempt, and as a copy, because the swaps below rewrite the
            // pile's own lists.
            std::vector<Karte*> root = pile->getRootCards();
            std::vector<Karte*> rest = pile->getCards(true, true);
            std::erase_if(rest,
                          [&root](Karte* card) { return std::find(root.begin(), root.end(), card) != root.end(); });
            crtShuffle(rest);
            for (size_t i = 0; i < root.size() && i < rest.size(); ++i)
                swapCardPlaces(root[i], pile->findAnordnungOfCard(root[i]), rest[i],
                               pile->findAnordnungOfCard(rest[i]));
            if (powersShuffleOffersMove(*this, *pile)) break;
        }
        const float speed = powersArrangeSpeed();
        pile->relayout(&speed);
        finishMove();
        saveUndoStep();
        powersEmitterOn(*this, KartensetEmitter::SHUFFLE, *pile);
        powersCue(*this, SOUND_BONI_SHUFFLE);
        clickModeUsed.emit(mode);
        return true;
    }
    default: clickMode = mode; return true;
    }
}

// A click that does not suit the armed power returns false before anything changes and leaves the
// mode armed, so the player can choose another card.
bool Kartenmanager::applyGodClick(Kartenstapel* pile, Karte* card) {
    if (!pile || !card || card->getPile() != pile) return false;
    // Kept because setClickMode overwrites clickMode before the signal is sent, and the signal has
    // to name the power that was used.
    const ClickMode used = clickMode;
    if (used == CLICK_MODE_REVEAL) {
        if (pile->rules.type != showPileType || card->isFaceUp()) return false;
        card->setFaceUp(true, powersMakeVisibleSpeed(), 0.0f);
        setClickMode(CLICK_MODE_NONE);
        finishMove();
        powersCue(*this, SOUND_BONI_MAKE_VISIBLE);
        saveUndoStep();
        clickModeUsed.emit(used);
        return true;
    }
    if (used == CLICK_MODE_REMOVE) {
        Kartenstapel* target = findPile(removeTargetName);
        if (pile->rules.type != removeSourceType || !card->isFaceUp() || !target) return false;
        // A full target would leave the card on no pile at all.
        Kartenstapel::Anordnung* targetRoot = target->getRootAnordnung();
        // Only asks whether there is room; the number found is not used when the card is added.
        uint32_t place = 0;
        if (!targetRoot || !targetRoot->findNextFree(place)) return false;
        // The pile takes the card out of its chain and links the cards that
        // lay on it onto the ones it lay on.
        if (!pile->removeCard(card)) return false;
        const float speed = powersArrangeSpeed();
        pile->relayout(&speed);
        target->addCard(card, nullptr, true, false);
        target->relayout(&speed);
        setClickMode(CLICK_MODE_NONE);
        finishMove();
        powersCue(*this, SOUND_BONI_REMOVE);
        saveUndoStep();
        clickModeUsed.emit(used);
        return true;
    }
    return false;
}

// Pools the shufflable cards of all piles, mixes the pool and lets neighbours in it trade places.
// Every pile therefore keeps its number of cards. Fewer than two cards end it without penalty,
// undo step or statistic.
void Kartenmanager::shuffleCards() {
    std::vector<Karte*> list;
    for (Kartenstapel* pile : piles) {
        if (!pile) continue;
        const std::vector<Karte*> own = pile->getCardsToShuffle();
        list.insert(list.end(), own.begin(), own.end());
    }
    const size_t count = list.size();
    if (count < 2) return;
    crtShuffle(list);
    auto exchange = [](Karte* a, Karte* b) {
        // The pile is looked up at the moment of the exchange, since a card may already have moved
        // in an earlier one. A card on no pile takes no part.
        Kartenstapel* pileA = a->getPile();
        Kartenstapel* pileB = b->getPile();
        if (!pileA || !pileB) return;
        swapCardPlaces(a, pileA->findAnordnungOfCard(a), b, pileB->findAnordnungOfCard(b));
    };
    // Five cards give the pairs 0 with 1 and 2 with 3; card 4 is left for the odd case below.
    for (size_t i = 0; i + 1 < count; i += 2) exchange(list[i], list[i + 1]);
    if (count % 2 == 1) {
        // One of the others, never the last card itself.
        const unsigned other = Orvo::randomUInt(0u, static_cast<int>(count - 1));
        exchange(list[count - 1], list[other]);
    }

    const float speed = powersArrangeSpeed();
    for (Kartenstapel* pile : piles)
        if (pile) pile->relayout(&speed);

    if (gameStyle) {
        if (gameStyle->autoMultiplier) gameStyle->resetMultiplier();
        const float penalty = gameStyle->shufflePenalty;
        if (penalty != 0.0f) {
            // The penalty is added with its own sign, and before the undo step is saved, so that
            // shuffle and score belong to the same step.
            addScore(penalty);
            const Kartenset* kartenset = StyleManager::getInstance().getKartenset();
            const TableReactionHooks& hooks = styleReactions.hooks;
            if (kartenset && hooks.spawnEmitterOnPath) {
                const platform::math::Vector2& point = styleReactions.scorePoint;
                // Start and end are the same point, the score display, so the path leads back to
                // where it began.
                hooks.spawnEmitterOnPath(kartenset->getEmitterName(KartensetEmitter::REMOVEPOINTS), point, point,
                                         POWERS_DISPLAY_AMPLITUDE, POWERS_DISPLAY_WAVES);
            }
        }
    }
    finishMove();
    saveUndoStep();
    if (styleReactions.hooks.addStatistic) styleReactions.hooks.addStatistic(L"MIX", 1);
}

}  // namespace Solitaire
