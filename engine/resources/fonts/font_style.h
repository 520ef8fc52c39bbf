#pragma once
// How a text is coloured: a foreground colour and, when drawn, a background
// colour used for a shadow or an outline made of rings around the shadow
// offset.
#include <cstdint>
#include <vector>

#include "engine/core/named_object.h"

namespace Orvo {

class XMLNode;

class FontStyle : public NamedObject {
public:
    // Opaque white text, transparent black background, no background drawn.
    FontStyle();
    // From a FONTSTYLE node; colours the node lacks keep the defaults above.
    explicit FontStyle(XMLNode& node);
    FontStyle(const FontStyle& other) = default;
    FontStyle& operator=(const FontStyle& other) = default;

    void readConfig(XMLNode& node) override;

    // r, g, b, a in [0, 1].
    float foreground[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float background[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool drawBackground = false;
    float radius = 0.0f;
    float samples = 0.0f;
    float rings = 0.0f;
    float shadowX = 0.0f;
    float shadowY = 0.0f;
};

// a + (b - a) * t for every colour component, the shadow, radius, samples
// and rings; the background is drawn when either style draws it. The other
// fields are a's.
FontStyle lerpFontStyle(const FontStyle& a, const FontStyle& b, float t);

// A8R8G8B8 from float components: >= 1 gives 255, <= 0 gives 0, else the
// rounded value.
uint32_t packFontColor(const float rgba[4]);

// One text draw of a styled text: the offset of the rectangle, the colour
// and whether it is a background (shadow or outline) draw.
struct StyledTextDraw {
    int32_t dx = 0;
    int32_t dy = 0;
    uint32_t argb = 0;
    bool background = false;
};

// The draws a style asks for, in drawing order: the background draws (one at
// the shadow offset without samples, else samples directions times the
// rings), then the foreground draw at offset 0.
std::vector<StyledTextDraw> planStyledDraws(const FontStyle& style);

}  // namespace Orvo
