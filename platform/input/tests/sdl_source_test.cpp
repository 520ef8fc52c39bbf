#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "platform/input/input_system.h"
#include "platform/input/key_codes.h"
#include "platform/os/clock.h"
#include "platform/window/sdl/sdl_events.h"

namespace platform::input {
namespace {

void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }

// SDL's events reach the devices through the window layer's pump.
TEST(SdlSource, KeyboardMouseAndFocusEventsReachTheDevices) {
    InputSystem system;
    if (!system.connectSdl()) GTEST_SKIP() << "no SDL video here";
    ASSERT_TRUE(system.isSdlConnected());
    system.keyboard().acquire();
    system.mouse().acquire();

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_Y;  // "Z" on a German keyboard
    push(key);
    key.key.repeat = 1;  // the source's own repeat changes nothing
    push(key);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 4;
    motion.motion.yrel = -2;
    push(motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    push(wheel);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    push(button);
    window::pumpEvents();

    KeyBytes keys{};
    ASSERT_EQ(system.keyboard().getState(keys), INPUT_OK);
    EXPECT_EQ(keys[DIK_Y], 0x80);
    MouseData mouse;
    ASSERT_EQ(system.mouse().getState(mouse), INPUT_OK);
    EXPECT_EQ(mouse.x, 4);
    EXPECT_EQ(mouse.y, -2);
    EXPECT_EQ(mouse.z, -120);
    EXPECT_EQ(mouse.buttons[1], 0x80);

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(focus);
    window::pumpEvents();
    EXPECT_FALSE(system.hasFocus());
    EXPECT_EQ(system.keyboard().getState(keys), INPUT_ERR_INPUT_LOST);
}

TEST(SdlSource, ResetSystemsStayAwayFromSdl) {
    InputSystem::reset();
    EXPECT_TRUE(InputSystem::instance().connectSdl());
    EXPECT_FALSE(InputSystem::instance().isSdlConnected());
}

}  // namespace
}  // namespace platform::input

namespace platform::input {
namespace {

// Attaches a game controller to SDL's own virtual joystick driver; its
// device index, or a negative number (SDL_GetError says why).
int attachVirtualPad(const char* name, Uint16 axes, Uint16 buttons, Uint16 hats = 0) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = axes;
    desc.nbuttons = buttons;
    desc.nhats = hats;
    desc.name = name;
    return SDL_JoystickAttachVirtualEx(&desc);
}

// A virtual game pad (SDL's own virtual joystick driver) sends real SDL
// joystick events through the window layer's pump: sticks rest in the
// middle, and so do triggers, which SDL reports from -32768 at rest.
TEST(SdlSource, VirtualPadSticksTriggersButtonsAndHatsReachTheDevice) {
    InputSystem system;
    if (!system.connectSdl()) GTEST_SKIP() << "no SDL video here";
    // No window has the focus in a headless run; SDL would drop the events.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    const int index = attachVirtualPad("Virtual pad", 6, 8, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
    // Axes 4 and 5 are the triggers, released.
    SDL_JoystickSetVirtualAxis(pad, 4, -32768);
    SDL_JoystickSetVirtualAxis(pad, 5, -32768);
    window::pumpEvents();

    ASSERT_TRUE(system.isJoystickAttached(static_cast<uint32_t>(id)));
    JoystickDevice* device = system.openJoystick(static_cast<uint32_t>(id));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getInfo().name, L"Virtual pad");
    EXPECT_EQ(device->getInfo().axes, 6);
    ASSERT_EQ(device->setAxisRange(-1000, 1000), INPUT_OK);
    ASSERT_EQ(device->acquire(), INPUT_OK);

    struct Case {
        const char* what;
        int axis;
        Sint16 value;
        int32_t JoystickData::*field;
        int32_t expected;
    };
    const Case cases[] = {
        {"left trigger at rest", 4, -32768, &JoystickData::ry, 0},
        {"right trigger at rest", 5, -32768, &JoystickData::rz, 0},
        {"left trigger half pressed", 4, 0, &JoystickData::ry, 500},
        {"left trigger pressed", 4, 32767, &JoystickData::ry, 1000},
        {"left trigger let go", 4, -32768, &JoystickData::ry, 0},
        {"stick left", 0, -32768, &JoystickData::x, -1000},
        {"stick right", 0, 32767, &JoystickData::x, 1000},
        {"stick back in the middle", 0, 0, &JoystickData::x, 0},
        {"second stick down", 3, 16384, &JoystickData::rx, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad, c.axis, c.value), 0);
        window::pumpEvents();
        JoystickData data;
        ASSERT_EQ(device->getState(data), INPUT_OK);
        EXPECT_EQ(data.*c.field, c.expected);
    }

    SDL_JoystickSetVirtualButton(pad, 2, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHTUP);
    window::pumpEvents();
    JoystickData data;
    ASSERT_EQ(device->getState(data), INPUT_OK);
    EXPECT_EQ(data.buttons[2], 0x80);
    EXPECT_EQ(data.hats[0], 4500u);

    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    window::pumpEvents();
    EXPECT_FALSE(system.isJoystickAttached(static_cast<uint32_t>(id)));
}

