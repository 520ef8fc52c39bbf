// The data lint of the shipped story, read from the built archive: the
// sequences the game can start exist and come one after the other as the
// campaign's chapters are finished; every picture, text, tutorial, sound
// cue, particle emitter and unlock they name exists; and every switch
// addresses a part-part of its sequence and an entry its lists have.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/xml_node.h"
#include "engine/resources/language_manager.h"
#include "engine/resources/textures/texture_manager.h"
#include "game/app/tests/gui_data_support.h"
#include "game/progress/story/story_manager.h"
#include "game/progress/story/story_part.h"
#include "game/progress/story/story_part_part.h"
#include "testing/reset.h"

namespace {

using guidata::attributeOf;
using guidata::narrow;
using Orvo::XMLNode;
using Solitaire::StoryManager;
using Solitaire::StoryPart;
using Solitaire::StoryPartPart;

const wchar_t* const SDL_LANGUAGES[] = {L"DE", L"EN"};

void sdlForEachNode(const XMLNode& node, const std::function<void(const XMLNode&)>& visit) {
    visit(node);
    for (const auto& child : node.children) sdlForEachNode(*child, visit);
}

// A profile's unlocks as the story sees them.
struct SdlProfile : Solitaire::StoryUnlocks {
    bool isUnlocked(const std::wstring& name) const override { return unlocked.count(name) != 0; }
    void addUnlock(const std::wstring& name, bool) override { unlocked.insert(name); }
    std::set<std::wstring> unlocked;
};

class StoryDataLintTest : public ::testing::Test {
protected:
    void SetUp() override {
        orvo::testing::resetAllForTests();
        ASSERT_TRUE(guidata::useShippedArchive()) << "ORVO_TEST_DATA is not set";
        ASSERT_TRUE(Orvo::loadConfig(storyFile, Solitaire::STORY_FILE, Orvo::CONFIG_SOURCE_FILE));
        ASSERT_TRUE(Orvo::loadConfig(catalogue, L"data\\level\\level.dat", Orvo::CONFIG_SOURCE_FILE));
        for (const auto& category : catalogue.children) {
            if (category->name != L"KATEGORIE" || attributeOf(*category, L"NAME") != L"KAMPAGNE") continue;
            for (const auto& game : category->children) chapters += game->name == L"GAME" ? 1u : 0u;
        }
        StoryManager::getInstance().loadStory(storyFile);
        std::set<std::wstring> parts;
        for (const auto& part : StoryManager::getInstance().getParts()) parts.insert(part->getName());
        while (parts.count(L"STORY_KAPITEL_" + std::to_wstring(toldChapters) + L"_START")) ++toldChapters;
    }
    void TearDown() override { orvo::testing::resetAllForTests(); }

    // Names of the values or attributes found anywhere in a file.
    static std::set<std::wstring> namesIn(const wchar_t* file, const wchar_t* node, const wchar_t* key) {
        XMLNode root;
        EXPECT_TRUE(Orvo::loadConfig(root, file, Orvo::CONFIG_SOURCE_FILE)) << narrow(file);
        std::set<std::wstring> out;
        sdlForEachNode(root, [&](const XMLNode& n) {
            if (n.name == node && n.findAttribute(key)) out.insert(attributeOf(n, key));
        });
        return out;
    }

