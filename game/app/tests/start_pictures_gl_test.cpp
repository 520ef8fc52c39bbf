// The start's pictures on the shipped archive, as the real program shows
// them for the player's times: the branding picture over the whole screen,
// then the publisher's card on white, each read back from the window after
// the program presented it and compared with the picture decoded from the
// archive; then the loading screen, and the publisher's picture is gone.
// The program's clock moves a step every time it is read, so the pictures'
// seconds pass in a score of frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/file.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/solitaire_game2.h"
#include "game/app/tests/shipped_run_support.h"
#include "platform/gfx/device.h"
#include "platform/gfx/image.h"
#include "platform/os/clock.h"
#include "platform/window/window.h"

namespace {

namespace gfx = platform::gfx;

// One reading of the program's clock moves it on this far.
constexpr uint32_t START_CLOCK_STEP_MS = 250;
constexpr uint32_t START_CLOCK_FROM = 1000000;
constexpr uint32_t SCREEN_WIDTH = 1024;
constexpr uint32_t SCREEN_HEIGHT = 768;
// Per channel: what the sampler's filtering and rounding may change.
constexpr int CHANNEL_TOLERANCE = 24;

struct StartPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> argb;  // row 0 on top
    uint32_t at(uint32_t x, uint32_t y) const { return argb[size_t(y) * width + x]; }
};

// A picture of the archive, decoded as the game's loader decodes it.
StartPicture decodedFromArchive(const std::wstring& path) {
    StartPicture picture;
    Orvo::File file(path);
    std::vector<uint8_t> bytes;
    gfx::Image image;
    if (!file.open(path, nullptr) || !file.readAll(bytes) ||
        gfx::failed(gfx::decodeImage(bytes.data(), bytes.size(), image)) || image.levels.empty()) {
        return picture;
    }
    picture.width = image.info.width;
    picture.height = image.info.height;
    picture.argb.resize(size_t(picture.width) * picture.height);
    if (image.levels[0].size() < picture.argb.size() * 4) return {};
    const auto* pixels = reinterpret_cast<const uint32_t*>(image.levels[0].data());
    for (size_t i = 0; i < picture.argb.size(); ++i) picture.argb[i] = pixels[i] | 0xFF000000u;
    return picture;
}

class StartPicturesShippedGlTest : public shippedrun::ShippedRunGlTest {
protected:
    void SetUp() override {
        ShippedRunGlTest::SetUp();
        if (IsSkipped()) return;
        // A player's start: the pictures for their whole times.
        Solitaire::SolitaireGame2::setStartPictureTimes({});
        platform::os::setTickSource([this] {
            keepShownPicture();
            // Still once the loading screen shows: the rest of the loading
            // takes no time.
            if (shown.size() < PICTURES_WATCHED) ticks += START_CLOCK_STEP_MS;
            return ticks;
        });
    }

    static bool near(uint32_t a, uint32_t b, int tolerance) { return !farApart(a, b, tolerance); }
    // The share of a grid of screen points (every 8th pixel) where the
    // frame differs from the picture stretched over the whole screen.
    static double differingShare(const std::vector<uint32_t>& frame, const StartPicture& picture) {
        size_t differing = 0, all = 0;
        for (uint32_t y = 4; y < SCREEN_HEIGHT; y += 8) {
            for (uint32_t x = 4; x < SCREEN_WIDTH; x += 8, ++all) {
                const uint32_t px = x * picture.width / SCREEN_WIDTH, py = y * picture.height / SCREEN_HEIGHT;
                if (farApart(frame[size_t(y) * SCREEN_WIDTH + x], picture.at(px, py), CHANNEL_TOLERANCE)) ++differing;
            }
        }
        return double(differing) / double(all);
    }

