// The table's look as shipped, read from the built archive: every picture a
// background or particle animation names is packed, every flight path a
// table style names exists, every cue a game style (or the evaluation) plays
// is in the default sound bank with its wave, and every emitter the game
// spawns by name is a template whose events and animations resolve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/core/xml_node.h"
#include "game/table/flight/fly_splines.h"
#include "game/table/particles/sol_partikel_manager.h"
#include "game/table/style/game_style.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style.h"
#include "platform/os/folders.h"
#include "testing/reset.h"

namespace {

using Solitaire::GameStyle;
using Solitaire::SolPartikelManager;

// Each wide character is cut to one char, so only plain ASCII text comes through unchanged. The
// result serves failure messages, and also the wave lookup in defaultBankCues, where the bank file
// holds its names as bytes.
std::string lookLintNarrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// A missing key and a key with an empty value both come back as empty text. Callers therefore test
// for emptiness and cannot tell the two cases apart.
std::wstring lookLintAttribute(const Orvo::XMLNode& node, const wchar_t* key) {
    const Orvo::XMLAttribute* a = node.findAttribute(key);
    return a ? a->getValue().str() : std::wstring();
}

// Emitters the game application spawns by fixed name (the card sets' own
// names are asked of the shipped card sets).
const std::vector<std::wstring> LOOK_LINT_APP_EMITTERS = {
    L"TIPP_READY_EMITTER",
    L"TIPP_READY_EMITTER_ERINNERN",
    L"GOD_READY_EMITTER",
    L"GOD_READY_EMITTER_ERINNERN",
    L"SOLITAIRE_ACHIVE_PARTIKEL_BRONZE",
    L"SOLITAIRE_ACHIVE_PARTIKEL_SILBER",
    L"SOLITAIRE_ACHIVE_PARTIKEL_GOLD",
    L"FIREWORKS",
};

// Cues the evaluation plays by fixed name beside the game style's.
const std::vector<std::wstring> LOOK_LINT_FIXED_CUES = {L"COUNT_POINTS"};

// The fixture mounts the built archive afresh for each test. Its static helpers report through
// gtest's non-fatal checks, so one broken file or cue does not hide the others.
class TableLookLintTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The state is reset here as well as in TearDown, so whatever another test in the same
        // process left behind cannot reach this one.
        orvo::testing::resetAllForTests();
        Orvo::resetFileSystem();
        const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA");
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown. The
        // dereference of the variable below is thus reached only when it holds a value.
        ASSERT_TRUE(run.has_value()) << "ORVO_TEST_DATA is not set";
        Orvo::getFileSystem().addGOB(
            new Orvo::GOBFile(L"BASEGOB", platform::os::fromNativePath(*run + "/brannik.gob"), 0));
        Orvo::getFileSystem().buildDefaultOrder(0);
    }
    // The particle library and the flight path list outlive a test object, and tests fill them
    // from the archive. They are emptied here, so a test that needs them must load them itself.
    void TearDown() override {
        SolPartikelManager::resetForTests();
        Solitaire::FlySpline::getList().clear();
        Orvo::resetFileSystem();
        orvo::testing::resetAllForTests();
    }

    static Orvo::XMLNode load(const std::wstring& path) {
        Orvo::XMLNode node;
        // A failed load is recorded without stopping the test, and the node is returned as it
        // stands. Callers go on with it, so one unreadable file can bring follow-up failures.
        EXPECT_TRUE(Orvo::loadConfig(node, path, Orvo::CONFIG_SOURCE_FILE)) << lookLintNarrow(path);
        return node;
    }
    static bool packed(const std::wstring& path) { return Orvo::fileExists(path, nullptr); }

    // Every FILE FILENAME below the node is packed.
    static void expectFilesPacked(const Orvo::XMLNode& node, const std::wstring& where) {
        // Only the children are examined, not the node passed in. A FILE element handed over
        // directly would not have its own FILENAME tested.
        for (const auto& child : node.children) {
            if (child->name == L"FILE") {
                const std::wstring file = lookLintAttribute(*child, L"FILENAME");
                EXPECT_TRUE(packed(file)) << lookLintNarrow(file) << " named by " << lookLintNarrow(where);
            }
            // The descent goes on below FILE elements too, and keeps the same origin text so that
            // a failure deep in the tree still names the configuration file.
            expectFilesPacked(*child, where);
        }
    }

    // Names of the waves in a wave bank file (docs/sound-formats.md).
    static std::set<std::string> waveNames(const std::wstring& path) {
        std::set<std::string> names;
        Orvo::File file(path);
        if (!file.open(path, nullptr)) {
            // The function returns a value, so the fatal ASSERT macros, which return void, cannot
            // be used in it. It records a failure and returns what it has, here an empty set.
            ADD_FAILURE() << "no wave bank " << lookLintNarrow(path);
            return names;
        }
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(file.readAll(bytes));
        size_t at = 0;
        // Reads four bytes, lowest first, and moves the position on: 2C 01 00 00 gives 300. With
        // fewer than four bytes left it returns false and leaves both the position and the output
        // alone.
        const auto u32 = [&](uint32_t& out) {
            if (at + 4 > bytes.size()) return false;
            // Each byte is widened to uint32_t before the shift. Left as uint8_t it would be
            // promoted to signed int, and a high top byte shifted by 24 would run into the sign
            // bit.
            out = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                  uint32_t(bytes[at + 3]) << 24;
            at += 4;
            return true;
        };
        // A text is a 32-bit length followed by that many bytes, without a terminator. Length 3
        // with "abc" moves the position by 7. If the length reaches past the end the result is
        // false, though the position already stands behind the length.
        const auto text = [&](std::string& out) {
            uint32_t n = 0;
            if (!u32(n) || at + n > bytes.size()) return false;
            out.assign(reinterpret_cast<const char*>(bytes.data() + at), n);
            at += n;
            return true;
        };
        // The size is tested first, so that memcmp is never given fewer than the eight bytes it
        // compares.
        if (bytes.size() < 8 || std::memcmp(bytes.data(), "ORVOWAVB", 8) != 0) {
            ADD_FAILURE() << lookLintNarrow(path) << " is no wave bank";
            return names;
        }
        at = 8;
        uint32_t version = 0, count = 0;
        std::string bankName;
        // The reads must stay in this order, as each starts where the one before ended. The bank
        // name has a varying length, so it has to be read to reach the count, although its text is
        // not used.
        if (!u32(version) || !text(bankName) || !u32(count)) {
            ADD_FAILURE() << lookLintNarrow(path) << " is cut off";
            return names;
        }
        // The count comes from the file and is not relied on for the bounds: if it is too large,
        // the first read past the end fails and ends the loop. The names gathered until then are
        // still returned.
        for (uint32_t i = 0; i < count; ++i) {
            std::string name, wave;
            if (!text(name) || !text(wave)) {
                ADD_FAILURE() << lookLintNarrow(path) << " is cut off at wave " << i;
                break;
            }
            // The second text of an entry is read only to move the position to the next entry; the
            // first is the name that cues refer to.
            names.insert(name);
        }
        return names;
    }

    // Cue name to whether its wave is in its wave bank, for the default bank.
    static std::map<std::wstring, bool> defaultBankCues() {
        std::map<std::wstring, bool> cues;
        Orvo::XMLNode sounds = load(L"data\\Sounds\\sounds.snd");
        const std::wstring defaultBank = lookLintAttribute(sounds, L"DEFAULT_SOUNDBANK");
        std::map<std::wstring, std::wstring> waveBankFiles;
        std::wstring soundBankFile;
        // The whole list is gone through before any cue is resolved, so a wave bank may stand
        // after the sound bank that uses it. If two wave banks share a name, the later file wins.
        for (const auto& child : sounds.children) {
            const Orvo::XMLNode* file = child->getChild(L"FILE");
            const std::wstring path = file ? lookLintAttribute(*file, L"FILENAME") : std::wstring();
            if (child->name == L"WAVE_BANK") waveBankFiles[lookLintAttribute(*child, L"NAME")] = path;
            if (child->name == L"SOUND_BANK" && lookLintAttribute(*child, L"NAME") == defaultBank) soundBankFile = path;
        }
        EXPECT_FALSE(soundBankFile.empty()) << "no default sound bank";
        // The empty map tells the caller that no bank was found. After this, expectCue reports
        // each cue it is asked for as not in the bank.
        if (soundBankFile.empty()) return cues;
        std::map<std::wstring, std::set<std::string>> waves;
        Orvo::XMLNode bank = load(soundBankFile);
        for (const auto& cue : bank.children) {
            if (cue->name != L"CUE") continue;
            const std::wstring waveBank = lookLintAttribute(*cue, L"WAVE_BANK");
            // Each wave bank file is read once, at the first cue that names it, and its names are
            // kept for the following cues.
            if (!waves.count(waveBank)) {
                const auto file = waveBankFiles.find(waveBank);
                // A bank name that the sounds file does not list gets an empty set. Its cues then
                // enter the map as false instead of being left out.
                waves[waveBank] = file == waveBankFiles.end() ? std::set<std::string>() : waveNames(file->second);
            }
            // The flag is false when the cue exists but its wave does not, while an unknown cue
            // has no entry at all. expectCue depends on this difference for its two messages.
            cues[lookLintAttribute(*cue, L"NAME")] =
                waves[waveBank].count(lookLintNarrow(lookLintAttribute(*cue, L"WAVE"))) > 0;
        }
        return cues;
    }

    // Separates a cue that the bank lacks from one whose wave is missing. Both failures are
    // non-fatal, so loops over many cues report each bad one.
    static void expectCue(const std::map<std::wstring, bool>& cues, const std::wstring& cue, const std::string& user) {
        const auto found = cues.find(cue);
        if (found == cues.end()) {
            ADD_FAILURE() << "cue " << lookLintNarrow(cue) << " of " << user << " is not in the default sound bank";
            return;
        }
        EXPECT_TRUE(found->second) << "cue " << lookLintNarrow(cue) << " of " << user << " names a missing wave";
    }
};

