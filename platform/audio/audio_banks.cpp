#include <sndfile.h>

#include <cstring>

#include "platform/audio/openal/audio_state.h"

namespace platform::audio {

namespace {

// Wave bank layout (docs/sound-formats.md): "ORVOWAVB", version, bank name,
// wave count, then per wave its name and the bytes of a sound file. All
// numbers are little-endian 32-bit.
constexpr char WAVE_BANK_MAGIC[8] = {'O', 'R', 'V', 'O', 'W', 'A', 'V', 'B'};
constexpr uint32_t WAVE_BANK_VERSION = 1;
constexpr uint32_t MAX_NAME_LENGTH = 255;
constexpr uint32_t MAX_WAVES = 4096;

class Reader {
public:
    Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool u32(uint32_t& value) {
        if (size_ - pos_ < 4) return false;
        value = uint32_t(data_[pos_]) | uint32_t(data_[pos_ + 1]) << 8 | uint32_t(data_[pos_ + 2]) << 16 |
                uint32_t(data_[pos_ + 3]) << 24;
        pos_ += 4;
        return true;
    }
    bool bytes(std::size_t count, const uint8_t*& out) {
        if (size_ - pos_ < count) return false;
        out = data_ + pos_;
        pos_ += count;
        return true;
    }
    bool name(std::string& out) {
        uint32_t length = 0;
        const uint8_t* text = nullptr;
        if (!u32(length) || length > MAX_NAME_LENGTH || !bytes(length, text)) return false;
        out.assign(reinterpret_cast<const char*>(text), length);
        return true;
    }
    std::size_t position() const { return pos_; }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

using MemoryFile = detail::MemorySoundFile;

sf_count_t memoryLength(void* user) { return static_cast<MemoryFile*>(user)->size; }
sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    sf_count_t target = offset;
    if (whence == SEEK_CUR) target += file->pos;
    if (whence == SEEK_END) target += file->size;
    if (target < 0 || target > file->size) return -1;
    file->pos = target;
    return target;
}
sf_count_t memoryRead(void* buffer, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t available = std::min(count, file->size - file->pos);
    if (available <= 0) return 0;
    std::memcpy(buffer, file->data + file->pos, static_cast<std::size_t>(available));
    file->pos += available;
    return available;
}
sf_count_t memoryWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t memoryTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

}  // namespace

detail::WaveData::~WaveData() {
    if (buffer != 0 && engine && engine->makeCurrent()) alDeleteBuffers(1, &buffer);
}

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

bool detail::decodeWaveSamples(WaveData& wave, std::string& error) {
    if (wave.buffer != 0) return true;
    if (!wave.engine || !wave.engine->makeCurrent()) {
        error = "the sound engine is shut down";
        return false;
    }
    // Decoded piece by piece by each cue that plays it.
    if (wave.streamed) return true;
    MemoryFile file{wave.encoded, static_cast<sf_count_t>(wave.encodedSize), 0};
    SF_INFO info{};
    SNDFILE* sound = openWaveFile(file, info, error);
    if (!sound) return false;
    std::vector<int16_t> samples(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t frames = sf_readf_short(sound, samples.data(), info.frames);
    sf_close(sound);
    if (frames <= 0) {
        error = "sound data without samples";
        return false;
    }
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
    wave.encoded = nullptr;
    wave.encodedSize = 0;
    wave.bankBytes.reset();
    return true;
}

WaveBank::~WaveBank() = default;
const std::string& WaveBank::getName() const { return name_; }
uint32_t WaveBank::getWaveCount() const { return static_cast<uint32_t>(waves_.size()); }
uint32_t WaveBank::getDecodedWaveCount() const {
    uint32_t count = 0;
    for (const auto& wave : waves_) count += wave && wave->buffer != 0 ? 1 : 0;
    return count;
}
bool WaveBank::isWaveStreamed(uint16_t index) const {
    return index < waves_.size() && waves_[index] && waves_[index]->streamed;
}
uint16_t WaveBank::getWaveIndex(const std::string& name) const {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) return static_cast<uint16_t>(i);
    }
    return INVALID_INDEX;
}

