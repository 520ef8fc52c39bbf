/*
 * Forwards the calls made on one object to a fixed array of optional parts, where an empty slot is
 * simply passed over. The slots are filled once, from XML or by cloning another gizmo. Position,
 * alpha and camera updates then reach all present parts, while bounds and drawing use only the
 * slots WORLD_X to LOKAL_Z. Selection must come before drawing, because draw decides by the pass
 * type stored there.
 */
#include "engine/scene/coords_objekt.h"

#include "engine/core/xml_node.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/objekt_effect.h"
#include "engine/scene/objekt_manager.h"
#include "platform/gfx/device.h"

namespace Orvo {

using platform::math::Vector3;

namespace {

// The index is the link to the enum: entry n names the child that fills parts[n], so both lists
// must keep the same order.
const wchar_t* const kPartKeys[CoordsObjekt::PART_COUNT] = {
    L"WORLD_X", L"WORLD_Y", L"WORLD_Z", L"LOKAL_X", L"LOKAL_Y", L"LOKAL_Z", L"MOVE", L"SCALE", L"ROTATE", L"VELOCITY"};

}  // namespace

CoordsObjekt::CoordsObjekt(XMLNode& node, ObjektManager* ownerManager) : BaseObjekt(node, ownerManager) {
    XMLNode* data = node.getChild(L"COORDS_DATA");
    if (!data) return;
    // A key missing from COORDS_DATA leaves its slot null, which is a valid state.
    for (int part = 0; part < PART_COUNT; ++part) {
        if (XMLNode* description = data->getChild(kPartKeys[part]))
            parts[part] = Ref<BaseObjekt>::adopt(ObjektManager::createObjekt(*description, ownerManager));
    }
}

CoordsObjekt::CoordsObjekt(const CoordsObjekt& other) : BaseObjekt(other) {
    for (int part = 0; part < PART_COUNT; ++part)
        if (other.parts[part]) parts[part] = Ref<BaseObjekt>::adopt(other.parts[part]->clone());
}

CoordsObjekt::~CoordsObjekt() {
    // In part order (the array itself would go from its end).
    for (Ref<BaseObjekt>& part : parts) part.reset();
}

bool CoordsObjekt::setPosition(const Vector3& position, bool update) {
    // Each part receives the same absolute position, not an offset, and its result is dropped;
    // callers see only the base's result.
    forEachPart([&](BaseObjekt& part) { part.setPosition(position, update); });
    return BaseObjekt::setPosition(position, update);
}

void CoordsObjekt::setAlpha(const float& value) {
    forEachPart([&](BaseObjekt& part) { part.setAlpha(value); });
}

void CoordsObjekt::calcCameraParams(const Camera& camera, const Vector3* position) {
    forEachPart([&](BaseObjekt& part) { part.calcCameraParams(camera, position); });
}

void CoordsObjekt::calcBoundingBox() {
    const Vector3 own = *getPosition();
    // Starting from a point at the gizmo's own position gives a zero-size box when no axis part
    // exists, and keeps that position inside the box otherwise.
    boundingBox = AABB(own, own);
    for (int part = WORLD_X; part <= LOKAL_Z; ++part)
        if (parts[part]) boundingBox.merge(*parts[part]->refreshBoundingBox());
}

void CoordsObjekt::calcBoundingSphere() {
    boundingSphere = BoundingSphere(*getPosition(), 0.0f);
    for (int part = WORLD_X; part <= LOKAL_Z; ++part)
        if (parts[part]) boundingSphere.merge(*parts[part]->refreshBoundingSphere());
}

void CoordsObjekt::selectTechnique(const int32_t& passType, const int32_t& quality) {
    BaseObjekt::selectTechnique(passType, quality);
    for (const Ref<BaseObjekt>& part : parts)
        if (part) part->selectTechnique(passType, quality);
    lastPassType = passType;
}

void CoordsObjekt::draw(const Camera* camera) {
    if (lastPassType != ObjektPass::SHADOW && lastPassType != ObjektPass::NORMAL &&
        lastPassType != ObjektPass::DEFERRED_3RT)
        return;
    const D3DInterface* d3d = D3DInterface::peekInstance();
    platform::gfx::Device* device = d3d ? d3d->getDevice() : nullptr;
    // Without a device only the state changes are skipped; the parts are still asked to draw.
    if (device) device->setRenderState(platform::gfx::RS_ZENABLE, 0);
    for (int part = WORLD_X; part <= LOKAL_Z; ++part)
        if (parts[part]) parts[part]->draw(camera);
    if (device) device->setRenderState(platform::gfx::RS_ZENABLE, 1);
}

}  // namespace Orvo
