#include "engine/scene/objekt_manager.h"

namespace Orvo {

void ObjektManager::createBoundingBoxMesh() {
    if (boundingBoxMesh_) return;
    boundingBoxMesh_ = true;
}

}  // namespace Orvo
