/*
 * Turns colours, number lists, vectors and unsigned numbers into the text and nodes a scene is
 * saved as, and packed colours back into floats. The functions keep no state; each works only on
 * its arguments.
 */
#include "engine/scene/scene_saving.h"

#include "engine/core/xml_node.h"
#include "platform/os/numbers.h"

namespace Orvo {

uint32_t colourToArgb(const float rgba[4]) {
    auto channel = [](float value) -> uint32_t {
        if (value >= 1.0f) return 255;
        if (value <= 0.0f) return 0;
        // Adding 0.5 rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, so {1, 0.5, 0, 1}
        // becomes 0xFFFF8000.
        return uint32_t(value * 255.0f + 0.5f);
    };
    return channel(rgba[3]) << 24 | channel(rgba[0]) << 16 | channel(rgba[1]) << 8 | channel(rgba[2]);
}

// Each byte comes back unchanged through colourToArgb, so a colour does not drift when it is
// loaded and saved again.
void argbToColour(uint32_t argb, float rgba[4]) {
    rgba[0] = float((argb >> 16) & 0xFF) / 255.0f;
    rgba[1] = float((argb >> 8) & 0xFF) / 255.0f;
    rgba[2] = float(argb & 0xFF) / 255.0f;
    rgba[3] = float((argb >> 24) & 0xFF) / 255.0f;
}

std::wstring floatList(const float* values, std::size_t count) {
    std::wstring text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) text += L' ';
        text += XMLProperty(values[i]).copyValue();
    }
    return text;
}

std::wstring intList(const int32_t* values, std::size_t count) {
    std::wstring text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) text += L' ';
        text += platform::os::formatInt(values[i]);
    }
    return text;
}

void writeVectorNode(XMLNode& parent, const wchar_t* name, const platform::math::Vector3& v) {
    XMLNode& node = parent.addChild(name);
    node.addAttribute(L"X", v.x);
    node.addAttribute(L"Y", v.y);
    node.addAttribute(L"Z", v.z);
}

void writeQuaternionNode(XMLNode& parent, const wchar_t* name, const platform::math::Quaternion& q) {
    XMLNode& node = parent.addChild(name);
    node.addAttribute(L"X", q.x);
    node.addAttribute(L"Y", q.y);
    node.addAttribute(L"Z", q.z);
    node.addAttribute(L"W", q.w);
}

std::wstring binaryDigits(uint32_t value) {
    std::wstring digits;
    // The loop runs before it tests, so 0 gives "0" and not an empty text; 6 grows as "0", "10",
    // "110".
    do {
        digits.insert(digits.begin(), wchar_t(L'0' + (value & 1u)));
        value >>= 1;
    } while (value);
    return digits;
}

}  // namespace Orvo
