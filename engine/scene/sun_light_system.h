#pragma once
// The sun's light for the 3D scene, driven by the time of day. The day has
// four phases (night, morning, noon, evening), each starting at a fraction of
// the day and holding a light direction, diffuse and ambient colour,
// intensity and user parameters; the current values blend from the phase
// the time lies in towards the next one. The time changes only through
// setTime and the console ("SUN_SetTime", "SUN_SetDayDuration"); nothing
// advances it per frame. Every update ends with lightChanged.
//
// The light direction points to the sun (the way the light comes from), as
// everything that reads it takes it: the scene effects' g_LightDir, the
// shadow passes' light camera and the god rays. By default the sun is below
// the ground at midnight (0, -1, 0), straight overhead at noon (0, 1, 0),
// rises towards -x, -z and sets towards +x, +z.
//
// The system also holds the scene's sky, background and environment cube
// maps (one reference each) and a list of cloud layers, each with its own
// colour, density and speed per phase; a cloud layer linked to a sky object
// hands it the blended values on every update.

#include <array>
#include <cstddef>
#include <vector>

#include "engine/core/console_command.h"
#include "engine/core/ref.h"
#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "platform/math/vector.h"

namespace Orvo {

class SunObjekt;
class TextureCube;

class SunLightSystem : public ConsoleCommandReceiver {
public:
    enum Phase { NACHT = 0, MORGEN = 1, MITTAG = 2, ABEND = 3, PHASE_COUNT = 4 };

    struct PhaseValues {
        platform::math::Vector3 lightDir;
        platform::math::Vector4 diffuse;
        platform::math::Vector4 ambient;
        float intensity = 1.0f;
        platform::math::Vector4 userParams{0.0f, 0.0f, 0.0f, 0.0f};
        // Where the phase starts, as a fraction of the day.
        double start = 0.0;
        // Shapes the colour blend within the phase.
        double colorLerpExponent = 4.0;
    };

    // One cloud layer: its values per phase, the blend of the current time
    // and the sky object that shows it (one reference; may be none).
    struct CloudEntry {
        std::array<platform::math::Vector4, PHASE_COUNT> colour;
        std::array<platform::math::Vector2, PHASE_COUNT> densityOffset;
        std::array<float, PHASE_COUNT> speed;
        platform::math::Vector4 currentColour{1.0f, 1.0f, 1.0f, 1.0f};
        platform::math::Vector2 currentDensityOffset{1.0f, 0.0f};
        float currentSpeed = 0.1f;
        Ref<SunObjekt> sky;
    };

    SunLightSystem();
    ~SunLightSystem() override;
    SunLightSystem(const SunLightSystem&) = delete;
    SunLightSystem& operator=(const SunLightSystem&) = delete;

    // SKY_MAP, BACKGROUND_MAP and ENVIRONMENT_MAP (names of cube textures
    // of the texture manager; each replaces its map, and a name without a
    // cube texture leaves the map empty), TAGES_DAUER (seconds), the phases
    // NACHT, MORGEN, MITTAG, ABEND (child COLORS with DIFFUSE and AMBIENT as
    // 0xAARRGGBB, LIGHTDIR X Y Z, USERPARAMS X Y Z W; TAG_PARAM, INTENSITY,
    // EXP_COLOR_LERP), every CLOUD_PARAM child as a new cloud layer (per
    // phase child COLOR as 0xAARRGGBB, SPEED, DENSITY as "density offset")
    // and UHRZEIT (STUNDE, MINUTE, SEKUNDE), which sets the time. Absent
    // keys keep their values; without UHRZEIT the current light is not
    // recomputed.
    void readConfig(const XMLNode& node);

    // Hour, minute and second are each wrapped into their range (negative
    // values from the top: -1 minutes is 59) without carrying; then update.
    void setTime(int hour, int minute, int second);
    // Seconds; the fraction of the day stays as it is.
    void setDayDuration(double seconds);
    double getDayDuration() const { return dayDuration; }
    double getTime() const { return time; }
    double getDayFraction() const { return dayFraction; }
    int getPhase() const { return phase; }
    int getNextPhase() const { return nextPhase; }
    double getLinearFactor() const { return linearFactor; }
    double getShapedFactor() const { return shapedFactor; }

    PhaseValues& phaseValues(int which) { return phases[size_t(which)]; }
    const PhaseValues& phaseValues(int which) const { return phases[size_t(which)]; }

    // Recomputes phases, blend factors and current values, hands every
    // linked sky object its cloud layer's values; emits lightChanged.
    void update();

    // A per-phase table blended like the colours (shaped) or like the light
    // direction (linear), for callers that keep their own tables.
    float lerpPhaseValue(const std::array<float, 4>& values, bool linear) const;
    platform::math::Vector4 lerpPhaseVector(const std::array<platform::math::Vector4, 4>& values, bool linear) const;

    const platform::math::Vector3& getLightDir() const { return lightDir; }
    const platform::math::Vector4& getLightDiffuse() const { return lightDiffuse; }
    const platform::math::Vector4& getLightAmbient() const { return lightAmbient; }
    float getIntensity() const { return intensity; }
    const platform::math::Vector4& getUserParams() const { return userParams; }
    TextureCube* getSkyMap() const { return skyMap.get(); }
    TextureCube* getBackgroundMap() const { return backgroundMap.get(); }
    TextureCube* getEnvironmentMap() const { return environmentMap.get(); }

    const std::vector<CloudEntry>& getCloudEntries() const { return clouds; }
    // The sky object that shows cloud layer `entry` (none unlinks); it takes
    // the layer's current values at once. False, holding nothing, for a
    // layer that does not exist.
    bool linkCloudObject(std::size_t entry, SunObjekt* sky);

    // Overrides the current light until the next update (editor scenes with
    // a fixed light); emits lightChanged.
    void setLight(const platform::math::Vector3& direction, const platform::math::Vector4& diffuse,
                  const platform::math::Vector4& ambient);
    void handleCommand(ConsoleCommand& command, TypedConsoleCommand& line) override;

    sigslot::signal0<> lightChanged;

private:
    void blendCloud(CloudEntry& cloud) const;

    std::array<PhaseValues, PHASE_COUNT> phases;
    double time = 0.0;
    double dayDuration = 60.0;
    double dayFraction = 0.0;
    int phase = NACHT;
    int nextPhase = MORGEN;
    double linearFactor = 0.0;
    double shapedFactor = 0.0;

    platform::math::Vector3 lightDir{0.0f, -1.0f, 0.0f};
    platform::math::Vector4 lightDiffuse{1.0f, 1.0f, 1.0f, 1.0f};
    platform::math::Vector4 lightAmbient{0.0f, 0.0f, 0.0f, 1.0f};
    float intensity = 1.0f;
    platform::math::Vector4 userParams{0.0f, 0.0f, 0.0f, 0.0f};
    Ref<TextureCube> skyMap;
    Ref<TextureCube> backgroundMap;
    Ref<TextureCube> environmentMap;
    std::vector<CloudEntry> clouds;
};

}  // namespace Orvo
