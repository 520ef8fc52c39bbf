#include "engine/resources/fonts/font_resource.h"

#include <utility>
#include <vector>

#include "engine/core/file.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "platform/gfx/text/font_registry.h"

namespace Orvo {

FontResourceHandle::FontResourceHandle(XMLNode& node) : NamedObject(node) {
    File file(node);
    std::vector<uint8_t> bytes;
    if (!file.isOpen() || !file.readAll(bytes) || bytes.empty()) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
                   L"FontResourceHandle: Datei der Schriftart \"" + getName() + L"\" nicht lesbar\n");
        return;
    }
    handle_ = platform::gfx::FontRegistry::instance().addMemoryFont(std::move(bytes), faceCount_);
    if (handle_ == 0) {
        faceCount_ = 0;
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
                   L"FontResourceHandle: \"" + getName() + L"\" ist keine Schriftdatei\n");
    }
}

FontResourceHandle::~FontResourceHandle() {
    if (handle_ != 0) platform::gfx::FontRegistry::instance().removeMemoryFont(handle_);
}

}  // namespace Orvo
