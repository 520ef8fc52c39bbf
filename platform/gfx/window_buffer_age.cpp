#include "platform/gfx/window_buffer_age.h"

#include <SDL.h>
#include <epoxy/egl.h>

#include <cstring>
#include <string_view>

namespace platform::gfx {
namespace {

bool hasWord(const char* list, std::string_view word) {
    for (std::string_view rest = list ? list : ""; !rest.empty();) {
        const size_t end = rest.find(' ');
        if (rest.substr(0, end) == word) return true;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

// GLX through SDL's loader, so that no X11 header comes in: the display is
// an opaque pointer, a drawable an XID.
struct Glx {
    static constexpr int SCREEN = 0x800C;
    static constexpr int BACK_BUFFER_AGE_EXT = 0x20F4;
    void* (*getCurrentContext)() = nullptr;
    void* (*getCurrentDisplay)() = nullptr;
    unsigned long (*getCurrentDrawable)() = nullptr;
    int (*queryContext)(void*, void*, int, int*) = nullptr;
    const char* (*queryExtensionsString)(void*, int) = nullptr;
    void (*queryDrawable)(void*, unsigned long, int, unsigned int*) = nullptr;

    template <class F>
    static bool lookUp(F& function, const char* name) {
        function = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
        return function != nullptr;
    }
    // Only where SDL draws with GLX (its X11 driver without EGL).
    bool load() {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::strcmp(driver, "x11") != 0) return false;
        return lookUp(getCurrentContext, "glXGetCurrentContext") && lookUp(getCurrentDisplay, "glXGetCurrentDisplay") &&
               lookUp(getCurrentDrawable, "glXGetCurrentDrawable") && lookUp(queryContext, "glXQueryContext") &&
               lookUp(queryExtensionsString, "glXQueryExtensionsString") && lookUp(queryDrawable, "glXQueryDrawable");
    }
};

}  // namespace

uint32_t WindowBufferAge::query() {
    static const bool egl = epoxy_has_egl();
    EGLDisplay display = egl ? eglGetCurrentDisplay() : EGL_NO_DISPLAY;
    EGLSurface surface = egl ? eglGetCurrentSurface(EGL_DRAW) : EGL_NO_SURFACE;
    if (display != EGL_NO_DISPLAY && surface != EGL_NO_SURFACE) return eglAge(display, surface);
    return glxAge();
}

uint32_t WindowBufferAge::eglAge(void* display, void* surface) {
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

uint32_t WindowBufferAge::glxAge() {
    static const Glx glx = [] {
        Glx g;
        if (!g.load()) g = Glx{};
        return g;
    }();
    if (!glx.queryDrawable) return 0;
    void* context = glx.getCurrentContext();
    void* display = glx.getCurrentDisplay();
    const unsigned long drawable = glx.getCurrentDrawable();
    if (!context || !display || !drawable) return 0;
    if (display != display_ || context != surface_) {
        display_ = display;
        surface_ = context;
        int screen = 0;
        // Asking a drawable for an attribute the server does not know is an
        // X error: the extension is looked for first.
        kind_ = glx.queryContext(display, context, Glx::SCREEN, &screen) == 0 &&
                        hasWord(glx.queryExtensionsString(display, screen), "GLX_EXT_buffer_age")
                    ? Kind::Ages
                    : Kind::Unknown;
    }
    if (kind_ != Kind::Ages) return 0;
    unsigned int age = 0;
    glx.queryDrawable(display, drawable, Glx::BACK_BUFFER_AGE_EXT, &age);
    return age;
}

}  // namespace platform::gfx
