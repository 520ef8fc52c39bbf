#include "engine/resources/fonts/font_style.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/xml_node.h"

namespace Orvo {

namespace {

void readColor(XMLNode& node, const wchar_t* key, float rgba[4]) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return;
    const uint32_t argb = attribute->getHex();
    rgba[0] = float((argb >> 16) & 0xFFu) / 255.0f;
    rgba[1] = float((argb >> 8) & 0xFFu) / 255.0f;
    rgba[2] = float(argb & 0xFFu) / 255.0f;
    rgba[3] = float(argb >> 24) / 255.0f;
}

uint8_t packComponent(float c) {
    if (c >= 1.0f) return 255;
    if (c <= 0.0f) return 0;
    return uint8_t(int32_t(c * 255.0f + 0.5f));
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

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
        if (!pieces.empty()) shadowX = shadowY = XMLProperty(pieces[0]).getFloat();
        if (pieces.size() > 1) shadowY = XMLProperty(pieces[1]).getFloat();
    }
    if (XMLNode* shadow = node.getChild(L"SHADOW")) {
        readAttribute(*shadow, L"X", shadowX);
        readAttribute(*shadow, L"Y", shadowY);
    }
}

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
    return uint32_t(packComponent(rgba[3])) << 24 | uint32_t(packComponent(rgba[0])) << 16 |
           uint32_t(packComponent(rgba[1])) << 8 | uint32_t(packComponent(rgba[2]));
}

std::vector<StyledTextDraw> planStyledDraws(const FontStyle& style) {
    std::vector<StyledTextDraw> draws;
    if (style.drawBackground) {
        const uint32_t argb = packFontColor(style.background);
        if (style.samples < 1.0f) {
            draws.push_back({int32_t(style.shadowX), int32_t(style.shadowY), argb, true});
        }
        if (style.samples > 0.0f) {
            // Fractional counts below one would divide by zero; they count as one.
            const float directions = float(std::max(1, int32_t(style.samples)));
            const float steps = float(std::max(1, int32_t(style.rings)));
            for (int32_t i = 0; float(i) < style.samples; ++i) {
                const float angle = float(i) / directions * 360.0f * std::numbers::pi_v<float> / 180.0f;
                if (style.rings <= 0.0f) continue;
                int32_t k = 1;
                do {
                    draws.push_back({int32_t(float(k) * std::cos(angle) / steps * style.radius + style.shadowX),
                                     int32_t(float(k) * std::sin(angle) / steps * style.radius + style.shadowY), argb,
                                     true});
                } while (style.rings > float(k++));
            }
        }
    }
    draws.push_back({0, 0, packFontColor(style.foreground), false});
    return draws;
}

}  // namespace Orvo
