#pragma once
// What a formatted number shows of its value, for callers that remember a
// text by its values instead of formatting it again.
#include <cstddef>
#include <string_view>
#include <vector>

namespace Orvo {

// What a caller can key a formatted text on instead of its output: for
// each of argCount arguments, the decimals a fixed-point conversion ("%.0f",
// "%F") shows of it, else -1 (another conversion, a precision from an
// argument, or none reads it). A value rounded to those decimals, half to
// even, gives the same text.
std::vector<int> fixedDecimalsOfArgs(std::wstring_view format, std::size_t argCount);

}  // namespace Orvo
