#pragma once
// The GUI's central object: the windows, their drawers and the focus live
// here. For now it is the place the engine looks up at construction.

namespace Orvo {

class GUISystem {
public:
    // Constructed on the first call.
    static GUISystem* getInstance();
    // Destroys the instance; the next getInstance builds a fresh one. Tests.
    static void resetForTests();

    GUISystem(const GUISystem&) = delete;
    GUISystem& operator=(const GUISystem&) = delete;
    virtual ~GUISystem() = default;

protected:
    GUISystem() = default;
};

}  // namespace Orvo
