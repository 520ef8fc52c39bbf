/*
 * Draws planar mirrors in two steps: the scene seen from a camera reflected at the surface's plane
 * goes into a texture, then the surface is drawn with that texture projected onto it.
 * PlanarSurfacePass owns the targets, which exist only while the pass is in use, and lowers the
 * quality when the device cannot provide them. RenderPassReflection runs both steps for one mirror
 * before it turns to the next, because all mirrors share one target. The texture and its matrix
 * reach the shader through bindReflection, when the pass's effect changes.
 */
#include "engine/render/reflection_pass.h"

#include <algorithm>

#include "engine/render/pass_targets.h"
#include "engine/resources/effects/effect.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/base_objekt.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/water_objekt.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect/effect.h"

namespace Orvo {
namespace {

namespace gfx = platform::gfx;

// D3DX's "no filter": the levels below follow by themselves when sampled.
constexpr uint32_t kSurfaceNoMipFilter = 1;

gfx::Device* surfacePassDevice() {
    D3DInterface* d3d = D3DInterface::peekInstance();
    return d3d ? d3d->getDevice() : nullptr;
}

// A profiling event around a scope, while the device has markers on.
class SurfacePassEvent {
public:
    // device_ stays set only if an event was really begun, so the destructor ends no event that
    // was not opened, even when the markers are switched in between.
    explicit SurfacePassEvent(const wchar_t* name) : device_(surfacePassDevice()) {
        if (device_ && device_->markersEnabled())
            device_->beginEvent(0xFFFFFFFFu, name);
        else
            device_ = nullptr;
    }
    ~SurfacePassEvent() {
        if (device_) device_->endEvent();
    }
    // A copy would end the same event a second time.
    SurfacePassEvent(const SurfacePassEvent&) = delete;
    SurfacePassEvent& operator=(const SurfacePassEvent&) = delete;

private:
    gfx::Device* device_;
};

gfx::Effect* compiledOf(Effect* effect) { return effect ? effect->getD3DXEffect() : nullptr; }

}  // namespace

// Any other word, an empty one included, gives the lowest quality that still has a texture.
int32_t surfaceQualityFromKeyword(const std::wstring& keyword) {
    if (keyword == L"HIGH") return 3;
    if (keyword == L"MEDIUM") return 2;
    if (keyword == L"NONE") return 0;
    return 1;
}

// Maps clip space to texture space for row vectors: x becomes 0.5 * x + t * w. With t = 0.5, x / w
// from -1 to 1 lands on 0 to 1. The y axis is scaled the same way and not negated.
platform::math::Matrix surfaceTextureBias(float t) {
    platform::math::Matrix m;
    for (auto& row : m.m) std::fill(std::begin(row), std::end(row), 0.0f);
    m.m[0][0] = 0.5f;
    m.m[1][1] = 0.5f;
    m.m[2][2] = 0.5f;
    m.m[3][0] = t;
    m.m[3][1] = t;
    m.m[3][2] = 0.5f;
    m.m[3][3] = 1.0f;
    return m;
}

SurfaceSubPass::SurfaceSubPass(const std::wstring& owner, const wchar_t* word, int32_t techniqueValue,
                               RenderHost* manager)
    : RenderPass(L"", techniqueValue, 0, manager) {
    passNames = {owner, word};
}

PlanarSurfacePass::PlanarSurfacePass(XMLNode& node, RenderHost* manager, size_t count)
    : RenderPass(node, manager), targetCount(count) {
    if (const XMLAttribute* a = node.findAttribute(L"QUALITY")) quality = surfaceQualityFromKeyword(a->copyValue());
    if (D3DInterface* d3d = D3DInterface::peekInstance()) {
        d3d->onDeviceLost.connect(this, &PlanarSurfacePass::onDeviceLost);
        d3d->onDeviceReset.connect(this, &PlanarSurfacePass::onDeviceReset);
    }
}

PlanarSurfacePass::~PlanarSurfacePass() { releaseTargets(); }

// createTargets returns at once while the pass is unused; the targets then come with the
// activation.
void PlanarSurfacePass::setSceneGraph(SceneGraph* graph) {
    sceneGraph = graph;
    createTargets();
    for (RenderPass* sub : subPasses()) sub->setSceneGraph(graph);
}

// createTargets checks useCount, so the count must already be above zero when this is called with
// true.
void PlanarSurfacePass::onActivationChanged(const bool& active) {
    if (active) {
        subPassUses = usePasses(subPasses());
        createTargets();
    } else {
        subPassUses.clear();
        releaseTargets();
    }
}

// Render targets in the default pool have to be gone before Direct3D 9 can reset the device, and
// are made anew after it.
void PlanarSurfacePass::onDeviceLost() { releaseTargets(); }
void PlanarSurfacePass::onDeviceReset() { createTargets(); }

void PlanarSurfacePass::setQuality(int32_t newQuality) {
    if (newQuality == quality) return;
    quality = newQuality;
    releaseTargets();
    createTargets();
}

std::shared_ptr<gfx::Texture> PlanarSurfacePass::getTargetTexture(size_t index) const {
    return index < textures.size() ? textures[index] : nullptr;
}

// Quality 0 counts as ready without any texture, so getTargetTexture gives null and the surface is
// drawn without a reflection. Otherwise either all textures, their surfaces and renderToSurface
// are made, or none is kept.
void PlanarSurfacePass::createTargets() {
    if (targetsReady || useCount == 0) return;
    if (quality == 0) {
        targetsReady = true;
        return;
    }
    gfx::Device* device = surfacePassDevice();
    bool made = device != nullptr;
    uint32_t edge = 0;
    if (made) {
        gfx::Rect screen;
        D3DInterface::peekInstance()->getScreenRect(screen);
        edge = targetEdgeForQuality(quality, uint32_t(std::max(screen.right - screen.left, 0)),
                                    uint32_t(std::max(screen.bottom - screen.top, 0)));
    }
    for (size_t i = 0; made && i < targetCount; ++i) {
        std::shared_ptr<gfx::Texture> texture;
        // Zero levels ask for the full mip chain, which the device fills from level 0.
        made = gfx::succeeded(device->createTexture(edge, edge, 0, gfx::USAGE_RENDERTARGET | gfx::USAGE_AUTOGENMIPMAP,
                                                    gfx::FMT_X8R8G8B8, gfx::POOL_DEFAULT, texture));
        std::shared_ptr<gfx::Surface> surface = made ? texture->getSurfaceLevel(0) : nullptr;
        made = made && surface;
        if (made) {
            textures.push_back(std::move(texture));
            surfaces.push_back(std::move(surface));
        }
    }
    made = made && gfx::succeeded(gfx::RenderToSurface::create(*device, edge, edge, gfx::FMT_X8R8G8B8, true,
                                                               gfx::FMT_D24X8, renderToSurface));
    // setQuality calls createTargets again, so a failure steps down by itself: 3, 2, 1, then 0,
    // which needs no texture and ends the recursion. The lowered quality stays in force.
    if (!made) {
        releaseTargets();
        // Qualities above 3 all ask for the same edge; below 0 there is
        // nothing lower to try.
        setQuality(std::clamp(quality - 1, 0, 3));
        return;
    }
    targetEdge = edge;
    targetViewport = device->getViewport();
    targetViewport.width = edge;
    targetViewport.height = edge;
    targetsReady = true;
}

void PlanarSurfacePass::releaseTargets() {
    surfaces.clear();
    textures.clear();
    renderToSurface.reset();
    targetEdge = 0;
    targetsReady = false;
}

// Takes a vertex from object space through the viewer's clip space to texture coordinates. The
// viewer's own camera is used here, not the reflected one.
void PlanarSurfacePass::aimTextureAt(const BaseObjekt& surface, const Camera& camera) {
    texProj = surface.getWorldMatrix() * camera.getViewProjection() * surfaceTextureBias(kSurfaceTextureOffset);
}

// True means the target's scene is open and endTarget must follow. On false the device scene is
// open again if it was before, and endTarget must not be called.
bool PlanarSurfacePass::beginTarget(size_t index) {
    gfx::Device* device = surfacePassDevice();
    if (!device || !renderToSurface || index >= surfaces.size()) return false;
    // Kept in a member for endTarget, so one target has to be ended before another is begun.
    reopenScene = device->inScene();
    if (reopenScene) device->endScene();
    if (gfx::failed(renderToSurface->beginScene(surfaces[index], &targetViewport))) {
        if (reopenScene) device->beginScene();
        return false;
    }
    device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER, 0xFFFFFFFFu, 1.0f, 0);
    return true;
}

