#pragma once

// Top-level windows, the thread's message queue and the desktop, in the shape
// the engine's window code expects: handles, Win32-style messages with their
// codes and parameter packing, a window procedure per window, a message pump
// with a quit message, a cursor show counter and message boxes.
//
// A real window is an SDL2 window with an OpenGL 3.3 core context that is
// created with it and made current (the intro video draws before the device
// exists). Its SDL events become messages when the queue is pumped. Headless
// windows (no SDL at all) take part in the same queue, so the engine loop can
// be tested without a display. Everything runs on the program's one thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::window {

// Opaque handle; ids are never reused within a process, so a stale handle
// never reaches a later window.
struct WindowTag;
using WindowHandle = WindowTag*;

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// Message codes (the values the engine's Win32 code was written against).
inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_CREATE = 0x0001;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_MOVE = 0x0003;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_DISPLAYCHANGE = 0x007E;
inline constexpr uint32_t WM_NCMOUSEMOVE = 0x00A0;
inline constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr uint32_t WM_NCLBUTTONUP = 0x00A2;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr uint32_t WM_DEVICECHANGE = 0x0219;
inline constexpr uint32_t WM_USER = 0x0400;

// WM_ACTIVATE: low word of wParam.
inline constexpr uint32_t WA_INACTIVE = 0;
inline constexpr uint32_t WA_ACTIVE = 1;
// WM_SYSCOMMAND: wParam.
inline constexpr uint32_t SC_CLOSE = 0xF060;
// Key and button flags in wParam of the mouse messages.
inline constexpr uint32_t MK_LBUTTON = 0x0001;
inline constexpr uint32_t MK_RBUTTON = 0x0002;
inline constexpr uint32_t MK_SHIFT = 0x0004;
inline constexpr uint32_t MK_CONTROL = 0x0008;
inline constexpr uint32_t MK_MBUTTON = 0x0010;
inline constexpr int32_t WHEEL_DELTA = 120;
// WM_DEVICECHANGE: wParam. lParam is the SDL joystick device index on arrival
// and the joystick instance id on removal (there is no broadcast structure).
inline constexpr uint32_t DBT_DEVICEARRIVAL = 0x8000;
inline constexpr uint32_t DBT_DEVICEREMOVECOMPLETE = 0x8004;
// Hit-test code carried by WM_NCMOUSEMOVE (synthesized when the pointer
// leaves the client area) and WM_NCLBUTTONDOWN/UP.
inline constexpr uint32_t HTNOWHERE = 0;
inline constexpr uint32_t HTCAPTION = 2;

// Window styles (only these mean something here).
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;

// showWindow commands.
inline constexpr int32_t SW_HIDE = 0;
inline constexpr int32_t SW_SHOWNORMAL = 1;
inline constexpr int32_t SW_SHOW = 5;
inline constexpr int32_t SW_SHOWDEFAULT = 10;

// setWindowPos flags.
inline constexpr uint32_t SWP_NOSIZE = 0x0001;
inline constexpr uint32_t SWP_NOMOVE = 0x0002;
inline constexpr uint32_t SWP_FRAMECHANGED = 0x0020;
inline constexpr uint32_t SWP_SHOWWINDOW = 0x0040;
inline constexpr uint32_t SWP_HIDEWINDOW = 0x0080;

// peekMessage removal flags.
inline constexpr uint32_t PM_NOREMOVE = 0;
inline constexpr uint32_t PM_REMOVE = 1;

// Message box types and results.
inline constexpr uint32_t MB_OK = 0x00;
inline constexpr uint32_t MB_OKCANCEL = 0x01;
inline constexpr uint32_t MB_YESNOCANCEL = 0x03;
inline constexpr uint32_t MB_YESNO = 0x04;
inline constexpr uint32_t MB_ICONHAND = 0x10;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
inline constexpr uint32_t MB_ICONASTERISK = 0x40;
inline constexpr int32_t IDOK = 1;
inline constexpr int32_t IDCANCEL = 2;
inline constexpr int32_t IDYES = 6;
inline constexpr int32_t IDNO = 7;

