// The reference for the game's rest benchmarks (game_bench.cpp): the least a
// program with the game's kind of window and sound does while nothing
// happens. An SDL2 window with an OpenGL 3.3 context shows one frame of the
// game's size; OpenAL Soft plays one looping stereo buffer at 44.1 kHz, as
// the game plays its music (without the music's decoding); the loop takes
// the window's events 60 times a second, as the game's updates come, and
// sleeps in between. Once all of that runs, "Bare program at rest" goes to
// logs/logfile.log below XDG_DATA_HOME, where the benchmark looks for the
// game's own log. SIGTERM ends it with exit code 0.
#include <AL/al.h>
#include <AL/alc.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "bare_gl_window.h"

namespace {

volatile std::sig_atomic_t ending = 0;

void onTerm(int) { ending = 1; }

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

int main() {
    std::signal(SIGTERM, onTerm);
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    if (!openBareGlWindow("bare", 1024, 768, window, context)) return 1;
    glClearColor(0.0f, 0.3f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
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
