#pragma once
// Background music: one track at a time, opened from the engine's file
// system, with the game's transitions (closed, stopped, paused, playing) and
// result codes.
#include <cstdint>
#include <memory>
#include <string>

namespace platform::media {
class AudioOutput;
class MusicStream;
}  // namespace platform::media

namespace Solitaire {

class MusicPlayer {
public:
    enum State : int32_t { STATE_CLOSED = 0, STATE_STOPPED = 1, STATE_PAUSED = 2, STATE_PLAYING = 3 };

    static constexpr int32_t RESULT_OK = 0;
    static constexpr int32_t E_PLAY_REFUSED = static_cast<int32_t>(0x80000000u);
    static constexpr int32_t E_PAUSE_REFUSED = static_cast<int32_t>(0x80000001u);
    static constexpr int32_t E_STOP_REFUSED = static_cast<int32_t>(0x80000003u);
    static constexpr int32_t E_VOLUME_REFUSED = static_cast<int32_t>(0x80000004u);

    // A null output plays on the shared default device (silently when there
    // is none); tests pass a loopback output.
    explicit MusicPlayer(std::shared_ptr<platform::media::AudioOutput> output = nullptr);
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Starts over: the previous track is released, then the file is found
    // through the default search order and prepared, stopped. 0, or the
    // media layer's failure (state stays closed).
    int32_t open(const std::wstring& fileName);
    int32_t play();
    int32_t pause();
    int32_t stop();
    // Hundredths of a decibel, limited to −10000 (silence) … 0 (full).
    int32_t setVolume(int32_t volume);
    // True only while playing and after the whole track has been heard.
    bool isFinished();

    int32_t getState() const { return state_; }
    const std::wstring& getFileName() const { return fileName_; }
    // The volume last applied (for tests and the options screen).
    int32_t getVolume() const;

    // The game's music setting (0 … 100) as a volume:
    // (setting / 100)^0.1 × 10000 − 10000, truncated.
    static int32_t volumeFromSetting(int32_t setting);

private:
    void release();

    std::shared_ptr<platform::media::AudioOutput> output_;
    std::unique_ptr<platform::media::MusicStream> graph_;
    std::wstring fileName_;
    int32_t state_ = STATE_CLOSED;
};

}  // namespace Solitaire
