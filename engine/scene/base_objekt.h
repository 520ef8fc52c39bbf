#pragma once
// The base of every object that stands in the 3D scene. What exists so far
// is what the scene graph works with: the name (NamedObject), the transform
// with its world matrix and `changed` signal, the bounding box and sphere,
// the render-order keys (priority, transparency, camera distance), moving
// with the camera, the render-pass rules, the instancing group, and the
// graph's links and stamps. The kinds fill in calcBoundingBox and
// calcBoundingSphere.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/bounding_volumes.h"
#include "engine/core/named_object.h"
#include "engine/core/sigslot.h"
#include "engine/scene/render_pass_rules.h"
#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace Orvo {

class BaseTexture;
class Camera;
class Effect;
class SceneGraph;
struct OctreeNode;

class BaseObjekt : public NamedObject {
public:
    explicit BaseObjekt(const std::wstring& name);
    // Hands its instancing group to the first member (in id order) when it
    // is the group's master.
    ~BaseObjekt() override;
    BaseObjekt(const BaseObjekt&) = delete;
    BaseObjekt& operator=(const BaseObjekt&) = delete;

    // Scale, rotation, then translation to the effective position, after
    // the pre-matrix; marks the bounds for recomputation.
    void updateWorldMatrix();
    const platform::math::Matrix& getWorldMatrix() const { return world; }

    // The own position (without the camera offset).
    const platform::math::Vector3* getPosition() const { return &ownPosition; }
    const platform::math::Vector3& getEffectivePosition() const { return effectivePosition; }
    const platform::math::Vector3* getScale() const { return &scale; }
    // Only a change recomputes the world matrix and emits positionChanged
    // (with the effective position) and changed.
    virtual void setPosition(const platform::math::Vector3& position);
    virtual void setScale(const platform::math::Vector3& newScale);
    virtual void setRotationQuaternion(const platform::math::Quaternion& rotation);

    // The bounding box, recomputed first when the transform changed.
    const AABB* refreshBoundingBox();
    const BoundingSphere* refreshBoundingSphere();
    virtual const AABB* getBoundingBox() { return refreshBoundingBox(); }
    virtual void calcBoundingBox() = 0;
    virtual void calcBoundingSphere() = 0;

    // Render-order keys and what the passes ask.
    bool isTransparent() const;
    bool isDrawable() const { return inRange || !instanceList.empty(); }
    double* getCameraDistance() { return &cameraDistance; }
    int32_t* getPriority() { return &priority; }
    virtual Effect* getEffect() const { return effect; }
    virtual bool isEnabledInPass(const std::vector<std::wstring>& path) const {
        return passRules.isEnabledInPass(path);
    }
    RenderPassRules& getPassRules() { return passRules; }

    // The camera hook before drawing: follows the camera (move with camera
    // 2 or more), turns to it (billboard 2 or more), measures the squared
    // distance from its eye and, without an explicit position, the distance
    // cull.
    virtual void calcCameraParams(const Camera& camera, const platform::math::Vector3* position);
    // Hands the sun's light to the object's effect.
    virtual void setLightParams(const platform::math::Vector3& direction, const platform::math::Vector4& diffuse,
                                const platform::math::Vector4& ambient);

    // The scene graph that holds the object and the octree node it sits in.
    void setSceneGraph(SceneGraph* graph);
    SceneGraph* getSceneGraph() const { return sceneGraph; }
    OctreeNode* getOctreeNode() const { return octreeNode; }
    void setOctreeNode(OctreeNode* node);
    // A graph that goes away while still holding the object lets go of it
    // this way: no lights switch, the object is simply in no graph.
    void forgetSceneGraph() {
        sceneGraph = nullptr;
        octreeNode = nullptr;
    }
    // Turning lights on and off as the object enters and leaves the graph.
    virtual void switchLightsOn() {}
    virtual void switchLightsOff() {}

    // Instancing: a group of objects drawn through their master.
    virtual bool supportsInstancing() const { return false; }
    BaseObjekt* getInstanceMaster() const { return instances.empty() ? instanceMaster : const_cast<BaseObjekt*>(this); }
    // Adds the object to the group of this object's root master; false for
    // null, this object's own chain, or a member already in the group.
    bool addInstance(BaseObjekt* instance);
    // Hands this object and the members of its own group to the master.
    void setInstanceMaster(BaseObjekt* master);
    const std::map<uint32_t, BaseObjekt*>& getInstances() const { return instances; }
    void addToInstanceList(BaseObjekt* object) { instanceList.push_back(object); }
    void clearInstanceList() { instanceList.clear(); }
    const std::vector<BaseObjekt*>& getInstanceList() const { return instanceList; }

    // The scene objects' shared sky, background and environment maps, set by
    // the scene graph from the sun light system for the objects' draws.
    static void setSharedMaps(BaseTexture* sky, BaseTexture* background, BaseTexture* environment);
    static BaseTexture* getSkyMap();
    static BaseTexture* getBackgroundMap();
    static BaseTexture* getEnvironmentMap();

    sigslot::signal2<BaseObjekt&, const platform::math::Vector3&> positionChanged;
    sigslot::signal2<BaseObjekt&, const platform::math::Vector3&> scaleChanged;
    sigslot::signal2<BaseObjekt&, const platform::math::Quaternion&> rotationChanged;
    // After every change of the world transform.
    sigslot::signal1<BaseObjekt&> changed;

    // For the scene graph: the instance stamp (against its frame count) and
    // the light stamp (against its light count). The graph's counters start
    // at 1, so the first comparison of a new object always differs.
    uint32_t instanceStamp = 0;
    uint32_t lightStamp = 0;

    // Description values (read from the object's node by the full object).
    bool transparent = false;
    float alpha = 1.0f;
    bool distanceFading = false;
    // Near and far fade distances; the fourth is the cull distance.
    float fadeDistances[4] = {0.0f, 0.0f, 3.4028235e38f, 3.4028235e38f};
    int32_t billboard = 0;
    int32_t moveWithCamera = 0;
    int32_t priority = 0;
    bool autoSwitchLights = true;
    bool lightsOn = false;
    Effect* effect = nullptr;

protected:
    AABB boundingBox;
    BoundingSphere boundingSphere;
    bool inRange = true;

private:
    void onInstanceDestroyed(NamedObject* object);

    platform::math::Vector3 effectivePosition;
    platform::math::Vector3 offset;
    platform::math::Vector3 ownPosition;
    platform::math::Quaternion rotation;
    platform::math::Vector3 scale{1.0f, 1.0f, 1.0f};
    platform::math::Matrix world;
    platform::math::Matrix preMatrix;
    bool boxDirty = true;
    bool sphereDirty = true;
    double cameraDistance = 0.0;
    platform::math::Vector3 lastEyePosition;
    RenderPassRules passRules;
    SceneGraph* sceneGraph = nullptr;
    OctreeNode* octreeNode = nullptr;
    // Keyed by object id, so the hand-over order does not change between runs.
    std::map<uint32_t, BaseObjekt*> instances;
    std::vector<BaseObjekt*> instanceList;
    BaseObjekt* instanceMaster = this;
};

}  // namespace Orvo
