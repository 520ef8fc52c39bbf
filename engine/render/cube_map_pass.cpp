/*
 * Draws a scene into the six faces of a cube texture, seen from a point chosen by the position
 * mode. The constructor reads the settings, setSceneGraph resolves the sub-pass names, and render
 * picks the points and hands each to renderFaces. The render target exists only while the pass is
 * in use, has its texture and the device is there; scene graph, activation and device reset each
 * try to create it, so their order does not matter. Sub-passes are held by reference and, while
 * this pass is active, also marked as used.
 */
#include "engine/render/cube_map_pass.h"

#include <sstream>

#include "engine/core/logger.h"
#include "engine/render/pass_targets.h"
#include "engine/resources/textures/texture_cube.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/base_objekt.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene_graph.h"
#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"

namespace Orvo {
namespace {

platform::gfx::Device* cubePassDevice() {
    D3DInterface* d3d = D3DInterface::peekInstance();
    return d3d ? d3d->getDevice() : nullptr;
}

// The device interface's textures first (those of the game's description
// files), then the process-wide ones.
TextureCube* findCubeTexture(const std::wstring& name) {
    if (name.empty()) return nullptr;
    if (D3DInterface* d3d = D3DInterface::peekInstance())
        if (TextureManager* own = d3d->getTextureManager())
            if (TextureCube* found = own->getTextureCube(name)) return found;
    return TextureManager::getInstance()->getTextureCube(name);
}

// "x y z" (blanks or commas between); false when three numbers are not there.
bool parseCubePoint(const std::wstring& text, platform::math::Vector3& out) {
    // Works on a copy in which "1,2;3" becomes "1 2 3". The output is assigned only after all
    // three numbers were read, so "1 2" leaves it untouched.
    std::wstring spaced = text;
    for (wchar_t& c : spaced)
        if (c == L',' || c == L';') c = L' ';
    std::wistringstream in(spaced);
    float x = 0, y = 0, z = 0;
    if (!(in >> x >> y >> z)) return false;
    out = {x, y, z};
    return true;
}

}  // namespace

RenderPassCubeMap::RenderPassCubeMap(XMLNode& node, RenderHost* manager) : RenderPass(node, manager) {
    for (auto& camera : faceCameras) {
        camera = std::make_unique<LookAtCamera>(L"CubeMapCamera");
        // Six square 90-degree views close up around a point: half the angle is 45 degrees, whose
        // tangent is 1, so each view ends exactly where its neighbour begins.
        camera->setFovAndAspect(90.0, -1.0);
        camera->setAspect(1.0f);
    }
    if (const XMLAttribute* a = node.findAttribute(L"CUBE_MAP")) {
        cubeTexture = Ref<TextureCube>(findCubeTexture(a->copyValue()));
        if (!cubeTexture)
            logMessage(LOG_PRIORITY_NOTICE, LOG_KIND_WARNING,
                       L"Cube map pass " + getName() + L": no cube texture \"" + a->copyValue() + L"\"\n");
    }
    if (const XMLNode* list = node.getChild(L"RENDERPASSES"))
        for (uint32_t i = 0; i < list->getValueCount(); ++i) subPassNames.push_back(list->getValue(i)->copyValue());
    // The order of the next three attributes decides: POSITION takes over from OBJEKT when both
    // are given, and USE_POSITION has the last word on the mode.
    if (const XMLAttribute* a = node.findAttribute(L"OBJEKT")) {
        objectName = a->copyValue();
        positionMode = POSITION_OBJEKT;
    }
    if (const XMLAttribute* a = node.findAttribute(L"POSITION")) {
        objectName = a->copyValue();
        positionMode = POSITION_POINT;
        // Text that is no point leaves the position at the origin, and the mode stays on the fixed
        // point.
        if (!parseCubePoint(objectName, position))
            logMessage(LOG_PRIORITY_NOTICE, LOG_KIND_WARNING,
                       L"Cube map pass " + getName() + L": POSITION \"" + objectName + L"\" is not a point (x y z)\n");
    }
    if (const XMLAttribute* a = node.findAttribute(L"USE_POSITION")) {
        const std::wstring use = a->copyValue();
        positionMode = use == L"CAMERA" ? POSITION_CAMERA : use == L"OBJEKT" ? POSITION_OBJEKT : POSITION_POINT;
    }
    if (const XMLAttribute* a = node.findAttribute(L"Z_MAX")) zMax = a->getDouble();
    if (const XMLAttribute* a = node.findAttribute(L"Z_MIN")) zMin = a->getDouble();
    if (const XMLNode* clear = node.getChild(L"CLEAR_PARAMS")) {
        if (const XMLAttribute* a = clear->findAttribute(L"CLEAR_COLOR")) clearColor = a->getHex();
        if (const XMLAttribute* a = clear->findAttribute(L"CLEAR_STENCIL")) clearStencil = a->getInt();
        if (const XMLAttribute* a = clear->findAttribute(L"CLEAR_ZBUFFER")) clearZ = a->getFloat();
        if (const XMLAttribute* a = clear->findAttribute(L"CLEAR")) clearFlags = clearFlagsFromWords(a->copyValue());
    }
    // Has to follow the reading of Z_MIN and Z_MAX, because the cameras were made before the range
    // was known.
    for (auto& camera : faceCameras) camera->setNearFar(zMin, zMax);
    if (D3DInterface* d3d = D3DInterface::peekInstance()) {
        d3d->onDeviceLost.connect(this, &RenderPassCubeMap::onDeviceLost);
        d3d->onDeviceReset.connect(this, &RenderPassCubeMap::onDeviceReset);
    }
}

RenderPassCubeMap::~RenderPassCubeMap() {
    // Takes back the connections made in the constructor, so that the device interface does not
    // call into a destroyed pass.
    if (D3DInterface* d3d = D3DInterface::peekInstance()) {
        d3d->onDeviceLost.disconnect(this);
        d3d->onDeviceReset.disconnect(this);
    }
    releaseSubPasses();
    renderToSurface.reset();
    cubeTexture.reset();
}

void RenderPassCubeMap::releaseSubPasses() {
    // The uses end while the list still holds its references, so a pass is not released before its
    // use is.
    subPassUses.clear();
    subPasses.clear();
}

void RenderPassCubeMap::setSceneGraph(SceneGraph* graph) {
    RenderPass::setSceneGraph(graph);
    // Does nothing while the pass is unused; the activation makes the targets then.
    createTargets();
    releaseSubPasses();
    if (!renderManager) return;
    for (const std::wstring& name : subPassNames) {
        RenderPass* pass = renderManager->findPass(name);
        if (!pass) continue;
        // A pass that leads back here would draw this one inside its own
        // faces, and the two would hold each other alive.
        auto* cube = dynamic_cast<RenderPassCubeMap*>(pass);
        // Of two cube passes that name each other, the one resolved first keeps the other. The
        // second then finds the way back to itself and skips the name.
        if (pass == this || (cube && cube->leadsTo(this))) {
            logMessage(LOG_PRIORITY_NOTICE, LOG_KIND_WARNING,
                       L"Cube map pass " + getName() + L": " + name + L" draws this pass itself, skipped\n");
            continue;
        }
        subPasses.push_back(Ref<RenderPass>(pass));
        // The activation may have come before the graph, when there were no sub-passes to mark
        // yet, so their uses are taken here.
        if (useCount > 0) subPassUses.emplace_back(pass);
    }
}

// Follows cube passes only, as the other kinds are compared but not searched. The recursion ends
// because setSceneGraph adds no cube pass that leads back.
bool RenderPassCubeMap::leadsTo(const RenderPass* pass) const {
    for (RenderPass* sub : subPasses) {
        if (sub == pass) return true;
        auto* cube = dynamic_cast<RenderPassCubeMap*>(sub);
        if (cube && cube->leadsTo(pass)) return true;
    }
    return false;
}

void RenderPassCubeMap::copyRenderSettings(const RenderSettings& settings) {
    RenderPass::copyRenderSettings(settings);
    for (RenderPass* pass : subPasses) pass->copyRenderSettings(settings);
}

void RenderPassCubeMap::onActivationChanged(const bool& active) {
    if (active) {
        // Sub-passes become active and inactive together with this pass, and an inactive pass
        // keeps no render target.
        subPassUses = usePasses(subPasses);
        createTargets();
    } else {
        subPassUses.clear();
        releaseTargets();
    }
}

void RenderPassCubeMap::createTargets() {
    // Calling this again is harmless once the targets exist. When a condition is missing or the
    // creation fails, targetsReady stays false, render draws nothing and the next call tries
    // again.
    if (targetsReady || !cubeTexture || useCount == 0) return;
    platform::gfx::Device* device = cubePassDevice();
    const std::shared_ptr<platform::gfx::Texture> cube = cubeTexture->getCubeTexture();
    if (!device || !cube) return;
    // Cube faces are square, so the width serves for both sides.
    const uint32_t edge = cube->width();
    if (platform::gfx::failed(platform::gfx::RenderToSurface::create(*device, edge, edge, cube->format(), true,
                                                                     platform::gfx::FMT_D24X8, renderToSurface))) {
        renderToSurface.reset();
        return;
    }
    // Only the size is replaced; the other viewport fields are those the device has at this
    // moment.
    targetViewport = device->getViewport();
    targetViewport.width = edge;
    targetViewport.height = edge;
    cubeSize = int32_t(edge);
    cubeFormat = cube->format();
    targetsReady = true;
}

void RenderPassCubeMap::releaseTargets() {
    renderToSurface.reset();
    targetsReady = false;
}

// The target belongs to the device, so it is dropped on loss and made anew after the reset,
// provided the pass is in use then.
void RenderPassCubeMap::onDeviceLost() { releaseTargets(); }

void RenderPassCubeMap::onDeviceReset() { createTargets(); }

platform::math::Vector3 RenderPassCubeMap::faceLookAt(int face, const platform::math::Vector3& p) {
    using platform::math::Vector3;
    switch (face) {
    case 0: return p + Vector3{1.0f, 0.0f, 0.0f};
    case 1: return p + Vector3{-1.0f, 0.0f, 0.0f};
    // Looking straight up would be parallel to the up vector and leave the camera without a right
    // axis. The 0.01 in Z against 1000 in Y tilts the view by about 0.0006 degrees and makes the
    // right axis +X, for the downward face as well.
    case 2: return p + Vector3{0.0f, 1000.0f, 0.01f};
    case 3: return p + Vector3{0.0f, -1000.0f, 0.01f};
    case 4: return p + Vector3{0.0f, 0.0f, 1.0f};
    default: return p + Vector3{0.0f, 0.0f, -1.0f};
    }
}

uint32_t RenderPassCubeMap::faceCullMode(int) {
    // A face camera is a left-handed camera like the viewer's and its face
    // is stored as the cube lookup reads it (row 0 at the top, u along the
    // camera's right), so no face is mirrored: each keeps the usual winding
    // and culls back faces. A mirrored face would swap CW and CCW here.
    return platform::gfx::CULL_CCW;
}

void RenderPassCubeMap::render(Camera* camera) {
    // The targets are checked here because a lost device or a failed creation leaves the pass in
    // use without any.
    if (useCount == 0 || !sceneGraph || !cubeTexture || !targetsReady || !camera) return;
    switch (positionMode) {
    case POSITION_CAMERA: renderFaces(camera->getEyePosition()); break;
    case POSITION_POINT: renderFaces(position); break;
    default: {
        std::vector<BaseObjekt*> list;
        // Each object of the name redraws all six faces, so with several of them the last in the
        // list is what the cube shows. Without a match the cube keeps its old picture.
        sceneGraph->getRenderList(*camera, list, nullptr, true);
        for (BaseObjekt* object : list) {
            if (!object || object->getName() != objectName) continue;
            const AABB* box = object->getBoundingBox();
            // A box from (0, 0, 0) to (4, 2, 6) gives the point (2, 1, 3).
            if (box) renderFaces((box->min + box->max) * 0.5f);
        }
        break;
    }
    }
}

void RenderPassCubeMap::renderFaces(const platform::math::Vector3& point) {
    platform::gfx::Device* device = cubePassDevice();
    const std::shared_ptr<platform::gfx::Texture> cube = cubeTexture->getCubeTexture();
    if (!device || !cube || !renderToSurface) return;
    for (int face = 0; face < 6; ++face) {
        LookAtCamera& faceCamera = *faceCameras[size_t(face)];
        faceCamera.setEyePosition(point);
        faceCamera.setLookAt(faceLookAt(face, point));
    }
    const bool sceneWasOpen = device->inScene();
    // Scenes do not nest, and each face opens one of its own on the target. The caller's scene is
    // closed for that time and opened again at the end.
    if (sceneWasOpen) device->endScene();
    // The faces cull what they need whatever the device held before; its
    // own cull mode comes back afterwards.
    const uint32_t previousCull = device->getRenderState(platform::gfx::RS_CULLMODE);
    for (int face = 0; face < 6; ++face) {
        std::shared_ptr<platform::gfx::Surface> surface = cube->getCubeMapSurface(platform::gfx::CubeFace(face), 0);
        // Leaves the loop rather than the method, so that the cull mode and the caller's scene are
        // still restored below.
        if (!surface || platform::gfx::failed(renderToSurface->beginScene(surface, &targetViewport))) break;
        if (clearFlags != 0) device->clear(0, nullptr, clearFlags, clearColor, clearZ, uint32_t(clearStencil));
        // Set anew for each face, because the passes drawn into the previous face may have changed
        // it.
        device->setRenderState(platform::gfx::RS_CULLMODE, faceCullMode(face));
        LookAtCamera* faceCamera = faceCameras[size_t(face)].get();
        if (subPasses.empty()) {
            // The qualified call draws with the base class. A plain render() would enter this
            // override again without end.
            RenderPass::render(faceCamera);
        } else {
            for (RenderPass* pass : subPasses) pass->render(faceCamera);
        }
        renderToSurface->endScene(0);
    }
    device->setRenderState(platform::gfx::RS_CULLMODE, previousCull);
    if (sceneWasOpen) device->beginScene();
}

}  // namespace Orvo
