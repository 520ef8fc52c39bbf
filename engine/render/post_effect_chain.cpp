/*
 * Owns the images a post-effect chain works on and keeps them in step with the device, the target
 * size, the enabled state and the HDR flags. createTargets makes the quad's vertex buffer, the
 * source and target pair and the extra targets; releaseTargets drops them, and the flag "created"
 * keeps either from running twice. A change of size or colour format goes through both, release
 * first. The quad is kept as plain vertices and copied into the buffer on upload.
 * StaticPostEffectTexture, at the end, finds a texture for an effect by name.
 */
#include "engine/render/post_effect_chain.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/render/device_targets.h"
#include "engine/render/render_pass.h"
#include "engine/resources/textures/base_texture.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/gfx/buffers.h"
#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"

namespace Orvo {
namespace {

// Four vertices of eight floats each: 4 * 32 = 128 bytes. The assertion stops the build if the
// vertex layout changes, since the buffer size and the copy both rely on it.
constexpr uint32_t kPostQuadBytes = 4 * sizeof(PostQuadVertex);
static_assert(kPostQuadBytes == 128);

}  // namespace

PostEffectRenderer::PostEffectRenderer(RenderHost* hostValue) : host(hostValue) {
    if (host) host->renderTargetSizeChanged.connect(this, &PostEffectRenderer::onRenderTargetSizeChanged);
    followDevice(D3DInterface::getInstance(), this, &PostEffectRenderer::releaseTargets,
                 &PostEffectRenderer::createTargets);
}

PostEffectRenderer::~PostEffectRenderer() {
    releaseTargets();
    extraTargets.clear();
    effects.clear();
}

bool PostEffectRenderer::deviceExists() const { return createdTargetDevice() != nullptr; }

void PostEffectRenderer::readConfig(const XMLNode& node) {
    bool enable = enabled;
    if (readAttributeFlag(node, L"ENABLE", enable)) setEnabled(enable);
}

// The flag changes before createTargets runs, because that returns at once while the chain is
// disabled.
void PostEffectRenderer::setEnabled(bool enable) {
    if (enable == enabled) return;
    enabled = enable;
    if (enabled) {
        releaseTargets();
        createTargets();
    } else {
        releaseTargets();
    }
}

// Users are counted separately for each mode, so the extra targets are made anew: an entry with
// two forward users and no deferred ones loses its texture when deferred mode is switched on.
void PostEffectRenderer::setDeferredMode(bool deferred) {
    deferredMode = deferred;
    createExtraTargets();
}

void PostEffectRenderer::setHdrFlags(uint32_t flags) {
    // Only bit 4 selects the colour format. Going from 1 to 5 differs in that bit and rebuilds the
    // targets; going from 1 to 3 just stores the flags.
    const bool formatChanges = ((flags ^ hdrFlags) & 4u) != 0;
    hdrFlags = flags;
    if (formatChanges && created) {
        releaseTargets();
        createTargets();
    }
}

// Corners run top left, top right, bottom left, bottom right, with both texture coordinate pairs
// spanning 0 to 1. The edges lie half a pixel up and left: a width of 1280 gives x from -0.5 to
// 1279.5.
void fillPostQuad(PostQuadVertex (&quad)[4], float width, float height) {
    quad[0] = {-0.5f, -0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    quad[1] = {width - 0.5f, -0.5f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    quad[2] = {-0.5f, height - 0.5f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    quad[3] = {width - 0.5f, height - 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
}

// Adds the half pixel back in a copy, so -0.5 to 1279.5 is uploaded as 0 to 1280 and the caller's
// quad stays as it was. Returns false when the lock fails, leaving the buffer unwritten.
bool uploadPostQuad(platform::gfx::VertexBuffer& buffer, const PostQuadVertex (&quad)[4]) {
    PostQuadVertex shifted[4];
    for (int i = 0; i < 4; ++i) {
        shifted[i] = quad[i];
        shifted[i].x += 0.5f;
        shifted[i].y += 0.5f;
    }
    void* bytes = nullptr;
    // Discarding the old contents is fine because all four vertices are rewritten.
    if (platform::gfx::failed(buffer.lock(0, 0, bytes, platform::gfx::LOCK_DISCARD))) return false;
    std::memcpy(bytes, shifted, kPostQuadBytes);
    buffer.unlock();
    return true;
}

void PostEffectRenderer::getTargetSize(uint32_t& width, uint32_t& height) const {
    width = height = 0;
    if (host) host->getRenderTargetSize(width, height);
}

void PostEffectRenderer::buildQuad(uint32_t width, uint32_t height) {
    fillPostQuad(quad, float(width), float(height));
    srcExtentX = srcExtentY = 1.0f;
}

void PostEffectRenderer::resetQuad() {
    uint32_t width = 0, height = 0;
    getTargetSize(width, height);
    buildQuad(width, height);
    uploadQuad();
}

void PostEffectRenderer::uploadQuad() {
    // Before the targets exist there is no buffer; the quad is still kept in memory.
    if (quadBuffer) uploadPostQuad(*quadBuffer, quad);
}

void PostEffectRenderer::createTargets() {
    if (created || !enabled) return;
    platform::gfx::Device* device = createdTargetDevice();
    if (!device) return;
    uint32_t width = 0, height = 0;
    getTargetSize(width, height);
    buildQuad(width, height);
    std::shared_ptr<platform::gfx::VertexBuffer> buffer;
    if (platform::gfx::failed(device->createVertexBuffer(kPostQuadBytes,
                                                         platform::gfx::USAGE_DYNAMIC | platform::gfx::USAGE_WRITEONLY,
                                                         0, platform::gfx::POOL_DEFAULT, buffer)))
        return;
    quadBuffer = buffer;
    uploadQuad();
    const platform::gfx::Format format =
        (hdrFlags & 4u) ? platform::gfx::FMT_A16B16G16R16F : platform::gfx::FMT_A8R8G8B8;
    // Both are made in locals first, so a failure on the second leaves the members untouched.
    DeviceTarget madeSource, madeTarget;
    if (!makeDeviceTarget(*device, width, height, format, madeSource) ||
        !makeDeviceTarget(*device, width, height, format, madeTarget)) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
                   L"Post-effect targets of " + std::to_wstring(width) + L" x " + std::to_wstring(height) +
                       L" could not be made");
        // "created" is still false here, so releaseTargets would return early and not drop this
        // buffer.
        quadBuffer.reset();
        return;
    }
    source = std::move(madeSource);
    target = std::move(madeTarget);
    createExtraTargets();
    currentExtra = nullptr;
    created = true;
}

void PostEffectRenderer::releaseTargets() {
    if (!created) return;
    source.reset();
    target.reset();
    // The original goes too, so setOriginal has to be called again after a rebuild.
    originalTexture.reset();
    originalSurface.reset();
    quadBuffer.reset();
    currentExtra = nullptr;
    releaseExtraTargets();
    created = false;
}

void PostEffectRenderer::createExtraTargets() {
    platform::gfx::Device* device = createdTargetDevice();
    uint32_t width = 0, height = 0;
    getTargetSize(width, height);
    // Each entry is emptied before anything is made, so a repeated call rebuilds, and entries
    // without users in the current mode stay empty. One failed target is logged and the rest still
    // get theirs.
    for (auto& [name, entry] : extraTargets) {
        entry.surface.reset();
        entry.texture.reset();
        entry.pass.reset();
        const int32_t users = deferredMode ? entry.deferredUsers : entry.forwardUsers;
        if (users <= 0) continue;
        entry.pass.set(host ? host->findPass(name) : nullptr);
        // Without a device the entry waits for the targets to be made.
        if (!device) continue;
        DeviceTarget made;
        if (!makeDeviceTarget(*device, width, height, platform::gfx::Format(entry.format), made)) {
            logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR, L"Extra post-effect target " + name + L" could not be made");
            continue;
        }
        entry.texture = std::move(made.texture);
        entry.surface = std::move(made.surface);
    }
}

void PostEffectRenderer::releaseExtraTargets() {
    for (auto& [name, entry] : extraTargets) {
        entry.surface.reset();
        entry.texture.reset();
        entry.pass.reset();
    }
}

void PostEffectRenderer::onRenderTargetSizeChanged() {
    if (deviceExists()) {
        releaseTargets();
        createTargets();
    }
    // Sent after the rebuild, and also without a device, so listeners that pack values for the
    // size read the new one.
    targetSizeChanged.emit();
}

// Exchanges the handles without copying pixels: what was just written becomes the next effect's
// input.
void PostEffectRenderer::swapTargets() { std::swap(source, target); }

void PostEffectRenderer::setOriginal(std::shared_ptr<platform::gfx::Texture> texture,
                                     std::shared_ptr<platform::gfx::Surface> surface) {
    originalTexture = std::move(texture);
    originalSurface = std::move(surface);
}

StaticPostEffectTexture::StaticPostEffectTexture(XMLNode& node) : NamedObject(node) {
    if (const XMLAttribute* handle = node.findAttribute(L"HANDLE")) handleName = toNarrow(handle->copyValue());
    TextureManager own;
    if (XMLNode* textures = node.getChild(L"TEXTUREN"))
        own.loadTextures(*textures, TextureSizeLimits(0, 0, true, false));
    const XMLAttribute* textureName = node.findAttribute(L"TEXTURE_NAME");
    if (!textureName) return;
    const std::wstring wanted = textureName->copyValue();
    // The node's own textures win over shared ones of the same name.
    BaseTexture* found = own.findTexture(wanted);
    if (!found) {
        D3DInterface* d3d = D3DInterface::peekInstance();
        TextureManager* shared = d3d ? d3d->getTextureManager() : nullptr;
        if (shared) found = shared->findTexture(wanted);
    }
    // The reference is taken while the local manager still lives, as that manager is destroyed
    // when the constructor ends.
    texture = Ref<BaseTexture>(found);
}

StaticPostEffectTexture::~StaticPostEffectTexture() = default;

}  // namespace Orvo