// The configuration format parts attributes at blanks only: a tag broken
// over lines turns the next attribute's name into "\n\tNAME", and the key
// is silently never read.
TEST_F(TableLookLintTest, NoAttributeNameOfTheLookFilesCarriesALineBreakOrTab) {
    std::vector<std::wstring> files = {L"data\\Styles.sty", L"data\\FlySplines.fsp", L"data\\Level\\Partikel.par",
                                       L"data\\Partikel.par"};
    // The backgrounds, card sets and animation files are found through the files that list them,
    // so a newly listed one is covered without a change here.
    Orvo::XMLNode styles = load(L"data\\Styles.sty");
    for (const auto& child : styles.children) {
        if (child->name == L"BACKGROUND" || child->name == L"KARTENSET")
            files.push_back(lookLintAttribute(*child, L"FILE"));
    }
    for (const wchar_t* parFile : {L"data\\Level\\Partikel.par", L"data\\Partikel.par"}) {
        Orvo::XMLNode par = load(parFile);
        for (const auto& child : par.children) {
            if (child->name == L"ANIMATIONEN") files.push_back(lookLintAttribute(*child, L"FILE"));
        }
    }
    for (const std::wstring& file : files) {
        Orvo::XMLNode root = load(file);
        // The tree is walked with an explicit stack, starting at the root so that its own
        // attributes are tested too. The pointers stay valid because root lives through the loop
        // and is not altered.
        std::vector<const Orvo::XMLNode*> open = {&root};
        while (!open.empty()) {
            const Orvo::XMLNode* node = open.back();
            open.pop_back();
            for (const auto& attribute : node->attributes) {
                EXPECT_EQ(attribute->name.find_first_of(L" \t\r\n"), std::wstring::npos)
                    << lookLintNarrow(file) << ": <" << lookLintNarrow(node->name) << "> attribute \""
                    << lookLintNarrow(attribute->name) << "\"";
            }
            for (const auto& child : node->children) open.push_back(child.get());
        }
    }
}

