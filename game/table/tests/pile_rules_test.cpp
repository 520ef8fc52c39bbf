// The rule tests between cards: the single-card test of wishes and deck
// filters, the pair test, and the requirements a wish's rule resolves to.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "game/table/rules/pile_rules.h"

using namespace Solitaire;

namespace {

constexpr int KREUZ = FARBE_KREUZ;
constexpr int KARO = FARBE_KARO;
constexpr int PIK = FARBE_PIK;
constexpr int HERZ = FARBE_HERZ;
constexpr int EXTRA = FARBE_EXTRA;
// Ranks count from zero, so a card's face value is its rank plus one: ASS is 0, a bare 9 in the
// tables below is a ten, and KOENIG is 12. Reading a table number as the printed value puts every
// expected sum off by one.
constexpr int ASS = WERT_ASS;
constexpr int BUBE = WERT_BUBE;
constexpr int DAME = WERT_DAME;
constexpr int KOENIG = WERT_KOENIG;

// Builds a rule code that carries a rank on top of a base, so k(4) is WERT_K_FIRST + 4. The helper
// keeps such a code apart from the bare 4, which is a rule for exactly that rank.
int k(int rank) { return WERT_K_FIRST + rank; }
// Works like k() on a second base. Pair piles treat the two differently: g(9) can form pairs
// there, while a k code forms none.
int g(int rank) { return WERT_G_FIRST + rank; }

// Gives a switched-on wrap-around whose two ranks count as neighbours, by default ace and king. It
// sets the fields directly, so tests that use it don't depend on the word parsing in setRanks().
WrapAround wrapOn(int low = ASS, int high = KOENIG) {
    WrapAround wrap;
    wrap.on = true;
    wrap.low = low;
    wrap.high = high;
    return wrap;
}

// Each row asks whether one card passes a suit rule and a rank rule together, with no neighbour to
// compare against. Rules that need a neighbour, such as FARBE_ALLE_WECHSEL or WERT_PLUS_MINUS,
// therefore pass here, and so does the rank code 60, which belongs to none of the named rules in
// the table. WERT_FIGUREN takes the ace in this test, unlike in the pair test below.
TEST(MatchesCardTest, SuitAndRankRulesOfASingleCard) {
    struct Case {
        int suitRule;
        int rankRule;
        int suit;
        int rank;
        bool passes;
    };
    const Case cases[] = {
        {HERZ, 9, HERZ, 9, true},
        {HERZ, 9, KARO, 9, false},
        {FARBE_ROT, WERT_ALLES, KARO, 4, true},
        {FARBE_ROT, WERT_ALLES, PIK, 4, false},
        {FARBE_SCHWARZ, WERT_ALLES, KREUZ, 4, true},
        {FARBE_NICHTS, WERT_ALLES, KREUZ, 4, false},
        {FARBE_ALLE_WECHSEL, WERT_ALLES, PIK, 4, true},  // relative rules pass alone
        {FARBE_ALLES, WERT_ALLES, EXTRA, 0, false},      // extra cards only under EXTRA
        {EXTRA, WERT_ALLES, EXTRA, 0, true},
        {EXTRA, WERT_ALLES, HERZ, 0, false},
        {FARBE_ALLES, WERT_ZAHLEN, HERZ, ASS, false},  // the ace is no number card here
        {FARBE_ALLES, WERT_ZAHLEN, HERZ, 9, true},
        {FARBE_ALLES, WERT_FIGUREN, HERZ, ASS, true},
        {FARBE_ALLES, WERT_FIGUREN, HERZ, 9, false},
        {FARBE_ALLES, WERT_FIGUREN, HERZ, BUBE, true},
        {FARBE_ALLES, WERT_NICHTS, HERZ, 3, false},
        {FARBE_ALLES, k(4), HERZ, 4, true},
        {FARBE_ALLES, k(4), HERZ, 5, false},
        {FARBE_ALLES, g(DAME), HERZ, DAME, true},
        {FARBE_ALLES, g(DAME), HERZ, BUBE, false},
        {FARBE_ALLES, WERT_STAPEL_PLUS, HERZ, 2, true},
        {FARBE_ALLES, WERT_PLUS_MINUS, HERZ, 2, true},
        {FARBE_ALLES, 60, HERZ, 2, true},
    };
    for (const Case& c : cases) {
        // The rule and card numbers go into the failure message because the rows have no names,
        // and EXPECT lets the remaining rows run after a mismatch.
        EXPECT_EQ(matchesCard(c.suitRule, c.rankRule, c.suit, c.rank), c.passes)
            << "rules " << c.suitRule << "/" << c.rankRule << " card " << c.suit << "/" << c.rank;
    }
}

// One row of a pair table: lower is the card already lying there and upper the card laid on it.
// When hasUpper is false, upper is only a placeholder and the rule sees the lower card alone.
struct PairCase {
    RuleCard lower;
    bool hasUpper;
    RuleCard upper;
    int suitRule;
    int rankRule;
    bool passes;
};

// Runs every row against the same wrap-around and the same pile kind, where pairs chooses between
// ordinary piles and piles that add ranks. The last argument of matchesPairRule is left empty, so
// rows that need a run of ranks, such as WERT_STAPEL_PLUS, can't be tested through this helper.
void expectPairs(const std::vector<PairCase>& cases, const WrapAround& wrap, bool pairs) {
    for (const PairCase& c : cases) {
        // A missing upper card is passed as a null pointer, not as a default RuleCard, which would
        // be tested like a real card.
        EXPECT_EQ(matchesPairRule(c.lower, c.hasUpper ? &c.upper : nullptr, c.suitRule, c.rankRule, wrap, pairs, {}),
                  c.passes)
            << "lower " << c.lower.suit << "/" << c.lower.rank << " upper " << c.upper.suit << "/" << c.upper.rank
            << (c.hasUpper ? "" : " (none)") << " rules " << c.suitRule << "/" << c.rankRule;
    }
}

// The rank rule is WERT_ALLES throughout, so the suit rule or the extra-card check alone decides
// each row. A fixed suit looks at the lower card: HERZ passes with hearts under spades and fails
// with spades under hearts. Relative rules compare both cards, and FARBE_ALLE_WECHSEL passes when
// there is no upper card. The unlisted code 40 passes as well.
TEST(MatchesPairTest, SuitRulesTestTheLowerCardOrTheColours) {
    expectPairs(
        {
            // Fixed suits and colours test the card already lying there.
            {{HERZ, 5}, true, {PIK, 4}, HERZ, WERT_ALLES, true},
            {{PIK, 5}, true, {HERZ, 4}, HERZ, WERT_ALLES, false},
            {{KARO, 5}, true, {PIK, 4}, FARBE_ROT, WERT_ALLES, true},
            {{PIK, 5}, false, {}, FARBE_ROT, WERT_ALLES, false},
            {{KREUZ, 5}, true, {PIK, 4}, FARBE_ALLE_SELBE, WERT_ALLES, true},
            {{KREUZ, 5}, true, {KARO, 4}, FARBE_ALLE_SELBE, WERT_ALLES, false},
            {{KREUZ, 5}, true, {KARO, 4}, FARBE_ALLE_WECHSEL, WERT_ALLES, true},
            {{KREUZ, 5}, true, {PIK, 4}, FARBE_ALLE_WECHSEL, WERT_ALLES, false},
            {{KREUZ, 5}, false, {}, FARBE_ALLE_WECHSEL, WERT_ALLES, true},
            {{HERZ, 5}, true, {PIK, 4}, FARBE_ROT_SCHWARZ, WERT_ALLES, true},
            {{HERZ, 5}, true, {KARO, 4}, FARBE_ROT_SCHWARZ, WERT_ALLES, false},
            {{PIK, 5}, true, {HERZ, 4}, FARBE_ROT_SCHWARZ, WERT_ALLES, true},
            {{HERZ, 5}, true, {HERZ, 4}, FARBE_VORHERIGE, WERT_ALLES, true},
            {{HERZ, 5}, true, {KARO, 4}, FARBE_VORHERIGE, WERT_ALLES, false},
            {{HERZ, 5}, true, {KARO, 4}, FARBE_VORHERIGE_FARBE, WERT_ALLES, true},
            {{HERZ, 5}, true, {KARO, 4}, FARBE_NICHTS, WERT_ALLES, false},
            {{HERZ, 5}, true, {KARO, 4}, 40, WERT_ALLES, true},
            // Extra cards lie only on extra cards, whatever the rules.
            {{EXTRA, 0}, true, {EXTRA, 1}, FARBE_ALLES, WERT_ALLES, true},
            {{HERZ, 0}, true, {EXTRA, 1}, FARBE_ALLES, WERT_ALLES, false},
            {{EXTRA, 0}, true, {HERZ, 1}, FARBE_ALLES, WERT_ALLES, false},
        },
        {}, false);
}

// With two cards a fixed rank looks at the upper one, the reverse of the fixed suits above: DAME
// passes for a queen on a six and fails for a six on a queen. Without an upper card the lower card
// is tested instead, so a lone king passes KOENIG. PLUS and MINUS count from lower to upper, so
// rank 4 on rank 5 is a MINUS step.
TEST(MatchesPairTest, RankRulesTestTheCardLaidOn) {
    expectPairs(
        {
            {{HERZ, 5}, true, {PIK, DAME}, FARBE_ALLES, DAME, true},
            {{HERZ, DAME}, true, {PIK, 5}, FARBE_ALLES, DAME, false},
            {{HERZ, 5}, false, {}, FARBE_ALLES, KOENIG, false},
            {{HERZ, KOENIG}, false, {}, FARBE_ALLES, KOENIG, true},
            {{HERZ, 5}, true, {PIK, ASS}, FARBE_ALLES, WERT_ZAHLEN, true},  // the ace is a number card here
            {{HERZ, 5}, true, {PIK, 9}, FARBE_ALLES, WERT_ZAHLEN, true},
            {{HERZ, 5}, true, {PIK, BUBE}, FARBE_ALLES, WERT_FIGUREN, true},
            {{HERZ, 5}, true, {PIK, ASS}, FARBE_ALLES, WERT_FIGUREN, false},
            {{HERZ, 5}, true, {PIK, 5}, FARBE_ALLES, WERT_VORHERIGE, true},
            {{HERZ, 5}, true, {PIK, 4}, FARBE_ALLES, WERT_VORHERIGE, false},
            {{HERZ, 5}, true, {PIK, 4}, FARBE_ALLES, WERT_VORHERIGE_MINUS, true},
            {{HERZ, 5}, true, {PIK, 6}, FARBE_ALLES, WERT_VORHERIGE_MINUS, false},
            {{HERZ, 5}, true, {PIK, 6}, FARBE_ALLES, WERT_VORHERIGE_PLUS, true},
            {{HERZ, 5}, true, {PIK, 6}, FARBE_ALLES, WERT_PLUS_MINUS, true},
            {{HERZ, 5}, true, {PIK, 4}, FARBE_ALLES, WERT_PLUS_MINUS, true},
            {{HERZ, 5}, true, {PIK, 7}, FARBE_ALLES, WERT_PLUS_MINUS, false},
            {{HERZ, ASS}, true, {PIK, KOENIG}, FARBE_ALLES, WERT_VORHERIGE_MINUS, false},  // no wrap-around
            {{HERZ, 5}, true, {PIK, 9}, FARBE_ALLES, k(2), true},
            {{HERZ, 5}, true, {PIK, 9}, FARBE_ALLES, WERT_NICHTS, false},
        },
        {}, false);
}

// The join works in both directions but keeps the sense of the step. King on ace is a MINUS step
// and ace on king a PLUS step, so ace on king still fails WERT_VORHERIGE_MINUS in the last row.
TEST(MatchesPairTest, WrapAroundJoinsItsTwoRanks) {
    const std::vector<PairCase> wrapping = {
        {{HERZ, ASS}, true, {PIK, KOENIG}, FARBE_ALLES, WERT_VORHERIGE_MINUS, true},
        {{HERZ, KOENIG}, true, {PIK, ASS}, FARBE_ALLES, WERT_VORHERIGE_PLUS, true},
        {{HERZ, ASS}, true, {PIK, KOENIG}, FARBE_ALLES, WERT_PLUS_MINUS, true},
        {{HERZ, KOENIG}, true, {PIK, ASS}, FARBE_ALLES, WERT_PLUS_MINUS, true},
        {{HERZ, KOENIG}, true, {PIK, ASS}, FARBE_ALLES, WERT_VORHERIGE_MINUS, false},
    };
    expectPairs(wrapping, wrapOn(), false);

    // A rank word the wrap-around does not know switches it off.
    WrapAround zwei;
    // Switching on comes first, so the inactive state checked below can only come from the unknown
    // rank word.
    zwei.setOn(true);
    zwei.setRanks(L"ZWEI");
    EXPECT_FALSE(zwei.isActive());
    expectPairs({{{HERZ, ASS}, true, {PIK, KOENIG}, FARBE_ALLES, WERT_VORHERIGE_MINUS, false}}, zwei, false);

    WrapAround twoWords;
    twoWords.setOn(true);
    // The first word sets low and the second sets high, and the double space between them yields
    // no empty word. The printed 2 becomes rank 1, so the queen may then follow the 2 as its MINUS
    // neighbour.
    twoWords.setRanks(L"2  DAME");
    EXPECT_EQ(twoWords.low, 1);
    EXPECT_EQ(twoWords.high, DAME);
    expectPairs({{{HERZ, 1}, true, {PIK, DAME}, FARBE_ALLES, WERT_VORHERIGE_MINUS, true}}, twoWords, false);
}

// A plain rank rule is a target sum here: both cards' face values must add up to the rule's rank
// plus one. For rule 9, ranks 5 and 3 give 6 + 4 = 10 and pass. A single card never fulfils such a
// rule, even the king that passes alone on an ordinary pile. Under g(9), 6 and 2 pass as 7 + 3 =
// 10, while 6 and DAME fail because a low card can't pair with a face card. The k(KOENIG) row
// fails although 5 + 8 is 13, which shows that the code and not the sum rules it out.
TEST(MatchesPairTest, PairPilesAddTheRanks) {
    expectPairs(
        {
            {{HERZ, DAME}, true, {PIK, ASS}, FARBE_ALLES, KOENIG, true},  // 12 + 1 = 13
            {{HERZ, 6}, true, {PIK, 5}, FARBE_ALLES, KOENIG, true},       // 7 + 6
            {{HERZ, KOENIG}, false, {}, FARBE_ALLES, KOENIG, false},      // a king pairs with nothing
            {{HERZ, 5}, true, {PIK, 3}, FARBE_ALLES, 9, true},            // 6 + 4 = 10
            {{HERZ, ASS}, false, {}, FARBE_ALLES, ASS, false},            // the ace never pairs
            {{HERZ, 4}, true, {PIK, 4}, FARBE_ALLES, WERT_VORHERIGE, true},
            {{HERZ, 4}, true, {PIK, 7}, FARBE_ALLES, WERT_ALLES, true},
            {{HERZ, BUBE}, true, {PIK, KOENIG}, FARBE_ALLES, g(9), true},  // g10: tens and faces pair
            {{HERZ, 6}, true, {PIK, 2}, FARBE_ALLES, g(9), true},          // the rest pair to ten
            {{HERZ, 6}, true, {PIK, 1}, FARBE_ALLES, g(9), false},
            {{HERZ, 6}, true, {PIK, DAME}, FARBE_ALLES, g(9), false},
            {{HERZ, KOENIG}, true, {PIK, KOENIG}, FARBE_ALLES, g(KOENIG), true},
            {{HERZ, 4}, true, {PIK, 7}, FARBE_ALLES, k(KOENIG), false},  // k codes never pair
            {{HERZ, 4}, true, {PIK, 7}, FARBE_ALLES, WERT_ZAHLEN, false},
            {{HERZ, 4}, true, {PIK, 7}, FARBE_NICHTS, WERT_ALLES, false},  // the suit still counts
        },
        {}, true);
}

// The run rules judge the list of ranks in the last argument: it must hold all thirteen ranks,
// rising for WERT_STAPEL_PLUS and falling for WERT_STAPEL_MINUS. The card stays the same in all
// six calls, so the differing results come from the rule and the list alone.
TEST(MatchesPairTest, CompleteRunsCountFromTheGrabbedCard) {
    std::vector<int32_t> up;
    for (int rank = ASS; rank <= KOENIG; ++rank) up.push_back(rank);
    const std::vector<int32_t> down(up.rbegin(), up.rend());
    // Leaves out the king, so the order is right and only the length is wrong.
    const std::vector<int32_t> twelve(up.begin(), up.end() - 1);
    std::vector<int32_t> gap = up;
    // Replaces rank 5 with 9 in a copy, so the length stays thirteen and only the step breaks. The
    // intact list is still needed for the calls below.
    gap[5] = 9;

    const RuleCard card{HERZ, ASS};
    const WrapAround none;
    EXPECT_TRUE(matchesPairRule(card, nullptr, FARBE_ALLES, WERT_STAPEL_PLUS, none, false, up));
    EXPECT_FALSE(matchesPairRule(card, nullptr, FARBE_ALLES, WERT_STAPEL_PLUS, none, false, down));
    EXPECT_FALSE(matchesPairRule(card, nullptr, FARBE_ALLES, WERT_STAPEL_PLUS, none, false, twelve));
    EXPECT_FALSE(matchesPairRule(card, nullptr, FARBE_ALLES, WERT_STAPEL_PLUS, none, false, gap));
    EXPECT_TRUE(matchesPairRule(card, nullptr, FARBE_ALLES, WERT_STAPEL_MINUS, none, false, down));
    EXPECT_FALSE(matchesPairRule(card, nullptr, FARBE_ALLES, WERT_STAPEL_MINUS, none, false, up));
}

// Given the suit of the card below, a relative rule turns into the suit or colour the next card
// must have: FARBE_ALLE_WECHSEL on hearts asks for FARBE_SCHWARZ. Rules that don't depend on the
// card below come back unchanged, as the last three rows show.
TEST(ResolveFarbeTest, RelativeRulesBecomeFixedOnes) {
    struct Case {
        int rule;
        int below;
        int resolved;
    };
    const Case cases[] = {
        {FARBE_ALLE_SELBE, PIK, PIK},
        {FARBE_VORHERIGE, KARO, KARO},
        {FARBE_ALLE_WECHSEL, HERZ, FARBE_SCHWARZ},
        {FARBE_ALLE_WECHSEL, KREUZ, FARBE_ROT},
        {FARBE_ROT_SCHWARZ, KARO, FARBE_SCHWARZ},
        {FARBE_ROT_SCHWARZ, PIK, FARBE_ROT},
        {FARBE_VORHERIGE_FARBE, HERZ, FARBE_ROT},
        {FARBE_VORHERIGE_FARBE, PIK, FARBE_SCHWARZ},
        {HERZ, PIK, HERZ},
        {FARBE_ALLES, PIK, FARBE_ALLES},
        {FARBE_NICHTS, PIK, FARBE_NICHTS},
    };
    for (const Case& c : cases) EXPECT_EQ(resolveFarbe(c.rule, c.below), c.resolved) << c.rule << " on " << c.below;
}

// resolveWert writes up to two acceptable ranks into out and returns how many it wrote. A step
// past the end gives one entry, WERT_NICHTS, whereas k and g codes give a count of zero, so
// callers must tell these two results apart. For WERT_PLUS_MINUS the direct neighbour comes first
// and the wrapped one second: an ace with wrap-around gives 1, then KOENIG. Without wrap-around
// the impossible side is dropped and the count is 1.
TEST(ResolveWertTest, RequirementsOfOrdinaryPiles) {
    struct Case {
        int rule;
        int below;
        bool wraps;
        std::vector<int32_t> resolved;
    };
    const std::vector<Case> cases = {
        {DAME, 4, false, {DAME}},
        {WERT_NICHTS, 4, false, {WERT_NICHTS}},
        {WERT_ALLES, 4, false, {WERT_ALLES}},
        {WERT_VORHERIGE, 4, false, {4}},
        {WERT_VORHERIGE_MINUS, 4, false, {3}},
        {WERT_VORHERIGE_MINUS, ASS, false, {WERT_NICHTS}},
        {WERT_VORHERIGE_MINUS, ASS, true, {KOENIG}},
        {WERT_VORHERIGE_PLUS, 4, false, {5}},
        {WERT_VORHERIGE_PLUS, KOENIG, false, {WERT_NICHTS}},
        {WERT_VORHERIGE_PLUS, KOENIG, true, {ASS}},
        {WERT_PLUS_MINUS, 4, false, {3, 5}},
        {WERT_PLUS_MINUS, KOENIG, true, {DAME, ASS}},
        {WERT_PLUS_MINUS, KOENIG, false, {DAME}},
        {WERT_PLUS_MINUS, ASS, true, {1, KOENIG}},
        {WERT_PLUS_MINUS, ASS, false, {1}},
        {k(5), 4, false, {}},
        {g(5), 4, true, {}},
    };
    for (const Case& c : cases) {
        std::array<int32_t, 2> out{-1, -1};
        const int count = resolveWert(c.rule, c.below, c.wraps ? wrapOn() : WrapAround{}, false, out);
        // This has to be an ASSERT, because the loop below uses count to index c.resolved and
        // would run past its end if the sizes differed.
        ASSERT_EQ(count, static_cast<int>(c.resolved.size())) << c.rule << " on " << c.below;
        for (int i = 0; i < count; ++i) EXPECT_EQ(out[static_cast<size_t>(i)], c.resolved[static_cast<size_t>(i)]);
    }
}

// Being switched off only removes the join between the two ranks, not their role as ends. With low
// 3 and high 9, a MINUS step from 3 gives WERT_NICHTS instead of 2, and a PLUS step from 9 gives
// WERT_NICHTS instead of 10.
TEST(ResolveWertTest, TheWrapRanksBoundEvenWhenSwitchedOff) {
    WrapAround bounds;  // off, but its ranks still end the sequence
    bounds.low = 3;
    bounds.high = 9;
    std::array<int32_t, 2> out{};
    ASSERT_EQ(resolveWert(WERT_VORHERIGE_MINUS, 3, bounds, false, out), 1);
    EXPECT_EQ(out[0], WERT_NICHTS);
    ASSERT_EQ(resolveWert(WERT_VORHERIGE_PLUS, 9, bounds, false, out), 1);
    EXPECT_EQ(out[0], WERT_NICHTS);
}

// Pair piles resolve to the missing partner, which is the rule's rank minus the rank below minus
// one: KOENIG on 6 gives 12 - 6 - 1 = 5. A negative result, as with KOENIG on KOENIG, becomes
// WERT_NICHTS. g(9) on rank 2 follows the same sum and gives 6, but on BUBE it gives the code one
// below itself. Unlike on ordinary piles, a k code yields one entry, WERT_NICHTS, and not a count
// of zero.
TEST(ResolveWertTest, RequirementsOfPairPiles) {
    struct Case {
        int rule;
        int below;
        int32_t resolved;
    };
    const Case cases[] = {
        {KOENIG, DAME, ASS},
        {KOENIG, 6, 5},
        {KOENIG, KOENIG, WERT_NICHTS},
        {ASS, ASS, WERT_NICHTS},
        {9, 3, 5},
        {WERT_ALLES, 3, WERT_ALLES},
        {WERT_VORHERIGE, 3, 3},
        {g(9), 2, 6},
        {g(9), BUBE, g(9) - 1},
        {g(ASS), 4, k(KOENIG)},
        {WERT_ZAHLEN, 4, WERT_NICHTS},
        {k(4), 4, WERT_NICHTS},
    };
    for (const Case& c : cases) {
        std::array<int32_t, 2> out{};
        ASSERT_EQ(resolveWert(c.rule, c.below, WrapAround{}, true, out), 1);
        EXPECT_EQ(out[0], c.resolved) << c.rule << " on " << c.below;
    }
}

// Loads a pile node from text and checks how each key lands in PileRules. A size of -1 becomes
// NO_LIMIT for acceptRunSize but stays -1 for moveRun. The text has no suit key for the empty
// pile, and acceptSuitEmpty is FARBE_ALLES after reading.
TEST(PileRulesTest, ReadsTheRuleKeysAndAppendsNameLists) {
    Orvo::XMLNode node;
    ASSERT_TRUE(
        Orvo::loadConfig(node,
                         L"<STAPEL ACCEPT_KARTEN_FARBE=\"ALLE_WECHSEL\" ACCEPT_KARTEN_WERT=\"VORHERIGE_MINUS\" "
                         L"ACCEPT_KARTEN_WERT_LEER=\"K\u00D6NIG\" MOVE_STAPEL=\"-1\" ACCEPT_STAPEL_SIZE=\"-1\" "
                         L"MIN_ACCEPT_STAPEL_SIZE=\"2\" CAN_MOVE_STAPEL=\"0\" PAIRS=\"1\" STAPELTYP=\"FAN\" "
                         L"WRAP_MODE=\"DAME\" WRAP_AROUND=\"1\">"
                         L"<QUELLSTAPEL>\"|A|\" \"|B|\"</QUELLSTAPEL><VERKN\u00DCPFT>\"|C|\"</VERKN\u00DCPFT></STAPEL>",
                         Orvo::CONFIG_SOURCE_TEXT));
    PileRules rules;
    // An entry is put in before reading to show that readConfig() adds the node's names behind
    // existing ones and doesn't replace the list.
    rules.sourcePiles = {L"TEMPLATE"};
    rules.readConfig(node);
    EXPECT_EQ(rules.acceptSuit, FARBE_ALLE_WECHSEL);
    EXPECT_EQ(rules.acceptRank, WERT_VORHERIGE_MINUS);
    EXPECT_EQ(rules.acceptRankEmpty, KOENIG);
    EXPECT_EQ(rules.acceptSuitEmpty, FARBE_ALLES);
    EXPECT_EQ(rules.moveRun, -1);
    EXPECT_EQ(rules.acceptRunSize, NO_LIMIT);
    EXPECT_EQ(rules.minAcceptRunSize, 2u);
    EXPECT_FALSE(rules.canMoveRun);
    EXPECT_TRUE(rules.moveRunCheck);
    EXPECT_TRUE(rules.pairs);
    EXPECT_EQ(rules.type, STAPELTYP_FAECHER);
    // WRAP_AROUND is read first and WRAP_MODE then sets the ranks.
    EXPECT_TRUE(rules.wrap.isActive());
    // WRAP_MODE holds one word here, and a single word sets both ends to the same rank.
    EXPECT_EQ(rules.wrap.low, DAME);
    EXPECT_EQ(rules.wrap.high, DAME);
    // The quotes and bars around each name in the text are stripped, and the names keep their
    // order after the earlier entry.
    EXPECT_EQ(rules.sourcePiles, (std::vector<std::wstring>{L"TEMPLATE", L"A", L"B"}));
    EXPECT_EQ(rules.linkedPiles, (std::vector<std::wstring>{L"C"}));
    EXPECT_TRUE(rules.targetPiles.empty());
}

}  // namespace
