// 2D textures on the device: loading from descriptions and files, empty
// textures, suspension and rebuild, device loss and copies.
#include <gtest/gtest.h>

#include "engine/resources/textures/texture_2d.h"
#include "platform/gfx/texture.h"
#include "texture_test_support.h"

namespace {

using namespace Orvo;
using platform::math::Color;
using texturetest::parseNode;

// Colours are 0xAARRGGBB. BLUE has an alpha of 0x80, so the pixel checks also notice a load that
// loses or changes alpha.
constexpr uint32_t RED = 0xFFFF0000u;
constexpr uint32_t GREEN = 0xFF00FF00u;
constexpr uint32_t BLUE = 0x800000FFu;

class Texture2DTest : public texturetest::TextureGlTest {
protected:
    // A 5 x 3 image: red in column 0, blue in row 2, green elsewhere.
    std::wstring writeSample(const std::string& name = "sample.png") {
        // Column 0 is tested first, so the corner (0, 2) is red and not blue.
        return temp.write(name, texturetest::patternPng(5, 3, [](uint32_t x, uint32_t y) {
                              return x == 0 ? RED : y == 2 ? BLUE : GREEN;
                          }));
    }
    // The caller owns the node. Many tests pass it as a temporary that is gone once the load
    // returns, so a texture that is rebuilt later must not depend on it.
    std::unique_ptr<XMLNode> description(const std::wstring& file, const std::wstring& extra = L"",
                                         const std::wstring& children = L"") {
        return parseNode(L"<TEXTUR2D NAME=\"sample\" " + extra + L"><FILE FILENAME=\"" + file + L"\"/>" + children +
                         L"</TEXTUR2D>");
    }
    // The pixel as the device texture holds it (0xAARRGGBB).
    uint32_t devicePixel(Texture2D& texture, uint32_t x, uint32_t y) {
        // readPixel does not resume a suspended texture, so a test has to bring the device data
        // back, for example with getD3DTexture, before it asks for a pixel.
        Color c;
        EXPECT_TRUE(texture.readPixel(c, x, y));
        return c.toArgb();
    }
};

// Counts the lost and reset signals of the textures it is connected to. The last sender is kept as
// a plain pointer for comparison and is not owned.
struct SignalCounter : sigslot::has_slots<> {
    int lost = 0, reset = 0;
    BaseTexture* last = nullptr;
    void onLost(BaseTexture* t) {
        ++lost;
        last = t;
    }
    void onReset(BaseTexture* t) {
        ++reset;
        last = t;
    }
};

TEST_F(Texture2DTest, LoadsADescriptionAtTheImageSize) {
    // FILE_INFO states 64 x 64 for a 5 x 3 image, so the checks can tell which of the two sizes
    // wins. The colour key is the value of RED, alpha included.
    auto node = description(writeSample(), L"", L"<FILE_INFO Width=\"64\" Height=\"64\" ColorKey=\"ffff0000\"/>");
    Texture2D texture;
    ASSERT_TRUE(texture.loadFromConfig(*node, TextureSizeLimits()));
    EXPECT_TRUE(texture.isLoaded());
    EXPECT_EQ(texture.getName(), L"sample");
    EXPECT_EQ(texture.getSource(), SOURCE_DESCRIPTION);
    EXPECT_EQ(texture.getCreationNode().name, L"TEXTUR2D");
    // The image's size replaces FILE_INFO's.
    EXPECT_EQ(texture.getWidth(), 5u);
    EXPECT_EQ(texture.getHeight(), 3u);
    EXPECT_EQ(texture.getRect(), (TexRect{0, 0, 5, 3}));
    EXPECT_EQ(texture.getCreateParams().width, 5);
    auto device = *texture.getD3DTexture();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->width(), 5u);
    EXPECT_EQ(device->height(), 3u);
    EXPECT_EQ(texture.getCreateParams().format, 21u);
    // With no quality override in force the image is loaded unscaled, which is recorded as a
    // factor of 1 on both axes.
    float sx = 0, sy = 0;
    texture.getLoadScale(sx, sy);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
    // The colour key made the red column transparent black.
    EXPECT_EQ(devicePixel(texture, 0, 0), 0u);
    EXPECT_EQ(devicePixel(texture, 1, 0), GREEN);
    EXPECT_EQ(devicePixel(texture, 3, 2), BLUE);
}

