// Flexible vertex formats as declarations, attribute locations and the
// format table's sizes.

#include <gtest/gtest.h>

#include "platform/gfx/format.h"
#include "platform/gfx/vertex_layout.h"

namespace platform::gfx {
namespace {

// Each case adds up the parts its flags ask for, so a wrong size points at one part of the vertex.
// The layout built from such a code must then place its elements at the offsets those sizes imply.
TEST(VertexLayout, FvfSizesAndElements) {
    struct Case {
        const char* name;
        uint32_t fvf;
        uint32_t size;
    };
    // The third case is position 12, normal 12, a two-float set 8 and a three-float set 12,
    // together 44. In the fourth, position 12 is followed by one weight and four packed index
    // bytes, 4 each, giving 20. Without a position the size is 0, even with a colour present.
    const Case cases[] = {
        {"xyz diffuse tex1", FVF_XYZ | FVF_DIFFUSE | fvfTex(1), 24},
        {"pre-transformed", FVF_XYZRHW | FVF_DIFFUSE | fvfTex(1), 28},
        {"normal, two sets, second of three", FVF_XYZ | FVF_NORMAL | fvfTex(2) | fvfTexCoordSize(1, 3), 44},
        {"one weight and indices", FVF_XYZB2 | FVF_LASTBETA_UBYTE4, 20},
        {"xyzw specular", FVF_XYZW | FVF_SPECULAR, 20},
        {"no position", FVF_DIFFUSE, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(fvfVertexSize(c.fvf), c.size) << c.name;

    auto layout = VertexLayout::fromFvf(FVF_XYZRHW | FVF_DIFFUSE | fvfTex(1));
    ASSERT_EQ(layout->elements().size(), 3u);
    EXPECT_TRUE(layout->isPretransformed());
    // Four position floats take bytes 0 to 15, so the colour starts at 16 and, being 4 bytes, puts
    // the texture coordinates at 20.
    EXPECT_EQ(layout->elements()[1], (VertexElement{0, 16, DECLTYPE_COLOR, 0, DECLUSAGE_COLOR, 0}));
    EXPECT_EQ(layout->elements()[2], (VertexElement{0, 20, DECLTYPE_FLOAT2, 0, DECLUSAGE_TEXCOORD, 0}));
    EXPECT_EQ(layout->fvf(), uint32_t(FVF_XYZRHW | FVF_DIFFUSE | fvfTex(1)));
}

TEST(VertexLayout, AttributeLocationsAreFixed) {
    // Both kinds of position share location 0. Usages or indices without a location give -1, as
    // texture set 8 does just past set 7.
    EXPECT_EQ(attributeLocation(DECLUSAGE_POSITION, 0), 0);
    EXPECT_EQ(attributeLocation(DECLUSAGE_POSITIONT, 0), 0);
    EXPECT_EQ(attributeLocation(DECLUSAGE_COLOR, 1), 5);
    EXPECT_EQ(attributeLocation(DECLUSAGE_TEXCOORD, 7), 13);
    EXPECT_EQ(attributeLocation(DECLUSAGE_TEXCOORD, 8), -1);
    EXPECT_EQ(attributeLocation(DECLUSAGE_BINORMAL, 0), 15);
    EXPECT_EQ(attributeLocation(DECLUSAGE_FOG, 0), -1);
}

TEST(FormatTable, PitchesAndSizes) {
    struct Case {
        Format format;
        uint32_t width, height;
        uint32_t pitch;
        size_t size;
    };
    // Block formats count whole 4x4 blocks: DXT1 at 8x8 is two 8-byte blocks a row and two rows,
    // 32 bytes, while DXT5 at 2x2 still takes one full 16-byte block. R8G8B8 rows are not padded,
    // and an unknown format gives 0 for both values.
    const Case cases[] = {
        {FMT_A8R8G8B8, 5, 3, 20, 60},      {FMT_R8G8B8, 3, 2, 9, 18}, {FMT_L8, 7, 1, 7, 7},
        {FMT_DXT1, 8, 8, 16, 32},          {FMT_DXT5, 2, 2, 16, 16},  {FMT_DXT3, 5, 5, 32, 64},
        {FMT_A32B32G32R32F, 2, 2, 32, 64}, {FMT_D24S8, 4, 4, 16, 64}, {Format(12345), 4, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(uint32_t(c.format));
        EXPECT_EQ(rowPitch(c.format, c.width), c.pitch);
        EXPECT_EQ(imageSize(c.format, c.width, c.height), c.size);
    }
    EXPECT_EQ(fullMipCount(1, 1), 1u);
    // The larger side decides: 100, 50, 25, 12, 6, 3, 1 is seven levels. The third argument counts
    // as a side too, so 16 gives five levels where 4x4 alone would give three.
    EXPECT_EQ(fullMipCount(100, 60), 7u);
    EXPECT_EQ(fullMipCount(4, 4, 16), 5u);
    EXPECT_EQ(mipSize(100, 3), 12u);
    // A level far past the end of the chain must still give 1, even where the level number exceeds
    // the bits of the size.
    EXPECT_EQ(mipSize(100, 40), 1u);
    EXPECT_TRUE(isFormatSupported(FMT_A8L8));
    EXPECT_FALSE(isFormatSupported(FMT_INDEX16));
}

}  // namespace
}  // namespace platform::gfx
