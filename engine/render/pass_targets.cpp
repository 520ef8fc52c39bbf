/*
 * Turns quality levels and words from the configuration into target edges and clear bits.
 */
#include "engine/render/pass_targets.h"

#include <algorithm>
#include <sstream>

#include "engine/resources/textures/texture_description.h"

namespace Orvo {

uint32_t targetEdgeForQuality(int32_t quality, uint32_t displayWidth, uint32_t displayHeight) {
    const uint32_t side = std::max(displayWidth, displayHeight);
    uint32_t edge = 1024;
    switch (quality) {
    case 0: return 0;
    case 1: edge = side / 4; break;
    case 2: edge = side / 2; break;
    case 3: edge = side; break;
    default: break;
    }
    // The lower bound matters on tiny displays: a 3 x 2 display at quality 1 gives 3 / 4 = 0,
    // raised to 1. A 1920 x 1080 display gives 480, rounded to 512.
    return roundUpToPowerOfTwo(std::max(edge, 1u));
}

uint32_t clearFlagsFromWords(const std::wstring& words) {
    std::wistringstream in(words);
    uint32_t flags = 0;
    for (std::wstring word; in >> word;) {
        if (word == L"COLOR") flags |= 1;
        if (word == L"ZBUFFER") flags |= 2;
        if (word == L"STENCIL") flags |= 4;
    }
    return flags;
}

}  // namespace Orvo
