#pragma once
// A read-only data file found through a search order: either a plain file on
// disk (the File owns its descriptor) or an entry of a .gob archive (the File
// reads through the archive's shared descriptor and keeps the archive alive).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/named_object.h"

namespace Orvo {

class GOBFile;
class GOBOrder;
class XMLNode;

class File : public NamedObject {
public:
    explicit File(const std::wstring& name);
    // Named from the node's "NAME"; "GOBORDER" copies that order's sources
    // into the default order; "FILENAME" opens the file through the default
    // order.
    explicit File(XMLNode& node);
    ~File() override;

    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Tries the order's sources one after the other; a null source is the
    // plain file system (the current folder, then every search folder).
    // True when one of them has the file. A null order is the default order.
    bool open(const std::wstring& name, GOBOrder* order);
    void close();
    bool isOpen() const { return descriptor_ >= 0 || archive_ != nullptr; }

    // The whole file. False when not open or when fewer bytes than the file's
    // size could be read (then data is left empty).
    bool readAll(std::vector<uint8_t>& data);
    // The same as a new array that the caller owns.
    bool readAll(std::unique_ptr<uint8_t[]>& data, uint32_t& size);
    // The whole file into buffer (getSize() bytes, room the caller made),
    // noting its mark; logs and returns false on a short read. Not open
    // reads nothing and is false.
    bool readWhole(void* buffer);
    // Bytes [offset, offset + size) of the file into buffer, for reading it
    // in pieces; a short read logs and is false as for readWhole.
    bool readPart(std::size_t offset, void* buffer, std::size_t size);
    // A descriptor of its own, for reading the file a little at a time
    // where it lies (pread from getStart(), getSize() bytes), so that a large
    // file used in pieces (streamed music) sits neither in the heap nor
    // mapped. It is the archive's file for an archive entry, and stays
    // usable whether or not the File or its archive is still open; the
    // caller closes it. -1 when not open.
    int duplicateDescriptor() const;
    // The whole file as text: UTF-16LE units when the file starts with FF FE
    // (the mark stays as the first character, an odd last byte is dropped),
    // otherwise one character per byte with the byte's code. Empty when not
    // open or unreadable.
    std::wstring readText();
    // The same text into a new array that the caller owns (length characters,
    // no closing zero), never filled before it is read into. False, with text
    // null and length 0, when not open or unreadable.
    bool readText(std::unique_ptr<wchar_t[]>& text, std::size_t& length);
    // The same into room that `room(chars)` hands out: asked once, and once
    // more when 8-bit text needs more than its UTF-16 guess (the first room
    // must then stay until the call returns). text points into the last room.
    bool readText(const std::function<wchar_t*(std::size_t)>& room, wchar_t*& text, std::size_t& length);

    const std::wstring& getPath() const { return path_; }
    // Whether the file starts with FF FE; read on first use (or by readAll).
    bool isUTF16() const;
    bool ownsHandle() const { return ownsHandle_; }
    // The archive the file was found in, null for a plain file.
    GOBFile* getArchive() const { return archive_; }
    // Byte range of the file within its stream; -1 while not open.
    int32_t getStart() const { return start_; }
    int32_t getEnd() const { return end_; }
    uint32_t getSize() const { return isOpen() ? static_cast<uint32_t>(end_ - start_) : 0; }

private:
    bool openPlain(const std::wstring& name);
    bool openInArchive(GOBFile& archive, const std::wstring& name);
    bool readRange(int64_t offset, void* buffer, std::size_t size) const;
    // Room in wide characters that readText needs for the file's bytes.
    std::size_t textRoom() const;
    // Reads the file into the last bytes of room wide characters at text and
    // widens it there; the length of the text, or npos when the bytes (8-bit
    // text) need more room than there is: they are then left at `bytes`.
    // False when unreadable.
    bool readTextInto(wchar_t* text, std::size_t room, std::size_t& length, const uint8_t*& bytes);

    std::wstring path_;
    // Known once the first two bytes were read: most files are read whole
    // right away, which answers it without a read of its own.
    mutable enum class Mark { Unknown, Utf16, Other } mark_ = Mark::Unknown;
    bool ownsHandle_ = false;
    int descriptor_ = -1;         // plain files only
    GOBFile* archive_ = nullptr;  // archive entries: one reference held
    int32_t start_ = -1;
    int32_t end_ = -1;
};

}  // namespace Orvo
