/*
 * Loads wave banks from memory or a file and makes cues out of sound bank descriptions.
 * makeWaveBank walks the layout, has libsndfile check each wave's header through callbacks over
 * that wave's slice of the bank, and enters the bank by name in the shared engine state. Samples
 * stay encoded until SoundBank::prepare looks a wave up and decodeWaveSamples fills an OpenAL
 * buffer, or leaves a long wave to be streamed. A wave bank must therefore be loaded before
 * prepare is called, though not before createSoundBank.
 */
#include <sndfile.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/audio/openal/audio_state.h"

namespace platform::audio {

namespace {

// Wave bank layout (docs/sound-formats.md): "ORVOWAVB", version, bank name,
// wave count, then per wave its name and the bytes of a sound file. All
// numbers are little-endian 32-bit.
constexpr char WAVE_BANK_MAGIC[8] = {'O', 'R', 'V', 'O', 'W', 'A', 'V', 'B'};
constexpr uint32_t WAVE_BANK_VERSION = 1;
// Checked before the name's string is resized, so a damaged length cannot ask for gigabytes.
constexpr uint32_t MAX_NAME_LENGTH = 255;
// Also keeps every wave's position within the 16-bit index that getWaveIndex returns.
constexpr uint32_t MAX_WAVES = 4096;

// Reads the bank's layout from its start; the waves' bytes are passed over
// (their place noted), so a bank in a file reads little more than its names.
class Reader {
public:
    explicit Reader(const detail::WaveBankBytes& bytes) : bytes_(bytes) {}
    bool u32(uint32_t& value) {
        uint8_t b[4];
        if (bytes_.read(pos_, b, 4) != 4) return false;
        // Put together byte by byte, so the result does not depend on the machine's byte order: 01
        // 02 00 00 gives 1 + 2 * 256 = 513.
        value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        pos_ += 4;
        return true;
    }
    // Notes where a block starts, counted from the start of the bank, and steps over it unread.
    // pos_ moves only over bytes known to exist and so stays within size(); comparing the
    // remainder with count cannot overflow as pos_ + count could.
    bool skip(std::size_t count, std::size_t& at) {
        if (bytes_.size() - pos_ < count) return false;
        at = pos_;
        pos_ += count;
        return true;
    }
    // A length of 0 is accepted and gives an empty name. On failure pos_ may already stand behind
    // the length, so the reader is not to be used further.
    bool name(std::string& out) {
        uint32_t length = 0;
        if (!u32(length) || length > MAX_NAME_LENGTH) return false;
        out.resize(length);
        if (bytes_.read(pos_, out.data(), length) != length) return false;
        pos_ += length;
        return true;
    }
    // Has to come first: it reads at 0 whatever pos_ is and leaves pos_ at 8, where the version
    // starts.
    bool magic() {
        char mark[sizeof(WAVE_BANK_MAGIC)];
        if (bytes_.read(0, mark, sizeof mark) != sizeof mark) return false;
        if (std::memcmp(mark, WAVE_BANK_MAGIC, sizeof mark) != 0) return false;
        pos_ = sizeof mark;
        return true;
    }

private:
    const detail::WaveBankBytes& bytes_;
    std::size_t pos_ = 0;
};

using MemoryFile = detail::MemorySoundFile;

sf_count_t memoryLength(void* user) { return static_cast<MemoryFile*>(user)->size; }
// Positions count from the start of the wave, not of the bank. The end itself is a valid target;
// one outside the wave returns -1 and leaves the position as it was.
sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    sf_count_t target = offset;
    if (whence == SEEK_CUR) target += file->pos;
    if (whence == SEEK_END) target += file->size;
    if (target < 0 || target > file->size) return -1;
    file->pos = target;
    return target;
}
// Cut to what is left of this wave, so that the decoder cannot run on into the next wave of the
// bank. With size 100 and pos 90, a request for 64 bytes yields 10, and the next one 0.
sf_count_t memoryRead(void* buffer, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t available = std::min(count, file->size - file->pos);
    if (available <= 0) return 0;
    const std::size_t got = file->bytes->read(file->start + static_cast<std::size_t>(file->pos), buffer,
                                              static_cast<std::size_t>(available));
    file->pos += static_cast<sf_count_t>(got);
    return static_cast<sf_count_t>(got);
}
// Fills the write slot of SF_VIRTUAL_IO; the sounds are opened with SFM_READ only.
sf_count_t memoryWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t memoryTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

}  // namespace