void PlanarSurfacePass::endTarget() {
    renderToSurface->endScene(kSurfaceNoMipFilter);
    gfx::Device* device = surfacePassDevice();
    if (device && reopenScene) device->beginScene();
}

// A null plane turns clipping by the plane off. The enable state is a bit mask in which 1 stands
// for plane 0, the one set here.
void PlanarSurfacePass::setClipPlane(const platform::math::Plane* plane) {
    gfx::Device* device = surfacePassDevice();
    if (!device) return;
    if (!plane) {
        device->setRenderState(gfx::RS_CLIPPLANEENABLE, 0);
        return;
    }
    const float values[4] = {plane->a, plane->b, plane->c, plane->d};
    device->setClipPlane(0, values);
    device->setRenderState(gfx::RS_CLIPPING, 1);
    device->setRenderState(gfx::RS_CLIPPLANEENABLE, 1);
}

// Works on a clone, so the viewer's camera stays as it is. Reflection reverses the winding of
// triangles, hence the toggled cull mode; the clip plane cuts the geometry at the mirror. Both are
// undone before endTarget, or the following compose would draw with them.
void PlanarSurfacePass::renderMirrored(size_t index, RenderPass& pass, const Camera& camera,
                                       const platform::math::Plane& plane) {
    if (!beginTarget(index)) return;
    const Ref<Camera> mirror = Ref<Camera>::adopt(camera.clone());
    mirror->reflect(plane);
    setClipPlane(&plane);
    D3DInterface* d3d = D3DInterface::peekInstance();
    d3d->toggleCullMode();
    RenderSettings settings;
    settings.cameraPosition = mirror->getPosition();
    settings.useCameraPosition = true;
    pass.copyRenderSettings(settings);
    pass.render(mirror.get());
    d3d->toggleCullMode();
    setClipPlane(nullptr);
    endTarget();
}

