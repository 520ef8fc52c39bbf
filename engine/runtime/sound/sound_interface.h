#pragma once
// The process-wide sound object: starts the sound engine from the
// SOUNDINITPARAMS record, loads the sound description "data\sounds\sounds.snd"
// (wave banks, sound banks, global, cue and volume-off variables), refreshes
// playing 3D cues and delivers cue-stop notifications in its per-update step,
// and turns volume variables down while the window is inactive.
//
// The global-settings file (variables, categories, volume curves) reaches the
// engine through SoundInitParams::runtimeParams: the game's pre-init hook
// reads GLOBAL_SETTINGS_FILE ("data\sounds\solitaire.sgs", our text format,
// see docs/sound-formats.md) into globalSettingsBuffer; init parses it.
//
// The engine object connects its onWindowActive signal to onWindowActive
// (the sound object cannot reach the engine while the engine is still being
// constructed).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/sigslot.h"
#include "platform/audio/audio_types.h"

namespace platform::audio {
class Engine;
class Cue;
}  // namespace platform::audio

namespace Orvo {

class XMLNode;
class Wavebank;
class Soundbank;
class GlobalSoundVariable;
class CueSoundVariable;
class PlayingSoundCue;

// The name of the global-settings file the game loads before init.
inline const wchar_t* const GLOBAL_SETTINGS_FILE = L"data\\sounds\\solitaire.sgs";
// The sound description the game loads into the interface.
inline const wchar_t* const SOUND_DESCRIPTION_FILE = L"data\\sounds\\sounds.snd";

// The SOUNDINITPARAMS record of "config.cfg".
class SoundInitParams {
public:
    static constexpr uint32_t AUDITION_MODE = platform::audio::FLAG_AUDITION_MODE;
    static constexpr uint32_t DEBUG_MODE = platform::audio::FLAG_DEBUG_MODE;
    // Written only when the look-ahead differs from this value.
    static constexpr uint32_t DEFAULT_LOOK_AHEAD_TIME = 250;

    uint32_t creationFlags = 0;
    // lookAheadTime from the file; the global-settings bytes from the game's
    // pre-init hook (globalSettingsFlags 1: the engine owns the data).
    platform::audio::RuntimeParams runtimeParams;
    // INIT_3D: positioned cues and the per-update 3D refresh.
    bool init3D = true;

    // Always true.
    bool readConfig(XMLNode& node);
    // Appends CREATION_FLAGS, RUNTIME_PARAMS and INIT_3D. Always true.
    bool writeConfig(XMLNode& node) const;
};

struct VolumeOffEntry {
    std::wstring variableName;
    float volumeOff = 0.0f;
    float savedValue = 0.0f;
    bool applied = false;
};

class SoundInterface : public sigslot::has_slots<sigslot::single_threaded> {
public:
    // Constructed on first use; the engine object owns it from then on and
    // destroys it (closing the sound device) when it shuts down.
    static SoundInterface* getInstance();
    // Destroys the singleton (shutting its engine down); the next
    // getInstance builds a fresh one. For tests and program exit.
    static void resetInstance();
    // The singleton if it exists; never constructs it (for destructors that
    // may run while it is going away).
    static SoundInterface* existingInstance();
    // The output device init opens (empty: the default). Tests name a
    // device that does not exist to get the silent path.
    static void setDeviceName(const std::string& name);
    // Starts opening that device on a thread of its own, so that it
    // overlaps with the window and graphics device; init then takes it.
    static void openDeviceAhead();

    ~SoundInterface() override;
    SoundInterface(const SoundInterface&) = delete;
    SoundInterface& operator=(const SoundInterface&) = delete;

    // Creates the engine on the default audio device. True when an engine
    // exists afterwards; false without parameters or without a device (the
    // program then runs silent).
    bool init(SoundInitParams* params);
    // The same with an engine made by the caller (tests use a loopback
    // engine that renders into memory). Null engine: false.
    bool initWithEngine(SoundInitParams* params, std::unique_ptr<platform::audio::Engine> engine);
    // The engine's runtime parameters: the record's, with the global-settings
    // bytes parsed into settings (a damaged file is logged and gives none).
    static platform::audio::RuntimeParams makeRuntimeParams(const SoundInitParams& params);
    bool hasEngine() const { return engine_ != nullptr; }
    platform::audio::Engine* getEngine() { return engine_.get(); }

    // Reads a sound description; does nothing without an engine.
    void loadSounds(XMLNode& root);
    // Per update: 3D refresh, then the engine's work, which delivers the
    // queued cue-stop notifications on this thread.
    void update();

    // The first object of that name (exact), or null; no reference added.
    Soundbank* getSoundbank(const std::wstring& name) const;
    Wavebank* getWavebank(const std::wstring& name) const;
    GlobalSoundVariable* getGlobalVariable(const std::wstring& name) const;
    CueSoundVariable* getCueVariable(const std::wstring& name) const;
    Soundbank* getDefaultSoundbank() const { return defaultSoundbank_; }

    const std::vector<Soundbank*>& getSoundbanks() const { return soundbanks_; }
    const std::vector<Wavebank*>& getWavebanks() const { return wavebanks_; }
    const std::vector<VolumeOffEntry>& getVolumeOffEntries() const { return volumeOff_; }
    const SoundInitParams& getInitParams() const { return params_; }
    bool is3DEnabled() const { return engine_ && params_.init3D; }

    // Slot for the engine's window-activation signal.
    void onWindowActive(const bool& active);

    // Cue objects register themselves so that stop notifications find them.
    void registerCue(const platform::audio::Cue* cue, PlayingSoundCue* owner);
    void unregisterCue(const platform::audio::Cue* cue);

private:
    SoundInterface();
    void onCueStopped(platform::audio::Cue& cue);
    void shutDown();

    std::unique_ptr<platform::audio::Engine> engine_;
    Soundbank* defaultSoundbank_ = nullptr;
    std::vector<Soundbank*> soundbanks_;
    std::vector<Wavebank*> wavebanks_;
    std::vector<GlobalSoundVariable*> globalVariables_;
    std::vector<CueSoundVariable*> cueVariables_;
    std::vector<VolumeOffEntry> volumeOff_;
    SoundInitParams params_;
    std::unordered_map<const platform::audio::Cue*, PlayingSoundCue*> cues_;
};

}  // namespace Orvo
