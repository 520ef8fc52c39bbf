// The changed part of a picture as a few rectangles: merged where they meet,
// bounded in number, cut to the picture.

#include "platform/gfx/changed_region.h"

#include <gtest/gtest.h>

namespace platform::gfx {
namespace {

// Comparing vectors also fixes the order of the result, so a change in how merges are placed in
// the list fails here even if the area is right.
TEST(ChangedRegion, RectanglesThatMeetAreMergedOthersKept) {
    struct Case {
        const char* what;
        std::vector<Rect> added;
        std::vector<Rect> expected;
    };
    // An empty rectangle is one of no width, as {5, 5, 5, 9}, or with its right edge before its
    // left, as {3, 3, 1, 4}. Sharing an edge counts as meeting.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"empty rectangles", {{5, 5, 5, 9}, {3, 3, 1, 4}}, {}},
        {"apart", {{0, 0, 4, 4}, {10, 0, 14, 4}}, {{0, 0, 4, 4}, {10, 0, 14, 4}}},
        {"overlapping", {{0, 0, 4, 4}, {2, 2, 6, 6}}, {{0, 0, 6, 6}}},
        {"touching at an edge", {{0, 0, 4, 4}, {4, 0, 8, 4}}, {{0, 0, 8, 4}}},
        {"one inside another", {{0, 0, 10, 10}, {2, 2, 4, 4}}, {{0, 0, 10, 10}}},
        // The third bridges the first two, whose merge then reaches nothing new.
        {"a bridge", {{0, 0, 2, 2}, {8, 0, 10, 2}, {1, 0, 9, 1}}, {{0, 0, 10, 2}}},
        // The merge of the last two grows over the first.
        {"a merge that reaches a third", {{5, 5, 6, 6}, {0, 0, 2, 10}, {2, 0, 10, 2}}, {{0, 0, 10, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChangedRegion region;
        for (const Rect& r : c.added) region.add(r);
        EXPECT_EQ(region.rects(), c.expected);
        EXPECT_EQ(region.empty(), c.expected.empty());
        EXPECT_FALSE(region.all());
    }
}

TEST(ChangedRegion, TooManyRectanglesBecomeTheirBounds) {
    ChangedRegion region;
    // Each is 2 wide at steps of 10, so gaps of 8 keep them apart and the list fills exactly to
    // its limit.
    for (int32_t i = 0; i < int32_t(ChangedRegion::MAX_RECTS); ++i) region.add(Rect{i * 10, 0, i * 10 + 2, 2});
    EXPECT_EQ(region.rects().size(), ChangedRegion::MAX_RECTS);
    // Meets none of the others, so only the limit can force the collapse into one bounding
    // rectangle.
    region.add(Rect{0, 50, 2, 52});
    EXPECT_EQ(region.rects(), (std::vector<Rect>{{0, 0, int32_t(ChangedRegion::MAX_RECTS - 1) * 10 + 2, 52}}));
}

TEST(ChangedRegion, AllTakesInEverythingUntilCleared) {
    ChangedRegion region, other;
    region.add(Rect{0, 0, 4, 4});
    other.addAll();
    // Adding a region that is `all` makes the receiver `all` too and drops its own rectangles. The
    // list is then empty although the region is not, so callers need within() to get the area.
    region.add(other);
    EXPECT_TRUE(region.all());
    region.add(Rect{1, 1, 2, 2});
    EXPECT_TRUE(region.rects().empty());
    EXPECT_EQ(region.within(64, 32), (std::vector<Rect>{{0, 0, 64, 32}}));
    region.clear();
    EXPECT_TRUE(region.empty());
    EXPECT_TRUE(region.within(64, 32).empty());
}

TEST(ChangedRegion, WithinCutsToThePictureAndSeesWhenItCoversIt) {
    ChangedRegion region;
    // In a 64x32 picture this is cut to {0, 10, 4, 32} and the next to {60, 0, 64, 2}; the third
    // lies wholly outside and vanishes.
    region.add(Rect{-5, 10, 4, 40});
    region.add(Rect{60, -3, 70, 2});
    region.add(Rect{100, 100, 120, 120});
    EXPECT_EQ(region.within(64, 32), (std::vector<Rect>{{0, 10, 4, 32}, {60, 0, 64, 2}}));
    // Reaches one pixel past the picture on each side. The cut result is the whole picture, yet
    // all() stays false, since the region itself knows no picture size.
    region.add(Rect{-1, -1, 65, 33});
    EXPECT_FALSE(region.all());
    EXPECT_EQ(region.within(64, 32), (std::vector<Rect>{{0, 0, 64, 32}}));
}

}  // namespace
}  // namespace platform::gfx
