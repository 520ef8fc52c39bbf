#pragma once
// Writing .gob archives and preparing text for them. Used by the gobpack
// tool that packs data/ at build time, and by tests that need archives.
// Only the format header and platform_os are needed, so the tool compiles
// this file without the rest of the engine.
#include <string>
#include <string_view>
#include <vector>

namespace Orvo::gob {

struct ArchiveFile {
    std::wstring path;  // archive path; "/" is stored as "\"
    std::string bytes;
};

// The complete archive: header, directory in the given order, then the
// files' bytes in the same order. False, with a reason in error, when there
// is nothing to pack, a path is empty, longer than 259 bytes or not
// representable in Windows-1252, two paths differ only in A-Z case (the
// reader would only ever find the first) or the archive would exceed 2 GiB.
bool buildArchive(const std::vector<ArchiveFile>& files, std::string& archive, std::wstring& error);

// UTF-8 text (an optional UTF-8 byte-order mark is dropped) as UTF-16LE with
// the byte-order mark FF FE. Text that already starts with FF FE is passed
// on unchanged. False on invalid UTF-8.
bool utf8ToUtf16Text(std::string_view utf8, std::string& utf16);

// The file-name extensions (lower case, with the dot) of the engine's
// configuration text files, which the data build converts to UTF-16.
const std::vector<std::string>& defaultTextExtensions();

}  // namespace Orvo::gob
