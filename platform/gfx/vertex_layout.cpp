/*
 * Describes vertices as lists of elements and works out their attribute locations, byte sizes and
 * strides. fromFvf turns format bits into such a list by appending elements in a fixed order, each
 * sized by declTypeSize, and streamSize measures a stream from the same sizes. fvfVertexSize
 * chains the two.
 */
#include "platform/gfx/vertex_layout.h"

namespace platform::gfx {

int attributeLocation(DeclUsage usage, uint32_t usageIndex) {
    switch (usage) {
    case DECLUSAGE_POSITION:
    case DECLUSAGE_POSITIONT: return usageIndex == 0 ? 0 : -1;
    case DECLUSAGE_BLENDWEIGHT: return usageIndex == 0 ? 1 : -1;
    case DECLUSAGE_BLENDINDICES: return usageIndex == 0 ? 2 : -1;
    case DECLUSAGE_NORMAL: return usageIndex == 0 ? 3 : -1;
    case DECLUSAGE_COLOR: return usageIndex < 2 ? 4 + int(usageIndex) : -1;
    case DECLUSAGE_TEXCOORD: return usageIndex < 8 ? 6 + int(usageIndex) : -1;
    case DECLUSAGE_TANGENT: return usageIndex == 0 ? 14 : -1;
    case DECLUSAGE_BINORMAL: return usageIndex == 0 ? 15 : -1;
    // Usages without a location, such as DECLUSAGE_PSIZE, still take up bytes in the vertex.
    default: return -1;
    }
}

uint32_t declTypeSize(DeclType type) {
    switch (type) {
    case DECLTYPE_FLOAT1: return 4;
    case DECLTYPE_FLOAT2: return 8;
    case DECLTYPE_FLOAT3: return 12;
    case DECLTYPE_FLOAT4: return 16;
    case DECLTYPE_COLOR:
    case DECLTYPE_UBYTE4:
    case DECLTYPE_UBYTE4N:
    case DECLTYPE_SHORT2:
    case DECLTYPE_SHORT2N:
    case DECLTYPE_USHORT2N:
    case DECLTYPE_FLOAT16_2: return 4;
    case DECLTYPE_SHORT4:
    case DECLTYPE_SHORT4N:
    case DECLTYPE_USHORT4N:
    case DECLTYPE_FLOAT16_4: return 8;
    default: return 0;
    }
}

VertexLayout::VertexLayout(std::vector<VertexElement> elements) : elements_(std::move(elements)) {}

// Finds the furthest end of the stream's elements, so gaps count: 12 bytes at offset 0 and a
// 4-byte colour at 16 give 20. A stream without elements gives 0.
uint32_t VertexLayout::streamSize(uint32_t stream) const {
    uint32_t size = 0;
    for (const VertexElement& e : elements_)
        if (e.stream == stream && e.offset + declTypeSize(e.type) > size) size = e.offset + declTypeSize(e.type);
    return size;
}

bool VertexLayout::hasUsage(DeclUsage usage, uint32_t usageIndex) const {
    for (const VertexElement& e : elements_)
        if (e.usage == usage && e.usageIndex == usageIndex) return true;
    return false;
}

std::shared_ptr<VertexLayout> VertexLayout::fromFvf(uint32_t fvf) {
    std::vector<VertexElement> elements;
    uint16_t offset = 0;
    // Records the offset before moving it on, so the order of the calls below is the byte order of
    // the vertex. Everything goes to stream 0.
    auto add = [&](DeclType type, DeclUsage usage, uint8_t index) {
        elements.push_back(VertexElement{0, offset, type, 0, usage, index});
        offset = uint16_t(offset + declTypeSize(type));
    };
    uint32_t position = fvf & FVF_POSITION_MASK;
    if (position == FVF_XYZRHW) {
        add(DECLTYPE_FLOAT4, DECLUSAGE_POSITIONT, 0);
    } else if (position == FVF_XYZW) {
        add(DECLTYPE_FLOAT4, DECLUSAGE_POSITION, 0);
    } else if (position >= FVF_XYZ && position <= FVF_XYZB5 && (position & 1) == 0 && position != FVF_XYZRHW) {
        add(DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
        uint32_t betas = position == FVF_XYZ ? 0 : (position - FVF_XYZB1) / 2 + 1;
        bool lastIndices = fvf & (FVF_LASTBETA_UBYTE4 | FVF_LASTBETA_COLOR);
        // With a LASTBETA flag the last beta holds packed indices. FVF_XYZB4 has (12 - 6) / 2 + 1
        // = 4 betas; the flag leaves 3 weights, type code 0 + 3 - 1 = 2 (DECLTYPE_FLOAT3), and
        // then 4 index bytes.
        uint32_t weights = lastIndices && betas > 0 ? betas - 1 : betas;
        if (weights > 0) add(DeclType(DECLTYPE_FLOAT1 + weights - 1), DECLUSAGE_BLENDWEIGHT, 0);
        if (lastIndices && betas > 0)
            add((fvf & FVF_LASTBETA_COLOR) ? DECLTYPE_COLOR : DECLTYPE_UBYTE4, DECLUSAGE_BLENDINDICES, 0);
    } else {
        // The result is an empty layout rather than null, so fvfVertexSize can call streamSize on
        // it and get 0. Its fvf() stays 0 too.
        auto empty = std::make_shared<VertexLayout>(std::vector<VertexElement>{});
        return empty;
    }
    if (fvf & FVF_NORMAL) add(DECLTYPE_FLOAT3, DECLUSAGE_NORMAL, 0);
    if (fvf & FVF_PSIZE) add(DECLTYPE_FLOAT1, DECLUSAGE_PSIZE, 0);
    if (fvf & FVF_DIFFUSE) add(DECLTYPE_COLOR, DECLUSAGE_COLOR, 0);
    if (fvf & FVF_SPECULAR) add(DECLTYPE_COLOR, DECLUSAGE_COLOR, 1);
    uint32_t sets = (fvf & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT;
    // The count field can hold up to 15; the limit of 8 keeps the shift below at 30 or less,
    // within the 32-bit value.
    for (uint32_t set = 0; set < sets && set < 8; ++set) {
        // Two bits per set from bit 16 up. Code 0 means two floats, so a format that names no
        // sizes gets DECLTYPE_FLOAT2.
        uint32_t code = (fvf >> (set * 2 + 16)) & 3;
        DeclType type = code == 0   ? DECLTYPE_FLOAT2
                        : code == 1 ? DECLTYPE_FLOAT3
                        : code == 2 ? DECLTYPE_FLOAT4
                                    : DECLTYPE_FLOAT1;
        add(type, DECLUSAGE_TEXCOORD, uint8_t(set));
    }
    auto layout = std::make_shared<VertexLayout>(std::move(elements));
    layout->fvf_ = fvf;
    return layout;
}

// Builds a whole layout on each call, so keep the result where it is needed often. FVF_XYZRHW |
// FVF_DIFFUSE | fvfTex(1) gives 16 + 4 + 8 = 28.
uint32_t fvfVertexSize(uint32_t fvf) { return VertexLayout::fromFvf(fvf)->streamSize(0); }

}  // namespace platform::gfx
