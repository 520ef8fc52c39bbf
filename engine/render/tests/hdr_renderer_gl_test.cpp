// The HDR renderer on a device: the chain of targets made in its sizes and
// formats, filled black, made again after a reset and a resize; and a frame
// through the shipped HDR effect, read back: eye adaptation and tone
// mapping of an even scene, a bright spot blooming into its surroundings,
// a dark scene staying dark.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/gob_file.h"
#include "engine/core/xml_node.h"
#include "engine/render/hdr_renderer.h"
#include "engine/render/render_manager.h"
#include "engine/scene/tests/user_folder_support.h"
#include "platform/gfx/texture.h"
#include "testing/gl_engine_device.h"

namespace {

namespace gfx = platform::gfx;
using Orvo::HDRRenderer;

// Runs the HDR renderer on a device and reads its textures back to compare sizes, formats and
// texels. The fixture switches the process-wide mode on before each test, because the renderer
// makes no chain of targets without it. A frame test loads the shipped effect, makes a render
// manager of the wanted size and a renderer on it, paints a scene texture, hands it to process
// with an output surface and a time, and reads the output. The renderer is given a plain pointer
// to the manager, so each test declares the manager first and it is destroyed last.
class HdrRendererGlTest : public resourcetest::EngineDeviceTest {
protected:
    void SetUp() override {
        EngineDeviceTest::SetUp();
        HDRRenderer::setProcessHdrMode(HDRRenderer::HDR_FORWARD | HDRRenderer::HDR_POST);
    }
    void TearDown() override {
        // The mode is static and would otherwise carry over into the next test.
        HDRRenderer::setProcessHdrMode(0);
        EngineDeviceTest::TearDown();
    }

    // The HDR effect from the built archive.
    void loadShippedHdrEffect() {
        // The order counts: an emptied file system, then the archive, then the search order, and
        // only then the effects, which are looked up through it.
        Orvo::resetFileSystem();
        const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA");
        ASSERT_TRUE(run.has_value()) << "ORVO_TEST_DATA is not set";
        Orvo::getFileSystem().addGOB(
            new Orvo::GOBFile(L"BASEGOB", platform::os::fromNativePath(*run + "/brannik.gob"), 0));
        Orvo::getFileSystem().buildDefaultOrder(0);
        Orvo::EffectManager::setCacheUse(false);
        Orvo::loadHdrEffects();
        ASSERT_NE(Orvo::EffectManager::getInstance().getEffect(L"HDR"), nullptr)
            << (messageBoxes.empty() ? std::string() : Orvo::toNarrow(messageBoxes.back()));
    }

    // A renderer with the effect and the chain, forward and post HDR on.
    std::unique_ptr<HDRRenderer> makeRenderer(Orvo::RenderManager& manager) {
        auto hdr = std::make_unique<HDRRenderer>(&manager);
        Orvo::XMLNode node(L"HDR_RENDERING");
        node.addAttribute(L"HDR_EFFECT", L"HDR");
        node.addAttribute(L"HDR_MODE", L"F P");
        // Reading the node also switches the renderer on: "F P" adds up to 1 + 4 = 5, and the
        // chain is made at once if the target has an area. That is why tests ask isChainReady
        // straight after this helper. The chain does not need the effect to be loaded, only
        // drawing a frame does.
        hdr->readConfig(node);
        return hdr;
    }

