// The data lint of the game's sounds, read from the built archive: every cue
// the program plays by a fixed name and every cue the data names (the game
// styles and their default cues, map buildings, particles, menu links,
// story) is defined in the sound bank it is played from, and every cue's
// wave is in its wave bank.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/sound/sound_interface.h"
#include "game/app/tests/gui_data_support.h"
#include "game/table/style/game_style.h"
#include "testing/reset.h"

namespace {

using guidata::attributeOf;
using guidata::narrow;
using Orvo::XMLNode;

constexpr const wchar_t* SCL_EFFECTS = L"Soundbank_Effects";
constexpr const wchar_t* SCL_MUSIC = L"Soundbank_Music";

// Cues the program plays by a fixed name on the default bank: the menus'
// clicks and hover, the results, the shop, the achievements, the god powers
// and the fallbacks of the game style's undo and shuffle cues.
const wchar_t* const SCL_CODE_EFFECT_CUES[] = {
    L"KLICK",       L"KLICK2",        L"OverButton",          L"COUNT_POINTS",
    L"BUY_JOKER",   L"BUY_WILDCARDS", L"ACHIVEMENT_UNLOCKED", L"GOD_0_READY",
    L"GOD_1_READY", L"GOD_2_READY",   L"GOD_3_READY",         L"UNDO",
    L"MIX",         L"MOVE",          L"ERROR_MOVE"};
// The music channels of the sound-bank music and the MP3 fallback.
const wchar_t* const SCL_CODE_MUSIC_CUES[] = {L"MENU", L"INGAME", L"AUSWAHL"};

struct SclCue {
    std::wstring waveBank;
    std::wstring wave;
};

void sclForEachNode(const XMLNode& node, const std::function<void(const XMLNode&)>& visit) {
    visit(node);
    for (const auto& child : node.children) sclForEachNode(*child, visit);
}

// The wave names of a wave bank file (docs/sound-formats.md); empty when the
// file is not a readable bank.
bool sclWaveNames(const std::vector<uint8_t>& bytes, std::wstring& bankName, std::set<std::wstring>& names) {
    size_t at = 8;
    auto u32 = [&](uint32_t& value) {
        if (at + 4 > bytes.size()) return false;
        value = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                uint32_t(bytes[at + 3]) << 24;
        at += 4;
        return true;
    };
    auto text = [&](std::wstring& out) {
        uint32_t length = 0;
        if (!u32(length) || at + length > bytes.size()) return false;
        out.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
        return true;
    };
    uint32_t version = 0, count = 0;
    if (bytes.size() < 8 || std::string(bytes.begin(), bytes.begin() + 8) != "ORVOWAVB") return false;
    if (!u32(version) || !text(bankName) || !u32(count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        std::wstring name;
        uint32_t length = 0;
        if (!text(name) || !u32(length) || at + length > bytes.size()) return false;
        at += length;
        names.insert(name);
    }
    return true;
}

class SoundCueLintTest : public ::testing::Test {
protected:
    void SetUp() override {
        orvo::testing::resetAllForTests();
        ASSERT_TRUE(guidata::useShippedArchive()) << "ORVO_TEST_DATA is not set";
        XMLNode description;
        ASSERT_TRUE(Orvo::loadConfig(description, Orvo::SOUND_DESCRIPTION_FILE, Orvo::CONFIG_SOURCE_FILE));
        defaultBank = attributeOf(description, L"DEFAULT_SOUNDBANK");
        for (const auto& child : description.children) {
            const XMLNode* file = child->getChild(L"FILE");
            if (file == nullptr) continue;
            const std::wstring name = attributeOf(*child, L"NAME"), path = attributeOf(*file, L"FILENAME");
            if (child->name == L"SOUND_BANK") readSoundBank(name, path);
            if (child->name == L"WAVE_BANK") readWaveBank(name, path);
        }
    }
    void TearDown() override { orvo::testing::resetAllForTests(); }

    void readSoundBank(const std::wstring& name, const std::wstring& path) {
        XMLNode bank;
        ASSERT_TRUE(Orvo::loadConfig(bank, path, Orvo::CONFIG_SOURCE_FILE)) << narrow(path);
        for (const auto& cue : bank.children) {
            if (cue->name != L"CUE") continue;
            cues[name][attributeOf(*cue, L"NAME")] = {attributeOf(*cue, L"WAVE_BANK"), attributeOf(*cue, L"WAVE")};
        }
    }
    void readWaveBank(const std::wstring& name, const std::wstring& path) {
        Orvo::File file(path);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(file.open(path, nullptr) && file.readAll(bytes)) << narrow(path) << " is not in the archive";
        std::wstring inside;
        ASSERT_TRUE(sclWaveNames(bytes, inside, waves[name])) << narrow(path) << " is not a wave bank";
        EXPECT_EQ(inside, name) << narrow(path) << ": the cues look the bank up by the name inside the file";
    }

    void expectCue(const std::wstring& bank, const std::wstring& cue, const std::wstring& where) {
        const auto found = cues.find(bank);
        EXPECT_TRUE(found != cues.end() && found->second.count(cue) == 1)
            << narrow(where) << " plays the cue \"" << narrow(cue) << "\", missing in " << narrow(bank);
    }

    static XMLNode load(const std::wstring& path) {
        XMLNode root;
        EXPECT_TRUE(Orvo::loadConfig(root, path, Orvo::CONFIG_SOURCE_FILE)) << narrow(path) << " is not in the archive";
        return root;
    }

    std::wstring defaultBank;
    std::map<std::wstring, std::map<std::wstring, SclCue>> cues;
    std::map<std::wstring, std::set<std::wstring>> waves;
};

TEST_F(SoundCueLintTest, EveryCueTheProgramPlaysExists) {
    EXPECT_EQ(defaultBank, SCL_EFFECTS);
    for (const wchar_t* cue : SCL_CODE_EFFECT_CUES) expectCue(defaultBank, cue, L"the program");
    for (const wchar_t* cue : SCL_CODE_MUSIC_CUES) expectCue(SCL_MUSIC, cue, L"the music");
}

TEST_F(SoundCueLintTest, EveryCueTheDataNamesExists) {
    size_t named = 0;
    // The game styles' cues, read as the game reads them; a style without
    // its own SOUNDS plays the default names.
    XMLNode styles = load(L"data\\styles.sty");
    std::vector<std::unique_ptr<Solitaire::GameStyle>> gameStyles;
    gameStyles.push_back(std::make_unique<Solitaire::GameStyle>(L"defaults"));
    for (const auto& child : styles.children)
        if (child->name == L"GAMESTYLE") gameStyles.push_back(std::make_unique<Solitaire::GameStyle>(*child));
    EXPECT_GT(gameStyles.size(), 1u);
    for (const auto& style : gameStyles) {
        for (uint32_t sound = 0; sound < Solitaire::SOUND_COUNT; ++sound) {
            if (style->getSound(sound).empty()) continue;
            expectCue(defaultBank, style->getSound(sound), L"the game style " + style->getName());
            ++named;
        }
    }
    // A chapter's building plays the cue of its window's name when it first
    // shows on the map.
    XMLNode menus = load(guidata::MENUS_FILE);
    for (const std::wstring& file : guidata::guiFilesOf(menus)) {
        sclForEachNode(load(file), [&](const XMLNode& node) {
            const std::wstring name = attributeOf(node, L"NAME");
            if (node.name == L"WINDOW" && name.rfind(L"BUILDING_", 0) == 0) {
                expectCue(defaultBank, name, file);
                ++named;
            }
        });
    }
    // Menu links that play a sound.
    sclForEachNode(menus, [&](const XMLNode& node) {
        if (attributeOf(node, L"TYPE") != L"SOUND") return;
        expectCue(attributeOf(node, L"SOUNDBANK"), attributeOf(node, L"CUE"), guidata::MENUS_FILE);
    });
    // Particles that start a sound.
    for (const wchar_t* path : {L"data\\Partikel.par", L"data\\Level\\Partikel.par"}) {
        XMLNode particles;
        if (!Orvo::loadConfig(particles, path, Orvo::CONFIG_SOURCE_FILE)) continue;
        sclForEachNode(particles, [&](const XMLNode& node) {
            if (node.findAttribute(L"SOUND") != nullptr) expectCue(defaultBank, attributeOf(node, L"SOUND"), path);
        });
    }
    // The story: its music on the music bank, its sounds on the default bank.
    sclForEachNode(load(L"data\\Story\\Story.str"), [&](const XMLNode& node) {
        if (node.findAttribute(L"MUSIK") != nullptr) expectCue(SCL_MUSIC, attributeOf(node, L"MUSIK"), L"the story");
        if (node.findAttribute(L"PLAY_SOUND") != nullptr)
            expectCue(defaultBank, attributeOf(node, L"PLAY_SOUND"), L"the story");
        if (node.name == L"SOUNDS")
            for (const auto& value : node.values) expectCue(defaultBank, value->getValue(), L"the story");
    });
    EXPECT_GT(named, 30u) << "the styles and the map name the table's and the buildings' cues";
}

TEST_F(SoundCueLintTest, EveryCueHasItsWave) {
    ASSERT_FALSE(cues.empty());
    for (const auto& [bank, bankCues] : cues) {
        for (const auto& [name, cue] : bankCues) {
            const auto found = waves.find(cue.waveBank);
            ASSERT_TRUE(found != waves.end())
                << narrow(bank) << " " << narrow(name) << ": unknown wave bank " << narrow(cue.waveBank);
            EXPECT_EQ(found->second.count(cue.wave), 1u) << narrow(bank) << " " << narrow(name) << ": no wave \""
                                                         << narrow(cue.wave) << "\" in " << narrow(cue.waveBank);
        }
    }
}

}  // namespace
