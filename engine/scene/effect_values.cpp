/*
 * Chooses permutation names by pass type and writes shader values by name. The setters share one
 * path: handleOf finds the compiled effect and looks the name up again on each call, and the value
 * is written only if a handle comes back, so an object can offer values that a given shader does
 * not declare. Inside an open pass, the writes must be followed by commitChanges before the draw
 * that needs them. setLightValues uses the virtual setters, so a derived class receives the light
 * values too.
 */
#include "engine/scene/effect_values.h"

#include "engine/resources/effects/effect.h"
#include "engine/resources/textures/base_texture.h"
#include "platform/gfx/effect/effect.h"

namespace Orvo {

using platform::math::Matrix;
using platform::math::Vector3;
using platform::math::Vector4;
namespace gfx = platform::gfx;

const wchar_t* permutationForPass(int32_t passType, int32_t quality) {
    switch (passType) {
    case ObjektPass::DIFFUSE: return L"Render";
    case ObjektPass::DEPTH: return L"RenderDepth";
    case ObjektPass::DEPTH_LINEAR: return L"RenderDepthLinear";
    case ObjektPass::DEPTH_WATER: return L"RenderWaterDepth";
    // Quality matters for this pass alone. Any value outside 1 to 3 falls back to the plain
    // "Render", so shadow quality 0 draws with the same permutation as the diffuse pass.
    case ObjektPass::SHADOW:
        switch (quality) {
        case 1: return L"RenderShadowLOW";
        case 2: return L"RenderShadowMED";
        case 3: return L"RenderShadowHIGH";
        default: return L"Render";
        }
    // Shares its permutation with DEFERRED_3RT, but isLitPass counts only the latter, so the two
    // pass types are not interchangeable.
    case ObjektPass::SPECIAL: return L"Render_Deferred_3Rts";
    case ObjektPass::NORMAL: return L"RenderNormal";
    case ObjektPass::MASK: return L"RenderMask";
    case ObjektPass::SSOA: return L"RenderSSOA";
    case ObjektPass::DEFERRED_3RT: return L"Render_Deferred_3Rts";
    case ObjektPass::DEFERRED_1RT: return L"Render_Deferred_1Rt";
    case ObjektPass::DISTANCE: return L"RenderDistance";
    default: return nullptr;
    }
}

bool isLitPass(int32_t passType) {
    return passType == ObjektPass::DIFFUSE || passType == ObjektPass::SHADOW || passType == ObjektPass::DEFERRED_3RT;
}

bool isBumpedPass(int32_t passType) { return isLitPass(passType) || passType == ObjektPass::SSOA; }

// --- values by name -----------------------------------------------------------

namespace {

// The compiled effect and the parameter of that name; the null handle when
// either is missing.
gfx::ParameterHandle handleOf(Effect* effect, const char* name, gfx::Effect*& compiled) {
    // The compiled effect goes out through the reference before the lookup. A handle that tests
    // true therefore implies a non-null compiled pointer, which is why the setters use it without
    // a check of their own.
    compiled = effect ? effect->getD3DXEffect() : nullptr;
    return compiled ? compiled->getParameterByName(name) : gfx::ParameterHandle();
}

}  // namespace

void EffectValues::setMatrix(const char* name, const Matrix& value) {
    gfx::Effect* compiled = nullptr;
    if (const gfx::ParameterHandle handle = handleOf(effect, name, compiled)) compiled->setMatrix(handle, value);
}

void EffectValues::setMatrixTranspose(const char* name, const Matrix& value) {
    gfx::Effect* compiled = nullptr;
    if (const gfx::ParameterHandle handle = handleOf(effect, name, compiled))
        compiled->setMatrixTranspose(handle, value);
}

void EffectValues::setFloat(const char* name, float value) {
    gfx::Effect* compiled = nullptr;
    if (const gfx::ParameterHandle handle = handleOf(effect, name, compiled)) compiled->setFloat(handle, value);
}

void EffectValues::setInt(const char* name, int32_t value) {
    gfx::Effect* compiled = nullptr;
    if (const gfx::ParameterHandle handle = handleOf(effect, name, compiled)) compiled->setInt(handle, value);
}

void EffectValues::setBool(const char* name, bool value) {
    gfx::Effect* compiled = nullptr;
    if (const gfx::ParameterHandle handle = handleOf(effect, name, compiled)) compiled->setBool(handle, value);
}

void EffectValues::setVector(const char* name, const Vector4& value) {
    gfx::Effect* compiled = nullptr;
    if (const gfx::ParameterHandle handle = handleOf(effect, name, compiled)) compiled->setVector(handle, value);
}

void EffectValues::setFloats(const char* name, const float* values, uint32_t count) {
    gfx::Effect* compiled = nullptr;
    // The platform call takes a size in bytes, not a count: 3 floats become 12 bytes. The caller's
    // array must hold at least count values.
    if (const gfx::ParameterHandle handle = handleOf(effect, name, compiled))
        compiled->setValue(handle, values, count * uint32_t(sizeof(float)));
}

void EffectValues::setVectorArray(const char* name, const Vector4* values, uint32_t count) {
    gfx::Effect* compiled = nullptr;
    if (const gfx::ParameterHandle handle = handleOf(effect, name, compiled))
        compiled->setVectorArray(handle, values, count);
}

void EffectValues::setTexture(const char* name, BaseTexture* texture) {
    gfx::Effect* compiled = nullptr;
    // A null texture is still written, which clears the binding; skipping the call would leave the
    // previous object's texture in place.
    if (const gfx::ParameterHandle handle = handleOf(effect, name, compiled))
        compiled->setTexture(handle, texture ? texture->getBaseTexture() : nullptr);
}

void EffectValues::commitChanges() {
    gfx::Effect* compiled = effect ? effect->getD3DXEffect() : nullptr;
    // Outside a pass there is nothing to commit, since values set before a pass begins are applied
    // when it begins.
    if (compiled && compiled->isInPass()) compiled->commitChanges();
}

void setLightValues(EffectValues& values, const Vector3& direction, const Vector4& diffuse, const Vector4& ambient) {
    // The direction is copied into a plain array so that exactly three floats are sent, while both
    // colours go as full four-component vectors.
    const float dir[3] = {direction.x, direction.y, direction.z};
    values.setFloats("g_LightDir", dir, 3);
    values.setVector("g_LightDiffuse", diffuse);
    values.setVector("g_LightAmbient", ambient);
}

}  // namespace Orvo
