/*
 * Builds the single slot table on first use and hands out that same object by reference, so slots
 * filled through one call are seen by later ones.
 */
#include "engine/runtime/engine_parts.h"

namespace Orvo {

EngineParts& engineParts() {
    static EngineParts parts;
    return parts;
}

}  // namespace Orvo