TEST_F(Texture2DTest, FormatOfTheDescriptionConvertsButFilesKeepTheirs) {
    // A 24-bit image has no alpha channel, so converting it to A8R8G8B8 is a visible change of
    // format.
    std::vector<uint32_t> rgb(4 * 2, 0x123456);
    const std::wstring file = temp.write("plain.bmp", texturetest::bmp24(4, 2, rgb));
    Texture2D described;
    ASSERT_TRUE(
        described.loadFromConfig(*description(file, L"", L"<FILE_INFO Format=\"A8R8G8B8\"/>"), TextureSizeLimits()));
    EXPECT_EQ((*described.getD3DTexture())->format(), platform::gfx::FMT_A8R8G8B8);

    // The format asked for here gives way to the file's own, and the create parameters are updated
    // to the format in use. AUTOGENMIPMAP is found in the usage although the test does not set it.
    Texture2DCreateParams params;
    params.format = 21;
    Texture2D fromFile;
    ASSERT_TRUE(fromFile.loadFromFile(file, TextureSizeLimits(), params));
    EXPECT_EQ((*fromFile.getD3DTexture())->format(), platform::gfx::FMT_X8R8G8B8);
    EXPECT_EQ(fromFile.getCreateParams().format, uint32_t(platform::gfx::FMT_X8R8G8B8));
    EXPECT_TRUE(fromFile.getCreateParams().usage & TEXUSAGE_AUTOGENMIPMAP);
    // X8R8G8B8 stores no alpha, so the pixel reads as opaque: 0x123456 becomes 0xFF123456.
    EXPECT_EQ(devicePixel(fromFile, 3, 1), 0xFF123456u);
}

struct RenameCounter : sigslot::has_slots<> {
    int renames = 0;
    void renamed(NamedObject*, const std::wstring&, const std::wstring&) { ++renames; }
};

TEST_F(Texture2DTest, FileTextureIsNamedAfterItsFileWithoutTheSignal) {
    const std::wstring file = writeSample();
    Texture2D texture;
    RenameCounter counter;
    // Connected before the load, so a rename signal sent while the texture takes its file's name
    // would be counted.
    texture.nameChanged.connect(&counter, &RenameCounter::renamed);
    ASSERT_TRUE(texture.loadFromFile(file, TextureSizeLimits(), Texture2DCreateParams()));
    EXPECT_EQ(texture.getName(), file);
    EXPECT_EQ(texture.getFileName(), file);
    EXPECT_EQ(counter.renames, 0);
    EXPECT_EQ(texture.getSource(), SOURCE_FILE);
    EXPECT_EQ(texture.getWidth(), 5u);
    // After a load from a file the width is known but the rectangle is not yet worked out. A
    // texture suspended in this state has to be built again to answer getRect.
    EXPECT_FALSE(texture.isRectValid());
    // A failed load does not fall back to the earlier image: the texture that was loaded a line
    // before ends up unloaded.
    EXPECT_FALSE(texture.loadFromFile(L"missing.png", TextureSizeLimits(), Texture2DCreateParams()));
    EXPECT_FALSE(texture.isLoaded());
}

TEST_F(Texture2DTest, ClearRgbBlackensOnlyFullyTransparentPixels) {
    const std::wstring file = temp.write("alpha.png", texturetest::patternPng(2, 1, [](uint32_t x, uint32_t) {
                                             // (1, 0.5, 0.2, 0) and (1, 0.5, 0.2, 0.01)
                                             return x == 0 ? 0x00FF8033u : 0x03FF8033u;
                                         }));
    // Alpha has to be exactly 0 for the colour to be cleared: 0x00FF8033 becomes 0, while
    // 0x03FF8033, with an alpha of 3 out of 255, is left as it is.
    Texture2D texture;
    ASSERT_TRUE(texture.loadFromConfig(*description(file, L"CLEAR_RGB=\"1\""), TextureSizeLimits()));
    EXPECT_EQ(devicePixel(texture, 0, 0), 0x00000000u);
    EXPECT_EQ(devicePixel(texture, 1, 0), 0x03FF8033u);

    // Without CLEAR_RGB the colour behind a fully transparent pixel survives the load.
    Texture2D untouched;
    ASSERT_TRUE(untouched.loadFromConfig(*description(file), TextureSizeLimits()));
    EXPECT_EQ(devicePixel(untouched, 0, 0), 0x00FF8033u);
}

