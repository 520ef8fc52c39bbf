// Game styles: their defaults, what a GAMESTYLE node changes, and the
// multiplier and combo with the signals the card table listens to.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "game/table/style/game_style.h"

using Solitaire::GameStyle;

namespace {

// The caller owns the returned style and ends its use with release(). The load is checked with
// EXPECT_TRUE because the ASSERT macros return without a value and cannot stand in a function that
// returns one.
GameStyle* readGameStyle(const std::wstring& text) {
    Orvo::XMLNode node;
    EXPECT_TRUE(Orvo::loadConfig(node, text, Orvo::CONFIG_SOURCE_TEXT));
    return new GameStyle(node);
}

// Every signal of a style as one line each, in emission order.
class SignalLog : public sigslot::has_slots<> {
public:
    // Declare the log after the style it listens to: it is then destroyed first, and has_slots
    // disconnects its slots while the style still exists.
    explicit SignalLog(GameStyle& style) {
        style.multiplierRaised.connect(this, &SignalLog::onRaised);
        style.multiplierReset.connect(this, &SignalLog::onReset);
        style.multiplierChanged.connect(this, &SignalLog::onChanged);
        style.comboEnded.connect(this, &SignalLog::onComboEnded);
        style.comboChanged.connect(this, &SignalLog::onCombo);
        style.maxComboChanged.connect(this, &SignalLog::onMaxCombo);
        style.multiplierStepped.connect(this, &SignalLog::onStepped);
    }
    // Hands out the lines and leaves the log empty, so each expectation sees only what was
    // signalled since the previous take().
    std::vector<std::string> take() { return std::exchange(lines, {}); }

private:
    // One decimal is enough to tell steps of 0.1 apart and hides float noise, so 1.1f reads "1.1".
    static std::string number(float value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
        return text;
    }
    void onRaised(const float& value) { lines.push_back("raised " + number(value)); }
    void onReset(const float& value) { lines.push_back("reset " + number(value)); }
    void onChanged(const float& before, const float& after) {
        lines.push_back("changed " + number(before) + " " + number(after));
    }
    void onComboEnded(const uint32_t& combo) { lines.push_back("ended " + std::to_string(combo)); }
    void onCombo(const uint32_t& combo) { lines.push_back("combo " + std::to_string(combo)); }
    void onMaxCombo(const uint32_t& combo) { lines.push_back("max " + std::to_string(combo)); }
    void onStepped() { lines.push_back("stepped"); }

