// The post-effect chain on the device: the shipped effects and a test
// effect drawn through the chain's quad, read back pixel for pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/render/post_effect.h"
#include "engine/render/post_effect_chain.h"
#include "engine/render/post_effect_kinds.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/scene/camera.h"
#include "engine/scene/sun_light_system.h"
#include "engine/render/tests/post_test_sun.h"
#include "engine/scene/tests/scene_gl_fixture.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect/effect.h"
#include "platform/gfx/texture.h"
#include "testing/config_test_helpers.h"
#include "testing/log_capture.h"

namespace {

using Orvo::PostEffect;

class PostGlHost : public Orvo::RenderHost {
public:
    void getRenderTargetSize(uint32_t& w, uint32_t& h) const override {
        w = width;
        h = height;
    }
    Orvo::RenderPass* findPass(const std::wstring&) const override { return nullptr; }
    uint32_t width = 20;
    uint32_t height = 12;
};

// A different colour in every pixel, so a copy shifted by a pixel or
// filtered between two shows.
uint32_t patternColour(uint32_t x, uint32_t y) {
    return 0xFF000000u | (x * 12u) << 16 | (y * 20u) << 8 | ((x + y) % 2 ? 0xF0u : 0x0Fu);
}

class PostEffectGlTest : public scenetest::SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        if (HasFatalFailure()) return;
        loadShippedEffects(false);
        Orvo::loadPostEffects();
        Orvo::XMLNode testEffects;
        ASSERT_TRUE(Orvo::loadConfig(testEffects, L"data\\test\\post_test.fxf", Orvo::CONFIG_SOURCE_FILE));
        Orvo::EffectManager::getInstance().loadEffects(testEffects);
        for (const wchar_t* name : {L"PostCopy", L"PostBlur", L"PostCombine", L"PostMask", L"PostDepthOfField",
                                    L"PostMotionBlur", L"PostWeather", L"PostGodrays", L"PostTestPasses"}) {
            const Orvo::Effect* effect = Orvo::EffectManager::getInstance().getEffect(name);
            ASSERT_TRUE(effect && effect->getD3DXEffect()) << "effect not compiled: " << std::string(name, name + 1);
        }
        chain = std::make_unique<Orvo::PostEffectRenderer>(&host);
        ASSERT_TRUE(chain->isCreated());
    }
    void TearDown() override {
        effects.clear();
        chain.reset();
        SceneGlTest::TearDown();
    }

    // An effect of the chain, made from its description; given a G-buffer,
    // it is drawn for the deferred renderer and reads that G-buffer, which
    // must outlive it.
    PostEffect& make(const std::wstring& text, Orvo::PostEffectGBuffer* deferredFrom = nullptr) {
        Orvo::XMLNode node = orvotest::parse(text);
        effects.emplace_back(Orvo::createPostEffect(node, chain.get(), deferredFrom));
        PostEffect& effect = *effects.back();
        effect.loadEffect();
        EXPECT_TRUE(effect.isLoaded());
        if (effect.attachToChain()) chain->createExtraTargets();
        if (deferredFrom) effect.setDeferred(true);
        return effect;
    }

    void fillPattern(platform::gfx::Surface& surface) {
        for (uint32_t y = 0; y < host.height; ++y)
            for (uint32_t x = 0; x < host.width; ++x) {
                const platform::gfx::Rect r{int32_t(x), int32_t(y), int32_t(x + 1), int32_t(y + 1)};
                ASSERT_EQ(device->colorFill(surface, &r, patternColour(x, y)), platform::gfx::RESULT_OK);
            }
    }
    std::vector<uint32_t> pattern() const {
        std::vector<uint32_t> pixels;
        for (uint32_t y = 0; y < host.height; ++y)
            for (uint32_t x = 0; x < host.width; ++x) pixels.push_back(patternColour(x, y));
        return pixels;
    }
    std::vector<uint32_t> read(const std::shared_ptr<platform::gfx::Surface>& surface) {
        std::vector<uint32_t> pixels;
        EXPECT_EQ(device->readPixels(*surface, pixels), platform::gfx::RESULT_OK);
        return pixels;
    }
    // A render-target texture of the chain's size for the original image.
    void makeOriginal(uint32_t colour) {
        std::shared_ptr<platform::gfx::Texture> texture;
        ASSERT_EQ(device->createTexture(host.width, host.height, 1, platform::gfx::USAGE_RENDERTARGET,
                                        platform::gfx::FMT_A8R8G8B8, platform::gfx::POOL_DEFAULT, texture),
                  platform::gfx::RESULT_OK);
        std::shared_ptr<platform::gfx::Surface> surface = texture->getSurfaceLevel(0);
        device->colorFill(*surface, nullptr, colour);
        chain->setOriginal(texture, surface);
    }

    // Fills the chain's image with one colour and lights single pixels.
    void fillImage(uint32_t background, const std::vector<std::pair<int32_t, int32_t>>& points,
                   uint32_t colour = 0xFFFFFFFFu) {
        platform::gfx::Surface& surface = *chain->getSourceSurface();
        ASSERT_EQ(device->colorFill(surface, nullptr, background), platform::gfx::RESULT_OK);
        for (const auto& [x, y] : points) {
            const platform::gfx::Rect r{x, y, x + 1, y + 1};
            ASSERT_EQ(device->colorFill(surface, &r, colour), platform::gfx::RESULT_OK);
        }
    }
    // Draws one effect over the chain's image and reads the result.
    std::vector<uint32_t> draw(PostEffect& effect, Orvo::Camera* camera) {
        chain->resetQuad();
        effect.render(camera);
        return read(chain->getSourceSurface());
    }
    uint32_t at(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y) const {
        return pixels[size_t(y) * host.width + x];
    }
    static int red(uint32_t pixel) { return int((pixel >> 16) & 0xFFu); }
    void resize(uint32_t w, uint32_t h) {
        host.width = w;
        host.height = h;
        chain->onRenderTargetSizeChanged();
        ASSERT_TRUE(chain->isCreated());
    }

    PostGlHost host;
    std::unique_ptr<Orvo::PostEffectRenderer> chain;
    std::vector<std::unique_ptr<PostEffect>> effects;
};

