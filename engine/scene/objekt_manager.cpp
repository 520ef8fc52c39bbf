#include "engine/scene/objekt_manager.h"

#include "engine/runtime/d3d_interface.h"
#include "platform/gfx/buffers.h"

namespace Orvo {

ObjektManager::ObjektManager() {
    if (D3DInterface* d3d = D3DInterface::peekInstance()) {
        d3d->onDeviceLost.connect(this, &ObjektManager::releaseBoundingBoxMesh);
        d3d->onDeviceReset.connect(this, &ObjektManager::createBoundingBoxMesh);
    }
}

ObjektManager::~ObjektManager() = default;

}  // namespace Orvo
