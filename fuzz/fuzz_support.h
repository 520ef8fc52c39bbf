#pragma once
// What the harnesses share: file bytes read as the engine reads a text file,
// and a configuration tree parsed from them.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"

namespace fuzz {

// UTF-16LE after an FF FE mark, otherwise one character per byte, as File
// reads a text file.
inline std::wstring textOf(const uint8_t* data, std::size_t size) {
    std::wstring text;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        for (std::size_t i = 2; i + 1 < size; i += 2)
            text.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    } else {
        text.assign(data, data + size);
    }
    return text;
}

// The configuration tree of the bytes, read as a file of them is read
// (UTF-16LE units where they lie after the mark); false when they hold no
// root tag.
inline bool parseTree(const uint8_t* data, std::size_t size, Orvo::XMLNode& root) {
    return Orvo::loadConfigBytes(root, std::string_view(reinterpret_cast<const char*>(data), size));
}

// Log lines of refused input would fill the fuzzer's output; the readers
// still build every line, so the logging paths are exercised.
inline void silenceLogger() { Orvo::MyLogger_buff::resetForTests("/dev/null"); }

// A folder of this process's own in the system's temp folder, made at its
// first use and removed with everything in it when the process ends, so a
// run leaves no file behind (what a reader keeps aside included).
inline const std::filesystem::path& scratchFolder() {
    struct Folder {
        std::filesystem::path path;
        Folder() {
            std::string pattern = (std::filesystem::temp_directory_path() / "orvo_fuzz_XXXXXX").string();
            if (::mkdtemp(pattern.data())) path = pattern;
        }
        ~Folder() {
            std::error_code ignored;
            if (!path.empty()) std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

}  // namespace fuzz
