/*
 * Turns blank-separated attribute text into vectors of floats, unsigned integers or colours, and
 * turns floats back into such text. The three readers differ only in the conversion they hand to
 * one shared template. Both directions go through an XMLProperty, so the number format is decided
 * there.
 */
#include "game/table/style/style_values.h"

#include "engine/core/xml_node.h"

namespace Solitaire {

namespace {

// Gives one element per word in text order. The count is not checked here, so a caller that needs
// a fixed number of values must look at the size.
template <class T, class Convert>
std::vector<T> readWords(const Orvo::XMLNode& node, const wchar_t* key, Convert convert) {
    std::vector<T> result;
    const Orvo::XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return result;
    for (const std::wstring& word : Orvo::splitAtBlanks(attribute->getValue())) {
        result.push_back(convert(Orvo::XMLProperty(word)));
    }
    return result;
}

}  // namespace

std::vector<float> readNumbers(const Orvo::XMLNode& node, const wchar_t* key) {
    return readWords<float>(node, key, [](const Orvo::XMLProperty& p) { return p.getFloat(); });
}

std::vector<uint32_t> readUnsignedNumbers(const Orvo::XMLNode& node, const wchar_t* key) {
    return readWords<uint32_t>(node, key, [](const Orvo::XMLProperty& p) { return p.getUInt(); });
}

std::vector<platform::math::Color> readColors(const Orvo::XMLNode& node, const wchar_t* key) {
    return readWords<platform::math::Color>(
        node, key, [](const Orvo::XMLProperty& p) { return platform::math::Color(p.getHex()); });
}

std::wstring formatNumbers(std::initializer_list<float> numbers) {
    std::wstring text;
    for (float n : numbers) {
        // The blank goes in front of every number but the first, so no blank trails.
        if (!text.empty()) text += L' ';
        Orvo::XMLProperty property;
        property.setFloat(n);
        text += property.getValue();
    }
    return text;
}

}  // namespace Solitaire
