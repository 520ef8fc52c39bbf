#pragma once
// Deferred shading: the geometry buffer (colour, normal, depth and misc,
// four screen-sized targets filled at once through multiple render
// targets), a light-accumulation target and a back-buffer copy, the effects
// of the lighting step (clear, one per light kind, compose), the sphere
// mesh of point-light volumes, the passes that fill the G-buffer and the
// shadow maps, the registries of active lights and light templates, and a
// post-effect chain of its own for the light image.
//
// The renderer stays off until the process allows deferred rendering (the
// console command RP_DEF 1 does, setDeferredAllowed) and the device can
// draw into four targets at once. Every switch on or off that sticks is
// announced through enabledChanged; the device and size hooks recreate
// targets without a signal. The lighting step itself is drawn by
// renderLights (see docs/render.md, "Deferred rendering").

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "engine/render/post_effect.h"
#include "engine/render/post_effect_chain.h"
#include "engine/render/render_host.h"
#include "engine/render/render_pass.h"
#include "engine/scene/scene_lights.h"
#include "platform/gfx/types.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace platform::gfx {
class Surface;
class Texture;
class VertexBuffer;
}  // namespace platform::gfx

namespace Orvo {

class Camera;
class DeferredLight;
class Effect;
class RenderHost;
class RenderPass;
class RenderPassCubeMap;
class RenderPassPSSMShadowMap;
class SceneGraph;

// Loads the deferred renderer's effects ("data\\FX\\deferred\\deferred.fxf":
// "DeferredClear", "DeferredGBuffer", "DeferredPointLight",
// "DeferredDirectionalLight", "DeferredSpotLight", "DeferredEmissive",
// "DeferredCompose") into the effect manager; nothing without a device.
void loadDeferredEffects();

// The eye a frame of the lighting step is seen from.
struct DeferredView {
    platform::math::Vector3 eye;
    platform::math::Matrix viewProjection;
};

class DeferredRenderer : public sigslot::has_slots<sigslot::single_threaded>, public PostEffectGBuffer {
public:
    // The G-buffer and the other targets by index (getTarget, saveTargets).
    enum TargetIndex : int32_t {
        COLOR = 0,
        NORMAL = 1,
        DEPTH = 2,
        MISC = 3,
        LIGHT = 4,
        BACKBUFFER = 5,
        TARGET_COUNT = 6
    };

    // The process-wide permission (RP_DEF sets it before switching); the
    // targets are never made while it is false. False at start.
    static void setDeferredAllowed(bool allowed);
    static bool isDeferredAllowed();
    // How many targets the device draws into at once (4 on our GL device).
    // Tests lower it to stand in for a weaker device; 0 lifts the limit.
    static void limitSimultaneousTargets(uint32_t count);
    static uint32_t simultaneousTargets();
    // Format of the light and back-buffer targets for the HDR mode bits
    // (bit 1, value 2: half floats).
    static platform::gfx::Format lightTargetFormat(uint32_t hdrFlags);
    // File name (without folder) under which saveTargets writes a target.
    static const wchar_t* targetFileName(int32_t index);

    explicit DeferredRenderer(RenderHost* host);
    ~DeferredRenderer() override;
    DeferredRenderer(const DeferredRenderer&) = delete;
    DeferredRenderer& operator=(const DeferredRenderer&) = delete;

    // The DEFERRED_RENDERING node: CLEAR_EFFECT, POINT_LIGHT_EFFECT,
    // DIRECTIONAL_LIGHT_EFFECT, EMISSIVE_LIGHT_EFFECT, SPOT_LIGHT_EFFECT,
    // COMPOSE_EFFECT, KUGEL_MESH, GBUFFER_PASS, SHADOWPASS_SPOT,
    // SHADOWPASS_DIRECTION, SHADOWPASS_POINT, ACTIVE_LIGHTS, VORLAGE_LIGHTS,
    // LIGHT_POSTEFFECTS, ENABLE, in this order; every key is optional.
    void readConfig(const XMLNode& node);
    // The same as readConfig.
    void load(const XMLNode& node) { readConfig(node); }