// Parameter packing.
constexpr LParam makeLParam(int32_t low, int32_t high) {
    return static_cast<LParam>(static_cast<uint32_t>(low & 0xFFFF) | (static_cast<uint32_t>(high & 0xFFFF) << 16));
}
constexpr WParam makeWParam(int32_t low, int32_t high) {
    return static_cast<WParam>(static_cast<uint32_t>(low & 0xFFFF) | (static_cast<uint32_t>(high & 0xFFFF) << 16));
}
constexpr uint32_t loWord(std::uintptr_t value) { return static_cast<uint32_t>(value & 0xFFFF); }
constexpr uint32_t hiWord(std::uintptr_t value) { return static_cast<uint32_t>((value >> 16) & 0xFFFF); }
// Signed coordinates of the mouse messages.
constexpr int32_t xFromLParam(LParam l) { return static_cast<int16_t>(static_cast<uint16_t>(l & 0xFFFF)); }
constexpr int32_t yFromLParam(LParam l) { return static_cast<int16_t>(static_cast<uint16_t>((l >> 16) & 0xFFFF)); }
constexpr int32_t wheelDeltaFromWParam(WParam w) {
    return static_cast<int16_t>(static_cast<uint16_t>((w >> 16) & 0xFFFF));
}

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// left/top inclusive, right/bottom exclusive, like a Win32 RECT.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Message {
    WindowHandle window = nullptr;  // null: a thread message (WM_QUIT among them)
    uint32_t message = WM_NULL;
    WParam wParam = 0;
    LParam lParam = 0;
    uint32_t time = 0;  // platform::os::tickCount() when queued
    Point pt;           // pointer position (back-buffer pixels) when queued
};

using WindowProc = std::function<LResult(WindowHandle, uint32_t, WParam, LParam)>;

// ---- Windows -------------------------------------------------------------

struct WindowParams {
    std::wstring title;
    Rect rect;  // client rectangle in desktop coordinates
    uint32_t style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    WindowProc proc;  // null: defWindowProc
    // Force a window without SDL (no display, no GL context). Otherwise the
    // process-wide headless mode decides.
    bool headless = false;
};

// Creates the window and sends WM_CREATE to its procedure; a real window also
// gets its GL 3.3 core context, made current. Null on failure (logged to
// stderr; the caller shows its own error).
WindowHandle createWindow(const WindowParams& params);
// Sends WM_DESTROY, then frees the window and its context. False for an
// unknown or already destroyed handle.
bool destroyWindow(WindowHandle window);
bool isWindow(WindowHandle window);
void setWindowProc(WindowHandle window, WindowProc proc);

// Process-wide: when on, createWindow makes headless windows.
void setHeadlessMode(bool headless);
bool isHeadlessMode();

// The connection to the window system is lost for good (its server ended:
// a closed session, a dropped remote display). The handler runs once, at
// the moment it is noticed; the process then ends at once with
// DISPLAY_LOST_EXIT_CODE, with no teardown of its windows, which could only
// wait for an answer that never comes. The handler keeps what must be kept
// (files, the log) and keeps off the windows and the device. An empty
// handler removes it.
inline constexpr int DISPLAY_LOST_EXIT_CODE = 1;
void setDisplayLostHandler(std::function<void()> handler);

