// The deferred renderer on a device: switched on only with RP_DEF's
// permission and four simultaneous targets, its targets in their formats
// (the light targets follow the HDR bit), kept through a device loss; the
// four G-buffer targets written by one draw and read back; and a frame of a
// white plane lit by a red and a blue point light through the shipped
// effects.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/xml_node.h"
#include "engine/render/deferred_light.h"
#include "engine/render/deferred_renderer.h"
#include "engine/render/render_manager.h"
#include "engine/render/render_pass.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/resources/effects/effect.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/scene/tests/user_folder_support.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect/effect.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/vertex_layout.h"
#include "platform/math/matrix.h"
#include "testing/config_test_helpers.h"
#include "testing/gl_engine_device.h"
#include "testing/log_capture.h"

namespace {

namespace gfx = platform::gfx;
using Orvo::DeferredLight;
using Orvo::DeferredRenderer;

// Keeps the sent values in order, so a test can check both how many signals came and what each
// said. A plain flag would miss a signal sent twice.
struct DeferredSwitchLog : sigslot::has_slots<> {
    std::vector<bool> values;
    void changed(const bool& on) { values.push_back(on); }
};

// The layout has to match FVF_XYZ | FVF_NORMAL: three floats of position, then three of normal, 24
// bytes without padding. drawGBuffer passes its size as the vertex stride, so a new field would
// need a new vertex format too.
struct PlaneVertex {
    float x, y, z;
    float nx, ny, nz;
};

// The sample positions below rely on this being divisible by 4: the two point lights sit over
// columns 16 and 48, and the half-screen quad ends between columns 31 and 32.
constexpr uint32_t kSide = 64;

// Pixels are 0xAARRGGBB: shift 24 gives alpha, 16 red, 8 green and 0 blue. For 0xFF4080C0 and
// shift 8 the result is 0x80.
uint32_t channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFFu; }

class DeferredRendererGlTest : public resourcetest::EngineDeviceTest {
protected:
    void SetUp() override {
        EngineDeviceTest::SetUp();
        // A fatal failure in the base set-up returns from that call alone, so without this check
        // the renderer would be built on a set-up that failed.
        if (HasFatalFailure()) return;
        manager = std::make_unique<Orvo::RenderManager>(int32_t(kSide), int32_t(kSide));
        renderer = std::make_unique<DeferredRenderer>(manager.get());
        // Connected before anything can switch the renderer, so the log holds its signals from the
        // first one on.
        renderer->enabledChanged.connect(&switches, &DeferredSwitchLog::changed);
    }
    // The renderer was built on the manager's raw pointer, so it goes first, and both go before
    // the base class tears down what they were built on.
    void TearDown() override {
        renderer.reset();
        manager.reset();
        EngineDeviceTest::TearDown();
    }

    // The shipped deferred effects, from the built archive.
    void loadEffects() {
        ASSERT_NO_FATAL_FAILURE(resourcetest::loadShippedGameEffects());
        Orvo::loadDeferredEffects();
        // Each effect is checked by name here, so one that does not compile is reported as such
        // and not as a wrong pixel later. It also covers drawGBuffer, which uses the
        // DeferredGBuffer effect without a null check.
        for (const wchar_t* name :
             {L"DeferredClear", L"DeferredGBuffer", L"DeferredPointLight", L"DeferredDirectionalLight",
              L"DeferredSpotLight", L"DeferredEmissive", L"DeferredCompose"}) {
            const Orvo::Effect* effect = Orvo::EffectManager::getInstance().getEffect(name);
            ASSERT_TRUE(effect && effect->getD3DXEffect()) << "not compiled: " << Orvo::toNarrow(name);
        }
        // The renderer learns its effects by name from these keys. DeferredGBuffer is not among
        // them, because the tests draw the geometry themselves through drawGBuffer.
        renderer->readConfig(orvotest::parse(
            L"<DEFERRED_RENDERING CLEAR_EFFECT=\"DeferredClear\" POINT_LIGHT_EFFECT=\"DeferredPointLight\" "
            L"DIRECTIONAL_LIGHT_EFFECT=\"DeferredDirectionalLight\" SPOT_LIGHT_EFFECT=\"DeferredSpotLight\" "
            L"EMISSIVE_LIGHT_EFFECT=\"DeferredEmissive\" COMPOSE_EFFECT=\"DeferredCompose\"/>"));
    }

    void switchOn() {
        // The permission belongs to the class and not to one renderer, and it has to be given
        // first: setEnabled refuses without it.
        DeferredRenderer::setDeferredAllowed(true);
        ASSERT_TRUE(renderer->setEnabled(true));
    }

