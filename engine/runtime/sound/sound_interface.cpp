/*
 * Owns the audio engine and the banks and variables loaded for it, as one process-wide object.
 * init parses the settings and creates the engine, loadSounds then fills the lists from the
 * description, and update drives the 3D refresh and the engine's work. Stop notifications come
 * back through a handler into onCueStopped, which finds the cue's owner in the map that
 * registerCue fills. Without an engine, loadSounds and update return at once, so the program can
 * run silent. Shutdown stops the engine before the lists are released.
 */
#include "engine/runtime/sound/sound_interface.h"

#include <utility>

#include "engine/core/logger.h"
#include "engine/core/named_object.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/sound/playing_sound_cue.h"
#include "engine/runtime/sound/sound_banks.h"
#include "engine/runtime/sound/sound_formats.h"
#include "engine/runtime/sound/sound_variables.h"
#include "platform/audio/audio_engine.h"
#include "platform/os/clock.h"
#include "platform/os/text.h"
#include "platform/os/test_reset.h"

namespace Orvo {

namespace {

// Returns a reference to the pointer so that callers can replace it. Being a local static, it is
// ready whenever it is first asked for.
SoundInterface*& soundInterfaceSlot() {
    static SoundInterface* instance = nullptr;
    return instance;
}

// Kept outside the instance, so the name can be set before the object exists and survives
// resetInstance.
std::string& deviceNameSlot() {
    static std::string name;
    return name;
}

template <class T>
void releaseAll(std::vector<T*>& list) {
    // The list is emptied before the first release, so code that runs from a destructor and looks
    // at the list finds no half-released entries.
    std::vector<T*> taken = std::move(list);
    list.clear();
    for (T* object : taken) object->release();
}

// A node whose NAME is listed already is skipped before anything is loaded;
// a node without NAME is always added.
template <class T>
bool isListed(const std::vector<T*>& list, const XMLNode& node) {
    const XMLAttribute* name = node.findAttribute(L"NAME");
    return name && findByName(list, name->getValue()) != nullptr;
}

}  // namespace

SoundInterface::SoundInterface() = default;

SoundInterface* SoundInterface::getInstance() {
    SoundInterface*& instance = soundInterfaceSlot();
    if (!instance) instance = new SoundInterface();
    return instance;
}

SoundInterface* SoundInterface::existingInstance() { return soundInterfaceSlot(); }

void SoundInterface::resetInstance() {
    SoundInterface*& instance = soundInterfaceSlot();
    SoundInterface* old = instance;
    // The slot is cleared before the delete, so existingInstance returns null to destructors that
    // run during the teardown.
    instance = nullptr;
    delete old;
}

void SoundInterface::setDeviceName(const std::string& name) { deviceNameSlot() = name; }

void SoundInterface::openDeviceAhead() {
    const std::string& device = deviceNameSlot();
    platform::audio::Engine::openOutputAhead(device.empty() ? nullptr : device.c_str());
}

SoundInterface::~SoundInterface() {
    if (soundInterfaceSlot() == this) soundInterfaceSlot() = nullptr;
    shutDown();
}

void SoundInterface::shutDown() {
    // The engine goes first; banks and variables then let go of what they
    // hold without touching it.
    if (engine_) engine_->shutDown();
    // Variables are reference counted and may outlive this object, so they drop their engine
    // pointer before the list gives up its reference.
    for (GlobalSoundVariable* variable : globalVariables_) variable->detachEngine();
    for (CueSoundVariable* variable : cueVariables_) variable->detachEngine();
    cues_.clear();
    // The default bank is a plain pointer into soundbanks_ without a reference of its own, so it
    // is cleared before the banks are released.
    defaultSoundbank_ = nullptr;
    releaseAll(soundbanks_);
    releaseAll(wavebanks_);
    releaseAll(globalVariables_);
    releaseAll(cueVariables_);
    volumeOff_.clear();
    engine_.reset();
}

bool SoundInterface::init(SoundInitParams* params) {
    if (engine_) return true;
    if (!params) return false;
    const platform::audio::RuntimeParams runtime = makeRuntimeParams(*params);
    std::string error;
    const std::string& device = deviceNameSlot();
    auto engine = platform::audio::Engine::create(runtime, params->creationFlags, &error,
                                                  device.empty() ? nullptr : device.c_str());
    if (!engine) {
        // The record is kept even when no engine could be made, so getInitParams still reports
        // what was asked for.
        params_ = *params;
        logMessage(SOUND_LOG_PRIORITY, LOG_KIND_WARNING,
                   L"Sound: " + platform::os::ansiToWide(error) + L"; the game runs without sound\n");
        return false;
    }
    // The parsed settings go back into the caller's record first, because initWithEngine copies
    // that record into params_.
    params->runtimeParams.settings = runtime.settings;
    return initWithEngine(params, std::move(engine));
}

platform::audio::RuntimeParams SoundInterface::makeRuntimeParams(const SoundInitParams& params) {
    // The settings decide the variables and categories the engine is made with.
    platform::audio::RuntimeParams runtime = params.runtimeParams;
    // With bytes present, the settings start from empty, so a damaged file yields none. Without
    // bytes, settings already in the record are passed through.
    if (!runtime.globalSettingsBuffer.empty()) {
        runtime.settings = {};
        readGlobalSettings(runtime.globalSettingsBuffer, runtime.settings, GLOBAL_SETTINGS_FILE);
    }
    return runtime;
}

bool SoundInterface::initWithEngine(SoundInitParams* params, std::unique_ptr<platform::audio::Engine> engine) {
    if (engine_) return true;
    if (!params || !engine) return false;
    params_ = *params;
    engine_ = std::move(engine);
    // The handler captures this, which holds because the engine is owned here and is shut down and
    // destroyed from shutDown.
    engine_->setStopHandler([this](platform::audio::Cue& cue) { onCueStopped(cue); });
    // A music track whose data turns out damaged while it plays stops; the
    // log says which.
    engine_->setProblemHandler([](const std::string& problem) {
        logMessage(SOUND_LOG_PRIORITY, LOG_KIND_WARNING, L"Sound: " + platform::os::utf8ToWide(problem) + L"\n");
    });
    return true;
}

// Can be called again with another description: the lists grow, and nodes whose name is already
// listed are skipped.
void SoundInterface::loadSounds(XMLNode& root) {
    if (!engine_) return;
    // Kind by kind: the sound banks refer to the waves of the wave banks.
    for (const auto& child : root.children) {
        if (child->name == L"WAVE_BANK" && !isListed(wavebanks_, *child))
            wavebanks_.push_back(new Wavebank(*child, engine_.get()));
    }
    for (const auto& child : root.children) {
        if (child->name == L"SOUND_BANK" && !isListed(soundbanks_, *child))
            soundbanks_.push_back(new Soundbank(*child, engine_.get(), this));
    }
    for (const auto& child : root.children) {
        if (child->name == L"GLOBAL_VARIABLE" && !isListed(globalVariables_, *child))
            globalVariables_.push_back(new GlobalSoundVariable(*child, engine_.get()));
    }
    for (const auto& child : root.children) {
        if (child->name == L"CUE_VARIABLE" && !isListed(cueVariables_, *child))
            cueVariables_.push_back(new CueSoundVariable(*child, engine_.get()));
    }
    for (const auto& child : root.children) {
        if (child->name != L"VOLUME_OFF_VARIABLE") continue;
        VolumeOffEntry entry;
        if (const XMLAttribute* name = child->findAttribute(L"NAME")) entry.variableName = name->getValue();
        if (const XMLAttribute* value = child->findAttribute(L"VOLUME_OFF")) entry.volumeOff = value->getFloat();
        volumeOff_.push_back(entry);
    }
    if (const XMLAttribute* name = root.findAttribute(L"DEFAULT_SOUNDBANK")) {
        // Looked up last, when the banks of this description are in the list. An unknown name sets
        // the default to null, while a missing attribute leaves the earlier default.
        defaultSoundbank_ = getSoundbank(name->getValue());
        if (!defaultSoundbank_) {
            logMessage(SOUND_LOG_PRIORITY, LOG_KIND_WARNING,
                       L"Sound: default sound bank \"" + name->getValue() + L"\" is not loaded\n");
        }
    }
}

void SoundInterface::update() {
    if (!engine_) return;
    if (params_.init3D) {
        // One reading of the clock serves all banks, so they measure their refresh interval
        // against the same moment.
        const uint32_t now = platform::os::tickCount();
        for (auto it = soundbanks_.rbegin(); it != soundbanks_.rend(); ++it) (*it)->update3D(now);
    }
    engine_->doWork();
}

void SoundInterface::onCueStopped(platform::audio::Cue& cue) {
    const auto found = cues_.find(&cue);
    if (found == cues_.end()) return;
    // The owner is copied out of the map entry, so the steps below do not depend on that entry
    // staying in the map.
    PlayingSoundCue* owner = found->second;
    // Slots of stopped may drop their references; ours keeps it alive until
    // the banks have let go too.
    owner->addRef();
    owner->onEnded();
    for (auto it = soundbanks_.rbegin(); it != soundbanks_.rend(); ++it) {
        if ((*it)->removeStopped3DCue(owner)) break;
    }
    owner->release();
}

// The map takes no reference, so an owner has to unregister its cue before it goes away.
// Registering the same cue again replaces the owner.
void SoundInterface::registerCue(const platform::audio::Cue* cue, PlayingSoundCue* owner) { cues_[cue] = owner; }

void SoundInterface::unregisterCue(const platform::audio::Cue* cue) { cues_.erase(cue); }

Soundbank* SoundInterface::getSoundbank(const std::wstring& name) const { return findByName(soundbanks_, name); }
Wavebank* SoundInterface::getWavebank(const std::wstring& name) const { return findByName(wavebanks_, name); }
GlobalSoundVariable* SoundInterface::getGlobalVariable(const std::wstring& name) const {
    return findByName(globalVariables_, name);
}
CueSoundVariable* SoundInterface::getCueVariable(const std::wstring& name) const {
    return findByName(cueVariables_, name);
}

void SoundInterface::onWindowActive(const bool& active) {
    for (VolumeOffEntry& entry : volumeOff_) {
        GlobalSoundVariable* variable = getGlobalVariable(entry.variableName);
        if (!variable) continue;
        // The applied flag makes repeated signals harmless. With a volume of 0.8 and an off value
        // of 0, the first inactive signal saves 0.8 and sets 0; a second one is skipped, as it
        // would otherwise save 0 and lose the 0.8. A value set while inactive is overwritten on
        // return.
        if (!active && !entry.applied) {
            entry.savedValue = variable->getValue();
            entry.applied = true;
            variable->setValue(entry.volumeOff);
        } else if (active && entry.applied) {
            variable->setValue(entry.savedValue);
            entry.applied = false;
        }
    }
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(Managers, Orvo::SoundInterface::resetInstance)
