#pragma once
// Procedural parameters: small expression trees read from a configuration
// node that map a point (u, v) of a terrain's unit square to a value,
// normally between 0 and 1. Leaves measure something at the point (distance
// from a centre, terrain height or slope, a texture channel, noise, a
// constant); combiners join their children. Every kind applies its own
// INVERT (1 - value) when it is evaluated. Trees are fixed once built; a
// tree owns its children.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/core/ref.h"
#include "engine/core/sigslot.h"
#include "platform/math/vector.h"

namespace Orvo {

class HeightMap;
class Texture2D;
class XMLNode;

class Parameter {
public:
    Parameter() = default;
    virtual ~Parameter() = default;

    virtual float evaluate(float u, float v) const = 0;
    // The scalar value in all four components unless the kind has a
    // vector form.
    virtual platform::math::Vector4 evaluate4(float u, float v) const;
    // A deep copy.
    virtual std::unique_ptr<Parameter> clone() const = 0;

    bool invert = false;

protected:
    Parameter(const Parameter&) = default;
    Parameter& operator=(const Parameter&) = default;
    float inv(float value) const { return invert ? 1.0f - value : value; }
    platform::math::Vector4 inv(const platform::math::Vector4& value) const;
    // INVERT, which every kind reads.
    void readBase(const XMLNode& node);
};

// Builds the tree of a parameter node; the node's TYPE picks the kind (a
// missing or unknown TYPE gives a constant).
std::unique_ptr<Parameter> createParameter(const XMLNode& node);

// STATIC: VALUE (1) and VECTOR (up to four numbers, the rest 0).
class ParameterStatic : public Parameter {
public:
    explicit ParameterStatic(const XMLNode& node);
    ParameterStatic(float value, const platform::math::Vector4& vector) : value(value), vector(vector) {}
    float evaluate(float u, float v) const override;
    platform::math::Vector4 evaluate4(float u, float v) const override;
    std::unique_ptr<Parameter> clone() const override;

    float value = 1.0f;
    platform::math::Vector4 vector{0.0f, 0.0f, 0.0f, 0.0f};
};

// DIST: value[0] at the centre blending to value[1] from the falloff's
// second distance outwards.
class ParameterDist : public Parameter {
public:
    explicit ParameterDist(const XMLNode& node);
    ParameterDist(const platform::math::Vector2& centre, const platform::math::Vector2& falloff,
                  const platform::math::Vector2& value)
        : centre(centre), falloff(falloff), value(value) {}
    float evaluate(float u, float v) const override;
    std::unique_ptr<Parameter> clone() const override;

    platform::math::Vector2 centre{0.5f, 0.5f};
    platform::math::Vector2 falloff{0.0f, 0.5f};
    platform::math::Vector2 value{0.0f, 0.0f};
};

// How HEIGHT and NORMAL find their terrain by name; by default the engine's
// object manager and a cast of the object. Tests set their own (an empty
// function restores the default).
using TerrainLookup = std::function<HeightMap*(const std::wstring& name)>;
void setParameterTerrainLookup(TerrainLookup lookup);
HeightMap* findParameterTerrain(const std::wstring& name);

// HEIGHT and NORMAL: 1 inside the band (min, max) with soft edges of width
// transition, 0 outside; what is measured is the kind's.
class ParameterBand : public Parameter {
public:
    float evaluate(float u, float v) const override;

    float min = 0.0f;
    float max = 90.0f;
    float transition = 0.0f;
    std::wstring terrainName;

protected:
    ParameterBand() = default;
    void readBand(const XMLNode& node);
    virtual float measure(HeightMap& terrain, float u, float v) const = 0;
};

// HEIGHT: the terrain height at the point.
class ParameterHeight : public ParameterBand {
public:
    explicit ParameterHeight(const XMLNode& node) { readBand(node); }
    std::unique_ptr<Parameter> clone() const override;

protected:
    float measure(HeightMap& terrain, float u, float v) const override;
};

// NORMAL: the terrain's slope at the point in degrees (smooth normal).
class ParameterNormal : public ParameterBand {
public:
    explicit ParameterNormal(const XMLNode& node) { readBand(node); }
    std::unique_ptr<Parameter> clone() const override;

protected:
    float measure(HeightMap& terrain, float u, float v) const override;
};

// The combiners over their PARAMETER children, in order.
class ParameterCombiner : public Parameter {
public:
    ~ParameterCombiner() override;
    platform::math::Vector4 evaluate4(float u, float v) const override;
    // Appends a child; null is ignored.
    void addChild(std::unique_ptr<Parameter> child);
    const std::vector<std::unique_ptr<Parameter>>& getChildren() const { return children; }

protected:
    ParameterCombiner() = default;
    ParameterCombiner(const ParameterCombiner& other);
    void readChildren(const XMLNode& node);
    // The value without children, and the fold of two values.
    virtual float empty() const = 0;
    virtual float fold(float a, float b) const = 0;
    float combine(float u, float v) const;

