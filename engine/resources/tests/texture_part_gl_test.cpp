// Named parts of a 2D texture: rectangles, shared and cut parts, suspension
// and device loss.
#include <gtest/gtest.h>

#include "engine/resources/textures/texture_2d.h"
#include "platform/gfx/texture.h"
#include "texture_test_support.h"

namespace {

using namespace Orvo;
using platform::math::Color;
using texturetest::parseNode;

// Pixel (x, y) of the parent image: red = x, green = y, opaque.
uint32_t parentPixel(uint32_t x, uint32_t y) { return 0xFF000000u | (x & 255) << 16 | (y & 255) << 8; }

class TexturePartTest : public texturetest::TextureGlTest {
protected:
    void SetUp() override {
        TextureGlTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be checked
        // here before its results are used.
        if (HasFatalFailure()) return;
        // At 256 x 128 both coordinates fit into 8 bits, so each pixel has its own colour and a
        // colour read back tells exactly where it came from.
        parentFile = temp.write("parent.png", texturetest::patternPng(256, 128, parentPixel));
    }
    // The parent of the parts; FILE_INFO text optional.
    void loadParent(Texture2D& parent, const std::wstring& fileInfo = L"") {
        auto node = parseNode(L"<TEXTUR2D NAME=\"parent\"><FILE FILENAME=\"" + parentFile + L"\"/>" + fileInfo +
                              L"</TEXTUR2D>");
        ASSERT_TRUE(parent.loadFromConfig(*node, TextureSizeLimits()));
    }
    // Returns the result instead of asserting it, so that tests of failing parts can use it too.
    // The attributes go on TEX_PART itself, the children inside it.
    bool loadPart(Texture2D& part, Texture2D& parent, const std::wstring& attributes,
                  const std::wstring& children = L"") {
        auto node = parseNode(L"<TEX_PART NAME=\"part\" " + attributes + L">" + children + L"</TEX_PART>");
        return part.loadPart(*node, &parent);
    }

