// .gob archives: the directory check, lookups and reads of every entry.
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/core/gob_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::silenceLogger(), true);
    (void)quiet;
    // Archives are read from a file: one per process, rewritten per input.
    static const std::filesystem::path path = fuzz::scratchFolder() / "archive.gob";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        return 0;
    }
    Orvo::GOBFile archive(L"fuzz", path.wstring(), 0);
    if (archive.isOpen()) {
        std::vector<std::wstring> names;
        archive.listFiles(L"*", names);
        for (const std::wstring& name : names) {
            int32_t start = 0, end = 0;
            if (!archive.find(name, start, end)) continue;
            std::vector<uint8_t> bytes(static_cast<std::size_t>(end - start) < 4096 ? end - start : 4096);
            archive.readAt(start, bytes.data(), bytes.size());
        }
    }
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return 0;
}
