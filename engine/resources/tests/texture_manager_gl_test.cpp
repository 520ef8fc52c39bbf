// Texture suspension with the engine's device: suspend on load and on
// create, automatic suspension on the second tick against the texture
// clock, and the switches of TEXINITPARAMS.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_3d.h"
#include "engine/resources/textures/texture_cube.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/texture_params.h"
#include "engine/runtime/second_ticker.h"
#include "testing/gl_engine_device.h"
#include "texture_files.h"
#include "texture_test_support.h"

namespace {

using Orvo::Texture2D;
using Orvo::TextureManager;
using resourcetest::parse;

// Follows textures on a device through suspension: their data is dropped once they idle too long
// and rebuilt when they are drawn. Textures come from a manager fed with this description or from
// loadFile(), and the tests then set the texture clock and fire the second tick, at which idle
// times are checked. Looking with peekD3DTexture() changes nothing, while getD3DTexture() resumes
// the texture and records the use. Global defaults are taken over when a texture is made, so the
// tests set them before loading.
const std::wstring DESCRIPTION =
    LR"(<TEXTURES>
    <TEXTUR2D NAME="red"> <FILE FILENAME="red.png"/> <TEX_PART NAME="red_part" L="2" T="1" W="4" H="2"/> </TEXTUR2D>
    <TEXTUR2D NAME="blue"> <FILE FILENAME="blue.png"/> </TEXTUR2D>
</TEXTURES>)";

// Supplies the engine, the device and two images of different size, 8 x 4 and 2 x 2, so that a
// mixed-up texture shows in its dimensions.
class TextureManagerGlTest : public resourcetest::EngineDeviceTest {
protected:
    void SetUp() override {
        EngineDeviceTest::SetUp();
        // Textures follow the second tick only when the engine exists.
        engine = Orvo::OrvoEngine::getInstance();
        // Constructing this resets the file system and adds its own folder to the search path, so
        // folders added by a test have to come later.
        files = std::make_unique<resourcetest::TextureFiles>();
        files->write("red.png", 8, 4, 0xFFFF0000u);
        files->write("blue.png", 2, 2, 0xFF0000FFu);
    }
    void TearDown() override {
        // The global manager is emptied while the device still exists; the image folder and then
        // the device go after it.
        TextureManager::resetForTests();
        files.reset();
        EngineDeviceTest::TearDown();
    }

    // Fires the engine's signal directly. The texture clock does not move, so tests can set time
    // and tick separately.
    void tick() { engine->onSecondTick(); }

    // Returns null after a failed lookup, which is recorded but does not end the test. The callers
    // do not release the result; it belongs to the manager.
    Texture2D* find(TextureManager& manager, const std::wstring& name) {
        Texture2D* texture = nullptr;
        EXPECT_TRUE(manager.findTexture2D(name, texture));
        return texture;
    }
    // A texture loaded by file name, owned by the caller.
    std::unique_ptr<Texture2D, void (*)(Texture2D*)> loadFile(const std::wstring& name) {
        // The texture is reference counted, so the deleter gives up the reference instead of
        // deleting. The qualified call picks the release() of NamedObject.
        std::unique_ptr<Texture2D, void (*)(Texture2D*)> texture(new Texture2D(),
                                                                 [](Texture2D* t) { t->NamedObject::release(); });
        EXPECT_TRUE(texture->loadFromFile(name, Orvo::TextureSizeLimits(), Orvo::Texture2DCreateParams()));
        return texture;
    }

    // Fetched from the singleton in SetUp and not owned here.
    Orvo::OrvoEngine* engine = nullptr;
    std::unique_ptr<resourcetest::TextureFiles> files;
};

TEST_F(TextureManagerGlTest, LoadsDescriptionsOntoTheDevice) {
    Orvo::XMLNode description = parse(DESCRIPTION);
    TextureManager manager;
    manager.loadTextures(description, Orvo::TextureSizeLimits());
    // The part counts as a texture of its own beside red and blue.
    ASSERT_EQ(manager.getTextures2D().size(), 3u);
    Texture2D* red = find(manager, L"red");
    Texture2D* part = find(manager, L"red_part");
    ASSERT_TRUE(red && part);
    EXPECT_FALSE(red->isSuspended());
    ASSERT_NE(red->peekD3DTexture(), nullptr);
    EXPECT_EQ(red->peekD3DTexture()->width(), 8u);
    // A shared part draws from its parent's device texture.
    EXPECT_EQ(part->peekD3DTexture(), red->peekD3DTexture());
    // The description gives left, top, width and height, but the rectangle stores edges: right is
    // 2 + 4 = 6 and bottom is 1 + 2 = 3.
    EXPECT_EQ(part->getRect(), (Orvo::TexRect{2, 1, 6, 3}));
}

