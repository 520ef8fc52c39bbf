#pragma once
// The banks named in the sound description. A wave bank holds the decoded
// waves; a sound bank holds the cues and the list of its playing 3D cues,
// whose positions it refreshes every UPDATE_TICKS milliseconds.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/named_object.h"
#include "platform/math/vector.h"

namespace platform::audio {
class Engine;
class WaveBank;
class SoundBank;
class Cue;
}  // namespace platform::audio

namespace Orvo {

class SoundInterface;
class PlayingSoundCue;
class Playing3DSoundCue;

class Wavebank : public NamedObject {
public:
    // NAME and the FILE child; without a readable file or with damaged
    // bytes the bank is still listed, without waves (logged).
    Wavebank(XMLNode& node, platform::audio::Engine* engine);
    ~Wavebank() override;

    uint32_t getSize() const { return static_cast<uint32_t>(size_); }
    platform::audio::WaveBank* getPlatformBank() const { return bank_.get(); }
    void detachEngine() { bank_.reset(); }

private:
    // The bank file's length. Its bytes stay in the file: the sound
    // engine's bank reads a wave from there when a cue first plays it
    // (music a piece at a time).
    std::size_t size_ = 0;
    std::shared_ptr<platform::audio::WaveBank> bank_;
};

class Soundbank : public NamedObject {
public:
    static constexpr uint16_t NO_CUE = 0xFFFF;

    Soundbank(XMLNode& node, platform::audio::Engine* engine, SoundInterface* owner);
    // Releases the 3D cues the bank still holds.
    ~Soundbank() override;

    uint16_t getCueIndex(const std::wstring& name) const;
    // One reference for the caller, or null.
    PlayingSoundCue* playCue(const std::wstring& name, const bool& play);
    PlayingSoundCue* playCueByIndex(uint16_t index, PlayingSoundCue* cue, const bool& play);
    Playing3DSoundCue* play3DCue(const std::wstring& name, const platform::math::Vector3& position);
    Playing3DSoundCue* play3DCueByIndex(uint16_t index, const platform::math::Vector3& position);

    // Per update: refresh the 3D cues when UPDATE_TICKS have passed.
    void update3D(uint32_t now);
    // A cue of this bank stopped: drop it from the 3D list (releasing the
    // bank's reference). True when it was there.
    bool removeStopped3DCue(PlayingSoundCue* cue);

    const std::vector<Playing3DSoundCue*>& getPlaying3DCues() const { return cues3D_; }
    int32_t getUpdateTicks() const { return updateTicks_; }
    const std::vector<uint8_t>& getBytes() const { return bytes_; }
    platform::audio::SoundBank* getPlatformBank() const { return bank_.get(); }
    void detachEngine();

private:
    std::vector<uint8_t> bytes_;
    std::shared_ptr<platform::audio::SoundBank> bank_;
    std::vector<Playing3DSoundCue*> cues3D_;
    SoundInterface* owner_;
    uint32_t lastUpdate_ = 0;
    int32_t updateTicks_ = 100;
};

}  // namespace Orvo
