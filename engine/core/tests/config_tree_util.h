#pragma once
// Small helpers for the configuration tests: a readable one-line dump of a
// tree, exact tree comparison, and a temporary folder.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"

namespace config_test {

// NAME{@ATTR=value 'free value' CHILD{...}}: attributes, then values, then
// children, each in order.
inline std::wstring dumpTree(const Orvo::XMLNode& node) {
    std::wstring out = node.name + L"{";
    bool first = true;
    auto separate = [&] {
        if (!first) out += L' ';
        first = false;
    };
    for (const auto& a : node.attributes) {
        separate();
        out += L"@" + a->name + L"=" + a->value;
    }
    for (const auto& v : node.values) {
        separate();
        out += L"'" + v->value + L"'";
    }
    for (const auto& c : node.children) {
        separate();
        out += dumpTree(*c);
    }
    return out + L"}";
}

inline bool sameTree(const Orvo::XMLNode& a, const Orvo::XMLNode& b) {
    if (a.name != b.name || a.attributes.size() != b.attributes.size() || a.values.size() != b.values.size() ||
        a.children.size() != b.children.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.attributes.size(); ++i) {
        if (a.attributes[i]->name != b.attributes[i]->name || a.attributes[i]->value != b.attributes[i]->value) {
            return false;
        }
    }
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        if (a.values[i]->value != b.values[i]->value) return false;
    }
    for (std::size_t i = 0; i < a.children.size(); ++i) {
        if (!sameTree(*a.children[i], *b.children[i])) return false;
    }
    return true;
}

// "<dump>" of the text, or "FAILED" when loadConfig returns false.
inline std::wstring parseDump(const std::wstring& text) {
    Orvo::XMLNode node;
    if (!Orvo::loadConfig(node, text, Orvo::CONFIG_SOURCE_TEXT)) return L"FAILED";
    return dumpTree(node);
}

inline std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads a file's bytes the way the file layer reads a configuration file:
// UTF-16LE units after the byte-order mark, or one byte per character.
inline bool loadFile(Orvo::XMLNode& node, const std::filesystem::path& file) {
    return Orvo::loadConfigBytes(node, readBytes(file));
}

// The bytes a saved file should hold for this text: byte-order mark, then
// UTF-16LE code units.
inline std::string utf16File(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    platform::os::appendUtf16le(bytes, text);
    return bytes;
}

// The dump of a text read from its UTF-16LE file bytes, or "FAILED".
inline std::wstring parseFileDump(const std::wstring& text) {
    Orvo::XMLNode node;
    if (!Orvo::loadConfigBytes(node, utf16File(text))) return L"FAILED";
    return dumpTree(node);
}

class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("orvo_config_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // An absolute engine path (backslashes) of a file in the folder.
    std::wstring enginePath(const std::string& name) const {
        return platform::os::fromNativePath((path_ / name).string());
    }

private:
    std::filesystem::path path_;
};

}  // namespace config_test
