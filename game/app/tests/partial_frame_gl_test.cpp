// A frame that redraws only the part of the screen that changed leaves the
// rest of the back buffer as the last frame drew it, and leaves out the GUI
// windows that paint only outside that part. On a dealt table of the real
// program on the shipped archive, such a frame (the game clock's label
// moving on, a reminder sparkling) must look exactly like a full redraw of
// the same state; and an update that changed nothing brings no frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <vector>

#include "engine/core/picture_changes.h"
#include "engine/gui/controls/gui_progress_bar.h"
#include "engine/gui/tutorial/tutorial_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "game/app/tests/shipped_run_support.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "platform/gfx/device.h"

namespace {

class PartialFrameGlTest : public shippedrun::ShippedRunGlTest {
protected:
    // A dealt table of a free game left alone: the pointer out of the
    // window, and the first game's hints over the table ended, as for a
    // player who has followed them.
    void restingDealtTable() {
        ASSERT_NO_FATAL_FAILURE(startAsNewPlayerInAFreeGame(100));
        mouseAt(-1.0f, -1.0f);
        for (int i = 0; i < 20 && Orvo::TutorialManager::getInstance()->getActiveStrip() != nullptr; ++i) {
            Orvo::TutorialManager::getInstance()->stopStrip();
            settle(40);
        }
        ASSERT_EQ(Orvo::TutorialManager::getInstance()->getActiveStrip(), nullptr);
        mouseAt(-1.0f, -1.0f);
        settle(40);
    }
};

TEST_F(PartialFrameGlTest, APartialFrameOfADealtTableIsPixelForPixelAFullRedraw) {
    ASSERT_NO_FATAL_FAILURE(restingDealtTable());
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
    // The window got only the changed part, and shows the whole picture.
    platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
    const std::vector<platform::gfx::Rect>& copied = device->lastPresentCopy();
    ASSERT_FALSE(copied.empty());
    EXPECT_FALSE(copied.size() == 1 && uint32_t(copied[0].width()) == device->getBackBuffer()->width() &&
                 uint32_t(copied[0].height()) == device->getBackBuffer()->height())
        << "the partial frame was copied to the window whole";
    const std::vector<uint32_t> window = shown();
    ASSERT_EQ(window.size(), partial.size()) << "the picture was scaled into the window";
    EXPECT_TRUE(window == partial) << "the window does not show the partial frame's picture";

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

// Two changes far apart in one frame (the clock top right, a sign at the
// bottom) are two clipped passes: each shows exactly what a whole frame
// shows there, and the screen between them is left as it was.
TEST_F(PartialFrameGlTest, TwoFarApartChangesRedrawBothAndNothingBetween) {
    ASSERT_NO_FATAL_FAILURE(restingDealtTable());
    Orvo::markPictureChanged();
    const std::vector<uint32_t> full = drawn();
    const uint32_t width = backBufferWidth();
    ASSERT_GT(width, 0u);
    ASSERT_FALSE(full.empty());
    const int32_t height = int32_t(full.size() / width);

    platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
    ASSERT_NE(device, nullptr);
    constexpr uint32_t marker = 0xFFFF00FFu;
    device->clear(0, nullptr, platform::gfx::CLEAR_TARGET, marker, 1.0f, 0);
    const Orvo::PictureArea topRight{int32_t(width) - 130, 8, int32_t(width) - 10, 48};
    const Orvo::PictureArea bottom{int32_t(width) / 2 - 90, height - 70, int32_t(width) / 2 + 60, height - 10};
    const uint64_t partialBefore = program().getPartialFramesDrawn();
    Orvo::markPictureChangedIn(topRight);
    Orvo::markPictureChangedIn(bottom);
    const std::vector<uint32_t> partial = drawn();
    EXPECT_EQ(program().getPartialFramesDrawn(), partialBefore + 1);
    ASSERT_EQ(partial.size(), full.size());

    auto in = [](const Orvo::PictureArea& a, int32_t x, int32_t y) {
        return x >= a.left && x < a.right && y >= a.top && y < a.bottom;
    };
    size_t wrongInside = 0, repaintedOutside = 0, firstWrong = 0, firstRepainted = 0;
    for (size_t i = 0; i < full.size(); ++i) {
        const int32_t x = int32_t(i % width), y = int32_t(i / width);
        if (in(topRight, x, y) || in(bottom, x, y)) {
            if (partial[i] != full[i] && wrongInside++ == 0) firstWrong = i;
        } else if (partial[i] != marker && repaintedOutside++ == 0) {
            firstRepainted = i;
        }
    }
    EXPECT_EQ(wrongInside, 0u) << "first at (" << firstWrong % width << ", " << firstWrong / width << "): partial "
                               << std::hex << partial[firstWrong] << ", full " << full[firstWrong];
    EXPECT_EQ(repaintedOutside, 0u) << "first at (" << firstRepainted % width << ", " << firstRepainted / width << ")";
}

// The rule behind those frames, on the same table: an update in which
// nothing on it changed marks no change, so the main loop draws and
// presents nothing for it; an update that changed a part (the clock's label
// moving on) brings a frame that draws that part only. The back buffer,
// painted one colour behind the game's back, keeps that colour everywhere
// else.
TEST_F(PartialFrameGlTest, OnARestingTableOnlyChangedPartsAreDrawn) {
    ASSERT_NO_FATAL_FAILURE(restingDealtTable());
    Orvo::markPictureChanged();
    drawn();
    platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
    ASSERT_NE(device, nullptr);
    constexpr uint32_t marker = 0xFFFF00FFu;
    device->clear(0, nullptr, platform::gfx::CLEAR_TARGET, marker, 1.0f, 0);

    // Two seconds of updates, each followed by a frame only when it marked
    // a change, as the main loop does.
    const uint64_t presentedBefore = program().getFramesPresented();
    const uint64_t partialBefore = program().getPartialFramesDrawn();
    int still = 0, changed = 0;
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 40; ++i) {
        const uint64_t changes = Orvo::pictureChangeCount();
        frame();
        if (Orvo::pictureChangeCount() == changes) {
            ++still;
            continue;
        }
        ++changed;
        pixels = drawn();
    }
    EXPECT_GT(still, 30) << "the resting table marked changes in most updates";
    ASSERT_GE(changed, 1) << "the clock brought no change in two seconds";
    EXPECT_EQ(program().getFramesPresented() - presentedBefore, uint64_t(changed));
    EXPECT_EQ(program().getPartialFramesDrawn() - partialBefore, uint64_t(changed))
        << "a change on the resting table drew the whole screen";
    ASSERT_FALSE(pixels.empty());
    const size_t kept = size_t(std::count(pixels.begin(), pixels.end(), marker));
    EXPECT_LT(kept, pixels.size()) << "the changed part was not drawn";
    EXPECT_GT(kept, pixels.size() * 9 / 10) << "a partial frame drew far outside the part that changed";
}

// The cards' part of the picture's check is taken again only after a card
// changed: on a resting table the updates leave the cards alone, and every
// kind of change to a resting card (one that steps and one that does not)
// still marks the picture changed at the next update.
TEST_F(PartialFrameGlTest, RestingCardsAreLookedAtAgainOnlyAfterACardChanged) {
    ASSERT_NO_FATAL_FAILURE(restingDealtTable());
    Solitaire::Kartenmanager* table = Solitaire::Kartenmanager::getInstance();
    Solitaire::Karte* card = nullptr;
    for (Solitaire::Karte* candidate : table->getCards()) {
        if (candidate != nullptr && candidate->isVisible() && candidate->getFaceUpAmount(true) > 0.99f)
            card = candidate;
    }
    ASSERT_NE(card, nullptr);
    const Solitaire::Karte::Vec2 place = card->getPosition(false);
    struct Change {
        const char* what;
        std::function<void()> apply, undo;
    };
    const Change changes[] = {
        {"hidden at once", [&] { card->setVisible(false, 0.0f); }, [&] { card->setVisible(true, 0.0f); }},
        {"marked", [&] { card->setMouseState(Solitaire::SELECT_TIP1, Solitaire::MOUSE_STATE_FOREVER); },
         [&] { card->setMouseState(Solitaire::SELECT_NONE, Solitaire::MOUSE_STATE_EXPIRED); }},
        {"moved",
         [&] {
             card->moveTo({place.x + 40.0f, place.y}, 1.0f, 0.0f);
         },
         [&] { card->moveTo(place, 1.0f, 0.0f); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // At rest: the cards' part is not looked at again.
        settle(40);
        const uint64_t walks = program().getCardPictureWalks();
        frames(20);
        EXPECT_EQ(program().getCardPictureWalks(), walks) << "the resting cards were looked through";
        const uint64_t pictureChanges = Orvo::pictureChangeCount();
        change.apply();
        frame();
        EXPECT_NE(Orvo::pictureChangeCount(), pictureChanges) << "the card's change marked no change of the picture";
        EXPECT_GT(program().getCardPictureWalks(), walks);
        change.undo();
        frame();
    }
}

// The table is drawn by its GUI window; a GUI without that window still
// shows the table, drawn by the frame itself. The frame keeps the window it
// found, so a window taken out of the GUI, renamed or replaced must be
// noticed at the next frame, and one put back must take over again.
TEST_F(PartialFrameGlTest, TheFrameDrawsTheTableItselfExactlyWhileNoWindowShowsIt) {
    ASSERT_NO_FATAL_FAILURE(restingDealtTable());
    const Orvo::Ref<Orvo::GUIWindow> table(find(L"I_DRAW"));
    ASSERT_NE(table, nullptr);
    Orvo::GUIWindow* parent = table->getParent();
    ASSERT_NE(parent, nullptr);
    // Whether a whole frame drew the table without a window.
    auto drawnWithoutWindow = [this] {
        const uint64_t before = program().getTablesDrawnWithoutWindow();
        Orvo::markPictureChanged();
        drawn();
        return program().getTablesDrawnWithoutWindow() != before;
    };
    EXPECT_FALSE(drawnWithoutWindow());
    table->getOptions().visible = false;
    EXPECT_FALSE(drawnWithoutWindow()) << "a hidden window still shows the table";
    table->getOptions().visible = true;

    const Orvo::Ref<Orvo::GUIWindow> stranger = Orvo::Ref<Orvo::GUIWindow>::adopt(new Orvo::GUIWindow(L"I_DRAW"));
    struct Away {
        const char* what;
        std::function<void()> leave, comeBack;
    };
    const Away aways[] = {
        {"taken out of the GUI", [&] { parent->removeChild(table.get()); }, [&] { parent->addChild(table.get()); }},
        {"renamed", [&] { table->setName(L"I_DRAW_AWAY"); }, [&] { table->setName(L"I_DRAW"); }},
        {"replaced by another window of that name",
         [&] {
             parent->removeChild(table.get());
             parent->addChild(stranger.get());
         },
         [&] {
             parent->removeChild(stranger.get());
             parent->addChild(table.get());
         }},
    };
    for (const Away& away : aways) {
        SCOPED_TRACE(away.what);
        away.leave();
        const bool replaced = find(L"I_DRAW") != nullptr;
        EXPECT_NE(drawnWithoutWindow(), replaced);
        EXPECT_NE(drawnWithoutWindow(), replaced) << "at the second frame";
        away.comeBack();
        EXPECT_EQ(find(L"I_DRAW"), table.get());
        EXPECT_FALSE(drawnWithoutWindow()) << "the window put back shows the table again";
    }
}
// After a deal, and after a hint, the tip bar fills for ten seconds. From
// the moment the cards rest again (dealt, or their hint marks ended), the
// growing bar is drawn by frames that redraw its own part of the screen,
// each when its fill has reached another pixel, not at every update; the
// back buffer, painted one colour behind the game's back, keeps that colour
// everywhere but in the bar and the game's clock, and the bar shows its
// fill.
TEST_F(PartialFrameGlTest, TheTipBarFillingAfterADealOrAHintRedrawsOnlyItsOwnPart) {
    ASSERT_NO_FATAL_FAILURE(restingDealtTable());
    auto* bar = dynamic_cast<Orvo::GUIProgressBar*>(find(L"I_TIPP"));
    const Orvo::GUIWindow* clock = find(L"I_Time");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(clock, nullptr);
    platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
    ASSERT_NE(device, nullptr);
    const uint32_t width = backBufferWidth();
    ASSERT_GT(width, 0u);

    struct Trigger {
        const char* what;
        std::function<void()> start;
    };
    const Trigger triggers[] = {
        {"a deal",
         [this] {
             clickOn(L"I_Menu");
             frames(30);
             ASSERT_EQ(activeMenu(), "PAUSEMENU");
             clickOn(L"P_NEUSTART");
         }},
        {"a hint", [this] { clickOn(L"I_TIPP"); }},
    };
    for (const Trigger& trigger : triggers) {
        SCOPED_TRACE(trigger.what);
        for (int i = 0; i < 400 && (bar->getFraction() < 1.0f || !bar->getOptions().enabled); ++i) frame();
        ASSERT_GE(bar->getFraction(), 1.0f) << "the bar was not full before";
        mouseAt(-1.0f, -1.0f);
        frames(5);
        ASSERT_NO_FATAL_FAILURE(trigger.start());
        mouseAt(-1.0f, -1.0f);
        ASSERT_EQ(activeMenu(), "INGAMEMENU");
        ASSERT_LT(bar->getFraction(), 0.1f) << "the bar did not start again";

        // The cards fly in or jiggle with their marks: whole frames, each
        // change drawn as the main loop draws it, until they rest.
        for (int i = 0; i < 200 && !table().cardsAtRest(); ++i) {
            const uint64_t changes = Orvo::pictureChangeCount();
            frame();
            if (Orvo::pictureChangeCount() != changes) program().render();
        }
        ASSERT_TRUE(table().cardsAtRest());
        ASSERT_LT(bar->getFraction(), 0.6f);
        const float startFraction = bar->getFraction();
        Orvo::markPictureChanged();
        drawn();
        constexpr uint32_t marker = 0xFFFF00FFu;
        device->clear(0, nullptr, platform::gfx::CLEAR_TARGET, marker, 1.0f, 0);

        // The rest of the fill.
        const Orvo::FRect barRect = bar->getScreenRect();
        const Orvo::FRect clockRect = clock->getScreenRect();
        auto inside = [](const platform::gfx::Rect& r, const Orvo::FRect& area) {
            return float(r.left) >= area.x_min - 4.0f && float(r.top) >= area.y_min - 4.0f &&
                   float(r.right) <= area.x_max + 4.0f && float(r.bottom) <= area.y_max + 4.0f;
        };
        const uint64_t partialBefore = program().getPartialFramesDrawn();
        int updates = 0, drawnFrames = 0, strayCopies = 0;
        std::ostringstream firstStray;
        for (; updates < 300 && bar->getFraction() < 1.0f; ++updates) {
            const uint64_t changes = Orvo::pictureChangeCount();
            frame();
            if (Orvo::pictureChangeCount() == changes) continue;
            program().render();
            // The first present copies all that the paint behind the game's
            // back changed.
            if (drawnFrames++ == 0) continue;
            for (const platform::gfx::Rect& r : device->lastPresentCopy()) {
                if (inside(r, barRect) || inside(r, clockRect)) continue;
                if (strayCopies++ == 0)
                    firstStray << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
            }
        }
        ASSERT_GE(bar->getFraction(), 1.0f) << "the bar did not fill";
        EXPECT_EQ(program().getPartialFramesDrawn() - partialBefore, uint64_t(drawnFrames))
            << "the filling bar redrew the whole screen";
        EXPECT_EQ(strayCopies, 0) << "frames of the filling bar were copied to the window beyond it, first "
                                  << firstStray.str();
        // One frame per pixel the fill grew, and one per second of the clock.
        const float pixels = (1.0f - startFraction) * (barRect.x_max - barRect.x_min);
        EXPECT_LE(drawnFrames, int(pixels) + updates / 20 + 4) << "over " << updates << " updates";
        EXPECT_LT(drawnFrames, updates * 3 / 4) << "the filling bar was drawn at nearly every update";

        // The picture: the bar (and the clock) drawn again, nothing else.
        std::vector<uint32_t> pixelsNow;
        ASSERT_EQ(device->readPixels(*device->getBackBuffer(), pixelsNow), 0);
        ASSERT_EQ(pixelsNow.size() % width, 0u);
        size_t keptInBar = 0, barPixels = 0, repaintedElsewhere = 0;
        for (size_t i = 0; i < pixelsNow.size(); ++i) {
            const float x = float(i % width) + 0.5f, y = float(i / width) + 0.5f;
            auto in = [x, y](const Orvo::FRect& r, float grow) {
                return x >= r.x_min - grow && x < r.x_max + grow && y >= r.y_min - grow && y < r.y_max + grow;
            };
            if (in(barRect, 0.0f)) {
                ++barPixels;
                if (pixelsNow[i] == marker) ++keptInBar;
            } else if (!in(barRect, 4.0f) && !in(clockRect, 4.0f) && pixelsNow[i] != marker) {
                ++repaintedElsewhere;
            }
        }
        EXPECT_EQ(keptInBar, 0u) << "the bar was not drawn";
        EXPECT_GT(barPixels, 0u);
        EXPECT_EQ(repaintedElsewhere, 0u) << "the filling bar's frames drew outside it";
    }
}

}  // namespace
