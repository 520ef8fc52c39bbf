#pragma once
// The one reset of process-wide state that tests use.
#include "platform/os/test_reset.h"

namespace orvo::testing {

// Puts every singleton, injected source and counter that the program links
// back to its start state (each registers itself; see platform/os/test_reset.h).
inline void resetAllForTests() { platform::os::resetAllForTests(); }

}  // namespace orvo::testing
