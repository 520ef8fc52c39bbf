// A card's part of a saved game: its id, its face and the end values of its
// lock and key vectors. Positions are not kept: they follow from the piles.
#include <string>
#include <vector>

#include "engine/core/xml_node.h"
#include "game/table/cards/karte.h"
#include "platform/os/numbers.h"

namespace Solitaire {

namespace {

// Enough digits that a float reads back as the same float.
constexpr int KARTE_STATE_FLOAT_DIGITS = 9;

std::wstring karteStateVectorText(const platform::math::Vector4& v) {
    const float parts[4] = {v.x, v.y, v.z, v.w};
    std::wstring text;
    for (float part : parts) {
        if (!text.empty()) text += L' ';
        text += platform::os::formatGeneral(part, KARTE_STATE_FLOAT_DIGITS);
    }
    return text;
}

// Up to four blank-separated numbers; missing ones read as 0.
platform::math::Vector4 karteStateVectorFrom(const std::wstring& text) {
    float parts[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const std::vector<std::wstring> words = Orvo::splitAtBlanks(text);
    for (size_t i = 0; i < words.size() && i < 4; ++i)
        parts[i] = static_cast<float>(platform::os::parseDouble(words[i]));
    return {parts[0], parts[1], parts[2], parts[3]};
}

}  // namespace

void Karte::writeState(Orvo::XMLNode& node) {
    node.addAttribute(L"ID", getId());
    node.addAttribute(L"VISIBLE", isFaceUp());
    node.addAttribute(L"LOCK", karteStateVectorText(getLocks(false)));
    node.addAttribute(L"KEY", karteStateVectorText(getKeys(false)));
}

void Karte::readState(Orvo::XMLNode& node) {
    const float now = 0.0f;
    if (const Orvo::XMLAttribute* visibleAttr = node.findAttribute(L"VISIBLE"))
        setFaceUp(visibleAttr->getBool(), now, now);
    if (const Orvo::XMLAttribute* lockAttr = node.findAttribute(L"LOCK"))
        setLocks(karteStateVectorFrom(lockAttr->value), now, now);
    if (const Orvo::XMLAttribute* keyAttr = node.findAttribute(L"KEY"))
        setKeys(karteStateVectorFrom(keyAttr->value), now, now);
}

void Karte::detachAllLinks() {
    while (!coveredCards.empty()) unlink(*coveredCards.front(), *this);
    while (!coveringCards.empty()) unlink(*this, *coveringCards.front());
}

}  // namespace Solitaire
