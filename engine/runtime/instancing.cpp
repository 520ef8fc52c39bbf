#include "engine/runtime/instancing.h"

namespace Orvo {

namespace {
bool instancing = false;
}

bool isInstancingEnabled() { return instancing; }
void setInstancingEnabled(bool enabled) { instancing = enabled; }

}  // namespace Orvo
