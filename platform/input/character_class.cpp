// Character classes of typed characters, by Unicode blocks: exact for ASCII
// and Latin-1, by block for the scripts keyboard layouts type beyond them.
#include <iterator>

#include "platform/input/keyboard_layout.h"

namespace platform::input {

namespace {

struct Range {
    uint32_t first;
    uint32_t last;
};

// Letters: Latin, IPA, Greek, Cyrillic, Armenian, Hebrew, Arabic, the Indic
// scripts' letter areas, Thai, Georgian, Hangul Jamo, Latin Extended
// Additional, Greek Extended, kana, CJK and Hangul syllables, fullwidth Latin.
constexpr Range kLetters[] = {
    {0x00C0, 0x00D6}, {0x00D8, 0x00F6}, {0x00F8, 0x02AF}, {0x0370, 0x0373}, {0x0376, 0x037D}, {0x0386, 0x0386},
    {0x0388, 0x03FF}, {0x0400, 0x0481}, {0x048A, 0x052F}, {0x0531, 0x0556}, {0x0561, 0x0587}, {0x05D0, 0x05EA},
    {0x0620, 0x064A}, {0x0671, 0x06D3}, {0x0904, 0x0939}, {0x0E01, 0x0E30}, {0x10A0, 0x10FF}, {0x1100, 0x11FF},
    {0x1E00, 0x1FBC}, {0x1FC2, 0x1FCC}, {0x1FD0, 0x1FDB}, {0x1FE0, 0x1FEC}, {0x1FF2, 0x1FFC}, {0x3041, 0x3096},
    {0x30A1, 0x30FA}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A},
};

// Decimal digits of other scripts (the ASCII ones are handled first).
constexpr Range kDigits[] = {
    {0x0660, 0x0669}, {0x06F0, 0x06F9}, {0x0966, 0x096F}, {0x0E50, 0x0E59}, {0xFF10, 0xFF19},
};

// Punctuation and symbols: general punctuation, super- and subscripts,
// currency, letterlike symbols to the miscellaneous symbols and arrows, CJK
// punctuation, fullwidth punctuation.
constexpr Range kPunctuation[] = {
    {0x037E, 0x037E}, {0x0387, 0x0387}, {0x055A, 0x055F}, {0x0589, 0x058A}, {0x060C, 0x060D}, {0x061B, 0x061F},
    {0x2010, 0x2027}, {0x2030, 0x205E}, {0x2070, 0x209F}, {0x20A0, 0x20CF}, {0x2100, 0x2BFF}, {0x3001, 0x3003},
    {0x3008, 0x3011}, {0xFF01, 0xFF0F}, {0xFF1A, 0xFF20}, {0xFF3B, 0xFF40}, {0xFF5B, 0xFF65},
};

template <size_t N>
bool inRanges(const Range (&ranges)[N], uint32_t c) {
    for (const Range& r : ranges) {
        if (c >= r.first && c <= r.last) return true;
    }
    return false;
}

}  // namespace

CharacterClass classifyCharacter(wchar_t character) {
    const uint32_t c = static_cast<uint32_t>(character);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return CharacterClass::Control;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return CharacterClass::Letter;
    if (c >= '0' && c <= '9') return CharacterClass::Digit;
    if (c == ' ') return CharacterClass::Other;
    if (c < 0x7F) return CharacterClass::Punctuation;
    if (c < 0x100) {
        switch (c) {
        case 0xA0: return CharacterClass::Other;
        case 0xAA:
        case 0xB5:
        case 0xBA: return CharacterClass::Letter;
        case 0xB2:
        case 0xB3:
        case 0xB9: return CharacterClass::Digit;
        case 0xD7:
        case 0xF7: return CharacterClass::Punctuation;
        default: return c < 0xC0 ? CharacterClass::Punctuation : CharacterClass::Letter;
        }
    }
    if (inRanges(kLetters, c)) return CharacterClass::Letter;
    if (inRanges(kDigits, c)) return CharacterClass::Digit;
    if (inRanges(kPunctuation, c)) return CharacterClass::Punctuation;
    return CharacterClass::Other;
}

}  // namespace platform::input
