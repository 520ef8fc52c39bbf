#pragma once
// The hooks through which the table's reactions to the game style (see
// game/table/table_style_reactions.h) reach code outside the appearance
// settings: cues, particles and statistics.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/math/vector.h"

namespace Solitaire {

class KartenObjekt;

// Where the reactions reach code outside the appearance settings. The cue
// player plays through the default sound bank; statistics and particles
// are filled in by their own code, and until then the empty hooks do
// nothing.
struct TableReactionHooks {
    std::function<void(const std::wstring& cue)> playCue;
    // Emitter name, start and end of the wavy path, amplitude factor, waves.
    std::function<void(const std::wstring&, const platform::math::Vector2&, const platform::math::Vector2&, float,
                       int32_t)>
        spawnEmitterOnPath;
    // A live emitter attached to a card or pile.
    std::function<void(const std::wstring& emitter, KartenObjekt& object)> spawnEmitterAttached;
    // Adds to a counter of every active statistics set (COMBOS, ANZ_COMBOS).
    std::function<void(const std::wstring& counter, uint32_t amount)> addStatistic;
    // Raises a counter to at least the value (MAX_COMBO).
    std::function<void(const std::wstring& counter, uint32_t value)> raiseStatistic;
    // Raises the best multiplier of the statistics sets.
    std::function<void(float multiplier)> raiseBestMultiplier;
    // Adds running game time to the statistics sets (TIME).
    std::function<void(double seconds)> addPlayTime;
};

}  // namespace Solitaire