    std::shared_ptr<gfx::Texture> target(uint32_t width, uint32_t height, gfx::Format format) {
        std::shared_ptr<gfx::Texture> t;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value; the same holds for read.
        EXPECT_EQ(device->createTexture(width, height, 1, gfx::USAGE_RENDERTARGET, format, gfx::POOL_DEFAULT, t),
                  gfx::RESULT_OK);
        return t;
    }
    // Clears the whole texture, then the rectangle, if any, in its colour.
    void paint(const std::shared_ptr<gfx::Texture>& texture, uint32_t background, const gfx::Rect* rect = nullptr,
               uint32_t argb = 0) {
        // The device's own target is put back at the end, so that painting does not leave the
        // scene texture bound for output.
        const std::shared_ptr<gfx::Surface> saved = device->getRenderTarget(0);
        device->setRenderTarget(0, texture->getSurfaceLevel(0));
        device->clear(0, nullptr, gfx::CLEAR_TARGET, background, 1.0f, 0);
        // A clear limited to a rectangle gives a solid block with hard edges without any effect or
        // geometry.
        if (rect) device->clear(1, rect, gfx::CLEAR_TARGET, argb, 1.0f, 0);
        device->setRenderTarget(0, saved);
    }
    std::vector<uint32_t> read(const std::shared_ptr<gfx::Texture>& texture) {
        std::vector<uint32_t> pixels;
        EXPECT_EQ(device->readPixels(*texture->getSurfaceLevel(0), pixels), gfx::RESULT_OK);
        return pixels;
    }
    // One channel is enough because the painted scenes are black, grey or white: 0xFF404040 gives
    // 0x40, which is 64.
    static int green(uint32_t argb) { return int((argb >> 8) & 0xFFu); }
};

TEST_F(HdrRendererGlTest, ChainIsMadeInItsSizesAndFormatsAndStartsBlack) {
    // Neither side is a multiple of 8, so the cropped size differs from the target: 1030 becomes
    // 1024 and 770 becomes 768.
    Orvo::RenderManager manager(1030, 770);
    std::unique_ptr<HDRRenderer> hdr = makeRenderer(manager);
    ASSERT_TRUE(hdr->isChainReady());
    EXPECT_EQ(hdr->getHdrMode(), 5u);
    EXPECT_EQ(hdr->getGlare().name, L"Cross Screen Filter");
    EXPECT_EQ(hdr->getCropWidth(), 1024u);
    EXPECT_EQ(hdr->getCropHeight(), 768u);
    struct Expect {
        const char* name;
        std::shared_ptr<gfx::Texture> texture;
        uint32_t width, height;
        gfx::Format format;
    };
    // The scene keeps the full size and the scaled copy is a quarter of it, 1030 / 4 = 257. The
    // others come from the crop: bright pass and star source 1024 / 4 + 2 = 258, stars 1024 / 4 =
    // 256, bloom 0 is 1024 / 8 = 128, and bloom source and bloom 2 are 1024 / 8 + 2 = 130. Using
    // the uncropped width for the bright pass would give 259.
    const Expect expected[] = {
        {"scene", hdr->getSceneTexture(), 1030, 770, gfx::FMT_X8R8G8B8},
        {"scaled", hdr->getScaledTexture(), 257, 192, gfx::FMT_A16B16G16R16F},
        {"bright pass", hdr->getBrightPassTexture(), 258, 194, gfx::FMT_A8R8G8B8},
        {"star source", hdr->getStarSourceTexture(), 258, 194, gfx::FMT_A8R8G8B8},
        {"bloom source", hdr->getBloomSourceTexture(), 130, 98, gfx::FMT_A8R8G8B8},
        {"adapted", hdr->getAdaptedLumCurrent(), 1, 1, gfx::FMT_G16R16F},
        {"adapted last", hdr->getAdaptedLumLast(), 1, 1, gfx::FMT_G16R16F},
        {"tone map 0", hdr->getToneMapTexture(0), 1, 1, gfx::FMT_G16R16F},
        {"tone map 3", hdr->getToneMapTexture(3), 64, 64, gfx::FMT_G16R16F},
        {"bloom 0", hdr->getBloomTexture(0), 128, 96, gfx::FMT_A8R8G8B8},
        {"bloom 2", hdr->getBloomTexture(2), 130, 98, gfx::FMT_A8R8G8B8},
        {"star 11", hdr->getStarTexture(11), 256, 192, gfx::FMT_A16B16G16R16F},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_NE(e.texture, nullptr);
        EXPECT_EQ(e.texture->width(), e.width);
        EXPECT_EQ(e.texture->height(), e.height);
        EXPECT_EQ(e.texture->format(), e.format);
        EXPECT_EQ(e.texture->levelCount(), 1u);
    }
    // Comparing with 0 covers alpha as well, so the fill is transparent black and not opaque
    // black.
    for (const auto& texture : {hdr->getBloomTexture(0), hdr->getBrightPassTexture(), hdr->getBloomSourceTexture()}) {
        const std::vector<uint32_t> pixels = read(texture);
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == 0u; }));
    }
    // Off: the chain and the mode go, with one signal.
    hdr->setEnabled(false);
    EXPECT_FALSE(hdr->isChainReady());
    EXPECT_EQ(hdr->getHdrMode(), 0u);
    EXPECT_EQ(hdr->getSceneTexture(), nullptr);
    // Bits again make the chain again.
    hdr->setHdrMode(4);
    EXPECT_TRUE(hdr->isChainReady());
    // The mode is the newly given 4, not the 5 from before the renderer was switched off.
    EXPECT_EQ(hdr->getHdrMode(), 4u);
}

