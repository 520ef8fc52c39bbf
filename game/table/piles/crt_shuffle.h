#pragma once
// Shuffles drawn from the C run time's generator (our MSVC-compatible one),
// so a seeded game shuffles the same everywhere.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Solitaire {

// A uniform number in [0, m) from crtRand, m > 0: wide enough draws are
// built from several calls and draws beyond the last whole multiple of m are
// redrawn.
uint32_t crtUniform(uint32_t m);

// Fisher-Yates from the back, each pick drawn with crtUniform.
template <class T>
void crtShuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) {
        const std::size_t j = crtUniform(static_cast<uint32_t>(i));
        std::swap(items[i - 1], items[j]);
    }
}

}  // namespace Solitaire
