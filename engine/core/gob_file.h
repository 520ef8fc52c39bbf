#pragma once
// A read-only .gob archive (format in gob_format.h). The directory is read
// once when the archive is opened and checked against the archive's size, so
// a damaged archive is refused as a whole instead of handing out bad ranges.
// Names are found through a hash of their look-up keys; reads go to absolute
// offsets of one shared descriptor, so threads reading entries at the same
// time never move each other's position.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/named_object.h"

namespace Orvo {

class GOBFile : public NamedObject {
public:
    struct Entry {
        int32_t offset = 0;
        int32_t size = 0;
        std::string name;  // Windows-1252, lower-cased (A-Z only)
    };

    // Named object with the given name, then open(archivePath).
    GOBFile(const std::wstring& name, const std::wstring& archivePath, uint32_t priority);
    ~GOBFile() override;

    GOBFile(const GOBFile&) = delete;
    GOBFile& operator=(const GOBFile&) = delete;

    // Closes a previous stream, opens the archive and reads its directory.
    // False (and no stream, an empty directory) when the file is missing or
    // damaged; damage is logged.
    bool open(const std::wstring& archivePath);
    void close();
    bool isOpen() const { return descriptor_ >= 0; }

    // Looks the path up ("/" and "\" alike, runs of separators collapsed,
    // A-Z compared without case); the first matching entry wins. On success
    // start/end are its byte range within the archive.
    bool find(const std::wstring& path, int32_t& start, int32_t& end) const;
    bool contains(const std::wstring& path) const;
    // Appends every entry name containing all "*"-separated pieces of the
    // pattern (case-insensitive, anywhere, in any order); returns how many.
    uint32_t listFiles(const std::wstring& pattern, std::vector<std::wstring>& list) const;

    // Reads size bytes at an absolute archive offset; false on a short read.
    // Safe to call from several threads at once.
    bool readAt(int64_t offset, void* buffer, std::size_t size) const;

    uint32_t getPriority() const { return priority_; }
    void setPriority(uint32_t priority) { priority_ = priority; }
    const std::wstring& getArchivePath() const { return archivePath_; }
    const std::vector<Entry>& getDirectory() const { return directory_; }
    int getDescriptor() const { return descriptor_; }

    // The key an archive path is compared by: separators unified and
    // collapsed, Windows-1252, A-Z lower-cased, at most 1024 bytes.
    static std::string lookupKey(const std::wstring& path);

private:
    const Entry* findEntry(const std::wstring& path) const;
    bool readDirectory(const std::wstring& archivePath);

    int descriptor_ = -1;
    std::wstring archivePath_;
    uint32_t priority_ = 0;
    std::vector<Entry> directory_;
    // Look-up key -> index of the first entry with that name; the keys view
    // the names held by directory_.
    std::unordered_map<std::string_view, std::size_t> index_;
};

}  // namespace Orvo