TEST_F(HdrRendererGlTest, ChainIsMadeAgainAfterAResetAndAResize) {
    // A size of -1 follows the back buffer, so the reset below changes the size of the chain
    // without a new manager.
    Orvo::RenderManager manager(-1, -1);
    std::unique_ptr<HDRRenderer> hdr = makeRenderer(manager);
    ASSERT_TRUE(hdr->isChainReady());
    EXPECT_EQ(hdr->getSceneTexture()->width(), device->getBackBuffer()->width());

    Orvo::D3DInterface& d3d = Orvo::D3DInterface::getInstance();
    // The renderer hears of the loss through the interface and must drop its targets before the
    // reset, since under Direct3D 9 rules resources in the default pool have to be released first.
    d3d.onDeviceLost();
    EXPECT_FALSE(hdr->isChainReady());
    EXPECT_EQ(hdr->getBloomTexture(0), nullptr);
    gfx::DeviceParams smaller = device->params();
    // 320 x 200 divides evenly by 8, so nothing is cropped and bloom 0 becomes 40 x 25.
    smaller.backBufferWidth = 320;
    smaller.backBufferHeight = 200;
    ASSERT_GE(device->reset(smaller), 0);
    d3d.onDeviceReset();
    ASSERT_TRUE(hdr->isChainReady());
    EXPECT_EQ(hdr->getSceneTexture()->width(), 320u);
    EXPECT_EQ(hdr->getBloomTexture(0)->width(), 40u);
    EXPECT_EQ(hdr->getBloomTexture(0)->height(), 25u);
    // The mode comes back with the chain, without anyone setting it again.
    EXPECT_EQ(hdr->getHdrMode(), 5u);

    // Holding the old texture keeps its address in use, so a different pointer after the resize
    // proves that a new texture was made.
    const std::shared_ptr<gfx::Texture> before = hdr->getScaledTexture();
    hdr->onRenderTargetResized();
    ASSERT_TRUE(hdr->isChainReady());
    EXPECT_NE(hdr->getScaledTexture(), before);
    EXPECT_EQ(hdr->getScaledTexture()->width(), 80u);
}

TEST_F(HdrRendererGlTest, ATargetWithoutAreaMakesNoChainAndATinyOneDrawsNothing) {
    Orvo::RenderManager empty(0, 0);
    std::unique_ptr<HDRRenderer> none = makeRenderer(empty);
    EXPECT_FALSE(none->isChainReady());
    // The return value tells whether a chain exists, not just that the switch was accepted.
    EXPECT_FALSE(none->setEnabled(true));
    EXPECT_EQ(none->getSceneTexture(), nullptr);

    loadShippedHdrEffect();
    // 6 x 4 is below one crop step, so the crop is 0 x 0 while each target is kept at one texel or
    // more. The chain is therefore ready, yet process below reports false.
    Orvo::RenderManager tiny(6, 4);
    std::unique_ptr<HDRRenderer> hdr = makeRenderer(tiny);
    ASSERT_TRUE(hdr->isChainReady());
    EXPECT_EQ(hdr->getBloomTexture(0)->width(), 1u);
    const std::shared_ptr<gfx::Texture> out = target(6, 4, gfx::FMT_A8R8G8B8);
    EXPECT_FALSE(hdr->process(out->getSurfaceLevel(0), nullptr, 1.0f));
}

TEST_F(HdrRendererGlTest, TheEyeAdaptsToAnEvenSceneAndTheOperatorShapesIt) {
    loadShippedHdrEffect();
    Orvo::RenderManager manager(64, 64);
    std::unique_ptr<HDRRenderer> hdr = makeRenderer(manager);
    ASSERT_TRUE(hdr->isChainReady());
    const std::shared_ptr<gfx::Texture> scene = target(64, 64, gfx::FMT_A16B16G16R16F);
    const std::shared_ptr<gfx::Texture> out = target(64, 64, gfx::FMT_A8R8G8B8);

    // Not adapted yet (no time passed): the eye is still in the dark and
    // the scene is blinding.
    paint(scene, 0xFF404040u);
    ASSERT_TRUE(hdr->process(out->getSurfaceLevel(0), scene, 0.0f));
    // The index is row times width plus column, here the centre texel of the 64 x 64 output.
    EXPECT_EQ(green(read(out)[32 * 64 + 32]), 255);

    // Adapted: the scene's own luminance maps to the middle grey, whatever
    // its brightness; the operator shapes it.
    struct Case {
        uint32_t grey;
        int32_t toneMapping;
        int expected;
    };
    // The results fit a scene scaled to 1, the default middle grey. Operator 0 leaves about 1,
    // read as 254; x / (1 + x) would give 0.5, about 127; 1 - exp(-x) would give 0.632, about 161.
    // The last case repeats the first, so a bright scene or another operator in between must leave
    // nothing behind.
    const Case cases[] = {{0xFF404040u, 1, 127},
                          {0xFFC0C0C0u, 1, 127},
                          {0xFF404040u, 2, 161},
                          {0xFFC0C0C0u, 0, 254},
                          {0xFF404040u, 1, 127}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.grey << std::dec << " operator " << c.toneMapping);
        hdr->setToneMapping(c.toneMapping);
        paint(scene, c.grey);
        // The adapted luminance lives on in the renderer from one case to the next; a time this
        // long lets the eye settle fully within a single frame.
        ASSERT_TRUE(hdr->process(out->getSurfaceLevel(0), scene, 1000.0f));
        const std::vector<uint32_t> pixels = read(out);
        EXPECT_NEAR(green(pixels[32 * 64 + 32]), c.expected, 3);
        // A second texel, column 62 of row 1, shows that the result is even up to the corner.
        EXPECT_NEAR(green(pixels[1 * 64 + 62]), c.expected, 3);
    }
}

