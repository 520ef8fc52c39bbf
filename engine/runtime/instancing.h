#pragma once
// Whether mesh objects draw their copies instanced (the -INSTANCING switch).

namespace Orvo {

bool isInstancingEnabled();
void setInstancingEnabled(bool enabled);

}  // namespace Orvo
