#pragma once
// A compact copy of a dealt card table for searches that walk many
// positions: each pile's cards as a small list of card numbers, each card
// its suit, rank and face. The moves are found and judged by the same rule
// checks the piles use (pile_rule_checks.h, through an access class of its
// own) and in the same way the table's move list finds them (hint_finder);
// making one changes the copy as the table's input would change the table,
// and every change can be taken back.
//
// The copy stands for tables whose piles each hold one straight chain of
// arrangements (every card lies on the one before it, so only the top card
// is free) and whose cards carry no locks, jokers or stars, without pairs
// piles, auto-fill or shuffling clicks. make() refuses any other table and
// says why.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/table/kartenmanager.h"
#include "game/table/rules/pile_rules.h"

namespace compact_search {

class CompactTable {
public:
    struct Card {
        int32_t suit = 0;
        int32_t rank = 0;
        bool up = false;
        int16_t pile = -1;
        uint16_t place = 0;
        CompactTable* table = nullptr;
    };
    struct Pile {
        const Solitaire::Kartenstapel* source = nullptr;  // rules, name and clicks
        CompactTable* table = nullptr;
        int16_t index = 0;
        bool hasRoot = false;
        uint64_t capacity = 0;  // cards the root chain holds; NO_LIMIT unbounded
        int32_t restCountHolen = -1;
        std::vector<uint16_t> cards;  // card numbers, bottom first
        std::vector<int16_t> linked;  // the linked piles by name, -1 for none
    };

    enum Kind : uint8_t { MOVE, FLIP, CLICK_EMPTY };
    // One entry of the move list, as the table's list gives it; piles and
    // cards by their places in the table's lists.
    struct Move {
        Kind kind = MOVE;
        int16_t pile = -1;
        int16_t target = -1;
        int32_t card = -1;        // the grabbed or turned card
        int32_t targetCard = -1;  // -1: onto the empty target
        uint16_t runSize = 0;
        float weight = 0.0f;
        int32_t direction = 0;
        bool operator==(const Move& other) const {
            return kind == other.kind && pile == other.pile && target == other.target && card == other.card &&
                   targetCard == other.targetCard && runSize == other.runSize && direction == other.direction;
        }
    };

    // The copy of the table as it stands, or nothing (with the reason) when
    // the copy cannot stand for it. The copy reads the table's piles for
    // their rules: they must outlive it.
    static std::optional<CompactTable> make(const Solitaire::Kartenmanager& table, std::string* why = nullptr);

    CompactTable() = default;
    CompactTable(const CompactTable& other) { *this = other; }
    CompactTable& operator=(const CompactTable& other) {
        cards_ = other.cards_;
        piles_ = other.piles_;
        reach_ = other.reach_;
        cardsNotInGoal_ = other.cardsNotInGoal_;
        groups_ = other.groups_;
        groupOf_ = other.groupOf_;
        log_.clear();
        relink();
        return *this;
    }

    const std::vector<Pile>& piles() const { return piles_; }
    const Card& card(int32_t number) const { return cards_[static_cast<size_t>(number)]; }
    Card* cardAt(int32_t number) { return &cards_[static_cast<size_t>(number)]; }

    // The moves the table's list holds in this position, in its order, with
    // its weights (heaviest first, made cumulative).
    std::vector<Move> legalMoves();
    // Makes the move; false when it does nothing (the copy is unchanged).
    bool apply(const Move& move);
    // A mark to take the copy back to with undo().
    size_t mark() const { return log_.size(); }
    void undo(size_t to);
    // Forgets the changes made so far: they can no longer be taken back.
    void commit() { log_.clear(); }

    // The position alone (cards on each pile with their faces, fetches
    // left), small enough to keep many of them; restore() puts the copy
    // back into a position taken from it or from a copy of the same deal,
    // and forgets the changes made so far.
    using Snapshot = std::vector<uint16_t>;
    Snapshot snapshot() const;
    void restore(const Snapshot& position);

    // The piles' cards by suit, rank and face, and the fetches left. Piles
    // that could trade places without changing the game (same rules, named
    // alike by every other pile: the columns of most games, the goals) are
    // taken as a set, so a position and its copy with such piles swapped
    // share a key.
    uint64_t key() const;
    // The groups of piles that may trade places, by place in piles(); a
    // group dealt to in order by a stock only counts as one while that
    // stock can deal no more.
    std::vector<std::vector<int16_t>> swappableGroups() const;
    // The table's test of a win: exactly the allowed cards off the goals.
    bool won() const;
    // Whether the copies stand for the same position: the same cards with
    // the same faces on the same piles, the same fetches left.
    bool samePosition(const CompactTable& other) const;

