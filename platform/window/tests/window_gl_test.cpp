// Real SDL windows under the offscreen driver: the GL context comes with the
// window, and injected SDL events become the engine's window messages.

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/window/sdl/sdl_events.h"
#include "platform/window/window.h"

namespace pw = platform::window;

namespace {

// Drives a real SDL window by pushing events into SDL's own queue and comparing the messages that
// reach the window's procedure. The path is the one the engine uses: the pump inside peekMessage
// takes each SDL event, shows it to the observers and translates it, and the drain loop dispatches
// what was posted. The fixture creates the window and empties the queue before each test, so that
// a log holds only what the test caused. Other tests compare the window layer's answers with SDL's
// and GL's own view of the same window.
struct Received {
    uint32_t message;
    pw::WParam wParam;
    pw::LParam lParam;
};

class WindowGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        pw::resetForTests();
        pw::WindowParams params;
        params.title = L"Fenster \u00e4";
        params.rect = pw::Rect{0, 0, 640, 480};
        params.proc = [this](pw::WindowHandle w, uint32_t m, pw::WParam wp, pw::LParam lp) -> pw::LResult {
            log.push_back({m, wp, lp});
            // Destroying the window ends the message loop, as a program's main window does. The
            // quit message is only queued here; drain finds it afterwards and keeps its code.
            if (m == pw::WM_DESTROY) pw::postQuitMessage(0);
            return pw::defWindowProc(w, m, wp, lp);
        };
        window = pw::createWindow(params);
        ASSERT_NE(window, nullptr);
        // Creating a window can leave events and messages behind. They are dispatched now so that
        // they do not mix with those a test injects.
        drain();
    }
    void TearDown() override { pw::resetForTests(); }

    // Dispatches every queued message (stops at the quit message, whose
    // exit code it keeps).
    void drain() {
        pw::Message message;
        // Each peek pumps SDL first, so events pushed beforehand turn into messages here.
        // peekMessage returns false on an empty queue, where getMessage would go on waiting for
        // events because SDL video is running.
        while (pw::peekMessage(message, nullptr, 0, 0, pw::PM_REMOVE)) {
            if (message.message == pw::WM_QUIT) {
                quitCode = static_cast<int32_t>(message.wParam);
                return;
            }
            pw::dispatchMessage(message);
        }
    }

    // Dispatches the injected events and returns what arrived.
    std::vector<Received> messagesAfter(const std::vector<SDL_Event>& events) {
        // Clearing drops the messages of earlier steps, so a test can call this several times and
        // compare each batch alone. The result is a copy and stays unchanged when the next call
        // clears the log.
        log.clear();
        // SDL_PushEvent returns 1 only when the event was queued; 0 means an event filter dropped
        // it. It takes a pointer to a non-const event, hence the copy in the loop.
        for (SDL_Event event : events) EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        drain();
        return log;
    }

    // SDL events name their window by SDL's id, not by the layer's handle, so injected events need
    // this id to be matched to the window.
    uint32_t sdlId() const { return SDL_GetWindowID(static_cast<SDL_Window*>(pw::nativeWindow(window))); }

    // `clicks` is SDL's running count of presses in quick succession, 2 for the second press of a
    // double click. The tests set it directly and so do not depend on timing.
    SDL_Event button(uint32_t type, uint8_t which, uint8_t clicks, int x = 10, int y = 20) const {
        SDL_Event event{};
        event.button.type = type;
        event.button.windowID = sdlId();
        event.button.button = which;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = clicks;
        event.button.x = x;
        event.button.y = y;
        return event;
    }

    SDL_Event windowEvent(uint8_t what) const {
        SDL_Event event{};
        event.window.type = SDL_WINDOWEVENT;
        event.window.windowID = sdlId();
        event.window.event = what;
        return event;
    }

    static std::vector<uint32_t> codes(const std::vector<Received>& received) {
        std::vector<uint32_t> result;
        for (const auto& r : received) result.push_back(r.message);
        return result;
    }

    pw::WindowHandle window = nullptr;
    std::vector<Received> log;
    // Starts at a value other than 0, so that a quit with code 0 can be told from no quit at all.
    int32_t quitCode = 12345;
};

