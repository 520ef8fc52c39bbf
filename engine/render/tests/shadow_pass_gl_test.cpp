// The shadow passes on a real device over data/test/shadow_scene.scn (a box
// on a ground plane) lit by a slanting sun: the ground behind the box, seen
// from the sun, comes out darker than the open ground; without a map (no
// quality, or a device too small for any) the ground is lit alike
// everywhere. The light camera's near distance follows ZMIN_OFFSET and its
// projection LIGHT_FOV. The split-map pass fills one map per split.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/console_command.h"
#include "engine/core/xml_node.h"
#include "engine/render/pssm_shadow_map_pass.h"
#include "engine/render/shadow_pass.h"
#include "engine/resources/effects/effect.h"
#include "engine/resources/effects/effect_bundle.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/mesh_store.h"
#include "engine/scene/base_objekt.h"
#include "engine/scene/camera.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/scene_meshes.h"
#include "engine/scene/tests/scene_gl_fixture.h"
#include "pass_scene_fixture.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect/effect.h"

namespace shadow_pass_gl_test {

using platform::math::Vector3;
using platform::math::Vector4;
namespace gfx = platform::gfx;

constexpr uint32_t kGrey = 0xFF808080u;

class ShadowPassGlTest : public scenetest::SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        loadShippedEffects(true);
        ASSERT_NO_FATAL_FAILURE(
            rendertest::addTestMeshes({{L"Boden", "water_plane.gltf"}, {L"Kiste", "green_block.gltf"}}));
        rendertest::makeConnectedScene(graph, manager);
        Orvo::TypedConsoleCommand line(L"OBJ_LoadFile " + scenetest::testDataFile("shadow_scene.scn") + L" 1");
        Orvo::getConsoleCommandRegistry().run(line);
        ASSERT_EQ(line.getResult(), L"2 Objekte geladen");
        // The sun stands 45 degrees up towards -x (the light direction
        // points to it), so its light falls along +x: the box's shadow lies
        // on the ground from x = 1 to x = 3 (z from -1 to 1).
        graph->getSunLightSystem().setLight(platform::math::vec3Normalize({-1, 1, 0}), {1, 1, 1, 1},
                                            {0.2f, 0.2f, 0.2f, 1});
        camera = std::make_unique<Orvo::LookAtCamera>(L"Blick");
        camera->setAspect(1.0f);
        camera->setFov(60.0);
        camera->setNearFar(1.0, 60.0);
        camera->setEyePosition({0, 12, -10});
        camera->setLookAt({0, 0, 0});
        camera->refreshMatrices();
    }

    void TearDown() override {
        manager.reset();
        graph.reset();
        camera.reset();
        SceneGlTest::TearDown();
    }

    static std::unique_ptr<Orvo::XMLNode> entry(const std::wstring& text) {
        auto node = std::make_unique<Orvo::XMLNode>();
        EXPECT_TRUE(Orvo::loadConfigText(*node, text));
        return node;
    }

    // The back buffer after the pass drew the scene over grey.
    std::vector<uint32_t> drawWith(Orvo::RenderPass& pass) {
        device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER, kGrey, 1.0f, 0);
        pass.render(camera.get());
        return readBackBuffer();
    }
    uint32_t at(const std::vector<uint32_t>& pixels, const Vector3& world) {
        const platform::math::Vector2 p = screenOf(*camera, world);
        return pixels[size_t(int(p.y)) * size_t(width()) + size_t(int(p.x))];
    }
    static int blue(uint32_t argb) { return int(argb & 0xFF); }

    std::unique_ptr<Orvo::SceneGraph> graph;
    std::unique_ptr<Orvo::ObjektManager> manager;
    std::unique_ptr<Orvo::LookAtCamera> camera;
};

