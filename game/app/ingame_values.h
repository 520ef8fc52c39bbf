#pragma once
// The small rules behind the in-game display: which medal a goal window
// shows for a value and its three thresholds, the alpha of the frames drawn
// behind labels, and the success rate of the statistics texts.
#include <array>
#include <cstdint>
#include <string>

namespace Solitaire {

// What a goal display ("I_Combo" with "I_ComboANI", "I_Item" with
// "I_ItemANI") shows for value v.
struct GoalDisplayStep {
    // Goal of the goal window: "NIX", "BRONZE", "SILBER", "GOLD" or "WEG".
    const wchar_t* goal = L"NIX";
    // The second value formatted into the text.
    uint32_t second = 0;
    // True: the text id followed by "_GOAL" is used.
    bool nextGoalText = false;
};

// Thresholds in the catalogue's order: gold, silver, bronze. While v is
// below a threshold (tried bronze, silver, gold; unsigned, strict) that one
// is shown as the next goal; once every threshold is reached the window
// shows "GOLD" with the plain text and `reached` as second value. A variant
// without this goal kind shows "WEG" with the plain text.
GoalDisplayStep goalDisplayStep(uint32_t value, const std::array<uint32_t, 3>& goldSilverBronze, bool defined,
                                uint32_t reached);

// A fraction (absolute alpha times a factor) as a colour byte: 255 at 1 or
// more, 0 at 0 or less, else value × 255 + 0.5 truncated.
uint8_t alphaByte(double value);

// Won games in percent of the finished ones (won + ended without a win),
// truncated; 0 while no game has been finished.
uint32_t successRatePercent(uint32_t won, uint32_t ended);

// The number with the separator between groups of three digits and a
// leading minus for negative values (1234567 gives "1.234.567" with ".").
std::wstring groupedNumber(int64_t value, wchar_t separator = L'.');

// The mark between groups of three digits in the language of this code:
// "," in English, "." in German and any other language.
wchar_t thousandsSeparator(const std::wstring& languageCode);

}  // namespace Solitaire
