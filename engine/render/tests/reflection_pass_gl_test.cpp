// Mirror and water passes on a real device: a green block above (or below)
// a flat surface at y = 0, seen from above and in front. The passes draw the
// mirrored view into their targets, read back here, and the surfaces with
// those images into the back buffer.
#include <algorithm>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/render/pass_targets.h"
#include "engine/render/reflection_pass.h"
#include "engine/render/water_pass.h"
#include "engine/runtime/mesh_store.h"
#include "engine/scene/camera.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/scene_meshes.h"
#include "engine/scene/tests/scene_gl_fixture.h"
#include "pass_scene_fixture.h"
#include "engine/scene/water_objekt.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect/effect.h"

namespace reflection_pass_gl_test {

using Orvo::BaseObjekt;
using Orvo::RenderPass;
using platform::math::Vector3;
namespace gfx = platform::gfx;

constexpr uint32_t kBackground = 0xFF808080u;

int red(uint32_t c) { return int((c >> 16) & 0xFF); }
int green(uint32_t c) { return int((c >> 8) & 0xFF); }
int blue(uint32_t c) { return int(c & 0xFF); }
bool isGreen(uint32_t c) { return green(c) > 150 && red(c) < 90 && blue(c) < 90; }
// Water mixes its reflection in by the Fresnel factor (a little over a
// third when looked at from above), so there the block's image only has to
// rule the pixel's colour.
bool greenRules(uint32_t c) { return green(c) > red(c) + 60 && green(c) > blue(c) + 60; }

// Objects take part in no pass unless their rules say so. A surface stays
// out of the images drawn for it (it would hide what lies under it).
const std::wstring kEveryPass = L"<RENDERPASSES DEFAULT=\"1\"></RENDERPASSES>";
const std::wstring kSurfacePasses =
    L"<RENDERPASSES DEFAULT=\"1\"><Oberflaeche><REFLECTION ENABLED=\"0\"></REFLECTION>"
    L"<REFRACTION ENABLED=\"0\"></REFRACTION><DEPTH ENABLED=\"0\"></DEPTH></Oberflaeche></RENDERPASSES>";

// A surface of `type` (6 x 6 at y = 0) and the block at height `blockY`.
std::wstring surfaceScene(const wchar_t* type, float blockY, const wchar_t* secondSurface = nullptr) {
    auto surface = [&](const wchar_t* name, const wchar_t* x, const wchar_t* scale) {
        return std::wstring(L"<OBJEKT NAME=\"") + name + L"\" TYPE=\"" + type +
               L"\"><MESH_DATA NAME=\"Flaeche\"></MESH_DATA><BASE_DATA EFFECT=\"SceneWater\">" + kSurfacePasses +
               L"<POSITION X=\"" + x + L"\" Y=\"0\" Z=\"3\"></POSITION><SCALE X=\"" + scale + L"\" Y=\"1\" Z=\"" +
               scale +
               L"\"></SCALE></BASE_DATA><WATER_DATA WATER_COLOR=\"ff203060\" MAX_REFRACT_DEPTH=\"4\"></WATER_DATA>"
               L"</OBJEKT>";
    };
    std::wstring text = L"<SCENE>";
    if (secondSurface) {
        text += surface(L"Links", L"-2", L"2") + surface(secondSurface, L"2", L"2");
    } else {
        text += surface(L"Flaeche", L"0", L"6");
    }
    text +=
        L"<OBJEKT NAME=\"Block\" TYPE=\"MESH\"><MESH_DATA NAME=\"Block\"></MESH_DATA><BASE_DATA "
        L"EFFECT=\"SceneMesh\">" +
        kEveryPass + L"<POSITION X=\"0\" Y=\"" + std::to_wstring(blockY) +
        L"\" Z=\"3\"></POSITION></BASE_DATA></OBJEKT></SCENE>";
    return text;
}

class SurfacePassGlTest : public scenetest::SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        loadShippedEffects(false);
        ASSERT_NO_FATAL_FAILURE(
            rendertest::addTestMeshes({{L"Flaeche", "water_plane.gltf"}, {L"Block", "green_block.gltf"}}));
        rendertest::makeConnectedScene(graph, manager);
        camera = std::make_unique<Orvo::LookAtCamera>(L"Blick");
        camera->setAspect(1.0f);
        camera->setFov(90.0);
        camera->setNearFar(0.5, 100.0);
        camera->setEyePosition({0, 2, -2});
        camera->setLookAt({0, 0, 3});
        camera->refreshMatrices();
    }

    void TearDown() override {
        passes.clear();
        manager.reset();
        graph.reset();
        camera.reset();
        SceneGlTest::TearDown();
    }

    void load(const std::wstring& text) {
        Orvo::XMLNode root;
        ASSERT_TRUE(Orvo::loadConfigText(root, text));
        ASSERT_FALSE(manager->loadScene(root).empty());
    }

    template <class Pass>
    Pass& makePass(const wchar_t* quality) {
        Orvo::XMLNode node(L"RENDERPASS");
        node.addAttribute(L"NAME", std::wstring(L"Oberflaeche"));
        if (quality) node.addAttribute(L"QUALITY", std::wstring(quality));
        auto pass = std::make_unique<Pass>(node, nullptr);
        Pass& made = *pass;
        passes.push_back(std::move(pass));
        made.setSceneGraph(graph.get());
        made.beginUse();
        return made;
    }

    // One frame of the pass into the back buffer, under an ambient light of
    // one.
    std::vector<uint32_t> drawFrame(RenderPass& pass) {
        camera->refreshMatrices();
        camera->apply();
        device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
        device->setRenderState(gfx::RS_ALPHABLENDENABLE, 0);
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER, kBackground, 1.0f, 0);
        graph->getSunLightSystem().setLight({0, 1, 0}, {0, 0, 0, 1}, {1, 1, 1, 1});
        device->beginScene();
        pass.render(camera.get());
        device->endScene();
        return readBackBuffer();
    }

    // The target edge of a quality on the device's display.
    static uint32_t edgeFor(int32_t quality) {
        const Orvo::D3DInterface& d3d = Orvo::D3DInterface::getInstance();
        return Orvo::targetEdgeForQuality(quality, d3d.getWidth(), d3d.getHeight());
    }

    std::vector<uint32_t> readTarget(const Orvo::PlanarSurfacePass& pass, size_t index) {
        std::vector<uint32_t> pixels;
        std::shared_ptr<gfx::Texture> texture = pass.getTargetTexture(index);
        EXPECT_NE(texture, nullptr);
        if (!texture) return pixels;
        EXPECT_EQ(device->readPixels(*texture->getSurfaceLevel(0), pixels), gfx::RESULT_OK);
        return pixels;
    }
    // The pixel of a square target where the camera sees a world point.
    uint32_t targetPixelAt(const std::vector<uint32_t>& pixels, uint32_t edge, const Vector3& world) {
        const Vector3 p = platform::math::vec3TransformCoord(world, camera->getViewProjection());
        const uint32_t x = uint32_t((p.x + 1.0f) * 0.5f * float(edge)), y = uint32_t((1.0f - p.y) * 0.5f * float(edge));
        return pixels[size_t(y) * edge + x];
    }
    // The block's mirror image shows in the surface where the camera looks
    // at the point mirrored under it; near the camera the surface reflects
    // the empty space above it.
    void expectBlockMirrored(const std::vector<uint32_t>& frame, bool (*shows)(uint32_t) = isGreen) {
        auto at = [&](const Vector3& world) {
            const platform::math::Vector2 p = screenOf(*camera, world);
            return frame[size_t(p.y) * size_t(width()) + size_t(p.x)];
        };
        // The mirror image of the block's near face centre (0, 1, 2.5).
        const uint32_t image = at({0, -1, 2.5f});
        EXPECT_TRUE(shows(image)) << std::hex << image;
        const uint32_t plain = at({-2.5f, 0, 0.5f});
        EXPECT_FALSE(shows(plain)) << std::hex << plain;
        EXPECT_NE(plain, kBackground);
    }
    static size_t countGreen(const std::vector<uint32_t>& pixels) {
        size_t n = 0;
        for (uint32_t c : pixels) n += isGreen(c) ? 1 : 0;
        return n;
    }

    std::unique_ptr<Orvo::SceneGraph> graph;
    std::unique_ptr<Orvo::ObjektManager> manager;
    std::unique_ptr<Orvo::LookAtCamera> camera;
    std::vector<std::unique_ptr<RenderPass>> passes;
};

