/*
 * Reads a text style from XML and turns it into the list of draws that produce its shadow, outline
 * and foreground. Colours are kept as four floats in the order red, green, blue, alpha and packed
 * to ARGB only when draws are planned, so two styles can be blended without rounding in between.
 * Numbers that decide how many draws there are, or how far they are shifted, are limited both
 * after reading and again in planStyledDraws, because the fields can be changed directly.
 */
#include "engine/resources/fonts/font_style.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "engine/core/logger.h"
#include "engine/core/math_helpers.h"
#include "engine/core/xml_node.h"

namespace Orvo {

namespace {

void readColor(XMLNode& node, const wchar_t* key, float rgba[4]) {
    const XMLAttribute* attribute = node.findAttribute(key);
    // A missing key leaves the colour as it was, so the field's default stands.
    if (!attribute) return;
    const uint32_t argb = attribute->getHex();
    rgba[0] = float((argb >> 16) & 0xFFu) / 255.0f;
    rgba[1] = float((argb >> 8) & 0xFFu) / 255.0f;
    rgba[2] = float(argb & 0xFFu) / 255.0f;
    rgba[3] = float(argb >> 24) / 255.0f;
}

// The ends are tested first, so a blended colour outside 0 to 1 cannot wrap around in the byte.
// Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
uint8_t packComponent(float c) {
    if (c >= 1.0f) return 255;
    if (c <= 0.0f) return 0;
    return uint8_t(int32_t(c * 255.0f + 0.5f));
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// What a style can ask of every styled draw: outline directions, rings per
// direction and offsets in pixels. One damaged number in "font.fnt" must not
// turn each text draw into millions of draws or a glyph cell of a billion
// pixels.
constexpr float MAX_STYLE_SAMPLES = 64.0f;
constexpr float MAX_STYLE_RINGS = 16.0f;
constexpr float MAX_STYLE_OFFSET = 256.0f;

// NaN reads as 0; everything else is held within [-limit, limit].
float limitStyleValue(float value, float limit) {
    // NaN is the one value unequal to itself, and std::clamp would pass it through.
    if (!(value == value)) return 0.0f;
    return std::clamp(value, -limit, limit);
}

void limitStyle(FontStyle& style) {
    const FontStyle before = style;
    style.samples = limitStyleValue(style.samples, MAX_STYLE_SAMPLES);
    style.rings = limitStyleValue(style.rings, MAX_STYLE_RINGS);
    style.radius = limitStyleValue(style.radius, MAX_STYLE_OFFSET);
    style.shadowX = limitStyleValue(style.shadowX, MAX_STYLE_OFFSET);
    style.shadowY = limitStyleValue(style.shadowY, MAX_STYLE_OFFSET);
    // Compared bit for bit, so that NaN counts as a change.
    auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    if (!same(before.samples, style.samples) || !same(before.rings, style.rings) ||
        !same(before.radius, style.radius) || !same(before.shadowX, style.shadowX) ||
        !same(before.shadowY, style.shadowY)) {
        logMessage(
            LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
            L"FontStyle \"" + style.getName() +
                L"\": SAMPLES, RINGS, RADIUS or SHADOW out of range; held at 64 samples, 16 rings, 256 pixels\n");
    }
}

}  // namespace

FontStyle::FontStyle() = default;

FontStyle::FontStyle(XMLNode& node) : NamedObject(node) { readConfig(node); }

void FontStyle::readConfig(XMLNode& node) {
    NamedObject::readConfig(node);
    readColor(node, L"COLOR_VG", foreground);
    readColor(node, L"COLOR_HG", background);
    if (const XMLAttribute* attribute = node.findAttribute(L"DRAW_HG")) drawBackground = attribute->getInt() != 0;
    readAttribute(node, L"RADIUS", radius);
    readAttribute(node, L"SAMPLES", samples);
    readAttribute(node, L"RINGS", rings);
    if (const XMLAttribute* attribute = node.findAttribute(L"SHADOW")) {
        const std::vector<std::wstring> pieces = splitAtBlanks(attribute->getValue());
        // One number serves both axes and a second replaces Y: "3" gives 3 and 3, "3 5" gives 3
        // and 5.
        if (!pieces.empty()) shadowX = shadowY = XMLProperty(pieces[0]).getFloat();
        if (pieces.size() > 1) shadowY = XMLProperty(pieces[1]).getFloat();
    }
    // Read after the attribute, so X and Y of the child node win when both forms are present.
    if (XMLNode* shadow = node.getChild(L"SHADOW")) {
        readAttribute(*shadow, L"X", shadowX);
        readAttribute(*shadow, L"Y", shadowY);
    }
    // Has to come last, so that values from each source above are held to the limits.
    limitStyle(*this);
}

// t is not clamped. Name and other base fields come from a. The background flag cannot be blended,
// so it is on when either style has it.
FontStyle lerpFontStyle(const FontStyle& a, const FontStyle& b, float t) {
    FontStyle result(a);
    for (int i = 0; i < 4; ++i) {
        result.foreground[i] = lerp(a.foreground[i], b.foreground[i], t);
        result.background[i] = lerp(a.background[i], b.background[i], t);
    }
    result.shadowX = lerp(a.shadowX, b.shadowX, t);
    result.shadowY = lerp(a.shadowY, b.shadowY, t);
    result.radius = lerp(a.radius, b.radius, t);
    result.samples = lerp(a.samples, b.samples, t);
    result.rings = lerp(a.rings, b.rings, t);
    result.drawBackground = a.drawBackground || b.drawBackground;
    return result;
}

uint32_t packFontColor(const float rgba[4]) {
    // Reorders as well as packs: {1, 0, 0, 0.5} becomes 0x80FF0000.
    return uint32_t(packComponent(rgba[3])) << 24 | uint32_t(packComponent(rgba[0])) << 16 |
           uint32_t(packComponent(rgba[1])) << 8 | uint32_t(packComponent(rgba[2]));
}

std::vector<StyledTextDraw> planStyledDraws(const FontStyle& style) {
    std::vector<StyledTextDraw> draws;
    if (style.drawBackground) {
        const uint32_t argb = packFontColor(style.background);
        // The fields are public: a style that did not come through
        // readConfig is held to the same limits here.
        const float samples = limitStyleValue(style.samples, MAX_STYLE_SAMPLES);
        const float rings = limitStyleValue(style.rings, MAX_STYLE_RINGS);
        const float radius = limitStyleValue(style.radius, MAX_STYLE_OFFSET);
        const float shadowX = limitStyleValue(style.shadowX, MAX_STYLE_OFFSET);
        const float shadowY = limitStyleValue(style.shadowY, MAX_STYLE_OFFSET);
        // Below one sample the background is drawn as a single shifted copy, a plain shadow. A
        // value between 0 and 1 also enters the outline branch, with one direction.
        if (samples < 1.0f) {
            draws.push_back({truncateToInt(shadowX), truncateToInt(shadowY), argb, true});
        }
        if (samples > 0.0f) {
            // Fractional counts below one would divide by zero; they count as one.
            const float directions = float(std::max(1, truncateToInt(samples)));
            const float steps = float(std::max(1, truncateToInt(rings)));
            // Directions are spread evenly over the circle, and each gets rings at growing
            // distance, all shifted by the shadow offset. With 4 samples, 2 rings and radius 2 the
            // angles are 0, 90, 180 and 270 degrees at distances 1 and 2: 8 background draws. The
            // limits allow at most 64 * 16 = 1024.
            for (int32_t i = 0; float(i) < samples; ++i) {
                const float angle = float(i) / directions * 360.0f * std::numbers::pi_v<float> / 180.0f;
                // The loop below tests after its body, so without this line zero rings would still
                // add one draw per direction.
                if (rings <= 0.0f) continue;
                int32_t k = 1;
                do {
                    draws.push_back({truncateToInt(float(k) * std::cos(angle) / steps * radius + shadowX),
                                     truncateToInt(float(k) * std::sin(angle) / steps * radius + shadowY), argb, true});
                } while (rings > float(k++));
            }
        }
    }
    // The foreground comes last so that it covers the background passes, and it is planned even
    // when there are none.
    draws.push_back({0, 0, packFontColor(style.foreground), false});
    return draws;
}

}  // namespace Orvo
