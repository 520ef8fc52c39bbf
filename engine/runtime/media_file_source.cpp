#include "engine/runtime/media_file_source.h"

#include <algorithm>
#include <vector>

#include "engine/core/file.h"
#include "engine/core/gob_file.h"

namespace Orvo {

namespace {

// An archive entry, read piece by piece from the archive's stream as the
// decoder asks for it; the File keeps the archive open meanwhile.
class ArchiveEntrySource : public platform::media::MediaSource {
public:
    explicit ArchiveEntrySource(std::unique_ptr<File> file) : file_(std::move(file)) {}

    int64_t read(uint8_t* buffer, int64_t size) override {
        const int64_t left = static_cast<int64_t>(file_->getSize()) - position_;
        const int64_t count = std::clamp<int64_t>(size, 0, left);
        if (count == 0) return 0;
        if (!file_->getArchive()->readAt(int64_t(file_->getStart()) + position_, buffer, std::size_t(count))) {
            return -1;
        }
        position_ += count;
        return count;
    }

    bool seek(int64_t position) override {
        if (position < 0 || position > static_cast<int64_t>(file_->getSize())) return false;
        position_ = position;
        return true;
    }

    int64_t size() const override { return static_cast<int64_t>(file_->getSize()); }

private:
    std::unique_ptr<File> file_;
    int64_t position_ = 0;
};

}  // namespace

std::unique_ptr<platform::media::MediaSource> openMediaFile(const std::wstring& name, GOBOrder* order) {
    auto file = std::make_unique<File>(name);
    if (!file->open(name, order)) return nullptr;
    if (file->getArchive() != nullptr) return std::make_unique<ArchiveEntrySource>(std::move(file));
    // A plain file keeps its stream to itself; it is read whole instead.
    std::vector<uint8_t> bytes;
    if (!file->readAll(bytes)) return nullptr;
    return platform::media::memorySource(std::move(bytes));
}

}  // namespace Orvo
