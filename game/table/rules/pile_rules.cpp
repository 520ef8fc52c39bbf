/*
 * Decides whether cards fit a pile's suit and rank codes, and fills those codes from an XML node.
 * readConfig turns the attribute words into integers through the vocabulary functions.
 * matchesPairRule then judges two cards by suit first and by rank second, the rank either as a
 * step or, on a pile that removes pairs, as a sum. matchesCard judges one card alone, while
 * resolveFarbe and resolveWert turn a rule that refers to the card below into a demand on the next
 * card. The tests keep no state but lean on the numbering of the codes: ranks from 0 for the ace
 * to 12 for the king, and suits whose lowest bit tells the colour.
 */
#include "game/table/rules/pile_rules.h"

#include <cstdlib>

#include "engine/core/xml_node.h"

namespace Solitaire {

namespace {

// Works on suits 0 to 3 only, where the odd ones, KARO 1 and HERZ 3, are red. EXTRA would pass for
// black here, so matchesPairRule sorts out mixed pairs beforehand.
bool sameRuleColour(int a, int b) { return (a & 1) == (b & 1); }

bool isUpToRankCode(int code) { return code >= WERT_K_FIRST && code < WERT_G_FIRST; }
bool isFromRankCode(int code) { return code >= WERT_G_FIRST && code < WERT_RULE_COUNT; }

// a is the suit of the lower card and d that of the upper. Fixed suits and colours look at a
// alone; the rules that compare two cards pass when there is no upper card.
bool matchesPairSuit(int a, int d, bool hasUpper, int rule) {
    switch (rule) {
    case FARBE_KREUZ:
    case FARBE_KARO:
    case FARBE_PIK:
    case FARBE_HERZ: return a == rule;
    case FARBE_ROT: return isRedSuit(a);
    case FARBE_SCHWARZ: return isBlackSuit(a);
    case FARBE_ALLE_SELBE:
    case FARBE_VORHERIGE_FARBE: return !hasUpper || sameRuleColour(a, d);
    case FARBE_ALLE_WECHSEL: return !hasUpper || !sameRuleColour(a, d);
    case FARBE_ROT_SCHWARZ:
        if (!hasUpper) return true;
        return isBlackSuit(d) ? isRedSuit(a) : isBlackSuit(a);
    case FARBE_VORHERIGE: return !hasUpper || a == d;
    case FARBE_NICHTS: return false;
    default:  // EXTRA, ALLES and codes outside the table
        return true;
    }
}

// A complete run of 13 from first, each entry one rank on by step.
bool isCompleteRun(const std::vector<int32_t>& ranks, int32_t first, int32_t step) {
    // The size is tested first, so ranks[0] is not read on an empty run.
    if (ranks.size() != static_cast<size_t>(RANK_COUNT) || ranks[0] != first) return false;
    for (size_t i = 1; i < ranks.size(); ++i) {
        if (ranks[i] != ranks[i - 1] + step) return false;
    }
    return true;
}

// b is the lower rank and c the upper one; for a lone card both are its own rank. That is why the
// fixed ranks, ZAHLEN and FIGUREN can test c without asking for hasUpper.
bool matchesPairRank(int b, int c, bool hasUpper, int rule, const WrapAround& wrap,
                     const std::vector<int32_t>& runRanks) {
    if (rule >= 0 && rule < RANK_COUNT) return c == rule;
    const bool wraps = wrap.isActive();
    switch (rule) {
    case WERT_ZAHLEN: return c <= WERT_10;
    case WERT_FIGUREN: return c > WERT_10;
    // The two STAPEL rules ignore the pair and judge the whole run, so the answer is the same for
    // each pair of one run: ranks 0, 1, up to 12 for PLUS, and 12 down to 0 for MINUS.
    case WERT_STAPEL_PLUS: return isCompleteRun(runRanks, WERT_ASS, 1);
    case WERT_STAPEL_MINUS: return isCompleteRun(runRanks, WERT_KOENIG, -1);
    case WERT_NICHTS: return false;
    case WERT_VORHERIGE: return !hasUpper || b == c;
    // A six (5) below takes a five (4). With wrap-around from ace to king, an ace (0) below also
    // takes a king (12).
    case WERT_VORHERIGE_MINUS: return !hasUpper || b == c + 1 || (wraps && b == wrap.low && c == wrap.high);
    case WERT_VORHERIGE_PLUS: return !hasUpper || c == b + 1 || (wraps && b == wrap.high && c == wrap.low);
    case WERT_PLUS_MINUS:
        return !hasUpper || std::abs(b - c) == 1 ||
               (wraps && ((b == wrap.low && c == wrap.high) || (b == wrap.high && c == wrap.low)));
    default:  // ALLES, the k and g codes and codes outside the table
        return true;
    }
}

// On a pile that removes pairs the rank codes name the sum of the pair,
// ranks counted from one.
bool matchesPairSum(int b, int c, int rule) {
    // Counting from one adds 2 to b + c and 1 to the rule, which leaves rule - 1. KÖNIG (12) asks
    // for 13: queen (11) and ace (0) give 11 and match.
    if (rule >= 0 && rule < RANK_COUNT) return b + c == rule - 1;
    if (rule == WERT_ALLES) return true;
    if (rule == WERT_VORHERIGE) return b == c;
    if (isFromRankCode(rule)) {
        const int k = rule - WERT_G_FIRST;
        // For g10 k is 9: tens and face cards pair freely with each other, lower cards must add up
        // to ten, such as ace (0) and nine (8), and a mix of both groups fails.
        if (b >= k && c >= k) return true;
        if (b < k && c < k) return b + c == k - 1;
        return false;
    }
    // The remaining codes, such as ZAHLEN, the steps and the k codes, match no pair on such a
    // pile.
    return false;
}

std::vector<std::wstring> ruleFreeValues(const Orvo::XMLNode& node) {
    std::vector<std::wstring> names;
    for (const auto& value : node.values) names.push_back(value->getValue());
    return names;
}

// Names already in the list stay and duplicates are not filtered, so reading the same node twice
// lists its names twice.
void appendRuleNames(const Orvo::XMLNode& node, const wchar_t* key, std::vector<std::wstring>& names) {
    if (const Orvo::XMLNode* child = node.getChild(key)) {
        for (std::wstring& name : ruleFreeValues(*child)) names.push_back(std::move(name));
    }
}

// Without the attribute target stays as it is, but an unknown word becomes FARBE_NICHTS, which
// refuses every card in the pair test.
void readSuitRule(const Orvo::XMLNode& node, const wchar_t* key, int32_t& target) {
    if (const Orvo::XMLAttribute* attribute = node.findAttribute(key)) target = stringToFarbe(attribute->getValue());
}

void readRankRule(const Orvo::XMLNode& node, const wchar_t* key, int32_t& target) {
    if (const Orvo::XMLAttribute* attribute = node.findAttribute(key)) target = stringToWert(attribute->getValue());
}

}  // namespace

// The ranks are reset even when wrap-around is switched off.
void WrapAround::setOn(bool value) {
    on = value;
    low = WERT_ASS;
    high = WERT_KOENIG;
}

// An unknown word gives WRAP_RANK_OFF, which keeps isActive false even while on is set. A list
// without words changes nothing, and words after the second are ignored.
void WrapAround::setRanks(const std::wstring& list) {
    const std::vector<std::wstring> words = Orvo::splitAtBlanks(list);
    if (words.empty()) return;
    low = high = stringToWrapRank(words[0]);
    if (words.size() > 1) high = stringToWrapRank(words[1]);
}

void PileRules::readConfig(const Orvo::XMLNode& node) {
    appendRuleNames(node, L"QUELLSTAPEL", sourcePiles);
    appendRuleNames(node, L"ZIELSTAPEL", targetPiles);
    appendRuleNames(node, L"VERKN\u00DCPFT", linkedPiles);
    readSuitRule(node, L"ACCEPT_KARTEN_FARBE", acceptSuit);
    readRankRule(node, L"ACCEPT_KARTEN_WERT", acceptRank);
    readSuitRule(node, L"ACCEPT_KARTEN_FARBE_LEER", acceptSuitEmpty);
    readRankRule(node, L"ACCEPT_KARTEN_WERT_LEER", acceptRankEmpty);
    Orvo::readAttribute(node, L"ACCEPT_STAPEL_SIZE", acceptRunSize);
    Orvo::readAttribute(node, L"MIN_ACCEPT_STAPEL_SIZE", minAcceptRunSize);
    // The attribute is read into 32 bits and then narrowed, so its value has to fit the 16 bits of
    // moveRun.
    int32_t carry = moveRun;
    if (Orvo::readAttribute(node, L"MOVE_STAPEL", carry)) moveRun = static_cast<int16_t>(carry);
    Orvo::readAttributeFlag(node, L"CAN_MOVE_STAPEL", canMoveRun);
    Orvo::readAttributeFlag(node, L"MOVE_STAPEL_CHECK", moveRunCheck);
    Orvo::readAttributeFlag(node, L"ACCEPT_STAPEL_CHECK", acceptRunCheck);
    readSuitRule(node, L"MOVE_STAPEL_FARBE", moveSuit);
    readRankRule(node, L"MOVE_STAPEL_WERT", moveRank);
    Orvo::readAttribute(node, L"MOVE_STAPEL_MAX_SIZE", moveRunMaxSize);
    Orvo::readAttributeFlag(node, L"MOVE_STAPEL_MAX_SIZE_ANZ_VERKN_LEER", maxSizeByEmptyLinked);
    Orvo::readAttributeFlag(node, L"ONLY_ACTIVE_IF_VERK_LEER", onlyActiveIfLinkedEmpty);
    // WRAP_AROUND must be read before WRAP_MODE, because setOn would overwrite the ranks that
    // setRanks has just stored. A node without WRAP_AROUND keeps the ranks it had.
    bool wrapOn = wrap.on;
    if (Orvo::readAttributeFlag(node, L"WRAP_AROUND", wrapOn)) wrap.setOn(wrapOn);
    if (const Orvo::XMLAttribute* mode = node.findAttribute(L"WRAP_MODE")) wrap.setRanks(mode->getValue());
    Orvo::readAttributeFlag(node, L"PAIRS", pairs);
    // An unknown word gives STAPELTYP_BASIS, not the field's default of TABLEAU.
    if (const Orvo::XMLAttribute* typeWord = node.findAttribute(L"STAPELTYP"))
        type = stringToStapelTyp(typeWord->getValue());
}

bool matchesCard(int suitRule, int rankRule, int suit, int rank) {
    // A card of suit EXTRA passes only a rule that names EXTRA; even ALLES refuses it.
    if (suit == FARBE_EXTRA && suitRule != FARBE_EXTRA) return false;

    // ALLES and the rules that refer to another card stay true, since there is no second card to
    // compare with.
    bool suitPasses = true;
    if (suitRule >= FARBE_KREUZ && suitRule <= FARBE_EXTRA)
        suitPasses = suit == suitRule;
    else if (suitRule == FARBE_ROT)
        suitPasses = isRedSuit(suit);
    else if (suitRule == FARBE_SCHWARZ)
        suitPasses = isBlackSuit(suit);
    else if (suitRule == FARBE_NICHTS)
        suitPasses = false;
    if (!suitPasses) return false;

    if (rankRule >= 0 && rankRule < RANK_COUNT) return rank == rankRule;
    if (rankRule == WERT_ZAHLEN) return rank >= WERT_2 && rank <= WERT_10;
    if (rankRule == WERT_FIGUREN) return rank == WERT_ASS || rank >= WERT_BUBE;
    if (rankRule == WERT_NICHTS) return false;
    // k5 holds the rank 4 and so takes ace to five; g5 takes five to king.
    if (isUpToRankCode(rankRule)) return rank <= rankRule - WERT_K_FIRST;
    if (isFromRankCode(rankRule)) return rank >= rankRule - WERT_G_FIRST;
    return true;
}

// Rules that need no card below come back unchanged. ALLE_WECHSEL on HERZ (3, odd and so red) asks
// for SCHWARZ.
int resolveFarbe(int suitRule, int suitBelow) {
    const bool redBelow = (suitBelow & 1) != 0;
    switch (suitRule) {
    case FARBE_ALLE_SELBE:
    case FARBE_VORHERIGE: return suitBelow;
    case FARBE_ALLE_WECHSEL:
    case FARBE_ROT_SCHWARZ: return redBelow ? FARBE_SCHWARZ : FARBE_ROT;
    case FARBE_VORHERIGE_FARBE: return redBelow ? FARBE_ROT : FARBE_SCHWARZ;
    default: return suitRule;
    }
}

// Entries of out beyond the returned count are not written. A count of 0, as for the k and g codes
// when pairs is off, leaves out untouched.
int resolveWert(int rankRule, int rankBelow, const WrapAround& wrap, bool pairs, std::array<int32_t, 2>& out) {
    const int a = rankBelow;
    if (pairs) {
        // Solves the sum of matchesPairSum for the partner: under KÖNIG (12) a queen (11) asks for
        // 12 - 1 - 11 = 0, the ace. A king leaves nothing to add and gets NICHTS.
        if (rankRule >= 0 && rankRule < RANK_COUNT)
            out[0] = a <= rankRule - 1 ? rankRule - 1 - a : WERT_NICHTS;
        else if (rankRule == WERT_ALLES)
            out[0] = WERT_ALLES;
        else if (rankRule == WERT_VORHERIGE)
            out[0] = a;
        else if (isFromRankCode(rankRule)) {
            const int k = rankRule - WERT_G_FIRST;
            // Below the threshold the partner must make up the sum; a card at
            // or above it pairs with any card from one rank lower on.
            out[0] = a <= k - 1 ? k - 1 - a : rankRule - 1;
        } else
            out[0] = WERT_NICHTS;
        return 1;
    }

    const bool wraps = wrap.isActive();
    // Relies on the fixed ranks and the codes from ZAHLEN to NICHTS being numbered below
    // VORHERIGE; they pass through as they are.
    if (rankRule >= 0 && rankRule <= WERT_NICHTS) {
        out[0] = rankRule;
        return 1;
    }
    switch (rankRule) {
    case WERT_VORHERIGE: out[0] = a; return 1;
    case WERT_VORHERIGE_MINUS:
        if (a == wrap.low)
            out[0] = wraps ? wrap.high : WERT_NICHTS;
        else
            out[0] = a - 1;
        return 1;
    case WERT_VORHERIGE_PLUS:
        if (a == wrap.high)
            out[0] = wraps ? wrap.low : WERT_NICHTS;
        else
            out[0] = a + 1;
        return 1;
    case WERT_PLUS_MINUS:
        // The ends come first, since a plain step from them would leave the ranks. With ace and
        // king as ends, a king asks for a queen, and with wrap-around for an ace as well.
        if (a == wrap.high) {
            out[0] = a - 1;
            if (!wraps) return 1;
            out[1] = wrap.low;
            return 2;
        }
        if (a == wrap.low) {
            out[0] = a + 1;
            if (!wraps) return 1;
            out[1] = wrap.high;
            return 2;
        }
        out[0] = a - 1;
        out[1] = a + 1;
        return 2;
    default: return 0;
    }
}

bool matchesPairRule(const RuleCard& lower, const RuleCard* upper, int suitRule, int rankRule, const WrapAround& wrap,
                     bool pairs, const std::vector<int32_t>& runRanks) {
    const RuleCard& top = upper ? *upper : lower;
    const int a = lower.suit;
    const int b = lower.rank;
    const int d = top.suit;
    const int c = top.rank;
    // An EXTRA card goes only with another EXTRA card, whatever the rule says.
    if ((a == FARBE_EXTRA || d == FARBE_EXTRA) && a != d) return false;
    if (!matchesPairSuit(a, d, upper != nullptr, suitRule)) return false;
    // Wrap-around and the run's ranks play no part in sums, but the suit rule above still applies.
    if (pairs) return matchesPairSum(b, c, rankRule);
    return matchesPairRank(b, c, upper != nullptr, rankRule, wrap, runRanks);
}

}  // namespace Solitaire
