// The story campaign: reading the story file with its templates, choosing
// the next sequence for a profile, and a whole sequence played to its end
// without a window, as the game drives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/progress/story/story_manager.h"
#include "story_test_support.h"
#include "testing/recording_sprite.h"

namespace {

using Solitaire::StoryManager;
using Solitaire::StoryPart;
using Solitaire::StoryPartPart;
using storytest::parse;

using StoryManagerTest = storytest::StoryTest;

// Three sequences: "STORY_LEER" has no switches, "STORY_1" waits for
// nothing, "STORY_2" needs what STORY_1 unlocks at its end.
const wchar_t* const storyManagerFile =
    LR"(<STORY>
    <VORLAGEN>
        <PART_PART NAME="bild" VISIBLE="0"><POSITION L="0" T="0" R="1" B="1"/></PART_PART>
        <PART_PART NAME="text" VORLAGE="bild" TEXT_ID="TXT"><POSITION L="0.1" T="0.7" R="0.9" B="0.9"/></PART_PART>
    </VORLAGEN>
    <STORY_PART NAME="STORY_LEER" UNLOCK_PRE="LEER_GESEHEN"/>
    <STORY_PART NAME="STORY_1" UNLOCK_PRE="P" UNLOCK_TMP_PRE="TP" UNLOCK_POST="KAPITEL_1" SKIP_PART="weiter">
        <SWITCH SWITCH_AT="1" TIMER="0.5">
            <SWITCH_PARM PART_PART_NAME="buehne" VISIBLE="1" START_MUSIK="1" STOP_STD_MUSIK="1"/>
        </SWITCH>
        <SWITCH SWITCH_AT="1" TIMER="1">
            <SWITCH_PARM PART_PART_NAME="buehne" USE_DRAW_RECT="1" SPEED="2"/>
            <SWITCH_PARM PART_PART_NAME="unten" VISIBLE="1"/>
        </SWITCH>
        <SWITCH SWITCH_AT="2"/>
        <PART_PART NAME="buehne" VORLAGE="bild" MUSIK="abenteuer"><POSITION L="0.5" T="0" R="1" B="1"/></PART_PART>
        <PART_PART NAME="unten" VORLAGE="text"/>
        <PART_PART NAME="weiter"><POSITION L="0.9" T="0.9" R="1" B="1"/></PART_PART>
        <START_END_PARAM ON_END_MENU="Karte" START_NEXT_LEVEL="1"/>
    </STORY_PART>
    <STORY_PART NAME="STORY_2" UNLOCK_TMP="1">
        <NEEDED_UNLOCKS>"|KAPITEL_1|"</NEEDED_UNLOCKS>
        <SWITCH/>
    </STORY_PART>
</STORY>)";

TEST_F(StoryManagerTest, ReadsTemplatesAndSequencesInFileOrder) {
    Orvo::XMLNode root = parse(storyManagerFile);
    StoryManager& manager = StoryManager::getInstance();
    manager.loadStory(root);
    ASSERT_EQ(manager.getTemplates().size(), 2u);
    ASSERT_NE(manager.findVorlage(L"text"), nullptr);
    EXPECT_EQ(manager.findVorlage(L"fehlt"), nullptr);
    // A template may copy an earlier one.
    EXPECT_EQ(manager.findVorlage(L"text")->getPositions().size(), 2u);
    ASSERT_EQ(manager.getParts().size(), 3u);
    EXPECT_EQ(manager.getParts()[1]->getName(), L"STORY_1");
    StoryPart& first = *manager.getParts()[1];
    EXPECT_EQ(first.getSwitches().size(), 3u);
    StoryPartPart* lower = first.findPartPart(L"unten");
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->getTextId(), L"TXT");
    EXPECT_FALSE(lower->isVisible());
    EXPECT_EQ(first.getParameters().endMenu, L"Karte");
}

