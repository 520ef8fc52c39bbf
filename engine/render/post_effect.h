#pragma once
// One full-screen image operation of the post-effect chain: it draws the
// chain's quad with the technique "RenderPost" (or "RenderPost_Deferred")
// of an effect from the effect manager, reading the chain's current image
// ("g_Textur_SRC") and the frame's original ("g_Textur_ORG") and writing the
// next image. What makes one post effect differ from another lives in its
// effect file and in a small generic block of values that the render
// description fills and the console changes by name: five vectors, five
// floats and five matrices bound to "g_Vec4_Param1".."5",
// "g_Float_Param1".."5" and "g_Matrix_Param1".."5" before every draw.
// On top: named aliases of single values (STRING_MAPPING), constant arrays
// for any effect parameter (CONSTANT_FLOATS), textures of its own
// (STATIC_TEXTURE) and extra render targets shared with other post effects
// by name (EXTRA_PASS). The keys are in docs/render.md ("Post effects").
//
// Order of use: construct, loadEffect, attachToChain (when it returns true
// the chain makes the new extra targets), render while renderable,
// detachFromChain, destroy.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/core/ref.h"
#include "engine/render/post_effect_params.h"
#include "platform/gfx/effect/effect_desc.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace platform::gfx {
class Device;
class Texture;
}  // namespace platform::gfx

namespace Orvo {

class Camera;
class Effect;
class PostEffect;
class PostEffectRenderer;
class StaticPostEffectTexture;
class XMLNode;

// Where a post effect drawn for the deferred renderer finds the G-buffer.
class PostEffectGBuffer {
public:
    virtual ~PostEffectGBuffer() = default;
    // Colour, normal, depth and misc; false when there is none.
    virtual bool getGBufferTextures(std::array<std::shared_ptr<platform::gfx::Texture>, 4>& textures) = 0;
};

// The shipped post effects ("data\FX\post\post.fxf": "PostCopy",
// "PostBlur", "PostCombine", "PostMask") into the effect manager, unless there is no
// device to compile them on; effects already there are kept.
void loadPostEffects();

// A zero matrix (the block's matrices start as all 0).
platform::math::Matrix zeroPostEffectMatrix();

// Whether a goes before b in a chain: its PRIORITY is lower.
bool comparePostEffectPriority(const PostEffect* a, const PostEffect* b);
// Orders the chain's effects by PRIORITY, lowest first; equal priorities
// keep the order in which they were added.
void sortPostEffects(PostEffectRenderer& chain);
// One frame of the chain: the quad for the full target (resetQuad), then
// render of every listed effect in order.
void renderPostEffects(PostEffectRenderer& chain, Camera* camera);
// The chain's targets followed a new size: each listed effect, in order,
// packs its constants for it (onTargetSizeChanged).
void postEffectsFollowTargetSize(PostEffectRenderer& chain);

// Has a chain's listed effects follow each new size of its targets
// (postEffectsFollowTargetSize) while it lives; whoever owns a chain and
// its effects holds one.
class PostEffectSizeFollower : public sigslot::has_slots<> {
public:
    explicit PostEffectSizeFollower(PostEffectRenderer& chain);

private:
    void follow() { postEffectsFollowTargetSize(chain); }

    PostEffectRenderer& chain;
};

class PostEffect : public NamedObject {
public:
    // (left empty for the caller, effect name, alias, kind): one per alias.
    struct ParamListEntry {
        std::wstring owner;
        std::wstring effectName;
        std::wstring name;
        int32_t kind = 0;
    };

    // Reads a POSTEFFECT node. Either pointer may be null (no chain: nothing
    // is drawn; no G-buffer: the deferred technique draws without it).
    PostEffect(XMLNode& node, PostEffectRenderer* chain, PostEffectGBuffer* deferredRenderer);
    ~PostEffect() override;
    PostEffect& operator=(const PostEffect&) = delete;

    // A copy of every setting read from the description; not loaded, not
    // attached.
    virtual PostEffect* clone() const;
    // Registers the extra passes with the chain once per activation; true
    // when a new extra target entry was made.
    virtual bool attachToChain();
    // Withdraws them; true when an entry was erased.
    virtual bool detachFromChain();
    virtual void render(Camera* camera);
    virtual void loadEffect();
    virtual void update(double& seconds);
    // Packs the constant arrays for the chain's current target size again
    // and sets the ones not set on every draw.
    virtual void onTargetSizeChanged();
    virtual PostEffect* findEffect(const std::wstring& name);

