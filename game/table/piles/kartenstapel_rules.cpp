// The pile's side of the rule checks: how the checks see piles and cards.
#include <vector>

#include "game/table/cards/karte.h"
#include "game/table/piles/anordnung.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/rules/pile_rule_checks.h"

namespace Solitaire {

namespace {

// The rule checks are templates that reach piles and cards through these functions. What a check
// needs to know about a pile or a card is therefore translated here, including the cases without a
// root or a table.
struct KartenstapelRuleAccess {
    using Pile = Kartenstapel;
    using Card = Karte;

    static const PileRules& rules(const Pile& pile) { return pile.rules; }
    static const std::wstring& name(const Pile& pile) { return pile.getName(); }
    static bool hasRoot(const Pile& pile) { return pile.getRootAnordnung() != nullptr; }
    // A pile without a root has room for nothing, the same answer as for a full one.
    static uint32_t freeCapacity(const Pile& pile) {
        return pile.getRootAnordnung() ? pile.getRootAnordnung()->getFreeCapacity(true) : 0;
    }
    static std::vector<Card*> freeCards(const Pile& pile) { return pile.getFreeCards(); }
    static bool holdsCards(const Pile& pile) {
        return pile.getRootAnordnung() && pile.getRootAnordnung()->countCards() > 0;
    }
    // Names are looked up on the table of the asking pile; a pile that lies on no table finds
    // none.
    static Pile* findPile(const Pile& from, const std::wstring& name) {
        return from.getTable() ? from.getTable()->findPile(name) : nullptr;
    }
    static RuleCard ruleCard(const Card& card) { return {card.getFarbe(), card.getWert()}; }
    static bool isFaceUp(const Card& card) { return card.isFaceUp(); }
    static bool hasLocks(const Card& card) { return card.hasLocks(); }
    static bool isJoker(const Card& card) { return card.getIsJoker(); }
    static Pile* pileOf(const Card& card) { return card.getPile(); }
    static std::vector<Card*> runAbove(Card& card, uint32_t coveringBudget) {
        std::vector<Karte::LinkedCard> linked;
        int32_t covered = 0;
        // collectLinked() takes signed counts, so NO_LIMIT becomes -1. The covered count of 0
        // leaves out the cards beneath, and the run begins with the card itself.
        int32_t covering = coveringBudget == NO_LIMIT ? -1 : static_cast<int32_t>(coveringBudget);
        card.collectLinked(linked, false, covered, covering);
        std::vector<Card*> run;
        run.reserve(linked.size());
        for (const auto& entry : linked) run.push_back(entry.first);
        return run;
    }
    static Card* cardBelow(Card& card) {
        std::vector<Karte::LinkedCard> linked;
        // The counts are the reverse of those in runAbove(): one card beneath, none above.
        int32_t covered = 1;
        int32_t covering = 0;
        card.collectLinked(linked, false, covered, covering);
        // Entry 0 is the card itself, so the card below is entry 1; a list of one means that
        // nothing lies beneath.
        return linked.size() > 1 ? linked[1].first : nullptr;
    }
};

// Drops the link distances but keeps the order, so the grabbed card stays first.
std::vector<Karte*> cardsOfRun(const Kartenstapel::Run& run) {
    std::vector<Karte*> cards;
    cards.reserve(run.size());
    for (const auto& entry : run) cards.push_back(entry.first);
    return cards;
}

}  // namespace

// The target card goes to the check as it is, null included.
bool Kartenstapel::accepts(Run run, Karte* targetCard) const {
    return pileAccepts<KartenstapelRuleAccess>(*this, cardsOfRun(run), targetCard);
}

// The check takes the card by reference, so null has to be answered here, with false.
bool Kartenstapel::canPickUp(Karte* card) const { return card && pileCanPickUp<KartenstapelRuleAccess>(*this, *card); }

uint32_t Kartenstapel::getMaxRunSize() const { return pileMaxRunSize<KartenstapelRuleAccess>(*this); }

bool Kartenstapel::liesLegally(Karte* card) const {
    return card && pileLiesLegally<KartenstapelRuleAccess>(*this, *card);
}

// Only lower is tested, because it is dereferenced here; upper is handed on as a pointer, null
// included.
bool Kartenstapel::matchesPair(const Karte* lower, const Karte* upper, int32_t suitRule, int32_t rankRule,
                               const Run& run) const {
    return lower && pileMatchesPair<KartenstapelRuleAccess>(*this, *lower, upper, suitRule, rankRule, cardsOfRun(run));
}

}  // namespace Solitaire