// Counts the renders of a pass and keeps the names in each of its lists.
struct RenderJournal : sigslot::has_slots<sigslot::single_threaded> {
    std::vector<std::wstring> entries;
    std::wstring label;
    void watch(RenderPass& pass) { pass.onRenderList.connect(this, &RenderJournal::listed); }
    void listed(RenderPass& pass, std::vector<BaseObjekt*>& list) {
        std::wstring entry = pass.getPassNames().size() > 1 ? pass.getPassNames()[1] : L"?";
        for (BaseObjekt* object : list) entry += L" " + object->getName();
        entries.push_back(entry);
    }
};

TEST_F(SurfacePassGlTest, EachMirrorIsRenderedOnceAndDrawnWithItsOwnImage) {
    load(surfaceScene(L"REFLECTION", 1.0f, L"Rechts"));
    auto& pass = makePass<Orvo::RenderPassReflection>(L"HIGH");
    ASSERT_TRUE(pass.areTargetsReady());
    EXPECT_EQ(pass.getTargetEdge(), edgeFor(3));
    RenderJournal journal;
    journal.watch(pass);
    journal.watch(pass.getReflectionPass());
    // What the mirrors' effect holds as it is bound and let go.
    struct Binding : sigslot::has_slots<sigslot::single_threaded> {
        Orvo::RenderPassReflection* pass = nullptr;
        std::vector<bool> texProjMatches, imageBound, imageLetGo;
        // The block and the mirror sort in either order within a run, and
        // the pass lets go of an effect only at the end of its run: so the
        // mirror's effect is checked as it is bound, and as it is let go of
        // when it was the run's last.
        void changed(RenderPass&, Orvo::Effect* now, Orvo::Effect* before) {
            if (gfx::Effect* fx = mirrorEffect(now)) {
                imageBound.push_back(holdsImage(*fx));
                platform::math::Matrix m;
                fx->getMatrix(fx->getParameterByName("g_TexProj"), m);
                texProjMatches.push_back(std::memcmp(&m, &pass->getTexProj(), sizeof m) == 0);
            } else if (gfx::Effect* last = now ? nullptr : mirrorEffect(before)) {
                imageLetGo.push_back(!holdsImage(*last));
            }
        }
        static gfx::Effect* mirrorEffect(Orvo::Effect* effect) {
            gfx::Effect* fx = effect ? effect->getD3DXEffect() : nullptr;
            return fx && fx->getParameterByName("g_ReflectionMap") ? fx : nullptr;
        }
        bool holdsImage(gfx::Effect& fx) const {
            std::shared_ptr<gfx::Texture> image;
            fx.getTexture(fx.getParameterByName("g_ReflectionMap"), image);
            return image != nullptr && image == pass->getTargetTexture(0);
        }
    } binding;
    binding.pass = &pass;
    pass.onEffectChanged.connect(&binding, &Binding::changed);

    drawFrame(pass);
    // Mirror, compose, mirror, compose; each compose draws its own mirror
    // (with the block) only, not the other mirror with the wrong image.
    ASSERT_EQ(journal.entries.size(), 4u);
    EXPECT_EQ(journal.entries[0].substr(0, 10), L"REFLECTION");
    EXPECT_EQ(journal.entries[2].substr(0, 10), L"REFLECTION");
    const bool leftFirst = journal.entries[1].find(L"Links") != std::wstring::npos;
    EXPECT_NE(journal.entries[1].find(leftFirst ? L"Links" : L"Rechts"), std::wstring::npos);
    EXPECT_EQ(journal.entries[1].find(leftFirst ? L"Rechts" : L"Links"), std::wstring::npos);
    EXPECT_NE(journal.entries[3].find(leftFirst ? L"Rechts" : L"Links"), std::wstring::npos);
    EXPECT_EQ(journal.entries[3].find(leftFirst ? L"Links" : L"Rechts"), std::wstring::npos);
    EXPECT_EQ(journal.entries[1].find(L"Block") == std::wstring::npos, false);
    // The last mirror handled stays; its matrix is its world x view-projection x bias.
    ASSERT_NE(pass.getCurrentReflector(), nullptr);
    const platform::math::Matrix expected = pass.getCurrentReflector()->getWorldMatrix() * camera->getViewProjection() *
                                            Orvo::surfaceTextureBias(Orvo::kSurfaceTextureOffset);
    EXPECT_EQ(std::memcmp(&expected, &pass.getTexProj(), sizeof expected), 0);
    EXPECT_EQ(pass.getCurrentCamera(), camera.get());
    // Bound with the image and the matrix of the moment twice; let go of
    // without the image wherever it ended a run.
    EXPECT_EQ(binding.texProjMatches, (std::vector<bool>{true, true}));
    EXPECT_EQ(binding.imageBound, (std::vector<bool>{true, true}));
    EXPECT_EQ(std::count(binding.imageLetGo.begin(), binding.imageLetGo.end(), false), 0);

    // Without quality no mirrored view, but every mirror is still drawn.
    journal.entries.clear();
    pass.setQuality(0);
    EXPECT_EQ(pass.getTargetTexture(0), nullptr);
    drawFrame(pass);
    ASSERT_EQ(journal.entries.size(), 2u);
    EXPECT_EQ(journal.entries[0].substr(0, 7), L"COMPOSE");
    EXPECT_EQ(journal.entries[1].substr(0, 7), L"COMPOSE");
}

