#pragma once
// Draws the card table. The table is no scene of the 3D pipeline: it is
// drawn inside the GUI, when chosen GUI windows have drawn themselves, with
// the engine's sprite batch. Each pass lets the card manager fill a render
// list, sorts it by depth and lets every object draw itself; game particles
// join that list or are drawn in layers of their own. For screenshots and
// previews the same drawing can go into a render-target texture instead.
// The renderer also maps points between the table window on the screen and
// the table rectangle.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/ref.h"
#include "engine/core/sigslot.h"
#include "engine/resources/sprites/frect.h"
#include "game/table/render/render_list.h"
#include "platform/gfx/types.h"
#include "platform/math/vector.h"

namespace Orvo {
class BaseSprite;
class GUIWindow;
class RenderToTexture;
}  // namespace Orvo

namespace Solitaire {

class RenderList;
class RenderParams;
class SolitaireCamera;

// Where the renderer reaches the game particles; the game application
// points them at the particle library. Empty hooks draw no particles.
struct TableParticleHooks {
    // Adds the live particles and emitters of the parameters' layer (every
    // layer for -1) to the list.
    std::function<void(RenderParams&, RenderList&)> addToRenderList;
    // Draws the parameters' layer directly, moved by their offset.
    std::function<void(RenderParams&)> drawLayer;
};

class SolitaireRenderer : public sigslot::has_slots<sigslot::single_threaded> {
public:
    using Vec2 = platform::math::Vector2;

    // Neither is owned; the camera goes to the objects with the drawing
    // parameters.
    SolitaireRenderer(Orvo::BaseSprite* sprite, SolitaireCamera* camera);
    ~SolitaireRenderer() override;
    SolitaireRenderer(const SolitaireRenderer&) = delete;
    SolitaireRenderer& operator=(const SolitaireRenderer&) = delete;

    // The table is drawn when the table window has drawn itself. With an
    // overlay window the background is drawn when that one has, and left
    // out of the table window's pass; null detaches the overlay window.
    // Each window is held with one reference.
    void setTableWindows(Orvo::GUIWindow* table, Orvo::GUIWindow* overlay);
    // Particle layer 1 is drawn when this window has drawn itself.
    void setParticleWindow(Orvo::GUIWindow* window);
    void setSprite(Orvo::BaseSprite* sprite) { sprite_ = sprite; }
    void setParticleHooks(TableParticleHooks hooks) { particles_ = std::move(hooks); }

    // The table rectangle, then the render-to-texture mode. A render target
    // that stays on keeps the size it was made with.
    void setRect(const platform::gfx::Rect& rect, bool renderToTexture);
    // Switching on makes a render target of the rectangle's size, switching
    // off deletes it; asking for the mode it has does nothing.
    void setRenderToTexture(bool on);
    bool isRenderToTexture() const { return renderToTexture_; }
    Orvo::RenderToTexture* getRenderTarget() const { return target_.get(); }
    // RenderFlags of what is drawn. While rendering to a texture the target
    // is drawn again at once.
    void setRenderFlags(int32_t flags);
    int32_t getRenderFlags() const { return renderFlags_; }
    const platform::gfx::Rect& getRect() const { return rect_; }

    // The table window's screen rectangle, else the table rectangle.
    Orvo::FRect getTableRect() const;
    // Between the table window (screen) and the table rectangle. The
    // window's own corner is added back in both directions, so the mapping
    // is the identity once the table rectangle is the window's rectangle,
    // as the game sets it. (0, 0) without a table window.
    Vec2 windowToTarget(const Vec2& screen) const;
    Vec2 targetToWindow(const Vec2& table) const;
    // Fractions of the table window to the screen; the fractions unchanged
    // without a table window.
    Vec2 relativeToWindow(const Vec2& fraction) const;

    // Draws one particle layer moved by the offset (the game's layer 2),
    // with the given sprite (the table's own when null). A layer drawn
    // among GUI windows takes the GUI's sprite, so that the windows drawn
    // after it cover it.
    void renderParticleLayer(int16_t layer, const Vec2& offset, Orvo::BaseSprite* sprite = nullptr);

    // Slots of the windows' drawnSelf and of the render target.
    void onTableWindowDrawn(Orvo::GUIWindow& window, const bool& visible);
    void onOverlayWindowDrawn(Orvo::GUIWindow& window, const bool& visible);
    void onParticleWindowDrawn(Orvo::GUIWindow& window, const bool& visible);
    void onRenderTargetDraw(Orvo::RenderToTexture& target);
    void onRenderTargetRestored(Orvo::RenderToTexture& target);

private:
    // The particle amount of the style is above 0.
    static bool particlesAllowed();
    // The card manager's list for the parameters, with the layer's
    // particles when withParticles and the flags ask for them; sorted.
    void fillList(RenderParams& params, RenderList& list, bool withParticles);
    static void drawList(RenderParams& params, const RenderList& list);
    void drawParticleLayer(RenderParams& params);
    // Fills, sorts and draws a list for the parameters in the room of the
    // lists drawn before (a frame draws one or two), then empties it.
    void drawListed(RenderParams& params, bool withParticles);
    void disconnectWindows();
    void connectWindows();

    std::unique_ptr<Orvo::RenderToTexture> target_;
    Orvo::Ref<Orvo::GUIWindow> tableWindow_;
    Orvo::Ref<Orvo::GUIWindow> overlayWindow_;
    Orvo::Ref<Orvo::GUIWindow> particleWindow_;
    Orvo::BaseSprite* sprite_ = nullptr;
    SolitaireCamera* camera_ = nullptr;
    int32_t renderFlags_ = -1;
    bool renderToTexture_ = false;
    platform::gfx::Rect rect_{0, 0, 1024, 768};
    TableParticleHooks particles_;
    // The room of the last list drawn, kept empty between frames.
    RenderList spareList_;
};

}  // namespace Solitaire
