// The rule words of variant files: every code written and read back, the
// default paths, the spellings and the flag lists.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/config_format.h"
#include "engine/resources/language_manager.h"
#include "game/table/rules/rule_vocabulary.h"
#include "testing/engine_test_support.h"

using namespace Solitaire;

namespace {

// The loop relies on the codes running without gaps from 0 to the count. Codes outside, such as -1
// and 14, are written as NICHTS and so do not come back as themselves.
TEST(RuleVocabularyTest, EverySuitRuleReadsBackWhatIsWritten) {
    for (int code = 0; code < FARBE_RULE_COUNT; ++code) {
        EXPECT_EQ(stringToFarbe(farbeToString(code)), code) << "code " << code;
    }
    EXPECT_EQ(farbeToString(FARBE_ROT_SCHWARZ), L"ROT/SCHWARZ");
    EXPECT_EQ(farbeToString(-1), L"NICHTS");
    EXPECT_EQ(farbeToString(14), L"NICHTS");
}

TEST(RuleVocabularyTest, EveryRankRuleReadsBackWhatIsWritten) {
    for (int code = 0; code < WERT_RULE_COUNT; ++code) {
        EXPECT_EQ(stringToWert(wertToString(code)), code) << "code " << code;
    }
    EXPECT_EQ(wertToString(WERT_KOENIG), L"K\u00D6NIG");
    // The ranks with a prefix lie in blocks that follow the plain order: k starts at 23 and g at
    // 36. The king is 12, giving 23 + 12 = 35 and 36 + 12 = 48, the last valid code; 49 falls back
    // to NICHTS.
    EXPECT_EQ(wertToString(35), L"kK\u00D6NIG");
    EXPECT_EQ(wertToString(48), L"gK\u00D6NIG");
    EXPECT_EQ(wertToString(9), L"10");
    EXPECT_EQ(wertToString(49), L"NICHTS");
    EXPECT_EQ(wertToString(-3), L"NICHTS");
}

TEST(RuleVocabularyTest, ParsersTakeOnlyExactWords) {
    struct Case {
        const wchar_t* word;
        int suit;
        int rank;
    };
    // Every word goes through both parsers. A word that one of them does not know gives its code
    // for NICHTS, 10 for suits and 18 for ranks, so HERZ is suit 3 but rank 18. ZEHN and 10 both
    // read as rank 9, though only 10 is written.
    const Case cases[] = {
        {L"NICHTS", 10, 18},    {L"nichts", 10, 18},
        {L"ZEHN", 10, 9},       {L"10", 10, 9},
        {L"ZWEI", 10, 1},       {L"K\u00D6NIG", 10, 12},
        {L"KOENIG", 10, 18},  // the face spelling is no rule word
        {L"kKOENIG", 10, 18},   {L"kK\u00D6NIG", 10, 35},
        {L"gASS", 10, 36},      {L"GASS", 10, 18},   // prefixes are lower case
        {L"k", 10, 18},         {L" HERZ", 10, 18},  // nothing is trimmed
        {L"HERZ", 3, 18},       {L"ALLES", 9, 17},
        {L"VORHERIGE", 12, 19}, {L"VORHERIGE_FARBE", 13, 18},
        {L"", 10, 18},
    };
    for (const Case& c : cases) {
        // The message gives the length of the word because a wide string cannot be streamed into
        // it as text.
        EXPECT_EQ(stringToFarbe(c.word), c.suit) << "suit of '" << std::wstring(c.word).size() << "' chars";
        EXPECT_EQ(stringToWert(c.word), c.rank);
    }
}

TEST(RuleVocabularyTest, TextKeysFollowTheirTables) {
    EXPECT_EQ(farbeTextKey(FARBE_ALLE_SELBE), L"AF_ALLE_SELBE_FARBE");
    EXPECT_EQ(farbeTextKey(FARBE_VORHERIGE_FARBE), L"AF_FARBE_VORHERIGE_TOP");
    EXPECT_EQ(farbeTextKey(FARBE_EXTRA), L"");
    EXPECT_EQ(farbeTextKey(14), L"");
    // Plain ranks have AW_ before the rule word, but WERT_VORHERIGE leads to AW_WERT_TOP, so a key
    // cannot be built from the word in general. Code 45 is 36 + 9, the ten with the g prefix.
    EXPECT_EQ(wertTextKey(WERT_KOENIG), L"AW_K\u00D6NIG");
    EXPECT_EQ(wertTextKey(WERT_STAPEL_PLUS), L"AW_STAPEL_GEORDNET_PLUS");
    EXPECT_EQ(wertTextKey(WERT_VORHERIGE), L"AW_WERT_TOP");
    EXPECT_EQ(wertTextKey(23), L"AW_kASS");
    EXPECT_EQ(wertTextKey(45), L"AW_g10");
    EXPECT_EQ(wertTextKey(49), L"");
    // Without engine texts there is nothing to show.
    EXPECT_EQ(farbeText(FARBE_HERZ), L"");
}

// These lookups need a running engine with its language manager. The suite has its own name
// because GoogleTest does not allow TEST and TEST_F to share one.
class RuleTextTest : public enginetest::EngineTest {};

TEST_F(RuleTextTest, RuleTextsComeFromTheCurrentLanguage) {
    Orvo::XMLNode root;
    // A text for AF_EXTRA is loaded on purpose: the empty result for FARBE_EXTRA then comes from
    // its missing key and not from a missing text.
    ASSERT_TRUE(Orvo::loadConfigText(root,
                                     L"<TEXTE DEF_LANGUAGE=\"DE\">"
                                     L"<TEXT NAME=\"AW_K\u00D6NIG\" LANG=\"DE\">\"|K\u00F6nig|\"</TEXT>"
                                     L"<TEXT NAME=\"AF_ROT_SCHWARZ\" LANG=\"DE\">\"|rot/schwarz|\"</TEXT>"
                                     L"<TEXT NAME=\"AF_EXTRA\" LANG=\"DE\">\"|nie|\"</TEXT></TEXTE>"));
    Orvo::OrvoEngine::getInstance()->getLanguageManager()->loadTexts(root);
    EXPECT_EQ(wertText(WERT_KOENIG), L"K\u00F6nig");
    EXPECT_EQ(farbeText(FARBE_ROT_SCHWARZ), L"rot/schwarz");
    EXPECT_EQ(farbeText(FARBE_EXTRA), L"");  // EXTRA has no text key
    EXPECT_EQ(wertText(WERT_DAME), L"");     // a key without a text
    EXPECT_EQ(wertText(60), L"");
}

TEST(RuleVocabularyTest, PileTypesTakeGermanDigitAndEnglishWords) {
    struct Case {
        const wchar_t* word;
        int type;
    };
    // Single digits stand for the type itself. Unknown words give 2, the type of FOUNDATION, so
    // the lower case tableau and the out-of-range 10 end up there without any sign of an error.
    const Case cases[] = {
        {L"VORRAT", 0},  {L"STOCK", 0},   {L"0", 0},       {L"WASTE", 1}, {L"FOUNDATION", 2},
        {L"TABLEAU", 3}, {L"FAN", 4},     {L"DISCARD", 5}, {L"6", 6},     {L"WILDCARD_JOKER", 9},
        {L"JOKER", 8},   {L"RESERVE", 6}, {L"tableau", 2}, {L"", 2},      {L"10", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(stringToStapelTyp(c.word), c.type) << c.type;
    EXPECT_EQ(stapelTypKey(0), L"VORRATS_STAPEL");
    EXPECT_EQ(stapelTypKey(9), L"WILDCARD_JOKER_STAPEL");
    EXPECT_EQ(stapelTypKey(10), L"");
}

TEST(RuleVocabularyTest, WrapRanksKnowOnlyTheRankWords) {
    EXPECT_EQ(stringToWrapRank(L"ASS"), 0);
    EXPECT_EQ(stringToWrapRank(L"10"), 9);
    EXPECT_EQ(stringToWrapRank(L"K\u00D6NIG"), 12);
    // ZWEI is a rank to stringToWert but not here, so the two parsers cannot be swapped for each
    // other.
    EXPECT_EQ(stringToWrapRank(L"ZWEI"), WRAP_RANK_OFF);
    EXPECT_EQ(stringToWrapRank(L"KOENIG"), WRAP_RANK_OFF);
}

TEST(RuleVocabularyTest, FlagListsOrTheirWords) {
    EXPECT_EQ(stringToClickOnLeer(L"HOLEN_VERKN_SICHTBAR STAPEL_VERDECKEN"), 6u);
    // Flags are joined with OR, and a word that is not known adds nothing.
    EXPECT_EQ(stringToClickOnLeer(L"HOLEN_VERKN_ALLE DO_KOVA UNBEKANNT"), 0x43u);
    EXPECT_EQ(stringToClickOnLeer(L"NONE STAPEL_MISCHEN"), 0x10u);  // only shuffles know NONE
    EXPECT_EQ(stringToClickOnVerdeckt(L"AUFDECKEN xMULT MAKE_AUTOTIP"), 0x29u);
    EXPECT_EQ(stringToClickOnVerdeckt(L"XMULT"), 0u);
    // For shuffles one NONE empties the whole list, even if other words come before or after it.
    EXPECT_EQ(stringToMischenMode(L"SICHTBAR NONE VERDECKT"), 0u);
    EXPECT_EQ(stringToMischenMode(L"VERSTECKT  SICHTBAR"), 3u);
    // Repeating a word changes nothing, because the same bit is set twice and not added up.
    EXPECT_EQ(stringToMischenMode(L"VERDECKT VERDECKT ACCEPTED"), 0x21u);
    EXPECT_EQ(stringToMischenMode(L""), 0u);
}

TEST(RuleVocabularyTest, FaceWordsSpellTheKingWithOE) {
    // Face words and rule words differ for the king: faceRankWord gives KOENIG, which stringToWert
    // does not accept. Ranks end at 12, so 13 has no face word.
    EXPECT_EQ(faceSuitWord(FARBE_HERZ) + L"_" + faceRankWord(WERT_KOENIG), L"HERZ_KOENIG");
    EXPECT_EQ(faceRankWord(9), L"10");
    EXPECT_EQ(faceSuitWord(FARBE_EXTRA), L"");
    EXPECT_EQ(faceRankWord(13), L"");
}

}  // namespace
