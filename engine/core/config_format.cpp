#include "engine/core/config_format.h"

#include <memory>
#include <ostream>

#include "engine/core/file.h"
#include "engine/core/file_system.h"
#include "engine/core/logger.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"

namespace Orvo {

namespace {

// Removes every open .. close span, searching again from the start after each
// cut (a cut can join two halves into a new opener).
void cutSpans(std::wstring& text, const std::wstring& open, const std::wstring& close) {
    std::size_t from = 0;
    while (true) {
        const std::size_t start = text.find(open, from);
        if (start == std::wstring::npos) return;
        const std::size_t end = text.find(close, start);
        if (end == std::wstring::npos) {
            text.erase(start);
            return;
        }
        text.erase(start, end + close.size() - start);
        from = start >= open.size() - 1 ? start - (open.size() - 1) : 0;
    }
}

void processTagText(const std::wstring& tag, XMLTokenList& tokens) {
    const std::size_t blank = tag.find(L' ');
    std::wstring name = blank == std::wstring::npos ? tag : tag.substr(0, blank);

    int32_t kind = XML_TOKEN_TAG;
    const std::size_t last = tag.find_last_not_of(L" \t");
    if (last != std::wstring::npos && tag[last] == L'/') {
        kind = XML_TOKEN_SELF_CLOSING;
        // Only the name's last character goes, so "A/\t" keeps its slash.
        if (blank == std::wstring::npos) name.pop_back();
    }
    tokens.push_back({std::move(name), kind});
    if (blank == std::wstring::npos) return;

    std::wstring rest = tag.substr(blank);
    while (!rest.empty()) {
        const std::size_t equals = rest.find(L'=');
        if (equals == std::wstring::npos) break;
        const std::size_t space = rest.find(L' ');
        const std::size_t start = space < equals ? space + 1 : 0;
        const std::size_t quote1 = rest.find(L'"', equals + 1);
        if (quote1 == std::wstring::npos) break;
        const std::size_t quote2 = rest.find(L'"', quote1 + 1);
        if (quote2 == std::wstring::npos) break;
        tokens.push_back({rest.substr(start, quote2 + 1 - start), XML_TOKEN_ATTRIBUTE});
        rest.erase(0, quote2 + 1);
    }
}

void appendConfigText(const XMLNode& node, std::wstring& out, uint32_t depth) {
    const std::wstring indent(depth, L'\t');
    out += indent;
    out += L'<';
    out += node.name;
    for (const auto& attribute : node.attributes) {
        out += L' ';
        out += attribute->toString();
    }
    const bool hasChildren = !node.children.empty();
    const bool hasValues = !node.values.empty();
    if (!hasChildren && !hasValues && !node.attributes.empty()) {
        out += L"/>";
        return;
    }
    out += hasChildren ? L">\n" : L"> ";
    if (hasValues && hasChildren) out += indent;
    for (std::size_t i = 0; i < node.values.size(); ++i) {
        out += node.values[i]->toString();
        out += (i + 1 == node.values.size() && hasChildren) ? L'\n' : L' ';
    }
    for (const auto& child : node.children) {
        appendConfigText(*child, out, depth + 1);
        out += L'\n';
    }
    if (hasChildren) out += indent;
    out += L"</";
    out += node.name;
    out += L'>';
}

// What the reader cannot carry back, checked per text. Empty when fine.
std::wstring textProblem(const std::wstring& text) {
    if (text.find(L"<!--") != std::wstring::npos) return L"contains \"<!--\"";
    if (text.find(L"<?xml") != std::wstring::npos) return L"contains \"<?xml\"";
    for (wchar_t c : text) {
        if (static_cast<uint32_t>(c) > 0xFFFF) return L"holds a character outside UTF-16 code units";
    }
    return {};
}

std::wstring nodeNameProblem(const std::wstring& name, bool isRoot) {
    // An unnamed root still reads back; an unnamed child is skipped.
    if (name.empty()) return isRoot ? std::wstring() : L"is empty";
    if (name.find(L' ') != std::wstring::npos) return L"contains a blank";
    if (name.find(L'>') != std::wstring::npos) return L"contains \">\"";
    if (name.front() == L'/') return L"begins with \"/\"";
    // "<" + name must not open a comment or a declaration.
    if (name.starts_with(L"!--") || name.starts_with(L"?xml")) return L"begins like a comment or declaration";
    const std::size_t last = name.find_last_not_of(L'\t');
    if (last != std::wstring::npos && name[last] == L'/') return L"ends with \"/\"";
    return textProblem(name);
}

std::wstring attributeProblem(const XMLAttribute& attribute) {
    const std::wstring& name = attribute.name;
    if (name.find(L'=') != std::wstring::npos) return L"name contains \"=\"";
    if (name.find(L'>') != std::wstring::npos) return L"name contains \">\"";
    if (!name.empty() && (name.front() == L' ' || name.back() == L' ')) return L"name begins or ends with a blank";
    if (std::wstring p = textProblem(name); !p.empty()) return L"name " + p;
    const std::wstring& value = attribute.value;
    if (value.find(L'"') != std::wstring::npos) return L"value contains a double quote";
    if (value.find(L'>') != std::wstring::npos) return L"value contains \">\"";
    if (std::wstring p = textProblem(value); !p.empty()) return L"value " + p;
    return {};
}

std::wstring valueProblem(const std::wstring& value) {
    // Inside a value, a bar followed by a double quote always ends it.
    if (value.find(L"|\"") != std::wstring::npos) return L"contains a bar followed by a double quote";
    return textProblem(value);
}

std::wstring nodeProblem(const XMLNode& node, bool isRoot, const std::wstring& path) {
    const std::wstring where = path.empty() ? L"<" + node.name + L">" : path + L" <" + node.name + L">";
    if (std::wstring p = nodeNameProblem(node.name, isRoot); !p.empty()) return L"node name " + where + L" " + p;
    for (const auto& attribute : node.attributes) {
        if (std::wstring p = attributeProblem(*attribute); !p.empty()) {
            return L"attribute \"" + attribute->name + L"\" of " + where + L": " + p;
        }
    }
    for (std::size_t i = 0; i < node.values.size(); ++i) {
        if (std::wstring p = valueProblem(node.values[i]->value); !p.empty()) {
            return L"value " + std::to_wstring(i) + L" of " + where + L" " + p;
        }
    }
    for (const auto& child : node.children) {
        if (std::wstring p = nodeProblem(*child, false, where); !p.empty()) return p;
    }
    return {};
}

}  // namespace

std::wstring cutConfigText(const std::wstring& text) {
    std::wstring result = text;
    cutSpans(result, L"<?xml", L"?>");
    cutSpans(result, L"<!--", L"-->");
    return result;
}

XMLTokenList tokenizeConfigText(const std::wstring& text) {
    XMLTokenList tokens;
    std::wstring current;
    int state = 0;
    for (wchar_t c : text) {
        switch (state) {
        case 0:  // between tags
            if (c == L'<') {
                state = 1;
            } else if (c == L'"') {
                state = 2;
            }
            break;
        case 1:  // inside a tag
            if (c == L'>') {
                processTagText(current, tokens);
                current.clear();
                state = 0;
            } else {
                current += c;
            }
            break;
        case 2:  // after a double quote outside a tag; anything but a bar is dropped
            state = c == L'|' ? 3 : 0;
            break;
        case 3:  // inside a value
            if (c == L'|') {
                state = 4;
            } else {
                current += c;
            }
            break;
        case 4:  // after a bar inside a value
            if (c == L'"') {
                tokens.push_back({std::move(current), XML_TOKEN_VALUE});
                current.clear();
                state = 0;
            } else {
                current += c;
                if (c != L'|') state = 3;
            }
            break;
        }
    }
    return tokens;
}

bool buildConfigTree(XMLNode& node, const XMLTokenList& tokens, uint32_t& index) {
    if (index >= tokens.size()) return false;
    const XMLToken& tag = tokens[index];
    if (tag.kind != XML_TOKEN_TAG && tag.kind != XML_TOKEN_SELF_CLOSING) return false;

    node.name = tag.text;
    const bool selfClosing = tag.kind == XML_TOKEN_SELF_CLOSING;
    const std::wstring closer = L"/" + node.name;
    ++index;
    bool result = true;
    while (index < tokens.size()) {
        const XMLToken& token = tokens[index];
        if (token.text == closer) {
            if (selfClosing) --index;
            break;
        }
        if (selfClosing && token.kind != XML_TOKEN_ATTRIBUTE) {
            --index;
            break;
        }
        switch (token.kind) {
        case XML_TOKEN_TAG:
        case XML_TOKEN_SELF_CLOSING:
            // Unnamed tags and closing tags that match no open node are skipped.
            if (!token.text.empty() && token.text.front() != L'/') {
                auto child = std::make_unique<XMLNode>();
                result = buildConfigTree(*child, tokens, index) && result;
                node.children.push_back(std::move(child));
            }
            break;
        case XML_TOKEN_VALUE: {
            auto value = std::make_unique<XMLProperty>();
            result = value->parse(tokens, index) && result;
            node.values.push_back(std::move(value));
            break;
        }
        case XML_TOKEN_ATTRIBUTE: {
            auto attribute = std::make_unique<XMLAttribute>();
            result = attribute->parse(tokens, index) && result;
            node.attributes.push_back(std::move(attribute));
            break;
        }
        default:
            break;
        }
        ++index;
    }
    return result;
}

bool loadConfigText(XMLNode& node, const std::wstring& text) {
    const XMLTokenList tokens = tokenizeConfigText(cutConfigText(text));
    if (tokens.empty()) return false;
    if (tokens[0].kind != XML_TOKEN_TAG && tokens[0].kind != XML_TOKEN_SELF_CLOSING) return false;
    // Tokens after the root's end are ignored.
    uint32_t index = 0;
    return buildConfigTree(node, tokens, index);
}

bool loadConfig(XMLNode& node, const std::wstring& source, int kind) {
    switch (kind) {
    case CONFIG_SOURCE_TEXT:
        return loadConfigText(node, source);
    case CONFIG_SOURCE_FILE: {
        File file(L"OrvoXMLNode_" + source);
        if (!file.open(source, getFileSystem().findOrder(L"DEFAULT"))) return false;
        const std::wstring text = file.readText();
        file.close();
        return loadConfigText(node, text);
    }
    case CONFIG_SOURCE_MEMORY_FILE: {
        File* file = findByName(getMemoryFileList(), source);
        if (file == nullptr || !file->isOpen()) return false;
        return loadConfigText(node, file->readText());
    }
    default:
        return false;
    }
}

bool writeConfigUTF16(const XMLNode& node, std::ostream& out, uint32_t depth) {
    std::wstring text;
    appendConfigText(node, text, depth);
    std::string bytes;
    platform::os::appendUtf16le(bytes, text);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return true;
}

std::wstring findConfigSaveProblem(const XMLNode& node) { return nodeProblem(node, true, {}); }

// Text that the reader would not give back unchanged (a "<!--" inside a
// value, a double quote in an attribute value, ...) is refused rather than
// written: a saved file must always load into the tree that was saved.
bool saveConfig(const XMLNode& node, const std::wstring& path, bool /*utf16*/) {
    if (const std::wstring problem = findConfigSaveProblem(node); !problem.empty()) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR, L"Cannot save configuration \"" + path + L"\": " + problem + L"\n");
        return false;
    }
    std::wstring text;
    appendConfigText(node, text, 0);
    std::string bytes = "\xFF\xFE";
    platform::os::appendUtf16le(bytes, text);
    if (!platform::os::writeFileAtomically(path, bytes)) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR, L"Cannot write configuration file \"" + path + L"\"\n");
        return false;
    }
    return true;
}

}  // namespace Orvo