// The quad's half-pixel positions and the device's pixel edges meet: every
// texel lands on its own pixel, unfiltered.
TEST_F(PostEffectGlTest, CopyMapsEveryTexelToItsPixel) {
    PostEffect& copy = make(L"<POSTEFFECT NAME=\"Copy\" EFFECT=\"PostCopy\"/>");
    fillPattern(*chain->getSourceSurface());
    chain->resetQuad();
    copy.render(nullptr);
    EXPECT_EQ(read(chain->getSourceSurface()), pattern());
    const Orvo::PostQuadVertex* quad = chain->getQuad();
    EXPECT_FLOAT_EQ(quad[0].x, -0.5f);
    EXPECT_FLOAT_EQ(quad[3].x, float(host.width) - 0.5f);
    EXPECT_FLOAT_EQ(quad[3].y, float(host.height) - 0.5f);
}

// Each effect reads what the one before drew: the two targets swap after
// every draw.
TEST_F(PostEffectGlTest, EffectsPingPongBetweenTheTwoTargets) {
    PostEffect& copy = make(L"<POSTEFFECT NAME=\"Copy\" EFFECT=\"PostCopy\" MAKE_ORIGINAL=\"0\"/>");
    PostEffect& half = make(
        L"<POSTEFFECT NAME=\"Half\" EFFECT=\"PostCombine\" MAKE_ORIGINAL=\"0\">"
        L"<VEC4_PARAM_1 X=\"0.5\" Y=\"0.5\" Z=\"0.5\" W=\"1\"/></POSTEFFECT>");
    makeOriginal(0xFF000000u);
    const std::shared_ptr<platform::gfx::Texture> first = chain->getSourceTexture();
    const std::shared_ptr<platform::gfx::Texture> second = chain->getTargetTexture();
    device->colorFill(*chain->getSourceSurface(), nullptr, 0xFF804020u);

    chain->getEffects() = {&copy, &half};
    Orvo::renderPostEffects(*chain, nullptr);
    EXPECT_EQ(chain->getSourceTexture(), first);
    EXPECT_EQ(chain->getTargetTexture(), second);
    const std::vector<uint32_t> result = read(chain->getSourceSurface());
    const uint32_t pixel = result[0];
    EXPECT_NEAR(double((pixel >> 16) & 0xFF), 64.0, 1.0);
    EXPECT_NEAR(double((pixel >> 8) & 0xFF), 32.0, 1.0);
    EXPECT_NEAR(double(pixel & 0xFF), 16.0, 1.0);
    chain->getEffects().clear();
}

TEST_F(PostEffectGlTest, MakeOriginalCopiesTheResultIntoTheOriginal) {
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        effects.clear();
        PostEffect& copy = make(std::wstring(L"<POSTEFFECT NAME=\"Copy\" EFFECT=\"PostCopy\" MAKE_ORIGINAL=\"") +
                                (keep ? L"1" : L"0") + L"\"/>");
        makeOriginal(0xFF00FF00u);
        fillPattern(*chain->getSourceSurface());
        chain->resetQuad();
        copy.render(nullptr);
        const std::vector<uint32_t> original = read(chain->getOriginalSurface());
        if (keep)
            EXPECT_EQ(original, read(chain->getSourceSurface()));
        else
            EXPECT_EQ(original, std::vector<uint32_t>(original.size(), 0xFF00FF00u));
    }
}

TEST_F(PostEffectGlTest, CombineReadsTheOriginal) {
    PostEffect& combine = make(
        L"<POSTEFFECT NAME=\"Org\" EFFECT=\"PostCombine\" MAKE_ORIGINAL=\"0\">"
        L"<VEC4_PARAM_2 X=\"1\" Y=\"1\" Z=\"1\" W=\"1\"/></POSTEFFECT>");
    makeOriginal(0xFF123456u);
    device->colorFill(*chain->getSourceSurface(), nullptr, 0xFFFFFFFFu);
    chain->resetQuad();
    combine.render(nullptr);
    const std::vector<uint32_t> result = read(chain->getSourceSurface());
    EXPECT_EQ(result, std::vector<uint32_t>(result.size(), 0xFF123456u));
}

// Pass 0 halves the width; pass 1 keeps the quad pass 0 left, reads the
// left half of the source (extent 0.5) and draws into that half.
TEST_F(PostEffectGlTest, TwoPassesAtHalfWidth) {
    host.width = 32;
    host.height = 16;
    chain->onRenderTargetSizeChanged();
    ASSERT_TRUE(chain->isCreated());
    PostEffect& passes = make(L"<POSTEFFECT NAME=\"Two\" EFFECT=\"PostTestPasses\" CLEAR_COLOR=\"0xFF0000FF\"/>");
    chain->resetQuad();
    passes.render(nullptr);
    EXPECT_FLOAT_EQ(chain->srcExtentX, 0.5f);
    EXPECT_FLOAT_EQ(chain->srcExtentY, 1.0f);
    EXPECT_FLOAT_EQ(chain->getQuad()[1].x, 15.5f);
    EXPECT_FLOAT_EQ(chain->getQuad()[1].u0, 0.5f);

    const std::vector<uint32_t> pixels = read(chain->getSourceSurface());
    for (uint32_t y = 0; y < host.height; ++y)
        for (uint32_t x = 0; x < host.width; ++x) {
            SCOPED_TRACE(::testing::Message() << x << ", " << y);
            const uint32_t pixel = pixels[y * host.width + x];
            if (x >= 16) {
                ASSERT_EQ(pixel, 0xFF0000FFu);  // cleared, never drawn
                continue;
            }
            const double u = 0.5 * (double(x) + 0.5) / 16.0;
            const double v = (double(y) + 0.5) / 16.0;
            ASSERT_NEAR(double((pixel >> 16) & 0xFF), u * 255.0, 1.0);
            ASSERT_NEAR(double((pixel >> 8) & 0xFF), v * 255.0, 1.0);
        }
}

