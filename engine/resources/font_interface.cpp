#include "engine/resources/font_interface.h"

#include <memory>

namespace Orvo {

namespace {
std::unique_ptr<D3DXFontInterface>& instanceSlot() {
    static std::unique_ptr<D3DXFontInterface> instance;
    return instance;
}
}  // namespace

D3DXFontInterface* D3DXFontInterface::getInstance() {
    auto& instance = instanceSlot();
    if (!instance) instance.reset(new D3DXFontInterface());
    return instance.get();
}

void D3DXFontInterface::resetForTests() { instanceSlot().reset(); }

// No font is registered yet, so there is nothing that could fail.
bool D3DXFontInterface::createAllFonts() { return true; }

}  // namespace Orvo
