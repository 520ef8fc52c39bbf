// The reference for the game's rest benchmarks (game_bench.cpp): the least a
// program with the game's kind of window and sound does while nothing
// happens. An SDL2 window with an OpenGL 3.3 context shows one frame of the
// game's size; OpenAL Soft plays one looping stereo buffer at 44.1 kHz, as
// the game plays its music (without the music's decoding); the loop takes
// the window's events 60 times a second, as the game's updates come, and
// sleeps in between. Once all of that runs, "Bare program at rest" goes to
// logs/logfile.log below XDG_DATA_HOME, where the benchmark looks for the
// game's own log. SIGTERM ends it with exit code 0.
//
// With a number N as its argument it first compiles N small programs that
// each draw a textured quad, blended and alpha-tested as the GUI's pictures
// are, and draws with each once: the least any textured drawing costs the
// GL driver (its compiler's code and memory, the draw's code), and what
// every further program adds. The benchmarks start it without one.
#include <AL/al.h>
#include <AL/alc.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "bare_gl_window.h"

namespace {

volatile std::sig_atomic_t ending = 0;

void onTerm(int) { ending = 1; }

GLuint compiledStage(GLenum kind, const char* text) {
    const GLuint stage = glCreateShader(kind);
    glShaderSource(stage, 1, &text, nullptr);
    glCompileShader(stage);
    return stage;
}

// N programs, each different (a constant of its own), each drawing one
// 64x64 picture over the screen once; false when one fails.
bool drawTexturedQuads(int programs) {
    constexpr const char* vertexText = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
out vec2 vUv;
void main() { vUv = aPosition * 0.5 + 0.5; gl_Position = vec4(aPosition, 0.0, 1.0); }
)";
    constexpr const char* fragmentText = R"(#version 330 core
uniform sampler2D uPicture;
uniform float uShade;
in vec2 vUv;
out vec4 color;
void main() {
    color = texture(uPicture, vUv) * vec4(1.0, 1.0, 1.0, uShade - %d.0 / 4096.0);
    if (color.a <= 0.0) discard;
}
)";
    std::vector<uint32_t> texels(64 * 64);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = 0x80000000u | uint32_t(i * 2654435761u >> 8);
    GLuint texture = 0, vertexArray = 0, vertices = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const float corners[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &vertices);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int n = 0; n < programs; ++n) {
        char text[1024];
        std::snprintf(text, sizeof text, fragmentText, n);
        const GLuint program = glCreateProgram();
        const GLuint stages[] = {compiledStage(GL_VERTEX_SHADER, vertexText), compiledStage(GL_FRAGMENT_SHADER, text)};
        for (const GLuint stage : stages) glAttachShader(program, stage);
        glLinkProgram(program);
        for (const GLuint stage : stages) glDeleteShader(stage);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) return false;
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "uPicture"), 0);
        glUniform1f(glGetUniformLocation(program, "uShade"), 1.0f);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glFinish();
    }
    return glGetError() == GL_NO_ERROR;
}

bool writeReady() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data == nullptr) return false;
    const std::filesystem::path logs = std::filesystem::path(data) / "bare" / "logs";
    std::error_code error;
    std::filesystem::create_directories(logs, error);
    std::ofstream log(logs / "logfile.log");
    log << "Bare program at rest\n";
    return bool(log);
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGTERM, onTerm);
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    if (!openBareGlWindow("bare", 1024, 768, window, context)) return 1;
    glClearColor(0.0f, 0.3f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (argc > 1 && !drawTexturedQuads(std::atoi(argv[1]))) return 1;
    SDL_GL_SwapWindow(window);

    ALCdevice* device = alcOpenDevice(nullptr);
    ALCcontext* sound = device != nullptr ? alcCreateContext(device, nullptr) : nullptr;
    if (sound == nullptr || !alcMakeContextCurrent(sound)) return 1;
    // Two seconds of a quiet tone, played over and over.
    constexpr int RATE = 44100;
    std::vector<int16_t> samples(size_t(RATE) * 2 * 2);
    for (size_t i = 0; i < samples.size() / 2; ++i) {
        const auto value = int16_t(4000.0 * std::sin(double(i) * 2.0 * 3.14159265358979 * 220.0 / RATE));
        samples[2 * i] = samples[2 * i + 1] = value;
    }
    ALuint buffer = 0, source = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_STEREO16, samples.data(), ALsizei(samples.size() * sizeof(int16_t)), RATE);
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, ALint(buffer));
    alSourcei(source, AL_LOOPING, AL_TRUE);
    alSourcePlay(source);
    if (alGetError() != AL_NO_ERROR || !writeReady()) return 1;

    const auto step = std::chrono::microseconds(1000000 / 60);
    auto next = std::chrono::steady_clock::now();
    while (!ending) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) ending = 1;
        }
        next += step;
        std::this_thread::sleep_until(next);
    }
    alSourceStop(source);
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(sound);
    alcCloseDevice(device);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
