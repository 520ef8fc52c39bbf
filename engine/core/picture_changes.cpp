#include "engine/core/picture_changes.h"

#include "platform/os/test_reset.h"

namespace Orvo {

namespace {
uint64_t changeCount = 0;
}

void markPictureChanged() { ++changeCount; }

uint64_t pictureChangeCount() { return changeCount; }

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(EngineState, [] { Orvo::markPictureChanged(); })
