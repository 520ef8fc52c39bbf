#pragma once
// A bounded search for a win over the card table's own legal moves on the
// real card manager, each move taken back with the table's undo. Used by the
// shipped catalogue's test (every variant can be won), the campaign's
// playthrough (the first level of every chapter won on the table) and the
// program's scripted run (the moves a player makes to win a dealt game). On a
// dealt table (no camera, so that nothing settles while it searches, and
// AUTO_CHECK_END off) it finds a sequence of legal moves that wins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/rules/pile_rules.h"
#include "game/table/rules/rule_vocabulary.h"
#include "game/table/search/move_order.h"
#include "game/table/tests/listed_move_support.h"

namespace win_search {

// A bounded depth-first search for a win over the table's legal moves: a
// position seen before is not searched again (the positions are kept by a
// hash of the piles' cards), a run that would only change its place is not
// moved, a card that no card left on the table could ever be laid on goes to
// its goal pile at once (and a whole suit to a goal that takes suits), the
// moves are tried in the order of move_order.h (by kind, then by the
// table's hint weight, or by how far the position they lead to is towards a
// win), and the search gives up after a number of positions.
class WinSearch {
public:
    // byPoints: the moves in the order of the positions they lead to, else
    // in the order of their kinds and weights.
    WinSearch(size_t limit, bool byPoints) : limit_(limit), byPoints_(byPoints) {}

    // One move of the winning line, with the stock fetches before it. Each
    // step is one step of the table's undo.
    struct Step {
        Solitaire::Kartenmanager::Tipp move;
        std::vector<int32_t> fetches;
        // A safe move onto a goal made right after the step before it.
        bool automatic = false;
    };

    // On success the table stands at the win and line() holds the moves
    // that led there; otherwise the table is back where it started.
    bool findWin() {
        seen_.insert(key());
        if (search()) return true;
        for (size_t i = line_.size(); i > 0 && !broken; --i) takeBack(line_[i - 1].fetches);
        line_.clear();
        return false;
    }
    size_t positions() const { return seen_.size(); }
    const std::vector<Step>& line() const { return line_; }
    // Takes the winning line back, last move first: the table stands where
    // the search began.
    void unwind() {
        for (auto it = line_.rbegin(); it != line_.rend() && !broken; ++it) takeBack(it->fetches);
    }
    bool broken = false;

private:
    using Tipp = Solitaire::Kartenmanager::Tipp;
    static Solitaire::Kartenmanager& table() { return *Solitaire::Kartenmanager::getInstance(); }

    // The piles' cards by suit, rank and face, and what the piles still
    // allow (the stock's remaining fetches).
    static uint64_t key() {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](uint64_t v) {
            h ^= v;
            h *= 1099511628211ull;
        };
        for (Solitaire::Kartenstapel* pile : table().getPiles()) {
            mix(0xFFFF);
            mix(static_cast<uint64_t>(static_cast<int64_t>(pile->restCountHolen)) & 0xFFFF);
            for (Solitaire::Karte* card : pile->getCards(true, true))
                mix(static_cast<uint64_t>(card->getFarbe() * 13 + card->getWert()) * 2 + (card->isFaceUp() ? 1 : 0));
        }
        return h;
    }

    static std::vector<int32_t> currentFetches() {
        std::vector<int32_t> fetches;
        for (Solitaire::Kartenstapel* pile : table().getPiles()) fetches.push_back(pile->restCountHolen);
        return fetches;
    }

    static bool apply(const Tipp& move) { return listed_move_test::applyListedMove(move, 0.0f); }

    // The card the run's first card lies on in its pile, or null.
    static Solitaire::Karte* cardBelow(const Tipp& move) {
        const std::vector<Solitaire::Karte*> held = move.pile->getCards(true, true);
        const auto it = std::find(held.begin(), held.end(), move.object);
        return it == held.begin() || it == held.end() ? nullptr : *(it - 1);
    }

