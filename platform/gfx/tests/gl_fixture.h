#pragma once
// A headless window with an OpenGL 3.3 core context (SDL's offscreen driver
// under test), a device on it and helpers to draw and read pixels.

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/device.h"

namespace platform::gfx::test {

// Wraps the SDL target and captures the window's pixels at every swap, so a
// test can see what present() produced.
class CapturingTarget : public PresentTarget {
public:
    CapturingTarget(SDL_Window* window, SDL_GLContext context) : inner_(makeSdlPresentTarget(window, context)) {}
    bool makeCurrent() override { return inner_->makeCurrent(); }
    void drawableSize(uint32_t& w, uint32_t& h) const override { inner_->drawableSize(w, h); }
    void swapBuffers() override {
        uint32_t w = 0, h = 0;
        drawableSize(w, h);
        captured.assign(size_t(w) * h, 0);
        capturedWidth = w;
        capturedHeight = h;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_BYTE, captured.data());
        inner_->swapBuffers();
    }
    uint32_t bufferAge() override { return inner_->bufferAge(); }
    bool setSwapInterval(int interval) override {
        lastInterval = interval;
        return inner_->setSwapInterval(interval);
    }
    // Window pixels, y up as GL stores them.
    uint32_t windowPixel(uint32_t x, uint32_t yFromTop) const {
        return captured[size_t(capturedHeight - 1 - yFromTop) * capturedWidth + x];
    }
    std::vector<uint32_t> captured;
    uint32_t capturedWidth = 0, capturedHeight = 0;
    int lastInterval = -1;

private:
    std::unique_ptr<PresentTarget> inner_;
};

class GlWindow {
public:
    GlWindow(int width = 64, int height = 48) {
        // Video stays initialised for the whole process: quitting it unloads
        // the GL driver, whose remaining allocations would then look leaked.
        static const bool videoReady = [] {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        }();
        if (!videoReady) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("gfx test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
    }
    ~GlWindow() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
    }
    bool ok() const { return context != nullptr; }
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// A device of the given back-buffer size on a window of the given size,
// presenting through a capturing target (or one `makeTarget` makes).
class DeviceTest : public ::testing::Test {
protected:
    using TargetMaker = std::function<std::unique_ptr<CapturingTarget>(SDL_Window*, SDL_GLContext)>;
    void makeDevice(uint32_t backWidth, uint32_t backHeight, int windowWidth = 64, int windowHeight = 48,
                    const TargetMaker& makeTarget = {}) {
        device.reset();
        glWindow = std::make_unique<GlWindow>(windowWidth, windowHeight);
        ASSERT_TRUE(glWindow->ok()) << SDL_GetError();
        std::unique_ptr<CapturingTarget> t =
            makeTarget ? makeTarget(glWindow->window, glWindow->context)
                       : std::make_unique<CapturingTarget>(glWindow->window, glWindow->context);
        capture = t.get();
        DeviceParams params;
        params.backBufferWidth = backWidth;
        params.backBufferHeight = backHeight;
        std::string error;
        ASSERT_EQ(Device::create(std::move(t), params, device, &error), RESULT_OK) << error;
    }
    void SetUp() override { makeDevice(32, 16); }
    void TearDown() override {
        device.reset();
        glWindow.reset();
    }

    std::vector<uint32_t> backBufferPixels() {
        std::vector<uint32_t> pixels;
        EXPECT_EQ(device->readPixels(*device->getBackBuffer(), pixels), RESULT_OK);
        return pixels;
    }
    uint32_t pixel(uint32_t x, uint32_t y) {
        auto p = backBufferPixels();
        return p[size_t(y) * device->getBackBuffer()->width() + x];
    }

    std::unique_ptr<GlWindow> glWindow;
    CapturingTarget* capture = nullptr;
    std::unique_ptr<Device> device;
};

struct TlVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};

inline constexpr uint32_t TL_FVF = 0x004 | 0x040 | 0x100;  // XYZRHW | DIFFUSE | TEX1

// Two triangles covering (x0, y0)-(x1, y1), screen-clockwise.
inline std::vector<TlVertex> quad(float x0, float y0, float x1, float y1, uint32_t color, float u0 = 0, float v0 = 0,
                                  float u1 = 1, float v1 = 1) {
    return {{x0, y0, 0, 1, color, u0, v0}, {x1, y0, 0, 1, color, u1, v0}, {x0, y1, 0, 1, color, u0, v1},
            {x1, y0, 0, 1, color, u1, v0}, {x1, y1, 0, 1, color, u1, v1}, {x0, y1, 0, 1, color, u0, v1}};
}

inline bool near(uint32_t a, uint32_t b, int tolerance = 2) {
    for (int shift = 0; shift < 32; shift += 8) {
        int ca = int((a >> shift) & 255), cb = int((b >> shift) & 255);
        if (ca - cb > tolerance || cb - ca > tolerance) return false;
    }
    return true;
}

}  // namespace platform::gfx::test