TEST_F(PostEffectGlTest, SkippedAboveItsSkipPriority) {
    PostEffect& copy = make(L"<POSTEFFECT NAME=\"Copy\" EFFECT=\"PostCopy\" SKIP_PRIORITY=\"3\"/>");
    PostEffect& always = make(L"<POSTEFFECT NAME=\"Always\" EFFECT=\"PostCopy\"/>");
    for (const auto& [level, drawn] : {std::pair{4u, false}, {3u, true}, {0u, true}}) {
        SCOPED_TRACE(level);
        copy.setSkipLevel(level);
        always.setSkipLevel(level);
        EXPECT_EQ(copy.isRenderable(), drawn);
        EXPECT_TRUE(always.isRenderable());
        const std::shared_ptr<platform::gfx::Texture> before = chain->getSourceTexture();
        chain->resetQuad();
        copy.render(nullptr);
        EXPECT_EQ(chain->getSourceTexture() != before, drawn);
    }
    copy.setEnabled(false);
    EXPECT_FALSE(copy.isRenderable());
}

// Pixel offsets named by "ConvertPixelsToTexels" become texels of the
// target size, after a constant array wrote some of the pixels.
TEST_F(PostEffectGlTest, ConstantArraysAndTexelOffsetsReachTheEffect) {
    host.width = 64;
    host.height = 32;
    chain->onRenderTargetSizeChanged();
    make(
        L"<POSTEFFECT NAME=\"Blur\" EFFECT=\"PostBlur\">"
        L"<CONSTANT_FLOATS FILL=\"g_BlurOffsetsPixels\" TYPE=\"FLOAT2\">"
        L"<PARAM X=\"8\" Y=\"4\"/><PARAM X=\"-16\" Y=\"2\"/></CONSTANT_FLOATS></POSTEFFECT>");
    platform::gfx::Effect* compiled = Orvo::EffectManager::getInstance().getEffect(L"PostBlur")->getD3DXEffect();
    platform::math::Vector4 texels[9], pixels[9];
    compiled->getVectorArray(compiled->getParameterByName("g_BlurOffsets"), texels, 9);
    compiled->getVectorArray(compiled->getParameterByName("g_BlurOffsetsPixels"), pixels, 9);
    EXPECT_FLOAT_EQ(pixels[1].x, -16.0f);
    EXPECT_FLOAT_EQ(pixels[2].x, 1.0f);  // past the array's two entries: as declared
    EXPECT_FLOAT_EQ(texels[0].x, 0.125f);
    EXPECT_FLOAT_EQ(texels[0].y, 0.125f);
    EXPECT_FLOAT_EQ(texels[1].x, -0.25f);
    EXPECT_FLOAT_EQ(texels[2].y, -1.0f / 32.0f);
}

TEST_F(PostEffectGlTest, TexelOffsetsOfTheShippedBlur) {
    host.width = 64;
    host.height = 32;
    chain->onRenderTargetSizeChanged();
    make(L"<POSTEFFECT NAME=\"Blur\" EFFECT=\"PostBlur\"/>");
    platform::gfx::Effect* compiled = Orvo::EffectManager::getInstance().getEffect(L"PostBlur")->getD3DXEffect();
    platform::math::Vector4 texels[9];
    compiled->getVectorArray(compiled->getParameterByName("g_BlurOffsets"), texels, 9);
    EXPECT_FLOAT_EQ(texels[0].x, -1.0f / 64.0f);
    EXPECT_FLOAT_EQ(texels[0].y, -1.0f / 32.0f);
    EXPECT_FLOAT_EQ(texels[8].x, 1.0f / 64.0f);
    EXPECT_FLOAT_EQ(texels[4].y, 0.0f);

    // A flat image stays flat under the blur (the weights add up to 1).
    device->colorFill(*chain->getSourceSurface(), nullptr, 0xFF808080u);
    chain->resetQuad();
    effects.back()->render(nullptr);
    const std::vector<uint32_t> result = read(chain->getSourceSurface());
    EXPECT_NEAR(double(result[100] & 0xFF), 128.0, 1.0);
}

TEST_F(PostEffectGlTest, TargetsFollowHdrEnableSizeAndDevice) {
    EXPECT_EQ(chain->getSourceTexture()->format(), platform::gfx::FMT_A8R8G8B8);
    chain->setHdrFlags(4);
    ASSERT_TRUE(chain->isCreated());
    EXPECT_EQ(chain->getSourceTexture()->format(), platform::gfx::FMT_A16B16G16R16F);
    EXPECT_EQ(chain->getTargetTexture()->format(), platform::gfx::FMT_A16B16G16R16F);

    chain->readConfig(orvotest::parse(L"<POSTEFFECT_RENDERING ENABLE=\"0\"/>"));
    EXPECT_FALSE(chain->isCreated());
    EXPECT_EQ(chain->getSourceTexture(), nullptr);
    chain->setHdrFlags(0);  // nothing to remake while off
    EXPECT_FALSE(chain->isCreated());
    chain->setEnabled(true);
    ASSERT_TRUE(chain->isCreated());
    EXPECT_EQ(chain->getSourceTexture()->format(), platform::gfx::FMT_A8R8G8B8);

    // A new size through the owner's signal: new targets, and the listed
    // effects, followed for their owner, pack their arrays for it.
    Orvo::PostEffectSizeFollower follower(*chain);
    PostEffect& effect = make(
        L"<POSTEFFECT NAME=\"T\" EFFECT=\"PostCopy\"><EXTRA_PASS NAME=\"Glow\"/>"
        L"<CONSTANT_FLOATS FILL=\"g_None\" TYPE=\"FLOAT2_TEXEL\"><PARAM X=\"8\" "
        L"Y=\"8\"/></CONSTANT_FLOATS></POSTEFFECT>");
    chain->getEffects() = {&effect};
    host.width = 40;
    host.height = 16;
    host.renderTargetSizeChanged.emit();
    ASSERT_TRUE(chain->isCreated());
    EXPECT_EQ(chain->getSourceSurface()->width(), 40u);
    EXPECT_EQ(chain->getExtraTargets().at(L"Glow").surface->height(), 16u);
    ASSERT_EQ(effect.getConstants().size(), 1u);
    EXPECT_EQ(effect.getConstants()[0]->values, (std::vector<float>{0.2f, 0.5f}));

    loseAndResetDevice();
    ASSERT_TRUE(chain->isCreated());
    EXPECT_EQ(chain->getTargetSurface()->width(), 40u);
    ASSERT_NE(chain->getExtraTargets().at(L"Glow").texture, nullptr);
    chain->getEffects().clear();
}

