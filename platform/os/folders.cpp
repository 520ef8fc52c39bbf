/*
 * Connects the engine's wide, backslash-separated paths to the Linux file system. The public
 * functions convert on entry and on return, while helpers with native names work on UTF-8 paths
 * with forward slashes. Files are replaced by writing a temporary beside the target, syncing it,
 * renaming it and syncing the folder; removeLeftTemporaries recognises such files by their name.
 * Environment lookups pass through a replaceable source, which the test reset clears. Failures
 * come back as false, an empty value or null.
 */
#include "platform/os/folders.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/text.h"
#include "platform/os/test_reset.h"

namespace platform::os {

namespace {

using EnvironmentSource = std::function<std::optional<std::string>(const std::string&)>;

EnvironmentSource& environmentSource() {
    static EnvironmentSource source;
    return source;
}

// "/data//" becomes "/data", but a lone "/" stays, since it is the root folder.
std::string stripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// A set, non-empty, absolute variable; the XDG rules ignore relative values.
std::optional<std::string> absoluteVariable(const std::string& name) {
    auto value = getEnvironment(name);
    if (!value || value->empty() || value->front() != '/') return std::nullopt;
    return value;
}

// write may take only part of the bytes, so the loop goes on from where it stopped. An interrupted
// call is repeated, and a result of zero counts as failure so the loop cannot run forever.
bool writeAll(int fd, const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) return false;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Builds names such as "save.dat.tmp812_0" from the process id and a counter. The counter is
// atomic, so two threads never get the same number. removeLeftTemporaries parses this form, so the
// two must change together.
std::string temporaryName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    return target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

}  // namespace

std::string toNativePath(const std::wstring& enginePath) {
    std::string native = wideToUtf8(enginePath);
    // Replacing single bytes is correct in UTF-8, because the bytes of a multi-byte character are
    // never equal to a backslash.
    for (char& c : native) {
        if (c == '\\') c = '/';
    }
    return native;
}

std::wstring fromNativePath(const std::string& nativePath) {
    std::wstring engine = utf8ToWide(nativePath);
    for (wchar_t& c : engine) {
        if (c == L'/') c = L'\\';
    }
    return engine;
}

std::wstring currentFolder() {
    std::error_code error;
    const auto path = std::filesystem::current_path(error);
    if (error) return {};
    return fromNativePath(stripTrailingSlashes(path.string()));
}

bool setCurrentFolder(const std::wstring& enginePath) { return ::chdir(toNativePath(enginePath).c_str()) == 0; }

std::wstring programPath() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        // readlink cuts a long path without an error and adds no terminator. A completely filled
        // buffer may therefore hold a cut path, so it is doubled, from 4096 to 8192 and so on, and
        // read again.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return fromNativePath(std::string(buffer.data(), static_cast<std::size_t>(length)));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<std::string> getEnvironment(const std::string& name) {
    // An installed source replaces the real environment entirely; a name it does not know is not
    // looked up there.
    if (const auto& source = environmentSource()) return source(name);
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

void setEnvironmentSource(EnvironmentSource source) { environmentSource() = std::move(source); }

// Mode 0 is the home folder, 1 the user's data folder and 2 the shared data folder. Other modes,
// and modes 0 and 1 without a usable variable, give an empty path.
std::wstring userBaseFolder(int mode) {
    std::optional<std::string> folder;
    switch (mode) {
    case 0: folder = absoluteVariable("HOME"); break;
    case 1:
        folder = absoluteVariable("XDG_DATA_HOME");
        if (!folder) {
            // HOME set to "/home/user/" gives "/home/user/.local/share"; stripping first avoids a
            // double slash.
            if (auto home = absoluteVariable("HOME")) folder = stripTrailingSlashes(*home) + "/.local/share";
        }
        break;
    case 2: {
        if (auto dirs = getEnvironment("XDG_DATA_DIRS")) {
            // The variable is a list separated by colons, and just its first entry counts:
            // "/opt/share:/usr/share" gives "/opt/share". Without a colon, find returns npos and
            // substr takes the whole text. A relative first entry leads to the default below.
            const std::string first = dirs->substr(0, dirs->find(':'));
            if (!first.empty() && first.front() == '/') folder = first;
        }
        if (!folder) folder = "/usr/local/share";
        break;
    }
    default: break;
    }
    if (!folder) return {};
    return fromNativePath(stripTrailingSlashes(*folder));
}

bool createFolders(const std::wstring& enginePath) {
    if (enginePath.empty()) return false;
    std::error_code error;
    const std::filesystem::path path(toNativePath(enginePath));
    std::filesystem::create_directories(path, error);
    // create_directories also returns false when the folder already exists, so the result comes
    // from looking at the path afterwards.
    return std::filesystem::is_directory(path, error);
}

bool folderExists(const std::wstring& enginePath) {
    if (enginePath.empty()) return false;
    std::error_code error;
    return std::filesystem::is_directory(toNativePath(enginePath), error);
}

bool fileExists(const std::wstring& enginePath) {
    if (enginePath.empty()) return false;
    std::error_code error;
    const auto status = std::filesystem::status(toNativePath(enginePath), error);
    // Anything that exists and is not a folder counts, devices included, whereas fileSize accepts
    // regular files alone.
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

std::optional<std::uintmax_t> fileSize(const std::wstring& enginePath) {
    if (enginePath.empty()) return std::nullopt;
    struct stat info {};
    if (::stat(toNativePath(enginePath).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::uintmax_t>(info.st_size);
}

// Renames a file within its folder and returns the new path, or nothing when the rename fails, as
// it does for a missing file. If "save.dat.corrupt-1000" is taken, it tries
// "save.dat.corrupt-1000-1", then "-2".
std::optional<std::wstring> keepFileAside(const std::wstring& enginePath) {
    const std::string native = toNativePath(enginePath);
    const std::string aside = native + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string target = aside;
    std::error_code error;
    // symlink_status looks at a link itself, so even a dangling link counts as taken. rename would
    // silently replace it.
    for (int n = 1; std::filesystem::symlink_status(target, error).type() != std::filesystem::file_type::not_found;
         ++n) {
        target = aside + "-" + std::to_string(n);
    }
    if (::rename(native.c_str(), target.c_str()) != 0) return std::nullopt;
    syncFolderOf(target);
    return fromNativePath(target);
}

// Readers see either the old content or the complete new one, since the target changes only
// through the rename. On failure the temporary is removed and the target keeps its old content.
bool writeFileAtomically(const std::wstring& enginePath, const std::string& bytes) {
    const std::string target = toNativePath(enginePath);
    if (target.empty() || target.back() == '/') return false;
    // The temporary file sits beside the target, so the rename stays on one
    // file system and is atomic.
    std::string temporary;
    const int fd = createTemporaryBeside(target, temporary);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes);
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file.
    ok = ok && ::fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is closed even when writing
    // failed.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Persist the rename itself; failing here does not undo a complete write.
    syncFolderOf(target);
    return true;
}

// Returns an open descriptor that the caller must close, with its path in nativeTemporary, or -1.
int createTemporaryBeside(const std::string& nativeTarget, std::string& nativeTemporary) {
    // A name left by another process with the same id is skipped.
    for (int attempt = 0; attempt < 100; ++attempt) {
        nativeTemporary = temporaryName(nativeTarget);
        // O_EXCL makes open fail on an existing name and so never opens another writer's file.
        // Only that error leads to a new name; others, such as a missing folder, are returned at
        // once.
        const int fd = ::open(nativeTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Deletes the files that interrupted writes left in this folder and returns their names;
// subfolders are not searched. It judges by name alone, so no writer may be busy in the folder
// meanwhile.
std::vector<std::string> removeLeftTemporaries(const std::wstring& enginePath) {
    std::vector<std::string> removed;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(toNativePath(enginePath), error), end; !error && entry != end;
         entry.increment(error)) {
        if (!entry->is_regular_file(error)) continue;
        const std::string name = entry->path().filename().string();
        // ".tmp", digits, "_", digits, at the end of the name.
        const std::size_t mark = name.rfind(".tmp");
        if (mark == std::string::npos || mark == 0) continue;
        const std::size_t underscore = name.find('_', mark);
        const auto digits = [&name](std::size_t from, std::size_t to) {
            if (from >= to) return false;
            for (std::size_t i = from; i < to; ++i) {
                if (name[i] < '0' || name[i] > '9') return false;
            }
            return true;
        };
        // mark + 4 steps over ".tmp". "save.dat.tmp812_3" matches, while "save.tmp_3" does not,
        // because an empty run of digits is refused.
        if (underscore == std::string::npos || !digits(mark + 4, underscore) || !digits(underscore + 1, name.size())) {
            continue;
        }
        if (::unlink(entry->path().c_str()) == 0) removed.push_back(name);
    }
    return removed;
}

// Takes an exclusive lock on the folder without waiting. Null means that the folder could not be
// opened or the lock was not obtained, for instance because another holder has it. The lock
// belongs to this one open descriptor, so a second attempt in the same process fails as well.
std::unique_ptr<FolderLock> FolderLock::tryLock(const std::wstring& enginePath) {
    const std::string folder = toNativePath(enginePath);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

// Closing the descriptor gives up the lock, so the object has to live as long as the folder is to
// stay locked.
FolderLock::~FolderLock() { ::close(fd_); }

// A rename is recorded in the folder, not in the file, so the folder needs its own fsync to
// survive a crash. A path without a folder part means the current folder. Errors are ignored.
void syncFolderOf(const std::string& nativePath) {
    const std::string folder = std::filesystem::path(nativePath).parent_path().string();
    const int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

}  // namespace platform::os

ORVO_REGISTER_TEST_RESET(Platform, [] { platform::os::setEnvironmentSource({}); })
