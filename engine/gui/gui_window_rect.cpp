// Screen rectangles of GUI windows: the rect params inside the parent's
// rectangle, aspect fitting, size limits, movers, layout and children; and
// the overlap query the press handlers ask.

#include <cmath>
#include <limits>

#include "engine/gui/gui_layout.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/os/test_reset.h"

namespace Orvo {

namespace {

uint32_t testScreenWidth = 0;
uint32_t testScreenHeight = 0;

bool has(uint32_t code, uint32_t bit) { return (code & bit) != 0; }

// Width from height (x) or height from width (y) for one AS_VERH axis:
// front anchor extends from the minimum edge, back anchor from the maximum
// edge, centre anchor around the middle with the offset on each side.
void fitAxis(float& lo, float& hi, float other, float screenOther, float rel, float off, float relScreen, bool front,
             bool centre, bool back) {
    if (front) {
        hi = lo + relScreen * screenOther + rel * other + off;
    } else if (back) {
        lo = hi - (relScreen * screenOther + rel * other + off);
    } else if (centre) {
        const float c = (lo + hi) * 0.5f;
        hi = c + relScreen * screenOther * 0.5f + rel * other * 0.5f + off;
        lo = c - relScreen * screenOther * 0.5f - rel * other * 0.5f - off;
    }
}

void fitWidth(FRect& r, const GUIRectParams& p, float screenH) {
    fitAxis(r.x_min, r.x_max, r.getHeight(), screenH, p.params.x_rel, p.params.x_off, p.params.x_rel_screen,
            has(p.anchor, GUIAnchor::LEFT), has(p.anchor, GUIAnchor::HCENTER), has(p.anchor, GUIAnchor::RIGHT));
}

void fitHeight(FRect& r, const GUIRectParams& p, float screenW) {
    fitAxis(r.y_min, r.y_max, r.getWidth(), screenW, p.params.y_rel, p.params.y_off, p.params.y_rel_screen,
            has(p.anchor, GUIAnchor::TOP), has(p.anchor, GUIAnchor::VCENTER), has(p.anchor, GUIAnchor::BOTTOM));
}

// The aspect edges of the effective size: unlike the screen rect, each
// anchor bit that is set applies, front, then back, then centre.
void aspectEdges(float& lo, float& hi, float other, float rel, float off, bool front, bool back, bool centre) {
    if (front) hi = lo + rel * other + off;
    if (back) lo = hi - rel * other - off;
    if (centre) {
        const float c = (lo + hi) * 0.5f;
        hi = c + 0.5f * other * rel + off;
        lo = c - 0.5f * other * rel - off;
    }
}

// Keeps one extent between its limits by moving both sides by half the
// difference.
void limitExtent(float& lo, float& hi, float minimum, float maximum) {
    const float extent = hi - lo;
    if (extent < minimum) {
        const float half = (minimum - extent) * 0.5f;
        lo -= half;
        hi += half;
    } else if (extent > maximum) {
        const float half = (extent - maximum) * 0.5f;
        lo += half;
        hi -= half;
    }
}

// Truncation toward zero; a non-finite edge never overlaps anything.
bool truncatedRect(const FRect& r, long long out[4]) {
    const float v[4] = {r.x_min, r.x_max, r.y_min, r.y_max};
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(v[i])) return false;
        out[i] = static_cast<long long>(std::trunc(static_cast<double>(v[i])));
    }
    return true;
}

bool overlapsTruncated(const FRect& a, const FRect& b) {
    long long ra[4], rb[4];
    if (!truncatedRect(a, ra) || !truncatedRect(b, rb)) return false;
    return ra[0] < rb[1] && rb[0] < ra[1] && ra[2] < rb[3] && rb[2] < ra[3];
}

// w's rect against the subtree of c: descendants first (depth first, each
// child before its own descendants), then c itself.
bool subtreeOverlaps(GUIWindow* c, const FRect& target) {
    for (GUIWindow* child : c->children()) {
        if (overlapsTruncated(child->getScreenRect(), target)) return true;
        if (subtreeOverlaps(child, target)) return true;
    }
    return overlapsTruncated(c->getScreenRect(), target);
}

// Whether a / b exceeds limit, taken as the float division answers it but
// without dividing by zero: over a zero b, a positive a is infinitely large
// (above every limit) and a zero or negative one is not above. So a box with
// one zero extent is the same case either way round: the zero side is kept
// and the other side follows it.
bool ratioAbove(float a, float b, float limit) {
    if (b != 0.0f) return a / b > limit;
    return a > 0.0f;
}

}  // namespace

