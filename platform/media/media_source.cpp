/*
 * Supplies media bytes from two places behind one interface: a disk file read through stdio, and a
 * vector held in memory. Both keep a current position that read advances and seek sets, and both
 * refuse a seek outside 0 to size. Callers get them from the two functions at the end.
 */
#include "platform/media/media_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform::media {

namespace {

class FileSource : public MediaSource {
public:
    FileSource(std::FILE* handle, int64_t size) : handle_(handle), size_(size) {}
    ~FileSource() override { std::fclose(handle_); }

    int64_t read(uint8_t* buffer, int64_t size) override {
        if (size <= 0) return 0;
        const std::size_t count = std::fread(buffer, 1, static_cast<std::size_t>(size), handle_);
        // Bytes read before an error are still handed over; a call that gets nothing reports the
        // error. A plain end of file gives 0.
        if (count == 0 && std::ferror(handle_)) return -1;
        return static_cast<int64_t>(count);
    }
    bool seek(int64_t position) override {
        if (position < 0 || position > size_) return false;
        return fseeko(handle_, static_cast<off_t>(position), SEEK_SET) == 0;
    }
    int64_t size() const override { return size_; }

private:
    std::FILE* handle_;
    int64_t size_;
};

class MemorySource : public MediaSource {
public:
    explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    int64_t read(uint8_t* buffer, int64_t size) override {
        const int64_t left = static_cast<int64_t>(bytes_.size()) - position_;
        // seek keeps position_ inside the vector, so left is never negative, as clamp needs. With
        // 10 bytes and position_ 8, asking for 4 gives 2.
        const int64_t count = std::clamp<int64_t>(size, 0, left);
        if (count > 0) std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(count));
        position_ += count;
        return count;
    }
    bool seek(int64_t position) override {
        if (position < 0 || position > static_cast<int64_t>(bytes_.size())) return false;
        position_ = position;
        return true;
    }
    int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }

private:
    std::vector<uint8_t> bytes_;
    int64_t position_ = 0;
};

}  // namespace

std::unique_ptr<MediaSource> openFileSource(const std::string& path) {
    std::FILE* handle = std::fopen(path.c_str(), "rb");
    if (handle == nullptr) return nullptr;
    struct stat info {};
    // fopen can succeed on a directory, so the open handle itself is checked. Once FileSource is
    // made, it closes the handle.
    if (fstat(fileno(handle), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(handle);
        return nullptr;
    }
    return std::make_unique<FileSource>(handle, static_cast<int64_t>(info.st_size));
}

std::unique_ptr<MediaSource> memorySource(std::vector<uint8_t> bytes) {
    return std::make_unique<MemorySource>(std::move(bytes));
}

}  // namespace platform::media