    // How the rule checks see the copy.
    struct Access {
        using Pile = CompactTable::Pile;
        using Card = CompactTable::Card;
        static const Solitaire::PileRules& rules(const Pile& pile);
        static const std::wstring& name(const Pile& pile);
        static bool hasRoot(const Pile& pile) { return pile.hasRoot; }
        static uint32_t freeCapacity(const Pile& pile) {
            if (!pile.hasRoot) return 0;
            if (pile.capacity == Solitaire::NO_LIMIT) return Solitaire::NO_LIMIT;
            const uint64_t held = pile.cards.size();
            return static_cast<uint32_t>(pile.capacity > held ? pile.capacity - held : 0);
        }
        static std::vector<Card*> freeCards(const Pile& pile) {
            if (pile.cards.empty()) return {};
            return {&pile.table->cards_[pile.cards.back()]};
        }
        static bool holdsCards(const Pile& pile) { return pile.hasRoot && !pile.cards.empty(); }
        static bool handsTo(const Pile& from, const Pile& to) {
            return from.table->reach_[static_cast<size_t>(from.index) * from.table->piles_.size() +
                                      static_cast<size_t>(to.index)] != 0;
        }
        static Pile* findPile(const Pile& from, const std::wstring& name) {
            const int16_t index = from.table->indexOf(name);
            return index < 0 ? nullptr : &from.table->piles_[static_cast<size_t>(index)];
        }
        static Solitaire::RuleCard ruleCard(const Card& card) { return {card.suit, card.rank}; }
        static bool isFaceUp(const Card& card) { return card.up; }
        static bool hasLocks(const Card&) { return false; }
        static bool isJoker(const Card&) { return false; }
        static Pile* pileOf(const Card& card) {
            return card.pile < 0 ? nullptr : &card.table->piles_[static_cast<size_t>(card.pile)];
        }
        // The card and at most coveringBudget of the cards above it.
        static std::vector<Card*> runAbove(Card& card, uint32_t coveringBudget) {
            const Pile& pile = *pileOf(card);
            size_t end = pile.cards.size();
            if (coveringBudget != Solitaire::NO_LIMIT)
                end = std::min<size_t>(end, static_cast<size_t>(card.place) + 1u + coveringBudget);
            std::vector<Card*> run;
            run.reserve(end - card.place);
            for (size_t i = card.place; i < end; ++i) run.push_back(&card.table->cards_[pile.cards[i]]);
            return run;
        }
        static Card* cardBelow(Card& card) {
            if (card.place == 0) return nullptr;
            const Pile& pile = *pileOf(card);
            return &card.table->cards_[pile.cards[card.place - 1u]];
        }
    };

    // The piles' rule checks on the copy.
    bool accepts(const Pile& pile, const std::vector<Card*>& run, Card* target) const;
    bool matchesPair(const Pile& pile, const Card& lower, const Card* upper, int suitRule, int rankRule,
                     const std::vector<Card*>& run) const;
    uint32_t maxRunSize(const Pile& pile) const;

private:
    struct Change {
        enum Kind : uint8_t { PUSHED, ERASED, FACE, REST } kind;
        int16_t pile;
        uint16_t card;
        uint16_t place;
        int32_t value;
    };

    int16_t indexOf(const std::wstring& name) const;
    void relink();
    void findSwappable();
    bool swappable(size_t a, size_t b, std::vector<int16_t>& guards) const;
    bool mayDealAgain(const Pile& pile) const;
    uint64_t pileKey(const Pile& pile) const;
    void insertAt(Pile& pile, uint16_t place, uint16_t number);
    void push(Pile& pile, uint16_t number);
    void erase(Pile& pile, uint16_t place);
    void setFace(uint16_t number, bool up);
    void setRest(Pile& pile, int32_t rest);
    void findMoves(Pile& pile, std::vector<Move>& moves);
    bool liesLegallyHere(const Pile& pile, Card& card, const std::vector<Card*>& run) const;
    bool emptyClickActs(const Pile& pile) const;
    bool applyMove(const Move& move);
    bool clickFaceDown(Pile& pile, int32_t number);
    bool clickEmpty(Pile& pile);

    std::vector<Card> cards_;
    std::vector<Pile> piles_;
    std::vector<char> reach_;  // [from * piles + to]: each names the other
    // Piles that may trade places: each group with the stocks that deal to
    // it in order (the group is one only while none of them can deal).
    struct SwapGroup {
        std::vector<int16_t> piles;
        std::vector<int16_t> dealers;
    };
    std::vector<SwapGroup> groups_;
    std::vector<int16_t> groupOf_;  // per pile, -1 for none
    int32_t cardsNotInGoal_ = 0;
    std::vector<Change> log_;
};

}  // namespace compact_search