// An effect with its own extra target binds it under its handle; one
// without binds the target bound last as "g_Textur_EXTRA".
TEST_F(PostEffectGlTest, ExtraTargetIsPassedOnToLaterEffects) {
    PostEffect& withExtra = make(
        L"<POSTEFFECT NAME=\"A\" EFFECT=\"PostCopy\"><EXTRA_PASS NAME=\"Glow\" HANDLE_NAME=\"g_Glow\"/></POSTEFFECT>");
    PostEffect& without = make(L"<POSTEFFECT NAME=\"B\" EFFECT=\"PostCopy\"/>");
    chain->resetQuad();
    EXPECT_EQ(chain->getCurrentExtra(), nullptr);
    withExtra.render(nullptr);
    ASSERT_NE(chain->getCurrentExtra(), nullptr);
    EXPECT_EQ(chain->getCurrentExtra()->name, L"Glow");
    without.render(nullptr);
    EXPECT_EQ(chain->getCurrentExtra()->name, L"Glow");
    withExtra.detachFromChain();
    EXPECT_EQ(chain->getCurrentExtra(), nullptr);
}

// Static textures come from the device's texture manager and are bound
// last to first, so the first of two with one handle wins, even over the
// chain's own image of that name.
TEST_F(PostEffectGlTest, StaticTexturesOverrideByHandle) {
    auto* texture = new Orvo::Texture2D();
    texture->setName(L"Pattern");
    ASSERT_TRUE(texture->create(host.width, host.height, 1, platform::gfx::USAGE_RENDERTARGET,
                                platform::gfx::FMT_A8R8G8B8, platform::gfx::POOL_DEFAULT));
    device->colorFill(*texture->getTexture()->getSurfaceLevel(0), nullptr, 0xFF336699u);
    ASSERT_TRUE(Orvo::D3DInterface::getInstance().getTextureManager()->addTexture(texture, true));

    PostEffect& effect = make(
        L"<POSTEFFECT NAME=\"S\" EFFECT=\"PostCombine\" MAKE_ORIGINAL=\"0\"><VEC4_PARAM_2 X=\"1\" Y=\"1\" Z=\"1\" "
        L"W=\"1\"/><STATIC_TEXTURE NAME=\"A\" HANDLE=\"g_Textur_ORG\" TEXTURE_NAME=\"Pattern\"/>"
        L"<STATIC_TEXTURE NAME=\"B\" HANDLE=\"g_Textur_ORG\" TEXTURE_NAME=\"Missing\"/></POSTEFFECT>");
    ASSERT_EQ(effect.getStaticTextures().size(), 2u);
    EXPECT_EQ(effect.getStaticTextures()[0]->getTexture(), texture);
    EXPECT_EQ(effect.getStaticTextures()[1]->getTexture(), nullptr);
    EXPECT_EQ(texture->getRefCount(), 2);
    makeOriginal(0xFF000000u);
    chain->resetQuad();
    effect.render(nullptr);
    const std::vector<uint32_t> pixels = read(chain->getSourceSurface());
    EXPECT_EQ(pixels, std::vector<uint32_t>(pixels.size(), 0xFF336699u));
    effects.clear();
    EXPECT_EQ(texture->getRefCount(), 1);
}

// A rebuilt effect gets its handles, constant arrays and texel offsets
// again.
TEST_F(PostEffectGlTest, ReloadedEffectIsSetUpAgain) {
    host.width = 64;
    host.height = 32;
    chain->onRenderTargetSizeChanged();
    PostEffect& blur = make(
        L"<POSTEFFECT NAME=\"Blur\" EFFECT=\"PostBlur\"><CONSTANT_FLOATS FILL=\"g_BlurOffsetsPixels\" "
        L"TYPE=\"FLOAT2\"><PARAM X=\"8\" Y=\"4\"/></CONSTANT_FLOATS></POSTEFFECT>");
    Orvo::Effect* effect = Orvo::EffectManager::getInstance().getEffect(L"PostBlur");
    // A value only the old build holds: gone after the rebuild.
    platform::gfx::Effect* before = effect->getD3DXEffect();
    const platform::math::Vector4 stale[1] = {{99.0f, 99.0f, 0.0f, 0.0f}};
    before->setVectorArray(before->getParameterByName("g_BlurOffsets"), stale, 1);
    effect->reload();
    platform::gfx::Effect* compiled = effect->getD3DXEffect();
    ASSERT_NE(compiled, nullptr);
    EXPECT_TRUE(blur.isLoaded());
    platform::math::Vector4 texels[1];
    compiled->getVectorArray(compiled->getParameterByName("g_BlurOffsets"), texels, 1);
    EXPECT_FLOAT_EQ(texels[0].x, 0.125f);
    EXPECT_FLOAT_EQ(texels[0].y, 0.125f);
}

// A G-buffer that hands out a colour and a depth texture (either may be
// missing).
class PostTestGBuffer : public Orvo::PostEffectGBuffer {
public:
    bool getGBufferTextures(std::array<std::shared_ptr<platform::gfx::Texture>, 4>& textures) override {
        textures = {colour, nullptr, depth, nullptr};
        return colour != nullptr || depth != nullptr;
    }
    std::shared_ptr<platform::gfx::Texture> colour;
    std::shared_ptr<platform::gfx::Texture> depth;
};

