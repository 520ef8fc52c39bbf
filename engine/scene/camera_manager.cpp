#include "engine/scene/camera_manager.h"

#include <memory>
#include "platform/os/test_reset.h"

namespace Orvo {

namespace {
std::unique_ptr<CameraManager>& cameraManagerSlot() {
    static std::unique_ptr<CameraManager> instance;
    return instance;
}
}  // namespace

CameraManager* CameraManager::getInstance() {
    auto& instance = cameraManagerSlot();
    if (!instance) instance.reset(new CameraManager());
    return instance.get();
}

void CameraManager::resetForTests() { cameraManagerSlot().reset(); }

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(Managers, Orvo::CameraManager::resetForTests)