bool setWindowTitle(WindowHandle window, const std::wstring& title);
std::wstring getWindowTitle(WindowHandle window);
// WS_CAPTION: decorated. WS_VISIBLE is ignored here (showWindow and
// setWindowPos show and hide); getWindowStyle reports the visibility.
bool setWindowStyle(WindowHandle window, uint32_t style);
uint32_t getWindowStyle(WindowHandle window);
// Our rectangles are client rectangles: the window manager draws its frame
// outside them, so adjusting for a style changes nothing.
void adjustWindowRect(Rect& rect, uint32_t style);
// Position and size of the client area in desktop coordinates.
bool setWindowPos(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
Rect getWindowRect(WindowHandle window);
Size getClientSize(WindowHandle window);
// Size of the GL drawable in pixels (larger than the client size on HiDPI).
Size getDrawableSize(WindowHandle window);
// Desktop full screen (the display mode itself never changes).
bool setDesktopFullscreen(WindowHandle window, bool fullscreen);
bool isDesktopFullscreen(WindowHandle window);
bool showWindow(WindowHandle window, int32_t command);
bool updateWindow(WindowHandle window);
bool setForegroundWindow(WindowHandle window);  // raises and focuses
bool isWindowVisible(WindowHandle window);

// ---- GL context ----------------------------------------------------------
// For platform/ code only: SDL_Window* and SDL_GLContext as opaque pointers
// (null for headless windows).
void* nativeWindow(WindowHandle window);
void* glContext(WindowHandle window);
bool makeContextCurrent(WindowHandle window);
void swapWindow(WindowHandle window);
// Swaps of the window's buffers so far: whoever shows pictures in the window
// sees from it whether someone else swapped (drew) in between.
uint64_t swapCount(WindowHandle window);
// `handler` runs once, right after the window's next buffer swap (the first
// picture the window shows when set before any drawing); a later call
// replaces a handler that has not run yet.
void onFirstSwap(WindowHandle window, std::function<void()> handler);
// Clears the window's own buffer to black and shows it: a new window shows
// black instead of whatever its buffer held until the first real picture.
// Nothing for a window without a GL context.
void presentBlack(WindowHandle window);

// ---- Mouse mapping -------------------------------------------------------
// Mouse positions in messages are back-buffer pixels. The device layer tells
// the window how the back buffer is shown: its size and the letter-box
// rectangle (in drawable pixels) it is scaled into. Without a mapping a
// position is a drawable pixel (client points scaled by the HiDPI factor).
void setBackBufferMapping(WindowHandle window, Size backBuffer, Rect letterBox);
void clearBackBufferMapping(WindowHandle window);
// Client point (SDL window coordinates) to back-buffer pixel.
Point clientToBackBuffer(WindowHandle window, float x, float y);
// Last pointer position over the window in back-buffer pixels.
Point getCursorPos();

// ---- Message queue -------------------------------------------------------

// Queues a message; window null posts a thread message. False for a window
// that does not exist.
bool postMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// Queues WM_QUIT with the exit code as wParam.
void postQuitMessage(int32_t exitCode);
// Calls the window procedure at once.
LResult sendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// Turns pending SDL events into messages (peek and get do this first).
void pumpEvents();
// True when a message matches (window null: any; min = max = 0: any code);
// PM_REMOVE takes it out of the queue.
bool peekMessage(Message& out, WindowHandle filter, uint32_t minMessage, uint32_t maxMessage, uint32_t remove);
// Waits for a matching message: 0 for WM_QUIT, 1 otherwise, −1 when nothing
// can ever arrive (no SDL video and an empty queue, which would block forever).
int32_t getMessage(Message& out, WindowHandle filter, uint32_t minMessage, uint32_t maxMessage);
// Characters reach the engine through the input layer: nothing to translate.
bool translateMessage(const Message& message);
// Calls the procedure of the message's window; thread messages and messages
// of destroyed windows are not dispatched (result 0).
LResult dispatchMessage(const Message& message);
// Default handling: WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE, WM_CLOSE destroys
// the window; everything else returns 0.
LResult defWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// Waits up to the given milliseconds for a message: returns at once when one
// is queued, early when an input or window event arrives, and sleeps the
// whole time when no events can arrive (no SDL video, or a driver that only
// polls, such as the offscreen one).
void waitForMessage(uint32_t milliseconds);
// Number of queued messages (tests).
std::size_t queuedMessageCount();

// ---- Cursor --------------------------------------------------------------
// The show counter starts at 0; the cursor is visible while it is >= 0.
// Returns the new count.
int32_t showCursor(bool show);
int32_t cursorShowCount();

// ---- Message boxes -------------------------------------------------------

struct MessageBoxRequest {
    WindowHandle owner = nullptr;
    std::wstring text;
    std::wstring caption;
    uint32_t type = MB_OK;
};
using MessageBoxHandler = std::function<int32_t(const MessageBoxRequest&)>;

// Shows SDL's message box when a display is available; headless, the text is
// written to stderr and the first button's result returned.
int32_t messageBox(WindowHandle owner, const std::wstring& text, const std::wstring& caption, uint32_t type);
// Replaces the default handling (null restores it).
void setMessageBoxHandler(MessageBoxHandler handler);

// ---- Desktop and display modes -------------------------------------------

struct DisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;  // Hz; 0 = the desktop's
    int32_t bitsPerPixel = 32;
    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

Size desktopSize();  // SM_CXSCREEN / SM_CYSCREEN
// Desktop area left for a maximised window's client (SM_CXFULLSCREEN /
// SM_CYFULLSCREEN): the usable bounds less a title bar.
Size desktopFullscreenClientSize();
DisplayMode desktopMode();
// SDL's modes of the first display. When the driver reports at most one
// mode (headless), the desktop size and the fallback list are added; the
// list is sorted by width, height, rate and free of duplicates.
std::vector<DisplayMode> displayModes();
// The configured list added when the driver reports one mode.
void setFallbackModes(std::vector<DisplayMode> modes);
std::vector<DisplayMode> fallbackModes();
// Refresh rates match loosely: 0 on either side means the desktop's rate;
// rates within 1 Hz are the same (59.94 vs 60).
bool refreshRateMatches(int32_t wanted, int32_t offered, int32_t desktopRate);
// Tests (and headless runs): a fixed desktop size instead of SDL's.
void setDesktopSizeOverride(std::optional<Size> size);

// ---- Tests ---------------------------------------------------------------
// Destroys every window (without messages), empties the queue and restores
// the counter, handlers, fallback modes and overrides.
void resetForTests();

}  // namespace platform::window
