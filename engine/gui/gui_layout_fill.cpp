// Docking of children along the edges of the space still free inside a
// window: TOP, BOTTOM, LEFT, RIGHT and FILL, in child-list order.

#include <string>

#include "engine/gui/gui_layout.h"
#include "engine/gui/gui_window.h"

namespace Orvo {

namespace {

// A coordinate of one axis: a share of the window's extent plus pixels.
struct Coord {
    // Share and pixels stay apart, so edges can be added and subtracted without knowing the
    // window's size in pixels.
    float rel = 0.0f;
    float off = 0.0f;
    Coord operator-(const Coord& o) const { return {rel - o.rel, off - o.off}; }
    Coord& operator+=(const Coord& o) {
        rel += o.rel;
        off += o.off;
        return *this;
    }
    Coord& operator-=(const Coord& o) {
        rel -= o.rel;
        off -= o.off;
        return *this;
    }
};

Coord xOf(const GUIPosParam& p) { return {p.x_rel, p.x_off}; }
Coord yOf(const GUIPosParam& p) { return {p.y_rel, p.y_off}; }
void setX(GUIPosParam& p, const Coord& c) {
    p.x_rel = c.rel;
    p.x_off = c.off;
}
void setY(GUIPosParam& p, const Coord& c) {
    p.y_rel = c.rel;
    p.y_off = c.off;
}

bool isDockWord(const std::wstring& word) {
    return word == L"LEFT" || word == L"RIGHT" || word == L"TOP" || word == L"BOTTOM" || word == L"FILL";
}

// A dock word alone is not enough; the child must also be usable for the layout manager.
bool isDocked(const GUIWindow& child) {
    const GUIWindowOptions& o = child.getOptions();
    return o.usableForLayoutManager && isDockWord(o.layoutParam);
}

void dock(GUIWindow& window, float offsetX, float offsetY) {
    GUIWindowList list;
    for (GUIWindow* child : window.children()) {
        if (isDocked(*child)) list.push_back(child);
    }
    // lo and hi bound the space still free, at first the whole window. After a TOP child 30 pixels
    // high, loY is (0, 30), so a LEFT child gets the height (1, 0) - (0, 30) = (1, -30), the full
    // extent less 30 pixels.
    Coord loX, loY, hiX{1.0f, 0.0f}, hiY{1.0f, 0.0f};
    for (GUIWindow* child : list) {
        GUIRectParams& rp = child->getRectParams();
        GUIPosParam& p = rp.position;
        GUIPosParam& s = rp.size;
        GUIPosParam e;
        const std::wstring& side = child->getOptions().layoutParam;
        if (side == L"TOP") {
            setX(p, loX);
            setY(p, loY);
            setX(s, hiX - loX);
            // e receives the effective size, so the width must be set first. The edge then moves
            // by what the child really takes up, not by its configured height.
            getEffectiveSize(rp, e, window);
            loY += yOf(e);
        } else if (side == L"BOTTOM") {
            setX(p, loX);
            setX(s, hiX - loX);
            getEffectiveSize(rp, e, window);
            // The position needs the effective height, so it is set after the measuring.
            setY(p, hiY - yOf(e));
            hiY -= yOf(e);
        } else if (side == L"LEFT") {
            setX(p, loX);
            setY(p, loY);
            setY(s, hiY - loY);
            getEffectiveSize(rp, e, window);
            loX += xOf(e);
        } else if (side == L"RIGHT") {
            getEffectiveSize(rp, e, window);
            setX(p, hiX - xOf(e));
            setY(p, loY);
            setY(s, hiY - loY);
            getEffectiveSize(rp, e, window);
            hiX -= xOf(e);
        } else {  // FILL
            setX(p, loX);
            setY(p, loY);
            setY(s, hiY - loY);
            setX(s, hiX - loX);
            getEffectiveSize(rp, e, window);
            // FILL uses up the width it took, so a second FILL child finds none left unless the
            // first was held to a smaller size.
            hiX -= xOf(e);
        }
        // Added after the edges have moved, so the shift takes no space from later children. Each
        // layout sets the position anew, so the offset does not add up over repeated calls.
        p.x_off += offsetX;
        p.y_off += offsetY;
    }
}

}  // namespace

void GUILayoutFILL::layout(GUIWindow& window) { dock(window, 0.0f, 0.0f); }

bool GUILayoutFILL::places(const GUIWindow& child) const { return isDocked(child); }

void GUILayoutFILL_WOffset::layout(GUIWindow& window) { dock(window, offsetX, offsetY); }

bool GUILayoutFILL_WOffset::places(const GUIWindow& child) const { return isDocked(child); }

}  // namespace Orvo