TEST_F(HdrRendererGlTest, ABrightSpotBloomsIntoItsSurroundingsUnlessNothingMayBloom) {
    loadShippedHdrEffect();
    Orvo::RenderManager manager(256, 256);
    std::unique_ptr<HDRRenderer> hdr = makeRenderer(manager);
    ASSERT_TRUE(hdr->isChainReady());
    const std::shared_ptr<gfx::Texture> scene = target(256, 256, gfx::FMT_A16B16G16R16F);
    const std::shared_ptr<gfx::Texture> out = target(256, 256, gfx::FMT_A8R8G8B8);
    // 16 x 16 texels around the centre; right and bottom are exclusive, so the last lit column and
    // row are 135.
    const gfx::Rect spot{120, 120, 136, 136};
    auto at = [](const std::vector<uint32_t>& pixels, int x, int y) {
        return green(pixels[size_t(y) * 256 + size_t(x)]);
    };

    // Bloom on (no stars): the spot lights its neighbours, fading with
    // distance, and the far corners stay black.
    hdr->setBloomStarScale(1.0f, 0.0f);
    paint(scene, 0xFF000000u, &spot, 0xFFFFFFFFu);
    ASSERT_TRUE(hdr->process(out->getSurfaceLevel(0), scene, 1000.0f));
    std::vector<uint32_t> pixels = read(out);
    EXPECT_EQ(at(pixels, 128, 128), 255);
    // Column 144 is 8 texels past the spot's right edge and row 108 is 12 above its top, while
    // column 170 lies 34 past the edge and must be dimmer.
    EXPECT_GT(at(pixels, 144, 128), 20);
    EXPECT_GT(at(pixels, 128, 108), 20);
    EXPECT_GT(at(pixels, 144, 128), at(pixels, 170, 128));
    EXPECT_EQ(at(pixels, 4, 4), 0);
    EXPECT_EQ(at(pixels, 250, 250), 0);

    // Nothing blooms: with the bloom scaled to 0, with the glare preset
    // "Disable" (no bloom luminance), or in a dark scene (nothing above the
    // threshold); black stays black next to the spot, and everywhere else.
    struct Case {
        const char* what;
        float bloomScale;
        int32_t glareType;
        bool withSpot;
    };
    // Each case departs from a blooming set-up in one respect only. All three settings are written
    // anew on every turn, so no case inherits from the one before it.
    const Case cases[] = {
        {"bloom off", 0.0f, 4, true}, {"Disable preset", 1.0f, 0, true}, {"dark scene", 1.0f, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hdr->setBloomStarScale(c.bloomScale, 0.0f);
        hdr->setGlareType(c.glareType);
        paint(scene, 0xFF000000u, c.withSpot ? &spot : nullptr, 0xFFFFFFFFu);
        ASSERT_TRUE(hdr->process(out->getSurfaceLevel(0), scene, 1000.0f));
        pixels = read(out);
        EXPECT_EQ(at(pixels, 128, 128), c.withSpot ? 255 : 0);
        int lit = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                // The spot and a margin of 2 texels are left out of the count, which is columns
                // and rows 118 to 137.
                const bool nearSpot =
                    x >= spot.left - 2 && x < spot.right + 2 && y >= spot.top - 2 && y < spot.bottom + 2;
                // The mask drops alpha, so an opaque black texel does not count as lit.
                if (!nearSpot) lit += (pixels[size_t(y) * 256 + size_t(x)] & 0x00FFFFFFu) != 0u;
            }
        EXPECT_EQ(lit, 0);
        // These are the two texels that had to exceed 20 with the bloom on.
        EXPECT_EQ(at(pixels, 144, 128), 0);
        EXPECT_EQ(at(pixels, 128, 108), 0);
    }
}

