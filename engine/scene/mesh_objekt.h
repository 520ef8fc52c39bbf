#pragma once
// A scene object that shows a static mesh of the mesh store, taken by
// MESH_DATA's NAME (or the object's own name without one; one reference
// held) with the material values of the engine's material model (bump,
// parallax, specular, emissive, reflection, shadow receiving): its bounds
// follow the mesh's local box through the world matrix, a ray is tested
// against the mesh in object space, and it draws each subset with its
// material through its effect. With SWITCH_EMISSIVE_OFF its glow follows its lights.

#include "engine/core/ref.h"
#include "engine/scene/base_objekt.h"

namespace Orvo {

class StaticMesh;
class BaseTexture;

// The engine's material model for a mesh object, as its description gives it.
struct MeshMaterialValues {
    float bumpAmount = 0.0f;
    float parallaxAmount[2] = {0.0f, 0.0f};
    // Minimum and maximum.
    int32_t parallaxSamples[2] = {5, 50};
    int32_t parallaxLodThreshold = 1;
    BaseTexture* bumpTexture = nullptr;
    float reflectionAmount = 0.0f;
    BaseTexture* reflectionTexture = nullptr;
    float specularAmount = 0.0f;
    float specularPower = 55.0f;
    // What is drawn now; the amount is what the lights switch it back to.
    float currentEmissive = 0.0f;
    float emissiveAmount = 0.0f;
    // 1 - SHADOW_RECEIVE: 0 receives shadows fully.
    float shadow = 0.0f;
    BaseTexture* diffuseTexture = nullptr;
    bool overrideDiffuse = false;
    bool hasBumpTexture = false;
    bool hasReflectionTexture = false;
    bool takeEmissiveParams = false;
    bool takeSpecularParams = false;
    bool switchEmissiveOff = false;
    // DAMAGE_PARAMS.
    float impulseThreshold = 1.0f;
    float penetrationDepth = 0.5f;
    float maxDeformDistance = 0.5f;
};

class MeshObjekt : public BaseObjekt {
public:
    MeshObjekt(XMLNode& node, ObjektManager* owner);
    ~MeshObjekt() override;
    MeshObjekt& operator=(const MeshObjekt&) = delete;

    BaseObjekt* clone() const override { return new MeshObjekt(*this); }
    void calcBoundingBox() override;
    void calcBoundingSphere() override;
    // The ray moved into object space with the inverse world matrix, so a
    // scaled or turned mesh is hit where it is drawn.
    bool intersectRay(const platform::math::Vector3& origin, const platform::math::Vector3& direction,
                      float* distance) override;
    // Lighting, material, bump, reflection and transforms, then each subset
    // with its material's values (once per instance with the instancing
    // switch on). Nothing without a mesh.
    void drawThrough(EffectValues& values, const Camera& camera) override;
    // The lights, and with switch emissive off the glow along with them.
    void switchLightsOn() override;
    void switchLightsOff() override;
    void autoSwitchLights(const float& time) override;
    // The object's keys, then TYPE "MESH", MESH_DATA and the set textures.
    void writeConfig(XMLNode& node) override;

    StaticMesh* getMesh() const { return mesh.get(); }

    // The material values of MESH_DATA and TEXTURES, copied with the object.
    MeshMaterialValues material;

protected:
    MeshObjekt(const MeshObjekt& other);

private:
    void readMeshData(const XMLNode& data);
    void readTextures(const XMLNode& textures);

    Ref<StaticMesh> mesh;
};

}  // namespace Orvo
