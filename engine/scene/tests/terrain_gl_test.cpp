// The terrain on a real device: its geometry drawn and read back, the
// buffers dropped on a lost device and made anew on reset; the blend map's
// weights filled from the layer trees, normalised (a texel without weight
// goes to the first layer), single texels, the nested lock, a locked blend
// map left alone, and the blend map's reference given back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/height_map_terrain.h"
#include "engine/scene/parameter.h"
#include "engine/scene/value_noise.h"
#include "platform/gfx/device.h"
#include "platform/gfx/image.h"
#include "platform/math/matrix.h"
#include "platform/math/color.h"
#include "scene_gl_fixture.h"

namespace {

using Orvo::D3DInterface;
using Orvo::HeightMapTerrain;
using platform::math::Color;
namespace gfx = platform::gfx;

class TerrainGlTest : public scenetest::SceneGlTest {
protected:
    void TearDown() override {
        terrain.reset();
        SceneGlTest::TearDown();
    }

    // A 5 x 5 grid with a 4 x 4 blend map and the given description extras.
    void makeTerrain(const std::wstring& keys, const std::wstring& children) {
        terrain = std::make_unique<HeightMapTerrain>(L"BLEND_TERRAIN");
        terrain->setTransform({0, 0, 0}, {4, 1, 4}, {});
        Orvo::XMLNode description;
        ASSERT_TRUE(Orvo::loadConfigText(description, L"<OBJEKT><HEIGHTMAP_DATA SIZE=\"4\" " + keys + L">" + children +
                                                          L"</HEIGHTMAP_DATA></OBJEKT>"));
        terrain->readDescription(description);
        ASSERT_NE(terrain->getBlendMap(), nullptr);
        ASSERT_EQ(terrain->getBlendSize(), 4u);
    }

    Color texel(uint32_t x, uint32_t y) {
        Orvo::Texture2D* map = terrain->getBlendMap();
        platform::gfx::LockedRect rect;
        Color colour(-1, -1, -1, -1);
        EXPECT_TRUE(map->lockRect(0, rect, {0, 0, 4, 4}, 0));
        EXPECT_TRUE(map->getPixel(colour, x, y));
        map->unlockRect(0);
        return colour;
    }

    std::unique_ptr<HeightMapTerrain> terrain;
};

// Looking straight down on a flat terrain at height 0. Its grid spans x and
// z from -4 (the edge ring widened) to 2.4 (the far edge a cell short of
// the half scale), so the view's top-left corner (-x, +z) lies beyond it.
TEST_F(TerrainGlTest, GeometryDrawnAndRebuiltAfterADeviceReset) {
    makeTerrain(L"", L"");
    ASSERT_TRUE(terrain->hasDeviceBuffers());
    const platform::math::Vector3 eye{0, 6, 0};
    device->setTransform(gfx::TS_WORLD, platform::math::Matrix());
    device->setTransform(gfx::TS_VIEW, platform::math::matrixLookAtLH(eye, {0, 0, 0}, {0, 0, 1}));
    device->setTransform(gfx::TS_PROJECTION,
                         platform::math::matrixPerspectiveFovLH(60 * 0.0174532924f, 1.0f, 1.0f, 20.0f));
    device->setRenderState(gfx::RS_LIGHTING, 0);
    device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    device->setTexture(0, nullptr);
    auto drawn = [&] {
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        terrain->calcCameraParams(nullptr, &eye);
        terrain->drawGeometry();
        std::vector<uint32_t> pixels;
        EXPECT_EQ(device->readPixels(*device->getBackBuffer(), pixels), gfx::RESULT_OK);
        const uint32_t width = device->getBackBuffer()->width(), height = device->getBackBuffer()->height();
        // The centre and a point towards -x, +z are covered in the vertex
        // colour; the top-left corner stays black.
        return std::vector<uint32_t>{pixels[(height / 2) * width + width / 2], pixels[(height / 4) * width + width / 4],
                                     pixels[0]};
    };
    const std::vector<uint32_t> white = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u};
    EXPECT_EQ(drawn(), white);
    EXPECT_EQ(terrain->getDrawnIndexCount(), 8u * 3);
    // Lost: no buffers, nothing drawn.
    D3DInterface::getInstance().onDeviceLost.emit();
    EXPECT_FALSE(terrain->hasDeviceBuffers());
    EXPECT_EQ(drawn(), std::vector<uint32_t>({0xFF000000u, 0xFF000000u, 0xFF000000u}));
    // Reset: the buffers come back with the vertices in them.
    D3DInterface::getInstance().onDeviceReset.emit();
    EXPECT_TRUE(terrain->hasDeviceBuffers());
    EXPECT_EQ(terrain->getFlags(), 0u);
    EXPECT_EQ(drawn(), white);
}

