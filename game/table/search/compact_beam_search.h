#pragma once
// A best-first search for a win on the compact copy of a dealt table
// (compact_table.h) for games with long lines and many equal choices, such
// as Spider with four suits, where a depth-first search spends its budget
// deep in the first wrong turn. It goes forward one move at a time on a
// beam: of all the new positions one move on from the positions it holds,
// it keeps the best few by a measure of how far each is towards a win
// (cards on the goals, empty columns, cards face down, runs that hold
// together by the piles' own rules; `BeamWeights`) and goes on from those.
// Positions it has kept before are skipped by the copy's key, moves that
// only carry a run from one proper place to another are never tried, and
// the safe moves onto the goals and the turning of a column's top card are
// made at once (compact_win_search.h). When a beam runs dry without a win,
// the search starts again with a beam twice as wide, until its budget of
// positions is spent or a round left no position out.
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "game/table/search/compact_table.h"

namespace compact_search {

// The measure of a position: the sum of these per card or pile.
struct BeamWeights {
    int onGoal = 20;       // a card on a goal pile
    int emptyColumn = 60;  // an empty column
    int faceDown = -30;    // a card face down off the stock
    int inRun = 12;        // a card that moves together with the one below it
    int inOrder = 4;       // a card that lies on the one below by the building rules only
    int broken = -8;       // a face-up card out of order on a face-up card
    int inStock = -3;      // a card still in a stock
};

class CompactBeamSearch {
public:
    using Move = CompactTable::Move;

    // width: the beam of the first round; limit: the positions looked at
    // in all rounds together.
    CompactBeamSearch(CompactTable table, size_t limit, size_t width, BeamWeights weights = {});

    // True when a win is found; line() then holds its moves from the deal.
    bool findWin();
    size_t positions() const { return positions_; }
    const std::vector<Move>& line() const { return line_; }
    // The copy: at the deal again after a search without a win.
    const CompactTable& table() const { return table_; }
    // The widths of the rounds searched.
    const std::vector<size_t>& rounds() const { return rounds_; }

    // The measure of the copy's position (higher is nearer a win).
    static int measure(const CompactTable& table, const BeamWeights& weights);

private:
    struct Node {
        int32_t parent = -1;
        Move move;                    // from the parent's position
        std::vector<Move> automatic;  // made at once after it
    };
    struct Candidate {
        int score;
        uint64_t key;
        int32_t parent;  // index into the beam it came from
        Move move;
    };

    // One round with a beam of the given width: true on a win.
    bool round(size_t width);
    // Makes the safe moves of the copy's position at once, noting them;
    // true when that wins.
    bool settle(std::vector<Move>& automatic);
    void finish(int32_t node, const std::vector<Move>& tail);
    void prune(std::vector<int32_t>& beam);

    static constexpr size_t MAX_DEPTH = 4000;
    CompactTable table_;
    CompactTable::Snapshot dealt_;
    size_t limit_;
    size_t width_;
    BeamWeights weights_;
    size_t positions_ = 0;
    bool cut_ = false;  // the round left positions out of its beam
    std::vector<Node> nodes_;
    std::unordered_set<uint64_t> seen_;
    std::vector<Move> line_;
    std::vector<size_t> rounds_;
};

}  // namespace compact_search
