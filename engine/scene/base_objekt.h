#pragma once
// The base of every object that stands in the 3D scene: its description
// (transform, fading, transparency, mask colour, effect, pass rules,
// billboard and camera following, camera and light attach points, sounds),
// the world matrix with its signals, the bounding box and sphere, copies and
// instancing groups, the scene graph's links and hooks, lights switched by
// hand or by time, sounds played at the object. The kinds fill in
// calcBoundingBox and calcBoundingSphere, and override clone, build, draw
// and intersectRay where they have something to offer.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/bounding_volumes.h"
#include "engine/core/flag_set.h"
#include "engine/core/named_object.h"
#include "engine/core/ref.h"
#include "engine/core/sigslot.h"
#include "engine/scene/attach_point.h"
#include "engine/scene/render_pass_rules.h"
#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace Orvo {

class BaseTexture;
class Camera;
class SceneLight;
class Effect;
class EffectBundle;
class EffectValues;
class ObjektManager;
class PlayingSoundCue;
class SceneGraph;
class TextureCube;
class XMLNode;
struct OctreeNode;

class BaseObjekt : public AttachPointCarrier {
public:
    // A light of the deferred renderer hung on the object: switched on and
    // off with the object, by the scene-graph hooks or by a time of day.
    class LightAttachPoint : public AttachPoint {
    public:
        // The attach point's keys, then LIGHT_NAME, LIGHT_ON and LIGHT_OFF
        // (time and, when given, its spread for copies).
        explicit LightAttachPoint(XMLNode& node);
        // Name, attach point and times; a copy draws new switch times within
        // base ± spread (rand() / 32767.0), carries no light and is off.
        LightAttachPoint(const LightAttachPoint& other);
        LightAttachPoint& operator=(const LightAttachPoint&) = delete;
        // Takes its light out of the active set and releases it.
        ~LightAttachPoint() override;

        // Makes the light from its template on first use (no template: the
        // point is only marked on) and puts it into the active set.
        void switchOn();
        void switchOff();
        bool isOn() const { return on; }
        SceneLight* getLight() const { return light.get(); }
        const std::wstring& getLightName() const { return lightName; }
        float getOnTime() const { return onTime; }
        float getOffTime() const { return offTime; }
        void setTimes(float onAt, float offAt) {
            onTime = onAt;
            offTime = offAt;
        }
        // The attach point, then LIGHT_NAME, LIGHT_ON and LIGHT_OFF (the
        // switch time and its spread).
        void writeConfig(XMLNode& node) override;

    private:
        std::wstring lightName;
        Ref<SceneLight> light;
        float offTime = 1.5f, offBase = 1.5f, offSpread = 0.0f;
        float onTime = 3.5f, onBase = 3.5f, onSpread = 0.0f;
        bool on = false;
    };

    // A named cue of a sound bank that the object plays at its position.
    class PlayableSound : public NamedObject {
    public:
        // NAME, SOUNDBANK and CUE_NAME.
        explicit PlayableSound(XMLNode& node);
        // Name, bank and cue; nothing playing.
        PlayableSound(const PlayableSound& other);
        PlayableSound& operator=(const PlayableSound&) = delete;
        // Stops and releases every cue still playing.
        ~PlayableSound() override;

        // Starts the cue at the position; the sound keeps it until it stops.
        // A reference for the caller, or null.
        Ref<PlayingSoundCue> play(const platform::math::Vector3& position, const BaseObjekt* requester);
        void moveCues(const platform::math::Vector3& position);
        void stopAll();
        void onCueStopped(PlayingSoundCue& cue);

        const std::wstring& getSoundbank() const { return soundbank; }
        const std::wstring& getCueName() const { return cueName; }
        std::size_t getPlayingCount() const { return playing.size(); }
        // NAME, SOUNDBANK and CUE_NAME.
        void writeConfig(XMLNode& node) override;

    private:
        std::wstring soundbank;
        std::wstring cueName;
        // The references the bank handed over, one per cue still playing.
        std::vector<Ref<PlayingSoundCue>> playing;
        std::vector<const BaseObjekt*> requesters;
    };

    // Only a name: an object at the origin with the defaults.
    explicit BaseObjekt(const std::wstring& name);
    // The description node with every key of the base (BASE_DATA, TEXTURES,
    // SOUNDS, AMBIENT_SOUNDS), owned by the manager.
    BaseObjekt(XMLNode& node, ObjektManager* owner);
    // Hands its instancing group to the first member (in id order) when it
    // is the group's master; releases attach points and sounds.
    ~BaseObjekt() override;
    BaseObjekt& operator=(const BaseObjekt&) = delete;

