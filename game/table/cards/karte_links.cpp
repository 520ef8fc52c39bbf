// The link graph of cards lying on cards, and the depth it gives.
#include <algorithm>

#include "game/table/cards/card_look.h"
#include "game/table/cards/karte.h"
#include "game/table/render/render_list.h"

namespace Solitaire {

namespace {

using LinkedCard = Karte::LinkedCard;

// The pointer leads into the list itself, so it holds only until the list next grows. visitLinked
// is done with it before it appends.
LinkedCard* findLinkedEntry(std::vector<LinkedCard>& list, const Karte* card) {
    for (LinkedCard& entry : list)
        if (entry.first == card) return &entry;
    return nullptr;
}

bool isLinkedMember(const std::vector<LinkedCard>& list, const Karte* card) {
    return std::any_of(list.begin(), list.end(), [card](const LinkedCard& e) { return e.first == card; });
}

// Adds card at distance d, or shortens its distance; false when the
// direction's budget is spent. A negative budget is unlimited.
bool visitLinked(std::vector<LinkedCard>& out, Karte* card, int32_t d, int32_t& budget,
                 std::vector<LinkedCard>* queue) {
    // A card already in out costs no budget and is not queued again. Every link is stored on both
    // of its cards, so without this test a walk would run back and forth without end.
    if (LinkedCard* known = findLinkedEntry(out, card)) {
        known->second = std::min(known->second, d);
        return true;
    }
    // With a budget of 2 the first new card leaves 1 and returns true, the second leaves 0 and
    // returns false, and the caller stops there. A budget of -1 passes both tests unchanged.
    if (budget == 0) return false;
    out.emplace_back(card, d);
    if (queue) queue->emplace_back(card, d);
    if (budget > 0) --budget;
    return budget != 0;
}

void sortLinkedByDistance(std::vector<LinkedCard>& list) {
    // The sort is stable, so cards at the same distance keep the order in which the walk found
    // them.
    std::stable_sort(list.begin(), list.end(),
                     [](const LinkedCard& a, const LinkedCard& b) { return a.second < b.second; });
}

}  // namespace

// Records card as lying on this one and has it enter the mirrored link. That call comes back here,
// where linkGuard turns it away. Null, the card itself and a card already linked change nothing.
void Karte::addCoveringCard(Karte* card) {
    if (!card || card == this || linkGuard) return;
    if (std::find(coveringCards.begin(), coveringCards.end(), card) != coveringCards.end()) return;
    linkGuard = true;
    noteChange();
    coveringCards.push_back(card);
    // The offset is taken between end values, so a card still gliding is recorded where it will
    // lie. Ends of (100, 50) here and (100, 80) there give (0, 30).
    coveringOffsets.push_back(card->position.endValue - position.endValue);
    card->addCoveredCard(this);
    linkGuard = false;
}

// Mirror of addCoveringCard: either may be called first, and both leave one entry on each side,
// with opposite offsets.
void Karte::addCoveredCard(Karte* card) {
    if (!card || card == this || linkGuard) return;
    if (std::find(coveredCards.begin(), coveredCards.end(), card) != coveredCards.end()) return;
    linkGuard = true;
    noteChange();
    coveredCards.push_back(card);
    coveredOffsets.push_back(card->position.endValue - position.endValue);
    card->addCoveringCard(this);
    linkGuard = false;
}

// Takes the link out of both cards, since a link left on one side only would still be followed by
// the walks from there.
void Karte::unlink(Karte& below, Karte& above) {
    const auto remove = [](std::vector<Karte*>& cards, std::vector<Vec2>& offsets, const Karte* card) {
        for (size_t i = 0; i < cards.size(); ++i) {
            if (cards[i] != card) continue;
            cards.erase(cards.begin() + static_cast<std::ptrdiff_t>(i));
            // Card and offset share an index and must go together. The offset list can be shorter,
            // because an undo step empties it and leaves the cards.
            if (i < offsets.size()) offsets.erase(offsets.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    };
    noteChange();
    remove(below.coveringCards, below.coveringOffsets, &above);
    remove(above.coveredCards, above.coveredOffsets, &below);
}

// Frees this card from the cards below it and keeps those lying on it. Each unlink erases the
// front entry, so front is read anew until the list is empty.
void Karte::detachLinks() {
    while (!coveredCards.empty()) unlink(*coveredCards.front(), *this);
}

// Takes the present end positions as the new arrangement, so offsets recorded earlier are lost.
void Karte::rebuildLinkOffsets() {
    coveredOffsets.clear();
    for (const Karte* card : coveredCards) coveredOffsets.push_back(card->position.endValue - position.endValue);
    coveringOffsets.clear();
    for (const Karte* card : coveringCards) coveringOffsets.push_back(card->position.endValue - position.endValue);
}

// Walks the links breadth first from this card, which enters out at distance 0. With mode set,
// each card found is followed both ways; otherwise upward finds lead only up and downward finds
// only down. Both budgets are counted down in the caller's variables.
void Karte::collectLinked(std::vector<LinkedCard>& out, bool mode, int32_t& coveredBudget, int32_t& coveringBudget) {
    out.clear();
    out.emplace_back(this, 0);
    if (mode) {
        // The list being filled is also the queue, so the loop goes by index and reads the size
        // anew each pass.
        for (size_t i = 0; i < out.size(); ++i) {
            // This is a copy because visitLinked may append to out and move its entries.
            const LinkedCard entry = out[i];
            if (coveredBudget != 0)
                for (Karte* card : entry.first->coveredCards)
                    if (!visitLinked(out, card, entry.second + 1, coveredBudget, nullptr)) break;
            if (coveringBudget != 0)
                for (Karte* card : entry.first->coveringCards)
                    if (!visitLinked(out, card, entry.second + 1, coveringBudget, nullptr)) break;
        }
        return;
    }
    // Two queues keep the directions apart. If A and C both lie on B, a walk from A finds only B
    // here, while the mode above, with both budgets open, also climbs from B to C.
    std::vector<LinkedCard> upward, downward;
    if (coveringBudget != 0) upward.emplace_back(this, 0);
    if (coveredBudget != 0) downward.emplace_back(this, 0);
    size_t up = 0, down = 0;
    while (up < upward.size() || down < downward.size()) {
        if (up < upward.size()) {
            const LinkedCard entry = upward[up++];
            for (Karte* card : entry.first->coveringCards)
                if (!visitLinked(out, card, entry.second + 1, coveringBudget, &upward)) break;
        }
        if (down < downward.size()) {
            const LinkedCard entry = downward[down++];
            for (Karte* card : entry.first->coveredCards)
                if (!visitLinked(out, card, entry.second + 1, coveredBudget, &downward)) break;
        }
    }
}

// Follows the covered links down without limit and keeps the cards that lie on nothing. A card
// with nothing below it is its own base, at distance 0.
void Karte::getBaseCards(std::vector<LinkedCard>& out) {
    std::vector<LinkedCard> below;
    int32_t coveredBudget = -1, coveringBudget = 0;
    collectLinked(below, true, coveredBudget, coveringBudget);
    out.clear();
    for (const LinkedCard& entry : below)
        if (entry.first->coveredCards.empty()) out.push_back(entry);
}

// A card in a pile leaves the layout to the pile. Otherwise the whole linked group is gathered and
// each card places its direct neighbours by the recorded offsets.
void Karte::relayoutLinked(float speed) {
    if (pile) {
        card_look::relayoutPile(*pile, speed);
        return;
    }
    std::vector<LinkedCard> group;
    int32_t coveredBudget = -1, coveringBudget = -1;
    collectLinked(group, true, coveredBudget, coveringBudget);
    // Nearest cards come first, so a card has been sent to its place before its own end position
    // serves as the base for cards farther out.
    sortLinkedByDistance(group);
    for (const LinkedCard& entry : group) {
        Karte& card = *entry.first;
        // Undo clears the offsets but not the links. Rebuilding here also keeps the index loops
        // below inside both lists.
        if (card.coveredOffsets.size() != card.coveredCards.size() ||
            card.coveringOffsets.size() != card.coveringCards.size())
            card.rebuildLinkOffsets();
        const Vec2 base = card.position.endValue;
        for (size_t i = 0; i < card.coveredCards.size(); ++i)
            card.coveredCards[i]->moveTo(base + card.coveredOffsets[i], speed, 0.0f);
        for (size_t i = 0; i < card.coveringCards.size(); ++i)
            card.coveringCards[i]->moveTo(base + card.coveringOffsets[i], speed, 0.0f);
    }
}

// Moves only along links with both ends in the set, so neighbours outside it stay put. Unlike
// relayoutLinked it asks no pile and rebuilds no offsets.
void Karte::relayoutLinkedSet(float speed, const std::vector<LinkedCard>& set) {
    std::vector<LinkedCard> order(set);
    sortLinkedByDistance(order);
    for (const LinkedCard& entry : order) {
        Karte& card = *entry.first;
        const Vec2 base = card.position.endValue;
        // Offsets missing for a link are left out rather than read past the list.
        for (size_t i = 0; i < card.coveredCards.size() && i < card.coveredOffsets.size(); ++i)
            if (isLinkedMember(order, card.coveredCards[i]))
                card.coveredCards[i]->moveTo(base + card.coveredOffsets[i], speed, 0.0f);
        for (size_t i = 0; i < card.coveringCards.size() && i < card.coveringOffsets.size(); ++i)
            if (isLinkedMember(order, card.coveringCards[i]))
                card.coveringCards[i]->moveTo(base + card.coveringOffsets[i], speed, 0.0f);
    }
}

// Returns the stored depth when this stamp was already handled or while a hold time runs.
// Otherwise the cards below are worked out first, by recursion.
float Karte::computeDepth(uint32_t stamp) {
    if (stamp == depthStamp || depthHoldTime > 0.0f) return depth;
    // The stamp is set before the recursion, so a ring of links meets the stored depth instead of
    // recursing forever.
    depthStamp = stamp;
    const bool lifted = selectionLevel != 0;
    const float lift = lifted ? 1000.0f : 0.0f;
    // A card just setting off gets 50 extra and one that has arrived gets 0; at progress 0.4 it is
    // 30.
    const float motion = (1.0f - position.progress) * 50.0f;
    // Lifted cards stack on lifted ones and resting on resting ones: a card
    // of the other kind is looked through to the cards below it.
    float m = 0.0f;
    // Mostly every card below is of the same kind: the list to look through
    // is copied only at the first that is not.
    size_t same = 0;
    while (same < coveredCards.size() && (coveredCards[same]->selectionLevel != 0) == lifted)
        m = std::max(m, coveredCards[same++]->computeDepth(stamp));
    std::vector<Karte*> below;
    if (same < coveredCards.size()) below = coveredCards;
    // The list grows while it is walked. For a lifted card on a resting one that lies on another
    // lifted card, the resting card is passed over and the lower one is appended and counted.
    for (size_t i = same; i < below.size(); ++i) {
        Karte* card = below[i];
        if ((card->selectionLevel != 0) == lifted) {
            m = std::max(m, card->computeDepth(stamp));
            continue;
        }
        for (Karte* next : card->coveredCards)
            if (std::find(below.begin(), below.end(), next) == below.end()) below.push_back(next);
    }
    // Without a pile stackIndex alone is the base and m is dropped. In a pile the lowest card
    // starts from the pile's render index and the others from the highest depth below. For
    // resting, arrived cards an index of 5 gives 6, then 7 for the card on top.
    float base = m;
    if (!pile)
        base = static_cast<float>(stackIndex);
    else if (coveredCards.empty())
        base = card_look::pileRenderIndex(*pile) + m;
    depth = lift + base + motion + 1.0f;
    return depth;
}

void Karte::addToRenderList(RenderParams&, RenderList& list) {
    // A fully transparent card is not drawn, yet its depth is still worked out when a card above
    // asks for it.
    if (alpha.value == 0.0f) return;
    list.add(*this, computeDepth(list.getStamp()));
}

}  // namespace Solitaire
