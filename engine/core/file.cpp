#include "engine/core/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/core/file_path.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/core/logger.h"
#include "engine/core/native_files.h"
#include "engine/core/xml_node.h"

namespace Orvo {

namespace {

constexpr int32_t LOG_PRIORITY = 1000;

// Widen count UTF-16LE units, or bytes, at `in` into text[0] onward. `in`
// may lie inside the same memory, at least 2 (UTF-16) or 3 (bytes) times
// count bytes past text: each block is read whole before its characters
// are written, and they end before the bytes still to be read.
void fileWidenUtf16(wchar_t* text, const uint8_t* in, std::size_t count) {
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little && sizeof(wchar_t) == 4) {
        using Units = uint16_t __attribute__((vector_size(16)));
        using Wide = uint32_t __attribute__((vector_size(32)));
        for (; i + 8 <= count; i += 8) {
            Units units;
            std::memcpy(&units, in + 2 * i, sizeof(units));
            const Wide wide = __builtin_convertvector(units, Wide);
            std::memcpy(text + i, &wide, sizeof(wide));
        }
    }
    for (; i < count; ++i) text[i] = static_cast<wchar_t>(in[2 * i] | (in[2 * i + 1] << 8));
}

void fileWidenBytes(wchar_t* text, const uint8_t* in, std::size_t count) {
    std::size_t i = 0;
    if constexpr (sizeof(wchar_t) == 4) {
        using Bytes = uint8_t __attribute__((vector_size(8)));
        using Wide = uint32_t __attribute__((vector_size(32)));
        for (; i + 8 <= count; i += 8) {
            Bytes bytes;
            std::memcpy(&bytes, in + i, sizeof(bytes));
            const Wide wide = __builtin_convertvector(bytes, Wide);
            std::memcpy(text + i, &wide, sizeof(wide));
        }
    }
    for (; i < count; ++i) text[i] = static_cast<wchar_t>(in[i]);
}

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

bool File::readWhole(void* buffer) {
    if (!isOpen()) return false;
    const std::size_t size = getSize();
    if (!readPart(0, buffer, size)) return false;
    if (mark_ == Mark::Unknown) {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        mark_ = size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE ? Mark::Utf16 : Mark::Other;
    }
    return true;
}

bool File::readPart(std::size_t offset, void* buffer, std::size_t size) {
    if (!isOpen()) return false;
    const std::size_t whole = getSize();
    if (offset > whole || size > whole - offset || !readRange(start_ + static_cast<int64_t>(offset), buffer, size)) {
        // The file shrank since it was opened, or the device failed: never
        // hand on bytes that were not read.
        logMessage(LOG_PRIORITY, LOG_KIND_ERROR,
                   L"Could not read all " + std::to_wstring(whole) + L" bytes of \"" + path_ + L"\"\n");
        return false;
    }
    return true;
}

bool File::readAll(std::vector<uint8_t>& data) {
    data.clear();
    if (!isOpen()) return false;
    data.resize(getSize());
    if (!readWhole(data.data())) {
        data.clear();
        return false;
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

int File::duplicateDescriptor() const {
    if (!isOpen()) return -1;
    const int descriptor = archive_ != nullptr ? archive_->getDescriptor() : descriptor_;
    return descriptor >= 0 ? ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0) : -1;
}

std::size_t File::textRoom() const {
    // Room for the UTF-16 units, and for the bytes behind them (an odd last
    // byte takes one unit more); 8-bit text known as such takes a character
    // per byte right away.
    const std::size_t size = getSize();
    return mark_ == Mark::Other ? size : size / 2 + (size & 1);
}

bool File::readTextInto(wchar_t* text, std::size_t room, std::size_t& length, const uint8_t*& bytes) {
    const std::size_t size = getSize();
    // The bytes go to the end of the room: 2 * room bytes at least lie
    // before them, so widening them from the front never overtakes them.
    uint8_t* in = reinterpret_cast<uint8_t*>(text + room) - size;
    if (!readWhole(in)) return false;
    bytes = in;
    if (isUTF16()) {
        length = size / 2;
        fileWidenUtf16(text, in, length);
    } else if (room >= size) {
        length = size;
        fileWidenBytes(text, in, length);
    } else {
        length = std::wstring::npos;
    }
    return true;
}

std::wstring File::readText() {
    if (!isOpen()) return {};
    std::wstring text(textRoom(), L'\0');
    std::size_t length = 0;
    const uint8_t* bytes = nullptr;
    if (!readTextInto(text.data(), text.size(), length, bytes)) return {};
    if (length == std::wstring::npos) return std::wstring(bytes, bytes + getSize());
    text.resize(length);
    return text;
}

bool File::readText(std::unique_ptr<wchar_t[]>& text, std::size_t& length) {
    text.reset();
    std::unique_ptr<wchar_t[]> rooms[2];
    std::size_t used = 0;
    wchar_t* at = nullptr;
    const auto room = [&](std::size_t chars) {
        rooms[used] = std::make_unique_for_overwrite<wchar_t[]>(chars);
        return rooms[used++].get();
    };
    if (!readText(room, at, length)) return false;
    text = std::move(rooms[used - 1]);
    return true;
}

bool File::readText(const std::function<wchar_t*(std::size_t)>& room, wchar_t*& text, std::size_t& length) {
    text = nullptr;
    length = 0;
    if (!isOpen()) return false;
    const std::size_t chars = textRoom();
    wchar_t* buffer = room(chars);
    std::size_t read = 0;
    const uint8_t* bytes = nullptr;
    if (!readTextInto(buffer, chars, read, bytes)) return false;
    if (read == std::wstring::npos) {
        // 8-bit text where UTF-16 was expected: a character per byte.
        read = getSize();
        wchar_t* wide = room(read);
        std::copy(bytes, bytes + read, wide);
        buffer = wide;
    }
    text = buffer;
    length = read;
    return true;
}

}  // namespace Orvo
