// A scene object's lights (light attach points switched by hand, by the
// scene graph or by a time of day) and sounds (cues played at the object).

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/xml_node.h"
#include "engine/runtime/sound/playing_sound_cue.h"
#include "engine/runtime/sound/sound_banks.h"
#include "engine/runtime/sound/sound_interface.h"
#include "engine/scene/base_objekt.h"
#include "engine/scene/scene_lights.h"
#include "platform/os/crt_random.h"

namespace Orvo {

using platform::math::Vector3;

namespace {

// One process-wide pointer, null until setSceneLightHost fills it. The slot does not own the host,
// and callers test for null before each use.
SceneLightHost*& lightHostSlot() {
    static SceneLightHost* host = nullptr;
    return host;
}

// Both ends can come up, 0 and 1, so code that turns the result into an index or a time has to
// hold at exactly 1 as well.
double randomUnit() { return platform::os::crtRand() / 32767.0; }

// LIGHT_ON / LIGHT_OFF: the time (also the base) and, when given, the spread.
void readSwitchTime(const XMLNode& node, const wchar_t* key, float& time, float& base, float& spread) {
    // A missing key leaves all three values as they were, and a lone number leaves the spread
    // alone. "18 0.5" gives time and base 18 and spread 0.5.
    const XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return;
    const std::vector<std::wstring> items = splitAtBlanks(attribute->copyValue());
    if (!items.empty()) time = base = float(XMLProperty(items[0]).getDouble());
    if (items.size() > 1) spread = float(XMLProperty(items[1]).getDouble());
}

}  // namespace

SceneLightHost* getSceneLightHost() { return lightHostSlot(); }
void setSceneLightHost(SceneLightHost* host) { lightHostSlot() = host; }

// A point read from a node switches exactly at its base times. The random shift is drawn in the
// copy constructor alone.
BaseObjekt::LightAttachPoint::LightAttachPoint(XMLNode& node) : AttachPoint(node) {
    if (const XMLAttribute* name = node.findAttribute(L"LIGHT_NAME")) lightName = name->copyValue();
    readSwitchTime(node, L"LIGHT_ON", onTime, onBase, onSpread);
    readSwitchTime(node, L"LIGHT_OFF", offTime, offBase, offSpread);
}

// Neither the light nor the on state is taken over from the other point, so two points do not
// share one light through copying.
BaseObjekt::LightAttachPoint::LightAttachPoint(const LightAttachPoint& other)
    : AttachPoint(other),
      lightName(other.lightName),
      offBase(other.offBase),
      offSpread(other.offSpread),
      onBase(other.onBase),
      onSpread(other.onSpread) {
    // The draw r runs the time from base + spread at r = 0 down to base - spread at r = 1. Base
    // 18, spread 0.5 and r = 0.25 give 18 + 0.5 - 0.25 = 18.25.
    onTime = float(onBase + (onSpread - 2.0 * onSpread * randomUnit()));
    offTime = float(offBase + (offSpread - 2.0 * offSpread * randomUnit()));
}

// The host lets go of the light while this point still holds its reference, so the pointer handed
// to removeLight is still valid.
BaseObjekt::LightAttachPoint::~LightAttachPoint() {
    if (!light) return;
    if (SceneLightHost* host = getSceneLightHost()) host->removeLight(light.get());
    light.reset();
}

// The light is cloned from its template at the first call that finds a host, then kept for later
// calls. The on flag is set even when no host or template was found, so it records what was asked
// for, not whether a light shines.
void BaseObjekt::LightAttachPoint::switchOn() {
    SceneLightHost* host = getSceneLightHost();
    if (!light && host) {
        if (SceneLight* model = host->findLightTemplate(lightName)) {
            light = Ref<SceneLight>::adopt(model->clone());
            if (light) light->setAttachPoint(this);
        }
    }
    if (light && host) host->addLight(light.get());
    on = true;
}

// The clone stays with the point, so the next switchOn hands the same light back to the host
// instead of cloning again.
void BaseObjekt::LightAttachPoint::switchOff() {
    if (light) {
        if (SceneLightHost* host = getSceneLightHost()) host->removeLight(light.get());
    }
    on = false;
}

void BaseObjekt::switchLightsOn() {
    for (LightAttachPoint* point : lightAttachPoints)
        if (point) point->switchOn();
}

void BaseObjekt::switchLightsOff() {
    for (LightAttachPoint* point : lightAttachPoints)
        if (point) point->switchOff();
}

void BaseObjekt::setLightsOn(const bool& on, const int32_t& automatic) {
    // This only ever sets the flag: a later call with 0 does not take the object out of automatic
    // switching. It comes before the early return so that it counts even when the lights already
    // have the wanted state.
    if (automatic) autoSwitch = true;
    if (lightsOn == on) return;
    lightsOn = on;
    // With automatic switching and no scene graph, a request for on is remembered in lightsOn
    // while the points are switched off.
    if (on && (!autoSwitch || sceneGraph))
        switchLightsOn();
    else
        switchLightsOff();
}

void BaseObjekt::autoSwitchLights(const float& time) {
    if (!autoSwitch || !sceneGraph) return;
    for (LightAttachPoint* point : lightAttachPoints) {
        if (!point) continue;
        const float on = point->getOnTime(), off = point->getOffTime();
        // The on window runs from the on time to the off time, wrapping past
        // the end of the scale when it starts later than it ends; at either
        // end nothing changes.
        const bool insideOn = on > off ? (time > on || time < off) : (time > on && time < off);
        // With on 20 and off 6, time 22 is inside the on window and time 12 inside the off window.
        // With equal times the on window is empty, so such a point is only ever switched off here.
        const bool insideOff = on > off ? (time > off && time < on) : (time > off || time < on);
        // Testing the present state first means that a point is switched once per crossing, not at
        // each call.
        if (!point->isOn() && insideOn)
            point->switchOn();
        else if (point->isOn() && insideOff)
            point->switchOff();
    }
}

BaseObjekt::PlayableSound::PlayableSound(XMLNode& node) : NamedObject(node) {
    if (const XMLAttribute* bank = node.findAttribute(L"SOUNDBANK")) soundbank = bank->copyValue();
    if (const XMLAttribute* cue = node.findAttribute(L"CUE_NAME")) cueName = cue->copyValue();
}

BaseObjekt::PlayableSound::PlayableSound(const PlayableSound& other)
    : NamedObject(other), soundbank(other.soundbank), cueName(other.cueName) {}

// Disconnects from the cues as well, so none can call back into a destroyed sound.
BaseObjekt::PlayableSound::~PlayableSound() { stopAll(); }

// Returns null when the sound interface, the bank or the cue is not there, and then neither list
// has changed. Entry i of playing and entry i of requesters belong together.
Ref<PlayingSoundCue> BaseObjekt::PlayableSound::play(const Vector3& position, const BaseObjekt* requester) {
    SoundInterface* sound = SoundInterface::existingInstance();
    Soundbank* bank = sound ? sound->getSoundbank(soundbank) : nullptr;
    PlayingSoundCue* cue = bank ? bank->play3DCue(cueName, position) : nullptr;
    if (!cue) return nullptr;
    playing.push_back(Ref<PlayingSoundCue>::adopt(cue));
    requesters.push_back(requester);
    // Connected after both lists have their entry, so onCueStopped can find the cue.
    cue->stopped.connect(this, &PlayableSound::onCueStopped);
    return Ref<PlayingSoundCue>(cue);
}

void BaseObjekt::PlayableSound::moveCues(const Vector3& position) {
    for (const Ref<PlayingSoundCue>& cue : playing)
        if (cue && !cue->isStopped()) cue->setPosition(position);
}

void BaseObjekt::PlayableSound::onCueStopped(PlayingSoundCue& cue) {
    for (std::size_t i = playing.size(); i-- > 0;) {
        if (playing[i].get() != &cue) continue;
        cue.stopped.disconnect(this);
        // Given back once both lists have let go of the cue.
        const Ref<PlayingSoundCue> held = std::move(playing[i]);
        // Both lists lose the same index, which keeps cue and requester paired.
        playing.erase(playing.begin() + std::ptrdiff_t(i));
        requesters.erase(requesters.begin() + std::ptrdiff_t(i));
        return;
    }
}

void BaseObjekt::PlayableSound::stopAll() {
    std::vector<Ref<PlayingSoundCue>> held;
    // The list is emptied before any cue is stopped, and each cue is disconnected before its stop,
    // so onCueStopped cannot alter the list being walked.
    held.swap(playing);
    requesters.clear();
    for (const Ref<PlayingSoundCue>& cue : held) {
        if (!cue) continue;
        cue->stopped.disconnect(this);
        cue->stop();
    }
    // Every cue has stopped before the first is given back.
    for (Ref<PlayingSoundCue>& cue : held) cue.reset();
}

// A requester other than this object gets nothing; null is accepted. The search runs from the
// back, so of two sounds with the same name the later one plays.
Ref<PlayingSoundCue> BaseObjekt::playSound(const std::wstring& name, const BaseObjekt* requester) {
    if (requester && requester != this) return nullptr;
    for (std::size_t i = sounds.size(); i-- > 0;) {
        PlayableSound* sound = sounds[i];
        if (sound && sound->getName() == name) return sound->play(effectivePosition, requester);
    }
    return nullptr;
}

void BaseObjekt::startAmbientSounds() {
    if (ambientStarted) return;
    // Set before the names are looked at, so an object without names also counts as started.
    ambientStarted = true;
    if (ambientSoundNames.empty()) return;
    // With min 2 and max 5, a draw of 0.5 gives 3.5, cut to 3 rounds. The maximum itself is
    // reached only by a draw of exactly 1.
    const auto count = int32_t(std::trunc(randomUnit() * (ambientMax - ambientMin) + ambientMin));
    const std::size_t n = ambientSoundNames.size();
    for (int32_t round = 0; round < count; ++round) {
        // With 4 names, a draw of 0.5 gives 1.5, cut to index 1; the last name needs a draw of
        // exactly 0. The names are not empty here, so n - 1 cannot wrap.
        const auto index = std::size_t(std::trunc(double(n - 1) * (1.0 - randomUnit())));
        // The sound keeps the cue until it stops; the caller's reference goes.
        playSound(ambientSoundNames[std::min(index, n - 1)], nullptr);
    }
}

void BaseObjekt::updateSoundPositions() {
    for (PlayableSound* sound : sounds)
        if (sound) sound->moveCues(effectivePosition);
}

}  // namespace Orvo
