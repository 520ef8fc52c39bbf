#pragma once
// A scene object that shows an animated mesh of the mesh store (ANIMESH_DATA's
// NAME) with its own copy of the mesh's animation controller, so objects made
// from one mesh animate apart: before drawing, the object's controller writes
// its pose into the mesh's frames, the frame matrices follow from the world
// matrix, and every mesh container of the hierarchy is drawn, frames before
// their children.

#include <memory>

#include "engine/core/ref.h"
#include "engine/scene/base_objekt.h"
#include "platform/gfx/mesh/animation.h"
#include "platform/gfx/mesh/frame.h"

namespace Orvo {

class AnimatedMesh;
class BaseTexture;

class AnimatedMeshObjekt : public BaseObjekt {
public:
    AnimatedMeshObjekt(XMLNode& node, ObjektManager* owner);
    ~AnimatedMeshObjekt() override;
    AnimatedMeshObjekt& operator=(const AnimatedMeshObjekt&) = delete;

    BaseObjekt* clone() const override { return new AnimatedMeshObjekt(*this); }
    // The mesh's rest box through the world matrix; the sphere as a mesh
    // object's.
    void calcBoundingBox() override;
    void calcBoundingSphere() override;
    // The base's update, then the animation moves on by the engine's frame
    // time (advanceAnimation).
    void update(const Camera* camera) override;
    // The object's keys with TYPE "ANI_MESH", ANIMESH_DATA and the set
    // textures, so the object reads back animated.
    void writeConfig(XMLNode& node) override;
    // Transforms, lighting, bump and reflection values, then the object's
    // pose and the hierarchy through the effect.
    void drawThrough(EffectValues& values, const Camera& camera) override;

    // Moves the object's animation on by min(seconds, 2) and emits
    // animationLooped for every track whose set passed the end of its
    // period; the frame matrices follow from the world matrix.
    void advanceAnimation(double seconds);
    // Each mesh container of the frame, then the frame's later siblings'
    // subtrees, then its first child's (the root frame for null).
    void drawFrame(EffectValues& values, const Camera& camera, const platform::gfx::Frame* frame);
    // The container's world (the frame's combined matrix; the identity for
    // a posed skin) and each material's colour with the object's alpha.
    void drawMeshContainer(EffectValues& values, const Camera& camera, const platform::gfx::MeshContainer& container,
                           const platform::gfx::Frame& frame);

    AnimatedMesh* getAnimatedMesh() const { return mesh.get(); }
    platform::gfx::AnimationController* getController() const { return controller.get(); }
    double getElapsedTime() const { return elapsedTime; }

    // Object, track, the track's animation set.
    sigslot::signal3<AnimatedMeshObjekt&, const int&, const platform::gfx::AnimationSet*&> animationLooped;

    float bumpAmount = 0.0f;
    BaseTexture* bumpTexture = nullptr;
    float reflectionAmount = 0.0f;
    BaseTexture* reflectionTexture = nullptr;
    float specularAmount = 0.0f;
    float specularPower = 55.0f;
    // 1 - SHADOW_RECEIVE.
    float shadow = 0.0f;
    bool hasBumpTexture = false;
    bool hasReflectionTexture = false;

protected:
    AnimatedMeshObjekt(const AnimatedMeshObjekt& other);

private:
    void copyController();
    // Writes the object's pose into the shared frames and combines them.
    void applyPose();

    // Held, so a store emptied while the object lives leaves no dangling mesh.
    Ref<AnimatedMesh> mesh;
    std::unique_ptr<platform::gfx::AnimationController> controller;
    double elapsedTime = 0.0;
};

}  // namespace Orvo
