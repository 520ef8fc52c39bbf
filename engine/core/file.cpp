#include "engine/core/file.h"

#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/file_path.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/core/logger.h"
#include "engine/core/native_files.h"
#include "engine/core/xml_node.h"

namespace Orvo {

namespace {

constexpr int32_t LOG_PRIORITY = 1000;

}  // namespace

File::File(const std::wstring& name) : NamedObject(name) {}

File::File(XMLNode& node) : NamedObject(node) {
    FileSystem& fileSystem = getFileSystem();
    GOBOrder& order = fileSystem.getDefaultOrder();
    if (const XMLAttribute* orderName = node.findAttribute(L"GOBORDER")) {
        // The named order's sources replace those of the default order, which
        // every later load then uses as well.
        GOBOrder* named = fileSystem.findOrder(orderName->getValue());
        if (named != &order) order.setSources(named->getSources());
    }
    if (const XMLAttribute* fileName = node.findAttribute(L"FILENAME")) {
        open(fileName->getValue(), &order);
    }
}

File::~File() { close(); }

void File::close() {
    if (descriptor_ >= 0 && ownsHandle_) ::close(descriptor_);
    descriptor_ = -1;
    ownsHandle_ = false;
    if (archive_ != nullptr) {
        GOBFile* archive = archive_;
        archive_ = nullptr;
        archive->release();
    }
    mark_ = Mark::Unknown;
    start_ = -1;
    end_ = -1;
}

bool File::open(const std::wstring& name, GOBOrder* order) {
    close();
    path_ = name;
    if (order == nullptr) order = &getFileSystem().getDefaultOrder();
    // A copy: opening never changes the order, but a slot of some loader might.
    const std::vector<GOBFile*> sources = order->getSources();
    bool found = false;
    for (GOBFile* source : sources) {
        found = source == nullptr ? openPlain(name) : openInArchive(*source, name);
        if (found) break;
    }
    return found;
}

bool File::isUTF16() const {
    if (mark_ == Mark::Unknown && isOpen()) {
        unsigned char mark[2] = {0, 0};
        const bool utf16 = end_ - start_ >= 2 && readRange(start_, mark, 2) && mark[0] == 0xFF && mark[1] == 0xFE;
        mark_ = utf16 ? Mark::Utf16 : Mark::Other;
    }
    return mark_ == Mark::Utf16;
}

bool File::openPlain(const std::wstring& name) {
    std::vector<std::wstring> candidates{name};
    for (const std::wstring& folder : searchFolders()) {
        candidates.push_back(collapseBackslashes(folder + L"\\" + name));
    }
    for (const std::wstring& candidate : candidates) {
        const int descriptor = openNativeFile(candidate);
        if (descriptor < 0) continue;
        struct stat info {};
        // Folders open for reading on Linux, but they are not data files.
        if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(descriptor);
            continue;
        }
        if (info.st_size > INT32_MAX) {
            logMessage(LOG_PRIORITY, LOG_KIND_ERROR, L"File \"" + candidate + L"\" is larger than 2 GiB\n");
            ::close(descriptor);
            continue;
        }
        // Reads go straight to the descriptor: a file that shrank since
        // opening shows as a short read, never as stale buffered bytes.
        descriptor_ = descriptor;
        ownsHandle_ = true;
        start_ = 0;
        end_ = static_cast<int32_t>(info.st_size);
        return true;
    }
    return false;
}

bool File::openInArchive(GOBFile& archive, const std::wstring& name) {
    int32_t start = 0;
    int32_t end = 0;
    if (!archive.find(name, start, end)) return false;
    // The archive's descriptor is shared; holding a reference keeps it open for
    // as long as this File reads from it.
    archive.addRef();
    archive_ = &archive;
    ownsHandle_ = false;
    start_ = start;
    end_ = end;
    return true;
}

bool File::readRange(int64_t offset, void* buffer, std::size_t size) const {
    if (archive_ != nullptr) return archive_->readAt(offset, buffer, size);
    if (descriptor_ < 0) return false;
    return readFully(descriptor_, offset, buffer, size);
}

bool File::readAll(std::vector<uint8_t>& data) {
    data.clear();
    if (!isOpen()) return false;
    data.resize(getSize());
    if (!readRange(start_, data.data(), data.size())) {
        // The file shrank since it was opened, or the device failed: never
        // hand on bytes that were not read.
        logMessage(LOG_PRIORITY, LOG_KIND_ERROR,
                   L"Could not read all " + std::to_wstring(data.size()) + L" bytes of \"" + path_ + L"\"\n");
        data.clear();
        return false;
    }
    if (mark_ == Mark::Unknown) {
        mark_ = data.size() >= 2 && data[0] == 0xFF && data[1] == 0xFE ? Mark::Utf16 : Mark::Other;
    }
    return true;
}

bool File::readAll(std::unique_ptr<uint8_t[]>& data, uint32_t& size) {
    std::vector<uint8_t> bytes;
    if (!readAll(bytes)) return false;
    size = static_cast<uint32_t>(bytes.size());
    data = std::make_unique<uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), data.get());
    return true;
}

std::wstring File::readText() {
    std::vector<uint8_t> bytes;
    if (!readAll(bytes)) return {};
    std::wstring text;
    if (isUTF16()) {
        text.resize(bytes.size() / 2);
        for (std::size_t i = 0; i < text.size(); ++i) {
            text[i] = static_cast<wchar_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        }
    } else {
        text.assign(bytes.begin(), bytes.end());
    }
    return text;
}

}  // namespace Orvo
