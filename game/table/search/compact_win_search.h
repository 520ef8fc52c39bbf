#pragma once
// A bounded search for a win on a compact copy of the dealt table
// (compact_table.h), many times faster than walking the table itself. It
// orders its moves as the search on the table (the tests'
// win_search_support.h) does (move_order.h): safe moves onto the goals at
// once, then by kind and hint weight, or by how far the position a move
// leads to is towards a win. Positions are kept by a
// hash in a transposition table, and the search gives up after a number of
// positions.
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "game/table/search/compact_table.h"

namespace compact_search {

// The order in which a move is tried (lower first), or -1 for a move that
// only carries a run from one proper place to another: onto a goal 0,
// turning a card 1, uncovering one 2, the stock 3, the rest 4, off a goal 5.
int moveRank(CompactTable& table, const CompactTable::Move& move);

// A move onto a goal that cannot spoil a win: a whole suit onto a goal
// that takes suits, or a single card onto a goal that builds in suit when
// no card off the goals could ever be laid on it by any pile's rules.
bool safeMove(CompactTable& table, const CompactTable::Move& move);

class CompactWinSearch {
public:
    using Move = CompactTable::Move;
    using Card = CompactTable::Card;
    using Pile = CompactTable::Pile;

    // byPoints: the moves in the order of the positions they lead to, else
    // in the order of their kinds and weights.
    CompactWinSearch(CompactTable table, size_t limit, bool byPoints)
        : table_(std::move(table)), limit_(limit), byPoints_(byPoints) {
        seen_.reserve(limit < (1u << 20) ? limit : (1u << 20));
    }

    // True when a win is found; line() then holds its moves.
    bool findWin();
    size_t positions() const { return seen_.size(); }
    const std::vector<Move>& line() const { return line_; }
    const CompactTable& table() const { return table_; }

private:
    int rank(const Move& move);
    bool safe(const Move& move);

    // How far a position is towards a win: cards on goal piles first, then
    // cards face up, cards in order on their piles and empty columns.
    int score();

    bool play(const Move& move);
    void retreat(size_t steps, size_t mark);

    bool search();

    bool searchMoves(const std::vector<Move>& moves);

    static constexpr size_t MAX_LINE = 1500;
    CompactTable table_;
    size_t limit_;
    bool byPoints_;
    std::unordered_set<uint64_t> seen_;
    std::vector<Move> line_;
};

}  // namespace compact_search
