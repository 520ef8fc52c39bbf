/*
 * Opens a read-only archive, checks its whole directory against the file's size, and then answers
 * look-ups and reads from it. Opening goes through close(), the native open and readDirectory(),
 * which fills directory_ and then index_, whose keys point into it. A path is turned into a key,
 * the key into a directory position, and that into a byte range the caller passes to readAt().
 * Nothing here takes a lock, so open() and close() must not overlap with look-ups or reads on
 * other threads.
 */
#include "engine/core/gob_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/core/gob_format.h"
#include "engine/core/logger.h"
#include "engine/core/native_files.h"
#include "platform/os/text.h"

namespace Orvo {

namespace {

// Damage is worth seeing whatever the thresholds the command line set.
constexpr int32_t ARCHIVE_LOG_PRIORITY = 1000;

void logDamage(const std::wstring& path, const std::wstring& what) {
    logMessage(ARCHIVE_LOG_PRIORITY, LOG_KIND_ERROR, L"Archive \"" + path + L"\" is damaged: " + what + L"\n");
}

}  // namespace

// Does not report a failed open; callers learn of it from isOpen().
GOBFile::GOBFile(const std::wstring& name, const std::wstring& archivePath, uint32_t priority)
    : NamedObject(name), priority_(priority) {
    open(archivePath);
}

GOBFile::~GOBFile() { close(); }

void GOBFile::close() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    // Goes before directory_, because the keys are views of the names stored there.
    index_.clear();
    directory_.clear();
}

// The descriptor is stored before the directory is read because readAt() uses it. A file that
// cannot be opened fails without a log line.
bool GOBFile::open(const std::wstring& archivePath) {
    close();
    descriptor_ = openNativeFile(archivePath);
    if (descriptor_ < 0) return false;
    if (!readDirectory(archivePath)) {
        close();
        return false;
    }
    // Set only on success, and close() leaves it alone, so after a failed reopen it still holds
    // the earlier path.
    archivePath_ = archivePath;
    return true;
}

