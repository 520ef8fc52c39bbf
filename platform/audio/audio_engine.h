#pragma once
// The sound engine on OpenAL Soft: wave banks decoded with libsndfile (long
// waves streamed while they play), sound banks of cues, global and cue
// variables with volume curves, categories, 3D cues and a fixed pool of
// voices (OpenAL sources).
//
// Nothing here runs on a thread of ours: cues that end are found by doWork,
// which the owner calls once per update, and the stop notifications are
// delivered from there, on the caller's thread; doWork also refills the
// queues of streamed cues.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_types.h"

namespace platform::audio {

namespace detail {
struct EngineState;
struct WaveData;
class WaveBankBytes;
struct SoundBankData;
class WaveStream;
}  // namespace detail

// Waves whose decoded samples would take more than this are streamed while
// they play (the music tracks) instead of decoded whole; short effects are
// decoded whole at their first use.
inline constexpr std::size_t DEFAULT_STREAMING_THRESHOLD = std::size_t(1) << 20;

// Decoded waves of one wave bank (docs/sound-formats.md, "wave bank").
class WaveBank {
public:
    ~WaveBank();
    WaveBank(const WaveBank&) = delete;
    WaveBank& operator=(const WaveBank&) = delete;

    const std::string& getName() const;
    uint32_t getWaveCount() const;
    // Index of the wave of that name, INVALID_INDEX when absent.
    uint16_t getWaveIndex(const std::string& name) const;
    // Waves whose samples have been decoded whole (by a cue that used
    // them); streamed waves never are.
    uint32_t getDecodedWaveCount() const;
    // Whether the wave at index is streamed while it plays.
    bool isWaveStreamed(uint16_t index) const;

private:
    friend class Engine;
    friend class SoundBank;
    WaveBank() = default;
    std::shared_ptr<detail::EngineState> engine_;
    std::string name_;
    std::vector<std::shared_ptr<detail::WaveData>> waves_;
    std::vector<std::string> names_;
};

class Cue;

class SoundBank {
public:
    ~SoundBank();
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;

    const std::string& getName() const;
    uint32_t getCueCount() const;
    // INVALID_INDEX when the bank has no such cue.
    uint16_t getCueIndex(const std::string& name) const;
    // A new cue instance, not playing yet; null for a bad index or when the
    // cue's wave cannot be found (error says why).
    std::shared_ptr<Cue> prepare(uint16_t cueIndex, std::string* error = nullptr);

private:
    friend class Engine;
    SoundBank() = default;
    std::shared_ptr<detail::EngineState> engine_;
    std::shared_ptr<detail::SoundBankData> data_;
};

class Cue : public std::enable_shared_from_this<Cue> {
public:
    ~Cue();
    Cue(const Cue&) = delete;
    Cue& operator=(const Cue&) = delete;

    // 0 on success; negative when the cue is not prepared (already played or
    // stopped), beyond its instance limit, or when no voice is free.
    int32_t play();
    // Pauses or resumes a playing cue. 0 on success.
    int32_t pause(bool paused);
    // Stops at once and frees the voice; a notification follows in doWork.
    int32_t stop();
    CueState getState() const { return state_; }
    // The owner lets go: a playing one-shot cue plays to its end and frees
    // its voice then; any other cue is stopped and its voice freed now. No
    // notification is delivered for a released cue.
    void release();
    bool isReleased() const { return released_; }

    const std::string& getName() const;
    bool isLooping() const;
    // Cue variables (per instance) by name. 0 on success, negative for a
    // name that is no cue variable of the global settings.
    int32_t setVariable(const std::string& name, float value);
    int32_t getVariable(const std::string& name, float& value) const;

    // 3D: the cue is placed at a position in engine coordinates (left-handed:
    // x right, y up, z forward) and attenuated by distance.
    void set3D(bool positioned);
    bool is3D() const { return positioned_; }
    void setPosition(const Position& position);
    Position getPosition() const { return position_; }
    // The position the voice has in OpenAL's right-handed space (z negated);
    // zero without a voice. For tests.
    Position getVoicePosition() const;
    // cue volume × its curves × its category chain.
    float getEffectiveGain() const;
    bool hasVoice() const { return source_ != 0; }
    // Whether the voice is being mixed: a playing cue that cannot be heard
    // (its gain is zero, e.g. a music channel faded out) is held where it is
    // and goes on from there once it can be heard again.
    bool isVoiceMixing() const;
    // Bytes of samples that OpenAL holds for this cue's stream (the queue
    // of a streamed wave); 0 for a wave decoded whole or without a voice.
    std::size_t getStreamBytes() const;

private:
    friend class SoundBank;
    friend class Engine;
    friend struct detail::EngineState;
    Cue() = default;
    void applyGain();
    void applyPlacement();
    void freeVoice();
    // Starts or resumes the voice; a stream queues what it can first.
    void startVoice();
    // Called by doWork for a playing streamed cue: refills its queue,
    // restarts a voice that ran dry, stops the cue once all is played.
    void serviceStream();