    XMLNode storyFile, catalogue;
    // The catalogue's campaign chapters, and the chapters the story tells
    // (those with a start sequence, counted from 0).
    size_t chapters = 0;
    size_t toldChapters = 0;
};

// The game starts the first unseen sequence whose needs the profile holds,
// whenever the map opens or a campaign level is about to be dealt; the
// program itself grants "KAPITEL_<n>_FINISHED" when a chapter wins its medal.
// Finishing the chapters one by one must bring every chapter's start and end
// sequence, in that order, and nothing before its time.
TEST_F(StoryDataLintTest, EveryChapterHasItsSequencesAndTheyComeInCampaignOrder) {
    ASSERT_GT(chapters, 0u) << "the catalogue has no campaign";
    EXPECT_GE(toldChapters, chapters) << "the story does not tell every chapter of the campaign";
    StoryManager& manager = StoryManager::getInstance();
    SdlProfile profile;
    std::vector<std::wstring> played;
    const auto playAllDue = [&] {
        played.clear();
        while (StoryPart* part = manager.startNextPart(&profile)) {
            played.push_back(part->getName());
            part->stop();
            part->applyUnlocksPost(profile);
            part->applyUnlocksPostPost(profile);
        }
    };
    // A new player sees the first chapter's start; each finished chapter
    // brings its end and the next chapter's start.
    playAllDue();
    EXPECT_EQ(played, std::vector<std::wstring>{L"STORY_KAPITEL_0_START"}) << "before the first game";
    for (size_t c = 0; c < toldChapters; ++c) {
        profile.unlocked.insert(L"KAPITEL_" + std::to_wstring(c) + L"_FINISHED");
        playAllDue();
        std::vector<std::wstring> expected{L"STORY_KAPITEL_" + std::to_wstring(c) + L"_ENDE"};
        if (c + 1 < toldChapters) expected.push_back(L"STORY_KAPITEL_" + std::to_wstring(c + 1) + L"_START");
        EXPECT_EQ(played, expected) << "when chapter " << c << " is finished";
    }
    // Every sequence of the file has been shown once.
    for (const auto& part : manager.getParts())
        EXPECT_TRUE(profile.isUnlocked(part->getName())) << narrow(part->getName()) << " is never shown";

    // Each chapter's building appears on the map, and the last sequence
    // lights the fireworks.
    for (size_t c = 0; c < toldChapters; ++c) {
        const std::wstring building = L"BUILDING_0" + std::to_wstring(c);
        EXPECT_TRUE(profile.isUnlocked(building)) << "the story never shows " << narrow(building);
    }
    EXPECT_TRUE(profile.isUnlocked(L"FIREWORKS"));
}

// Every name a sequence waits for or grants is one the program, the map or
// the story itself knows; a misspelt one would hold a sequence back forever.
TEST_F(StoryDataLintTest, UnlocksNameChaptersBuildingsAndSequencesThatExist) {
    std::set<std::wstring> known = {L"FIREWORKS"};
    for (size_t c = 0; c < chapters; ++c) known.insert(L"KAPITEL_" + std::to_wstring(c) + L"_FINISHED");
    // A chapter the story tells ahead of the catalogue gets its record and
    // its building on the map with it.
    for (size_t c = chapters; c < toldChapters; ++c) {
        known.insert(L"KAPITEL_" + std::to_wstring(c) + L"_FINISHED");
        known.insert(L"BUILDING_0" + std::to_wstring(c));
    }
    for (const auto& part : StoryManager::getInstance().getParts()) known.insert(part->getName());
    XMLNode map;
    ASSERT_TRUE(Orvo::loadConfig(map, L"data\\gui\\levelselect.gui", Orvo::CONFIG_SOURCE_FILE));
    sdlForEachNode(map, [&](const XMLNode& node) {
        const std::wstring name = attributeOf(node, L"NAME");
        if (node.name == L"WINDOW" && (name.find(L"BUILDING_") != std::wstring::npos || name.find(L"LA_ANI_OBJ_") == 0))
            known.insert(name);
    });
    sdlForEachNode(catalogue, [&](const XMLNode& node) {
        for (const wchar_t* key : {L"UNLOCKS", L"UNLOCKS_PRE"})
            if (node.findAttribute(key)) known.insert(attributeOf(node, key));
    });
    for (const auto& node : storyFile.children) {
        if (node->name != L"STORY_PART") continue;
        const std::wstring part = attributeOf(*node, L"NAME");
        for (const std::wstring& needed : guidata::valuesOf(*node, L"NEEDED_UNLOCKS"))
            EXPECT_TRUE(known.count(needed)) << narrow(part) << " waits for the unknown " << narrow(needed);
        for (const wchar_t* key : {L"UNLOCK_POST", L"UNLOCK_PRE", L"UNLOCK_TMP_POST", L"UNLOCK_TMP_PRE",
                                   L"UNLOCK_POST_POST", L"UNLOCK_TMP_POST_POST"}) {
            std::vector<std::wstring> names = guidata::valuesOf(*node, key);
            if (node->findAttribute(key)) names.push_back(attributeOf(*node, key));
            for (const std::wstring& name : names) {
                EXPECT_TRUE(known.count(name)) << narrow(part) << " grants the unknown " << narrow(name);
            }
        }
    }
}

// Pictures: every animation a part-part shows was loaded from the story's
// animation file, and every picture file that file names is in the archive.
TEST_F(StoryDataLintTest, EveryPictureIsLoadedAndItsFileIsInTheArchive) {
    Orvo::TextureManager& textures = *Orvo::TextureManager::getInstance();
    std::set<std::wstring> named;
    sdlForEachNode(storyFile, [&](const XMLNode& node) {
        if (node.name == L"PART_PART" && node.findAttribute(L"ANIMATION"))
            named.insert(attributeOf(node, L"ANIMATION"));
    });
    ASSERT_FALSE(named.empty()) << "the story shows no pictures";
    for (const std::wstring& name : named)
        EXPECT_NE(textures.getAnimation(name), nullptr) << "no animation " << narrow(name);
    for (const auto& part : StoryManager::getInstance().getParts())
        for (const auto& partPart : part->getPartParts())
            EXPECT_TRUE(partPart->getAnimation() != nullptr || !partPart->getTextId().empty())
                << narrow(part->getName()) << ": " << narrow(partPart->getName()) << " shows nothing";

    for (const auto& node : storyFile.children) {
        if (node->name != L"ANIMATIONEN_FILE") continue;
        const std::wstring file = attributeOf(*node, L"FILE");
        for (const std::wstring& picture : namesIn(file.c_str(), L"FILE", L"FILENAME"))
            EXPECT_TRUE(Orvo::fileExists(picture, nullptr)) << narrow(file) << " names the missing " << narrow(picture);
    }
}

// Switches address part-parts by name and list entries by index; a wrong
// name or an index past the list changes nothing without a word.
TEST_F(StoryDataLintTest, EverySwitchAddressesAPartPartAndEntriesItHas) {
    for (const auto& part : StoryManager::getInstance().getParts()) {
        const std::string where = narrow(part->getName());
        ASSERT_FALSE(part->getSwitches().empty()) << where << " has no switch and is never shown";
        if (!part->getSkipPart().empty()) {
            EXPECT_NE(part->findPartPart(part->getSkipPart()), nullptr) << where << ": no skip part";
        }
        for (const auto& partPart : part->getPartParts()) {
            EXPECT_EQ(partPart->getRelativeToName().empty(), partPart->getRelativeTo() == nullptr)
                << where << ": " << narrow(partPart->getName()) << " is relative to a missing part-part";
        }
        for (const Solitaire::StorySwitch& sw : part->getSwitches()) {
            for (const Solitaire::StorySwitchParam& param : sw.params) {
                const StoryPartPart* target = part->findPartPart(param.partPartName);
                ASSERT_NE(target, nullptr) << where << " switches the missing " << narrow(param.partPartName);
                const std::string what = where + ": " + narrow(param.partPartName);
                if (param.position != Solitaire::STORY_NO_CHANGE) {
                    EXPECT_LT(param.position, target->getPositions().size()) << what << " position";
                }
                if (param.texRect != Solitaire::STORY_NO_CHANGE) {
                    EXPECT_LT(param.texRect, target->getTexRects().size()) << what << " texture rectangle";
                }
                if (param.color != Solitaire::STORY_NO_CHANGE) {
                    EXPECT_LT(param.color, target->getColors().size()) << what << " colour";
                }
                if (param.startMusic) {
                    EXPECT_FALSE(target->getMusic().empty()) << what << " starts no music";
                }
            }
        }
    }
}

// Texts in both languages; tutorials the story starts exist; sound cues in
// the effects bank, the story's music in the music bank; emitters among the
// particle templates.
TEST_F(StoryDataLintTest, TextsTutorialsCuesAndEmittersExist) {
    Orvo::LanguageManager texts;
    XMLNode textsFile;
    ASSERT_TRUE(Orvo::loadConfig(textsFile, L"data\\texte.lng", Orvo::CONFIG_SOURCE_FILE));
    texts.loadTexts(textsFile);
    const auto hasText = [&](const wchar_t* language, const std::wstring& id) {
        const auto found = texts.getLanguages().find(language);
        return found != texts.getLanguages().end() && found->second.find(id) != nullptr;
    };
    const std::set<std::wstring> tutorials = namesIn(L"data\\loctutorials.tut", L"USER_TUTORIAL", L"NAME");
    const std::set<std::wstring> cues = namesIn(L"data\\sounds\\effects.ssb", L"CUE", L"NAME");
    const std::set<std::wstring> emitters = namesIn(L"data\\partikel.par", L"EMITTER_VORLAGE", L"NAME");
    const std::set<std::wstring> music = namesIn(L"data\\sounds\\music.ssb", L"CUE", L"NAME");
    size_t textCount = 0;
    sdlForEachNode(storyFile, [&](const XMLNode& node) {
        if (const Orvo::XMLAttribute* id = node.findAttribute(L"TEXT_ID")) {
            ++textCount;
            for (const wchar_t* language : SDL_LANGUAGES)
                EXPECT_TRUE(hasText(language, id->getValue())) << narrow(id->getValue()) << " in " << narrow(language);
        }
        if (node.name == L"START_END_PARAM" && node.findAttribute(L"TUTORIAL")) {
            EXPECT_TRUE(tutorials.count(attributeOf(node, L"TUTORIAL"))) << narrow(attributeOf(node, L"TUTORIAL"));
        }
        if (node.findAttribute(L"PLAY_SOUND")) {
            EXPECT_TRUE(cues.count(attributeOf(node, L"PLAY_SOUND"))) << narrow(attributeOf(node, L"PLAY_SOUND"));
        }
        if (node.findAttribute(L"MUSIK")) {
            EXPECT_TRUE(music.count(attributeOf(node, L"MUSIK")))
                << "no story music " << narrow(attributeOf(node, L"MUSIK")) << " in Soundbank_Music";
        }
        if (node.findAttribute(L"PARTIKEL_EMITTER")) {
            EXPECT_TRUE(emitters.count(attributeOf(node, L"PARTIKEL_EMITTER")))
                << narrow(attributeOf(node, L"PARTIKEL_EMITTER"));
        }
    });
    EXPECT_GT(textCount, 0u);
    // The game starts "STORY" with every sequence; its strip holds the
    // story picture.
    EXPECT_TRUE(tutorials.count(L"STORY")) << "no tutorial STORY";
}

}  // namespace
