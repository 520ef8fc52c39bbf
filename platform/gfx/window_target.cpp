/*
 * Presents into an application window by passing the present target's calls on to the window layer
 * through one window handle. The factory at the end refuses windows without a GL context, so
 * callers must handle a null result. Each swap records the window's swap count, and the buffer age
 * query compares that record with the current count before it asks the window system.
 */
#include "platform/gfx/window_target.h"

#include <SDL.h>

#include "platform/gfx/window_buffer_age.h"

namespace platform::gfx {
namespace {

class WindowPresentTarget : public PresentTarget {
public:
    explicit WindowPresentTarget(platform::window::WindowHandle window) : window_(window) {}
    bool makeCurrent() override { return platform::window::makeContextCurrent(window_); }
    void drawableSize(uint32_t& width, uint32_t& height) const override {
        platform::window::Size size = platform::window::getDrawableSize(window_);
        // Clamped before the cast, as a size of -1 would turn into 4294967295.
        width = uint32_t(size.width > 0 ? size.width : 0);
        height = uint32_t(size.height > 0 ? size.height : 0);
    }
    void swapBuffers() override {
        platform::window::swapWindow(window_);
        // Read after the swap so that it covers our own: with 7 stored here and 8 found in
        // bufferAge(), someone else swapped, and the age is 0 until the next swapBuffers().
        swapsSeen_ = platform::window::swapCount(window_);
    }
    uint32_t bufferAge() override {
        // Someone else showed a picture in the window since our last swap
        // (the intro video, a black first frame): what its buffers hold is
        // not ours.
        if (platform::window::swapCount(window_) != swapsSeen_) return 0;
        return age_.query();
    }
    bool setSwapInterval(int interval) override { return SDL_GL_SetSwapInterval(interval) == 0; }
    void presented(uint32_t backWidth, uint32_t backHeight, int32_t left, int32_t top, int32_t right,
                   int32_t bottom) override {
        platform::window::setBackBufferMapping(window_, platform::window::Size{int32_t(backWidth), int32_t(backHeight)},
                                               platform::window::Rect{left, top, right, bottom});
    }

private:
    platform::window::WindowHandle window_;
    WindowBufferAge age_;
    uint64_t swapsSeen_ = 0;
};

}  // namespace

std::unique_ptr<PresentTarget> makeWindowPresentTarget(platform::window::WindowHandle window) {
    if (!window || !platform::window::glContext(window)) return nullptr;
    return std::make_unique<WindowPresentTarget>(window);
}

}  // namespace platform::gfx
