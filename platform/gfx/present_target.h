#pragma once
// Where the device presents: a window with a current OpenGL 3.3 core context.
// The device draws into framebuffer objects only and touches the window's
// default framebuffer when it presents.

#include <cstdint>
#include <memory>

namespace platform::gfx {

class PresentTarget {
public:
    virtual ~PresentTarget() = default;
    virtual bool makeCurrent() = 0;
    // Size of the window's drawable in pixels (HiDPI aware).
    virtual void drawableSize(uint32_t& width, uint32_t& height) const = 0;
    virtual void swapBuffers() = 0;
    // Asked before each present: how many swaps ago the picture the window's
    // buffer holds now was shown. 1 when it holds the last one, N for the
    // one N swaps back, 0 when that is not known (or the buffer is new): a
    // present then copies the whole picture. Targets that cannot tell keep 0.
    virtual uint32_t bufferAge() { return 0; }
    // 0 immediate, 1 wait for the vertical retrace. False when refused.
    virtual bool setSwapInterval(int interval) = 0;
    // After each present: the back buffer's size and the rectangle of the
    // drawable (y down) it was scaled into, for mapping the mouse.
    virtual void presented(uint32_t /*backWidth*/, uint32_t /*backHeight*/, int32_t /*left*/, int32_t /*top*/,
                           int32_t /*right*/, int32_t /*bottom*/) {}
};

// A target over an SDL window and its GL context (SDL_Window*, SDL_GLContext),
// passed untyped so no SDL header shows above the platform layer. The target
// does not own either.
std::unique_ptr<PresentTarget> makeSdlPresentTarget(void* sdlWindow, void* glContext);

}  // namespace platform::gfx
