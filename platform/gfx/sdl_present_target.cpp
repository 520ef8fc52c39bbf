/*
 * Implements the presentation interface over SDL's OpenGL window calls. It keeps the window and
 * context handles without owning them, so both must outlive the target.
 */
#include <SDL.h>

#include "platform/gfx/present_target.h"
#include "platform/gfx/window_buffer_age.h"

namespace platform::gfx {
namespace {

class SdlPresentTarget : public PresentTarget {
public:
    SdlPresentTarget(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
    // SDL returns 0 for success; a null handle gives false without calling SDL.
    bool makeCurrent() override { return window_ && context_ && SDL_GL_MakeCurrent(window_, context_) == 0; }
    void drawableSize(uint32_t& width, uint32_t& height) const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        // A negative size would wrap to a huge unsigned number, so it becomes 0.
        width = uint32_t(w > 0 ? w : 0);
        height = uint32_t(h > 0 ? h : 0);
    }
    void swapBuffers() override { SDL_GL_SwapWindow(window_); }
    uint32_t bufferAge() override { return age_.query(); }
    bool setSwapInterval(int interval) override { return SDL_GL_SetSwapInterval(interval) == 0; }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
    WindowBufferAge age_;
};

}  // namespace

// The pointers must really be an SDL_Window* and an SDL_GLContext, since the casts cannot check
// them.
std::unique_ptr<PresentTarget> makeSdlPresentTarget(void* sdlWindow, void* glContext) {
    return std::make_unique<SdlPresentTarget>(static_cast<SDL_Window*>(sdlWindow),
                                              static_cast<SDL_GLContext>(glContext));
}

}  // namespace platform::gfx
