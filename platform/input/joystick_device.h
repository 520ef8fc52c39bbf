#pragma once
// A game controller: axes scaled to a chosen range, hats as angles in
// hundredths of a degree, 128 buttons (bit 7 = held).
#include <array>
#include <cstdint>
#include <string>

#include "platform/input/device.h"
#include "platform/input/input_event.h"

namespace platform::input {

struct JoystickData {
    // X, Y, Z, rotation X, rotation Y, rotation Z.
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t rx = 0;
    int32_t ry = 0;
    int32_t rz = 0;
    std::array<int32_t, 2> sliders{};
    // 0xFFFFFFFF when centred.
    std::array<uint32_t, JOYSTICK_HAT_COUNT> hats{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    std::array<uint8_t, JOYSTICK_BUTTON_COUNT> buttons{};
};

inline constexpr uint32_t HAT_CENTRED = 0xFFFFFFFFu;

// Offsets of the buffered events: axes 0, 4, ... 28 (X ... slider 1),
// hats 32 ... 44, buttons 48 ... 175.
inline constexpr uint32_t JOYSTICK_OFFSET_AXIS0 = 0;
inline constexpr uint32_t JOYSTICK_OFFSET_HAT0 = 32;
inline constexpr uint32_t JOYSTICK_OFFSET_BUTTON0 = 48;

struct JoystickInfo {
    uint32_t id = 0;
    std::wstring name;
    int32_t axes = 0;
    int32_t buttons = 0;
    int32_t hats = 0;
};

class JoystickDevice : public Device {
public:
    JoystickDevice(InputSystem& system, const JoystickInfo& info);

    const JoystickInfo& getInfo() const { return info; }
    bool isAttached() const { return attached; }

    // Every axis reports min ... max from here on (default 0 ... 65535).
    int32_t setAxisRange(int32_t min, int32_t max);

    // The state now; fails unless acquired, and with input lost once the
    // controller was removed.
    int32_t getState(JoystickData& out) const;

private:
    friend class InputSystem;
    bool isPresent() const override { return attached; }
    void axis(int32_t index, int32_t value);
    void button(int32_t index, bool down);
    void hat(int32_t index, int32_t bits);
    void detach();
    int32_t scale(int32_t raw) const;

    JoystickInfo info;
    bool attached = true;
    int32_t rangeMin = 0;
    int32_t rangeMax = 65535;
    std::array<int32_t, JOYSTICK_AXIS_COUNT> rawAxes{};
    JoystickData state;
};

}  // namespace platform::input
