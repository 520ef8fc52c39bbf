#pragma once
// Vertex layouts: declarations (a list of elements per stream) and the
// flexible vertex format bits, converted to declarations. Each element usage
// has a fixed attribute location, shared by the built-in program and every
// effect shader (see attributeLocation).

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::gfx {

enum DeclType : uint8_t {
    DECLTYPE_FLOAT1 = 0,
    DECLTYPE_FLOAT2 = 1,
    DECLTYPE_FLOAT3 = 2,
    DECLTYPE_FLOAT4 = 3,
    DECLTYPE_COLOR = 4,  // BGRA bytes, normalised
    DECLTYPE_UBYTE4 = 5,
    DECLTYPE_SHORT2 = 6,
    DECLTYPE_SHORT4 = 7,
    DECLTYPE_UBYTE4N = 8,
    DECLTYPE_SHORT2N = 9,
    DECLTYPE_SHORT4N = 10,
    DECLTYPE_USHORT2N = 11,
    DECLTYPE_USHORT4N = 12,
    DECLTYPE_FLOAT16_2 = 15,
    DECLTYPE_FLOAT16_4 = 16,
    DECLTYPE_UNUSED = 17,
};

enum DeclUsage : uint8_t {
    DECLUSAGE_POSITION = 0,
    DECLUSAGE_BLENDWEIGHT = 1,
    DECLUSAGE_BLENDINDICES = 2,
    DECLUSAGE_NORMAL = 3,
    DECLUSAGE_PSIZE = 4,
    DECLUSAGE_TEXCOORD = 5,
    DECLUSAGE_TANGENT = 6,
    DECLUSAGE_BINORMAL = 7,
    DECLUSAGE_TESSFACTOR = 8,
    DECLUSAGE_POSITIONT = 9,
    DECLUSAGE_COLOR = 10,
    DECLUSAGE_FOG = 11,
    DECLUSAGE_DEPTH = 12,
    DECLUSAGE_SAMPLE = 13,
};

struct VertexElement {
    uint16_t stream = 0;
    uint16_t offset = 0;
    DeclType type = DECLTYPE_FLOAT3;
    uint8_t method = 0;
    DeclUsage usage = DECLUSAGE_POSITION;
    uint8_t usageIndex = 0;
    constexpr bool operator==(const VertexElement&) const = default;
};

// Flexible vertex format bits.
enum FvfBits : uint32_t {
    FVF_XYZ = 0x002,
    FVF_XYZRHW = 0x004,
    FVF_XYZB1 = 0x006,
    FVF_XYZB2 = 0x008,
    FVF_XYZB3 = 0x00A,
    FVF_XYZB4 = 0x00C,
    FVF_XYZB5 = 0x00E,
    FVF_XYZW = 0x4002,
    FVF_POSITION_MASK = 0x400E,
    FVF_NORMAL = 0x010,
    FVF_PSIZE = 0x020,
    FVF_DIFFUSE = 0x040,
    FVF_SPECULAR = 0x080,
    FVF_TEXCOUNT_MASK = 0xF00,
    FVF_TEXCOUNT_SHIFT = 8,
    FVF_LASTBETA_UBYTE4 = 0x1000,
    FVF_LASTBETA_COLOR = 0x8000,
};
constexpr uint32_t fvfTex(uint32_t count) { return count << FVF_TEXCOUNT_SHIFT; }
// Coordinate size of texture set `set` (1 to 4 floats); 2 is the default.
constexpr uint32_t fvfTexCoordSize(uint32_t set, uint32_t floats) {
    uint32_t code = floats == 1 ? 3 : floats == 3 ? 1 : floats == 4 ? 2 : 0;
    return code << (set * 2 + 16);
}

// The attribute location of an element usage: POSITION/POSITIONT 0,
// BLENDWEIGHT 1, BLENDINDICES 2, NORMAL 3, COLOR0 4, COLOR1 5,
// TEXCOORD0..7 6..13, TANGENT 14, BINORMAL 15; -1 for anything else.
int attributeLocation(DeclUsage usage, uint32_t usageIndex);
// Bytes of one element of the type.
uint32_t declTypeSize(DeclType type);

class VertexLayout {
public:
    explicit VertexLayout(std::vector<VertexElement> elements);
    // Empty layout for an invalid FVF (no position).
    static std::shared_ptr<VertexLayout> fromFvf(uint32_t fvf);

    const std::vector<VertexElement>& elements() const { return elements_; }
    // Sum of element sizes in a stream (the stride an FVF implies).
    uint32_t streamSize(uint32_t stream) const;
    bool hasUsage(DeclUsage usage, uint32_t usageIndex = 0) const;
    bool isPretransformed() const { return hasUsage(DECLUSAGE_POSITIONT); }
    uint32_t fvf() const { return fvf_; }

private:
    std::vector<VertexElement> elements_;
    uint32_t fvf_ = 0;
};

// Stride in bytes of one FVF vertex; 0 when the FVF has no position.
uint32_t fvfVertexSize(uint32_t fvf);

}  // namespace platform::gfx
