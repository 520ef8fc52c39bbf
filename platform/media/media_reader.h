#pragma once
// Demuxing and decoding with FFmpeg: bytes come from a MediaSource through a
// custom I/O context; sound comes out as interleaved 16-bit samples (mono or
// stereo at the stream's rate), pictures as RGBA of any requested size.
// Not thread-safe: its owner serialises the calls.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/media/media_source.h"

namespace platform::media {

// A source's sound and pictures, decoded: what a player reads, whether the
// decoding runs here (MediaReader) or in a process of its own
// (DecoderProcess).
class DecodedStreams {
public:
    virtual ~DecodedStreams() = default;

    // MEDIA_OK when the source holds a decodable audio stream (and, with
    // wantVideo, a decodable video stream; its sound is then optional).
    virtual int32_t open(std::unique_ptr<MediaSource> source, bool wantVideo) = 0;

    virtual bool hasAudio() const = 0;
    virtual bool hasVideo() const = 0;
    virtual int32_t sampleRate() const = 0;
    virtual int32_t channels() const = 0;
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    virtual double frameRate() const = 0;

    // Appends up to maxFrames frames of sound; the number appended, 0 once
    // the sound has ended.
    virtual std::size_t readAudio(std::vector<int16_t>& out, std::size_t maxFrames) = 0;
    // The next picture as width × height RGBA and its time in seconds; false
    // once the pictures have ended.
    virtual bool readVideo(std::vector<uint8_t>& rgba, int32_t width, int32_t height, double& time) = 0;
};

class MediaReader final : public DecodedStreams {
public:
    MediaReader();
    ~MediaReader() override;
    MediaReader(const MediaReader&) = delete;
    MediaReader& operator=(const MediaReader&) = delete;

    int32_t open(std::unique_ptr<MediaSource> source, bool wantVideo) override;

    bool hasAudio() const override;
    bool hasVideo() const override;
    int32_t sampleRate() const override;
    int32_t channels() const override;
    int32_t width() const override;
    int32_t height() const override;
    double frameRate() const override;

    std::size_t readAudio(std::vector<int16_t>& out, std::size_t maxFrames) override;
    bool readVideo(std::vector<uint8_t>& rgba, int32_t width, int32_t height, double& time) override;
    // Decoded pictures held for later readVideo calls. Reading sound ahead
    // does not decode pictures: it stays at what the decoder gives out at
    // once (one, or a few around a reordered picture).
    std::size_t picturesWaiting() const;

private:
    int32_t openStreams(std::unique_ptr<MediaSource> source, bool wantVideo);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Gives FFmpeg's libraries back to the system when no reader or writer is
// open (a video has ended and no music file plays); the next file opened
// loads them again. True when they were let go.
bool unloadMediaLibrariesIfUnused();

// Whether unloadMediaLibrariesIfUnused can let the libraries go at all: not
// in a build under AddressSanitizer, whose leak check takes what an unloaded
// library still pointed to for lost, and there they stay loaded.
bool mediaLibrariesCanUnload();

}  // namespace platform::media