TEST_F(TableLookLintTest, TheBackgroundsAreListedWithPackedPicturesAndTheCurrentChoicesExist) {
    Orvo::XMLNode styles = load(L"data\\Styles.sty");
    std::set<std::wstring> backgrounds;
    for (const auto& child : styles.children) {
        if (child->name != L"BACKGROUND") continue;
        const std::wstring file = lookLintAttribute(*child, L"FILE");
        SCOPED_TRACE(lookLintNarrow(file));
        Orvo::XMLNode background = load(file);
        const std::wstring name = lookLintAttribute(background, L"NAME");
        EXPECT_FALSE(name.empty());
        // insert returns false in its second part when the name is already in the set, which
        // exposes duplicates. The set's size further down thus counts distinct names.
        EXPECT_TRUE(backgrounds.insert(name).second) << "two backgrounds named " << lookLintNarrow(name);
        // One matching texture is enough, and the word may stand anywhere in its name.
        uint32_t candidates = 0;
        for (const auto& texture : background.children) {
            if (texture->name == L"TEXTUR2D" &&
                lookLintAttribute(*texture, L"NAME").find(L"BACKGROUND") != std::wstring::npos)
                ++candidates;
        }
        EXPECT_GE(candidates, 1u) << "no texture named ...BACKGROUND...";
        expectFilesPacked(background, file);
    }
    EXPECT_GE(backgrounds.size(), 4u);
    EXPECT_TRUE(backgrounds.count(lookLintAttribute(styles, L"ACTUAL_BACKGROUND")));

    // Styles and game styles are kept in separate sets, so the name of one kind cannot satisfy the
    // current choice of the other.
    std::set<std::wstring> styleNames, gameStyleNames;
    for (const auto& child : styles.children) {
        if (child->name == L"STYLE") styleNames.insert(lookLintAttribute(*child, L"NAME"));
        if (child->name == L"GAMESTYLE") gameStyleNames.insert(lookLintAttribute(*child, L"NAME"));
    }
    EXPECT_TRUE(styleNames.count(lookLintAttribute(styles, L"ACTUAL_STYLE")));
    EXPECT_TRUE(gameStyleNames.count(lookLintAttribute(styles, L"ACTUAL_GAMESTYLE")));
}