TEST_F(ShadowPassGlTest, GroundBehindTheBoxIsDarkerWhileAMapExists) {
    struct Case {
        const wchar_t* quality;
        uint32_t sizeLimit;
        int32_t made;
    };
    // Each quality with a map, one that falls back to a smaller map, one
    // that falls back to none, and none asked for.
    const Case cases[] = {
        {L"LOW", 0, 1}, {L"MEDIUM", 0, 2}, {L"HIGH", 0, 3}, {L"HIGH", 2048, 2}, {L"HIGH", 1000, 0}, {L"NONE", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << std::string(c.quality, c.quality + std::wcslen(c.quality)) << " limit " << c.sizeLimit);
        device->limitTextureSize(c.sizeLimit);
        auto node = entry(std::wstring(LR"(<RENDERPASS NAME="Schatten" TYPE="SHADOW" SHADOW_QUALITY=")") + c.quality +
                          LR"("><PSSM LIGHTDIST="30" ZMIN_OFFSET="0" SPLITS="2"></PSSM></RENDERPASS>)");
        Orvo::RenderPassShadow pass(*node, nullptr);
        pass.setSceneGraph(graph.get());
        pass.beginUse();
        EXPECT_EQ(pass.getQuality(), c.made);
        EXPECT_EQ(pass.getTargets().edge, Orvo::shadowMapEdge(c.made));
        const std::vector<uint32_t> pixels = drawWith(pass);
        // Receivers draw with the shadow permutation of the quality made,
        // unshadowed with the colour one.
        const wchar_t* permutations[] = {L"Render", L"RenderShadowLOW", L"RenderShadowMED", L"RenderShadowHIGH"};
        ASSERT_NE(manager->get(L"Boden")->getEffect(), nullptr);
        EXPECT_EQ(manager->get(L"Boden")->getEffect()->getName(), permutations[c.made]);
        const int shadowed = blue(at(pixels, {2.0f, 0, 0}));
        const int open = blue(at(pixels, {-4.0f, 0, 0}));
        const int beside = blue(at(pixels, {2.0f, 0, 3.0f}));
        // Open ground: ambient 0.2 plus the sun at 45 degrees on blue.
        EXPECT_NEAR(open, int(255 * (0.2f + std::sqrt(0.5f))), 6);
        EXPECT_NEAR(beside, open, 3);
        if (c.made > 0)
            EXPECT_NEAR(shadowed, int(255 * 0.2f), 12) << std::hex << at(pixels, {2.0f, 0, 0});
        else
            EXPECT_NEAR(shadowed, open, 3);
        pass.endUse();
        EXPECT_FALSE(pass.hasTargets());
    }
    device->limitTextureSize(0);
}

TEST_F(ShadowPassGlTest, OffsetAndFieldOfViewShapeTheLightCamera) {
    // One slice, from the viewer's near distance 1: the light camera's near
    // distance is 1 + ZMIN_OFFSET. Standing 30 away, these fields of view
    // cover less than the slice: the map zooms in no further than the field
    // of view allows, so a narrower one gives a larger x scale (at least
    // cot(LIGHT_FOV / 2)), and the offset leaves it alone.
    struct Case {
        const wchar_t* keys;
        double nearDistance;
        float fov;
    };
    const Case cases[] = {
        {LR"(ZMIN_OFFSET="0" LIGHT_FOV="10")", 1.0, 10.0f}, {LR"(ZMIN_OFFSET="2.5" LIGHT_FOV="10")", 3.5, 10.0f},
        {LR"(ZMIN_OFFSET="4" LIGHT_FOV="16")", 5.0, 16.0f}, {LR"(ZMIN_OFFSET="0.5" LIGHT_FOV="20")", 1.5, 20.0f},
        {LR"(ZMIN_OFFSET="7" LIGHT_FOV="20")", 8.0, 20.0f},
    };
    std::vector<std::pair<float, float>> xScales;  // field of view, x scale
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys, c.keys + std::wcslen(c.keys)));
        auto node =
            entry(std::wstring(LR"(<RENDERPASS NAME="Schatten" TYPE="SHADOW" SHADOW_QUALITY="LOW"><PSSM SPLITS="1" )"
                               LR"(LIGHTDIST="30" )") +
                  c.keys + L"></PSSM></RENDERPASS>");
        Orvo::RenderPassShadow pass(*node, nullptr);
        pass.setSceneGraph(graph.get());
        pass.beginUse();
        ASSERT_EQ(pass.getQuality(), 1);
        drawWith(pass);
        const Orvo::LookAtCamera& light = pass.getLightCamera();
        double nearDistance = 0, farDistance = 0;
        light.getNearFar(nearDistance, farDistance);
        EXPECT_DOUBLE_EQ(nearDistance, c.nearDistance);
        EXPECT_EQ(light.getEffectiveFov(), double(c.fov));
        const float xScale = light.getProjection().m[0][0];
        EXPECT_GE(xScale, 0.9999f / std::tan(c.fov * 0.5f * 3.14159265f / 180.0f));
        EXPECT_EQ(light.getProjection().m[2][3], 1.0f) << "a perspective projection";
        xScales.emplace_back(c.fov, xScale);
        pass.endUse();
    }
    for (const auto& [fov, scale] : xScales)
        for (const auto& [otherFov, otherScale] : xScales) {
            if (fov == otherFov) {
                EXPECT_NEAR(scale, otherScale, scale * 1e-5f) << fov;
            } else if (fov < otherFov) {
                EXPECT_GT(scale, otherScale * 1.1f) << fov << " " << otherFov;
            }
        }
}