// Each connected system keeps its own table of the SDL controllers it
// opened: one that goes (a system made again, one torn down at exit) closes
// only its own, and a trigger of the other still reads as released.
TEST(SdlSource, ASystemThatGoesLeavesTheControllersOfAnotherOpen) {
    InputSystem stays;
    if (!stays.connectSdl()) GTEST_SKIP() << "no SDL video here";
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    auto goes = std::make_unique<InputSystem>();
    ASSERT_TRUE(goes->connectSdl());
    const int index = attachVirtualPad("Shared pad", 6, 2);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    const auto id = static_cast<uint32_t>(SDL_JoystickInstanceID(pad));
    SDL_JoystickSetVirtualAxis(pad, 4, -32768);
    window::pumpEvents();
    ASSERT_TRUE(stays.isJoystickAttached(id));
    ASSERT_TRUE(goes->isJoystickAttached(id));

    goes.reset();
    JoystickDevice* device = stays.openJoystick(id);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->setAxisRange(-1000, 1000), INPUT_OK);
    ASSERT_EQ(device->acquire(), INPUT_OK);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad, 4, -32767), 0);
    window::pumpEvents();
    JoystickData data;
    ASSERT_EQ(device->getState(data), INPUT_OK);
    EXPECT_EQ(data.ry, 0) << "the trigger at rest reads as released";

    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    window::pumpEvents();
}

// The pump has SDL look for plugged game controllers only every few hundred
// milliseconds while none is present (SDL's own look costs system calls at
// every pump), and reads a present one at every pump, so its input is as
// quick as before.
TEST(SdlSource, ControllersAreLookedForNowAndThenAtRestAndReadAtEveryPumpWhenPresent) {
    InputSystem system;
    if (!system.connectSdl()) GTEST_SKIP() << "no SDL video here";
    if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a game controller is plugged in here";
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    uint32_t now = 1000;
    os::setTickSource([&now] { return now; });
    auto looks = [] { return window::detail::joystickUpdateCount(); };

    window::pumpEvents();
    const uint64_t first = looks();
    for (int i = 0; i < 20; ++i) window::pumpEvents();
    now += window::detail::JOYSTICK_HOTPLUG_CHECK_MS - 1;
    window::pumpEvents();
    EXPECT_EQ(looks(), first) << "no look before the interval is up";
    now += 1;
    window::pumpEvents();
    window::pumpEvents();
    EXPECT_EQ(looks(), first + 1) << "one look once it is up";

    // A pad plugged in while resting: read at every pump from then on.
    const int index = attachVirtualPad("Plugged pad", 2, 2);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    const auto id = static_cast<uint32_t>(SDL_JoystickInstanceID(pad));
    window::pumpEvents();
    ASSERT_TRUE(system.isJoystickAttached(id));
    JoystickDevice* device = system.openJoystick(id);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->acquire(), INPUT_OK);
    for (int i = 0; i < 2; ++i) {
        const uint64_t before = looks();
        SDL_JoystickSetVirtualButton(pad, 1, i == 0 ? SDL_PRESSED : SDL_RELEASED);
        window::pumpEvents();
        EXPECT_EQ(looks(), before + 1);
        JoystickData data;
        ASSERT_EQ(device->getState(data), INPUT_OK);
        EXPECT_EQ(data.buttons[1], i == 0 ? 0x80 : 0x00) << "the button's change came with the first pump";
    }

    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    window::pumpEvents();
    EXPECT_FALSE(system.isJoystickAttached(id));
    const uint64_t pulled = looks();
    for (int i = 0; i < 5; ++i) window::pumpEvents();
    EXPECT_EQ(looks(), pulled) << "back to a look now and then";
    os::setTickSource({});
}

}  // namespace
}  // namespace platform::input
