#pragma once
// The pass types the scene objects know, the permutation of an effect bundle
// each chooses, and EffectValues, through which an object sets the values of
// its active effect by name. The scene objects' draws (objekt_effect.h) and
// the base object's own light values build on these.
#include <cstdint>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace Orvo {

class BaseTexture;
class Effect;

// The pass types (the render pass's technique numbers) the objects know.
namespace ObjektPass {
constexpr int32_t DIFFUSE = 0, DEPTH = 1, DEPTH_LINEAR = 2, DEPTH_WATER = 3, SHADOW = 4, SPECIAL = 5, NORMAL = 6,
                  MASK = 7, SSOA = 8, DEFERRED_3RT = 9, DEFERRED_1RT = 10, DISTANCE = 11;
}

// The permutation a pass type and quality (0 off, 1 low, 2 medium, 3 high)
// choose: "Render", "RenderDepth", ..., the shadow pass by quality; null for
// a pass type the objects do not know, which keeps the current choice.
const wchar_t* permutationForPass(int32_t passType, int32_t quality);

// Lighting (specular, emissive, shadow, reflection) is set for the diffuse,
// shadow and three-target deferred passes; bump mapping for those and the
// ambient-occlusion pass.
bool isLitPass(int32_t passType);
bool isBumpedPass(int32_t passType);

// Sets values by name on an effect; with no effect (or a name it lacks)
// nothing is set. Tests derive from it to record what an object sets.
class EffectValues {
public:
    explicit EffectValues(Effect* effect) : effect(effect) {}
    virtual ~EffectValues() = default;
    EffectValues(const EffectValues&) = delete;
    EffectValues& operator=(const EffectValues&) = delete;

    virtual void setMatrix(const char* name, const platform::math::Matrix& value);
    virtual void setMatrixTranspose(const char* name, const platform::math::Matrix& value);
    virtual void setFloat(const char* name, float value);
    virtual void setInt(const char* name, int32_t value);
    virtual void setBool(const char* name, bool value);
    virtual void setVector(const char* name, const platform::math::Vector4& value);
    // Raw floats (a float2, a float3, ...), up to the parameter's size.
    virtual void setFloats(const char* name, const float* values, uint32_t count);
    virtual void setVectorArray(const char* name, const platform::math::Vector4* values, uint32_t count);
    // Null sets no texture (the sampler reads zero).
    virtual void setTexture(const char* name, BaseTexture* texture);
    // Values changed inside the pass reach the next draw.
    virtual void commitChanges();

    Effect* getEffect() const { return effect; }

private:
    Effect* effect;
};

// The sun's light: g_LightDir, g_LightDiffuse, g_LightAmbient.
void setLightValues(EffectValues& values, const platform::math::Vector3& direction,
                    const platform::math::Vector4& diffuse, const platform::math::Vector4& ambient);

}  // namespace Orvo