// A G-buffer depth image as the deferred renderer keeps it: each pixel's
// distance from the eye in world units, in a full-float texture.
std::shared_ptr<platform::gfx::Texture> postTestDistances(platform::gfx::Device& device, uint32_t width,
                                                          uint32_t height, float (*distance)(uint32_t x, uint32_t y)) {
    std::shared_ptr<platform::gfx::Texture> texture;
    EXPECT_EQ(device.createTexture(width, height, 1, 0, platform::gfx::FMT_R32F, platform::gfx::POOL_MANAGED, texture),
              platform::gfx::RESULT_OK);
    if (!texture) return texture;
    platform::gfx::LockedRect locked;
    EXPECT_EQ(texture->lockRect(0, locked, nullptr, 0), platform::gfx::RESULT_OK);
    if (!locked.bits) return texture;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const float value = distance(x, y);
            std::memcpy(static_cast<uint8_t*>(locked.bits) + y * uint32_t(locked.pitch) + x * 4, &value, 4);
        }
    texture->unlockRect(0);
    return texture;
}

// Drawn for the deferred renderer, an effect takes "RenderPost_Deferred"
// and the G-buffer, with the pass sizes of "RenderPost".
TEST_F(PostEffectGlTest, DeferredDrawReadsTheGBuffer) {
    PostTestGBuffer gbuffer;
    ASSERT_EQ(device->createTexture(host.width, host.height, 1, platform::gfx::USAGE_RENDERTARGET,
                                    platform::gfx::FMT_A8R8G8B8, platform::gfx::POOL_DEFAULT, gbuffer.colour),
              platform::gfx::RESULT_OK);
    device->colorFill(*gbuffer.colour->getSurfaceLevel(0), nullptr, 0xFF20C040u);
    Orvo::XMLNode node =
        orvotest::parse(L"<POSTEFFECT NAME=\"D\" EFFECT=\"PostTestPasses\" CLEAR_COLOR=\"0xFF000000\"/>");
    PostEffect effect(node, chain.get(), &gbuffer);
    effect.loadEffect();
    effect.setDeferred(true);
    chain->resetQuad();
    effect.render(nullptr);
    const std::vector<uint32_t> pixels = read(chain->getSourceSurface());
    EXPECT_EQ(pixels[0], 0xFF20C040u);
    EXPECT_EQ(pixels[host.width / 2 - 1], 0xFF20C040u);
    EXPECT_EQ(pixels[host.width / 2], 0xFF000000u);
    EXPECT_FLOAT_EQ(chain->srcExtentX, 0.5f);
}

// An effect without "RenderPost_Deferred" draws with "RenderPost" for the
// deferred renderer, and says so once in the log: left out, it would not
// swap the targets and the frame would lose it without a word.
TEST_F(PostEffectGlTest, DeferredDrawWithoutItsTechniqueFallsBackToTheForwardOne) {
    PostEffect& combine = make(
        L"<POSTEFFECT NAME=\"Org\" EFFECT=\"PostCombine\" MAKE_ORIGINAL=\"0\">"
        L"<VEC4_PARAM_2 X=\"1\" Y=\"1\" Z=\"1\" W=\"1\"/></POSTEFFECT>");
    combine.setDeferred(true);
    makeOriginal(0xFF123456u);
    Orvo::test::LogCapture log;
    for (int frame = 0; frame < 2; ++frame) {
        device->colorFill(*chain->getSourceSurface(), nullptr, 0xFFFFFFFFu);
        const std::shared_ptr<platform::gfx::Surface> target = chain->getTargetSurface();
        const std::vector<uint32_t> result = draw(combine, nullptr);
        EXPECT_EQ(result, std::vector<uint32_t>(result.size(), 0xFF123456u)) << frame;
        EXPECT_EQ(chain->getSourceSurface(), target) << "targets swapped";
    }
    const std::wstring& logged = log.text();
    const size_t first = logged.find(L"no technique RenderPost_Deferred");
    EXPECT_NE(first, std::wstring::npos) << Orvo::toNarrow(logged);
    EXPECT_EQ(logged.find(L"no technique RenderPost_Deferred", first + 1), std::wstring::npos) << "logged once";
}

// The mask kind's effect: two colours chosen by the original's brightness,
// the other way round with the mask inverted.
TEST_F(PostEffectGlTest, MaskChoosesBetweenTwoColours) {
    for (const bool invert : {false, true}) {
        SCOPED_TRACE(invert);
        effects.clear();
        PostEffect& mask = make(std::wstring(L"<POSTEFFECT NAME=\"M\" TYPE=\"MASK\" EFFECT=\"PostMask\" "
                                             L"MAKE_ORIGINAL=\"0\"><MASK_PARAMS SRC_COLOR=\"0xFFFF0000\" "
                                             L"DST_COLOR=\"0xFF0000FF\" MASK=\"ORIGINAL\" "
                                             L"USE_ONLY_MASK_ALPHA=\"0\" MODIFIERS=\"") +
                                (invert ? L"INV_MASK" : L"") + L"\"/></POSTEFFECT>");
        makeOriginal(0xFF000000u);
        const platform::gfx::Rect left{0, 0, int32_t(host.width / 2), int32_t(host.height)};
        device->colorFill(*chain->getOriginalSurface(), &left, 0xFFFFFFFFu);
        chain->resetQuad();
        mask.render(nullptr);
        const std::vector<uint32_t> pixels = read(chain->getSourceSurface());
        EXPECT_EQ(pixels[0], invert ? 0xFF0000FFu : 0xFFFF0000u);
        EXPECT_EQ(pixels[host.width - 1], invert ? 0xFFFF0000u : 0xFF0000FFu);
    }
}

