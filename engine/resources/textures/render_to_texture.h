#pragma once
// A drawing target that is a texture: listeners of onDraw draw into the
// owned render-target texture "RT_RENDER" between a scene of its own, after
// which the previous target and viewport are back. The device objects are
// dropped on device loss and rebuilt on reset; onCreated tells the owner.
#include <cstdint>
#include <memory>

#include "engine/core/sigslot.h"
#include "engine/resources/textures/texture_2d.h"
#include "platform/gfx/render_to_surface.h"

namespace Orvo {

class RenderToTexture : public sigslot::has_slots<sigslot::single_threaded> {
public:
    // Nothing is created yet: owners call reset right afterwards. A colour
    // format of 0 takes the display mode's format, a depth format of 0
    // D24S8.
    RenderToTexture(const TexRect& rect, uint32_t colorFormat, uint32_t depthStencilFormat, bool useDepthStencil);
    ~RenderToTexture() override;
    RenderToTexture(const RenderToTexture&) = delete;
    RenderToTexture& operator=(const RenderToTexture&) = delete;

    // Emitted by render while the texture is the render target.
    sigslot::signal1<RenderToTexture&> onDraw;
    // Emitted each time the device objects were created.
    sigslot::signal1<RenderToTexture&> onCreated;

    // onLostDevice, then create.
    void reset();
    // Builds the texture, the viewport, the surface and the render-to-surface
    // object; ready on success. Also the slot of the device's reset.
    void create();
    void onLostDevice();
    // Handlers of the owned texture's own loss and rebuild.
    void onTextureLost(BaseTexture* texture);
    void onTextureReset(BaseTexture* texture);

    // Emits onDraw inside the target's scene; nothing while not ready.
    void render();
    // For owners that draw directly: false when not ready or when the scene
    // cannot begin (the marker then stays open until endScene).
    bool beginScene();
    bool endScene();

    Texture2D& getTexture() { return texture_; }
    std::shared_ptr<platform::gfx::Surface>* getSurface() { return &surface_; }
    bool isReady() const { return ready_; }
    const platform::gfx::Viewport& getViewport() const { return viewport_; }
    uint32_t getWidth() const { return width_; }
    uint32_t getHeight() const { return height_; }

private:
    void releaseDeviceObjects();

    std::unique_ptr<platform::gfx::RenderToSurface> renderToSurface_;
    std::shared_ptr<platform::gfx::Surface> surface_;
    Texture2D texture_;
    platform::gfx::Viewport viewport_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    TexRect rect_;
    uint32_t colorFormat_ = 0;
    uint32_t depthStencilFormat_ = 0;
    bool useDepthStencil_ = false;
    bool ready_ = false;
};

}  // namespace Orvo
