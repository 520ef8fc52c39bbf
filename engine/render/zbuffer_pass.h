#pragma once
// The shared depth pass: renders the linear depth of everything the camera
// sees into a 16-bit texture, keeps a CPU copy of it and turns a point of
// the screen into the world point seen there (the cameras' automatic focus
// measures with it). The depth is drawn again only when the camera moved or
// EVERY_TICK (250 ms) passed; the CPU copy survives a device reset.

#include <cstdint>
#include <memory>

#include "engine/core/sigslot.h"
#include "engine/render/render_pass.h"
#include "engine/resources/textures/texture_2d.h"
#include "platform/gfx/render_to_surface.h"
#include "platform/gfx/types.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace Orvo {

class RenderPassZBuffer : public RenderPass {
public:
    // Named ZBUFFER, technique T_DEPTH_LINEAR, quality 3 (the texture's edge
    // is the larger display side rounded up to a power of two).
    explicit RenderPassZBuffer(RenderHost* manager);
    ~RenderPassZBuffer() override;

    // Stores the graph and makes the targets (they stay until the device is
    // lost, whatever the use count).
    void setSceneGraph(SceneGraph* graph) override;
    void render(Camera* camera) override;

    // Copies the last depth render into the CPU copy when there is a newer
    // one (then onDepthTexture); the copy either way.
    Texture2D& readDepthTexture();

    // The world point at screen point (u, v) in [0, 1) (v down). Render mode
    // 0 renders the depth when due, above 0 always, below 0 uses the last
    // depth image as it is. False when the depth cannot be read there.
    bool getWorldPoint(platform::math::Vector3& out, Camera* camera, float u, float v, const int32_t& renderMode);

    // Emitted with the CPU copy after each read-back.
    sigslot::signal1<Texture2D&> onDepthTexture;

    bool areTargetsReady() const { return targetsReady; }
    // The edge of the depth texture; 0 without one.
    uint32_t getEdge() const;
    const float* getDepthRange() const { return depthRange; }
    bool isReadbackPending() const { return readbackPending; }
    void setForceRender(bool on) { forceRender = on; }
    // How many times the depth was drawn (for tests and statistics).
    uint32_t getRenderCount() const { return renderCount; }
    // Used by the device interface's signals; public for tests.
    void onDeviceLost();
    void onDeviceReset();

private:
    void createTargets();
    void releaseDeviceTargets();
    void onEffectBound(RenderPass& pass, Effect* now, Effect* before);

    float depthRange[2] = {0.0f, 1.0f};
    std::unique_ptr<platform::gfx::RenderToSurface> renderToSurface;
    std::shared_ptr<platform::gfx::Texture> depthTexture;
    std::shared_ptr<platform::gfx::Surface> depthSurface;
    Texture2D readbackTexture;
    bool targetsReady = false;
    platform::gfx::Viewport targetViewport;
    bool readbackPending = true;
    bool forceRender = false;
    platform::math::Matrix lastProjection;
    platform::math::Matrix lastCameraMatrix;
    // Nothing was drawn yet: the first render never counts as a repeat.
    bool haveLastCamera = false;
    uint32_t renderCount = 0;
};

}  // namespace Orvo