FRect guiScreenRect() {
    uint32_t w = testScreenWidth, h = testScreenHeight;
    if (w == 0 && h == 0) {
        if (D3DInterface* d3d = D3DInterface::peekInstance()) {
            w = d3d->getWidth();
            h = d3d->getHeight();
        }
    }
    return FRect(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
}

void setGuiScreenSizeForTests(uint32_t width, uint32_t height) {
    testScreenWidth = width;
    testScreenHeight = height;
}

FRect calcRect(const GUIRectParams& p, const FRect& parent) {
    const FRect screen = guiScreenRect();
    const float W = screen.getWidth(), H = screen.getHeight();
    const float pw = parent.getWidth(), ph = parent.getHeight();
    FRect r;
    r.x_min = p.position.x_rel_screen * W + p.position.x_rel * pw + p.position.x_off + parent.x_min;
    r.y_min = p.position.y_rel_screen * H + p.position.y_rel * ph + p.position.y_off + parent.y_min;
    r.x_max = r.x_min + p.size.x_rel_screen * W + p.size.x_rel * pw + p.size.x_off;
    r.y_max = r.y_min + p.size.y_rel_screen * H + p.size.y_rel * ph + p.size.y_off;

    const bool modeX = p.paramModeX == 1, modeY = p.paramModeY == 1;
    if (modeX && modeY) {
        const float w = r.getWidth(), h = r.getHeight();
        const bool adjustWidth = !ratioAbove(h, w, p.params.y_rel + p.params.y_off);
        const bool adjustHeight = !ratioAbove(w, h, p.params.x_rel + p.params.x_off);
        if (adjustWidth) fitWidth(r, p, H);
        if (adjustHeight) fitHeight(r, p, W);
    } else if (modeX) {
        fitWidth(r, p, H);
    } else if (modeY) {
        fitHeight(r, p, W);
    }

    if (r.x_min > r.x_max) r.x_min = r.x_max = (r.x_min + r.x_max) * 0.5f;
    if (r.y_min > r.y_max) r.y_min = r.y_max = (r.y_min + r.y_max) * 0.5f;
    return r;
}

void getEffectiveSize(const GUIRectParams& p, GUIPosParam& out, const GUIWindow& reference) {
    out = p.size;
    const FRect ref = reference.getScreenRect();
    const float W = ref.getWidth(), H = ref.getHeight();
    const float left = ref.x_min + p.position.x_rel * W + p.position.x_off;
    const float right = left + p.size.x_rel * W + p.size.x_off;
    const float top = ref.y_min + p.position.y_rel * H + p.position.y_off;
    const float bottom = top + p.size.y_rel * H + p.size.y_off;
    float l = left, r = right, t = top, b = bottom;
    const GUIPosParam& q = p.params;
    if (p.paramModeX == 1)
        aspectEdges(l, r, b - t, q.x_rel, q.x_off, has(p.anchor, GUIAnchor::LEFT), has(p.anchor, GUIAnchor::RIGHT),
                    has(p.anchor, GUIAnchor::HCENTER));
    if (p.paramModeY == 1)
        aspectEdges(t, b, r - l, q.y_rel, q.y_off, has(p.anchor, GUIAnchor::TOP), has(p.anchor, GUIAnchor::BOTTOM),
                    has(p.anchor, GUIAnchor::VCENTER));
    out.x_off += (r - l) - (right - left);
    out.y_off += (b - t) - (bottom - top);
}

void GUIWindow::calcScreenRect() {
    const FRect old = screenRect;
    const FRect parentRect = parent ? parent->screenRect : guiScreenRect();
    FRect r = calcRect(rectParams, parentRect);
    const float pw = parentRect.getWidth(), ph = parentRect.getHeight();
    const float inf = std::numeric_limits<float>::max();
    const float minW = minSize.x_rel * pw + minSize.x_off;
    const float maxW = maxSize.x_rel < 0.0f ? inf : maxSize.x_rel * pw + maxSize.x_off;
    const float minH = minSize.y_rel * ph + minSize.y_off;
    const float maxH = maxSize.y_rel < 0.0f ? inf : maxSize.y_rel * ph + maxSize.y_off;
    limitExtent(r.x_min, r.x_max, minW, maxW);
    limitExtent(r.y_min, r.y_max, minH, maxH);
    applyMovers(r, parentRect);
    screenRect = r;
    if (r.x_min != old.x_min || r.x_max != old.x_max || r.y_min != old.y_min || r.y_max != old.y_max)
        rectChanged.emit(*this);
    if (options.layoutManager) options.layoutManager->layout(*this);
    for (std::size_t i = 0; i < childList.size(); ++i) childList[i]->calcScreenRect();
}

bool GUIWindow::isOverlapped() {
    if (parent) return parent->isOverlapped(this, this);
    return isOverlapped(this, this);
}

bool GUIWindow::isOverlapped(GUIWindow* w, GUIWindow* stop) {
    if (!w) return isOverlapped();
    const FRect target = w->screenRect;
    if (w != this || parent) {
        for (std::size_t i = childList.size(); i-- > 0;) {
            GUIWindow* c = childList[i];
            if (c == stop) break;
            if (subtreeOverlaps(c, target)) return true;
        }
        if (parent) return parent->isOverlapped(w, this);
    }
    // The top level: every top-level window drawn after the one at the top
    // of w's chain.
    GUIWindowList top;
    GUISystem::getInstance()->getTopLevelWindows(top);
    for (std::size_t i = top.size(); i-- > 0;) {
        GUIWindow* c = top[i];
        if (c == this) break;
        if (subtreeOverlaps(c, target)) return true;
    }
    return false;
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(Managers, [] { Orvo::setGuiScreenSizeForTests(0, 0); })
