#include "engine/core/native_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "platform/os/folders.h"
#include "platform/os/text.h"

namespace fs = std::filesystem;

namespace Orvo {

namespace {

std::string joinNative(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string foldCase(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = platform::os::asciiToLower(c);
    return folded;
}

bool isDotName(const std::string& name) { return name == "." || name == ".."; }

// What a folder looked like when it was listed; a folder whose stamp differs
// now has gained or lost entries since.
struct FolderStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};

    static FolderStamp of(const std::string& path) {
        FolderStamp stamp;
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return stamp;
        stamp.exists = true;
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        stamp.modified = info.st_mtim;
        stamp.changed = info.st_ctim;
        return stamp;
    }
    bool operator==(const FolderStamp& other) const {
        return exists == other.exists && device == other.device && inode == other.inode &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

// A folder's entries grouped by their A-Z-folded names; each group in byte
// order.
struct FolderListing {
    FolderStamp stamp;
    std::unordered_map<std::string, std::vector<std::string>> byFoldedName;
    std::size_t entryCount = 0;
};

// Listings of the folders that name look-ups had to search, so that a name
// in another case (or a name that is missing, which is every packed file
// when loose files are asked first) costs no folder read after the first.
// Before a name is declared missing, the listings its search used are
// checked against their folders, so files and folders created since are
// found.
class FolderCache {
public:
    // Most look-ups walk the same few data folders; a walk through an
    // unusual tree must not make the cache grow without end.
    static constexpr std::size_t MAX_ENTRIES = 200000;

    const FolderListing& listing(const std::string& folder) {
        auto it = folders_.find(folder);
        if (it != folders_.end()) return it->second;
        return store(folder, read(folder));
    }

    // True when the folder differs from its listing (the listing is then
    // replaced).
    bool refresh(const std::string& folder) {
        auto it = folders_.find(folder);
        if (it == folders_.end()) return true;
        if (FolderStamp::of(folder) == it->second.stamp) return false;
        entries_ -= it->second.entryCount;
        folders_.erase(it);
        store(folder, read(folder));
        return true;
    }

    void clear() {
        folders_.clear();
        entries_ = 0;
    }

    std::mutex& mutex() { return mutex_; }

private:
    static FolderListing read(const std::string& folder) {
        FolderListing listing;
        // Stamped before reading: a change while reading shows as a change.
        listing.stamp = FolderStamp::of(folder);
        if (!listing.stamp.exists) return listing;
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr) return listing;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (isDotName(name)) continue;
            listing.byFoldedName[foldCase(name)].push_back(name);
            ++listing.entryCount;
        }
        ::closedir(dir);
        for (auto& group : listing.byFoldedName) std::sort(group.second.begin(), group.second.end());
        return listing;
    }

    const FolderListing& store(const std::string& folder, FolderListing listing) {
        if (entries_ + listing.entryCount > MAX_ENTRIES) clear();
        entries_ += listing.entryCount;
        return folders_[folder] = std::move(listing);
    }

    std::mutex mutex_;
    std::unordered_map<std::string, FolderListing> folders_;
    std::size_t entries_ = 0;
};

FolderCache& folderCache() {
    static FolderCache cache;
    return cache;
}

// One search from a given start: the cache keys folders by absolute path
// while the result keeps the path as the caller wrote it (relative paths
// stay relative).
class CaseResolver {
public:
    CaseResolver(FolderCache& cache, std::string base) : cache_(cache), base_(std::move(base)) {}

    // The folders whose listings this search used.
    const std::vector<std::string>& visited() const { return visited_; }

    // Folders that differ only in case ("Data" beside "data") are one folder
    // on the system the data was made for, so a path that is missing below
    // one candidate is tried below the next.
    std::optional<std::string> resolve(const std::string& resolved, const std::vector<std::string>& components,
                                       std::size_t index) {
        if (index == components.size()) {
            if (resolved.empty()) return std::nullopt;
            return resolved;
        }
        const std::string& component = components[index];
        if (isDotName(component)) return resolve(joinNative(resolved, component), components, index + 1);

        const std::string folder = absolute(resolved);
        if (std::find(visited_.begin(), visited_.end(), folder) == visited_.end()) visited_.push_back(folder);
        const FolderListing& listing = cache_.listing(folder);
        auto group = listing.byFoldedName.find(foldCase(component));
        if (group == listing.byFoldedName.end()) return std::nullopt;
        // A copy: deeper steps may replace this listing.
        std::vector<std::string> candidates = group->second;
        auto exact = std::find(candidates.begin(), candidates.end(), component);
        if (exact != candidates.end()) std::rotate(candidates.begin(), exact, exact + 1);
        for (const std::string& candidate : candidates) {
            if (std::optional<std::string> found = resolve(joinNative(resolved, candidate), components, index + 1)) {
                return found;
            }
        }
        return std::nullopt;
    }

private:
    std::string absolute(const std::string& resolved) const {
        if (!resolved.empty() && resolved[0] == '/') return resolved;
        if (resolved.empty()) return base_;
        return joinNative(base_, resolved);
    }

