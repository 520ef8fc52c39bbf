// The splash screens before the main loop: every image of a folder shown
// full screen in turn, with its own message pump and direct drawing, so
// that it works before any GUI exists.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/multi_interpolation.h"
#include "engine/runtime/engine_parts.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/runtime/start_log.h"
#include "engine/runtime/still_picture.h"
#include "platform/math/color.h"
#include "platform/os/clock.h"
#include "platform/window/window.h"

namespace Orvo {

namespace {

namespace pw = platform::window;
using platform::math::Color;
using SplashFade = MultiInterpolation<Color, float>;

// The segment of the fade in and of the fade out among the fade's keys.
constexpr int FADE_IN_SEGMENT = 0;
constexpr int FADE_OUT_SEGMENT = 2;

bool isSkipMessage(uint32_t message) {
    return message == pw::WM_KEYDOWN || message == pw::WM_LBUTTONDOWN || message == pw::WM_LBUTTONDBLCLK ||
           message == pw::WM_RBUTTONDOWN || message == pw::WM_MBUTTONDOWN;
}

// The ".jpg" files, then the ".png" files, sorted together by name.
std::vector<std::wstring> listSplashImages(const std::wstring& folder) {
    std::vector<std::wstring> names;
    GOBOrder* order = getFileSystem().findOrder(L"DEFAULT");
    listFiles(folder + L"*.jpg", names, order);
    listFiles(folder + L"*.png", names, order);
    std::sort(names.begin(), names.end());
    return names;
}

// Black, up to white over the fade-in, white, down to black over the
// fade-out; the whole lasts the time per image. Returns the fade's time
// at which the steady white ends (it starts at the fade-in's end).
float buildFade(SplashFade& fade, uint32_t timePerImage, uint32_t fadeIn, uint32_t fadeOut) {
    const Color black(0.0f, 0.0f, 0.0f, 1.0f);
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    // Fades longer than the image leave no steady part (rather than a
    // steady part of some 49 days from the unsigned difference).
    const uint64_t fades = static_cast<uint64_t>(fadeIn) + fadeOut;
    const uint32_t steady = fades < timePerImage ? static_cast<uint32_t>(timePerImage - fades) : 0;
    fade.addKey(black, 0.0f, true);
    fade.addKey(white, static_cast<float>(fadeIn), true);
    fade.addKey(white, static_cast<float>(steady), true);
    fade.addKey(black, static_cast<float>(fadeOut), true);
    fade.setTime(0.0f);
    return static_cast<float>(fadeIn) + static_cast<float>(steady);
}

// How long a pass may wait with the picture on the screen: until the
// steady white ends, at most STILL_PICTURE_WAIT_MS; a pass during a fade
// waits the short time, as the next one may show another brightness.
uint32_t passWait(const SplashFade& fade, float steadyFrom, float steadyTo) {
    if (fade.time < steadyFrom || fade.time >= steadyTo) return PICTURE_PASS_WAIT_MS;
    const float left = std::ceil(steadyTo - fade.time);
    return std::clamp(static_cast<uint32_t>(left), PICTURE_PASS_WAIT_MS, STILL_PICTURE_WAIT_MS);
}

// A skip keeps the brightness when it comes during the fade-in (the same
// point of the fade-out) and otherwise starts the fade-out from full.
void skipToFadeOut(SplashFade& fade) {
    float local = 0.0f;
    const int segment = fade.findSegment(local, fade.time);
    fade.setTimeInSegment(FADE_OUT_SEGMENT, segment == FADE_IN_SEGMENT ? 1.0f - local : 0.0f);
    // Evaluated now, so the next frame already shows the new brightness.
    fade.setTime(fade.time);
}

}  // namespace

void EngineDeviceSteps::drawSplashFrame(Texture2D& image, uint32_t color) {
    const EngineParts& parts = engineParts();
    if (parts.drawSplashFrame) parts.drawSplashFrame(image, color);
}

void OrvoEngine::showSplashScreens(const std::wstring& folder, const uint32_t& timePerImage, const uint32_t& fadeIn,
                                   const uint32_t& fadeOut) {
    // Quitting before the loop leaves the state negative, inside it zero.
    const int32_t startState = state_;
    auto quitting = [&] { return state_ < 0 || (startState > 0 && state_ == 0); };
    if (quitting()) return;

    const std::vector<std::wstring> names = listSplashImages(folder);
    const EngineParts& parts = engineParts();
    if (names.empty()) return;
    SplashFade fade;
    const float steadyFrom = static_cast<float>(fadeIn);
    const float steadyTo = buildFade(fade, timePerImage, fadeIn, fadeOut);
    const uint32_t shownFrom = platform::os::tickCount();
    bool shown = false;
    const auto logTimeShown = [&] {
        if (shown) logShownFor(L"Splash screens \"" + folder + L"\"", platform::os::tickCount() - shownFrom);
    };

    for (const std::wstring& name : names) {
        // Files that are no image are skipped.
        Texture2D* image = parts.loadSplashImage ? parts.loadSplashImage(name) : nullptr;
        if (!image) continue;
        shown = true;

        fade.setTime(0.0f);
        // Drawn when its brightness changes, a message came or the device
        // is back.
        StillPicture picture;
        uint32_t lastTick = platform::os::tickCount();
        while (fade.time < fade.totalTime && !quitting()) {
            pw::Message message;
            if (pw::peekMessage(message, nullptr, 0, 0, pw::PM_NOREMOVE)) {
                if (pw::getMessage(message, nullptr, 0, 0) == 0) {
                    // A quit (closing the window ends in one) ends the splash
                    // screens and, through the engine, the program.
                    quit(static_cast<int32_t>(message.wParam));
                    break;
                }
                pw::translateMessage(message);
                pw::dispatchMessage(message);
                if (isSkipMessage(message.message)) skipToFadeOut(fade);
                picture.messageSeen();
            } else {
                const bool onScreen =
                    picture.show(deviceSteps_->isDeviceReady(), fade.getValue().toArgb(),
                                 [&](uint32_t color) { deviceSteps_->drawSplashFrame(*image, color); });
                sleepFunction(onScreen ? passWait(fade, steadyFrom, steadyTo) : PICTURE_PASS_WAIT_MS);
            }
            const uint32_t now = platform::os::tickCount();
            fade.step(static_cast<float>(now - lastTick));
            lastTick = now;
        }
        if (parts.releaseSplashImage) parts.releaseSplashImage(image);
        if (quitting()) break;
    }
    logTimeShown();
}

}  // namespace Orvo