void expectColour(const Color& actual, const Color& expected) {
    const float step = 1.0f / 255.0f;
    EXPECT_NEAR(actual.r, expected.r, step);
    EXPECT_NEAR(actual.g, expected.g, step);
    EXPECT_NEAR(actual.b, expected.b, step);
    EXPECT_NEAR(actual.a, expected.a, step);
}

TEST_F(TerrainGlTest, LayerTreesFillTheWeightsAndTheyAreNormalised) {
    // Layer 0 everywhere 1, layer 1 0.5 on the left half (x / 4 < 0.5).
    makeTerrain(L"",
                L"<TEX_PARAMETER><PARAMETER LAYER_ID=\"0\" VALUE=\"1\"/>"
                L"<PARAMETER LAYER_ID=\"1\" TYPE=\"RANGE\" MIN=\"0\" MAX=\"0.5\" CLAMP=\"0\">"
                L"<PARAMETER TYPE=\"DIST\" CENTER=\"0 0.5\" FALLOFF=\"0.5 0.5001\" VALUE=\"1 0\"/></PARAMETER>"
                L"</TEX_PARAMETER>");
    terrain->build(0);
    EXPECT_EQ(terrain->getFlags(), 0u);
    EXPECT_FALSE(terrain->getBlendMap()->isLocked());
    // Left: (1, 0) * 0.5 then green 0.5: (0.5, 0.5); right: (1, 0).
    expectColour(texel(0, 2), Color(0.5f, 0.5f, 0, 0));
    expectColour(texel(3, 2), Color(1, 0, 0, 0));
}

TEST_F(TerrainGlTest, ATexelWithoutWeightGoesToTheFirstLayer) {
    makeTerrain(L"", L"");
    // No layer tree: the fill clears every texel to 0.
    terrain->fillBlendMap(nullptr, true);
    expectColour(texel(1, 1), Color(0, 0, 0, 0));
    terrain->setBlendWeight(2, 1, 2, 0.5f);
    terrain->setBlendWeight(2, 1, 3, 0.5f);
    terrain->normalizeBlendWeights();
    expectColour(texel(1, 1), Color(1, 0, 0, 0));
    // 0.5 in blue, then 0.5 in alpha halves blue: (0, 0, 0.25, 0.5) / 0.75.
    expectColour(texel(2, 1), Color(0, 0, 1.0f / 3.0f, 2.0f / 3.0f));
    // Out of range: ignored.
    terrain->setBlendWeight(4, 0, 0, 1.0f);
    terrain->setBlendWeight(0, 0, 4, 1.0f);
    expectColour(texel(0, 0), Color(1, 0, 0, 0));
}

TEST_F(TerrainGlTest, NestedLocksLockOnceAndApplyChangesUnlocks) {
    makeTerrain(L"", L"");
    terrain->lockBlendMap();
    EXPECT_TRUE(terrain->getBlendMap()->isLocked());
    terrain->lockBlendMap();
    // A fill inside the locks keeps the texture locked.
    terrain->fillBlendMap(nullptr, true);
    EXPECT_TRUE(terrain->getBlendMap()->isLocked());
    terrain->applyChanges();
    EXPECT_EQ(terrain->getBlendLockCount(), 0u);
    EXPECT_FALSE(terrain->getBlendMap()->isLocked());
}