TEST_F(StoryManagerTest, NextSequenceIsTheFirstUnseenWhoseNeedsAreMet) {
    Orvo::XMLNode root = parse(storyManagerFile);
    StoryManager& manager = StoryManager::getInstance();
    manager.loadStory(root);
    EXPECT_EQ(manager.startNextPart(nullptr), nullptr);

    storytest::FakeStoryProfile profile;
    // The sequence without switches is marked seen with its pre unlocks,
    // then passed over.
    StoryPart* started = manager.startNextPart(&profile);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->getName(), L"STORY_1");
    EXPECT_EQ(started->getCurrentSwitch(), 0);
    EXPECT_EQ(profile.added, (std::vector<std::wstring>{L"STORY_LEER", L"LEER_GESEHEN", L"STORY_1", L"P", L"~TP"}));

    // STORY_2 waits for KAPITEL_1, which STORY_1 unlocks at its end.
    EXPECT_EQ(manager.startNextPart(&profile), nullptr);
    started->applyUnlocksPost(profile);
    profile.added.clear();
    StoryPart* second = manager.startNextPart(&profile);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getName(), L"STORY_2");
    EXPECT_EQ(profile.added, (std::vector<std::wstring>{L"~STORY_2"}));
    // Everything seen: nothing more.
    EXPECT_EQ(manager.startNextPart(&profile), nullptr);
}

TEST_F(StoryManagerTest, SequencePlaysThroughToItsEndHeadless) {
    storytest::StoryMusicRecorder music;
    Orvo::XMLNode root = parse(storyManagerFile);
    StoryManager& manager = StoryManager::getInstance();
    manager.loadStory(root);
    storytest::FakeStoryProfile profile;
    profile.unlocked.insert(L"STORY_LEER");
    StoryPart* story = manager.startNextPart(&profile);
    ASSERT_NE(story, nullptr);
    StoryPartPart* stage = story->findPartPart(L"buehne");
    EXPECT_TRUE(stage->isVisible());
    EXPECT_EQ(music.heard, (std::vector<std::wstring>{L"pause std", L"play abenteuer"}));

    // The game's loop: a frame of 1/60 s, drawn each time; it clicks once
    // the sequence waits for a click.
    orvo::testing::RecordingSprite sprite;
    sprite.recordRects = true;
    const Orvo::FRect window(0, 0, 800, 600);
    bool ended = false;
    int frames = 0;
    std::vector<int> switchFrames;
    int lastSwitch = story->getCurrentSwitch();
    for (; frames < 600 && !ended; ++frames) {
        ended = story->update(1.0f / 60.0f);
        story->drawIntoWindow(window, 1.0, &sprite);
        if (story->getCurrentSwitch() != lastSwitch) {
            lastSwitch = story->getCurrentSwitch();
            switchFrames.push_back(frames);
        }
        if (!ended && story->getSwitches()[static_cast<size_t>(story->getCurrentSwitch())].trigger == 2) {
            ended = story->onClick(0.5f, 0.5f);
        }
    }
    EXPECT_TRUE(ended);
    // Half a second, then one more second (to the frame).
    ASSERT_EQ(switchFrames.size(), 2u);
    EXPECT_NEAR(switchFrames[0], 30, 1);
    EXPECT_NEAR(switchFrames[1], 90, 1);
    EXPECT_EQ(story->getCurrentSwitch(), 3);
    // The stage had blended to its second position (its own, after the
    // template's) by then.
    EXPECT_FLOAT_EQ(stage->getRectValue().x, 0.5f);
    EXPECT_FLOAT_EQ(stage->getLastScreenRect().x_min, 400.0f);
    EXPECT_TRUE(story->findPartPart(L"unten")->isVisible());
    EXPECT_EQ(music.heard, (std::vector<std::wstring>{L"pause std", L"play abenteuer", L"stop", L"resume std"}));

    // The game applies the end: STORY_2 comes next.
    story->applyUnlocksPost(profile);
    StoryPart* next = manager.startNextPart(&profile);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getName(), L"STORY_2");
}

TEST_F(StoryManagerTest, UnreadableStoryFileLeavesNoSequences) {
    StoryManager& manager = StoryManager::getInstance();
    EXPECT_FALSE(manager.loadStoryFile(L"data/Story/gibt_es_nicht.str"));
    EXPECT_TRUE(manager.getParts().empty());
    storytest::FakeStoryProfile profile;
    EXPECT_EQ(manager.startNextPart(&profile), nullptr);
}

}  // namespace
