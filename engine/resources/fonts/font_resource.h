#pragma once
// A font file installed for the process from memory (FONT_RESOURCE nodes of
// "data\font.fnt"), so that fonts can name faces the system lacks.
#include <cstdint>

#include "engine/core/named_object.h"

namespace Orvo {

class XMLNode;

class FontResourceHandle : public NamedObject {
public:
    // A file description (NAME, FILENAME, GOBORDER): the whole file is read
    // and registered; a file that cannot be read or registered leaves the
    // handle at 0 (logged).
    explicit FontResourceHandle(XMLNode& node);
    ~FontResourceHandle() override;
    FontResourceHandle(const FontResourceHandle&) = delete;
    FontResourceHandle& operator=(const FontResourceHandle&) = delete;

    // 0: nothing installed.
    uint32_t getHandle() const { return handle_; }
    uint32_t getFaceCount() const { return faceCount_; }

private:
    uint32_t handle_ = 0;
    uint32_t faceCount_ = 0;
};

}  // namespace Orvo
