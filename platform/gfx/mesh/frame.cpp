#include "platform/gfx/mesh/frame.h"

namespace platform::gfx {

Frame* Frame::find(const std::string& frameName) {
    for (Frame* frame = this; frame; frame = frame->sibling.get()) {
        if (frame->name == frameName) return frame;
        if (frame->firstChild) {
            if (Frame* found = frame->firstChild->find(frameName)) return found;
        }
    }
    return nullptr;
}

}  // namespace platform::gfx
