// The splash frame the engine's start draws: the picture scaled over the
// screen, tinted by the fade's colour, on black. Pixels are read back from
// the 640 x 480 back buffer.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/resources/sprites/engine_sprites.h"
#include "engine/resources/sprites/frect.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/runtime/engine_parts.h"
#include "testing/gl_engine_device.h"
#include "platform/gfx/format.h"
#include "texture_test_support.h"

namespace resourcetest {
namespace {

using namespace Orvo;

bool near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 2) return false;
    return true;
}

class SplashFrameTest : public EngineDeviceTest {
protected:
    std::vector<uint32_t> frame() {
        std::vector<uint32_t> pixels;
        EXPECT_EQ(device->readPixels(*device->getBackBuffer(), pixels), platform::gfx::RESULT_OK);
        return pixels;
    }
    texturetest::TempFolder temp;
};

// The picture shows as it is, tinted, whatever its alpha: a translucent
// picture is not blended into the black, and texels of alpha 0 show too.
// An opaque one at full alpha is drawn with the states of the GUI's sprite,
// which leave its pixels as they are: the device then draws every splash
// frame and the menus with one form of its built-in program, and builds
// none for the splash alone (each form is a program of the driver's).
TEST_F(SplashFrameTest, ThePictureShowsTintedAndAnOpaqueOneNeedsNoFormOfItsOwn) {
    ASSERT_TRUE(engineParts().drawSplashFrame);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* fileName;
        uint32_t tint;
        uint32_t expected;
        bool opaque;
    };
    const Case cases[] = {
        {"opaque", texturetest::bmp24(4, 4, std::vector<uint32_t>(16, 0x00FF8040u)), "opaque.bmp", 0xFF808080u,
         0xFF804020u, true},
        {"opaque, at full tint", texturetest::bmp24(4, 4, std::vector<uint32_t>(16, 0x00FF8040u)), "full.bmp",
         0xFFFFFFFFu, 0xFFFF8040u, true},
        {"translucent", texturetest::png(4, 4, std::vector<uint32_t>(16, 0x80FF8040u)), "half.png", 0xFF808080u,
         0xFF804020u, false},
        {"transparent", texturetest::png(4, 4, std::vector<uint32_t>(16, 0x00FF8040u)), "clear.png", 0xFFFFFFFFu,
         0xFFFF8040u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture2D image;
        ASSERT_TRUE(image.loadFromFile(temp.write(c.fileName, c.file), TextureSizeLimits(), Texture2DCreateParams()));
        ASSERT_EQ(platform::gfx::samplesOpaque(image.getTexture()->format()), c.opaque);
        device->clear(0, nullptr, platform::gfx::CLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
        const size_t formsBefore = device->builtInFormCount();
        engineParts().drawSplashFrame(image, c.tint);
        const std::vector<uint32_t> pixels = frame();
        for (const size_t at : {size_t(0), size_t(240 * 640 + 320), pixels.size() - 1})
            EXPECT_TRUE(near(pixels[at], c.expected)) << std::hex << pixels[at] << " at " << std::dec << at;

        // Then what the GUI's sprite draws with: blended, alpha-tested.
        EngineSprites* sprites = D3DInterface::getInstance().getEngineSprites();
        ASSERT_NE(sprites, nullptr);
        ASSERT_TRUE(sprites->Begin(D3DXSPRITE_ALPHABLEND, nullptr));
        const TexRect source = image.getRect();
        const FRect target(0.0f, 0.0f, 4.0f, 4.0f);
        const uint32_t white = 0xFFFFFFFFu;
        sprites->drawTextureInRect(&image, &source, &target, SDP_SCALE, SDP_SCALE, &white);
        sprites->End();
        if (c.opaque) {
            EXPECT_EQ(device->builtInFormCount(), std::max<size_t>(formsBefore, 1));
        }
    }
    // The two ways of drawing: the GUI's, and the splash's for pictures that
    // are not opaque.
    EXPECT_EQ(device->builtInFormCount(), 2u);
}

}  // namespace
}  // namespace resourcetest
