// The GUI's draw entry: one sprite batch around every top-level window, each
// drawn as a root (stencil pass, then draw pass).

#include <vector>

#include "engine/core/ref.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window_drawer.h"
#include "engine/resources/sprites/base_sprite.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/gfx/device.h"

namespace Orvo {

void GUISystem::draw() {
    platform::gfx::Device* device = nullptr;
    if (D3DInterface* d3d = D3DInterface::peekInstance()) device = d3d->getDevice();
    if (device) device->beginEvent(0xffffffffu, L"GUISystem::draw()");
    BaseSprite* sprite = getGUISprite();
    if (sprite) sprite->Begin(D3DXSPRITE_ALPHABLEND);
    // A draw signal may change the list; walk a held copy.
    std::vector<Ref<GUIWindow>> windows;
    for (GUIWindow* w : topLevel) windows.emplace_back(w);
    for (auto& w : windows) w->render(false);
    if (sprite) sprite->End();
    if (device) device->endEvent();
}

}  // namespace Orvo
