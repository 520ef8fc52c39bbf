// Pictures the screen shows stay held while the screen rests, however long:
// the next partial frame over them must not wait for them to be read again.
// A picture the screen no longer shows is let go once it has been idle, and
// read again it holds the same pixels. On the real program with the shipped
// archive.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gui/gui_window.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "game/app/tests/shipped_run_support.h"
#include "platform/gfx/texture.h"

namespace {

class ShownPicturesGlTest : public shippedrun::ShippedRunGlTest {
protected:
    // The texture settings of a first start (no configuration of its own):
    // pictures read when first drawn, and let go when idle.
    void SetUp() override {
        ShippedRunGlTest::SetUp();
        if (IsSkipped()) return;
        writeConfig(
            "<MyEngineParams><ENGINE_PARAMS><D3DINITPARAMS>"
            "<DISP_MODE RES_X=\"1024\" RES_Y=\"768\" REFRESH_RATE=\"0\"/>"
            "<PRESENTER_PARAMS FULLSCREEN=\"0\"/>"
            "</D3DINITPARAMS>"
            "<TEXINITPARAMS SUSPEND_ON_TEX_LOAD=\"1\" OVERRIDE_AUTO_SUSPEND=\"1\"/>"
            "</ENGINE_PARAMS></MyEngineParams>");
    }
    static Orvo::Texture2D* picture(const wchar_t* name) {
        Orvo::Texture2D* found = nullptr;
        if (Orvo::TextureManager* own = Orvo::D3DInterface::getInstance().getTextureManager())
            own->findTexture2D(name, found);
        if (found == nullptr) Orvo::TextureManager::getInstance()->findTexture2D(name, found);
        return found;
    }
    // Level 0 of the picture as GL holds it (built again when let go).
    static std::vector<uint32_t> pixelsOf(Orvo::Texture2D& picture) {
        const std::shared_ptr<platform::gfx::Texture> texture = *picture.getD3DTexture();
        std::vector<uint32_t> pixels;
        if (!texture) return pixels;
        platform::gfx::LockedRect locked;
        if (texture->lockRect(0, locked, nullptr, platform::gfx::LOCK_READONLY) != platform::gfx::RESULT_OK)
            return pixels;
        pixels.resize(size_t(texture->width()) * texture->height());
        for (uint32_t y = 0; y < texture->height(); ++y)
            std::memcpy(&pixels[size_t(y) * texture->width()],
                        static_cast<const uint8_t*>(locked.bits) + y * locked.pitch, size_t(texture->width()) * 4);
        texture->unlockRect(0);
        return pixels;
    }
    static bool held(const Orvo::Texture2D& picture) {
        return !picture.isSuspended() && picture.peekD3DTexture() != nullptr;
    }
};

TEST_F(ShownPicturesGlTest, APictureStillShownIsKeptAndOneNoLongerShownIsLetGoAndReadsTheSameAgain) {
    start();
    ASSERT_EQ(activeMenu(), "STARTMENU");
    settle(40);
    drawn();
    // The start screen shows the backdrop and the splash picture over it.
    Orvo::Texture2D* backdrop = picture(L"GUI_BACKDROP");
    Orvo::Texture2D* splash = picture(L"L_SPLASH");
    ASSERT_NE(backdrop, nullptr);
    ASSERT_NE(splash, nullptr);
    ASSERT_TRUE(held(*backdrop));
    ASSERT_TRUE(held(*splash));
    const uint32_t idleLimit = splash->getAutoSuspendTime();
    ASSERT_TRUE(splash->isAutoSuspend());
    ASSERT_LT(idleLimit, 20000u);

    // Twenty seconds at rest, four times the idle limit: nothing is drawn,
    // both are still on the screen and held.
    frames(400);
    EXPECT_TRUE(held(*backdrop));
    EXPECT_TRUE(held(*splash));
    const std::vector<uint32_t> splashPixels = pixelsOf(*splash);
    ASSERT_FALSE(splashPixels.empty());

    // On to the new player's screen, drawn whole: the backdrop stays, the
    // splash picture is no longer shown and goes once it has been idle.
    clickOn(L"S_StartScreen");
    frames(40);
    ASSERT_EQ(activeMenu(), "NEUESPROFIL");
    drawn();
    frames(2 * idleLimit / shippedrun::SHIPPED_RUN_STEP_MS);
    EXPECT_FALSE(held(*splash));
    EXPECT_TRUE(held(*backdrop));

    // Wanted again, it is read again, pixel for pixel the same.
    EXPECT_EQ(pixelsOf(*splash), splashPixels);
    EXPECT_TRUE(held(*splash));
}

// The free-game screen is filled at start with the chosen game's preview,
// though the start screen does not show it: the picture is not read until
// the screen first draws it, and then it is the file's picture.
TEST_F(ShownPicturesGlTest, TheFreeGamePreviewIsReadWhenItsScreenFirstDrawsIt) {
    start();
    ASSERT_EQ(activeMenu(), "STARTMENU");
    drawn();
    Orvo::GUIWindow* window = find(L"FG_Preview");
    ASSERT_NE(window, nullptr);
    Orvo::Texture2D* preview = window->getDrawOptions().texBackground.get();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->peekD3DTexture(), nullptr) << "the preview was read before its screen showed it";

    ASSERT_NO_FATAL_FAILURE(makeNewProfile());
    readOverlays();
    ASSERT_EQ(activeMenu(), "HAUPTMENU");
    ASSERT_NO_FATAL_FAILURE(openFreeGames());
    drawn();
    preview = window->getDrawOptions().texBackground.get();
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview->peekD3DTexture(), nullptr) << "the shown preview was not drawn";
    Orvo::Texture2D direct;
    ASSERT_TRUE(direct.loadFromFile(preview->getFileName(), Orvo::TextureSizeLimits(), Orvo::Texture2DCreateParams()));
    ASSERT_NE(direct.peekD3DTexture(), nullptr);
    EXPECT_EQ(pixelsOf(*preview), pixelsOf(direct));
}

}  // namespace
