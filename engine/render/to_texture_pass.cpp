/*
 * Keeps a texture and a render surface with depth for one pass and draws the pass's objects into
 * them. The constructor reads the size and connects to the device signals. createTargets() is
 * called on a new scene graph, on activation and after a device reset, and acts only when the pass
 * is in use and has no targets yet. Deactivation, device loss and destruction drop them. render()
 * does nothing unless targets, use and a scene graph are all present.
 */
#include "engine/render/to_texture_pass.h"

#include <limits>
#include <sstream>
#include <string>

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"

namespace Orvo {
namespace {

platform::gfx::Device* toTexturePassDevice() {
    D3DInterface* d3d = D3DInterface::peekInstance();
    return d3d ? d3d->getDevice() : nullptr;
}

}  // namespace

// "300 200" gives 300 x 200, "300" gives 300 x 300, and "8192 100" gives 4096 x 100 and returns
// true. "0 200" keeps the width and sets only the height.
bool readTextureSize(const std::wstring& text, uint32_t& width, uint32_t& height) {
    std::wistringstream in(text);
    long long first = 0, second = 0;
    bool cut = false;
    // Compares as long long before narrowing, so a huge number cannot wrap round to a small side.
    const auto side = [&cut](long long value) {
        if (value <= kMaxToTextureSide) return uint32_t(value);
        cut = true;
        return kMaxToTextureSide;
    };
    if (!(in >> first)) {
        // A number too long for the stream reads as its largest value.
        if (first == std::numeric_limits<long long>::max()) width = height = side(first);
        return cut;
    }
    if (first > 0) width = height = side(first);
    // Runs after the first number has set both sides, so a second one replaces only the height.
    // Without one, second is 0 and the height stays.
    if (in >> second || second == std::numeric_limits<long long>::max())
        if (second > 0) height = side(second);
    return cut;
}

RenderPassToTexture::RenderPassToTexture(XMLNode& node, RenderHost* manager) : RenderPass(node, manager) {
    // createTargets() later replaces only width and height; the other viewport values stay those
    // the device had here.
    if (platform::gfx::Device* device = toTexturePassDevice()) targetViewport = device->getViewport();
    if (const XMLAttribute* a = node.findAttribute(L"SIZE_TEXTURE")) {
        if (readTextureSize(a->copyValue(), textureWidth, textureHeight)) {
            const std::wstring source = node.describeSource();
            logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                       L"To-texture pass \"" + getName() + L"\"" + (source.empty() ? L"" : L" (" + source + L")") +
                           L": SIZE_TEXTURE \"" + a->copyValue() + L"\" is above " +
                           std::to_wstring(kMaxToTextureSide) + L" texels a side; " + std::to_wstring(textureWidth) +
                           L" x " + std::to_wstring(textureHeight) + L" is used\n");
        }
    }
    if (D3DInterface* d3d = D3DInterface::peekInstance()) {
        // Default-pool textures do not survive a device reset, so they are let go on loss and made
        // anew afterwards.
        d3d->onDeviceLost.connect(this, &RenderPassToTexture::releaseTargets);
        d3d->onDeviceReset.connect(this, &RenderPassToTexture::createTargets);
    }
}

RenderPassToTexture::~RenderPassToTexture() {
    if (D3DInterface* d3d = D3DInterface::peekInstance()) {
        d3d->onDeviceLost.disconnect(this);
        d3d->onDeviceReset.disconnect(this);
    }
    releaseTargets();
}

void RenderPassToTexture::setSceneGraph(SceneGraph* graph) {
    RenderPass::setSceneGraph(graph);
    createTargets();
}

void RenderPassToTexture::onActivationChanged(const bool& active) {
    if (active)
        createTargets();
    else
        releaseTargets();
}

void RenderPassToTexture::createTargets() {
    using namespace platform::gfx;
    if (targetsReady || useCount == 0) return;
    Device* device = toTexturePassDevice();
    if (!device) return;
    // A 300 x 200 picture gets a 512 x 256 texture; the level count 0 below asks for its full mip
    // chain.
    const uint32_t width = roundUpToPowerOfTwo(textureWidth);
    const uint32_t height = roundUpToPowerOfTwo(textureHeight);
    std::shared_ptr<Texture> texture;
    if (failed(device->createTexture(width, height, 0, USAGE_RENDERTARGET | USAGE_AUTOGENMIPMAP, FMT_A8R8G8B8,
                                     POOL_DEFAULT, texture)))
        return;
    std::shared_ptr<Surface> surface = texture->getSurfaceLevel(0);
    std::unique_ptr<RenderToSurface> target;
    if (!surface || failed(RenderToSurface::create(*device, width, height, FMT_A8R8G8B8, true, FMT_D24X8, target)))
        return;
    // The members are filled only once everything has been made, so a failure part-way leaves them
    // empty and a later call can try again.
    targetTexture = std::move(texture);
    targetSurface = std::move(surface);
    renderToSurface = std::move(target);
    targetViewport.width = textureWidth;
    targetViewport.height = textureHeight;
    targetsReady = true;
}

void RenderPassToTexture::releaseTargets() {
    renderToSurface.reset();
    targetSurface.reset();
    targetTexture.reset();
    targetsReady = false;
}

void RenderPassToTexture::render(Camera* camera) {
    using namespace platform::gfx;
    if (!targetsReady || useCount == 0 || !sceneGraph) return;
    Device* device = toTexturePassDevice();
    if (!device) return;
    // Scenes do not nest, and the render surface opens one of its own. An open scene is therefore
    // closed here and reopened at the end, even when the surface could not be begun.
    const bool sceneWasOpen = device->inScene();
    if (sceneWasOpen) device->endScene();
    if (succeeded(renderToSurface->beginScene(targetSurface, &targetViewport))) {
        // The clear keeps to the viewport given to beginScene, so texels beyond the picture are
        // not whitened.
        device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xffffffffu, 1.0f, 0);
        RenderPass::render(camera);
        renderToSurface->endScene(0);
    }
    if (sceneWasOpen) device->beginScene();
}

}  // namespace Orvo