TEST_F(Texture2DTest, QualityOverridesScaleTheImageAndRecordTheScale) {
    const std::wstring file =
        temp.write("big.png", texturetest::patternPng(8, 4, [](uint32_t, uint32_t) { return GREEN; }));
    // With every override off a QUALTIY node changes nothing.
    Texture2D plain;
    ASSERT_TRUE(plain.loadFromConfig(*description(file, L"", L"<QUALTIY MIN_SIZE=\"64 0\"/>"), TextureSizeLimits()));
    EXPECT_EQ(plain.getWidth(), 8u);
    EXPECT_EQ(plain.getCreateParams().filter, TEXFILTER_NONE);

    // The overrides are shared by all textures, so they affect each load from here on but not the
    // texture loaded above.
    TextureQualityOverrides::get().useGlobalScale = true;
    TextureQualityOverrides::get().globalScale = 0.5f;
    // Minimum switched off ("64 0"): the image keeps its size.
    Texture2D kept;
    ASSERT_TRUE(kept.loadFromConfig(*description(file, L"", L"<QUALTIY MIN_SIZE=\"64 0\"/>"), TextureSizeLimits()));
    EXPECT_EQ(kept.getWidth(), 8u);
    // The filter changes from NONE to DEFAULT although the size stays at 8, so the override does
    // reach this load and just the scaling is held back.
    EXPECT_EQ(kept.getCreateParams().filter, TEXFILTER_DEFAULT);

    // No QUALTIY node is needed for the global scale: 8 x 4 times 0.5 gives 4 x 2. The size, the
    // rectangle and the device texture agree on the scaled size, and the factor is kept so that
    // callers can convert coordinates of the original image.
    Texture2D scaled;
    ASSERT_TRUE(scaled.loadFromConfig(*description(file), TextureSizeLimits()));
    EXPECT_EQ(scaled.getWidth(), 4u);
    EXPECT_EQ(scaled.getHeight(), 2u);
    EXPECT_EQ(scaled.getRect(), (TexRect{0, 0, 4, 2}));
    EXPECT_EQ((*scaled.getD3DTexture())->width(), 4u);
    float sx = 0, sy = 0;
    scaled.getLoadScale(sx, sy);
    EXPECT_EQ(sx, 0.5f);
    EXPECT_EQ(sy, 0.5f);
}

TEST_F(Texture2DTest, CreateKeepsTheRequestedSizeOverAPowerOfTwoDevice) {
    // The first and last case differ in usage alone. With AUTOGENMIPMAP each side is rounded up to
    // a power of two, 100 to 128, 60 to 64 and 65 to 128, while 64 is one already and stays.
    // Without it the device texture has the requested size.
    struct Case {
        uint32_t w, h, usage, deviceW, deviceH;
    } cases[] = {
        {100, 60, TEXUSAGE_AUTOGENMIPMAP, 128, 64},
        {64, 65, TEXUSAGE_AUTOGENMIPMAP, 64, 128},
        {100, 60, 0, 100, 60},
    };
    for (const Case& c : cases) {
        Texture2D texture;
        ASSERT_TRUE(texture.create(c.w, c.h, 1, c.usage, 21, TEXPOOL_MANAGED));
        // Callers see the requested size, also in the image information. The larger device size
        // shows on the device texture alone, so texture coordinates must not assume that the two
        // are equal.
        EXPECT_EQ(texture.getWidth(), c.w);
        EXPECT_EQ(texture.getHeight(), c.h);
        EXPECT_EQ(texture.getRect(), (TexRect{0, 0, int32_t(c.w), int32_t(c.h)}));
        EXPECT_EQ(texture.getSource(), SOURCE_CREATED);
        auto device = *texture.getD3DTexture();
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->width(), c.deviceW);
        EXPECT_EQ(device->height(), c.deviceH);
        EXPECT_EQ(texture.getCreateParams().imageInfo.width, c.w);
        EXPECT_EQ(texture.getCreateParams().imageInfo.resourceType, platform::gfx::RTYPE_TEXTURE);
    }
    // A format that cannot be created makes create() fail and leaves the texture unloaded.
    Texture2D broken;
    EXPECT_FALSE(broken.create(4, 4, 1, 0, 12345, TEXPOOL_MANAGED));
    EXPECT_FALSE(broken.isLoaded());
}

