// The reference for startup_bench.cpp: the least a program does to show one
// frame with SDL2 and OpenGL. Exit code 0 when the frame was presented.
#include <epoxy/gl.h>

#include <cstdlib>

#include "bare_gl_window.h"

int main() {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    if (!openBareGlWindow("raw", 800, 600, window, context)) return 1;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    glFinish();
    std::_Exit(0);
}