TEST_F(ShadowPassGlTest, ShadowStaysWhereverTheViewerLooksFrom) {
    // The box stands between the sun and the viewer's slices in some of
    // these views (the viewer faces the sun, or the box lies behind the
    // viewer's near plane as seen from the sun): its shadow must fall all
    // the same.
    struct Case {
        const char* what;
        Vector3 eye;
        Vector3 lookAt;
    };
    const Case cases[] = {
        {"from above, sun on the left", {0, 12, -10}, {0, 0, 0}},  {"facing the sun", {7, 4, 0.5f}, {-1, 0, 0}},
        {"facing the sun from afar", {13, 3, 1}, {-1, 0, 0}},      {"facing the sun, low", {8, 1.5f, -2}, {-1, 0, 0}},
        {"sun at the back, box behind", {3.5f, 3, -3}, {3, 0, 2}}, {"from the side", {2, 6, -9}, {-1, 0, 0}},
    };
    // The light camera stands LIGHTDIST towards the sun and starts its depth
    // ZMIN_OFFSET beyond the slice's near distance: at the defaults (10000
    // and 1000) and at a tenth of them its light falls all but parallel,
    // with one slice or three.
    for (const wchar_t* keys : {LR"(SPLITS="1")", LR"(SPLITS="3")", LR"(LIGHTDIST="1000" ZMIN_OFFSET="100")"}) {
        const std::string splits(keys, keys + std::wcslen(keys));
        auto node = entry(std::wstring(LR"(<RENDERPASS NAME="Schatten" TYPE="SHADOW" SHADOW_QUALITY="LOW"><PSSM )") +
                          keys + L"></PSSM></RENDERPASS>");
        Orvo::RenderPassShadow pass(*node, nullptr);
        pass.setSceneGraph(graph.get());
        pass.beginUse();
        ASSERT_EQ(pass.getQuality(), 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << ", " << splits);
            camera->setEyePosition(c.eye);
            camera->setLookAt(c.lookAt);
            camera->refreshMatrices();
            const std::vector<uint32_t> pixels = drawWith(pass);
            // (2, 0, 0) lies in the box's shadow, (2, 0, 3) beside it.
            for (const Vector3& point : {Vector3(2, 0, 0), Vector3(2, 0, 3)}) {
                const platform::math::Vector2 p = screenOf(*camera, point);
                ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x < float(width()) && p.y < float(height()))
                    << point.x << " " << point.z;
            }
            const int lit = blue(at(pixels, {2.0f, 0, 3.0f}));
            EXPECT_NEAR(lit, int(255 * (0.2f + std::sqrt(0.5f))), 6);
            EXPECT_NEAR(blue(at(pixels, {2.0f, 0, 0})), int(255 * 0.2f), 12) << std::hex << at(pixels, {2.0f, 0, 0});
        }
        pass.endUse();
    }
}

TEST_F(ShadowPassGlTest, MapsComeBackAfterADeviceResetAndTheDeviceIsLeftAsFound) {
    auto node = entry(
        LR"(<RENDERPASS NAME="Schatten" TYPE="SHADOW" SHADOW_QUALITY="LOW">
        <PSSM LIGHTDIST="30" ZMIN_OFFSET="0" SPLITS="1"></PSSM></RENDERPASS>)");
    Orvo::RenderPassShadow pass(*node, nullptr);
    pass.setSceneGraph(graph.get());
    pass.beginUse();
    ASSERT_TRUE(pass.getTargets().texture);
    loseAndResetDevice();
    ASSERT_TRUE(pass.hasTargets());
    ASSERT_TRUE(pass.getTargets().texture);
    device->beginScene();
    const gfx::Viewport viewport = device->getViewport();
    const std::vector<uint32_t> pixels = drawWith(pass);
    EXPECT_LT(blue(at(pixels, {2.0f, 0, 0})), blue(at(pixels, {-4.0f, 0, 0})) / 2);
    // The scene that was open is open again; target, viewport, culling and
    // clipping are the caller's again.
    EXPECT_EQ(device->beginScene(), gfx::RESULT_INVALID_CALL);
    device->endScene();
    EXPECT_EQ(device->getViewport(), viewport);
    EXPECT_EQ(device->getRenderTarget(0), device->getBackBuffer());
    EXPECT_EQ(device->getRenderState(gfx::RS_CULLMODE), uint32_t(gfx::CULL_NONE));
    EXPECT_EQ(device->getRenderState(gfx::RS_CLIPPLANEENABLE), 0u);
}

