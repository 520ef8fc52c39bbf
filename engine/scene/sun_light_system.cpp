/*
 * Turns a time of day into one set of sunlight values by blending between four phases placed on a
 * day that runs from 0 to 1. readConfig fills the phases, cube maps and cloud entries; setTime and
 * setDayDuration, also reached through console commands, change the clock and then call update.
 * update picks the current and next phase, derives a linear and a shaped blend factor, and from
 * them direction, colours, intensity and clouds, before emitting lightChanged. The phase pair and
 * both factors stay stored, so the lerpPhase methods and blendCloud work from the state of the
 * last update.
 */
#include "engine/scene/sun_light_system.h"

#include <cmath>
#include <sstream>

#include "engine/core/logger.h"
#include "engine/resources/textures/texture_cube.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/scene/sun_objekt.h"

namespace Orvo {
namespace {

constexpr double kSecondsPerDay = 86400.0;

// The % operator keeps the sign of the dividend, so negative input needs the extra step: wrap(-1,
// 24) gives 23, wrap(25, 24) gives 1. The range must be positive.
int wrap(int value, int range) {
    int r = value % range;
    return r < 0 ? r + range : r;
}

platform::math::Vector4 lerp(const platform::math::Vector4& a, const platform::math::Vector4& b, float t) {
    return a + (b - a) * t;
}

}  // namespace

// Sets usable defaults, with the phases starting at 0, 0.25, 0.5 and 0.75 of the day. The update
// at the end needs the phases filled, and gives the blended values their first contents.
SunLightSystem::SunLightSystem() {
    const platform::math::Vector3 dirs[4] = {{0, -1, 0}, {-1, 0, -1}, {0, 1, 0}, {1, 0, 1}};
    const platform::math::Vector4 diffuse[4] = {{0, 0, 0, 1},
                                                {1, 213 / 255.0f, 112 / 255.0f, 1},
                                                {1, 242 / 255.0f, 199 / 255.0f, 1},
                                                {1, 97 / 255.0f, 97 / 255.0f, 1}};
    for (int k = 0; k < PHASE_COUNT; ++k) {
        PhaseValues& p = phases[size_t(k)];
        p.lightDir = dirs[k];
        p.diffuse = diffuse[k];
        p.ambient = k == NACHT ? platform::math::Vector4{0, 0, 0, 1} : platform::math::Vector4{0.4f, 0.4f, 0.4f, 1};
        p.start = 0.25 * k;
    }
    addCommand(L"SUN_SetTime", 3, L"SUN_SetTime hour min sec;  Zum Ändern der Tageszeit!");
    addCommand(L"SUN_SetDayDuration", 1, L"SUN_SetDayDuration sec;  Zum Ändern der Tagesdauer!");
    update();
}

SunLightSystem::~SunLightSystem() = default;

namespace {

// The position in this table is the phase index: the readers use the same k for the node name and
// for the phase and cloud arrays, so the order must match the phase constants.
const wchar_t* const kPhaseNames[SunLightSystem::PHASE_COUNT] = {L"NACHT", L"MORGEN", L"MITTAG", L"ABEND"};

// Unpacks alpha from the top byte, then red, green and blue, each scaled to 0..1. 0x80FF0000
// becomes (1, 0, 0, 0.502); a value with a zero top byte has alpha 0.
platform::math::Vector4 colourOf(uint32_t argb) {
    return {float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f, float(argb & 0xFF) / 255.0f,
            float(argb >> 24) / 255.0f};
}

// A missing attribute leaves out untouched, so the caller's default or earlier value stands.
void readFloat(const XMLNode& node, const wchar_t* key, float& out) {
    if (const XMLAttribute* a = node.findAttribute(key)) out = a->getFloat();
}

void readDouble(const XMLNode& node, const wchar_t* key, double& out) {
    if (const XMLAttribute* a = node.findAttribute(key)) out = a->getDouble();
}

// The cube texture the key names replaces the map; a name without one
// leaves the map empty.
void readMap(const XMLNode& node, const wchar_t* key, Ref<TextureCube>& map) {
    const XMLAttribute* a = node.findAttribute(key);
    if (!a) return;
    const std::wstring name = a->copyValue();
    map = Ref<TextureCube>(TextureManager::getInstance()->getTextureCube(name));
    if (!map && !name.empty())
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                   L"Sun light: no cube texture \"" + name + L"\" for " + key + L"; the map stays empty\n");
}

// All four phases start from the entry's own default values, so a phase node or attribute that is
// missing keeps them.
SunLightSystem::CloudEntry readCloud(const XMLNode& node) {
    SunLightSystem::CloudEntry cloud;
    cloud.colour.fill(cloud.currentColour);
    cloud.densityOffset.fill(cloud.currentDensityOffset);
    cloud.speed.fill(cloud.currentSpeed);
    for (int k = 0; k < SunLightSystem::PHASE_COUNT; ++k) {
        const XMLNode* child = node.getChild(kPhaseNames[k]);
        if (!child) continue;
        if (const XMLAttribute* a = child->findAttribute(L"COLOR")) cloud.colour[size_t(k)] = colourOf(a->getHex());
        readFloat(*child, L"SPEED", cloud.speed[size_t(k)]);
        if (const XMLAttribute* a = child->findAttribute(L"DENSITY")) {
            // Two numbers separated by blanks, x then y. With just one number, y keeps its
            // default.
            const std::vector<std::wstring> items = splitAtBlanks(a->copyValue());
            platform::math::Vector2& pair = cloud.densityOffset[size_t(k)];
            if (!items.empty()) pair.x = float(XMLProperty(items[0]).getDouble());
            if (items.size() > 1) pair.y = float(XMLProperty(items[1]).getDouble());
        }
    }
    return cloud;
}

}  // namespace

