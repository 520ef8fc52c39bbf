#pragma once
// Internal to platform/audio: the state an engine shares with its banks and
// cues. Banks and cues keep it alive, so a cue released after the engine's
// shut-down finds it marked dead and touches no OpenAL object.
#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_engine.h"

namespace platform::audio {
namespace detail {

// The bytes of a wave bank: held in memory, or left in the bank's file and
// read from there as they are used. Read from the file, not mapped: a file
// cut short while the game runs (another program writing it) then reads
// short, and the wave ends early or is refused with a problem, where a
// mapping's page past the new end would kill the program (SIGBUS).
class WaveBankBytes {
public:
    explicit WaveBankBytes(std::vector<uint8_t> memory);
    // Takes the descriptor over; it is closed with the bytes.
    WaveBankBytes(int descriptor, int64_t offset, std::size_t size);
    ~WaveBankBytes();
    WaveBankBytes(const WaveBankBytes&) = delete;
    WaveBankBytes& operator=(const WaveBankBytes&) = delete;

    std::size_t size() const { return size_; }
    // Up to count bytes from position at into out; fewer past the end, or
    // where the file has been cut short since.
    std::size_t read(std::size_t at, void* out, std::size_t count) const;

private:
    std::vector<uint8_t> memory_;  // when there is no descriptor
    int descriptor_ = -1;
    int64_t offset_ = 0;
    std::size_t size_ = 0;
};

// A wave of a bank: its sound file's bytes within the bank's, and the OpenAL
// buffer of its samples once a cue has used it. A long wave (music) is
// streamed instead: it never gets a buffer of its own, and each cue playing
// it decodes it piece by piece into a small queue (WaveStream).
struct WaveData {
    std::shared_ptr<EngineState> engine;
    ALuint buffer = 0;
    int channels = 1;
    int sampleRate = 0;
    uint32_t frames = 0;
    bool streamed = false;
    // Until decoded; a streamed wave keeps them while its bank lives.
    std::shared_ptr<const WaveBankBytes> bankBytes;
    std::size_t encodedAt = 0;  // the sound file's place within the bank's bytes
    std::size_t encodedSize = 0;
    ~WaveData();
};

// Decodes the wave's sound file (WAV/OGG/FLAC, libsndfile) into its OpenAL
// buffer unless that was done; false, with error, when its samples cannot be
// read or the engine refuses them. A streamed wave is only checked to be
// there.
bool decodeWaveSamples(WaveData& wave, std::string& error);

// A sound file whose samples end this far before the length its header
// gives is damaged (cut short, or a broken Ogg stream); a few frames less
// is an encoder's rounding and plays as it is.
inline uint64_t shortfallAllowed(uint64_t frames) { return std::max<uint64_t>(frames / 64, 64); }

// A wave's sound file read through libsndfile from its bank's bytes.
struct MemorySoundFile {
    const WaveBankBytes* bytes = nullptr;
    std::size_t start = 0;  // within the bank's bytes
    sf_count_t size = 0;
    sf_count_t pos = 0;
};

// Opens a wave's sound file and checks that the engine can play it; null,
// with error, when not.
SNDFILE* openWaveFile(MemorySoundFile& file, SF_INFO& info, std::string& error);

// One cue's playing of a streamed wave: the decoder over the wave's bytes
// and a fixed queue of OpenAL buffers that refill decodes into. A loop goes
// on from the file's start within the same buffer, so the seam is as exact
// as a wave decoded whole and looped by OpenAL.
class WaveStream {
public:
    // Null, with error, when the wave's file cannot be opened or OpenAL
    // gives no buffers.
    static std::unique_ptr<WaveStream> open(const std::shared_ptr<WaveData>& wave, bool loop, std::string& error);
    // Deletes the buffers; the source must not hold them any more.
    ~WaveStream();
    WaveStream(const WaveStream&) = delete;
    WaveStream& operator=(const WaveStream&) = delete;

    // Takes back the buffers the source has played and queues what can be
    // decoded into them. The engine's context must be current. False when
    // the source's queue stayed as it was (nothing played, nothing queued).
    bool refill(ALuint source);
    // Every frame that will ever be queued has been (the end of a sound that
    // does not loop, or damage).
    bool ended() const { return ended_; }
    // Why the stream ended early; empty while sound.
    const std::string& problem() const { return problem_; }
    // The problem the first time it is asked for after it arose, then empty.
    std::string takeProblem();
    // What the queue's buffers hold, as OpenAL reports it (bytes).
    std::size_t heldBytes() const;

private:
    WaveStream() = default;
    // Fills chunk_ with up to its size of frames; the count.
    std::size_t decodeChunk();

    std::shared_ptr<WaveData> wave_;
    MemorySoundFile file_;
    SNDFILE* sound_ = nullptr;
    bool loop_ = false;
    bool ended_ = false;
    std::string problem_;
    bool problemTaken_ = false;
    uint64_t position_ = 0;  // frames read since the file's start
    std::vector<ALuint> buffers_;
    std::vector<ALuint> free_;
    std::vector<int16_t> chunk_;
};

struct SoundBankData {
    SoundBankDesc desc;
};

struct EngineState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    bool alive = false;
    int sampleRate = 0;
    uint32_t mixChannels = 2;
    void (*renderSamples)(ALCdevice*, ALCvoid*, ALCsizei) = nullptr;

    GlobalSettings settings;
    std::vector<float> globalValues;  // by index of settings.variables

    std::vector<ALuint> voices;
    std::vector<ALuint> freeVoices;
    // Cues holding a voice; kept alive here so that a released one-shot cue
    // plays to its end.
    std::vector<std::shared_ptr<Cue>> active;
    std::vector<std::shared_ptr<Cue>> stopQueue;
    // doWork's copy of the active list, kept between calls for its room.
    std::vector<std::shared_ptr<Cue>> workList;
    std::function<void(Cue&)> stopHandler;
    // Problems met while playing (a damaged stream), told in doWork.
    std::function<void(const std::string&)> problemHandler;
    std::vector<std::string> problems;
    std::map<std::string, std::weak_ptr<WaveBank>> waveBanks;
    // Waves of banks made from now on whose decoded samples would take more
    // bytes than this are streamed.
    std::size_t streamingThreshold = 0;

    // The output device is paused while nothing can be heard, so that its
    // mixing thread stops waking (ALC_SOFT_pause_device; null without it,
    // and for loopback devices, which mix only when asked).
    void(ALC_APIENTRY* pauseDevice)(ALCdevice*) = nullptr;
    void(ALC_APIENTRY* resumeDevice)(ALCdevice*) = nullptr;
    bool outputPaused = false;
    // Consecutive doWork calls that found nothing to hear.
    uint32_t quietWorks = 0;
    uint32_t works = 0;  // doWork calls so far

    // Makes this engine's context current; false once shut down.
    bool makeCurrent() const;
    ALuint takeVoice();
    void returnVoice(ALuint voice);
    void removeActive(const Cue* cue);
    int findVariable(const std::string& name, bool global) const;
    float categoryGain(const std::string& name, int depth = 0) const;
    void refreshGains();
    // Resumes a paused output; called before any voice starts to play.
    void wakeOutput();
    // Pauses the output once nothing could be heard for a while (a count
    // of doWork calls), resumes it as soon as something can.
    void noteAudible(bool audible);
};

}  // namespace detail
}  // namespace platform::audio
