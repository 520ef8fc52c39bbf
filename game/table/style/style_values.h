#pragma once
// How the appearance files write their values: lists of numbers separated
// by blanks, colours as hexadecimal AARRGGBB words.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/math/color.h"

namespace Orvo {
class XMLNode;
}

namespace Solitaire {

// The numbers of the attribute split at blanks; empty when it is missing.
std::vector<float> readNumbers(const Orvo::XMLNode& node, const wchar_t* key);
std::vector<uint32_t> readUnsignedNumbers(const Orvo::XMLNode& node, const wchar_t* key);
// Each word read as 0xAARRGGBB, each byte / 255.
std::vector<platform::math::Color> readColors(const Orvo::XMLNode& node, const wchar_t* key);
// The numbers as the reader takes them back, separated by one blank.
std::wstring formatNumbers(std::initializer_list<float> numbers);

}  // namespace Solitaire