void SunLightSystem::readConfig(const XMLNode& node) {
    readMap(node, L"SKY_MAP", skyMap);
    readMap(node, L"BACKGROUND_MAP", backgroundMap);
    readMap(node, L"ENVIRONMENT_MAP", environmentMap);
    // Has to come before the UHRZEIT node below, because setTime scales the clock by this
    // duration.
    readDouble(node, L"TAGES_DAUER", dayDuration);
    for (int k = 0; k < PHASE_COUNT; ++k) {
        const XMLNode* child = node.getChild(kPhaseNames[k]);
        if (!child) continue;
        PhaseValues& p = phases[size_t(k)];
        if (const XMLNode* colours = child->getChild(L"COLORS")) {
            if (const XMLAttribute* a = colours->findAttribute(L"DIFFUSE")) p.diffuse = colourOf(a->getHex());
            if (const XMLAttribute* a = colours->findAttribute(L"AMBIENT")) p.ambient = colourOf(a->getHex());
        }
        if (const XMLNode* dir = child->getChild(L"LIGHTDIR")) {
            readFloat(*dir, L"X", p.lightDir.x);
            readFloat(*dir, L"Y", p.lightDir.y);
            readFloat(*dir, L"Z", p.lightDir.z);
        }
        if (const XMLNode* user = child->getChild(L"USERPARAMS")) {
            readFloat(*user, L"X", p.userParams.x);
            readFloat(*user, L"Y", p.userParams.y);
            readFloat(*user, L"Z", p.userParams.z);
            readFloat(*user, L"W", p.userParams.w);
        }
        readDouble(*child, L"TAG_PARAM", p.start);
        readFloat(*child, L"INTENSITY", p.intensity);
        readDouble(*child, L"EXP_COLOR_LERP", p.colorLerpExponent);
    }
    // Entries are appended in document order, and that position is the index linkCloudObject
    // expects. Each is blended at once with the factors of the last update; the loop ends at the
    // first index without a node.
    for (int32_t k = 0; const XMLNode* child = node.getChild(L"CLOUD_PARAM", k); ++k) {
        clouds.push_back(readCloud(*child));
        blendCloud(clouds.back());
    }
    if (const XMLNode* clock = node.getChild(L"UHRZEIT")) {
        auto field = [clock](const wchar_t* key) {
            const XMLAttribute* a = clock->findAttribute(key);
            return a ? a->getInt() : 0;
        };
        setTime(field(L"STUNDE"), field(L"MINUTE"), field(L"SEKUNDE"));
    }
}

// Each part wraps on its own without carrying: minute 75 becomes 15 and the hour stays. With a day
// of 1200 seconds, 6:00:00 is 21600 of 86400 seconds, so time becomes 300 and update derives the
// fraction 0.25.
void SunLightSystem::setTime(int hour, int minute, int second) {
    double seconds = (double(wrap(hour, 24)) * 60.0 + wrap(minute, 60)) * 60.0 + wrap(second, 60);
    if (dayDuration != 0.0) {
        time = dayDuration * seconds / kSecondsPerDay;
    } else {
        // With a duration of 0 update does not derive the fraction from time, so it is set
        // directly here.
        time = dayFraction = seconds / kSecondsPerDay;
    }
    update();
}

void SunLightSystem::setDayDuration(double seconds) {
    // Rescales time so the day keeps its fraction: 300 of 1200 seconds becomes 600 of 2400. It
    // must run before dayDuration is overwritten, and the test avoids dividing by zero.
    time = (dayDuration != 0.0 ? time / dayDuration : 0.0) * seconds;
    dayDuration = seconds;
    update();
}

