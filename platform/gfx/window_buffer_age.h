#pragma once
// What the window system tells about the buffer the current GL context
// draws into next: whether it still holds the picture of the last swap, or
// of the swap N swaps ago. For present targets (present_target.h).

#include <cstdint>

namespace platform::gfx {

class WindowBufferAge {
public:
    // The age of the current draw surface's buffer: 1 when it holds the
    // picture of the last swap (a surface with a single buffer, a pbuffer,
    // whose swap does nothing, or a swap that keeps the picture), N when the
    // window system says so (EGL_EXT_buffer_age, GLX_EXT_buffer_age), 0
    // when unknown or new.
    uint32_t query();

private:
    uint32_t eglAge(void* display, void* surface);
    uint32_t glxAge();
    enum class Kind { Unknown, Keeps, Ages };
    // The surface (EGL) or context (GLX) last looked at and what kind it is.
    void* display_ = nullptr;
    void* surface_ = nullptr;
    Kind kind_ = Kind::Unknown;
};

}  // namespace platform::gfx
