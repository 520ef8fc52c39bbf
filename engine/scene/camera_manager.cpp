#include "engine/scene/camera_manager.h"

#include <memory>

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
