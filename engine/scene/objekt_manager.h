#pragma once
// The scene's object manager: the scene objects by name (a registry of
// BaseObjekt) and the debug geometry they share (one box of vertex and index buffers that every bounding box is
// drawn through) and the pick ray through a screen point.

#include <cstdint>
#include <memory>

#include "engine/core/bounding_volumes.h"
#include "engine/scene/base_objekt.h"
#include "engine/scene/objekt_registry.h"
#include "platform/math/vector.h"

namespace platform::gfx {
class VertexBuffer;
class IndexBuffer;
}  // namespace platform::gfx

namespace Orvo {

class Camera;

class ObjektManager : public MySingleObjektManager<BaseObjekt> {
public:
    // Follows the device interface's lost and reset signals (when it exists)
    // to release and rebuild the box buffers.
    ObjektManager();
    ~ObjektManager() override;
    ObjektManager(const ObjektManager&) = delete;
    ObjektManager& operator=(const ObjektManager&) = delete;

    // (Re)creates the shared debug box buffers on the current device; does
    // nothing once they exist or while there is no device.
    void createBoundingBoxMesh();
    // Drops the box buffers (device lost); the next create makes them again.
    void releaseBoundingBoxMesh();
    bool hasBoundingBoxMesh() const { return boundingBoxMesh_; }
    // Draws the box in one colour (0xAARRGGBB) as triangles, or as their
    // edges, with culling off and lighting off, which it then turns back to
    // CULL_CCW and on; a wireframe draw puts the fill mode back as it was.
    // Without the box buffers nothing is drawn and no state changes.
    void drawBoundingBox(const AABB& box, uint32_t colour, bool solid);

    // The ray from the camera's position through a pixel of the display.
    static void getPickRay(const platform::math::Vector2& screenPoint, const Camera& camera,
                           platform::math::Vector3& origin, platform::math::Vector3& direction);

private:
    bool boundingBoxMesh_ = false;
    std::shared_ptr<platform::gfx::VertexBuffer> boxVertices_;
    std::shared_ptr<platform::gfx::IndexBuffer> boxTriangles_;
    std::shared_ptr<platform::gfx::IndexBuffer> boxLines_;
};

}  // namespace Orvo
