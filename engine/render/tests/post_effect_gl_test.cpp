// The post-effect chain on the device: the shipped effects and a test
// effect drawn through the chain's quad, read back pixel for pixel.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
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
#include "engine/scene/tests/scene_gl_fixture.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect/effect.h"
#include "platform/gfx/texture.h"
#include "testing/config_test_helpers.h"

namespace {

using Orvo::PostEffect;

class PostGlHost : public Orvo::PostEffectHost {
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
        for (const wchar_t* name : {L"PostCopy", L"PostBlur", L"PostCombine", L"PostMask", L"PostTestPasses"}) {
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

    PostEffect& make(const std::wstring& text) {
        Orvo::XMLNode node = orvotest::parse(text);
        effects.emplace_back(Orvo::createPostEffect(node, chain.get(), nullptr));
        PostEffect& effect = *effects.back();
        effect.loadEffect();
        EXPECT_TRUE(effect.isLoaded());
        if (effect.attachToChain()) chain->createExtraTargets();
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
    chain->renderEffects(nullptr);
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

    // A new size through the owner's signal: new targets, and the effects
    // pack their arrays for it.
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

// A G-buffer that hands out one colour texture.
class PostTestGBuffer : public Orvo::PostEffectGBuffer {
public:
    bool getGBufferTextures(std::array<std::shared_ptr<platform::gfx::Texture>, 4>& textures) override {
        textures = {colour, nullptr, nullptr, nullptr};
        return colour != nullptr;
    }
    std::shared_ptr<platform::gfx::Texture> colour;
};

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

}  // namespace
