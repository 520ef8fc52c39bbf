#pragma once
// The tests with which a pile applies its variant's rules: the single-card
// test of wishes and deck filters, the requirement a wish's rule asks of the
// deal, the pair test between two cards, and the rule fields a pile reads.
// The pile-side checks (acceptance, pick-up, legality, largest run) are in
// pile_rule_checks.h.
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game/table/rules/rule_vocabulary.h"

namespace Orvo {
class XMLNode;
}

namespace Solitaire {

inline constexpr uint32_t NO_LIMIT = std::numeric_limits<uint32_t>::max();

// The ranks a pile's run may wrap between (king on ace and the like).
struct WrapAround {
    int32_t low = WERT_ASS;
    int32_t high = WERT_KOENIG;
    bool on = false;

    // Only when switched on and neither rank is WRAP_RANK_OFF.
    bool isActive() const { return on && low != WRAP_RANK_OFF && high != WRAP_RANK_OFF; }
    // WRAP_AROUND: switches it and puts the ranks back to ace and king.
    void setOn(bool value);
    // WRAP_MODE: one word sets both ranks, a second word the high one.
    void setRanks(const std::wstring& list);
};

// The rule fields of a pile, with their keys' defaults.
struct PileRules {
    int32_t acceptSuit = FARBE_ALLES;       // ACCEPT_KARTEN_FARBE
    int32_t acceptRank = WERT_ALLES;        // ACCEPT_KARTEN_WERT
    int32_t acceptSuitEmpty = FARBE_ALLES;  // ACCEPT_KARTEN_FARBE_LEER
    int32_t acceptRankEmpty = WERT_ALLES;   // ACCEPT_KARTEN_WERT_LEER
    int32_t moveSuit = FARBE_ALLES;         // MOVE_STAPEL_FARBE
    int32_t moveRank = WERT_ALLES;          // MOVE_STAPEL_WERT
    uint32_t acceptRunSize = NO_LIMIT;      // ACCEPT_STAPEL_SIZE
    uint32_t minAcceptRunSize = 0;          // MIN_ACCEPT_STAPEL_SIZE
    bool acceptRunCheck = true;             // ACCEPT_STAPEL_CHECK
    bool canMoveRun = true;                 // CAN_MOVE_STAPEL
    int16_t moveRun = 1;                    // MOVE_STAPEL
    bool moveRunCheck = true;               // MOVE_STAPEL_CHECK
    uint32_t moveRunMaxSize = NO_LIMIT;     // MOVE_STAPEL_MAX_SIZE
    bool maxSizeByEmptyLinked = false;      // MOVE_STAPEL_MAX_SIZE_ANZ_VERKN_LEER
    bool onlyActiveIfLinkedEmpty = false;   // ONLY_ACTIVE_IF_VERK_LEER
    bool pairs = false;                     // PAIRS
    int32_t type = STAPELTYP_TABLEAU;       // STAPELTYP
    WrapAround wrap;                        // WRAP_AROUND, WRAP_MODE
    std::vector<std::wstring> sourcePiles;  // QUELLSTAPEL
    std::vector<std::wstring> targetPiles;  // ZIELSTAPEL
    std::vector<std::wstring> linkedPiles;  // VERKNÜPFT

    // Reads the keys above that the node has; the rest keep their values.
    // Name lists are child nodes whose free values are appended, so a pile
    // keeps its template's names before its own.
    void readConfig(const Orvo::XMLNode& node);
};

// A card as the rules see it.
struct RuleCard {
    int32_t suit = 0;
    int32_t rank = 0;
};

// Single-card test of wishes and deck filters. Unlike the pair test, the ace
// counts as a face card here (not under ZAHLEN, under FIGUREN).
bool matchesCard(int suitRule, int rankRule, int suit, int rank);

// The suit requirement a wish's rule makes of the card laid on suitBelow.
int resolveFarbe(int suitRule, int suitBelow);

// The rank requirements (rule codes) a wish's rule makes of the card laid on
// rankBelow: writes up to two into out and returns how many. The wrap ranks
// bound VORHERIGE_MINUS and VORHERIGE_PLUS even while wrap-around is off.
int resolveWert(int rankRule, int rankBelow, const WrapAround& wrap, bool pairs, std::array<int32_t, 2>& out);

// Pair test of a card laid on lower (upper null: lower alone, as on an empty
// pile). runRanks are the ranks of the run being tested, in run order; only
// STAPEL_PLUS and STAPEL_MINUS look at them.
bool matchesPairRule(const RuleCard& lower, const RuleCard* upper, int suitRule, int rankRule, const WrapAround& wrap,
                     bool pairs, const std::vector<int32_t>& runRanks);

}  // namespace Solitaire