TEST_F(TextureManagerGlTest, LoadsVolumeAndCubeTexturesOnceByName) {
    const texturetest::TempFolder folder;
    // Appended to the search path, so red.png is still found in the fixture's folder.
    Orvo::searchFolders().push_back(folder.path().wstring());
    folder.write("fog.dds",
                 texturetest::dds(2, 2, 2, texturetest::DDS_VOLUME, std::vector<uint8_t>(2 * 2 * 2 * 4, 0x80)));
    folder.write("sky.dds", texturetest::dds(4, 4, 1, texturetest::DDS_CUBEMAP_ALL_FACES,
                                             std::vector<uint8_t>(6 * 4 * 4 * 4, 0x40)));
    Orvo::XMLNode description = parse(
        LR"(<TEXTURES>
        <TEXTURCUBE NAME="sky"> <FILE FILENAME="sky.dds"/> </TEXTURCUBE>
        <TEXTURCUBE NAME="red"> <FILE FILENAME="sky.dds"/> </TEXTURCUBE>
        <TEXTUR3D NAME="fog"> <FILE FILENAME="fog.dds"/> </TEXTUR3D>
        <TEXTUR3D NAME="mist"> <FILE FILENAME="missing.dds"/> </TEXTUR3D>
        <TEXTUR2D NAME="red"> <FILE FILENAME="red.png"/> </TEXTUR2D>
    </TEXTURES>)");
    TextureManager manager;
    // The second pass adds nothing, since names already present are skipped. Names are told apart
    // by kind, so "red" can be both a cube and a 2D texture, and "mist" is dropped because its
    // file is missing.
    manager.loadTextures(description, Orvo::TextureSizeLimits());
    manager.loadTextures(description, Orvo::TextureSizeLimits());
    ASSERT_EQ(manager.getTextures2D().size(), 1u);
    ASSERT_EQ(manager.getTextures3D().size(), 1u);
    ASSERT_EQ(manager.getTexturesCube().size(), 2u);
    Orvo::Texture3D* fog = manager.getTextures3D()[0];
    EXPECT_EQ(fog->getName(), L"fog");
    EXPECT_EQ(fog->getDepth(), 2u);
    EXPECT_NE(fog->getVolumeTexture(), nullptr);
    Orvo::TextureCube* sky = manager.getTextureCube(L"sky");
    ASSERT_NE(sky, nullptr);
    EXPECT_NE(sky->getCubeTexture(), nullptr);
    // With the name taken in two kinds, the search by name alone returns the 2D texture and not
    // the cube.
    EXPECT_EQ(manager.findTexture(L"red"), manager.getTextures2D()[0]);
    EXPECT_EQ(manager.findTexture(L"fog"), fog);
    // Neither the second load nor the lookups added a reference.
    EXPECT_EQ(fog->getRefCount(), 1);
}

TEST_F(TextureManagerGlTest, SuspendOnLoadBuildsOnFirstDraw) {
    Orvo::TextureDefaults::get().suspendOnLoad = true;
    Orvo::XMLNode description = parse(DESCRIPTION);
    TextureManager manager;
    manager.loadTextures(description, Orvo::TextureSizeLimits());
    Texture2D* red = find(manager, L"red");
    Texture2D* part = find(manager, L"red_part");
    ASSERT_TRUE(red && part);
    // The size comes from the image information read at load time, so asking for it leaves the
    // texture suspended.
    EXPECT_EQ(red->getWidth(), 8u);
    EXPECT_EQ(red->getRect(), (Orvo::TexRect{0, 0, 8, 4}));
    EXPECT_EQ(part->getRect(), (Orvo::TexRect{2, 1, 6, 3}));
    EXPECT_TRUE(red->isSuspended());
    EXPECT_EQ(red->peekD3DTexture(), nullptr);

    // Drawing the part needs its parent's data: both are built.
    const auto partTexture = *part->getD3DTexture();
    ASSERT_NE(partTexture, nullptr);
    EXPECT_FALSE(part->isSuspended());
    EXPECT_FALSE(red->isSuspended());
    EXPECT_EQ(partTexture, red->peekD3DTexture());

    Texture2D* blue = find(manager, L"blue");
    ASSERT_NE(*blue->getD3DTexture(), nullptr);
    EXPECT_EQ((*blue->getD3DTexture())->width(), 2u);
}

TEST_F(TextureManagerGlTest, FileTexturesIgnoreSuspendOnLoad) {
    // This default concerns textures from descriptions. Loading by file name builds the data at
    // once, unlike with suspendOnCreate in the next test.
    Orvo::TextureDefaults::get().suspendOnLoad = true;
    auto texture = loadFile(L"red.png");
    EXPECT_FALSE(texture->isSuspended());
    EXPECT_NE(texture->peekD3DTexture(), nullptr);
}

