// The frame designs the game loads once the device exists.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "testing/gl_engine_device.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/engine_init_params.h"
#include "game/table/my_globals.h"
#include "platform/math/color.h"
#include "platform/os/folders.h"

namespace {

// Runs MyGlobals::postInit on a real device, once with the archive that holds the frame designs
// and once without any. Each test fills the global file system, calls postInit, then looks at the
// frame texture, the "RECTS" entry of the texture manager and the nine piece rectangles. Both
// singletons are reset before and after each test, so a texture registered by one test cannot
// answer in the next.
class MyGlobalsPostInitTest : public resourcetest::EngineDeviceTest {
protected:
    void SetUp() override {
        EngineDeviceTest::SetUp();
        Orvo::resetFileSystem();
        Orvo::TextureManager::resetForTests();
    }
    void TearDown() override {
        // The reverse of SetUp: the textures go before the base class's tear-down runs.
        Orvo::TextureManager::resetForTests();
        Orvo::resetFileSystem();
        EngineDeviceTest::TearDown();
    }
    // Only the built archive answers (the working folder has no data\).
    void useBuiltArchive() {
        const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA");
        ASSERT_TRUE(run.has_value()) << "ORVO_TEST_DATA is not set";
        Orvo::getFileSystem().addGOB(
            new Orvo::GOBFile(L"BASEGOB", platform::os::fromNativePath(*run + "/brannik.gob"), 0));
        Orvo::getFileSystem().buildDefaultOrder(0);
    }
};

TEST_F(MyGlobalsPostInitTest, FramePiecesComeFromTheShippedDesigns) {
    useBuiltArchive();
    Solitaire::MyGlobals globals;
    Orvo::EngineInitParams params(nullptr);
    EXPECT_TRUE(globals.postInit(params));

    Orvo::Texture2D* frames = globals.getFrameTexture();
    ASSERT_NE(frames, nullptr);
    Orvo::Texture2D* registered = nullptr;
    ASSERT_TRUE(Orvo::TextureManager::getInstance()->findTexture2D(L"RECTS", registered));
    // The same pointer shows that the globals hand out the registered texture and not a second
    // copy.
    EXPECT_EQ(frames, registered);
    // Nine designs across, two rows, 100 texels per cell.
    EXPECT_EQ(frames->getWidth(), 900u);
    EXPECT_EQ(frames->getHeight(), 200u);

    const auto& pieces = globals.getFramePieces();
    // Row by row: piece i starts at ((i % 3) * 30, (i / 3) * 30), so piece 5 starts at (60, 30).
    // Together they cover 90 of a cell's 100 texels.
    const platform::gfx::Rect expected[9] = {{0, 0, 30, 30},  {30, 0, 60, 30},  {60, 0, 90, 30},
                                             {0, 30, 30, 60}, {30, 30, 60, 60}, {60, 30, 90, 60},
                                             {0, 60, 30, 90}, {30, 60, 60, 90}, {60, 60, 90, 90}};
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(pieces[i], expected[i]) << "piece " << i;

    // The solid body design is opaque white in its centre piece; the gap
    // between cells is empty, so pieces never pick up a neighbour.
    platform::math::Color centre;
    // (45, 45) is the middle of piece 4, which spans 30 to 60 both ways.
    ASSERT_TRUE(frames->readPixel(centre, 45, 45));
    EXPECT_FLOAT_EQ(centre.a, 1.0f);
    EXPECT_FLOAT_EQ(centre.r, 1.0f);
    platform::math::Color gap;
    // x = 95 lies past the last piece (90) and before the next cell (100).
    ASSERT_TRUE(frames->readPixel(gap, 95, 45));
    EXPECT_FLOAT_EQ(gap.a, 0.0f);
}

TEST_F(MyGlobalsPostInitTest, MissingDesignsLeaveNoFrameTextureButSucceed) {
    // No archive is added here, so the designs cannot be found.
    Orvo::getFileSystem().buildDefaultOrder(0);
    Solitaire::MyGlobals globals;
    Orvo::EngineInitParams params(nullptr);
    EXPECT_TRUE(globals.postInit(params));
    EXPECT_EQ(globals.getFrameTexture(), nullptr);
    // The piece rectangles do not depend on the texture having loaded.
    EXPECT_EQ(globals.getFramePieces()[8], (platform::gfx::Rect{60, 60, 90, 90}));
}

}  // namespace
