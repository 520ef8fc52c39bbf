#pragma once
// A bounded depth-first search for a win over the card table's own legal
// moves on the real card manager, each move taken back with the table's
// undo. Shared by the shipped catalogue's win test and the campaign's
// playthrough: on a dealt table (no camera, so that nothing settles while
// it searches, and AUTO_CHECK_END off) it finds a sequence of legal moves
// that wins, and leaves the table in the won position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/tests/listed_move_support.h"

namespace win_search {

using Solitaire::Kartenmanager;
using Solitaire::Kartenstapel;

// A bounded depth-first search for a win over the table's legal moves: a
// position seen before is not searched again, a run that would only change
// its place is not moved, the moves are tried by kind (onto a goal, turning
// a card, uncovering one, the stock, the rest, off a goal) or by how far the
// position they lead to is towards a win, and the search gives up after a
// number of positions.
class WinSearch {
public:
    // byPoints: the moves in the order of the positions they lead to, else
    // in the order of their kinds.
    WinSearch(size_t limit, bool byPoints) : limit_(limit), byPoints_(byPoints) {}

    bool findWin() {
        seen_.insert(key());
        return search();
    }
    size_t positions() const { return seen_.size(); }
    bool broken = false;

private:
    static Kartenmanager& table() { return *Kartenmanager::getInstance(); }

    // The piles' cards by suit, rank and face, and what the piles still
    // allow (the stock's remaining fetches).
    static uint64_t key() {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](uint64_t v) {
            h ^= v;
            h *= 1099511628211ull;
        };
        for (Kartenstapel* pile : table().piles) {
            mix(0xFFFF);
            mix(static_cast<uint64_t>(static_cast<int64_t>(pile->restCountHolen)) & 0xFFFF);
            for (Solitaire::Karte* card : pile->getCards(true, true))
                mix(static_cast<uint64_t>(card->getFarbe() * 13 + card->getWert()) * 2 + (card->isFaceUp() ? 1 : 0));
        }
        return h;
    }

    static bool apply(const Kartenmanager::Tipp& move) { return listed_move_test::applyListedMove(move, 0.0f); }

    // The card the run's first card lies on in its pile, or null.
    static Solitaire::Karte* cardBelow(const Kartenmanager::Tipp& move) {
        const std::vector<Solitaire::Karte*> held = move.pile->getCards(true, true);
        const auto it = std::find(held.begin(), held.end(), move.object);
        return it == held.begin() || it == held.end() ? nullptr : *(it - 1);
    }

    // The order in which moves are tried (lower first), or -1 for a move
    // that only carries a run from one proper place to another.
    static int rank(const Kartenmanager::Tipp& move) {
        if (move.kind == Kartenmanager::TIPP_MOVE && move.direction > 0) return 0;
        if (move.kind == Kartenmanager::TIPP_FLIP) return move.pile->rules.type == Solitaire::STAPELTYP_VORRAT ? 3 : 1;
        if (move.kind == Kartenmanager::TIPP_CLICK_EMPTY) return 3;
        if (move.direction < 0) return 5;
        const bool fromColumn = move.pile->rules.type == Solitaire::STAPELTYP_TABLEAU;
        if (!fromColumn) return move.target->rules.type == Solitaire::STAPELTYP_TABLEAU ? 2 : 4;
        const auto* first = static_cast<const Solitaire::Karte*>(move.object);
        Solitaire::Karte* below = cardBelow(move);
        if (!below) return move.target->getCards(true, true).empty() ? -1 : 2;
        if (!below->isFaceUp()) return 2;
        const Kartenstapel::Run run(move.run.begin(), move.run.end());
        const bool proper =
            move.pile->matchesPair(below, first, move.pile->rules.acceptSuit, move.pile->rules.acceptRank, run);
        if (!proper) return 4;
        // A run already in place moves on only when that frees the card
        // below it for a goal pile, when cards move one at a time (the way
        // to the cards further down), or onto a card of its own suit from
        // one of another suit.
        const Kartenstapel::Run alone{{below, 0}};
        for (Kartenstapel* goal : table().piles)
            if (goal->isZielstapel != 0 && goal->accepts(alone, nullptr)) return 4;
        if (move.pile->getMaxRunSize() == 0) return 5;
        const bool better = below->getFarbe() != first->getFarbe() && move.targetCard &&
                            move.targetCard->getFarbe() == first->getFarbe();
        return better ? 4 : -1;
    }

