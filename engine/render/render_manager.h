#pragma once
// The render pipeline's configuration: every render pass and post effect of
// the render description ("data\\GUI\\renderpass.rp", see docs/render.md,
// "renderpass.rp"), the chain of active post effects, the overlay passes, a
// shared ZBUFFER pass made on first request, the global post-effect
// parameter names, an optional depth-stencil surface and the four renderers
// it embeds: forward, deferred, HDR and the post-effect chain. It answers
// the RP_ console commands and follows the device's lost, reset and
// resolution signals.
//
// Nothing here draws per frame: the manager sets the pipeline up and serves
// lookups (the camera's focus uses the ZBUFFER pass, scene objects the
// deferred renderer).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/console_command.h"
#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "engine/render/post_effect_chain.h"
#include "engine/render/render_host.h"
#include "engine/render/render_pass.h"
#include "engine/scene/depth_probe.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace platform::gfx {
class Surface;
}  // namespace platform::gfx

namespace Orvo {

class DeferredRenderer;
class ForwardRenderer;
class HDRRenderer;
class PostEffect;
class PostEffectSizeFollower;
class RenderManager;
class RenderPass;
class RenderPassZBuffer;
class SceneGraph;

using RenderPassMaker = RenderPass* (*)(XMLNode& node, RenderManager* manager);

// A render pass of the kind registered under its TYPE (compared exactly; no
// TYPE the plain pass), made from the RENDERPASS node with one lifetime
// reference. Any other TYPE is logged and makes the plain pass: never null.
RenderPass* createRenderPass(XMLNode& node, RenderManager* manager);
// Adds a pass kind or replaces the one of its TYPE; a null maker removes
// the TYPE again.
void registerRenderPassKind(const std::wstring& type, RenderPassMaker maker);
// The engine's own pass kinds ("SHADOW", "SHADOW_MAP", "WATER",
// "REFLECTION", "DEPTH_LINEAR", "CUBE_MAP", "TO_TEXTURE"): createRenderPass
// starts with them. Defined beside the kinds (render_pass_kinds.cpp), so
// the manager includes none of them for its factory.
std::map<std::wstring, RenderPassMaker> engineRenderPassKinds();
// WATER_QUALITY and SHADOW_QUALITY: "HIGH" 3, "MEDIUM" 2, "NONE" 0, any
// other text 1 (exact, upper case).
RenderQuality renderQualityFromFileWord(const std::wstring& word);
// The console's words, compared lower-cased: "off" 0, "low" 1, "med" 2,
// "high" 3, anything else 0.
RenderQuality renderQualityFromConsoleWord(const std::wstring& word);

class RenderManager : public ConsoleCommandReceiver, public RenderHost {
public:
    // A global parameter name's target: a post effect and its own alias.
    struct ParamTarget {
        PostEffect* effect = nullptr;
        std::wstring mapping;
    };
    // One line of getParamMappings.
    struct ParamMappingRecord {
        std::wstring globalName;
        std::wstring effectName;
        std::wstring mapping;
        int32_t kind = 0;
    };

    // Width and height of the targets; -1 follows the back buffer's side.
    RenderManager(const int32_t& width, const int32_t& height);
    ~RenderManager() override;
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Reads a render description (docs/render.md, "renderpass.rp"). Names
    // that match nothing are skipped; no error reaches the caller.
    void load(const XMLNode& description);

    // Hands the scene graph to every pass and renderer; the active post
    // effects load their effects again.
    void setSceneGraph(SceneGraph* sceneGraph);
    SceneGraph* getSceneGraph() const { return sceneGraph_; }

    // The passes in load order; the manager holds one lifetime reference
    // on each. addRenderPass takes a reference of its own and hands the
    // scene graph on.
    void addRenderPass(RenderPass* pass);
    const std::vector<RenderPass*>& getRenderPasses() const { return passes_; }
    // The first pass of exactly that name; null when there is none.
    RenderPass* findPass(const std::wstring& name) const override;
    RenderPass* findRenderPass(const std::wstring& name) const { return findPass(name); }
    // The first loaded post effect (or part of a combination) of exactly
    // that name, active or not; null when there is none.
    PostEffect* findPostEffect(const std::wstring& name) const;
    const std::vector<PostEffect*>& getPostEffects() const { return postEffects_; }
    // The chain of active post effects, by PRIORITY (ties as activated).
    const std::vector<PostEffect*>& getActivePostEffects() const;

    // The shared ZBUFFER pass, made and put in use on the first call; not in
    // the pass list.
    RenderPassZBuffer* getZBufferPass();

    // Appends a pass that is not listed yet and takes one use of it.
    void addOverlayPass(RenderPass* pass);
    const std::vector<RenderPass*>& getOverlayPasses() const { return overlayPasses_.passes(); }

    // Null or active: nothing. Else the effect loads, registers its extra
    // targets, joins the chain in PRIORITY order and gets the skip level.
    void activatePostEffect(PostEffect* effect);
    void deactivatePostEffect(PostEffect* effect);