// The terrain holds one reference on its blend map: a new height map
// unlocks the old one and gives it back, and so does the terrain's end.
TEST_F(TerrainGlTest, ABlendMapIsUnlockedAndGivenBackWhenReplacedAndWithTheTerrain) {
    makeTerrain(L"", L"");
    const Orvo::Ref<Orvo::Texture2D> first(terrain->getBlendMap());
    EXPECT_EQ(first->getRefCount(), 2);
    terrain->lockBlendMap();
    ASSERT_TRUE(first->isLocked());
    Orvo::XMLNode data;
    ASSERT_TRUE(Orvo::loadConfigText(data, L"<HEIGHTMAP_DATA SIZE=\"4\"/>"));
    ASSERT_TRUE(terrain->createHeightMap(data));
    const Orvo::Ref<Orvo::Texture2D> second(terrain->getBlendMap());
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_FALSE(first->isLocked());
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(second->getRefCount(), 2);
    terrain->lockBlendMap();
    ASSERT_TRUE(second->isLocked());
    terrain.reset();
    EXPECT_FALSE(second->isLocked());
    EXPECT_EQ(second->getRefCount(), 1);
}

TEST_F(TerrainGlTest, ALockedBlendMapIsNeitherFilledNorEdited) {
    makeTerrain(L"LOCK_TEXTUR=\"1\"", L"<TEX_PARAMETER><PARAMETER VALUE=\"1\"/></TEX_PARAMETER>");
    // Without a data file LOCK_TEXTUR stands: the build leaves the map empty.
    EXPECT_TRUE(terrain->lockBlend);
    terrain->build(0);
    terrain->fillBlendMap(nullptr, true);
    terrain->setBlendWeight(0, 0, 1, 1.0f);
    terrain->normalizeBlendWeights();
    expectColour(texel(0, 0), Color(0, 0, 0, 0));
    EXPECT_EQ(terrain->getFlags(), 0u);
}

TEST_F(TerrainGlTest, MapParameterSamplesItsImageAndCopiesShareIt) {
    // A 2 x 2 image in the working folder (the default search order):
    // red, green / blue at half alpha, white.
    const std::string file = "terrain_map_" + std::to_string(::getpid()) + ".png";
    ASSERT_TRUE(gfx::writePng(file, 2, 2, {0xFFFF0000u, 0xFF00FF00u, 0x800000FFu, 0xFFFFFFFFu}));
    auto map = std::make_unique<Orvo::ParameterMap>(std::wstring(file.begin(), file.end()));
    std::remove(file.c_str());
    ASSERT_TRUE(map->hasTexture());
    // All four channels averaged, nearest texel.
    EXPECT_NEAR(map->evaluate(0.25f, 0.25f), 0.5f, 0.01f);
    EXPECT_NEAR(map->evaluate(0.75f, 0.75f), 1.0f, 0.01f);
    map->setChannels(Orvo::ParameterMap::CHANNEL_R);
    EXPECT_EQ(map->getChannelCount(), 1u);
    EXPECT_NEAR(map->evaluate(0.25f, 0.25f), 1.0f, 0.01f);
    EXPECT_NEAR(map->evaluate(0.75f, 0.25f), 0.0f, 0.01f);
    // The vector form maps 0..1 to -1..1 per component (r, g, b, a).
    const platform::math::Vector4 blue = map->evaluate4(0.25f, 0.75f);
    EXPECT_NEAR(blue.x, -1.0f, 0.01f);
    EXPECT_NEAR(blue.z, 1.0f, 0.01f);
    EXPECT_NEAR(blue.w, 0.0f, 0.01f);
    // A copy keeps the texture after the original has gone.
    std::unique_ptr<Orvo::Parameter> copy = map->clone();
    map.reset();
    EXPECT_NEAR(copy->evaluate(0.25f, 0.25f), 1.0f, 0.01f);
    // From a description: the image loaded into a manager of its own,
    // looked up by TEXTUR; CHANNEL G, LINEAR sampling.
    ASSERT_TRUE(gfx::writePng(file, 2, 2, {0xFFFF0000u, 0xFF00FF00u, 0x800000FFu, 0xFFFFFFFFu}));
    Orvo::XMLNode node;
    const std::wstring wideFile(file.begin(), file.end());
    ASSERT_TRUE(Orvo::loadConfigText(node,
                                     L"<PARAMETER TYPE=\"MAP\" TEXTUR=\"GROUND_MAP\" CHANNEL=\"G\" "
                                     L"INTERPOLATION=\"LINEAR\"><TEXTUREN><TEXTUR2D NAME=\"GROUND_MAP\">"
                                     L"<FILE FILENAME=\"" +
                                         wideFile + L"\"/></TEXTUR2D></TEXTUREN></PARAMETER>"));
    const std::unique_ptr<Orvo::Parameter> described = Orvo::createParameter(node);
    std::remove(file.c_str());
    auto* describedMap = dynamic_cast<Orvo::ParameterMap*>(described.get());
    ASSERT_NE(describedMap, nullptr);
    EXPECT_TRUE(describedMap->hasTexture());
    EXPECT_EQ(describedMap->interpolation, 1);
    // Texel (1, 0) is green (it starts at u = 0.5); halfway from texel
    // (0, 0) to it the green is half.
    EXPECT_NEAR(described->evaluate(0.25f, 0.0f), 0.5f, 0.01f);
    EXPECT_NEAR(described->evaluate(0.5f, 0.0f), 1.0f, 0.01f);
    // A file that cannot be read: no texture, inv(0).
    const Orvo::ParameterMap missing(L"no_such_map.png");
    EXPECT_FALSE(missing.hasTexture());
    EXPECT_EQ(missing.evaluate(0.5f, 0.5f), 0.0f);
}

