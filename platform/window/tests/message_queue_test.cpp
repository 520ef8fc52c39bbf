// The message queue, window procedures and default handling without any
// display: the path the engine loop tests take.

#include <gtest/gtest.h>

#include <vector>

#include "platform/window/window.h"

namespace pw = platform::window;

namespace {

// Follows messages through the queue and into window procedures. A posted message waits in the
// queue until peekMessage or getMessage copies it out and dispatchMessage hands it to the
// procedure, while a sent one calls the procedure at once. The tests record what a procedure
// receives and compare order and content. The queue and the windows are process-wide, so the
// fixture resets them around each test, and headless mode keeps SDL events out.
struct Received {
    pw::WindowHandle window;
    uint32_t message;
    pw::WParam wParam;
    pw::LParam lParam;
};

class MessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        pw::resetForTests();
        pw::setHeadlessMode(true);
    }
    void TearDown() override { pw::resetForTests(); }

    // A headless window whose procedure records every message and then
    // does the default handling.
    pw::WindowHandle makeWindow(std::vector<Received>& log) {
        pw::WindowParams params;
        params.title = L"Test";
        params.rect = pw::Rect{10, 20, 650, 500};
        // The message is logged before the default handling runs. Default handling can send
        // further messages from inside this call, and logging first keeps the outer one ahead of
        // them. The procedure holds a reference to the caller's log, not a copy.
        params.proc = [&log](pw::WindowHandle w, uint32_t m, pw::WParam wp, pw::LParam lp) -> pw::LResult {
            log.push_back({w, m, wp, lp});
            return pw::defWindowProc(w, m, wp, lp);
        };
        return pw::createWindow(params);
    }

    // Reduces the log to message numbers, so that one comparison checks order, count and kind
    // together.
    static std::vector<uint32_t> codes(const std::vector<Received>& log) {
        std::vector<uint32_t> result;
        for (const auto& r : log) result.push_back(r.message);
        return result;
    }
};

// WM_CREATE reaches the procedure during createWindow, without any pump. The rectangle holds
// edges, not a size: 10, 20, 650, 500 is a window of 640 x 480.
TEST_F(MessageQueueTest, CreationSendsCreateAndKeepsTheRectangle) {
    std::vector<Received> log;
    pw::WindowHandle window = makeWindow(log);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(pw::isWindow(window));
    EXPECT_EQ(codes(log), std::vector<uint32_t>{pw::WM_CREATE});
    EXPECT_EQ(pw::getWindowRect(window), (pw::Rect{10, 20, 650, 500}));
    EXPECT_EQ(pw::getWindowTitle(window), L"Test");
    EXPECT_EQ(pw::nativeWindow(window), nullptr);
    EXPECT_EQ(pw::glContext(window), nullptr);
}

// A procedure can veto its own window: -1 for WM_CREATE makes createWindow return null.
TEST_F(MessageQueueTest, CreateAnsweredWithMinusOneFailsTheCreation) {
    pw::WindowParams params;
    params.proc = [](pw::WindowHandle w, uint32_t m, pw::WParam wp, pw::LParam lp) -> pw::LResult {
        return m == pw::WM_CREATE ? -1 : pw::defWindowProc(w, m, wp, lp);
    };
    EXPECT_EQ(pw::createWindow(params), nullptr);
}

