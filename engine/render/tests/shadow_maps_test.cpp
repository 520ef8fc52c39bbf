// Split distances of parallel-split shadow maps and the shadow keywords.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/shadow_maps.h"

namespace {

// N splits give N + 1 distances, with the near distance first and the far distance last.
TEST(ShadowMaps, SplitDistancesBlendLogarithmicAndUniform) {
    struct Case {
        int32_t splits;
        float lambda, nearD, farD;
        std::vector<float> expected;
    };
    const float logMid = float(std::sqrt(100.0));
    // The first row by hand: the uniform middle is (1 + 100) / 2 = 50.5, the logarithmic one 10,
    // and lambda 0.5 gives 0.5 * 10 + 0.5 * 50.5 = 30.25.
    const Case cases[] = {
        {2, 0.5f, 1, 100, {1, 30.25f, 100}},
        {2, 0.0f, 1, 100, {1, 50.5f, 100}},   // uniform
        {2, 1.0f, 1, 100, {1, logMid, 100}},  // logarithmic
        {2, -3.0f, 1, 100, {1, 50.5f, 100}},  // below the range: uniform
        {2, 7.0f, 1, 100, {1, logMid, 100}},  // above it: logarithmic
        {4, 0.0f, 2, 10, {2, 4, 6, 8, 10}},
        {1, 0.5f, 0.5f, 300, {0.5f, 300}},
        {0, 0.5f, 1, 100, {100}},  // no splits: the far distance alone
    };
    // The size must be asserted before the values, since the inner loop indexes expected by the
    // size of d.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.splits << " splits, lambda " << c.lambda);
        std::vector<float> d = Orvo::computeSplitDistances(c.splits, c.lambda, c.nearD, c.farD);
        ASSERT_EQ(d.size(), c.expected.size());
        for (size_t i = 0; i < d.size(); ++i) EXPECT_NEAR(d[i], c.expected[i], 1e-4f) << i;
    }
}

TEST(ShadowMaps, QualityKeywordsAndEdges) {
    // Keywords match by exact case: lower-case high and the empty word both end at 1, the same
    // quality as LOW.
    const std::pair<const wchar_t*, int32_t> keywords[] = {{L"HIGH", 3}, {L"MEDIUM", 2}, {L"NONE", 0},
                                                           {L"LOW", 1},  {L"high", 1},   {L"", 1}};
    for (const auto& [word, quality] : keywords) EXPECT_EQ(Orvo::shadowQualityFromKeyword(word), quality) << word;
    // Quality 0 has no map, hence edge 0; from 1 to 3 each step doubles the edge.
    EXPECT_EQ(Orvo::shadowMapEdge(0), 0u);
    EXPECT_EQ(Orvo::shadowMapEdge(1), 1024u);
    EXPECT_EQ(Orvo::shadowMapEdge(2), 2048u);
    EXPECT_EQ(Orvo::shadowMapEdge(3), 4096u);
}

}  // namespace
