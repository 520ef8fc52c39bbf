// Archive look-ups and reads, and data files found through the engine's file
// system, beside a hash table and plain POSIX reads of the same bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/app_info.h"
#include "engine/core/file.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/core/gob_writer.h"
#include "paired_timing.h"
#include "platform/os/folders.h"

namespace fs = std::filesystem;

namespace {

using orvo_bench::PairedTiming;

constexpr int FILE_COUNT = 200;
constexpr std::size_t FILE_SIZE = 4096;
constexpr int LARGE_ARCHIVE_ENTRIES = 10000;

std::string fileName(int i) { return "Data/Menu/Part" + std::to_string(i / 50) + "/file" + std::to_string(i) + ".tex"; }

// A data folder and the same files in an archive, in a fresh temporary
// folder that is the current folder while the benchmarks run.
class DataFolder {
public:
    DataFolder() {
        static std::atomic<unsigned> counter{0};
        root_ = fs::temp_directory_path() /
                ("orvo_files_bench_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(root_ / "disk");
        std::vector<Orvo::gob::ArchiveFile> packed;
        for (int i = 0; i < FILE_COUNT; ++i) {
            const std::string bytes(FILE_SIZE, char('a' + i % 26));
            const fs::path path = root_ / "disk" / fileName(i);
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
            packed.push_back({platform::os::fromNativePath(fileName(i)), bytes});
        }
        write(root_ / "data.gob", packed);

        std::vector<Orvo::gob::ArchiveFile> large;
        for (int i = 0; i < LARGE_ARCHIVE_ENTRIES; ++i) {
            large.push_back({L"data\\entries\\entry" + std::to_wstring(i) + L".cfg", "x"});
        }
        write(root_ / "large.gob", large);
    }
    ~DataFolder() {
        std::error_code error;
        fs::remove_all(root_, error);
    }

    const fs::path& root() const { return root_; }
    std::wstring engine(const std::string& relative) const {
        return platform::os::fromNativePath((root_ / relative).string());
    }

private:
    static void write(const fs::path& path, const std::vector<Orvo::gob::ArchiveFile>& files) {
        std::string bytes;
        std::wstring error;
        Orvo::gob::buildArchive(files, bytes, error);
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }

    fs::path root_;
};

DataFolder& dataFolder() {
    static DataFolder folder;
    return folder;
}

// Runs with the disk copy as current folder, like the game in its folder.
class InDataFolder {
public:
    InDataFolder() : previous_(fs::current_path()) {
        fs::current_path(dataFolder().root() / "disk");
        Orvo::resetAppInfo();
    }
    ~InDataFolder() {
        fs::current_path(previous_);
        Orvo::resetAppInfo();
    }

private:
    fs::path previous_;
};

std::vector<std::wstring> engineNames(bool otherCase) {
    std::vector<std::wstring> names;
    for (int i = 0; i < FILE_COUNT; ++i) {
        std::wstring name = platform::os::fromNativePath(fileName(i));
        if (otherCase) {
            for (wchar_t& c : name) c = (c >= L'A' && c <= L'Z') ? c + 32 : (c >= L'a' && c <= L'z') ? c - 32 : c;
        }
        names.push_back(name);
    }
    return names;
}

std::size_t readPlainPosix(const std::vector<std::string>& paths, std::vector<uint8_t>& buffer) {
    std::size_t total = 0;
    for (const std::string& path : paths) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0) {
            buffer.resize(std::size_t(info.st_size));
            total += std::size_t(::read(fd, buffer.data(), buffer.size()));
        }
        ::close(fd);
    }
    return total;
}

std::vector<std::string> nativeNames() {
    std::vector<std::string> paths;
    for (int i = 0; i < FILE_COUNT; ++i) paths.push_back(fileName(i));
    return paths;
}

