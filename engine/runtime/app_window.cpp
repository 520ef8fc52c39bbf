/*
 * Keeps the window's settings as requested and applied pairs and brings the two together on
 * demand. The setters and readConfig write only requested values; createWindow takes over size and
 * title, and apply compares each pair, changes the window and emits the matching signal, in the
 * order title, size, full screen. The static window procedure works without an AppWindow object:
 * it talks to the engine and keeps its activation state in process-wide flags, which the
 * destructor also uses to cut the engine off while the window goes away.
 */
#include "engine/runtime/app_window.h"

#include <cmath>

#include "engine/core/xml_node.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "platform/window/window.h"
#include "platform/os/test_reset.h"

namespace Orvo {

namespace pw = platform::window;

namespace {

// The procedure's process-wide state.
bool lastActive = true;
// Set by a press on the title bar and cleared by the next non-client mouse move, not by the button
// release.
bool titleBarHeld = false;
// Set while the destructor destroys the window: the engine may itself be
// going away then and is not asked anything.
bool detachedFromEngine = false;

// Null while the destructor runs or when no engine exists, so callers have to check the result.
OrvoEngine* engineOrNull() {
    if (detachedFromEngine || !OrvoEngine::hasInstance()) return nullptr;
    return OrvoEngine::getInstance();
}

void emitActive(bool active) {
    if (OrvoEngine* engine = engineOrNull()) engine->onWindowActive.emit(active);
}

// Each coordinate is cut toward zero and becomes 0 when 0 or below.
int32_t placeCoordinate(double value) {
    auto result = static_cast<int32_t>(std::trunc(value));
    return result > 0 ? result : 0;
}

}  // namespace

AppWindow::~AppWindow() {
    if (!window_) return;
    detachedFromEngine = true;
    pw::destroyWindow(window_);
    detachedFromEngine = false;
}

// Before createWindow the values simply wait, since apply then does nothing and createWindow reads
// them. The setters do not pass on the result of apply.
void AppWindow::setSize(const int32_t& width, const int32_t& height, bool apply) {
    requestedWidth_ = width;
    requestedHeight_ = height;
    if (apply) this->apply();
}

void AppWindow::setTitle(const std::wstring& title, bool apply) {
    requestedTitle_ = title;
    if (apply) this->apply();
}

void AppWindow::setFullscreen(const bool& fullscreen, bool apply) {
    requestedFullscreen_ = fullscreen;
    if (apply) this->apply();
}

// While full screen, width_ still holds the windowed client size, which is needed for the way
// back.
int32_t AppWindow::getWidth() const { return fullscreen_ ? pw::desktopSize().width : width_; }

int32_t AppWindow::getHeight() const { return fullscreen_ ? pw::desktopSize().height : height_; }

pw::Point AppWindow::centreOnDesktop(int32_t outerWidth, int32_t outerHeight) {
    pw::Size desktop = pw::desktopSize();
    // A desktop width of 1920 and an outer width of 806 give x = 557. A window larger than the
    // desktop starts at 0, so its top left corner stays visible.
    return pw::Point{placeCoordinate((desktop.width - outerWidth) / 2.0),
                     placeCoordinate((desktop.height - outerHeight) / 2.0)};
}

// Does not look at the requested full screen flag: the window starts windowed and the next apply
// makes the switch.
bool AppWindow::createWindow() {
    if (window_) return true;
    width_ = requestedWidth_;
    height_ = requestedHeight_;
    title_ = requestedTitle_;
    pw::Rect outer{0, 0, width_, height_};
    // Grows the client rectangle by frame and caption. width_ and height_ stay client sizes, while
    // centring and creation need the outer size.
    pw::adjustWindowRect(outer, style_);
    pw::Point position = centreOnDesktop(outer.width(), outer.height());
    pw::WindowParams params;
    params.title = title_;
    params.rect = pw::Rect{position.x, position.y, position.x + outer.width(), position.y + outer.height()};
    params.style = style_;
    params.proc = &AppWindow::windowProcedure;
    WindowHandle created = pw::createWindow(params);
    if (!created) return false;
    // Stored before the signal, so that handlers can already use the window through this object.
    window_ = created;
    onCreated.emit(window_);
    return true;
}

bool AppWindow::showWindow() {
    if (!window_) return false;
    pw::showWindow(window_, pw::SW_SHOWDEFAULT);
    pw::updateWindow(window_);
    return true;
}

// Without an engine the answer is false, and apply then hides the system cursor.
bool AppWindow::hardwareCursorWanted() {
    OrvoEngine* engine = engineOrNull();
    return engine && engine->initParams.getDInputParams().useHardwareCursor;
}

bool AppWindow::apply() {
    if (!window_) return false;
    constexpr uint32_t placeFlags = pw::SWP_SHOWWINDOW | pw::SWP_FRAMECHANGED;

    if (requestedTitle_ != title_) {
        title_ = requestedTitle_;
        pw::setWindowTitle(window_, title_);
        onTitleChanged.emit(window_, title_);
    }

    // Leaving full screen counts as a size change even with equal numbers, because the window has
    // to get its style and place back. onSizeChanged is emitted in that case too.
    if (requestedWidth_ != width_ || requestedHeight_ != height_ || (fullscreen_ && !requestedFullscreen_)) {
        width_ = requestedWidth_;
        height_ = requestedHeight_;
        // When full screen is requested, the new size is only stored and announced; the full
        // screen block further down places the window.
        if (!requestedFullscreen_) {
            pw::Rect outer{0, 0, width_, height_};
            pw::adjustWindowRect(outer, style_);
            pw::Point position;
            // fullscreen_ still holds the old state here, so it must not be updated before this
            // block.
            if (fullscreen_) {
                // Leaving full screen: back to the windowed style, centred.
                pw::setDesktopFullscreen(window_, false);
                pw::setWindowStyle(window_, style_);
                position = centreOnDesktop(outer.width(), outer.height());
            } else {
                pw::Rect current = pw::getWindowRect(window_);
                // Keeps the window's centre where it is: a window from 100 to 500 has its centre
                // at 300, and a new outer width of 300 puts the left edge at 150.
                position = pw::Point{placeCoordinate((current.left + current.right) / 2.0 - outer.width() / 2.0),
                                     placeCoordinate((current.top + current.bottom) / 2.0 - outer.height() / 2.0)};
            }
            pw::setWindowPos(window_, position.x, position.y, outer.width(), outer.height(), placeFlags);
        }
        onSizeChanged.emit(window_, width_, height_);
    }

    if (requestedFullscreen_ != fullscreen_) {
        fullscreen_ = requestedFullscreen_;
        onFullscreenChanged.emit(window_, fullscreen_);
    }

    // Runs on each apply while full screen, not just on the change. The rectangle is grown by the
    // border so that the client area covers the desktop and the border lies outside it.
    if (fullscreen_) {
        pw::Size screen = pw::desktopSize();
        pw::Rect outer{0, 0, screen.width, screen.height};
        pw::adjustWindowRect(outer, pw::WS_BORDER);
        pw::setWindowStyle(window_, pw::WS_BORDER);
        pw::setWindowPos(window_, outer.left, outer.top, outer.width(), outer.height(), placeFlags);
        pw::setDesktopFullscreen(window_, true);
    }

    // Made on every apply: the show counter goes down each time; the input
    // layer brings it back to a definite state when the pointer leaves or
    // enters the window.
    if (!hardwareCursorWanted()) pw::showCursor(false);
    return true;
}

// Changes only the requested size; an existing window follows at the next apply.
bool AppWindow::readConfig(XMLNode* node) {
    if (!node) return false;
    if (const XMLAttribute* sizeX = node->findAttribute(L"SIZE_X")) requestedWidth_ = sizeX->getInt();
    if (const XMLAttribute* sizeY = node->findAttribute(L"SIZE_Y")) requestedHeight_ = sizeY->getInt();
    return true;
}

bool AppWindow::writeConfig(XMLNode* node) {
    if (!node) return false;
    node->addAttribute(L"SIZE_X", requestedWidth_);
    node->addAttribute(L"SIZE_Y", requestedHeight_);
    return true;
}

pw::LResult AppWindow::windowProcedure(WindowHandle window, uint32_t message, pw::WParam wParam, pw::LParam lParam) {
    OrvoEngine* engine = engineOrNull();
    if (engine && engine->isRunning()) {
        MessageCode code = message;
        engine->onWindowMessage.emit(window, code, wParam, lParam);
        // Handlers may replace the code, and both the switch and the default procedure then act on
        // the replacement.
        message = code;
    }
    switch (message) {
    case pw::WM_CREATE: return 0;
    case pw::WM_DESTROY:
        // The GL context goes with the window, so the device has to go first:
        // released later, it would call GL without a context.
        if (D3DInterface* d3d = D3DInterface::peekInstance()) d3d->releaseDevice();
        pw::postQuitMessage(0);
        return 0;
    case pw::WM_ACTIVATE: {
        // The low word of WM_ACTIVATE is 0 for deactivation and nonzero for activation by mouse or
        // otherwise.
        bool active = pw::loWord(wParam) != 0;
        emitActive(active);
        lastActive = active;
        return 0;
    }
    case pw::WM_PAINT:
        // All drawing is done by the device.
        return 0;
    case pw::WM_NCLBUTTONDOWN:
        // Holding the title bar (moving the window) counts as inactive.
        emitActive(false);
        titleBarHeld = true;
        // Falls through to the default procedure, which needs the press to start moving the
        // window.
        break;
    case pw::WM_NCLBUTTONUP: emitActive(lastActive); break;
    case pw::WM_NCMOUSEMOVE:
        // The default procedure's move loop can swallow the button release, so the first
        // non-client move after the press ends the hold as well. Activity is reported again only
        // if the window was active before.
        if (titleBarHeld) {
            if (lastActive) emitActive(true);
            titleBarHeld = false;
        }
        break;
    default: break;
    }
    return pw::defWindowProc(window, message, wParam, lParam);
}

// These flags outlive each AppWindow, so a test would otherwise inherit the activation of the one
// before. detachedFromEngine is left out because the destructor resets it itself.
void AppWindow::resetProcedureState() {
    lastActive = true;
    titleBarHeld = false;
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(Managers, Orvo::AppWindow::resetProcedureState)
