#pragma once
// The forward path: its colour target (16-bit float while forward HDR is
// on, else 8 bits per channel with or without alpha) and the render passes
// in use. Two lists of passes, one for forward and one for deferred
// rendering; every pass of the list of the current mode holds one use from
// this renderer (a PassUse), so switching modes switches passes on
// and off. A pass in both lists keeps exactly one use across switches.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "engine/render/render_pass.h"
#include "platform/gfx/types.h"

namespace platform::gfx {
class Surface;
class Texture;
}  // namespace platform::gfx

namespace Orvo {

class Camera;
class RenderHost;
class RenderPass;
class SceneGraph;

class ForwardRenderer : public sigslot::has_slots<> {
public:
    // List selectors of addPass, removePass and clearPasses: 0 the forward
    // list, positive the deferred list, negative the list of the current
    // mode.
    static constexpr int32_t FORWARD_LIST = 0;
    static constexpr int32_t DEFERRED_LIST = 1;
    static constexpr int32_t CURRENT_LIST = -1;

    // The colour target's format for the HDR mode bits (bit 1: forward HDR).
    static platform::gfx::Format targetFormatFor(uint32_t hdrMode, bool useAlpha);
    // CLEAR_COLOR, 0xAARRGGBB, as (r, g, b, a) in 0..1.
    static std::array<float, 4> clearColorFromArgb(uint32_t argb);

    explicit ForwardRenderer(RenderHost* host);
    ~ForwardRenderer() override;
    ForwardRenderer(const ForwardRenderer&) = delete;
    ForwardRenderer& operator=(const ForwardRenderer&) = delete;

    // The FORWARD_RENDERING node: CLEAR_COLOR (hex AARRGGBB), USE_ALPHA,
    // ENABLE, in this order.
    void readConfig(const XMLNode& node);

    // Makes the colour target at the render-target size unless it exists or
    // the renderer is disabled; true when the target exists afterwards.
    bool createTarget();
    void onDeviceLost();
    void onRenderTargetResized();
    void setEnabled(const bool& enabled);
    // A change of the forward bit makes an existing target again.
    void setHdrMode(const uint32_t& mode);
    void setSceneGraph(SceneGraph* graph) { sceneGraph = graph; }

    // Switches the passes in use: the newly active list gains its uses
    // before the other releases its own.
    void setDeferred(const bool& deferred);
    // Appends the pass unless the list holds it; it gains a use when the
    // list is active. Null does nothing.
    void addPass(RenderPass* pass, const int32_t& selector);
    // The manager's pass of that name (setPassLookup); unknown names are
    // skipped.
    void addPassByName(const std::wstring& name, const int32_t& selector);
    // Drops every occurrence; the pass loses its use when the list is
    // active.
    void removePass(RenderPass* pass, const int32_t& selector);
    void clearPasses(const int32_t& selector);

    // How addPassByName finds the render manager's passes.
    using PassLookup = std::function<RenderPass*(const std::wstring&)>;
    void setPassLookup(PassLookup lookup) { passLookup = std::move(lookup); }

    // Draws a frame into the colour target: cleared to the clear colour
    // (and depth 1), then every due pass of the active list in order. The
    // previous render target comes back. False without a target.
    bool render(Camera* camera, uint32_t frame);

    // Declared for listeners; nothing emits them yet.
    sigslot::signal1<ForwardRenderer&> onBeforeRender;
    sigslot::signal1<ForwardRenderer&> onAfterRender;

    uint32_t getHdrMode() const { return hdrMode; }
    bool isDeferred() const { return deferredActive; }
    bool isEnabled() const { return enabled; }
    bool isTargetReady() const { return targetReady; }
    bool getUseAlpha() const { return useAlpha; }
    const std::array<float, 4>& getClearColor() const { return clearColor; }
    platform::gfx::Format targetFormat() const { return targetFormatFor(hdrMode, useAlpha); }
    const std::vector<RenderPass*>& getForwardPasses() const { return forwardPasses.passes(); }
    const std::vector<RenderPass*>& getDeferredPasses() const { return deferredPasses.passes(); }
    const std::vector<RenderPass*>& getActivePasses() const {
        return (deferredActive ? deferredPasses : forwardPasses).passes();
    }
    std::shared_ptr<platform::gfx::Texture> getColorTexture() const { return colorTexture; }
    std::shared_ptr<platform::gfx::Surface> getColorSurface() const { return colorSurface; }
    SceneGraph* getSceneGraph() const { return sceneGraph; }

private:
    void releaseTarget();
    void onDeviceReady() { createTarget(); }
    PassUseList& listFor(int32_t selector);

    uint32_t hdrMode = 0;
    bool deferredActive = false;
    std::shared_ptr<platform::gfx::Texture> colorTexture;
    std::shared_ptr<platform::gfx::Surface> colorSurface;
    SceneGraph* sceneGraph = nullptr;
    bool targetReady = false;
    // Only the active list holds uses of its passes.
    PassUseList forwardPasses{true};
    PassUseList deferredPasses{false};
    RenderHost* host = nullptr;
    std::array<float, 4> clearColor{128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f};
    bool enabled = true;
    bool useAlpha = true;
    PassLookup passLookup;
};

}  // namespace Orvo