    std::shared_ptr<detail::EngineState> engine_;
    std::shared_ptr<detail::SoundBankData> bank_;
    uint16_t cueIndex_ = INVALID_INDEX;
    std::shared_ptr<detail::WaveData> wave_;
    std::unique_ptr<detail::WaveStream> stream_;  // while a streamed wave plays
    uint32_t source_ = 0;
    CueState state_ = CueState::Prepared;
    bool released_ = false;
    bool silenced_ = false;  // playing, but its voice held for a zero gain
    bool positioned_ = false;
    Position position_;
    std::vector<float> variables_;  // one per cue variable of the settings
};

class Engine {
public:
    // Opens the named output device (null: the default one). Null when there
    // is none or OpenAL cannot make a context (error says why).
    static std::unique_ptr<Engine> create(const RuntimeParams& params, uint32_t flags, std::string* error = nullptr,
                                          const char* deviceName = nullptr);
    // Starts opening the named output device (null: the default one) and its
    // context on a thread of its own, so that this overlaps with what the
    // caller does meanwhile (a window, a graphics device). The next create
    // for the same device takes them; a create for another device closes
    // them and opens its own. Nothing happens while an earlier one waits.
    static void openOutputAhead(const char* deviceName = nullptr);
    // Renders into memory instead (OpenAL Soft's loopback device): stereo
    // float samples at sampleRate, produced only by render. Null when the
    // extension is missing.
    static std::unique_ptr<Engine> createLoopback(const RuntimeParams& params, uint32_t flags, int sampleRate = 48000,
                                                  std::string* error = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Stops every cue and frees every OpenAL object. Cues and banks still
    // held elsewhere become inert. Called by the destructor.
    void shutDown();

    // Loopback engines only: mixes frames × 2 interleaved floats.
    bool render(float* samples, uint32_t frames);
    int getSampleRate() const;
    uint32_t getMixChannels() const;

    // A wave bank from the bytes of a wave-bank file; null with error on
    // damaged input. Its name becomes known to sound banks. The bank keeps
    // the bytes and decodes a wave's samples when a cue first uses it, so
    // waves nobody plays hold no samples; a wave longer than the streaming
    // threshold is decoded piece by piece by each cue that plays it. This
    // form copies the bytes.
    std::shared_ptr<WaveBank> createWaveBank(const uint8_t* data, std::size_t size, std::string* error = nullptr);
    // This one leaves the bytes in the file: `size` bytes from `offset` of
    // the open `descriptor`, which the bank takes over (closed when no wave
    // needs it any more, and on failure). Only what a wave decodes is read,
    // when it is decoded, so a large bank of music sits neither in the heap
    // nor in the process's mapped memory. A file cut short meanwhile reads
    // short: its waves end early or are refused, with a problem told.
    std::shared_ptr<WaveBank> createWaveBankFromFile(int descriptor, int64_t offset, std::size_t size,
                                                     std::string* error = nullptr);
    std::shared_ptr<SoundBank> createSoundBank(const SoundBankDesc& desc, std::string* error = nullptr);

    uint16_t getGlobalVariableIndex(const std::string& name) const;
    // 0 on success, negative for an unknown index. Values are clamped to the
    // variable's range.
    int32_t setGlobalVariable(uint16_t index, float value);
    int32_t getGlobalVariable(uint16_t index, float& value) const;

    // Called from doWork for every cue that stopped (by stop or by ending).
    void setStopHandler(std::function<void(Cue&)> handler);
    // Called from doWork with a line for each problem met while playing (a
    // streamed wave whose data turns out damaged: its cue stops).
    void setProblemHandler(std::function<void(const std::string&)> handler);
    // Wave banks made after this call stream the waves whose decoded samples
    // would take more than decodedBytes (DEFAULT_STREAMING_THRESHOLD until
    // then).
    void setStreamingThreshold(std::size_t decodedBytes);
    // Refills the queues of streamed cues, finds cues that ended, frees
    // their voices and delivers the queued stop notifications. Call once per update on the owning thread. It also
    // pauses the output device once nothing could be heard for about half a
    // second of calls (no cue playing, or only loops held at a zero gain),
    // so that OpenAL's mixing thread sleeps; the next sound resumes it.
    void doWork();
    // Whether the output device is paused now (never for loopback engines
    // or without OpenAL Soft's pause extension).
    bool isOutputPaused() const;

    uint32_t getVoiceCount() const;
    uint32_t getFreeVoiceCount() const;

private:
    Engine() = default;
    std::shared_ptr<WaveBank> makeWaveBank(const std::shared_ptr<const detail::WaveBankBytes>& bytes,
                                           std::string* error);
    std::shared_ptr<detail::EngineState> state_;
};

}  // namespace platform::audio
