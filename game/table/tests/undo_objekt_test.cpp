// The history every undoable table object keeps.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/table/undo/undo_objekt.h"

namespace {

// A snapshot that records which step was applied.
class UndoMarker : public Solitaire::UndoData {
public:
    UndoMarker(std::vector<int>& applied, int value) : applied_(applied), value_(value) {}
    void apply() override { applied_.push_back(value_); }

private:
    std::vector<int>& applied_;
    int value_;
};

struct UndoHistory {
    Solitaire::UndoObjekt undo;
    std::vector<int> applied;

    void save(int value) {
        undo.save();
        undo.addStep(std::make_unique<UndoMarker>(applied, value));
    }
};

TEST(UndoObjektTest, StepsAreClampedAndReportTheChangeMade) {
    UndoHistory h;
    for (int v : {10, 11, 12, 13}) h.save(v);
    ASSERT_EQ(h.undo.getIndex(), 3);

    struct Case {
        int delta;
        int change;
        int index;
        int applied;
    };
    const Case cases[] = {
        {-1, -1, 2, 12},  // one back
        {-5, -2, 0, 10},  // beyond the oldest stops at 0
        {0, 0, 0, 10},    // no move still applies the current step
        {9, 3, 3, 13},    // beyond the newest stops at the last
    };
    for (const Case& c : cases) {
        EXPECT_EQ(h.undo.step(c.delta), c.change) << "delta " << c.delta;
        EXPECT_EQ(h.undo.getIndex(), c.index) << "delta " << c.delta;
        ASSERT_FALSE(h.applied.empty());
        EXPECT_EQ(h.applied.back(), c.applied) << "delta " << c.delta;
    }
}

TEST(UndoObjektTest, SavingAfterUndoDropsTheUndoneSteps) {
    UndoHistory h;
    for (int v : {1, 2, 3}) h.save(v);
    h.undo.step(-2);
    h.save(7);
    EXPECT_EQ(h.undo.getStepCount(), 2u);
    EXPECT_EQ(h.undo.getIndex(), 1);
    h.undo.step(0);
    EXPECT_EQ(h.applied.back(), 7);

    h.undo.truncate(1);
    EXPECT_EQ(h.undo.getStepCount(), 1u);
    EXPECT_EQ(h.undo.getIndex(), 0);
    // Truncating beyond the end keeps the index on the last step.
    h.undo.truncate(5);
    EXPECT_EQ(h.undo.getIndex(), 0);
}

// Stepping an empty history puts the index at 0 with no step there; the next
// save must put its snapshot at that index, not one past it.
TEST(UndoObjektTest, EmptyHistoryStepsToZeroAndTheNextSnapshotLandsThere) {
    UndoHistory h;
    h.undo.step(-1);
    EXPECT_EQ(h.undo.getIndex(), 0);
    EXPECT_TRUE(h.applied.empty());

    h.save(5);
    EXPECT_EQ(h.undo.getIndex(), 0);
    h.save(6);
    EXPECT_EQ(h.undo.getIndex(), 1);
    EXPECT_EQ(h.undo.step(-1), -1);
    EXPECT_EQ(h.applied.back(), 5);
}

}  // namespace