void SunLightSystem::update() {
    if (dayDuration != 0.0) dayFraction = time / dayDuration;
    // The last phase runs across midnight, so its start is greater than the next one's and the
    // range test below cannot match it; it is therefore the preset result.
    phase = ABEND;
    for (int k = 0; k < PHASE_COUNT; ++k) {
        double from = phases[size_t(k)].start, to = phases[size_t((k + 1) % PHASE_COUNT)].start;
        // Both ends are inclusive and the first match wins. At exactly 0.25 with the default
        // starts, the first phase is chosen with factor 1, which gives the same colours as the
        // second with factor 0.
        if (from <= dayFraction && dayFraction <= to) {
            phase = k;
            break;
        }
    }
    nextPhase = (phase + 1) % PHASE_COUNT;
    const PhaseValues& a = phases[size_t(phase)];
    const PhaseValues& b = phases[size_t(nextPhase)];
    double s0 = a.start, s1 = b.start;
    // Moves the end past midnight: from 0.75 to 0 becomes 0.75 to 1, so a fraction of 0.8 gives
    // the factor 0.2.
    if (s0 > s1) s1 += 1.0;
    // Two phases starting at the same moment leave nothing to blend.
    linearFactor = s1 != s0 ? (dayFraction - s0) / (s1 - s0) : 0.0;
    const float t = float(linearFactor);

    platform::math::Vector3 dir = a.lightDir + (b.lightDir - a.lightDir) * t;
    float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    // Blending shortens the vector, so it is normalised again. Opposite directions cancel out
    // halfway, and the current phase's direction then stands in to avoid a division by zero.
    lightDir = length > 0.0f ? dir / length : a.lightDir;

    double e = a.colorLerpExponent;
    // The curve is mirrored between alternate phases, so an exponent above 1 keeps the colours
    // longer near NACHT and MITTAG. With exponent 2 and a linear factor of 0.5, these two give
    // 0.25 and the others 0.75.
    shapedFactor =
        (phase == NACHT || phase == MITTAG) ? std::pow(linearFactor, e) : 1.0 - std::pow(1.0 - linearFactor, e);
    const float u = float(shapedFactor);
    lightDiffuse = lerp(a.diffuse, b.diffuse, u);
    lightAmbient = lerp(a.ambient, b.ambient, u);
    intensity = a.intensity + (b.intensity - a.intensity) * u;
    userParams = lerp(a.userParams, b.userParams, u);
    for (CloudEntry& cloud : clouds) blendCloud(cloud);
    lightChanged.emit();
}

// Uses the stored phases and shaped factor, so update must have set them first. The current values
// are kept even without a linked sky; a linked one receives them straight away.
void SunLightSystem::blendCloud(CloudEntry& cloud) const {
    const size_t from = size_t(phase), to = size_t(nextPhase);
    const float u = float(shapedFactor);
    cloud.currentColour = lerp(cloud.colour[from], cloud.colour[to], u);
    const platform::math::Vector2 density = cloud.densityOffset[from], densityTo = cloud.densityOffset[to];
    cloud.currentDensityOffset = {density.x + (densityTo.x - density.x) * u, density.y + (densityTo.y - density.y) * u};
    cloud.currentSpeed = cloud.speed[from] + (cloud.speed[to] - cloud.speed[from]) * u;
    if (!cloud.sky) return;
    cloud.sky->setCloudColor(cloud.currentColour);
    cloud.sky->setCloudDensityOffset(cloud.currentDensityOffset.x, cloud.currentDensityOffset.y);
    cloud.sky->setCloudSpeed(cloud.currentSpeed);
}

// Blends at once so that the sky shows the present time of day without waiting for the next
// update. An index past the end changes nothing and returns false.
bool SunLightSystem::linkCloudObject(std::size_t entry, SunObjekt* sky) {
    if (entry >= clouds.size()) return false;
    CloudEntry& cloud = clouds[entry];
    cloud.sky = Ref<SunObjekt>(sky);
    blendCloud(cloud);
    return true;
}

// Blends a caller's own four values, indexed by phase, in step with the light. For 0 and 10 at a
// linear factor of 0.5 the result is 5, or 2.5 where the shaped factor is 0.25.
float SunLightSystem::lerpPhaseValue(const std::array<float, 4>& values, bool linear) const {
    float f = float(linear ? linearFactor : shapedFactor);
    return values[size_t(phase)] + (values[size_t(nextPhase)] - values[size_t(phase)]) * f;
}

platform::math::Vector4 SunLightSystem::lerpPhaseVector(const std::array<platform::math::Vector4, 4>& values,
                                                        bool linear) const {
    return lerp(values[size_t(phase)], values[size_t(nextPhase)], float(linear ? linearFactor : shapedFactor));
}

// Overrides the blended light just until the next update computes it again. The direction is taken
// as given, without normalising, and clock, intensity and clouds stay as they are.
void SunLightSystem::setLight(const platform::math::Vector3& direction, const platform::math::Vector4& diffuse,
                              const platform::math::Vector4& ambient) {
    lightDir = direction;
    lightDiffuse = diffuse;
    lightAmbient = ambient;
    lightChanged.emit();
}

void SunLightSystem::handleCommand(ConsoleCommand& command, TypedConsoleCommand& line) {
    if (command.isName(L"SUN_SetTime")) {
        int hour = line.getArgInt(0), minute = line.getArgInt(1), second = line.getArgInt(2);
        setTime(hour, minute, second);
        line.setResult(L"Tageszeit geändert auf:" + std::to_wstring(hour) + L":" + std::to_wstring(minute) + L":" +
                       std::to_wstring(second));
    } else if (command.isName(L"SUN_SetDayDuration")) {
        setDayDuration(line.getArgDouble(0));
        // A stream prints the double without trailing zeros, as 1200, where std::to_wstring would
        // give 1200.000000.
        std::wostringstream answer;
        answer << L"Tagesdauer geändert auf:" << dayDuration << L" sek";
        line.setResult(answer.str());
    }
}

}  // namespace Orvo