TEST_F(TableLookLintTest, EveryTableStyleFliesTheCardsOnPathsThatExist) {
    Orvo::XMLNode flights = load(L"data\\FlySplines.fsp");
    // The list must be filled before FlySpline::find is called below, since TearDown empties it
    // after every test.
    Solitaire::FlySpline::loadList(flights);
    Orvo::XMLNode styles = load(L"data\\Styles.sty");
    // The built-in style's defaults too: a style without the keys uses them.
    std::vector<Orvo::Ref<Solitaire::Style>> all = {
        Orvo::Ref<Solitaire::Style>::adopt(new Solitaire::Style(std::wstring(L"DEFAULT")))};
    for (const auto& child : styles.children) {
        if (child->name == L"STYLE") all.push_back(Orvo::Ref<Solitaire::Style>::adopt(new Solitaire::Style(*child)));
    }
    // The built-in style is already in the vector, so one style from the file makes two. A limit
    // of one would pass even with no STYLE in the file.
    ASSERT_GE(all.size(), 2u) << "the styles file has no table style";
    for (const auto& style : all) {
        SCOPED_TRACE(lookLintNarrow(style->getName()));
        for (const std::wstring& name : {style->flyWin, style->flyLose}) {
            const Solitaire::FlySpline* flight = Solitaire::FlySpline::find(name);
            // This is fatal because the pointer is dereferenced next. It ends the whole test, so
            // the styles after it are not examined in that run.
            ASSERT_NE(flight, nullptr) << "no flight path " << lookLintNarrow(name);
            ASSERT_FALSE(flight->paths.empty()) << lookLintNarrow(name) << " has no sub-path: the cards stay";
            for (const Solitaire::FlyPath& path : flight->paths) {
                EXPECT_GE(path.controlPoints.size(), 2u) << lookLintNarrow(name);
                // The cards leave the view: the last point is off screen.
                const auto& last = path.controlPoints.back();
                // The view spans 0 to 1 on both axes, and leaving it on one axis is enough. An end
                // at (0.5, 1.2) passes, while (1.0, 0.5) fails because the edge still counts as
                // inside.
                EXPECT_TRUE(last[0] < 0.0f || last[0] > 1.0f || last[1] < 0.0f || last[1] > 1.0f)
                    << lookLintNarrow(name) << " ends inside the view";
            }
        }
    }
}

