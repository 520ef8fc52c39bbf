/*
 * Holds one process-wide flag that starts off and that the registered test reset turns off again.
 */
#include "engine/runtime/instancing.h"
#include "platform/os/test_reset.h"

namespace Orvo {

namespace {
bool instancing = false;
}

bool isInstancingEnabled() { return instancing; }
void setInstancingEnabled(bool enabled) { instancing = enabled; }

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(EngineState, [] { Orvo::setInstancingEnabled(false); })
