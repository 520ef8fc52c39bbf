/*
 * Puts the start's timing lines into the log as notices: a duration is written at once, while the
 * first-frame line is written from a callback run by the window's buffer swap.
 */
#include "engine/runtime/start_log.h"

#include "engine/core/logger.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/orvo_engine.h"
#include "platform/os/text.h"
#include "platform/window/window.h"

namespace Orvo {

void logShownFor(const std::wstring& what, uint32_t milliseconds) {
    logMessage(LOG_PRIORITY_NOTICE, LOG_KIND_INFO,
               what + platform::os::utf8ToWide(SHOWN_FOR_LOG_TEXT) + std::to_wstring(milliseconds) +
                   platform::os::utf8ToWide(SHOWN_FOR_LOG_UNIT) + L"\n");
}

void logFirstFrameOfWindow() {
    AppWindow* window = OrvoEngine::getInstance()->getWindow();
    // No window object or no handle yet means there is nothing to attach the callback to, so the
    // line is left out.
    if (window == nullptr || window->getWindowHandle() == nullptr) return;
    platform::window::onFirstSwap(window->getWindowHandle(), [] {
        logMessage(LOG_PRIORITY_NOTICE, LOG_KIND_INFO, std::wstring(FIRST_FRAME_LOG_LINE) + L"\n");
    });
}

}  // namespace Orvo
