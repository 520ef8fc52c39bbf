#pragma once
// The description side of post effects, apart from any device: the words of
// PRIORITY, the kinds of named parameter aliases (STRING_MAPPING), the
// CONSTANT_FLOATS arrays packed for a target size and the extra render
// targets (EXTRA_PASS) that post effects share by name.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/vector.h"

namespace Orvo {

class XMLNode;

// PRIORITY: "HIGH" 2500, "MED" 1500, "LOW" 500, any other first word an
// integer added to 1500; a second word, when present, is added as well.
int32_t postEffectPriorityFromText(const std::wstring& text);

// What a named alias (STRING_MAPPING) reaches in an effect's parameter block.
enum PostEffectParamKind : int32_t {
    PE_FLOAT = 0,
    PE_VECTOR = 1,
    PE_VECTOR_X = 2,
    PE_VECTOR_Y = 3,
    PE_VECTOR_Z = 4,
    PE_VECTOR_W = 5,
    PE_SCALE_X = 6,
    PE_SCALE_Y = 7,
    PE_SCALE_XY = 8,
    PE_INV_SCALE_X = 9,
    PE_INV_SCALE_Y = 10,
    PE_INV_SCALE_XY = 11,
    PE_MATRIX = 12,
    PE_M_11 = 13,  // PE_M_11 + 4 * (row - 1) + (column - 1), up to M_44 (28)
    PE_M_44 = 28,
    PE_ENABLE = 29,
};

// The MAPPING keyword, compared exactly: "FLOAT", "VECTOR", "VECTOR_X" ..
// "VECTOR_W", "SCALE_X", "SCALE_Y", "SCALE_XY", "INV_SCALE_X",
// "INV_SCALE_Y", "INV_SCALE_XY", "MATRIX", "M_11" .. "M_44", "ENABLE";
// nothing for any other text.
std::optional<PostEffectParamKind> postEffectParamKindFromKeyword(const std::wstring& keyword);
// The keyword of a kind ("" for a value outside the list).
std::wstring postEffectParamKindKeyword(int32_t kind);

// The five-entry arrays of the parameter block.
inline constexpr int32_t kPostEffectParamCount = 5;
inline bool isPostEffectParamIndex(int32_t index) { return index >= 0 && index < kPostEffectParamCount; }

struct PostEffectMapping {
    int32_t kind = PE_FLOAT;
    int32_t paramIndex = 0;  // 0 .. 4
};

// One CONSTANT_FLOATS entry: values for named effect parameters, packed
// anew for every target size.
struct PostEffectConstants {
    enum Type : int32_t { FLOAT = 0, FLOAT2 = 1, FLOAT2_TEXEL = 2, FLOAT3 = 3, FLOAT4 = 4 };

    // FILL (the free values of a FILL child, else the FILL attribute),
    // SET_ALWAYS, the PARAM children (X, Y, Z, W) and TYPE ("FLOAT",
    // "FLOAT2", "FLOAT2_TEXEL", "FLOAT3", "FLOAT4"; other words keep FLOAT).
    void readConfig(const XMLNode& node);
    // Components per entry: 1, 2, 2, 3, 4.
    uint32_t components() const;
    // Packs the entries for a target of that size: the first components of
    // each PARAM; FLOAT2_TEXEL divides x by the width and y by the height
    // (a side of 0 leaves the pixels as they are).
    void build(uint32_t targetWidth, uint32_t targetHeight);
    // Bytes to write into a parameter of `parameterBytes`: whole entries
    // only, never more than there are.
    uint32_t bytesFor(uint32_t parameterBytes) const;

    std::vector<float> values;
    uint32_t count = 0;
    uint32_t entryBytes = 4;
    int32_t type = FLOAT;
    std::vector<std::string> fillNames;
    bool setAlways = false;
    std::vector<platform::math::Vector4> params;
};

// One EXTRA_PASS entry of a post effect.
struct PostEffectExtraPass {
    enum UseType : int32_t { NEVER = 0, FORWARD = 1, DEFERRED = 2, ALWAYS = 3 };

    // CLEAR_COLOR (hexadecimal), SPECIAL_FORMAT (a format name), NAME,
    // USE_TYPE ("NEVER", "FORWARD", "DEFERRED", "ALWAYS"; other words keep
    // ALWAYS), HANDLE_NAME.
    void readConfig(const XMLNode& node);
    int32_t forwardUse() const { return useType & FORWARD ? 1 : 0; }
    int32_t deferredUse() const { return useType & DEFERRED ? 1 : 0; }

    std::wstring name;
    uint32_t clearColor = 0xFF000000u;
    uint32_t format = 21;  // A8R8G8B8
    std::string handleName = "g_Textur_EXTRA";
    int32_t useType = ALWAYS;
};

}  // namespace Orvo