TEST_F(SurfacePassGlTest, TheBlockShowsInAMirrorBelowIt) {
    load(surfaceScene(L"REFLECTION", 1.0f));
    auto& pass = makePass<Orvo::RenderPassReflection>(L"HIGH");
    expectBlockMirrored(drawFrame(pass));
}

TEST_F(SurfacePassGlTest, TheBlockShowsInWaterBelowIt) {
    load(surfaceScene(L"WATER", 1.0f));
    auto& pass = makePass<Orvo::RenderPassWater>(L"LOW");
    expectBlockMirrored(drawFrame(pass), greenRules);
}

// What lies below the surface never reaches the mirrored view: the same
// block above the surface does.
TEST_F(SurfacePassGlTest, TheClipPlaneRemovesWhatLiesBelowTheSurface) {
    for (const float blockY : {1.0f, -1.0f}) {
        SCOPED_TRACE(blockY);
        passes.clear();
        manager = std::make_unique<Orvo::ObjektManager>();
        graph = std::make_unique<Orvo::SceneGraph>();
        manager->setSceneGraph(graph.get());
        graph->setObjektManager(manager.get());
        load(surfaceScene(L"REFLECTION", blockY));
        auto& pass = makePass<Orvo::RenderPassReflection>(L"HIGH");
        drawFrame(pass);
        const size_t greens = countGreen(readTarget(pass, 0));
        if (blockY > 0)
            EXPECT_GT(greens, 20u);
        else
            EXPECT_EQ(greens, 0u);
    }
}

