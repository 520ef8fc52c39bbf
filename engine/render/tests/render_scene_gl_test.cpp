// The render test scene (data/test/render_scene.scn) on a real device: a box
// on a ground plane beside a water surface, lit by a slanting sun. One frame
// draws it as a game would with the three kinds of pass together: the
// shadow pass draws ground and box with the sun's shadow map, the water pass
// mirrors them in the water, and a cube-map pass renders the six faces
// around a point above the box, where a mirror block shows them. The frame and the faces are compared with
// kept pictures in engine/render/tests/golden/; named checks on the same
// pictures make sure a kept picture cannot be regenerated wrong unnoticed.
//
// The same scene also goes through the render manager's pipeline as
// data/test/render_scene.rp describes it (pipeline_frame.h): once forward
// (the passes above, HDR, a blur) and once deferred (a G-buffer pass, a
// red and a blue point light, HDR, the blur), each checked against its own
// kept picture.
//
// Regenerate after a deliberate change of the drawing with
//     ORVO_UPDATE_GOLDEN=1 build/engine/render/orvo_render_gl_test --gtest_filter='RenderSceneGl*'
// and look at the new pictures before committing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/console_command.h"
#include "engine/core/xml_node.h"
#include "engine/render/cube_map_pass.h"
#include "engine/render/deferred_light.h"
#include "engine/render/deferred_renderer.h"
#include "engine/render/hdr_renderer.h"
#include "engine/render/pipeline_frame.h"
#include "engine/render/post_effect.h"
#include "engine/render/post_effect_chain.h"
#include "engine/render/render_manager.h"
#include "engine/render/render_pass.h"
#include "engine/render/shadow_pass.h"
#include "engine/render/tests/pipeline_frame.h"
#include "engine/render/tests/render_scene_assets.h"
#include "engine/render/water_pass.h"
#include "engine/resources/effects/effect.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/resources/tests/golden_image.h"
#include "engine/resources/textures/texture_cube.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/camera.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/scene_meshes.h"
#include "engine/scene/tests/scene_gl_fixture.h"
#include "testing/log_capture.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect/effect.h"
#include "platform/gfx/vertex_layout.h"
#include "platform/math/matrix.h"
#include "platform/gfx/texture.h"

namespace render_scene_gl_test {

using platform::math::Vector3;
namespace gfx = platform::gfx;

constexpr uint32_t kSky = 0xFF808080u;
constexpr uint32_t kCubeClear = 0xFF000000u;
constexpr uint32_t kCubeEdge = 32;
const char* const kGoldenFolder = "engine/render/tests/golden";

int sceneRed(uint32_t c) { return int((c >> 16) & 0xFF); }
int sceneGreen(uint32_t c) { return int((c >> 8) & 0xFF); }
int sceneBlue(uint32_t c) { return int(c & 0xFF); }

// The deferred frame's G-buffer pass: a white floor over the water's half
// of the scene (x 0 to 8, y 0) through the deferred G-buffer effect, which
// takes the deferred lights, then the scene's own G-buffer pass (its
// meshes keep their sun-lit colour and take no lights).
class SceneLitFloorPass : public Orvo::RenderPass {
public:
    explicit SceneLitFloorPass(Orvo::RenderPass* scenePass)
        : RenderPass(L"LitFloor", T_DIFFUSE, 0, nullptr), scene(scenePass) {}