std::size_t readThroughEngine(const std::vector<std::wstring>& names, Orvo::GOBOrder* order,
                              std::vector<uint8_t>& buffer) {
    std::size_t total = 0;
    for (const std::wstring& name : names) {
        Orvo::File file(L"bench");
        if (file.open(name, order) && file.readAll(buffer)) total += buffer.size();
    }
    return total;
}

// Where the engine looks: the plain file system alone, the archive alone, or
// the plain file system first and then the archive (the shipped order, so a
// loose file overrides the packed one).
enum class Sources { Disk, Archive, DiskThenArchive };

void FilesRead(benchmark::State& state, Sources sources, bool otherCase) {
    Orvo::resetFileSystem();
    InDataFolder inFolder;
    // The archive-only rows read files that the disk does not have.
    auto* archive = new Orvo::GOBFile(L"DATA", dataFolder().engine("data.gob"), 0);
    Orvo::GOBOrder order(L"BENCH");
    if (sources == Sources::Archive) order.setSources({archive});
    if (sources == Sources::DiskThenArchive) order.setSources({nullptr, archive});
    std::vector<std::wstring> names = engineNames(otherCase);
    if (sources == Sources::DiskThenArchive) {
        // Names the disk lacks, so every look-up asks the disk in vain first.
        for (std::wstring& name : names) name = L"Packed\\" + name;
        std::vector<Orvo::gob::ArchiveFile> packed;
        for (int i = 0; i < FILE_COUNT; ++i) packed.push_back({names[std::size_t(i)], std::string(FILE_SIZE, 'p')});
        std::string bytes;
        std::wstring error;
        Orvo::gob::buildArchive(packed, bytes, error);
        std::ofstream(dataFolder().root() / "packed.gob", std::ios::binary)
            .write(bytes.data(), std::streamsize(bytes.size()));
        archive->open(dataFolder().engine("packed.gob"));
    }
    const std::vector<std::string> plain = nativeNames();
    std::vector<uint8_t> buffer;
    PairedTiming timing;
    for (auto _ : state) {
        timing.iteration(
            state, [&] { benchmark::DoNotOptimize(readThroughEngine(names, &order, buffer)); },
            [&] { benchmark::DoNotOptimize(readPlainPosix(plain, buffer)); });
    }
    timing.report(state);
    archive->release();
    Orvo::resetFileSystem();
}

BENCHMARK_CAPTURE(FilesRead, disk_exact_names, Sources::Disk, false)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FilesRead, disk_other_case, Sources::Disk, true)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FilesRead, archive, Sources::Archive, false)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FilesRead, disk_then_archive, Sources::DiskThenArchive, false)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// One name at a time in a 10,000-entry archive: the first, the middle and
// the last entry, against a hash table keyed by the same lower-case names.
void ArchiveLookup(benchmark::State& state) {
    const int index = int(state.range(0));
    Orvo::GOBFile archive(L"LARGE", dataFolder().engine("large.gob"), 0);
    std::unordered_map<std::string, int> table;
    for (int i = 0; i < LARGE_ARCHIVE_ENTRIES; ++i) {
        table.emplace("data\\entries\\entry" + std::to_string(i) + ".cfg", i);
    }
    const std::wstring name = L"Data\\Entries\\Entry" + std::to_wstring(index) + L".cfg";
    const std::string key = "data\\entries\\entry" + std::to_string(index) + ".cfg";
    constexpr int ROUNDS = 64;
    PairedTiming timing;
    for (auto _ : state) {
        timing.iteration(
            state,
            [&] {
                for (int i = 0; i < ROUNDS; ++i) benchmark::DoNotOptimize(archive.contains(name));
            },
            [&] {
                for (int i = 0; i < ROUNDS; ++i) benchmark::DoNotOptimize(table.find(key));
            });
    }
    timing.report(state);
}

BENCHMARK(ArchiveLookup)
    ->Arg(0)
    ->Arg(LARGE_ARCHIVE_ENTRIES / 2)
    ->Arg(LARGE_ARCHIVE_ENTRIES - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