    // Gives the target's pixels row by row from the top left, so pixel (x, y) is at y * width + x.
    std::vector<uint32_t> read(int32_t index) {
        std::vector<uint32_t> pixels;
        const auto& surface = *renderer->getSurface(index);
        EXPECT_EQ(device->readPixels(surface, pixels), gfx::RESULT_OK);
        // A failed read fails the test here; the picture's size keeps the
        // callers' reads of its pixels in bounds.
        pixels.resize(std::size_t(surface.width()) * surface.height());
        return pixels;
    }

    // Draws the G-buffer effect over the quad with the given values.
    void drawGBuffer(const std::array<PlaneVertex, 4>& quad, const platform::math::Matrix& viewProjection,
                     const platform::math::Vector3& eye, const platform::math::Vector4& color, float emissive,
                     float specularExponent, float ks) {
        // Needs loadEffects to have run, as the looked-up effect is used unchecked.
        gfx::Effect* effect = Orvo::EffectManager::getInstance().getEffect(L"DeferredGBuffer")->getD3DXEffect();
        // With an identity world matrix the quad's corners are already world positions, and the
        // combined matrix below is just viewProjection.
        effect->setMatrix(effect->getParameterByName("g_World"), platform::math::matrixIdentity());
        effect->setMatrix(effect->getParameterByName("g_WorldViewProjection"), viewProjection);
        effect->setVector(effect->getParameterByName("g_CameraPosWorld"), {eye.x, eye.y, eye.z, 1.0f});
        effect->setVector(effect->getParameterByName("g_materialcolor"), color);
        effect->setFloat(effect->getParameterByName("g_Emissive"), emissive);
        effect->setFloat(effect->getParameterByName("g_SpecExpon"), specularExponent);
        effect->setFloat(effect->getParameterByName("g_Ks"), ks);
        ASSERT_EQ(effect->setTechnique(effect->getTechniqueByName("Render")), gfx::RESULT_OK);
        uint32_t passes = 0;
        ASSERT_EQ(effect->begin(passes, 0), gfx::RESULT_OK);
        ASSERT_EQ(effect->beginPass(0), gfx::RESULT_OK);
        // Tells the device how to read the raw vertices that follow; it must describe the same
        // fields as PlaneVertex.
        device->setFvf(gfx::FVF_XYZ | gfx::FVF_NORMAL);
        // Two triangles from four corners, given as top left, top right, bottom left, bottom
        // right. The check is not a fatal one, so a failed draw still reaches endPass and end and
        // the effect is not left open.
        EXPECT_EQ(device->drawPrimitiveUP(gfx::PT_TRIANGLESTRIP, 2, quad.data(), sizeof(PlaneVertex)), gfx::RESULT_OK);
        effect->endPass();
        effect->end();
    }

    DeferredSwitchLog switches;
    std::unique_ptr<Orvo::RenderManager> manager;
    std::unique_ptr<DeferredRenderer> renderer;
};

TEST_F(DeferredRendererGlTest, ItSwitchesOnOnlyWithPermissionAndFourTargets) {
    // Of the four cases just the last has both the permission and enough targets: three targets
    // are one too few, and four do not help without the permission.
    const struct {
        bool allowed;
        uint32_t targets;
        bool on;
    } cases[] = {{false, 0, false}, {true, 3, false}, {false, 4, false}, {true, 4, true}};
    for (const auto& c : cases) {
        DeferredRenderer::setDeferredAllowed(c.allowed);
        DeferredRenderer::limitSimultaneousTargets(c.targets);
        // Emptied per case, so the log shows what this one attempt sent: a single true when it
        // succeeds, nothing when it is refused.
        switches.values.clear();
        EXPECT_EQ(renderer->setEnabled(true), c.on) << c.allowed << c.targets;
        EXPECT_EQ(renderer->isCreated(), c.on);
        EXPECT_EQ(renderer->getLightChain().isEnabled(), c.on);
        EXPECT_EQ(switches.values, c.on ? std::vector<bool>{true} : std::vector<bool>{});
        // What the renderer answers about multiple targets is checked just for the permitted
        // cases; for the others the test makes no claim.
        if (c.allowed) {
            EXPECT_EQ(renderer->supportsMultipleTargets(), c.targets >= 4);
        }
        // Switches off again so the next case starts from the same state. After a refused attempt
        // this sends no signal, as the renderer was already off.
        renderer->setEnabled(false);
    }
    // The last case switched off again: one signal, no targets, no chain.
    EXPECT_EQ(switches.values, (std::vector<bool>{true, false}));
    EXPECT_FALSE(renderer->isCreated());
    EXPECT_EQ(renderer->getTexture(DeferredRenderer::COLOR), nullptr);
    EXPECT_FALSE(renderer->getLightChain().isEnabled());
}

