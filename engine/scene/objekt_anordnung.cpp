// Object arrangements (OBJEKT_ANORDNUNG): copies of registered objects
// placed by explicit instances (INSTANZEN), at random in a box (RANDOM),
// where a procedural parameter allows (PARAMETER) or at the trees of a tree
// field (TREE). Sources are picked by cumulative weight with the run-time
// library's rand; each copy is named "<source>_INSTANZ_<id>", joins its
// source's instances and the registry, and the scene graph when the source
// is in one.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/scene/baum_objekt.h"
#include "engine/scene/height_map.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/parameter.h"
#include "engine/scene/scene_graph.h"
#include "platform/math/quaternion.h"
#include "platform/os/crt_random.h"

namespace Orvo {

using platform::math::Quaternion;
using platform::math::Vector2;
using platform::math::Vector3;

namespace {

constexpr float kArrangementLowest = -3.4028235e38f;
constexpr float kArrangementRadians = 3.14159265358979323846f / 180.0f;
// Draws a PARAMETER placing makes for one copy before it gives up.
constexpr uint32_t kParameterTries = 100000;

struct Source {
    BaseObjekt* object = nullptr;
    double probability = 0.0;
    int32_t clones = 0;
};

double arrangementDraw() { return platform::os::crtRand() / 32767.0; }

float arrangementFloat(const XMLNode& node, const wchar_t* key, float value) {
    if (const XMLAttribute* attribute = node.findAttribute(key)) value = float(attribute->getDouble());
    return value;
}

bool arrangementBool(const XMLNode& node, const wchar_t* key, bool value) {
    if (const XMLAttribute* attribute = node.findAttribute(key)) value = attribute->getBool();
    return value;
}

Vector3 arrangementXYZ(const XMLNode* node, float value) {
    Vector3 v{value, value, value};
    if (!node) return v;
    return {arrangementFloat(*node, L"X", v.x), arrangementFloat(*node, L"Y", v.y), arrangementFloat(*node, L"Z", v.z)};
}

Vector3 readYawPitchRoll(const XMLNode* node) {
    if (!node) return {};
    return {arrangementFloat(*node, L"YAW", 0.0f), arrangementFloat(*node, L"PITCH", 0.0f),
            arrangementFloat(*node, L"ROLL", 0.0f)};
}

float arrangementBetween(float minimum, float maximum) {
    return float(arrangementDraw()) * (minimum - maximum) + maximum;
}

// RANDOM's scale: per axis, or one further draw for all three.
Vector3 drawScale(const Vector3& minimum, const Vector3& maximum, bool symmetric) {
    Vector3 scale{arrangementBetween(minimum.x, maximum.x), arrangementBetween(minimum.y, maximum.y),
                  arrangementBetween(minimum.z, maximum.z)};
    if (symmetric) {
        const float f = 1.0f - float(arrangementDraw());
        scale = (maximum - minimum) * f + minimum;
    }
    return scale;
}

std::size_t pickSource(const std::vector<Source>& sources) {
    const double r = arrangementDraw();
    std::size_t index = 0;
    while (index < sources.size() && !(sources[index].probability >= r)) ++index;
    return std::min(index, sources.size() - 1);
}

Quaternion terrainTilt(HeightMap& terrain, const Vector3& at, float sign) {
    Vector3 n;
    terrain.getNormalAt(n, at, false);
    n = platform::math::vec3Normalize(n);
    return platform::math::quaternionRotationAxis({n.z, 0.0f, -n.x}, sign * std::acos(std::clamp(n.y, -1.0f, 1.0f)));
}

}  // namespace

std::vector<BaseObjekt*> ObjektManager::loadObjektAnordnung(XMLNode& node) {
    std::vector<Source> sources;
    double sum = 0.0;
    for (int32_t i = 0; const XMLNode* entry = node.getChild(L"SRC_OBJECT", i); ++i) {
        const XMLAttribute* name = entry->findAttribute(L"NAME");
        BaseObjekt* object = name ? get(name->copyValue()) : nullptr;
        if (!object) continue;
        const double weight = entry->findAttribute(L"PROP") ? entry->findAttribute(L"PROP")->getDouble() : 1.0;
        sources.push_back({object, weight, 0});
        sum += weight;
    }
    std::vector<BaseObjekt*> result;
    if (sources.empty()) return result;
    double c = 0.0;
    for (Source& source : sources) {
        c += source.probability / sum;
        source.probability = c;
    }

    auto terrainOf = [this](const XMLNode& mode) -> HeightMap* {
        const XMLAttribute* name = mode.findAttribute(L"HEIGHTMAP");
        return name ? dynamic_cast<HeightMap*>(get(name->copyValue())) : nullptr;
    };
    // Copies the source; null when it cannot be copied. The transform is
    // set by the caller before registering.
    auto plant = [](Source& source) -> BaseObjekt* {
        BaseObjekt* clone = source.object->clone();
        if (!clone) return nullptr;
        source.object->addInstance(clone);
        clone->setName(source.object->getName() + L"_INSTANZ_" + std::to_wstring(clone->getID()));
        ++source.clones;
        return clone;
    };
    auto registerClone = [this, &result](Source& source, BaseObjekt* clone) {
        if (!add(clone, true)) return;
        result.push_back(clone);
        if (source.object->getSceneGraph()) insertIntoGraph(clone);
    };

    for (int32_t m = 0; const XMLNode* mode = node.getChild(L"INSTANZEN", m); ++m) {
        HeightMap* terrain = terrainOf(*mode);
        const bool rotateXZ = arrangementBool(*mode, L"ROTATE_XZ", false);
        const float minY = arrangementFloat(*mode, L"MIN_Y", kArrangementLowest);
        for (int32_t i = 0; const XMLNode* instance = mode->getChild(L"INSTANZ", i); ++i) {
            std::size_t index = pickSource(sources);
            if (const XMLAttribute* override = instance->findAttribute(L"OBJEKT_OVERRIDE"))
                index = std::size_t(std::clamp(override->getInt(), 0, int32_t(sources.size()) - 1));
            Source& source = sources[index];
            BaseObjekt* clone = plant(source);
            if (!clone) break;
            const bool multiply = arrangementBool(*instance, L"MULTIPLY_SCALES", false);
            Vector3 position = *clone->getPosition();
            if (const XMLNode* given = instance->getChild(L"POSITION")) {
                position = {arrangementFloat(*given, L"X", position.x), arrangementFloat(*given, L"Y", position.y),
                            arrangementFloat(*given, L"Z", position.z)};
            }
            if (terrain) {
                if (const XMLNode* param = instance->getChild(L"POSITION_PARAM")) {
                    terrain->getSurfacePoint(
                        position, {arrangementFloat(*param, L"X", 0.0f), arrangementFloat(*param, L"Y", 0.0f)});
                } else {
                    position.y += terrain->getHeightAt(position);
                }
            }
            position.y = std::max(position.y, minY);
            clone->setPosition(position);
            Vector3 scale = *clone->getScale();
            if (const XMLNode* given = instance->getChild(L"SCALE")) {
                float* axes[3] = {&scale.x, &scale.y, &scale.z};
                const wchar_t* names[3] = {L"X", L"Y", L"Z"};
                for (int k = 0; k < 3; ++k)
                    if (given->findAttribute(names[k])) {
                        const float value = arrangementFloat(*given, names[k], 0.0f);
                        *axes[k] = multiply ? *axes[k] * value : value;
                    }
            }
            clone->setScale(scale);
            const XMLNode* rotation = instance->getChild(L"ROTATION");
            const Vector3 angles = readYawPitchRoll(rotation);
            if (terrain && rotateXZ) {
                const Quaternion base = platform::math::quaternionRotationYawPitchRoll(
                    angles.x * kArrangementRadians, angles.y * kArrangementRadians, angles.z * kArrangementRadians);
                clone->setRotationQuaternion(
                    platform::math::quaternionMultiply(terrainTilt(*terrain, position, -1.0f), base));
            } else {
                if (rotation) clone->setRotation(angles.x, angles.y, angles.z);
                if (const XMLNode* quat = instance->getChild(L"ROTATION_QUAT")) {
                    const Quaternion q{arrangementFloat(*quat, L"X", 0.0f), arrangementFloat(*quat, L"Y", 0.0f),
                                       arrangementFloat(*quat, L"Z", 0.0f), arrangementFloat(*quat, L"W", 1.0f)};
                    clone->setRotationQuaternion(platform::math::quaternionNormalize(q));
                }
            }
            registerClone(source, clone);
        }
    }

    for (int32_t m = 0; const XMLNode* mode = node.getChild(L"RANDOM", m); ++m) {
        int32_t count = 0;
        readAttribute(*mode, L"ANZAHL", count);
        const bool symmetric = arrangementBool(*mode, L"SCALE_SYMETRIC", true);
        const Vector3 minPos = arrangementXYZ(mode->getChild(L"MINPOS"), 0.0f),
                      maxPos = arrangementXYZ(mode->getChild(L"MAXPOS"), 0.0f);
        const Vector3 minScale = arrangementXYZ(mode->getChild(L"MINSCALE"), 1.0f),
                      maxScale = arrangementXYZ(mode->getChild(L"MAXSCALE"), 1.0f);
        const Vector3 minRot = readYawPitchRoll(mode->getChild(L"MINROT")),
                      maxRot = readYawPitchRoll(mode->getChild(L"MAXROT"));
        for (int32_t i = 0; i < count; ++i) {
            const Vector3 position{arrangementBetween(minPos.x, maxPos.x), arrangementBetween(minPos.y, maxPos.y),
                                   arrangementBetween(minPos.z, maxPos.z)};
            const Vector3 scale = drawScale(minScale, maxScale, symmetric);
            const Vector3 rotation{arrangementBetween(minRot.x, maxRot.x), arrangementBetween(minRot.y, maxRot.y),
                                   arrangementBetween(minRot.z, maxRot.z)};
            Source& source = sources[pickSource(sources)];
            BaseObjekt* clone = plant(source);
            if (!clone) break;
            clone->setPosition(position);
            clone->setScale(scale);
            clone->setRotation(rotation.x, rotation.y, rotation.z);
            registerClone(source, clone);
        }
    }

    for (int32_t m = 0; const XMLNode* mode = node.getChild(L"PARAMETER", m); ++m) {
        const XMLNode* tree = mode->getChild(L"PARAMETER");
        std::unique_ptr<Parameter> parameter = tree ? createParameter(*tree) : nullptr;
        if (!parameter) continue;
        int32_t count = 0;
        readAttribute(*mode, L"ANZAHL", count);
        const bool symmetric = arrangementBool(*mode, L"SCALE_SYMETRIC", true);
        const bool rotateXZ = arrangementBool(*mode, L"ROTATE_XZ", false);
        HeightMap* terrain = terrainOf(*mode);
        const float minY = arrangementFloat(*mode, L"MIN_Y", kArrangementLowest);
        const Vector3 minScale = arrangementXYZ(mode->getChild(L"MINSCALE"), 1.0f),
                      maxScale = arrangementXYZ(mode->getChild(L"MAXSCALE"), 1.0f);
        const Vector3 minRot = readYawPitchRoll(mode->getChild(L"MINROT")),
                      maxRot = readYawPitchRoll(mode->getChild(L"MAXROT"));
        for (int32_t i = 0; i < count; ++i) {
            Vector2 uv;
            bool found = false;
            for (uint32_t tries = 0; tries < kParameterTries && !found; ++tries) {
                uv.x = 1.0f - float(arrangementDraw());
                uv.y = 1.0f - float(arrangementDraw());
                found = parameter->evaluate(uv.x, uv.y) >= 0.5f;
            }
            if (!found) {
                logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                           L"Objektanordnung: the parameter accepts no point; " + std::to_wstring(i) + L" of " +
                               std::to_wstring(count) + L" copies placed\n");
                break;
            }
            Source& source = sources[pickSource(sources)];
            BaseObjekt* clone = plant(source);
            if (!clone) break;
            Vector3 position{uv.x, 0.0f, uv.y};
            if (terrain) terrain->getSurfacePoint(position, uv);
            position.y = std::max(position.y, minY);
            clone->setPosition(position);
            clone->setScale(drawScale(minScale, maxScale, symmetric));
            const float yaw = arrangementBetween(minRot.x, maxRot.x) * kArrangementRadians;
            float pitch = 0.0f, roll = 0.0f;
            Quaternion tilt;
            if (terrain && rotateXZ) {
                tilt = terrainTilt(*terrain, position, -1.0f);
            } else {
                pitch = arrangementBetween(minRot.y, maxRot.y) * kArrangementRadians;
                roll = arrangementBetween(minRot.z, maxRot.z) * kArrangementRadians;
            }
            clone->setRotationQuaternion(platform::math::quaternionMultiply(
                tilt, platform::math::quaternionRotationYawPitchRoll(yaw, pitch, roll)));
            registerClone(source, clone);
        }
    }

