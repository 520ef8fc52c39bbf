#pragma once
// The sun's light for the 3D scene: its direction, diffuse and ambient
// colours and the sky, background and environment maps, with a signal after
// every update. So far it holds the values it is given; the time of day
// that will drive them is not there yet.

#include "engine/core/sigslot.h"
#include "platform/math/vector.h"

namespace Orvo {

class BaseTexture;

class SunLightSystem : public sigslot::has_slots<sigslot::single_threaded> {
public:
    const platform::math::Vector3& getLightDir() const { return lightDir; }
    const platform::math::Vector4& getLightDiffuse() const { return lightDiffuse; }
    const platform::math::Vector4& getLightAmbient() const { return lightAmbient; }
    BaseTexture* getSkyMap() const { return skyMap; }
    BaseTexture* getBackgroundMap() const { return backgroundMap; }
    BaseTexture* getEnvironmentMap() const { return environmentMap; }

    // Takes new light values and emits lightChanged.
    void setLight(const platform::math::Vector3& direction, const platform::math::Vector4& diffuse,
                  const platform::math::Vector4& ambient) {
        lightDir = direction;
        lightDiffuse = diffuse;
        lightAmbient = ambient;
        lightChanged.emit();
    }
    // The maps are not owned; each may be none.
    void setMaps(BaseTexture* sky, BaseTexture* background, BaseTexture* environment) {
        skyMap = sky;
        backgroundMap = background;
        environmentMap = environment;
    }

    sigslot::signal0<> lightChanged;

private:
    platform::math::Vector3 lightDir{0.0f, -1.0f, 0.0f};
    platform::math::Vector4 lightDiffuse{1.0f, 1.0f, 1.0f, 1.0f};
    platform::math::Vector4 lightAmbient{0.0f, 0.0f, 0.0f, 1.0f};
    BaseTexture* skyMap = nullptr;
    BaseTexture* backgroundMap = nullptr;
    BaseTexture* environmentMap = nullptr;
};

}  // namespace Orvo