TEST_F(WindowGlTest, WindowComesWithACurrentCoreContext) {
    ASSERT_NE(pw::glContext(window), nullptr);
    // The context must already be current after createWindow, since the GL calls below act on
    // whatever context is current.
    EXPECT_EQ(SDL_GL_GetCurrentContext(), pw::glContext(window));
    // epoxy reports the version as ten times the major number plus the minor one, so 33 means GL
    // 3.3.
    EXPECT_GE(epoxy_gl_version(), 33);
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_EQ(pw::getClientSize(window), (pw::Size{640, 480}));
    EXPECT_EQ(pw::getWindowTitle(window), L"Fenster \u00e4");
    EXPECT_STREQ(SDL_GetWindowTitle(static_cast<SDL_Window*>(pw::nativeWindow(window))), "Fenster \xc3\xa4");
}

TEST_F(WindowGlTest, DoubleClickFollowsDownUpDoubleUp) {
    struct Case {
        uint8_t button;
        uint32_t down, up, dbl;
    };
    for (const Case& c : {Case{SDL_BUTTON_LEFT, pw::WM_LBUTTONDOWN, pw::WM_LBUTTONUP, pw::WM_LBUTTONDBLCLK},
                          Case{SDL_BUTTON_RIGHT, pw::WM_RBUTTONDOWN, pw::WM_RBUTTONUP, pw::WM_RBUTTONDBLCLK},
                          Case{SDL_BUTTON_MIDDLE, pw::WM_MBUTTONDOWN, pw::WM_MBUTTONUP, pw::WM_MBUTTONDBLCLK}}) {
        auto received = messagesAfter({
            button(SDL_MOUSEBUTTONDOWN, c.button, 1),
            button(SDL_MOUSEBUTTONUP, c.button, 1),
            button(SDL_MOUSEBUTTONDOWN, c.button, 2),
            button(SDL_MOUSEBUTTONUP, c.button, 2),
            button(SDL_MOUSEBUTTONDOWN, c.button, 3),
            button(SDL_MOUSEBUTTONUP, c.button, 3),
        });
        // Only the second press becomes a double click. The third is a plain press again, and the
        // releases are the same message throughout.
        EXPECT_EQ(codes(received), (std::vector<uint32_t>{c.down, c.up, c.dbl, c.up, c.down, c.up}));
    }
}

TEST_F(WindowGlTest, ButtonMessagesCarryPositionAndHeldButtons) {
    auto received = messagesAfter({button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 33, 44),
                                   button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 33, 44),
                                   button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 35, 46)});
    ASSERT_EQ(received.size(), 3u);
    // The flags describe the buttons after the event: a press includes its own button, a release
    // no longer does. Left, then right, then left released therefore gives left, both, right.
    EXPECT_EQ(pw::loWord(received[0].wParam), pw::MK_LBUTTON);
    EXPECT_EQ(pw::loWord(received[1].wParam), pw::MK_LBUTTON | pw::MK_RBUTTON);
    EXPECT_EQ(pw::loWord(received[2].wParam), pw::MK_RBUTTON);
    EXPECT_EQ(pw::xFromLParam(received[0].lParam), 33);
    EXPECT_EQ(pw::yFromLParam(received[0].lParam), 44);
    EXPECT_EQ(pw::xFromLParam(received[2].lParam), 35);
    EXPECT_EQ(pw::getCursorPos(), (pw::Point{35, 46}));
}

// One notch is 120 and the sign follows the wheel, so two notches give 240. A flipped wheel
// reports the opposite direction, and its y of 1 has to come out as -120.
TEST_F(WindowGlTest, WheelNotchesBecomeMultiplesOf120) {
    struct Case {
        int32_t y;
        uint32_t direction;
        int32_t delta;
    };
    for (const Case& c : {Case{1, SDL_MOUSEWHEEL_NORMAL, 120}, Case{-1, SDL_MOUSEWHEEL_NORMAL, -120},
                          Case{2, SDL_MOUSEWHEEL_NORMAL, 240}, Case{1, SDL_MOUSEWHEEL_FLIPPED, -120}}) {
        SDL_Event event{};
        event.wheel.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = sdlId();
        event.wheel.y = c.y;
        event.wheel.direction = c.direction;
        auto received = messagesAfter({event});
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].message, pw::WM_MOUSEWHEEL);
        EXPECT_EQ(pw::wheelDeltaFromWParam(received[0].wParam), c.delta);
    }
    // A horizontal scroll has no wheel message.
    SDL_Event sideways{};
    sideways.wheel.type = SDL_MOUSEWHEEL;
    sideways.wheel.windowID = sdlId();
    sideways.wheel.x = 1;
    EXPECT_TRUE(messagesAfter({sideways}).empty());
}

