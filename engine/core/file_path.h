#pragma once
// Helpers for engine paths (relative, "\" separated).
#include <string>

namespace Orvo {

// Every run of backslashes becomes one backslash.
std::wstring collapseBackslashes(const std::wstring& path);
// base + "\" + relative, collapsed. A relative path whose first component
// begins with a dot steps up once: that component is dropped and the base
// loses its last folder ("C:\a\b" + "..\c.fx" = "C:\a\c.fx"); a leading
// ".\" only goes.
std::wstring combinePath(const std::wstring& base, const std::wstring& relative);
// combinePath of the program's current folder and the path.
std::wstring makeAbsolutePath(const std::wstring& relative);
// Without a dot: empty. With a dot but no backslash: the path. Otherwise the
// text after the last backslash, with withoutExtension only up to its last dot.
std::wstring getFileName(const std::wstring& path, bool withoutExtension);
// Without a dot or without a backslash: the path. Otherwise the text before
// the last backslash.
std::wstring getDirectory(const std::wstring& path);
// Without a dot: the path. With a dot but no backslash: empty. Otherwise the
// text before the last backslash.
std::wstring getDirectoryPart(const std::wstring& path);

}  // namespace Orvo