TEST_F(ShadowPassGlTest, EveryScenePermutationForShadowsCompilesWithTheShadowValues) {
    // Meshes and the terrain read the map and matrix; the others compile
    // the shadow lookup in without using it.
    const std::pair<const wchar_t*, bool> bundles[] = {
        {L"SceneMesh", true}, {L"SceneTerrain", true}, {L"SceneSky", false}, {L"SceneWater", false}};
    for (const auto& [bundleName, reads] : bundles) {
        Orvo::EffectBundle* bundle = Orvo::EffectManager::getInstance().getEffectBundle(bundleName);
        ASSERT_NE(bundle, nullptr) << std::wstring(bundleName);
        for (const wchar_t* name : {L"RenderShadowLOW", L"RenderShadowMED", L"RenderShadowHIGH"}) {
            Orvo::Effect* effect = bundle->getPermutationEffect(name);
            ASSERT_NE(effect, nullptr) << std::wstring(bundleName) << L" " << name;
            gfx::Effect* compiled = effect->getD3DXEffect();
            ASSERT_NE(compiled, nullptr) << std::wstring(bundleName) << L" " << name;
            if (!reads) continue;
            EXPECT_TRUE(compiled->getParameterByName("g_ShadowTexture")) << std::wstring(bundleName) << L" " << name;
            EXPECT_TRUE(compiled->getParameterByName("g_ViewToLightProj")) << std::wstring(bundleName) << L" " << name;
        }
    }
}

TEST_F(ShadowPassGlTest, NoSplitsDrawNothing) {
    auto node = entry(
        LR"(<RENDERPASS NAME="Schatten" TYPE="SHADOW" SHADOW_QUALITY="LOW">
        <PSSM LIGHTDIST="30" ZMIN_OFFSET="0" SPLITS="0"></PSSM></RENDERPASS>)");
    Orvo::RenderPassShadow pass(*node, nullptr);
    pass.setSceneGraph(graph.get());
    pass.beginUse();
    ASSERT_TRUE(pass.getTargets().texture);
    const std::vector<uint32_t> pixels = drawWith(pass);
    for (uint32_t p : pixels) ASSERT_EQ(p, kGrey);
}

