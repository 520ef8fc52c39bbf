/*
 * Ties the stored keys to the counters through two constant tables of member pointers. Reset,
 * reading, writing and key lookup all walk these tables, so a counter entered there is covered by
 * all four. Play time and the best multiplier are not unsigned integers and are handled by hand
 * beside the loops.
 */
#include "game/table/stats/statistik.h"

#include <array>

#include "engine/core/xml_node.h"
#include "game/table/stats/round_trip_number.h"

namespace Solitaire {

namespace {

// Holds a pointer to a member, not to a value, so one constant table serves any Statistik object.
struct StatistikCounterKey {
    const wchar_t* key;
    Statistik::Counter counter;
};

// The stored order; TIME stands between UNDOS and TIPPS.
constexpr std::array<StatistikCounterKey, 8> statistikKeysBeforeTime{{
    {L"MOUSE_KM", &Statistik::mouseKm},
    {L"CLICK", &Statistik::clicks},
    {L"DBL_CLICK", &Statistik::dblClicks},
    {L"FAIL_DBL_CLICK", &Statistik::failDblClicks},
    {L"STARTED", &Statistik::started},
    {L"WON", &Statistik::won},
    {L"END", &Statistik::ended},
    {L"UNDOS", &Statistik::undos},
}};
// Kept as a second table so that writeConfig can put TIME between the two loops; merging them
// would change the stored order.
constexpr std::array<StatistikCounterKey, 6> statistikKeysAfterTime{{
    {L"TIPPS", &Statistik::tipps},
    {L"MOVED", &Statistik::moved},
    {L"MIX", &Statistik::mix},
    {L"MAX_COMBO", &Statistik::maxCombo},
    {L"ANZ_COMBOS", &Statistik::anzCombos},
    {L"COMBOS", &Statistik::combos},
}};
constexpr wchar_t statistikTimeKey[] = L"TIME";

}  // namespace

Statistik::Statistik(const std::wstring& name) : Orvo::NamedObject(name) {}

// The member initialisers have already run when readConfig starts, so a key missing from the node
// leaves 0 here. On a set already in use it leaves the old count.
Statistik::Statistik(Orvo::XMLNode& node) : Orvo::NamedObject(node) { readConfig(node); }

Statistik::~Statistik() = default;

void Statistik::reset() {
    for (const auto& entry : statistikKeysBeforeTime) this->*entry.counter = 0;
    for (const auto& entry : statistikKeysAfterTime) this->*entry.counter = 0;
    time = 0.0;
    bestMultiplier = 1.0f;
}

Statistik::Counter Statistik::counterForKey(const std::wstring& key) {
    for (const auto& entry : statistikKeysBeforeTime) {
        if (key == entry.key) return entry.counter;
    }
    for (const auto& entry : statistikKeysAfterTime) {
        if (key == entry.key) return entry.counter;
    }
    // A null member pointer tests as false; callers must check for it before they apply it to a
    // set.
    return nullptr;
}

void Statistik::readConfig(Orvo::XMLNode& node) {
    Orvo::NamedObject::readConfig(node);
    for (const auto& entry : statistikKeysBeforeTime) Orvo::readAttribute(node, entry.key, this->*entry.counter);
    // TIME is read by hand because the tables can only hold pointers to uint32_t members.
    if (const Orvo::XMLAttribute* stored = node.findAttribute(statistikTimeKey)) time = stored->getDouble();
    for (const auto& entry : statistikKeysAfterTime) Orvo::readAttribute(node, entry.key, this->*entry.counter);
}

void Statistik::writeConfig(Orvo::XMLNode& node) {
    Orvo::NamedObject::writeConfig(node);
    for (const auto& entry : statistikKeysBeforeTime) node.addAttribute(entry.key, this->*entry.counter);
    node.addAttribute(statistikTimeKey, formatRoundTrip(time));
    for (const auto& entry : statistikKeysAfterTime) node.addAttribute(entry.key, this->*entry.counter);
}

}  // namespace Solitaire
