#include "game/table/hint_finder.h"

#include <algorithm>

#include "game/table/cards/karte.h"
#include "game/table/piles/kartenstapel.h"

namespace Solitaire {

namespace {

uint32_t appendFlips(const Kartenstapel& pile, std::vector<Kartenmanager::Tipp>& hints, const HintWeights& weights) {
    if (pile.clickOnVerdeckt == 0) return 0;
    const float weight = pile.rules.type == STAPELTYP_TABLEAU ? weights.tableauFlip : weights.flip;
    uint32_t found = 0;
    for (Karte* card : pile.getFreeCards()) {
        if (card->isFaceUp() || card->hasLocks()) continue;
        Kartenmanager::Tipp hint;
        hint.kind = Kartenmanager::TIPP_FLIP;
        hint.pile = const_cast<Kartenstapel*>(&pile);
        hint.object = card;
        hint.weight = weight;
        hints.push_back(std::move(hint));
        ++found;
    }
    return found;
}

float hintMoveWeight(const Kartenstapel& from, const Kartenstapel& to, bool liesLegally, const HintWeights& weights) {
    if (from.isZielstapel != 0) return to.isZielstapel != 0 ? weights.goalToGoal : weights.fromGoal;
    if (to.isZielstapel != 0) return weights.toGoal;
    return liesLegally ? weights.legal : weights.other;
}

int32_t hintMoveDirection(const Kartenstapel& from, const Kartenstapel& to) {
    if ((from.isZielstapel == 0 && to.isZielstapel != 0) || to.rules.pairs) return 1;
    if (from.isZielstapel != 0 && to.isZielstapel == 0) return -1;
    return 0;
}

// Whether the card already lies where its own pile would have let it go: on
// the card beneath it by the pile's building rules, or, at the bottom, by
// the rules for an empty pile. Only that one pair counts: a proper run lying
// on a face-down card is no reason to leave it there. A face-down card
// beneath never makes it legal: the card was dealt there, not laid, and the
// hint must not depend on (and so give away) what the hidden card is.
bool liesLegallyHere(const Kartenstapel& pile, Karte* card, const Kartenstapel::Run& run) {
    std::vector<Karte::LinkedCard> below;
    int32_t covered = 1;
    int32_t covering = 0;
    card->collectLinked(below, false, covered, covering);
    if (below.size() >= 2)
        return below[1].first->isFaceUp() &&
               pile.matchesPair(below[1].first, card, pile.rules.acceptSuit, pile.rules.acceptRank, run);
    return pile.matchesPair(card, nullptr, pile.rules.acceptSuitEmpty, pile.rules.acceptRankEmpty, run);
}

uint32_t appendMoves(const Kartenstapel& pile, const std::vector<Kartenstapel*>& allPiles,
                     std::vector<Kartenmanager::Tipp>& hints, const HintWeights& weights) {
    uint32_t found = 0;
    for (Karte* card : pile.getCards(true, true)) {
        if (!pile.canPickUp(card)) continue;
        std::vector<Karte::LinkedCard> run;
        int32_t covered = 0;
        int32_t covering = static_cast<int32_t>(pile.getMaxRunSize());  // UNLIMITED reads as -1: no limit
        card->collectLinked(run, false, covered, covering);
        const bool legal = liesLegallyHere(pile, card, run);
        for (Kartenstapel* target : allPiles) {
            if (!target || target == &pile) continue;
            std::vector<Karte*> entries = target->getFreeCards();
            if (entries.empty()) entries.push_back(nullptr);
            for (Karte* targetCard : entries) {
                if (!target->accepts(run, targetCard)) continue;
                Kartenmanager::Tipp hint;
                hint.kind = Kartenmanager::TIPP_MOVE;
                hint.pile = const_cast<Kartenstapel*>(&pile);
                hint.target = target;
                hint.object = card;
                hint.targetCard = targetCard;
                hint.run = run;
                hint.weight = hintMoveWeight(pile, *target, legal, weights);
                hint.direction = hintMoveDirection(pile, *target);
                hint.goalCount = hint.direction > 0 ? 1 : 0;
                hints.push_back(std::move(hint));
                ++found;
            }
        }
    }
    return found;
}

// Whether a click on the empty pile would change the table. A pile whose
// fetches are used up refuses the click, and one that only fetches finds
// nothing while its linked piles are empty: a dead stock is no move, so a
// table with nothing else left is lost.
bool emptyClickActs(const Kartenstapel& pile, const std::vector<Kartenstapel*>& allPiles) {
    const uint32_t bits = pile.clickOnLeer;
    if (bits == 0) return false;
    if ((bits & CLICK_LEER_HOLEN_XMULT) && pile.restCountHolen == 0) return false;
    if (!(bits & CLICK_LEER_HOLEN_VERKN_ALLE)) return true;
    for (const std::wstring& name : pile.rules.linkedPiles) {
        const auto linked = std::find_if(allPiles.begin(), allPiles.end(),
                                         [&name](const Kartenstapel* p) { return p && p->getName() == name; });
        if (linked != allPiles.end() && !(*linked)->getCards(true, true).empty()) return true;
    }
    return false;
}

}  // namespace

uint32_t findHints(const Kartenstapel& pile, const std::vector<Kartenstapel*>& allPiles,
                   std::vector<Kartenmanager::Tipp>& hints, const HintWeights& weights) {
    if (!pile.getRootAnordnung()) return 0;
    if (appendFlips(pile, hints, weights) > 0) return 1;
    if (const uint32_t moves = appendMoves(pile, allPiles, hints, weights); moves > 0) return moves + 2;
    if (pile.getCards(true, true).empty() && emptyClickActs(pile, allPiles)) {
        Kartenmanager::Tipp hint;
        hint.kind = Kartenmanager::TIPP_CLICK_EMPTY;
        hint.pile = const_cast<Kartenstapel*>(&pile);
        hint.weight = HINT_EMPTY_CLICK_WEIGHT;
        hints.push_back(std::move(hint));
        return 2;
    }
    return 0;
}

}  // namespace Solitaire