    // Effects of the chain whose SKIP_PRIORITY is below the level are
    // skipped; a new level is announced.
    void setSkipPostEffects(const uint32_t& level);
    uint32_t getSkipPostEffects() const { return skipLevel_; }
    // Hand the quality to every pass (shadow passes, and the deferred lights,
    // take the shadow quality; water and mirror passes the water quality); a
    // change of the manager's value is announced (the first setting always
    // is).
    void setShadowQuality(const RenderQuality& quality);
    void setWaterQuality(const RenderQuality& quality);
    RenderQuality getShadowQuality() const { return shadowQuality_; }
    RenderQuality getWaterQuality() const { return waterQuality_; }
    // The process-wide HDR mode, then the HDR renderer's mode; the other
    // renderers follow through onHdrModeChanged.
    void setHdrMode(const uint32_t& mode);

    // Through the global names of POSTEFFECTS_STRING_MAPPINGS. Setters:
    // false for a name without targets, else whether every target took the
    // value. Getters: false for a name without targets, else the last
    // target's value.
    bool setParamFloat(const std::wstring& name, float value);
    bool setParamVector(const std::wstring& name, const platform::math::Vector4& value);
    bool setParamMatrix(const std::wstring& name, const platform::math::Matrix& value);
    bool getParamFloat(const std::wstring& name, float& value) const;
    bool getParamVector(const std::wstring& name, platform::math::Vector4& value) const;
    std::vector<ParamMappingRecord> getParamMappings() const;
    const std::map<std::wstring, std::vector<ParamTarget>>& getParamTargets() const { return paramTargets_; }

    // Stores the wish and makes the surface again (createDepthStencil).
    void setDepthStencilParams(const bool& create, const uint32_t& format);
    // Drops the surface; makes one of the target size in the stored format
    // when asked for (a failure leaves none).
    void createDepthStencil();
    const std::shared_ptr<platform::gfx::Surface>& getDepthStencilSurface() const { return depthStencil_; }
    bool getCreateDepthStencil() const { return createDepthStencil_; }
    uint32_t getDepthStencilFormat() const { return depthStencilFormat_; }

    // The stored sides, -1 replaced by the back buffer's (0 without one).
    void getRenderTargetSize(uint32_t& width, uint32_t& height) const override;
    int32_t getTargetWidth() const { return width_; }
    int32_t getTargetHeight() const { return height_; }
    bool getStretchToOriginal() const { return stretchToOriginal_; }

    ForwardRenderer& getForwardRenderer() const { return *forward_; }
    HDRRenderer& getHdrRenderer() const { return *hdr_; }
    PostEffectRenderer& getPostEffectRenderer() const { return *postChain_; }
    DeferredRenderer* getDeferredRenderer() const { return deferred_.get(); }

    void handleCommand(ConsoleCommand& command, TypedConsoleCommand& line) override;
    void completeCommand(const TypedConsoleCommand& line, std::vector<std::wstring>& candidates) override;

    // Device signals (public for tests).
    void onDeviceLost();
    void onResolutionChanged(const uint32_t& width, const uint32_t& height);

    sigslot::signal1<const uint32_t&> skipPostEffectsChanged;
    sigslot::signal1<const RenderQuality&> shadowQualityChanged;
    sigslot::signal1<const RenderQuality&> waterQualityChanged;
    // The size signal of the targets is RenderHost::renderTargetSizeChanged.

private:
    void onHdrModeChanged(const uint32_t& mode);
    void onDeferredChanged(const bool& on);
    bool isDeferredOn() const;
    void sortChain();
    void readStringMappings(const XMLNode& node);
    void applyInitialValues(const XMLNode& node, const std::wstring& globalName);
    std::wstring commandReply(const std::wstring& name, TypedConsoleCommand& line);
    std::wstring deferredCommandReply(const std::wstring& name, TypedConsoleCommand& line);
    void completeDeferredCommand(const std::wstring& lowerName, const std::wstring& typed,
                                 std::vector<std::wstring>& candidates);

    int32_t width_;
    int32_t height_;
    RefList<RenderPass> passes_;
    PassUseList overlayPasses_{true};
    HeldPass<RenderPassZBuffer> zbufferPass_;
    RefList<PostEffect> postEffects_;
    std::map<std::wstring, std::vector<ParamTarget>> paramTargets_;
    SceneGraph* sceneGraph_ = nullptr;
    uint32_t skipLevel_ = 0;
    // Out of range at start, so the first setting always counts as a change.
    RenderQuality shadowQuality_ = 4;
    RenderQuality waterQuality_ = 4;
    bool stretchToOriginal_ = true;
    std::unique_ptr<ForwardRenderer> forward_;
    std::unique_ptr<DeferredRenderer> deferred_;
    std::unique_ptr<HDRRenderer> hdr_;
    std::unique_ptr<PostEffectRenderer> postChain_;
    std::unique_ptr<PostEffectSizeFollower> postChainFollower_;
    bool createDepthStencil_ = false;
    uint32_t depthStencilFormat_ = 75;  // D24S8
    std::shared_ptr<platform::gfx::Surface> depthStencil_;

    // The cameras' focus reads the ZBUFFER pass through this probe; the
    // first manager made installs it.
    class FocusProbe : public DepthProbe {
    public:
        explicit FocusProbe(RenderManager& manager) : owner(manager) {}
        bool worldPointAt(platform::math::Vector3& out, Camera& camera, float u, float v, int32_t renderMode) override;

    private:
        RenderManager& owner;
    };
    FocusProbe focusProbe_{*this};
};

}  // namespace Orvo
