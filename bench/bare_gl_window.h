#pragma once
// The bare reference programs' window: SDL2 with its video alone and a
// window of the given size holding an OpenGL 3.3 core context, nothing of
// the engine. False when any of it cannot be made.
#include <SDL.h>

inline bool openBareGlWindow(const char* title, int width, int height, SDL_Window*& window, SDL_GLContext& context) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (window == nullptr) return false;
    context = SDL_GL_CreateContext(window);
    return context != nullptr;
}
