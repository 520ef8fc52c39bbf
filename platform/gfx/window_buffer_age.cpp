#include "platform/gfx/window_buffer_age.h"

#include <epoxy/egl.h>

namespace platform::gfx {

uint32_t WindowBufferAge::query() {
    // Without EGL (a GLX context, say) nothing is known: every present copies
    // the whole picture.
    static const bool egl = epoxy_has_egl();
    if (!egl) return 0;
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return 0;
    if (display != display_ || surface != surface_) {
        display_ = display;
        surface_ = surface;
        kind_ = Kind::Unknown;
        EGLint value = -1;
        // A pbuffer answers this with what it was made with; window surfaces
        // leave the value as it was. A pbuffer has one buffer.
        const bool pbuffer = eglQuerySurface(display, surface, EGL_LARGEST_PBUFFER, &value) && value != -1;
        EGLint renderBuffer = 0, swapBehavior = 0;
        if (pbuffer ||
            (eglQuerySurface(display, surface, EGL_RENDER_BUFFER, &renderBuffer) &&
             renderBuffer == EGL_SINGLE_BUFFER) ||
            (eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &swapBehavior) &&
             swapBehavior == EGL_BUFFER_PRESERVED))
            kind_ = Kind::Keeps;
        else if (epoxy_has_egl_extension(display, "EGL_EXT_buffer_age"))
            kind_ = Kind::Ages;
        // Queries the surface refused leave an error behind: not ours to report.
        eglGetError();
    }
    if (kind_ == Kind::Keeps) return 1;
    if (kind_ != Kind::Ages) return 0;
    EGLint age = 0;
    if (!eglQuerySurface(display, surface, EGL_BUFFER_AGE_EXT, &age) || age < 0) return 0;
    return uint32_t(age);
}

}  // namespace platform::gfx
