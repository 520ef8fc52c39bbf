// Texture dumps typed at the console: files land below the user's data
// folder only, and the answer tells what was really written.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/texture_dump.h"
#include "engine/scene/tests/user_folder_support.h"
#include "platform/gfx/dds.h"
#include "platform/gfx/format.h"
#include "testing/gl_engine_device.h"

namespace {

using platform::gfx::Texture;
namespace fs = std::filesystem;

// Gives each test the base class's device and a fresh temporary directory with a UserFolder built
// on it. target() makes the textures to dump; the tests then check both the returned result and
// the files on disk.
class TextureDumpTest : public resourcetest::EngineDeviceTest {
protected:
    void SetUp() override {
        EngineDeviceTest::SetUp();
        // The process id keeps test processes that run side by side out of each other's
        // directories. What an aborted run with the same id left behind is removed first.
        root = fs::temp_directory_path() / ("orvo_dump_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        user = std::make_unique<scenetest::UserFolder>(root);
    }
    void TearDown() override {
        // The reverse of SetUp: the UserFolder goes before the directory it was built on.
        user.reset();
        fs::remove_all(root);
        EngineDeviceTest::TearDown();
    }
    // Makes a 4 x 4 render target with one level and fills it by clearing it to argb. The device's
    // own target is put back afterwards, so later drawing does not land in the new texture.
    std::shared_ptr<Texture> target(platform::gfx::Format format, uint32_t argb) {
        std::shared_ptr<Texture> t;
        EXPECT_EQ(
            device->createTexture(4, 4, 1, platform::gfx::USAGE_RENDERTARGET, format, platform::gfx::POOL_DEFAULT, t),
            platform::gfx::RESULT_OK);
        auto saved = device->getRenderTarget(0);
        device->setRenderTarget(0, t->getSurfaceLevel(0));
        device->clear(0, nullptr, platform::gfx::CLEAR_TARGET, argb, 1.0f, 0);
        device->setRenderTarget(0, saved);
        return t;
    }
    fs::path root;
    std::unique_ptr<scenetest::UserFolder> user;
};

TEST_F(TextureDumpTest, WritesBelowTheUserFolderAndTellsWhatWasWritten) {
    // One entry for each path through the dump: DDS, PNG and no texture at all. Red 0x80 is 128,
    // so the one-channel float target holds 128 / 255, about 0.502.
    std::vector<Orvo::TextureDumpEntry> entries = {
        {L"m_light_tex", target(platform::gfx::FMT_R32F, 0xFF800000u), false},
        {L"m_color_tex", target(platform::gfx::FMT_A8R8G8B8, 0xFF102030u), true},
        {L"m_missing_tex", nullptr, false},
    };
    Orvo::TextureDumpResult result = Orvo::dumpTextures(*device, L"dump\\frame1", entries);
    // Names come in the order of the entries, and the one without a texture appears in neither
    // list.
    EXPECT_EQ(result.written, (std::vector<std::wstring>{L"m_light_tex.dds", L"m_color_tex.png"}));
    EXPECT_TRUE(result.failed.empty());
    fs::path folder = user->path("dump") / "frame1";
    EXPECT_EQ(result.reply(), L"2 Texturen gespeichert in " + result.folder);
    std::ifstream in(folder / "m_light_tex.dds", std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    platform::gfx::Image image;
    ASSERT_EQ(platform::gfx::readDds(bytes.data(), bytes.size(), image), platform::gfx::RESULT_OK);
    EXPECT_EQ(image.info.format, platform::gfx::FMT_R32F);
    float texel = 0;
    std::memcpy(&texel, image.levels[0].data(), 4);
    EXPECT_EQ(texel, 128 / 255.0f);
    EXPECT_TRUE(fs::exists(folder / "m_color_tex.png"));
    EXPECT_FALSE(fs::exists(folder / "m_missing_tex.dds"));

    // What cannot be written is named in the answer.
    std::shared_ptr<platform::gfx::Surface> depth;
    device->createDepthStencilSurface(4, 4, platform::gfx::FMT_D24S8, depth);
    // The depth-stencil texture cannot be saved as DDS, so its file name, extension included, has
    // to appear under failed.
    result = Orvo::dumpTextures(*device, L"", {{L"m_depth", depth->texture(), false}});
    EXPECT_TRUE(result.written.empty());
    EXPECT_EQ(result.failed, std::vector<std::wstring>{L"m_depth.dds"});
    EXPECT_EQ(result.reply(), L"0 Texturen gespeichert in " + result.folder + L", nicht gespeichert: m_depth.dds");
}

TEST_F(TextureDumpTest, FoldersOutsideTheUserFolderAreRefused) {
    std::vector<Orvo::TextureDumpEntry> entries = {
        {L"m_color_tex", target(platform::gfx::FMT_A8R8G8B8, 0xFF102030u), true}};
    const std::wstring outside = (root / "outside").wstring();
    // In turn: a step up at once, one down and two up (which ends one above the start), an
    // absolute path, a drive, and a leading backslash.
    for (const std::wstring& typed : {std::wstring(L"..\\escape"), std::wstring(L"dump\\..\\..\\escape"), outside,
                                      std::wstring(L"C:\\dump"), std::wstring(L"\\dump")}) {
        Orvo::TextureDumpResult result = Orvo::dumpTextures(*device, typed, entries);
        EXPECT_TRUE(result.refused) << typed;
        EXPECT_TRUE(result.written.empty());
        EXPECT_EQ(result.reply(), L"Ordner nicht erlaubt, nichts gespeichert!");
    }
    // Refusal has to come before any folder is created, so not even an empty one may exist.
    EXPECT_FALSE(fs::exists(root / "escape"));
    EXPECT_FALSE(fs::exists(root / "outside"));
    // A file in the way of the folder: reported, nothing written.
    std::ofstream(user->path("taken")) << "x";
    // The name itself is allowed, so this ends in folderFailed and not in refused.
    Orvo::TextureDumpResult result = Orvo::dumpTextures(*device, L"taken", entries);
    EXPECT_TRUE(result.folderFailed);
    EXPECT_EQ(result.reply(), L"Ordner konnte nicht angelegt werden: " + result.folder);
}

}  // namespace
