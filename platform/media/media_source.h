#pragma once
// Where media bytes come from. The players read through this interface so
// that the engine can hand them files of its own file system (archive
// entries included) without the platform knowing the engine's classes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::media {

class MediaSource {
public:
    virtual ~MediaSource() = default;
    // Up to size bytes into buffer; the number read, 0 at the end, negative
    // on a read error.
    virtual int64_t read(uint8_t* buffer, int64_t size) = 0;
    // Moves to an absolute byte position; false when it is out of range or
    // the source cannot seek.
    virtual bool seek(int64_t position) = 0;
    // Total size in bytes, negative when unknown.
    virtual int64_t size() const = 0;
};

// A file on disk (UTF-8 path); null when it cannot be opened.
std::unique_ptr<MediaSource> openFileSource(const std::string& path);
// Bytes held in memory.
std::unique_ptr<MediaSource> memorySource(std::vector<uint8_t> bytes);

}  // namespace platform::media
