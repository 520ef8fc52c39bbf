/*
 * Turns the bytes of the two text sound formats into the description structs of the audio layer.
 * Both readers take the same path: the bytes are decoded to wide text, parsed into a node tree and
 * checked for the expected root name, then the root's children are walked in file order. A wrong
 * root fails the whole read before the output is touched, while an unusable child of the root
 * costs only itself and a log line. Absent attributes take the defaults given at each call.
 */
#include "engine/runtime/sound/sound_formats.h"

#include <algorithm>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "platform/os/text.h"

namespace Orvo {

namespace {

void logProblem(int32_t kind, const std::wstring& source, const std::wstring& text) {
    logMessage(SOUND_LOG_PRIORITY, kind, L"Sound: " + source + L": " + text + L"\n");
}

// An absent attribute and an empty one both come back as an empty string, so the callers' empty()
// tests cover the two cases at once.
std::string attributeText(const XMLNode& node, const wchar_t* key) {
    const XMLAttribute* attribute = node.findAttribute(key);
    return attribute ? platform::os::wideToAnsi(attribute->getValue()) : std::string();
}

float attributeFloat(const XMLNode& node, const wchar_t* key, float fallback) {
    const XMLAttribute* attribute = node.findAttribute(key);
    return attribute ? attribute->getFloat() : fallback;
}

bool parseRoot(const std::vector<uint8_t>& bytes, XMLNode& root, const wchar_t* rootName, const std::wstring& source) {
    // The root name is compared only after the text has loaded, and the match is exact, including
    // case.
    if (!loadConfigText(root, soundFileText(bytes)) || root.name != rootName) {
        logProblem(LOG_KIND_ERROR, source, std::wstring(L"no ") + rootName + L" root tag; file ignored");
        return false;
    }
    return true;
}

}  // namespace

std::wstring soundFileText(const std::vector<uint8_t>& bytes) {
    // The size is tested first so that a file of zero or one byte never has its missing bytes
    // read. The two mark bytes are left out of the decoded text; a file holding just the mark
    // gives empty text.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return platform::os::utf16leToWide(bytes.data() + 2, bytes.size() - 2);
    return platform::os::ansiToWide(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

platform::audio::VolumeCurve readVolumeCurve(const XMLNode& node) {
    platform::audio::VolumeCurve curve;
    for (const auto& child : node.children) {
        if (child->name != L"POINT") continue;
        curve.points.push_back({attributeFloat(*child, L"VALUE", 0.0f), attributeFloat(*child, L"GAIN", 1.0f)});
    }
    // The file may list points in whatever order it likes. The sort is stable, so points with the
    // same VALUE keep their order from the file.
    std::stable_sort(curve.points.begin(), curve.points.end(),
                     [](const auto& a, const auto& b) { return a.value < b.value; });
    return curve;
}

// Entries are appended to settings, not merged by name, so a caller that wants only this file's
// entries passes an empty struct.
bool readGlobalSettings(const std::vector<uint8_t>& bytes, platform::audio::GlobalSettings& settings,
                        const std::wstring& source) {
    XMLNode root;
    if (!parseRoot(bytes, root, L"GLOBAL_SETTINGS", source)) return false;
    for (const auto& child : root.children) {
        const std::string name = attributeText(*child, L"NAME");
        if (child->name == L"VARIABLE") {
            if (name.empty()) {
                logProblem(LOG_KIND_WARNING, source, L"VARIABLE without NAME skipped");
                continue;
            }
            platform::audio::VariableDesc variable;
            variable.name = name;
            variable.initial = attributeFloat(*child, L"VALUE", 0.0f);
            variable.minimum = attributeFloat(*child, L"MIN", 0.0f);
            variable.maximum = attributeFloat(*child, L"MAX", 1.0f);
            // Only the exact text CUE makes a per-cue variable; a missing SCOPE or another word
            // leaves it global.
            variable.global = attributeText(*child, L"SCOPE") != "CUE";
            // Keeps minimum <= maximum. This also matters when just one bound is given: MIN 2
            // without MAX reads as 2 and 1, and is stored as the range 1 to 2. The initial value
            // is not clamped to it.
            if (variable.maximum < variable.minimum) std::swap(variable.maximum, variable.minimum);
            settings.variables.push_back(variable);
        } else if (child->name == L"CATEGORY") {
            if (name.empty()) {
                logProblem(LOG_KIND_WARNING, source, L"CATEGORY without NAME skipped");
                continue;
            }
            platform::audio::CategoryDesc category;
            category.name = name;
            category.parent = attributeText(*child, L"PARENT");
            category.volume = attributeFloat(*child, L"VOLUME", 1.0f);
            category.variable = attributeText(*child, L"VARIABLE");
            category.curve = readVolumeCurve(*child);
            settings.categories.push_back(category);
        } else {
            logProblem(LOG_KIND_WARNING, source, L"unknown entry " + child->name + L" skipped");
        }
    }
    return true;
}

bool readSoundBankDesc(const std::vector<uint8_t>& bytes, platform::audio::SoundBankDesc& desc,
                       const std::wstring& source) {
    XMLNode root;
    if (!parseRoot(bytes, root, L"SOUND_BANK", source)) return false;
    desc.name = attributeText(root, L"NAME");
    for (const auto& child : root.children) {
        if (child->name != L"CUE") {
            logProblem(LOG_KIND_WARNING, source, L"unknown entry " + child->name + L" skipped");
            continue;
        }
        platform::audio::CueDesc cue;
        cue.name = attributeText(*child, L"NAME");
        cue.waveBank = attributeText(*child, L"WAVE_BANK");
        cue.wave = attributeText(*child, L"WAVE");
        // A cue needs a name and a wave; WAVE_BANK and CATEGORY may stay empty. The test comes
        // before the curves are read, so a skipped cue logs nothing about them.
        if (cue.name.empty() || cue.wave.empty()) {
            logProblem(LOG_KIND_WARNING, source, L"CUE without NAME or WAVE skipped");
            continue;
        }
        cue.category = attributeText(*child, L"CATEGORY");
        cue.volume = attributeFloat(*child, L"VOLUME", 1.0f);
        cue.pitch = attributeFloat(*child, L"PITCH", 1.0f);
        // Written as a negated comparison so that NaN, for which every ordered comparison is
        // false, is replaced as well as zero and negative pitches.
        if (!(cue.pitch > 0.0f)) cue.pitch = 1.0f;
        const XMLAttribute* loop = child->findAttribute(L"LOOP");
        cue.loop = loop && loop->getInt() != 0;
        const XMLAttribute* limit = child->findAttribute(L"MAX_INSTANCES");
        // Zero, negative and absent limits all become 0. The sign is tested before the cast, since
        // -1 would otherwise turn into 4294967295.
        cue.maxInstances = limit && limit->getInt() > 0 ? static_cast<uint32_t>(limit->getInt()) : 0;
        cue.minDistance = attributeFloat(*child, L"MIN_DISTANCE", 1.0f);
        cue.rolloff = attributeFloat(*child, L"ROLLOFF", 1.0f);
        for (const auto& curveNode : child->children) {
            if (curveNode->name != L"CURVE") continue;
            platform::audio::VariableCurve curve;
            curve.variable = attributeText(*curveNode, L"VARIABLE");
            curve.curve = readVolumeCurve(*curveNode);
            if (curve.variable.empty()) {
                logProblem(LOG_KIND_WARNING, source, L"CURVE without VARIABLE skipped");
                continue;
            }
            cue.curves.push_back(std::move(curve));
        }
        desc.cues.push_back(std::move(cue));
    }
    return true;
}

}  // namespace Orvo