// A water pass draws its images per water object in a fixed order: the
// reflection from quality 1, the depth and the refraction from 2; the
// targets have the quality's edge on the device's display.
TEST_F(SurfacePassGlTest, WaterImagesByQuality) {
    load(surfaceScene(L"WATER", 1.0f));
    struct Case {
        const wchar_t* quality;
        uint32_t edge;
        std::vector<std::wstring> renders;
    };
    const Case cases[] = {
        {L"NONE", 0, {L"WATER"}},
        {L"LOW", edgeFor(1), {L"REFLECTION", L"WATER"}},
        {L"MEDIUM", edgeFor(2), {L"REFLECTION", L"DEPTH", L"REFRACTION", L"WATER"}},
        {L"HIGH", edgeFor(3), {L"REFLECTION", L"DEPTH", L"REFRACTION", L"WATER"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.quality, c.quality + std::wcslen(c.quality)));
        auto& pass = makePass<Orvo::RenderPassWater>(c.quality);
        EXPECT_TRUE(pass.areTargetsReady());
        EXPECT_EQ(pass.getTargetEdge(), c.edge);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(pass.getTargetTexture(i) != nullptr, c.edge != 0);
        RenderJournal journal;
        for (RenderPass* p : {static_cast<RenderPass*>(&pass), &pass.getReflectionPass(), &pass.getRefractionPass(),
                              &pass.getWaterDepthPass()})
            journal.watch(*p);
        drawFrame(pass);
        std::vector<std::wstring> words;
        for (const std::wstring& entry : journal.entries) words.push_back(entry.substr(0, entry.find(L' ')));
        EXPECT_EQ(words, c.renders);
        EXPECT_EQ(pass.getCurrentWater(), manager->get(L"Flaeche"));
        pass.endUse();
    }
}

