#pragma once
// The post effects with a front end of their own over the value block: each
// reads a child node of the POSTEFFECT entry and, before each draw, writes
// camera-, time- or sun-dependent values into the block. createPostEffect
// picks the kind by the TYPE attribute.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/render/post_effect.h"
#include "platform/math/vector.h"

namespace Orvo {

class SunLightSystem;

// "DOF_COMBINE", "COMBINATION", "MASK", "MOTION_BLUR", "WEATHER",
// "GODRAYS"; any other TYPE (or none) is a plain PostEffect.
PostEffect* createPostEffect(XMLNode& node, PostEffectRenderer* chain, PostEffectGBuffer* deferredRenderer);

// Depth of field (child FOCAL: FOCAL_DIST, FOCAL_LENGTH, MAX_BLUR,
// USE_CAMERA_PARAMS). Before each draw: float 1 = focal distance / depth
// range, vector 1 = (MAX_BLUR, depth range / focal length, ...), from the
// camera's focus when it has one and USE_CAMERA_PARAMS is on.
class PE_DOFCombine : public PostEffect {
public:
    PE_DOFCombine(XMLNode& node, PostEffectRenderer* chain, PostEffectGBuffer* deferredRenderer);
    PostEffect* clone() const override { return new PE_DOFCombine(*this); }
    // FLOAT aliases with PARAM_NR 0 to 3: MAX_BLUR, FOCAL_DIST, FOCAL_LENGTH,
    // USE_CAMERA_PARAMS (above 0).
    bool setFloatParam(const std::wstring& name, float value) override;
    void setCameraParams(Camera* camera) override;

    float focalDistance = 50.0f;
    float focalLength = 10.0f;
    float maxBlur = 1.0f;
    bool useCameraParams = true;
};

// A group of post effects (its POSTEFFECT children, made through
// createPostEffect) drawn as one; the group's SKIP_PRIORITY replaces the
// children's.
class PE_Combiniation : public PostEffect {
public:
    PE_Combiniation(XMLNode& node, PostEffectRenderer* chain, PostEffectGBuffer* deferredRenderer);
    ~PE_Combiniation() override;
    PostEffect* clone() const override;
    bool attachToChain() override;
    bool detachFromChain() override;
    void render(Camera* camera) override;
    void loadEffect() override;
    void update(double& seconds) override;
    void onTargetSizeChanged() override;
    PostEffect* findEffect(const std::wstring& name) override;
    void setSkipPriority(uint32_t value) override;
    void setSkipLevel(uint32_t value) override;
    void setEnabled(bool value) override;
    void setDeferred(bool value) override;
    // Every child renderable (a group without children is).
    bool isRenderable() const override;

    const std::vector<PostEffect*>& getChildren() const { return children; }

protected:
    PE_Combiniation(const PE_Combiniation& other);
    RefList<PostEffect> children;
};

// Two images combined under a mask (child MASK_PARAMS); the shader reads
// the choices from the block.
class PE_Mask : public PostEffect {
public:
    enum Source : int32_t { COLOR = 0, EXTRA = 1, ORIGINAL = 2, ACTUAL = 3 };
    PE_Mask(XMLNode& node, PostEffectRenderer* chain, PostEffectGBuffer* deferredRenderer);
    PostEffect* clone() const override { return new PE_Mask(*this); }

    int32_t srcSource = COLOR;
    int32_t dstSource = COLOR;
    int32_t maskSource = COLOR;
    bool invertSrc = false;
    bool invertDst = false;
    bool invertMask = false;
    bool swap = false;
    bool alphaBlend = false;
};

// Motion blur from the previous frame's view-projection. Floats 1 and 2
// are kept in the shader's units (1/20, and 1/(20 x display width)); reads
// and writes by index or FLOAT alias convert.
class PE_MotionBlur : public PostEffect {
public:
    PE_MotionBlur(XMLNode& node, PostEffectRenderer* chain, PostEffectGBuffer* deferredRenderer);
    PostEffect* clone() const override { return new PE_MotionBlur(*this); }
    bool setFloatParam(const std::wstring& name, float value) override;
    float getFloatParam(const std::wstring& name) const override;
    void setFloatByIndex(float value, int32_t index) override;
    float getFloatByIndex(int32_t index) const override;
    // Matrix 1: the inverse of the camera's view-projection.
    void setCameraParams(Camera* camera) override;
    // Matrix 2: the camera's view-projection, for the next frame.
    void afterRender(Camera* camera) override;
    // The divisor of float 2: 20 x the display width (at least 1 pixel).
    static float widthUnit();
};

// Precipitation over the image, turned with the camera's heading and
// stretched when looking up or down (child WEATHER_PARAMS).
class PE_Weather : public PostEffect {
public:
    PE_Weather(XMLNode& node, PostEffectRenderer* chain, PostEffectGBuffer* deferredRenderer);
    PostEffect* clone() const override { return new PE_Weather(*this); }
    void setCameraParams(Camera* camera) override;
    // The heading of a horizontal direction: atan(z / x), + pi when x < 0;
    // pi/2 along +z (and for no direction), 3pi/2 along -z.
    static float heading(float x, float z);

    platform::math::Vector3 positionFactor{0.001f, -0.01f, 0.001f};
    float stretchBase = 0.0f;
    float stretchMax = 0.0f;
    float alphaBase = 0.0f;
    float alphaMax = 0.0f;
};

// One value of the god rays per day phase of the sun, the blend for the
// current time, and its factor.
struct GodrayParam {
    std::array<float, 4> phaseValues{};
    float current = 0.0f;
    float factor = 0.0f;
    // One to four blank-separated floats: the last one given fills the
    // phases after it.
    void readValues(const std::wstring& text);
};

// Light shafts from the sun (child GODRAY_PARAMS).
class PE_Godrays : public PostEffect {
public:
    PE_Godrays(XMLNode& node, PostEffectRenderer* chain, PostEffectGBuffer* deferredRenderer);
    PostEffect* clone() const override { return new PE_Godrays(*this); }
    // Blends the phase values and colours for the sun's time (the time of
    // the block is not advanced).
    void update(double& seconds) override;
    bool setFloatParam(const std::wstring& name, float value) override;
    bool setVectorParam(const std::wstring& name, const platform::math::Vector4& value) override;
    bool setMatrixParam(const std::wstring& name, const platform::math::Matrix& value) override;
    void setVectorByIndex(const platform::math::Vector4& value, int32_t index) override;
    void setMatrixByIndex(const platform::math::Matrix& value, int32_t index) override;
    float getFloatParam(const std::wstring& name) const override;
    platform::math::Vector4 getVectorByIndex(int32_t index) const override;
    void setCameraParams(Camera* camera) override;
    // The sun the rays come from; null (the start) takes the engine's
    // scene graph's.
    void setSunLightSystem(SunLightSystem* sunValue) { sun = sunValue; }

    bool useInterpolation = false;
    GodrayParam strength, linStrength, expStrength, length;
    std::array<platform::math::Vector4, 4> phaseColors{};
    platform::math::Vector4 currentColor{};
    platform::math::Vector4 fixedColor{};

private:
    SunLightSystem* currentSun() const;
    GodrayParam* paramAt(int32_t index);
    const GodrayParam* paramAt(int32_t index) const;
    SunLightSystem* sun = nullptr;
};

}  // namespace Orvo
