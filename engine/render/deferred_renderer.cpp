/*
 * Draws a scene in two stages: surface data goes into four targets at once, then lights are drawn
 * from those textures into a light target, and a compose quad joins the two. readConfig binds
 * effects, passes and lights by name; setEnabled and the device signals lead to updateTargets,
 * which builds the targets. In a frame renderGBuffer comes before renderLights, which reads what
 * it wrote. Two flags steer this: enabled (wanted and possible) and created (targets exist now).
 * releaseTargets clears created but leaves enabled, so a later updateTargets can build the targets
 * again.
 */
#include "engine/render/deferred_renderer.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/render/cube_map_pass.h"
#include "engine/render/deferred_light.h"
#include "engine/render/hdr_renderer.h"
#include "engine/render/post_effect_kinds.h"
#include "engine/render/pssm_shadow_map_pass.h"
#include "engine/render/render_host.h"
#include "engine/render/render_pass.h"
#include "engine/render/texture_dump.h"
#include "engine/resources/effects/effect.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/mesh_store.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene_meshes.h"
#include "platform/gfx/effect/effect.h"
#include "platform/gfx/mesh/mesh.h"
#include "platform/gfx/buffers.h"
#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/vertex_layout.h"
#include "platform/os/test_reset.h"

namespace Orvo {

namespace gfx = platform::gfx;

namespace {

// Four vertices of 32 bytes: a transformed position of four floats (16) and two texture coordinate
// pairs (2 x 8). drawQuad declares the same layout through its FVF, so a change to the vertex
// struct has to be made there too.
constexpr uint32_t kDeferredQuadBytes = 4 * sizeof(PostQuadVertex);
static_assert(kDeferredQuadBytes == 128);

// Process-wide and off at start: until setDeferredAllowed(true) is called, updateTargets creates
// nothing and leaves the renderer disabled.
bool& deferredAllowedSlot() {
    static bool allowed = false;
    return allowed;
}

// 0 means that no limit is set; simultaneousTargets then reports the full MAX_RENDER_TARGETS.
uint32_t& deferredTargetLimitSlot() {
    static uint32_t limit = 0;
    return limit;
}

// Null when there is no D3DInterface or its device is not created yet. Callers ask again each time
// instead of keeping the pointer, and treat null as nothing to do.
gfx::Device* deferredDevice() {
    D3DInterface* d3d = D3DInterface::peekInstance();
    return d3d && d3d->isDeviceCreated() ? d3d->getDevice() : nullptr;
}

}  // namespace

// Both values outlive a renderer, so they go back to their start values here; a test that needs
// deferred rendering has to allow it again.
ORVO_REGISTER_TEST_RESET(EngineState, [] {
    deferredAllowedSlot() = false;
    deferredTargetLimitSlot() = 0;
})

namespace {

void logDeferred(int32_t priority, int32_t kind, const std::wstring& text) { logMessage(priority, kind, text); }

}  // namespace

void DeferredRenderer::setDeferredAllowed(bool allowed) { deferredAllowedSlot() = allowed; }
bool DeferredRenderer::isDeferredAllowed() { return deferredAllowedSlot(); }

void DeferredRenderer::limitSimultaneousTargets(uint32_t count) { deferredTargetLimitSlot() = count; }

// The limit can lower the count but not raise it: 2 gives 2, which is below the four that
// updateTargets needs, while a limit above MAX_RENDER_TARGETS gives MAX_RENDER_TARGETS.
uint32_t DeferredRenderer::simultaneousTargets() {
    const uint32_t limit = deferredTargetLimitSlot();
    return limit == 0 ? gfx::MAX_RENDER_TARGETS : std::min(limit, gfx::MAX_RENDER_TARGETS);
}

// With HDR_DEFERRED the light values are kept as 16-bit floats, so a sum above 1 survives; the
// 8-bit format cuts it off at 1.
gfx::Format DeferredRenderer::lightTargetFormat(uint32_t flags) {
    return (flags & HDRRenderer::HDR_DEFERRED) ? gfx::FMT_A16B16G16R16F : gfx::FMT_A8R8G8B8;
}

// An index without a case of its own gets the forward texture's name; saveTargets passes
// TARGET_COUNT to reach it.
const wchar_t* DeferredRenderer::targetFileName(int32_t index) {
    switch (index) {
    case COLOR: return L"m_color_tex";
    case NORMAL: return L"m_normal_tex";
    case DEPTH: return L"m_depth_tex";
    case MISC: return L"m_misc_tex";
    case LIGHT: return L"m_light_tex";
    case BACKBUFFER: return L"m_backbuffer_tex";
    default: return L"m_forward_tex";
    }
}

void DeferredRenderer::ChainHost::getRenderTargetSize(uint32_t& width, uint32_t& height) const {
    renderTargetSizeOf(host, width, height);
}

RenderPass* DeferredRenderer::ChainHost::findPass(const std::wstring& name) const {
    return host ? host->findPass(name) : nullptr;
}

SceneLight* DeferredRenderer::SceneHost::findLightTemplate(const std::wstring& name) {
    return owner.findLightTemplate(name);
}

// A scene light that is no DeferredLight becomes null in the cast, and addLight refuses null, so
// such a light is dropped silently.
void DeferredRenderer::SceneHost::addLight(SceneLight* light) { owner.addLight(dynamic_cast<DeferredLight*>(light)); }

void DeferredRenderer::SceneHost::removeLight(SceneLight* light) {
    owner.removeLight(dynamic_cast<DeferredLight*>(light));
}

// The light chain starts disabled and is switched on by updateTargets once the targets exist.
DeferredRenderer::DeferredRenderer(RenderHost* hostValue)
    : chainHost(hostValue), lightChain(&chainHost), host(hostValue), sceneHost(*this) {
    lightChain.setEnabled(false);
    // The first renderer becomes the scene's light host; a later one leaves it in place. The
    // destructor checks for the same address, so it does not unregister another renderer's host.
    if (!getSceneLightHost()) setSceneLightHost(&sceneHost);
    D3DInterface& d3d = D3DInterface::getInstance();
    // The targets and the quad buffer lie in the default pool, which Direct3D 9 requires to be
    // released before a device can be reset. They go when the device is lost and come back after
    // the reset.
    d3d.onDeviceLost.connect(this, &DeferredRenderer::releaseTargets);
    d3d.onDeviceReset.connect(this, &DeferredRenderer::onDeviceReset);
    if (d3d.isDeviceCreated())
        updateTargets();
    else
        d3d.onDeviceCreated.connect(this, &DeferredRenderer::onDeviceCreated);
}

// The scene host is unregistered first, so scene objects can no longer reach this renderer while
// its lists are emptied. The chain's effect list is cleared before lightPostEffects drops its
// references, so the chain does not list an effect that is already gone.
DeferredRenderer::~DeferredRenderer() {
    if (getSceneLightHost() == &sceneHost) setSceneLightHost(nullptr);
    releaseTargets();
    lights.clear();
    lightTemplates.clear();
    lightChain.getEffects().clear();
    lightPostEffects.clear();
    for (Ref<Effect>* slot : {&clearEffect, &pointLightEffect, &directionalLightEffect, &emissiveLightEffect,
                              &spotLightEffect, &composeEffect})
        slot->reset();
    sphereMesh.reset();
    gbufferPass.reset();
    spotShadowPass.reset();
    pointShadowPass.reset();
    directionShadowPass.reset();
}

void DeferredRenderer::onDeviceCreated() { updateTargets(); }

// A null attribute or an unknown name empties the slot, and the previous effect is not kept as a
// fallback. An empty slot is legal: the draw that needs it is skipped or reports false.
void DeferredRenderer::setEffect(Ref<Effect>& slot, const XMLAttribute* name) {
    Effect* effect = nullptr;
    if (name) {
        effect = EffectManager::getInstance().getEffect(name->copyValue());
        if (!effect)
            logDeferred(LOG_PRIORITY_NOTICE, LOG_KIND_WARNING,
                        L"Deferred rendering: no effect named " + name->copyValue());
    }
    slot = Ref<Effect>(effect);
}

// The old pass is let go before the new one is held, and the new one gets the current scene graph
// first, so a pass bound after setSceneGraph still knows the scene. Null just empties the slot.
template <class T>
void DeferredRenderer::setPass(HeldPass<T>& slot, T* pass) {
    slot.reset();
    if (pass) pass->setSceneGraph(sceneGraph);
    slot.set(pass);
}

// May be called again with a partial node: a key that is absent leaves its setting as it was,
// while a key with an unknown name empties the slot and logs a warning.
void DeferredRenderer::readConfig(const XMLNode& node) {
    static constexpr std::pair<const wchar_t*, Ref<Effect> DeferredRenderer::*> effectKeys[] = {
        {L"CLEAR_EFFECT", &DeferredRenderer::clearEffect},
        {L"POINT_LIGHT_EFFECT", &DeferredRenderer::pointLightEffect},
        {L"DIRECTIONAL_LIGHT_EFFECT", &DeferredRenderer::directionalLightEffect},
        {L"EMISSIVE_LIGHT_EFFECT", &DeferredRenderer::emissiveLightEffect},
        {L"SPOT_LIGHT_EFFECT", &DeferredRenderer::spotLightEffect},
        {L"COMPOSE_EFFECT", &DeferredRenderer::composeEffect},
    };
    for (const auto& [key, member] : effectKeys)
        if (const XMLAttribute* a = node.findAttribute(key)) setEffect(this->*member, a);

    // The mesh is optional. Without it drawLightVolume returns false and point lights are drawn
    // with the full-screen quad, which costs more pixels.
    if (const XMLAttribute* a = node.findAttribute(L"KUGEL_MESH")) {
        D3DInterface* d3d = D3DInterface::peekInstance();
        MeshStore* store = d3d ? d3d->getMeshStore() : nullptr;
        NamedObject* mesh = store ? store->findMesh(a->copyValue()) : nullptr;
        if (!mesh)
            logDeferred(LOG_PRIORITY_NOTICE, LOG_KIND_WARNING, L"Deferred rendering: no mesh named " + a->copyValue());
        sphereMesh = Ref<NamedObject>(mesh);
    }

    const auto lookup = [this](const XMLAttribute* a) -> RenderPass* {
        RenderPass* pass = host ? host->findPass(a->copyValue()) : nullptr;
        if (!pass)
            logDeferred(LOG_PRIORITY_NOTICE, LOG_KIND_WARNING, L"Deferred rendering: no pass named " + a->copyValue());
        return pass;
    };
    if (const XMLAttribute* a = node.findAttribute(L"GBUFFER_PASS")) setPass(gbufferPass, lookup(a));
    if (const XMLAttribute* a = node.findAttribute(L"SHADOWPASS_SPOT")) setPass(spotShadowPass, lookup(a));
    if (const XMLAttribute* a = node.findAttribute(L"SHADOWPASS_DIRECTION")) {
        // The kind is checked only for a pass that was found, because lookup has already logged a
        // missing one; a bad key thus gives one warning, not two. A pass of the wrong kind leaves
        // the slot empty.
        RenderPass* found = lookup(a);
        auto* pass = dynamic_cast<RenderPassPSSMShadowMap*>(found);
        if (found && !pass)
            logDeferred(LOG_PRIORITY_NOTICE, LOG_KIND_WARNING,
                        L"Deferred rendering: SHADOWPASS_DIRECTION " + a->copyValue() + L" is no SHADOW_MAP pass");
        setPass(directionShadowPass, pass);
    }
    if (const XMLAttribute* a = node.findAttribute(L"SHADOWPASS_POINT")) {
        RenderPass* found = lookup(a);
        auto* pass = dynamic_cast<RenderPassCubeMap*>(found);
        if (found && !pass)
            logDeferred(LOG_PRIORITY_NOTICE, LOG_KIND_WARNING,
                        L"Deferred rendering: SHADOWPASS_POINT " + a->copyValue() + L" is no CUBE_MAP pass");
        setPass(pointShadowPass, pass);
    }

    if (const XMLNode* active = node.getChild(L"ACTIVE_LIGHTS")) readLights(*active, false);
    if (const XMLNode* templates = node.getChild(L"VORLAGE_LIGHTS")) readLights(*templates, true);
    if (const XMLNode* post = node.getChild(L"LIGHT_POSTEFFECTS")) readLightPostEffects(*post);
    // Read last, so that listeners of enabledChanged find the effects, passes and lights of this
    // node already in place.
    if (const XMLAttribute* a = node.findAttribute(L"ENABLE")) setEnabled(a->getInt() != 0);
}

// A light whose name is already in use replaces the earlier one, both for templates and for active
// lights, so reading the same configuration twice does not double the lights.
void DeferredRenderer::readLights(const XMLNode& node, bool templates) {
    const uint32_t count = node.countChildren(L"LIGHT");
    for (uint32_t i = 0; i < count; ++i) {
        const XMLNode* child = node.getChild(L"LIGHT", int32_t(i));
        if (!child) continue;
        // The light's constructor takes a node it may change, so it gets a copy and the
        // configuration stays as it was.
        XMLNode copy(*child);
        // This reference keeps the new light alive until the registry has taken its own; if the
        // registry refuses it, the light goes at the end of the loop step.
        const Ref<DeferredLight> light = makeRef<DeferredLight>(copy);
        if (templates) {
            addLightTemplate(light.get(), true);
        } else {
            if (DeferredLight* old = findLight(light->getName())) removeLight(old);
            addLight(light.get());
        }
    }
}

void DeferredRenderer::readLightPostEffects(const XMLNode& node) {
    if (const XMLAttribute* a = node.findAttribute(L"ENABLE")) blurLights = a->getInt() != 0;
    if (const XMLAttribute* a = node.findAttribute(L"ENABLE_ONLY_WITH_SOFT_SHADOWS"))
        blurOnlyWithSoftShadows = a->getInt() != 0;
    const uint32_t count = node.countChildren(L"POSTEFFECT");
    for (uint32_t i = 0; i < count; ++i) {
        const XMLNode* child = node.getChild(L"POSTEFFECT", int32_t(i));
        if (!child) continue;
        XMLNode copy(*child);
        PostEffect* effect = createPostEffect(copy, &lightChain, this);
        if (!effect) continue;
        // adopt takes over the reference that createPostEffect hands out instead of adding one, so
        // lightPostEffects owns the effect. The chain gets the same effect in the same order,
        // which is the order of the nodes.
        lightPostEffects.push_back(Ref<PostEffect>::adopt(effect));
        lightChain.getEffects().push_back(effect);
    }
}

// Returns the state reached, which can differ from the one asked for. Example: switching on while
// deferred rendering is not allowed sets enabled, updateTargets clears it again, old and new are
// both false, so no signal goes out and the result is false.
bool DeferredRenderer::setEnabled(const bool& wanted) {
    const bool old = enabled;
    enabled = wanted;
    if (enabled != old) {
        updateTargets();
        // Follows what exists rather than what was wished: a failed creation turns the request
        // back into off before listeners are told.
        enabled = created;
    }
    if (enabled != old) enabledChanged.emit(enabled);
    if (!enabled && created) releaseTargets();
    return enabled;
}

void DeferredRenderer::setHdrFlags(const uint32_t& flags) {
    // The exclusive or leaves the bits that differ, so the targets are rebuilt only when
    // HDR_DEFERRED itself was switched; changes to other flags cost nothing here.
    const bool changed = ((flags ^ hdrFlags) & HDRRenderer::HDR_DEFERRED) != 0;
    // Has to be stored before the rebuild below, since createTargets takes the light format from
    // hdrFlags.
    hdrFlags = flags;
    if (changed && created) {
        releaseTargets();
        updateTargets();
    }
    // The light chain works on the light target, so its HDR_POST bit follows HDR_DEFERRED and not
    // the caller's HDR_POST. With HDR_POST alone the chain gets neither bit; with HDR_DEFERRED
    // alone it gets both.
    uint32_t chainFlags = flags & ~uint32_t(HDRRenderer::HDR_POST);
    if (flags & HDRRenderer::HDR_DEFERRED) chainFlags |= HDRRenderer::HDR_POST;
    lightChain.setHdrFlags(chainFlags);
}

// The graph is also kept for setPass, which hands it to passes bound later. The chain's effects
// are loaded again on each call, even when the graph is the same.
void DeferredRenderer::setSceneGraph(SceneGraph* graph) {
    sceneGraph = graph;
    if (gbufferPass) gbufferPass->setSceneGraph(graph);
    for (PostEffect* effect : lightChain.getEffects())
        if (effect) effect->loadEffect();
}

// The outputs are written in either case; false means that at least one of them is null, as before
// creation or after a device loss.
bool DeferredRenderer::getGBuffer(std::shared_ptr<gfx::Texture>& color, std::shared_ptr<gfx::Texture>& normal,
                                  std::shared_ptr<gfx::Texture>& depth, std::shared_ptr<gfx::Texture>& misc) const {
    color = textures[COLOR];
    normal = textures[NORMAL];
    depth = textures[DEPTH];
    misc = textures[MISC];
    return color && normal && depth && misc;
}

bool DeferredRenderer::getGBufferTextures(std::array<std::shared_ptr<gfx::Texture>, 4>& out) {
    return getGBuffer(out[0], out[1], out[2], out[3]);
}

std::shared_ptr<gfx::Texture> DeferredRenderer::getTexture(int32_t index) const {
    return index >= 0 && index < TARGET_COUNT ? textures[size_t(index)] : nullptr;
}

std::shared_ptr<gfx::Surface> DeferredRenderer::getSurface(int32_t index) const {
    return index >= 0 && index < TARGET_COUNT ? surfaces[size_t(index)] : nullptr;
}

DeferredLight* DeferredRenderer::findLight(const std::wstring& name) const { return findByName(lights, name); }

// Compares addresses, not names: two lights of one name can both be active, and a caller that
// wants one per name has to remove the old one first, as readLights does.
bool DeferredRenderer::addLight(DeferredLight* light) {
    if (!light || std::find(lights.begin(), lights.end(), light) != lights.end()) return false;
    lights.push_back(Ref<DeferredLight>(light));
    return true;
}

bool DeferredRenderer::removeLight(DeferredLight* light) {
    if (!light || std::find(lights.begin(), lights.end(), light) == lights.end()) return false;
    // The list may hold the last reference, and the light is still needed after the erase to drop
    // its shadow maps.
    const Ref<DeferredLight> kept(light);
    lights.erase(light);
    light->releaseShadowMaps();
    return true;
}

DeferredLight* DeferredRenderer::findLightTemplate(const std::wstring& name) const {
    return findByName(lightTemplates, name);
}

// A template counts as the same if it is this very light or has its name. With replace, the old
// entries leave and the new one joins at the end: A, B plus a new A gives B, A. Without it the
// call is refused and the list stays unchanged.
bool DeferredRenderer::addLightTemplate(DeferredLight* light, bool replace) {
    if (!light) return false;
    const auto sameTemplate = [light](const DeferredLight* entry) {
        return entry == light || entry->getName() == light->getName();
    };
    if (!replace && std::any_of(lightTemplates.begin(), lightTemplates.end(), sameTemplate)) return false;
    // The same light given again stays alive while it leaves and joins.
    const Ref<DeferredLight> kept(light);
    // The matches are collected first because erasing while walking the list would invalidate the
    // iterators.
    std::vector<DeferredLight*> replaced;
    std::copy_if(lightTemplates.begin(), lightTemplates.end(), std::back_inserter(replaced), sameTemplate);
    for (DeferredLight* entry : replaced) lightTemplates.erase(entry);
    lightTemplates.push_back(kept);
    return true;
}

bool DeferredRenderer::removeLightTemplate(DeferredLight* light) {
    if (!light || std::find(lightTemplates.begin(), lightTemplates.end(), light) == lightTemplates.end()) return false;
    lightTemplates.erase(light);
    return true;
}

// Brings the targets in line with enabled, and is harmless to repeat: with the targets already
// made, or with the renderer off, it returns true at once. A caller that wants new targets (other
// size or format) must therefore call releaseTargets first.
bool DeferredRenderer::updateTargets() {
    if (!enabled) {
        if (created) {
            lightChain.setEnabled(false);
            releaseTargets();
        }
        return true;
    }
    if (created) return true;
    // Cleared up front so that each failing return below leaves the renderer off; it is set again
    // only after the last step has succeeded.
    enabled = false;
    if (!isDeferredAllowed()) return false;
    gfx::Device* device = deferredDevice();
    // beginGBuffer binds colour, normal, depth and misc together, so fewer than four simultaneous
    // targets are of no use.
    supportsMrt = device && simultaneousTargets() >= 4;
    if (!supportsMrt) return false;
    if (!createTargets()) {
        // Creation can stop halfway with some textures already stored; these are dropped so that
        // no partial set remains.
        releaseTargets();
        return false;
    }
    lightChain.setEnabled(true);
    lightChain.setDeferredMode(true);
    created = true;
    enabled = true;
    return true;
}

// Returns false at the first failure and leaves what it has made so far to the caller,
// updateTargets, to release. The size comes from the host at the time of the call.
bool DeferredRenderer::createTargets() {
    gfx::Device* device = deferredDevice();
    if (!device) return false;
    uint32_t width = 0, height = 0;
    renderTargetSizeOf(host, width, height);
    if (width == 0 || height == 0) {
        logDeferred(LOG_PRIORITY_ERROR, LOG_KIND_ERROR, L"Deferred rendering: the render target has no area");
        return false;
    }
    // The quad's corners are in pixels of this size, so the vertex buffer has to be made again
    // together with the textures when the size changes.
    fillPostQuad(quad, float(width), float(height));
    std::shared_ptr<gfx::VertexBuffer> buffer;
    if (gfx::failed(device->createVertexBuffer(kDeferredQuadBytes, gfx::USAGE_DYNAMIC | gfx::USAGE_WRITEONLY, 0,
                                               gfx::POOL_DEFAULT, buffer)) ||
        !buffer)
        return false;
    if (!uploadPostQuad(*buffer, quad)) return false;
    quadBuffer = buffer;
    const gfx::Format light = lightTargetFormat(hdrFlags);
    // The four surface targets take 32 bits per pixel each, as Direct3D 9 needs for targets bound
    // together on devices without independent bit depths. The last two share the light format, so
    // composing into BACKBUFFER keeps the light's range. At 1280 x 720 a 32-bit target takes
    // 3,686,400 bytes, and a 16-bit float one twice that.
    const std::pair<int32_t, gfx::Format> order[] = {{COLOR, gfx::FMT_A8R8G8B8},
                                                     {NORMAL, gfx::FMT_A8R8G8B8},
                                                     {MISC, gfx::FMT_A8R8G8B8},
                                                     {DEPTH, gfx::FMT_R32F},
                                                     {LIGHT, light},
                                                     {BACKBUFFER, light}};
    for (const auto& [index, format] : order) {
        std::shared_ptr<gfx::Texture> texture;
        if (gfx::failed(
                device->createTexture(width, height, 1, gfx::USAGE_RENDERTARGET, format, gfx::POOL_DEFAULT, texture)) ||
            !texture) {
            logDeferred(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
                        std::wstring(L"Deferred rendering: target ") + targetFileName(index) + L" of " +
                            std::to_wstring(width) + L" x " + std::to_wstring(height) + L" could not be made");
            return false;
        }
        std::shared_ptr<gfx::Surface> surface = texture->getSurfaceLevel(0);
        if (!surface) return false;
        // Stored only after the surface was obtained, so a texture and its surface are present
        // together or not at all.
        textures[size_t(index)] = std::move(texture);
        surfaces[size_t(index)] = std::move(surface);
    }
    return true;
}

// Can be called at any time, also with nothing created. enabled stays as it is, which is what lets
// onDeviceReset and onRenderTargetSizeChanged rebuild through updateTargets.
void DeferredRenderer::releaseTargets() {
    for (auto& surface : surfaces) surface.reset();
    for (auto& texture : textures) texture.reset();
    quadBuffer.reset();
    created = false;
}

void DeferredRenderer::onDeviceReset() { updateTargets(); }

// The light chain's listeners are told first, even without a device. The renderer's own targets
// are then remade, unless it is disabled, in which case updateTargets returns without creating
// any.
void DeferredRenderer::onRenderTargetSizeChanged() {
    chainHost.renderTargetSizeChanged.emit();
    if (!deferredDevice()) return;
    releaseTargets();
    updateTargets();
}

// Returns a text for the user, not a status code. It can be called while the targets do not exist;
// the entries then hold null textures.
std::wstring DeferredRenderer::saveTargets(const std::wstring& folder) {
    gfx::Device* device = deferredDevice();
    if (!device) return L"kein Grafikgerät, nichts gespeichert!";
    const std::vector<TextureDumpEntry> entries = {
        {targetFileName(LIGHT), textures[LIGHT], false},
        {targetFileName(COLOR), textures[COLOR], true},
        {targetFileName(NORMAL), textures[NORMAL], true},
        {targetFileName(DEPTH), textures[DEPTH], false},
        {targetFileName(MISC), textures[MISC], false},
        {targetFileName(TARGET_COUNT), forwardTexture, false},
        {targetFileName(BACKBUFFER), textures[BACKBUFFER], false},
    };
    return dumpTextures(*device, folder, entries).reply();
}

// readConfig looks effects up by name in the same EffectManager, so effects from this file have to
// be loaded before a configuration that names them is read. Without a device, or if the file
// cannot be loaded, nothing happens.
void loadDeferredEffects() {
    if (!deferredDevice()) return;
    XMLNode root;
    if (!loadConfig(root, L"data\\FX\\deferred\\deferred.fxf", CONFIG_SOURCE_FILE)) return;
    EffectManager::getInstance().loadEffects(root);
}

// Pairs with endGBuffer: after true the four targets stay bound until that call, and a second
// begin in between is refused so that the saved targets are not overwritten. After false the old
// targets are bound and no end is needed.
bool DeferredRenderer::beginGBuffer() {
    gfx::Device* device = deferredDevice();
    if (!device || !created || gbufferBound) return false;
    for (uint32_t i = 0; i < 4; ++i) savedTargets[i] = device->getRenderTarget(i);
    // Position in this list is the render target index, and so the pixel shader output, that each
    // texture receives: 0 colour, 1 normal, 2 depth, 3 misc.
    const int32_t order[4] = {COLOR, NORMAL, DEPTH, MISC};
    for (uint32_t i = 0; i < 4; ++i) {
        if (gfx::failed(device->setRenderTarget(i, surfaces[size_t(order[i])]))) {
            // Some of the targets may already be switched, so the four old ones are put back
            // rather than leaving a mixture bound.
            for (uint32_t j = 0; j < 4; ++j) device->setRenderTarget(j, savedTargets[j]);
            return false;
        }
    }
    gbufferBound = true;
    uint32_t flags = gfx::CLEAR_TARGET;
    const std::shared_ptr<gfx::Surface> depth = device->getDepthStencilSurface();
    const std::shared_ptr<gfx::Surface>& color = surfaces[COLOR];
    // Direct3D 9 cannot clear a depth buffer that is missing or smaller than the target. With a
    // 1920 x 1080 target and a 1280 x 720 depth buffer only the colours are cleared.
    if (depth && depth->width() >= color->width() && depth->height() >= color->height()) flags |= gfx::CLEAR_ZBUFFER;
    device->clear(0, nullptr, flags, 0, 1.0f, 0);
    if (clearEffect) drawQuad(clearEffect.get(), "Clear");
    return true;
}

// The flag is reset even if the device is gone, so that the next begin is not refused for ever.
void DeferredRenderer::endGBuffer() {
    gfx::Device* device = deferredDevice();
    if (!gbufferBound) return;
    gbufferBound = false;
    if (device) {
        // Target 0 first: it sets the viewport back to the old target's.
        device->setRenderTarget(0, savedTargets[0]);
        for (uint32_t i = 1; i < 4; ++i) device->setRenderTarget(i, savedTargets[i]);
    }
    // Held surfaces such as the back buffer would block a device reset, so the references are
    // given up at once.
    savedTargets = {};
}

// A pass that is not due or not set still gives cleared targets and true, so the lights then find
// an empty scene instead of the last frame. False means that the targets could not be bound.
bool DeferredRenderer::renderGBuffer(Camera* camera, uint32_t frame) {
    if (!beginGBuffer()) return false;
    if (gbufferPass && gbufferPass->isDue(frame)) {
        // The objects' three-target permutation writes no misc: the target
        // keeps its clear (takes no lights) instead of undefined values.
        if (gbufferPass->getTechnique() == RenderPass::T_DEFERRED_3RT)
            if (gfx::Device* device = deferredDevice()) device->setRenderTarget(3, nullptr);
        gbufferPass->render(camera);
    }
    endGBuffer();
    return true;
}

// Call it before the effect's begin, as the draw functions here do: a value set inside a running
// pass does not reach the device without a commit. An effect without a compiled form is left
// alone.
void DeferredRenderer::bindGBuffer(Effect* effect) {
    gfx::Effect* compiled = effect ? effect->getD3DXEffect() : nullptr;
    if (!compiled) return;
    compiled->setTexture(compiled->getParameterByName("g_Textur_Deferred_Color"), textures[COLOR]);
    compiled->setTexture(compiled->getParameterByName("g_Textur_Deferred_Normal"), textures[NORMAL]);
    compiled->setTexture(compiled->getParameterByName("g_Textur_Deferred_Depth"), textures[DEPTH]);
    compiled->setTexture(compiled->getParameterByName("g_Textur_Deferred_Misc"), textures[MISC]);
}

// Covers the whole target with one technique of the effect, passing through its passes in turn.
// False means that nothing could be set up or that a pass failed; the parameters have to be set
// beforehand.
bool DeferredRenderer::drawQuad(Effect* effect, const char* technique) {
    gfx::Device* device = deferredDevice();
    gfx::Effect* compiled = effect ? effect->getD3DXEffect() : nullptr;
    if (!device || !compiled || !quadBuffer) return false;
    const gfx::TechniqueHandle handle = compiled->getTechniqueByName(technique);
    if (!handle || gfx::failed(compiled->setTechnique(handle))) return false;
    uint32_t passes = 0;
    if (gfx::failed(compiled->begin(passes, 0))) return false;
    bool ok = true;
    for (uint32_t p = 0; p < passes && ok; ++p) {
        ok = gfx::succeeded(compiled->beginPass(p));
        if (!ok) break;
        // The four corners form a strip of two triangles. Their positions are already in pixels,
        // so no vertex transform applies and the camera has no influence.
        device->setStreamSource(0, quadBuffer, 0, sizeof(PostQuadVertex));
        device->setFvf(gfx::FVF_XYZRHW | gfx::fvfTex(2));
        ok = gfx::succeeded(device->drawPrimitive(gfx::PT_TRIANGLESTRIP, 0, 2));
        compiled->endPass();
    }
    // Reached after a failed pass too, since a begun effect has to be ended before it can be used
    // again.
    compiled->end();
    return ok;
}

// Draws one light into the target bound by renderLights. It chooses the effect by type, fills its
// parameters and then draws either a sphere or the whole screen. False means the light was not
// drawn, or for a combination that at least one part failed.
bool DeferredRenderer::drawLight(const DeferredLight& light, const DeferredView& view) {
    if (light.type == DeferredLight::COMBINATION) {
        bool ok = true;
        // The call stands before "&& ok" so that later parts are still drawn after one has failed.
        // Only the parts count here: the combination's own colour, range and intensity are not
        // used.
        for (const DeferredLight* sub : light.getSubLights())
            if (sub) ok = drawLight(*sub, view) && ok;
        return ok;
    }
    Effect* effect = nullptr;
    switch (light.type) {
    case DeferredLight::POINT: effect = pointLightEffect.get(); break;
    case DeferredLight::DIRECTIONAL: effect = directionalLightEffect.get(); break;
    case DeferredLight::SPOT: effect = spotLightEffect.get(); break;
    default: break;
    }
    gfx::Effect* compiled = effect ? effect->getD3DXEffect() : nullptr;
    // Also the way out for a type of 0, which typeFromWord gives for an unknown word: no effect is
    // chosen, so nothing is drawn.
    if (!compiled) return false;
    using platform::math::Vector4;
    const platform::math::Vector3 position = light.worldPosition();
    const platform::math::Vector3 direction = light.worldDirection();
    const float intensity = light.intensity;
    // Intensity scales the colour but not alpha: (1, 0.5, 0.25, 1) at intensity 2 becomes (2, 1,
    // 0.5, 1).
    compiled->setVector(
        compiled->getParameterByName("g_LightColor"),
        Vector4{light.color[0] * intensity, light.color[1] * intensity, light.color[2] * intensity, light.color[3]});
    // The ambient colour's alpha is its strength: 0.5 grey with alpha 0.4 adds 0.2 per channel.
    // With the default alpha of 0 there is no ambient share, whatever the colour.
    const float ambient = light.ambientColor[3];
    compiled->setVector(compiled->getParameterByName("g_LightAmbient"),
                        Vector4{light.ambientColor[0] * ambient, light.ambientColor[1] * ambient,
                                light.ambientColor[2] * ambient, 1.0f});
    // The fourth component tells points from directions: 1 here lets a matrix move the position, 0
    // below keeps translation out of the direction.
    compiled->setVector(compiled->getParameterByName("g_LightPosition"),
                        Vector4{position.x, position.y, position.z, 1});
    compiled->setVector(compiled->getParameterByName("g_LightDirection"),
                        Vector4{direction.x, direction.y, direction.z, 0});
    // A cone of 0 degrees (or less) lights nothing: the shader skips a
    // cosine edge of 1.
    const float halfCone = std::clamp(light.theta, 0.0f, 180.0f) * 0.5f * 3.14159265f / 180.0f;
    // theta is the full opening angle in degrees, so half of it goes into the cosine: 45 gives cos
    // 22.5 = 0.924, and 180 or more gives cos 90 = 0.
    compiled->setVector(compiled->getParameterByName("g_LightRange"),
                        Vector4{light.radius, light.falloffRadius, std::cos(halfCone), light.falloffTheta});
    compiled->setVector(compiled->getParameterByName("g_SpecularMultiplier"),
                        Vector4{light.specularMultiplier[0], light.specularMultiplier[1], 0, 0});
    compiled->setVector(compiled->getParameterByName("g_CameraPos"), Vector4{view.eye.x, view.eye.y, view.eye.z, 1});
    platform::math::Matrix inverse;
    // A view-projection matrix without an inverse ends the light here, before anything is drawn.
    if (!platform::math::matrixInverse(view.viewProjection, inverse)) return false;
    compiled->setMatrix(compiled->getParameterByName("g_ViewProjectionInv"), inverse);
    bindGBuffer(effect);
    // A point light reaches a sphere: its volume covers the pixels it may
    // light, the rest of the screen is not drawn for it.
    if (light.type == DeferredLight::POINT && light.radius > 0.0f &&
        drawLightVolume(effect, position, light.radius, view.viewProjection))
        return true;
    // Taken by directional and spot lights, by point lights without a positive radius, and by
    // point lights whose volume could not be drawn.
    return drawQuad(effect, "Light");
}

// Needs the sphere mesh, a LightVolume technique and the parameters that drawLight has already
// set. On false the caller falls back to the quad.
bool DeferredRenderer::drawLightVolume(Effect* effect, const platform::math::Vector3& position, float radius,
                                       const platform::math::Matrix& viewProjection) {
    gfx::Device* device = deferredDevice();
    gfx::Effect* compiled = effect ? effect->getD3DXEffect() : nullptr;
    const auto* sphere = dynamic_cast<const StaticMesh*>(sphereMesh.get());
    gfx::Mesh* mesh = sphere ? sphere->getMesh() : nullptr;
    if (!device || !compiled || !mesh) return false;
    const gfx::TechniqueHandle handle = compiled->getTechniqueByName("LightVolume");
    if (!handle || gfx::failed(compiled->setTechnique(handle))) return false;
    // Scaling comes before translation, so the centre is not scaled. With radius 5 at (10, 0, 0)
    // the mesh point (1, 0, 0) goes to (5, 0, 0) and then to (15, 0, 0). The result fits the
    // light's range only for a mesh of radius 1 around its origin.
    const platform::math::Matrix world = platform::math::matrixScaling(radius, radius, radius) *
                                         platform::math::matrixTranslation(position.x, position.y, position.z);
    compiled->setMatrix(compiled->getParameterByName("g_LightVolumeWorldViewProjection"), world * viewProjection);
    // The far side only: faces turned away from the eye, as the scene's
    // meshes wind them (back faces are culled with CULL_CCW).
    const uint32_t savedCull = device->getRenderState(gfx::RS_CULLMODE);
    // Near faces would be clipped away once the eye is inside the sphere and the light would
    // vanish; the far faces still cover its pixels.
    device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_CW);
    uint32_t passes = 0;
    bool ok = gfx::succeeded(compiled->begin(passes, 0));
    if (ok) {
        for (uint32_t p = 0; ok && p < passes; ++p) {
            ok = gfx::succeeded(compiled->beginPass(p));
            if (!ok) break;
            ok = gfx::succeeded(mesh->drawSubset(*device, 0));
            compiled->endPass();
        }
        compiled->end();
    }
    // Put back after a failure too, so that later draws do not inherit the reversed culling.
    device->setRenderState(gfx::RS_CULLMODE, savedCull);
    return ok;
}

