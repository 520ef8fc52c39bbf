#pragma once
// Mesh objects the render passes treat as surfaces: water (moving waves,
// Fresnel reflection, underwater fog) with two clip planes through its
// surface for the reflection and refraction images, ice (water with a
// surface texture and colour blend factors) and reflecting surfaces (the
// water's members, their own draw). Each reads the mesh object's keys
// first, then its own child node (WATER_DATA, then ICE_DATA for ice).

#include "engine/scene/mesh_objekt.h"
#include "engine/scene/objekt_effect.h"
#include "platform/math/plane.h"

namespace Orvo {

class BaseTexture;

class WaterObjekt : public MeshObjekt {
public:
    WaterObjekt(XMLNode& node, ObjektManager* owner);
    WaterObjekt& operator=(const WaterObjekt&) = delete;

    BaseObjekt* clone() const override { return new WaterObjekt(*this); }
    // The base's update, then the water time grows by the engine's frame time.
    void update(const Camera* camera) override;
    // The diffuse pass at quality 1 to 3: "RenderWater" (quality 1) or
    // "RenderWaterHIGH"; other passes as any object.
    void selectTechnique(const int32_t& passType, const int32_t& quality) override;
    // The surface through the effect with the water's values.
    void drawThrough(EffectValues& values, const Camera& camera) override;
    // What the draw hands the effect.
    WaterDrawValues getDrawValues() const;
    // The mesh object's keys with TYPE "WATER" and WATER_DATA, so the
    // water reads back as water.
    void writeConfig(XMLNode& node) override;

    // Both planes from the world matrix: through the surface raised by the
    // larger wave height + 0.01 along the object's up axis; the reflection
    // plane's normal points up that axis, the refraction plane's down.
    void updatePlanes();
    const platform::math::Plane* getReflectionPlane() const { return &reflectionPlane; }
    const platform::math::Plane* getRefractionPlane() const { return &refractionPlane; }
    const float* getMaxRefractDepth() const { return &maxRefractDepth; }

    // Seconds of waves so far; never wrapped.
    double waterTime = 0.0;
    float fresnelFactor = 1.33f;
    // Red, green, blue, alpha.
    float waterColour[4] = {0.6f, 0.72f, 1.0f, 1.0f};
    float fogColour[4] = {0.71f, 0.75f, 0.85f, 0.25f};
    float waterSpeed[2] = {0.0f, 0.0f};
    float waterTiling[2] = {1.0f, 1.0f};
    float waveTiling[2] = {10.0f, 10.0f};
    float waveHeight[2] = {0.0f, 0.0f};
    float maxRefractDepth = 200.0f;

protected:
    WaterObjekt(const WaterObjekt& other);
    // WATER_DATA of the saved form, with TYPE set to the kind's.
    void writeWaterConfig(XMLNode& node, const wchar_t* type);

private:
    void readWaterData(const XMLNode& data);
    void onTransformChanged(BaseObjekt& object);

    platform::math::Plane reflectionPlane;
    platform::math::Plane refractionPlane;
};

class IceObjekt : public WaterObjekt {
public:
    IceObjekt(XMLNode& node, ObjektManager* owner);
    IceObjekt& operator=(const IceObjekt&) = delete;

    BaseObjekt* clone() const override { return new IceObjekt(*this); }
    // The surface texture and the blend factors, then the water's draw.
    void drawThrough(EffectValues& values, const Camera& camera) override;
    // The water's keys with TYPE "ICE" and ICE_DATA.
    void writeConfig(XMLNode& node) override;

    // SURFACE_TEXTURE by name (no reference), null when unknown.
    BaseTexture* surfaceTexture = nullptr;
    float colourLerps[3] = {0.8f, 0.8f, 0.25f};

protected:
    IceObjekt(const IceObjekt& other) = default;
};

class ReflektionObjekt : public WaterObjekt {
public:
    ReflektionObjekt(XMLNode& node, ObjektManager* owner) : WaterObjekt(node, owner) {}
    ReflektionObjekt& operator=(const ReflektionObjekt&) = delete;

    BaseObjekt* clone() const override { return new ReflektionObjekt(*this); }
    // The diffuse pass at quality 1 to 3: "RenderReflection".
    void selectTechnique(const int32_t& passType, const int32_t& quality) override;
    // The water's keys with TYPE "REFLECTION".
    void writeConfig(XMLNode& node) override;

protected:
    ReflektionObjekt(const ReflektionObjekt& other) = default;
};

}  // namespace Orvo
