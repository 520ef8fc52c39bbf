#pragma once
// Readers of our two text sound formats (docs/sound-formats.md): the global
// settings (variables, categories, volume curves) and the sound banks (cues).
// Both are configuration text; the wave banks are binary and read by the
// platform layer.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/logger.h"
#include "platform/audio/audio_types.h"

namespace Orvo {

// Priority of the sound system's log lines: each says that a sound, a bank
// or an entry is missing or the game runs silent.
inline constexpr int32_t SOUND_LOG_PRIORITY = LOG_PRIORITY_ERROR;

class XMLNode;

// Text of a data file's bytes: UTF-16LE after an FF FE mark, else one
// character per byte (Windows-1252).
std::wstring soundFileText(const std::vector<uint8_t>& bytes);

// Fill settings from a GLOBAL_SETTINGS file. False, with a log line naming
// source, when the bytes hold no GLOBAL_SETTINGS root; entries that cannot be
// used are logged and skipped.
bool readGlobalSettings(const std::vector<uint8_t>& bytes, platform::audio::GlobalSettings& settings,
                        const std::wstring& source);

// Fill desc from a SOUND_BANK file, the same way.
bool readSoundBankDesc(const std::vector<uint8_t>& bytes, platform::audio::SoundBankDesc& desc,
                       const std::wstring& source);

// The POINT children of node as a volume curve (sorted by value).
platform::audio::VolumeCurve readVolumeCurve(const XMLNode& node);

}  // namespace Orvo