    void render(Orvo::Camera* camera) override {
        struct FloorVertex {
            float x, y, z, nx, ny, nz;
        };
        const FloorVertex floor[4] = {{0, 0, 4, 0, 1, 0}, {8, 0, 4, 0, 1, 0}, {0, 0, -4, 0, 1, 0}, {8, 0, -4, 0, 1, 0}};
        gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
        const Orvo::Effect* gbuffer = Orvo::EffectManager::getInstance().getEffect(L"DeferredGBuffer");
        gfx::Effect* effect = gbuffer ? gbuffer->getD3DXEffect() : nullptr;
        if (!effect) {
            ADD_FAILURE() << "DeferredGBuffer is not compiled";
            return;
        }
        const Vector3 eye = camera->getEyePosition();
        effect->setMatrix(effect->getParameterByName("g_World"), platform::math::matrixIdentity());
        effect->setMatrix(effect->getParameterByName("g_WorldViewProjection"), camera->getViewProjection());
        effect->setVector(effect->getParameterByName("g_CameraPosWorld"), {eye.x, eye.y, eye.z, 1.0f});
        effect->setVector(effect->getParameterByName("g_materialcolor"), {1, 1, 1, 1});
        effect->setFloat(effect->getParameterByName("g_Emissive"), 0);
        effect->setFloat(effect->getParameterByName("g_SpecExpon"), 16);
        effect->setFloat(effect->getParameterByName("g_Ks"), 0);
        effect->setTechnique(effect->getTechniqueByName("Render"));
        uint32_t count = 0;
        effect->begin(count, 0);
        effect->beginPass(0);
        device->setFvf(gfx::FVF_XYZ | gfx::FVF_NORMAL);
        device->drawPrimitiveUP(gfx::PT_TRIANGLESTRIP, 2, floor, sizeof(FloorVertex));
        effect->endPass();
        effect->end();
        // The meshes' three-target permutation writes no misc target.
        device->setRenderTarget(3, nullptr);
        scene->render(camera);
    }

private:
    Orvo::RenderPass* scene;
};

class RenderSceneGlTest : public scenetest::SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        if (HasFatalFailure()) return;
        loadShippedEffects(true);
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(rendertest::loadRenderSceneAssets(kCubeEdge, &cube));

