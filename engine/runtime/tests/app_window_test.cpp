// The application window on headless platform windows: placement, the
// requested/applied state and its signals, the configuration block and the
// window procedure's forwarding and activation rules.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/orvo_engine.h"
#include "platform/window/window.h"

namespace pw = platform::window;
using Orvo::AppWindow;
using Orvo::OrvoEngine;

namespace {

// Counts what the window's signals report.
struct WindowSignals : sigslot::has_slots<> {
    int created = 0;
    std::vector<std::wstring> titles;
    std::vector<std::pair<int, int>> sizes;
    std::vector<bool> fullscreens;

    // Connected by the tests after the requests they want to leave out, so the lists hold only
    // what is reported from then on. The has_slots base disconnects when this object goes out of
    // scope.
    explicit WindowSignals(AppWindow& window) {
        window.onCreated.connect(this, &WindowSignals::onCreated);
        window.onTitleChanged.connect(this, &WindowSignals::onTitle);
        window.onSizeChanged.connect(this, &WindowSignals::onSize);
        window.onFullscreenChanged.connect(this, &WindowSignals::onFullscreen);
    }
    void onCreated(Orvo::WindowHandle) { ++created; }
    void onTitle(Orvo::WindowHandle, const std::wstring& title) { titles.push_back(title); }
    void onSize(Orvo::WindowHandle, const int& w, const int& h) { sizes.emplace_back(w, h); }
    void onFullscreen(Orvo::WindowHandle, const bool& f) { fullscreens.push_back(f); }
};

// Keeps the values in order, because the tests check repeated reports of the same state as well as
// changes.
struct ActiveLog : sigslot::has_slots<> {
    std::vector<bool> values;
    void onActive(const bool& active) { values.push_back(active); }
};

// Records every forwarded message; may rewrite the code.
struct MessageLog : sigslot::has_slots<> {
    std::vector<uint32_t> codes;
    // A rewriteFrom of 0 switches the rewriting off, so by default the log only listens.
    uint32_t rewriteFrom = 0, rewriteTo = 0;
    // The code comes by reference, so a change made here is what the window procedure goes on
    // with. It is logged before the change, so codes holds the message as it arrived.
    void onMessage(Orvo::WindowHandle&, Orvo::MessageCode& code, Orvo::WParam&, Orvo::LParam&) {
        codes.push_back(code);
        if (rewriteFrom && code == rewriteFrom) code = rewriteTo;
    }
};

// Fixed so that positions can be written as numbers: an 800 x 600 window is centred at (1920 -
// 800) / 2 = 560 and (1080 - 600) / 2 = 240.
constexpr pw::Size kDesktop{1920, 1080};

class AppWindowTest : public ::testing::Test {
protected:
    // Headless mode and the desktop size are set after the platform reset, so that the reset
    // cannot undo them, and before a test creates its window.
    void SetUp() override {
        OrvoEngine::resetForTests();
        pw::resetForTests();
        pw::setHeadlessMode(true);
        pw::setDesktopSizeOverride(kDesktop);
        AppWindow::resetProcedureState();
    }
    // The engine is reset before the platform, since its window belongs to the platform state that
    // is cleared last.
    void TearDown() override {
        OrvoEngine::resetForTests();
        AppWindow::resetProcedureState();
        pw::resetForTests();
    }

    // A created 800 x 600 window and the signals it reports afterwards.
    std::unique_ptr<AppWindow> createdWindow(int32_t width = 800, int32_t height = 600) {
        auto window = std::make_unique<AppWindow>();
        // With false as the last argument the setters only store a request, which createWindow
        // then takes over; nothing is applied and the cursor count stays untouched.
        window->setSize(width, height, false);
        window->setTitle(L"Solitaire", false);
        // An EXPECT rather than an ASSERT, because a failing ASSERT returns without a value and
        // cannot be used in a function that returns one.
        EXPECT_TRUE(window->createWindow());
        return window;
    }