TEST_F(DeferredRendererGlTest, TargetsHaveTheirFormatsFollowTheHdrBitAndOutliveADeviceLoss) {
    ASSERT_NO_FATAL_FAILURE(switchOn());
    // Lists the formats in index order and checks the sizes on the way. On a missing texture it
    // returns the short list, so the comparison fails instead of a null pointer being used.
    const auto formats = [&] {
        std::vector<gfx::Format> out;
        for (int32_t i = 0; i < DeferredRenderer::TARGET_COUNT; ++i) {
            const std::shared_ptr<gfx::Texture> texture = renderer->getTexture(i);
            EXPECT_NE(texture, nullptr) << i;
            if (!texture) return out;
            EXPECT_EQ(texture->width(), kSide);
            EXPECT_EQ(texture->height(), kSide);
            out.push_back(texture->format());
        }
        return out;
    };
    const gfx::Format rgba = gfx::FMT_A8R8G8B8, half = gfx::FMT_A16B16G16R16F;
    // The third entry is the depth target, a single 32-bit float channel. Without HDR flags the
    // other five have 8 bits per channel.
    EXPECT_EQ(formats(), (std::vector<gfx::Format>{rgba, rgba, gfx::FMT_R32F, rgba, rgba, rgba}));
    ASSERT_NE(renderer->getQuadBuffer(), nullptr);
    // Direct3D 9 puts pixel centres on whole coordinates, so a full-screen quad is shifted by half
    // a pixel to match texels to pixels. Its last corner therefore lies at 64 - 0.5 = 63.5.
    EXPECT_EQ(renderer->getQuad()[3].x, float(kSide) - 0.5f);

    // Set while the renderer is on: the last two targets have to come back in the half-float
    // format at once, without switching off and on.
    renderer->setHdrFlags(2);
    EXPECT_EQ(formats(), (std::vector<gfx::Format>{rgba, rgba, gfx::FMT_R32F, rgba, half, half}));
    // The chain does not get the same number: for bit 2 it is given 2 and 4 together, which makes
    // 6.
    EXPECT_EQ(renderer->getLightChain().getHdrFlags(), 6u);

    // The HDR flags are still 2 here, so the targets made after the loss must have the half-float
    // formats and not the first ones.
    ASSERT_NO_FATAL_FAILURE(loseAndResetDevice());
    EXPECT_TRUE(renderer->isEnabled());
    EXPECT_TRUE(renderer->isCreated());
    EXPECT_EQ(formats(), (std::vector<gfx::Format>{rgba, rgba, gfx::FMT_R32F, rgba, half, half}));
    std::array<std::shared_ptr<gfx::Texture>, 4> gbuffer;
    EXPECT_TRUE(renderer->getGBufferTextures(gbuffer));
    // One signal for the whole test: neither the new formats nor the device loss counts as
    // switching.
    EXPECT_EQ(switches.values, std::vector<bool>{true});
}

