// Target edges per display size and quality, and the CLEAR words.

#include <gtest/gtest.h>

#include "engine/render/pass_targets.h"

namespace {

TEST(PassTargets, EdgesFollowTheLargerDisplaySideAndQuality) {
    struct Case {
        int32_t quality;
        uint32_t width, height, edge;
    };
    // The rows fit the larger side divided by 4, 2 or 1 for quality 1, 2 or 3, fraction dropped,
    // then rounded up to a power of two: 1025 / 2 = 512 stays, 1280 / 2 = 640 gives 1024. Quality
    // 0 gives 0; -1 gives 1024 even on 64x64.
    const Case cases[] = {
        {1, 1280, 720, 512},   {2, 1280, 720, 1024}, {3, 1280, 720, 2048}, {1, 1024, 768, 256},  {2, 1024, 768, 512},
        {3, 1024, 768, 1024},  {3, 720, 1280, 2048}, {0, 1280, 720, 0},    {7, 1280, 720, 1024}, {-1, 64, 64, 1024},
        {3, 1920, 1080, 2048}, {1, 3, 2, 1},         {2, 1025, 10, 512},   {3, 1025, 10, 2048},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Orvo::targetEdgeForQuality(c.quality, c.width, c.height), c.edge)
            << "quality " << c.quality << " on " << c.width << "x" << c.height;
}

TEST(PassTargets, ClearWordsAddTheirBits) {
    // COLOR counts 1, ZBUFFER 2 and STENCIL 4, in whatever order or spacing; lower-case words add
    // nothing.
    const std::pair<const wchar_t*, uint32_t> cases[] = {
        {L"COLOR ZBUFFER", 3},         {L"ZBUFFER", 2}, {L"STENCIL COLOR", 5},
        {L"COLOR ZBUFFER STENCIL", 7}, {L"", 0},        {L"color zbuffer", 0},
        {L"  ZBUFFER   COLOR ", 3},
    };
    for (const auto& [words, flags] : cases) EXPECT_EQ(Orvo::clearFlagsFromWords(words), flags) << words;
}

}  // namespace
