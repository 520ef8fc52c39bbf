// The object manager's debug boxes, which every object's box is drawn through, and the pick ray.

#include <cstring>

#include "engine/runtime/d3d_interface.h"
#include "engine/scene/camera.h"
#include "engine/scene/objekt_manager.h"
#include "platform/gfx/buffers.h"
#include "platform/gfx/device.h"

namespace Orvo {

using platform::math::Matrix;
using platform::math::Vector3;
namespace gfx = platform::gfx;

namespace {

// Draws axis-aligned boxes for debugging and turns a screen point into a ray in the world. One
// vertex buffer and one triangle index buffer serve all boxes: each draw rewrites the eight
// corners and then issues twelve triangles. createBoundingBoxMesh must have succeeded first, or a
// draw does nothing; releaseBoundingBoxMesh drops the buffers so that a later create builds them
// again. The pick ray shares none of this and needs only the camera's matrices and the display
// size.
struct BoxVertex {
    Vector3 position;
    uint32_t colour;
};
// The corners are copied as raw bytes with this size as the stride, so the struct must match
// kBoxFvf: 12 bytes of position, then 4 of colour.
static_assert(sizeof(BoxVertex) == 16);

constexpr uint32_t kBoxFvf = gfx::FVF_XYZ | gfx::FVF_DIFFUSE;
constexpr uint32_t kBoxTriangles[36] = {0, 1, 3, 1, 2, 3, 0, 3, 7, 0, 7, 4, 7, 3, 2, 7, 2, 6,
                                        5, 6, 1, 6, 2, 1, 0, 4, 1, 1, 4, 5, 4, 7, 6, 4, 6, 5};
// Made with the triangles; no draw uses them.
constexpr uint32_t kBoxLines[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};

gfx::Device* currentDevice() {
    const D3DInterface* d3d = D3DInterface::peekInstance();
    return d3d ? d3d->getDevice() : nullptr;
}

bool makeIndices(gfx::Device& device, const uint32_t* indices, uint32_t count, std::shared_ptr<gfx::IndexBuffer>& out) {
    if (gfx::failed(device.createIndexBuffer(count * 4, gfx::USAGE_DYNAMIC | gfx::USAGE_WRITEONLY, gfx::FMT_INDEX32,
                                             gfx::POOL_DEFAULT, out)))
        return false;
    void* bits = nullptr;
    // When the lock fails, out already holds the new buffer, so callers must go by the result and
    // not by out.
    if (gfx::failed(out->lock(0, 0, bits, 0))) return false;
    std::memcpy(bits, indices, count * 4);
    out->unlock();
    return true;
}

}  // namespace

void ObjektManager::createBoundingBoxMesh() {
    if (boundingBoxMesh_) return;
    gfx::Device* device = currentDevice();
    if (!device) return;
    // Built in locals first, so a failure part way leaves the members and the flag untouched and
    // the next call can try again.
    std::shared_ptr<gfx::VertexBuffer> vertices;
    std::shared_ptr<gfx::IndexBuffer> triangles, lines;
    if (gfx::failed(device->createVertexBuffer(8 * sizeof(BoxVertex), gfx::USAGE_DYNAMIC | gfx::USAGE_WRITEONLY,
                                               kBoxFvf, gfx::POOL_DEFAULT, vertices)) ||
        !makeIndices(*device, kBoxTriangles, 36, triangles) || !makeIndices(*device, kBoxLines, 24, lines))
        return;
    boxVertices_ = std::move(vertices);
    boxTriangles_ = std::move(triangles);
    boxLines_ = std::move(lines);
    boundingBoxMesh_ = true;
}

void ObjektManager::releaseBoundingBoxMesh() {
    boxVertices_.reset();
    boxTriangles_.reset();
    boxLines_.reset();
    // Cleared along with the buffers, because drawBoundingBox checks only this flag before it uses
    // boxVertices_.
    boundingBoxMesh_ = false;
}

void ObjektManager::drawBoundingBox(const AABB& box, uint32_t colour, bool solid) {
    gfx::Device* device = currentDevice();
    if (!boundingBoxMesh_ || !device) return;
    const Vector3& m = box.min;
    const Vector3& n = box.max;
    const BoxVertex corners[8] = {{{m.x, m.y, m.z}, colour}, {{n.x, m.y, m.z}, colour}, {{n.x, n.y, m.z}, colour},
                                  {{m.x, n.y, m.z}, colour}, {{m.x, m.y, n.z}, colour}, {{n.x, m.y, n.z}, colour},
                                  {{n.x, n.y, n.z}, colour}, {{m.x, n.y, n.z}, colour}};
    void* bits = nullptr;
    // Discarding lets the buffer be refilled while the device may still read the previous box. The
    // old contents are lost, so all eight corners are written each time.
    if (gfx::failed(boxVertices_->lock(0, 0, bits, gfx::LOCK_DISCARD))) return;
    std::memcpy(bits, corners, sizeof corners);
    boxVertices_->unlock();

    device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    device->setRenderState(gfx::RS_LIGHTING, 0);
    device->setTexture(0, nullptr);
    // The box's coordinates are drawn as they stand, so a world matrix left by an earlier object
    // must not apply.
    device->setTransform(gfx::TS_WORLD, Matrix());
    device->setFvf(kBoxFvf);
    device->setStreamSource(0, boxVertices_, 0, sizeof(BoxVertex));
    device->setIndices(boxTriangles_);
    if (solid) {
        device->drawIndexedPrimitive(gfx::PT_TRIANGLELIST, 0, 0, 8, 0, 12);
    } else {
        // The outline is the same twelve triangles in wireframe, so each face also shows a
        // diagonal. Only the fill mode is saved and put back.
        const uint32_t fillMode = device->getRenderState(gfx::RS_FILLMODE);
        if (fillMode != gfx::FILL_WIREFRAME) device->setRenderState(gfx::RS_FILLMODE, gfx::FILL_WIREFRAME);
        device->drawIndexedPrimitive(gfx::PT_TRIANGLELIST, 0, 0, 8, 0, 12);
        device->setRenderState(gfx::RS_FILLMODE, fillMode);
    }
    // Culling and lighting go to these fixed values, whatever they were before the draw.
    device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_CCW);
    device->setRenderState(gfx::RS_LIGHTING, 1);
}