TEST_F(WindowGlTest, FocusChangesBecomeActivate) {
    auto received = messagesAfter({windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
    ASSERT_EQ(codes(received), (std::vector<uint32_t>{pw::WM_ACTIVATE, pw::WM_ACTIVATE}));
    // Both changes arrive as the same message; only the low word of wParam tells losing the focus
    // from gaining it.
    EXPECT_EQ(pw::loWord(received[0].wParam), pw::WA_INACTIVE);
    EXPECT_EQ(pw::loWord(received[1].wParam), pw::WA_ACTIVE);
}

// The close event does not destroy the window directly. It becomes WM_SYSCOMMAND with SC_CLOSE, so
// the procedure sees the request and could decline it before the default handling goes on to
// WM_CLOSE.
TEST_F(WindowGlTest, CloseDestroysTheWindowAndQuitsWithZero) {
    auto received = messagesAfter({windowEvent(SDL_WINDOWEVENT_CLOSE)});
    EXPECT_EQ(codes(received), (std::vector<uint32_t>{pw::WM_SYSCOMMAND, pw::WM_CLOSE, pw::WM_DESTROY}));
    EXPECT_EQ(received[0].wParam, pw::SC_CLOSE);
    EXPECT_FALSE(pw::isWindow(window));
    EXPECT_EQ(quitCode, 0);
}

// SDL_QUIT carries no window id, yet it has to reach the window and take the same closing path as
// the close button.
TEST_F(WindowGlTest, TerminationRequestClosesTheWindow) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    auto received = messagesAfter({quit});
    EXPECT_EQ(codes(received), (std::vector<uint32_t>{pw::WM_SYSCOMMAND, pw::WM_CLOSE, pw::WM_DESTROY}));
    EXPECT_EQ(quitCode, 0);
}

TEST_F(WindowGlTest, MouseMotionIsMappedAndLeavingIsANonClientMove) {
    // The back buffer has twice the window's size and fills it without bars, so the client
    // position 100, 50 has to be reported as 200, 100.
    pw::setBackBufferMapping(window, pw::Size{1280, 960}, pw::Rect{0, 0, 640, 480});
    SDL_Event motion{};
    motion.motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = sdlId();
    motion.motion.x = 100;
    motion.motion.y = 50;
    auto received = messagesAfter({motion, windowEvent(SDL_WINDOWEVENT_LEAVE)});
    ASSERT_EQ(codes(received), (std::vector<uint32_t>{pw::WM_MOUSEMOVE, pw::WM_NCMOUSEMOVE}));
    EXPECT_EQ(pw::xFromLParam(received[0].lParam), 200);
    EXPECT_EQ(pw::yFromLParam(received[0].lParam), 100);
    // A leave event has no position of its own, so the last mapped one is repeated.
    EXPECT_EQ(received[1].lParam, received[0].lParam);
}

TEST_F(WindowGlTest, KeysBecomeVirtualKeysWithScanCodes) {
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        uint32_t virtualKey;
        uint32_t scanCode;
        bool extended;
    };
    // The virtual key follows the layout (`sym`), the scan code follows the key's place on the
    // keyboard (`scancode`). Return and keypad Enter share both codes, 0x0D and 0x1C, and differ
    // only in the extended flag.
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0x1B, 0x01, false},
        {SDL_SCANCODE_A, SDLK_a, 'A', 0x1E, false},
        // A German layout: the key at the Y position is labelled Z.
        {SDL_SCANCODE_Y, SDLK_z, 'Z', 0x15, false},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 0x0D, 0x1C, false},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0x0D, 0x1C, true},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, 0x25, 0x4B, true},
        {SDL_SCANCODE_F12, SDLK_F12, 0x7B, 0x58, false},
    };
    for (const Case& c : cases) {
        SDL_Event event{};
        event.key.type = SDL_KEYDOWN;
        event.key.windowID = sdlId();
        event.key.keysym.scancode = c.scancode;
        event.key.keysym.sym = c.sym;
        SDL_Event up = event;
        up.key.type = SDL_KEYUP;
        auto received = messagesAfter({event, up});
        ASSERT_EQ(codes(received), (std::vector<uint32_t>{pw::WM_KEYDOWN, pw::WM_KEYUP})) << c.scancode;
        EXPECT_EQ(received[0].wParam, c.virtualKey);
        // The packed lParam has the repeat count in bits 0 to 15, the scan code in bits 16 to 23
        // and the extended flag in bit 24.
        auto lParam = static_cast<uint32_t>(received[0].lParam);
        EXPECT_EQ(lParam & 0xFFFF, 1u);
        EXPECT_EQ((lParam >> 16) & 0xFF, c.scanCode);
        EXPECT_EQ(((lParam >> 24) & 1) != 0, c.extended);
        // Bits 30 and 31 are both set on a release: the key was down before, and it is now going
        // up. Shifted down by 30 they read as 3.
        EXPECT_EQ(static_cast<uint32_t>(received[1].lParam) >> 30, 3u);
    }
}

