#include "engine/gui/gui_system.h"

#include <memory>

namespace Orvo {

namespace {
std::unique_ptr<GUISystem>& guiSystemSlot() {
    static std::unique_ptr<GUISystem> instance;
    return instance;
}
}  // namespace

GUISystem* GUISystem::getInstance() {
    auto& instance = guiSystemSlot();
    if (!instance) instance.reset(new GUISystem());
    return instance.get();
}

void GUISystem::resetForTests() { guiSystemSlot().reset(); }

}  // namespace Orvo
