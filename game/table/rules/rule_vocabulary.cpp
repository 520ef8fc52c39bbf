/*
 * Translates the words of the game configuration into integer codes and bit masks, and codes back
 * into words and text keys. In nearly all tables an entry's position is its code, so inserting or
 * reordering entries changes what existing words mean. Unknown input is not reported: rules fall
 * back to NICHTS, pile types to BASIS, wrap ranks to WRAP_RANK_OFF, and unknown flag words add no
 * bits. The functions from code to word check the range before they index a table. For display, a
 * code first becomes a text key, which ruleTextOf then looks up in the language manager.
 */
#include "game/table/rules/rule_vocabulary.h"

#include <array>
#include <string_view>

#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"

namespace Solitaire {

namespace {

// Carries its code explicitly, because the suit words skip code 10 and their positions therefore
// stop matching the codes after ALLES.
struct VocabularyKeyword {
    std::wstring_view word;
    int code;
};

// Several words may carry the same bits, as VERDECKT and VERSTECKT do.
struct VocabularyFlag {
    std::wstring_view word;
    uint32_t bits;
};

// Suit rules in parser order; "NICHTS" is missing on purpose: it parses
// through the default path.
constexpr std::array<VocabularyKeyword, 13> RULE_SUIT_WORDS = {{
    {L"KREUZ", 0},
    {L"KARO", 1},
    {L"PIK", 2},
    {L"HERZ", 3},
    {L"EXTRA", 4},
    {L"ROT", 5},
    {L"SCHWARZ", 6},
    {L"ALLE_SELBE", 7},
    {L"ALLE_WECHSEL", 8},
    {L"ALLES", 9},
    {L"ROT/SCHWARZ", 11},
    {L"VORHERIGE", 12},
    {L"VORHERIGE_FARBE", 13},
}};

// Indexed by code; 10 is the writer's "NICHTS".
constexpr std::array<std::wstring_view, FARBE_RULE_COUNT> RULE_SUIT_NAMES = {
    L"KREUZ",      L"KARO",         L"PIK",   L"HERZ",   L"EXTRA",       L"ROT",       L"SCHWARZ",
    L"ALLE_SELBE", L"ALLE_WECHSEL", L"ALLES", L"NICHTS", L"ROT/SCHWARZ", L"VORHERIGE", L"VORHERIGE_FARBE",
};

// Indexed by code like RULE_SUIT_NAMES, so both tables must grow together.
constexpr std::array<std::wstring_view, FARBE_RULE_COUNT> RULE_SUIT_TEXT_KEYS = {
    L"AF_KREUZ",
    L"AF_KARO",
    L"AF_PIK",
    L"AF_HERZ",
    L"",
    L"AF_ROT",
    L"AF_SCHWARZ",
    L"AF_ALLE_SELBE_FARBE",
    L"AF_ALLE_WECHSEL_FARBE",
    L"AF_ALLES",
    L"AF_NICHTS",
    L"AF_ROT_SCHWARZ",
    L"AF_FARBE_TOP",
    L"AF_FARBE_VORHERIGE_TOP",
};

// Rank rules by code: the written word and its text key. The k and g codes
// are built from the rank words below.
constexpr std::array<std::wstring_view, RANK_COUNT> RULE_RANK_WORDS = {
    L"ASS", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10", L"BUBE", L"DAME", L"K\u00D6NIG",
};

// The number words the parser also takes for 2..10 (codes 1..9).
constexpr std::array<std::wstring_view, 9> RULE_NUMBER_WORDS = {
    L"ZWEI", L"DREI", L"VIER", L"FUENF", L"SECHS", L"SIEBEN", L"ACHT", L"NEUN", L"ZEHN",
};

// Entry i has the code WERT_ZAHLEN + i: STAPEL_PLUS at position 2 is 15. The order must follow the
// WERT constants.
constexpr std::array<std::wstring_view, 10> RANK_RULE_WORDS = {
    L"ZAHLEN", L"FIGUREN",   L"STAPEL_PLUS",     L"STAPEL_MINUS",   L"ALLES",
    L"NICHTS", L"VORHERIGE", L"VORHERIGE_MINUS", L"VORHERIGE_PLUS", L"PLUS_MINUS",
};

// Runs parallel to RANK_RULE_WORDS; entry i is the text key of the same rule.
constexpr std::array<std::wstring_view, 10> RANK_RULE_TEXT_KEYS = {
    L"AW_ZAHLEN", L"AW_FIGUREN",  L"AW_STAPEL_GEORDNET_PLUS", L"AW_STAPEL_GEORDNET_MINUS", L"AW_ALLES",
    L"AW_NICHTS", L"AW_WERT_TOP", L"AW_WERT_TOP_MINUS",       L"AW_WERT_TOP_PLUS",         L"AW_WERT_TOP_PLUS_MINUS",
};

// One pile type: the first three words are alternatives the parser accepts, and key is the name
// handed out by stapelTypKey.
struct RulePileTypeWords {
    std::wstring_view german;
    std::wstring_view digit;
    std::wstring_view english;  // empty where there is none
    std::wstring_view key;
};

// The position is the type code, and the digit word repeats it: BASIS, 2 and FOUNDATION all read
// as entry 2.
constexpr std::array<RulePileTypeWords, STAPELTYP_COUNT> RULE_PILE_TYPES = {{
    {L"VORRAT", L"0", L"STOCK", L"VORRATS_STAPEL"},
    {L"MUELL", L"1", L"WASTE", L"MUELL_STAPEL"},
    {L"BASIS", L"2", L"FOUNDATION", L"BASIS_STAPEL"},
    {L"TABLEAU", L"3", L"", L"TABLEAU_STAPEL"},
    {L"FAECHER", L"4", L"FAN", L"FAECHER_STAPEL"},
    {L"ABLAGE", L"5", L"DISCARD", L"ABLAGE_STAPEL"},
    {L"RESERVE", L"6", L"", L"RESERVE_STAPEL"},
    {L"WILDCARD", L"7", L"", L"WILDCARD_STAPEL"},
    {L"JOKER", L"8", L"", L"JOKER_STAPEL"},
    {L"WILDCARD_JOKER", L"9", L"", L"WILDCARD_JOKER_STAPEL"},
}};

// Words are compared exactly, so the small x in HOLEN_xMULT matters.
constexpr std::array<VocabularyFlag, 8> CLICK_ON_LEER_WORDS = {{
    {L"HOLEN_VERKN_VERDECKT", CLICK_LEER_HOLEN_VERKN_VERDECKT},
    {L"HOLEN_VERKN_SICHTBAR", CLICK_LEER_HOLEN_VERKN_SICHTBAR},
    {L"HOLEN_VERKN_ALLE", CLICK_LEER_HOLEN_VERKN_ALLE},
    {L"STAPEL_VERDECKEN", CLICK_LEER_STAPEL_VERDECKEN},
    {L"STAPEL_SICHTBAR", CLICK_LEER_STAPEL_SICHTBAR},
    {L"STAPEL_MISCHEN", CLICK_LEER_STAPEL_MISCHEN},
    {L"HOLEN_xMULT", CLICK_LEER_HOLEN_XMULT},
    {L"DO_KOVA", CLICK_LEER_DO_KOVA},
}};

constexpr std::array<VocabularyFlag, 6> CLICK_ON_VERDECKT_WORDS = {{
    {L"AUFDECKEN", CLICK_VERDECKT_AUFDECKEN},
    {L"MOVE_VERKN_STAPEL", CLICK_VERDECKT_MOVE_VERKN_STAPEL},
    {L"VERKN_VERDECKEN", CLICK_VERDECKT_VERKN_VERDECKEN},
    {L"xMULT", CLICK_VERDECKT_XMULT},
    {L"RESET_MULTIPLIER", CLICK_VERDECKT_RESET_MULTIPLIER},
    {L"MAKE_AUTOTIP", CLICK_VERDECKT_MAKE_AUTOTIP},
}};

constexpr std::array<VocabularyFlag, 7> MISCHEN_MODE_WORDS = {{
    {L"VERDECKT", MISCHEN_VERDECKT},
    {L"VERSTECKT", MISCHEN_VERDECKT},
    {L"SICHTBAR", MISCHEN_SICHTBAR},
    {L"NICHT_VERSCHIEBBAR", MISCHEN_NICHT_VERSCHIEBBAR},
    {L"VERSCHIEBBAR", MISCHEN_VERSCHIEBBAR},
    {L"NICHT_ACCEPTED", MISCHEN_NICHT_ACCEPTED},
    {L"ACCEPTED", MISCHEN_ACCEPTED},
}};

constexpr std::array<std::wstring_view, SUIT_COUNT> RULE_FACE_SUIT_WORDS = {L"KREUZ", L"KARO", L"PIK", L"HERZ"};
// The king is spelled KOENIG here but KÖNIG in RULE_RANK_WORDS. The two tables are not
// interchangeable: stringToWert does not know KOENIG and would give NICHTS.
constexpr std::array<std::wstring_view, RANK_COUNT> RULE_FACE_RANK_WORDS = {
    L"ASS", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10", L"BUBE", L"DAME", L"KOENIG",
};

// The pieces of a flag list as the configuration reader splits it: at
// single blanks, empty pieces dropped.
template <class Visit>
void forEachFlagWord(const std::wstring& list, Visit visit) {
    // The views handed to visit point into list and hold only as long as it does. A visit that
    // returns false ends the walk.
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(L' ', start);
        // The last piece has no blank after it and runs to the end of the list; start then becomes
        // size + 1, which ends the loop.
        if (end == std::wstring::npos) end = list.size();
        if (end > start && !visit(std::wstring_view(list).substr(start, end - start))) return;
        start = end + 1;
    }
}

// Collects the bits of all known words, so order and repetition make no difference unless NONE is
// recognised.
template <size_t N>
uint32_t parseFlagWords(const std::wstring& list, const std::array<VocabularyFlag, N>& words, bool knowsNone) {
    uint32_t bits = 0;
    forEachFlagWord(list, [&](std::wstring_view word) {
        // NONE discards what came before and stops the reading: "VERDECKT NONE SICHTBAR" gives 0.
        if (knowsNone && word == L"NONE") {
            bits = 0;
            return false;
        }
        // The search does not stop at the first hit, so a word entered twice in a table would add
        // the bits of both entries.
        for (const VocabularyFlag& flag : words) {
            if (flag.word == word) bits |= flag.bits;
        }
        return true;
    });
    return bits;
}

// Gives an empty text when the key is empty, no engine is running or the engine has no language
// manager, so callers can ask for texts without an engine.
std::wstring ruleTextOf(const std::wstring& key) {
    if (key.empty() || !Orvo::OrvoEngine::hasInstance()) return {};
    Orvo::LanguageManager* texts = Orvo::OrvoEngine::getInstance()->getLanguageManager();
    if (!texts) return {};
    return texts->getTextString(key);
}

}  // namespace

