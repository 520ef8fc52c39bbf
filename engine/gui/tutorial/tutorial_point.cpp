/*
 * Turns XML attributes into numbers, pairs and blend lists, and builds tutorial points from nodes,
 * templates or other points. Single values and lists pass the same finite check, which logs what
 * it refuses. A point copies the template it names first and then reads its own attributes over
 * it, so an attribute left out keeps the template's value.
 */
#include "engine/gui/tutorial/tutorial_point.h"

#include <cmath>

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/gui/tutorial/tutorial_manager.h"
#include "platform/os/numbers.h"

namespace Orvo {

namespace tutorialread {

namespace {

void tutLogRefused(const XMLNode& node, const wchar_t* key, const std::wstring& word) {
    logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
               L"Tutorials: " + std::wstring(key) + L" \"" + word + L"\" is out of range and was ignored (" +
                   node.describeSource() + L")\n");
}

// Numbers beyond the float range are refused too: they would become
// infinities in the geometry.
bool tutFiniteNumber(const XMLNode& node, const wchar_t* key, const std::wstring& word, double& out) {
    // The check runs on the narrowed value: 1e39 is finite as a double but infinite as a float.
    // The output is written even on refusal, so callers may use it only after true.
    out = platform::os::parseDouble(word);
    if (std::isfinite(static_cast<float>(out))) return true;
    tutLogRefused(node, key, word);
    return false;
}

}  // namespace

std::vector<float> readFloats(const XMLNode& node, const wchar_t* key) {
    std::vector<float> numbers;
    const XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return numbers;
    // Stopping at the first bad word keeps the numbers in their places: "1 2 1e39 4" gives 1 and
    // 2, not a 4 moved to third place.
    for (const std::wstring& word : splitAtBlanks(attribute->getValue())) {
        double v = 0.0;
        if (!tutFiniteNumber(node, key, word, v)) break;
        numbers.push_back(static_cast<float>(v));
    }
    return numbers;
}

bool readPair(const XMLNode& node, const wchar_t* key, platform::math::Vector2& target) {
    if (!node.findAttribute(key)) return false;
    const std::vector<float> numbers = readFloats(node, key);
    // "5" gives (5, 5) and "5 7" gives (5, 7). With no usable number the target keeps its value,
    // yet the result is still true.
    if (!numbers.empty()) target.x = target.y = numbers[0];
    if (numbers.size() >= 2) target.y = numbers[1];
    return true;
}

void readBlends(const XMLNode* node, std::vector<TutorialBlend>& target) {
    if (!node) return;
    // Adding to i instead of subtracting from the unsigned count keeps a node without values from
    // wrapping around. Three values give one pair.
    for (uint32_t i = 0; i + 1 < node->getValueCount(); i += 2)
        target.push_back({node->getValue(i)->getValue(), node->getValue(i + 1)->getValue()});
}

bool readDouble(const XMLNode& node, const wchar_t* key, double& target) {
    const XMLAttribute* attribute = node.findAttribute(key);
    double v = 0.0;
    if (!attribute || !tutFiniteNumber(node, key, attribute->getValue(), v)) return false;
    target = v;
    return true;
}

bool readFloat(const XMLNode& node, const wchar_t* key, float& target) {
    double v = 0.0;
    if (!readDouble(node, key, v)) return false;
    target = static_cast<float>(v);
    return true;
}

}  // namespace tutorialread

bool TutorialAnimGoal::fits(uint32_t occupiedCells) const {
    // With cell 4 occupied (0x10), a mask of 0x07 shares no bit and fits, while 0x30 does not. A
    // goal without masks does not fit.
    for (uint32_t mask : masks)
        if ((mask & occupiedCells) == 0) return true;
    return false;
}

TutPoint::TutPoint(XMLNode& node) : NamedObject(node) {
    using namespace tutorialread;
    if (const XMLAttribute* vorlage = node.findAttribute(L"VORLAGE")) {
        if (TutPoint* tmpl = TutorialManager::getInstance()->findPointVorlage(vorlage->getValue())) copySettings(*tmpl);
    }
    if (const XMLAttribute* a = node.findAttribute(L"GUIWINDOW")) {
        guiWindow = a->getValue();
        hasWindow = true;
    }
    if (readPair(node, L"OFFSET", offset)) hasOffset = true;
    if (readPair(node, L"RELATIV", relativ)) hasRelativ = true;
    readAttributeFlag(node, L"DRAWPFEIL", drawPfeil);
    readAttributeFlag(node, L"REDRAW", redraw);
    readAttributeFlag(node, L"USE_SIZE", useSize);
    readPair(node, L"SIZE", size);
    readPair(node, L"SIZE_MULT", sizeMult);
}

TutPoint::TutPoint(const TutPoint& other) : NamedObject(other) { copySettings(other); }

// The copy constructor and the template lookup both rely on this list, so a new member has to be
// added here or it is lost in both.
void TutPoint::copySettings(const TutPoint& other) {
    hasWindow = other.hasWindow;
    guiWindow = other.guiWindow;
    hasOffset = other.hasOffset;
    offset = other.offset;
    hasRelativ = other.hasRelativ;
    relativ = other.relativ;
    drawPfeil = other.drawPfeil;
    redraw = other.redraw;
    useSize = other.useSize;
    size = other.size;
    sizeMult = other.sizeMult;
    hasArea = other.hasArea;
    area = other.area;
}

}  // namespace Orvo
