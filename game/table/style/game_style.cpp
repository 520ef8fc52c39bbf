/*
 * Holds the scoring values and sound cue names of a style and runs its live multiplier and combo
 * counters. Defaults are set first and the node then overrides single values, so the order of
 * those two steps matters. Each multiplier step or reset compares the multiplier before and after
 * and signals listeners about a change. Penalties are only returned; adding them to a score is
 * left to the caller.
 */
#include "game/table/style/game_style.h"

#include <algorithm>
#include <string_view>

#include "engine/core/xml_node.h"

namespace Solitaire {

namespace {

// One row per GameStyleSound value, in the same order as the enum, because the enum value is the
// index. A new cue needs its row at the matching place.
struct GameStyleSoundEntry {
    std::wstring_view key;
    std::wstring_view cue;
};

// The lock and key cues are read under other keys than their cue names, so
// a file naming "UNLOCK" sets nothing.
constexpr std::array<GameStyleSoundEntry, SOUND_COUNT> GAME_STYLE_SOUNDS = {{
    {L"ERROR_MOVE", L"ERROR_MOVE"},
    {L"MOVE_START", L"MOVE_START"},
    {L"MOVE", L"MOVE"},
    {L"WIN", L"WIN"},
    {L"END", L"END"},
    {L"UNDO", L"UNDO"},
    {L"TIPP", L"TIPP"},
    {L"MIX", L"MIX"},
    {L"TO_ZIEL", L"TO_ZIEL"},
    {L"LOSE", L"LOSE"},
    {L"BRONZE", L"BRONZE"},
    {L"SILBER", L"SILBER"},
    {L"GOLD", L"GOLD"},
    {L"PERFEKT", L"PERFEKT"},
    {L"COMBO_START", L"COMBO_START"},
    {L"COMBO_END", L"COMBO_END"},
    {L"COMBO", L"COMBO"},
    {L"BONI_SHUFFLE", L"BONI_SHUFFLE"},
    {L"BONI_MAKE_VISIBLE", L"BONI_MAKE_VISIBLE"},
    {L"BONI_REMOVE", L"BONI_REMOVE"},
    {L"EXTRACARD", L"EXTRACARD"},
    {L"UNLOCKED", L"UNLOCK"},
    {L"UNLOCKED1", L"UNLOCK1"},
    {L"UNLOCKED2", L"UNLOCK2"},
    {L"UNLOCKED3", L"UNLOCK3"},
    {L"UNLOCKED4", L"UNLOCK4"},
    {L"WILDCARD_FOUND", L"WILDCARD_FOUND"},
    {L"JOKER_FOUND", L"JOKER_FOUND"},
    {L"KARTEN_FLY_START", L"KARTEN_FLY_START"},
    {L"", L""},
    {L"UNKEYED", L"UNKEY"},
    {L"UNKEYED1", L"UNKEY1"},
    {L"UNKEYED2", L"UNKEY2"},
    {L"UNKEYED3", L"UNKEY3"},
    {L"UNKEYED4", L"UNKEY4"},
}};

// getSound returns a reference, so its answer for a bad index must be an object that outlives the
// call.
const std::wstring NO_GAME_STYLE_SOUND;

void readGameStyleFloat(const Orvo::XMLNode& node, const wchar_t* key, float& target) {
    Orvo::readAttribute(node, key, target);
}

void readGameStyleUInt(const Orvo::XMLNode& node, const wchar_t* key, uint32_t& target) {
    Orvo::readAttribute(node, key, target);
}

// POSITION_REL: from (0.5, 0.5, 0, 0), one number sets x and y, a second
// replaces y, a third sets z and w, a fourth replaces w.
std::array<float, 4> readGameStyleStartPosition(const Orvo::XMLAttribute& attribute) {
    // For example "0.2 0.8 0.1" gives x 0.2, y 0.8 and both z and w 0.1. Each later number
    // overwrites what an earlier one spread, so the four steps must stay in this order.
    std::array<float, 4> position{0.5f, 0.5f, 0.0f, 0.0f};
    Orvo::XMLProperty value(attribute.getValue());
    Orvo::XMLValueList pieces = value.getList(L' ');
    const uint32_t count = pieces.getItemCount();
    if (count > 0) position[0] = position[1] = pieces.getItem(0)->getFloat();
    if (count > 1) position[1] = pieces.getItem(1)->getFloat();
    if (count > 2) position[2] = position[3] = pieces.getItem(2)->getFloat();
    if (count > 3) position[3] = pieces.getItem(3)->getFloat();
    return position;
}

}  // namespace

std::wstring gameStyleSoundKey(uint32_t sound) {
    return sound < SOUND_COUNT ? std::wstring(GAME_STYLE_SOUNDS[sound].key) : std::wstring();
}

std::wstring gameStyleSoundDefault(uint32_t sound) {
    return sound < SOUND_COUNT ? std::wstring(GAME_STYLE_SOUNDS[sound].cue) : std::wstring();
}

// The defaults have to come first: readConfig touches only what the node names and would otherwise
// be overwritten.
GameStyle::GameStyle(Orvo::XMLNode& node) : Orvo::NamedObject(node) {
    setDefaults();
    readConfig(node);
}

GameStyle::GameStyle(const std::wstring& name) : Orvo::NamedObject(name) { setDefaults(); }

GameStyle::~GameStyle() = default;

// The same numbers stand as member initialisers in the header; change both together.
void GameStyle::setDefaults() {
    undoPenalty = -100.0f;
    wrongDoubleClickPenalty = -50.0f;
    moveOnGoal = 100.0f;
    moveFromGoalPenalty = -150.0f;
    win = 500.0f;
    shufflePenalty = -500.0f;
    hintPenalty = -100.0f;
    autoMultiplier = true;
    multiplierBonus = 0.1f;
    multiplierCount = 0;
    minMultipliersForBonus = 0;
    maxMultipliersForBonus = 10;
    scoreDownMultiplier = 1.0f;
    // The largest 32-bit value, which stands for no limit.
    maxWildcards = 4294967295u;
    maxJokers = 4294967295u;
    combo = 0;
    maxCombo = 0;
    wildcardPrice = 10000;
    jokerPrice = 25000;
    for (uint32_t sound = 0; sound < SOUND_COUNT; ++sound) {
        // This cue is left as it is: its table row is empty and readConfig passes over it too, so
        // a name put into the public array from outside survives both.
        if (sound != SOUND_FREE_UNDO) soundCues[sound] = std::wstring(GAME_STYLE_SOUNDS[sound].cue);
    }
    startPositions.clear();
}

void GameStyle::readConfig(Orvo::XMLNode& node) {
    readGameStyleFloat(node, L"UNDO_PENALTY", undoPenalty);
    readGameStyleFloat(node, L"WRONG_DBL_PENALTY", wrongDoubleClickPenalty);
    readGameStyleFloat(node, L"MOVE_ON_ZIEL", moveOnGoal);
    readGameStyleFloat(node, L"MOVE_FROM_ZIEL_PENALTY", moveFromGoalPenalty);
    readGameStyleFloat(node, L"WIN", win);
    readGameStyleFloat(node, L"MISCHEN_PENALTY", shufflePenalty);
    readGameStyleFloat(node, L"TIPP_PENALTY", hintPenalty);
    Orvo::readAttributeFlag(node, L"AUTO_MULTIPLIER", autoMultiplier);
    readGameStyleFloat(node, L"MULTIPLIER_BONUS", multiplierBonus);
    readGameStyleUInt(node, L"MIN_MULTIPLIERS_FOR_BONUS", minMultipliersForBonus);
    readGameStyleUInt(node, L"MAX_MULTIPLIERS_FOR_BONUS", maxMultipliersForBonus);
    readGameStyleFloat(node, L"SCORE_DOWN_MULTIPLIER", scoreDownMultiplier);
    readGameStyleUInt(node, L"MAX_WILDCARDS", maxWildcards);
    readGameStyleUInt(node, L"MAX_JOKERS", maxJokers);
    readGameStyleUInt(node, L"PRICE_WILDCARD", wildcardPrice);
    readGameStyleUInt(node, L"PRICE_JOKER", jokerPrice);

    // Without a SOUNDS node all cues keep their present names; with one, just the cues whose key
    // is found change.
    if (const Orvo::XMLNode* sounds = node.getChild(L"SOUNDS")) {
        for (uint32_t sound = 0; sound < SOUND_COUNT; ++sound) {
            if (GAME_STYLE_SOUNDS[sound].key.empty()) continue;
            if (const Orvo::XMLAttribute* cue = sounds->findAttribute(std::wstring(GAME_STYLE_SOUNDS[sound].key)))
                soundCues[sound] = cue->getValue();
        }
    }

    for (const auto& child : node.children) {
        // Positions keep the order of the nodes, and a STARTPOSITION without POSITION_REL adds no
        // entry.
        if (child->name != L"STARTPOSITION") continue;
        if (const Orvo::XMLAttribute* position = child->findAttribute(L"POSITION_REL"))
            startPositions.push_back(readGameStyleStartPosition(*position));
    }
}

void GameStyle::writeConfig(Orvo::XMLNode&) {}

// With the defaults (bonus 0.1, minimum 0, maximum 10) 3 steps give 1.3, and 12 steps are capped
// to 10 and give 2.0. The minimum is a threshold and is not subtracted: with a minimum of 3, 2
// steps give 1 and the third jumps straight to 1.3.
float GameStyle::multiplierAt(uint32_t count) const {
    if (count < minMultipliersForBonus) return 1.0f;
    return 1.0f + multiplierBonus * static_cast<float>(std::min(count, maxMultipliersForBonus));
}

float GameStyle::getMultiplier() const { return multiplierAt(multiplierCount); }

void GameStyle::increaseMultiplier(bool comboStep) {
    const float before = getMultiplier();
    // The count keeps growing past the maximum; the cap is applied only when the multiplier is
    // computed.
    ++multiplierCount;
    const float after = getMultiplier();
    if (comboStep) {
        ++combo;
        // The record is updated and signalled before the step and combo signals, so their
        // listeners already see the new maximum.
        if (combo > maxCombo) {
            maxCombo = combo;
            maxComboChanged.emit(maxCombo);
        }
        multiplierStepped.emit();
        comboChanged.emit(combo);
    }
    // Exact comparison works because both values come from the same formula. Past the cap, or
    // below the minimum, they are equal: the combo signals above still go out, but the multiplier
    // ones do not.
    if (after != before) {
        multiplierRaised.emit(after);
        multiplierChanged.emit(before, after);
    }
}

void GameStyle::resetMultiplier() {
    const float before = getMultiplier();
    multiplierCount = 0;
    const float after = getMultiplier();
    // The multiplier never left its base value, for example after 2 steps with a minimum of 3. The
    // combo is then dropped without any signal. maxCombo is kept in both cases.
    if (after == before) {
        combo = 0;
        return;
    }
    multiplierReset.emit(after);
    multiplierChanged.emit(before, after);
    // Must come before combo is cleared, since listeners are given the length of the combo that
    // just ended. At this point the step count is already 0.
    comboEnded.emit(combo);
    combo = 0;
}

// The penalty comes back as configured, negative by default and not scaled by the multiplier.
float GameStyle::takeUndoPenalty(const bool& reset) {
    if (autoMultiplier && reset) resetMultiplier();
    return undoPenalty;
}

float GameStyle::takeWrongDoubleClickPenalty() {
    if (autoMultiplier) resetMultiplier();
    return wrongDoubleClickPenalty;
}

const std::wstring& GameStyle::getSound(uint32_t sound) const {
    return sound < SOUND_COUNT ? soundCues[sound] : NO_GAME_STYLE_SOUND;
}

}  // namespace Solitaire
