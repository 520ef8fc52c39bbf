// Volume and cube textures: loading, empty textures, copies and device loss.
#include <gtest/gtest.h>

#include "engine/resources/textures/texture_3d.h"
#include "engine/resources/textures/texture_cube.h"
#include "platform/gfx/texture.h"
#include "texture_test_support.h"

namespace {

using namespace Orvo;
using texturetest::parseNode;

// Takes volume and cube textures from DDS files, descriptions and empty creation, and checks that
// the recorded parameters agree with the device object behind them. The fixture's two writers put
// small images into the temp folder, and the tests load them by path or through a parsed node.
// Default-pool textures are then put through loseAndResetDevice(), with the handle taken before
// compared with the one after. The clone test shares device textures between objects and gives the
// clones back by hand.
class VolumeCubeTest : public texturetest::TextureGlTest {
protected:
    // The depth of 3 differs from the width and height of 2, so mixed-up dimensions show in the
    // checks. At four bytes a pixel the data is 2 * 2 * 3 * 4 = 48 bytes.
    std::wstring writeVolume() {
        // 2 x 2 x 3 A8R8G8B8.
        return temp.write("volume.dds", texturetest::dds(2, 2, 3, texturetest::DDS_VOLUME,
                                                         std::vector<uint8_t>(2 * 2 * 3 * 4, 0x7F)));
    }
    // The flag announces all six faces, so the data must hold six 4 x 4 images of four-byte
    // pixels, 384 bytes in total.
    std::wstring writeCube() {
        return temp.write("cube.dds", texturetest::dds(4, 4, 1, texturetest::DDS_CUBEMAP_ALL_FACES,
                                                       std::vector<uint8_t>(6 * 4 * 4 * 4, 0x40)));
    }
};

TEST_F(VolumeCubeTest, VolumeFromDescriptionAndFile) {
    const std::wstring file = writeVolume();
    // The default pool is asked for here because the device reset further down needs a texture
    // that has to be rebuilt.
    auto node = parseNode(L"<TEXTUR3D NAME=\"vol\" AUTO_SUPEND=\"1\"><FILE FILENAME=\"" + file +
                          L"\"/><FILE_INFO Pool=\"DEFAULT\"/></TEXTUR3D>");
    Texture3D volume;
    ASSERT_TRUE(volume.loadFromConfig(*node));
    EXPECT_EQ(volume.getName(), L"vol");
    // Suspension keys are not read for volumes.
    EXPECT_FALSE(volume.isAutoSuspend());
    EXPECT_EQ(volume.getWidth(), 2u);
    EXPECT_EQ(volume.getHeight(), 2u);
    EXPECT_EQ(volume.getDepth(), 3u);
    // FILE_INFO gives no depth or format, so the 3 and the 21 (A8R8G8B8) were filled in from the
    // image file.
    EXPECT_EQ(volume.getCreateParams().depth, 3);
    EXPECT_EQ(volume.getCreateParams().format, 21u);
    EXPECT_EQ(volume.getFileName(), file);
    EXPECT_EQ(volume.getSource(), SOURCE_DESCRIPTION);
    ASSERT_NE(volume.getVolumeTexture(), nullptr);
    // The base accessor returns the same handle as the accessor of the texture's own kind, while
    // those of the other kinds give null.
    EXPECT_EQ(volume.getBaseTexture(), volume.getVolumeTexture());
    EXPECT_EQ(volume.getTexture(), nullptr);
    EXPECT_EQ(volume.getCubeTexture(), nullptr);
    // Volumes accept the mark but keep their data.
    volume.setSuspended(true);
    EXPECT_TRUE(volume.isSuspended());
    EXPECT_NE(volume.getVolumeTexture(), nullptr);

    // Default pool: rebuilt after a device reset.
    const auto before = volume.getVolumeTexture();
    loseAndResetDevice();
    ASSERT_NE(volume.getVolumeTexture(), nullptr);
    EXPECT_NE(volume.getVolumeTexture(), before);
    EXPECT_EQ(volume.getDepth(), 3u);

    // Without a description there is no NAME to read, so the path itself becomes the name.
    Texture3D fromFile;
    ASSERT_TRUE(fromFile.loadFromFile(file));
    EXPECT_EQ(fromFile.getName(), file);
    EXPECT_EQ(fromFile.getSource(), SOURCE_FILE);
    EXPECT_EQ(fromFile.getDepth(), 3u);

    // A plain 2D image is no volume.
    const std::wstring flat =
        temp.write("flat.png", texturetest::patternPng(2, 2, [](uint32_t, uint32_t) { return 0u; }));
    // The object still holds the volume from the load above. A failed load does not fall back to
    // it: the texture ends up not loaded.
    EXPECT_FALSE(fromFile.loadFromFile(flat));
    EXPECT_FALSE(fromFile.isLoaded());
}

TEST_F(VolumeCubeTest, CubeFromDescription) {
    const std::wstring file = writeCube();
    auto node = parseNode(L"<TEXTURCUBE NAME=\"sky\"><FILE FILENAME=\"" + file + L"\"/></TEXTURCUBE>");
    TextureCube cube;
    ASSERT_TRUE(cube.loadFromConfig(*node));
    EXPECT_EQ(cube.getName(), L"sky");
    EXPECT_EQ(cube.getFormat(), 21u);
    ASSERT_NE(cube.getCubeTexture(), nullptr);
    EXPECT_EQ(cube.getCubeTexture()->type(), platform::gfx::RTYPE_CUBETEXTURE);
    EXPECT_EQ(cube.getVolumeTexture(), nullptr);
    EXPECT_EQ(cube.getTexture(), nullptr);

    // A volume image makes no cube.
    auto wrong = parseNode(L"<TEXTURCUBE NAME=\"w\"><FILE FILENAME=\"" + writeVolume() + L"\"/></TEXTURCUBE>");
    TextureCube notCube;
    EXPECT_FALSE(notCube.loadFromConfig(*wrong));
}

TEST_F(VolumeCubeTest, CreatedSizesAreRoundedWithAutoGenMipMap) {
    Texture3D volume;
    // With the mipmap flag, sides are rounded up to a power of two: 5 becomes 8, 3 becomes 4 and 2
    // stays.
    ASSERT_TRUE(volume.create(5, 3, 2, 1, TEXUSAGE_AUTOGENMIPMAP, 21, TEXPOOL_MANAGED));
    EXPECT_EQ(volume.getWidth(), 8u);
    EXPECT_EQ(volume.getHeight(), 4u);
    EXPECT_EQ(volume.getDepth(), 2u);
    // The rounded size is written back to the parameters as well, so they match the device texture
    // and not the request.
    EXPECT_EQ(volume.getCreateParams().width, 8);
    EXPECT_EQ(volume.getCreateParams().imageInfo.resourceType, platform::gfx::RTYPE_VOLUMETEXTURE);
    EXPECT_EQ(volume.getVolumeTexture()->width(), 8u);

    // The same request without the flag keeps its width of 5.
    Texture3D plain;
    ASSERT_TRUE(plain.create(5, 3, 2, 1, 0, 21, TEXPOOL_MANAGED));
    EXPECT_EQ(plain.getWidth(), 5u);

    TextureCube cube;
    // A cube has one edge length, here 20 rounded up to 32, and the image information repeats it
    // as width and depth.
    ASSERT_TRUE(cube.create(20, 1, TEXUSAGE_AUTOGENMIPMAP, 21, TEXPOOL_DEFAULT));
    EXPECT_EQ(cube.getCreateParams().imageInfo.width, 32u);
    EXPECT_EQ(cube.getCreateParams().imageInfo.depth, 32u);
    EXPECT_EQ(cube.getCreateParams().imageInfo.resourceType, platform::gfx::RTYPE_CUBETEXTURE);
    EXPECT_EQ(cube.getFormat(), 21u);
    EXPECT_EQ(cube.getCubeTexture()->width(), 32u);

    // Default-pool cube: rebuilt with the same size after a reset.
    const auto before = cube.getCubeTexture();
    loseAndResetDevice();
    ASSERT_NE(cube.getCubeTexture(), nullptr);
    EXPECT_NE(cube.getCubeTexture(), before);
    EXPECT_EQ(cube.getCubeTexture()->width(), 32u);
}

TEST_F(VolumeCubeTest, ClonesTakeOnlyADeviceTextureOfTheirKind) {
    Texture3D volume;
    ASSERT_TRUE(volume.create(2, 2, 2, 1, 0, 21, TEXPOOL_MANAGED));
    TextureCube cube;
    ASSERT_TRUE(cube.create(4, 1, 0, 21, TEXPOOL_MANAGED));

    // A cube handed to a volume is passed over, and the clone shares the volume's own device
    // texture. The next clone is given a real volume texture and takes that one instead.
    Texture3D* sameVolume = volume.clone(cube.getCubeTexture());
    EXPECT_EQ(sameVolume->getVolumeTexture(), volume.getVolumeTexture());
    EXPECT_EQ(sameVolume->getDepth(), 2u);
    Texture3D other;
    ASSERT_TRUE(other.create(2, 2, 2, 1, 0, 21, TEXPOOL_MANAGED));
    Texture3D* otherVolume = volume.clone(other.getVolumeTexture());
    EXPECT_EQ(otherVolume->getVolumeTexture(), other.getVolumeTexture());

    TextureCube* sameCube = cube.clone(volume.getVolumeTexture());
    EXPECT_EQ(sameCube->getCubeTexture(), cube.getCubeTexture());
    TextureCube* plainCopy = cube.clone();
    EXPECT_EQ(plainCopy->getCubeTexture(), cube.getCubeTexture());
    // Sharing the device texture does not make the objects the same: a clone gets its own ID.
    EXPECT_NE(plainCopy->getID(), cube.getID());
    // The caller owns the clones and gives them up with release(). The list is typed by the base
    // class because it mixes volumes and cubes.
    for (BaseTexture* t : std::initializer_list<BaseTexture*>{sameVolume, otherVolume, sameCube, plainCopy})
        t->release();
}

}  // namespace
