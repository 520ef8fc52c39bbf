#pragma once
// The plain file system under engine paths. Data paths mix the case of their
// folders ("Data\Menu" beside "data\menu"), so each component is looked up
// by its exact name first and then ASCII-case-insensitively; wildcard
// searches match without regard to A-Z case, like the Windows directory
// search the data was made for.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orvo {

// The native path of an existing file or folder, or nothing. Empty
// components are skipped; "." and ".." are passed to the OS as they are.
// When several entries differ only in case, the exact name is tried first,
// then the others in byte order, each with the rest of the path below it.
// An existing exact path costs one look-up; other names are searched in
// folder listings that are kept and checked again when they miss.
std::optional<std::string> resolveNativePath(const std::wstring& enginePath);
// The same search, opening the file read-only: a descriptor the caller
// closes, or -1.
int openNativeFile(const std::wstring& enginePath);
// Reads size bytes at an absolute offset without moving the descriptor's
// position (threads may share it); false on a short read or an error.
bool readFully(int descriptor, int64_t offset, void* buffer, std::size_t size);
// Drops the kept folder listings (tests that rename folders behind the
// engine's back).
void forgetNativeFolders();

// "*" matches any run of characters, "?" exactly one; A-Z match a-z.
// "*.*" matches every name, as in a Windows search.
bool matchesWildcard(std::wstring_view pattern, std::wstring_view name);

// The names (not paths) of the entries, files and folders alike, of the
// folder named by everything before the pattern's last "\" (the current
// folder when there is none) that match its last component. "." and ".."
// are never listed. Sorted by name without regard to case; with firstOnly
// at most one name.
std::vector<std::wstring> findNativeEntries(const std::wstring& enginePattern, bool firstOnly = false);

}  // namespace Orvo
