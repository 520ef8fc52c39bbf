#pragma once
// Search orders and the process-wide file system: which sources (the plain
// file system and .gob archives) are tried, in what order, for a data file.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/named_object.h"

namespace Orvo {

class File;
class GOBFile;

// A list of sources in search order; a null entry is the plain file system.
// A new order holds the plain file system alone. The order does not own the
// archives it lists.
class GOBOrder : public NamedObject {
public:
    GOBOrder();
    explicit GOBOrder(const std::wstring& name);

    std::vector<GOBFile*>& getSources() { return sources_; }
    const std::vector<GOBFile*>& getSources() const { return sources_; }
    void setSources(const std::vector<GOBFile*>& sources) { sources_ = sources; }

private:
    std::vector<GOBFile*> sources_;
};

class FileSystem {
public:
    FileSystem();
    // Releases the reference held on every archive and named order.
    ~FileSystem();

    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // Registers an archive, taking over the caller's reference; null is
    // ignored.
    void addGOB(GOBFile* archive);
    // Registers a named order, taking over the caller's reference; null is
    // ignored. The program itself registers none.
    void addOrder(GOBOrder* order);
    // Rebuilds the default order: the archives sorted by priority (unsigned,
    // stable), and the plain file system inserted before the first archive
    // whose priority is at least positionRule; with a negative rule, at the
    // first gap in the priorities 0, 1, 2, ...
    void buildDefaultOrder(int32_t positionRule);
    // The first named order called exactly name; otherwise the default order.
    GOBOrder* findOrder(const std::wstring& name);

    GOBOrder& getDefaultOrder() { return defaultOrder_; }
    const std::vector<GOBFile*>& getArchives() const { return archives_; }

private:
    std::vector<GOBFile*> archives_;
    std::vector<GOBOrder*> namedOrders_;
    GOBOrder defaultOrder_;
};

// The process-wide file system, created on first use.
FileSystem& getFileSystem();
// For tests: drops the file system (the next getFileSystem makes a new one)
// and empties the search folders and the in-memory file list.
void resetFileSystem();

// Folders tried, in order, after the current folder (-SEARCHPATH).
std::vector<std::wstring>& searchFolders();
// Files that configuration loads of source kind 2 find by name. Not owned.
std::vector<File*>& getMemoryFileList();

// True when some source of the order has the name; on disk the name may hold
// the wildcards "*" and "?" in its last component. A null order is the
// default order.
bool fileExists(const std::wstring& name, GOBOrder* order);
// Appends every file matching the pattern, source by source: archive entry
// names as stored, plain files as absolute paths (current folder only, no
// search folders). Returns the number appended.
uint32_t listFiles(const std::wstring& pattern, std::vector<std::wstring>& list, GOBOrder* order);

}  // namespace Orvo