TEST_F(TextureManagerGlTest, SuspendOnCreateDefersEveryNewTexture) {
    Orvo::TextureDefaults::get().suspendOnCreate = true;
    // A file texture has no known rectangle without its data: asking for the
    // size builds it.
    auto file = loadFile(L"red.png");
    EXPECT_TRUE(file->isSuspended());
    EXPECT_TRUE(file->isLoaded());
    EXPECT_EQ(file->peekD3DTexture(), nullptr);
    // This question resumes the texture, because the width is not known until the file's data has
    // been built.
    EXPECT_EQ(file->getWidth(), 8u);
    EXPECT_FALSE(file->isSuspended());
    EXPECT_NE(file->peekD3DTexture(), nullptr);

    // A description texture knows its size from the image information.
    Orvo::XMLNode description = parse(DESCRIPTION);
    TextureManager manager;
    manager.loadTextures(description, Orvo::TextureSizeLimits());
    Texture2D* red = find(manager, L"red");
    EXPECT_EQ(red->getHeight(), 4u);
    EXPECT_TRUE(red->isSuspended());
    EXPECT_EQ(red->peekD3DTexture(), nullptr);
}

TEST_F(TextureManagerGlTest, AutoSuspendsAfterItsTimeOnTheSecondTickOnly) {
    auto texture = loadFile(L"red.png");
    texture->setAutoSuspend(true, 5000);
    struct Case {
        uint32_t clockAtTick;
        bool suspended;
    };
    // The rows are measured from a last use at 10000 with a limit of 5000: 15000 is exactly at the
    // limit and stays, 15001 is over it. In the last row 9999 - 10000 wraps to 0xFFFFFFFF.
    const Case cases[] = {
        {10000, false},
        {15000, false},
        {15001, true},
        {20000, true},
        // An earlier clock is a difference that wraps: idle for ages.
        {9999, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clockAtTick);
        // Going back to 10000 and drawing gives every row the same start, even after a row that
        // suspended the texture.
        Orvo::textureClock = 10000;
        ASSERT_NE(*texture->getD3DTexture(), nullptr);  // resumes, last use 10000
        EXPECT_EQ(texture->getLastUse(), 10000u);
        Orvo::textureClock = c.clockAtTick;
        // Moving the clock is not enough by itself: the check runs on the tick.
        EXPECT_FALSE(texture->isSuspended()) << "suspended before the tick";
        tick();
        EXPECT_EQ(texture->isSuspended(), c.suspended);
        EXPECT_EQ(texture->peekD3DTexture() == nullptr, c.suspended);
    }
    // Drawing brings the data back.
    ASSERT_NE(*texture->getD3DTexture(), nullptr);
    EXPECT_FALSE(texture->isSuspended());
}

TEST_F(TextureManagerGlTest, SecondTickerDrivesTheClockAndTheCheck) {
    auto texture = loadFile(L"red.png");
    texture->setAutoSuspend(true, 5000);
    // The ticker is given the engine's own signal, so advancing it moves the texture clock and
    // also sets off the check in the textures.
    Orvo::SecondTicker ticker(engine->onSecondTick);
    Orvo::textureClock = 10000;
    texture->getRect();

    // The sum of seconds starts again at zero after a tick. Were the 0.2 s beyond the fourth
    // second kept, the next 0.9 s would reach 1.1 and tick too early.
    ticker.advance(4.2);  // clock 14200, tick
    EXPECT_FALSE(texture->isSuspended());
    ticker.advance(0.9);  // clock 15100: idle long enough, but no tick yet
    EXPECT_EQ(Orvo::textureClock, 15100u);
    EXPECT_FALSE(texture->isSuspended());
    ticker.advance(0.2);  // 1.1 s summed: tick
    EXPECT_TRUE(texture->isSuspended());
    EXPECT_EQ(texture->peekD3DTexture(), nullptr);
}

TEST_F(TextureManagerGlTest, SizeQuestionsDoNotKeepATextureLoaded) {
    auto texture = loadFile(L"red.png");
    texture->setAutoSuspend(true, 100);
    Orvo::textureClock = 1000;
    texture->getRect();
    Orvo::textureClock = 2000;
    // If this counted as a use, the idle time at the tick would be 0 and the texture would stay
    // loaded.
    EXPECT_EQ(texture->getWidth(), 8u);
    tick();
    EXPECT_TRUE(texture->isSuspended());
}

