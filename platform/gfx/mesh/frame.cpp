/*
 * Frees and searches frame trees linked by owning sibling and child pointers.
 */
#include "platform/gfx/mesh/frame.h"

namespace platform::gfx {

Frame::~Frame() {
    if (!sibling && !firstChild) return;
    std::vector<std::unique_ptr<Frame>> pending;
    if (sibling) pending.push_back(std::move(sibling));
    if (firstChild) pending.push_back(std::move(firstChild));
    while (!pending.empty()) {
        std::unique_ptr<Frame> frame = std::move(pending.back());
        pending.pop_back();
        // Stripping both links before `frame` dies makes its own destructor return at once, so
        // frame destructors do not nest.
        if (frame->sibling) pending.push_back(std::move(frame->sibling));
        if (frame->firstChild) pending.push_back(std::move(frame->firstChild));
        // `frame` goes here with no links left.
    }
}

Frame* Frame::find(const std::string& frameName) {
    for (Frame* frame = this; frame; frame = frame->sibling.get()) {
        if (frame->name == frameName) return frame;
        if (frame->firstChild) {
            // Recursion deepens once per generation only; the callee's own loop covers the child's
            // siblings.
            if (Frame* found = frame->firstChild->find(frameName)) return found;
        }
    }
    return nullptr;
}

}  // namespace platform::gfx
