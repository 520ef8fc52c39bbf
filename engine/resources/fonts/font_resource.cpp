#include "engine/resources/fonts/font_resource.h"

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/file.h"
#include "engine/core/gob_file.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "platform/gfx/text/font_registry.h"

namespace Orvo {

namespace {

void logUnreadableFontFile(const std::wstring& name) {
    logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR, L"FontResourceHandle: font file \"" + name + L"\" not readable\n");
}

// A font file packed in an archive, read through the archive's descriptor
// as the font registry asks for its parts. It holds the file, and with it
// the archive, for as long as a face may read it.
class ArchivedFontFile : public platform::gfx::FontFileSource {
public:
    ArchivedFontFile(std::unique_ptr<File> file, std::wstring name) : file_(std::move(file)), name_(std::move(name)) {}

    uint64_t size() const override { return file_->getSize(); }

    bool read(uint64_t offset, void* out, size_t count) const override {
        const uint64_t size = file_->getSize();
        const GOBFile* archive = file_->getArchive();
        const bool read = archive != nullptr && offset <= size && count <= size - offset &&
                          archive->readAt(int64_t(file_->getStart()) + int64_t(offset), out, count);
        // Once is enough: a face asks again for every glyph.
        if (!read && !reported_.exchange(true)) logUnreadableFontFile(name_);
        return read;
    }

private:
    std::unique_ptr<File> file_;
    std::wstring name_;
    mutable std::atomic<bool> reported_{false};
};

}  // namespace

FontResourceHandle::FontResourceHandle(XMLNode& node) : NamedObject(node) {
    auto file = std::make_unique<File>(node);
    platform::gfx::FontRegistry& registry = platform::gfx::FontRegistry::instance();
    if (file->isOpen() && file->getSize() > 0 && file->getArchive() != nullptr) {
        // Packed fonts are read where they lie, a face's glyphs when first drawn.
        handle_ = registry.addFontFile(std::make_shared<ArchivedFontFile>(std::move(file), getName()), faceCount_);
    } else {
        std::vector<uint8_t> bytes;
        if (!file->isOpen() || !file->readAll(bytes) || bytes.empty()) {
            logUnreadableFontFile(getName());
            return;
        }
        handle_ = registry.addMemoryFont(std::move(bytes), faceCount_);
    }
    if (handle_ == 0) {
        faceCount_ = 0;
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR, L"FontResourceHandle: \"" + getName() + L"\" is no font file\n");
    }
}

FontResourceHandle::~FontResourceHandle() {
    if (handle_ != 0) platform::gfx::FontRegistry::instance().removeMemoryFont(handle_);
}

}  // namespace Orvo