    // The order in which moves are tried (lower first), or -1 for a move
    // that only carries a run from one proper place to another.
    static int rank(const Tipp& move) {
        if (move.kind == Solitaire::Kartenmanager::TIPP_MOVE && move.direction > 0) return 0;
        if (move.kind == Solitaire::Kartenmanager::TIPP_FLIP)
            return move.pile->rules.type == Solitaire::STAPELTYP_VORRAT ? 3 : 1;
        if (move.kind == Solitaire::Kartenmanager::TIPP_CLICK_EMPTY) return 3;
        if (move.direction < 0) return 5;
        const bool fromColumn = move.pile->rules.type == Solitaire::STAPELTYP_TABLEAU;
        if (!fromColumn) return move.target->rules.type == Solitaire::STAPELTYP_TABLEAU ? 2 : 4;
        const auto* first = static_cast<const Solitaire::Karte*>(move.object);
        Solitaire::Karte* below = cardBelow(move);
        if (!below) return move.target->getCards(true, true).empty() ? -1 : 2;
        if (!below->isFaceUp()) return 2;
        const Solitaire::Kartenstapel::Run run(move.run.begin(), move.run.end());
        const bool proper =
            move.pile->matchesPair(below, first, move.pile->rules.acceptSuit, move.pile->rules.acceptRank, run);
        if (!proper) return 4;
        // A run already in place moves on only when that frees the card
        // below it for a goal pile, when cards move one at a time (the way
        // to the cards further down), or onto a card of its own suit from
        // one of another suit.
        const Solitaire::Kartenstapel::Run alone{{below, 0}};
        for (Solitaire::Kartenstapel* goal : table().getPiles())
            if (goal->isZielstapel != 0 && goal->accepts(alone, nullptr)) return 4;
        if (move.pile->getMaxRunSize() == 0) return 5;
        const bool better = below->getFarbe() != first->getFarbe() && move.targetCard &&
                            move.targetCard->getFarbe() == first->getFarbe();
        return better ? 4 : -1;
    }

    // A move onto a goal that cannot spoil a win: a whole suit onto a goal
    // that takes suits, or a single card onto a goal that builds in suit
    // when no card off the goals could ever be laid on it by any pile's
    // rules (so it is needed nowhere else).
    static bool safe(const Tipp& move) {
        using namespace Solitaire;
        if (move.kind != Kartenmanager::TIPP_MOVE || move.direction <= 0 || move.target->isZielstapel == 0 ||
            move.target->rules.pairs || move.pile->isZielstapel != 0)
            return false;
        const PileRules& goal = move.target->rules;
        if (goal.minAcceptRunSize >= RANK_COUNT) return move.run.size() >= static_cast<size_t>(RANK_COUNT);
        if (move.run.size() != 1 || goal.acceptSuit != FARBE_VORHERIGE) return false;
        if (goal.acceptRank != WERT_VORHERIGE_PLUS && goal.acceptRank != WERT_VORHERIGE_MINUS) return false;
        const auto* card = static_cast<const Karte*>(move.object);
        for (Kartenstapel* pile : table().getPiles()) {
            if (pile->isZielstapel != 0) continue;
            for (Karte* other : pile->getCards(true, true)) {
                if (other == card) continue;
                const Kartenstapel::Run alone{{other, 0}};
                for (Kartenstapel* holder : table().getPiles()) {
                    if (holder->isZielstapel != 0 || holder->rules.acceptRank == WERT_NICHTS) continue;
                    if (holder->matchesPair(card, other, holder->rules.acceptSuit, holder->rules.acceptRank, alone))
                        return false;
                }
            }
        }
        return true;
    }

    // The table's own test of a win: the cards left off the goal piles are
    // exactly those the variant allows.
    static bool won() {
        int32_t offGoal = 0;
        for (Solitaire::Kartenstapel* pile : table().getPiles())
            if (pile->isZielstapel == 0) offGoal += static_cast<int32_t>(pile->getCards(true, true).size());
        return offGoal == table().cardsNotInGoal;
    }