    // The first pictures the window showed, each different from the one
    // before it: the branding picture, the publisher's card, the loading
    // screen.
    static constexpr size_t PICTURES_WATCHED = 3;
    std::vector<std::vector<uint32_t>> shown;
    // The presents seen while each of them was on the screen.
    std::vector<uint64_t> presentsOfShown;
    uint32_t ticks = START_CLOCK_FROM;

private:
    // Looked at whenever the clock is read: after a new present, what the
    // window shows is kept when it differs from the picture before.
    void keepShownPicture() {
        if (shown.size() >= PICTURES_WATCHED) return;
        // Nothing is made from here: before the device the engine may not
        // be there yet.
        Orvo::D3DInterface* d3d = Orvo::D3DInterface::peekInstance();
        gfx::Device* device = d3d != nullptr ? d3d->getDevice() : nullptr;
        if (device == nullptr) return;
        Orvo::AppWindow* window = Orvo::OrvoEngine::getInstance()->getWindow();
        if (window == nullptr || window->getWindowHandle() == nullptr) return;
        const uint64_t swaps = platform::window::swapCount(window->getWindowHandle());
        if (swaps == swapsSeen_) return;
        const uint64_t swapsBefore = swapsSeen_;
        swapsSeen_ = swaps;
        std::vector<uint32_t> pixels;
        if (gfx::failed(device->readPresentedPixels(pixels)) || pixels.size() != size_t(SCREEN_WIDTH) * SCREEN_HEIGHT) {
            return;
        }
        if (shown.empty() || shown.back() != pixels) {
            shown.push_back(std::move(pixels));
            presentsOfShown.push_back(0);
        }
        presentsOfShown.back() += swaps - swapsBefore;
    }
    uint64_t swapsSeen_ = 0;
};

TEST_F(StartPicturesShippedGlTest, TheBrandingPictureThenThePublishersCardOnWhiteThenTheLoadingScreen) {
    startProgram();
    ASSERT_TRUE(program().isLoadingDone());
    ASSERT_EQ(shown.size(), PICTURES_WATCHED) << "the start showed fewer pictures";
    const std::vector<uint32_t>& branding = shown[0];
    const std::vector<uint32_t>& publisher = shown[1];
    const auto pixel = [](const std::vector<uint32_t>& frame, uint32_t x, uint32_t y) {
        return frame[size_t(y) * SCREEN_WIDTH + x];
    };

    // The branding picture (1024 x 576) stretched over the 4:3 screen: the
    // dark green edge, the felt, the gold frame's line; everywhere else as
    // the archive's picture.
    const StartPicture brandingPicture = decodedFromArchive(L"branding\\brannik.png");
    ASSERT_EQ(brandingPicture.width, 1024u);
    ASSERT_EQ(brandingPicture.height, 576u);
    EXPECT_TRUE(near(pixel(branding, 8, 8), 0x0F3B24u, 8)) << std::hex << pixel(branding, 8, 8);
    EXPECT_TRUE(near(pixel(branding, 100, 384), 0x17573Au, 8)) << std::hex << pixel(branding, 100, 384);
    EXPECT_LT(differingShare(branding, brandingPicture), 0.03);

    // The publisher's card, one picture pixel to one screen pixel: white
    // around it, its light ground, its deep blue edge, the heart of the
    // label's mark; everywhere else as the archive's picture.
    const StartPicture publisherPicture = decodedFromArchive(L"data\\textures\\publisher.png");
    ASSERT_EQ(publisherPicture.width, SCREEN_WIDTH);
    ASSERT_EQ(publisherPicture.height, SCREEN_HEIGHT);
    for (const auto& [x, y] : {std::pair{8u, 8u}, {1015u, 8u}, {8u, 759u}, {1015u, 759u}, {512u, 100u}}) {
        EXPECT_EQ(pixel(publisher, x, y), 0xFFFFFFFFu) << x << "," << y;
    }
    EXPECT_TRUE(near(pixel(publisher, 300, 200), 0xF6F1E6u, 4)) << std::hex << pixel(publisher, 300, 200);
    EXPECT_TRUE(near(pixel(publisher, 262, 384), 0x1D3557u, 4)) << std::hex << pixel(publisher, 262, 384);
    EXPECT_TRUE(near(pixel(publisher, 524, 302), 0xB8202Cu, 4)) << std::hex << pixel(publisher, 524, 302);
    EXPECT_LT(differingShare(publisher, publisherPicture), 0.01);

    // Then the loading screen.
    EXPECT_GT(differingShare(shown[2], publisherPicture), 0.5);
    // Both are still pictures (the branding picture has no fades): each
    // drawn once for its time, not at every pass (a message may ask for one
    // more).
    ASSERT_EQ(presentsOfShown.size(), PICTURES_WATCHED);
    EXPECT_LE(presentsOfShown[0], 2u);
    EXPECT_LE(presentsOfShown[1], 2u);

    // Shown once: the menus are up and the picture is no longer held.
    Orvo::Texture2D* splash = nullptr;
    Orvo::D3DInterface::getInstance().getTextureManager()->findTexture2D(Solitaire::PUBLISHER_SPLASH_TEXTURE, splash);
    EXPECT_EQ(splash, nullptr);
    EXPECT_EQ(Orvo::TextureManager::getInstance()->findTexture(Solitaire::PUBLISHER_SPLASH_TEXTURE), nullptr);
    stopProgram();
}

}  // namespace
