// A frame that redraws only the part of the screen that changed leaves the
// rest of the back buffer as the last frame drew it, and leaves out the GUI
// windows that paint only outside that part. On a dealt table of the real
// program on the shipped archive, such a frame (the game clock's label
// moving on, a reminder sparkling) must look exactly like a full redraw of
// the same state.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/picture_changes.h"
#include "engine/gui/tutorial/tutorial_manager.h"
#include "game/app/tests/shipped_run_support.h"

namespace {

using PartialFrameGlTest = shippedrun::ShippedRunGlTest;

TEST_F(PartialFrameGlTest, APartialFrameOfADealtTableIsPixelForPixelAFullRedraw) {
    startAsNewPlayer();
    clickThrough(L"HM_FreiesSpiel");
    ASSERT_EQ(activeMenu(), "FREIESSPIELMENU");
    clickThrough(L"FG_StartButton", 100);
    ASSERT_EQ(activeMenu(), "INGAMEMENU");
    settle(100);
    // The pointer leaves the window, and the first game's hints over the
    // table end, as for a player who has followed them.
    mouseAt(-1.0f, -1.0f);
    for (int i = 0; i < 20 && Orvo::TutorialManager::getInstance()->getActiveStrip() != nullptr; ++i) {
        Orvo::TutorialManager::getInstance()->stopStrip();
        settle(40);
    }
    ASSERT_EQ(Orvo::TutorialManager::getInstance()->getActiveStrip(), nullptr);
    mouseAt(-1.0f, -1.0f);
    settle(40);
    // One full frame, so the back buffer holds the whole dealt table.
    Orvo::markPictureChanged();
    drawn();

    const uint64_t partialBefore = program().getPartialFramesDrawn();
    std::vector<uint32_t> partial;
    for (int i = 0; i < 400 && program().getPartialFramesDrawn() == partialBefore; ++i) {
        frame();
        partial = drawn();
    }
    ASSERT_GT(program().getPartialFramesDrawn(), partialBefore) << "the resting table drew no partial frame";

    // The same state drawn whole (no update in between).
    Orvo::markPictureChanged();
    const uint64_t partialAfter = program().getPartialFramesDrawn();
    const std::vector<uint32_t> full = drawn();
    EXPECT_EQ(program().getPartialFramesDrawn(), partialAfter) << "the second frame was not drawn whole";
    ASSERT_EQ(partial.size(), full.size());
    ASSERT_FALSE(full.empty());

    const uint32_t width = backBufferWidth();
    ASSERT_GT(width, 0u);
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < full.size(); ++i) {
        if (partial[i] == full[i]) continue;
        if (differing++ == 0) first = i;
    }
    EXPECT_EQ(differing, 0u) << "first at (" << first % width << ", " << first / width << "): partial " << std::hex
                             << partial[first] << ", full " << full[first];
}

}  // namespace
