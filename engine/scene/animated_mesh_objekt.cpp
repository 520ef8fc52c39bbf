/*
 * Builds an object from its XML node, looks its mesh up in the mesh store and clones that mesh's
 * animation controller for itself. Each update moves the clone on by the frame time and reports
 * tracks that passed the end of a period. The frame hierarchy stays shared between objects, so
 * drawThrough writes this object's pose into it again just before drawFrame walks it. drawFrame
 * hands the containers to drawMeshContainer, which lays per-material values over those drawThrough
 * bound. Without a mesh, the bounds, animation and drawing calls return early.
 */
#include "engine/scene/animated_mesh_objekt.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/mesh_store.h"
#include "engine/resources/textures/base_texture.h"
#include "engine/scene/frame_matrices.h"
#include "engine/scene/objekt_effect.h"
#include "engine/scene/scene_clock.h"
#include "engine/scene/scene_meshes.h"
#include "platform/gfx/device.h"
#include "platform/gfx/mesh/mesh.h"

namespace Orvo {

using platform::math::Matrix;
using platform::math::Vector3;
namespace gfx = platform::gfx;

namespace {

// Tracks 0 to 9 are checked for loops; a higher track would still advance but never emit
// animationLooped.
constexpr uint32_t kTracks = 10;
// In seconds. After a stall of 5 s the animation moves on by 2 s only.
constexpr double kLongestStep = 2.0;

}  // namespace

// The mesh is looked up by ANIMESH_DATA's NAME, or by the object's own name when the node or the
// attribute is absent. A failed lookup is logged and leaves an object without mesh or controller,
// which the other methods must allow for.
AnimatedMeshObjekt::AnimatedMeshObjekt(XMLNode& node, ObjektManager* ownerManager) : BaseObjekt(node, ownerManager) {
    std::wstring meshName = getName();
    if (const XMLNode* data = node.getChild(L"ANIMESH_DATA")) {
        if (const XMLAttribute* name = data->findAttribute(L"NAME")) meshName = name->copyValue();
        readAttribute(*data, L"REFLECTION_AMOUNT", reflectionAmount);
        readAttribute(*data, L"BUMP_AMOUNT", bumpAmount);
        readAttribute(*data, L"SPECULAR_AMOUNT", specularAmount);
        readAttribute(*data, L"SPECULAR_POWER", specularPower);
        float receive = 0.0f;
        // The file stores how much shadow is received, the field its complement: 0.25 becomes
        // 0.75. Without the attribute shadow stays 0, which writeConfig saves as 1.
        if (readAttribute(*data, L"SHADOW_RECEIVE", receive)) shadow = 1.0f - receive;
    }
    if (const XMLNode* textures = node.getChild(L"TEXTURES")) {
        if (BaseTexture* texture = describedTexture(*textures, L"TEX_REFLECTION", hasReflectionTexture))
            reflectionTexture = texture;
        if (BaseTexture* texture = describedTexture(*textures, L"TEX_BUMP", hasBumpTexture)) bumpTexture = texture;
    }
    const D3DInterface* d3d = D3DInterface::peekInstance();
    MeshStore* store = d3d ? d3d->getMeshStore() : nullptr;
    // The cast gives null for a store entry of another type, which is then handled like a missing
    // mesh.
    mesh = Ref<AnimatedMesh>(store ? dynamic_cast<AnimatedMesh*>(store->findAnimatedMesh(meshName)) : nullptr);
    if (mesh) {
        copyController();
    } else {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
                   L"Scene object \"" + getName() + L"\": no animated mesh \"" + meshName + L"\"\n");
    }
    selectTechnique(0, 0);
}

// The copy shares the mesh but clones the mesh's controller, not the other object's, so it does
// not take over the other's animation state. elapsedTime starts at 0 and animationLooped without
// the other's connections.
AnimatedMeshObjekt::AnimatedMeshObjekt(const AnimatedMeshObjekt& other)
    : BaseObjekt(other),
      bumpAmount(other.bumpAmount),
      bumpTexture(other.bumpTexture),
      reflectionAmount(other.reflectionAmount),
      reflectionTexture(other.reflectionTexture),
      specularAmount(other.specularAmount),
      specularPower(other.specularPower),
      shadow(other.shadow),
      hasBumpTexture(other.hasBumpTexture),
      hasReflectionTexture(other.hasReflectionTexture),
      mesh(other.mesh) {
    if (mesh) copyController();
}

AnimatedMeshObjekt::~AnimatedMeshObjekt() {
    // The controller goes before the mesh it was copied from.
    controller.reset();
}

// The clone gets the same limits as its source. A mesh without a controller leaves this one null,
// and the object is then drawn with whatever pose the shared frames hold.
void AnimatedMeshObjekt::copyController() {
    const gfx::AnimationController* source = mesh ? mesh->getController() : nullptr;
    if (!source) return;
    controller =
        source->clone(source->maxOutputs(), source->maxAnimationSets(), source->maxTracks(), source->maxEvents());
}