    // By alias (STRING_MAPPING). False for a name without alias or a kind
    // that does not take the value.
    virtual bool setFloatParam(const std::wstring& name, float value);
    virtual bool setVectorParam(const std::wstring& name, const platform::math::Vector4& value);
    virtual bool setMatrixParam(const std::wstring& name, const platform::math::Matrix& value);
    // By index 0 to 4; other indices are ignored (reads give -1).
    virtual void setVectorByIndex(const platform::math::Vector4& value, int32_t index);
    virtual void setFloatByIndex(float value, int32_t index);
    virtual void setMatrixByIndex(const platform::math::Matrix& value, int32_t index);
    // -1 (all components -1) for a name without alias or an unsuitable kind.
    virtual float getFloatParam(const std::wstring& name) const;
    virtual platform::math::Vector4 getVectorParam(const std::wstring& name) const;
    virtual platform::math::Matrix getMatrixParam(const std::wstring& name) const;
    virtual platform::math::Vector4 getVectorByIndex(int32_t index) const;
    virtual float getFloatByIndex(int32_t index) const;
    virtual platform::math::Matrix getMatrixByIndex(int32_t index) const;

    // Kinds fill values from the camera before drawing and keep camera data
    // after it.
    virtual void setCameraParams(Camera* camera) { (void)camera; }
    virtual void afterRender(Camera* camera) { (void)camera; }

    virtual void setSkipPriority(uint32_t value) { skipPriority = value; }
    virtual uint32_t getSkipPriority() const { return skipPriority; }
    virtual void setSkipLevel(uint32_t value) { skipLevel = value; }
    virtual void setEnabled(bool value) { enabled = value; }
    virtual bool isEnabled() const { return enabled; }
    virtual void setDeferred(bool value) { deferred = value; }
    // Loaded, enabled and the skip level not above the skip priority.
    virtual bool isRenderable() const;

    const int32_t* getPriority() const { return &priority; }
    std::vector<ParamListEntry> getParamList() const;
    // Sets the constant arrays whose SET_ALWAYS equals the flag.
    void applyConstants(bool always);
    // The effect was rebuilt: handles, constant arrays and texel offsets
    // again, when loadEffect ran before.
    void onEffectReloaded(Effect& effect);

    // What the description gave and the state, for the chain, the render
    // manager and tests.
    const std::wstring& getEffectName() const { return effectName; }
    Effect* getEffect() const { return effect; }
    bool isLoaded() const { return loaded; }
    bool isAttached() const { return attached; }
    bool getMakeOriginal() const { return makeOriginal; }
    bool getSetMatrices() const { return setMatrices; }
    bool getClearTarget() const { return clearTarget; }
    uint32_t getClearColor() const { return clearColor; }
    uint32_t getSkipLevel() const { return skipLevel; }
    bool isDeferred() const { return deferred; }
    float getScaleX() const { return scaleX; }
    float getScaleY() const { return scaleY; }
    float getTime() const { return time; }
    const std::vector<PostEffectExtraPass>& getExtraPasses() const { return extraPasses; }
    const std::map<std::wstring, PostEffectMapping>& getMappings() const { return mappings; }
    const std::vector<StaticPostEffectTexture*>& getStaticTextures() const { return staticTextures; }
    const std::vector<std::unique_ptr<PostEffectConstants>>& getConstants() const { return constants; }
    PostEffectRenderer* getChain() const { return chain; }

protected:
    PostEffect(const PostEffect& other);
    // The target size of the chain (0 x 0 without one).
    void targetSize(uint32_t& width, uint32_t& height) const;
    void buildConstants();
    void convertPixelsToTexels();
    // Binds a texture by parameter name (skipped when the effect lacks it).
    void bindTexture(const std::string& name, std::shared_ptr<platform::gfx::Texture> texture);
    const PostEffectMapping* mappingOf(const std::wstring& name) const;

    PostEffectRenderer* chain = nullptr;
    Effect* effect = nullptr;
    std::wstring effectName;
    std::vector<PostEffectExtraPass> extraPasses;
    std::map<std::wstring, PostEffectMapping> mappings;
    RefList<StaticPostEffectTexture> staticTextures;
    std::array<platform::math::Vector4, kPostEffectParamCount> vectorParams{};
    std::array<float, kPostEffectParamCount> floatParams{};
    std::array<platform::math::Matrix, kPostEffectParamCount> matrixParams{};
    float time = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    std::array<platform::gfx::ParameterHandle, kPostEffectParamCount> vectorHandles{};
    std::array<platform::gfx::ParameterHandle, kPostEffectParamCount> floatHandles{};
    std::array<platform::gfx::ParameterHandle, kPostEffectParamCount> matrixHandles{};
    bool makeOriginal = true;
    bool loaded = false;
    bool loadRequested = false;
    bool enabled = true;
    bool setMatrices = false;
    bool attached = false;
    int32_t priority = 1500;
    uint32_t skipPriority = 0xFFFFFFFFu;
    uint32_t skipLevel = 0;
    bool deferred = false;
    // The effect has no deferred technique and was told so in the log.
    bool deferredFallbackLogged = false;
    PostEffectGBuffer* deferredRenderer = nullptr;
    uint32_t clearColor = 0xFF000000u;
    bool clearTarget = true;
    std::vector<std::unique_ptr<PostEffectConstants>> constants;

private:
    void readDescription(XMLNode& node);
    void readMapping(XMLNode& child);
    void drawPasses(platform::gfx::Device& device);
};

}  // namespace Orvo