    std::vector<std::string> lines;
};

using Lines = std::vector<std::string>;

TEST(GameStyleTest, ANodeWithoutValuesGivesTheDefaults) {
    // The node carries only a name, so every value checked below must come from the defaults.
    GameStyle* style = readGameStyle(L"<GAMESTYLE NAME=\"LEER\"/>");
    EXPECT_EQ(style->getName(), L"LEER");
    EXPECT_FLOAT_EQ(style->undoPenalty, -100.0f);
    EXPECT_FLOAT_EQ(style->wrongDoubleClickPenalty, -50.0f);
    EXPECT_FLOAT_EQ(style->moveOnGoal, 100.0f);
    EXPECT_FLOAT_EQ(style->moveFromGoalPenalty, -150.0f);
    EXPECT_FLOAT_EQ(style->win, 500.0f);
    EXPECT_FLOAT_EQ(style->shufflePenalty, -500.0f);
    EXPECT_FLOAT_EQ(style->hintPenalty, -100.0f);
    EXPECT_TRUE(style->autoMultiplier);
    EXPECT_FLOAT_EQ(style->multiplierBonus, 0.1f);
    EXPECT_EQ(style->minMultipliersForBonus, 0u);
    EXPECT_EQ(style->maxMultipliersForBonus, 10u);
    EXPECT_FLOAT_EQ(style->scoreDownMultiplier, 1.0f);
    // 4294967295 is the largest uint32_t.
    EXPECT_EQ(style->maxWildcards, 4294967295u);
    EXPECT_EQ(style->maxJokers, 4294967295u);
    EXPECT_EQ(style->getWildcardPrice(), 10000u);
    EXPECT_EQ(style->getJokerPrice(), 25000u);
    EXPECT_EQ(style->getCombo(), 0u);
    EXPECT_EQ(style->getMaxCombo(), 0u);
    EXPECT_TRUE(style->startPositions.empty());

    // Without a SOUNDS node each sound slot must answer with its own default name. The named
    // checks after the loop pin a few of these texts, since the loop alone would pass if getSound
    // and the default table were wrong in the same way.
    for (uint32_t sound = 0; sound < Solitaire::SOUND_COUNT; ++sound) {
        EXPECT_EQ(style->getSound(sound), Solitaire::gameStyleSoundDefault(sound)) << sound;
    }
    EXPECT_EQ(style->getSound(Solitaire::SOUND_UNLOCKED1), L"UNLOCK1");
    EXPECT_EQ(style->getSound(Solitaire::SOUND_UNKEYED), L"UNKEY");
    EXPECT_EQ(style->getSound(Solitaire::SOUND_FREE_UNDO), L"");
    // SOUND_COUNT is one past the last slot; asking for it gives an empty text.
    EXPECT_EQ(style->getSound(Solitaire::SOUND_COUNT), L"");
    style->release();

    // The constructor that takes a name reads no node but must fill in the sound defaults too.
    GameStyle builtIn(L"DEFAULT");
    EXPECT_EQ(builtIn.getName(), L"DEFAULT");
    EXPECT_EQ(builtIn.getSound(Solitaire::SOUND_KARTEN_FLY_START), L"KARTEN_FLY_START");
}

TEST(GameStyleTest, ReadsEveryValueTheNodeNames) {
    // Each attribute gets a value that differs from its default, except MAX_JOKERS, so a key that
    // is not read shows up as the default. The four STARTPOSITION nodes cover one value, no value,
    // three values and five values.
    GameStyle* style = readGameStyle(
        L"<GAMESTYLE NAME=\"HART\" UNDO_PENALTY=\"-1\" WRONG_DBL_PENALTY=\"-2\" MOVE_ON_ZIEL=\"3\" "
        L"MOVE_FROM_ZIEL_PENALTY=\"-4\" WIN=\"5\" MISCHEN_PENALTY=\"-6\" TIPP_PENALTY=\"-7\" AUTO_MULTIPLIER=\"0\" "
        L"MULTIPLIER_BONUS=\"0.5\" MIN_MULTIPLIERS_FOR_BONUS=\"2\" MAX_MULTIPLIERS_FOR_BONUS=\"4\" "
        L"SCORE_DOWN_MULTIPLIER=\"2.5\" MAX_WILDCARDS=\"0\" MAX_JOKERS=\"-1\" PRICE_WILDCARD=\"7\" PRICE_JOKER=\"8\">"
        L"<SOUNDS WIN=\"JUBEL\" UNLOCKED=\"X\" UNLOCK1=\"Y\" UNKEYED4=\"Z\"/>"
        L"<STARTPOSITION POSITION_REL=\"0.2\"/><STARTPOSITION/>"
        L"<STARTPOSITION POSITION_REL=\"0.1  0.2 0.3\"/><STARTPOSITION POSITION_REL=\"1 2 3 4 5\"/>"
        L"</GAMESTYLE>");
    EXPECT_FLOAT_EQ(style->undoPenalty, -1.0f);
    EXPECT_FLOAT_EQ(style->wrongDoubleClickPenalty, -2.0f);
    EXPECT_FLOAT_EQ(style->moveOnGoal, 3.0f);
    EXPECT_FLOAT_EQ(style->moveFromGoalPenalty, -4.0f);
    EXPECT_FLOAT_EQ(style->win, 5.0f);
    EXPECT_FLOAT_EQ(style->shufflePenalty, -6.0f);
    EXPECT_FLOAT_EQ(style->hintPenalty, -7.0f);
    EXPECT_FALSE(style->autoMultiplier);
    EXPECT_FLOAT_EQ(style->multiplierBonus, 0.5f);
    EXPECT_EQ(style->minMultipliersForBonus, 2u);
    EXPECT_EQ(style->maxMultipliersForBonus, 4u);
    EXPECT_FLOAT_EQ(style->scoreDownMultiplier, 2.5f);
    EXPECT_EQ(style->maxWildcards, 0u);
    // "-1" wraps to the largest uint32_t, which is also the default.
    EXPECT_EQ(style->maxJokers, 4294967295u);
    EXPECT_EQ(style->getWildcardPrice(), 7u);
    EXPECT_EQ(style->getJokerPrice(), 8u);

    EXPECT_EQ(style->getSound(Solitaire::SOUND_WIN), L"JUBEL");
    EXPECT_EQ(style->getSound(Solitaire::SOUND_UNLOCKED), L"X");
    EXPECT_EQ(style->getSound(Solitaire::SOUND_UNLOCKED1), L"UNLOCK1");  // "UNLOCK1" is no key
    EXPECT_EQ(style->getSound(Solitaire::SOUND_UNKEYED4), L"Z");
    // MOVE is not named in SOUNDS, so it keeps its default next to the replaced ones.
    EXPECT_EQ(style->getSound(Solitaire::SOUND_MOVE), L"MOVE");

    // Four nodes but three entries: the STARTPOSITION without POSITION_REL adds nothing.
    ASSERT_EQ(style->startPositions.size(), 3u);
    // An odd number of values repeats the last one into the next place, and what is still missing
    // stays 0: "0.2" gives 0.2 0.2 0 0, and three values give 0.1 0.2 0.3 0.3. Values after the
    // fourth are dropped, and a double space between values does no harm.
    EXPECT_EQ(style->startPositions[0], (std::array<float, 4>{0.2f, 0.2f, 0.0f, 0.0f}));
    EXPECT_EQ(style->startPositions[1], (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.3f}));
    EXPECT_EQ(style->startPositions[2], (std::array<float, 4>{1.0f, 2.0f, 3.0f, 4.0f}));

