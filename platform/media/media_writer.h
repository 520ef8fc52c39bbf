#pragma once
// Writes small media files from synthesized pictures and samples with
// FFmpeg's encoders. The data build makes the intro video with it, and tests
// make the music and video files they play; no media is downloaded.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::media {

struct ClipDescription {
    // FFmpeg muxer name ("ogg", "mp3", "asf", "avi", "matroska", ...).
    std::string container;

    // Pictures: none when frameCount is 0. paint fills width × height RGBA
    // bytes, rows top down, for the given frame index.
    std::string videoCodec;  // e.g. "wmv2", "mpeg4"
    int32_t width = 0;
    int32_t height = 0;
    int32_t framesPerSecond = 25;
    int32_t frameCount = 0;
    std::function<void(int32_t frame, std::vector<uint8_t>& rgba)> paint;

    // Sound: none when samples is empty. Interleaved 16-bit samples.
    std::string audioCodec;  // e.g. "libvorbis", "libmp3lame", "wmav2"
    int32_t sampleRate = 44100;
    int32_t channels = 2;
    std::vector<int16_t> samples;
};

// True when the file was written; otherwise false with a reason in error.
bool writeClip(const std::string& path, const ClipDescription& clip, std::string& error);

// A sine tone, interleaved over the channels, at the given amplitude (0..1).
std::vector<int16_t> sineTone(int32_t sampleRate, int32_t channels, double seconds, double frequency, double amplitude);

}  // namespace platform::media
