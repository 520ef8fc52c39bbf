/*
 * Turns the attributes of a catalogue node into typed values, writing them into objects the caller
 * already holds, so defaults stand where a key is absent. The goal lists share one path: the
 * attribute is split into words, each word is parsed, and its value is spread over the remaining
 * places. An entry gets its name on construction; readEntryKeys then derives the text id from it
 * and passes the same node on to the overrides. The check for unknown keys stands apart from the
 * reading and only writes to the log.
 */
#include "game/progress/catalogue/catalogue_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "platform/os/numbers.h"

namespace Solitaire {

namespace {

// Accepted as attributes on every node that is checked. A shared key newly read in readEntryKeys
// or readConfig belongs here too, or each use of it is logged as unknown.
constexpr const wchar_t* CATALOGUE_SHARED_KEYS[] = {L"NAME",
                                                    L"TEXT_ID",
                                                    L"SHOW_EXTRA_BANNER",
                                                    L"SHOW_IN_AUSWAHL",
                                                    L"OVERRIDE_GAMESTYLE",
                                                    L"OVERRIDE_KARTENSET",
                                                    L"OVERRIDE_BACKGROUND",
                                                    L"OVERRIDE_STYLEPARAM",
                                                    L"OVERRIDE_SCALE",
                                                    L"OVERRIDE_USE_RIGHT_MOUSE",
                                                    L"ALTERNATIV_HG"};

// Compares text, not pointers, and case counts. Keys may be an array or an initializer list.
template <class Keys>
bool catalogueKeyListed(const std::wstring& name, const Keys& keys) {
    return std::any_of(std::begin(keys), std::end(keys), [&](const wchar_t* key) { return name == key; });
}

// Each item is parsed once, before its value is spread, so a reader that logs does so once per
// item. "10 20" first gives 10, 10, 10 and then 10, 20, 20. A fourth item is not parsed but is
// still in the returned words, where a caller can find it.
template <class T, class Read>
std::vector<std::wstring> fillCatalogueGoalList(const Orvo::XMLNode& node, const wchar_t* key, std::array<T, 3>& list,
                                                Read read) {
    std::vector<std::wstring> items = catalogueListItems(node, key);
    for (size_t item = 0; item < items.size() && item < list.size(); ++item) {
        const T value = read(items[item]);
        for (size_t place = item; place < list.size(); ++place) list[place] = value;
    }
    return items;
}

// An attribute with an empty value still counts as given and empties the name. An absent one
// touches neither output, so given is never set back to false here.
bool readCatalogueOverrideName(const Orvo::XMLNode& node, const wchar_t* key, bool& given, std::wstring& name) {
    const Orvo::XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return false;
    given = true;
    name = attribute->getValue();
    return true;
}

}  // namespace

std::vector<std::wstring> catalogueListItems(const Orvo::XMLNode& node, const wchar_t* key) {
    const Orvo::XMLAttribute* attribute = node.findAttribute(key);
    return attribute ? Orvo::splitAtBlanks(attribute->getValue()) : std::vector<std::wstring>();
}

std::vector<std::wstring> readGoalList(const Orvo::XMLNode& node, const wchar_t* key, GoalList& list) {
    return fillCatalogueGoalList(node, key, list,
                                 [](const std::wstring& text) { return platform::os::parseUInt32(text, 10); });
}

std::vector<std::wstring> readGoalList(const Orvo::XMLNode& node, const wchar_t* key, FloatGoalList& list) {
    return fillCatalogueGoalList(
        node, key, list, [](const std::wstring& text) { return static_cast<float>(platform::os::parseDouble(text)); });
}

uint32_t truncatedRestCards(double value) {
    // A float beyond the int range has no defined conversion; such a limit
    // is held at the range's end instead.
    if (std::isnan(value)) return 0;
    // Truncated before clamping, so -1.9 becomes -1 and is stored as 4294967295. Infinities end at
    // the range's ends, but NaN would pass through the clamp, which is why it is answered earlier.
    const double clamped = std::clamp(std::trunc(value), double(std::numeric_limits<int32_t>::min()),
                                      double(std::numeric_limits<int32_t>::max()));
    return static_cast<uint32_t>(static_cast<int32_t>(clamped));
}

void readRestCards(const Orvo::XMLNode& node, const wchar_t* key, GoalList& list) {
    fillCatalogueGoalList(node, key, list, [&](const std::wstring& text) {
        // Read as a 32-bit float first, as the limits were always written.
        const double value = static_cast<float>(platform::os::parseDouble(text));
        // Only logs; the holding itself is done by truncatedRestCards. 3000000000 is reported and
        // becomes 2147483647. NaN fails this comparison and becomes 0 without a message.
        if (std::fabs(value) > double(std::numeric_limits<int32_t>::max())) {
            Orvo::logMessage(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_WARNING,
                             L"Catalogue: " + std::wstring(key) + L" \"" + text + L"\" (" + node.describeSource() +
                                 L") is beyond the 32-bit range and is held at its end\n");
        }
        return truncatedRestCards(value);
    });
}

// Only the last dot counts: "a.b.xml" gives "a.b". A name whose only dot comes first, such as
// ".xml", gives an empty result just as one without a dot does.
std::wstring catalogueFileBase(const std::wstring& file) {
    const size_t dot = file.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : file.substr(0, dot);
}

void reportUnknownCatalogueKeys(const Orvo::XMLNode& node, std::initializer_list<const wchar_t*> attributes,
                                std::initializer_list<const wchar_t*> children) {
    for (const auto& attribute : node.attributes) {
        if (catalogueKeyListed(attribute->name, CATALOGUE_SHARED_KEYS) ||
            catalogueKeyListed(attribute->name, attributes))
            continue;
        Orvo::logMessage(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_WARNING,
                         L"Catalogue: " + node.name + L" (" + node.describeSource() + L") has the unknown key " +
                             attribute->name + L"\n");
    }
    // The shared keys are attributes only, so a child bearing one of their names is reported
    // unless the caller lists it.
    for (const auto& child : node.children) {
        if (catalogueKeyListed(child->name, children)) continue;
        Orvo::logMessage(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_WARNING,
                         L"Catalogue: " + node.name + L" (" + node.describeSource() + L") has the unknown child " +
                             child->name + L"\n");
    }
}

// The has flags are only ever raised, so reading a second node into the same object keeps what the
// first gave and that the second leaves out.
void CatalogueOverrides::readConfig(const Orvo::XMLNode& node) {
    readCatalogueOverrideName(node, L"OVERRIDE_GAMESTYLE", hasGameStyle, gameStyle);
    readCatalogueOverrideName(node, L"OVERRIDE_KARTENSET", hasKartenset, kartenset);
    readCatalogueOverrideName(node, L"OVERRIDE_BACKGROUND", hasBackground, background);
    if (Orvo::readAttribute(node, L"OVERRIDE_STYLEPARAM", styleParam)) hasStyleParam = true;
    if (Orvo::readAttribute(node, L"OVERRIDE_SCALE", scale)) hasScale = true;
    bool rightMouse = false;
    // Stored as 1 or -1 so that an explicit "off" stays distinct from 0, not given.
    if (Orvo::readAttributeFlag(node, L"OVERRIDE_USE_RIGHT_MOUSE", rightMouse)) useRightMouse = rightMouse ? 1 : -1;
    int32_t alternative = 0;
    if (Orvo::readAttribute(node, L"ALTERNATIV_HG", alternative)) alternativHg = static_cast<int16_t>(alternative);
}

// Only the pointer to the prefix is kept, so its text must outlive the entry, as a string literal
// does.
CatalogueEntry::CatalogueEntry(Orvo::XMLNode& node, const wchar_t* textIdPrefix)
    : Orvo::NamedObject(node), textIdPrefix_(textIdPrefix) {}

void CatalogueEntry::readEntryKeys(const Orvo::XMLNode& node) {
    if (const Orvo::XMLAttribute* attribute = node.findAttribute(L"TEXT_ID")) {
        textId = attribute->getValue();
    } else {
        // Used only when the key is absent; an empty TEXT_ID leaves the text id empty.
        textId = textIdPrefix_ + getName();
    }
    Orvo::readAttributeFlag(node, L"SHOW_EXTRA_BANNER", showExtraBanner);
    Orvo::readAttributeFlag(node, L"SHOW_IN_AUSWAHL", showInAuswahl);
    overrides.readConfig(node);
}

}  // namespace Solitaire