detail::WaveBankBytes::WaveBankBytes(std::vector<uint8_t> memory) : memory_(std::move(memory)), size_(memory_.size()) {}

// Takes over the descriptor. A negative descriptor or offset gives size 0, so every read returns 0
// and the bank fails at its mark; a valid descriptor is still closed by the destructor.
detail::WaveBankBytes::WaveBankBytes(int descriptor, int64_t offset, std::size_t size)
    : descriptor_(descriptor), offset_(offset), size_(descriptor >= 0 && offset >= 0 ? size : 0) {}

detail::WaveBankBytes::~WaveBankBytes() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

// Returns how many bytes were copied, which is less than count at the end of the bank or after a
// file error; callers compare the two to notice a cut.
std::size_t detail::WaveBankBytes::read(std::size_t at, void* out, std::size_t count) const {
    if (at >= size_) return 0;
    count = std::min(count, size_ - at);
    if (descriptor_ < 0) {
        std::memcpy(out, memory_.data() + at, count);
        return count;
    }
    std::size_t got = 0;
    while (got < count) {
        // pread leaves the descriptor's own position alone, so waves that share it do not disturb
        // each other. It may deliver less than asked, hence the loop.
        const ssize_t read = ::pread(descriptor_, static_cast<uint8_t*>(out) + got, count - got,
                                     static_cast<off_t>(offset_ + static_cast<int64_t>(at + got)));
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) break;  // the file's end (cut short), or an error
        got += static_cast<std::size_t>(read);
    }
    return got;
}

detail::WaveData::~WaveData() {
    // Once the engine is shut down makeCurrent fails and no OpenAL call is made; shutDown takes
    // care of the buffers of the banks it still finds.
    if (buffer != 0 && engine && engine->makeCurrent()) alDeleteBuffers(1, &buffer);
}

// On success the caller owns the handle and must sf_close it. The handle keeps a pointer to file,
// which must stay in place until then; the table of callbacks is copied by libsndfile and may be
// local.
SNDFILE* detail::openWaveFile(MemoryFile& file, SF_INFO& info, std::string& error) {
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    info = SF_INFO{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sound) {
        error = std::string("undecodable sound data (") + sf_strerror(nullptr) + ")";
        return nullptr;
    }
    // Mono waves can be positioned; stereo ones always play as they are.
    if ((info.channels != 1 && info.channels != 2) || info.samplerate <= 0 || info.frames <= 0 ||
        info.frames > (int64_t(1) << 27)) {
        sf_close(sound);
        error = "unsupported sound data (" + std::to_string(info.channels) + " channels, " +
                std::to_string(info.frames) + " frames)";
        return nullptr;
    }
    return sound;
}

// Brings a wave into a playable state and may be called again at no cost: a decoded wave returns
// at once. On failure the wave keeps its encoded bytes, so a later prepare can try again.
bool detail::decodeWaveSamples(WaveData& wave, std::string& error) {
    if (wave.buffer != 0) return true;
    if (!wave.engine || !wave.engine->makeCurrent()) {
        error = "the sound engine is shut down";
        return false;
    }
    // Decoded piece by piece by each cue that plays it.
    if (wave.streamed) return true;
    MemoryFile file{wave.bankBytes.get(), wave.encodedAt, static_cast<sf_count_t>(wave.encodedSize), 0};
    SF_INFO info{};
    SNDFILE* sound = openWaveFile(file, info, error);
    if (!sound) return false;
    // The limit of 2^27 frames in openWaveFile bounds this: stereo at 16 bits is at most 2^27 * 2
    // * 2 = 2^29 bytes, which also fits the ALsizei passed to alBufferData.
    std::vector<int16_t> samples(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t frames = sf_readf_short(sound, samples.data(), info.frames);
    sf_close(sound);
    if (frames <= 0) {
        error = "sound data without samples";
        return false;
    }
    // A header may promise somewhat more frames than decoding yields; a gap within
    // shortfallAllowed passes, and the buffer then holds just the frames that were read.
    if (frames + static_cast<sf_count_t>(shortfallAllowed(uint64_t(info.frames))) < info.frames) {
        error =
            "the sound data ends after " + std::to_string(frames) + " of " + std::to_string(info.frames) + " frames";
        return false;
    }
    // Clears an error left by an earlier call, which would otherwise be blamed on this buffer.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                 static_cast<ALsizei>(frames * info.channels * sizeof(int16_t)), info.samplerate);
    if (alGetError() != AL_NO_ERROR) {
        if (buffer != 0) alDeleteBuffers(1, &buffer);
        error = "OpenAL refused the sound data";
        return false;
    }
    wave.buffer = buffer;
    wave.channels = info.channels;
    wave.sampleRate = info.samplerate;
    wave.frames = static_cast<uint32_t>(frames);
    // The samples are the engine's now; the file's bytes are not needed.
    wave.encodedAt = 0;
    wave.encodedSize = 0;
    // Gives up this wave's share only. The bank's memory or descriptor goes when the last wave
    // lets go, so a single streamed or not yet decoded wave keeps it for the whole bank.
    wave.bankBytes.reset();
    return true;
}

WaveBank::~WaveBank() = default;
const std::string& WaveBank::getName() const { return name_; }
uint32_t WaveBank::getWaveCount() const { return static_cast<uint32_t>(waves_.size()); }
// Streamed waves do not count even while they play, as they get no buffer here.
uint32_t WaveBank::getDecodedWaveCount() const {
    uint32_t count = 0;
    for (const auto& wave : waves_) count += wave && wave->buffer != 0 ? 1 : 0;
    return count;
}
bool WaveBank::isWaveStreamed(uint16_t index) const {
    return index < waves_.size() && waves_[index] && waves_[index]->streamed;
}
// Of several waves with the same name the first is found. names_ and waves_ are filled in step, so
// the index serves for both.
uint16_t WaveBank::getWaveIndex(const std::string& name) const {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) return static_cast<uint16_t>(i);
    }
    return INVALID_INDEX;
}