int stringToFarbe(const std::wstring& word) {
    for (const VocabularyKeyword& keyword : RULE_SUIT_WORDS) {
        if (keyword.word == word) return keyword.code;
    }
    return FARBE_NICHTS;
}

// Codes outside the table are written as NICHTS, the word that reads back as FARBE_NICHTS.
std::wstring farbeToString(int code) {
    if (code < 0 || code >= FARBE_RULE_COUNT) return L"NICHTS";
    return std::wstring(RULE_SUIT_NAMES[static_cast<size_t>(code)]);
}

// Tries the ranks, then the number words, then the general rules and last the k and g forms. The
// comparison is exact, and anything left over becomes NICHTS.
int stringToWert(const std::wstring& word) {
    for (int rank = 0; rank < RANK_COUNT; ++rank) {
        if (RULE_RANK_WORDS[static_cast<size_t>(rank)] == word) return rank;
    }
    for (size_t i = 0; i < RULE_NUMBER_WORDS.size(); ++i) {
        // Number words start at two, whose rank is 1: ZEHN at position 8 gives 9, the same as
        // "10".
        if (RULE_NUMBER_WORDS[i] == word) return static_cast<int>(i) + 1;
    }
    for (size_t i = 0; i < RANK_RULE_WORDS.size(); ++i) {
        // "NICHTS" gives 18 either way.
        if (RANK_RULE_WORDS[i] == word) return WERT_ZAHLEN + static_cast<int>(i);
    }
    // The size test leaves at least one character after the prefix. Only the spellings of
    // RULE_RANK_WORDS count there: g10 gives WERT_G_FIRST + 9, while gZEHN ends as NICHTS.
    if (word.size() > 1 && (word[0] == L'k' || word[0] == L'g')) {
        const std::wstring_view rankWord = std::wstring_view(word).substr(1);
        for (int rank = 0; rank < RANK_COUNT; ++rank) {
            if (RULE_RANK_WORDS[static_cast<size_t>(rank)] == rankWord)
                return (word[0] == L'k' ? WERT_K_FIRST : WERT_G_FIRST) + rank;
        }
    }
    return WERT_NICHTS;
}

