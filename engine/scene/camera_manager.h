#pragma once
// The scene's cameras by name, the active camera and the CAM_ console
// commands.

#include <string>
#include <vector>

#include "engine/core/console_command.h"
#include "engine/core/ref.h"

namespace Orvo {

class Camera;

class CameraManager : public ConsoleCommandReceiver {
public:
    // Constructed on the first call.
    static CameraManager* getInstance();
    // Destroys the instance; the next getInstance builds a fresh one. Tests.
    static void resetForTests();

    // Releases every camera of the list.
    ~CameraManager() override;
    CameraManager(const CameraManager&) = delete;
    CameraManager& operator=(const CameraManager&) = delete;

    // Appends the camera and takes a reference on it (null and a camera
    // already listed are ignored), so that lookups and commands find it.
    void addCamera(Camera* camera);
    // The first camera of the list with exactly this name, or null.
    Camera* getCamera(const std::wstring& name) const;
    Camera* getActiveCamera() const { return activeCamera; }
    const std::vector<Camera*>& getCameras() const { return cameras; }

    void handleCommand(ConsoleCommand& command, TypedConsoleCommand& line) override;
    void completeCommand(const TypedConsoleCommand& line, std::vector<std::wstring>& candidates) override;

protected:
    CameraManager();

private:
    // Writes the cameras the line names (all with only a file name) and
    // answers how many; a failed save is answered as such.
    void saveCameras(TypedConsoleCommand& line);

    RefList<Camera> cameras;
    Camera* activeCamera = nullptr;
};

}  // namespace Orvo