std::shared_ptr<WaveBank> Engine::createWaveBank(const uint8_t* data, std::size_t size, std::string* error) {
    auto copy = std::make_shared<std::vector<uint8_t>>();
    if (data && size > 0) copy->assign(data, data + size);
    const uint8_t* start = copy->data();
    const std::size_t copied = copy->size();
    return createWaveBank(std::shared_ptr<const uint8_t>(std::move(copy), start), copied, error);
}

std::shared_ptr<WaveBank> Engine::createWaveBank(std::shared_ptr<const uint8_t> bytes, std::size_t size,
                                                 std::string* error) {
    std::string problem;
    auto fail = [&](const std::string& text) -> std::shared_ptr<WaveBank> {
        if (error) *error = text;
        return nullptr;
    };
    if (!state_ || !state_->alive) return fail("the sound engine is shut down");
    const uint8_t* data = bytes.get();
    if (!data || size < sizeof(WAVE_BANK_MAGIC) || std::memcmp(data, WAVE_BANK_MAGIC, sizeof(WAVE_BANK_MAGIC)) != 0)
        return fail("not a wave bank (no ORVOWAVB mark)");
    Reader reader(data + sizeof(WAVE_BANK_MAGIC), size - sizeof(WAVE_BANK_MAGIC));
    uint32_t version = 0;
    uint32_t count = 0;
    std::shared_ptr<WaveBank> bank(new WaveBank());
    if (!reader.u32(version) || version != WAVE_BANK_VERSION) return fail("unknown wave bank version");
    if (!reader.name(bank->name_) || !reader.u32(count)) return fail("wave bank header cut off");
    if (count > MAX_WAVES) return fail("wave bank claims " + std::to_string(count) + " waves");
    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        uint32_t length = 0;
        const uint8_t* encoded = nullptr;
        if (!reader.name(name) || !reader.u32(length) || !reader.bytes(length, encoded))
            return fail("wave " + std::to_string(i) + " cut off");
        // Only the header is read here; the samples when a cue uses the wave.
        MemoryFile file{encoded, static_cast<sf_count_t>(length), 0};
        SF_INFO info{};
        SNDFILE* sound = detail::openWaveFile(file, info, problem);
        if (!sound) return fail("wave \"" + name + "\": " + problem);
        sf_close(sound);
        auto wave = std::make_shared<detail::WaveData>();
        wave->channels = info.channels;
        wave->sampleRate = info.samplerate;
        wave->frames = static_cast<uint32_t>(info.frames);
        const uint64_t decodedBytes = uint64_t(info.frames) * uint64_t(info.channels) * sizeof(int16_t);
        wave->streamed = decodedBytes > state_->streamingThreshold;
        wave->bankBytes = bytes;
        wave->encoded = encoded;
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
uint16_t SoundBank::getCueIndex(const std::string& name) const {
    const auto& cues = data_->desc.cues;
    for (std::size_t i = 0; i < cues.size() && i < INVALID_INDEX; ++i) {
        if (cues[i].name == name) return static_cast<uint16_t>(i);
    }
    return INVALID_INDEX;
}

std::shared_ptr<Cue> SoundBank::prepare(uint16_t cueIndex, std::string* error) {
    auto fail = [&](const std::string& text) -> std::shared_ptr<Cue> {
        if (error) *error = text;
        return nullptr;
    };
    if (!engine_ || !engine_->alive) return fail("the sound engine is shut down");
    if (cueIndex >= data_->desc.cues.size()) return fail("no cue " + std::to_string(cueIndex));
    const CueDesc& desc = data_->desc.cues[cueIndex];
    std::shared_ptr<detail::WaveData> wave;
    for (const auto& entry : engine_->waveBanks) {
        if (!desc.waveBank.empty() && entry.first != desc.waveBank) continue;
        if (auto bank = entry.second.lock()) {
            const uint16_t index = bank->getWaveIndex(desc.wave);
            if (index != INVALID_INDEX) {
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
    cue->bank_ = data_;
    cue->cueIndex_ = cueIndex;
    cue->wave_ = std::move(wave);
    for (const VariableDesc& variable : engine_->settings.variables) {
        if (!variable.global) cue->variables_.push_back(variable.initial);
    }
    return cue;
}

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
