/*
 * Builds two tables of presets on demand and hands out read-only references to them. The star
 * shapes come first, because a glare row picks its star by index and receives its own copy of that
 * shape. The tables sit in function-local statics, so they exist from the first call whatever the
 * order of static initialisation. A repeated build leaves a filled table alone;
 * freePresetLibraries empties everything, after which a build starts afresh.
 */
#include "engine/render/glare_presets.h"

#include <numbers>

namespace Orvo {

namespace {

std::vector<StarDef>& starLibraryStore() {
    static std::vector<StarDef> library;
    return library;
}

std::vector<GlareDef>& glareLibraryStore() {
    static std::vector<GlareDef> library;
    return library;
}

// Value-initialised, so the colours read as zero until initStarLibrary assigns them.
std::array<platform::math::Vector4, 8>& aberrationStore() {
    static std::array<platform::math::Vector4, 8> colors{};
    return colors;
}

float presetRadians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

// Lines spread evenly around the full circle, all alike.
StarDef makePresetStar(const wchar_t* name, int32_t lineCount, int32_t passes, float length, float attenuation,
                       float inclinationDegrees, bool rotation) {
    StarDef star;
    star.name = name;
    star.lineCount = lineCount;
    star.inclination = presetRadians(inclinationDegrees);
    star.rotation = rotation;
    for (int32_t i = 0; i < lineCount; ++i) {
        StarLine line;
        line.passes = passes;
        line.sampleLength = length;
        line.attenuation = attenuation;
        // Line i lies at i * 360 / lineCount degrees: four lines give 0, 90, 180 and 270. The
        // star's own inclination is not included here; the renderer adds it when it draws.
        line.inclination = presetRadians(360.0f / float(lineCount) * float(i));
        star.lines.push_back(line);
    }
    return star;
}

// Angles are in degrees here and become radians in initGlareLibrary; star is an index into the
// star library.
struct GlareRow {
    const wchar_t* name;
    float glare, bloom, ghost, distortion, starLuminance;
    int32_t star;
    float starInclination, aberration, sensitivity, ratio, luminance;
};

// A row's position is its glare type number, so rows must not be reordered. One row too few would
// still compile and leave a null name, from which no wstring can be made.
constexpr GlareRow kGlareRows[GLARE_LIBRARY_SIZE] = {
    {L"Disable", 0.0f, 0.0f, 0.0f, 0.01f, 0.0f, 0, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f},
    {L"Camera", 1.5f, 1.2f, 1.0f, 0.0f, 1.0f, 1, 0.0f, 0.5f, 0.25f, 0.90f, 1.0f},
    {L"Natural Bloom", 1.5f, 1.2f, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.40f, 0.85f, 0.5f},
    {L"Cheap Lens Camera", 1.25f, 2.0f, 1.5f, 0.05f, 2.0f, 1, 0.0f, 0.5f, 0.18f, 0.95f, 1.0f},
    {L"Cross Screen Filter", 1.0f, 2.0f, 1.7f, 0.0f, 1.5f, 2, 25.0f, 0.5f, 0.20f, 0.93f, 1.0f},
    {L"Spectral Cross Filter", 1.0f, 2.0f, 1.7f, 0.0f, 1.8f, 2, 70.0f, 1.5f, 0.20f, 0.93f, 1.0f},
    {L"Snow Cross Filter", 1.0f, 2.0f, 1.7f, 0.0f, 1.5f, 3, 10.0f, 0.5f, 0.20f, 0.93f, 1.0f},
    {L"Spectral Snow Cross", 1.0f, 2.0f, 1.7f, 0.0f, 1.8f, 3, 40.0f, 1.5f, 0.20f, 0.93f, 1.0f},
    {L"Sunny Cross Filter", 1.0f, 2.0f, 1.7f, 0.0f, 1.5f, 5, 0.0f, 0.5f, 0.20f, 0.93f, 1.0f},
    {L"Spectral Sunny Cross", 1.0f, 2.0f, 1.7f, 0.0f, 1.8f, 5, 45.0f, 1.5f, 0.20f, 0.93f, 1.0f},
    {L"Cine Camera Vertical Slits", 1.0f, 2.0f, 1.5f, 0.0f, 1.0f, 4, 90.0f, 0.5f, 0.20f, 0.93f, 1.0f},
    {L"Cine Camera Horizontal Slits", 1.0f, 2.0f, 1.5f, 0.0f, 1.0f, 4, 0.0f, 0.5f, 0.20f, 0.93f, 1.0f},
};

}  // namespace

void initStarLibrary() {
    std::vector<StarDef>& stars = starLibraryStore();
    // The order of the pushes below fixes the indices 0 to 5 that the glare rows use.
    if (!stars.empty()) return;
    stars.push_back(makePresetStar(L"Disable", 0, 0, 0.0f, 0.0f, 0.0f, false));
    stars.push_back(makePresetStar(L"Cross", 4, 3, 1.0f, 0.85f, 0.0f, true));
    stars.push_back(makePresetStar(L"CrossFilter", 4, 3, 1.0f, 0.95f, 0.0f, true));
    stars.push_back(makePresetStar(L"snowCross", 6, 3, 1.0f, 0.96f, 20.0f, true));
    stars.push_back(makePresetStar(L"Vertical", 2, 3, 1.0f, 0.96f, 0.0f, false));
    // The sunny cross alternates long and short streaks.
    StarDef sunny = makePresetStar(L"SunnyCross", 8, 3, 1.0f, 0.95f, 0.0f, false);
    // The odd lines, at 45, 135, 225 and 315 degrees, get 0.88; the even ones keep 0.95.
    for (int32_t i = 1; i < sunny.lineCount; i += 2) sunny.lines[size_t(i)].attenuation = 0.88f;
    stars.push_back(std::move(sunny));
    aberrationStore() = {{{0.5f, 0.5f, 0.5f, 0.0f},
                          {0.8f, 0.3f, 0.3f, 0.0f},
                          {1.0f, 0.2f, 0.2f, 0.0f},
                          {0.5f, 0.2f, 0.6f, 0.0f},
                          {0.2f, 0.2f, 1.0f, 0.0f},
                          {0.2f, 0.3f, 0.7f, 0.0f},
                          {0.2f, 0.6f, 0.2f, 0.0f},
                          {0.3f, 0.5f, 0.3f, 0.0f}}};
}

void initGlareLibrary() {
    std::vector<GlareDef>& glares = glareLibraryStore();
    if (!glares.empty()) return;
    // Does nothing when the stars exist; without them the index below would run past an empty
    // vector.
    initStarLibrary();
    const std::vector<StarDef>& stars = starLibraryStore();
    for (const GlareRow& row : kGlareRows) {
        GlareDef glare;
        glare.name = row.name;
        glare.glareLuminance = row.glare;
        glare.bloomLuminance = row.bloom;
        glare.ghostLuminance = row.ghost;
        glare.ghostDistortion = row.distortion;
        glare.starLuminance = row.starLuminance;
        glare.starInclination = presetRadians(row.starInclination);
        glare.chromaticAberration = row.aberration;
        glare.afterImageSensitivity = row.sensitivity;
        glare.afterImageRatio = row.ratio;
        glare.afterImageLuminance = row.luminance;
        // A deep copy with its own lines, so clearing the star library later leaves existing glare
        // presets whole.
        glare.star = stars[size_t(row.star)];
        glares.push_back(std::move(glare));
    }
}

// References to the containers stay valid but see them empty; references to single presets dangle.
void freePresetLibraries() {
    glareLibraryStore().clear();
    starLibraryStore().clear();
    aberrationStore() = {};
}

const std::vector<StarDef>& starLibrary() { return starLibraryStore(); }
const std::vector<GlareDef>& glareLibrary() { return glareLibraryStore(); }
const std::array<platform::math::Vector4, 8>& chromaticAberrationColors() { return aberrationStore(); }

void copyGlareDef(GlareDef& destination, const GlareDef& source) {
    if (&destination == &source) return;
    destination = source;
}

}  // namespace Orvo