TEST_F(Texture2DTest, DefaultPoolRenderTargetsNeverSuspend) {
    // A new texture takes this default when it is constructed, which is why auto suspend is on
    // before create() and has to be switched off by it.
    TextureDefaults::get().autoSuspend = true;
    Texture2D target;
    EXPECT_TRUE(target.isAutoSuspend());
    ASSERT_TRUE(target.create(16, 16, 1, TEXUSAGE_RENDERTARGET, 21, TEXPOOL_DEFAULT));
    EXPECT_FALSE(target.canSuspend());
    EXPECT_FALSE(target.isAutoSuspend());
    // The request is ignored without an error. What was drawn into a render target could not be
    // brought back from a file or description.
    target.setSuspended(true);
    EXPECT_FALSE(target.isSuspended());
    // A last use of 0 with the clock moved on by 100000 makes the texture look long unused, so it
    // is the switched-off auto suspend that keeps it.
    target.setLastUse(0);
    textureClock += 100000;
    target.checkAutoSuspend();
    EXPECT_FALSE(target.isSuspended());
    EXPECT_NE(target.peekD3DTexture(), nullptr);
}

TEST_F(Texture2DTest, SuspensionDropsDeviceDataAndUseBringsItBack) {
    Texture2D texture;
    ASSERT_TRUE(texture.loadFromConfig(*description(writeSample()), TextureSizeLimits()));
    texture.setSuspended(true);
    EXPECT_TRUE(texture.isSuspended());
    // peekD3DTexture looks at the device data without resuming the texture or rebuilding it, so it
    // can be used to check a suspension without ending it.
    EXPECT_EQ(texture.peekD3DTexture(), nullptr);
    EXPECT_TRUE(texture.isLoaded());
    // Size and rectangle answer without the device data.
    EXPECT_EQ(texture.getWidth(), 5u);
    textureClock = 4242;
    // For a texture from a description the rectangle is already known. Asking for it counts as a
    // use and moves the last-use time, yet the texture stays suspended.
    EXPECT_EQ(texture.getRect(), (TexRect{0, 0, 5, 3}));
    EXPECT_EQ(texture.getLastUse(), 4242u);
    EXPECT_TRUE(texture.isSuspended());
    // readPixel does not resume.
    Color c;
    EXPECT_FALSE(texture.readPixel(c, 1, 1));
    // The device texture does.
    textureClock = 5000;
    // This call loads the image again from its file, so the file has to exist for as long as the
    // texture may be resumed.
    ASSERT_NE(*texture.getD3DTexture(), nullptr);
    EXPECT_FALSE(texture.isSuspended());
    EXPECT_EQ(texture.getLastUse(), 5000u);
    EXPECT_EQ(devicePixel(texture, 1, 1), GREEN);
    EXPECT_EQ(texture.getName(), L"sample");
}

TEST_F(Texture2DTest, SuspendedFileTextureIsBuiltByItsSizeQuestion) {
    Texture2D texture;
    ASSERT_TRUE(texture.loadFromFile(writeSample(), TextureSizeLimits(), Texture2DCreateParams()));
    texture.setSuspended(true);
    EXPECT_EQ(texture.peekD3DTexture(), nullptr);
    // The rectangle of a file texture was not worked out by the load, so the question rebuilds the
    // device data and ends the suspension. A texture from a description answers the same question
    // without that.
    EXPECT_EQ(texture.getRect(), (TexRect{0, 0, 5, 3}));
    EXPECT_FALSE(texture.isSuspended());
    EXPECT_NE(texture.peekD3DTexture(), nullptr);
}

TEST_F(Texture2DTest, SuspendOnCreateLoadsOnlyTheImageInformation) {
    // Has to be set before the loads, which then read the image's size but create no device
    // texture until something needs one.
    TextureDefaults::get().suspendOnCreate = true;
    Texture2D described;
    ASSERT_TRUE(described.loadFromConfig(*description(writeSample()), TextureSizeLimits()));
    EXPECT_TRUE(described.isLoaded());
    EXPECT_EQ(described.peekD3DTexture(), nullptr);
    EXPECT_EQ(described.getWidth(), 5u);
    EXPECT_EQ(described.getRect(), (TexRect{0, 0, 5, 3}));
    EXPECT_EQ(described.peekD3DTexture(), nullptr);
    ASSERT_NE(*described.getD3DTexture(), nullptr);
    EXPECT_EQ(devicePixel(described, 0, 0), RED);

    Texture2D fromFile;
    ASSERT_TRUE(fromFile.loadFromFile(writeSample("other.png"), TextureSizeLimits(), Texture2DCreateParams()));
    EXPECT_EQ(fromFile.peekD3DTexture(), nullptr);
    // Asking a file texture for its height is enough to build it, where the described texture
    // above answered both size questions and stayed unbuilt.
    EXPECT_EQ(fromFile.getHeight(), 3u);
    EXPECT_NE(fromFile.peekD3DTexture(), nullptr);

    // A created texture has no file to read, but it too waits for the first getD3DTexture before
    // it gets its 8 x 8 device texture.
    Texture2D created;
    ASSERT_TRUE(created.create(8, 8, 1, 0, 21, TEXPOOL_MANAGED));
    EXPECT_EQ(created.peekD3DTexture(), nullptr);
    ASSERT_NE(*created.getD3DTexture(), nullptr);
    EXPECT_EQ((*created.getD3DTexture())->width(), 8u);
}

