#pragma once
// One named set of play counters: the player's overall statistics
// ("DEFAULT"), those of the game in progress ("STATS") or of the variant
// being played ("VAR_STATS"). The unsigned counters wrap at 2^32; the play
// time is kept in seconds as a double, so a long career still grows by a
// 1/60 s step (a float stops growing after about 146 hours).
#include <cstdint>
#include <string>

#include "engine/core/named_object.h"

namespace Orvo {
class XMLNode;
}

namespace Solitaire {

class Statistik : public Orvo::NamedObject {
public:
    // A pointer to one of the unsigned counters.
    using Counter = uint32_t Statistik::*;

    // All counters 0, best multiplier 1.0.
    explicit Statistik(const std::wstring& name);
    // The same start, then readConfig of a STATISTIK node.
    explicit Statistik(Orvo::XMLNode& node);
    ~Statistik() override;

    // All counters 0, best multiplier 1.0; the name stays.
    void reset();

    // The STATISTIK node: NAME, then the counters in their stored order.
    // A missing key leaves its counter as it was; the best multiplier is
    // never stored. TIME is written so that it reads back exactly.
    void readConfig(Orvo::XMLNode& node) override;
    void writeConfig(Orvo::XMLNode& node) override;

    // The unsigned counter stored under key (MOUSE_KM, CLICK, ... COMBOS);
    // null for TIME and for keys that name no counter.
    static Counter counterForKey(const std::wstring& key);
    uint32_t get(Counter counter) const { return this->*counter; }

    uint32_t getMouseKm() const { return mouseKm; }
    uint32_t getClicks() const { return clicks; }
    uint32_t getDblClicks() const { return dblClicks; }
    uint32_t getFailDblClicks() const { return failDblClicks; }
    uint32_t getStarted() const { return started; }
    uint32_t getWon() const { return won; }
    uint32_t getEnded() const { return ended; }
    uint32_t getUndos() const { return undos; }
    double getTime() const { return time; }
    uint32_t getTipps() const { return tipps; }
    uint32_t getMix() const { return mix; }
    uint32_t getMoved() const { return moved; }
    uint32_t getAnzCombos() const { return anzCombos; }
    uint32_t getMaxCombo() const { return maxCombo; }
    uint32_t getCombos() const { return combos; }
    float getBestMultiplier() const { return bestMultiplier; }

    // The manager changes the counters; each set is changed by its own
    // operation so that every active set sees the same step.
    void add(Counter counter, uint32_t amount) { this->*counter += amount; }
    void raise(Counter counter, uint32_t value) {
        if (value > this->*counter) this->*counter = value;
    }
    void addTime(double seconds) { time += seconds; }
    void raiseBestMultiplier(float multiplier) {
        if (multiplier > bestMultiplier) bestMultiplier = multiplier;
    }

    uint32_t mouseKm = 0;         // MOUSE_KM: mouse travel in input units
    uint32_t clicks = 0;          // CLICK
    uint32_t dblClicks = 0;       // DBL_CLICK
    uint32_t failDblClicks = 0;   // FAIL_DBL_CLICK
    uint32_t started = 0;         // STARTED
    uint32_t won = 0;             // WON
    uint32_t ended = 0;           // END: ended without a win
    uint32_t undos = 0;           // UNDOS
    double time = 0.0;            // TIME: seconds of running game time
    uint32_t tipps = 0;           // TIPPS
    uint32_t mix = 0;             // MIX: shuffle bonuses used
    uint32_t moved = 0;           // MOVED: cards moved
    uint32_t maxCombo = 0;        // MAX_COMBO
    uint32_t anzCombos = 0;       // ANZ_COMBOS
    uint32_t combos = 0;          // COMBOS: combo steps
    float bestMultiplier = 1.0f;  // in memory only
};

}  // namespace Solitaire