// Under the water: the depth image holds how deep a point lies as a part of
// MAX_REFRACT_DEPTH (the block's top at y = -0.5 under water at 0, out of 4:
// 0.125), and the refraction image shows the block; the depth sub-pass's
// effects learn the water's height, depth and the eye.
TEST_F(SurfacePassGlTest, DepthAndRefractionShowWhatLiesUnderTheWater) {
    load(surfaceScene(L"WATER", -1.0f));
    auto& pass = makePass<Orvo::RenderPassWater>(L"HIGH");
    struct DepthValues : sigslot::has_slots<sigslot::single_threaded> {
        std::vector<float> heights, depths;
        std::vector<Vector3> eyes;
        void changed(RenderPass&, Orvo::Effect* now, Orvo::Effect*) {
            gfx::Effect* fx = now ? now->getD3DXEffect() : nullptr;
            if (!fx) return;
            float height = -1, depth = -1, eye[3] = {};
            fx->getFloat(fx->getParameterByName("g_fWaterHeight"), height);
            fx->getFloat(fx->getParameterByName("g_MaxWaterRefracDepth"), depth);
            heights.push_back(height);
            depths.push_back(depth);
            if (gfx::succeeded(fx->getValue(fx->getParameterByName("g_CameraPos"), eye, sizeof eye)))
                eyes.push_back({eye[0], eye[1], eye[2]});
        }
    } values;
    pass.getWaterDepthPass().onEffectChanged.connect(&values, &DepthValues::changed);
    drawFrame(pass);
    ASSERT_FALSE(values.heights.empty());
    for (float h : values.heights) EXPECT_EQ(h, 0.0f);
    for (float d : values.depths) EXPECT_EQ(d, 4.0f);
    for (const Vector3& eye : values.eyes) {
        EXPECT_NEAR(eye.x, 0.0f, 1e-4f);
        EXPECT_NEAR(eye.y, 2.0f, 1e-4f);
        EXPECT_NEAR(eye.z, -2.0f, 1e-4f);
    }

    const Vector3 top{0, -0.5f, 3};
    const uint32_t edge = pass.getTargetEdge();
    const uint32_t depth = targetPixelAt(readTarget(pass, Orvo::RenderPassWater::DEPTH_TARGET), edge, top);
    EXPECT_NEAR(red(depth), 32, 3) << std::hex << depth;
    const std::vector<uint32_t> refraction = readTarget(pass, Orvo::RenderPassWater::REFRACTION_TARGET);
    EXPECT_TRUE(isGreen(targetPixelAt(refraction, edge, top))) << std::hex << targetPixelAt(refraction, edge, top);
    // Nothing under the water near the camera: the target keeps its white.
    EXPECT_EQ(targetPixelAt(refraction, edge, {-2.5f, 0, 0.5f}), 0xFFFFFFFFu);
}

// Targets exist while the pass is used and the device holds them: a smaller
// device lowers the quality, the device's loss and reset drop and remake
// them, and the last release lets the sub-passes go.
TEST_F(SurfacePassGlTest, TargetsFollowTheDeviceAndTheUse) {
    load(surfaceScene(L"REFLECTION", 1.0f));
    struct Case {
        uint32_t limit;
        int32_t quality;
        uint32_t edge;
    };
    for (const Case& c : {Case{0, 3, edgeFor(3)}, Case{edgeFor(3) - 1, 2, edgeFor(2)},
                          Case{edgeFor(2) - 1, 1, edgeFor(1)}, Case{edgeFor(1) - 1, 0, 0}}) {
        SCOPED_TRACE(c.limit);
        device->limitTextureSize(c.limit);
        auto& pass = makePass<Orvo::RenderPassReflection>(L"HIGH");
        EXPECT_EQ(pass.getQuality(), c.quality);
        EXPECT_EQ(pass.getTargetEdge(), c.edge);
        EXPECT_TRUE(pass.areTargetsReady());
        pass.endUse();
    }
    device->limitTextureSize(0);

    auto& pass = makePass<Orvo::RenderPassReflection>(L"MEDIUM");
    EXPECT_EQ(pass.getReflectionPass().getUseCount(), 1);
    const std::shared_ptr<gfx::Texture> before = pass.getTargetTexture(0);
    ASSERT_NE(before, nullptr);
    loseAndResetDevice();
    EXPECT_TRUE(pass.areTargetsReady());
    EXPECT_NE(pass.getTargetTexture(0), nullptr);
    EXPECT_NE(pass.getTargetTexture(0), before);
    drawFrame(pass);
    EXPECT_GT(countGreen(readTarget(pass, 0)), 20u);

    pass.endUse();
    EXPECT_EQ(pass.getReflectionPass().getUseCount(), 0);
    EXPECT_FALSE(pass.areTargetsReady());
    EXPECT_EQ(pass.getTargetTexture(0), nullptr);
}

}  // namespace reflection_pass_gl_test