TEST_F(MessageQueueTest, PeekWithoutRemoveLeavesTheMessageForGet) {
    std::vector<Received> log;
    pw::WindowHandle window = makeWindow(log);
    ASSERT_TRUE(pw::postMessage(window, pw::WM_USER + 1, 7, -3));
    pw::Message message;
    ASSERT_TRUE(pw::peekMessage(message, nullptr, 0, 0, pw::PM_NOREMOVE));
    EXPECT_EQ(message.message, pw::WM_USER + 1);
    EXPECT_EQ(pw::queuedMessageCount(), 1u);
    ASSERT_EQ(pw::getMessage(message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.window, window);
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_EQ(message.lParam, -3);
    EXPECT_EQ(pw::queuedMessageCount(), 0u);
    pw::dispatchMessage(message);
    // Entry 0 is the WM_CREATE from the window's creation, so the posted message is entry 1.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].message, pw::WM_USER + 1);
    EXPECT_EQ(log[1].wParam, 7u);
}

TEST_F(MessageQueueTest, QuitMessageEndsGetWithItsExitCode) {
    pw::postQuitMessage(5);
    pw::Message message;
    // getMessage returns 0 for the quit message but still fills in the message, which is how the
    // loop gets the exit code.
    EXPECT_EQ(pw::getMessage(message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.message, pw::WM_QUIT);
    EXPECT_EQ(message.wParam, 5u);
    EXPECT_EQ(message.window, nullptr);
    // Dispatching the quit message (the loop does) calls nothing.
    EXPECT_EQ(pw::dispatchMessage(message), 0);
}

// The exit code is cast to 32 unsigned bits before it is widened, so -1 travels as 0xFFFFFFFF.
// Casting back to int32_t restores the sign.
TEST_F(MessageQueueTest, NegativeExitCodeSurvivesTheWParam) {
    pw::postQuitMessage(-1);
    pw::Message message;
    ASSERT_EQ(pw::getMessage(message, nullptr, 0, 0), 0);
    EXPECT_EQ(static_cast<int32_t>(message.wParam), -1);
}

// Without SDL video getMessage gives up with -1 when nothing is queued, where waiting would never
// end. -1 counts as true, so a loop that only tests for non-zero would not stop on it.
TEST_F(MessageQueueTest, GetOnAnEmptyQueueWithoutEventsFails) {
    pw::Message message;
    EXPECT_EQ(pw::getMessage(message, nullptr, 0, 0), -1);
}

TEST_F(MessageQueueTest, FiltersByWindowAndRangeButAlwaysPassQuit) {
    std::vector<Received> logA, logB;
    pw::WindowHandle a = makeWindow(logA);
    pw::WindowHandle b = makeWindow(logB);
    pw::postMessage(a, pw::WM_KEYDOWN, 1, 0);
    pw::postMessage(nullptr, pw::WM_USER, 0, 0);
    pw::postMessage(b, pw::WM_MOUSEMOVE, 2, 0);
    pw::postQuitMessage(3);

    pw::Message message;
    // The search runs from the front and takes the first match. A filter on b skips a's key
    // message and also the message posted to no window.
    ASSERT_TRUE(pw::peekMessage(message, b, 0, 0, pw::PM_NOREMOVE));
    EXPECT_EQ(message.message, pw::WM_MOUSEMOVE);
    // Both ends of the range are included, so WM_MOUSEMOVE matches as the lower bound.
    ASSERT_TRUE(pw::peekMessage(message, nullptr, pw::WM_MOUSEMOVE, pw::WM_MOUSEWHEEL, pw::PM_REMOVE));
    EXPECT_EQ(message.window, b);
    // With b's message gone, a filter on b finds only the quit message.
    ASSERT_TRUE(pw::peekMessage(message, b, 0, 0, pw::PM_REMOVE));
    EXPECT_EQ(message.message, pw::WM_QUIT);
    // The messages passed over by the filtered calls are still queued, in the order they were
    // posted.
    ASSERT_TRUE(pw::peekMessage(message, nullptr, 0, 0, pw::PM_REMOVE));
    EXPECT_EQ(message.message, pw::WM_KEYDOWN);
    ASSERT_TRUE(pw::peekMessage(message, nullptr, 0, 0, pw::PM_REMOVE));
    EXPECT_EQ(message.window, nullptr);
    EXPECT_FALSE(pw::peekMessage(message, nullptr, 0, 0, pw::PM_REMOVE));
}

TEST_F(MessageQueueTest, CloseDestroysTheWindowThroughDefaultHandling) {
    std::vector<Received> log;
    pw::WindowHandle window = makeWindow(log);
    pw::postMessage(window, pw::WM_SYSCOMMAND, pw::SC_CLOSE, 0);
    pw::Message message;
    ASSERT_EQ(pw::getMessage(message, nullptr, 0, 0), 1);
    pw::dispatchMessage(message);
    // One dispatch causes the whole chain: the default handling of WM_SYSCOMMAND sends WM_CLOSE,
    // whose default handling destroys the window, which sends WM_DESTROY. None of the three steps
    // goes through the queue again.
    EXPECT_EQ(codes(log), (std::vector<uint32_t>{pw::WM_CREATE, pw::WM_SYSCOMMAND, pw::WM_CLOSE, pw::WM_DESTROY}));
    EXPECT_FALSE(pw::isWindow(window));
}

TEST_F(MessageQueueTest, DestroyedWindowLosesItsQueueAndIgnoresCalls) {
    std::vector<Received> log;
    pw::WindowHandle window = makeWindow(log);
    pw::postMessage(window, pw::WM_USER, 0, 0);
    pw::postMessage(nullptr, pw::WM_USER + 2, 0, 0);
    EXPECT_TRUE(pw::destroyWindow(window));
    EXPECT_FALSE(pw::destroyWindow(window));
    // Only the window's own message went with it; the one posted to no window remains.
    EXPECT_EQ(pw::queuedMessageCount(), 1u);
    EXPECT_FALSE(pw::postMessage(window, pw::WM_USER, 0, 0));
    EXPECT_EQ(pw::sendMessage(window, pw::WM_USER, 0, 0), 0);
    EXPECT_FALSE(pw::setWindowTitle(window, L"x"));
    EXPECT_EQ(pw::getWindowRect(window), pw::Rect{});
    // Dispatching a message fetched before the window went calls nothing.
    pw::Message stale{window, pw::WM_USER, 0, 0, 0, {}};
    std::size_t before = log.size();
    pw::dispatchMessage(stale);
    EXPECT_EQ(log.size(), before);
}

// A new window gets a fresh handle, so a stale one kept by a caller cannot reach a window created
// later.
TEST_F(MessageQueueTest, HandlesAreNotReusedAfterDestruction) {
    std::vector<Received> log;
    pw::WindowHandle first = makeWindow(log);
    pw::destroyWindow(first);
    pw::WindowHandle second = makeWindow(log);
    EXPECT_NE(first, second);
    EXPECT_FALSE(pw::isWindow(first));
}

TEST_F(MessageQueueTest, ProcedureMayDestroyItsOwnWindow) {
    int destroyed = 0;
    pw::WindowParams params;
    params.headless = true;
    // WM_USER destroys the window from inside its procedure, and WM_DESTROY then arrives nested in
    // that call. Were the second destroy not refused, each WM_DESTROY would cause another one
    // without end.
    params.proc = [&destroyed](pw::WindowHandle w, uint32_t m, pw::WParam, pw::LParam) -> pw::LResult {
        if (m == pw::WM_USER) pw::destroyWindow(w);
        if (m == pw::WM_DESTROY) {
            ++destroyed;
            pw::destroyWindow(w);  // a second destroy from inside is refused
        }
        return 0;
    };
    pw::WindowHandle window = pw::createWindow(params);
    pw::sendMessage(window, pw::WM_USER, 0, 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(pw::isWindow(window));
}

// With an empty procedure sendMessage goes straight to defWindowProc, so WM_CLOSE still destroys
// the window.
TEST_F(MessageQueueTest, WindowWithoutProcedureUsesDefaultHandling) {
    pw::WindowParams params;
    pw::WindowHandle window = pw::createWindow(params);
    ASSERT_NE(window, nullptr);
    pw::sendMessage(window, pw::WM_CLOSE, 0, 0);
    EXPECT_FALSE(pw::isWindow(window));
}

TEST_F(MessageQueueTest, PositionSizeStyleAndFullscreenOfAHeadlessWindow) {
    std::vector<Received> log;
    pw::WindowHandle window = makeWindow(log);
    EXPECT_TRUE(pw::setWindowPos(window, 5, 6, 300, 200, pw::SWP_SHOWWINDOW));
    // setWindowPos takes a position and a size, while the rectangle reports edges: 5 + 300 = 305
    // and 6 + 200 = 206.
    EXPECT_EQ(pw::getWindowRect(window), (pw::Rect{5, 6, 305, 206}));
    // The 10 x 10 is ignored because of SWP_NOSIZE, just as the 50, 50 below is because of
    // SWP_NOMOVE.
    pw::setWindowPos(window, 0, 0, 10, 10, pw::SWP_NOSIZE);
    EXPECT_EQ(pw::getWindowRect(window), (pw::Rect{0, 0, 300, 200}));
    pw::setWindowPos(window, 50, 50, 64, 48, pw::SWP_NOMOVE);
    EXPECT_EQ(pw::getWindowRect(window), (pw::Rect{0, 0, 64, 48}));
    EXPECT_EQ(pw::getDrawableSize(window), (pw::Size{64, 48}));
    // A style change alone neither hides nor shows.
    pw::setWindowStyle(window, pw::WS_BORDER);
    EXPECT_EQ(pw::getWindowStyle(window), pw::WS_BORDER | pw::WS_VISIBLE);
    EXPECT_TRUE(pw::setDesktopFullscreen(window, true));
    EXPECT_TRUE(pw::isDesktopFullscreen(window));
    pw::showWindow(window, pw::SW_HIDE);
    EXPECT_FALSE(pw::isWindowVisible(window));
    pw::showWindow(window, pw::SW_SHOWDEFAULT);
    EXPECT_TRUE(pw::isWindowVisible(window));
}

TEST_F(MessageQueueTest, ResetDestroysWindowsAndEmptiesTheQueue) {
    std::vector<Received> log;
    pw::WindowHandle window = makeWindow(log);
    // The quit message belongs to no window, so destroying the windows would not remove it; the
    // reset has to empty the queue itself.
    pw::postQuitMessage(0);
    pw::resetForTests();
    EXPECT_FALSE(pw::isWindow(window));
    EXPECT_EQ(pw::queuedMessageCount(), 0u);
}

TEST(ParameterPacking, WordsAndSignedCoordinates) {
    pw::LParam l = pw::makeLParam(-5, 700);
    EXPECT_EQ(pw::xFromLParam(l), -5);
    EXPECT_EQ(pw::yFromLParam(l), 700);
    // -5 is stored as the 16 bits 0xFFFB. loWord returns them unsigned, while xFromLParam extends
    // the sign and gives -5 again.
    EXPECT_EQ(pw::loWord(static_cast<std::uintptr_t>(l)), 0xFFFBu);
    pw::WParam w = pw::makeWParam(pw::MK_LBUTTON, -240);
    EXPECT_EQ(pw::wheelDeltaFromWParam(w), -240);
    EXPECT_EQ(pw::loWord(w), pw::MK_LBUTTON);
    EXPECT_EQ(pw::hiWord(pw::makeWParam(0, 120)), 120u);
}

}  // namespace
