#pragma once
// Sound variables named in the sound description: global variables (the
// game's volume controls) and cue variables (looked up by name only).
#include <cstdint>
#include <string>

#include "engine/core/named_object.h"

namespace platform::audio {
class Engine;
}

namespace Orvo {

// Result of setValue without an engine.
inline constexpr int32_t SOUND_E_FAIL = static_cast<int32_t>(0x80004005u);

class GlobalSoundVariable : public NamedObject {
public:
    // Reads NAME, VAR_NAME and VAR_VALUE; the index and the current value
    // come from the engine (null engine: index 0xFFFF, value 0).
    GlobalSoundVariable(XMLNode& node, platform::audio::Engine* engine);

    // Stores the value and hands it to the engine: 0, or SOUND_E_FAIL
    // without an engine (the value is kept all the same).
    int32_t setValue(const float& value);
    float getValue() const { return value_; }
    uint16_t getIndex() const { return index_; }
    const std::string& getVariableName() const { return variableName_; }
    // The engine is going away.
    void detachEngine() { engine_ = nullptr; }

private:
    uint16_t index_ = 0xFFFF;
    float value_ = 0.0f;
    platform::audio::Engine* engine_;
    std::string variableName_;
};

class CueSoundVariable : public NamedObject {
public:
    CueSoundVariable(XMLNode& node, platform::audio::Engine* engine);

    const std::string& getVariableName() const { return variableName_; }
    uint16_t getIndex() const { return index_; }
    float getValue() const { return value_; }
    void detachEngine() { engine_ = nullptr; }

private:
    uint16_t index_ = 0;
    float value_ = 0.0f;
    platform::audio::Engine* engine_;
    std::string variableName_;
};

// Engine names are 8-bit (Windows-1252, unmappable characters become
// blanks), at most 1023 bytes.
std::string soundEngineName(const std::wstring& name);

}  // namespace Orvo