    // Switches deferred rendering; returns whether it is on afterwards.
    // Emits enabledChanged when the state changed.
    bool setEnabled(const bool& enabled);
    bool isEnabled() const { return enabled; }
    bool isCreated() const { return created; }
    bool supportsMultipleTargets() const { return supportsMrt; }

    // HDR mode bits of the render manager (1 forward, 2 deferred, 4 post).
    void setHdrFlags(const uint32_t& flags);
    uint32_t getHdrFlags() const { return hdrFlags; }
    void setSceneGraph(SceneGraph* graph);
    SceneGraph* getSceneGraph() const { return sceneGraph; }
    void setBlurLights(const bool& blur) { blurLights = blur; }
    bool getBlurLights() const { return blurLights; }
    bool getBlurOnlyWithSoftShadows() const { return blurOnlyWithSoftShadows; }

    // The four G-buffer textures; true when all four exist.
    bool getGBuffer(std::shared_ptr<platform::gfx::Texture>& color, std::shared_ptr<platform::gfx::Texture>& normal,
                    std::shared_ptr<platform::gfx::Texture>& depth,
                    std::shared_ptr<platform::gfx::Texture>& misc) const;
    bool getGBufferTextures(std::array<std::shared_ptr<platform::gfx::Texture>, 4>& textures) override;
    std::shared_ptr<platform::gfx::Texture> getTexture(int32_t index) const;
    std::shared_ptr<platform::gfx::Surface> getSurface(int32_t index) const;
    const std::shared_ptr<platform::gfx::VertexBuffer>& getQuadBuffer() const { return quadBuffer; }
    const PostQuadVertex* getQuad() const { return quad; }

    // Active lights: one reference each while registered.
    DeferredLight* findLight(const std::wstring& name) const;
    // False for null and for a light already active.
    bool addLight(DeferredLight* light);
    // Drops every entry of that light (its shadow maps go); true when any.
    bool removeLight(DeferredLight* light);
    const std::vector<DeferredLight*>& getLights() const { return lights; }
    // Templates: the scene's light attach points clone them by name.
    DeferredLight* findLightTemplate(const std::wstring& name) const;
    // False for null; a template of the same name (or the same light) is
    // replaced when replace is set, else the call is refused.
    bool addLightTemplate(DeferredLight* light, bool replace);
    bool removeLightTemplate(DeferredLight* light);
    const std::vector<DeferredLight*>& getLightTemplates() const { return lightTemplates; }

    // Writes the targets below the user's data folder (texture_dump.h) and
    // returns the console's answer.
    std::wstring saveTargets(const std::wstring& folder);

    // Makes the targets when wanted and allowed (no signal); true when the
    // state wanted is reached.
    bool updateTargets();
    void releaseTargets();
    void onDeviceReset();
    // The host's target size changed: the targets are made again.
    void onRenderTargetSizeChanged();

    // The G-buffer as the four render targets (colour, normal, depth, misc),
    // cleared with the clear effect (CLEAR_EFFECT; without it all to 0) and
    // the depth buffer to 1; endGBuffer brings the previous targets back.
    // False without targets.
    bool beginGBuffer();
    void endGBuffer();
    // One frame's G-buffer: begin, the G-buffer pass when due (a pass of
    // T_DEFERRED_3RT draws into colour, normal and depth only), end.
    bool renderGBuffer(Camera* camera, uint32_t frame);
    // The lighting step: clears the light target, adds every active light
    // (a combination: each of its lights) with the effect of its kind and
    // the emissive effect, runs the light chain over the light image when
    // soft lights are wanted, and composes the G-buffer colour with the
    // light into destination (null: the back-buffer copy). The previous
    // render target comes back. False without targets or compose effect.
    bool renderLights(const DeferredView& view, const std::shared_ptr<platform::gfx::Surface>& destination);
    bool renderLights(Camera* camera, const std::shared_ptr<platform::gfx::Surface>& destination);
    // Whether this frame's light image goes through the light chain.
    bool wantsSoftLights() const;

