#pragma once

// A scalable frame drawn from nine images: four edges, four corners and a
// fill. The nine parts are plain windows sharing the frame's rectangle;
// corners keep a fixed border, edges stretch (or repeat) along their side
// and the fill covers the inside. The parts ignore input, so hover, press
// and drag reach the frame; the frame's other children draw over them.

#include <array>
#include <string>

#include "engine/gui/gui_window.h"

namespace Orvo {

class GUIFrame : public GUIWindow {
public:
    // Part order: top, bottom, right, left edge; top-left, top-right,
    // bottom-right, bottom-left corner; fill.
    enum Part { TOP, BOTTOM, RIGHT, LEFT, TOP_LEFT, TOP_RIGHT, BOTTOM_RIGHT, BOTTOM_LEFT, FILL, PART_COUNT };

    explicit GUIFrame(XMLNode& node);
    GUIFrame(const GUIFrame& other);

    GUIWindow* clone() const override;
    void setUserId(const std::wstring& id) override;
    void drawShape() override;
    bool hasShape() const override;
    void drawSelf() override;
    // Paints its parts (or its own layers) beyond what the drawer knows of.
    bool paintsOnlyInsideRect() const override { return false; }
    void removeAllChildren() override;
    void copyFromVorlage(GUIWindow* vorlage, const unsigned& mask) override;
    bool shouldDrawChild(unsigned index, GUIWindow* child) override;

    GUIWindow* getPart(Part part) const { return parts[part]; }
    // Border widths: left, top, right, bottom.
    const std::array<float, 4>& getBorderRel() const { return borderRel; }
    const std::array<float, 4>& getBorderOff() const { return borderOff; }

private:
    bool isPart(const GUIWindow* window) const;
    void adoptParts();
    void layoutParts();

    std::array<GUIWindow*, PART_COUNT> parts{};
    std::array<float, 4> borderRel{0.0f, 0.0f, 0.0f, 0.0f};
    std::array<float, 4> borderOff{20.0f, 20.0f, 20.0f, 20.0f};
};

// A list of up to six border numbers expanded to left, top, right, bottom:
// one number for all sides, the second for top and bottom, the third for
// the right and the fourth for the bottom; with divisors, a fifth divides
// all four sides, a sixth takes over top and bottom.
std::array<float, 4> expandFrameBorders(const std::wstring& text, bool withDivisors);

}  // namespace Orvo