bool GOBFile::readDirectory(const std::wstring& archivePath) {
    struct stat info {};
    // The later range checks rest on st_size, so only regular files are accepted.
    if (::fstat(descriptor_, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const int64_t archiveSize = info.st_size;
    if (archiveSize > gob::MAX_ARCHIVE_SIZE) {
        logDamage(archivePath, L"larger than 2 GiB");
        return false;
    }

    unsigned char header[gob::HEADER_SIZE];
    if (!readAt(0, header, sizeof header)) {
        logDamage(archivePath, L"shorter than its header");
        return false;
    }
    if (std::memcmp(header, gob::MAGIC, sizeof gob::MAGIC) != 0) {
        logDamage(archivePath, L"no GOB signature");
        return false;
    }
    const uint32_t count = gob::readU32(header + 4);
    if (count == 0) {
        logDamage(archivePath, L"no entries");
        return false;
    }
    // Checked before anything is allocated: a damaged count must not turn
    // into a huge directory.
    const int64_t directoryEnd = int64_t(gob::HEADER_SIZE) + int64_t(count) * int64_t(gob::ENTRY_SIZE);
    if (directoryEnd > archiveSize) {
        logDamage(archivePath,
                  std::to_wstring(count) + L" entries do not fit into " + std::to_wstring(archiveSize) + L" bytes");
        return false;
    }

    std::vector<unsigned char> raw(std::size_t(count) * gob::ENTRY_SIZE);
    if (!readAt(gob::HEADER_SIZE, raw.data(), raw.size())) {
        logDamage(archivePath, L"directory could not be read");
        return false;
    }
    std::vector<Entry> entries;
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* p = raw.data() + std::size_t(i) * gob::ENTRY_SIZE;
        Entry entry;
        entry.offset = gob::readI32(p + gob::ENTRY_OFFSET_FIELD);
        entry.size = gob::readI32(p + gob::ENTRY_SIZE_FIELD);
        const char* name = reinterpret_cast<const char*>(p + gob::ENTRY_NAME_FIELD);
        // A name that fills its field has no terminating zero, so the scan also stops at the
        // field's size.
        std::size_t length = 0;
        while (length < gob::NAME_SIZE && name[length] != 0) ++length;
        entry.name.assign(name, length);
        for (char& c : entry.name) c = platform::os::asciiToLower(c);

        // The sum is taken in 64 bits: offset 2000000000 plus size 1000000000 would overflow an
        // int32_t. Data may not overlap the header or directory, but an empty entry may have any
        // offset up to the archive's size.
        const bool outside = entry.offset < 0 || entry.size < 0 ||
                             int64_t(entry.offset) + int64_t(entry.size) > archiveSize ||
                             (entry.size > 0 && entry.offset < directoryEnd);
        if (outside) {
            logDamage(archivePath, L"entry " + std::to_wstring(i) + L" (\"" + platform::os::ansiToWide(entry.name) +
                                       L"\", offset " + std::to_wstring(entry.offset) + L", size " +
                                       std::to_wstring(entry.size) + L") lies outside the file data");
            return false;
        }
        entries.push_back(std::move(entry));
    }
    // Reached only when each entry has passed, so a refused archive leaves no partial directory.
    // The index is built from the names in their final place, since a short string keeps its
    // characters inside the object and a view of a moved one would dangle.
    directory_ = std::move(entries);
    index_.reserve(directory_.size());
    for (std::size_t i = 0; i < directory_.size(); ++i) index_.emplace(directory_[i].name, i);  // first one wins
    return true;
}

// Each character yields at most one byte, so the buffer never has to grow. For example,
// "Data//Maps/A.txt" becomes "data\maps\a.txt"; a leading separator is kept.
std::string GOBFile::lookupKey(const std::wstring& path) {
    // One pass into a buffer of the final size: every look-up pays for this.
    std::string key(std::min<std::size_t>(path.size(), 1024), '\0');
    std::size_t length = 0;
    for (wchar_t c : path) {
        if (length == key.size()) break;
        char byte;
        if (c == L'/' || c == L'\\') {
            if (length > 0 && key[length - 1] == '\\') continue;
            byte = '\\';
        } else if (c > 0 && c < 0x80) {
            byte = platform::os::asciiToLower(static_cast<char>(c));
        } else {
            const unsigned char ansi = platform::os::wideCharToAnsi(c);
            // A character without a Windows-1252 counterpart becomes a space, while a real zero
            // character stays zero.
            byte = (ansi != 0 || c == 0) ? static_cast<char>(ansi) : ' ';
        }
        key[length++] = byte;
    }
    // Collapsed separators leave unused zero bytes at the end, which would otherwise count in the
    // hash and the comparison.
    key.resize(length);
    return key;
}

// The pointer refers into directory_ and is valid only until the next open() or close().
const GOBFile::Entry* GOBFile::findEntry(const std::wstring& path) const {
    if (index_.empty()) return nullptr;
    auto it = index_.find(lookupKey(path));
    return it == index_.end() ? nullptr : &directory_[it->second];
}

bool GOBFile::find(const std::wstring& path, int32_t& start, int32_t& end) const {
    const Entry* entry = findEntry(path);
    if (entry == nullptr || descriptor_ < 0) return false;
    start = entry->offset;
    end = entry->offset + entry->size;
    return true;
}

bool GOBFile::contains(const std::wstring& path) const { return findEntry(path) != nullptr; }

// "Maps*.TXT" gives the pieces "maps" and ".txt"; an empty pattern or "*" gives none and so
// matches every entry. Duplicate names are each listed, in directory order and lower-cased.
uint32_t GOBFile::listFiles(const std::wstring& pattern, std::vector<std::wstring>& list) const {
    std::vector<std::wstring> pieces;
    const std::wstring lowered = platform::os::asciiToLower(pattern);
    std::size_t pos = 0;
    while (pos <= lowered.size()) {
        std::size_t star = lowered.find(L'*', pos);
        if (star == std::wstring::npos) star = lowered.size();
        if (star > pos) pieces.push_back(lowered.substr(pos, star - pos));
        pos = star + 1;
    }
    uint32_t added = 0;
    for (const Entry& entry : directory_) {
        const std::wstring name = platform::os::ansiToWide(entry.name);
        bool matches = true;
        for (const std::wstring& piece : pieces) {
            // Each piece is searched from the start of the name, so pieces may overlap: "ab*bc"
            // matches "abc".
            if (name.find(piece) == std::wstring::npos) {
                matches = false;
                break;
            }
        }
        if (matches) {
            list.push_back(name);
            ++added;
        }
    }
    return added;
}

bool GOBFile::readAt(int64_t offset, void* buffer, std::size_t size) const {
    if (descriptor_ < 0 || offset < 0) return false;
    return readFully(descriptor_, offset, buffer, size);
}

}  // namespace Orvo