TEST_F(TerrainGlTest, HeightTextureIsTheBaseTheNoiseAddsTo) {
    // A uniform image of red 0x80 registered with the texture manager.
    const std::string stem = "terrain_height_" + std::to_string(::getpid());
    ASSERT_TRUE(gfx::writePng(stem + ".png", 2, 2, std::vector<uint32_t>(4, 0xFF800000u)));
    auto* image = new Orvo::Texture2D();
    ASSERT_TRUE(image->loadFromFile(std::wstring(stem.begin(), stem.end()) + L".png", Orvo::TextureSizeLimits(),
                                    Orvo::Texture2DCreateParams()));
    image->setName(L"TERRAIN_HEIGHT_IMAGE");
    Orvo::TextureManager::getInstance()->addTexture(image, true);
    const float red = 128.0f / 255.0f;
    terrain = std::make_unique<HeightMapTerrain>(L"TEXTURED");
    terrain->setTransform({0, 1, 0}, {4, 10, 4}, {});
    Orvo::XMLNode data;
    ASSERT_TRUE(Orvo::loadConfigText(
        data,
        L"<HEIGHTMAP_DATA SIZE=\"4\"><TEXTURE TEXTURE=\"TERRAIN_HEIGHT_IMAGE\" FAKTOR=\"2\" ENABLE=\"1\"/>"
        L"<PERLIN_NOISE SEED=\"3\" FAKTOR=\"0.5\" ENABLE=\"1\"/></HEIGHTMAP_DATA>"));
    ASSERT_TRUE(terrain->createHeightMap(data));
    const float tu = 1 / 5.0f, tv = 3 / 5.0f;
    const float noise = static_cast<float>(Orvo::perlinNoise2D(tu, tv, 0.5, 3, 3) * 0.5);
    EXPECT_NEAR(terrain->getVertices()[5 * 3 + 1].position.y, 1 + 10 * (2 * red + noise), 1e-4f);
    EXPECT_FALSE(terrain->lockHeights);

    // A data file naming the image replaces every other source and locks
    // the heights: no later edit changes them.
    {
        std::ofstream out("LOCKED_" + stem + ".data");
        out << "<DATA TEXTUR=\"" << stem << ".png\"/>";
    }
    terrain = std::make_unique<HeightMapTerrain>(L"LOCKED_" + std::wstring(stem.begin(), stem.end()));
    terrain->setTransform({0, 1, 0}, {4, 10, 4}, {});
    const bool made = terrain->createHeightMap(data);
    std::remove(("LOCKED_" + stem + ".data").c_str());
    std::remove((stem + ".png").c_str());
    ASSERT_TRUE(made);
    EXPECT_TRUE(terrain->lockHeights);
    EXPECT_NEAR(terrain->getVertices()[5 * 3 + 1].position.y, 1 + 10 * red, 1e-4f);
    terrain->addHeight({0.5f, 0.5f}, 5.0);
    terrain->smoothTerrain(1, 1.0, nullptr);
    EXPECT_NEAR(terrain->getVertices()[5 * 2 + 2].position.y, 1 + 10 * red, 1e-4f);
}

}  // namespace
