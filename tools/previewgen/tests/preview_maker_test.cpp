// Where previews are written and how the table picture is scaled down.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/reset.h"
#include "tools/previewgen/preview_maker.h"

namespace {

class PreviewMakerTest : public ::testing::Test {
protected:
    void SetUp() override { orvo::testing::resetAllForTests(); }
    void TearDown() override { orvo::testing::resetAllForTests(); }
};

TEST_F(PreviewMakerTest, PreviewPathsStayBelowTheFolderInLowerCase) {
    const std::filesystem::path folder = "/stage";
    struct Case {
        const wchar_t* file;
        const char* expected;  // empty: refused
    };
    const std::vector<Case> cases = {
        {L"data\\Level\\Klondike.png", "/stage/data/level/klondike.png"},
        {L"data/level/previews/eins.png", "/stage/data/level/previews/eins.png"},
        {L"Preview.png", "/stage/preview.png"},
        {L"data\\.\\level\\\\x.png", "/stage/data/level/x.png"},
        // Paths from the catalogue that would leave the folder.
        {L"..\\evil.png", ""},
        {L"data\\..\\..\\evil.png", ""},
        {L"\\etc\\evil.png", ""},
        {L"/etc/evil.png", ""},
        {L"C:\\evil.png", ""},
        // No file at all.
        {L"", ""},
        {L"data\\level\\", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file, c.file + std::wcslen(c.file)));
        EXPECT_EQ(previewgen::previewOutputPath(folder, c.file), std::filesystem::path(c.expected));
    }
}

TEST_F(PreviewMakerTest, ShrinkingAveragesThePixelsEachOutputPixelCovers) {
    // 4 x 2: a white and a black column pair on the left, red on the right.
    const std::vector<uint32_t> source = {0xFFFFFFFFu, 0xFF000000u, 0xFFFF0000u, 0xFFFF0000u,
                                          0xFFFFFFFFu, 0xFF000000u, 0xFFFF0000u, 0xFFFF0000u};
    const std::vector<uint32_t> two = previewgen::shrinkPixels(source, 4, 2, 2, 1);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], 0xFF808080u) << "white and black average to grey";
    EXPECT_EQ(two[1], 0xFFFF0000u);
    // The same size keeps every pixel; a source too small for its size
    // gives a black picture instead of reading past its end.
    EXPECT_EQ(previewgen::shrinkPixels(source, 4, 2, 4, 2), source);
    EXPECT_EQ(previewgen::shrinkPixels({1u, 2u}, 4, 2, 2, 1), std::vector<uint32_t>(2, 0u));
}

}  // namespace
