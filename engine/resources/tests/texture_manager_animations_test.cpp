// The animation templates of the global texture manager: found by exact
// name, the first description of a name wins, textures loaded into the
// manager, and the templates of the built data archive.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "animation_test_support.h"
#include "testing/config_test_helpers.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/resources/animations/texture_2d_animation.h"
#include "platform/os/folders.h"

namespace {

using animtest::parse;
using Orvo::Texture2DAnimation;

using orvotest::DeathLog;

using TextureManagerAnimationsTest = animtest::AnimationTest;

TEST_F(TextureManagerAnimationsTest, FirstDescriptionOfANameWinsAndLookupIsExact) {
    addTexture(L"strip", 64, 16);
    Orvo::XMLNode file = parse(
        LR"(<ANIMATIONS>
        <ANIMATION_2D NAME="Walk" ANIMSPEED="5"><FRAMES TEXTUR="strip"/></ANIMATION_2D>
        <ANIMATION_2D NAME="Walk" ANIMSPEED="7"/>
        <ANIMATION_2D NAME="Run"/>
        <ANIMATION_2D/>
    </ANIMATIONS>)");
    Orvo::TextureManager& registry = *Orvo::TextureManager::getInstance();
    registry.loadAnimations(file);
    ASSERT_EQ(registry.getAnimations().size(), 3u);
    Texture2DAnimation* walk = registry.getAnimation(L"Walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_FLOAT_EQ(walk->getSpeed(), 5.0f);
    EXPECT_EQ(walk->getFrameCount(), 1u);
    EXPECT_EQ(walk->getRefCount(), 1);
    EXPECT_NE(registry.getAnimation(L"Run"), nullptr);
    EXPECT_EQ(registry.getAnimation(L"walk"), nullptr);
    EXPECT_EQ(registry.getAnimation(L"Walk "), nullptr);
    EXPECT_EQ(registry.getAnimation(L"missing"), nullptr);

    // Loading the same file again adds only what has no name.
    registry.loadAnimations(file);
    EXPECT_EQ(registry.getAnimations().size(), 4u);
    EXPECT_EQ(registry.getAnimation(L"Walk"), walk);

    // The manager releases its templates when it goes.
    DeathLog deaths;
    deaths.watch(*walk);
    Orvo::TextureManager::resetForTests();
    EXPECT_EQ(deaths.names, std::vector<std::wstring>{L"Walk"});
}

TEST_F(TextureManagerAnimationsTest, DescriptionTexturesGoToTheGlobalManagerOrStayPrivate) {
    Orvo::TextureDefaults::get().suspendOnLoad = true;
    // Textures that fail to load are dropped: no files exist here.
    Orvo::XMLNode file = parse(
        LR"(<ANIMATIONS>
        <TEXTURES><TEXTUR2D NAME="gone"><FILE FILENAME="no_such.png"/></TEXTUR2D></TEXTURES>
        <ANIMATION_2D NAME="a" RELOAD_ON_CLONE="1">
            <TEXTURES><TEXTUR2D NAME="private"><FILE FILENAME="no_such.png"/></TEXTUR2D></TEXTURES>
        </ANIMATION_2D>
    </ANIMATIONS>)");
    Orvo::TextureManager::getInstance()->loadAnimations(file);
    EXPECT_TRUE(Orvo::TextureManager::getInstance()->getTextures2D().empty());
    Texture2DAnimation* a = Orvo::TextureManager::getInstance()->getAnimation(L"a");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->reloadsOnClone());
    std::unique_ptr<Texture2DAnimation> copy(a->clone());
    EXPECT_EQ(copy->getFrameCount(), 0u);
}

// The templates the game ships, read from the built archive.
TEST_F(TextureManagerAnimationsTest, MouseCursorFromTheBuiltArchive) {
    const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA");
    ASSERT_TRUE(run.has_value()) << "ORVO_TEST_DATA is not set";
    Orvo::resetFileSystem();
    Orvo::getFileSystem().addGOB(new Orvo::GOBFile(L"BASEGOB", platform::os::fromNativePath(*run + "/brannik.gob"), 0));
    Orvo::getFileSystem().buildDefaultOrder(0);
    // Only the image information is read: no device is needed.
    Orvo::TextureDefaults::get().suspendOnLoad = true;

    Orvo::XMLNode mouse;
    ASSERT_TRUE(Orvo::loadConfig(mouse, L"data\\menu\\mouse.ani", Orvo::CONFIG_SOURCE_FILE));
    Orvo::TextureManager::getInstance()->loadAnimations(mouse);
    Texture2DAnimation* cursor = Orvo::TextureManager::getInstance()->getAnimation(L"MOUSE_CURSOR1");
    ASSERT_NE(cursor, nullptr);
    ASSERT_EQ(cursor->getFrameCount(), 1u);
    EXPECT_EQ(cursor->getFrame(0)->source, (Orvo::TexRect{0, 0, 32, 32}));
    EXPECT_FLOAT_EQ(cursor->getWidth(), 32.0f);
    EXPECT_FLOAT_EQ(cursor->getHeight(), 32.0f);
    EXPECT_TRUE(cursor->isPlaying());

    std::unique_ptr<Texture2DAnimation> mine(cursor->clone());
    double step = 0.5;
    mine->update(step);
    EXPECT_EQ(&mine->getCurrentFrame().texture.get()->getName(), &cursor->getFrame(0)->texture.get()->getName());
    Orvo::resetFileSystem();
}

}  // namespace
