/*
 * Checks the conversion between packed ARGB words and float colours in both directions, then the
 * componentwise arithmetic.
 */
#include "platform/math/color.h"

#include <cmath>

#include <gtest/gtest.h>

#include "near.h"

namespace platform::math {
namespace {

using testing::near;

TEST(ColorTest, FromArgbSplitsBytes) {
    // The bytes from the top are a = 0x80, r = 0xFF, g = 0x40 = 64 and b = 0.
    const Color c(0x80FF4000u);
    EXPECT_TRUE(near(c, {1.0f, 64 / 255.0f, 0.0f, 128 / 255.0f}));
    EXPECT_EQ(Color(0u), Color(0, 0, 0, 0));
    EXPECT_EQ(Color(0xFFFFFFFFu), Color(1, 1, 1, 1));
}

TEST(ColorTest, ToArgbRoundsAndClamps) {
    // g: 0.5 * 255 + 0.5 = 128 = 0x80; a: 0.25 * 255 + 0.5 = 64.25 -> 0x40.
    EXPECT_EQ(Color(1.0f, 0.5f, 0.0f, 0.25f).toArgb(), 0x40FF8000u);
    // Values above 1 clamp to 0xFF, while negative ones and NaN give 0.
    EXPECT_EQ(Color(2.0f, -1.0f, std::nanf(""), 1.0f).toArgb(), 0xFFFF0000u);
    for (uint32_t byte = 0; byte < 256; ++byte) {
        // Green runs against red and blue is scrambled, so swapping those channels shows: byte 0
        // gives 0x0000FF5A.
        const uint32_t word = (byte << 24) | (byte << 16) | ((255 - byte) << 8) | (byte ^ 0x5A);
        EXPECT_EQ(Color(word).toArgb(), word) << byte;
    }
}

TEST(ColorTest, ArithmeticLerpAndModulate) {
    const Color a(0.2f, 0.4f, 0.6f, 1.0f);
    const Color b(1.0f, 0.0f, 0.2f, 0.0f);
    EXPECT_TRUE(near(a + b, {1.2f, 0.4f, 0.8f, 1.0f}));
    EXPECT_TRUE(near(a * 0.5f, {0.1f, 0.2f, 0.3f, 0.5f}));
    EXPECT_TRUE(near(colorLerp(a, b, 0.5f), {0.6f, 0.2f, 0.4f, 0.5f}));
    EXPECT_TRUE(near(colorModulate(a, b), {0.2f, 0.0f, 0.12f, 0.0f}));
    // Alpha is kept, not inverted.
    EXPECT_TRUE(near(colorNegative(a), {0.8f, 0.6f, 0.4f, 1.0f}));
}

}  // namespace
}  // namespace platform::math
