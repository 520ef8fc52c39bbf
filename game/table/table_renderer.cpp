/*
 * Signals drive the drawing: when a connected window has drawn itself, its slot sets the flags,
 * layer and rectangle in a RenderParams and hands it to drawListed() or, for a particle layer, to
 * drawParticleLayer(). In texture mode the table pass runs from the render target's onDraw
 * instead, and the table window's slot only copies the finished texture. Changing a window means
 * disconnecting all roles, swapping the references and connecting again.
 */
#include "game/table/table_renderer.h"

#include <cmath>
#include <utility>

#include "engine/gui/gui_window.h"
#include "engine/resources/sprites/base_sprite.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/resources/textures/render_to_texture.h"
#include "engine/runtime/d3d_init_params.h"
#include "engine/runtime/d3d_interface.h"
#include "game/table/kartenmanager.h"
#include "game/table/render/render_list.h"
#include "game/table/style/style_manager.h"
#include "platform/gfx/device.h"

namespace Solitaire {

namespace {

// The target is cleared to transparent black: a preview capture looks for
// the pixels that something was drawn on.
constexpr uint32_t TABLE_TARGET_CLEAR = 0x00000000u;
constexpr uint32_t TABLE_TARGET_WHITE = 0xFFFFFFFFu;

}  // namespace

SolitaireRenderer::SolitaireRenderer(Orvo::BaseSprite* sprite, SolitaireCamera* camera)
    : sprite_(sprite), camera_(camera) {}

// The windows are reached through the references, so the slots must be disconnected before those
// are dropped. Otherwise a window that outlives the renderer would still signal it.
SolitaireRenderer::~SolitaireRenderer() {
    disconnectWindows();
    tableWindow_.reset();
    overlayWindow_.reset();
    particleWindow_.reset();
    target_.reset();
}

// A signal drops every connection of a receiver at once, so a window that
// fills two roles is disconnected once and connected again for each.
void SolitaireRenderer::disconnectWindows() {
    for (const Orvo::Ref<Orvo::GUIWindow>* window : {&tableWindow_, &overlayWindow_, &particleWindow_})
        if (*window) (*window)->drawnSelf.disconnect(this);
}

// Expects disconnectWindows() to have run on the same windows before, or a slot could be connected
// twice and draw its pass twice.
void SolitaireRenderer::connectWindows() {
    if (tableWindow_) tableWindow_->drawnSelf.connect(this, &SolitaireRenderer::onTableWindowDrawn);
    if (overlayWindow_) overlayWindow_->drawnSelf.connect(this, &SolitaireRenderer::onOverlayWindowDrawn);
    if (particleWindow_) particleWindow_->drawnSelf.connect(this, &SolitaireRenderer::onParticleWindowDrawn);
}

void SolitaireRenderer::setTableWindows(Orvo::GUIWindow* table, Orvo::GUIWindow* overlay) {
    // The new references are taken first: a window given again must not be
    // released to nothing on the way.
    Orvo::Ref<Orvo::GUIWindow> newTable(table), newOverlay(overlay);
    disconnectWindows();
    tableWindow_ = std::move(newTable);
    overlayWindow_ = std::move(newOverlay);
    connectWindows();
}

// The table and overlay slots are dropped and connected again too, because the old particle window
// may also fill one of those roles.
void SolitaireRenderer::setParticleWindow(Orvo::GUIWindow* window) {
    Orvo::Ref<Orvo::GUIWindow> newWindow(window);
    disconnectWindows();
    particleWindow_ = std::move(newWindow);
    connectWindows();
}

// The rectangle is stored first because a target made by the next call takes its size from it.
void SolitaireRenderer::setRect(const platform::gfx::Rect& rect, bool renderToTexture) {
    rect_ = rect;
    setRenderToTexture(renderToTexture);
}

void SolitaireRenderer::setRenderToTexture(bool on) {
    if (on == renderToTexture_) return;
    target_.reset();
    if (on) {
        auto target = std::make_unique<Orvo::RenderToTexture>(Orvo::TexRect{0, 0, rect_.width(), rect_.height()},
                                                              Orvo::D3DFMT_A8R8G8B8, Orvo::D3DFMT_D24S8, false);
        // Connected after the first creation: only a later rebuild redraws.
        target->reset();
        target->onDraw.connect(this, &SolitaireRenderer::onRenderTargetDraw);
        target->onCreated.connect(this, &SolitaireRenderer::onRenderTargetRestored);
        target_ = std::move(target);
    }
    renderToTexture_ = on;
}

// Without a render target the new flags simply wait for the next window pass.
void SolitaireRenderer::setRenderFlags(int32_t flags) {
    renderFlags_ = flags;
    if (renderToTexture_ && target_) target_->render();
}

Orvo::FRect SolitaireRenderer::getTableRect() const {
    return tableWindow_ ? tableWindow_->getScreenRect() : Orvo::FRect(rect_);
}

// Worked example: with the window at x 100 to 612 and a table rectangle 1024 wide, screen x 356
// lies 256 of 512 into the window, so it becomes 0.5 * 1024 + 100 = 612.
SolitaireRenderer::Vec2 SolitaireRenderer::windowToTarget(const Vec2& screen) const {
    if (!tableWindow_) return {0.0f, 0.0f};
    const Orvo::FRect w = tableWindow_->getScreenRect();
    return {(screen.x - w.x_min) / (w.x_max - w.x_min) * float(rect_.right - rect_.left) + w.x_min,
            (screen.y - w.y_min) / (w.y_max - w.y_min) * float(rect_.bottom - rect_.top) + w.y_min};
}

// The inverse of windowToTarget(): in the same example table x 612 gives 512 / 1024 * 512 + 100 =
// 356. A change to one formula needs the matching change in the other.
SolitaireRenderer::Vec2 SolitaireRenderer::targetToWindow(const Vec2& table) const {
    if (!tableWindow_) return {0.0f, 0.0f};
    const Orvo::FRect w = tableWindow_->getScreenRect();
    return {(table.x - w.x_min) / float(rect_.right - rect_.left) * (w.x_max - w.x_min) + w.x_min,
            (table.y - w.y_min) / float(rect_.bottom - rect_.top) * (w.y_max - w.y_min) + w.y_min};
}

// With a window from x 100 to 612, the fraction 0.5 gives 356. Fractions outside 0 to 1 are not
// clamped and land outside the window.
SolitaireRenderer::Vec2 SolitaireRenderer::relativeToWindow(const Vec2& fraction) const {
    if (!tableWindow_) return fraction;
    const Orvo::FRect w = tableWindow_->getScreenRect();
    return {w.x_min + (w.x_max - w.x_min) * fraction.x, w.y_min + (w.y_max - w.y_min) * fraction.y};
}

bool SolitaireRenderer::particlesAllowed() { return StyleManager::getInstance().getPartikelSpawnMult() > 0.0f; }

// Particles must be added before the sort, so that they take their place by depth among the cards
// instead of lying on top of them all.
void SolitaireRenderer::fillList(RenderParams& params, RenderList& list, bool withParticles) {
    Kartenmanager::getInstance()->buildRenderList(params, list);
    if (withParticles && (params.flags & RENDER_PARTICLES) && particlesAllowed() && particles_.addToRenderList)
        particles_.addToRenderList(params, list);
    list.sort();
}

// Objects are drawn in list order, so later entries cover earlier ones, and the list has to be
// sorted by now.
void SolitaireRenderer::drawList(RenderParams& params, const RenderList& list) {
    for (const RenderEntry& entry : list.getEntries()) entry.object->draw(params);
}

void SolitaireRenderer::drawListed(RenderParams& params, bool withParticles) {
    // Taken out while drawn: a draw that came back here would make its own.
    RenderList list(0);
    // From here spareList_ holds the fresh empty list, so a nested draw cannot change the one
    // being walked. The last swap puts this list back, emptied first so that no entry outlives the
    // pass.
    std::swap(list, spareList_);
    fillList(params, list, withParticles);
    drawList(params, list);
    list.clear();
    std::swap(list, spareList_);
}

void SolitaireRenderer::drawParticleLayer(RenderParams& params) {
    if (particlesAllowed() && particles_.drawLayer) particles_.drawLayer(params);
}

void SolitaireRenderer::onTableWindowDrawn(Orvo::GUIWindow&, const bool& visible) {
    if (!visible) return;
    if (renderToTexture_) {
        // The finished picture of the target, into the window's rectangle
        // on whole units.
        if (!target_ || !target_->isReady() || !sprite_ || !tableWindow_) return;
        const Orvo::FRect w = tableWindow_->getScreenRect();
        // Truncation is towards zero, so an edge at 10.7 becomes 10 and one at -3.5 becomes -3.
        const Orvo::FRect into(std::trunc(w.x_min), std::trunc(w.y_min), std::trunc(w.x_max), std::trunc(w.y_max));
        sprite_->drawTextureInRect(&target_->getTexture(), nullptr, &into, Orvo::SDP_SCALE, Orvo::SDP_SCALE,
                                   &TABLE_TARGET_WHITE);
        return;
    }
    RenderParams params(sprite_, camera_, Orvo::FRect(rect_));
    // With an overlay window, onOverlayWindowDrawn() draws the background, so its bit is masked
    // out here to keep it from being drawn twice.
    params.flags = overlayWindow_ ? (renderFlags_ & ~int32_t(RENDER_BACKGROUND)) : renderFlags_;
    params.layer = 0;
    drawListed(params, true);
}

// Uses the overlay window's own screen rectangle, not the table's, and ignores renderFlags_.
void SolitaireRenderer::onOverlayWindowDrawn(Orvo::GUIWindow&, const bool& visible) {
    if (!visible) return;
    RenderParams params(sprite_, camera_, overlayWindow_ ? overlayWindow_->getScreenRect() : Orvo::FRect(rect_));
    params.flags = RENDER_BACKGROUND;
    params.layer = 0;
    drawListed(params, false);
}

// Layer 1 bypasses the render list, so it is not sorted among the cards, and renderFlags_ cannot
// switch it off.
void SolitaireRenderer::onParticleWindowDrawn(Orvo::GUIWindow&, const bool& visible) {
    if (!visible) return;
    RenderParams params(sprite_, camera_, Orvo::FRect(rect_));
    params.flags = RENDER_ALL;
    params.layer = 1;
    drawParticleLayer(params);
}

// Nothing calls this from a signal here; the caller picks the moment, and that decides what the
// layer covers.
void SolitaireRenderer::renderParticleLayer(int16_t layer, const Vec2& offset, Orvo::BaseSprite* sprite) {
    RenderParams params(sprite != nullptr ? sprite : sprite_, camera_, Orvo::FRect(rect_));
    params.flags = RENDER_ALL;
    params.layer = layer;
    params.offset = offset;
    drawParticleLayer(params);
}

// The target gets its own Begin and End around the pass, while the window slots draw without them.
// The clear comes first so that nothing of the earlier picture shows through. The rectangle starts
// at (0, 0) because the texture has its own origin, wherever the table lies on the screen. The
// background flag stays as set, even with an overlay window.
void SolitaireRenderer::onRenderTargetDraw(Orvo::RenderToTexture&) {
    if (!sprite_) return;
    if (platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice())
        device->clear(0, nullptr, platform::gfx::CLEAR_TARGET, TABLE_TARGET_CLEAR, 1.0f, 0);
    sprite_->Begin(Orvo::D3DXSPRITE_ALPHABLEND);
    RenderParams params(sprite_, camera_, Orvo::FRect(0.0f, 0.0f, float(rect_.width()), float(rect_.height())));
    params.flags = renderFlags_;
    params.layer = 0;
    drawListed(params, true);
    sprite_->End();
}

// A rebuilt target has to be drawn anew. The flags go back to RENDER_ALL first, so a narrower
// choice made through setRenderFlags() is lost and must be set again.
void SolitaireRenderer::onRenderTargetRestored(Orvo::RenderToTexture& target) {
    if (&target != target_.get()) return;
    renderFlags_ = RENDER_ALL;
    if (renderToTexture_) target_->render();
}

}  // namespace Solitaire
