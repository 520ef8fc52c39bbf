/*
 * Keeps the scene's cameras in a list that holds references, and lets the console select, move,
 * query and save them. The constructor registers the commands, handleCommand carries them out by
 * looking cameras up by name, and completeCommand proposes names from the same list. The active
 * camera is a plain pointer beside that list and relies on the list's reference to stay valid. The
 * one instance sits in a function-local slot, which the registration at the end lets the test
 * reset empty.
 */
#include "engine/scene/camera_manager.h"

#include <algorithm>
#include <memory>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/scene/camera.h"
#include "engine/scene/console_paths.h"
#include "platform/os/numbers.h"
#include "platform/os/test_reset.h"

namespace Orvo {

namespace {

// A function-local static is built on first use, so it does not depend on the initialisation order
// of other translation units. Handing out the unique_ptr by reference lets getInstance fill the
// slot again after resetForTests has emptied it.
std::unique_ptr<CameraManager>& cameraManagerSlot() {
    static std::unique_ptr<CameraManager> instance;
    return instance;
}

const wchar_t* const kNotFound = L"Camera nicht gefunden!";

std::wstring positionText(const platform::math::Vector3& p) {
    return platform::os::formatGeneral(p.x) + L" " + platform::os::formatGeneral(p.y) + L" " +
           platform::os::formatGeneral(p.z);
}

bool startsWith(const std::wstring& text, const std::wstring& prefix) { return text.starts_with(prefix); }

}  // namespace

CameraManager* CameraManager::getInstance() {
    auto& instance = cameraManagerSlot();
    if (!instance) instance.reset(new CameraManager());
    return instance.get();
}

void CameraManager::resetForTests() { cameraManagerSlot().reset(); }

// handleCommand and completeCommand compare against the same literal names, so a command renamed
// here must be renamed there as well.
CameraManager::CameraManager() {
    addCommand(L"CAM_setActiveCamera", 1, L"CAM_setActiveCamera Cameraname; macht Camera aktiv!");
    addCommand(L"CAM_getAllCameraNames", 0, L"CAM_getAllCameraNames; gibt eine List der erstellten Cameras zurück!");
    addCommand(L"CAM_setEyePosition", 4,
               L"CAM_setEyePosition Cameraname x y z; setzt die Camera auf die angegebene Position");
    addCommand(L"CAM_getEyePosition", 1, L"CAM_setEyePosition Cameraname; gibt die Cameraposition zurück");
    addCommand(L"CAM_turnPhysXOn", 1,
               L"CAM_turnPhysXOn 0/1; soll aktuelle Camera PhysX zu Kollisionsberechnung nutzen");
    addCommand(L"CAM_saveCamera", 1, L"CAM_saveCamera filename [name] ; Cameras speichern");
}

CameraManager::~CameraManager() {
    // The plain pointer is cleared before the references that keep its camera alive are dropped,
    // so it does not dangle while the list is being emptied.
    activeCamera = nullptr;
    cameras.clear();
}

// Duplicates are recognised by pointer, not by name. Two cameras with the same name can both be
// listed, and a lookup then reaches just the one added first.
void CameraManager::addCamera(Camera* camera) {
    if (!camera || std::find(cameras.begin(), cameras.end(), camera) != cameras.end()) return;
    cameras.push_back(Ref<Camera>(camera));
}

Camera* CameraManager::getCamera(const std::wstring& name) const { return findByName(cameras, name); }

void CameraManager::handleCommand(ConsoleCommand& command, TypedConsoleCommand& line) {
    if (command.isName(L"CAM_setActiveCamera")) {
        // An unknown name leaves the previous active camera in place and answers kNotFound.
        Camera* camera = getCamera(line.getArg(0));
        if (camera) activeCamera = camera;
        line.setResult(camera ? L"Camera ist Aktiv!" : kNotFound);
    } else if (command.isName(L"CAM_getAllCameraNames")) {
        std::wstring names;
        // Each name ends with a newline, the last one too; an empty list gives an empty answer.
        for (const Camera* camera : cameras) names += camera->getName() + L"\n";
        line.setResult(names);
    } else if (command.isName(L"CAM_setEyePosition")) {
        Camera* camera = getCamera(line.getArg(0));
        if (!camera) {
            line.setResult(kNotFound);
            return;
        }
        // The answer repeats the parsed numbers, so the user sees what was understood from the
        // typed text.
        const platform::math::Vector3 eye(line.getArgFloat(1), line.getArgFloat(2), line.getArgFloat(3));
        camera->setEyePosition(eye);
        line.setResult(L"Camera auf Position " + positionText(eye) + L" gesetzt!");
    } else if (command.isName(L"CAM_getEyePosition")) {
        const Camera* camera = getCamera(line.getArg(0));
        line.setResult(camera ? L"Camera auf Position " + positionText(camera->getEyePosition()) : kNotFound);
    } else if (command.isName(L"CAM_turnPhysXOn")) {
        // No collision engine: the command is accepted, does nothing and answers nothing.
        line.setResult(L"");
    } else if (command.isName(L"CAM_saveCamera")) {
        saveCameras(line);
    }
}

// The tree is built completely in memory before the path is checked or a file is touched. The
// count is therefore reported only in the branch where saveConfig succeeded.
void CameraManager::saveCameras(TypedConsoleCommand& line) {
    XMLNode root(L"CAMERAS");
    const std::vector<std::wstring>& args = line.getArgs();
    uint32_t written = 0;
    for (Camera* camera : cameras) {
        // A lone argument is the file name and selects all cameras; further arguments select by
        // exact name. With cameras A and C, the arguments "out.xml A B" write A alone: B matches
        // nothing and shows up just as a lower count.
        const bool wanted = args.size() == 1 || std::find(args.begin(), args.end(), camera->getName()) != args.end();
        if (!wanted) continue;
        camera->writeConfig(root.addChild(L"CAMERA"));
        ++written;
    }
    // The file stays below the user's folder; reported as it went: a file
    // that could not be written saved nothing.
    const std::wstring path = consoleOutputPath(line.getArg(0));
    if (path.empty()) {
        line.setResult(L"Cameras nicht gespeichert: " + line.getArg(0) + L" ist kein erlaubter Dateiname!");
    } else if (saveConfig(root, path)) {
        line.setResult(platform::os::formatUInt(written) + L" Cameras saved!");
    } else {
        line.setResult(L"Cameras nicht gespeichert: " + line.getArg(0) + L" kann nicht geschrieben werden!");
    }
}

void CameraManager::completeCommand(const TypedConsoleCommand& line, std::vector<std::wstring>& candidates) {
    const std::vector<std::wstring>& args = line.getArgs();
    if (line.isCommand(L"CAM_setActiveCamera") || line.isCommand(L"CAM_getEyePosition") ||
        line.isCommand(L"CAM_setEyePosition")) {
        // Just the first argument is a camera name, so nothing is proposed once a second one has
        // begun. With no argument yet the prefix is empty, which matches each name.
        if (args.size() >= 2) return;
        const std::wstring prefix = args.empty() ? std::wstring() : args[0];
        for (const Camera* camera : cameras)
            if (startsWith(camera->getName(), prefix)) candidates.push_back(camera->getName());
    } else if (line.isCommand(L"CAM_saveCamera")) {
        if (args.size() == 1) {
            // With the file name alone, each candidate repeats it in front of the camera name, so
            // choosing one keeps what was typed.
            for (const Camera* camera : cameras) candidates.push_back(args[0] + L" " + camera->getName());
        } else if (args.size() >= 2) {
            std::wstring head;
            // The words before the last one are kept as they are and only the last is completed:
            // "f A Ca" gives the head "f A " and, for a camera Cam1, the candidate "f A Cam1".
            for (std::size_t i = 0; i + 1 < args.size(); ++i) head += args[i] + L" ";
            for (const Camera* camera : cameras)
                if (startsWith(camera->getName(), args.back())) candidates.push_back(head + camera->getName());
        }
    }
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(Managers, Orvo::CameraManager::resetForTests)
