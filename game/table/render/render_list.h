#pragma once
// The records the card table is drawn and picked with: the render list of one
// drawing or picking pass with its entries, the drawing parameters and the
// pick record.
#include <cstdint>
#include <vector>

#include "engine/core/ref.h"
#include "engine/resources/sprites/frect.h"
#include "game/table/render/render_objekt.h"
#include "platform/math/vector.h"

namespace Orvo {
class BaseSprite;
}

namespace Solitaire {

class SolitaireCamera;

// Render flags of RenderParams::flags.
enum RenderFlags : int32_t {
    RENDER_CARDS = 1,
    RENDER_PARTICLES = 2,  // the particles of the pass's layer (the table renderer)
    RENDER_PILES = 4,
    RENDER_BACKGROUND = 8,
    RENDER_ALL = -1,
};

struct RenderEntry {
    Orvo::Ref<RenderObjekt> object;
    float depth = 0.0f;

    static bool compareDepth(const RenderEntry& a, const RenderEntry& b) { return a.depth < b.depth; }
};

class RenderList {
public:
    explicit RenderList(uint32_t stamp = 0) : stamp_(stamp) {}

    // The entry holds one reference to the object.
    void add(RenderObjekt& object, float depth);
    // Ascending depth; equal depths keep the order they were added in.
    void sort();
    void clear() { entries_.clear(); }

    // Cards compute their depth once per stamp; the card manager's builder
    // gives every build a new one.
    uint32_t getStamp() const { return stamp_; }
    void setStamp(uint32_t stamp) { stamp_ = stamp; }

    const std::vector<RenderEntry>& getEntries() const { return entries_; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<RenderEntry> entries_;
    uint32_t stamp_ = 0;
};

class RenderParams {
public:
    // Picking: the target rectangle is the default table of 1024 x 768.
    RenderParams(Orvo::BaseSprite* drawer, SolitaireCamera* view)
        : sprite(drawer), camera(view), rect(0.0f, 0.0f, 1024.0f, 768.0f) {}
    RenderParams(Orvo::BaseSprite* drawer, SolitaireCamera* view, const Orvo::FRect& target)
        : sprite(drawer), camera(view), rect(target) {}

    Orvo::BaseSprite* sprite = nullptr;  // may be null: nothing is drawn
    SolitaireCamera* camera = nullptr;
    Orvo::FRect rect;
    int32_t flags = RENDER_ALL;
    int16_t layer = -1;  // -1: every layer
    platform::math::Vector2 offset;
};

struct PickRecord {
    SolitaireCamera* camera = nullptr;
    // 1 x 1 with the pick point at its top-left corner.
    Orvo::FRect rect;
    bool pointPick = true;
};

}  // namespace Solitaire