void BaseObjekt::drawBoundingBox(uint32_t colour, bool solid) {
    if (owner) owner->drawBoundingBox(boundingBox, colour, solid);
}

void ObjektManager::getPickRay(const platform::math::Vector2& screenPoint, const Camera& camera, Vector3& origin,
                               Vector3& direction) {
    const D3DInterface* d3d = D3DInterface::peekInstance();
    const float width = d3d ? float(d3d->getWidth()) : 0.0f;
    const float height = d3d ? float(d3d->getHeight()) : 0.0f;
    const Matrix& p = camera.getProjection();
    const Matrix& c = camera.getCameraMatrix();
    // Without a display mode the ray goes through the centre.
    const float vx = width > 0.0f ? (2.0f * screenPoint.x / width - 1.0f) / p.m[0][0] : 0.0f;
    // Screen y grows downwards, hence the minus. With height 600 and p.m[1][1] of 2, y = 0 gives
    // 0.5, y = 300 gives 0 and y = 600 gives -0.5.
    const float vy = height > 0.0f ? -(2.0f * screenPoint.y / height - 1.0f) / p.m[1][1] : 0.0f;
    // Rows 0 to 2 of the camera matrix serve as the right, up and forward axes, and row 3 as the
    // position. vx and vy are the sideways offsets at depth 1.
    direction = platform::math::vec3Normalize(Vector3(c.m[0][0], c.m[0][1], c.m[0][2]) * vx +
                                              Vector3(c.m[1][0], c.m[1][1], c.m[1][2]) * vy +
                                              Vector3(c.m[2][0], c.m[2][1], c.m[2][2]));
    origin = {c.m[3][0], c.m[3][1], c.m[3][2]};
}

}  // namespace Orvo
