/*
 * Draws a scene's objects for one pass and counts who is using that pass. A pass draws only while
 * its use count is above zero and it has a scene graph; PassUseList holds such uses for a list of
 * passes, and isDue limits how often a pass needs to run. render collects the objects, prepares
 * camera, instance and light data, then draws them while opening and closing effects as they
 * change. Listeners can follow through onRenderList and onEffectChanged.
 */
#include "engine/render/render_pass.h"

#include <algorithm>

#include <array>
#include <optional>
#include <utility>

#include "engine/resources/effects/effect.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/base_objekt.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene_graph.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect/effect.h"
#include "platform/os/clock.h"

namespace Orvo {
namespace {

// The size must equal the number of rows: a larger one would leave null names at the end, which
// techniqueFromKeyword would then compare.
constexpr std::array<std::pair<const wchar_t*, RenderPass::Technique>, 12> kTechniques = {{
    {L"T_DIFFUSE", RenderPass::T_DIFFUSE},
    {L"T_DEPTH", RenderPass::T_DEPTH},
    {L"T_DEPTH_LINEAR", RenderPass::T_DEPTH_LINEAR},
    {L"T_DEPTH_WATER", RenderPass::T_DEPTH_WATER},
    {L"T_SHADOW", RenderPass::T_SHADOW},
    {L"T_SPECIAL", RenderPass::T_SPECIAL},
    {L"T_NORMAL", RenderPass::T_NORMAL},
    {L"T_MASK", RenderPass::T_MASK},
    {L"T_SSOA", RenderPass::T_SSOA},
    {L"T_DEFERRED_3RT", RenderPass::T_DEFERRED_3RT},
    {L"T_DEFERRED_1RT", RenderPass::T_DEFERRED_1RT},
    {L"T_DISTANCE", RenderPass::T_DISTANCE},
}};

platform::gfx::Device* currentDevice() {
    D3DInterface* d3d = D3DInterface::peekInstance();
    return d3d ? d3d->getDevice() : nullptr;
}

// A profiling event around a scope, while the device has markers on.
class Event {
public:
    Event(platform::gfx::Device* device, const std::wstring& name) : device_(device) {
        // Dropping the device while markers are off makes the destructor end only an event that
        // was begun, even if markers are switched in between.
        if (device_ && device_->markersEnabled())
            device_->beginEvent(0xFFFFFFFFu, name);
        else
            device_ = nullptr;
    }
    ~Event() {
        if (device_) device_->endEvent();
    }
    // A copy would end the same event twice.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

private:
    platform::gfx::Device* device_;
};

void marker(platform::gfx::Device* device, const wchar_t* name) {
    if (device && device->markersEnabled()) device->setMarker(0xFFFFFFFFu, name);
}

}  // namespace

bool RenderPass::showBoundingBoxes_ = false;

// Matches exactly, case included; an unknown keyword gives T_DIFFUSE.
RenderPass::Technique RenderPass::techniqueFromKeyword(const std::wstring& keyword) {
    for (const auto& [name, value] : kTechniques)
        if (keyword == name) return value;
    return T_DIFFUSE;
}

RenderPass::RenderPass(XMLNode& node, RenderHost* manager) : NamedObject(node), renderManager(manager) {
    // render hands passNames to getRenderList, so the pass's own name is on the list from the
    // start.
    passNames.push_back(getName());
    if (const XMLAttribute* a = node.findAttribute(L"EVERY_FRAME")) everyFrame = a->getInt();
    if (const XMLAttribute* a = node.findAttribute(L"EVERY_TICK")) everyTick = a->getUInt();
    if (const XMLAttribute* a = node.findAttribute(L"TECHNIQUE")) technique = techniqueFromKeyword(a->copyValue());
}

RenderPass::RenderPass(const std::wstring& name, int32_t techniqueValue, int32_t qualityValue, RenderHost* manager)
    : NamedObject(name), renderManager(manager), technique(techniqueValue), quality(qualityValue) {
    passNames.push_back(name);
}

RenderPass::~RenderPass() {
    onEffectChanged.disconnect_all();
    onRenderList.disconnect_all();
}

bool RenderPass::isDue(const uint32_t& frame) {
    const uint32_t now = platform::os::tickCount();
    // Either limit is enough to make the pass due. With everyTick 100, everyFrame 3 and 40 ticks
    // gone, frame 7 is refused (7 % 3 = 1) and frame 9 passes. An everyFrame of 0 is due on every
    // call.
    if (now - lastTick < everyTick && everyFrame != 0 && frame % uint32_t(everyFrame) != 0) return false;
    lastTick = now;
    return true;
}

// Only the step from 0 to 1 reports activation, so further users join without a second call.
void RenderPass::beginUse() {
    if (++useCount == 1) onActivationChanged(true);
}

void RenderPass::endUse() {
    if (useCount > 0) --useCount;
    if (useCount == 0) onActivationChanged(false);
}

void PassUseList::add(RenderPass* pass) {
    // Refusing duplicates keeps one use per pass, which lets remove drop entry and use together.
    if (!pass || std::find(passes_.begin(), passes_.end(), pass) != passes_.end()) return;
    passes_.push_back(pass);
    if (on_) uses_.emplace_back(pass);
}

bool PassUseList::remove(RenderPass* pass) {
    const auto found = std::find(passes_.begin(), passes_.end(), pass);
    if (found == passes_.end()) return false;
    passes_.erase(found);
    std::erase_if(uses_, [pass](const PassUse& use) { return use.get() == pass; });
    return true;
}

void PassUseList::clear() {
    while (!passes_.empty()) remove(passes_.front());
}

void PassUseList::setOn(bool on) {
    // Without this return, a repeated switch-on would take the uses anew.
    if (on == on_) return;
    on_ = on;
    if (on)
        uses_ = usePasses(passes_);
    else
        uses_.clear();
}

// Opens only pass 0 of the technique. Each call needs an endEffect on the same effect before
// another one begins; both do nothing without a D3DX effect.
void RenderPass::beginEffect(Effect& effect) {
    platform::gfx::Effect* fx = effect.getD3DXEffect();
    if (!fx) return;
    fx->setTechnique(effect.getTechniqueHandle(0));
    uint32_t passes = 0;
    fx->begin(passes, 0);
    fx->beginPass(0);
}

void RenderPass::endEffect(Effect& effect) {
    platform::gfx::Effect* fx = effect.getD3DXEffect();
    if (!fx) return;
    fx->endPass();
    fx->end();
}

void RenderPass::setAlphaBlending(bool transparent) {
    platform::gfx::Device* device = currentDevice();
    if (!device) return;
    device->setRenderState(platform::gfx::RS_ALPHABLENDENABLE, transparent ? 1u : 0u);
    if (!transparent) return;
    device->setRenderState(platform::gfx::RS_SRCBLEND, platform::gfx::BLEND_SRCALPHA);
    device->setRenderState(platform::gfx::RS_DESTBLEND, platform::gfx::BLEND_INVSRCALPHA);
}

void RenderPass::render(Camera* camera) {
    if (useCount == 0 || !sceneGraph || !camera) return;
    platform::gfx::Device* device = currentDevice();
    Event whole(device, L"RenderPass::render");
    std::optional<platform::gfx::StateBlock> saved;
    // Taken before the first state change, so that applying it at the end undoes everything the
    // pass set on the device.
    if (device) saved = device->createStateBlock(platform::gfx::SBT_ALL);

    std::vector<BaseObjekt*> list;
    if (renderSettings.useFixedList) {
        list = renderSettings.fixedList;
    } else {
        Event e(device, L"m_scenegraph->getRenderList");
        sceneGraph->getRenderList(*camera, list, &passNames, false);
    }
    {
        Event e(device, L"m_scenegraph->calcCameraParams");
        SceneGraph::calcCameraParams(*camera, list,
                                     renderSettings.useCameraPosition ? &renderSettings.cameraPosition : nullptr);
    }
    onRenderList.emit(*this, list);
    {
        Event e(device, L"Nicht zeichenbare Objekte rausnehmen");
        // Walking backwards, an erase shifts only entries already checked.
        for (size_t i = list.size(); i-- > 0;)
            if (!list[i] || !list[i]->isDrawable()) list.erase(list.begin() + std::ptrdiff_t(i));
    }
    {
        Event e(device, L"m_scenegraph->createInstanceList");
        sceneGraph->createInstanceList(list);
    }
    if (renderSettings.sortObjects) {
        Event e(device, L"m_scenegraph->sort");
        SceneGraph::sort(list);
    }
    {
        Event e(device, L"m_scenegraph->setLightParams");
        sceneGraph->setLightParams(list);
    }

    setAlphaBlending(false);
    Effect* current = nullptr;
    bool lastTransparent = false;
    // The depth, linear depth and SSOA techniques keep blending off for the whole list,
    // transparent objects included.
    const bool switchAlpha = renderSettings.switchAlphaBlending && technique != T_DEPTH &&
                             technique != T_DEPTH_LINEAR && technique != T_SSOA;
    for (BaseObjekt* object : list) {
        if (!object->isDrawable()) continue;
        object->selectTechnique(technique, quality);
        Effect* effect = object->getEffect();
        if (!effect) continue;
        bool switched = false;
        // Neighbours sharing an effect stay inside one begin/end pair. Effects A, A, B begin twice
        // and signal (A, null), (B, A) and finally (null, B). Listeners run after the old effect
        // has ended and before the new one begins.
        if (effect != current) {
            if (current) endEffect(*current);
            marker(device, L"Effect Changed");
            Effect* previous = current;
            onEffectChanged.emit(*this, effect, previous);
            current = effect;
            beginEffect(*current);
            switched = true;
        }
        // Set again after each effect switch too, because beginning an effect pass can change
        // render states itself.
        if (switchAlpha && (object->isTransparent() != lastTransparent || switched)) {
            marker(device, L"Transparent Changed");
            lastTransparent = object->isTransparent();
            setAlphaBlending(lastTransparent);
        }
        Event e(device, object->getName());
        object->draw(camera);
    }
    if (current) {
        // The last effect is still open after the loop; the null signal tells listeners that no
        // effect follows.
        endEffect(*current);
        onEffectChanged.emit(*this, nullptr, current);
    }
    // Needs both the pass's setting and the switch shared by all passes. Drawn before the state
    // block is applied, so state changed here is undone as well.
    if (renderSettings.drawBoundingBoxes && showBoundingBoxes_)
        for (BaseObjekt* object : list) object->drawBoundingBox(0xff404000u, false);
    if (device && saved) device->applyStateBlock(*saved);
}

}  // namespace Orvo