// Decides for the whole light image, not per light: one active light with soft shadows and a
// shadow type other than none at the quality in force is enough to blur it.
bool DeferredRenderer::wantsSoftLights() const {
    if (!blurLights || lightPostEffects.empty()) return false;
    if (!blurOnlyWithSoftShadows) return true;
    for (const DeferredLight* light : lights)
        if (light && light->canUseSoftShadows && light->currentShadowType() != DeferredLight::SHADOW_NONE) return true;
    return false;
}

// Draws the lights, optionally blurs the light image, then composes it with the surface data.
// Without a destination the result goes to the BACKBUFFER texture. The compose effect is checked
// first, because without it the work on the lights would be lost.
bool DeferredRenderer::renderLights(const DeferredView& view, const std::shared_ptr<gfx::Surface>& destination) {
    gfx::Device* device = deferredDevice();
    if (!device || !created || !composeEffect || !composeEffect->getD3DXEffect()) return false;
    const std::shared_ptr<gfx::Surface> saved = device->getRenderTarget(0);
    // Setting render target 0 resets the viewport to the full target in Direct3D 9, so the
    // caller's viewport has to be saved as well.
    const gfx::Viewport savedViewport = device->getViewport();
    if (gfx::failed(device->setRenderTarget(0, surfaces[LIGHT]))) return false;
    device->clear(0, nullptr, gfx::CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // A copy: drawing may not change the registry, but a slot might.
    const std::vector<DeferredLight*> active = lights;
    // The result of each light is ignored on purpose of the frame: a light that cannot be drawn is
    // left out and the others still appear.
    for (const DeferredLight* light : active)
        if (light) drawLight(*light, view);
    if (emissiveLightEffect) {
        bindGBuffer(emissiveLightEffect.get());
        drawQuad(emissiveLightEffect.get(), "Light");
    }
    std::shared_ptr<gfx::Texture> lightImage = textures[LIGHT];
    if (wantsSoftLights() && lightChain.isCreated() && lightChain.getSourceSurface()) {
        // The chain works on its own surface, so the lights are copied there and the light target
        // keeps the unblurred image, which setOriginal also makes available to the effects.
        device->stretchRect(*surfaces[LIGHT], nullptr, *lightChain.getSourceSurface(), nullptr, gfx::TEXF_POINT);
        lightChain.setOriginal(textures[LIGHT], surfaces[LIGHT]);
        renderPostEffects(lightChain, nullptr);
        // Asked for again after the effects have run, because the source texture at this point is
        // the one to compose from. If there is none, the unblurred lights are used.
        if (lightChain.getSourceTexture()) lightImage = lightChain.getSourceTexture();
    }
    const std::shared_ptr<gfx::Surface>& target = destination ? destination : surfaces[BACKBUFFER];
    // This also takes the light target off the device, which matters because a texture should not
    // be read while it is the render target.
    bool ok = gfx::succeeded(device->setRenderTarget(0, target));
    if (ok) {
        gfx::Effect* compose = composeEffect->getD3DXEffect();
        bindGBuffer(composeEffect.get());
        compose->setTexture(compose->getParameterByName("g_Textur_Deferred_Light"), lightImage);
        ok = drawQuad(composeEffect.get(), "Compose");
    }
    device->setRenderTarget(0, saved);
    // Has to follow the target change above, which would otherwise overwrite the restored
    // viewport.
    device->setViewport(savedViewport);
    return ok;
}

// Takes eye position and view-projection from the camera at this moment; they should be those that
// renderGBuffer drew with, or the lights will not match the stored depth.
bool DeferredRenderer::renderLights(Camera* camera, const std::shared_ptr<gfx::Surface>& destination) {
    if (!camera) return false;
    return renderLights(DeferredView{camera->getPosition(), camera->getViewProjection()}, destination);
}

}  // namespace Orvo
