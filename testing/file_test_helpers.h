#pragma once
// Temporary folders and a clean file system for the file-layer tests.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "engine/core/app_info.h"
#include "engine/core/file_system.h"
#include "platform/os/folders.h"

namespace Orvo::test {

// A fresh folder under the system's temporary folder, removed again with
// everything in it.
class TempFolder {
public:
    TempFolder() {
        static std::atomic<unsigned> counter{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path_ = std::filesystem::temp_directory_path() / ("orvo_files_" + std::to_string(::getpid()) + "_" +
                                                          std::to_string(stamp) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder (or a path below it, "/" separated) as an engine path.
    std::wstring engine(const std::string& relative = {}) const {
        return platform::os::fromNativePath(relative.empty() ? path_.string() : (path_ / relative).string());
    }
    // Writes bytes to a path below the folder, creating the folders on the way.
    std::filesystem::path write(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

private:
    std::filesystem::path path_;
};

// Runs a test inside a folder: the process's current folder (and the
// application info that records it) point there until the guard goes.
class CurrentFolderGuard {
public:
    explicit CurrentFolderGuard(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
        resetAppInfo();
    }
    ~CurrentFolderGuard() {
        std::error_code error;
        std::filesystem::current_path(previous_, error);
        resetAppInfo();
    }
    CurrentFolderGuard(const CurrentFolderGuard&) = delete;
    CurrentFolderGuard& operator=(const CurrentFolderGuard&) = delete;

private:
    std::filesystem::path previous_;
};

// Every test starts and ends with an empty file system.
class FileSystemGuard {
public:
    FileSystemGuard() { resetFileSystem(); }
    ~FileSystemGuard() { resetFileSystem(); }
    FileSystemGuard(const FileSystemGuard&) = delete;
    FileSystemGuard& operator=(const FileSystemGuard&) = delete;
};

// The whole content of a file as bytes (empty when it cannot be read).
inline std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace Orvo::test
