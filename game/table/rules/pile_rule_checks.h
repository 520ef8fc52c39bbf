#pragma once
// The checks a pile makes with its rules: whether it accepts a dropped run,
// whether a card may be picked up with what lies on it, how many cards may
// be carried, and whether a card lies legally. They only read piles and
// cards, through an access class A that names the types and answers:
//
//   using Pile = ...; using Card = ...;
//   static const PileRules& rules(const Pile&);
//   static const std::wstring& name(const Pile&);
//   static bool hasRoot(const Pile&);            // has a root arrangement
//   static uint32_t freeCapacity(const Pile&);   // room left in the root
//                                                // chain, NO_LIMIT unbounded
//   static std::vector<Card*> freeCards(const Pile&);  // uncovered cards
//   static bool holdsCards(const Pile&);          // any card on the pile
//   static Pile* findPile(const Pile& from,       // first pile of that name
//                         const std::wstring&);   // on from's table
//   static RuleCard ruleCard(const Card&);
//   static bool isFaceUp(const Card&);
//   static bool hasLocks(const Card&);
//   static bool isJoker(const Card&);
//   static Pile* pileOf(const Card&);             // null when on no pile
//   // The card, then the cards lying on it breadth first, at most
//   // coveringBudget of them (NO_LIMIT: all).
//   static std::vector<Card*> runAbove(Card&, uint32_t coveringBudget);
//   static Card* cardBelow(Card&);                // the card it lies on
//
// An access class may also answer handsTo(from, to): whether from names to
// among its target piles and to names from among its source piles, for
// callers that know it without comparing the names.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/table/rules/pile_rules.h"

