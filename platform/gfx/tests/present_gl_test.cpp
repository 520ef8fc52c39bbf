// Presents that copy only what changed: the window's picture stays the back
// buffer's, whatever its buffers keep between swaps, and each present copies
// no more than the window's buffer lacks.

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <tuple>

#include "platform/gfx/tests/gl_fixture.h"

namespace platform::gfx::test {
namespace {

constexpr uint32_t NEW_BUFFER_COLOR = 0xFFFF00FFu;

// A window whose framebuffer, after each swap, holds what it held `buffers`
// swaps before, as a window system with that many buffers hands them out
// (magenta while a buffer is new), and which reports that age. With 0
// buffers every swap hands out a new one, and the age is never known.
class RotatingTarget : public CapturingTarget {
public:
    RotatingTarget(SDL_Window* window, SDL_GLContext context, size_t buffers)
        : CapturingTarget(window, context), buffers_(buffers) {}
    ~RotatingTarget() override {
        glDeleteFramebuffers(1, &fbo_);
        glDeleteTextures(1, &texture_);
    }
    void swapBuffers() override {
        CapturingTarget::swapBuffers();
        shown_.push_front(captured);
        if (shown_.size() > buffers_) shown_.pop_back();
        if (buffers_ > 0 && shown_.size() == buffers_)
            fill(shown_.back());
        else
            fill(std::vector<uint32_t>(captured.size(), NEW_BUFFER_COLOR));
    }
    uint32_t bufferAge() override { return buffers_ > 0 && shown_.size() == buffers_ ? uint32_t(buffers_) : 0; }

private:
    // Puts the pixels (y up) into the window's framebuffer.
    void fill(const std::vector<uint32_t>& pixels) {
        GLint read = 0, draw = 0, bound = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        if (!texture_) {
            glGenTextures(1, &texture_);
            glGenFramebuffers(1, &fbo_);
        }
        const GLsizei w = GLsizei(capturedWidth), h = GLsizei(capturedHeight);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    }

    size_t buffers_;
    std::deque<std::vector<uint32_t>> shown_;
    GLuint texture_ = 0, fbo_ = 0;
};

std::vector<Rect> sorted(std::vector<Rect> rects) {
    std::sort(rects.begin(), rects.end(), [](const Rect& a, const Rect& b) {
        return std::tie(a.top, a.left, a.bottom, a.right) < std::tie(b.top, b.left, b.bottom, b.right);
    });
    return rects;
}

// A 64x32 back buffer in a 64x48 window: shown unscaled at (0, 8), with
// black bars above and below.
class PresentTest : public DeviceTest {
protected:
    static constexpr int32_t BW = 64, BH = 32, TOP = 8;
    static constexpr Rect WHOLE{0, 0, BW, BH};

    // Each case makes its own device.
    void SetUp() override {}
    // `buffers` as RotatingTarget takes them; nullopt for the test window
    // as it is (SDL's offscreen driver).
    void makeDevice(std::optional<size_t> buffers) {
        TargetMaker rotating;
        if (buffers)
            rotating = [n = *buffers](SDL_Window* window, SDL_GLContext context) {
                return std::make_unique<RotatingTarget>(window, context, n);
            };
        DeviceTest::makeDevice(BW, BH, 64, 48, rotating);
        ASSERT_TRUE(device);
        ASSERT_EQ(device->setFvf(TL_FVF), RESULT_OK);
    }

