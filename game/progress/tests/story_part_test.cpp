// Story sequences: what advances a switch (timer, click, both, neither, the
// speed multiplier), what a switch does to its part-parts, skipping, the
// unlock lists and the RELATIV_TO links.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/progress/story/story_part.h"
#include "story_test_support.h"

namespace {

using Solitaire::StoryPart;
using storytest::parse;

using StoryPartTest = storytest::StoryTest;

// Builds the sequence with an empty template lookup. The node is a local and gone after the
// return, so the tests see what the constructor took from it.
std::unique_ptr<StoryPart> storySequenceFrom(const std::wstring& text) {
    Orvo::XMLNode node = parse(text);
    return std::make_unique<StoryPart>(node, Solitaire::StoryPartPart::TemplateLookup());
}

// Starts a sequence as the manager does: the first switch at once.
void storyBegin(StoryPart& part) {
    // Rewinding first makes nextSwitch land on switch 0; a false result means that the sequence
    // goes on. ASSERT_FALSE returns from the function it stands in, which therefore has to return
    // void.
    part.rewind();
    ASSERT_FALSE(part.nextSwitch(0.0f));
}

// Each case runs its actions on a fresh sequence whose first switch carries the attributes under
// test. SWITCH_AT picks what advances a switch: 0 nothing, 1 the timer, 2 a click, 3 whichever of
// the two comes first. Left out, it behaves like 2.
TEST_F(StoryPartTest, SwitchesAdvanceOnTimerClickOrBoth) {
    struct Action {
        bool click;  // else an update by dt
        float dt;
    };
    struct Case {
        const char* what;
        const wchar_t* switchAttributes;
        const wchar_t* partAttributes;
        std::vector<Action> actions;
        int switchAfter;
    };
    const Action click{true, 0.0f};
    // Elapsed time adds up over updates and must exceed TIMER, not just reach it: 1.5 + 0.6 = 2.1
    // passes 2, while a single 2.0 does not. With SPEEDMULT 2 the same timer runs out after 1
    // second, so 0.9 + 0.2 = 1.1 advances and 0.9 alone does not.
    const Case cases[] = {
        {"click only: time does nothing", L"", L"", {{false, 10.0f}}, 0},
        {"click only: a click advances", L"SWITCH_AT=\"2\"", L"", {click}, 1},
        {"timer only: a click does nothing", L"SWITCH_AT=\"1\" TIMER=\"2\"", L"", {click, {false, 1.5f}}, 0},
        {"timer only: past the timer", L"SWITCH_AT=\"1\" TIMER=\"2\"", L"", {{false, 1.5f}, {false, 0.6f}}, 1},
        {"timer exactly reached is not past it", L"SWITCH_AT=\"1\" TIMER=\"2\"", L"", {{false, 2.0f}}, 0},
        {"both: the click first", L"SWITCH_AT=\"3\" TIMER=\"2\"", L"", {{false, 1.0f}, click}, 1},
        {"both: the timer first", L"SWITCH_AT=\"3\" TIMER=\"2\"", L"", {{false, 2.5f}}, 1},
        {"SPEEDMULT 2 halves the timer",
         L"SWITCH_AT=\"1\" TIMER=\"2\"",
         L"SPEEDMULT=\"2\"",
         {{false, 0.9f}, {false, 0.2f}},
         1},
        {"SPEEDMULT 2 before the second", L"SWITCH_AT=\"1\" TIMER=\"2\"", L"SPEEDMULT=\"2\"", {{false, 0.9f}}, 0},
        {"trigger 0 waits for ever", L"SWITCH_AT=\"0\"", L"", {{false, 100.0f}, click}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two plain switches follow the one under test, so one advance cannot run off the end and
        // no action may report it.
        auto part = storySequenceFrom(std::wstring(L"<STORY_PART NAME=\"s\" ") + c.partAttributes + L"><SWITCH " +
                                      c.switchAttributes + L"/><SWITCH/><SWITCH/></STORY_PART>");
        storyBegin(*part);
        for (const Action& a : c.actions) {
            const bool ended = a.click ? part->onClick(0.5f, 0.5f) : part->update(a.dt);
            EXPECT_FALSE(ended);
        }
        EXPECT_EQ(part->getCurrentSwitch(), c.switchAfter);
    }
}

// The first switch shows, moves and starts things, the second hides and stops them. No switch
// names "mond", so it must stay as it is. "niemand" matches no part-part and has to be passed
// over.
TEST_F(StoryPartTest, SwitchChangesEveryPartPartOfTheName) {
    // Both recorders are declared before the part and so destroyed after it. The hooks point at
    // the media recorder, whose destructor resets them.
    storytest::StoryMediaRecorder media;
    storytest::StoryMusicRecorder music;
    auto part = storySequenceFrom(
        LR"(<STORY_PART NAME="s">
        <SWITCH PLAY_SOUND="gong">
            <SWITCH_PARM PART_PART_NAME="stern" USE_DRAW_RECT="1" USE_COLOR="1" SPEED="1"
                START_SOUND="1" START_EMITTER="1" STOP_STD_MUSIK="1" START_MUSIK="1"/>
        </SWITCH>
        <SWITCH>
            <SWITCH_PARM PART_PART_NAME="stern" VISIBLE="0" USE_DRAW_RECT="0" SPEED="2" STOP_SOUND="1"
                STOP_EMITTER="1" STOP_MUSIK="1" START_STD_MUSIK="1"/>
            <SWITCH_PARM PART_PART_NAME="niemand" VISIBLE="0"/>
        </SWITCH>
        <PART_PART NAME="stern" VISIBLE="0" MUSIK="nacht" PARTIKEL_EMITTER="funkeln"><SOUNDS>"|glocke|"</SOUNDS>
            <POSITION L="0" T="0" R="0.2" B="0.2"/><POSITION L="0.6" T="0" R="0.8" B="0.2"/>
            <COLOR COLOR="FFFFFFFF"/><COLOR COLOR="FF000000"/></PART_PART>
        <PART_PART NAME="stern" VISIBLE="0" MUSIK="morgen"><POSITION L="0" T="0.5" R="0.2" B="0.7"/>
            <POSITION L="0" T="0.8" R="0.2" B="1"/></PART_PART>
        <PART_PART NAME="mond"><POSITION L="0.4" T="0.4" R="0.6" B="0.6"/></PART_PART>
    </STORY_PART>)");
    const auto& parts = part->getPartParts();
    storyBegin(*part);
    // The first switch takes effect at once, whatever its speed, on both
    // part-parts named "stern"; VISIBLE left out makes them visible.
    EXPECT_TRUE(parts[0]->isVisible());
    EXPECT_TRUE(parts[1]->isVisible());
    // USE_DRAW_RECT and USE_COLOR are indices from 0 into the POSITION and COLOR lists. Index 1
    // takes the first part-part from x 0 to 0.6, the second from y 0.5 to 0.8, and the colour's
    // red from 1 to 0.
    EXPECT_FLOAT_EQ(parts[0]->getRectValue().x, 0.6f);
    EXPECT_FLOAT_EQ(parts[1]->getRectValue().y, 0.8f);
    EXPECT_FLOAT_EQ(parts[0]->getColorValue().r, 0.0f);
    EXPECT_FLOAT_EQ(parts[2]->getRectValue().x, 0.4f);
    // The part-part's sound starts before the switch's own, which fixes the cue indices used
    // below: 0 is "glocke", 1 is "gong".
    EXPECT_EQ(media.played, (std::vector<std::wstring>{L"glocke", L"gong"}));
    EXPECT_EQ(media.heldBy(0), 1);  // the part-part's sound is held
    EXPECT_EQ(media.heldBy(1), 0);  // the switch's sound is fire and forget
    ASSERT_EQ(media.emitters.size(), 1u);
    EXPECT_EQ(media.emitters[0].name, L"funkeln");
    // Each part-part of the name passes its own music on.
    EXPECT_EQ(music.heard, (std::vector<std::wstring>{L"pause std", L"play nacht", L"pause std", L"play morgen"}));

    // Later switches blend at SPEED.
    music.heard.clear();
    EXPECT_FALSE(part->onClick(0.9f, 0.9f));
    EXPECT_FALSE(parts[0]->isVisible());
    EXPECT_FLOAT_EQ(parts[0]->getRectValue().x, 0.6f);
    EXPECT_FALSE(part->update(0.25f));
    // The click hid the part-part at once but left its rectangle in the old place. SPEED 2 covers
    // the way in half a second, so after 0.25 seconds half of it is done: 0.6 + 0.5 * (0 - 0.6) =
    // 0.3.
    EXPECT_NEAR(parts[0]->getRectValue().x, 0.3f, 1e-5f);
    EXPECT_EQ(media.heldBy(0), 0);
    EXPECT_TRUE(media.emitters[0].emitter->ended);
    EXPECT_EQ(music.heard, (std::vector<std::wstring>{L"stop", L"resume std", L"stop", L"resume std"}));

    // Past the last switch the sequence stops: sounds, then the music
    // signals.
    music.heard.clear();
    // The end is reported once, by the call that runs past the last switch; clicks and updates
    // after it return false again. The closing music signals come once for the sequence, not once
    // per part-part as above.
    EXPECT_TRUE(part->onClick(0.9f, 0.9f));
    EXPECT_EQ(music.heard, (std::vector<std::wstring>{L"stop", L"resume std"}));
    EXPECT_FALSE(part->onClick(0.9f, 0.9f));
    EXPECT_FALSE(part->update(5.0f));
}

// The first switch waits for a 100 second timer alone, so a click there has an effect just by
// hitting the skip part. "decke" covers the whole window and follows "weiter" in the list, which
// shows that part-parts on top do not block the skip.
TEST_F(StoryPartTest, ClickOnTheSkipPartEndsTheSequence) {
    storytest::StoryMediaRecorder media;
    storytest::StoryMusicRecorder music;
    const std::wstring text =
        LR"(<STORY_PART NAME="s" SKIP_PART="weiter">
        <SWITCH SWITCH_AT="1" TIMER="100"><SWITCH_PARM PART_PART_NAME="musik" START_SOUND="1"/>
            <SWITCH_PARM PART_PART_NAME="weiter" VISIBLE="@V@"/></SWITCH>
        <SWITCH/>
        <PART_PART NAME="musik"><SOUNDS>"|lied|"</SOUNDS></PART_PART>
        <PART_PART NAME="weiter"><POSITION L="0.8" T="0.8" R="1" B="1"/></PART_PART>
        <PART_PART NAME="decke"><POSITION L="0" T="0" R="1" B="1"/></PART_PART>
    </STORY_PART>)";
    struct Case {
        const char* what;
        const wchar_t* visible;
        float x, y;
        bool ends;
    };
    // The skip part spans 0.8 to 1 both ways and its edges count as inside: x 0.8 is the left
    // edge, y 1.0 the bottom one.
    const Case cases[] = {
        {"on the skip part, under another one", L"1", 0.9f, 0.9f, true},
        {"on its edge", L"1", 0.8f, 1.0f, true},
        {"elsewhere on a timer-only switch", L"1", 0.5f, 0.5f, false},
        {"on the skip part while hidden", L"0", 0.9f, 0.9f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring source = text;
        source.replace(source.find(L"@V@"), 3, c.visible);
        auto part = storySequenceFrom(source);
        storyBegin(*part);
        music.heard.clear();
        EXPECT_EQ(part->onClick(c.x, c.y), c.ends);
        // Once ended, the index equals the number of switches, here 2, one past the last valid
        // index.
        EXPECT_EQ(part->getCurrentSwitch(), c.ends ? 2 : 0);
        EXPECT_EQ(part->getPartParts()[0]->playingSoundCount(), c.ends ? 0u : 1u);
        EXPECT_EQ(music.heard,
                  c.ends ? (std::vector<std::wstring>{L"stop", L"resume std"}) : std::vector<std::wstring>{});
        // Skipped means ended: time moves no switch any more.
        EXPECT_FALSE(part->update(200.0f));
        // 200 seconds run past the timer of 100 and move a sequence that was not skipped to switch
        // 1. That one waits for a click, so the surplus time carries it no further.
        EXPECT_EQ(part->getCurrentSwitch(), c.ends ? 2 : 1);
    }
}

// Each of the three moments hands over its permanent unlocks first, then the temporary ones,
// marked "~" by the fake profile. Clearing the record between calls lets each expectation cover
// one moment.
TEST_F(StoryPartTest, UnlockListsRunAttributeThenValues) {
    auto part = storySequenceFrom(
        LR"(<STORY_PART NAME="s" UNLOCK_PRE="a" UNLOCK_TMP_PRE="b" UNLOCK_POST="c"
            UNLOCK_TMP_POST="d" UNLOCK_POST_POST="e" UNLOCK_TMP_POST_POST="f">
        <UNLOCK_PRE>"|a2|" "|a3|"</UNLOCK_PRE><UNLOCK_TMP_POST_POST>"|f2|"</UNLOCK_TMP_POST_POST>
        <UNLOCK_POST>"|c2|"</UNLOCK_POST>
    </STORY_PART>)");
    storytest::FakeStoryProfile profile;
    part->applyUnlocksPre(profile);
    EXPECT_EQ(profile.added, (std::vector<std::wstring>{L"a", L"a2", L"a3", L"~b"}));
    profile.added.clear();
    part->applyUnlocksPost(profile);
    EXPECT_EQ(profile.added, (std::vector<std::wstring>{L"c", L"c2", L"~d"}));
    profile.added.clear();
    part->applyUnlocksPostPost(profile);
    EXPECT_EQ(profile.added, (std::vector<std::wstring>{L"e", L"~f", L"~f2"}));
}

TEST_F(StoryPartTest, StartEndParametersAreRead) {
    auto part = storySequenceFrom(
        LR"(<STORY_PART NAME="s">
        <START_END_PARAM ON_START_MENU="Kapitel" ON_END_MENU="Karte" START_LEVEL="1" CHAPTER="2" LEVEL="5"
            TUTORIAL="T1" START_TUTORIAL="1">
            <ACHIVEMENT ACHIVEMENT="AC_STORY" INC_ACHIVEMENT="1.5"/>
            <ACHIVEMENT ACHIVEMENT="OHNE_WERT"/>
            <ACHIVEMENT INC_ACHIVEMENT="2"/>
        </START_END_PARAM>
    </STORY_PART>)");
    const Solitaire::StoryStartEndParam& p = part->getParameters();
    EXPECT_EQ(p.startMenu, L"Kapitel");
    EXPECT_EQ(p.endMenu, L"Karte");
    EXPECT_TRUE(p.startLevel);
    EXPECT_FALSE(p.startNextLevel);
    EXPECT_EQ(p.chapter, 2u);
    EXPECT_EQ(p.level, 5u);
    EXPECT_EQ(p.tutorial, L"T1");
    EXPECT_TRUE(p.startTutorial);
    // The entry without INC_ACHIVEMENT and the one without a name are dropped, leaving one of
    // three.
    ASSERT_EQ(p.achievements.size(), 1u);
    EXPECT_EQ(p.achievements[0].achievement, L"AC_STORY");
    EXPECT_FLOAT_EQ(p.achievements[0].increment, 1.5f);
}

TEST_F(StoryPartTest, RelativeLinksThatCloseARingAreDropped) {
    // "selbst" names itself; "a" -> "b" -> "c" -> "a" is a ring; "d" hangs
    // off the ring; "e" names nothing.
    auto part = storySequenceFrom(
        LR"(<STORY_PART NAME="s">
        <PART_PART NAME="selbst" RELATIV_TO="selbst"><POSITION L="0.5" T="0.5" R="1" B="1"/></PART_PART>
        <PART_PART NAME="a" RELATIV_TO="b"><POSITION L="0.5" T="0" R="1" B="1"/></PART_PART>
        <PART_PART NAME="b" RELATIV_TO="c"><POSITION L="0.5" T="0" R="1" B="1"/></PART_PART>
        <PART_PART NAME="c" RELATIV_TO="a"><POSITION L="0.5" T="0" R="1" B="1"/></PART_PART>
        <PART_PART NAME="d" RELATIV_TO="a"><POSITION L="0" T="0" R="0.5" B="1"/></PART_PART>
        <PART_PART NAME="e" RELATIV_TO="fehlt"><POSITION L="0" T="0" R="0.5" B="1"/></PART_PART>
    </STORY_PART>)");
    auto link = [&](const wchar_t* name) { return part->findPartPart(name)->getRelativeTo(); };
    EXPECT_EQ(link(L"selbst"), nullptr);
    EXPECT_EQ(link(L"a"), part->findPartPart(L"b"));
    EXPECT_EQ(link(L"b"), part->findPartPart(L"c"));
    EXPECT_EQ(link(L"c"), nullptr);  // the link that closed the ring
    EXPECT_EQ(link(L"d"), part->findPartPart(L"a"));
    EXPECT_EQ(link(L"e"), nullptr);

    // Every rectangle resolves: c in the window, b in c, a in b, d in a.
    const Orvo::FRect window(0, 0, 800, 100);
    EXPECT_FLOAT_EQ(part->findPartPart(L"selbst")->getRect(window).x_min, 400.0f);
    // Each link halves the space from the left: c spans 400 to 800 in the window, b 600 to 800 in
    // c, a 700 to 800 in b. d takes the left half of a and ends at 700 + 0.5 * 100 = 750.
    EXPECT_FLOAT_EQ(part->findPartPart(L"c")->getRect(window).x_min, 400.0f);
    EXPECT_FLOAT_EQ(part->findPartPart(L"b")->getRect(window).x_min, 600.0f);
    EXPECT_FLOAT_EQ(part->findPartPart(L"a")->getRect(window).x_min, 700.0f);
    EXPECT_FLOAT_EQ(part->findPartPart(L"d")->getRect(window).x_max, 750.0f);
    orvo::testing::RecordingSprite sprite;
    // No expectation follows: the draw passes by returning, which it could not do if resolving a
    // rectangle went round a ring.
    part->drawIntoWindow(window, 1.0, &sprite);
}

// Notes at each drawEmitted call which part-parts were drawn by then. "moon" in the first case has
// no text but follows "line", so it comes after the effects: the first text decides the place.
TEST_F(StoryPartTest, WhatTheEmittersEmittedIsDrawnOverThePicturesAndUnderTheTexts) {
    struct Case {
        const char* what;
        const wchar_t* parts;
        std::vector<std::wstring> drawnBefore;  // part-parts drawn when the effects are
    };
    const Case cases[] = {
        {"before the first part-part with a text",
         LR"(<PART_PART NAME="sky"><POSITION L="0.1" T="0.1" R="0.5" B="0.5"/></PART_PART>
            <PART_PART NAME="house"><POSITION L="0.1" T="0.1" R="0.5" B="0.5"/></PART_PART>
            <PART_PART NAME="line" TEXT_ID="LINE"><POSITION L="0.1" T="0.1" R="0.5" B="0.5"/></PART_PART>
            <PART_PART NAME="moon"><POSITION L="0.1" T="0.1" R="0.5" B="0.5"/></PART_PART>)",
         {L"sky", L"house"}},
        {"after all of them without a text",
         LR"(<PART_PART NAME="sky"><POSITION L="0.1" T="0.1" R="0.5" B="0.5"/></PART_PART>
            <PART_PART NAME="moon"><POSITION L="0.1" T="0.1" R="0.5" B="0.5"/></PART_PART>)",
         {L"sky", L"moon"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto part = storySequenceFrom(std::wstring(L"<STORY_PART NAME=\"s\">") + c.parts + L"</STORY_PART>");
        orvo::testing::RecordingSprite sprite;
        std::vector<std::vector<std::wstring>> calls;
        Solitaire::storyHooks().drawEmitted = [&](Orvo::BaseSprite* with) {
            EXPECT_EQ(with, &sprite);
            std::vector<std::wstring> drawn;
            // In the 800 wide window a drawn part-part ends at x 400; an x_max still at 0 tells
            // that its turn has not come. This relies on a fresh sequence for each case.
            for (const auto& partPart : part->getPartParts())
                if (partPart->getLastScreenRect().x_max > 0.0f) drawn.push_back(partPart->getName());
            calls.push_back(drawn);
        };
        part->drawIntoWindow(Orvo::FRect(0, 0, 800, 100), 1.0, &sprite);
        EXPECT_EQ(calls, std::vector<std::vector<std::wstring>>{c.drawnBefore}) << "drawn once, in between";
    }
}

}  // namespace
