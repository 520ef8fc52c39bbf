#pragma once
// The scene's cameras, looked up by name.

namespace Orvo {

class CameraManager {
public:
    // Constructed on the first call.
    static CameraManager* getInstance();
    // Destroys the instance; the next getInstance builds a fresh one. Tests.
    static void resetForTests();

    virtual ~CameraManager() = default;
    CameraManager(const CameraManager&) = delete;
    CameraManager& operator=(const CameraManager&) = delete;

protected:
    CameraManager() = default;
};

}  // namespace Orvo