    for (int32_t m = 0; const XMLNode* mode = node.getChild(L"TREE", m); ++m) {
        const XMLAttribute* fieldName = mode->findAttribute(L"BAUMOBJEKT");
        auto* field = fieldName ? dynamic_cast<BaumObjekt*>(get(fieldName->copyValue())) : nullptr;
        if (!field) continue;
        std::vector<BaumObjekt::Tree> records = field->getAllTrees();
        int32_t wanted = -1;
        readAttribute(*mode, L"ANZAHL", wanted);
        const float factor = arrangementFloat(*mode, L"SCALE_FAKTOR", 1.0f);
        bool randomInstance = arrangementBool(*mode, L"RANDOM_INSTANCE", true);
        const bool randomTree = arrangementBool(*mode, L"RANDOM_TREE", true);
        if (wanted == -1) {
            wanted = int32_t(records.size());
            randomInstance = false;
        }
        const std::size_t count = std::min<std::size_t>(uint32_t(wanted), records.size());
        for (std::size_t i = 0; i < count; ++i) {
            BaumObjekt::Tree record;
            if (randomInstance) {
                const std::size_t k = std::size_t(platform::os::crtRand()) % records.size();
                record = records[k];
                records.erase(records.begin() + std::ptrdiff_t(k));
            } else {
                record = records[i];
            }
            const std::size_t index =
                randomTree ? pickSource(sources)
                           : std::size_t(std::clamp(int32_t(record.type), 0, int32_t(sources.size()) - 1));
            Source& source = sources[index];
            BaseObjekt* clone = plant(source);
            if (!clone) break;
            clone->setPosition(record.position);
            const Vector3 own = *clone->getScale();
            clone->setScale(
                {own.x * record.size.x * factor, own.y * record.size.y * factor, own.z * record.size.z * factor});
            clone->setRotation(record.rotation, 0.0f, 0.0f);
            registerClone(source, clone);
        }
    }
    return result;
}

}  // namespace Orvo
