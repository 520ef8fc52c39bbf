/*
 * Builds a frame from nine child windows and lays them out from four border widths, each with a
 * relative and a pixel share. The XML constructor creates the parts, applies the vorlage, reads
 * borders and textures, and only then adopts the parts as children; a copy clones the parts and
 * adopts them in the same way. Drawing goes through the parts array, while shouldDrawChild leaves
 * the parts out of the ordinary child drawing so that they appear once. Clearing the children
 * spares the parts.
 */
#include "engine/gui/controls/gui_frame.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <vector>

#include "engine/core/xml_node.h"
#include "engine/gui/gui_system.h"
#include "engine/resources/sprites/sprite_draw_params.h"

namespace Orvo {

namespace {

// Indexed by Part, so the order must follow the enum. The corners share suffixes with the side
// edges, so a name does not identify a part; use the index.
constexpr const wchar_t* FRAME_PART_SUFFIX[GUIFrame::PART_COUNT] = {
    L"_TOP", L"_BOTTOM", L"_RIGHT", L"_LEFT", L"_LEFT", L"_RIGHT", L"_RIGHT", L"_LEFT", L"_FILL"};
// Also indexed by Part; each node holds the textures of one part.
constexpr const wchar_t* FRAME_PART_TEXTURES[GUIFrame::PART_COUNT] = {
    L"TEXTURES_2D_TOP",          L"TEXTURES_2D_BOTTOM",      L"TEXTURES_2D_RIGHT",
    L"TEXTURES_2D_LEFT",         L"TEXTURES_2D_TOP_LEFT",    L"TEXTURES_2D_TOP_RIGHT",
    L"TEXTURES_2D_BOTTOM_RIGHT", L"TEXTURES_2D_BOTTOM_LEFT", L"TEXTURES_2D_FILL"};

// Junk and non-finite words become 0 instead of being dropped, so later numbers keep their places:
// "5 x 7" gives 5, 0, 7. Trailing characters are ignored, so "10px" gives 10.
std::vector<float> frameNumbers(const std::wstring& text) {
    std::vector<float> out;
    for (const std::wstring& word : splitAtBlanks(text)) {
        wchar_t* end = nullptr;
        const float value = std::wcstof(word.c_str(), &end);
        out.push_back(end != word.c_str() && std::isfinite(value) ? value : 0.0f);
    }
    return out;
}

// A divisor of 0 (or junk) leaves the sides as written rather than
// turning the frame into infinities.
void divideFrameSides(float& a, float& b, float divisor) {
    if (divisor == 0.0f) return;
    a /= divisor;
    b /= divisor;
}

}  // namespace

// Later numbers overwrite what earlier ones filled in: "1 2 3" gives left 1, top 2, right 3,
// bottom 2. Empty text gives four zeros.
std::array<float, 4> expandFrameBorders(const std::wstring& text, bool withDivisors) {
    const std::vector<float> n = frameNumbers(text);
    std::array<float, 4> out{0.0f, 0.0f, 0.0f, 0.0f};
    if (n.empty()) return out;
    out.fill(n[0]);
    if (n.size() >= 2) out[1] = out[3] = n[1];
    if (n.size() >= 3) out[2] = n[2];
    if (n.size() >= 4) out[3] = n[3];
    // Divisors let relative borders be written in image pixels: "8 4 8 4 32 64" gives 0.25 for
    // left and right and 0.0625 for top and bottom.
    if (withDivisors && n.size() == 5) {
        divideFrameSides(out[0], out[2], n[4]);
        divideFrameSides(out[1], out[3], n[4]);
    } else if (withDivisors && n.size() >= 6) {
        divideFrameSides(out[0], out[2], n[4]);
        divideFrameSides(out[1], out[3], n[5]);
    }
    return out;
}

GUIFrame::GUIFrame(XMLNode& node) : GUIWindow(node) {
    // The parts come before applyVorlage, because copyFromVorlage can fill only parts that exist.
    for (int i = 0; i < PART_COUNT; ++i) parts[i] = new GUIWindow(getName() + FRAME_PART_SUFFIX[i]);
    applyVorlage(vorlagePre);

    for (GUIWindow* part : parts) {
        GUIDrawOptions& d = part->getDrawOptions();
        // The parts start from the frame's drawing settings, are released from what the copy holds
        // and then scale by default; their textures are read further down.
        d = drawOptions;
        d.releaseAll();
        d.drawTypeX = d.drawTypeY = SDP_SCALE;
        d.shapeDrawTypeX = d.shapeDrawTypeY = SDP_SCALE;
        d.backDrawTypeX = d.backDrawTypeY = SDP_SCALE;
        part->getOptions().usableForLayoutManager = false;
    }
    // Edges repeat along their length, the fill both ways, corners scale.
    if (drawOptions.drawTypeX == SDP_REPEAT || drawOptions.drawTypeY == SDP_REPEAT) {
        // Each edge takes only the mode of its long axis. With X repeating and Y scaling, top and
        // bottom repeat, left and right scale, and the fill repeats in X alone.
        for (Part p : {TOP, BOTTOM}) parts[p]->getDrawOptions().drawTypeX = drawOptions.drawTypeX;
        for (Part p : {LEFT, RIGHT}) parts[p]->getDrawOptions().drawTypeY = drawOptions.drawTypeY;
        parts[FILL]->getDrawOptions().drawTypeX = drawOptions.drawTypeX;
        parts[FILL]->getDrawOptions().drawTypeY = drawOptions.drawTypeY;
    }

    // Without FRAME_PARAMS no layout is made here, and the parts keep the rectangles they have by
    // then. A missing REL or OFF keeps that border's earlier value.
    if (const XMLNode* params = node.getChild(L"FRAME_PARAMS")) {
        if (const XMLNode* border = params->getChild(L"RAND_SIZE")) {
            if (const XMLAttribute* a = border->findAttribute(L"REL"))
                borderRel = expandFrameBorders(a->getValue(), true);
            if (const XMLAttribute* a = border->findAttribute(L"OFF"))
                borderOff = expandFrameBorders(a->getValue(), false);
        }
        layoutParts();
        for (int i = 0; i < PART_COUNT; ++i)
            if (const XMLNode* textures = params->getChild(FRAME_PART_TEXTURES[i]))
                parts[i]->getDrawOptions().readTextures(*textures);
    }
    // Comes after the layout so that resetGoals works on the final rectangles.
    adoptParts();
    for (GUIWindow* part : parts) part->copyTooltipParams(*this);
    setUserId(userId);
}

// The borders are copied for the getters only; the cloned parts bring their own rectangles, so no
// new layout is needed.
GUIFrame::GUIFrame(const GUIFrame& other) : GUIWindow(other), borderRel(other.borderRel), borderOff(other.borderOff) {
    for (int i = 0; i < PART_COUNT; ++i) parts[i] = other.parts[i]->clone();
    adoptParts();
    setUserId(userId);
}

void GUIFrame::adoptParts() {
    for (GUIWindow* part : parts) {
        GUIWindowOptions& o = part->getOptions();
        o.activateParent = true;
        o.inputIgnore = GUIWindowOptions::INPUT_IGNORE_SELF;
        o.moveParent = true;
        part->resetGoals();
        // The frame takes over the part's only reference.
        if (!GUIWindow::addChild(part, true, false)) part->release();
    }
}

// Corners take the border sizes, and edges and fill take what is left between them. With no
// relative share, 20 pixels on each side and a frame of 200 by 100, the top edge lies at (20, 0)
// with size 160 by 20, the fill at (20, 20) with 160 by 60 and the bottom-right corner at (180,
// 80).
void GUIFrame::layoutParts() {
    const auto [Rl, Rt, Rr, Rb] = borderRel;
    const auto [Ol, Ot, Or, Ob] = borderOff;
    struct Geometry {
        float px, py, pox, poy, sx, sy, sox, soy;
    };
    const Geometry table[PART_COUNT] = {{Rl, 0, Ol, 0, 1 - Rl - Rr, Rt, -(Ol + Or), Ot},         // top edge
                                        {Rl, 1 - Rb, Ol, -Ob, 1 - Rl - Rr, Rb, -(Ol + Or), Ob},  // bottom edge
                                        {1 - Rr, Rt, -Or, Ot, Rr, 1 - Rt - Rb, Or, -(Ot + Ob)},  // right edge
                                        {0, Rt, 0, Ot, Rl, 1 - Rt - Rb, Ol, -(Ot + Ob)},         // left edge
                                        {0, 0, 0, 0, Rl, Rt, Ol, Ot},                            // top-left
                                        {1 - Rr, 0, -Or, 0, Rr, Rt, Or, Ot},                     // top-right
                                        {1 - Rr, 1 - Rb, -Or, -Ob, Rr, Rb, Or, Ob},              // bottom-right
                                        {0, 1 - Rb, 0, -Ob, Rl, Rb, Ol, Ob},                     // bottom-left
                                        {Rl, Rt, Ol, Ot, 1 - Rl - Rr, 1 - Rt - Rb, -(Ol + Or), -(Ot + Ob)}};  // fill
    for (int i = 0; i < PART_COUNT; ++i) {
        const Geometry& g = table[i];
        GUIRectParams& r = parts[i]->getRectParams();
        r.position.x_rel = g.px;
        r.position.y_rel = g.py;
        r.position.x_off = g.pox;
        r.position.y_off = g.poy;
        r.size.x_rel = g.sx;
        r.size.y_rel = g.sy;
        r.size.x_off = g.sox;
        r.size.y_off = g.soy;
    }
}

GUIWindow* GUIFrame::clone() const { return new GUIFrame(*this); }

void GUIFrame::setUserId(const std::wstring& id) {
    GUIWindow::setUserId(id);
    for (GUIWindow* part : parts)
        if (part) part->setUserId(id);
}

void GUIFrame::drawShape() {
    for (GUIWindow* part : parts) part->drawShape();
}

bool GUIFrame::hasShape() const {
    for (const GUIWindow* part : parts)
        if (part && part->hasShape()) return true;
    return false;
}

// Paints the parts in enum order, the fill last.
void GUIFrame::drawSelf() {
    for (GUIWindow* part : parts) part->drawSelf();
}

bool GUIFrame::isPart(const GUIWindow* window) const {
    return std::find(parts.begin(), parts.end(), window) != parts.end();
}

void GUIFrame::removeAllChildren() {
    // The window's detach runs on the content alone, last child first; the
    // parts keep their places.
    GUIWindowList kept;
    GUIWindowList content;
    for (GUIWindow* child : childList) (isPart(child) ? kept : content).push_back(child);
    // With content A, B the list becomes B, A for the base call. The parts are out of the list
    // meanwhile, so they are not detached.
    childList.assign(content.rbegin(), content.rend());
    GUIWindow::removeAllChildren();
    childList = kept;
}

void GUIFrame::copyFromVorlage(GUIWindow* vorlage, const unsigned& mask) {
    GUIWindow::copyFromVorlage(vorlage, mask);
    auto* frame = dynamic_cast<GUIFrame*>(vorlage);
    if (!frame || frame == this) return;
    // Position and size always go along, since the border layout lives in the parts' rectangles.
    const unsigned partMask = (frame->getVorlageMask() & mask) | GUIVorlage::POSITION | GUIVorlage::SIZE;
    for (int i = 0; i < PART_COUNT; ++i)
        if (parts[i] && frame->parts[i]) parts[i]->copyFromVorlage(frame->parts[i], partMask);
}

// Parts are already painted by drawSelf and drawShape; only the other children are left to the
// usual child drawing.
bool GUIFrame::shouldDrawChild(unsigned, GUIWindow* child) { return !isPart(child); }

}  // namespace Orvo