// Undoes stringToWert for codes in range, except that number words come back as digits: ZWEI is
// read as 1 and written as "2".
std::wstring wertToString(int code) {
    if (code < 0 || code >= WERT_RULE_COUNT) return L"NICHTS";
    if (code < RANK_COUNT) return std::wstring(RULE_RANK_WORDS[static_cast<size_t>(code)]);
    // The tests must stay in ascending order, as each one relies on the smaller codes being gone.
    // The ten general rules have to fill the gap between RANK_COUNT and WERT_K_FIRST exactly, or
    // the index would miss the table.
    if (code < WERT_K_FIRST) return std::wstring(RANK_RULE_WORDS[static_cast<size_t>(code - WERT_ZAHLEN)]);
    if (code < WERT_G_FIRST) return L"k" + std::wstring(RULE_RANK_WORDS[static_cast<size_t>(code - WERT_K_FIRST)]);
    return L"g" + std::wstring(RULE_RANK_WORDS[static_cast<size_t>(code - WERT_G_FIRST)]);
}

std::wstring farbeTextKey(int code) {
    if (code < 0 || code >= FARBE_RULE_COUNT) return {};
    return std::wstring(RULE_SUIT_TEXT_KEYS[static_cast<size_t>(code)]);
}

// Keys of ranks and of k and g codes are built from their words: code 4 gives AW_5, and the k code
// of the same rank AW_k5. A change to RULE_RANK_WORDS therefore changes the keys too.
std::wstring wertTextKey(int code) {
    if (code < 0 || code >= WERT_RULE_COUNT) return {};
    if (code < RANK_COUNT) return L"AW_" + std::wstring(RULE_RANK_WORDS[static_cast<size_t>(code)]);
    if (code < WERT_K_FIRST) return std::wstring(RANK_RULE_TEXT_KEYS[static_cast<size_t>(code - WERT_ZAHLEN)]);
    return L"AW_" + wertToString(code);
}

