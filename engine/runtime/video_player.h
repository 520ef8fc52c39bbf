#pragma once
// Plays one video (the intro) in the engine window before the engine is
// initialised, with a message pump of its own: Escape or the video's end
// lets the start-up continue, closing the window ends the program.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace platform::media {
class AudioOutput;
class VideoPlayback;
}  // namespace platform::media

namespace Orvo {

class OrvoEngine;

class VideoPlayer {
public:
    // A null output plays the sound on the shared default device.
    explicit VideoPlayer(const std::wstring& fileName, std::shared_ptr<platform::media::AudioOutput> output = nullptr);
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // first: the window was closed during the video (the engine's quit has
    // been called); second: the media layer's last result. A missing or
    // unplayable file returns false and its failure without showing anything.
    std::pair<bool, int32_t> play();
    // Starts the video decoding program now, so that it is ready when a
    // player opens its video (the start calls it before the window exists);
    // a player ending ends one it did not use.
    static void prepareDecoding();

    int32_t isPlaying() const { return playing_; }
    // Whether the last play showed the video to its end (not when Escape
    // skipped it, its window was closed or it could not play).
    bool playedToEnd() const { return playedToEnd_; }
    const std::wstring& getFileName() const { return fileName_; }

private:
    // Handles the window's waiting messages; true when it was closed.
    // Sets escapePressed when an Escape press was among them.
    bool pumpMessages(bool& escapePressed);

    OrvoEngine* engine_ = nullptr;
    std::shared_ptr<platform::media::AudioOutput> output_;
    std::unique_ptr<platform::media::VideoPlayback> playback_;
    int32_t playing_ = 1;
    bool playedToEnd_ = false;
    std::wstring fileName_;
};

}  // namespace Orvo