namespace Solitaire {

namespace pile_rule_detail {

inline bool isBoughtCardPile(int type) {
    return type == STAPELTYP_WILDCARD || type == STAPELTYP_JOKER || type == STAPELTYP_WILDCARD_JOKER;
}

inline bool listsName(const std::vector<std::wstring>& names, const std::wstring& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The source pile names the target among its targets and the target names
// the source among its sources.
template <class A>
bool handsTo(const typename A::Pile& from, const typename A::Pile& to) {
    if constexpr (requires { A::handsTo(from, to); }) {
        return A::handsTo(from, to);
    } else {
        return listsName(A::rules(to).sourcePiles, A::name(from)) && listsName(A::rules(from).targetPiles, A::name(to));
    }
}

}  // namespace pile_rule_detail

// The pair test under the pile's wrap-around and PAIRS setting; run is the
// run being tested (only STAPEL_PLUS and STAPEL_MINUS look at it).
template <class A>
bool pileMatchesPair(const typename A::Pile& pile, const typename A::Card& lower, const typename A::Card* upper,
                     int suitRule, int rankRule, const std::vector<typename A::Card*>& run) {
    std::vector<int32_t> runRanks;
    if (rankRule == WERT_STAPEL_PLUS || rankRule == WERT_STAPEL_MINUS) {
        runRanks.reserve(run.size());
        for (const typename A::Card* card : run) runRanks.push_back(A::ruleCard(*card).rank);
    }
    const PileRules& rules = A::rules(pile);
    const RuleCard lowerCard = A::ruleCard(lower);
    if (!upper) return matchesPairRule(lowerCard, nullptr, suitRule, rankRule, rules.wrap, rules.pairs, runRanks);
    const RuleCard upperCard = A::ruleCard(*upper);
    return matchesPairRule(lowerCard, &upperCard, suitRule, rankRule, rules.wrap, rules.pairs, runRanks);
}

// Every consecutive pair of the run passes the rules and every card but the
// last is free of locks.
template <class A>
bool pileRunHolds(const typename A::Pile& pile, const std::vector<typename A::Card*>& run, int suitRule, int rankRule) {
    for (size_t i = 0; i + 1 < run.size(); ++i) {
        if (A::hasLocks(*run[i]) || !pileMatchesPair<A>(pile, *run[i], run[i + 1], suitRule, rankRule, run))
            return false;
    }
    return true;
}

// The largest number of cards that may lie on a picked-up card.
template <class A>
uint32_t pileMaxRunSize(const typename A::Pile& pile) {
    const PileRules& rules = A::rules(pile);
    uint32_t limit = rules.moveRunMaxSize;
    if (rules.maxSizeByEmptyLinked) {
        uint32_t emptyLinked = 0;
        for (const std::wstring& name : rules.linkedPiles) {
            const typename A::Pile* linked = A::findPile(pile, name);
            if (linked && (!A::hasRoot(*linked) || !A::holdsCards(*linked))) ++emptyLinked;
        }
        limit = std::min(limit, emptyLinked);
    }
    return rules.moveRun < 1 ? 0 : limit;
}

// Whether the pile takes the run (first entry the grabbed card) dropped on
// target (a card of this pile, or null for the pile itself).
template <class A>
bool pileAccepts(const typename A::Pile& pile, const std::vector<typename A::Card*>& run, typename A::Card* target) {
    using Card = typename A::Card;
    const PileRules& rules = A::rules(pile);
    const uint32_t count = static_cast<uint32_t>(run.size());
    if (count == 0 || !A::hasRoot(pile) || count > rules.acceptRunSize || count < rules.minAcceptRunSize) return false;

    Card& first = *run[0];
    const typename A::Pile* source = A::pileOf(first);
    if (source == &pile) {
        // Dropped back where it came from: only onto a card of its own.
        if (!target) return false;
    } else if (source) {
        const PileRules& sourceRules = A::rules(*source);
        if (!pile_rule_detail::handsTo<A>(*source, pile)) return false;
        // Bought wildcards and jokers go anywhere they may go.
        if (pile_rule_detail::isBoughtCardPile(sourceRules.type)) return true;
    }

    if (!rules.pairs && A::freeCapacity(pile) < count) return false;

    std::vector<Card*> candidates = A::freeCards(pile);
    const bool wasEmpty = candidates.empty();
    const bool anyFaceUp =
        std::any_of(candidates.begin(), candidates.end(), [](const Card* card) { return A::isFaceUp(*card); });

    if (target) {
        const bool targetIsFree = std::find(candidates.begin(), candidates.end(), target) != candidates.end();
        candidates.clear();
        if (targetIsFree) candidates.push_back(target);
        if (candidates.empty() || target == &first) return false;
        if (A::isJoker(*target)) return true;
    }
    if (A::isJoker(first)) return true;

    bool passed = false;
    if (anyFaceUp) {
        if (std::any_of(candidates.begin(), candidates.end(), [](const Card* card) { return A::isJoker(*card); }))
            return true;
        passed = std::any_of(candidates.begin(), candidates.end(), [&](const Card* free) {
            return !A::hasLocks(*free) &&
                   pileMatchesPair<A>(pile, *free, &first, rules.acceptSuit, rules.acceptRank, run);
        });
        if (!passed) return false;
    } else {
        // Free cards that all lie face down take nothing, not even what the
        // empty-pile rules would take.
        if (!wasEmpty) return false;
        passed = pileMatchesPair<A>(pile, first, nullptr, rules.acceptSuitEmpty, rules.acceptRankEmpty, run);
    }

    if (passed && rules.acceptRunCheck) passed = pileRunHolds<A>(pile, run, rules.acceptSuit, rules.acceptRank);
    return passed;
}

// Whether the card may be lifted together with the cards lying on it.
template <class A>
bool pileCanPickUp(const typename A::Pile& pile, typename A::Card& card) {
    const PileRules& rules = A::rules(pile);
    if (!rules.canMoveRun || A::hasLocks(card)) return false;
    if (rules.onlyActiveIfLinkedEmpty) {
        for (const std::wstring& name : rules.linkedPiles) {
            const typename A::Pile* linked = A::findPile(pile, name);
            if (!linked || linked == &pile || !A::hasRoot(*linked)) continue;
            if (A::holdsCards(*linked)) return false;
        }
    }
    if (!A::isFaceUp(card)) return false;

    const uint32_t limit = pileMaxRunSize<A>(pile);
    if ((rules.moveRun == 1 || rules.moveRun < 0) && limit != NO_LIMIT) {
        const auto run = A::runAbove(card, NO_LIMIT);
        if (run.size() - 1 > limit) return false;
    }
    if (rules.moveRunCheck) {
        // The last card of the run may carry locks.
        const auto run = A::runAbove(card, rules.moveRunMaxSize);
        if (!pileRunHolds<A>(pile, run, rules.moveSuit, rules.moveRank)) return false;
    }
    return true;
}

// Whether the card lies where the pile's rules would have let it go.
template <class A>
bool pileLiesLegally(const typename A::Pile& pile, typename A::Card& card) {
    const PileRules& rules = A::rules(pile);
    const auto run = A::runAbove(card, NO_LIMIT);
    if (run.size() > 1) {
        for (size_t i = 0; i + 1 < run.size(); ++i) {
            if (!pileMatchesPair<A>(pile, *run[i], run[i + 1], rules.acceptSuit, rules.acceptRank, run)) return false;
        }
        return true;
    }
    const typename A::Card* below = A::cardBelow(card);
    if (!below) return false;
    return pileMatchesPair<A>(pile, *below, &card, rules.acceptSuit, rules.acceptRank, run);
}

}  // namespace Solitaire