        ASSERT_NO_FATAL_FAILURE(rendertest::loadRenderScene(graph, manager, camera));
    }

    void TearDown() override {
        releasePipeline();
        Orvo::HDRRenderer::setProcessHdrMode(0);
        Orvo::DeferredRenderer::setDeferredAllowed(false);
        passes.clear();
        manager.reset();
        graph.reset();
        camera.reset();
        Orvo::TextureManager::resetForTests();
        SceneGlTest::TearDown();
    }

    // The pipeline goes with the G-buffer pass's use the test took.
    void releasePipeline() {
        if (sceneGBufferPass) sceneGBufferPass->endUse();
        sceneGBufferPass = nullptr;
        pipeline.reset();
    }

    template <class Pass>
    Pass& makePass(const std::wstring& entry) {
        Orvo::XMLNode node;
        EXPECT_TRUE(Orvo::loadConfigText(node, entry));
        auto pass = std::make_unique<Pass>(node, nullptr);
        Pass& made = *pass;
        passes.push_back(std::move(pass));
        made.setSceneGraph(graph.get());
        made.beginUse();
        return made;
    }

    // One frame: the cube faces, then the back buffer cleared to the sky,
    // the shadowed ground and box and the water over them.
    std::vector<uint32_t> drawFrame() {
        auto& cubePass = makePass<Orvo::RenderPassCubeMap>(
            L"<RENDERPASS NAME=\"Umgebung\" TECHNIQUE=\"T_MASK\" CUBE_MAP=\"Umgebung\" POSITION=\"-3 3 0\" "
            L"Z_MIN=\"0.5\" Z_MAX=\"20\"><CLEAR_PARAMS CLEAR=\"COLOR ZBUFFER\" "
            L"CLEAR_COLOR=\"ff000000\"/></RENDERPASS>");
        auto& shadowPass = makePass<Orvo::RenderPassShadow>(
            L"<RENDERPASS NAME=\"Schatten\" TYPE=\"SHADOW\" SHADOW_QUALITY=\"MEDIUM\">"
            L"<PSSM SPLITS=\"2\"></PSSM></RENDERPASS>");
        auto& waterPass =
            makePass<Orvo::RenderPassWater>(L"<RENDERPASS NAME=\"Oberflaeche\" QUALITY=\"LOW\"></RENDERPASS>");
        EXPECT_TRUE(cubePass.areTargetsReady());
        EXPECT_TRUE(shadowPass.hasTargets());
        EXPECT_TRUE(waterPass.areTargetsReady());

        camera->refreshMatrices();
        camera->apply();
        device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
        device->setRenderState(gfx::RS_ALPHABLENDENABLE, 0);
        device->beginScene();
        cubePass.render(camera.get());
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER, kSky, 1.0f, 0);
        shadowPass.render(camera.get());
        waterPass.render(camera.get());
        device->endScene();
        return readBackBuffer();
    }

    // The six faces side by side (+X, -X, +Y, -Y, +Z, -Z), row 0 on top.
    resourcetest::Picture cubeStrip() {
        resourcetest::Picture strip{6 * kCubeEdge, kCubeEdge, std::vector<uint32_t>(6 * kCubeEdge * kCubeEdge)};
        const std::shared_ptr<gfx::Texture> texture = cube->getCubeTexture();
        for (int face = 0; face < 6; ++face) {
            gfx::LockedRect locked;
            EXPECT_EQ(texture->lockRect(gfx::CubeFace(face), 0, locked, nullptr, gfx::LOCK_READONLY), gfx::RESULT_OK);
            if (!locked.bits) continue;
            for (uint32_t y = 0; y < kCubeEdge; ++y)
                for (uint32_t x = 0; x < kCubeEdge; ++x) {
                    uint32_t value = 0;
                    std::memcpy(&value, static_cast<const uint8_t*>(locked.bits) + y * uint32_t(locked.pitch) + x * 4,
                                4);
                    strip.argb[size_t(y) * strip.width + uint32_t(face) * kCubeEdge + x] = value | 0xFF000000u;
                }
            texture->unlockRect(gfx::CubeFace(face), 0);
        }
        return strip;
    }

    uint32_t at(const std::vector<uint32_t>& pixels, const Vector3& world) {
        const platform::math::Vector2 p = screenOf(*camera, world);
        return pixels[size_t(int(p.y)) * size_t(width()) + size_t(int(p.x))];
    }

    // The render manager with data/test/render_scene.rp, HDR on for the
    // forward and the deferred picture; deferred switched on when asked.
    Orvo::RenderManager& loadPipeline(bool deferred) {
        Orvo::test::LogCapture log;
        pipeline = rendertest::loadRenderScenePipeline(*graph);
        EXPECT_FALSE(log.contains(L"RenderManager")) << Orvo::toNarrow(log.text());
        EXPECT_TRUE(pipeline->getHdrRenderer().isChainReady());
        if (deferred) {
            Orvo::DeferredRenderer::setDeferredAllowed(true);
            EXPECT_TRUE(pipeline->getDeferredRenderer()->setEnabled(true));
            EXPECT_EQ(pipeline->getDeferredRenderer()->getLights().size(), 2u);
            Orvo::RenderPass* scenePass = pipeline->findPass(L"GBuffer");
            EXPECT_NE(scenePass, nullptr);
            // In use, as the deferred list would have it.
            scenePass->beginUse();
            sceneGBufferPass = scenePass;
            auto* floor = new SceneLitFloorPass(scenePass);
            pipeline->addRenderPass(floor);
            floor->release();
            Orvo::XMLNode node;
            EXPECT_TRUE(Orvo::loadConfigText(node, L"<DEFERRED_RENDERING GBUFFER_PASS=\"LitFloor\"/>"));
            pipeline->getDeferredRenderer()->readConfig(node);
        }
        return *pipeline;
    }

    rendertest::PipelineFrame drawPipeline() {
        camera->refreshMatrices();
        camera->apply();
        device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
        device->setRenderState(gfx::RS_ALPHABLENDENABLE, 0);
        device->beginScene();
        rendertest::PipelineFrame frame = rendertest::drawPipelineFrame(*pipeline, camera.get(), 1000.0f);
        device->endScene();
        EXPECT_TRUE(frame.drawn);
        if (!frame.drawn) {
            frame.toneMapped.assign(size_t(width()) * size_t(height()), 0);
            frame.finished = frame.toneMapped;
        }
        return frame;
    }

    std::unique_ptr<Orvo::RenderManager> pipeline;
    Orvo::RenderPass* sceneGBufferPass = nullptr;
    std::unique_ptr<Orvo::SceneGraph> graph;
    std::unique_ptr<Orvo::ObjektManager> manager;
    std::unique_ptr<Orvo::LookAtCamera> camera;
    std::vector<std::unique_ptr<Orvo::RenderPass>> passes;
    Orvo::TextureCube* cube = nullptr;
};