    void drawQuad(float x0, float y0, float x1, float y1, uint32_t color) {
        const std::vector<TlVertex> v = quad(x0, y0, x1, y1, color);
        ASSERT_EQ(device->drawPrimitiveUP(PT_TRIANGLELIST, 2, v.data(), sizeof(TlVertex)), RESULT_OK);
    }
    // A frame drawn only inside `clip`: a clear and a quad reaching past it.
    void partialFrame(const Rect& clip, uint32_t color) {
        device->beginScene();
        device->setFrameClip(&clip);
        device->clear(0, nullptr, CLEAR_TARGET, color, 1.0f, 0);
        drawQuad(float(clip.left - 3), float(clip.top + 1), float(clip.right + 3), float(clip.top + 3),
                 ~color | 0xFF000000u);
        device->setFrameClip(nullptr);
        device->endScene();
        ASSERT_EQ(device->present(), RESULT_OK);
    }
    void fullFrame(uint32_t color) {
        device->beginScene();
        device->clear(0, nullptr, CLEAR_TARGET, color, 1.0f, 0);
        drawQuad(4, 4, 20, 20, 0xFFFF0000u);
        device->endScene();
        ASSERT_EQ(device->present(), RESULT_OK);
    }
    // The picture presented last (captured before its swap) is the back
    // buffer's, right way up, between black bars.
    void expectWindowShowsBackBuffer(const char* when) {
        std::vector<uint32_t> back;
        ASSERT_EQ(device->readPixels(*device->getBackBuffer(), back), RESULT_OK);
        ASSERT_EQ(capture->capturedWidth, 64u);
        ASSERT_EQ(capture->capturedHeight, 48u);
        for (uint32_t y = 0; y < 48; ++y)
            for (uint32_t x = 0; x < 64; ++x) {
                const bool inPicture = y >= uint32_t(TOP) && y < uint32_t(TOP + BH);
                const uint32_t want = inPicture ? back[size_t(y - TOP) * BW + x] & 0xFFFFFF : 0;
                const uint32_t got = capture->windowPixel(x, y) & 0xFFFFFF;
                if (got != want) {
                    ADD_FAILURE() << when << ": window (" << x << ", " << y << ") is " << std::hex << got
                                  << ", the back buffer's picture there " << want;
                    return;
                }
            }
    }
};

TEST_F(PresentTest, TheOffscreenWindowKeepsItsPictureBetweenSwaps) {
    // SDL's offscreen driver draws into a pbuffer, whose swap does nothing.
    makeDevice(std::nullopt);
    EXPECT_EQ(capture->bufferAge(), 1u);
}

TEST_F(PresentTest, PartialFramesLeaveTheWindowShowingTheBackBuffer) {
    // Partial frames at different places, one reaching past the picture's
    // left and bottom edges (into the bars' side of the letter box).
    const Rect clips[] = {{40, 2, 60, 12}, {-6, 20, 10, 40}, {30, 14, 34, 18}, {40, 2, 60, 12}};
    const Rect inside[] = {{40, 2, 60, 12}, {0, 20, 10, 32}, {30, 14, 34, 18}, {40, 2, 60, 12}};
    const uint32_t colors[] = {0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu};
    struct Case {
        const char* window;
        std::optional<size_t> buffers;
        // What each partial frame copies: its own area, the last two frames'
        // (all while the second buffer is new, and once more for the frame
        // that found it new), or everything.
        enum { Own, LastTwo, Whole } copies;
    };
    const Case cases[] = {
        {"offscreen", std::nullopt, Case::Own},
        {"one buffer kept", 1, Case::Own},
        {"two buffers in turn", 2, Case::LastTwo},
        {"new buffer every swap", 0, Case::Whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        makeDevice(c.buffers);
        fullFrame(0xFF204060u);
        EXPECT_EQ(device->lastPresentCopy(), std::vector<Rect>{WHOLE});
        expectWindowShowsBackBuffer("full frame");
        for (size_t i = 0; i < std::size(clips); ++i) {
            partialFrame(clips[i], colors[i]);
            std::vector<Rect> expected{WHOLE};
            if (c.copies == Case::Own) expected = {inside[i]};
            if (c.copies == Case::LastTwo && i > 1) expected = {inside[i], inside[i - 1]};
            EXPECT_EQ(sorted(device->lastPresentCopy()), sorted(expected)) << "partial frame " << i;
            expectWindowShowsBackBuffer("partial frame");
        }
        // Drawn all over again: all of it goes.
        fullFrame(0xFF604020u);
        EXPECT_EQ(device->lastPresentCopy(), std::vector<Rect>{WHOLE});
        expectWindowShowsBackBuffer("full frame after partial ones");
    }
}

TEST_F(PresentTest, FramesAfterAPresentDrawThroughTheFramebufferAsItWas) {
    // A present copies through framebuffers of its own: the frames after it
    // draw into the back buffer without its attachments given again.
    const Rect clips[] = {{40, 2, 60, 12}, {30, 14, 34, 18}, {2, 20, 12, 30}};
    const uint32_t colors[] = {0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    for (std::optional<size_t> buffers : {std::optional<size_t>{}, std::optional<size_t>{1}}) {
        SCOPED_TRACE(buffers ? "one buffer kept" : "offscreen");
        makeDevice(buffers);
        fullFrame(0xFF204060u);
        const uint64_t attached = device->framebufferAttachCount();
        EXPECT_GE(attached, 1u);
        for (size_t i = 0; i < std::size(clips); ++i) {
            partialFrame(clips[i], colors[i]);
            EXPECT_EQ(pixel(uint32_t(clips[i].left + 1), uint32_t(clips[i].bottom - 1)) & 0xFFFFFF,
                      colors[i] & 0xFFFFFF)
                << "partial frame " << i;
            expectWindowShowsBackBuffer("partial frame");
        }
        EXPECT_EQ(device->framebufferAttachCount(), attached);
        // Another target and back: attached anew each time.
        std::shared_ptr<Surface> other;
        ASSERT_EQ(device->createRenderTarget(8, 8, FMT_X8R8G8B8, other), RESULT_OK);
        device->setRenderTarget(0, other);
        device->clear(0, nullptr, CLEAR_TARGET, 0xFF101010u, 1.0f, 0);
        device->setRenderTarget(0, device->getBackBuffer());
        fullFrame(0xFF604020u);
        EXPECT_EQ(device->framebufferAttachCount(), attached + 2);
        expectWindowShowsBackBuffer("full frame after another target");
    }
}

TEST_F(PresentTest, EachWriteIntoTheBackBufferCountsWhereItReaches) {
    makeDevice(1);
    struct Case {
        const char* write;
        std::function<void(Device&)> run;
        std::vector<Rect> copied;
    };
    const Rect clip{8, 4, 16, 12};
    const Case cases[] = {
        {"nothing", [](Device&) {}, {}},
        {"a draw under a frame clip",
         [&](Device& d) {
             d.setFrameClip(&clip);
             drawQuad(0, 0, 64, 32, 0xFF00FF00u);
             d.setFrameClip(nullptr);
         },
         {clip}},
        {"a draw under the scissor",
         [&](Device& d) {
             d.setScissorRect(Rect{20, 10, 30, 20});
             d.setRenderState(RS_SCISSORTESTENABLE, 1);
             drawQuad(0, 0, 64, 32, 0xFF0000FFu);
             d.setRenderState(RS_SCISSORTESTENABLE, 0);
         },
         {{20, 10, 30, 20}}},
        {"a draw without a clip", [&](Device&) { drawQuad(0, 0, 2, 2, 0xFFFFFFFFu); }, {WHOLE}},
        {"a clear of two rectangles",
         [](Device& d) {
             const Rect rects[] = {{0, 0, 4, 4}, {60, 28, 70, 40}};
             d.clear(2, rects, CLEAR_TARGET, 0xFF808080u, 1.0f, 0);
         },
         {{0, 0, 4, 4}, {60, 28, 64, 32}}},
        {"a clear of depth alone", [](Device& d) { d.clear(0, nullptr, CLEAR_ZBUFFER, 0, 0.5f, 0); }, {}},
        {"a fill",
         [](Device& d) {
             const Rect r{2, 20, 6, 30};
             d.colorFill(*d.getBackBuffer(), &r, 0xFF112233u);
         },
         {{2, 20, 6, 30}}},
        {"a copy onto it",
         [](Device& d) {
             std::shared_ptr<Surface> source;
             ASSERT_EQ(d.createRenderTarget(8, 8, FMT_X8R8G8B8, source), RESULT_OK);
             d.colorFill(*source, nullptr, 0xFF445566u);
             const Rect to{50, 1, 58, 9};
             ASSERT_EQ(d.stretchRect(*source, nullptr, *d.getBackBuffer(), &to, TEXF_POINT), RESULT_OK);
         },
         {{50, 1, 58, 9}}},
        {"a draw into another target",
         [&](Device& d) {
             std::shared_ptr<Surface> other;
             ASSERT_EQ(d.createRenderTarget(16, 16, FMT_X8R8G8B8, other), RESULT_OK);
             d.setRenderTarget(0, other);
             drawQuad(0, 0, 16, 16, 0xFFFFFFFFu);
             d.setRenderTarget(0, d.getBackBuffer());
         },
         {}},
        {"a draw through another surface of the back buffer's texture",
         [&](Device& d) {
             d.setRenderTarget(0, d.getBackBuffer()->texture()->getSurfaceLevel(0));
             drawQuad(0, 0, 2, 2, 0xFF00FF00u);
             d.setRenderTarget(0, d.getBackBuffer());
         },
         {WHOLE}},
        {"a write through a lock",
         [](Device& d) {
             LockedRect locked;
             const Rect r{1, 1, 2, 2};
             ASSERT_EQ(d.getBackBuffer()->lockRect(locked, &r, 0), RESULT_OK);
             *static_cast<uint32_t*>(locked.bits) = 0xFFABCDEFu;
             ASSERT_EQ(d.getBackBuffer()->unlockRect(), RESULT_OK);
         },
         {WHOLE}},
    };
    fullFrame(0xFF000080u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        c.run(*device);
        ASSERT_EQ(device->present(), RESULT_OK);
        EXPECT_EQ(sorted(device->lastPresentCopy()), sorted(c.copied));
        expectWindowShowsBackBuffer(c.write);
    }
}

TEST_F(PresentTest, ANewViewCopiesTheWhole) {
    makeDevice(1);
    fullFrame(0xFF000080u);
    const Rect clip{8, 4, 16, 12};
    partialFrame(clip, 0xFF00FF00u);
    ASSERT_EQ(device->lastPresentCopy(), std::vector<Rect>{clip});

    // The window changes size: the letter box moves.
    SDL_SetWindowSize(glWindow->window, 64, 40);
    uint32_t w = 0, h = 0;
    capture->drawableSize(w, h);
    ASSERT_EQ(w, 64u);
    ASSERT_EQ(h, 40u);
    partialFrame(clip, 0xFF0000FFu);
    EXPECT_EQ(device->lastPresentCopy(), std::vector<Rect>{WHOLE}) << "after a resize";
    partialFrame(clip, 0xFF00FF00u);
    EXPECT_EQ(device->lastPresentCopy(), std::vector<Rect>{clip}) << "once the new view was shown";
    SDL_SetWindowSize(glWindow->window, 64, 48);
    partialFrame(clip, 0xFF0000FFu);
    EXPECT_EQ(device->lastPresentCopy(), std::vector<Rect>{WHOLE}) << "back to the first size";
    expectWindowShowsBackBuffer("back to the first size");

    // A reset makes a new back buffer.
    DeviceParams params = device->params();
    ASSERT_EQ(device->reset(params), RESULT_OK);
    partialFrame(clip, 0xFF00FF00u);
    EXPECT_EQ(device->lastPresentCopy(), std::vector<Rect>{WHOLE}) << "after a reset";
    expectWindowShowsBackBuffer("after a reset");
}

TEST_F(PresentTest, AScaledPictureIsCopiedWhole) {
    // The linear filter of a scaled copy reaches past any rectangle.
    glWindow = std::make_unique<GlWindow>(64, 48);
    ASSERT_TRUE(glWindow->ok()) << SDL_GetError();
    auto t = std::make_unique<RotatingTarget>(glWindow->window, glWindow->context, 1);
    capture = t.get();
    DeviceParams params;
    params.backBufferWidth = 32;
    params.backBufferHeight = 16;
    ASSERT_EQ(Device::create(std::move(t), params, device), RESULT_OK);
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000080u, 1.0f, 0);
    ASSERT_EQ(device->present(), RESULT_OK);
    const Rect clip{8, 4, 16, 12};
    device->setFrameClip(&clip);
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    device->setFrameClip(nullptr);
    ASSERT_EQ(device->present(), RESULT_OK);
    EXPECT_EQ(device->lastPresentCopy(), (std::vector<Rect>{{0, 0, 32, 16}}));
}

}  // namespace
}  // namespace platform::gfx::test
