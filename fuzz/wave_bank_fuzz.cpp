// Wave banks: the binary bank layout and the sound files inside, decoded by
// libsndfile, on a loopback engine that plays nothing.
#include <memory>

#include "fuzz_support.h"
#include "platform/audio/audio_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::unique_ptr<platform::audio::Engine> engine =
        platform::audio::Engine::createLoopback(platform::audio::RuntimeParams{}, 0);
    if (!engine) return 0;
    engine->createWaveBank(data, size);
    return 0;
}