TEST_F(RenderSceneGlTest, FrameAndCubeFacesMatchTheKeptPictures) {
    const std::vector<uint32_t> frame = drawFrame();
    const resourcetest::Picture strip = cubeStrip();

    // The shadow: the ground behind the box, seen from the sun, has the
    // ambient light only; open ground in front of the box has the sun too.
    const uint32_t shadowed = at(frame, {-3.0f, 0, 2.0f}), open = at(frame, {-3.0f, 0, -3.0f});
    EXPECT_NEAR(sceneBlue(shadowed), 128, 12) << std::hex << shadowed;
    EXPECT_GT(sceneBlue(open), 240) << std::hex << open;
    // The box is seen in the water where the camera looks at the mirror
    // image of its face towards the water; the far water shows no box.
    const uint32_t mirrored = at(frame, {-2.0f, -1.0f, 0}), plainWater = at(frame, {6.0f, 0, 3.5f});
    EXPECT_GT(sceneGreen(mirrored), sceneRed(mirrored) + 40) << std::hex << mirrored;
    EXPECT_GT(sceneGreen(mirrored), sceneBlue(mirrored) + 40) << std::hex << mirrored;
    EXPECT_FALSE(sceneGreen(plainWater) > sceneRed(plainWater) + 40 &&
                 sceneGreen(plainWater) > sceneBlue(plainWater) + 40)
        << std::hex << plainWater;
    EXPECT_NE(plainWater, kSky);
    // The cube faces in the objects' mask colours: the box right under the
    // point, nothing above it, the ground low on the -X face; the water
    // takes part in no cube pass.
    auto face = [&](int index, uint32_t x, uint32_t y) {
        return strip.argb[size_t(y) * strip.width + index * kCubeEdge + x];
    };
    EXPECT_EQ(face(3, 16, 16), 0xFFFF0000u);
    EXPECT_EQ(face(2, 16, 16), kCubeClear);
    EXPECT_EQ(face(1, 16, 30), 0xFF0000FFu);
    EXPECT_EQ(face(0, 28, 30), kCubeClear);
    // The mirror block, black of its own, shows the cube map: its face
    // turned down towards the camera mirrors the box below the point (red
    // in the -Y face), its face turned up the empty +Y face. Nothing else
    // in the frame is red, and without the map both faces would be black.
    const float half = 0.6f * std::sqrt(0.5f);
    const uint32_t mirrorLow = at(frame, {-3.0f + half, 3.0f - half, 0}),
                   mirrorHigh = at(frame, {-3.0f + half, 3.0f + half, 0});
    EXPECT_GT(sceneRed(mirrorLow), 200) << std::hex << mirrorLow;
    EXPECT_LT(sceneGreen(mirrorLow) + sceneBlue(mirrorLow), 40) << std::hex << mirrorLow;
    EXPECT_LT(sceneRed(mirrorHigh) + sceneGreen(mirrorHigh) + sceneBlue(mirrorHigh), 40) << std::hex << mirrorHigh;

    resourcetest::Picture picture =
        resourcetest::cropPicture(frame, uint32_t(width()), 0, 0, uint32_t(width()), uint32_t(height()));
    EXPECT_TRUE(resourcetest::matchesGolden("render_scene_frame", picture, 40, 12, kGoldenFolder));
    EXPECT_TRUE(resourcetest::matchesGolden("render_scene_cube", strip, 40, 12, kGoldenFolder));
}

