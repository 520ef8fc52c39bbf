#include "engine/gui/gui_system.h"

#include <memory>
#include "platform/os/test_reset.h"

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

ORVO_REGISTER_TEST_RESET(Managers, Orvo::GUISystem::resetForTests)