// A camera at the origin with a square picture of 90 degrees.
std::unique_ptr<Orvo::LookAtCamera> postTestCamera(const platform::math::Vector3& eye,
                                                   const platform::math::Vector3& look, double nearValue = 1.0,
                                                   double farValue = 101.0) {
    auto camera = std::make_unique<Orvo::LookAtCamera>(L"PostCam");
    camera->setAspect(1.0f);
    camera->setFov(90.0);
    camera->setNearFar(nearValue, farValue);
    camera->setEyePosition(eye);
    camera->setLookAt(look);
    camera->refreshMatrices();
    return camera;
}

// Depth of field over a depth image: the left half lies on the focal plane,
// the right half far behind it. A point in focus keeps its pixel; one out
// of focus spreads over the disc around it and loses its brightness.
TEST_F(PostEffectGlTest, DepthOfFieldBlursOnlyWhatIsOutOfFocus) {
    resize(32, 16);
    // Near 1, far 101: the focal distance 21 lies at depth 0.2 (red 51);
    // far pixels are 80 focal lengths off, the whole disc of 4 pixels.
    PostEffect& dof = make(
        L"<POSTEFFECT NAME=\"Dof\" TYPE=\"DOF_COMBINE\" EFFECT=\"PostDepthOfField\" MAKE_ORIGINAL=\"0\">"
        L"<FOCAL FOCAL_DIST=\"21\" FOCAL_LENGTH=\"1\" MAX_BLUR=\"1\" USE_CAMERA_PARAMS=\"0\"/>"
        L"<EXTRA_PASS NAME=\"Depth\" HANDLE_NAME=\"g_Textur_Depth\"/></POSTEFFECT>");
    const auto& depth = chain->getExtraTargets().at(L"Depth");
    ASSERT_NE(depth.surface, nullptr);
    device->colorFill(*depth.surface, nullptr, 0xFF330000u);
    const platform::gfx::Rect far{16, 0, 32, 16};
    device->colorFill(*depth.surface, &far, 0xFFFF0000u);
    const auto camera = postTestCamera({0, 0, 0}, {0, 0, 10});

    fillImage(0xFF000000u, {{8, 8}, {24, 8}});
    const std::vector<uint32_t> pixels = draw(dof, camera.get());
    EXPECT_EQ(at(pixels, 8, 8), 0xFFFFFFFFu);
    for (const uint32_t x : {6u, 7u, 9u, 10u, 12u}) EXPECT_EQ(red(at(pixels, x, 8)), 0) << x;
    EXPECT_EQ(red(at(pixels, 8, 6)), 0);

    // One of the thirteen samples finds the point: at its place, and at 2
    // and 4 pixels off, where the disc's rings reach.
    for (const uint32_t x : {20u, 22u, 24u, 26u, 28u}) EXPECT_NEAR(red(at(pixels, x, 8)), 255.0 / 13.0, 3.0) << x;
    EXPECT_NEAR(red(at(pixels, 24, 12)), 0.0, 0.5);  // 4 pixels below: no tap straight down
    EXPECT_EQ(red(at(pixels, 30, 8)), 0);
    EXPECT_EQ(red(at(pixels, 24, 2)), 0);

    // Drawn for the deferred renderer, the depth comes from the G-buffer's
    // eye distances: 21 units (in focus) on the left, far away on the right.
    PostTestGBuffer gbuffer;
    gbuffer.depth = postTestDistances(*device, 32, 16, [](uint32_t x, uint32_t) { return x < 16 ? 21.0f : 1e30f; });
    PostEffect& deferred = make(
        L"<POSTEFFECT NAME=\"DofDeferred\" TYPE=\"DOF_COMBINE\" EFFECT=\"PostDepthOfField\" MAKE_ORIGINAL=\"0\">"
        L"<FOCAL FOCAL_DIST=\"21\" FOCAL_LENGTH=\"1\" USE_CAMERA_PARAMS=\"0\"/></POSTEFFECT>",
        &gbuffer);
    fillImage(0xFF000000u, {{8, 8}, {24, 8}});
    const std::vector<uint32_t> fromGBuffer = draw(deferred, camera.get());
    EXPECT_EQ(at(fromGBuffer, 8, 8), 0xFFFFFFFFu);
    EXPECT_NEAR(red(at(fromGBuffer, 28, 8)), 255.0 / 13.0, 3.0);
    effects.pop_back();

    // Everything in focus: the image comes through unchanged.
    device->colorFill(*depth.surface, nullptr, 0xFF330000u);
    fillImage(0xFF000000u, {{8, 8}, {24, 8}});
    const std::vector<uint32_t> sharp = draw(dof, camera.get());
    EXPECT_EQ(at(sharp, 24, 8), 0xFFFFFFFFu);
    EXPECT_EQ(red(at(sharp, 26, 8)), 0);
}

// Motion blur from the two view-projections: a camera turned by 20 degrees
// smears the bright point along the row it moved on, towards where it came
// from; a camera that stands still, and the first frame (no previous
// view-projection yet), leave the image as it is.
TEST_F(PostEffectGlTest, MotionBlurSmearsAlongTheCamerasMotion) {
    resize(32, 32);
    PostEffect& blur = make(
        L"<POSTEFFECT NAME=\"Motion\" TYPE=\"MOTION_BLUR\" EFFECT=\"PostMotionBlur\" MAKE_ORIGINAL=\"0\">"
        L"<FLOAT_PARAM_1 VALUE=\"1\"/></POSTEFFECT>");
    const auto ahead = postTestCamera({0, 0, 0}, {0, 0, 10});
    const float turn = 20.0f * 3.14159265f / 180.0f;
    const auto turned = postTestCamera({0, 0, 0}, {10.0f * std::sin(turn), 0, 10.0f * std::cos(turn)});

    std::vector<uint32_t> image;
    fillImage(0xFF000000u, {{16, 16}});
    image = read(chain->getSourceSurface());
    EXPECT_EQ(draw(blur, ahead.get()), image) << "first frame";
    fillImage(0xFF000000u, {{16, 16}});
    EXPECT_EQ(draw(blur, ahead.get()), image) << "still camera";

    fillImage(0xFF000000u, {{16, 16}});
    const std::vector<uint32_t> moved = draw(blur, turned.get());
    // The camera turned right: the scene moved left, the trail lies right
    // of the point (tan 20 degrees of the half width: about 5.8 pixels).
    for (const uint32_t x : {17u, 19u, 21u}) EXPECT_GT(red(at(moved, x, 16)), 20) << x;
    EXPECT_LT(red(at(moved, 16, 16)), 128);
    for (const uint32_t x : {10u, 13u, 15u}) EXPECT_EQ(red(at(moved, x, 16)), 0) << x;
    for (uint32_t x = 0; x < 32; ++x) {
        EXPECT_EQ(red(at(moved, x, 13)), 0) << x;
        EXPECT_EQ(red(at(moved, x, 19)), 0) << x;
    }

    fillImage(0xFF000000u, {{16, 16}});
    image = read(chain->getSourceSurface());
    EXPECT_EQ(draw(blur, turned.get()), image) << "still again";
}

