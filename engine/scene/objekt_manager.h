#pragma once
// The scene's object manager: the scene objects and the debug geometry they
// share.

namespace Orvo {

class ObjektManager {
public:
    ObjektManager() = default;
    virtual ~ObjektManager() = default;
    ObjektManager(const ObjektManager&) = delete;
    ObjektManager& operator=(const ObjektManager&) = delete;

    // (Re)creates the shared debug box buffers on the current device; does
    // nothing once they exist.
    void createBoundingBoxMesh();
    bool hasBoundingBoxMesh() const { return boundingBoxMesh_; }

private:
    // Stands for the buffers until the scene draws them.
    bool boundingBoxMesh_ = false;
};

}  // namespace Orvo
