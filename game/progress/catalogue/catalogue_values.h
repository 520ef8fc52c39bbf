#pragma once
// Value readers of the catalogue file and the parts that categories, games
// and variants share: the button's text id and panel flags, and the
// overrides of the player's appearance choices.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/named_object.h"

namespace Orvo {
class XMLNode;
}

namespace Solitaire {

// Gold, silver, bronze.
using GoalList = std::array<uint32_t, 3>;
using FloatGoalList = std::array<float, 3>;

// The words of the attribute (empty when the node lacks it).
std::vector<std::wstring> catalogueListItems(const Orvo::XMLNode& node, const wchar_t* key);
// A goal list filled forward: item 0 fills all three places, item 1 places
// 1 and 2, item 2 place 2; further items are not read here. An absent key
// or an empty value keeps the list. Returns the items.
std::vector<std::wstring> readGoalList(const Orvo::XMLNode& node, const wchar_t* key, GoalList& list);
std::vector<std::wstring> readGoalList(const Orvo::XMLNode& node, const wchar_t* key, FloatGoalList& list);
// REST_CARDS: each item read as a decimal number, truncated toward zero to a
// signed 32-bit value and stored unsigned (-1: no limit).
void readRestCards(const Orvo::XMLNode& node, const wchar_t* key, GoalList& list);
// The unsigned value of a decimal number as REST_CARDS reads it; numbers
// outside the signed 32-bit range are held at its ends.
uint32_t truncatedRestCards(double value);

// FILE up to its last "." (folders included); empty when it has none.
std::wstring catalogueFileBase(const std::wstring& file);

// Logs (as a notice) every attribute and child of a category, game or
// variant node that is neither one of the keys they share nor listed, so a
// misspelt key in the catalogue shows in the log.
void reportUnknownCatalogueKeys(const Orvo::XMLNode& node, std::initializer_list<const wchar_t*> attributes,
                                std::initializer_list<const wchar_t*> children);

// The overrides a category, game or variant may give. A later level that
// gives a kind replaces what an earlier one gave.
struct CatalogueOverrides {
    static constexpr float DEFAULT_SCALE = 0.4f;

    // OVERRIDE_USE_RIGHT_MOUSE: 0 not given, 1 given and on, -1 given and off.
    int8_t useRightMouse = 0;
    bool hasGameStyle = false;  // OVERRIDE_GAMESTYLE
    std::wstring gameStyle;
    bool hasKartenset = false;  // OVERRIDE_KARTENSET
    std::wstring kartenset;
    bool hasBackground = false;  // OVERRIDE_BACKGROUND
    std::wstring background;
    bool hasStyleParam = false;  // OVERRIDE_STYLEPARAM
    float styleParam = 0.0f;
    bool hasScale = false;  // OVERRIDE_SCALE: the card-scale factor
    float scale = DEFAULT_SCALE;
    // ALTERNATIV_HG: 0 not set, above 0 on, below 0 off.
    int16_t alternativHg = 0;

    void readConfig(const Orvo::XMLNode& node);
};

// A category, game or variant of the catalogue. Named after its NAME (the
// decimal object id when absent).
class CatalogueEntry : public Orvo::NamedObject {
public:
    // textIdPrefix + name is the text id when TEXT_ID is absent.
    CatalogueEntry(Orvo::XMLNode& node, const wchar_t* textIdPrefix);

    std::wstring textId;           // TEXT_ID
    bool showInAuswahl = true;     // SHOW_IN_AUSWAHL: offered in the selection panels
    bool showExtraBanner = false;  // SHOW_EXTRA_BANNER
    CatalogueOverrides overrides;

protected:
    // TEXT_ID, SHOW_EXTRA_BANNER, SHOW_IN_AUSWAHL and the overrides.
    void readEntryKeys(const Orvo::XMLNode& node);

private:
    const wchar_t* textIdPrefix_;
};

// The first entry of the list whose name equals name exactly, else null.
template <class List>
auto findCatalogueEntry(const List& list, const std::wstring& name) -> decltype(list.front().get()) {
    for (const auto& entry : list) {
        if (entry && entry->getName() == name) return entry.get();
    }
    return nullptr;
}

}  // namespace Solitaire
