#pragma once
// Numbers the player keeps across sessions (play time, achievement totals)
// are written so that reading them back gives the same value: the shortest
// "%g" form that parses back exactly, at most 17 significant digits.
#include <string>

namespace Solitaire {

std::wstring formatRoundTrip(double value);

}  // namespace Solitaire