    // A copy of the kind with one reference, which joined the group of this
    // object's root master; null for kinds that cannot be copied.
    virtual BaseObjekt* clone() const { return nullptr; }
    // Writes the description back: NAME, TYPE (empty here; the kinds that
    // can be read back name themselves), BASE_DATA with the transform, pass
    // rules, lights and camera attach points, TEXTURES, SOUNDS and
    // AMBIENT_SOUNDS. Only appends to the node.
    void writeConfig(XMLNode& node) override;
    // The number of build phases the object needs.
    virtual int32_t getKind() const { return 1; }
    virtual void build(const int32_t& phase) { (void)phase; }
    // Per update: sounds follow the object, billboards turn to the camera
    // and objects that move with it follow it.
    virtual void update(const Camera* camera);
    // With an active effect and a camera: the kind's drawThrough with the
    // values going to the active effect. A render pass has begun the
    // effect's pass.
    virtual void draw(const Camera* camera);
    // The kind's effect values and draw calls; the base draws nothing.
    virtual void drawThrough(EffectValues& values, const Camera& camera) {
        (void)values;
        (void)camera;
    }
    // The stored bounding box (not refreshed) through the owner.
    virtual void drawBoundingBox(uint32_t colour, bool solid);
    // Object space ray test; the base is never hit.
    virtual bool intersectRay(const platform::math::Vector3& origin, const platform::math::Vector3& direction,
                              float* distance) {
        (void)origin;
        (void)direction;
        (void)distance;
        return false;
    }

    // Scale, rotation, then translation to the effective position, after
    // the pre-matrix; marks the bounds for recomputation and moves the
    // attach points.
    void updateWorldMatrix();
    const platform::math::Matrix& getWorldMatrix() const { return world; }

    // The own position (without the camera offset).
    const platform::math::Vector3* getPosition() const { return &ownPosition; }
    const platform::math::Vector3& getEffectivePosition() const { return effectivePosition; }
    const platform::math::Vector3* getScale() const { return &scale; }
    const platform::math::Quaternion& getRotation() const { return rotation; }
    // Only a change recomputes the world matrix and emits the setter's
    // signal and changed; each says whether something changed.
    virtual bool setPosition(const platform::math::Vector3& position, bool update = true);
    virtual bool setScale(const platform::math::Vector3& newScale);
    // Degrees; yaw, pitch, roll.
    virtual bool setRotation(float yaw, float pitch, float roll);
    // Stored as given (not normalised).
    virtual bool setRotationQuaternion(const platform::math::Quaternion& rotation, bool update = true);
    virtual bool setRotationMatrix(const platform::math::Matrix& matrix, bool update = true);
    // Degrees; heading about y, attitude about z, bank about x.
    virtual bool setRotationEuler(float heading, float attitude, float bank, bool update = true);
    // Translation, scale and rotation decomposed from the matrix.
    virtual bool setTransform(const platform::math::Matrix& matrix, bool update = true);
    virtual void setVelocity(const platform::math::Vector3& velocity) { (void)velocity; }
    // Clamped to 0..1.
    virtual void setAlpha(const float& value);
    virtual void setMaskColor(float r, float g, float b, float a);
    const float* getMaskColor() const { return maskColor; }

    // Rotation read-outs in degrees: yaw, pitch, roll each in [0, 360); and
    // heading, attitude, bank.
    platform::math::Vector3 getYawPitchRoll() const;
    platform::math::Vector3 getHeadingAttitudeBank() const;

    // The bounding box, recomputed first when the transform changed.
    const AABB* refreshBoundingBox();
    const BoundingSphere* refreshBoundingSphere();
    virtual const AABB* getBoundingBox() { return refreshBoundingBox(); }
    virtual void calcBoundingBox() = 0;
    virtual void calcBoundingSphere() = 0;

    // Camera attach points (the first named "DEFAULT" unless the
    // description gives its own); null past the end.
    AttachPoint* getCameraAttachPoint(uint32_t index) const override {
        return index < cameraAttachPoints.size() ? cameraAttachPoints[index] : nullptr;
    }
    uint32_t getCameraAttachPointCount() const override { return uint32_t(cameraAttachPoints.size()); }
    const std::vector<LightAttachPoint*>& getLightAttachPoints() const { return lightAttachPoints; }
    ObjektManager* getOwner() const { return owner; }

    // Render-order keys and what the passes ask.
    bool isTransparent() const;
    bool isDrawable() const { return inRange || !getInstanceList().empty(); }
    bool isInRange() const { return inRange; }
    double* getCameraDistance() { return &cameraDistance; }
    int32_t* getPriority() { return &priority; }
    int32_t getMoveWithCamera() const { return moveWithCamera; }
    virtual Effect* getEffect() const { return effect; }
    EffectBundle* getEffectBundle() const { return effectBundle; }
    // The permutation of the effect bundle for the pass type and quality
    // (permutationForPass); the active effect changes, and the pass type is
    // recorded, only when the active effect has another name. Nothing
    // without a bundle or for an unknown pass type.
    virtual void selectTechnique(const int32_t& passType, const int32_t& quality);
    // The sky texture a lit draw reflects when the object does not use the
    // scene's environment map (TEX_SKY; the sky object's is the scene's).
    virtual BaseTexture* getSkyTexture() const;
    virtual bool isEnabledInPass(const std::vector<std::wstring>& path) const {
        return passRules.isEnabledInPass(path);
    }
    RenderPassRules& getPassRules() { return passRules; }
    const RenderPassRules& getPassRules() const { return passRules; }
    const platform::math::Vector3& getLastEyePosition() const { return lastEyePosition; }
    const platform::math::Matrix& getPreMatrix() const { return preMatrix; }