void AnimatedMeshObjekt::calcBoundingBox() {
    if (!mesh) return;
    const Matrix& world = getWorldMatrix();
    const AABB& local = mesh->getLocalBox();
    // The bits of corner choose max or min for x, y and z: corner 5 (binary 101) is max.x, min.y,
    // max.z. All eight are needed, since after a rotation any of them may be the outermost.
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 p(corner & 1 ? local.max.x : local.min.x, corner & 2 ? local.max.y : local.min.y,
                        corner & 4 ? local.max.z : local.min.z);
        const Vector3 w = platform::math::vec3TransformCoord(p, world);
        // The first corner replaces the old box; merging it instead would keep the previous
        // position's extent.
        if (corner == 0)
            boundingBox = AABB(w, w);
        else
            boundingBox.merge(AABB(w, w));
    }
}

void AnimatedMeshObjekt::calcBoundingSphere() {
    if (!mesh) return;
    const BoundingSphere& local = mesh->getLocalSphere();
    const Vector3& s = *getScale();
    // A sphere has one radius, so the largest scale by size counts, mirrored axes included: scale
    // (1, -3, 2) turns radius 2 into 6.
    const float largest = std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
    boundingSphere =
        BoundingSphere(platform::math::vec3TransformCoord(local.center, getWorldMatrix()), local.radius * largest);
}

void AnimatedMeshObjekt::applyPose() {
    if (!mesh || !mesh->getRootFrame()) return;
    // The frames are the mesh's, shared by every object made from it: the
    // object's own controller writes its pose into them first.
    if (controller) controller->advanceTime(0.0);
    // Has to follow the pose, because the combined matrices are derived from the frames' own
    // transforms.
    updateFrameMatrices(mesh->getRootFrame(), &getWorldMatrix());
}

void AnimatedMeshObjekt::advanceAnimation(double seconds) {
    if (!controller || !mesh || !mesh->getRootFrame()) return;
    // A negative time counts as 0, so the animation never runs backwards here.
    const double step = std::clamp(seconds, 0.0, kLongestStep);
    // Track positions before the step, to compare with those after it. A track that cannot be read
    // keeps 0.
    double before[kTracks] = {};
    for (uint32_t track = 0; track < kTracks; ++track) {
        gfx::TrackDesc desc;
        if (controller->getTrackDesc(track, desc) == gfx::RESULT_OK) before[track] = desc.position;
    }
    controller->advanceTime(step);
    updateFrameMatrices(mesh->getRootFrame(), &getWorldMatrix());
    elapsedTime += step;
    for (uint32_t track = 0; track < kTracks; ++track) {
        // Holding the shared pointer keeps the set alive while the signal's receivers run.
        const std::shared_ptr<const gfx::AnimationSet> set = controller->getTrackAnimationSet(track);
        gfx::TrackDesc desc;
        if (!set || set->period() <= 0.0 || controller->getTrackDesc(track, desc) != gfx::RESULT_OK) continue;
        // Compares the number of whole periods before and after: with a period of 2, moving from
        // 1.9 to 2.1 goes from 0 to 1 and emits. A step over several periods still emits once per
        // track.
        if (std::floor(desc.position / set->period()) != std::floor(before[track] / set->period())) {
            const int index = int(track);
            const gfx::AnimationSet* passed = set.get();
            // Frames and elapsedTime are already up to date here. The loop goes on using the
            // controller afterwards, so a receiver must not delete the object.
            animationLooped.emit(*this, index, passed);
        }
    }
}

void AnimatedMeshObjekt::update(const Camera* camera) {
    BaseObjekt::update(camera);
    advanceAnimation(sceneFrameSeconds());
}

void AnimatedMeshObjekt::writeConfig(XMLNode& node) {
    BaseObjekt::writeConfig(node);
    if (XMLAttribute* type = node.findAttribute(L"TYPE")) type->setValue(std::wstring_view(L"ANI_MESH"));
    XMLNode& data = node.addChild(L"ANIMESH_DATA");
    // Without a mesh no NAME is written, and reading the node back falls to the object's name.
    if (mesh) data.addAttribute(L"NAME", mesh->getName());
    data.addAttribute(L"REFLECTION_AMOUNT", reflectionAmount);
    data.addAttribute(L"BUMP_AMOUNT", bumpAmount);
    data.addAttribute(L"SPECULAR_AMOUNT", specularAmount);
    data.addAttribute(L"SPECULAR_POWER", specularPower);
    data.addAttribute(L"SHADOW_RECEIVE", 1.0f - shadow);
    XMLNode* textures = node.getChild(L"TEXTURES");
    // Adds the node only when none is there yet, so the names join the existing one.
    if (!textures) textures = &node.addChild(L"TEXTURES");
    if (reflectionTexture) textures->addAttribute(L"TEX_REFLECTION", reflectionTexture->getName());
    if (bumpTexture) textures->addAttribute(L"TEX_BUMP", bumpTexture->getName());
}