// With the depth read, a camera moving sideways smears what is near and
// leaves what is far; without it every pixel counts as far.
TEST_F(PostEffectGlTest, MotionBlurOfAMovingCameraFollowsTheDepth) {
    resize(32, 32);
    for (const bool withDepth : {true, false}) {
        SCOPED_TRACE(withDepth);
        effects.clear();
        PostEffect& blur = make(std::wstring(L"<POSTEFFECT NAME=\"Motion\" TYPE=\"MOTION_BLUR\" "
                                             L"EFFECT=\"PostMotionBlur\" MAKE_ORIGINAL=\"0\"><FLOAT_PARAM_1 "
                                             L"VALUE=\"1\"/><FLOAT_PARAM_3 VALUE=\"") +
                                (withDepth ? L"1" : L"0") +
                                L"\"/><EXTRA_PASS NAME=\"Depth\" HANDLE_NAME=\"g_Textur_Depth\"/></POSTEFFECT>");
        // Top half near (depth 0.04 of 1..101: 5 units away), bottom half far.
        const auto& depth = chain->getExtraTargets().at(L"Depth");
        device->colorFill(*depth.surface, nullptr, 0xFFFF0000u);
        const platform::gfx::Rect nearHalf{0, 0, 32, 16};
        device->colorFill(*depth.surface, &nearHalf, 0xFF0A0000u);
        const auto before = postTestCamera({0, 0, 0}, {0, 0, 10});
        const auto after = postTestCamera({1, 0, 0}, {1, 0, 10});
        fillImage(0xFF000000u, {{16, 16}});
        draw(blur, before.get());

        fillImage(0xFF000000u, {{16, 8}, {16, 24}});
        const std::vector<uint32_t> moved = draw(blur, after.get());
        if (withDepth) {
            // 1 unit at 5 units away: a fifth of the half width, 3 pixels.
            EXPECT_GT(red(at(moved, 18, 8)), 20);
            EXPECT_LT(red(at(moved, 16, 8)), 200);
        } else {
            EXPECT_EQ(red(at(moved, 18, 8)), 0);
            EXPECT_EQ(at(moved, 16, 8), 0xFFFFFFFFu);
        }
        EXPECT_EQ(at(moved, 16, 24), 0xFFFFFFFFu);
        EXPECT_EQ(red(at(moved, 18, 24)), 0);
    }
}

// The deferred path of the motion blur reads the G-buffer's eye distances
// (5 units in the top half, far away below) and smears what is near as the
// forward path does with its linear depth image.
TEST_F(PostEffectGlTest, DeferredMotionBlurFollowsTheGBuffersDistances) {
    resize(32, 32);
    PostTestGBuffer gbuffer;
    gbuffer.depth = postTestDistances(*device, 32, 32, [](uint32_t, uint32_t y) { return y < 16 ? 5.0f : 1e30f; });
    PostEffect& blur = make(
        L"<POSTEFFECT NAME=\"Motion\" TYPE=\"MOTION_BLUR\" EFFECT=\"PostMotionBlur\" "
        L"MAKE_ORIGINAL=\"0\"><FLOAT_PARAM_1 VALUE=\"1\"/><FLOAT_PARAM_3 VALUE=\"1\"/></POSTEFFECT>",
        &gbuffer);
    const auto before = postTestCamera({0, 0, 0}, {0, 0, 10});
    const auto after = postTestCamera({1, 0, 0}, {1, 0, 10});
    fillImage(0xFF000000u, {{16, 16}});
    draw(blur, before.get());

    fillImage(0xFF000000u, {{16, 8}, {16, 24}});
    const std::vector<uint32_t> moved = draw(blur, after.get());
    // 1 unit at 5 units away: a fifth of the half width, 3 pixels.
    EXPECT_GT(red(at(moved, 18, 8)), 20);
    EXPECT_LT(red(at(moved, 16, 8)), 200);
    EXPECT_EQ(at(moved, 16, 24), 0xFFFFFFFFu);
    EXPECT_EQ(red(at(moved, 18, 24)), 0);
    effects.pop_back();
}