    // The table's own test of a win: the cards left off the goal piles are
    // exactly those the variant allows.
    static bool won() {
        int32_t offGoal = 0;
        for (Kartenstapel* pile : table().piles)
            if (pile->isZielstapel == 0) offGoal += static_cast<int32_t>(pile->getCards(true, true).size());
        return offGoal == table().cardsNotInGoal;
    }

    // How far a position is towards a win: cards on goal piles first, then
    // cards face up, cards in order on their piles (by the pile's rules for
    // laying and for carrying) and empty piles.
    static int score() {
        int points = 0;
        for (Kartenstapel* pile : table().piles) {
            const std::vector<Solitaire::Karte*> held = pile->getCards(true, true);
            if (pile->isZielstapel != 0) {
                points += 100 * static_cast<int>(held.size());
                continue;
            }
            if (held.empty() && pile->rules.type == Solitaire::STAPELTYP_TABLEAU) points += 8;
            const Kartenstapel::Run none;
            for (size_t i = 0; i < held.size(); ++i) {
                if (!held[i]->isFaceUp()) continue;
                points += 10;
                if (i == 0 || !held[i - 1]->isFaceUp()) continue;
                if (pile->matchesPair(held[i - 1], held[i], pile->rules.acceptSuit, pile->rules.acceptRank, none))
                    points += 4;
                if (pile->matchesPair(held[i - 1], held[i], pile->rules.moveSuit, pile->rules.moveRank, none))
                    points += 4;
            }
        }
        return points;
    }

    // Makes the move and records the step; false when it does nothing.
    bool play(const Kartenmanager::Tipp& move) {
        if (!apply(move)) return false;
        table().saveUndoStep();
        return true;
    }
    // Takes the step back, with the fetches the table's undo leaves alone.
    void takeBack(const std::vector<int32_t>& fetches) {
        if (table().undoStep(-1, false) != -1) {
            ADD_FAILURE() << "a move could not be taken back";
            broken = true;
        }
        for (size_t i = 0; i < fetches.size(); ++i) table().piles[i]->restCountHolen = fetches[i];
    }

    bool search() {
        if (seen_.size() >= limit_) return false;
        table().buildLegalMoves();
        const std::vector<Kartenmanager::Tipp> moves = table().legalMoves;
        // Fetches are no part of the table's undo: kept here by hand.
        std::vector<int32_t> fetches;
        for (Kartenstapel* pile : table().piles) fetches.push_back(pile->restCountHolen);
        // Every new position one move away, best first.
        struct Child {
            int points;
            int order;
            size_t move;
        };
        std::vector<Child> children;
        for (size_t i = 0; i < moves.size(); ++i) {
            const int order = rank(moves[i]);
            if (order < 0 || !play(moves[i])) continue;
            if (won()) return true;
            if (seen_.insert(key()).second) children.push_back({score(), order, i});
            takeBack(fetches);
            if (broken) return false;
        }
        const bool byPoints = byPoints_;
        std::stable_sort(children.begin(), children.end(), [byPoints](const Child& a, const Child& b) {
            if (byPoints && a.points != b.points) return a.points > b.points;
            return a.order < b.order;
        });
        for (const Child& child : children) {
            if (seen_.size() >= limit_ || broken) return false;
            if (!play(moves[child.move])) continue;
            if (search()) return true;
            takeBack(fetches);
        }
        return false;
    }

    size_t limit_;
    bool byPoints_;
    std::unordered_set<uint64_t> seen_;
};

}  // namespace win_search