// None of these events names a window, and still the window must be told of them.
TEST_F(WindowGlTest, DisplayAndDeviceChangesReachTheWindow) {
    SDL_Event display{};
    display.display.type = SDL_DISPLAYEVENT;
    display.display.event = SDL_DISPLAYEVENT_CONNECTED;
    SDL_Event added{};
    added.jdevice.type = SDL_JOYDEVICEADDED;
    added.jdevice.which = 2;
    SDL_Event removed = added;
    removed.jdevice.type = SDL_JOYDEVICEREMOVED;
    auto received = messagesAfter({display, added, removed});
    ASSERT_EQ(codes(received), (std::vector<uint32_t>{pw::WM_DISPLAYCHANGE, pw::WM_DEVICECHANGE, pw::WM_DEVICECHANGE}));
    pw::Size desktop = pw::desktopSize();
    // WM_DISPLAYCHANGE carries the colour depth in wParam and the new size in lParam. The size is
    // compared with desktopSize because the driver decides it.
    EXPECT_EQ(received[0].wParam, 32u);
    EXPECT_EQ(pw::xFromLParam(received[0].lParam), desktop.width);
    EXPECT_EQ(pw::yFromLParam(received[0].lParam), desktop.height);
    EXPECT_EQ(received[1].wParam, pw::DBT_DEVICEARRIVAL);
    // For an added controller SDL's `which` is a device index, and it is passed on unchanged as
    // lParam.
    EXPECT_EQ(received[1].lParam, 2);
    EXPECT_EQ(received[2].wParam, pw::DBT_DEVICEREMOVECOMPLETE);
}

TEST_F(WindowGlTest, ObserversSeeTheRawEventsWithTheirWindow) {
    std::vector<std::pair<uint32_t, pw::WindowHandle>> seen;
    int32_t id = pw::detail::addSdlEventObserver(
        [&seen](const SDL_Event& event, pw::WindowHandle w) { seen.emplace_back(event.type, w); });
    messagesAfter({button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1)});
    // The observer refers to the local `seen`, so it must not be called after this test ends. The
    // release sent next shows that a removed observer hears nothing more.
    pw::detail::removeSdlEventObserver(id);
    messagesAfter({button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1)});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, static_cast<uint32_t>(SDL_MOUSEBUTTONDOWN));
    EXPECT_EQ(seen[0].second, window);
}

TEST_F(WindowGlTest, PositionSizeAndDesktopFullscreen) {
    EXPECT_TRUE(pw::setWindowPos(window, 20, 30, 320, 200, pw::SWP_SHOWWINDOW | pw::SWP_FRAMECHANGED));
    EXPECT_EQ(pw::getClientSize(window), (pw::Size{320, 200}));
    EXPECT_EQ(pw::getDrawableSize(window), (pw::Size{320, 200}));
    EXPECT_TRUE(pw::setDesktopFullscreen(window, true));
    EXPECT_TRUE(pw::isDesktopFullscreen(window));
    auto flags = SDL_GetWindowFlags(static_cast<SDL_Window*>(pw::nativeWindow(window)));
    // SDL_WINDOW_FULLSCREEN_DESKTOP is made of more than one bit and includes plain fullscreen, so
    // the masked flags are compared with the whole value, not just with zero.
    EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN_DESKTOP, static_cast<uint32_t>(SDL_WINDOW_FULLSCREEN_DESKTOP));
    EXPECT_TRUE(pw::setDesktopFullscreen(window, false));
    flags = SDL_GetWindowFlags(static_cast<SDL_Window*>(pw::nativeWindow(window)));
    EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