TEST_F(TableLookLintTest, EveryCueAGameStylePlaysIsInTheDefaultBankWithItsWave) {
    const std::map<std::wstring, bool> cues = defaultBankCues();
    // An empty map would make every cue below fail, so the test stops here with the one real
    // cause.
    ASSERT_FALSE(cues.empty());
    Orvo::XMLNode styles = load(L"data\\Styles.sty");
    uint32_t gameStyles = 0;
    for (const auto& child : styles.children) {
        if (child->name != L"GAMESTYLE") continue;
        ++gameStyles;
        GameStyle style(*child);
        const std::string user = "game style " + lookLintNarrow(style.getName());
        for (uint32_t sound = 0; sound < Solitaire::SOUND_COUNT; ++sound) {
            // This sound is exempt from both checks: a game style may leave its cue empty or name
            // one that the bank lacks.
            if (sound == Solitaire::SOUND_FREE_UNDO) continue;
            EXPECT_FALSE(style.soundCues[sound].empty()) << user << " plays nothing for sound " << sound;
            // An empty cue was already reported on the line above; looking it up as well would add
            // a second failure for the same cause.
            if (!style.soundCues[sound].empty()) expectCue(cues, style.soundCues[sound], user);
        }
    }
    // Without a game style the loop would check nothing and the test would pass, so at least one
    // is required.
    EXPECT_GE(gameStyles, 1u);
    for (const std::wstring& cue : LOOK_LINT_FIXED_CUES) expectCue(cues, cue, "the evaluation");
}

TEST_F(TableLookLintTest, EveryEmitterTheGameSpawnsIsATemplateWhoseParticlesAndPicturesResolve) {
    // The animation files of the particle files, as the library loads them.
    std::map<std::wstring, std::wstring> animationFiles;  // animation name -> its file
    // The flag says whether the texture is declared in the animation's own file. Whether that
    // texture's picture is packed is tested apart from it, by expectFilesPacked.
    std::map<std::wstring, bool> animationPictures;       // animation name -> its frames' texture is packed
    for (const wchar_t* parFile : {L"data\\Level\\Partikel.par", L"data\\Partikel.par"}) {
        Orvo::XMLNode par = load(parFile);
        for (const auto& child : par.children) {
            if (child->name != L"ANIMATIONEN") continue;
            const std::wstring file = lookLintAttribute(*child, L"FILE");
            Orvo::XMLNode animations = load(file);
            // The set starts empty for each animation file, so an animation cannot borrow a
            // texture declared in another one.
            std::set<std::wstring> textures;
            if (const Orvo::XMLNode* list = animations.getChild(L"TEXTURES")) {
                for (const auto& texture : list->children) {
                    textures.insert(lookLintAttribute(*texture, L"NAME"));
                    expectFilesPacked(*texture, file);
                }
            }
            for (const auto& animation : animations.children) {
                if (animation->name != L"ANIMATION_2D") continue;
                const std::wstring name = lookLintAttribute(*animation, L"NAME");
                // The names share one map across both particle files, so a later animation of the
                // same name replaces the earlier entry here and in the flags.
                animationFiles[name] = file;
                const Orvo::XMLNode* frames = animation->getChild(L"FRAMES");
                const std::wstring texture = frames ? lookLintAttribute(*frames, L"TEXTUR") : std::wstring();
                // When the frames name no texture, the animation's own name is looked up instead.
                // An animation "A" without TEXTUR needs a texture "A" in the same file.
                animationPictures[name] = textures.count(texture.empty() ? name : texture) > 0;
            }
        }
    }
    ASSERT_FALSE(animationFiles.empty()) << "the particle files name no animation file";

    SolPartikelManager& library = SolPartikelManager::getInstance();
    library.loadFiles();
    const std::map<std::wstring, bool> cues = defaultBankCues();

    // Every template's animations are defined with a packed picture, its
    // sound is a cue, and every emitter event names a template.
    std::vector<Solitaire::SolPartikel*> templates;
    // Particles and emitters go into one list through their common base type, as both carry
    // animations and a sound. The raw pointers are borrowed from the library and hold only while
    // it keeps its templates.
    for (const auto& t : library.getParticleTemplates()) templates.push_back(t.get());
    for (const auto& t : library.getEmitterTemplates()) templates.push_back(t.get());
    for (Solitaire::SolPartikel* t : templates) {
        SCOPED_TRACE(lookLintNarrow(t->getName()));
        for (const std::wstring& animation : t->animationNames) {
            // This stops the test before operator[] below is used with an unknown name, which
            // would insert a false entry and report a misleading texture failure.
            ASSERT_TRUE(animationFiles.count(animation)) << "no animation " << lookLintNarrow(animation);
            EXPECT_TRUE(animationPictures[animation]) << lookLintNarrow(animation) << " draws an unknown texture";
        }
        // A template without a sound is allowed; only a named cue has to exist.
        if (!t->sound.empty()) expectCue(cues, t->sound, lookLintNarrow(t->getName()));
    }
    for (const auto& emitter : library.getEmitterTemplates()) {
        SCOPED_TRACE(lookLintNarrow(emitter->getName()));
        // An emitter with no events would pass the loop below without a single check.
        EXPECT_FALSE(emitter->events.empty()) << "an emitter that emits nothing";
        for (const Solitaire::EmitterEvent& event : emitter->events) {
            EXPECT_NE(library.findTemplate(event.particleName), nullptr)
                << "no template " << lookLintNarrow(event.particleName);
            if (!event.sound.empty()) expectCue(cues, event.sound, lookLintNarrow(emitter->getName()));
        }
    }

    // The names the game spawns: the card sets' emitters and the
    // application's. A card set's file is read without its pictures.
    std::vector<std::wstring> spawned = LOOK_LINT_APP_EMITTERS;
    Orvo::XMLNode styles = load(L"data\\Styles.sty");
    uint32_t cardSets = 0;
    for (const auto& child : styles.children) {
        if (child->name != L"KARTENSET") continue;
        Orvo::XMLNode setNode = load(lookLintAttribute(*child, L"FILE"));
        // remove_if moves the kept children to the front and erase cuts off the rest. This has to
        // happen before the card set is built from the node, and it changes only this local copy.
        setNode.children.erase(std::remove_if(setNode.children.begin(), setNode.children.end(),
                                              [](const auto& c) { return c->name == L"TEXTUR2D"; }),
                               setNode.children.end());
        Solitaire::Kartenset set(setNode);
        ++cardSets;
        // The loop casts each number from 0 up to COUNT, exclusive, to the enum, so an emitter
        // kind added before COUNT is checked automatically.
        for (uint32_t e = 0; e < uint32_t(Solitaire::KartensetEmitter::COUNT); ++e)
            spawned.push_back(set.getEmitterName(Solitaire::KartensetEmitter(e)));
    }
    EXPECT_GE(cardSets, 1u);
    // Names shared by several card sets are simply looked up again. The check is non-fatal, so one
    // run lists every missing emitter.
    for (const std::wstring& name : spawned) {
        EXPECT_NE(library.findEmitterTemplate(name), nullptr) << "no emitter template " << lookLintNarrow(name);
    }
}

}  // namespace

