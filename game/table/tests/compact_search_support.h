#pragma once
// The line the compact search (game/table/search/compact_win_search.h)
// finds, played on the real table through the table's own move list, and
// the table's moves named as the compact copy names its moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/search/compact_table.h"
#include "game/table/tests/listed_move_support.h"

namespace compact_search {

// An entry of the table's move list as the copy names its moves: by the
// piles' and cards' places in the table's lists.
inline CompactTable::Move describe(const Solitaire::Kartenmanager& table,
                                   const Solitaire::Kartenmanager::Tipp& listed) {
    const auto pileIndex = [&table](const Solitaire::Kartenstapel* pile) {
        const auto it = std::find(table.getPiles().begin(), table.getPiles().end(), pile);
        return it == table.getPiles().end() ? int16_t{-1} : static_cast<int16_t>(it - table.getPiles().begin());
    };
    const auto cardIndex = [&table](const Solitaire::KartenObjekt* card) {
        const auto it = std::find(table.getCards().begin(), table.getCards().end(), card);
        return it == table.getCards().end() ? -1 : static_cast<int32_t>(it - table.getCards().begin());
    };
    CompactTable::Move move;
    move.kind = listed.kind == Solitaire::Kartenmanager::TIPP_MOVE   ? CompactTable::MOVE
                : listed.kind == Solitaire::Kartenmanager::TIPP_FLIP ? CompactTable::FLIP
                                                                     : CompactTable::CLICK_EMPTY;
    move.pile = pileIndex(listed.pile);
    move.weight = listed.weight;
    if (move.kind == CompactTable::CLICK_EMPTY) return move;
    move.card = cardIndex(listed.object);
    if (move.kind == CompactTable::FLIP) return move;
    move.target = pileIndex(listed.target);
    move.targetCard = listed.targetCard ? cardIndex(listed.targetCard) : -1;
    move.runSize = static_cast<uint16_t>(listed.run.size());
    move.direction = listed.direction;
    return move;
}

// The entry of the table's move list that the copy's move stands for, or
// null.
inline const Solitaire::Kartenmanager::Tipp* findListed(const Solitaire::Kartenmanager& table,
                                                        const CompactTable::Move& move) {
    for (const Solitaire::Kartenmanager::Tipp& listed : table.legalMoves)
        if (describe(table, listed) == move) return &listed;
    return nullptr;
}

// Plays the line on the table, each move as one step of the table's undo,
// taken from the table's own move list. False (with a failure) when a move
// is not on the list or does nothing.
inline bool replay(Solitaire::Kartenmanager& table, const std::vector<CompactTable::Move>& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        table.buildLegalMoves();
        const Solitaire::Kartenmanager::Tipp* listed = findListed(table, line[i]);
        if (!listed) {
            ADD_FAILURE() << "move " << i << " of the line is not on the table's list";
            return false;
        }
        const Solitaire::Kartenmanager::Tipp move = *listed;
        if (!listed_move_test::applyListedMove(move, 0.0f)) {
            ADD_FAILURE() << "move " << i << " of the line does nothing on the table";
            return false;
        }
        table.saveUndoStep();
    }
    return true;
}

}  // namespace compact_search