TEST_F(WindowGlTest, OneDriverModeIsWidenedByTheFallbackList) {
    ASSERT_EQ(SDL_GetNumDisplayModes(0), 1) << "the offscreen driver reports one mode";
    pw::setFallbackModes({{800, 600, 0, 32}});
    std::vector<pw::DisplayMode> modes = pw::displayModes();
    pw::DisplayMode desktop = pw::desktopMode();
    // When the desktop is itself 800 x 600 the fallback mode falls together with it and one entry
    // remains; otherwise there are two.
    ASSERT_EQ(modes.size(), desktop.width == 800 && desktop.height == 600 ? 1u : 2u);
    EXPECT_NE(std::find(modes.begin(), modes.end(), desktop), modes.end());
    EXPECT_NE(std::find(modes.begin(), modes.end(), pw::DisplayMode{800, 600, desktop.refreshRate, 32}), modes.end());
}

// Hiding takes the counter to -1 and showing brings it back to 0, the two sides of the limit.
// SDL_QUERY reads SDL's state without changing it.
TEST_F(WindowGlTest, CursorCounterDrivesSdlVisibility) {
    pw::showCursor(false);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    pw::showCursor(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

}  // namespace

// The start's first-frame time is taken from this handler: it runs once,
// after the swap (not at the time it is set), and the last one set wins.
TEST_F(WindowGlTest, FirstSwapHandlerRunsOnceAfterTheNextSwap) {
    std::vector<int> calls;
    pw::onFirstSwap(window, [&] { calls.push_back(1); });
    // Replaces the first handler, which is therefore never called.
    pw::onFirstSwap(window, [&] { calls.push_back(2); });
    EXPECT_TRUE(calls.empty());
    glClear(GL_COLOR_BUFFER_BIT);
    pw::swapWindow(window);
    EXPECT_EQ(calls, std::vector<int>{2});
    pw::swapWindow(window);
    EXPECT_EQ(calls, std::vector<int>{2});
    // A handler set from inside one is kept for the swap after.
    pw::onFirstSwap(window, [&] {
        calls.push_back(3);
        pw::onFirstSwap(window, [&] { calls.push_back(4); });
    });
    // This swap runs handler 3, which installs handler 4; the next swap runs that. A swap that
    // cleared the handler after calling it would lose the new one.
    pw::swapWindow(window);
    pw::swapWindow(window);
    EXPECT_EQ(calls, (std::vector<int>{2, 3, 4}));
}

// The black picture a new window shows before the intro: one swap (the
// start's first frame), the caller's GL state left as it was, and nothing
// for a window without a GL context.
TEST_F(WindowGlTest, PresentBlackSwapsOnceAndKeepsTheGlState) {
    int swaps = 0;
    pw::onFirstSwap(window, [&] { ++swaps; });
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    // An empty framebuffer is the draw target here, so black can only reach the window if
    // presentBlack binds the window's own framebuffer for the swap and puts this one back. The
    // clear colour and the scissor test are likewise set away from their defaults, so that a
    // missing restore shows.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    pw::presentBlack(window);
    EXPECT_EQ(swaps, 1);
    GLint bound = 0;
    GLfloat clear[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(GLuint(bound), framebuffer);
    EXPECT_FLOAT_EQ(clear[2], 0.75f);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    // Clearing the incomplete framebuffer bound above would have left an error here.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glDeleteFramebuffers(1, &framebuffer);

    // Headless mode applies to the window created next; the fixture's window keeps its context.
    // The last two calls have no result to compare and pass by returning.
    pw::setHeadlessMode(true);
    pw::WindowParams params;
    params.rect = pw::Rect{0, 0, 64, 64};
    const pw::WindowHandle headless = pw::createWindow(params);
    ASSERT_NE(headless, nullptr);
    pw::presentBlack(headless);
    pw::presentBlack(nullptr);
}
