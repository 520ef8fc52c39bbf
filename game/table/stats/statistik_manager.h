#pragma once
// The statistics sets that count now. Every counter operation changes each
// active set in turn, so one move adds to the player's overall set
// ("DEFAULT"), the running game's ("STATS") and the variant's ("VAR_STATS")
// at once. Set names are unique in the list: adding a set first removes the
// one of the same name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "game/table/stats/statistik.h"

namespace Orvo {
class XMLNode;
}

namespace Solitaire {

class StatistikManager {
public:
    static constexpr wchar_t DEFAULT_NAME[] = L"DEFAULT";

    // Built on first use with one active set, "DEFAULT".
    static StatistikManager& getInstance();
    // Drops the manager; the next getInstance builds a fresh one.
    static void resetForTests();

    StatistikManager();
    StatistikManager(const StatistikManager&) = delete;
    StatistikManager& operator=(const StatistikManager&) = delete;

    // Removes the active set of that name, then appends a new zeroed set of
    // that name and returns it. The list holds the set's only reference: a
    // caller that keeps the pointer adds its own.
    Statistik* createStatistik(const std::wstring& name);
    // Removes the active set of the same name, then appends the set (null:
    // nothing). The list takes a reference of its own, so the caller's
    // reference stays the caller's to give back.
    void addStatistik(Statistik* statistik);
    // Takes the active set of that name out of the list.
    void removeStatistik(const std::wstring& name);
    // Releases every active set and starts over with a new "DEFAULT".
    void reset();

    // The player's overall set. A set that replaces it under its name (add
    // or create) becomes the player's set in its place; after a plain
    // removal it stays valid but counts no more.
    Statistik* getDefault() const { return default_.get(); }
    // The active set of that name, or null.
    Statistik* find(const std::wstring& name) const;
    // The active sets in the order they were added.
    std::vector<Statistik*> getActive() const;

    // DEFAULT reads the node's STATISTIK child when it has one.
    void readDefault(Orvo::XMLNode& node);
    // Appends a STATISTIK child written by DEFAULT.
    void writeDefault(Orvo::XMLNode& node);

    void addMouseKm(uint32_t amount) { add(&Statistik::mouseKm, amount); }
    void incClick() { add(&Statistik::clicks, 1); }
    void incDblClick() { add(&Statistik::dblClicks, 1); }
    void incFailDblClick() { add(&Statistik::failDblClicks, 1); }
    void incStarted() { add(&Statistik::started, 1); }
    void incWon() { add(&Statistik::won, 1); }
    void incEnd() { add(&Statistik::ended, 1); }
    void addUndos(uint32_t count) { add(&Statistik::undos, count); }
    void addTime(double seconds);
    void incTipps() { add(&Statistik::tipps, 1); }
    void incMix() { add(&Statistik::mix, 1); }
    void addMoved(uint32_t count) { add(&Statistik::moved, count); }
    void incAnzCombos() { add(&Statistik::anzCombos, 1); }
    void setMaxCombo(uint32_t length) { raise(&Statistik::maxCombo, length); }
    void incCombos() { add(&Statistik::combos, 1); }
    void setBestMultiplier(float multiplier);

    // The same by the counter's stored key ("COMBOS", "MAX_COMBO", ...), for
    // code that names its counters; a key that names no unsigned counter is
    // logged and changes nothing. False then.
    bool addCounter(const std::wstring& key, uint32_t amount);
    bool raiseCounter(const std::wstring& key, uint32_t value);

private:
    void add(Statistik::Counter counter, uint32_t amount);
    void raise(Statistik::Counter counter, uint32_t value);
    // Takes the set of that name out of the list; true when it was DEFAULT.
    bool takeOut(const std::wstring& name);
    void append(Orvo::Ref<Statistik> statistik, bool asDefault);

    std::vector<Orvo::Ref<Statistik>> active_;
    // Held apart from the list, so the pointer never outlives its set.
    Orvo::Ref<Statistik> default_;
};

}  // namespace Solitaire