TEST_F(Texture2DTest, LockedTextureKeepsItsDataWhileSuspended) {
    Texture2D texture;
    ASSERT_TRUE(texture.create(4, 4, 1, 0, 21, TEXPOOL_MANAGED));
    platform::gfx::LockedRect bits;
    ASSERT_TRUE(texture.lockRect(0, bits, TexRect{0, 0, 4, 4}, 0));
    // The texture counts as suspended at once, but its device data stays because the locked bits
    // still point into it. The lock can then be ended in the normal way.
    texture.setSuspended(true);
    EXPECT_TRUE(texture.isSuspended());
    EXPECT_NE(texture.peekD3DTexture(), nullptr);
    EXPECT_TRUE(texture.unlockRect(0));
    // Release while locked undoes the lock first.
    ASSERT_TRUE(texture.lockRect(0, bits, TexRect{0, 0, 4, 4}, 0));
    texture.release(false);
    EXPECT_FALSE(texture.isLocked());
    EXPECT_FALSE(texture.isLoaded());
}

TEST_F(Texture2DTest, DeviceResetRebuildsDefaultPoolTexturesOnly) {
    const std::wstring file = writeSample();
    // Three kinds side by side: a file in the default pool, which a device loss destroys; the same
    // file in the managed pool, which survives it; and a created default-pool texture without a
    // file to load from.
    Texture2D defaultPool;
    ASSERT_TRUE(
        defaultPool.loadFromConfig(*description(file, L"", L"<FILE_INFO Pool=\"DEFAULT\"/>"), TextureSizeLimits()));
    Texture2D managed;
    ASSERT_TRUE(managed.loadFromConfig(*description(file), TextureSizeLimits()));
    Texture2D created;
    ASSERT_TRUE(created.create(100, 60, 1, TEXUSAGE_AUTOGENMIPMAP, 21, TEXPOOL_DEFAULT));
    SignalCounter counter;
    defaultPool.onTextureLost.connect(&counter, &SignalCounter::onLost);
    defaultPool.onTextureReset.connect(&counter, &SignalCounter::onReset);
    // These copies are shared pointers, so the old device textures stay alive and their addresses
    // cannot be reused. A different pointer after the reset therefore proves that a new texture
    // was built.
    const auto before = defaultPool.peekD3DTexture();
    const auto managedBefore = managed.peekD3DTexture();

    D3DInterface::getInstance().onDeviceLost();
    EXPECT_EQ(defaultPool.peekD3DTexture(), nullptr);
    EXPECT_TRUE(defaultPool.isDeviceLost());
    EXPECT_EQ(counter.lost, 1);
    EXPECT_EQ(counter.last, &defaultPool);
    EXPECT_EQ(created.peekD3DTexture(), nullptr);
    Color c;
    // Between loss and reset there is no device data to read, so the read fails and does not
    // trigger a rebuild.
    EXPECT_FALSE(defaultPool.readPixel(c, 1, 1));

    D3DInterface::getInstance().onDeviceReset();
    EXPECT_EQ(counter.reset, 1);
    EXPECT_FALSE(defaultPool.isDeviceLost());
    ASSERT_NE(defaultPool.peekD3DTexture(), nullptr);
    EXPECT_NE(defaultPool.peekD3DTexture(), before);
    EXPECT_EQ(devicePixel(defaultPool, 2, 2), BLUE);
    EXPECT_EQ(managed.peekD3DTexture(), managedBefore);
    ASSERT_NE(created.peekD3DTexture(), nullptr);
    // The rebuild repeats the rounding of the first creation: the texture still reports 100 while
    // the device holds 128.
    EXPECT_EQ(created.getWidth(), 100u);
    EXPECT_EQ(created.peekD3DTexture()->width(), 128u);

    // A second reset without a loss does nothing; unhooked textures hear nothing.
    D3DInterface::getInstance().onDeviceReset();
    EXPECT_EQ(counter.reset, 1);
    defaultPool.release(true);
    loseAndResetDevice();
    EXPECT_EQ(counter.lost, 1);
}

