/*
 * Builds sound files byte by byte in vectors, so a test needs no sound files on disk. The
 * little-endian and text helpers append to a growing buffer; the WAV and wave bank builders lay
 * out their fields through them, and a finished WAV can go into a bank as one wave's bytes. Ogg
 * data takes another path: libsndfile encodes it and calls back into a growable memory target that
 * keeps its own position. The level measurement works the other way, reducing rendered stereo
 * samples to one figure per channel.
 */
#pragma once
// Sound data made in memory for the audio tests: WAV and Ogg files of tones
// and wave banks in our bank layout.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace audio_test {

// Shifting puts the low byte first whatever the host's byte order: 0x01020304 is appended as 04 03
// 02 01.
inline void putU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void putU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
// Appends neither a length nor a terminator, so a field of variable size needs its length written
// before it.
inline void putText(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

// A mono 16-bit WAV file of a sine tone.
inline std::vector<uint8_t> sineWav(float frequency, float seconds, float amplitude = 0.5f, int rate = 48000) {
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    std::vector<uint8_t> out;
    putText(out, "RIFF");
    // The RIFF size leaves out the eight bytes up to and including itself: 4 for "WAVE", 24 for
    // the format chunk and 8 for the data header make 36, plus two bytes per frame. Half a second
    // at 48000 has 24000 frames, giving 48036.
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
        // The cast to unsigned keeps the two's complement bits, so -1 is stored as FF FF. An
        // amplitude above 1 would leave the 16-bit range.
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
    // Averages the powers, not the levels: 0.5 left and 0 right give about 0.354.
    double both() const { return std::sqrt((left * left + right * right) / 2.0); }
};

// RMS of each channel of interleaved stereo samples.
inline Levels levels(const std::vector<float>& samples) {
    Levels result;
    // An odd last sample is dropped by the division.
    const std::size_t frames = samples.size() / 2;
    if (frames == 0) return result;
    for (std::size_t i = 0; i < frames; ++i) {
        // Until the roots are taken below, the fields hold sums of squares.
        result.left += double(samples[2 * i]) * samples[2 * i];
        result.right += double(samples[2 * i + 1]) * samples[2 * i + 1];
    }
    result.left = std::sqrt(result.left / frames);
    result.right = std::sqrt(result.right / frames);
    return result;
}

// Memory that libsndfile writes a file into.
struct OggWriteTarget {
    std::vector<uint8_t> bytes;
    sf_count_t pos = 0;
};
inline sf_count_t oggTargetLength(void* user) {
    return static_cast<sf_count_t>(static_cast<OggWriteTarget*>(user)->bytes.size());
}
inline sf_count_t oggTargetSeek(sf_count_t offset, int whence, void* user) {
    auto* target = static_cast<OggWriteTarget*>(user);
    sf_count_t to = offset;
    if (whence == SEEK_CUR) to += target->pos;
    if (whence == SEEK_END) to += static_cast<sf_count_t>(target->bytes.size());
    // A refused seek leaves the position unchanged; one past the end is accepted.
    if (to < 0) return -1;
    target->pos = to;
    return to;
}
inline sf_count_t oggTargetRead(void* out, sf_count_t count, void* user) {
    auto* target = static_cast<OggWriteTarget*>(user);
    const sf_count_t available = std::min(count, static_cast<sf_count_t>(target->bytes.size()) - target->pos);
    // Negative when an earlier seek went past the end.
    if (available <= 0) return 0;
    std::memcpy(out, target->bytes.data() + target->pos, static_cast<std::size_t>(available));
    target->pos += available;
    return available;
}
inline sf_count_t oggTargetWrite(const void* data, sf_count_t count, void* user) {
    auto* target = static_cast<OggWriteTarget*>(user);
    const auto end = static_cast<std::size_t>(target->pos + count);
    // Grows but never shrinks, so rewriting earlier bytes keeps what follows them; a gap left by
    // seeking past the end is filled with zeros.
    if (end > target->bytes.size()) target->bytes.resize(end);
    std::memcpy(target->bytes.data() + target->pos, data, static_cast<std::size_t>(count));
    target->pos += count;
    return count;
}
inline sf_count_t oggTargetTell(void* user) { return static_cast<OggWriteTarget*>(user)->pos; }

// An Ogg Vorbis file of a tone with some noise (noise keeps the file long
// enough to have pages in its middle), written through libsndfile; empty
// when libsndfile cannot write Ogg.
inline std::vector<uint8_t> noisyToneOgg(float seconds, int rate = 48000) {
    OggWriteTarget target;
    // The callbacks are matched by position: length, seek, read, write, tell.
    SF_VIRTUAL_IO io{oggTargetLength, oggTargetSeek, oggTargetRead, oggTargetWrite, oggTargetTell};
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &target);
    if (!file) return {};
    // A fixed seed repeats the same noise on every run.
    std::mt19937 random(37);
    std::uniform_int_distribution<int> noise(-4000, 4000);
    std::vector<int16_t> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(10000.0 * std::sin(i * 0.057) + noise(random));
    sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    // Closing writes out the remaining encoded data, so it must come before the bytes are
    // returned.
    sf_close(file);
    return target.bytes;
}

}  // namespace audio_test
