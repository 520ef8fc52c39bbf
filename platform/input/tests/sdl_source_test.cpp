#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/input_system.h"
#include "platform/input/key_codes.h"
#include "platform/window/sdl/sdl_events.h"

namespace platform::input {
namespace {

void push(SDL_Event event)
{
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// SDL's events reach the devices through the window layer's pump.
TEST(SdlSource, KeyboardMouseAndFocusEventsReachTheDevices)
{
    InputSystem system;
    if (!system.connectSdl())
        GTEST_SKIP() << "no SDL video here";
    ASSERT_TRUE(system.isSdlConnected());
    system.keyboard().acquire();
    system.mouse().acquire();

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_Y; // "Z" on a German keyboard
    push(key);
    key.key.repeat = 1; // the source's own repeat changes nothing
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

TEST(SdlSource, ResetSystemsStayAwayFromSdl)
{
    InputSystem::reset();
    EXPECT_TRUE(InputSystem::instance().connectSdl());
    EXPECT_FALSE(InputSystem::instance().isSdlConnected());
}

} // namespace
} // namespace platform::input
