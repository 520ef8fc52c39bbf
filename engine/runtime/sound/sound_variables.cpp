/*
 * Links variables named in the sound description to the engine's own. A global variable resolves
 * its index once, at construction, and passes later values on by that index; a cue variable only
 * keeps its names.
 */
#include "engine/runtime/sound/sound_variables.h"

#include "engine/core/xml_node.h"
#include "platform/audio/audio_engine.h"
#include "platform/os/text.h"

namespace Orvo {

namespace {
std::string variableNameOf(XMLNode& node) {
    const XMLAttribute* attribute = node.findAttribute(L"VAR_NAME");
    return attribute ? soundEngineName(attribute->getValue()) : std::string();
}
}  // namespace

std::string soundEngineName(const std::wstring& name) {
    std::string narrow = platform::os::wideToAnsi(name);
    if (narrow.size() > 1023) narrow.resize(1023);
    return narrow;
}

GlobalSoundVariable::GlobalSoundVariable(XMLNode& node, platform::audio::Engine* engine)
    : NamedObject(node), engine_(engine), variableName_(variableNameOf(node)) {
    if (engine_) {
        index_ = engine_->getGlobalVariableIndex(variableName_);
        // Fetches the engine's current value first, so that it stands when the node has no
        // VAR_VALUE; otherwise setValue replaces it in both places.
        engine_->getGlobalVariable(index_, value_);
    }
    if (const XMLAttribute* value = node.findAttribute(L"VAR_VALUE")) setValue(value->getFloat());
}

int32_t GlobalSoundVariable::setValue(const float& value) {
    // Stored before the engine check, so getValue returns the latest value even when the call
    // reports failure.
    value_ = value;
    if (!engine_) return SOUND_E_FAIL;
    return engine_->setGlobalVariable(index_, value) < 0 ? SOUND_E_FAIL : 0;
}

CueSoundVariable::CueSoundVariable(XMLNode& node, platform::audio::Engine* engine)
    : NamedObject(node), engine_(engine), variableName_(variableNameOf(node)) {}

}  // namespace Orvo
