#pragma once
// Media files made at test time from synthesized pictures and tones, in a
// temporary folder of their own.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/media/media_writer.h"

namespace media_test {

struct Rgb {
    uint8_t r, g, b;
};

// Frame i: top half TOP[i % 4], bottom half BOTTOM[i % 4], so both colour
// and orientation can be checked.
inline constexpr std::array<Rgb, 4> TOP{{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}};
inline constexpr std::array<Rgb, 4> BOTTOM{{{0, 0, 255}, {255, 255, 0}, {0, 0, 0}, {0, 255, 255}}};

inline void paintHalves(int32_t width, int32_t height, int32_t frame, std::vector<uint8_t>& rgba) {
    for (int32_t y = 0; y < height; ++y) {
        const Rgb c = y < height / 2 ? TOP[frame % 4] : BOTTOM[frame % 4];
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 255;
        }
    }
}

class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path_ = std::filesystem::temp_directory_path() /
                ("orvo_media_" + std::to_string(stamp) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A tone of the given length: "ogg" (Vorbis) or "mp3" (LAME).
inline std::string makeTone(const TempFolder& folder, const std::string& container, double seconds,
                            int32_t channels = 2, double amplitude = 0.5) {
    platform::media::ClipDescription clip;
    clip.container = container;
    clip.audioCodec = container == "mp3" ? "libmp3lame" : "libvorbis";
    clip.sampleRate = 44100;
    clip.channels = channels;
    clip.samples = platform::media::sineTone(44100, channels, seconds, 440.0, amplitude);
    const std::string path = folder.file("tone_" + std::to_string(channels) + "." + container);
    std::string error;
    EXPECT_TRUE(platform::media::writeClip(path, clip, error)) << error;
    return path;
}

// A WMV (ASF, wmv2 + wmav2) video of frameCount frames at 10 per second,
// painted with paintHalves, with a tone as long as the pictures when asked.
inline std::string makeVideo(const TempFolder& folder, int32_t frameCount, bool withSound = true, int32_t width = 64,
                             int32_t height = 48) {
    platform::media::ClipDescription clip;
    clip.container = "asf";
    clip.videoCodec = "wmv2";
    clip.width = width;
    clip.height = height;
    clip.framesPerSecond = 10;
    clip.frameCount = frameCount;
    clip.paint = [width, height](int32_t frame, std::vector<uint8_t>& rgba) {
        paintHalves(width, height, frame, rgba);
    };
    if (withSound) {
        clip.audioCodec = "wmav2";
        clip.sampleRate = 44100;
        clip.channels = 2;
        clip.samples = platform::media::sineTone(44100, 2, frameCount / 10.0, 440.0, 0.5);
    }
    const std::string path = folder.file("clip" + std::to_string(frameCount) + ".wmv");
    std::string error;
    EXPECT_TRUE(platform::media::writeClip(path, clip, error)) << error;
    return path;
}

// Whether the process has the library mapped, without loading it.
inline bool libraryMapped(const std::string& soname) {
    void* handle = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) ::dlclose(handle);
    return handle != nullptr;
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Largest absolute sample.
inline int32_t peak(const std::vector<int16_t>& samples) {
    int32_t result = 0;
    for (int16_t s : samples) result = std::max(result, std::abs(static_cast<int32_t>(s)));
    return result;
}

}  // namespace media_test
