// Drawing a window tree: a stencil pass gives every DRAW_IN_CLIENT_ONLY
// window a stencil bit shaped like the window, then the draw pass paints the
// windows in list order, each clipping window's subtree limited to its bit.
//
// The sprite batch restores the device state it found at Begin when it ends,
// so the clip state is kept here (GUIClipState) and set again after every
// restart of the batch; saving a window's state means keeping a copy of it.

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/logger.h"
#include "engine/gui/gui_animations_goal.h"
#include "engine/gui/gui_stencil_bits.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_drawer.h"
#include "engine/resources/sprites/base_sprite.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/gfx/device.h"
#include "platform/gfx/state_block.h"

namespace Orvo {

namespace gfx = platform::gfx;

namespace {

constexpr uint32_t SPRITE_ALPHABLEND = 16;
constexpr uint32_t ALL_ONES = 0xFFFFFFFFu;

// The clip-related device state the GUI wants while its sprites draw.
struct GUIClipState {
    bool stencil = false;
    uint32_t func = gfx::CMP_ALWAYS;
    uint32_t mask = ALL_ONES;
    uint32_t writeMask = ALL_ONES;
    uint32_t pass = gfx::STENCILOP_KEEP;
    uint32_t colorWrite = 15;
    bool scissor = false;
    gfx::Rect scissorRect{};
};

GUIClipState clipState;

// The part of the screen a frame redraws, while it draws the GUI: unset for
// a whole frame. guiRepaintNothing is set within a window clipped to a
// rectangle outside it.
std::optional<FRect> guiRepaintArea;
bool guiRepaintNothing = false;
uint64_t guiWindowsPainted = 0;

// Windows that clip by rectangle because no stencil bit was left, with their
// rectangle; rebuilt by every root's stencil pass.
std::map<const GUIWindow*, FRect>& scissorWindows() {
    static std::map<const GUIWindow*, FRect> windows;
    return windows;
}

gfx::Device* device() { return D3DInterface::getInstance().getDevice(); }

void applyClipState(const GUIClipState& s) {
    gfx::Device* d = device();
    if (!d) return;
    d->setRenderState(gfx::RS_STENCILENABLE, s.stencil);
    d->setRenderState(gfx::RS_STENCILFUNC, s.func);
    d->setRenderState(gfx::RS_STENCILREF, ALL_ONES);
    d->setRenderState(gfx::RS_STENCILMASK, s.mask);
    d->setRenderState(gfx::RS_STENCILWRITEMASK, s.writeMask);
    d->setRenderState(gfx::RS_STENCILFAIL, gfx::STENCILOP_KEEP);
    d->setRenderState(gfx::RS_STENCILZFAIL, gfx::STENCILOP_KEEP);
    d->setRenderState(gfx::RS_STENCILPASS, s.pass);
    d->setRenderState(gfx::RS_COLORWRITEENABLE, s.colorWrite);
    d->setRenderState(gfx::RS_SCISSORTESTENABLE, s.scissor);
    if (s.scissor) d->setScissorRect(s.scissorRect);
}

// Draws what is queued under the state in force, then starts a new batch
// under the given state.
void flushInto(const GUIClipState& next) {
    BaseSprite* sprite = getGUISprite();
    if (sprite && sprite->isInBegin()) {
        sprite->End();
        sprite->Begin(SPRITE_ALPHABLEND);
    }
    clipState = next;
    applyClipState(clipState);
}

uint32_t bitMask(int32_t bit) { return bit >= 0 && bit < 32 ? (1u << bit) : 0u; }

// Within a root's stencil pass: the stencil above bit 0 may still hold an
// earlier root's shapes, to be cleared before this root writes a bit.
bool stencilClearPending = false;

// The stencil set to 1 (bit 0 only) where the GUI draws, after what is
// queued was drawn.
void clearGuiStencil(gfx::Device& d) {
    BaseSprite* sprite = getGUISprite();
    const bool open = sprite && sprite->isInBegin();
    if (open) sprite->End();
    d.clear(0, nullptr, gfx::CLEAR_STENCIL, 0xff646464, 1.0f, 1);
    if (open) sprite->Begin(SPRITE_ALPHABLEND);
}

// Profiling marker pair, only while the device records markers.
class Event {
public:
    // The name is made a text, and the suffix joined to it, only when
    // markers are recorded: the walk opens some for each window in every
    // frame, most of them named by a literal.
    Event(uint32_t argb, std::wstring_view name, const wchar_t* suffix = nullptr) {
        gfx::Device* d = device();
        if (d && d->markersEnabled()) {
            std::wstring text(name);
            if (suffix != nullptr) text += suffix;
            d->beginEvent(argb, text);
            open_ = true;
        }
    }
    ~Event() {
        if (open_)
            if (gfx::Device* d = device()) d->endEvent();
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

private:
    bool open_ = false;
};

bool overlaps(const FRect& clip, const FRect& r) {
    return clip.y_min < r.y_max && r.y_min < clip.y_max && clip.x_min < r.x_max && r.x_min < clip.x_max;
}

bool hasArea(const FRect& r) { return r.getWidth() != 0.0f && r.getHeight() != 0.0f; }

FRect clipRect(const FRect& a, const FRect& b) {
    FRect r;
    r.x_min = std::max(a.x_min, b.x_min);
    r.y_min = std::max(a.y_min, b.y_min);
    r.x_max = std::min(a.x_max, b.x_max);
    r.y_max = std::min(a.y_max, b.y_max);
    if (r.x_max < r.x_min) r.x_max = r.x_min;
    if (r.y_max < r.y_min) r.y_max = r.y_min;
    return r;
}

// Whole pixels covering r, bounded to what a Rect holds.
gfx::Rect pixelRect(const FRect& r) {
    auto edge = [](float v) {
        if (!(v > -1.0e9f)) return int32_t(-1000000000);
        if (!(v < 1.0e9f)) return int32_t(1000000000);
        return static_cast<int32_t>(std::floor(v + 0.5f));
    };
    return gfx::Rect{edge(r.x_min), edge(r.y_min), edge(r.x_max), edge(r.y_max)};
}

// A window's rectangle grown by the pixels its drawing may round onto.
FRect guiPaintBounds(const FRect& r) {
    return FRect(std::floor(r.x_min) - 2.0f, std::floor(r.y_min) - 2.0f, std::ceil(r.x_max) + 2.0f,
                 std::ceil(r.y_max) + 2.0f);
}

bool guiUnscaled(uint32_t mode) { return (mode & SDP_CLAMP) != 0; }

}  // namespace

bool GUIWindow::paintsOnlyInsideRect() const {
    if (preDraw.connection_count() != 0 || drawnSelf.connection_count() != 0 || drawnSubWindows.connection_count() != 0)
        return false;
    if (!drawer) return true;
    if (drawer->rotation != 0.0f || drawer->moves()) return false;
    const GUIDrawOptions& d = drawOptions;
    for (uint32_t mode : {d.drawTypeX, d.drawTypeY, d.foreDrawTypeX, d.foreDrawTypeY, d.backDrawTypeX, d.backDrawTypeY})
        if (guiUnscaled(mode)) return false;
    return true;
}

void GUIWindow::render(bool ownBatch) {
    BaseSprite* sprite = getGUISprite();
    if (ownBatch && sprite) sprite->Begin(SPRITE_ALPHABLEND);
    const FRect screen = guiScreenRect();
    int32_t counter = 0;
    createStencilBuffer(counter, 0, screen, true);
    draw(screen);
    if (ownBatch && sprite) sprite->End();
}

void GUIWindow::createStencilBuffer(int32_t& counter, int32_t parentBit, const FRect& clip, bool root) {
    stencilBit = -1;
    if (!options.visible) return;
    {
        std::optional<Event> rootEvent;
        if (root) {
            rootEvent.emplace(0xff800000, L"createStencilBuffer");
            scissorWindows().clear();
            // This root's windows draw where bit 0 is set, and its clipping
            // windows' children where their own bits are: bit 0 must be 1
            // all over where it draws, the bits above it 0 only once one
            // of its windows writes its shape (an earlier root's shapes may
            // still be there). A stencil still so needs no clear; the quads
            // queued do not write the stencil.
            gfx::Device* d = device();
            stencilClearPending = false;
            if (d && !d->stencilClearedTo(1, 1))
                clearGuiStencil(*d);
            else if (d && !d->stencilClearedTo(1))
                stencilClearPending = true;
            applyClipState(clipState);
        }
        Event windowEvent(0xff804000, getName(), L"_STENCIL");
        int32_t childBit = parentBit;
        if (overlaps(clip, screenRect) && hasArea(screenRect) && options.drawInClientOnly) {
            int32_t trial = counter;
            const int32_t bit = allocateStencilBit(trial, parentBit, guiQualityStencil(), guiStencilBitCount());
            if (bit < 0) {
                scissorWindows()[this] = clipRect(clip, screenRect);
            } else {
                GUIClipState write;
                write.stencil = true;
                write.func = gfx::CMP_EQUAL;
                write.mask = bitMask(parentBit);
                write.writeMask = bitMask(bit);
                write.pass = gfx::STENCILOP_REPLACE;
                write.colorWrite = 0;
                const GUIClipState before = clipState;
                if (stencilClearPending) {
                    stencilClearPending = false;
                    if (gfx::Device* d = device()) clearGuiStencil(*d);
                    applyClipState(clipState);
                }
                flushInto(write);
                drawShape();
                flushInto(before);
                if (!shapelessClipWarned && !hasShape()) {
                    shapelessClipWarned = true;
                    logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                               L"GUI: window \"" + getName() +
                                   L"\" clips its children to its shape (DRAW_IN_CLIENT_ONLY) but has no image "
                                   L"to shape it, so they stay hidden\n");
                }
                counter = trial;
                stencilBit = bit;
                childBit = bit;
            }
        }
        {
            Event childrenEvent(0xff800040, L"drawSubWindows");
            if (options.drawSubWindows) {
                const FRect childClip = options.drawInClientOnly ? clipRect(clip, screenRect) : clip;
                for (unsigned i = 0; i < childList.size(); ++i) {
                    GUIWindow* child = childList[i];
                    if (shouldDrawChild(i, child)) child->createStencilBuffer(counter, childBit, childClip, false);
                }
            }
        }
    }
    if (root) {
        GUIClipState drawing;
        drawing.stencil = true;
        drawing.func = gfx::CMP_EQUAL;
        drawing.mask = 1;
        drawing.writeMask = ALL_ONES;
        drawing.pass = gfx::STENCILOP_KEEP;
        drawing.colorWrite = 15;
        flushInto(drawing);
    }
}

void GUIWindow::draw(const FRect& clip) {
    Event event(0xff808080, getName());
    if (!options.visible) return;

    const auto scissor = scissorWindows().find(this);
    const bool clips = stencilBit >= 0 || scissor != scissorWindows().end();
    const GUIClipState saved = clipState;
    if (clips) {
        GUIClipState inside = clipState;
        if (stencilBit >= 0) {
            inside.stencil = true;
            inside.func = gfx::CMP_EQUAL;
            inside.mask = bitMask(stencilBit);
            inside.pass = gfx::STENCILOP_KEEP;
        } else {
            FRect area = scissor->second;
            if (inside.scissor) {
                const gfx::Rect& r = inside.scissorRect;
                area = clipRect(area, FRect(float(r.left), float(r.top), float(r.right), float(r.bottom)));
            }
            inside.scissor = true;
            inside.scissorRect = pixelRect(area);
        }
        flushInto(inside);
    }

    // In a frame that redraws only a part of the screen, a window that
    // paints only inside its rectangle and lies outside that part would
    // queue quads the frame's clip throws away.
    const bool outside =
        guiRepaintArea.has_value() && (guiRepaintNothing || !overlaps(*guiRepaintArea, guiPaintBounds(screenRect)));
    const bool leftOut = outside && paintsOnlyInsideRect();

    bool drawChildren = options.drawSubWindows;
    bool drawn = false;
    if (overlaps(clip, screenRect) && hasArea(screenRect) && !leftOut) {
        drawn = true;
        Event selfEvent(0xff008000, L"drawSelf()");
        bool self = true;
        bool unread = false;
        preDraw.emit(*this, self, unread, drawChildren);
        if (self) {
            ++guiWindowsPainted;
            drawSelf();
        }
    }
    drawnSelf.emit(*this, drawn);
    {
        Event childrenEvent(0xff000080, L"drawSubWindows");
        if (options.drawSubWindows && drawChildren) {
            const FRect childClip = options.drawInClientOnly ? clipRect(clip, screenRect) : clip;
            // Children clipped to a window outside the part redrawn show
            // nothing there either.
            const bool nothingBefore = guiRepaintNothing;
            if (outside && clips && options.drawInClientOnly) guiRepaintNothing = true;
            for (unsigned i = 0; i < childList.size(); ++i) {
                GUIWindow* child = childList[i];
                if (shouldDrawChild(i, child)) child->draw(childClip);
            }
            guiRepaintNothing = nothingBefore;
        }
    }
    drawnSubWindows.emit(*this, drawn);
    if (clips) flushInto(saved);
}

void GUIWindow::drawSelf() {
    if (!drawer) return;
    FRect r = screenRect;
    if (!drawOptions.drawUseFRect) {
        r.x_min = std::trunc(r.x_min);
        r.x_max = std::trunc(r.x_max);
        r.y_min = std::trunc(r.y_min);
        r.y_max = std::trunc(r.y_max);
    }
    drawer->draw(*this, r);
}

void GUIWindow::drawShape() {
    if (drawer) drawer->drawShape(*this, screenRect);
}

bool GUIWindow::hasShape() const {
    const GUIDrawOptions& d = drawOptions;
    return drawer &&
           (d.texShape || d.texNormal || d.texPress || d.texMark || d.texPressMark || d.texDisable || d.texBackground ||
            d.texForeground || d.aniNormal || d.aniMark || d.aniBackground || d.aniForeground);
}

bool GUIWindow::shouldDrawChild(unsigned, GUIWindow*) { return true; }

// The clip state is kept by the GUI, not in a device block, so there is
// nothing of the device's to give back; the slot stays for the device-lost
// signal.
void GUIWindow::releasePixelState() {
    delete pixelState;
    pixelState = nullptr;
}

void GUISystem::draw(const FRect* changedArea) {
    Event event(0xffffffff, L"GUISystem::draw()");
    BaseSprite* sprite = getGUISprite();
    if (!sprite) return;
    clipState = GUIClipState();
    if (changedArea) guiRepaintArea = *changedArea;
    guiRepaintNothing = false;
    sprite->Begin(SPRITE_ALPHABLEND);
    GUIWindowList windows;
    getTopLevelWindows(windows);
    for (GUIWindow* window : windows) window->render(false);
    sprite->End();
    guiRepaintArea.reset();
    clipState = GUIClipState();
}

uint64_t GUISystem::windowsPaintedCount() { return guiWindowsPainted; }

}  // namespace Orvo
