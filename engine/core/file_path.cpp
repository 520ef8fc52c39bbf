/*
 * Joins and splits backslash-separated paths purely as text; the disk is not asked whether
 * anything exists. Joins go through combinePath, which leaves doubled separators to
 * collapseBackslashes. The splitting functions take a dot anywhere in the path as the sign that it
 * names a file, so a dot in a folder name counts as well.
 */
#include "engine/core/file_path.h"

#include "engine/core/app_info.h"

namespace Orvo {

std::wstring collapseBackslashes(const std::wstring& path) {
    std::wstring result;
    result.reserve(path.size());
    for (wchar_t c : path) {
        if (c == L'\\' && !result.empty() && result.back() == L'\\') continue;
        result += c;
    }
    return result;
}

std::wstring combinePath(const std::wstring& base, const std::wstring& relative) {
    std::wstring folder = base;
    std::wstring rest = relative;
    // One leading "..\" (any first component starting with a dot) steps up
    // one folder; a second one stays in the path, which the OS resolves. A
    // leading ".\" means "here" and keeps the base whole.
    std::size_t firstSeparator = rest.find(L'\\');
    if (!rest.empty() && rest[0] == L'.' && firstSeparator != std::wstring::npos) {
        bool here = firstSeparator == 1;
        // The separator itself stays in rest. "C:\a\b" with "..\c.fx" becomes "C:\a" and "\c.fx",
        // and the doubled backslash of the join below is collapsed.
        rest.erase(0, firstSeparator);
        if (!here) {
            std::size_t lastSeparator = folder.rfind(L'\\');
            // A base without a backslash is used up whole: "a" with "..\c" gives "\c".
            folder.erase(lastSeparator == std::wstring::npos ? 0 : lastSeparator);
        }
    }
    return collapseBackslashes(folder + L"\\" + rest);
}

std::wstring makeAbsolutePath(const std::wstring& relative) {
    return combinePath(getAppInfo().getCurrentFolder(), relative);
}

std::wstring getFileName(const std::wstring& path, bool withoutExtension) {
    if (path.find(L'.') == std::wstring::npos) return {};
    std::size_t lastSeparator = path.rfind(L'\\');
    if (lastSeparator == std::wstring::npos) return path;
    std::wstring name = path.substr(lastSeparator + 1);
    if (withoutExtension) {
        std::size_t dot = name.rfind(L'.');
        // The dot found at the top may belong to a folder, as in "a.b\c", so the name can lack
        // one.
        if (dot != std::wstring::npos) name.erase(dot);
    }
    return name;
}

std::wstring getDirectory(const std::wstring& path) {
    std::size_t lastSeparator = path.rfind(L'\\');
    if (path.find(L'.') == std::wstring::npos || lastSeparator == std::wstring::npos) return path;
    return path.substr(0, lastSeparator);
}

std::wstring getDirectoryPart(const std::wstring& path) {
    if (path.find(L'.') == std::wstring::npos) return path;
    std::size_t lastSeparator = path.rfind(L'\\');
    // Unlike getDirectory, a bare file name has no folder here; listOnDisk needs that for patterns
    // such as "*.xml".
    if (lastSeparator == std::wstring::npos) return {};
    return path.substr(0, lastSeparator);
}

}  // namespace Orvo
