#pragma once
// The textual forms scene objects are saved in: colours as one hexadecimal
// AARRGGBB number, lists of numbers joined by one blank, vectors and
// quaternions as child nodes of X, Y, Z (and W) attributes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace Orvo {

class XMLNode;

// A colour of four floats (red, green, blue, alpha) as 0xAARRGGBB: a
// channel of at least 1 is 255, one of at most 0 is 0, others value × 255
// + 0.5 truncated.
uint32_t colourToArgb(const float rgba[4]);
// The reverse: each byte / 255 into red, green, blue, alpha.
void argbToColour(uint32_t argb, float rgba[4]);
// The numbers as the writer formats floats, joined by one blank.
std::wstring floatList(const float* values, std::size_t count);
std::wstring intList(const int32_t* values, std::size_t count);
// A child node with X, Y, Z (and W) attributes.
void writeVectorNode(XMLNode& parent, const wchar_t* name, const platform::math::Vector3& v);
void writeQuaternionNode(XMLNode& parent, const wchar_t* name, const platform::math::Quaternion& q);
// An unsigned number in binary digits ("101" for 5), as LIGHT_TYPE is read.
std::wstring binaryDigits(uint32_t value);

}  // namespace Orvo