    Effect* getClearEffect() const { return clearEffect.get(); }
    Effect* getPointLightEffect() const { return pointLightEffect.get(); }
    Effect* getDirectionalLightEffect() const { return directionalLightEffect.get(); }
    Effect* getEmissiveLightEffect() const { return emissiveLightEffect.get(); }
    Effect* getSpotLightEffect() const { return spotLightEffect.get(); }
    Effect* getComposeEffect() const { return composeEffect.get(); }
    NamedObject* getSphereMesh() const { return sphereMesh.get(); }
    RenderPass* getGBufferPass() const { return gbufferPass.get(); }
    RenderPass* getSpotShadowPass() const { return spotShadowPass.get(); }
    RenderPassCubeMap* getPointShadowPass() const { return pointShadowPass.get(); }
    RenderPassPSSMShadowMap* getDirectionShadowPass() const { return directionShadowPass.get(); }
    PostEffectRenderer& getLightChain() { return lightChain; }

    sigslot::signal1<const bool&> enabledChanged;

private:
    // The light chain's view of the renderer's host: its size and passes,
    // with a size signal of the renderer's own.
    class ChainHost : public RenderHost {
    public:
        explicit ChainHost(RenderHost* host) : host(host) {}
        void getRenderTargetSize(uint32_t& width, uint32_t& height) const override;
        RenderPass* findPass(const std::wstring& name) const override;

    private:
        RenderHost* host;
    };
    // What the scene's light attach points see of the registries.
    class SceneHost : public SceneLightHost {
    public:
        explicit SceneHost(DeferredRenderer& owner) : owner(owner) {}
        SceneLight* findLightTemplate(const std::wstring& name) override;
        void addLight(SceneLight* light) override;
        void removeLight(SceneLight* light) override;

    private:
        DeferredRenderer& owner;
    };

    bool createTargets();
    void setEffect(Ref<Effect>& slot, const XMLAttribute* name);
    template <class T>
    void setPass(HeldPass<T>& slot, T* pass);
    void readLights(const XMLNode& node, bool templates);
    void readLightPostEffects(const XMLNode& node);
    void onDeviceCreated();
    bool drawLight(const DeferredLight& light, const DeferredView& view);
    bool drawQuad(Effect* effect, const char* technique);
    // A point light's sphere mesh scaled to its reach; false without a
    // mesh or a "LightVolume" technique (the caller draws the quad then).
    bool drawLightVolume(Effect* effect, const platform::math::Vector3& position, float radius,
                         const platform::math::Matrix& viewProjection);
    void bindGBuffer(Effect* effect);

    std::array<std::shared_ptr<platform::gfx::Surface>, 4> savedTargets;
    bool gbufferBound = false;

    bool created = false;
    PostQuadVertex quad[4] = {};
    std::shared_ptr<platform::gfx::VertexBuffer> quadBuffer;
    std::array<std::shared_ptr<platform::gfx::Texture>, TARGET_COUNT> textures;
    std::array<std::shared_ptr<platform::gfx::Surface>, TARGET_COUNT> surfaces;
    // Nothing fills it; saved when present.
    std::shared_ptr<platform::gfx::Texture> forwardTexture;
    SceneGraph* sceneGraph = nullptr;
    Ref<Effect> clearEffect;
    Ref<Effect> pointLightEffect;
    Ref<Effect> directionalLightEffect;
    Ref<Effect> emissiveLightEffect;
    Ref<Effect> spotLightEffect;
    Ref<Effect> composeEffect;
    bool supportsMrt = false;
    uint32_t hdrFlags = 0;
    bool blurLights = false;
    bool blurOnlyWithSoftShadows = true;
    bool enabled = false;
    ChainHost chainHost;
    PostEffectRenderer lightChain;
    PostEffectSizeFollower lightChainFollower{lightChain};
    RefList<PostEffect> lightPostEffects;
    RenderHost* host = nullptr;
    HeldPass<RenderPass> gbufferPass;
    HeldPass<RenderPass> spotShadowPass;
    HeldPass<RenderPassCubeMap> pointShadowPass;
    HeldPass<RenderPassPSSMShadowMap> directionShadowPass;
    Ref<NamedObject> sphereMesh;
    RefList<DeferredLight> lights;
    RefList<DeferredLight> lightTemplates;
    SceneHost sceneHost;
};

}  // namespace Orvo
