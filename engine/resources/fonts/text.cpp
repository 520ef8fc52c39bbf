/*
 * Keeps a text's lines as one joined string plus the offsets where they end, and uses that same
 * string as a format. Both constructors hand their lines to setLines, which fills the string, the
 * offsets and the line count; getLines rebuilds the lines from these three.
 */
#include "engine/resources/fonts/text.h"

#include "engine/core/xml_node.h"

namespace Orvo {

namespace {

std::vector<std::wstring> nodeLines(const XMLNode& node) {
    std::vector<std::wstring> lines;
    lines.reserve(node.values.size());
    // A null value still gives an empty line, so the line count equals the node's value count.
    for (const auto& value : node.values) lines.push_back(value ? value->getValue().str() : std::wstring());
    return lines;
}

std::wstring nodeLanguage(const XMLNode& node) {
    const XMLAttribute* lang = node.findAttribute(L"LANG");
    return lang ? lang->getValue().str() : std::wstring();
}

}  // namespace

Text::Text(XMLNode& node) : NamedObject(node), language(nodeLanguage(node)) { setLines(nodeLines(node)); }

Text::Text(const std::wstring& name, const std::wstring& language, std::vector<std::wstring> lines)
    : NamedObject(name), language(language) {
    setLines(std::move(lines));
}

// Appends to string and lineEnds, so both must still be empty: it runs once, from a constructor.
void Text::setLines(std::vector<std::wstring> lines) {
    lineCount = uint32_t(lines.size());
    if (lines.size() == 1) {
        string = std::move(lines.front());
        return;
    }
    size_t length = 0;
    for (const auto& line : lines) length += line.size();
    string.reserve(length);
    for (size_t i = 0; i < lines.size(); ++i) {
        string += lines[i];
        // "ab", "" and "cde" give "abcde" with the ends 2 and 2; the last end is the string's size
        // and is not stored.
        if (i + 1 < lines.size()) lineEnds.push_back(uint32_t(string.size()));
    }
}

std::vector<std::wstring> Text::getLines() const {
    std::vector<std::wstring> lines;
    lines.reserve(lineCount);
    size_t begin = 0;
    for (uint32_t i = 0; i < lineCount; ++i) {
        // Those ends cut [0, 2), [2, 2) and [2, 5), so the empty line survives.
        const size_t end = i < lineEnds.size() ? size_t(lineEnds[i]) : string.size();
        lines.push_back(string.substr(begin, end - begin));
        begin = end;
    }
    return lines;
}

std::size_t Text::outputLimit(std::size_t formatLength) {
    std::size_t bufferSize = 2048;
    if (formatLength < 64)
        bufferSize = 256;
    else if (formatLength < 256)
        bufferSize = 512;
    else if (formatLength < 512)
        bufferSize = 1024;
    return bufferSize - 1;
}

std::wstring Text::formatArgs(int /*argCount*/, std::span<const FormatArg> args) const {
    std::wstring result = vformatWide(string, args, outputLimit(string.size()));
    // The text ends at its first terminator, as a C buffer would (a "%c" of 0).
    const auto terminator = result.find(L'\0');
    if (terminator != std::wstring::npos) result.resize(terminator);
    return result;
}

}  // namespace Orvo