// The scene under the sun's own day (its default phases, the clock set
// through the console): in the morning, at noon and in the afternoon the
// open ground takes the sun's light beyond the ambient 0.4 of the day, and
// the box's shadow lies on the ground on the side away from the sun; at
// noon the shadow's light camera stands high above the viewer; at midnight
// the ground is dark.
TEST_F(RenderSceneGlTest, TheSunsOwnDayLightsTheGroundAndCastsTheShadowAway) {
    constexpr int kAmbientBlue = 0x66;
    // Two spots of open ground at the box's corners: the first is shadowed
    // while the sun stands towards -x and -z (in the morning), the second
    // while it stands towards +x and +z (in the afternoon).
    const Vector3 plusCorner{-1.5f, 0, 1.5f}, minusCorner{-4.5f, 0, -1.5f};
    enum Ground { LIT, SHADOWED, DARK };
    struct Case {
        const wchar_t* time;
        Ground plus, minus;
        bool sunOverhead;
    };
    const Case cases[] = {
        {L"9 0 0", SHADOWED, LIT, false},
        {L"12 0 0", LIT, LIT, true},
        {L"15 0 0", LIT, SHADOWED, false},
        {L"0 0 0", DARK, DARK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Orvo::toNarrow(c.time));
        Orvo::TypedConsoleCommand line(std::wstring(L"SUN_SetTime ") + c.time);
        Orvo::getConsoleCommandRegistry().run(line);
        EXPECT_EQ(line.getResult().rfind(L"Tageszeit", 0), 0u) << Orvo::toNarrow(line.getResult());
        passes.clear();
        const std::vector<uint32_t> frame = drawFrame();
        for (const auto& [spot, ground] : {std::pair{plusCorner, c.plus}, {minusCorner, c.minus}}) {
            const uint32_t pixel = at(frame, spot);
            SCOPED_TRACE(::testing::Message() << spot.x << " " << spot.z << ": " << std::hex << pixel);
            switch (ground) {
            case LIT: EXPECT_GT(sceneBlue(pixel), kAmbientBlue + 60); break;
            case SHADOWED: EXPECT_NEAR(sceneBlue(pixel), kAmbientBlue, 12); break;
            case DARK: EXPECT_LT(sceneBlue(pixel), 16); break;
            }
        }
        if (c.sunOverhead) {
            const auto& shadowPass = dynamic_cast<const Orvo::RenderPassShadow&>(*passes.at(1));
            EXPECT_GT(shadowPass.getLightCamera().getEyePosition().y, camera->getEyePosition().y + 9000.0f);
        }
    }
}

// The chain's blur, seen by comparing the picture before and after it: flat
// areas stay as they are, edges are softened.
void expectBlurred(const rendertest::PipelineFrame& frame, int width, int height) {
    ASSERT_EQ(frame.toneMapped.size(), frame.finished.size());
    auto difference = [](uint32_t a, uint32_t b) {
        int most = 0;
        for (int shift : {0, 8, 16})
            most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
        return most;
    };
    size_t softened = 0;
    for (size_t i = 0; i < frame.finished.size(); ++i)
        if (difference(frame.toneMapped[i], frame.finished[i]) > 10) ++softened;
    EXPECT_GT(softened, 500u);
    EXPECT_LT(softened, size_t(width) * size_t(height) / 4);
    for (int y = 1; y < 20; ++y)
        for (int x = 1; x < 20; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            EXPECT_LE(difference(frame.toneMapped[i], frame.finished[i]), 2) << x << "," << y;
        }
}

