#pragma once
// Sound data made in memory for the audio tests: WAV files of sine tones and
// wave banks in our bank layout.
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace audio_test {

inline void putU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void putU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
inline void putText(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

// A mono 16-bit WAV file of a sine tone.
inline std::vector<uint8_t> sineWav(float frequency, float seconds, float amplitude = 0.5f, int rate = 48000) {
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    std::vector<uint8_t> out;
    putText(out, "RIFF");
    putU32(out, 36 + frames * 2);
    putText(out, "WAVEfmt ");
    putU32(out, 16);
    putU16(out, 1);
    putU16(out, 1);
    putU32(out, static_cast<uint32_t>(rate));
    putU32(out, static_cast<uint32_t>(rate) * 2);
    putU16(out, 2);
    putU16(out, 16);
    putText(out, "data");
    putU32(out, frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        const double value = amplitude * std::sin(2.0 * 3.14159265358979 * frequency * i / rate);
        putU16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(value * 32767.0))));
    }
    return out;
}

// A wave bank file holding the given (name, file bytes) waves.
inline std::vector<uint8_t> waveBank(const std::string& bankName,
                                     const std::vector<std::pair<std::string, std::vector<uint8_t>>>& waves) {
    std::vector<uint8_t> out;
    putText(out, "ORVOWAVB");
    putU32(out, 1);
    putU32(out, static_cast<uint32_t>(bankName.size()));
    putText(out, bankName);
    putU32(out, static_cast<uint32_t>(waves.size()));
    for (const auto& [name, bytes] : waves) {
        putU32(out, static_cast<uint32_t>(name.size()));
        putText(out, name);
        putU32(out, static_cast<uint32_t>(bytes.size()));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

struct Levels {
    double left = 0.0;
    double right = 0.0;
    double both() const { return std::sqrt((left * left + right * right) / 2.0); }
};

// RMS of each channel of interleaved stereo samples.
inline Levels levels(const std::vector<float>& samples) {
    Levels result;
    const std::size_t frames = samples.size() / 2;
    if (frames == 0) return result;
    for (std::size_t i = 0; i < frames; ++i) {
        result.left += double(samples[2 * i]) * samples[2 * i];
        result.right += double(samples[2 * i + 1]) * samples[2 * i + 1];
    }
    result.left = std::sqrt(result.left / frames);
    result.right = std::sqrt(result.right / frames);
    return result;
}

}  // namespace audio_test