void AnimatedMeshObjekt::drawThrough(EffectValues& values, const Camera& camera) {
    if (!mesh || !mesh->getRootFrame()) return;
    bindTransforms(values, *this, camera);
    values.setFloat("g_SpecExpon", specularPower);
    values.setFloat("g_Ks", specularAmount);
    values.setFloat("g_Shadow", shadow);
    const float* mask = getMaskColor();
    values.setVector("g_MaskColor", platform::math::Vector4(mask[0], mask[1], mask[2], mask[3]));
    // Without a bump texture of its own the object binds none at strength 0; drawMeshContainer
    // then fills in each material's. The reflection values below work the same way.
    values.setTexture("g_BumpTextur", hasBumpTexture ? bumpTexture : nullptr);
    values.setFloat("g_Bump", hasBumpTexture ? bumpAmount : 0.0f);
    setCubeMap(values, *this);
    values.setBool("g_useRefTextur", hasReflectionTexture && reflectionTexture);
    values.setTexture("g_RefTextur", hasReflectionTexture ? reflectionTexture : nullptr);
    values.setFloat("g_Kr", hasReflectionTexture ? reflectionAmount : 0.0f);
    values.setVector("g_fardist", farDistances(*this));
    setCameraPosition(values, getLastEyePosition());
    applyPose();
    // Runs after applyPose because skins are posed from the frames it has just updated. In other
    // skinning modes drawMeshContainer skips skinned containers.
    if (mesh->getSkinningMode() == 0) mesh->poseSkinnedContainers();
    drawFrame(values, camera, nullptr);
}

void AnimatedMeshObjekt::drawFrame(EffectValues& values, const Camera& camera, const gfx::Frame* frame) {
    if (!frame) frame = mesh ? mesh->getRootFrame() : nullptr;
    // A frame, then its later siblings with all below them, then its
    // children: a frame is drawn after its parent and before its children.
    // The pending frames sit in a list, so a long sibling list does not
    // deepen the stack.
    std::vector<const gfx::Frame*> pending;
    if (frame) pending.push_back(frame);
    while (!pending.empty()) {
        frame = pending.back();
        pending.pop_back();
        for (const gfx::MeshContainer* c = frame->meshContainer.get(); c; c = c->next.get())
            drawMeshContainer(values, camera, *c, *frame);
        // The child goes in first so that the sibling, pushed last, is taken first. For A with
        // child B and sibling C the order is A, C, B.
        if (frame->firstChild) pending.push_back(frame->firstChild.get());
        if (frame->sibling) pending.push_back(frame->sibling.get());
    }
}

void AnimatedMeshObjekt::drawMeshContainer(EffectValues& values, const Camera& camera,
                                           const gfx::MeshContainer& container, const gfx::Frame& frame) {
    if (!mesh || !container.mesh) return;
    gfx::Mesh* drawn = container.mesh.get();
    const Matrix identity;
    const Matrix* world = &frame.combinedMatrix;
    if (container.skinInfo) {
        if (mesh->getSkinningMode() != 0) return;
        // The posed copy already holds the world through the bones' frames.
        drawn = nullptr;
        // Posed copies are matched by the container's address; a container without one is not
        // drawn.
        for (const AnimatedMesh::SkinnedContainer& skinned : mesh->getSkinnedContainers())
            if (skinned.container == &container) drawn = skinned.posed.get();
        if (!drawn) return;
        world = &identity;
    }
    // Replaces the object's world matrix, bound by drawThrough, with this container's.
    bindTransforms(values, *this, camera, world);
    const D3DInterface* d3d = D3DInterface::peekInstance();
    gfx::Device* device = d3d ? d3d->getDevice() : nullptr;
    // The material's index is also the subset's number, so a container without materials draws
    // nothing.
    for (uint32_t subset = 0; subset < container.materials.size(); ++subset) {
        const gfx::MeshMaterial& material = container.materials[subset];
        setMaterialDiffuse(values, material, alpha);
        // The object's own bump and reflection textures (drawThrough bound
        // them) win over the material's.
        if (!hasBumpTexture) {
            // Set for every subset, even to null, so that one material's texture does not carry
            // over to the next.
            BaseTexture* bump = materialTexture(material.bumpFile);
            values.setTexture("g_BumpTextur", bump);
            values.setFloat("g_Bump", bump ? bumpAmount : 0.0f);
        }
        if (!hasReflectionTexture) {
            BaseTexture* reflection = materialTexture(material.reflectionFile);
            values.setBool("g_useRefTextur", reflection != nullptr);
            values.setTexture("g_RefTextur", reflection);
            values.setFloat("g_Kr", reflection ? reflectionAmount : 0.0f);
        }
        // Comes after the subset's last value and before its draw, so the draw uses them.
        values.commitChanges();
        if (device) drawn->drawSubset(*device, subset);
    }
}

}  // namespace Orvo
