// The comparison with kept pictures: every kept picture of the text and
// render tests matches itself, and a copy darkened as a brightness or
// tone-mapping fault would darken it fails, though each pixel alone stays
// within the per-channel tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/resources/tests/golden_image.h"

namespace {

// Every colour channel times `factor`, rounded and at most 255; alpha kept.
resourcetest::Picture scaled(const resourcetest::Picture& picture, double factor) {
    resourcetest::Picture out = picture;
    for (uint32_t& pixel : out.argb) {
        uint32_t channels = pixel & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            channels |= uint32_t(std::min(std::lround(double((pixel >> shift) & 0xFFu) * factor), 255L)) << shift;
        pixel = channels;
    }
    return out;
}

TEST(GoldenImage, EveryKeptPictureFailsFivePerCentDarker) {
    size_t pictures = 0;
    for (const char* folder : {"engine/resources/tests/golden", "engine/render/tests/golden"}) {
        const std::filesystem::path dir = resourcetest::goldenPath("x", folder).parent_path();
        ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().extension() != ".png") continue;
            SCOPED_TRACE(entry.path().filename().string());
            resourcetest::Picture kept;
            ASSERT_TRUE(resourcetest::readPicture(entry.path(), kept));
            ++pictures;
            EXPECT_TRUE(resourcetest::comparePictures(kept, kept));
            // 5 % darker (white text backgrounds leave no room to brighten).
            const resourcetest::Picture darker = scaled(kept, 0.95);
            // Each pixel alone passes: no channel moves by the tolerance.
            EXPECT_TRUE(resourcetest::comparePictures(kept, darker, 40, 12, 1.0));
            const ::testing::AssertionResult result = resourcetest::comparePictures(kept, darker);
            EXPECT_FALSE(result);
            EXPECT_NE(std::string(result.message()).find("mean luminance"), std::string::npos) << result.message();
            // A percent is within the slack.
            EXPECT_TRUE(resourcetest::comparePictures(kept, scaled(kept, 0.99)));
        }
    }
    EXPECT_GE(pictures, 7u);
}

TEST(GoldenImage, SizeAndPixelsOutsideTheToleranceFail) {
    const resourcetest::Picture kept{2, 2, {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u}};
    resourcetest::Picture other = kept;
    other.argb[1] = 0xFF405090u;  // blue 0x30 off: one pixel past a tolerance of 40
    EXPECT_TRUE(resourcetest::comparePictures(kept, other, 40, 1, 1.0));
    EXPECT_FALSE(resourcetest::comparePictures(kept, other, 40, 0, 1.0));
    const resourcetest::Picture wide{4, 1, kept.argb};
    EXPECT_FALSE(resourcetest::comparePictures(kept, wide));
}

}  // namespace
