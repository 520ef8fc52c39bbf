/*
 * Asks the engine's timer for its delta on each call, giving 0.0 without an engine or timer.
 */
#include "engine/scene/scene_clock.h"

#include "engine/core/perf_timer.h"
#include "engine/runtime/orvo_engine.h"

namespace Orvo {

double sceneFrameSeconds() {
    if (!OrvoEngine::hasInstance()) return 0.0;
    PerfTimer* timer = OrvoEngine::getInstance()->getPerfTimer();
    return timer ? timer->getDeltaTime() : 0.0;
}

}  // namespace Orvo
