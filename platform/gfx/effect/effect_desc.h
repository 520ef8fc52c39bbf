#pragma once
// Plain descriptions of a compiled effect: handles, annotations, parameter,
// technique and pass descriptions. Class and type codes keep the numbering
// the engine knows from its effect descriptions (scalar 0, vector 1, matrix
// rows 2, object 4; bool 1, int 2, float 3, string 4, textures 7 to 9).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gfx {

// A parameter of an effect; the null handle finds nothing and its setters do
// nothing. Handles stay valid for the effect that gave them out.
struct ParameterHandle {
    uint32_t value = 0;  // index + 1
    explicit operator bool() const { return value != 0; }
    constexpr bool operator==(const ParameterHandle&) const = default;
};

struct TechniqueHandle {
    uint32_t value = 0;  // index + 1
    explicit operator bool() const { return value != 0; }
    constexpr bool operator==(const TechniqueHandle&) const = default;
};

enum class AnnotationType : uint32_t { Bool = 1, Int = 2, Float = 3, String = 4 };

struct Annotation {
    std::string name;
    AnnotationType type = AnnotationType::Int;
    int32_t intValue = 0;     // bool and int (also set for float: truncated)
    float floatValue = 0.0f;  // float (also set for bool and int)
    std::string stringValue;  // string
};

struct Annotations {
    std::vector<Annotation> items;

    // The first annotation of that name (exact), or null.
    const Annotation* find(std::string_view name) const;
    // False (out untouched) when missing or of another kind: ints and bools
    // read as int; floats, ints and bools read as float.
    bool getInt(std::string_view name, int32_t& out) const;
    bool getFloat(std::string_view name, float& out) const;
    bool getString(std::string_view name, std::string& out) const;
    // The float of that name, or `fallback` ("fScaleX" defaults to 1.0).
    float floatOr(std::string_view name, float fallback) const;
};

enum class ParameterClass : uint32_t { Scalar = 0, Vector = 1, MatrixRows = 2, Object = 4 };

enum class ParameterType : uint32_t {
    Void = 0,
    Bool = 1,
    Int = 2,
    Float = 3,
    String = 4,
    Texture2D = 7,
    Texture3D = 8,
    TextureCube = 9,
};

struct ParameterDesc {
    std::string name;
    std::string semantic;  // empty when none
    ParameterClass parameterClass = ParameterClass::Scalar;
    ParameterType type = ParameterType::Float;
    // Rows and columns as the engine counts them: a float4 is 1 x 4, a
    // float4x3 matrix 4 x 3 (four rows of three).
    uint32_t rows = 1;
    uint32_t columns = 1;
    uint32_t elements = 0;  // 0 for a parameter that is not an array
    uint32_t bytes = 0;     // packed size: rows * columns * 4 per element, 0 for textures
    bool shared = false;    // lives in the effect's pool
    Annotations annotations;
};

struct PassDesc {
    std::string name;
    std::string vertexShader;  // names of the shader blocks; both empty: built-in program
    std::string fragmentShader;
    uint32_t renderTargets = 1;  // colour outputs the fragment shader writes (1 to 4)
    Annotations annotations;
};

struct TechniqueDesc {
    std::string name;
    uint32_t passes = 0;
    Annotations annotations;
};

// Flags of Effect::begin.
enum EffectBeginFlags : uint32_t {
    EFFECT_DONOTSAVESTATE = 0x1,         // nothing is restored at end
    EFFECT_DONOTSAVESHADERSTATE = 0x2,   // the program is not restored
    EFFECT_DONOTSAVESAMPLERSTATE = 0x4,  // textures and sampler states are not restored
};

}  // namespace platform::gfx
