#pragma once
// The intro video: FFmpeg decodes the pictures into a texture that is drawn
// over the whole window (the window's GL context), and the sound streams
// through OpenAL. The caller runs the loop: it calls update as often as it
// likes and handles the window's messages in between.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/media/media_source.h"

namespace platform::window {
struct WindowTag;
}

namespace platform::media {

class AudioOutput;
class AudioStream;
class DecodedStreams;
class VideoRenderer;

class VideoPlayback {
public:
    // Where the video is decoded: here, or in a process of its own
    // (DecoderProcess), which leaves nothing of FFmpeg's in this process.
    enum class Decoding { HERE, SEPARATE_PROCESS };

    // A null output means the shared default device (none: silent video).
    explicit VideoPlayback(std::shared_ptr<AudioOutput> output = nullptr, Decoding decoding = Decoding::HERE);
    ~VideoPlayback();
    VideoPlayback(const VideoPlayback&) = delete;
    VideoPlayback& operator=(const VideoPlayback&) = delete;

    // MEDIA_OK, or a failure when the bytes hold no video stream that can be
    // decoded.
    int32_t open(std::unique_ptr<MediaSource> source);

    // Draws into the given area of the window's client area (pixels, origin
    // top left). Without a window nothing is drawn (tests read currentFrame).
    int32_t attach(window::WindowTag* window, int32_t x, int32_t y, int32_t width, int32_t height);

    // Starts the clock and the sound at the video's start.
    int32_t start();
    // Shows the picture due now (decoding as far as needed), keeps the sound
    // fed and presents the window. False once the video has ended.
    bool update();
    // Stops picture and sound; later updates do nothing.
    void stop();
    bool isFinished() const { return finished_; }

    int32_t width() const;
    int32_t height() const;
    double frameRate() const;
    bool hasAudio() const;
    // The picture shown last, width × height RGBA bytes, rows top down.
    const std::vector<uint8_t>& currentFrame() const { return frame_; }
    int32_t framesShown() const { return framesShown_; }

    // Seconds until the next picture is due (0 when overdue or unknown).
    double secondsToNextFrame() const;

private:
    double now() const;
    void feedAudio();

    std::shared_ptr<AudioOutput> output_;
    std::unique_ptr<DecodedStreams> makeReader() const;

    Decoding decoding_;
    std::unique_ptr<DecodedStreams> reader_;
    std::unique_ptr<AudioStream> sound_;
    std::unique_ptr<VideoRenderer> renderer_;
    window::WindowTag* window_ = nullptr;
    int32_t areaX_ = 0, areaY_ = 0, areaWidth_ = 0, areaHeight_ = 0;

    std::vector<uint8_t> frame_;
    std::vector<uint8_t> pending_;
    double pendingTime_ = -1.0;
    bool pictureEnded_ = false;
    double lastPictureTime_ = 0.0;
    double pictureEndTime_ = 0.0;
    bool soundEnded_ = false;
    double startTime_ = 0.0;
    bool started_ = false;
    bool finished_ = false;
    int32_t framesShown_ = 0;
};

}  // namespace platform::media
