/*
 * Loads wave banks and sound banks from the files named in XML nodes and starts cues from them. A
 * bank that cannot be loaded stays as an object without an engine bank, and its play calls return
 * null. A cue name becomes an index, playCueByIndex prepares the engine's cue and attaches it to a
 * PlayingSoundCue, and then the sound starts. 3D cues take the same path but get their position
 * before starting. The bank also keeps a reference to each of them, so that update3D can refresh
 * them until removeStopped3DCue or the destructor lets go.
 */
#include "engine/runtime/sound/sound_banks.h"

#include <algorithm>

#include "engine/core/file.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/sound/playing_sound_cue.h"
#include "engine/runtime/sound/sound_formats.h"
#include "engine/runtime/sound/sound_interface.h"
#include "engine/runtime/sound/sound_variables.h"
#include "platform/audio/audio_engine.h"
#include "platform/os/text.h"

namespace Orvo {

namespace {

void logBank(int32_t kind, const std::wstring& bank, const std::string& text) {
    logMessage(SOUND_LOG_PRIORITY, kind, L"Sound: bank \"" + bank + L"\": " + platform::os::ansiToWide(text) + L"\n");
}

void logUnreadable(XMLNode& fileNode, const std::wstring& bank) {
    const XMLAttribute* name = fileNode.findAttribute(L"FILENAME");
    logBank(
        LOG_KIND_ERROR, bank,
        "cannot read \"" + (name ? platform::os::wideToAnsi(name->getValue()) : std::string()) + "\"; bank left empty");
}

// The whole file of the node's FILE child; false (logged) when missing or
// unreadable.
bool readBankFile(XMLNode& node, const std::wstring& bank, std::vector<uint8_t>& bytes) {
    XMLNode* fileNode = node.getChild(L"FILE");
    if (!fileNode) {
        logBank(LOG_KIND_ERROR, bank, "no FILE entry; bank left empty");
        return false;
    }
    File file(*fileNode);
    if (!file.isOpen() || !file.readAll(bytes)) {
        logUnreadable(*fileNode, bank);
        // Drops whatever a failed read left behind, so the caller never holds part of a file.
        bytes.clear();
        return false;
    }
    return true;
}

// The same file left where it lies: a descriptor of its own and the file's
// place in it (see File::duplicateDescriptor); false (logged) when missing
// or unreadable.
bool openBankFile(XMLNode& node, const std::wstring& bank, int& descriptor, int64_t& offset, std::size_t& size) {
    XMLNode* fileNode = node.getChild(L"FILE");
    if (!fileNode) {
        logBank(LOG_KIND_ERROR, bank, "no FILE entry; bank left empty");
        return false;
    }
    File file(*fileNode);
    // The local File ends with this function, so the caller needs a descriptor that does not
    // depend on it. A negative one means failure.
    descriptor = file.duplicateDescriptor();
    if (descriptor < 0) {
        logUnreadable(*fileNode, bank);
        return false;
    }
    offset = file.getStart();
    size = file.getSize();
    return true;
}

}  // namespace

Wavebank::Wavebank(XMLNode& node, platform::audio::Engine* engine) : NamedObject(node) {
    int descriptor = -1;
    int64_t offset = 0;
    // Without an engine the bank stays empty silently, before the file is looked up.
    if (!engine || !openBankFile(node, getName(), descriptor, offset, size_)) return;
    std::string error;
    bank_ = engine->createWaveBankFromFile(descriptor, offset, size_, &error);
    if (!bank_) logBank(LOG_KIND_ERROR, getName(), error + "; bank left empty");
}

Wavebank::~Wavebank() = default;

Soundbank::Soundbank(XMLNode& node, platform::audio::Engine* engine, SoundInterface* owner)
    : NamedObject(node), owner_(owner) {
    // Without the attribute the member keeps its default interval.
    if (const XMLAttribute* ticks = node.findAttribute(L"UPDATE_TICKS")) updateTicks_ = ticks->getInt();
    if (!engine || !readBankFile(node, getName(), bytes_)) return;
    platform::audio::SoundBankDesc desc;
    if (!readSoundBankDesc(bytes_, desc, L"bank \"" + getName() + L"\"")) return;
    std::string error;
    bank_ = engine->createSoundBank(desc, &error);
    if (!bank_) logBank(LOG_KIND_ERROR, getName(), error + "; bank left empty");
}

Soundbank::~Soundbank() {
    // Copied first: a release may end in slots that look at the list.
    const std::vector<Playing3DSoundCue*> cues = std::move(cues3D_);
    cues3D_.clear();
    // Gives back the one reference per cue that play3DCueByIndex took for the list.
    for (Playing3DSoundCue* cue : cues) cue->release();
}

// From here on the bank behaves like one that failed to load: lookups give NO_CUE and play calls
// null. Cues already handed out are not touched.
void Soundbank::detachEngine() { bank_.reset(); }

uint16_t Soundbank::getCueIndex(const std::wstring& name) const {
    if (!bank_) return NO_CUE;
    return bank_->getCueIndex(soundEngineName(name));
}

PlayingSoundCue* Soundbank::playCue(const std::wstring& name, const bool& play) {
    const uint16_t index = getCueIndex(name);
    if (index == NO_CUE) return nullptr;
    return playCueByIndex(index, nullptr, play);
}

// Returns a cue whose creation reference belongs to the caller. A cue passed in is released here
// when preparing or starting fails, so the caller must not use it after that. With `play` false
// the cue comes back prepared but still marked stopped.
PlayingSoundCue* Soundbank::playCueByIndex(uint16_t index, PlayingSoundCue* cue, const bool& play) {
    if (!bank_) return nullptr;
    std::string error;
    auto prepared = bank_->prepare(index, &error);
    if (!prepared) {
        logBank(LOG_KIND_WARNING, getName(), error);
        if (cue) cue->release();
        return nullptr;
    }
    if (!cue) cue = new PlayingSoundCue(this);
    cue->attach(std::move(prepared));
    if (!play) return cue;
    const bool failed = cue->getPlatformCue()->play() < 0;
    cue->setPlaying(!failed);
    if (failed) {
        cue->release();
        return nullptr;
    }
    return cue;
}

Playing3DSoundCue* Soundbank::play3DCue(const std::wstring& name, const platform::math::Vector3& position) {
    const uint16_t index = getCueIndex(name);
    if (index == NO_CUE) return nullptr;
    return play3DCueByIndex(index, position);
}

Playing3DSoundCue* Soundbank::play3DCueByIndex(uint16_t index, const platform::math::Vector3& position) {
    if (!bank_ || !owner_ || !owner_->is3DEnabled()) return nullptr;
    auto* cue = new Playing3DSoundCue(this, position);
    // Prepared without starting, so that apply3D can set position and variables before the first
    // sound is heard.
    if (!playCueByIndex(index, cue, false)) return nullptr;  // released there
    cue->apply3D();
    const bool failed = cue->getPlatformCue()->play() < 0;
    cue->setPlaying(!failed);
    if (failed) {
        cue->release();
        return nullptr;
    }
    // The creation reference goes to the caller and this second one to the list, so the entry
    // stays valid after the caller releases the cue.
    cue->addRef();
    cues3D_.push_back(cue);
    return cue;
}

void Soundbank::update3D(uint32_t now) {
    // Unsigned subtraction survives the wrap of the tick count: now = 5 with lastUpdate_ =
    // 0xFFFFFFFB gives 10 elapsed ticks. A negative interval counts as 0, which updates on every
    // call.
    if (now - lastUpdate_ < static_cast<uint32_t>(std::max(updateTicks_, 0))) return;
    lastUpdate_ = now;
    for (Playing3DSoundCue* cue : cues3D_) {
        // Stopped cues stay listed until removeStopped3DCue takes them out; here they are only
        // skipped.
        if (!cue->isStopped()) cue->apply3D();
    }
}

// Returns false for a cue that is not in the list, such as one without a position. After true the
// cue may be destroyed unless someone else holds a reference.
bool Soundbank::removeStopped3DCue(PlayingSoundCue* cue) {
    for (auto it = cues3D_.rbegin(); it != cues3D_.rend(); ++it) {
        if (*it != cue) continue;
        Playing3DSoundCue* found = *it;
        // The base of a reverse iterator lies one past its element, so stepping on first yields
        // the element itself. Erasing precedes release() so the list never holds a pointer to a
        // destroyed cue.
        cues3D_.erase(std::next(it).base());
        found->release();
        return true;
    }
    return false;
}

}  // namespace Orvo