    FolderCache& cache_;
    std::string base_;
    std::vector<std::string> visited_;
};

std::vector<std::string> splitComponents(const std::string& native) {
    std::vector<std::string> components;
    std::size_t pos = 0;
    while (pos <= native.size()) {
        std::size_t next = native.find('/', pos);
        if (next == std::string::npos) next = native.size();
        if (next > pos) components.push_back(native.substr(pos, next - pos));
        pos = next + 1;
    }
    return components;
}

std::string currentFolderNative() {
    std::error_code error;
    std::string folder = fs::current_path(error).string();
    return error ? std::string(".") : folder;
}

// The path a name resolves to without regard to case, found through the
// folder cache; accept tells whether the OS agrees that it is there. Stale
// listings are read again: a candidate the OS refuses drops them all, and a
// miss checks those the search used.
template <typename Accept>
std::optional<std::string> resolveCaseInsensitive(const std::string& native, const std::vector<std::string>& components,
                                                  Accept&& accept) {
    const bool absolutePath = native[0] == '/';
    FolderCache& cache = folderCache();
    std::lock_guard<std::mutex> lock(cache.mutex());
    const std::string base = absolutePath ? std::string("/") : currentFolderNative();
    for (int attempt = 0; attempt < 2; ++attempt) {
        CaseResolver resolver(cache, base);
        std::optional<std::string> found = resolver.resolve(absolutePath ? "/" : "", components, 0);
        if (found && accept(*found)) return found;
        bool changed = false;
        if (found) {
            // The listing promised an entry the OS does not have: start over.
            cache.clear();
            changed = true;
        } else {
            for (const std::string& folder : resolver.visited()) changed = cache.refresh(folder) || changed;
        }
        if (!changed) return std::nullopt;
    }
    return std::nullopt;
}

bool pathExists(const std::string& native) {
    struct stat info {};
    return ::stat(native.c_str(), &info) == 0;
}

// The path with empty components dropped, as the search writes it.
std::string joinComponents(const std::string& native, const std::vector<std::string>& components) {
    std::string joined = native[0] == '/' ? "/" : "";
    for (const std::string& component : components) joined = joinNative(joined, component);
    return joined;
}

}  // namespace

std::optional<std::string> resolveNativePath(const std::wstring& enginePath) {
    const std::string native = platform::os::toNativePath(enginePath);
    if (native.empty()) return std::nullopt;
    const std::vector<std::string> components = splitComponents(native);
    // The exact path is what the search tries first at every step, so when
    // it exists it is the answer, for the price of one look-up.
    std::string exact = joinComponents(native, components);
    if (pathExists(exact)) return exact;
    return resolveCaseInsensitive(native, components, pathExists);
}

int openNativeFile(const std::wstring& enginePath) {
    const std::string native = platform::os::toNativePath(enginePath);
    if (native.empty()) return -1;
    // Empty components mean nothing to the OS either, so the path opens as
    // written.
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno != ENOENT && errno != ENOTDIR) return -1;
    std::optional<std::string> resolved =
        resolveCaseInsensitive(native, splitComponents(native), [&fd](const std::string& path) {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            return fd >= 0;
        });
    return resolved ? fd : -1;
}

bool readFully(int descriptor, int64_t offset, void* buffer, std::size_t size) {
    auto* bytes = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t got = ::pread(descriptor, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        offset += got;
        size -= std::size_t(got);
    }
    return true;
}

void forgetNativeFolders() {
    FolderCache& cache = folderCache();
    std::lock_guard<std::mutex> lock(cache.mutex());
    cache.clear();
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
        } else if (p < pattern.size() && (pattern[p] == L'?' || platform::os::asciiToLower(pattern[p]) ==
                                                                    platform::os::asciiToLower(name[n]))) {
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
    std::wstring namePattern = separator == std::wstring::npos ? enginePattern : enginePattern.substr(separator + 1);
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
