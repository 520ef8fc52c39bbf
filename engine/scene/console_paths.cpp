/*
 * Two independent string filters: the first splits a typed path at its separators and answers a
 * bad one with an empty string, the second rewrites characters and refuses nothing.
 */
#include "engine/scene/console_paths.h"

#include "engine/core/app_info.h"
#include "engine/core/file_path.h"

namespace Orvo {

std::wstring consoleOutputPath(const std::wstring& typed) {
    std::wstring path = typed;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    if (path.empty() || path.front() == L'\\' || path.find(L':') != std::wstring::npos) return {};
    // The last part must not be empty, so "logs\" is refused, while an empty part in the middle
    // passes and is left to collapseBackslashes.
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(L'\\', start), path.size());
        const std::wstring part = path.substr(start, end - start);
        if (part == L".." || (end == path.size() && part.empty())) return {};
        start = end + 1;
    }
    const std::wstring user = getAppInfo().getUserPath();
    if (user.empty()) return {};
    return collapseBackslashes(user + L"\\" + path);
}

std::wstring plainFileName(const std::wstring& name) {
    std::wstring plain;
    for (wchar_t c : name) plain += (c == L'\\' || c == L'/' || c == L':') ? L'_' : c;
    // Each replacement shortens the string, so the loop ends: "a/../b" is "a_.._b" here and
    // becomes "a___b".
    for (std::size_t at = plain.find(L".."); at != std::wstring::npos; at = plain.find(L".."))
        plain.replace(at, 2, L"_");
    if (plain.empty()) plain = L"_";
    return plain;
}

}  // namespace Orvo
