// Cursor counter, message boxes, display modes and the mouse mapping,
// without a display.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/window/window.h"

namespace pw = platform::window;

namespace {

// Checks the desktop services that work without a screen, from the cursor counter to the mapping
// of mouse positions into the back buffer. The fixture tests share the window layer's process-wide
// state, so a reset runs before and after each of them, and headless mode is switched on after the
// first reset. The refresh rate test stands outside the fixture because its result depends on its
// arguments alone.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        pw::resetForTests();
        pw::setHeadlessMode(true);
    }
    void TearDown() override { pw::resetForTests(); }
};

// showCursor returns the counter after the change, so hides and shows have to balance: two hides
// need two shows to come back to 0. A surplus show counts too and leaves 1, which would absorb a
// later hide.
TEST_F(DesktopTest, CursorIsShownWhileTheCounterIsNotNegative) {
    EXPECT_EQ(pw::cursorShowCount(), 0);
    EXPECT_EQ(pw::showCursor(false), -1);
    EXPECT_EQ(pw::showCursor(false), -2);
    EXPECT_EQ(pw::showCursor(true), -1);
    EXPECT_EQ(pw::showCursor(true), 0);
    EXPECT_EQ(pw::showCursor(true), 1);
    EXPECT_EQ(pw::cursorShowCount(), 1);
    pw::resetForTests();
    EXPECT_EQ(pw::cursorShowCount(), 0);
}

TEST_F(DesktopTest, MessageBoxGoesToTheInstalledHandler) {
    std::vector<pw::MessageBoxRequest> seen;
    pw::setMessageBoxHandler([&seen](const pw::MessageBoxRequest& request) {
        seen.push_back(request);
        return pw::IDNO;
    });
    EXPECT_EQ(pw::messageBox(nullptr, L"createWindow() schlug fehl", L"Fehler!", pw::MB_ICONHAND | pw::MB_YESNO),
              pw::IDNO);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, L"createWindow() schlug fehl");
    EXPECT_EQ(seen[0].caption, L"Fehler!");
    EXPECT_EQ(seen[0].type, pw::MB_ICONHAND | pw::MB_YESNO);
}

// With no handler installed the answer follows from the button set in the type. The icon flag in
// the first case must not disturb that choice.
TEST_F(DesktopTest, HeadlessMessageBoxAnswersWithTheFirstButton) {
    struct Case {
        uint32_t type;
        int32_t result;
    };
    for (const Case& c : {Case{pw::MB_OK | pw::MB_ICONHAND, pw::IDOK}, Case{pw::MB_OKCANCEL, pw::IDOK},
                          Case{pw::MB_YESNO, pw::IDYES}, Case{pw::MB_YESNOCANCEL, pw::IDYES}}) {
        EXPECT_EQ(pw::messageBox(nullptr, L"text", L"caption", c.type), c.result) << c.type;
    }
}

TEST_F(DesktopTest, DesktopSizeFollowsTheOverride) {
    pw::setDesktopSizeOverride(pw::Size{800, 600});
    EXPECT_EQ(pw::desktopSize(), (pw::Size{800, 600}));
    EXPECT_EQ(pw::desktopMode().width, 800);
    EXPECT_EQ(pw::desktopFullscreenClientSize(), (pw::Size{800, 600}));
}

TEST_F(DesktopTest, SingleModeDriverGetsDesktopAndFallbackModes) {
    pw::setDesktopSizeOverride(pw::Size{1000, 700});
    pw::setFallbackModes({{800, 600, 0, 32}, {640, 480, 75, 32}, {1000, 700, 0, 32}});
    std::vector<pw::DisplayMode> modes = pw::displayModes();
    int32_t rate = pw::desktopMode().refreshRate;
    // The list comes back sorted by width, not in the order given. A rate of 0 takes the desktop's
    // rate while 75 is kept, and 1000 x 700, which is both the desktop and a fallback, appears
    // once.
    std::vector<pw::DisplayMode> expected = {{640, 480, 75, 32}, {800, 600, rate, 32}, {1000, 700, rate, 32}};
    EXPECT_EQ(modes, expected);
}

TEST_F(DesktopTest, BuiltInFallbackListIsSortedAndHasTheDesktop) {
    std::vector<pw::DisplayMode> modes = pw::displayModes();
    EXPECT_GT(modes.size(), 5u);
    EXPECT_TRUE(std::is_sorted(modes.begin(), modes.end(), [](const auto& a, const auto& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    }));
    pw::Size desktop = pw::desktopSize();
    EXPECT_TRUE(std::any_of(modes.begin(), modes.end(), [&](const pw::DisplayMode& m) {
        return m.width == desktop.width && m.height == desktop.height;
    }));
}

// A zero rate stands for the desktop's, on either side, and rates one apart still match. So {0,
// 75, 60} compares 60 with 75 and fails, while {0, 144, 0} has nothing left to compare with and
// passes.
TEST(RefreshRates, MatchLooselyAndZeroMeansTheDesktops) {
    struct Case {
        int32_t wanted, offered, desktop;
        bool matches;
    };
    const Case cases[] = {
        {60, 60, 60, true}, {60, 59, 60, true}, {59, 60, 75, true}, {60, 75, 60, false},
        {0, 60, 60, true},  {0, 75, 60, false}, {75, 0, 75, true},  {75, 0, 60, false},
        {0, 0, 60, true},   {0, 144, 0, true},  {85, 60, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pw::refreshRateMatches(c.wanted, c.offered, c.desktop), c.matches)
            << c.wanted << " " << c.offered << " " << c.desktop;
}

TEST_F(DesktopTest, MousePositionsMapIntoTheLetterBoxedBackBuffer) {
    pw::WindowParams params;
    params.rect = pw::Rect{0, 0, 800, 600};
    pw::WindowHandle window = pw::createWindow(params);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(pw::clientToBackBuffer(window, 400.0f, 300.0f), (pw::Point{400, 300}));
    // A 1024 x 768 back buffer shown pillar-boxed in the middle 600 columns.
    pw::setBackBufferMapping(window, pw::Size{1024, 768}, pw::Rect{100, 0, 700, 600});
    struct Case {
        float x, y;
        pw::Point expected;
    };
    // The box is 600 wide and starts at x = 100, so x = 400 gives (400 - 100) * 1024 / 600 = 512.
    // Results round down, also below zero: x = 50 gives -85.3 and becomes -86. Points in the black
    // bars are not clamped to the picture.
    const Case cases[] = {
        {100, 0, {0, 0}},
        {400, 300, {512, 384}},
        {699, 599, {1022, 766}},
        {50, 10, {-86, 12}},
    };
    for (const Case& c : cases) EXPECT_EQ(pw::clientToBackBuffer(window, c.x, c.y), c.expected) << c.x << "," << c.y;
    pw::clearBackBufferMapping(window);
    EXPECT_EQ(pw::clientToBackBuffer(window, 50.0f, 10.0f), (pw::Point{50, 10}));
}

}  // namespace
