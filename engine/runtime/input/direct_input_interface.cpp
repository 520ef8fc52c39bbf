/*
 * Keeps one process-wide interface bound to the platform input system and turns controller
 * readings into state records and button and axis signals. init copies the bound parameters into
 * the state block, emits change signals, hooks into the engine if one exists and then opens the
 * devices. From there update drives the polling, while arrivals and removals come in through the
 * listener that init installs. The devices are borrowed from the input system, so this object must
 * be destroyed before it. controllers, controllerNames and state.joystickStates share one index
 * and have to grow and shrink together.
 */
#include "engine/runtime/input/direct_input_interface.h"

#include "engine/core/logger.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "platform/input/input_system.h"
#include "platform/os/clock.h"
#include "platform/os/test_reset.h"

namespace Orvo {

namespace {

constexpr uint32_t kKeyboardBufferSize = 8;
constexpr uint32_t kMouseBufferSize = 256;
// Given to an opened controller as both ends of its range, so a stick axis runs from -1000 to 1000
// with 0 at rest.
constexpr int32_t kAxisRange = 1000;

std::unique_ptr<DirectInputInterface>& holder() {
    // The input system's own holder is made first, so it outlives ours.
    platform::input::InputSystem::instance();
    // Held by pointer so that hasInstance can look without building the interface and
    // resetForTests can destroy it early.
    static std::unique_ptr<DirectInputInterface> instance;
    return instance;
}

}  // namespace

DirectInputInterface& DirectInputInterface::getInstance() {
    auto& instance = holder();
    if (!instance) instance.reset(new DirectInputInterface());
    return *instance;
}

DirectInputState& DirectInputInterface::getDirectInputState() { return getInstance().state; }

// The interface goes first because its destructor still calls into the input system and its
// devices.
void DirectInputInterface::resetForTests() {
    holder().reset();
    platform::input::InputSystem::reset();
}

bool DirectInputInterface::hasInstance() { return holder() != nullptr; }

// Passes the default swap setting on at once, so mouseState agrees with the state block even
// before init has run.
DirectInputInterface::DirectInputInterface() {
    lastMousePoll = lastKeyboardPoll = platform::os::tickCount();
    state.mouseState.setSwapSetting(state.swapMouse);
}

// Without a completed device setup there is no system pointer and nothing to release. Otherwise
// the listener is removed first, since it captures this object and must not be called once
// destruction has begun. Devices are released but not deleted, as they belong to the input system.
DirectInputInterface::~DirectInputInterface() {
    if (!system) return;
    system->setDeviceChangeListener(nullptr);
    if (keyboard) keyboard->unacquire();
    if (mouse) mouse->unacquire();
    for (Controller& controller : controllers)
        if (controller.device) controller.device->unacquire();
    controllers.clear();
}

// May be called again with the same or other parameters. The pointer is kept, so the record must
// outlive its use here, and init writes to it when a device refuses buffering.
bool DirectInputInterface::init(DInputInitParams* newParams) {
    if (!newParams) return false;
    params = newParams;
    setSwapMouse(params->swapMouse);
    state.keyRepeatDelay = params->keyRepeatDelay;
    state.keyRepeatInterval = params->keyRepeatInterval;
    const unsigned long delay = state.keyRepeatDelay;
    const unsigned long interval = state.keyRepeatInterval;
    // The state block already holds the new values when a change signal goes out, so a listener
    // that reads it sees the same numbers it is passed.
    state.onKeyRepeatChanged(delay, interval);
    state.keyboardPollInterval = params->keyboardPollInterval;
    const unsigned long keyboardRate = state.keyboardPollInterval;
    state.onKeyboardPollRateChanged(keyboardRate);
    state.mousePollInterval = params->mousePollInterval;
    const unsigned long mouseRate = state.mousePollInterval;
    state.onMousePollRateChanged(mouseRate);
    state.sensitivity = params->mouseSensitivity;
    // Computed before the signal below, so listeners find both values in step. A sensitivity of
    // 1.5 with a scale of 2 gives 3.
    state.effectiveSensitivity = state.sensitivity * state.sensitivityScale;
    state.onSensitivityChanged(state.sensitivity);

    // The engine only exists in the program (tests drive the slots
    // themselves); looking it up must not create one.
    if (OrvoEngine::hasInstance()) {
        OrvoEngine* engine = OrvoEngine::getInstance();
        // Disconnecting before connecting leaves one connection per signal after a repeated init;
        // otherwise a single event would reach the slot several times.
        engine->onWindowMessage.disconnect(this);
        engine->onWindowMessage.connect(this, &DirectInputInterface::onWindowMessage);
        // The signal reports later changes only, so the console's present state is fetched here.
        setConsoleOpen(engine->isConsoleOpen());
        engine->onConsoleShown.disconnect(this);
        engine->onConsoleShown.connect(this, &DirectInputInterface::setConsoleOpen);
        if (D3DInterface* d3d = engine->getD3DInterface()) {
            d3d->onDeviceReset.disconnect(this);
            d3d->onDeviceLost.disconnect(this);
            d3d->onDeviceReset.connect(this, &DirectInputInterface::onDeviceReset);
            d3d->onDeviceLost.connect(this, &DirectInputInterface::onDeviceLost);
            setDisplaySize(d3d->getWidth(), d3d->getHeight());
        }
    }

    system = &platform::input::InputSystem::instance();
    if (!system->connectSdl()) logMessage(100, LOG_KIND_WARNING, L"Input: no SDL events, the devices stay silent\n");

    keyboard = &system->keyboard();
    keyboard->unacquire();
    // A negative result means the buffer was refused. The flag is then cleared in the bound
    // record, the next line selects size 0, and a later writeConfig saves the cleared flag.
    if (params->bufferedKeyboard && keyboard->setBufferSize(kKeyboardBufferSize) < 0) params->bufferedKeyboard = false;
    if (!params->bufferedKeyboard) keyboard->setBufferSize(0);
    // Without the focus this fails; the first read acquires again.
    keyboard->acquire();
    keyboardResyncPending = false;

    // Cleared first so that a repeated init with useWinApi set does not keep the device from an
    // earlier one.
    mouse = nullptr;
    if (!params->useWinApi) {
        mouse = &system->mouse();
        mouse->unacquire();
        if (params->bufferedMouse && mouse->setBufferSize(kMouseBufferSize) < 0) params->bufferedMouse = false;
        if (!params->bufferedMouse) mouse->setBufferSize(0);
    }

    // The old controllers are released and all three parallel lists emptied together before the
    // attached ones are listed again, which also renumbers the controllers.
    for (Controller& controller : controllers)
        if (controller.device) controller.device->unacquire();
    controllers.clear();
    controllerNames.clear();
    state.joystickStates.clear();
    for (const platform::input::JoystickInfo& info : system->attachedJoysticks()) addController(info);
    // Installed after the listing, and addController emits nothing itself, so controllers present
    // at startup are not announced through onDeviceArrived.
    system->setDeviceChangeListener(
        [this](const platform::input::JoystickInfo& info, bool arrived) { deviceChanged(info, arrived); });
    return true;
}

void DirectInputInterface::update() {
    pollMouse();
    pollKeyboard();
    pollJoysticks();
}

// A result of 0 or more is success. After a failure the device is acquired and read once more,
// whether or not acquiring worked, and the caller gets the result of that second read.
int32_t DirectInputInterface::readWithReacquire(platform::input::Device& device, const std::function<int32_t()>& read) {
    int32_t result = read();
    if (result >= 0) return result;
    // Acquiring never reports lost input here, but a bound keeps the loop
    // honest should a device ever do so.
    for (int attempt = 0; attempt < 8 && device.acquire() == platform::input::INPUT_ERR_INPUT_LOST; ++attempt) {
    }
    return read();
}

void DirectInputInterface::setConsoleOpen(const bool& open) {
    // The flag is kept here and in keyState, so changes have to go through this method to keep the
    // two equal.
    consoleOpen = open;
    state.keyState.setConsoleOpen(open);
}

void DirectInputInterface::onDeviceReset() {
    if (OrvoEngine::hasInstance())
        if (D3DInterface* d3d = OrvoEngine::getInstance()->getD3DInterface())
            setDisplaySize(d3d->getWidth(), d3d->getHeight());
}

void DirectInputInterface::setDisplaySize(uint32_t width, uint32_t height) {
    displayWidth = width;
    displayHeight = height;
}

// Uses the window's size, not the display size, and does nothing until init has bound parameters
// with a window. A 1281 by 720 window gives 640.5 and 360, as the division is in floating point.
void DirectInputInterface::centerMouse() {
    if (!params || !params->window) return;
    MouseState& mouseState = state.mouseState;
    mouseState.pixelX = mouseState.totalX = params->window->getWidth() / 2.0f;
    mouseState.pixelY = mouseState.totalY = params->window->getHeight() / 2.0f;
    mouseState.normX = mouseState.normY = 0.5f;
}

void DirectInputInterface::setSwapMouse(int32_t swap) {
    // Reduces the argument to its sign: -5 becomes -1 and 7 becomes 1. The state keeps this
    // three-way setting, while the signal carries the resolved yes or no.
    state.swapMouse = swap < 0 ? -1 : (swap > 0 ? 1 : 0);
    state.mouseState.setSwapSetting(state.swapMouse);
    const bool resolved = isSwapMouse();
    state.onSwapMouseChanged(resolved);
}

bool DirectInputInterface::isSwapMouse() const {
    // The system is asked on each call instead of storing its answer when the setting is made.
    if (state.swapMouse < 0) return platform::input::systemSwapsMouseButtons();
    return state.swapMouse != 0;
}

void DirectInputInterface::pollJoysticks() {
    for (size_t i = 0; i < controllers.size() && i < state.joystickStates.size(); ++i) pollController(i);
}

void DirectInputInterface::pollController(size_t index) {
    JoystickState& joystick = state.joystickStates[index];
    // Copied before the read overwrites it, because button edges come from comparing the two. If
    // the read fails, the old state stays, so a held button counts as still held and produces no
    // edge.
    const platform::input::JoystickData previous = joystick.state;
    if (platform::input::JoystickDevice* device = controllers[index].device) {
        platform::input::JoystickData data;
        if (readWithReacquire(*device, [&] { return device->getState(data); }) >= 0) joystick.state = data;
    }
    // An unplugged controller keeps its slot but sends no signals.
    if (!joystick.valid) return;
    for (int button = 0; button < platform::input::JOYSTICK_BUTTON_COUNT; ++button) {
        // Bit 0x80 marks a pressed button. On the poll where it first appears, onButtonDown is
        // followed by onButtonHeld; on later polls only onButtonHeld is sent.
        const bool wasDown = previous.buttons[static_cast<size_t>(button)] & 0x80;
        const bool isDown = joystick.state.buttons[static_cast<size_t>(button)] & 0x80;
        if (wasDown && !isDown) joystick.onButtonUp(joystick, button);
        if (!wasDown && isDown) joystick.onButtonDown(joystick, button);
        if (isDown) joystick.onButtonHeld(joystick, button);
    }
    const int32_t values[] = {joystick.state.x,  joystick.state.y,  joystick.state.z,
                              joystick.state.rx, joystick.state.ry, joystick.state.rz};
    // Each axis owns three consecutive codes: negative, positive and either direction. A deflected
    // axis therefore signals twice. For ry, which is axis 4, a value of -300 sends codes 12 and
    // 14, and 300 sends 13 and 14; 0 sends nothing.
    for (int32_t axis = 0; axis < 6; ++axis) {
        const int32_t value = values[axis];
        if (value < 0) {
            const OrvoAchse code = static_cast<OrvoAchse>(axis * 3);
            joystick.onAxis(joystick, code);
        }
        if (value > 0) {
            const OrvoAchse code = static_cast<OrvoAchse>(axis * 3 + 1);
            joystick.onAxis(joystick, code);
        }
        if (value != 0) {
            const OrvoAchse code = static_cast<OrvoAchse>(axis * 3 + 2);
            joystick.onAxis(joystick, code);
        }
    }
}

// Appends one entry to each parallel list, or to none when the device cannot be opened, which
// deviceChanged detects by the unchanged size.
void DirectInputInterface::addController(const platform::input::JoystickInfo& info) {
    platform::input::JoystickDevice* device = system->openJoystick(info.id);
    if (!device) return;
    device->setAxisRange(-kAxisRange, kAxisRange);
    controllers.push_back({device, info.id});
    controllerNames.push_back(info.name);
    JoystickState joystick;
    joystick.valid = system->isJoystickAttached(info.id);
    joystick.name = info.name;
    // Taking the state now means a button already held is the baseline for the first poll and does
    // not count as newly pressed.
    device->getState(joystick.state);
    state.joystickStates.push_back(joystick);
}

void DirectInputInterface::deviceChanged(const platform::input::JoystickInfo& info, bool arrived) {
    if (arrived) {
        // A controller that comes back takes its old place, so that users
        // holding a controller index keep reaching it.
        size_t slot = controllers.size();
        // Slots are matched by name and must be invalid, since the id may differ after
        // reconnecting. If "Pad A" at index 0 leaves and returns, it gets index 0 again even while
        // "Pad B" holds index 1; an unknown name is appended as index 2.
        for (size_t i = 0; i < controllers.size(); ++i)
            if (!state.joystickStates[i].valid && controllerNames[i] == info.name) {
                slot = i;
                break;
            }
        if (slot == controllers.size()) {
            addController(info);
            if (controllers.size() == slot) return;
        } else {
            platform::input::JoystickDevice* device = system->openJoystick(info.id);
            if (!device) return;
            device->setAxisRange(-kAxisRange, kAxisRange);
            controllers[slot] = {device, info.id};
            state.joystickStates[slot].valid = true;
            // Starts from a blank state, unlike addController, so a button held while reconnecting
            // is reported as pressed on the next poll that reads it.
            state.joystickStates[slot].state = platform::input::JoystickData{};
        }
        platform::input::JoystickDevice* device = controllers[slot].device;
        onDeviceArrived(device, info.name);
        return;
    }
    for (size_t i = 0; i < controllers.size(); ++i) {
        // Entries already without a device are skipped, so a repeated removal notice is not
        // announced twice.
        if (controllers[i].id != info.id || !controllers[i].device) continue;
        platform::input::JoystickDevice* device = controllers[i].device;
        // A removed controller must not keep a deflected stick or a held
        // button alive.
        state.joystickStates[i].valid = false;
        state.joystickStates[i].state = platform::input::JoystickData{};
        controllers[i].device = nullptr;
        // The slot is cleared before the signal, so listeners see the controller as gone. The
        // local copy still gives them the pointer, which identifies the device that left.
        onDeviceRemoved(device, info.name);
    }
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(Managers, Orvo::DirectInputInterface::resetForTests)
