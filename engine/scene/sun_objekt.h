#pragma once
// The sky object: a mesh object drawn as the sun, as a cloud layer or
// plainly, with a cloud cube texture turning at the cloud speed. Reads the
// mesh object's keys first, then SUN_DATA.

#include "engine/core/ref.h"
#include "engine/scene/mesh_objekt.h"

namespace Orvo {

class TextureCube;

class SunObjekt : public MeshObjekt {
public:
    enum SkyType : int32_t { SKY_SUN = 0, SKY_CLOUDS = 1, SKY_PLAIN = 2 };

    SunObjekt(XMLNode& node, ObjektManager* owner);
    ~SunObjekt() override;
    SunObjekt& operator=(const SunObjekt&) = delete;

    BaseObjekt* clone() const override { return new SunObjekt(*this); }
    // The base's update, then the clouds turn by frame time × cloud speed.
    void update(const Camera* camera) override;
    // The sky's values (strength, type, cloud rotation; the clouds' texture,
    // density and colour, or the scene's background map), then the mesh draw
    // with the scene's sky map as the sky texture.
    void drawThrough(EffectValues& values, const Camera& camera) override;
    BaseTexture* getSkyTexture() const override;
    // The mesh object's keys with TYPE "SUN" and SUN_DATA, so the sky reads
    // back as a sky.
    void writeConfig(XMLNode& node) override;

    TextureCube* getCloudTexture() const { return cloudTexture.get(); }

    // The sun light system hands a linked sky its cloud layer's values of
    // the time of day.
    void setCloudColor(const platform::math::Vector4& colour) {
        cloudColour[0] = colour.x;
        cloudColour[1] = colour.y;
        cloudColour[2] = colour.z;
        cloudColour[3] = colour.w;
    }
    void setCloudDensityOffset(float density, float offset) {
        cloudDensityOffset[0] = density;
        cloudDensityOffset[1] = offset;
    }
    void setCloudSpeed(float speed) { cloudSpeed = speed; }

    float sunStrength = 100.0f;
    int32_t skyType = SKY_SUN;
    // Grows with every update; never wrapped.
    float cloudRotation = 0.0f;
    float cloudSpeed = 0.1f;
    float cloudDensityOffset[2] = {1.0f, 0.0f};
    // Red, green, blue, alpha.
    float cloudColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

protected:
    // Shares the cloud texture.
    SunObjekt(const SunObjekt& other);

private:
    Ref<TextureCube> cloudTexture;
};

}  // namespace Orvo