    static pw::Rect rectOf(const AppWindow& window) { return pw::getWindowRect(window.getWindowHandle()); }
};

TEST_F(AppWindowTest, CreateTakesTheRequestedStateAndCentresOnTheDesktop) {
    AppWindow window;
    WindowSignals signals(window);
    // All three requests are made without applying them; size and title are taken at creation, the
    // full-screen flag stays a request.
    window.setSize(800, 600, false);
    window.setTitle(L"Solitaire", false);
    window.setFullscreen(true, false);
    ASSERT_TRUE(window.createWindow());
    EXPECT_EQ(signals.created, 1);
    EXPECT_EQ(window.getWidth(), 800);
    EXPECT_EQ(window.getHeight(), 600);
    EXPECT_EQ(window.getTitle(), L"Solitaire");
    // The full-screen flag is not taken at creation.
    EXPECT_FALSE(window.isFullscreen());
    // Left 560 and top 240 come from centring; right and bottom add the size: 560 + 800 = 1360 and
    // 240 + 600 = 840.
    EXPECT_EQ(rectOf(window), (pw::Rect{560, 240, 1360, 840}));
    EXPECT_EQ(pw::getWindowStyle(window.getWindowHandle()), AppWindow::WINDOWED_STYLE);
    EXPECT_EQ(pw::getWindowTitle(window.getWindowHandle()), L"Solitaire");
    // Creation reports itself through onCreated alone, although title and size differ from those
    // of a new AppWindow.
    EXPECT_TRUE(signals.titles.empty() && signals.sizes.empty());

    pw::WindowHandle first = window.getWindowHandle();
    // A second call succeeds without doing anything: the handle stays the same and no second
    // created signal is sent.
    EXPECT_TRUE(window.createWindow());
    EXPECT_EQ(window.getWindowHandle(), first);
    EXPECT_EQ(signals.created, 1);
}

TEST_F(AppWindowTest, WindowsLargerThanTheDesktopArePlacedAtZero) {
    struct Case {
        int32_t width, height;
        pw::Point position;
    };
    // Each axis is centred and clamped on its own: 1921 x 500 gives x = 0 but y = (1080 - 500) / 2
    // = 290. The halves are rounded down, so a spare pixel (1919) gives 0 and three spare pixels
    // (1917) give 1.
    const Case cases[] = {
        {2000, 1200, {0, 0}}, {1920, 1080, {0, 0}}, {1921, 500, {0, 290}}, {1919, 1079, {0, 0}}, {1917, 1077, {1, 1}},
    };
    for (const Case& c : cases) {
        auto window = createdWindow(c.width, c.height);
        pw::Rect rect = rectOf(*window);
        EXPECT_EQ((pw::Point{rect.left, rect.top}), c.position) << c.width << " x " << c.height;
        // The size is kept even when it exceeds the desktop; only the position is limited.
        EXPECT_EQ(rect.width(), c.width);
    }
}

TEST_F(AppWindowTest, WithoutAWindowNothingIsApplied) {
    AppWindow window;
    WindowSignals signals(window);
    // Both calls report failure instead of creating the window themselves.
    EXPECT_FALSE(window.apply());
    EXPECT_FALSE(window.showWindow());
    window.setTitle(L"Later", true);
    window.setSize(320, 240, true);
    window.setFullscreen(true, true);
    // The getters return the applied state, which still has its initial values: an empty title and
    // a width of 100.
    EXPECT_EQ(window.getTitle(), L"");
    EXPECT_EQ(window.getWidth(), 100);
    EXPECT_FALSE(window.isFullscreen());
    EXPECT_TRUE(signals.titles.empty() && signals.sizes.empty() && signals.fullscreens.empty());
    // The failed applies must not hide the cursor, as each hiding lowers this count by one.
    EXPECT_EQ(pw::cursorShowCount(), 0);
}

TEST_F(AppWindowTest, ApplyingTheCurrentSizeEmitsNothing) {
    auto window = createdWindow();
    WindowSignals signals(*window);
    // These requests equal the state taken at creation. They are applied, yet no signal is sent
    // and the window stays where it was.
    window->setSize(800, 600, true);
    window->setTitle(L"Solitaire", true);
    EXPECT_TRUE(signals.titles.empty());
    EXPECT_TRUE(signals.sizes.empty());
    EXPECT_TRUE(signals.fullscreens.empty());
    EXPECT_EQ(rectOf(*window), (pw::Rect{560, 240, 1360, 840}));
}

TEST_F(AppWindowTest, TitleChangeIsAppliedAndReported) {
    auto window = createdWindow();
    WindowSignals signals(*window);
    window->setTitle(L"Neu", false);
    // Still the old title: a request becomes visible through the getter only once it is applied.
    EXPECT_EQ(window->getTitle(), L"Solitaire");
    window->apply();
    EXPECT_EQ(window->getTitle(), L"Neu");
    EXPECT_EQ(pw::getWindowTitle(window->getWindowHandle()), L"Neu");
    EXPECT_EQ(signals.titles, std::vector<std::wstring>{L"Neu"});
}

TEST_F(AppWindowTest, WindowedResizeKeepsTheWindowCentre) {
    auto window = createdWindow();
    // Moved away from the desktop's centre, so that the test can tell the two centres apart. The
    // window's own centre is now (100 + 400, 50 + 300) = (500, 350).
    pw::setWindowPos(window->getWindowHandle(), 100, 50, 800, 600, 0);
    WindowSignals signals(*window);
    window->setSize(400, 300, true);
    // 400 x 300 around (500, 350) starts at (500 - 200, 350 - 150) = (300, 200).
    EXPECT_EQ(rectOf(*window), (pw::Rect{300, 200, 700, 500}));
    ASSERT_EQ(signals.sizes.size(), 1u);
    EXPECT_EQ(signals.sizes[0], std::make_pair(400, 300));
    // Growing past the top-left corner clamps to 0.
    window->setSize(1200, 1000, true);
    // Around the same centre 1200 x 1000 would start at (-100, -150); both are raised to 0 and the
    // size is kept.
    EXPECT_EQ(rectOf(*window), (pw::Rect{0, 0, 1200, 1000}));
}

TEST_F(AppWindowTest, FullscreenCoversTheDesktopAndReportsTheDesktopSize) {
    auto window = createdWindow();
    WindowSignals signals(*window);
    window->setFullscreen(true, true);
    EXPECT_TRUE(window->isFullscreen());
    EXPECT_EQ(signals.fullscreens, std::vector<bool>{true});
    // The size did not change: no size signal.
    EXPECT_TRUE(signals.sizes.empty());
    pw::WindowHandle handle = window->getWindowHandle();
    EXPECT_TRUE(pw::isDesktopFullscreen(handle));
    EXPECT_EQ(pw::getWindowStyle(handle), pw::WS_BORDER | pw::WS_VISIBLE);
    EXPECT_EQ(pw::getWindowRect(handle), (pw::Rect{0, 0, kDesktop.width, kDesktop.height}));
    // The getters report the desktop's size while full screen, although the requested 800 x 600 is
    // unchanged and comes back on leaving.
    EXPECT_EQ(window->getWidth(), kDesktop.width);
    EXPECT_EQ(window->getHeight(), kDesktop.height);
    EXPECT_TRUE(pw::isWindowVisible(handle));

    // A new mode while full screen: reported, the window stays on the desktop.
    window->setSize(1024, 768, true);
    // The signal carries the requested mode, not the desktop size that the getters report in this
    // state.
    EXPECT_EQ(signals.sizes, (std::vector<std::pair<int, int>>{{1024, 768}}));
    EXPECT_EQ(pw::getWindowRect(handle), (pw::Rect{0, 0, kDesktop.width, kDesktop.height}));
    // Still the one signal from entering: a size change while full screen does not report the
    // full-screen state again.
    EXPECT_EQ(signals.fullscreens.size(), 1u);
}

TEST_F(AppWindowTest, LeavingFullscreenWithTheSameSizeRecentresWithTheWindowedStyle) {
    auto window = createdWindow();
    window->setFullscreen(true, true);
    // Connected after the switch to full screen, so the lists below hold only what leaving it
    // reports.
    WindowSignals signals(*window);
    window->setFullscreen(false, true);
    pw::WindowHandle handle = window->getWindowHandle();
    EXPECT_FALSE(window->isFullscreen());
    EXPECT_FALSE(pw::isDesktopFullscreen(handle));
    EXPECT_EQ(pw::getWindowStyle(handle), AppWindow::WINDOWED_STYLE);
    EXPECT_EQ(pw::getWindowRect(handle), (pw::Rect{560, 240, 1360, 840}));
    // The size is reported although no other one was requested, because the window returns from
    // the desktop's size to 800 x 600.
    EXPECT_EQ(signals.sizes, (std::vector<std::pair<int, int>>{{800, 600}}));
    EXPECT_EQ(signals.fullscreens, std::vector<bool>{false});
    EXPECT_EQ(window->getWidth(), 800);
}

TEST_F(AppWindowTest, EveryApplyHidesTheCursorOnceMoreWithoutAHardwareCursor) {
    auto window = createdWindow();
    window->apply();
    window->apply();
    // One step down for each of the two applies; creation and the unapplied setters before them
    // add nothing.
    EXPECT_EQ(pw::cursorShowCount(), -2);

    OrvoEngine* engine = OrvoEngine::getInstance();
    engine->initParams.getDInputParams().useHardwareCursor = true;
    window->apply();
    // With a hardware cursor an apply leaves the count alone: it hides nothing, but does not undo
    // the earlier hidings either.
    EXPECT_EQ(pw::cursorShowCount(), -2);
    engine->initParams.getDInputParams().useHardwareCursor = false;
    window->apply();
    EXPECT_EQ(pw::cursorShowCount(), -3);
}

TEST_F(AppWindowTest, ConfigurationCarriesTheRequestedSize) {
    AppWindow window;
    Orvo::XMLNode node(L"WINDOW");
    // Only the width is given, to show that a missing attribute leaves the request for the other
    // axis at its initial 100.
    node.addAttribute(L"SIZE_X", int32_t{1024});
    EXPECT_TRUE(window.readConfig(&node));
    EXPECT_EQ(window.getRequestedWidth(), 1024);
    EXPECT_EQ(window.getRequestedHeight(), 100);  // missing: kept

    window.setSize(640, 480, false);
    Orvo::XMLNode out(L"WINDOW");
    EXPECT_TRUE(window.writeConfig(&out));
    ASSERT_NE(out.findAttribute(L"SIZE_X"), nullptr);
    EXPECT_EQ(out.findAttribute(L"SIZE_X")->getInt(), 640);
    EXPECT_EQ(out.findAttribute(L"SIZE_Y")->getInt(), 480);
    // The applied size is not written: only the request.
    EXPECT_EQ(window.getWidth(), 100);
    // A null node is refused with false rather than read as an empty one.
    EXPECT_FALSE(window.readConfig(nullptr));
}

TEST_F(AppWindowTest, ClosingDestroysTheWindowAndPostsQuitZero) {
    auto window = createdWindow();
    pw::WindowHandle handle = window->getWindowHandle();
    // Posted, not sent, so the window is destroyed only when the message is dispatched below.
    pw::postMessage(handle, pw::WM_SYSCOMMAND, pw::SC_CLOSE, 0);
    pw::Message message;
    ASSERT_EQ(pw::getMessage(message, nullptr, 0, 0), 1);
    pw::dispatchMessage(message);
    EXPECT_FALSE(pw::isWindow(handle));
    // The quit message follows directly in the queue, and getMessage answers it with 0 instead of
    // 1.
    ASSERT_EQ(pw::getMessage(message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.wParam, 0u);
}

TEST_F(AppWindowTest, DestructorDestroysTheWindow) {
    auto window = createdWindow();
    // Copied beforehand, since the object that knows the handle is gone after the reset.
    pw::WindowHandle handle = window->getWindowHandle();
    window.reset();
    EXPECT_FALSE(pw::isWindow(handle));
}

TEST_F(AppWindowTest, ActivationAndTitleBarClicksBecomeWindowActive) {
    OrvoEngine* engine = OrvoEngine::getInstance();
    ActiveLog active;
    engine->onWindowActive.connect(&active, &ActiveLog::onActive);
    auto window = createdWindow();
    pw::WindowHandle handle = window->getWindowHandle();
    // sendMessage runs the window procedure before it returns, so the signals of a step are
    // complete when they are compared.
    auto send = [&](uint32_t code, pw::WParam w = 0) { pw::sendMessage(handle, code, w, 0); };

    struct Step {
        uint32_t message;
        pw::WParam wParam;
        std::vector<bool> emitted;
    };
    // One continuous sequence, not independent cases: the procedure remembers the last activation
    // and the title-bar flag between steps, so rows cannot be reordered. The activation is in the
    // low word of wParam; the 1 in the high word of the WA_INACTIVE row makes the whole value
    // non-zero, yet it must count as inactive.
    const Step steps[] = {
        // A click on the title bar: inactive while held, the last state on release.
        {pw::WM_NCLBUTTONDOWN, pw::HTCAPTION, {false}},
        {pw::WM_NCLBUTTONUP, pw::HTCAPTION, {true}},
        // The flag from the click is still set: the next move reports active once.
        {pw::WM_NCMOUSEMOVE, 0, {true}},
        {pw::WM_NCMOUSEMOVE, 0, {}},
        {pw::WM_ACTIVATE, pw::makeWParam(pw::WA_INACTIVE, 1), {false}},
        {pw::WM_NCLBUTTONDOWN, pw::HTCAPTION, {false}},
        {pw::WM_NCLBUTTONUP, pw::HTCAPTION, {false}},
        // Held while inactive: the move clears the flag without a signal.
        {pw::WM_NCMOUSEMOVE, 0, {}},
        {pw::WM_ACTIVATE, pw::makeWParam(pw::WA_ACTIVE, 0), {true}},
        {pw::WM_ACTIVATE, 2, {true}},  // click-activation counts as active
    };
    for (const Step& step : steps) {
        // Emptied before each step, so a row lists only its own signals and an empty list means
        // that none was sent.
        active.values.clear();
        send(step.message, step.wParam);
        EXPECT_EQ(active.values, step.emitted) << std::hex << step.message;
    }
}

// Runs the engine loop on a fake device until the frame slot has sent its
// messages; the engine's own steps are stubbed out.
struct NoDeviceSteps : Orvo::EngineDeviceSteps {
    // The creating steps report success so that run() gets as far as its frame signal without a
    // real device.
    bool createDevice(Orvo::D3DInitParams&) override { return true; }
    bool initInput(Orvo::DInputInitParams&) override { return true; }
    bool initSound(Orvo::SoundInitParams&) override { return true; }
    bool createAllFonts() override { return true; }
    void createBoundingBoxMesh(Orvo::ObjektManager*) override {}
    void setSceneGraph(Orvo::RenderManager*, Orvo::SceneGraph*) override {}
    bool isDeviceReady() override { return true; }
    void updateSound() override {}
    void checkPendingModeChange() override {}
    void showMainWindow(AppWindow*) override {}
};

struct FrameSender : sigslot::has_slots<> {
    pw::WindowHandle window = nullptr;
    std::vector<uint32_t> toSend;
    void onFrame() {
        // Sent from inside a frame, because the engine forwards messages only while its loop runs.
        for (uint32_t code : toSend) pw::sendMessage(window, code, 0, 0);
        int code = 0;
        // Ends the loop in its first frame, so the messages are sent once and run() returns this
        // 0.
        OrvoEngine::getInstance()->quit(code);
    }
};

TEST_F(AppWindowTest, MessagesReachTheEngineOnlyWhileTheLoopRuns) {
    OrvoEngine* engine = OrvoEngine::getInstance();
    engine->setDeviceSteps(std::make_unique<NoDeviceSteps>());
    // No real waiting between passes, which keeps the test fast.
    engine->sleepFunction = [](uint32_t) {};
    MessageLog messages;
    engine->onWindowMessage.connect(&messages, &MessageLog::onMessage);
    // The engine's own window is used here, as it is the one the loop works with.
    AppWindow& window = *engine->getWindow();
    window.setSize(640, 480, false);
    ASSERT_TRUE(window.createWindow());
    pw::WindowHandle handle = window.getWindowHandle();

    // Before the loop (as during device creation) no slot sees anything.
    pw::sendMessage(handle, pw::WM_USER, 0, 0);
    EXPECT_TRUE(messages.codes.empty());

    // In the loop every message is forwarded, and the handling uses what
    // the slot left: a WM_USER turned into WM_CLOSE destroys the window.
    FrameSender sender;
    sender.window = handle;
    // WM_USER has to come last, since its rewritten form destroys the window that the messages are
    // sent to.
    sender.toSend = {pw::WM_MOUSEMOVE, pw::WM_USER};
    messages.rewriteFrom = pw::WM_USER;
    messages.rewriteTo = pw::WM_CLOSE;
    engine->onFrame.connect(&sender, &FrameSender::onFrame);
    EXPECT_EQ(engine->run(), 0);
    // WM_USER appears as it arrived, before the rewrite. WM_CLOSE is missing because it is only
    // the new code of that same message, while the WM_DESTROY it causes is a message of its own
    // and is forwarded too.
    EXPECT_EQ(messages.codes, (std::vector<uint32_t>{pw::WM_MOUSEMOVE, pw::WM_USER, pw::WM_DESTROY}));
    EXPECT_FALSE(pw::isWindow(handle));
}

}  // namespace