    // How far a position is towards a win: cards on goal piles first, then
    // cards face up, cards in order on their piles (by the pile's rules for
    // laying and for carrying) and empty piles.
    static int score() {
        int points = 0;
        for (Solitaire::Kartenstapel* pile : table().getPiles()) {
            const std::vector<Solitaire::Karte*> held = pile->getCards(true, true);
            if (pile->isZielstapel != 0) {
                points += 100 * static_cast<int>(held.size());
                continue;
            }
            if (held.empty() && pile->rules.type == Solitaire::STAPELTYP_TABLEAU) points += 8;
            const Solitaire::Kartenstapel::Run none;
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

    // Makes the move as one undo step and records it; false when it does
    // nothing.
    bool play(const Tipp& move, const std::vector<int32_t>& fetches, bool automatic) {
        if (!apply(move)) return false;
        table().saveUndoStep();
        line_.push_back({move, fetches, automatic});
        return true;
    }
    // Takes one step back, with the fetches the table's undo leaves alone.
    void takeBack(const std::vector<int32_t>& fetches) {
        if (table().undoStep(-1, false) != -1) {
            ADD_FAILURE() << "a move could not be taken back";
            broken = true;
        }
        for (size_t i = 0; i < fetches.size(); ++i) table().getPiles()[i]->restCountHolen = fetches[i];
    }
    // Takes the last steps of the line back.
    void retreat(size_t steps) {
        for (; steps > 0 && !line_.empty() && !broken; --steps) {
            takeBack(line_.back().fetches);
            line_.pop_back();
        }
    }

    // The move, as one step of the table's undo and of the line.
    bool advance(const Tipp& move, const std::vector<int32_t>& fetches) { return play(move, fetches, false); }

    bool search() {
        if (seen_.size() >= limit_ || line_.size() >= MAX_LINE) return false;
        // Fetches are no part of the table's undo: kept here by hand.
        const std::vector<int32_t> fetches = currentFetches();
        // The safe moves onto the goals first, one after the other; they
        // are taken back here when nothing after them wins.
        size_t automatic = 0;
        std::vector<Tipp> moves;
        for (bool again = true; again && !broken;) {
            again = false;
            table().buildLegalMoves();
            moves = table().legalMoves;
            for (const Tipp& move : moves) {
                if (!safe(move) || !play(move, fetches, true)) continue;
                if (won()) return true;
                ++automatic;
                again = true;
                break;
            }
        }
        if (automatic > 0 && !seen_.insert(key()).second) {
            retreat(automatic);
            return false;
        }
        if (searchMoves(moves, fetches)) return true;
        retreat(automatic);
        return false;
    }

    bool searchMoves(const std::vector<Tipp>& moves, const std::vector<int32_t>& fetches) {
        std::vector<compact_search::MoveChoice> children;
        for (size_t i = 0; i < moves.size(); ++i) {
            const int order = rank(moves[i]);
            if (order < 0) continue;
            compact_search::MoveChoice child{0, order, compact_search::moveWeightLevel(moves, i), i};
            if (byPoints_) {
                // Every new position one move away is looked at first.
                if (!advance(moves[i], fetches)) continue;
                if (won()) return true;
                const bool fresh = seen_.insert(key()).second;
                if (fresh) child.points = score();
                retreat(1);
                if (broken) return false;
                if (!fresh) continue;
            }
            children.push_back(child);
        }
        compact_search::orderMoveChoices(children, byPoints_);
        for (const compact_search::MoveChoice& child : children) {
            if (seen_.size() >= limit_ || broken) return false;
            if (!advance(moves[child.move], fetches)) continue;
            if (!byPoints_) {
                if (won()) return true;
                if (!seen_.insert(key()).second) {
                    retreat(1);
                    continue;
                }
            }
            if (search()) return true;
            retreat(1);
        }
        return false;
    }

    // The longest line searched: every step is a snapshot of the table.
    static constexpr size_t MAX_LINE = 1500;
    size_t limit_;
    bool byPoints_;
    std::unordered_set<uint64_t> seen_;
    std::vector<Step> line_;
};

}  // namespace win_search
