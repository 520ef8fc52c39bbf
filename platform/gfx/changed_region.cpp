/*
 * Keeps a small list of changed rectangles that stay apart from one another, merging each new one
 * with whatever it meets, and clips the list to a picture on request. Once the whole picture is
 * marked, further rectangles are ignored until the region is cleared.
 */
#include "platform/gfx/changed_region.h"

#include <algorithm>

namespace platform::gfx {
namespace {

// The comparisons include equality, so a shared edge or corner is enough to merge.
bool overlapsOrTouches(const Rect& a, const Rect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

Rect bounds(const Rect& a, const Rect& b) {
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

}  // namespace

void ChangedRegion::add(const Rect& rect) {
    if (all_ || rect.width() <= 0 || rect.height() <= 0) return;
    Rect merged = rect;
    // A merge can reach rectangles the new one did not: look again until
    // none is left to take in.
    for (bool grew = true; grew;) {
        // With {0,0,10,10} and {12,0,20,4} stored, adding {8,8,14,14} meets only the first; their
        // bounds {0,0,14,14} then reach the second, leaving {0,0,20,14}.
        grew = false;
        for (size_t i = 0; i < rects_.size(); ++i) {
            if (!overlapsOrTouches(merged, rects_[i])) continue;
            merged = bounds(merged, rects_[i]);
            rects_.erase(rects_.begin() + std::ptrdiff_t(i));
            grew = true;
            // The erase shifted the indices, so the scan restarts; each restart has one rectangle
            // fewer, which ends the loop.
            break;
        }
    }
    rects_.push_back(merged);
    if (rects_.size() > MAX_RECTS) {
        Rect all = rects_.front();
        for (const Rect& r : rects_) all = bounds(all, r);
        rects_.assign(1, all);
    }
}

void ChangedRegion::add(const ChangedRegion& other) {
    if (other.all_) {
        addAll();
        return;
    }
    for (const Rect& r : other.rects_) add(r);
}

std::vector<Rect> ChangedRegion::within(int32_t width, int32_t height) const {
    const Rect whole{0, 0, width, height};
    if (all_) return {whole};
    std::vector<Rect> out;
    for (const Rect& r : rects_) {
        const Rect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
        if (c.width() <= 0 || c.height() <= 0) continue;
        if (c == whole) return {whole};
        out.push_back(c);
    }
    return out;
}

}  // namespace platform::gfx