// The bytes are copied, so the caller may free its own after the call. Null or empty data ends in
// the error about the missing mark.
std::shared_ptr<WaveBank> Engine::createWaveBank(const uint8_t* data, std::size_t size, std::string* error) {
    std::vector<uint8_t> copy;
    if (data && size > 0) copy.assign(data, data + size);
    return makeWaveBank(std::make_shared<const detail::WaveBankBytes>(std::move(copy)), error);
}

// The descriptor belongs to the bytes object from here on and is closed when the call fails, too;
// the caller must not close it.
std::shared_ptr<WaveBank> Engine::createWaveBankFromFile(int descriptor, int64_t offset, std::size_t size,
                                                         std::string* error) {
    return makeWaveBank(std::make_shared<const detail::WaveBankBytes>(descriptor, offset, size), error);
}

// All or nothing: one bad wave fails the whole bank, and the bank is registered only after the
// last wave has passed. The engine's map reaches banks through lock(), so the caller has to keep
// the returned pointer for the bank to be found.
std::shared_ptr<WaveBank> Engine::makeWaveBank(const std::shared_ptr<const detail::WaveBankBytes>& bytes,
                                               std::string* error) {
    std::string problem;
    auto fail = [&](const std::string& text) -> std::shared_ptr<WaveBank> {
        if (error) *error = text;
        return nullptr;
    };
    if (!state_ || !state_->alive) return fail("the sound engine is shut down");
    Reader reader(*bytes);
    if (!reader.magic()) return fail("not a wave bank (no ORVOWAVB mark)");
    uint32_t version = 0;
    uint32_t count = 0;
    std::shared_ptr<WaveBank> bank(new WaveBank());
    if (!reader.u32(version) || version != WAVE_BANK_VERSION) return fail("unknown wave bank version");
    if (!reader.name(bank->name_) || !reader.u32(count)) return fail("wave bank header cut off");
    if (count > MAX_WAVES) return fail("wave bank claims " + std::to_string(count) + " waves");
    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        uint32_t length = 0;
        std::size_t encodedAt = 0;
        if (!reader.name(name) || !reader.u32(length) || !reader.skip(length, encodedAt))
            return fail("wave " + std::to_string(i) + " cut off");
        // Only the header is read here; the samples when a cue uses the wave.
        MemoryFile file{bytes.get(), encodedAt, static_cast<sf_count_t>(length), 0};
        SF_INFO info{};
        SNDFILE* sound = detail::openWaveFile(file, info, problem);
        if (!sound) return fail("wave \"" + name + "\": " + problem);
        sf_close(sound);
        auto wave = std::make_shared<detail::WaveData>();
        wave->channels = info.channels;
        wave->sampleRate = info.samplerate;
        wave->frames = static_cast<uint32_t>(info.frames);
        // Worked out in 64 bits. One minute of stereo at 44100 Hz is 2646000 * 2 * 2 = 10584000
        // bytes; it is streamed if the threshold is lower and decoded whole if it is equal or
        // higher. The choice is made here once, so a later setStreamingThreshold affects only
        // banks loaded afterwards.
        const uint64_t decodedBytes = uint64_t(info.frames) * uint64_t(info.channels) * sizeof(int16_t);
        wave->streamed = decodedBytes > state_->streamingThreshold;
        wave->bankBytes = bytes;
        wave->encodedAt = encodedAt;
        wave->encodedSize = length;
        wave->engine = state_;
        bank->names_.push_back(name);
        bank->waves_.push_back(std::move(wave));
    }
    bank->engine_ = state_;
    // A later bank of the same name replaces the earlier one for new cues.
    state_->waveBanks[bank->name_] = bank;
    return bank;
}