    // A second read appends start positions; setDefaults empties them.
    Orvo::XMLNode again;
    ASSERT_TRUE(Orvo::loadConfig(again, L"<G><STARTPOSITION POSITION_REL=\"0.9\"/></G>", Orvo::CONFIG_SOURCE_TEXT));
    style->readConfig(again);
    // Three positions from the first read plus one from this node. The node has no NAME, so the
    // style keeps the name it had.
    EXPECT_EQ(style->startPositions.size(), 4u);
    EXPECT_EQ(style->getName(), L"HART");
    // setDefaults also takes back the values and sounds read from the first node, not just the
    // positions.
    style->setDefaults();
    EXPECT_TRUE(style->startPositions.empty());
    EXPECT_FLOAT_EQ(style->undoPenalty, -100.0f);
    EXPECT_EQ(style->getSound(Solitaire::SOUND_WIN), L"WIN");

    // writeConfig adds nothing to the node, so a style's values do not survive a write and a later
    // read.
    Orvo::XMLNode written(L"W");
    style->writeConfig(written);
    EXPECT_TRUE(written.isEmpty());
    style->release();
}

// The multiplier is 1 + steps * multiplierBonus, with the steps capped at maxMultipliersForBonus.
// By default that is 1 + 10 * 0.1 = 2.0 at most.
TEST(GameStyleTest, MultiplierRisesPerStepUpToItsCap) {
    GameStyle style(L"S");
    std::vector<float> seen;
    for (int step = 0; step < 12; ++step) {
        // Read before the step, so seen[n] is the multiplier after n steps. Index 10 is the first
        // at the cap, and index 11 shows that one more step changes nothing.
        seen.push_back(style.getMultiplier());
        style.increaseMultiplier();
    }
    EXPECT_FLOAT_EQ(seen[0], 1.0f);
    EXPECT_FLOAT_EQ(seen[1], 1.1f);
    EXPECT_FLOAT_EQ(seen[10], 2.0f);
    EXPECT_FLOAT_EQ(seen[11], 2.0f);

    GameStyle late(L"L");
    // Below the minimum the multiplier stays at 1.0, but those steps still count: the third one
    // jumps straight to 1 + 3 * 0.1 = 1.3, not to 1.1.
    late.minMultipliersForBonus = 3;
    EXPECT_FLOAT_EQ(late.getMultiplier(), 1.0f);
    late.increaseMultiplier();
    late.increaseMultiplier();
    EXPECT_FLOAT_EQ(late.getMultiplier(), 1.0f);
    late.increaseMultiplier();
    EXPECT_FLOAT_EQ(late.getMultiplier(), 1.3f);
}

