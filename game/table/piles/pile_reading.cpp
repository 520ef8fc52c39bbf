/*
 * Turns the text of configuration nodes into words, numbers and flags. readFloats chains the
 * helpers: attributeText fetches the list, splitWords cuts it and toFloat converts each piece. A
 * missing attribute or child gives null, 0 or an unchanged list.
 */
#include "game/table/piles/pile_reading.h"

#include <cwctype>

#include "engine/core/xml_node.h"

namespace Solitaire::pile_reading {

std::vector<std::wstring> splitWords(const std::wstring& text) {
    std::vector<std::wstring> words;
    std::wstring word;
    for (wchar_t c : text) {
        if (std::iswspace(static_cast<wint_t>(c))) {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // collects in it.
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

const Orvo::XMLText* attributeText(const Orvo::XMLNode& node, const std::wstring& key) {
    const Orvo::XMLAttribute* attribute = node.findAttribute(key);
    return attribute ? &attribute->getValue() : nullptr;
}

float toFloat(const std::wstring& text) { return Orvo::XMLProperty(text).getFloat(); }
bool toBool(const std::wstring& text) { return Orvo::XMLProperty(text).getBool(); }
uint32_t toUInt(const std::wstring& text) { return Orvo::XMLProperty(text).getUInt(); }
int32_t toInt(const std::wstring& text) { return Orvo::XMLProperty(text).getInt(); }

// Slots past the returned count keep what the caller put there: with max 4, the text "1 2" sets
// out[0] and out[1] and returns 2.
uint32_t readFloats(const Orvo::XMLNode& node, const std::wstring& key, float* out, uint32_t max) {
    const Orvo::XMLText* text = attributeText(node, key);
    if (!text) return 0;
    uint32_t count = 0;
    for (const std::wstring& word : splitWords(*text)) {
        if (count == max) break;
        out[count++] = toFloat(word);
    }
    return count;
}

void appendValues(const Orvo::XMLNode& node, const std::wstring& key, std::vector<std::wstring>& out) {
    const Orvo::XMLNode* child = node.getChild(key);
    if (!child) return;
    for (uint32_t i = 0; i < child->getValueCount(); ++i) out.push_back(child->getValue(i)->getValue());
}

}  // namespace Solitaire::pile_reading
