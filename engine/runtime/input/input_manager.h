#pragma once
// Input bindings polled on every engine update: each binding names keys,
// mouse buttons and axes, controller buttons and axes, and keeps a short
// history of its activations with strength and duration.
#include <cstdint>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/core/sigslot.h"
#include "engine/runtime/input/input_codes.h"

namespace Orvo {

struct DirectInputState;
class Input;
class PerfTimer;

// Class bits of an activation.
inline constexpr int32_t INPUT_CLASS_KEYS = 1;
inline constexpr int32_t INPUT_CLASS_MOUSE_BUTTONS = 2;
inline constexpr int32_t INPUT_CLASS_MOUSE_AXES = 4;
inline constexpr int32_t INPUT_CLASS_JOY_BUTTONS = 8;
inline constexpr int32_t INPUT_CLASS_JOY_AXES = 16;
inline constexpr int32_t INPUT_CLASS_ALL = 31;

// One span during which any of the binding's inputs was active.
struct InputActivation {
    // 0 once ended.
    int32_t activeClasses = 0;
    int32_t startClasses = 0;
    double smallest = 1.0;
    double largest = 0.0;
    double value = 0.0;
    uint32_t lastActivity = 0;
    // The start tick, replaced by the end tick when the activation ends.
    uint32_t tick = 0;
    double duration = 0.0;
    bool analog = false;
    Input* owner = nullptr;
};

class Input : public NamedObject {
public:
    struct ControllerButton {
        uint32_t controller = 0;
        int32_t button = 0;
    };
    struct ControllerAxis {
        uint32_t controller = 0;
        OrvoAchse axis = X_MOVED;
    };

    // Controller axes count only beyond this magnitude.
    static constexpr double DEAD_ZONE = 0.25;
    static constexpr size_t MAX_ACTIVATIONS = 10;

    Input(DirectInputState* inputState, PerfTimer* timer);
    explicit Input(const std::wstring& name, DirectInputState* inputState = nullptr, PerfTimer* timer = nullptr);

    sigslot::signal1<Input&> onInputStarted;
    sigslot::signal1<Input&> onInputContinued;
    sigslot::signal1<Input&> onInputEnded;

    // Samples the inputs of the classes in the mask and updates the history.
    void update(const int& classMask);

    const std::vector<InputActivation>& getActivations() const { return activations; }
    // The last record, or null before the first activation.
    const InputActivation* getCurrent() const { return activations.empty() ? nullptr : &activations.back(); }
    bool isActive() const { return getCurrent() && getCurrent()->activeClasses != 0; }

    DirectInputState* inputState = nullptr;
    PerfTimer* timer = nullptr;
    bool keysDisabled = false;
    std::vector<unsigned char> keys;
    std::vector<OrvoMouseButton> mouseButtons;
    std::vector<OrvoAchse> mouseAxes;
    std::vector<ControllerButton> controllerButtons;
    std::vector<ControllerAxis> controllerAxes;

private:
    std::vector<InputActivation> activations;
};

class Inputmanager : public sigslot::has_slots<sigslot::single_threaded> {
public:
    // The singleton; its construction connects onUpdate to the engine's
    // update signal when an engine exists.
    static Inputmanager* getInstance();
    static void resetForTests();

    ~Inputmanager() override;
    Inputmanager(const Inputmanager&) = delete;
    Inputmanager& operator=(const Inputmanager&) = delete;

    // Nothing emits these; they are there for users of the manager.
    sigslot::signal1<Input&> onInputAdded;
    sigslot::signal1<Input&> onInputRemoved;
    sigslot::signal1<Input&> onInputChanged;

    // Updates every binding with all classes, in list order.
    void onUpdate();

    // Takes over the caller's reference (a new object holds one); the
    // manager releases it when destroyed or when the binding is removed.
    void addInput(Input* input);
    // Releases the binding; false when it is not listed.
    bool removeInput(Input* input);
    const std::vector<Input*>& getInputs() const { return inputs; }

private:
    Inputmanager();

    std::vector<Input*> inputs;
};

}  // namespace Orvo
