#pragma once
// Plain descriptions the sound engine is built from. The engine layer reads
// them from its own text files (docs/sound-formats.md) and hands them down;
// nothing here knows that text format.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::audio {

// Cue and variable indices are 16-bit; this one means "none".
inline constexpr uint16_t INVALID_INDEX = 0xFFFF;

// Engine creation flags (kept for configuration files; the OpenAL engine
// only logs more in debug mode).
inline constexpr uint32_t FLAG_AUDITION_MODE = 1;
inline constexpr uint32_t FLAG_DEBUG_MODE = 2;

// Maps a variable's value to a linear gain factor: straight lines between
// the points (sorted by value), flat beyond the first and the last point.
// An empty curve is the constant 1.
struct VolumeCurve {
    struct Point {
        float value = 0.0f;
        float gain = 1.0f;
    };
    std::vector<Point> points;

    float gainAt(float value) const;
};

struct VariableDesc {
    std::string name;
    float initial = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;
    // Global variables have one value for the engine; cue variables have one
    // value per cue instance, starting at initial.
    bool global = true;
};

// A volume group. Its gain is volume × the curve of its variable (if any)
// × the gain of its parent; a category without parent hangs below "Global".
struct CategoryDesc {
    std::string name;
    std::string parent;
    float volume = 1.0f;
    std::string variable;
    VolumeCurve curve;
};

// What a global-settings file holds.
struct GlobalSettings {
    std::vector<VariableDesc> variables;
    std::vector<CategoryDesc> categories;
};

// A volume curve of one variable applied to one sound.
struct VariableCurve {
    std::string variable;
    VolumeCurve curve;
};

// One cue of a sound bank: one wave of a wave bank, played with these
// settings.
struct CueDesc {
    std::string name;
    std::string waveBank;
    std::string wave;
    std::string category;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    // Cue instances of this cue that may play at once; 0 = no limit. A new
    // one beyond the limit fails to play.
    uint32_t maxInstances = 0;
    // 3D: distance at which the gain starts to fall (OpenAL reference
    // distance) and the roll-off factor of the inverse-distance model.
    float minDistance = 1.0f;
    float rolloff = 1.0f;
    std::vector<VariableCurve> curves;
};

struct SoundBankDesc {
    std::string name;
    std::vector<CueDesc> cues;
};

// The runtime parameters of engine creation. The global settings arrive as
// the bytes of a global-settings file (the engine layer parses them into
// settings before the engine is made).
struct RuntimeParams {
    uint32_t lookAheadTime = 0;
    std::vector<uint8_t> globalSettingsBuffer;
    uint32_t globalSettingsFlags = 0;
    GlobalSettings settings;
};

enum class CueState { Prepared, Playing, Paused, Stopped };

struct Position {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

}  // namespace platform::audio
