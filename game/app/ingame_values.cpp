/*
 * Pure helpers that turn numbers into what is displayed; they keep no state and do not call each
 * other.
 */
#include "game/app/ingame_values.h"

namespace Solitaire {

// Tests from bronze upwards, so the thresholds must not fall from bronze to gold. With gold 100,
// silver 50 and bronze 20, a value of 30 gives BRONZE, the next threshold 50 and true.
GoalDisplayStep goalDisplayStep(uint32_t value, const std::array<uint32_t, 3>& goldSilverBronze, bool defined,
                                uint32_t reached) {
    if (!defined) return {L"WEG", reached, false};
    const uint32_t gold = goldSilverBronze[0], silver = goldSilverBronze[1], bronze = goldSilverBronze[2];
    if (value < bronze) return {L"NIX", bronze, true};
    if (value < silver) return {L"BRONZE", silver, true};
    if (value < gold) return {L"SILBER", gold, true};
    return {L"GOLD", reached, false};
}

// Clamps before the cast, then rounds to nearest: 0.5 gives 128.
uint8_t alphaByte(double value) {
    if (value >= 1.0) return 255;
    if (value <= 0.0) return 0;
    return static_cast<uint8_t>(value * 255.0 + 0.5);
}

// Works in 64 bits so neither sum nor product overflows, and rounds down: 2 won and 1 ended give
// 66.
uint32_t successRatePercent(uint32_t won, uint32_t ended) {
    const uint64_t finished = static_cast<uint64_t>(won) + ended;
    if (finished == 0) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(won) * 100u / finished);
}

std::wstring groupedNumber(int64_t value, wchar_t separator) {
    const bool negative = value < 0;
    // Through the unsigned type, so the lowest value has a magnitude too.
    uint64_t magnitude = negative ? 0u - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::wstring digits = std::to_wstring(magnitude);
    // Goes from the right and stops at three digits or fewer, so no separator leads: 1234567
    // becomes 1234.567, then 1.234.567.
    for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, separator);
    return negative ? L"-" + digits : digits;
}

wchar_t thousandsSeparator(const std::wstring& languageCode) { return languageCode == L"EN" ? L',' : L'.'; }

}  // namespace Solitaire
