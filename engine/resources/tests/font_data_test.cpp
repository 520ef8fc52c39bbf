/*
 * Checks that six font files from the data archive can be registered from memory and then found by
 * family, weight and slant. SetUp mounts the archive named by the ORVO_TEST_DATA folder; the test
 * reads each file through the engine's File, passes the bytes to the font registry and afterwards
 * resolves each face. The registry is shared by the process, so it is reset before and after the
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/file.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "testing/file_test_helpers.h"
#include "platform/gfx/text/font_face.h"
#include "platform/gfx/text/font_registry.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"

namespace Orvo {
namespace {

// The font files the data build packs, read from the built archive and
// registered from memory as the game's font resources are.
class FontDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::gfx::FontRegistry::resetForTests();
        const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA");
        // The assertion has to come before the dereference of run below, since the variable may be
        // unset.
        ASSERT_TRUE(run.has_value()) << "ORVO_TEST_DATA is not set";
        getFileSystem().addGOB(new GOBFile(L"BASEGOB", platform::os::fromNativePath(*run + "/brannik.gob"), 0));
        getFileSystem().buildDefaultOrder(0);
    }
    void TearDown() override { platform::gfx::FontRegistry::resetForTests(); }

    test::FileSystemGuard fileSystem;
};

TEST_F(FontDataTest, PackedFontsRegisterAndResolve) {
    struct Packed {
        const wchar_t* path;
        const char* family;
        int32_t weight;
        bool italic;
    };
    const Packed fonts[] = {
        {L"data\\fonts\\liberationsans-regular.ttf", "Liberation Sans", 400, false},
        {L"data\\fonts\\liberationsans-bold.ttf", "Liberation Sans", 700, false},
        {L"data\\fonts\\liberationsans-italic.ttf", "Liberation Sans", 400, true},
        {L"data\\fonts\\liberationsans-bolditalic.ttf", "Liberation Sans", 700, true},
        {L"data\\fonts\\dejavusans.ttf", "DejaVu Sans", 400, false},
        {L"data\\fonts\\dejavusans-bold.ttf", "DejaVu Sans", 700, false},
    };
    auto& registry = platform::gfx::FontRegistry::instance();
    // All six files are registered before the first lookup, so resolve has to choose among
    // siblings: Liberation Sans at 700 without italic must pick the bold file out of four of that
    // family.
    for (const Packed& font : fonts) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(font.path)));
        File file(L"font");
        ASSERT_TRUE(file.open(font.path, nullptr));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(file.readAll(bytes));
        uint32_t faces = 0;
        EXPECT_NE(registry.addMemoryFont(bytes.data(), bytes.size(), faces), 0u);
        // A count of one means the file holds a single face, not a collection.
        EXPECT_EQ(faces, 1u);
    }
    for (const Packed& font : fonts) {
        platform::gfx::ResolvedFace face;
        ASSERT_TRUE(registry.resolve(platform::os::utf8ToWide(font.family), font.weight, font.italic, face));
        // Memory as the source shows that the registered file was matched, not a font of the same
        // name installed on the machine.
        EXPECT_EQ(face.source, platform::gfx::FontSource::Memory);
        EXPECT_EQ(face.family, font.family);
        EXPECT_EQ(face.weight, font.weight);
        EXPECT_EQ(face.italic, font.italic);
    }
    // The engine's default face name finds the shipped metric substitute.
    platform::gfx::FontDesc desc;
    std::unique_ptr<platform::gfx::FontFace> arial;
    ASSERT_EQ(platform::gfx::FontFace::create(desc, arial), platform::gfx::RESULT_OK);
    // A machine with a real Arial may resolve to it, in which case there is nothing to check.
    // Otherwise the default description must end at the registered Liberation Sans.
    if (arial->resolved().family != "Arial") {
        EXPECT_EQ(arial->resolved().source, platform::gfx::FontSource::Memory);
        EXPECT_EQ(arial->resolved().family, "Liberation Sans");
    }
}

}  // namespace
}  // namespace Orvo
