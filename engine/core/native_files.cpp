#include "engine/core/native_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/os/folders.h"
#include "platform/os/text.h"

namespace fs = std::filesystem;

namespace Orvo {

namespace {

bool equalsAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (platform::os::asciiToLower(a[i]) != platform::os::asciiToLower(b[i])) return false;
    }
    return true;
}

std::string joinNative(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

bool exists(const std::string& nativePath) {
    std::error_code error;
    return fs::exists(fs::path(nativePath), error);
}

// The entries of folder other than name itself whose names equal name
// without regard to A-Z case, in byte order.
std::vector<std::string> otherCaseVariants(const std::string& folder, const std::string& name) {
    std::vector<std::string> candidates;
    if (name == "." || name == "..") return candidates;
    std::error_code error;
    fs::directory_iterator it(fs::path(folder.empty() ? "." : folder), error);
    if (error) return candidates;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        std::string entry = it->path().filename().string();
        if (entry != name && equalsAsciiNoCase(entry, name)) candidates.push_back(entry);
    }
    std::sort(candidates.begin(), candidates.end());
    return candidates;
}

// Folders that differ only in case ("Data" beside "data") are one folder on
// the system the data was made for, so a path that is missing below one
// candidate is tried below the next.
std::optional<std::string> resolveFrom(const std::string& resolved, const std::vector<std::string>& components,
                                       std::size_t index) {
    if (index == components.size()) {
        if (resolved.empty() || !exists(resolved)) return std::nullopt;
        return resolved;
    }
    const std::string& component = components[index];
    // The common case costs one look-up per component.
    const std::string direct = joinNative(resolved, component);
    if (exists(direct)) {
        if (std::optional<std::string> found = resolveFrom(direct, components, index + 1)) return found;
    }
    for (const std::string& candidate : otherCaseVariants(resolved, component)) {
        if (std::optional<std::string> found = resolveFrom(joinNative(resolved, candidate), components, index + 1)) {
            return found;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> resolveNativePath(const std::wstring& enginePath) {
    const std::string native = platform::os::toNativePath(enginePath);
    if (native.empty()) return std::nullopt;
    std::vector<std::string> components;
    std::size_t pos = 0;
    while (pos <= native.size()) {
        std::size_t next = native.find('/', pos);
        if (next == std::string::npos) next = native.size();
        if (next > pos) components.push_back(native.substr(pos, next - pos));
        pos = next + 1;
    }
    return resolveFrom(native[0] == '/' ? "/" : "", components, 0);
}

bool matchesWildcard(std::wstring_view pattern, std::wstring_view name) {
    if (pattern == L"*.*") return true;
    // Greedy match with backtracking to the last "*".
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starP = std::wstring_view::npos;
    std::size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == L'?' ||
                    platform::os::asciiToLower(pattern[p]) == platform::os::asciiToLower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::wstring_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

std::vector<std::wstring> findNativeEntries(const std::wstring& enginePattern, bool firstOnly) {
    std::vector<std::wstring> names;
    std::size_t separator = enginePattern.find_last_of(L"\\/");
    std::wstring namePattern =
        separator == std::wstring::npos ? enginePattern : enginePattern.substr(separator + 1);
    if (namePattern.empty()) return names;

    std::string folder = ".";
    if (separator != std::wstring::npos) {
        std::wstring folderPart = enginePattern.substr(0, separator + 1);
        std::optional<std::string> resolved = resolveNativePath(folderPart);
        if (!resolved) return names;
        folder = *resolved;
    }

    std::error_code error;
    fs::directory_iterator it(fs::path(folder), error);
    if (error) return names;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        std::wstring name = platform::os::utf8ToWide(it->path().filename().string());
        if (!matchesWildcard(namePattern, name)) continue;
        names.push_back(name);
        if (firstOnly) return names;
    }
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        std::wstring la = platform::os::asciiToLower(a);
        std::wstring lb = platform::os::asciiToLower(b);
        return la != lb ? la < lb : a < b;
    });
    return names;
}

}  // namespace Orvo
