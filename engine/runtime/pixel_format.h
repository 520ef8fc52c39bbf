#pragma once
// Names of the device's pixel formats as description files and "config.cfg"
// write them, and the conversion of one pixel between its stored bytes and
// four floats.
#include <cstdint>
#include <string>

#include "platform/math/color.h"

namespace Orvo {

// The long ("D3DFMT_A8R8G8B8") or short ("A8R8G8B8") name, exact and
// case-sensitive; other text reads as a decimal number (0 without digits).
uint32_t d3dFormatFromName(const std::wstring& name);
// The long name; "D3DFMT_UNKNOWN" for 0 and every value not in the list.
std::wstring d3dFormatToName(uint32_t format);

// IEEE 754 half floats; floatToHalf cuts the mantissa (no rounding).
uint16_t floatToHalf(float value);
float halfToFloat(uint16_t half);

// Bytes of one pixel in a format with pixel access; 0 for the others.
uint32_t pixelAccessBytes(uint32_t format);
// One pixel at `address` in `format`; false for a format without access.
bool decodePixel(uint32_t format, const uint8_t* address, platform::math::Color& out);
bool encodePixel(uint32_t format, uint8_t* address, const platform::math::Color& color);

}  // namespace Orvo