// Listeners may rely on this order, so the lines are compared as a whole sequence and not as a
// set.
TEST(GameStyleTest, StepsAndResetsSignalInOrder) {
    GameStyle style(L"S");
    SignalLog log(style);
    style.increaseMultiplier();
    // A step reports the record first, then the step and the combo, and the multiplier last.
    // "changed" carries the value before and the value after.
    EXPECT_EQ(log.take(), (Lines{"max 1", "stepped", "combo 1", "raised 1.1", "changed 1.0 1.1"}));
    style.increaseMultiplier();
    EXPECT_EQ(log.take(), (Lines{"max 2", "stepped", "combo 2", "raised 1.2", "changed 1.1 1.2"}));

    style.resetMultiplier();
    // A reset reports the multiplier first and then the combo that ended, with its final length 2.
    // It sends no "combo 0", so a listener that shows the combo has to react to "ended".
    EXPECT_EQ(log.take(), (Lines{"reset 1.0", "changed 1.2 1.0", "ended 2"}));
    EXPECT_EQ(style.getCombo(), 0u);
    EXPECT_EQ(style.getMaxCombo(), 2u);  // the record stays

    style.increaseMultiplier();  // below the record: no max signal
    EXPECT_EQ(log.take(), (Lines{"stepped", "combo 1", "raised 1.1", "changed 1.0 1.1"}));
}

TEST(GameStyleTest, AMultiplierThatCannotRiseEndsCombosSilently) {
    GameStyle capped(L"C");
    // With a cap of 0 the multiplier stays at 1.0, so steps send their combo signals but neither
    // "raised" nor "changed".
    capped.maxMultipliersForBonus = 0;
    SignalLog log(capped);
    capped.increaseMultiplier();
    capped.increaseMultiplier();
    EXPECT_EQ(log.take(), (Lines{"max 1", "stepped", "combo 1", "max 2", "stepped", "combo 2"}));
    capped.resetMultiplier();
    // The multiplier did not move, so the reset sends nothing, not even "ended", although the
    // combo does fall from 2 to 0. A listener cannot count on "ended" for every combo.
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(capped.getCombo(), 0u);

    GameStyle late(L"L");
    // The same silence with a different cause: one step of the three needed leaves the multiplier
    // at 1.0.
    late.minMultipliersForBonus = 3;
    SignalLog lateLog(late);
    late.increaseMultiplier();
    // Discards the signals of the step so that only the reset is checked.
    lateLog.take();
    late.resetMultiplier();
    EXPECT_TRUE(lateLog.take().empty());
    EXPECT_EQ(late.getCombo(), 0u);
    // The hidden step must be cleared as well; if it stayed, the next combo would reach the
    // minimum of three too early.
    EXPECT_EQ(late.getMultiplierCount(), 0u);
}

// The take functions return the penalty and may reset the multiplier as a side effect; the amount
// is the same whether they reset or not.
TEST(GameStyleTest, PenaltiesResetTheMultiplierOnlyWithAutoMultiplier) {
    GameStyle style(L"S");
    style.increaseMultiplier();
    // With false the undo costs its penalty but leaves the multiplier count alone; with true it
    // clears it.
    EXPECT_FLOAT_EQ(style.takeUndoPenalty(false), -100.0f);
    EXPECT_EQ(style.getMultiplierCount(), 1u);
    EXPECT_FLOAT_EQ(style.takeUndoPenalty(true), -100.0f);
    EXPECT_EQ(style.getMultiplierCount(), 0u);

    style.increaseMultiplier();
    EXPECT_FLOAT_EQ(style.takeWrongDoubleClickPenalty(), -50.0f);
    EXPECT_EQ(style.getMultiplierCount(), 0u);

    // With autoMultiplier off neither penalty resets the count, even when the undo asks for it, so
    // the one step made here remains.
    style.autoMultiplier = false;
    style.increaseMultiplier();
    style.takeUndoPenalty(true);
    style.takeWrongDoubleClickPenalty();
    EXPECT_EQ(style.getMultiplierCount(), 1u);
    EXPECT_FLOAT_EQ(style.getWrongDblClickPenalty(), -50.0f);
}

}  // namespace
