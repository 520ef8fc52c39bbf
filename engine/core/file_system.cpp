/*
 * Holds the archives and search orders and answers whether a file exists and which files match a
 * pattern. Both queries walk the sources of an order, where a null entry means the disk and any
 * other entry an archive. Registering an archive does not touch the default order, so
 * buildDefaultOrder has to run after the last addGOB for the archives to be searched. The file
 * system, the search folders and the memory file list are process-wide, made on first use and
 * emptied together by resetFileSystem.
 */
#include "engine/core/file_system.h"

#include <algorithm>
#include <memory>

#include "engine/core/file.h"
#include "engine/core/file_path.h"
#include "engine/core/gob_file.h"
#include "engine/core/native_files.h"
#include "platform/os/test_reset.h"

namespace Orvo {

GOBOrder::GOBOrder() : sources_{nullptr} {}

GOBOrder::GOBOrder(const std::wstring& name) : NamedObject(name), sources_{nullptr} {}

FileSystem::FileSystem() : defaultOrder_(L"DEFAULT") {}

FileSystem::~FileSystem() {
    // The default order holds bare pointers, so it is emptied before the references that keep the
    // archives alive are given up.
    defaultOrder_.getSources().clear();
    for (GOBOrder* order : namedOrders_) order->release();
    for (GOBFile* archive : archives_) archive->release();
}

void FileSystem::addGOB(GOBFile* archive) {
    if (archive != nullptr) archives_.push_back(archive);
}

void FileSystem::addOrder(GOBOrder* order) {
    if (order != nullptr) namedOrders_.push_back(order);
}

void FileSystem::buildDefaultOrder(int32_t positionRule) {
    // Sorting a copy leaves archives_ in registration order, which getArchives shows and the next
    // rebuild starts from.
    std::vector<GOBFile*> sorted = archives_;
    // Stability decides ties: of two archives with equal priority the one registered first is
    // searched first.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const GOBFile* a, const GOBFile* b) { return a->getPriority() < b->getPriority(); });
    std::size_t position = 0;
    // With priorities 0, 1, 3 the negative rule puts the disk at index 2, before the archive of
    // priority 3. A duplicate ends the run too: 0, 0, 1 gives index 1. If no archive stops the
    // loop, the disk comes last.
    if (positionRule < 0) {
        // The first gap in the priorities 0, 1, 2, ...
        while (position < sorted.size() && sorted[position]->getPriority() == position) ++position;
    } else {
        while (position < sorted.size() && sorted[position]->getPriority() < uint32_t(positionRule)) ++position;
    }
    sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(position), nullptr);
    defaultOrder_.setSources(sorted);
}

GOBOrder* FileSystem::findOrder(const std::wstring& name) {
    for (GOBOrder* order : namedOrders_) {
        if (order->getName() == name) return order;
    }
    // An unknown name gives the default order and not null; the File constructor compares
    // addresses to see that there is nothing to copy.
    return &defaultOrder_;
}

namespace {

// A pointer and not a plain static object, so that resetFileSystem can destroy the instance and
// getFileSystem build another. References obtained before a reset must not be used after it.
std::unique_ptr<FileSystem>& fileSystemInstance() {
    static std::unique_ptr<FileSystem> instance;
    return instance;
}

}  // namespace

FileSystem& getFileSystem() {
    std::unique_ptr<FileSystem>& instance = fileSystemInstance();
    if (!instance) instance = std::make_unique<FileSystem>();
    return *instance;
}

void resetFileSystem() {
    fileSystemInstance().reset();
    searchFolders().clear();
    getMemoryFileList().clear();
    forgetNativeFolders();
}

std::vector<std::wstring>& searchFolders() {
    static std::vector<std::wstring> folders;
    return folders;
}

std::vector<File*>& getMemoryFileList() {
    static std::vector<File*> files;
    return files;
}

namespace {

bool existsOnDisk(const std::wstring& path) {
    // A plain name needs no folder read: the look-up that opening uses says
    // it. Names ending in a separator, "." or ".." are never listed.
    const std::size_t separator = path.find_last_of(L"\\/");
    const std::wstring last = separator == std::wstring::npos ? path : path.substr(separator + 1);
    if (path.find_first_of(L"*?") == std::wstring::npos) {
        return !last.empty() && last != L"." && last != L".." && resolveNativePath(path).has_value();
    }
    return !findNativeEntries(path, true).empty();
}

// Tries the same candidates in the same order as File::openPlain: the name as given, then the name
// below each search folder.
bool existsOnDisk(const std::wstring& name, const std::vector<std::wstring>& folders) {
    if (existsOnDisk(name)) return true;
    for (const std::wstring& folder : folders) {
        if (existsOnDisk(collapseBackslashes(folder + L"\\" + name))) return true;
    }
    return false;
}

uint32_t listOnDisk(const std::wstring& pattern, std::vector<std::wstring>& list) {
    const std::wstring folder = getDirectoryPart(pattern);
    // For "maps\*.xml" this puts the current folder before "maps\*.xml". For "*.xml" the folder is
    // empty and the inner join gives "\*.xml", whose extra backslash collapses in the outer one.
    const std::wstring absolutePattern = makeAbsolutePath(combinePath(folder, getFileName(pattern, false)));
    const std::wstring absoluteFolder = makeAbsolutePath(folder);
    uint32_t added = 0;
    for (const std::wstring& name : findNativeEntries(absolutePattern)) {
        list.push_back(combinePath(absoluteFolder, name));
        ++added;
    }
    return added;
}

}  // namespace

bool fileExists(const std::wstring& name, GOBOrder* order) {
    if (order == nullptr) order = &getFileSystem().getDefaultOrder();
    for (GOBFile* source : order->getSources()) {
        if (source == nullptr ? existsOnDisk(name, searchFolders()) : source->contains(name)) return true;
    }
    return false;
}

uint32_t listFiles(const std::wstring& pattern, std::vector<std::wstring>& list, GOBOrder* order) {
    if (order == nullptr) order = &getFileSystem().getDefaultOrder();
    uint32_t added = 0;
    for (GOBFile* source : order->getSources()) {
        // Results of different sources are not compared, so a file that two of them have can be
        // listed and counted twice.
        added += source == nullptr ? listOnDisk(pattern, list) : source->listFiles(pattern, list);
    }
    return added;
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(EngineState, Orvo::resetFileSystem)