TEST_F(Texture2DTest, DefaultPoolTextureFirstBuiltOnUseStillHearsTheDevice) {
    TextureDefaults::get().suspendOnCreate = true;
    Texture2D texture;
    ASSERT_TRUE(texture.loadFromConfig(*description(writeSample(), L"", L"<FILE_INFO Pool=\"DEFAULT\"/>"),
                                       TextureSizeLimits()));
    // The device texture is first made here and not by the load. The texture must be hooked to the
    // device's signals on this path as well, or the reset below would pass it by.
    ASSERT_NE(*texture.getD3DTexture(), nullptr);
    SignalCounter counter;
    texture.onTextureReset.connect(&counter, &SignalCounter::onReset);
    const auto before = texture.peekD3DTexture();
    loseAndResetDevice();
    EXPECT_EQ(counter.reset, 1);
    ASSERT_NE(texture.peekD3DTexture(), nullptr);
    EXPECT_NE(texture.peekD3DTexture(), before);
    // Registered once: one more reset, one more signal.
    loseAndResetDevice();
    EXPECT_EQ(counter.reset, 2);
}

TEST_F(Texture2DTest, CopiesShareTheDeviceTexture) {
    Texture2D texture;
    ASSERT_TRUE(texture.loadFromConfig(*description(writeSample()), TextureSizeLimits()));
    texture.buildPixelList(16);
    ASSERT_TRUE(texture.hasPixelList());
    // A copy shares the device texture, name and pixel list but gets an ID of its own. It is let
    // go through release(), not delete.
    Texture2D* copy = texture.clone();
    EXPECT_EQ(copy->peekD3DTexture(), texture.peekD3DTexture());
    EXPECT_EQ(copy->getName(), texture.getName());
    EXPECT_NE(copy->getID(), texture.getID());
    EXPECT_EQ(copy->getRect(), texture.getRect());
    EXPECT_TRUE(copy->hasPixelList());
    EXPECT_EQ(copy->getSource(), SOURCE_DESCRIPTION);
    copy->release();

    std::shared_ptr<platform::gfx::Texture> other;
    // Device calls report success as a value of 0 or more, hence the comparison instead of a truth
    // test.
    ASSERT_GE(device->createTexture(2, 2, 1, 0, platform::gfx::FMT_A8R8G8B8, platform::gfx::POOL_MANAGED, other), 0);
    // This overload puts the given device texture in place of the shared one. The pixel list
    // described the old pixels, so the copy starts without it.
    BaseTexture* replaced = texture.clone(other);
    auto* replaced2D = dynamic_cast<Texture2D*>(replaced);
    ASSERT_NE(replaced2D, nullptr);
    EXPECT_EQ(replaced2D->peekD3DTexture(), other);
    EXPECT_FALSE(replaced2D->hasPixelList());
    EXPECT_TRUE(replaced2D->getPixelList().empty());
    replaced->release();
    // The original still has its own.
    EXPECT_NE(texture.peekD3DTexture(), other);
}

TEST_F(Texture2DTest, DescriptionSwitchesAutoSuspendOn) {
    Texture2D texture;
    ASSERT_TRUE(texture.loadFromConfig(*description(writeSample(), L"AUTO_SUPEND=\"1\" AUTO_SUPEND_TIME=\"5000\""),
                                       TextureSizeLimits()));
    EXPECT_TRUE(texture.isAutoSuspend());
    textureClock = 10000;
    // Asking for the rectangle stamps the last use with the clock, here 10000, and the waiting
    // time counts from there.
    texture.getRect();
    textureClock = 15000;
    // 15000 - 10000 is exactly the 5000 of the description, which is not yet enough: the time has
    // to be exceeded, as it is one tick later.
    texture.checkAutoSuspend();
    EXPECT_NE(texture.peekD3DTexture(), nullptr);
    textureClock = 15001;
    texture.checkAutoSuspend();
    EXPECT_TRUE(texture.isSuspended());
    EXPECT_EQ(texture.peekD3DTexture(), nullptr);
}

}  // namespace
