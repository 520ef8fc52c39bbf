// The areas a frame redraws: changes far apart stay apart (each is a pass
// of its own), changes close together or overlapping are drawn as one, and
// never more than a few passes, whatever was marked; every marked pixel
// stays inside an area taken.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/picture_changes.h"

namespace {

using Orvo::PictureArea;

// Edges may coincide, so an area counts as inside itself.
bool inside(const PictureArea& inner, const PictureArea& outer) {
    return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::vector<PictureArea> taken() {
    std::vector<PictureArea> areas;
    Orvo::takeChangedAreas(areas);
    return areas;
}

// Marks are kept outside the tests, behind free functions, and taking them is what clears them.
// Without this call, marks left by an earlier case or test would show up in the next result.
void forgetEarlierChanges() {
    std::vector<PictureArea> areas;
    Orvo::takeChangedAreas(areas);
}

TEST(PictureChanges, AreasAreJoinedOnlyWhenOnePassCostsLessThanTwo) {
    struct Case {
        const char* what;
        std::vector<PictureArea> marked;
        std::vector<PictureArea> expected;
    };
    // Joining is not decided by pixel count alone: the two 10 by 10 areas cover 200 pixels and
    // their union 400, yet one area is expected. The far pair of the bridging case would double
    // from 20000 to 40000 pixels if joined, but the third area overlaps both by 10 pixels and
    // pulls all three into one.
    const std::vector<Case> cases = {
        {"one area", {{10, 20, 30, 40}}, {{10, 20, 30, 40}}},
        {"a clock top right and a sign at the bottom",
         {{900, 10, 1000, 40}, {500, 700, 650, 760}},
         {{900, 10, 1000, 40}, {500, 700, 650, 760}}},
        {"overlapping", {{0, 0, 100, 100}, {50, 50, 150, 150}}, {{0, 0, 150, 150}}},
        {"the same area twice", {{5, 5, 50, 50}, {5, 5, 50, 50}}, {{5, 5, 50, 50}}},
        {"a sign's old and new place next to each other",
         {{100, 100, 150, 150}, {104, 102, 154, 152}},
         {{100, 100, 154, 152}}},
        {"small areas a few pixels apart", {{0, 0, 10, 10}, {30, 0, 40, 10}}, {{0, 0, 40, 10}}},
        {"a third area that bridges two far ones",
         {{0, 0, 100, 100}, {300, 0, 400, 100}, {90, 0, 310, 100}},
         {{0, 0, 400, 100}}},
        {"empty areas", {{10, 10, 10, 50}, {10, 10, 50, 5}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forgetEarlierChanges();
        const uint64_t before = Orvo::pictureChangeCount();
        for (const PictureArea& area : c.marked) Orvo::markPictureChangedIn(area);
        // The count runs on across cases, so only its growth is compared. Empty areas count too:
        // the last case adds 2 although nothing is taken.
        EXPECT_EQ(Orvo::pictureChangeCount(), before + c.marked.size());
        std::vector<PictureArea> areas;
        EXPECT_EQ(Orvo::takeChangedAreas(areas), !c.expected.empty());
        // Stops here on a mismatch, since the loop below indexes both lists. It also fixes the
        // order in which areas come back.
        ASSERT_EQ(areas.size(), c.expected.size());
        for (size_t i = 0; i < areas.size(); ++i) {
            EXPECT_EQ(areas[i].left, c.expected[i].left) << i;
            EXPECT_EQ(areas[i].top, c.expected[i].top) << i;
            EXPECT_EQ(areas[i].right, c.expected[i].right) << i;
            EXPECT_EQ(areas[i].bottom, c.expected[i].bottom) << i;
        }
    }
}

TEST(PictureChanges, ManyFarAreasAreJoinedDownToTheLimitAndStillCoverEveryChange) {
    forgetEarlierChanges();
    std::vector<PictureArea> marked;
    // A grid of small areas 200 pixels apart, and a wide one.
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) marked.push_back({x * 200, y * 200, x * 200 + 20, y * 200 + 20});
    // Twelve squares end at x 620 and y 420; this strip makes thirteen areas and lies 280 pixels
    // below them.
    marked.push_back({0, 700, 1000, 710});
    for (const PictureArea& area : marked) Orvo::markPictureChangedIn(area);
    const std::vector<PictureArea> areas = taken();
    ASSERT_FALSE(areas.empty());
    EXPECT_LE(areas.size(), Orvo::MAX_CHANGED_AREAS);
    for (const PictureArea& area : marked) {
        bool covered = false;
        // One pass must hold the whole marked area; two passes covering half each would not count.
        for (const PictureArea& pass : areas) covered = covered || inside(area, pass);
        EXPECT_TRUE(covered) << area.left << "," << area.top;
    }
    // The closest neighbours were joined: no pass spans the whole grid.
    for (const PictureArea& pass : areas) EXPECT_FALSE(inside({0, 0, 620, 420}, pass));
}

TEST(PictureChanges, AChangeWithoutAnAreaMakesTheFrameWholeAndATakeStartsOver) {
    forgetEarlierChanges();
    Orvo::markPictureChangedIn({0, 0, 10, 10});
    Orvo::markPictureChanged();
    // An area marked after the whole-frame change must not turn the frame back into a partial one.
    Orvo::markPictureChangedIn({500, 500, 510, 510});
    // Filled beforehand to show that a take empties the list even when it returns false.
    std::vector<PictureArea> areas{{1, 2, 3, 4}};
    EXPECT_FALSE(Orvo::takeChangedAreas(areas));
    EXPECT_TRUE(areas.empty());
    // Nothing since: nothing to draw in part either.
    EXPECT_FALSE(Orvo::takeChangedAreas(areas));
    // The take above also cleared the whole-frame state, so this area now comes back alone.
    Orvo::markPictureChangedIn({500, 500, 510, 510});
    EXPECT_TRUE(Orvo::takeChangedAreas(areas));
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].left, 500);
}

}  // namespace