TEST_F(TextureManagerGlTest, TexturesWithoutAutoSuspendOrThatMayNotSuspendStayLoaded) {
    auto plain = loadFile(L"red.png");
    auto pinned = loadFile(L"blue.png");
    pinned->setAutoSuspend(true, 10);
    pinned->setCanSuspend(false);
    auto switchedOff = loadFile(L"red.png");
    switchedOff->setAutoSuspend(true, 10);
    // Passing 0xFFFFFFFF as the time leaves the stored time alone, so the 10 from the call before
    // is still there.
    switchedOff->setAutoSuspend(false, 0xFFFFFFFFu);
    EXPECT_EQ(switchedOff->getAutoSuspendTime(), 10u);
    // Moved on from its current value, since new textures carry the clock at loading as their last
    // use. All three are now idle far beyond 10.
    Orvo::textureClock += 100000;
    tick();
    EXPECT_FALSE(plain->isSuspended());
    EXPECT_FALSE(pinned->isSuspended());
    EXPECT_FALSE(switchedOff->isSuspended());
    EXPECT_NE(switchedOff->peekD3DTexture(), nullptr);
}

TEST_F(TextureManagerGlTest, OverrideSwitchesFromTheConfiguration) {
    Orvo::XMLNode node = parse(
        LR"(<TEXINITPARAMS OVERRIDE_AUTO_SUSPEND="1" OVERRIDE_AUTO_SUSPEND_TIME="2000"
                                   ACTUAL_TICKCOUNT="50000"/>)");
    Orvo::TexInitParams params;
    params.readConfig(&node);
    // Sets the clock and the texture defaults, so it has to run before the texture is loaded.
    params.apply();
    EXPECT_EQ(Orvo::textureClock, 50000u);

    auto texture = loadFile(L"red.png");
    EXPECT_TRUE(texture->isAutoSuspend());
    EXPECT_EQ(texture->getAutoSuspendTime(), 2000u);
    texture->getRect();
    // Exactly 2000 after the start at 50000, which is not yet over the limit; 52001 is.
    Orvo::textureClock = 52000;
    tick();
    EXPECT_FALSE(texture->isSuspended());
    Orvo::textureClock = 52001;
    tick();
    EXPECT_TRUE(texture->isSuspended());
}

// A texture clock far behind the system tick (here it starts at 0): new
// textures carry the texture clock as their last use, so none is suspended
// at the next tick; the unused one goes once it idled on the texture clock.
TEST_F(TextureManagerGlTest, ClockStartingAtZeroKeepsNewTexturesUntilTheyIdleOnIt) {
    // The system tick is set far from the texture clock on purpose: a last use taken from it would
    // give 0 - 100000, which wraps to a huge idle time and would suspend both textures at the
    // first tick.
    platform::os::setTickSource([] { return 100000u; });
    Orvo::TexInitParams params;
    params.startTick = 0;
    params.autoSuspend = true;
    params.autoSuspendTime = 5000;
    params.apply();
    EXPECT_EQ(Orvo::textureClock, 0u);

    auto unused = loadFile(L"red.png");
    auto used = loadFile(L"blue.png");
    EXPECT_EQ(unused->getLastUse(), 0u);
    tick();
    EXPECT_FALSE(unused->isSuspended());
    EXPECT_FALSE(used->isSuspended());

    Orvo::textureClock = 4000;
    // Drawing at 4000 renews the last use. At 5001 this texture has idled 1001, while the
    // untouched one has idled 5001 and goes over the limit of 5000.
    used->getD3DTexture();
    Orvo::textureClock = 5001;
    tick();
    EXPECT_TRUE(unused->isSuspended());
    EXPECT_FALSE(used->isSuspended());
}

TEST_F(TextureManagerGlTest, ManagerTexturesSuspendAndComeBackUnnoticed) {
    // Textures loaded by the manager pick this up as they are made, with no call on the single
    // texture.
    Orvo::TextureDefaults::get().autoSuspend = true;
    Orvo::XMLNode description = parse(DESCRIPTION);
    TextureManager manager;
    manager.loadTextures(description, Orvo::TextureSizeLimits());
    Texture2D* red = find(manager, L"red");
    Texture2D* blue = find(manager, L"blue");
    Orvo::textureClock = 100;
    red->getRect();
    blue->getRect();
    Orvo::textureClock = 5200;
    // Drawn at the time of the tick, so red has no idle time, while blue was last touched at 100
    // and has idled 5100.
    red->getD3DTexture();
    tick();
    EXPECT_FALSE(red->isSuspended());
    EXPECT_TRUE(blue->isSuspended());
    // The rectangle is kept while the data is gone, and asking for it does not bring the data
    // back.
    EXPECT_EQ(blue->getRect(), (Orvo::TexRect{0, 0, 2, 2}));
    EXPECT_TRUE(blue->isSuspended());
    // The data is rebuilt from the image file, so the file has to be there for as long as the
    // texture may be resumed.
    const auto rebuilt = *blue->getD3DTexture();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->width(), 2u);
    EXPECT_FALSE(blue->isSuspended());
}

}  // namespace
