/*
 * Turns a list of files into one archive in memory and converts UTF-8 text to UTF-16LE for it.
 * Packing runs in two passes: the first checks and converts each path, the second lays out the
 * directory and appends the contents. Both passes follow the order of the input, which ties a name
 * to its entry and its bytes.
 */
#include "engine/core/gob_writer.h"

#include <cstring>
#include <set>

#include "engine/core/gob_format.h"
#include "platform/os/text.h"

namespace Orvo::gob {

bool buildArchive(const std::vector<ArchiveFile>& files, std::string& archive, std::wstring& error) {
    archive.clear();
    if (files.empty()) {
        error = L"no files to pack";
        return false;
    }
    std::vector<std::string> names;
    std::set<std::string> lowered;
    for (const ArchiveFile& file : files) {
        std::wstring path = file.path;
        for (wchar_t& c : path) {
            if (c == L'/') c = L'\\';
        }
        // Checked per character before the whole path is converted, so a character without a
        // Windows-1252 byte is refused. An empty path passes this loop and is caught by the length
        // check below.
        for (wchar_t c : path) {
            if (platform::os::wideCharToAnsi(c) == 0) {
                error = L"\"" + path + L"\": the path is empty or has characters outside Windows-1252";
                return false;
            }
        }
        std::string name = platform::os::wideToAnsi(path);
        if (name.empty() || name.size() >= NAME_SIZE) {
            error = L"\"" + path + L"\": the path must have 1 to " + std::to_wstring(NAME_SIZE - 1) + L" bytes";
            return false;
        }
        // Only A-Z is folded: "Data/A.cfg" and "data\a.cfg" collide, while names differing in the
        // case of an accented letter do not.
        std::string key = name;
        for (char& c : key) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        if (!lowered.insert(key).second) {
            error = L"\"" + path + L"\": another file has the same path";
            return false;
        }
        names.push_back(std::move(name));
    }

    // Two files of 10 and 5 bytes: contents start at 8 + 2 * 268 = 544, the second at 554, and
    // total is 559.
    int64_t offset = int64_t(HEADER_SIZE) + int64_t(files.size()) * int64_t(ENTRY_SIZE);
    int64_t total = offset;
    for (const ArchiveFile& file : files) total += int64_t(file.bytes.size());
    // Summed in 64 bits and tested before the 32-bit casts below, which therefore cannot cut a
    // value.
    if (total > MAX_ARCHIVE_SIZE) {
        error = L"the archive would be larger than 2 GiB";
        return false;
    }

    // The zero fill also terminates the names, which are copied without a terminator and are at
    // most 259 bytes long.
    archive.assign(static_cast<std::size_t>(offset), '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(archive.data());
    std::memcpy(bytes, MAGIC, sizeof MAGIC);
    writeU32(bytes + 4, static_cast<uint32_t>(files.size()));
    for (std::size_t i = 0; i < files.size(); ++i) {
        unsigned char* entry = bytes + HEADER_SIZE + i * ENTRY_SIZE;
        writeU32(entry + ENTRY_OFFSET_FIELD, static_cast<uint32_t>(offset));
        writeU32(entry + ENTRY_SIZE_FIELD, static_cast<uint32_t>(files[i].bytes.size()));
        std::memcpy(entry + ENTRY_NAME_FIELD, names[i].data(), names[i].size());
        offset += int64_t(files[i].bytes.size());
    }
    // May move the buffer, so the directory must be complete before this: bytes is not valid
    // afterwards.
    archive.reserve(static_cast<std::size_t>(total));
    for (const ArchiveFile& file : files) archive += file.bytes;
    return true;
}

bool utf8ToUtf16Text(std::string_view utf8, std::string& utf16) {
    // 0xFF never occurs in valid UTF-8, so this cannot mistake UTF-8 text for UTF-16.
    if (utf8.size() >= 2 && static_cast<unsigned char>(utf8[0]) == 0xFF &&
        static_cast<unsigned char>(utf8[1]) == 0xFE) {
        utf16.assign(utf8);
        return true;
    }
    // Removed from the view itself, so the comparison below also runs without the mark.
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    const std::wstring text = platform::os::utf8ToWide(utf8);
    // Invalid sequences decode to U+FFFD and so do not survive the way back.
    if (platform::os::wideToUtf8(text) != utf8) return false;
    utf16 = "\xFF\xFE";
    platform::os::appendUtf16le(utf16, text);
    return true;
}

const std::vector<std::string>& defaultTextExtensions() {
    static const std::vector<std::string> extensions{
        ".acv", ".ani", ".cfg", ".dat", ".fnt", ".fsp", ".fxf", ".gui", ".lay", ".lng",
        ".mnu", ".par", ".rp",  ".snd", ".spl", ".sty", ".str", ".tex", ".tut", ".var",
    };
    return extensions;
}

}  // namespace Orvo::gob