TEST_F(DeferredRendererGlTest, TargetsFollowTheBackBufferThroughAResetAndAResize) {
    // With a size of -1 the manager takes the back buffer's size, so this renderer's targets must
    // change with it, unlike the fixture's fixed 64 by 64.
    Orvo::RenderManager backBufferSized(-1, -1);
    DeferredRenderer follower(&backBufferSized);
    DeferredSwitchLog log;
    follower.enabledChanged.connect(&log, &DeferredSwitchLog::changed);
    DeferredRenderer::setDeferredAllowed(true);
    ASSERT_TRUE(follower.setEnabled(true));
    EXPECT_EQ(follower.getTexture(DeferredRenderer::LIGHT)->width(), device->getBackBuffer()->width());

    Orvo::D3DInterface& d3d = Orvo::D3DInterface::getInstance();
    // Loss, reset and restoring are called one by one, so that the state in between can be checked
    // and the back buffer can get a new size.
    d3d.onDeviceLost();
    // Being enabled and being created are two states: the switch stays on through the loss while
    // the targets are gone, and that is how the renderer knows to make them again.
    EXPECT_TRUE(follower.isEnabled());
    EXPECT_FALSE(follower.isCreated());
    EXPECT_EQ(follower.getTexture(DeferredRenderer::COLOR), nullptr);
    gfx::DeviceParams smaller = device->params();
    smaller.backBufferWidth = 320;
    smaller.backBufferHeight = 200;
    // Negative results are failures, so anything from 0 up counts as a successful reset.
    ASSERT_GE(device->reset(smaller), 0);
    d3d.onDeviceReset();
    ASSERT_TRUE(follower.isCreated());
    for (int32_t i = 0; i < DeferredRenderer::TARGET_COUNT; ++i) {
        EXPECT_EQ(follower.getTexture(i)->width(), 320u) << i;
        EXPECT_EQ(follower.getTexture(i)->height(), 200u) << i;
    }
    // The quad follows the new height as well: 200 - 0.5 = 199.5. A quad left at the old size
    // would no longer match the targets.
    EXPECT_EQ(follower.getQuad()[3].y, 199.5f);

    // Holding the old texture keeps its memory in use, so the new one cannot land at the same
    // address and the comparison of pointers below is reliable.
    const std::shared_ptr<gfx::Texture> before = follower.getTexture(DeferredRenderer::DEPTH);
    // The size is still 320 by 200, yet the targets are made anew: the call does not compare sizes
    // first.
    follower.onRenderTargetSizeChanged();
    EXPECT_TRUE(follower.isEnabled());
    EXPECT_NE(follower.getTexture(DeferredRenderer::DEPTH), before);
    EXPECT_EQ(log.values, std::vector<bool>{true});
}

TEST_F(DeferredRendererGlTest, ATargetWithoutAreaKeepsItOffAndSaysWhy) {
    // The permission is given below, so the missing area is what must stop the switch here.
    Orvo::RenderManager empty(0, 0);
    DeferredRenderer none(&empty);
    DeferredSwitchLog log;
    none.enabledChanged.connect(&log, &DeferredSwitchLog::changed);
    DeferredRenderer::setDeferredAllowed(true);
    // Made before the attempt, as the reason is logged during setEnabled.
    Orvo::test::LogCapture messages;
    EXPECT_FALSE(none.setEnabled(true));
    EXPECT_FALSE(none.isCreated());
    EXPECT_TRUE(log.values.empty());
    EXPECT_TRUE(messages.contains(L"no area"));
}

TEST_F(DeferredRendererGlTest, OneDrawWritesAllFourGBufferTargets) {
    ASSERT_NO_FATAL_FAILURE(loadEffects());
    ASSERT_NO_FATAL_FAILURE(switchOn());
    // Stale content the clear has to replace.
    for (int32_t i = 0; i < 4; ++i) device->colorFill(*renderer->getSurface(i), nullptr, 0x7F3F5F1Fu);

    // Binds the four targets and clears them, so it has to come before the draw. The stale fill
    // above would show in the right half if one of them were not cleared.
    ASSERT_TRUE(renderer->beginGBuffer());
    EXPECT_EQ(device->getRenderTarget(2), renderer->getSurface(DeferredRenderer::DEPTH));
    // The left half of the screen, straight in clip space, facing the eye.
    const std::array<PlaneVertex, 4> left = {
        {{-1, 1, 0.5f, 0, 0, -1}, {0, 1, 0.5f, 0, 0, -1}, {-1, -1, 0.5f, 0, 0, -1}, {0, -1, 0.5f, 0, 0, -1}}};
    // The values are whole bytes divided by 255, so they come back exactly: 0x40 / 255 is stored
    // as 0x40. The exponent is given as 0x66 itself and is expected as the byte 0x66, so it is
    // stored divided by 255.
    drawGBuffer(left, platform::math::matrixIdentity(), {0, 0, -4}, {0x40 / 255.0f, 0x80 / 255.0f, 0xC0 / 255.0f, 1},
                0x33 / 255.0f, 0x66, 0x99 / 255.0f);
    renderer->endGBuffer();
    // The extra targets have to be unbound again; otherwise later draws would go on writing into
    // the G-buffer, whose textures the light passes read.
    EXPECT_EQ(device->getRenderTarget(1), nullptr);

    const std::vector<uint32_t> color = read(DeferredRenderer::COLOR), normal = read(DeferredRenderer::NORMAL),
                                depth = read(DeferredRenderer::DEPTH), misc = read(DeferredRenderer::MISC);
    ASSERT_EQ(color.size(), size_t(kSide * kSide));
    // The first, middle and last rows, and the columns at both screen edges and on either side of
    // the quad's edge. In clip space the quad ends at x = 0, so column 31 is the last one drawn
    // and 32 the first one left clear.
    for (uint32_t y : {0u, kSide / 2, kSide - 1}) {
        for (uint32_t x : {0u, kSide / 2 - 1, kSide / 2, kSide - 1}) {
            const size_t i = size_t(y) * kSide + x;
            const bool drawn = x < kSide / 2;
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            // The clear leaves alpha at 0 too, while a drawn pixel has 0xFF there, so the two can
            // be told apart even where the colour is black.
            EXPECT_EQ(color[i], drawn ? 0xFF4080C0u : 0x00000000u);
            // Red holds the emissive part 0x33 and green the specular exponent 0x66; the specular
            // strength 0x99 is in the alpha of the normal target, checked next.
            EXPECT_EQ(misc[i], drawn ? 0xFF336600u : 0x00000000u);
            // The normal (0, 0, -1) as 0.5, 0.5, 0; the clear's as 0.5 each.
            EXPECT_EQ(channel(normal[i], 24), drawn ? 0x99u : 0u);
            // A component n is stored as n / 2 + 0.5, so 0 becomes 127.5 of 255. The tolerance of
            // 0.5 accepts both 127 and 128, as either rounding is right.
            EXPECT_NEAR(double(channel(normal[i], 16)), 127.5, 0.5);
            EXPECT_NEAR(double(channel(normal[i], 8)), 127.5, 0.5);
            EXPECT_NEAR(double(channel(normal[i], 0)), drawn ? 0.0 : 127.5, 0.5);
            // Distances past 1 read back as full red; the clear is far away.
            EXPECT_EQ(depth[i] & 0x00FF0000u, 0x00FF0000u);
        }
    }
}

