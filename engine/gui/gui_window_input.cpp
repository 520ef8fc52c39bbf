// How a GUI window answers the mouse: hit test, activity, focus, hover,
// press and release with the click rule, and the drag move.

#include <algorithm>
#include <cmath>

#include "engine/core/ref.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/resources/animations/animation_frame.h"
#include "engine/resources/animations/texture_2d_animation.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/runtime/input/mouse_state.h"

namespace Orvo {

namespace {

// A click is a release within this much update time after the press; the
// left button includes both bounds, the right one excludes them.
constexpr double kClickMin = 0.0;
constexpr double kClickMax = GUIInputState::CLICK_LONGEST;

// Rectangles that don't meet give a minimum above the maximum, such as x 0..10 with 20..30 giving
// 20..10. That is left as it is: no point passes the range test in windowAt, and further
// intersections keep it empty.
FRect intersect(const FRect& a, const FRect& b) {
    return FRect(std::max(a.x_min, b.x_min), std::max(a.y_min, b.y_min), std::min(a.x_max, b.x_max),
                 std::min(a.y_max, b.y_max));
}

// The texture is borrowed from the draw options; rect is the part of it that is stretched over the
// window.
struct TexelSource {
    Texture2D* texture = nullptr;
    platform::gfx::Rect rect{};
};

platform::gfx::Rect rectOf(Texture2D& texture, const GUISourceRect& own) {
    return own.inUse ? own.rect : texture.getRect();
}

// Leaves out untouched on false, so the caller can go on to its next candidate. A null animation
// and a current frame without a texture count the same.
bool fromAnimation(Texture2DAnimation* ani, TexelSource& out) {
    if (!ani) return false;
    const AnimationFrame& frame = ani->getCurrentFrame();
    if (!frame.texture.get()) return false;
    out.texture = frame.texture.get();
    out.rect = frame.source;
    return true;
}

// The image the texture check reads, in its order of preference.
bool findTexelSource(GUIDrawOptions& d, TexelSource& out) {
    // A shape texture wins over everything else and shares frontRect with texNormal.
    if (d.texShape) {
        out.texture = d.texShape.get();
        out.rect = rectOf(*out.texture, d.frontRect);
        return true;
    }
    if (fromAnimation(d.aniNormal.get(), out) || fromAnimation(d.aniForeground.get(), out) ||
        fromAnimation(d.aniBackground.get(), out))
        return true;
    const struct {
        Texture2D* texture;
        const GUISourceRect* own;
    } slots[] = {
        {d.texNormal.get(), &d.frontRect}, {d.texForeground.get(), &d.foreRect}, {d.texBackground.get(), &d.backRect}};
    for (const auto& slot : slots) {
        if (!slot.texture) continue;
        out.texture = slot.texture;
        out.rect = rectOf(*slot.texture, *slot.own);
        return true;
    }
    return false;
}

// Texel coordinate as an unsigned integer; false for values that do not fit.
bool toTexel(double value, uint32_t& out) {
    // The range test must precede the cast, since converting a double that doesn't fit into
    // uint32_t is undefined. Fractions are cut, so 12.9 gives 12, but -0.5 is refused rather than
    // becoming 0.
    if (!std::isfinite(value) || value < 0.0 || value >= 4294967296.0) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

// False also when there is no image or no readable pixel, so such a window can't be hit itself,
// though its children have been asked before.
bool passesTextureCheck(GUIWindow& w, float px, float py) {
    TexelSource source;
    if (!findTexelSource(w.getDrawOptions(), source)) return false;
    const FRect r = w.getScreenRect();
    const double width = r.getWidth(), height = r.getHeight();
    // A window without extent has no texel under the point.
    if (width == 0.0 || height == 0.0) return false;
    // Measured on the whole screen rectangle, not the clipped one, so clipping doesn't shift the
    // image. A window at x 100..300 and a point at 150 give u = 0.25; with a source from 64 to 128
    // that reads column 80.
    const double u = (px - r.x_min) / width, v = (py - r.y_min) / height;
    const auto& s = source.rect;
    uint32_t tx = 0, ty = 0;
    if (!toTexel(s.left + (s.right - s.left) * u, tx) || !toTexel(s.top + (s.bottom - s.top) * v, ty)) return false;
    platform::math::Color texel;
    if (!source.texture->readPixel(texel, tx, ty)) return false;
    return texel.a * 255.0 >= w.getOptions().textureCheckValue;
}

}  // namespace

// Gives the deepest window under the point, or null. Children are asked from last to first, so the
// later sibling wins where two overlap, and before this window's own rectangle, so a child
// reaching outside it can still be hit unless drawInClientOnly narrows the clip. The ignore flags
// count only for presses.
GUIWindow* GUIWindow::windowAt(float x, float y, const FRect& clip, uint32_t flags) {
    const bool press = (flags & GUIHitFlags::PRESS) != 0;
    if (options.drawSubWindows && options.visible &&
        !(press && (options.inputIgnore & GUIWindowOptions::INPUT_IGNORE_CHILDREN))) {
        const FRect childClip = options.drawInClientOnly ? intersect(clip, screenRect) : clip;
        for (std::size_t i = childList.size(); i-- > 0;) {
            if (i >= childList.size()) continue;
            GUIWindow* hit = childList[i]->windowAt(x, y, childClip, flags);
            // A child with activateParent answers a press with this window. That doesn't end the
            // search: the remaining siblings are asked, and then this window must pass its own
            // tests.
            if (hit && hit != this) return hit;
        }
    }
    if ((press && (options.inputIgnore & GUIWindowOptions::INPUT_IGNORE_SELF)) || !options.visible) return nullptr;
    const FRect area = intersect(screenRect, clip);
    if (!(area.x_min <= x && x <= area.x_max && area.y_min <= y && y <= area.y_max)) return nullptr;
    if (options.useTextureCheck && !passesTextureCheck(*this, x, y)) return nullptr;
    // Only presses are redirected here; other queries get the child itself, and setHover and
    // setFocus do their own forwarding.
    if (press && options.activateParent && parent) return parent;
    return this;
}

bool GUIWindow::isActive() { return isEnabledUpwards() && options.visible; }

void GUIWindow::setFocus(bool on) {
    if (options.activateParent && parent) {
        parent->setFocus(on);
        return;
    }
    GUISystem* gui = GUISystem::getInstance();
    GUIWindow* f = gui->getFocusWindow();
    // Holds the window across the signals, whose handlers could release it while its state is
    // still to be written.
    Ref<GUIWindow> self(this);
    if (on) {
        if (inputState.focused && f == this) return;
        wake();
        // The old window goes first because endFocus clears the system's focus window; done later,
        // it would wipe out the new entry. Handlers of focused still find this window's flag
        // unset.
        if (f) f->setFocus(false);
        focused.emit(*this);
        inputState.focused = true;
        gui->setFocusWindow(this);
    } else {
        if (!inputState.focused && f != this) return;
        endFocus();
    }
}

void GUIWindow::endFocus() {
    wake();
    Ref<GUIWindow> self(this);
    unfocused.emit(*this);
    inputState.focused = false;
    GUISystem::getInstance()->setFocusWindow(nullptr);
}

// The successor is the window taking over the hover, or null when nothing follows. Nothing happens
// on leaving only if both the flag and the system's record say this window isn't hovered.
void GUIWindow::setHover(bool on, GUIWindow* successor) {
    if (options.activateParent && parent) {
        parent->setHover(on, successor);
        return;
    }
    GUISystem* gui = GUISystem::getInstance();
    GUIWindow* h = gui->getHoverWindow();
    Ref<GUIWindow> self(this);
    if (on) {
        if (inputState.hovered && h == this) return;
        wake();
        if (h) h->setHover(false, this);
        if (drawOptions.playAniOnFocus && drawOptions.aniNormal) {
            // Taking the absolute value first makes the result independent of the present sign: a
            // speed of -2 left by endHover becomes 2 again.
            drawOptions.aniNormal->setSpeed(std::fabs(drawOptions.aniNormal->getSpeed()));
            drawOptions.aniNormal->play();
        }
        mouseEntered.emit(*this);
        inputState.hovered = true;
        inputState.hoverTime = 0.0;
        inputState.hoverTimeWanted = 0.0;
        gui->setHoverWindow(this);
    } else {
        if (!inputState.hovered && h != this) return;
        endHover(successor);
    }
}

void GUIWindow::endHover(GUIWindow* successor) {
    wake();
    Ref<GUIWindow> self(this);
    if (drawOptions.playAniOnFocus && drawOptions.aniNormal) {
        drawOptions.aniNormal->setSpeed(-std::fabs(drawOptions.aniNormal->getSpeed()));
        drawOptions.aniNormal->play();
    }
    mouseLeft.emit(*this);
    inputState.hovered = false;
    inputState.hoverTime = 0.0;
    inputState.hoverTimeWanted = 0.0;
    // With a successor the old entry stays, as setHover overwrites it once the new window has been
    // entered.
    if (!successor) GUISystem::getInstance()->setHoverWindow(nullptr);
}

// An ignoring window only reports the press with false, even if inputToParent is set. Forwarding
// goes through the parent's own handler, so its options apply in turn and this window emits
// nothing.
void GUIWindow::pressDown(MouseState& state, bool left) {
    wake();
    auto& pressed = left ? leftPressed : rightPressed;
    if (options.inputIgnore & GUIWindowOptions::INPUT_IGNORE_SELF) {
        pressed.emit(*this, false);
        return;
    }
    if (options.inputToParent && parent) {
        if (left)
            parent->leftButtonDown(state);
        else
            parent->rightButtonDown(state);
        return;
    }
    Ref<GUIWindow> self(this);
    pressed.emit(*this, true);
    // Asked after the signal, so changes made by its handlers count. Without an overlap the press
    // leaves the focus alone.
    if (isOverlapped()) setFocus(true);
    // One timer serves both buttons, so pressing either restarts it.
    inputState.pressTime = 0.0;
    inputState.pressCounting = true;
}

void GUIWindow::pressUp(MouseState& state, bool left) {
    wake();
    auto& released = left ? leftReleased : rightReleased;
    if (options.inputIgnore & GUIWindowOptions::INPUT_IGNORE_SELF) {
        released.emit(*this, false);
        return;
    }
    if (options.inputToParent && parent) {
        if (left)
            parent->leftButtonUp(state);
        else
            parent->rightButtonUp(state);
        return;
    }
    Ref<GUIWindow> self(this);
    // Read before the signals, whose handlers may change the press time. At exactly 0, a release
    // before any time was counted, the left button clicks and the right one doesn't.
    const double t = inputState.pressTime;
    const bool click = left ? (kClickMin <= t && t <= kClickMax) : (kClickMin < t && t < kClickMax);
    if (click) (left ? leftClicked : rightClicked).emit(*this);
    released.emit(*this, true);
    inputState.pressTime = 0.0;
    inputState.pressCounting = true;
}

void GUIWindow::leftButtonDown(MouseState& state) { pressDown(state, true); }
void GUIWindow::leftButtonUp(MouseState& state) { pressUp(state, true); }
void GUIWindow::rightButtonDown(MouseState& state) { pressDown(state, false); }
void GUIWindow::rightButtonUp(MouseState& state) { pressUp(state, false); }

void GUIWindow::mouseMove(MouseState& state, int axis) {
    if (parent) parent->mouseMove(state, axis);
}

// Moves the outermost window reached through moveParent. x and y become pixel offsets from its
// parent's corner: with the parent's left edge at 200 and no screen share, x = 30 puts the left
// edge at 230, before size limits and movers.
bool GUIWindow::moveTo(float x, float y) {
    wake();
    GUIWindow* m = this;
    while (m->options.moveParent && m->parent) m = m->parent;
    GUIPosParam& pos = m->rectParams.position;
    pos.x_rel = 0.0f;
    pos.y_rel = 0.0f;
    pos.x_off = x;
    pos.y_off = y;
    Ref<GUIWindow> hold(m);
    // Recalculating from the parent also reruns its layout and places the siblings again; a
    // top-level window has only itself and its children to update.
    if (m->parent)
        m->parent->calcScreenRect();
    else
        m->calcScreenRect();
    m->dragged.emit(*m);
    return true;
}

// Climbs as moveTo does and returns the window whose rectangle moveTo's coordinates are relative
// to; null when the moved window is top-level.
GUIWindow* GUIWindow::getDragFrame() {
    GUIWindow* m = this;
    while (m->options.moveParent && m->parent) m = m->parent;
    return m->parent;
}

}  // namespace Orvo