// Forward: cube, shadow and water passes into the forward renderer's HDR
// target, tone mapped, blurred.
TEST_F(RenderSceneGlTest, PipelineForwardFrameMatchesItsKeptPicture) {
    loadPipeline(false);
    const rendertest::PipelineFrame frame = drawPipeline();
    // The shadow keeps the ambient half of the light: after tone mapping
    // clearly darker than the open ground, and far from black.
    const uint32_t shadowed = at(frame.finished, {-3.0f, 0, 2.0f}), open = at(frame.finished, {-3.0f, 0, -3.0f});
    EXPECT_LT(sceneBlue(shadowed) + 30, sceneBlue(open)) << std::hex << shadowed << " " << open;
    EXPECT_GT(sceneBlue(shadowed), 90) << std::hex << shadowed;
    EXPECT_NEAR(double(sceneBlue(shadowed)) / sceneBlue(open), 0.7, 0.1) << std::hex << shadowed << " " << open;
    // The box's image in the water and the mirror's red survive the pipeline.
    const uint32_t mirrored = at(frame.finished, {-2.0f, -1.0f, 0});
    EXPECT_GT(sceneGreen(mirrored), sceneRed(mirrored) + 40) << std::hex << mirrored;
    const float half = 0.6f * std::sqrt(0.5f);
    const uint32_t mirrorLow = at(frame.finished, {-3.0f + half, 3.0f - half, 0});
    EXPECT_GT(sceneRed(mirrorLow), 150) << std::hex << mirrorLow;
    expectBlurred(frame, width(), height());

    resourcetest::Picture picture =
        resourcetest::cropPicture(frame.finished, uint32_t(width()), 0, 0, uint32_t(width()), uint32_t(height()));
    EXPECT_TRUE(resourcetest::matchesGolden("render_scene_forward", picture, 40, 12, kGoldenFolder));
}

// Deferred: the G-buffer (the scene and a light-taking floor), a red and a
// blue point light, tone mapped, blurred.
TEST_F(RenderSceneGlTest, PipelineDeferredFrameMatchesItsKeptPicture) {
    loadPipeline(true);
    const rendertest::PipelineFrame frame = drawPipeline();
    // Each light shows its colour on the white floor under it; the floor
    // out of both reaches stays dark; the box keeps its own green.
    const uint32_t red = at(frame.finished, {2.0f, 0, -2.0f}), blue = at(frame.finished, {5.0f, 0, 1.0f}),
                   dark = at(frame.finished, {6.0f, 0, -3.9f}), box = at(frame.finished, {-2.0f, 1.0f, 0});
    EXPECT_GT(sceneRed(red), 200) << std::hex << red;
    EXPECT_LT(sceneGreen(red), 60) << std::hex << red;
    EXPECT_GT(sceneBlue(blue), 200) << std::hex << blue;
    EXPECT_LT(sceneRed(blue) + sceneGreen(blue), 60) << std::hex << blue;
    EXPECT_LT(sceneRed(dark) + sceneGreen(dark) + sceneBlue(dark), 90) << std::hex << dark;
    EXPECT_GT(sceneGreen(box), sceneRed(box) + 100) << std::hex << box;
    EXPECT_GT(sceneGreen(box), sceneBlue(box) + 60) << std::hex << box;
    expectBlurred(frame, width(), height());

    resourcetest::Picture picture =
        resourcetest::cropPicture(frame.finished, uint32_t(width()), 0, 0, uint32_t(width()), uint32_t(height()));
    EXPECT_TRUE(resourcetest::matchesGolden("render_scene_deferred", picture, 40, 12, kGoldenFolder));

    // The point lights draw their sphere's far side: a light whose reach
    // holds the eye is seen from inside its volume and lights the floor
    // the others leave dark.
    Orvo::DeferredLight* around = Orvo::DeferredLight::createPointLight(
        L"Rundum", Orvo::DeferredLight::colorFromArgb(0xFFFFFFFFu), {10, 3, -3}, 20, 1);
    ASSERT_NE(around, nullptr);
    EXPECT_TRUE(pipeline->getDeferredRenderer()->addLight(around));
    around->release();
    const uint32_t lit = at(drawPipeline().finished, {6.0f, 0, -3.9f});
    EXPECT_GT(sceneRed(lit) + sceneGreen(lit) + sceneBlue(lit), 300) << std::hex << lit;
}