// Clears whatever targets are bound to white, as a pass of the G-buffer
// would draw into them.
class WhiteningPass : public Orvo::RenderPass {
public:
    WhiteningPass(const std::wstring& name, int32_t technique) : RenderPass(name, technique, 0, nullptr) {}
    // The camera is not used, so the test can pass a null one. A clear reaches all bound targets
    // at once without geometry, so a target that keeps its old content was not bound during the
    // pass.
    void render(Orvo::Camera*) override {
        ++draws;
        Orvo::D3DInterface::getInstance().getDevice()->clear(0, nullptr, gfx::CLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    }
    int draws = 0;
};

TEST_F(DeferredRendererGlTest, TheGBufferPassDrawsIntoTheTargetsItsTechniqueWrites) {
    ASSERT_NO_FATAL_FAILURE(loadEffects());
    ASSERT_NO_FATAL_FAILURE(switchOn());
    // The misc target tells the two techniques apart: the one for three targets leaves it at the
    // clear's 0, the other has all four bound and whitens it.
    const struct {
        int32_t technique;
        uint32_t misc;
    } cases[] = {{Orvo::RenderPass::T_DEFERRED_3RT, 0x00000000u}, {Orvo::RenderPass::T_DIFFUSE, 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        // The technique's number makes the name unique, since the pass of the first case is still
        // in the manager when the second is looked up.
        auto* pass = new WhiteningPass(L"GB" + std::to_wstring(c.technique), c.technique);
        manager->addRenderPass(pass);
        // The manager holds its own reference, so the pointer stays valid after the test gives up
        // the one from new.
        pass->release();
        // The second time round this also replaces the pass of the case before.
        renderer->readConfig(orvotest::parse(L"<DEFERRED_RENDERING GBUFFER_PASS=\"" + pass->getName() + L"\"/>"));
        ASSERT_EQ(renderer->getGBufferPass(), pass);
        EXPECT_TRUE(renderer->renderGBuffer(nullptr, 0));
        EXPECT_EQ(pass->draws, 1);
        EXPECT_EQ(read(DeferredRenderer::COLOR)[5], 0xFFFFFFFFu) << c.technique;
        EXPECT_EQ(read(DeferredRenderer::NORMAL)[5], 0xFFFFFFFFu) << c.technique;
        EXPECT_EQ(read(DeferredRenderer::MISC)[5], c.misc) << c.technique;
        // The fourth target must be unbound afterwards in both cases, whether the pass had it or
        // not.
        EXPECT_EQ(device->getRenderTarget(3), nullptr);
    }
}

TEST_F(DeferredRendererGlTest, TwoPointLightsLightAPlaneInTheirColoursAndLeaveTheMiddleDark) {
    ASSERT_NO_FATAL_FAILURE(loadEffects());
    ASSERT_NO_FATAL_FAILURE(switchOn());
    // Looking straight down on the plane y = 0 from 10 up; with a right
    // angle of view the screen shows x and z from -10 to 10.
    const platform::math::Vector3 eye{0, 10, 0};
    // The view runs along the y axis, so y cannot be the up direction. With z as up, +x is right
    // on the screen and +z is at the top.
    const platform::math::Matrix view = platform::math::matrixLookAtLH(eye, {0, 0, 0}, {0, 0, 1});
    const platform::math::Matrix projection =
        platform::math::matrixPerspectiveFovLH(3.14159265f / 2.0f, 1.0f, 1.0f, 100.0f);
    const platform::math::Matrix viewProjection = platform::math::matrixMultiply(view, projection);
    ASSERT_TRUE(renderer->beginGBuffer());
    // The plane reaches to 20, twice as far as the screen shows, so it covers each pixel and none
    // keeps the clear's content.
    const std::array<PlaneVertex, 4> plane = {
        {{-20, 0, 20, 0, 1, 0}, {20, 0, 20, 0, 1, 0}, {-20, 0, -20, 0, 1, 0}, {20, 0, -20, 0, 1, 0}}};
    // White, without glow and without highlight: what a pixel shows is the diffuse light alone, in
    // the light's own colour.
    drawGBuffer(plane, viewProjection, eye, {1, 1, 1, 1}, 0, 16, 0);
    renderer->endGBuffer();

    // The screen shows 20 units on 64 pixels, so x = -5 falls on column (-5 + 10) / 20 * 64 = 16
    // and x = 5 on column 48. With a reach of 4 the two discs, 10 units apart, do not meet.
    DeferredLight* red = DeferredLight::createPointLight(L"Red", {1, 0, 0, 1}, {-5, 1, 0}, 4, 1);
    DeferredLight* blue = DeferredLight::createPointLight(L"Blue", {0, 0, 1, 1}, {5, 1, 0}, 4, 1);
    EXPECT_TRUE(renderer->addLight(red));
    EXPECT_TRUE(renderer->addLight(blue));
    // The renderer holds its own references, so these release the ones from creation; from here on
    // the lights live as long as they stay in its list.
    red->release();
    blue->release();
    // The eye and the matrix must be those the G-buffer was drawn with, or the lights would not
    // meet the plane where it was drawn.
    ASSERT_TRUE(renderer->renderLights(Orvo::DeferredView{eye, viewProjection}, nullptr));

    const std::vector<uint32_t> image = read(DeferredRenderer::BACKBUFFER);
    ASSERT_EQ(image.size(), size_t(kSide * kSide));
    const auto at = [&](uint32_t x, uint32_t y) { return image[size_t(y) * kSide + x]; };
    // Under each light: the pixel's centre lies half a pixel (0.16 units)
    // off in x and z, so it is d = 1.025 from the light, which lights it
    // with (1 - d / 4) of its colour at an angle of cosine 1 / d.
    const double d = std::sqrt(1.0 + 2.0 * 0.15625 * 0.15625);
    // With d at about 1.024 this is 255 * 0.744 / 1.024, about 185. The tolerance of 1.5 below
    // covers the rounding in the 8-bit targets.
    const double expected = 255.0 * (1.0 - d / 4.0) / d;
    const uint32_t underRed = at(kSide / 4, kSide / 2), underBlue = at(kSide * 3 / 4, kSide / 2);
    EXPECT_NEAR(double(channel(underRed, 16)), expected, 1.5);
    EXPECT_LE(channel(underRed, 8), 2u);
    EXPECT_LE(channel(underRed, 0), 2u);
    EXPECT_NEAR(double(channel(underBlue, 0)), expected, 1.5);
    EXPECT_LE(channel(underBlue, 16), 2u);
    EXPECT_LE(channel(underBlue, 8), 2u);
    // Fading out towards the edge of the reach.
    EXPECT_LT(channel(at(kSide / 4 + 4, kSide / 2), 16), channel(underRed, 16));
    // Between the two, and in the corners, out of reach of both.
    for (const uint32_t pixel : {at(kSide / 2, kSide / 2), at(0, 0), at(kSide - 1, kSide - 1)})
        EXPECT_EQ(pixel & 0x00FFFFFFu, 0u) << std::hex << pixel;

    // Without lights the plane is dark; pixels that take no lights would
    // keep their colour.
    renderer->removeLight(renderer->findLight(L"Red"));
    renderer->removeLight(renderer->findLight(L"Blue"));
    // The G-buffer is not drawn again: it still holds the plane, and the image is made anew from
    // it. Having no lights is no failure, so the call still returns true.
    ASSERT_TRUE(renderer->renderLights(Orvo::DeferredView{eye, viewProjection}, nullptr));
    EXPECT_EQ(read(DeferredRenderer::BACKBUFFER)[size_t(kSide / 2) * kSide + kSide / 4] & 0x00FFFFFFu, 0u);
}

TEST_F(DeferredRendererGlTest, DirectionalSpotCombinedAndEmissiveLightReachWhereTheyShould) {
    ASSERT_NO_FATAL_FAILURE(loadEffects());
    ASSERT_NO_FATAL_FAILURE(switchOn());
    const platform::math::Vector3 eye{0, 10, 0};
    const platform::math::Matrix viewProjection =
        platform::math::matrixMultiply(platform::math::matrixLookAtLH(eye, {0, 0, 0}, {0, 0, 1}),
                                       platform::math::matrixPerspectiveFovLH(3.14159265f / 2.0f, 1.0f, 1.0f, 100.0f));
    // Draws one complete frame and returns the image. It takes over the reference of each light it
    // is given, so callers can pass new lights directly, and it empties the renderer's list
    // afterwards so that no light reaches the next frame.
    const auto frame = [&](float emissive, std::vector<DeferredLight*> lights) {
        EXPECT_TRUE(renderer->beginGBuffer());
        const std::array<PlaneVertex, 4> plane = {
            {{-20, 0, 20, 0, 1, 0}, {20, 0, 20, 0, 1, 0}, {-20, 0, -20, 0, 1, 0}, {20, 0, -20, 0, 1, 0}}};
        drawGBuffer(plane, viewProjection, eye, {1, 1, 1, 1}, emissive, 16, 0);
        renderer->endGBuffer();
        for (DeferredLight* light : lights) {
            renderer->addLight(light);
            light->release();
        }
        EXPECT_TRUE(renderer->renderLights(Orvo::DeferredView{eye, viewProjection}, nullptr));
        while (!renderer->getLights().empty()) renderer->removeLight(renderer->getLights().back());
        return read(DeferredRenderer::BACKBUFFER);
    };
    // Drops the alpha, so a pixel without light compares equal to 0.
    const auto at = [](const std::vector<uint32_t>& image, uint32_t x, uint32_t y) {
        return image[size_t(y) * kSide + x] & 0x00FFFFFFu;
    };

    // Travelling straight down at half strength: the plane is half green.
    std::vector<uint32_t> image =
        frame(0, {DeferredLight::createDirectionalLight(L"Sky", {0, 1, 0, 1}, {0, -1, 0}, 0.5f)});
    // A directional light has no position and no falloff, so corner, centre and edge must show the
    // same 0.5 * 255 = 127.5.
    for (const auto& [x, y] : {std::pair{0u, 0u}, {kSide / 2, kSide / 2}, {kSide - 1, 3u}})
        EXPECT_NEAR(double(channel(at(image, x, y), 8)), 127.5, 1.0) << x << "," << y;
    EXPECT_EQ(at(image, 5, 5) & 0xFF00FFu, 0u);
    // Travelling up, it lights nothing of the upward plane.
    image = frame(0, {DeferredLight::createDirectionalLight(L"Under", {0, 1, 0, 1}, {0, 1, 0}, 1)});
    // The plane's normal points up and the light comes from below, so the cosine is -1. It must
    // count as 0 and not take light away.
    EXPECT_EQ(at(image, kSide / 2, kSide / 2), 0u);

    // A spot 5 up with a cone of 60 degrees lights a disc of radius
    // 5 tan 30 = 2.9 units (9 pixels) below it.
    image = frame(0, {DeferredLight::createSpotLight(L"Spot", {1, 1, 1, 1}, {0, 5, 0}, {0, -1, 0}, 10, 60, 1)});
    EXPECT_GT(channel(at(image, kSide / 2, kSide / 2), 16), 100u);
    // A pixel is 0.3125 units wide, so 6 pixels from the middle is about 2 units, inside the disc
    // of 2.9. The 12 pixels used below are about 3.9 units and lie outside.
    EXPECT_GT(channel(at(image, kSide / 2 + 6, kSide / 2), 16), 0u);
    EXPECT_EQ(at(image, kSide / 2 + 12, kSide / 2), 0u);
    // The same distance along z: the cone is round, so it ends there as well.
    EXPECT_EQ(at(image, kSide / 2, kSide / 2 + 12), 0u);
    // Lights that reach nothing (radius, cone or direction 0) add nothing,
    // not undefined values: a second light still shows in its colour.
    image = frame(0, {DeferredLight::createSpotLight(L"Shut", {1, 1, 1, 1}, {0, 5, 0}, {0, -1, 0}, 10, 0, 1),
                      DeferredLight::createPointLight(L"Tiny", {1, 1, 1, 1}, {0, 0.5f, 0}, 0, 1),
                      DeferredLight::createSpotLight(L"Aimless", {1, 1, 1, 1}, {0, 5, 0}, {0, 0, 0}, 10, 60, 1),
                      DeferredLight::createDirectionalLight(L"Nowhere", {1, 1, 1, 1}, {0, 0, 0}, 1),
                      DeferredLight::createDirectionalLight(L"Blue", {0, 0, 1, 1}, {0, -1, 0}, 0.5f)});
    for (const auto& [x, y] : {std::pair{0u, 0u}, {kSide / 2, kSide / 2}, {kSide - 1, kSide / 3}}) {
        // The four idle lights are white, so a contribution from one of them would show in red or
        // green, where the blue light adds nothing.
        EXPECT_EQ(at(image, x, y) & 0xFFFF00u, 0u) << x << "," << y;
        EXPECT_NEAR(double(channel(at(image, x, y), 0)), 127.5, 1.0) << x << "," << y;
    }

    // A combination lights through each of its lights.
    Orvo::XMLNode node = orvotest::parse(
        L"<LIGHT NAME=\"Pair\" TYPE=\"COMBINATION\"><LIGHT TYPE=\"POINT\" POSITION=\"-5 1 0\" RADIUS=\"4\" "
        L"COLOR=\"FFFF0000\"/><LIGHT TYPE=\"POINT\" POSITION=\"5 1 0\" RADIUS=\"4\" COLOR=\"FF0000FF\"/></LIGHT>");
    // One object in the renderer's list stands for both lights, and frame releases it like the
    // others. Its parts sit where the two single point lights did, so the same columns light up.
    image = frame(0, {new DeferredLight(node)});
    EXPECT_GT(channel(at(image, kSide / 4, kSide / 2), 16), 150u);
    EXPECT_GT(channel(at(image, kSide * 3 / 4, kSide / 2), 0), 150u);
    EXPECT_EQ(at(image, kSide / 2, kSide / 2), 0u);

    // Emissive pixels glow without any light: 0.2 of their colour.
    image = frame(0x33 / 255.0f, {});
    // 0x33 / 255 is 0.2, and 0.2 of white is 51, or 0x33, in each channel. Unlike the unlit plane
    // of the test before, this one shows with an empty list.
    EXPECT_EQ(at(image, kSide / 2, kSide / 2), 0x333333u);
}

TEST_F(DeferredRendererGlTest, SavingWritesEveryTargetThatExists) {
    // The process number keeps test runs at the same time out of each other's folder.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("orvo_deferred_dump_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    {
        // The block limits the user folder's life, so it is gone before the directory beneath it
        // is removed.
        scenetest::UserFolder user(root);
        ASSERT_NO_FATAL_FAILURE(switchOn());
        const std::wstring reply = renderer->saveTargets(L"deferred_dump");
        // rfind with position 0 tests whether the text starts this way, which leaves the path that
        // follows open. The reply counts the saved targets, so it must agree with the six names
        // below.
        EXPECT_EQ(reply.rfind(L"6 Texturen gespeichert in ", 0), 0u) << Orvo::toNarrow(reply);
        for (const char* name : {"m_light_tex.dds", "m_color_tex.png", "m_normal_tex.png", "m_depth_tex.dds",
                                 "m_misc_tex.dds", "m_backbuffer_tex.dds"})
            EXPECT_TRUE(std::filesystem::exists(user.path("deferred_dump") / name)) << name;
        // A target that was not created is left out, without an empty file and without being
        // counted.
        EXPECT_FALSE(std::filesystem::exists(user.path("deferred_dump") / "m_forward_tex.dds"));
        // A folder that exists already is written into again.
        EXPECT_EQ(renderer->saveTargets(L"deferred_dump").rfind(L"6 Texturen", 0), 0u);
        // Names that leave the user folder write nothing.
        EXPECT_EQ(renderer->saveTargets(L"../outside"), L"Ordner nicht erlaubt, nichts gespeichert!");
    }
    std::filesystem::remove_all(root);
}

}  // namespace