// With a list of house, lake A and lake B and lake A as the surface, the fixed list becomes house
// and lake A.
void PlanarSurfacePass::compose(Camera* camera, BaseObjekt* surface, const std::vector<BaseObjekt*>& list, bool sorted,
                                bool boundingBoxes) {
    // Only the surface being handled: the others of the list have their own
    // turn with their own matrix and texture.
    RenderSettings settings;
    settings.useFixedList = true;
    for (BaseObjekt* object : list)
        if (object == surface || !isSurface(*object)) settings.fixedList.push_back(object);
    settings.sortObjects = sorted;
    settings.drawBoundingBoxes = boundingBoxes;
    settings.cameraPosition = camera->getPosition();
    settings.useCameraPosition = true;
    copyRenderSettings(settings);
    // The qualified call matters: a virtual one would enter the derived render again, which itself
    // calls compose.
    RenderPass::render(camera);
}

void PlanarSurfacePass::setEffectMatrix(Effect* effect, const char* name, const platform::math::Matrix& value) {
    if (gfx::Effect* fx = compiledOf(effect)) fx->setMatrix(fx->getParameterByName(name), value);
}

void PlanarSurfacePass::setEffectTexture(Effect* effect, const char* name, std::shared_ptr<gfx::Texture> texture) {
    if (gfx::Effect* fx = compiledOf(effect)) fx->setTexture(fx->getParameterByName(name), std::move(texture));
}

void PlanarSurfacePass::setEffectBool(Effect* effect, const char* name, bool value) {
    if (gfx::Effect* fx = compiledOf(effect)) fx->setBool(fx->getParameterByName(name), value);
}

// Here count is in floats, while the effect wants bytes: 4 floats make 16. Like the other setters,
// this does nothing without a compiled effect.
void PlanarSurfacePass::setEffectFloats(Effect* effect, const char* name, const float* values, uint32_t count) {
    if (gfx::Effect* fx = compiledOf(effect))
        fx->setValue(fx->getParameterByName(name), values, uint32_t(count * sizeof(float)));
}

RenderPassReflection::RenderPassReflection(XMLNode& node, RenderHost* manager)
    : PlanarSurfacePass(node, manager, 1), reflectionPass(getName(), L"REFLECTION", T_DIFFUSE, manager) {
    passNames.push_back(L"COMPOSE");
    onEffectChanged.connect(this, &RenderPassReflection::bindReflection);
}

// subPassUses belongs to the base and would outlive reflectionPass, a member of this class, so the
// uses are given up while that pass still exists.
RenderPassReflection::~RenderPassReflection() {
    subPassUses.clear();
    onEffectChanged.disconnect_all();
}

bool RenderPassReflection::isSurface(BaseObjekt& object) const {
    return dynamic_cast<ReflektionObjekt*>(&object) != nullptr;
}

// Effect changes of other passes are ignored. When no effect follows, the texture is taken off the
// previous one, so that it is not left bound as a shader input when it next becomes the render
// target.
void RenderPassReflection::bindReflection(RenderPass& pass, Effect* now, Effect* before) {
    if (&pass != this) return;
    if (now) {
        std::shared_ptr<gfx::Texture> reflection = getTargetTexture(0);
        setEffectMatrix(now, "g_TexProj", texProj);
        // Has to come before the texture is set, since the move there leaves the pointer null.
        setEffectBool(now, "g_useReflectionMap", reflection != nullptr);
        setEffectTexture(now, "g_ReflectionMap", std::move(reflection));
    } else {
        setEffectTexture(before, "g_ReflectionMap", nullptr);
        setEffectBool(before, "g_useReflectionMap", false);
    }
}

// The list is fetched once and serves every mirror in it. At quality 0 the mirrored image is
// skipped, but compose still draws the surface.
void RenderPassReflection::render(Camera* camera) {
    if (useCount == 0 || !sceneGraph || !camera) return;
    SurfacePassEvent whole(L"RenderPassReflection::render");
    std::vector<BaseObjekt*> list;
    sceneGraph->getRenderList(*camera, list, &passNames, false);
    currentCamera = camera;
    for (BaseObjekt* object : list) {
        auto* mirror = dynamic_cast<ReflektionObjekt*>(object);
        if (!mirror) continue;
        currentReflector = mirror;
        // texProj must be set before compose, as bindReflection passes it on to the effect.
        aimTextureAt(*mirror, *camera);
        if (quality != 0) renderMirrored(0, reflectionPass, *camera, *mirror->getReflectionPlane());
        compose(camera, mirror, list, true, true);
    }
}

}  // namespace Orvo