std::wstring farbeText(int code) { return ruleTextOf(farbeTextKey(code)); }

std::wstring wertText(int code) { return ruleTextOf(wertTextKey(code)); }

int stringToStapelTyp(const std::wstring& word) {
    for (size_t type = 0; type < RULE_PILE_TYPES.size(); ++type) {
        const RulePileTypeWords& words = RULE_PILE_TYPES[type];
        // The test for an empty English name keeps an empty word from matching a type that has
        // none.
        if (words.german == word || words.digit == word || (!words.english.empty() && words.english == word))
            return static_cast<int>(type);
    }
    return STAPELTYP_BASIS;
}

std::wstring stapelTypKey(int type) {
    if (type < 0 || type >= STAPELTYP_COUNT) return {};
    return std::wstring(RULE_PILE_TYPES[static_cast<size_t>(type)].key);
}

// Takes only the words of RULE_RANK_WORDS: "2" gives 1, but ZWEI gives WRAP_RANK_OFF and so leaves
// the wrap-around inactive.
int stringToWrapRank(const std::wstring& word) {
    for (int rank = 0; rank < RANK_COUNT; ++rank) {
        if (RULE_RANK_WORDS[static_cast<size_t>(rank)] == word) return rank;
    }
    return WRAP_RANK_OFF;
}

// NONE has no special meaning for the two click lists; it is skipped like an unknown word and the
// other bits stay.
uint32_t stringToClickOnLeer(const std::wstring& list) { return parseFlagWords(list, CLICK_ON_LEER_WORDS, false); }

uint32_t stringToClickOnVerdeckt(const std::wstring& list) {
    return parseFlagWords(list, CLICK_ON_VERDECKT_WORDS, false);
}

// Here NONE is recognised and overrules the rest of the list.
uint32_t stringToMischenMode(const std::wstring& list) { return parseFlagWords(list, MISCHEN_MODE_WORDS, true); }

// Out of range gives an empty word, not NICHTS as in farbeToString, since a card face has no such
// word.
std::wstring faceSuitWord(int suit) {
    if (suit < 0 || suit >= SUIT_COUNT) return {};
    return std::wstring(RULE_FACE_SUIT_WORDS[static_cast<size_t>(suit)]);
}

std::wstring faceRankWord(int rank) {
    if (rank < 0 || rank >= RANK_COUNT) return {};
    return std::wstring(RULE_FACE_RANK_WORDS[static_cast<size_t>(rank)]);
}

}  // namespace Solitaire
