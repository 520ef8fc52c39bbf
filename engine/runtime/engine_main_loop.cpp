// The main loop: messages first, then the frame, update and render steps at
// their intervals, then a sleep until the next step is due. The first frame
// step updates and renders at once, and nothing sleeps before it.
//
// Rendering is held to the display's refresh, and a loop that draws on
// demand skips the render step while nothing marked the picture changed
// (engine/core/picture_changes.h); a window message counts as a change. At
// such a rest the loop waits for the next update (or the next message)
// instead of waking for every frame step; a change that waits for the
// refresh is waited for the same way.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/measure_time.h"
#include "engine/core/measures.h"
#include "engine/core/picture_changes.h"
#include "engine/runtime/orvo_engine.h"
#include "platform/window/window.h"

namespace Orvo {

namespace {

// While the device is not usable the loop waits this long per pass instead
// of spinning a core.
constexpr uint32_t DEVICE_WAIT_SLEEP_MS = 5;
constexpr int32_t MAX_SLEEP_MS = 100;

// One step uses up at most one interval; a backlog of more than two
// intervals is halved instead of being worked off.
double consumeInterval(double accumulator, double interval) {
    return std::max(0.0, std::min(accumulator - interval, accumulator * 0.5));
}

// Whole milliseconds until the accumulator reaches its interval, cut toward
// zero; kept inside int32 even after an absurd stall.
int32_t millisecondsUntilDue(double interval, double accumulator) {
    const double ms = std::trunc((interval - accumulator) * 1000.0);
    return static_cast<int32_t>(std::clamp(ms, -1.0e9, 1.0e9));
}

// Null while measuring is off: the manager then answers with itself.
Measures* ownStepMeasure(MeasureManager& manager, const std::wstring& name) {
    Measures* measure = manager.getMeasure(name, true);
    if (!measure || measure == &manager) return nullptr;
    measure->setOwnStep(true);
    return measure;
}

}  // namespace

struct OrvoEngine::LoopState {
    MeasureTime stopwatch;
    double accFrame = 0.0;
    double accUpdate = 0.0;
    double accRender = 0.0;
    // Until the first frame step has run: that step updates and renders at
    // once instead of waiting for their intervals to fill.
    bool firstStep = true;
    // Time since the last render step, against the display's refresh; the
    // first frame does not wait for it.
    double sinceRender = 1.0e9;
    // The picture's change count at the last render step; none yet.
    uint64_t drawnChanges = 0;
    bool drawnOnce = false;
    Measures* updateLoop = nullptr;
    Measures* renderLoop = nullptr;
};

int OrvoEngine::run() {
    if (!init()) return -1;
    if (state_ < 0) return -1;
    state_ = 1;
    exitCode_ = 0;

    LoopState loop;
    MeasureManager& measures = getMeasureManager();
    loop.renderLoop = ownStepMeasure(measures, L"RenderLoop");
    const int32_t refresh = deviceSteps_->displayRefreshRate();
    renderCapInterval_ = refresh > 0 ? 1.0 / refresh : 0.0;
    loop.updateLoop = ownStepMeasure(measures, L"UpdateLoop");

    while (state_ > 0) runPass(loop);

    const uint32_t code = static_cast<uint32_t>(exitCode_);
    onQuit(code);
    return exitCode_;
}

void OrvoEngine::runPass(LoopState& loop) {
    platform::window::Message message;
    if (platform::window::peekMessage(message, nullptr, 0, 0, platform::window::PM_NOREMOVE)) {
        if (platform::window::getMessage(message, nullptr, 0, 0) == 0) {
            exitCode_ = static_cast<int32_t>(message.wParam);
            state_ = 0;
        }
        platform::window::translateMessage(message);
        platform::window::dispatchMessage(message);
        // Input, a resize, a focus change: the next frame may look
        // different.
        markPictureChanged();
        return;
    }

    // The stopwatch is not read here, so the waiting time counts for the
    // next pass that gets through.
    if (!deviceSteps_->isDeviceReady()) {
        // A device that comes back is drawn again.
        markPictureChanged();
        sleepFunction(DEVICE_WAIT_SLEEP_MS);
        return;
    }

    const double dt = loop.stopwatch.getElapsed();
    loop.accFrame += dt;
    loop.accUpdate += dt;
    loop.accRender += dt;
    loop.sinceRender += dt;
    int32_t sleepTime = std::numeric_limits<int32_t>::max();

    if (loop.accFrame >= frameInterval_) {
        loop.accFrame = consumeInterval(loop.accFrame, frameInterval_);
        if (loop.firstStep) {
            // The first picture is not held back by a whole update or render
            // interval; from here on both keep their rates.
            loop.firstStep = false;
            loop.accUpdate = std::max(loop.accUpdate, updateInterval_);
            loop.accRender = std::max(loop.accRender, renderInterval_);
        }
        onFrame();

        if (loop.accUpdate >= updateInterval_) {
            onPreUpdate();
            if (loop.updateLoop) loop.updateLoop->start();
            timer_.update();
            deviceSteps_->updateSound();
            deviceSteps_->checkPendingModeChange();
            onUpdate();
            loop.accUpdate = consumeInterval(loop.accUpdate, updateInterval_);
            if (loop.updateLoop) {
                loop.updateLoop->stop();
                loop.updateLoop->update(2);
            }
            sleepTime = std::min(sleepTime, millisecondsUntilDue(updateInterval_, loop.accUpdate));
            onPostUpdate();
        }

        const bool renderDue = loop.accRender >= renderInterval_ && loop.sinceRender >= renderCapInterval_;
        if (renderDue && renderOnDemand_ && loop.drawnOnce && pictureChangeCount() == loop.drawnChanges) {
            // Nothing changed since the last frame: the picture on screen
            // stays, nothing is drawn or presented.
            loop.accRender = consumeInterval(loop.accRender, renderInterval_);
        } else if (renderDue) {
            // Changes made while this frame is drawn belong to the next.
            loop.drawnChanges = pictureChangeCount();
            loop.drawnOnce = true;
            // The next frame one refresh later; a long rest does not let
            // frames pile up.
            loop.sinceRender = std::max(0.0, loop.sinceRender - renderCapInterval_);
            if (loop.sinceRender >= renderCapInterval_) loop.sinceRender = 0.0;
            onPreRender();
            if (loop.renderLoop) loop.renderLoop->start();
            onRender();
            loop.accRender = consumeInterval(loop.accRender, renderInterval_);
            if (loop.renderLoop) {
                loop.renderLoop->stop();
                loop.renderLoop->update(2);
            }
            sleepTime = std::min(sleepTime, millisecondsUntilDue(renderInterval_, loop.accRender));
            onPostRender();
            if (renderCapInterval_ > 0.0)
                sleepTime = std::min(sleepTime, millisecondsUntilDue(renderCapInterval_, loop.sinceRender));
        }

        getMeasureManager().update(2);
    }

    const bool changeWaits = renderOnDemand_ && loop.drawnOnce && pictureChangeCount() != loop.drawnChanges;
    // Rounded up: a wake-up before the update is due would only spin.
    const double untilUpdate = std::ceil((updateInterval_ - loop.accUpdate) * 1000.0);
    if (renderOnDemand_ && loop.drawnOnce && !changeWaits) {
        // At rest: nothing to draw until an update (or a message) changes
        // the picture, so the frame steps in between are not waited for.
        sleepTime = static_cast<int32_t>(std::clamp(untilUpdate, 1.0, static_cast<double>(MAX_SLEEP_MS)));
        loop.accFrame = 0.0;
    } else if (changeWaits && renderCapInterval_ > 0.0 && loop.sinceRender < renderCapInterval_) {
        // A change waits for the display's refresh: nothing can draw it
        // before then, so the loop sleeps until the frame may be drawn, or
        // until the next update if that comes first, rounded up, and takes
        // its frame step when it wakes. Frame steps of a fraction of a
        // millisecond in between would only pass through the loop again and
        // again.
        const double untilFrame =
            std::ceil(std::max(renderCapInterval_ - loop.sinceRender, renderInterval_ - loop.accRender) * 1000.0);
        sleepTime =
            static_cast<int32_t>(std::clamp(std::min(untilFrame, untilUpdate), 1.0, static_cast<double>(MAX_SLEEP_MS)));
        loop.accFrame = std::max(loop.accFrame, frameInterval_);
    } else {
        sleepTime = std::min({sleepTime, millisecondsUntilDue(frameInterval_, loop.accFrame), MAX_SLEEP_MS});
    }
    // Before the first frame step the loop does not sleep: the wait is at
    // most one frame interval, and a sleep's wake-up would hold back the
    // first picture by more than that on a busy machine.
    if (sleepTime > 0 && !loop.firstStep) sleepFunction(static_cast<uint32_t>(sleepTime));
}

void OrvoEngine::quit(const int& exitCode) {
    exitCode_ = exitCode;
    // A second quit before the loop keeps it stopped.
    state_ = state_ > 0 ? 0 : -1;
}

}  // namespace Orvo
