#pragma once
// The post-effect chain: the two ping-pong render targets that every post
// effect reads from ("source") and draws into ("target") before the two
// swap, the screen quad they draw with, and the table of extra render
// targets that post effects share by name. It follows the device (targets
// released when it is lost, made again on reset) and the target size of its
// RenderHost: the render manager, or for the deferred renderer's light
// chain that renderer's view of the manager.
//
// Nothing runs the chain per frame by itself: a frame driver fills the
// source with the scene, sets the original image, and calls
// renderPostEffects (post_effect.h: it starts from a full-size quad and
// draws every listed effect in order); the result is then the source
// texture. The chain holds its effects' list for its owner and never calls
// an effect itself, so the effects stand above it.
//
// StaticPostEffectTexture is a named texture that a post effect binds to one
// effect parameter on every draw (STATIC_TEXTURE).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/core/ref.h"
#include "engine/core/sigslot.h"
#include "engine/render/device_targets.h"
#include "engine/render/render_host.h"
#include "engine/render/render_pass.h"

namespace platform::gfx {
class Surface;
class Texture;
class VertexBuffer;
}  // namespace platform::gfx

namespace Orvo {

class BaseTexture;
class PostEffect;
class XMLNode;

// One vertex of the quad: pre-transformed position (x, y, z, rhw) and two
// texture-coordinate pairs.
struct PostQuadVertex {
    float x, y, z, rhw;
    float u0, v0, u1, v1;
};

// The full-target quad of a width × height target, with the half-pixel
// offsets of its description.
void fillPostQuad(PostQuadVertex (&quad)[4], float width, float height);
// Writes the quad into a 128-byte buffer with those offsets taken back (the
// device puts pixel edges on whole numbers). False when the buffer cannot
// be locked.
bool uploadPostQuad(platform::gfx::VertexBuffer& buffer, const PostQuadVertex (&quad)[4]);

struct ExtraTarget {
    std::wstring name;
    uint32_t format = 21;
    uint32_t clearColor = 0xFF000000u;
    std::shared_ptr<platform::gfx::Texture> texture;
    std::shared_ptr<platform::gfx::Surface> surface;
    int32_t forwardUsers = 0;
    int32_t deferredUsers = 0;
    // While the target has users of the current mode, the entry keeps the
    // render pass of the same name alive and in use.
    HeldPass<RenderPass> pass;
};

class PostEffectRenderer : public sigslot::has_slots<sigslot::single_threaded> {
public:
    // Follows the device interface's device and the host's size signal;
    // makes the targets at once when a device exists.
    explicit PostEffectRenderer(RenderHost* host);
    virtual ~PostEffectRenderer();
    PostEffectRenderer(const PostEffectRenderer&) = delete;
    PostEffectRenderer& operator=(const PostEffectRenderer&) = delete;

    // POSTEFFECT_RENDERING: ENABLE.
    void readConfig(const XMLNode& node);
    // Off releases every target; on makes them again (once a device exists).
    void setEnabled(bool enable);
    bool isEnabled() const { return enabled; }
    // Extra targets follow the users of the new mode.
    void setDeferredMode(bool deferred);
    bool isDeferredMode() const { return deferredMode; }
    // Bit 2 (4) selects half-float targets; a change remakes them.
    void setHdrFlags(uint32_t flags);
    uint32_t getHdrFlags() const { return hdrFlags; }

    void createTargets();
    void releaseTargets();
    void createExtraTargets();
    void releaseExtraTargets();
    // Makes the targets again for the host's new size, then announces it
    // (targetSizeChanged).
    void onRenderTargetSizeChanged();

    // The quad for the full target and both source extents at 1.
    void resetQuad();
    // Sends the quad to the vertex buffer (positions moved by half a pixel
    // onto the device's pixel edges).
    void uploadQuad();
    void swapTargets();

    bool isCreated() const { return created; }
    RenderHost* getHost() const { return host; }
    void getTargetSize(uint32_t& width, uint32_t& height) const;

    // The active effects in drawing order (the owner's, not owned here;
    // sortPostEffects orders them).
    std::vector<PostEffect*>& getEffects() { return effects; }
    std::map<std::wstring, ExtraTarget>& getExtraTargets() { return extraTargets; }
    ExtraTarget* getCurrentExtra() const { return currentExtra; }
    void setCurrentExtra(ExtraTarget* extra) { currentExtra = extra; }

    PostQuadVertex* getQuad() { return quad; }
    float srcExtentX = 1.0f;
    float srcExtentY = 1.0f;

    const std::shared_ptr<platform::gfx::Texture>& getSourceTexture() const { return source.texture; }
    const std::shared_ptr<platform::gfx::Texture>& getTargetTexture() const { return target.texture; }
    const std::shared_ptr<platform::gfx::Surface>& getSourceSurface() const { return source.surface; }
    const std::shared_ptr<platform::gfx::Surface>& getTargetSurface() const { return target.surface; }
    const std::shared_ptr<platform::gfx::VertexBuffer>& getQuadBuffer() const { return quadBuffer; }
    // The original image of the frame ("g_Textur_ORG", where MAKE_ORIGINAL
    // copies to); the frame driver's, not owned.
    void setOriginal(std::shared_ptr<platform::gfx::Texture> texture, std::shared_ptr<platform::gfx::Surface> surface);
    const std::shared_ptr<platform::gfx::Texture>& getOriginalTexture() const { return originalTexture; }
    const std::shared_ptr<platform::gfx::Surface>& getOriginalSurface() const { return originalSurface; }

    // Emitted once the targets followed a new size: the owner has the
    // effects follow too (PostEffectSizeFollower, post_effect.h).
    sigslot::signal0<> targetSizeChanged;

private:
    void buildQuad(uint32_t width, uint32_t height);
    bool deviceExists() const;

    bool created = false;
    PostQuadVertex quad[4] = {};
    std::shared_ptr<platform::gfx::VertexBuffer> quadBuffer;
    std::shared_ptr<platform::gfx::Texture> originalTexture;
    std::shared_ptr<platform::gfx::Surface> originalSurface;
    // The ping-pong pair: effects read the source and draw into the target.
    DeviceTarget source;
    DeviceTarget target;
    std::vector<PostEffect*> effects;
    std::map<std::wstring, ExtraTarget> extraTargets;
    ExtraTarget* currentExtra = nullptr;
    uint32_t hdrFlags = 0;
    bool deferredMode = false;
    RenderHost* host = nullptr;
    bool enabled = true;
    bool waitsForDevice = false;
};

class StaticPostEffectTexture : public NamedObject {
public:
    // NAME, HANDLE (the effect parameter; "g_Textur_EXTRA" without it),
    // TEXTUREN (textures loaded for this one only) and TEXTURE_NAME, looked
    // up among those first, then in the device's texture manager.
    explicit StaticPostEffectTexture(XMLNode& node);
    ~StaticPostEffectTexture() override;
    StaticPostEffectTexture(const StaticPostEffectTexture&) = delete;
    StaticPostEffectTexture& operator=(const StaticPostEffectTexture&) = delete;

    const std::string& getHandleName() const { return handleName; }
    // Null when the name was found nowhere.
    BaseTexture* getTexture() const { return texture.get(); }

private:
    std::string handleName = "g_Textur_EXTRA";
    Ref<BaseTexture> texture;
};

}  // namespace Orvo
