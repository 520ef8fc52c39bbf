/*
 * Turns the polled device states into activation spans of input bindings. Each engine update
 * reaches the singleton manager, which has each listed binding sample its keys, buttons and axes
 * from the shared DirectInputState. The binding merges that sample into its newest record and
 * signals that the activation started, continued or ended. Device states are only read here, so
 * they must be filled by the pollers beforehand. The manager owns one reference per listed
 * binding, and getInstance must run again after a new engine is made, since that call connects the
 * updates.
 */
#include "engine/runtime/input/input_manager.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/perf_timer.h"
#include "engine/runtime/input/direct_input_state.h"
#include "engine/runtime/orvo_engine.h"
#include "platform/os/clock.h"
#include "platform/os/test_reset.h"

namespace Orvo {

// ------------------------------------------------------------------- Input

Input::Input(DirectInputState* inputState, PerfTimer* timer) : inputState(inputState), timer(timer) {}

Input::Input(const std::wstring& name, DirectInputState* inputState, PerfTimer* timer)
    : NamedObject(name), inputState(inputState), timer(timer) {}

// Collects one sample over the classes in the mask, then compares it with the newest record. If
// several inputs are active, value is that of the last one sampled, so an active controller axis
// wins over a key.
void Input::update(const int& classMask) {
    const uint32_t now = platform::os::tickCount();
    InputActivation* current = activations.empty() ? nullptr : &activations.back();
    InputActivation sample;
    // In a partial update, classes outside the mask keep their bits, so they cannot end the
    // activation. If a key started it (1) and the mask is 2, the sample keeps 1 and the activation
    // continues.
    sample.activeClasses = (classMask != INPUT_CLASS_ALL && current) ? current->activeClasses : 0;
    sample.smallest = 1.0;
    sample.largest = 0.0;
    sample.value = 0.0;
    sample.lastActivity = sample.tick = now;
    sample.analog = false;
    bool fired = false;

    auto digital = [&](int32_t bit) {
        sample.activeClasses |= bit;
        sample.value = 1.0;
        sample.largest = 1.0;
        sample.smallest = std::min(sample.smallest, 1.0);
        sample.lastActivity = now;
        fired = true;
    };
    auto analog = [&](int32_t bit, double value) {
        sample.activeClasses |= bit;
        sample.value = value;
        sample.largest = std::max(sample.largest, value);
        sample.smallest = std::min(sample.smallest, value);
        sample.analog = true;
        sample.lastActivity = now;
        fired = true;
    };

    if (inputState) {
        DirectInputState& in = *inputState;
        if (classMask & INPUT_CLASS_KEYS) {
            // The class bit is dropped and comes back only if one of its inputs is active now.
            sample.activeClasses &= ~INPUT_CLASS_KEYS;
            if (!keysDisabled)
                for (unsigned char key : keys)
                    if (in.keyState.isKeyDown(key, false)) digital(INPUT_CLASS_KEYS);
        }
        if (classMask & INPUT_CLASS_MOUSE_BUTTONS) {
            sample.activeClasses &= ~INPUT_CLASS_MOUSE_BUTTONS;
            for (const OrvoMouseButton& button : mouseButtons)
                if (in.mouseState.isButtonDown(button)) digital(INPUT_CLASS_MOUSE_BUTTONS);
        }
        if (classMask & INPUT_CLASS_MOUSE_AXES) {
            sample.activeClasses &= ~INPUT_CLASS_MOUSE_AXES;
            for (const OrvoAchse& axis : mouseAxes) {
                const double magnitude = std::fabs(in.mouseState.getAxisValue(axis));
                if (magnitude > 0.0) analog(INPUT_CLASS_MOUSE_AXES, magnitude);
            }
        }
        if (classMask & INPUT_CLASS_JOY_BUTTONS) {
            sample.activeClasses &= ~INPUT_CLASS_JOY_BUTTONS;
            for (const ControllerButton& entry : controllerButtons)
                if (entry.controller < in.joystickStates.size() &&
                    in.joystickStates[entry.controller].isButtonDown(entry.button))
                    digital(INPUT_CLASS_JOY_BUTTONS);
        }
        if (classMask & INPUT_CLASS_JOY_AXES) {
            sample.activeClasses &= ~INPUT_CLASS_JOY_AXES;
            for (const ControllerAxis& entry : controllerAxes) {
                // A binding may name a controller that has no state record; it then counts as
                // inactive.
                if (entry.controller >= in.joystickStates.size()) continue;
                const double value = in.joystickStates[entry.controller].getAxisValue(entry.axis);
                const double magnitude = std::fabs(value);
                if (magnitude <= DEAD_ZONE) continue;
                // Stretches the range beyond the dead zone to start at 0, so there is no jump at
                // its edge: 0.25 gives 0, 0.625 gives 0.5 and 1.0 gives 1. The sign is put back
                // afterwards.
                const double scaled = (magnitude - DEAD_ZONE) / (1.0 - DEAD_ZONE);
                analog(INPUT_CLASS_JOY_AXES, value < 0.0 ? -scaled : scaled);
            }
        }
    }

    if (current && current->activeClasses != 0) {
        if (sample.activeClasses != 0) {
            // Duration adds up engine frame times; without a timer it stays 0.
            if (timer) current->duration += timer->getDeltaUpTime();
            current->smallest = std::min(current->smallest, sample.smallest);
            current->largest = std::max(current->largest, sample.largest);
            // When only carried-over class bits keep the activation alive, nothing was read in
            // this update and the old value stays.
            if (fired) current->value = sample.value;
            current->analog = sample.analog;
            onInputContinued(*this);
        } else {
            // The ended record stays in the list with its extremes and duration, so slots can
            // still read them. The next activity opens a new record.
            current->activeClasses = 0;
            current->tick = platform::os::tickCount();
            current->value = 0.0;
            current->analog = sample.analog;
            onInputEnded(*this);
        }
    } else if (sample.activeClasses != 0) {
        sample.startClasses = sample.activeClasses;
        sample.duration = 0.0;
        sample.owner = this;
        // The push may move the records, so current must not be used after it. It comes before the
        // signal so that slots find the new record through getCurrent. Trimming follows the
        // signal: with ten stored, slots briefly see eleven.
        activations.push_back(sample);
        onInputStarted(*this);
    }
    while (activations.size() > MAX_ACTIVATIONS) activations.erase(activations.begin());
}

// ------------------------------------------------------------ Inputmanager

namespace {
// The holder is created on first use. After a reset it is empty, and the next getInstance builds a
// new manager.
std::unique_ptr<Inputmanager>& managerHolder() {
    static std::unique_ptr<Inputmanager> manager;
    return manager;
}
}  // namespace

Inputmanager* Inputmanager::getInstance() {
    auto& manager = managerHolder();
    if (!manager) manager.reset(new Inputmanager());
    // An engine made after the manager (tests make several) gets it too;
    // reconnecting keeps a single connection.
    if (OrvoEngine::hasInstance()) {
        OrvoEngine* engine = OrvoEngine::getInstance();
        engine->onUpdate.disconnect(manager.get());
        engine->onUpdate.connect(manager.get(), &Inputmanager::onUpdate);
    }
    return manager.get();
}

void Inputmanager::resetForTests() { managerHolder().reset(); }

Inputmanager::Inputmanager() = default;

Inputmanager::~Inputmanager() {
    for (Input* input : inputs) input->release();
    inputs.clear();
}

void Inputmanager::onUpdate() {
    const int mask = INPUT_CLASS_ALL;
    // A binding's slot may remove bindings: walk a copy, skip the removed.
    const std::vector<Input*> snapshot = inputs;
    // The search compares pointers without following them, so a binding that was removed and
    // destroyed during the walk is not touched. One added during the walk gets its first update
    // next time.
    for (Input* input : snapshot)
        if (std::find(inputs.begin(), inputs.end(), input) != inputs.end()) input->update(mask);
}

// Null is ignored. Duplicates are not: a binding added twice is updated twice and released twice,
// so each call needs a reference of its own.
void Inputmanager::addInput(Input* input) {
    if (input) inputs.push_back(input);
}

bool Inputmanager::removeInput(Input* input) {
    const auto found = std::find(inputs.begin(), inputs.end(), input);
    if (found == inputs.end()) return false;
    // Leaves the list before the release, which may destroy the binding. Only the first match
    // goes.
    inputs.erase(found);
    input->release();
    return true;
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(Managers, Orvo::Inputmanager::resetForTests)