// The chain's original image is the tone-mapped picture: an effect that
// shows only the original gives the picture back as the chain got it.
TEST_F(RenderSceneGlTest, PipelineFrameGivesTheChainThePictureAsItsOriginal) {
    Orvo::RenderManager& rm = loadPipeline(false);
    Orvo::XMLNode more;
    ASSERT_TRUE(Orvo::loadConfigText(more,
                                     L"<RENDERPASSES><POSTEFFECT NAME=\"Original\" EFFECT=\"PostCombine\">"
                                     L"<VEC4_PARAM_2 X=\"1\" Y=\"1\" Z=\"1\" W=\"1\"/></POSTEFFECT></RENDERPASSES>"));
    rm.load(more);
    Orvo::PostEffect* original = rm.findPostEffect(L"Original");
    ASSERT_NE(original, nullptr);
    rm.deactivatePostEffect(rm.findPostEffect(L"Blur"));
    rm.activatePostEffect(original);
    ASSERT_EQ(rm.getActivePostEffects(), std::vector<Orvo::PostEffect*>{original});

    const rendertest::PipelineFrame frame = drawPipeline();
    const uint32_t open = at(frame.finished, {-3.0f, 0, -3.0f});
    EXPECT_GT(sceneBlue(open), 150) << std::hex << open;
    EXPECT_EQ(frame.finished, frame.toneMapped);
}

// A pipeline with a piece missing draws what is left, without a word in
// the log: the open ground in front of the box shows lit in the picture the
// frame ends with, which is the chain's source only while the chain runs.
TEST_F(RenderSceneGlTest, PipelineFrameDrawsWhatIsLeftWhenAPieceIsMissing) {
    struct Case {
        const char* name;
        bool deferred;
        void (*remove)(Orvo::RenderManager&);
        bool chainRuns;
    };
    const Case cases[] = {
        {"no HDR", false, [](Orvo::RenderManager& rm) { rm.setHdrMode(0); }, true},
        {"no HDR for the deferred picture", true,
         [](Orvo::RenderManager& rm) { rm.setHdrMode(Orvo::HDRRenderer::HDR_FORWARD); }, true},
        {"no chain", false, [](Orvo::RenderManager& rm) { rm.getPostEffectRenderer().setEnabled(false); }, false},
        {"no chain for the deferred picture", true,
         [](Orvo::RenderManager& rm) { rm.getPostEffectRenderer().setEnabled(false); }, false},
        {"no deferred renderer", false,
         [](Orvo::RenderManager& rm) {
             Orvo::DeferredRenderer::setDeferredAllowed(false);
             EXPECT_FALSE(rm.getDeferredRenderer()->setEnabled(true));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Orvo::RenderManager& rm = loadPipeline(c.deferred);
        c.remove(rm);
        Orvo::PipelineFrame frame(rm);
        Orvo::test::LogCapture log;
        camera->refreshMatrices();
        camera->apply();
        device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
        device->setRenderState(gfx::RS_ALPHABLENDENABLE, 0);
        device->beginScene();
        EXPECT_TRUE(frame.draw(camera.get(), 1000.0f));
        device->endScene();
        EXPECT_EQ(log.text(), L"");
        const Orvo::PostEffectRenderer& chain = rm.getPostEffectRenderer();
        EXPECT_EQ(frame.getPictureSurface() == chain.getSourceSurface(), c.chainRuns);
        const std::vector<uint32_t> picture = rendertest::readPipelineSurface(frame.getPictureSurface());
        ASSERT_EQ(picture.size(), size_t(width()) * size_t(height()));
        const uint32_t open = at(picture, {-3.0f, 0, -3.0f}), box = at(picture, {-2.0f, 1.0f, 0});
        EXPECT_GT(sceneBlue(open), 150) << std::hex << open;
        EXPECT_GT(sceneGreen(box), sceneRed(box) + 60) << std::hex << box;
        if (c.deferred) {
            EXPECT_GT(sceneRed(at(picture, {2.0f, 0, -2.0f})), 150);
        }
        releasePipeline();
        Orvo::DeferredRenderer::setDeferredAllowed(false);
    }
}

}  // namespace render_scene_gl_test
