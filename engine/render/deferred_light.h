#pragma once
// One light of the deferred renderer: a point, directional or spot light,
// or a combination of several lights, with its colours, range, cone,
// intensity, shadow settings per quality level (off, low, medium, high) and
// parallel-split shadow-map values. Lights come from the DEFERRED_RENDERING
// node (active lights and templates), from the console (the three creation
// functions) and from scene objects, whose light attach points clone a
// template and bind the copy to themselves.
//
// The shadow quality in force is one process-wide value; every change is
// announced to all lights, which then drop their shadow maps.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/sigslot.h"
#include "engine/scene/scene_lights.h"
#include "platform/math/vector.h"

namespace platform::gfx {
class Texture;
}  // namespace platform::gfx

namespace Orvo {

class AttachPoint;
class XMLNode;

class DeferredLight : public SceneLight {
public:
    enum Type : int32_t { POINT = 1, DIRECTIONAL = 2, SPOT = 4, COMBINATION = 8 };
    enum ShadowType : int32_t { SHADOW_NONE = 0, SHADOW_STATIC = 1, SHADOW_TIMED = 2, SHADOW_DYNAMIC = 3 };
    // Quality levels index the per-quality tables.
    static constexpr int32_t QUALITY_COUNT = 4;
    using Color = std::array<float, 4>;  // red, green, blue, alpha

    // TYPE words ("POINT", "DIR", "SPOT", "COMBINATION"); others give 0.
    static int32_t typeFromWord(const std::wstring& word);
    // SHADOW_TYPE words ("STATIC", "TIMED", "DYNAMIC"); others give 0.
    static int32_t shadowTypeFromWord(const std::wstring& word);
    // 0xAARRGGBB as (r, g, b, a), each byte / 255.
    static Color colorFromArgb(uint32_t argb);

    // The quality in force for every light, 3 (high) at start. A change
    // emits shadowQualityChanged (new, old); values outside 0..3 are
    // refused and logged.
    static void setShadowQuality(int32_t quality);
    static int32_t getShadowQuality();
    static sigslot::signal2<const int32_t&, const int32_t&>& shadowQualityChanged();

    // A LIGHT node (NAME, TYPE, then the keys; see docs/render.md).
    explicit DeferredLight(XMLNode& node);
    DeferredLight(const std::wstring& name, int32_t type);
    // Every setting and a copy of every sub-light; no attach point, no
    // shadow maps, shadowDirty set.
    DeferredLight(const DeferredLight& other);
    DeferredLight& operator=(const DeferredLight&) = delete;
    ~DeferredLight() override;

    DeferredLight* clone() const override;
    // Binds the light (and every sub-light) to the attach point; the binding
    // ends when the point is destroyed. Null unbinds.
    void setAttachPoint(AttachPoint* point) override;
    AttachPoint* getAttachPoint() const { return attachPoint; }

    static DeferredLight* createPointLight(const std::wstring& name, const Color& color,
                                           const platform::math::Vector3& position, float radius, float intensity);
    static DeferredLight* createDirectionalLight(const std::wstring& name, const Color& color,
                                                 const platform::math::Vector3& direction, float intensity);
    static DeferredLight* createSpotLight(const std::wstring& name, const Color& color,
                                          const platform::math::Vector3& position,
                                          const platform::math::Vector3& direction, float radius, float theta,
                                          float intensity);

    // Drops the shadow-map resources; they are made again when needed.
    void releaseShadowMaps();
    void onShadowQualityChanged(const int32_t& quality, const int32_t& old);

    // Where the light is now: its own position and direction, moved by the
    // attach point's world matrix when bound.
    platform::math::Vector3 worldPosition() const;
    platform::math::Vector3 worldDirection() const;
    // The shadow type and map size of the quality in force.
    int32_t currentShadowType() const;
    int32_t currentShadowMapSize() const;

    int32_t type = DIRECTIONAL;
    platform::math::Vector3 position{0.0f, 0.0f, 0.0f};
    platform::math::Vector3 direction{0.0f, 1.0f, 0.0f};
    float theta = 45.0f;
    float radius = 1.0f;
    float intensity = 1.0f;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    Color ambientColor{0.0f, 0.0f, 0.0f, 0.0f};
    bool skylight = false;
    float falloffRadius = 1.0f;
    float falloffTheta = 1.0f;
    std::array<int32_t, QUALITY_COUNT> shadowTypes{0, 0, 0, 0};
    std::array<int32_t, QUALITY_COUNT> shadowMapSizes{0, 128, 256, 512};
    bool shadowDegrade = false;
    std::array<float, 3> shadowDegradeDistances;
    bool intensityFading = false;
    std::array<float, 2> fadingDistances;
    bool canUseSoftShadows = true;
    std::array<float, 3> shadowDensity{1.0f, 0.0f, 0.0f};
    bool shadowDirty = true;
    // The lighting step's shadow-map resources.
    std::array<std::shared_ptr<platform::gfx::Texture>, 3> shadowMaps;
    std::vector<std::shared_ptr<platform::gfx::Texture>> shadowMapList;
    std::vector<std::shared_ptr<platform::gfx::Texture>> shadowSplitList;
    int32_t pssmLevels = 1;
    float pssmLambda = 0.85f;
    std::array<float, 2> specularMultiplier{1.0f, 1.0f};

    const std::vector<DeferredLight*>& getSubLights() const { return subLights; }

private:
    void connectSignals();
    void readNode(XMLNode& node);
    void onAttachPointDestroyed(NamedObject* object);

    AttachPoint* attachPoint = nullptr;
    RefList<DeferredLight> subLights;
};

}  // namespace Orvo
