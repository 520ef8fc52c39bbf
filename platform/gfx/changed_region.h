#pragma once
// The part of a picture that changed between two moments: nothing, a few
// rectangles, or all of it. Rectangles that overlap or touch are merged
// into their bounding rectangle, so no pixel is listed twice; past a few
// rectangles the region falls back to the bounds of them all.

#include <cstddef>
#include <vector>

#include "platform/gfx/types.h"

namespace platform::gfx {

class ChangedRegion {
public:
    static constexpr size_t MAX_RECTS = 8;

    void clear() {
        all_ = false;
        rects_.clear();
    }
    void addAll() {
        all_ = true;
        rects_.clear();
    }
    // Empty rectangles change nothing.
    void add(const Rect& rect);
    void add(const ChangedRegion& other);
    bool all() const { return all_; }
    bool empty() const { return !all_ && rects_.empty(); }
    // Disjoint, and not touching one another; empty when all() holds.
    const std::vector<Rect>& rects() const { return rects_; }
    // The region inside a picture of the given size, as rectangles in it: all
    // of it (one rectangle) when the region is all or covers it whole.
    std::vector<Rect> within(int32_t width, int32_t height) const;

private:
    bool all_ = false;
    std::vector<Rect> rects_;
};

}  // namespace platform::gfx