// The weather layer: drops of its colour over part of the picture, none at
// opacity 0; it falls with the time and fades to a quarter as the camera
// looks straight down.
TEST_F(PostEffectGlTest, WeatherLaysDropsOverThePicture) {
    resize(32, 32);
    auto makeWeather = [this](const wchar_t* alpha) -> PostEffect& {
        effects.clear();
        // Cells of 8 pixels, falling a quarter cell (2 pixels) a second.
        return make(std::wstring(L"<POSTEFFECT NAME=\"W\" TYPE=\"WEATHER\" EFFECT=\"PostWeather\" "
                                 L"MAKE_ORIGINAL=\"0\"><VEC4_PARAM_1 X=\"1\" Y=\"1\" Z=\"1\" W=\"") +
                    alpha +
                    L"\"/><VEC4_PARAM_2 X=\"4\" Y=\"0.25\" Z=\"0.3\"/><VEC4_PARAM_3 X=\"0.75\" Y=\"1\"/>"
                    L"<WEATHER_PARAMS POSITION_CHANGE_MULTIPLIKATOR=\"0 0 0\"/></POSTEFFECT>");
    };
    auto lit = [](const std::vector<uint32_t>& pixels) {
        int count = 0, brightest = 0;
        for (const uint32_t pixel : pixels) {
            count += red(pixel) > 0;
            brightest = std::max(brightest, red(pixel));
        }
        return std::pair{count, brightest};
    };
    const auto level = postTestCamera({0, 0, 0}, {0, 0, 10});
    const auto down = postTestCamera({0, 0, 0}, {0, -10, 0.001f});

    PostEffect& none = makeWeather(L"0");
    fillImage(0xFF000000u, {});
    EXPECT_EQ(lit(draw(none, level.get())).first, 0);

    PostEffect& rain = makeWeather(L"1");
    fillImage(0xFF000000u, {});
    const std::vector<uint32_t> first = draw(rain, level.get());
    const auto [count, brightest] = lit(first);
    EXPECT_GT(count, 8);
    EXPECT_LT(count, 32 * 32 / 4);
    EXPECT_EQ(brightest, 255);
    // The drops take the layer's colour; the picture stays in between.
    const uint32_t brightPixel =
        *std::max_element(first.begin(), first.end(), [](uint32_t a, uint32_t b) { return red(a) < red(b); });
    EXPECT_EQ(brightPixel, 0xFFFFFFFFu);

    double second = 1.0;
    rain.update(second);
    fillImage(0xFF000000u, {});
    const std::vector<uint32_t> fallen = draw(rain, level.get());
    int same = 0, compared = 0;
    for (uint32_t y = 2; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x, ++compared)
            same += std::abs(red(at(fallen, x, y)) - red(at(first, x, y - 2))) <= 2;
    EXPECT_GE(same, compared - 4) << "the layer moves 2 pixels down in a second";
    EXPECT_NE(fallen, first);

    fillImage(0xFF000000u, {});
    EXPECT_NEAR(lit(draw(rain, down.get())).second, 64.0, 2.0);
}

// God rays: with the camera looking into the sun (the sun stands along -z,
// where the light direction points, and its light runs along +z
// towards the eye), the bright sun in the middle of the picture radiates
// over the dark around it, weaker further out; an image without anything
// above the brightness threshold, a camera looking away and rays of no
// strength leave the picture as it is.
TEST_F(PostEffectGlTest, GodraysRadiateFromABrightSun) {
    resize(32, 32);
    Orvo::SunLightSystem sun;
    rendertest::setOneDirectionSun(sun, 0, 0, -1);
    auto makeRays = [&](const wchar_t* params) -> PostEffect& {
        effects.clear();
        PostEffect& effect = make(std::wstring(L"<POSTEFFECT NAME=\"G\" TYPE=\"GODRAYS\" EFFECT=\"PostGodrays\" "
                                               L"MAKE_ORIGINAL=\"0\"><VEC4_PARAM_2 X=\"0.5\"/><GODRAY_PARAMS ") +
                                  params + L"/></POSTEFFECT>");
        auto& rays = dynamic_cast<Orvo::PE_Godrays&>(effect);
        rays.setSunLightSystem(&sun);
        platform::math::Matrix white;
        for (auto& row : white.m)
            for (float& value : row) value = 1.0f;
        rays.setMatrixByIndex(white, 4);
        double step = 0.0;
        rays.update(step);
        return effect;
    };
    const std::vector<std::pair<int32_t, int32_t>> sunPixels = {{15, 15}, {16, 15}, {15, 16}, {16, 16}};
    const auto intoSun = postTestCamera({0, 0, 0}, {0, 0, -10});
    const auto away = postTestCamera({0, 0, 0}, {0, 0, 10});
    const wchar_t* shining = L"USE_INTERPOLATION=\"1\" STRENGTH=\"4\" LIN_STRENGTH=\"2\" LENGTH=\"1\"";

    PostEffect& rays = makeRays(shining);
    fillImage(0xFF000000u, sunPixels);
    const std::vector<uint32_t> lit = draw(rays, intoSun.get());
    for (const auto& [x, y] : {std::pair{20u, 16u}, {11u, 16u}, {16u, 20u}, {20u, 20u}})
        EXPECT_GT(red(at(lit, x, y)), 10) << x << ", " << y;
    EXPECT_GT(red(at(lit, 20, 16)), red(at(lit, 26, 16)) + 5) << "weaker further out";
    EXPECT_EQ(red(at(lit, 0, 0)), 0) << "beyond the linear fall-off";
    EXPECT_EQ(at(lit, 16, 16), 0xFFFFFFFFu);

    // The deferred picture gets the same shafts, through the effect's own
    // deferred technique.
    {
        Orvo::test::LogCapture log;
        rays.setDeferred(true);
        fillImage(0xFF000000u, sunPixels);
        EXPECT_EQ(draw(rays, intoSun.get()), lit);
        rays.setDeferred(false);
        EXPECT_FALSE(log.contains(L"no technique RenderPost_Deferred")) << Orvo::toNarrow(log.text());
    }

    struct Case {
        const char* what;
        const wchar_t* params;
        uint32_t background;
        bool withSun;
        Orvo::Camera* camera;
    };
    for (const Case& c : {Case{"no bright sun", shining, 0xFF666666u, false, intoSun.get()},
                          Case{"looking away", shining, 0xFF000000u, true, away.get()},
                          Case{"no strength", L"STRENGTH=\"4\" LENGTH=\"1\"", 0xFF000000u, true, intoSun.get()}}) {
        SCOPED_TRACE(c.what);
        PostEffect& effect = makeRays(c.params);
        fillImage(c.background, c.withSun ? sunPixels : std::vector<std::pair<int32_t, int32_t>>{});
        const std::vector<uint32_t> image = read(chain->getSourceSurface());
        EXPECT_EQ(draw(effect, c.camera), image);
    }
}

}  // namespace