SoundBank::~SoundBank() = default;
const std::string& SoundBank::getName() const { return data_->desc.name; }
uint32_t SoundBank::getCueCount() const { return static_cast<uint32_t>(data_->desc.cues.size()); }
// The search stops short of INVALID_INDEX, so a cue found can never be mistaken for the "not
// found" answer.
uint16_t SoundBank::getCueIndex(const std::string& name) const {
    const auto& cues = data_->desc.cues;
    for (std::size_t i = 0; i < cues.size() && i < INVALID_INDEX; ++i) {
        if (cues[i].name == name) return static_cast<uint16_t>(i);
    }
    return INVALID_INDEX;
}

// The first prepare of a wave pays for its decoding; later ones reuse the buffer. No voice is
// taken yet: that happens in Cue::play, which can still fail when none is free.
std::shared_ptr<Cue> SoundBank::prepare(uint16_t cueIndex, std::string* error) {
    auto fail = [&](const std::string& text) -> std::shared_ptr<Cue> {
        if (error) *error = text;
        return nullptr;
    };
    if (!engine_ || !engine_->alive) return fail("the sound engine is shut down");
    if (cueIndex >= data_->desc.cues.size()) return fail("no cue " + std::to_string(cueIndex));
    const CueDesc& desc = data_->desc.cues[cueIndex];
    std::shared_ptr<detail::WaveData> wave;
    // A cue that names no wave bank takes the first loaded bank, in the map's order, that has a
    // wave of that name. Banks already released fail to lock and are passed over.
    for (const auto& entry : engine_->waveBanks) {
        if (!desc.waveBank.empty() && entry.first != desc.waveBank) continue;
        if (auto bank = entry.second.lock()) {
            const uint16_t index = bank->getWaveIndex(desc.wave);
            if (index != INVALID_INDEX) {
                // The cue holds the wave itself, so it can still play after its wave bank is
                // released.
                wave = bank->waves_[index];
                break;
            }
        }
    }
    if (!wave)
        return fail("cue \"" + desc.name + "\": wave \"" + desc.wave + "\" of wave bank \"" + desc.waveBank +
                    "\" is not loaded");
    std::string problem;
    if (!detail::decodeWaveSamples(*wave, problem))
        return fail("cue \"" + desc.name + "\": wave \"" + desc.wave + "\": " + problem);
    std::shared_ptr<Cue> cue(new Cue());
    cue->engine_ = engine_;
    // Shared with the sound bank, so the cue's description stays valid when the bank goes first.
    cue->bank_ = data_;
    cue->cueIndex_ = cueIndex;
    cue->wave_ = std::move(wave);
    // Only non-global variables are stored, in settings order, because findVariable(name, false)
    // counts the same way: with global A, local B, global C, local D, the value of D is at index
    // 1.
    for (const VariableDesc& variable : engine_->settings.variables) {
        if (!variable.global) cue->variables_.push_back(variable.initial);
    }
    return cue;
}

// The description is copied and its wave names are not checked here; a wrong name shows up as an
// error from prepare.
std::shared_ptr<SoundBank> Engine::createSoundBank(const SoundBankDesc& desc, std::string* error) {
    if (!state_ || !state_->alive) {
        if (error) *error = "the sound engine is shut down";
        return nullptr;
    }
    std::shared_ptr<SoundBank> bank(new SoundBank());
    bank->engine_ = state_;
    bank->data_ = std::make_shared<detail::SoundBankData>();
    bank->data_->desc = desc;
    return bank;
}

}  // namespace platform::audio
