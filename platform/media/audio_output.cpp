/*
 * Opens OpenAL outputs for media and lends their contexts to callers for the length of a scope.
 * shared() hands out one playing output for as long as somebody holds it, while openLoopback()
 * makes a separate output whose mix is pulled through render(). A Scope makes an output's context
 * current and its destructor puts the earlier one back, so AL calls meant for that output belong
 * inside a Scope. gainFromVolume stands apart and turns a decibel volume into a linear gain.
 */
#include "platform/media/audio_output.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace platform::media {

namespace {

// The code below tests one of these pointers and then calls the other, so they must be both set or
// both null.
struct ThreadContextCalls {
    PFNALCSETTHREADCONTEXTPROC set = nullptr;
    PFNALCGETTHREADCONTEXTPROC get = nullptr;
};

// Thread-local contexts let media switch to its own context without
// touching the process-wide current context the sound system relies on.
const ThreadContextCalls& threadContextCalls() {
    // The initialiser of a local static runs once, even when several threads arrive together.
    static const ThreadContextCalls calls = [] {
        ThreadContextCalls found;
        if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context") == ALC_TRUE) {
            found.set = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
            found.get = reinterpret_cast<PFNALCGETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
        }
        return found;
    }();
    return calls;
}

std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

// Order matters: a context must stop being current before it is destroyed, and a device can be
// closed only after its context is gone.
AudioOutput::~AudioOutput() {
    ALCcontext* context = static_cast<ALCcontext*>(context_);
    ALCdevice* device = static_cast<ALCdevice*>(device_);
    if (context != nullptr) {
        const ThreadContextCalls& calls = threadContextCalls();
        if (calls.get != nullptr && calls.get() == context) calls.set(nullptr);
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (device != nullptr) alcCloseDevice(device);
}

// The cache is weak, so the device closes when the last user lets go and a later call opens a new
// one. The lock spans lookup and opening; otherwise two threads could both find the cache empty
// and open a device each. A failure is not cached, so the next call tries again.
std::shared_ptr<AudioOutput> AudioOutput::shared() {
    std::lock_guard<std::mutex> lock(sharedMutex());
    static std::weak_ptr<AudioOutput> cache;
    if (std::shared_ptr<AudioOutput> existing = cache.lock()) return existing;

    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr) {
        alcCloseDevice(device);
        return nullptr;
    }
    // Once both handles are stored, the destructor releases them; the early returns above have to
    // close the device themselves.
    std::shared_ptr<AudioOutput> output(new AudioOutput());
    output->device_ = device;
    output->context_ = context;
    ALCint rate = 0;
    // No rate was requested, so the one the device chose is read back.
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    output->sampleRate_ = rate;
    cache = output;
    return output;
}

// Unlike shared(), each successful call opens a device of its own.
std::shared_ptr<AudioOutput> AudioOutput::openLoopback(int32_t sampleRate) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) return nullptr;
    auto openLoopbackDevice =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (openLoopbackDevice == nullptr) return nullptr;
    ALCdevice* device = openLoopbackDevice(nullptr);
    if (device == nullptr) return nullptr;
    // Name and value pairs, ended by 0. Stereo floats mean two floats per frame, which render()
    // relies on when it sizes its buffer.
    const ALCint attributes[] = {
        ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, sampleRate, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (context == nullptr) {
        alcCloseDevice(device);
        return nullptr;
    }
    std::shared_ptr<AudioOutput> output(new AudioOutput());
    output->device_ = device;
    output->context_ = context;
    output->loopback_ = true;
    output->sampleRate_ = sampleRate;
    return output;
}

// Returns 2 * frames interleaved samples, or none for a playing output or a count of 0 or less.
// Rendering is what moves a loopback device forward, so successive calls continue the mix.
std::vector<int16_t> AudioOutput::render(int32_t frames) {
    std::vector<int16_t> samples;
    if (!loopback_ || frames <= 0) return samples;
    auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (renderSamples == nullptr) return samples;
    // Mixed as floats: 16-bit output would be dithered, and silence would not
    // come out as zeros.
    std::vector<float> mixed(static_cast<std::size_t>(frames) * 2);
    renderSamples(static_cast<ALCdevice*>(device_), mixed.data(), frames);
    samples.reserve(mixed.size());
    for (float value : mixed) {
        // Clamping comes first because a loud mix can exceed 1, and 1.5 would not fit 16 bits
        // after scaling. 0.5 becomes 16383.5 and rounds to 16384; -1 becomes -32767.
        samples.push_back(static_cast<int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f)));
    }
    return samples;
}

AudioOutput::Scope::Scope(const AudioOutput& output) {
    const ThreadContextCalls& calls = threadContextCalls();
    ALCcontext* context = static_cast<ALCcontext*>(output.context_);
    if (calls.set != nullptr) {
        // Remembered so that the destructor restores through the same mechanism.
        threadLocal_ = true;
        // Null when the thread had no context of its own; putting null back returns it to the
        // process-wide one.
        previous_ = calls.get();
        if (previous_ != context) calls.set(context);
    } else {
        // Without the extension the switch is process-wide, so other threads see it too until the
        // Scope ends.
        previous_ = alcGetCurrentContext();
        if (previous_ != context) alcMakeContextCurrent(context);
    }
}

AudioOutput::Scope::~Scope() {
    ALCcontext* previous = static_cast<ALCcontext*>(previous_);
    if (threadLocal_) {
        const ThreadContextCalls& calls = threadContextCalls();
        if (calls.get() != previous) calls.set(previous);
    } else if (alcGetCurrentContext() != previous) {
        alcMakeContextCurrent(previous);
    }
}

// Gain is 10^(dB / 20), and the input is in hundredths of a decibel, hence 2000: -600 gives about
// 0.501 and -2000 gives 0.1. At -10000 the formula would leave 0.00001, but exact silence is
// returned; positive values are capped at full volume.
float gainFromVolume(int32_t hundredthsOfDecibel) {
    if (hundredthsOfDecibel <= -10000) return 0.0f;
    if (hundredthsOfDecibel >= 0) return 1.0f;
    return static_cast<float>(std::pow(10.0, hundredthsOfDecibel / 2000.0));
}

}  // namespace platform::media