    std::vector<std::unique_ptr<Parameter>> children;
};

class ParameterMAX : public ParameterCombiner {
public:
    explicit ParameterMAX(const XMLNode& node) { readChildren(node); }
    float evaluate(float u, float v) const override { return inv(combine(u, v)); }
    std::unique_ptr<Parameter> clone() const override;

protected:
    float empty() const override { return 0.0f; }
    float fold(float a, float b) const override { return a > b ? a : b; }
};

class ParameterMIN : public ParameterCombiner {
public:
    explicit ParameterMIN(const XMLNode& node) { readChildren(node); }
    float evaluate(float u, float v) const override { return inv(combine(u, v)); }
    std::unique_ptr<Parameter> clone() const override;

protected:
    float empty() const override { return 1.0f; }
    float fold(float a, float b) const override { return a < b ? a : b; }
};

class ParameterMUL : public ParameterCombiner {
public:
    explicit ParameterMUL(const XMLNode& node) { readChildren(node); }
    float evaluate(float u, float v) const override { return inv(combine(u, v)); }
    std::unique_ptr<Parameter> clone() const override;

protected:
    float empty() const override { return 1.0f; }
    float fold(float a, float b) const override { return a * b; }
};

// SUM: the children's sum, clamped to [0, 1] with CLAMP (scalar form only).
class ParameterSUM : public ParameterCombiner {
public:
    explicit ParameterSUM(const XMLNode& node);
    explicit ParameterSUM(bool clamp) : clamp(clamp) {}
    float evaluate(float u, float v) const override;
    std::unique_ptr<Parameter> clone() const override;

    bool clamp = false;

protected:
    float empty() const override { return 0.0f; }
    float fold(float a, float b) const override { return a + b; }
};

// RANGE: maps the (inverted) child value into [min, max], or clamps it
// there with CLAMP. In the MIN and MAX lists the first number sets all four
// components, the second components 2 to 4, and so on.
class ParameterRANGE : public Parameter {
public:
    explicit ParameterRANGE(const XMLNode& node);
    ParameterRANGE(const ParameterRANGE& other);
    float evaluate(float u, float v) const override;
    platform::math::Vector4 evaluate4(float u, float v) const override;
    std::unique_ptr<Parameter> clone() const override;

    std::unique_ptr<Parameter> child;
    float min[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float max[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool clamp = false;

private:
    float map(float c, int i) const;
};

// MAP: channels of a texture held locked for the parameter's life (copies
// share the texture; the last one unlocks and releases it).
class ParameterMap : public Parameter {
public:
    static constexpr uint32_t CHANNEL_A = 1, CHANNEL_R = 2, CHANNEL_G = 4, CHANNEL_B = 8;

    explicit ParameterMap(const XMLNode& node);
    // An image file with all four channels and POINT sampling.
    explicit ParameterMap(const std::wstring& fileName);
    float evaluate(float u, float v) const override;
    platform::math::Vector4 evaluate4(float u, float v) const override;
    std::unique_ptr<Parameter> clone() const override;

    void setChannels(uint32_t mask);
    void setVecFaktor(float factor) { vecFaktor = factor; }
    void setVecOffset(float offset) { vecOffset = offset; }
    bool hasTexture() const { return texture_ && texture_->locked; }
    uint32_t getChannelMask() const { return channelMask; }
    uint32_t getChannelCount() const { return channelCount; }

    int32_t interpolation = 0;
    float vecFaktor = 2.0f;
    float vecOffset = -1.0f;

private:
    struct HeldTexture {
        explicit HeldTexture(Ref<Texture2D> texture);
        ~HeldTexture();
        HeldTexture(const HeldTexture&) = delete;
        HeldTexture& operator=(const HeldTexture&) = delete;
        Ref<Texture2D> texture;
        bool locked = false;
    };

    ParameterMap(const ParameterMap&) = default;
    void readChannels(const std::wstring& letters);
    bool sample(float u, float v, float (&rgba)[4]) const;

    std::shared_ptr<HeldTexture> texture_;
    uint32_t channelMask = 15;
    uint32_t channelCount = 4;
};

// PERLIN: the value noise at (scale.x u, scale.y v).
class ParameterPerlin : public Parameter {
public:
    explicit ParameterPerlin(const XMLNode& node);
    float evaluate(float u, float v) const override;
    std::unique_ptr<Parameter> clone() const override;

    double persistence = 0.5;
    int32_t octaves = 3;
    int32_t seed = 0;
    platform::math::Vector2 scale{1.0f, 1.0f};
};

// One tree per texture layer, read from PARAMETER children with LAYER_ID.
class LayerParameter : public NamedObject {
public:
    // Layer numbers above this are refused (a layer list of the size a
    // stray LAYER_ID asks for would not fit in memory).
    static constexpr int32_t MAX_LAYERS = 256;

    LayerParameter();
    explicit LayerParameter(XMLNode& node);
    ~LayerParameter() override;
    LayerParameter(const LayerParameter&) = delete;
    LayerParameter& operator=(const LayerParameter&) = delete;

    void readConfig(XMLNode& node) override;
    // The tree of a layer, or null.
    Parameter* getLayerParameter(uint32_t layer) const;
    // Takes the tree. The tree the layer held before is destroyed, and
    // other layers that shared it are cleared.
    void setLayerParameter(Parameter* tree, uint32_t layer);
    std::size_t getLayerCount() const { return layers_.size(); }

private:
    std::vector<Parameter*> layers_;
};

}  // namespace Orvo