TEST_F(ShadowPassGlTest, SplitMapPassFillsOneMapPerSplit) {
    auto node = entry(
        LR"(<RENDERPASS NAME="Karten" TYPE="SHADOW_MAP">
        <PSSM LIGHTDIST="30" ZMIN_OFFSET="0" SPLITS="2" LAMBDA="0"></PSSM></RENDERPASS>)");
    Orvo::RenderPassPSSMShadowMap pass(*node, nullptr);
    pass.setShadowMapSize(64);
    pass.setSceneGraph(graph.get());
    EXPECT_FALSE(pass.hasTargets());
    pass.beginUse();
    ASSERT_TRUE(pass.hasTargets());
    ASSERT_EQ(pass.getSplitMapCount(), 2u);
    device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    pass.render(camera.get());
    EXPECT_EQ(pass.getSplitDistances(), (std::vector<float>{1.0f, 30.5f, 60.0f}));
    ASSERT_EQ(pass.getLightViewProj().size(), 2u);
    EXPECT_NE(pass.getLightViewProj()[0], platform::math::Matrix());
    // Its own direction is the one the light travels, away from the sun;
    // the light camera stands on the sun's side, above the viewer.
    const Vector3 towardsSun = graph->getSunLightSystem().getLightDir();
    EXPECT_EQ(pass.getLightDirection(), Vector3(-towardsSun.x, -towardsSun.y, -towardsSun.z));
    EXPECT_GT(pass.getLightCamera().getEyePosition().y, camera->getEyePosition().y + 15.0f);
    // The camera keeps its own distances.
    double nearValue = 0, farValue = 0;
    camera->getNearFar(nearValue, farValue);
    EXPECT_EQ(nearValue, 1.0);
    EXPECT_EQ(farValue, 60.0);
    // The near split sees the box: some texels nearer than the cleared 1.
    std::shared_ptr<gfx::Surface> copy;
    ASSERT_EQ(device->createOffscreenPlainSurface(64, 64, gfx::FMT_R32F, copy), gfx::RESULT_OK);
    ASSERT_EQ(device->getRenderTargetData(*pass.getSplitMap(0)->getSurfaceLevel(0), *copy), gfx::RESULT_OK);
    gfx::LockedRect locked;
    ASSERT_EQ(copy->lockRect(locked, nullptr, gfx::LOCK_READONLY), gfx::RESULT_OK);
    int casters = 0, cleared = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float texel = 0;
            std::memcpy(&texel, static_cast<const uint8_t*>(locked.bits) + size_t(y) * locked.pitch + size_t(x) * 4, 4);
            (texel < 1.0f ? casters : cleared)++;
        }
    copy->unlockRect();
    EXPECT_GT(casters, 0);
    EXPECT_GT(cleared, 0);
    pass.endUse();
    EXPECT_FALSE(pass.hasTargets());
    EXPECT_EQ(pass.getSplitMapCount(), 0u);
}

// Each split's light matrix is fitted to its own slice of the viewer's
// frustum: the slice's eight corners land inside the map and fill most of
// it, so no two splits share a matrix.
TEST_F(ShadowPassGlTest, EachSplitMatrixFitsItsOwnSlice) {
    auto node = entry(LR"(<RENDERPASS NAME="Karten" TYPE="SHADOW_MAP"><PSSM SPLITS="3"></PSSM></RENDERPASS>)");
    Orvo::RenderPassPSSMShadowMap pass(*node, nullptr);
    pass.setShadowMapSize(64);
    pass.setSceneGraph(graph.get());
    pass.beginUse();
    ASSERT_EQ(pass.getSplitMapCount(), 3u);
    device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    pass.render(camera.get());
    const std::vector<float>& distances = pass.getSplitDistances();
    const std::vector<platform::math::Matrix>& matrices = pass.getLightViewProj();
    ASSERT_EQ(distances.size(), 4u);
    ASSERT_EQ(matrices.size(), 3u);
    // The viewer's frame: from (0, 12, -10) towards the origin, 60 degrees
    // high, as wide as high.
    const Vector3 eye = camera->getEyePosition();
    const Vector3 forward = platform::math::vec3Normalize(camera->getLookAt() - eye);
    const Vector3 right = platform::math::vec3Normalize(platform::math::vec3Cross(camera->getUp(), forward));
    const Vector3 up = platform::math::vec3Cross(forward, right);
    const float halfTan = std::tan(30.0f * 3.14159265f / 180.0f);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Slices overlap their neighbours by one unit.
        const float depths[2] = {distances[i], distances[i + 1] + 1.0f};
        float minX = 2, maxX = -2, minY = 2, maxY = -2;
        for (float depth : depths)
            for (float sx : {-1.0f, 1.0f})
                for (float sy : {-1.0f, 1.0f}) {
                    const Vector3 corner =
                        eye + forward * depth + right * (sx * depth * halfTan) + up * (sy * depth * halfTan);
                    const Vector4 p = platform::math::vec3Transform(corner, matrices[i]);
                    ASSERT_GT(p.w, 0.0f) << "in front of the light";
                    const float x = p.x / p.w, y = p.y / p.w;
                    EXPECT_GE(x, -1.0f);
                    EXPECT_LE(x, 1.0f);
                    EXPECT_GE(y, -1.0f);
                    EXPECT_LE(y, 1.0f);
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        EXPECT_GT(maxX - minX, 1.5f) << "the slice fills its map across";
        EXPECT_GT(maxY - minY, 1.5f) << "the slice fills its map up and down";
        for (size_t j = 0; j < i; ++j) EXPECT_NE(matrices[i], matrices[j]) << j;
    }
    pass.endUse();
}

}  // namespace shadow_pass_gl_test
