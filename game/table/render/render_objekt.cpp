/*
 * Gives table objects defaults that add and draw nothing and offer no pick shape, and fills and
 * sorts the render list by depth.
 */
#include "game/table/render/render_objekt.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "game/table/render/render_list.h"

namespace Solitaire {

// Stops the build if the decimal literal ever rounds to other bits.
static_assert(std::bit_cast<uint32_t>(RenderObjekt::FARTHEST_DEPTH) == 0x7E7FFFFFu);

void RenderObjekt::addToRenderList(RenderParams&, RenderList&) {}

void RenderObjekt::draw(RenderParams&) {}

bool RenderObjekt::getPickShape(Orvo::My2DQuad&) { return false; }

void RenderList::add(RenderObjekt& object, float depth) {
    entries_.push_back({Orvo::Ref<RenderObjekt>(&object), depth});
}

void RenderList::sort() { std::stable_sort(entries_.begin(), entries_.end(), RenderEntry::compareDepth); }

}  // namespace Solitaire