namespace {

// The ready signs of the tip button and the god bars come while a game is
// shown, at the bars' screen centres: they and every particle they emit
// belong in the layer the in-game particle window ("I_RenderWindowOverlay")
// draws over the game, 1. In the map's layer (2), drawn by the level-select
// map only, no game screen would ever show them.
TEST_F(TableLookLintTest, TheReadySignsAndWhatTheyEmitAreInTheInGameParticleLayer) {
    SolPartikelManager& library = SolPartikelManager::getInstance();
    // The library has to be loaded again here, because TearDown resets it after each test.
    library.loadFiles();
    constexpr int16_t inGameLayer = 1;
    for (const wchar_t* name :
         {L"TIPP_READY_EMITTER", L"TIPP_READY_EMITTER_ERINNERN", L"GOD_READY_EMITTER", L"GOD_READY_EMITTER_ERINNERN"}) {
        SCOPED_TRACE(lookLintNarrow(name));
        const Solitaire::SolPartikelEmitter* emitter = library.findEmitterTemplate(name);
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->layer, inGameLayer);
        // The loop below proves something only if there are events, so an emitter without them
        // fails here.
        ASSERT_FALSE(emitter->events.empty());
        for (const Solitaire::EmitterEvent& event : emitter->events) {
            const Solitaire::SolPartikel* particle = library.findTemplate(event.particleName);
            ASSERT_NE(particle, nullptr) << lookLintNarrow(event.particleName);
            // An emitter with passLayerOn set is judged by its own layer in place of the
            // particle's. With the emitter in layer 1 and the particle in layer 2, the check
            // passes when the flag is on and fails when it is off.
            EXPECT_EQ(emitter->passLayerOn ? emitter->layer : particle->layer, inGameLayer)
                << lookLintNarrow(event.particleName);
        }
    }
}

}  // namespace
