/*
 * Tries 6 to 16 digits, parsing each text back, and settles for 17. NaN equals nothing, itself
 * included, and is written as 0.
 */
#include "game/table/stats/round_trip_number.h"

#include "platform/os/numbers.h"

namespace Solitaire {

std::wstring formatRoundTrip(double value) {
    if (!(value == value)) return L"0";
    for (int digits = 6; digits < 17; ++digits) {
        std::wstring text = platform::os::formatGeneral(value, digits);
        if (platform::os::parseDouble(text) == value) return text;
    }
    return platform::os::formatGeneral(value, 17);
}

}  // namespace Solitaire
