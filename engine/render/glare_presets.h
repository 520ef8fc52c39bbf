#pragma once
// The glare and star presets of the HDR renderer: twelve glare types (camera
// lenses, cross filters, cine slits, ...) and six star shapes they use.
// Both libraries are built once (stars first) and live until
// freePresetLibraries; a renderer copies the preset it selects.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/vector.h"

namespace Orvo {

// One streak of a star.
struct StarLine {
    int32_t passes = 0;
    float sampleLength = 0.0f;
    float attenuation = 0.0f;
    float inclination = 0.0f;  // radians
};

struct StarDef {
    std::wstring name;
    int32_t lineCount = 0;
    std::vector<StarLine> lines;  // lineCount streaks, owned
    float inclination = 0.0f;     // radians
    bool rotation = false;
};

struct GlareDef {
    std::wstring name;
    float glareLuminance = 0.0f;
    float bloomLuminance = 0.0f;
    float ghostLuminance = 0.0f;
    float ghostDistortion = 0.0f;
    float starLuminance = 0.0f;
    float starInclination = 0.0f;  // radians
    float chromaticAberration = 0.0f;
    float afterImageSensitivity = 0.0f;
    float afterImageRatio = 0.0f;
    float afterImageLuminance = 0.0f;
    StarDef star;
};

inline constexpr int32_t STAR_LIBRARY_SIZE = 6;
inline constexpr int32_t GLARE_LIBRARY_SIZE = 12;

// Build the libraries; each does nothing when its library exists. The glare
// library copies star shapes, so the stars are built first (initGlareLibrary
// builds them itself when they are missing).
void initStarLibrary();
void initGlareLibrary();
void freePresetLibraries();

// Empty until built.
const std::vector<StarDef>& starLibrary();
const std::vector<GlareDef>& glareLibrary();
// The eight colours a spectral star streak runs through; zero until built.
const std::array<platform::math::Vector4, 8>& chromaticAberrationColors();

// Copies every field and a fresh set of star lines; onto itself nothing.
void copyGlareDef(GlareDef& destination, const GlareDef& source);

}  // namespace Orvo
