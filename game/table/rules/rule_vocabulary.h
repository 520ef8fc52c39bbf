#pragma once
// The words in which variant files write their rules: suit rules, rank
// rules, pile types, wrap-around ranks and the three flag sets of pile
// clicks and shuffles. Codes are plain ints, stored as such in piles,
// arrangements, wishes, cards and profiles; pile_rules.h gives them meaning.
#include <cstdint>
#include <string>

namespace Solitaire {

// Card suits (0..4) and suit rules (0..13). Odd suits are red; EXTRA is
// neither red nor black.
inline constexpr int32_t FARBE_KREUZ = 0;
inline constexpr int32_t FARBE_KARO = 1;
inline constexpr int32_t FARBE_PIK = 2;
inline constexpr int32_t FARBE_HERZ = 3;
inline constexpr int32_t FARBE_EXTRA = 4;
inline constexpr int32_t FARBE_ROT = 5;
inline constexpr int32_t FARBE_SCHWARZ = 6;
inline constexpr int32_t FARBE_ALLE_SELBE = 7;
inline constexpr int32_t FARBE_ALLE_WECHSEL = 8;
inline constexpr int32_t FARBE_ALLES = 9;
inline constexpr int32_t FARBE_NICHTS = 10;
inline constexpr int32_t FARBE_ROT_SCHWARZ = 11;
inline constexpr int32_t FARBE_VORHERIGE = 12;
inline constexpr int32_t FARBE_VORHERIGE_FARBE = 13;
inline constexpr int32_t FARBE_RULE_COUNT = 14;

// Card ranks (0 ace .. 12 king) and rank rules (0..48). A code n below 13
// is the rank n; the "k" codes (up to) are 23 + rank, the "g" codes (from)
// 36 + rank.
inline constexpr int32_t WERT_ASS = 0;
inline constexpr int32_t WERT_2 = 1;
inline constexpr int32_t WERT_10 = 9;
inline constexpr int32_t WERT_BUBE = 10;
inline constexpr int32_t WERT_DAME = 11;
inline constexpr int32_t WERT_KOENIG = 12;  // keyword "KÖNIG"
inline constexpr int32_t WERT_ZAHLEN = 13;
inline constexpr int32_t WERT_FIGUREN = 14;
inline constexpr int32_t WERT_STAPEL_PLUS = 15;
inline constexpr int32_t WERT_STAPEL_MINUS = 16;
inline constexpr int32_t WERT_ALLES = 17;
inline constexpr int32_t WERT_NICHTS = 18;
inline constexpr int32_t WERT_VORHERIGE = 19;
inline constexpr int32_t WERT_VORHERIGE_MINUS = 20;
inline constexpr int32_t WERT_VORHERIGE_PLUS = 21;
inline constexpr int32_t WERT_PLUS_MINUS = 22;
inline constexpr int32_t WERT_K_FIRST = 23;  // "kASS" .. "kKÖNIG" = 23..35
inline constexpr int32_t WERT_G_FIRST = 36;  // "gASS" .. "gKÖNIG" = 36..48
inline constexpr int32_t WERT_RULE_COUNT = 49;

inline constexpr int32_t RANK_COUNT = 13;
inline constexpr int32_t SUIT_COUNT = 4;  // without EXTRA

// Pile types (STAPELTYP).
inline constexpr int32_t STAPELTYP_VORRAT = 0;
inline constexpr int32_t STAPELTYP_MUELL = 1;
inline constexpr int32_t STAPELTYP_BASIS = 2;
inline constexpr int32_t STAPELTYP_TABLEAU = 3;
inline constexpr int32_t STAPELTYP_FAECHER = 4;
inline constexpr int32_t STAPELTYP_ABLAGE = 5;
inline constexpr int32_t STAPELTYP_RESERVE = 6;
inline constexpr int32_t STAPELTYP_WILDCARD = 7;
inline constexpr int32_t STAPELTYP_JOKER = 8;
inline constexpr int32_t STAPELTYP_WILDCARD_JOKER = 9;
inline constexpr int32_t STAPELTYP_COUNT = 10;

// WRAP_MODE: a rank 0..12, or 13 for "no wrap-around".
inline constexpr int32_t WRAP_RANK_OFF = 13;

// CLICK_ON_LEER bits.
inline constexpr uint32_t CLICK_LEER_HOLEN_VERKN_VERDECKT = 0x01;
inline constexpr uint32_t CLICK_LEER_HOLEN_VERKN_SICHTBAR = 0x02;
inline constexpr uint32_t CLICK_LEER_HOLEN_VERKN_ALLE = 0x03;
inline constexpr uint32_t CLICK_LEER_STAPEL_VERDECKEN = 0x04;
inline constexpr uint32_t CLICK_LEER_STAPEL_SICHTBAR = 0x08;
inline constexpr uint32_t CLICK_LEER_STAPEL_MISCHEN = 0x10;
inline constexpr uint32_t CLICK_LEER_HOLEN_XMULT = 0x20;
inline constexpr uint32_t CLICK_LEER_DO_KOVA = 0x40;
inline constexpr uint32_t CLICK_LEER_DEFAULT = 0;

// CLICK_ON_VERDECKT bits.
inline constexpr uint32_t CLICK_VERDECKT_AUFDECKEN = 0x01;
inline constexpr uint32_t CLICK_VERDECKT_MOVE_VERKN_STAPEL = 0x02;
inline constexpr uint32_t CLICK_VERDECKT_VERKN_VERDECKEN = 0x04;
inline constexpr uint32_t CLICK_VERDECKT_XMULT = 0x08;
inline constexpr uint32_t CLICK_VERDECKT_RESET_MULTIPLIER = 0x10;
inline constexpr uint32_t CLICK_VERDECKT_MAKE_AUTOTIP = 0x20;
inline constexpr uint32_t CLICK_VERDECKT_DEFAULT = CLICK_VERDECKT_AUFDECKEN;

// MISCHEN_MODE bits.
inline constexpr uint32_t MISCHEN_VERDECKT = 0x01;
inline constexpr uint32_t MISCHEN_SICHTBAR = 0x02;
inline constexpr uint32_t MISCHEN_NICHT_VERSCHIEBBAR = 0x04;
inline constexpr uint32_t MISCHEN_VERSCHIEBBAR = 0x08;
inline constexpr uint32_t MISCHEN_NICHT_ACCEPTED = 0x10;
inline constexpr uint32_t MISCHEN_ACCEPTED = 0x20;
inline constexpr uint32_t MISCHEN_DEFAULT = MISCHEN_VERDECKT;

// Parsers compare the whole word exactly (case matters, nothing trimmed);
// an unknown word gives NICHTS (suits 10, ranks 18). Writers give "NICHTS"
// for NICHTS and for every code outside the tables; ranks 1..9 are written
// as digits.
int stringToFarbe(const std::wstring& word);
std::wstring farbeToString(int code);
int stringToWert(const std::wstring& word);
std::wstring wertToString(int code);

// Language-text keys of the rules ("AF_KREUZ", "AW_KÖNIG", ...); empty for
// EXTRA and for codes outside the tables.
std::wstring farbeTextKey(int code);
std::wstring wertTextKey(int code);
// The current language's text of those keys; empty when the key is empty
// or no engine texts are there.
std::wstring farbeText(int code);
std::wstring wertText(int code);

// Pile type: the German word, the digit or the English word; any other word
// gives BASIS. The key is the tooltip text key ("VORRATS_STAPEL",
// "TABLEAU_STAPEL"); empty outside the table.
int stringToStapelTyp(const std::wstring& word);
std::wstring stapelTypKey(int type);

// One WRAP_MODE word: "ASS", "2".."10", "BUBE", "DAME", "KÖNIG"; any other
// word (the number words too) gives WRAP_RANK_OFF.
int stringToWrapRank(const std::wstring& word);

// Flag lists: the value split at blanks, the bits of every known word ORed,
// other words ignored. Only MISCHEN_MODE knows "NONE", which clears what was
// read so far and ends the list.
uint32_t stringToClickOnLeer(const std::wstring& list);
uint32_t stringToClickOnVerdeckt(const std::wstring& list);
uint32_t stringToMischenMode(const std::wstring& list);

// Face names of card-set textures: suit words "KREUZ".."HERZ" (0..3) and
// rank words "ASS", "2".."10", "BUBE", "DAME", "KOENIG" (spelled with OE,
// unlike the rule keyword). Empty outside 0..3 and 0..12.
std::wstring faceSuitWord(int suit);
std::wstring faceRankWord(int rank);

// Card colour helpers of the rules: EXTRA is neither.
inline bool isRedSuit(int suit) { return suit == FARBE_KARO || suit == FARBE_HERZ; }
inline bool isBlackSuit(int suit) { return suit == FARBE_KREUZ || suit == FARBE_PIK; }

}  // namespace Solitaire
