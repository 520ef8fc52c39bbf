// The hit test's texture check reads the texel under the mouse of a real
// device texture.
#include "engine/gui/tests/gui_test_support.h"
#include "engine/resources/tests/texture_test_support.h"
#include "engine/resources/textures/texture_2d.h"

namespace {

using namespace guitest;
using platform::math::Color;

class GuiTextureCheck : public texturetest::TextureGlTest {
protected:
    void SetUp() override {
        texturetest::TextureGlTest::SetUp();
        Orvo::setGuiScreenSizeForTests(800, 600);
    }
    // A 4 x 1 texture whose texels have the given alpha bytes.
    Ref<Orvo::Texture2D> strip(const uint8_t (&alpha)[4]) {
        auto texture = Ref<Orvo::Texture2D>::adopt(new Orvo::Texture2D());
        EXPECT_TRUE(texture->create(4, 1, 1, 0, 21, Orvo::TEXPOOL_MANAGED));
        platform::gfx::LockedRect bits;
        EXPECT_TRUE(texture->lockRect(0, bits, Orvo::TexRect{0, 0, 4, 1}, 0));
        for (uint32_t x = 0; x < 4; ++x) EXPECT_TRUE(texture->setPixel(Color(1, 1, 1, alpha[x] / 255.0f), x, 0));
        EXPECT_TRUE(texture->unlockRect(0));
        return texture;
    }
};

TEST_F(GuiTextureCheck, TexelsBelowTheCheckValueAreNotHit) {
    GUIWindow* w = addTop(L"Round", 0, 0, 40, 10);
    w->getOptions().useTextureCheck = true;
    w->getDrawOptions().texNormal = strip({0, 15, 16, 255});
    Orvo::GUISystem& g = *Orvo::GUISystem::getInstance();
    const struct {
        float x;
        bool hit;
    } cases[] = {
        {5, false}, {15, false}, {25, true}, {35, true}, {40, false}};  // the right border maps one past the last texel
    for (const auto& c : cases) EXPECT_EQ(g.windowAt(c.x, 5, Orvo::GUIHitFlags::PRESS) == w, c.hit) << c.x;

    // TEX_SHAPE decides before the image.
    w->getDrawOptions().texShape = strip({255, 255, 0, 0});
    EXPECT_EQ(g.windowAt(5, 5, Orvo::GUIHitFlags::PRESS), w);
    EXPECT_EQ(g.windowAt(35, 5, Orvo::GUIHitFlags::PRESS), nullptr);

    // A window without extent has no texel to read.
    w->getRectParams().size.x_off = 0.0f;
    w->calcScreenRect();
    EXPECT_EQ(g.windowAt(0, 5, Orvo::GUIHitFlags::PRESS), nullptr);
}

}  // namespace
