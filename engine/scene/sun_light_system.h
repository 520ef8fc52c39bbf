#pragma once
// The sun's light for the 3D scene, driven by the time of day. The day has
// four phases (night, morning, noon, evening), each starting at a fraction of
// the day and holding a light direction, diffuse and ambient colour,
// intensity and user parameters; the current values blend from the phase
// the time lies in towards the next one. The time changes only through
// setTime and the console ("SUN_SetTime", "SUN_SetDayDuration"); nothing
// advances it per frame. Every update ends with lightChanged.

#include <array>

#include "engine/core/console_command.h"
#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "platform/math/vector.h"

namespace Orvo {

class BaseTexture;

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

    SunLightSystem();

    // TAGES_DAUER (seconds), the phases NACHT, MORGEN, MITTAG, ABEND (child
    // COLORS with DIFFUSE and AMBIENT as 0xAARRGGBB, LIGHTDIR X Y Z,
    // USERPARAMS X Y Z W; TAG_PARAM, INTENSITY, EXP_COLOR_LERP) and UHRZEIT
    // (STUNDE, MINUTE, SEKUNDE), which sets the time. Absent keys keep their
    // values; without UHRZEIT the current light is not recomputed.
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

    // Recomputes phases, blend factors and current values; emits lightChanged.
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
    BaseTexture* getSkyMap() const { return skyMap; }
    BaseTexture* getBackgroundMap() const { return backgroundMap; }
    BaseTexture* getEnvironmentMap() const { return environmentMap; }

    // Overrides the current light until the next update (editor scenes with
    // a fixed light); emits lightChanged.
    void setLight(const platform::math::Vector3& direction, const platform::math::Vector4& diffuse,
                  const platform::math::Vector4& ambient);
    // The maps are not owned; each may be none.
    void setMaps(BaseTexture* sky, BaseTexture* background, BaseTexture* environment) {
        skyMap = sky;
        backgroundMap = background;
        environmentMap = environment;
    }

    void handleCommand(ConsoleCommand& command, TypedConsoleCommand& line) override;

    sigslot::signal0<> lightChanged;

private:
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
    BaseTexture* skyMap = nullptr;
    BaseTexture* backgroundMap = nullptr;
    BaseTexture* environmentMap = nullptr;
};

}  // namespace Orvo