TEST_F(HdrRendererGlTest, StarsStreakAlongTheLinesOfTheSelectedPreset) {
    loadShippedHdrEffect();
    Orvo::RenderManager manager(256, 256);
    std::unique_ptr<HDRRenderer> hdr = makeRenderer(manager);
    ASSERT_TRUE(hdr->isChainReady());
    const std::shared_ptr<gfx::Texture> scene = target(256, 256, gfx::FMT_A16B16G16R16F);
    const std::shared_ptr<gfx::Texture> out = target(256, 256, gfx::FMT_A8R8G8B8);
    const gfx::Rect spot{120, 120, 136, 136};
    // One painting serves all the cases, as only the preset changes between frames.
    paint(scene, 0xFF000000u, &spot, 0xFFFFFFFFu);
    // The reverse of the bloom test: with the bloom at 0, light away from the spot can only come
    // from the stars.
    hdr->setBloomStarScale(0.0f, 1.0f);
    struct Case {
        int32_t glareType;
        bool across, down;  // streaks to the sides, above and below
    };
    // 11 horizontal slits, 10 vertical slits (90 degrees), 4 a cross at 25
    // degrees (off both axes), 2 without a star.
    const Case cases[] = {{11, true, false}, {10, false, true}, {4, false, false}, {2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glareType);
        hdr->setGlareType(c.glareType);
        ASSERT_TRUE(hdr->process(out->getSurfaceLevel(0), scene, 1000.0f));
        const std::vector<uint32_t> pixels = read(out);
        auto at = [&pixels](int x, int y) { return green(pixels[size_t(y) * 256 + size_t(x)]); };
        EXPECT_EQ(at(128, 128), 255);
        // 48 texels from the centre is 40 beyond the spot's edge. A line at 25 degrees is there
        // about 48 * tan(25) = 22 texels off the axis, more than the spot's half width of 8, so
        // the cross misses all four points.
        for (int d : {-48, 48}) {
            // Comparing the outcome with the flag checks both ways: a missing streak fails, and so
            // does one where none belongs.
            EXPECT_EQ(at(128 + d, 128) > 8, c.across) << "across " << d << ": " << at(128 + d, 128);
            EXPECT_EQ(at(128, 128 + d) > 8, c.down) << "down " << d << ": " << at(128, 128 + d);
        }
    }
}

TEST_F(HdrRendererGlTest, SavedTargetsLandInTheUserFolderUnderTheirNames) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder; the
    // removal below clears what an earlier run with the same id may have left.
    const fs::path root = fs::temp_directory_path() / ("orvo_hdr_dump_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    {
        // The inner block ends the renderer and the user folder before the directory beneath them
        // is deleted.
        scenetest::UserFolder user(root);
        Orvo::RenderManager manager(64, 32);
        std::unique_ptr<HDRRenderer> hdr = makeRenderer(manager);
        ASSERT_TRUE(hdr->isChainReady());
        const std::wstring reply = hdr->saveTextures(L"hdr");
        // rfind with position 0 tests for a prefix, so the rest of the reply may vary.
        EXPECT_EQ(reply.rfind(L"6 Texturen gespeichert", 0), 0u) << Orvo::toNarrow(reply);
        // These are the 6 files of the reply: targets in float formats are saved as DDS, those
        // with 8 bits per channel as PNG.
        for (const char* file : {"m_hdr_scaled_tex.dds", "m_hdr_brightpass_tex.png", "m_hdr_AdaptedLum_Cur_tex.dds",
                                 "m_hdr_AdaptedLum_Last_tex.dds", "m_hdr_bloom_tex[0].png", "m_hdr_star_tex[0].dds"})
            EXPECT_TRUE(fs::exists(user.path("hdr") / file)) << file;
        // The source slot is never made, so nothing stands for it.
        EXPECT_FALSE(fs::exists(user.path("hdr") / "m_hdr_src_tex.dds"));
        // Outside the user folder nothing is written; without a chain neither.
        EXPECT_EQ(hdr->saveTextures(L"../outside"), L"Ordner nicht erlaubt, nichts gespeichert!");
        // The chain is still ready at this point, so the refusal is due to the folder name alone,
        // and it must not leave an empty folder behind either.
        EXPECT_FALSE(fs::exists(root / "outside"));
        hdr->setEnabled(false);
        EXPECT_EQ(hdr->saveTextures(L"empty").rfind(L"0 Texturen", 0), 0u);
    }
    fs::remove_all(root);
}

}  // namespace
