/*
 * Feeds a near and far distance to the effects that a pass binds while it draws. The pair comes
 * from the pass entry's attributes or, on each render, from the camera, and is stored before the
 * base class draws, because the effect-changed handler copies whatever is stored at that moment
 * into the newly bound effect.
 */
#include "engine/render/linear_depth_pass.h"

#include "engine/resources/effects/effect.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/camera.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect/effect.h"

namespace Orvo {

void setDepthRange(Effect* effect, float nearValue, float farValue) {
    platform::gfx::Effect* compiled = effect ? effect->getD3DXEffect() : nullptr;
    if (!compiled) return;
    const platform::gfx::ParameterHandle handle = compiled->getParameterByName("g_depth");
    // Effects without the parameter are left alone, so the pass can bind mixed effects.
    if (!handle) return;
    const float range[2] = {nearValue, farValue};
    compiled->setValue(handle, range, sizeof range);
}

RenderPassDepthLinear::RenderPassDepthLinear(XMLNode& node, RenderHost* manager) : RenderPass(node, manager) {
    if (const XMLAttribute* a = node.findAttribute(L"MIN")) depthMin = float(a->getDouble());
    if (const XMLAttribute* a = node.findAttribute(L"MAX")) depthMax = float(a->getDouble());
    if (const XMLAttribute* a = node.findAttribute(L"FROMCAMERA")) fromCamera = a->getInt() != 0;
    onEffectChanged.connect(this, &RenderPassDepthLinear::onEffectBound);
}

// Unbinding arrives with a null effect and has nothing to set.
void RenderPassDepthLinear::onEffectBound(RenderPass&, Effect* now, Effect*) {
    if (now) setDepthRange(now, depthMin, depthMax);
}

void RenderPassDepthLinear::render(Camera* camera) {
    // Without a camera the last stored pair stays in use.
    if (fromCamera && camera) {
        double nearValue = 0.0, farValue = 0.0;
        camera->getNearFar(nearValue, farValue);
        depthMin = float(nearValue);
        depthMax = float(farValue);
    }
    D3DInterface* d3d = D3DInterface::peekInstance();
    platform::gfx::Device* device = d3d ? d3d->getDevice() : nullptr;
    const bool marked = device && device->markersEnabled();
    if (marked) device->beginEvent(0xFFFFFFFFu, L"RenderPassDepthLinear::render");
    RenderPass::render(camera);
    if (marked) device->endEvent();
}

}  // namespace Orvo