    std::wstring parentFile;
};

TEST_F(TexturePartTest, RectanglesFromAttributesAndTexRect) {
    Texture2D parent;
    loadParent(parent);
    // How the rows work out: R=200 with W=50 gives left = 150. LC=100 with W=31 gives left = 100 -
    // 15 = 85 and right = 116, the half being cut to a whole number. TC=10 with H=-5 gives top =
    // 10 + 2 = 12 and bottom = 7. Inside TEX_RECT, B wins over H just as R wins over W.
    struct Case {
        const wchar_t* attributes;
        const wchar_t* children;
        TexRect rect;
    } cases[] = {
        {L"R=\"200\" W=\"50\"", L"", {150, 0, 200, 0}},
        {L"LC=\"100\" W=\"31\" TC=\"10\" H=\"-5\"", L"", {85, 12, 116, 7}},
        {L"L=\"10\" T=\"20\" W=\"30\" H=\"40\"", L"", {10, 20, 40, 60}},
        {L"L=\"10\" R=\"50\" T=\"5\" B=\"6\"", L"", {10, 5, 50, 6}},
        // Inside TEX_RECT R wins over W, LC and TC are not read.
        {L"LC=\"99\" TC=\"99\"", L"<TEX_RECT L=\"4\" R=\"20\" W=\"3\" T=\"2\" H=\"6\"/>", {4, 2, 20, 8}},
        {L"", L"<TEX_RECT L=\"4\" W=\"3\" T=\"2\" B=\"5\" H=\"100\"/>", {4, 2, 7, 5}},
        {L"", L"<TEX_RECT LC=\"50\" TC=\"50\" W=\"10\" H=\"10\"/>", {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::os::wideToUtf8(c.attributes) + platform::os::wideToUtf8(c.children));
        Texture2D part;
        ASSERT_TRUE(loadPart(part, parent, c.attributes, c.children));
        EXPECT_EQ(part.getRect(), c.rect);
        EXPECT_EQ(part.getWidth(), uint32_t(c.rect.right - c.rect.left));
        // A negative H is carried through and not clamped: the second row gives 7 - 12 = -5.
        EXPECT_EQ(part.getCreateParams().height, c.rect.bottom - c.rect.top);
    }
}

TEST_F(TexturePartTest, SharedPartPointsIntoTheParent) {
    Texture2D parent;
    loadParent(parent);
    EXPECT_EQ(parent.getRefCount(), 1);
    {
        // The block ends the part's life before the last check, which expects its reference on the
        // parent to be gone.
        Texture2D part;
        // AUTO_SUPEND_TIME is the spelling the loader reads, as the 99 below shows.
        ASSERT_TRUE(loadPart(part, parent, L"L=\"10\" T=\"20\" W=\"30\" H=\"40\" AUTO_SUPEND_TIME=\"99\""));
        EXPECT_TRUE(part.isLoaded());
        EXPECT_EQ(part.getName(), L"part");
        EXPECT_EQ(part.getAutoSuspendTime(), 99u);
        EXPECT_EQ(part.getSource(), SOURCE_PART);
        EXPECT_EQ(part.getParent(), &parent);
        EXPECT_EQ(part.getFileName(), parentFile);
        EXPECT_EQ(parent.getRefCount(), 2);
        EXPECT_EQ(part.peekD3DTexture(), parent.peekD3DTexture());
        EXPECT_EQ(part.getCreateParams().format, 21u);
        // Pixels of the part are relative to its place in the parent.
        platform::gfx::LockedRect bits;
        ASSERT_TRUE(part.lockRect(0, bits, part.getRect(), TEXLOCK_READONLY));
        Color c;
        // The part begins at (10, 20), so its pixel (2, 3) is the parent's pixel (12, 23).
        ASSERT_TRUE(part.getPixel(c, 2, 3));
        EXPECT_EQ(c.toArgb(), parentPixel(12, 23));
        ASSERT_TRUE(part.unlockRect(0));

        // Suspending the part drops only its reference.
        part.setSuspended(true);
        EXPECT_EQ(part.peekD3DTexture(), nullptr);
        EXPECT_NE(parent.peekD3DTexture(), nullptr);
        // The rectangle survives suspension, and asking for it does not bring the texture back, as
        // the next line checks.
        EXPECT_EQ(part.getRect(), (TexRect{10, 20, 40, 60}));
        EXPECT_TRUE(part.isSuspended());
        // Rebuilding takes the parent's texture again, without another reference.
        EXPECT_EQ(*part.getD3DTexture(), parent.peekD3DTexture());
        EXPECT_EQ(parent.getRefCount(), 2);
    }
    EXPECT_EQ(parent.getRefCount(), 1);
}

TEST_F(TexturePartTest, SharedPartRebuildResumesASuspendedParent) {
    Texture2D parent;
    loadParent(parent);
    Texture2D part;
    ASSERT_TRUE(loadPart(part, parent, L"L=\"1\" T=\"1\" W=\"2\" H=\"2\""));
    // With both suspended, the part has nothing to point to until its parent is built, so asking
    // the part for its texture must resume the parent first.
    part.setSuspended(true);
    parent.setSuspended(true);
    ASSERT_NE(*part.getD3DTexture(), nullptr);
    EXPECT_FALSE(parent.isSuspended());
    EXPECT_EQ(part.peekD3DTexture(), parent.peekD3DTexture());
}

TEST_F(TexturePartTest, CutPartsOwnTheirPixels) {
    Texture2D parent;
    loadParent(parent);
    struct Case {
        const wchar_t* pow2;
        // A cut part gets a device texture rounded up to powers of two unless POW2 is 0: 100 x 60
        // becomes 128 x 64.
        uint32_t deviceW, deviceH;
    } cases[] = {{L"", 128, 64}, {L"POW2=\"1\"", 128, 64}, {L"POW2=\"0\"", 100, 60}};
    for (const Case& c : cases) {
        Texture2D part;
        ASSERT_TRUE(loadPart(part, parent, std::wstring(L"CUT=\"1\" L=\"20\" T=\"10\" W=\"100\" H=\"60\" ") + c.pow2));
        // The cut part has its own texture, so its rectangle starts at (0, 0) and not at its place
        // in the parent. It keeps the requested 100 x 60 even when the device texture is larger.
        EXPECT_EQ(part.getRect(), (TexRect{0, 0, 100, 60}));
        EXPECT_EQ(part.getWidth(), 100u);
        auto deviceTexture = *part.getD3DTexture();
        ASSERT_NE(deviceTexture, nullptr);
        EXPECT_NE(deviceTexture, parent.peekD3DTexture());
        EXPECT_EQ(deviceTexture->width(), c.deviceW);
        EXPECT_EQ(deviceTexture->height(), c.deviceH);
        // Copying pixels does not make the part unsuspendable.
        EXPECT_TRUE(part.canSuspend());
        // The parent's pixels are read under a lock, which must be gone once the part is loaded.
        EXPECT_FALSE(parent.isLocked());
        Color px;
        // The first two points are opposite corners of the part. (99, 59) must show the parent's
        // pixel (119, 69).
        for (auto [x, y] : {std::pair{0u, 0u}, {99u, 59u}, {37u, 12u}}) {
            ASSERT_TRUE(part.readPixel(px, x, y));
            EXPECT_EQ(px.toArgb(), parentPixel(20 + x, 10 + y)) << x << "," << y;
        }
    }
}

TEST_F(TexturePartTest, CutPartIsCopiedAgainAfterADeviceReset) {
    Texture2D parent;
    loadParent(parent, L"<FILE_INFO Pool=\"DEFAULT\"/>");
    Texture2D part;
    ASSERT_TRUE(loadPart(part, parent, L"CUT=\"1\" L=\"3\" T=\"4\" W=\"5\" H=\"6\""));
    Texture2D shared;
    ASSERT_TRUE(loadPart(shared, parent, L"L=\"3\" T=\"4\" W=\"5\" H=\"6\""));
    const auto before = part.peekD3DTexture();
    loseAndResetDevice();
    // Peeking does not build anything, so a texture here means that the reset itself has already
    // copied the part again.
    ASSERT_NE(part.peekD3DTexture(), nullptr);
    EXPECT_NE(part.peekD3DTexture(), before);
    EXPECT_EQ(shared.peekD3DTexture(), parent.peekD3DTexture());
    // One reference from creation and one for each of the two parts. The rebuild after the reset
    // adds none.
    EXPECT_EQ(parent.getRefCount(), 3);
    Color px;
    ASSERT_TRUE(part.readPixel(px, 4, 5));
    // The part starts at (3, 4), so its pixel (4, 5) is the parent's (7, 9).
    EXPECT_EQ(px.toArgb(), parentPixel(7, 9));
}

TEST_F(TexturePartTest, PartsFollowTheParentsLoadScale) {
    // The scale is applied while the parent loads, so it has to be set before: 256 x 0.5 gives the
    // width of 128 checked below.
    TextureQualityOverrides::get().useGlobalScale = true;
    TextureQualityOverrides::get().globalScale = 0.5f;
    Texture2D parent;
    loadParent(parent);
    ASSERT_EQ(parent.getWidth(), 128u);
    Texture2D part;
    ASSERT_TRUE(loadPart(part, parent, L"L=\"3\" T=\"5\" R=\"11\" B=\"9\""));
    // The edges 3, 5, 11, 9 halve to 1.5, 2.5, 5.5, 4.5 and are cut to whole numbers: 1, 2, 5, 4.
    EXPECT_EQ(part.getRect(), (TexRect{1, 2, 5, 4}));
    float sx = 0, sy = 0;
    part.getLoadScale(sx, sy);
    EXPECT_EQ(sx, 0.5f);
    EXPECT_EQ(sy, 0.5f);
}

TEST_F(TexturePartTest, FormatComesFromTheParentUnlessGiven) {
    Texture2D parent;
    loadParent(parent);
    Texture2D inherits;
    // The FILE_INFO is there but names no Format, so its mere presence must not stop the part from
    // taking the parent's.
    ASSERT_TRUE(loadPart(inherits, parent, L"CUT=\"1\" W=\"4\" H=\"4\"", L"<FILE_INFO MipLevels=\"1\"/>"));
    EXPECT_EQ(inherits.getCreateParams().format, 21u);
    EXPECT_EQ((*inherits.getD3DTexture())->format(), platform::gfx::FMT_A8R8G8B8);
    Texture2D own;
    ASSERT_TRUE(loadPart(own, parent, L"CUT=\"1\" W=\"4\" H=\"4\"", L"<FILE_INFO Format=\"A16B16G16R16\"/>"));
    EXPECT_EQ((*own.getD3DTexture())->format(), platform::gfx::FMT_A16B16G16R16);
    Color px;
    ASSERT_TRUE(own.readPixel(px, 3, 2));
    // Widening each channel to 16 bits and reading it back must return the same 8-bit colour.
    EXPECT_EQ(px.toArgb(), parentPixel(3, 2));
}

TEST_F(TexturePartTest, CutPartOfACompressedParentStillLoads) {
    // An 8 x 8 DXT1 image: four blocks of 8 bytes.
    std::vector<uint8_t> blocks(32, 0);
    const std::wstring file = temp.write("packed.dds", texturetest::dds(8, 8, 1, 0, blocks, platform::gfx::FMT_DXT1));
    Texture2D parent;
    ASSERT_TRUE(parent.loadFromConfig(*parseNode(L"<TEXTUR2D NAME=\"p\"><FILE FILENAME=\"" + file + L"\"/></TEXTUR2D>"),
                                      TextureSizeLimits()));
    ASSERT_EQ(parent.getCreateParams().format, uint32_t(platform::gfx::FMT_DXT1));
    Texture2D part;
    // DXT1 stores blocks of 4 x 4 pixels, and this rectangle covers exactly one of them, the upper
    // right block of the parent.
    EXPECT_TRUE(loadPart(part, parent, L"CUT=\"1\" L=\"4\" T=\"0\" W=\"4\" H=\"4\""));
    EXPECT_TRUE(part.isLoaded());
    EXPECT_EQ((*part.getD3DTexture())->format(), platform::gfx::FMT_DXT1);
    EXPECT_FALSE(parent.isLocked());
}

TEST_F(TexturePartTest, SuspendedPartsAnswerOrBuild) {
    Texture2D parent;
    loadParent(parent);
    // The flag is read when a texture is constructed, so it is on only around the two
    // declarations. Setting it after them would have no effect on these parts.
    TextureDefaults::get().suspendOnCreate = true;
    Texture2D shared;
    Texture2D cut;
    TextureDefaults::get().suspendOnCreate = false;
    ASSERT_TRUE(loadPart(shared, parent, L"L=\"10\" T=\"10\" W=\"20\" H=\"30\""));
    ASSERT_TRUE(loadPart(cut, parent, L"CUT=\"1\" L=\"10\" T=\"10\" W=\"20\" H=\"30\""));
    EXPECT_TRUE(shared.isLoaded());
    EXPECT_EQ(shared.peekD3DTexture(), nullptr);
    EXPECT_EQ(cut.peekD3DTexture(), nullptr);
    // The shared part knows its place without being built.
    EXPECT_EQ(shared.getRect(), (TexRect{10, 10, 30, 40}));
    EXPECT_EQ(shared.getWidth(), 20u);
    EXPECT_EQ(shared.peekD3DTexture(), nullptr);
    // The cut part is built by the first question for its size.
    EXPECT_FALSE(cut.isRectValid());
    EXPECT_EQ(cut.getHeight(), 30u);
    EXPECT_NE(cut.peekD3DTexture(), nullptr);
    EXPECT_EQ(cut.getRect(), (TexRect{0, 0, 20, 30}));
    EXPECT_EQ(parent.getRefCount(), 3);
}

TEST_F(TexturePartTest, RandomPixelsInAPartsOwnRectangleSkipItsFirstRowAndColumn) {
    Texture2D parent;
    loadParent(parent);
    Texture2D part;
    ASSERT_TRUE(loadPart(part, parent, L"L=\"8\" T=\"8\" W=\"4\" H=\"4\""));
    // The part has 4 x 4 = 16 pixels, so the list can hold all of them.
    part.buildPixelList(16);
    ASSERT_EQ(part.getPixelList().size(), 16u);
    // (0, 0, 4, 4) is not the part's rectangle (8, 8, 12, 12): the strict
    // test applies, so column 0 and row 0 never come out.
    for (int i = 0; i < 200; ++i) {
        uint32_t x = 99, y = 99;
        part.pixelIndexToXY(part.getRandomPixelInRect(TexRect{0, 0, 4, 4}), x, y);
        ASSERT_GT(x, 0u);
        ASSERT_GT(y, 0u);
    }
    // Its own rectangle draws from the whole list.
    bool sawCorner = false;
    // Index 0 is the corner pixel (0, 0), which the strict test above never returns. The loop
    // stops at the first hit, and 400 draws from 16 entries make a miss very unlikely.
    for (int i = 0; i < 400 && !sawCorner; ++i) sawCorner = part.getRandomPixelInRect(part.getRect()) == 0;
    EXPECT_TRUE(sawCorner);
}

TEST_F(TexturePartTest, FailuresLeaveThePartEmpty) {
    Texture2D parent;
    loadParent(parent);
    Texture2D part;
    // Outside the parent: the parent cannot be locked there.
    EXPECT_FALSE(loadPart(part, parent, L"CUT=\"1\" L=\"250\" T=\"0\" W=\"20\" H=\"4\""));
    EXPECT_FALSE(part.isLoaded());
    EXPECT_EQ(part.peekD3DTexture(), nullptr);
    EXPECT_FALSE(parent.isLocked());
    // The failed load must give back any reference it took on the parent, or the parent would
    // never be freed.
    EXPECT_EQ(parent.getRefCount(), 1);
    // A parent without device data has nothing to share.
    Texture2D emptyParent;
    EXPECT_FALSE(loadPart(part, emptyParent, L"W=\"2\" H=\"2\""));
    // A null parent is refused with false as well.
    EXPECT_FALSE(part.loadPart(*parseNode(L"<TEX_PART/>"), nullptr));
    EXPECT_EQ(emptyParent.getRefCount(), 1);
}

TEST_F(TexturePartTest, RenderTargetPartsInTheDefaultPoolNeverSuspend) {
    Texture2D parent;
    loadParent(parent);
    Texture2D part;
    // The part asks for automatic suspension, but a render target in the default pool overrides
    // the request, so both answers below are false.
    ASSERT_TRUE(loadPart(part, parent, L"CUT=\"1\" W=\"4\" H=\"4\" AUTO_SUPEND=\"1\"",
                         L"<FILE_INFO Pool=\"DEFAULT\"><Usage>\"|RENDERTARGET|\"</Usage></FILE_INFO>"));
    EXPECT_FALSE(part.canSuspend());
    EXPECT_FALSE(part.isAutoSuspend());
}

}  // namespace