    // The camera hook before drawing: follows the camera (move with camera
    // 2 or more), turns to it (billboard 2 or more), measures the squared
    // distance from its eye and, without an explicit position, the distance
    // cull.
    virtual void calcCameraParams(const Camera& camera, const platform::math::Vector3* position);
    // Hands the sun's light to the object's active effect (g_LightDir,
    // g_LightDiffuse, g_LightAmbient); nothing without one.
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

    // The lights of the light attach points, all at once.
    virtual void switchLightsOn();
    virtual void switchLightsOff();
    // Switches each light by its on window (from its on time to its off
    // time, wrapping past the end) while automatic switching is on and the
    // object is in a scene graph.
    virtual void autoSwitchLights(const float& time);
    // A non-zero automatic sets automatic switching (never clears it).
    virtual void setLightsOn(const bool& on, const int32_t& automatic);

    // The object's sound of that name at its position (not when another
    // object is named as requester); a reference for the caller, or null.
    virtual Ref<PlayingSoundCue> playSound(const std::wstring& name, const BaseObjekt* requester);
    // Once per object: a random number of random ambient sounds.
    virtual void startAmbientSounds();
    virtual void updateSoundPositions();
    const std::vector<PlayableSound*>& getSounds() const { return sounds; }
    const std::vector<std::wstring>& getAmbientSoundNames() const { return ambientSoundNames; }

    // Instancing: a group of objects drawn through their master.
    virtual bool supportsInstancing() const { return false; }
    BaseObjekt* getInstanceMaster() const { return instances.empty() ? instanceMaster : const_cast<BaseObjekt*>(this); }
    // Adds the object to the group of this object's root master; false for
    // null, this object's own chain, or a member already in the group.
    bool addInstance(BaseObjekt* instance);
    // Hands this object and the members of its own group to the master.
    void setInstanceMaster(BaseObjekt* master);
    const std::map<uint32_t, BaseObjekt*>& getInstances() const { return instances; }
    void addToInstanceList(BaseObjekt* object) {
        settleInstanceList();
        instanceList.push_back(object);
    }
    void clearInstanceList() {
        instanceList.clear();
        goneFromInstanceList.clear();
    }
    const std::vector<BaseObjekt*>& getInstanceList() const {
        settleInstanceList();
        return instanceList;
    }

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

    // Description values.
    bool transparent = false;
    float alpha = 1.0f;
    bool distanceFading = false;
    // Near and far fade distances; the fourth is the cull distance.
    float fadeDistances[4] = {0.0f, 0.0f, 3.4028235e38f, 3.4028235e38f};
    int32_t billboard = 0;
    int32_t moveWithCamera = 0;
    int32_t priority = 0;
    bool autoSwitch = true;
    bool lightsOn = false;
    uint32_t lightType = 0;
    bool insertInSceneGraph = true;
    bool useStandardEnv = false;
    TextureCube* skyCube = nullptr;
    FlagSet flags;
    int32_t ambientMin = 0;
    int32_t ambientMax = 0;
    Effect* effect = nullptr;
    int32_t lastPassType = -1;

protected:
    // The copy for clone: every setting, new attach points and sounds; the
    // copy joins the group of the source's root master.
    BaseObjekt(const BaseObjekt& other);

    AABB boundingBox;
    BoundingSphere boundingSphere;
    bool inRange = true;
    ObjektManager* owner = nullptr;
    EffectBundle* effectBundle = nullptr;

private:
    void onInstanceDestroyed(NamedObject* object);
    // Takes the members destroyed since the list was read out of it, in one
    // pass that keeps the order of the rest.
    void settleInstanceList() const;
    void readDescription(XMLNode& node);
    void readBaseData(XMLNode& data);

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
    float maskColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    platform::math::Vector3 lastEyePosition;
    RenderPassRules passRules;
    SceneGraph* sceneGraph = nullptr;
    OctreeNode* octreeNode = nullptr;
    RefList<AttachPoint> cameraAttachPoints;
    RefList<LightAttachPoint> lightAttachPoints;
    RefList<PlayableSound> sounds;
    std::vector<std::wstring> ambientSoundNames;
    bool ambientStarted = false;
    // Keyed by object id, so the hand-over order does not change between runs.
    std::map<uint32_t, BaseObjekt*> instances;
    // The frame's list, and its members destroyed since it was last read:
    // a group torn down member by member costs one pass over the list, not
    // one each.
    mutable std::vector<BaseObjekt*> instanceList;
    mutable std::unordered_set<const NamedObject*> goneFromInstanceList;
    BaseObjekt* instanceMaster = this;
};

}  // namespace Orvo
