// The effect manager: descriptions with effects, bundles, permutations and
// pools, user names, reloads and their signals, the FX_ commands, the
// compiled-effect cache path and the error box of a failed compile.

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "effect_test_support.h"
#include "platform/os/text.h"
#include "testing/log_capture.h"

namespace effecttest {
namespace {

using Orvo::Effect;
using Orvo::EffectBundle;
using Orvo::EffectMacroList;

// An effect whose techniques show the macros it was compiled with.
const char* kEffectSource = R"(
param mat4 g_View;
param vec4 g_Color = {1, 0, 0, 1};
#include "common.fxh"
fragment FS { out vec4 color; void main() { color = g_Color + g_View[0] * 0.0; } }
technique Render { pass { VertexShader = VS; PixelShader = FS; } }
#if defined(A) && defined(B) && defined(C)
#if A == 1 && B == 3 && C == 4
technique Permuted { pass { VertexShader = VS; PixelShader = FS; } }
#endif
#endif
)";

// Included relative to the effect's folder.
const char* kCommonSource = R"(
vertex VS {
layout(location = ORVO_POSITION) in vec4 aPos;
void main() { gl_Position = orvoPixelsToClip(aPos); orvoNoClip(); }
}
)";

// Counts the reload signals of the effects it is connected to; one counter may listen to several.
// Deriving from has_slots makes its destructor drop the connections, so a counter local to a test
// can end before the effects do.
struct ReloadCounter : sigslot::has_slots<> {
    int reloaded = 0;
    void onReloaded(Effect&) { ++reloaded; }
};

class EffectManagerTest : public EffectFixture {
protected:
    void SetUp() override {
        EffectFixture::SetUp();
        writeFile("fx/base.fx", kEffectSource);
        writeFile("fx/common.fxh", kCommonSource);
    }
    // Parses the text and passes it to the current manager. A test may call it repeatedly on the
    // same manager: new names are added, known ones stay as they are.
    void load(const std::wstring& text) {
        Orvo::XMLNode root = description(text);
        manager().loadEffects(root);
    }
};

// The second "One" differs by PRE_COMPILE="0", so isPreCompile() tells which of the two entries
// was kept.
TEST_F(EffectManagerTest, FirstOfTwoNamesWinsAndASecondLoadAddsNothing) {
    const std::wstring text =
        LR"(<EFFECTS>
        <EFFECT NAME="One"><FILE FILENAME="fx\base.fx"/></EFFECT>
        <EFFECT NAME="One" PRE_COMPILE="0"><FILE FILENAME="fx\base.fx"/></EFFECT>
        <EFFECT NAME="Two"><FILE FILENAME="fx\base.fx"/></EFFECT>
        <EFFECT NAME="Broken"><FILE FILENAME="fx\missing.fx"/></EFFECT>
        <EFFECT NAME="NoFile"/>
    </EFFECTS>)";
    load(text);
    // Five entries leave two effects: the repeated "One" is dropped, "Broken" has no source on
    // disk and "NoFile" names none.
    ASSERT_EQ(manager().getEffects().size(), 2u);
    Effect* one = manager().getEffect(L"One");
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(one->isPreCompile());
    EXPECT_TRUE(one->isLoaded());
    EXPECT_NE(one->getD3DXEffect(), nullptr);
    // Effect names are compared with case, unlike the names of console commands.
    EXPECT_EQ(manager().getEffect(L"one"), nullptr);
    EXPECT_EQ(manager().getEffect(L"Broken"), nullptr);
    EXPECT_TRUE(messageBoxes.empty());  // a missing file fails silently
    load(text);
    EXPECT_EQ(manager().getEffects().size(), 2u);
    // The same pointer as before the second load: a known effect is not replaced by a new object,
    // so pointers callers hold stay valid.
    EXPECT_EQ(manager().getEffect(L"One"), one);
}

// Main brings A=1 and B=2, Render brings B=3 and C=4. The merged list is A=1, B=3, C=4: B takes
// the permutation's value but keeps its place, and C is appended. "Skipped" has no DEFINITION and
// is left out.
TEST_F(EffectManagerTest, PermutationMacrosFollowTheEffectsAndWinOnEqualNames) {
    load(
        LR"(<EFFECTS><EFFECT_BUNDLE NAME="Base">
        <EFFECT NAME="Main"><MACROS><MACRO NAME="A" DEFINITION="1"/><MACRO NAME="B" DEFINITION="2"/>
            <MACRO NAME="Skipped"/></MACROS><FILE FILENAME="fx\base.fx"/></EFFECT>
        <PERMUTATION NAME="Render"><MACROS><MACRO NAME="B" DEFINITION="3"/><MACRO NAME="C" DEFINITION="4"/></MACROS></PERMUTATION>
        <PERMUTATION NAME="Plain" USE_EFFECT="Main"/>
        <PERMUTATION NAME="Unknown" USE_EFFECT="Nothing"/>
        <PERMUTATION><MACROS/></PERMUTATION>
    </EFFECT_BUNDLE></EFFECTS>)");
    EffectBundle* bundle = manager().getEffectBundle(L"Base");
    ASSERT_NE(bundle, nullptr);
    // Of four PERMUTATION elements two remain: "Unknown" refers to an effect the bundle does not
    // have, and the last one has no name.
    EXPECT_EQ(bundle->getPermutations().size(), 2u);
    Effect* render = bundle->getPermutationEffect(L"Render");
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->getMacros(), (EffectMacroList{{"A", "1"}, {"B", "3"}, {"C", "4"}}));
    // Technique "Permuted" exists just for A=1, B=3 and C=4, so finding it shows that the merged
    // macros reached the compiler and are not merely stored.
    EXPECT_TRUE(render->getTechniqueHandleByName(L"Permuted"));
    Effect* plain = bundle->getPermutationEffect(L"Plain");
    ASSERT_NE(plain, nullptr);
    // Without macros of its own a permutation takes those of the effect it uses. B=2 fails the #if
    // in the source, so "Permuted" is absent here.
    EXPECT_EQ(plain->getMacros(), (EffectMacroList{{"A", "1"}, {"B", "2"}}));
    EXPECT_FALSE(plain->getTechniqueHandleByName(L"Permuted"));
    // Found under the permutation names and kept by the manager as well.
    EXPECT_EQ(manager().getEffect(L"Render"), render);
    EXPECT_EQ(manager().getEffect(L"Plain"), plain);
    // One reference is held by the bundle, the other by the manager's list.
    EXPECT_EQ(render->getRefCount(), 2);

    // The macros survive a reload unchanged.
    render->reload();
    EXPECT_EQ(render->getMacros(), (EffectMacroList{{"A", "1"}, {"B", "3"}, {"C", "4"}}));
    EXPECT_TRUE(render->getTechniqueHandleByName(L"Permuted"));

    // Selecting permutations; an unknown name keeps the previous one.
    EXPECT_EQ(bundle->getActiveEffect(), nullptr);
    // Loading selects nothing; there is no active effect until a permutation is set by name.
    EXPECT_TRUE(bundle->setActivePermutation(L"Render"));
    EXPECT_EQ(bundle->getActiveEffect(), render);
    // The return value is the way to notice an unknown name, since the active effect does not
    // change.
    EXPECT_FALSE(bundle->setActivePermutation(L"RenderShadowHIGH"));
    EXPECT_EQ(bundle->getActiveEffect(), render);
}

// EXISTING_EFFECT holds a bundle name and a permutation name parted by blanks; the doubled blank
// in "Base  Render" does no harm. If the pair is found, the permutation refers to that effect
// instead of compiling another.
TEST_F(EffectManagerTest, ExistingEffectsAreSharedBetweenBundles) {
    ReloadCounter counter;
    load(
        LR"(<EFFECTS>
        <EFFECT_BUNDLE NAME="Base"><EFFECT><FILE FILENAME="fx\base.fx"/></EFFECT>
            <PERMUTATION NAME="Render"/></EFFECT_BUNDLE>
        <EFFECT_BUNDLE NAME="Other"><EFFECT><FILE FILENAME="fx\base.fx"/></EFFECT>
            <PERMUTATION EXISTING_EFFECT="Base  Render"/>
            <PERMUTATION EXISTING_EFFECT="Missing Render" NAME="X"/>
            <PERMUTATION EXISTING_EFFECT="Base Nothing"/></EFFECT_BUNDLE>
    </EFFECTS>)");
    EffectBundle* base = manager().getEffectBundle(L"Base");
    EffectBundle* other = manager().getEffectBundle(L"Other");
    ASSERT_TRUE(base && other);
    Effect* shared = base->getPermutationEffect(L"Render");
    ASSERT_NE(shared, nullptr);
    // The entry has no NAME, so it is filed under the name of the permutation it refers to.
    EXPECT_EQ(other->getPermutationEffect(L"Render"), shared);
    EXPECT_TRUE(other->getPermutations().at(L"Render").macros.empty());
    // A missing bundle: the permutation is compiled as an ordinary one.
    Effect* x = other->getPermutationEffect(L"X");
    ASSERT_NE(x, nullptr);
    EXPECT_NE(x, shared);
    EXPECT_EQ(manager().getEffect(L"X"), x);
    // Three elements, two entries: "Base Nothing" names a known bundle but no permutation in it,
    // and has no NAME to be compiled under.
    EXPECT_EQ(other->getPermutations().size(), 2u);

    // The counter is connected to the effect taken from Base, while the reload goes through Other.
    // The one signal shows that both bundles hold the same object and that it is reloaded in
    // place.
    shared->onReloaded.connect(&counter, &ReloadCounter::onReloaded);
    other->setActivePermutation(L"Render");
    other->getActiveEffect()->reload();
    EXPECT_EQ(counter.reloaded, 1);
    EXPECT_TRUE(base->getPermutationEffect(L"Render")->isLoaded());
    EXPECT_EQ(shared->getRefCount(), 3);  // Base, Other and the manager's list
}

// A user name replaces the source name in the wrapper's lookups; it is not a second name beside
// it. Entries for a parameter the effect lacks, or without USER_NAME, have no effect.
TEST_F(EffectManagerTest, UserNamesReplaceParameterAndTechniqueNames) {
    load(
        LR"(<EFFECTS><EFFECT NAME="E"><FILE FILENAME="fx\base.fx"/>
        <HANDLE_USERNAME NAME="g_View" USER_NAME="View"/>
        <HANDLE_USERNAME NAME="g_Missing" USER_NAME="Nothing"/>
        <HANDLE_USERNAME NAME="g_Color"/>
        <TECHNIQUE_USERNAME NAME="Render" USER_NAME="Draw"/>
    </EFFECT></EFFECTS>)");
    Effect* effect = manager().getEffect(L"E");
    ASSERT_NE(effect, nullptr);
    platform::gfx::Effect* fx = effect->getD3DXEffect();
    // The underlying effect still knows the parameter as "g_View", so both lookups must give the
    // same handle.
    EXPECT_EQ(effect->getParameterHandle(L"View"), fx->getParameterByName("g_View"));
    EXPECT_FALSE(effect->getParameterHandle(L"g_View"));
    EXPECT_FALSE(effect->getParameterHandle(L"Nothing"));
    // Its entry has no USER_NAME, so the name from the source stays in use.
    EXPECT_TRUE(effect->getParameterHandle(L"g_Color"));
    EXPECT_EQ(effect->getTechniqueHandleByName(L"Draw"), fx->getTechniqueByName("Render"));
    EXPECT_FALSE(effect->getTechniqueHandleByName(L"Render"));
    // Records in order, with the technique's use of each parameter.
    ASSERT_EQ(effect->getParameters().size(), 2u);
    // g_View is declared first in the source, so its record has index 0 and carries the user name.
    EXPECT_EQ(effect->getParameters()[0]->name, L"View");
    // One flag per technique. base.fx compiles to one technique here, and its fragment stage reads
    // g_View.
    EXPECT_EQ(effect->getParameters()[0]->usedByTechnique, std::vector<bool>{true});
}

// An index equal to the count gives an empty handle. With one technique, index 0 is valid and
// index 1 is already past the end.
TEST_F(EffectManagerTest, TechniqueHandlesByIndexEndAtTheCount) {
    load(LR"(<EFFECTS><EFFECT NAME="E"><FILE FILENAME="fx\base.fx"/></EFFECT></EFFECTS>)");
    Effect* effect = manager().getEffect(L"E");
    ASSERT_NE(effect, nullptr);
    const uint32_t count = uint32_t(effect->getTechniques().size());
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(effect->getTechniqueHandle(0u), effect->getD3DXEffect()->getTechnique(0));
    EXPECT_FALSE(effect->getTechniqueHandle(count));
}

TEST_F(EffectManagerTest, PoolsShareValuesBetweenEffects) {
    // Only g_Light is marked "shared", and it is put in front of the usual source. The file has to
    // lie in fx/ as well, because that source includes common.fxh.
    writeFile("fx/shared.fx", std::string("shared param vec4 g_Light;\n") + kEffectSource);
    load(
        LR"(<EFFECTS><EFFECT_POOL NAME="Scene"/><EFFECT_POOL NAME="Scene"/>
        <EFFECT NAME="A" EFFECT_POOL="Scene"><FILE FILENAME="fx\shared.fx"/></EFFECT>
        <EFFECT NAME="B" EFFECT_POOL="Scene"><FILE FILENAME="fx\shared.fx"/></EFFECT>
        <EFFECT NAME="C" EFFECT_POOL="None"><FILE FILENAME="fx\shared.fx"/></EFFECT>
    </EFFECTS>)");
    // A repeated pool name adds no second pool.
    EXPECT_EQ(manager().getPools().size(), 1u);
    Effect* a = manager().getEffect(L"A");
    Effect* b = manager().getEffect(L"B");
    Effect* c = manager().getEffect(L"C");
    ASSERT_TRUE(a && b && c);
    // The value is set through A and read back through B, which works only if both effects store
    // g_Light in the pool "Scene".
    a->getD3DXEffect()->setVector(a->getParameterHandle(L"g_Light"), {1, 2, 3, 4});
    platform::math::Vector4 v;
    b->getD3DXEffect()->getVector(b->getParameterHandle(L"g_Light"), v);
    EXPECT_EQ(v.z, 3.0f);
    // v still holds z = 3 from B at this point, so the 0 expected below also shows that the read
    // from C really wrote to it.
    c->getD3DXEffect()->getVector(c->getParameterHandle(L"g_Light"), v);
    EXPECT_EQ(v.z, 0.0f);  // no pool of that name: compiled without one
}

// An unknown render state is found while the effect file is compiled, that is during the load. So
// no effect is registered, in contrast to a GLSL error, which shows up at the first draw.
TEST_F(EffectManagerTest, FailedCompileShowsTheErrorBoxAndKeepsNothing) {
    writeFile("fx/bad.fx", "technique T { pass { Bogus = 1; } }\n");
    load(LR"(<EFFECTS><EFFECT NAME="Bad"><FILE FILENAME="fx\bad.fx"/></EFFECT></EFFECTS>)");
    EXPECT_EQ(manager().getEffect(L"Bad"), nullptr);
    ASSERT_EQ(messageBoxes.size(), 1u);
    // The box names the file as the description wrote it, with a backslash, followed by the
    // compiler's own message with file and line.
    EXPECT_EQ(messageBoxes[0],
              L"Fehler!|fx\\bad.fx\nCompileEffect() schlug fehl\nfx\\bad.fx(1): unknown render state 'Bogus'");
}

// An effect's programs are linked when a pass is first drawn with: a GLSL
// error shows the same box then, once, and the pass is refused; a program
// linked then goes into the cache entry, so the next start compiles nothing.
TEST_F(EffectManagerTest, ProgramsAreLinkedAtTheFirstDrawAndGoIntoTheCache) {
    // Sends the user data folder into the test's own folder, so the cache is written there. Other
    // variables read as unset, which keeps the machine's environment out. The lambda holds "this"
    // and must not be called after the fixture has ended.
    platform::os::setEnvironmentSource([this](const std::string& name) -> std::optional<std::string> {
        if (name == "XDG_DATA_HOME") return (folder / "user").string();
        return std::nullopt;
    });
    Orvo::getAppInfo().setUserPathMode(Orvo::AppInfo::APPLICATION_DATA);
    Orvo::getAppInfo().setSavePath(L"Game");
    // Valid as an effect file; just the GLSL is wrong, through the undeclared nothingHere. The
    // load therefore succeeds and the error waits for the first draw.
    writeFile("fx/broken.fx", std::string("#include \"common.fxh\"\n") +
                                  "fragment FS { out vec4 color; void main() { color = nothingHere; } }\n"
                                  "technique T { pass { VertexShader = VS; PixelShader = FS; } }\n");
    // Returns the result of beginPass(), negative if the pass was refused. endPass() may follow
    // only a pass that was begun, while end() closes begin() in either case. The check inside is
    // an EXPECT because ASSERT needs a function returning void.
    const auto beginFirstPass = [](Effect& effect) {
        uint32_t passes = 0;
        EXPECT_EQ(effect.getD3DXEffect()->begin(passes, 0), platform::gfx::RESULT_OK);
        const platform::gfx::Result result = effect.getD3DXEffect()->beginPass(0);
        if (platform::gfx::succeeded(result)) effect.getD3DXEffect()->endPass();
        effect.getD3DXEffect()->end();
        return result;
    };
    // Reads the file anew at each call, since the entry is rewritten while the test runs.
    const auto cacheText = [this] {
        std::ifstream in(folder / "user" / "Game" / "FXCache" / "Base_base.fxo", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const wchar_t* text =
        LR"(<EFFECTS><EFFECT NAME="Base"><FILE FILENAME="fx\base.fx"/></EFFECT>
        <EFFECT NAME="Broken"><FILE FILENAME="fx\broken.fx"/></EFFECT></EFFECTS>)";
    // Each round stands for one start of the program: the manager is reset, while the cache folder
    // stays and carries the linked program from the first round to the second.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start" : "second start");
        Orvo::EffectManager::resetForTests();
        Orvo::EffectManager::setDevice(device.get());
        Orvo::EffectManager::setCacheUse(true);
        messageBoxes.clear();
        // These are running totals, so the checks below compare against the values taken here,
        // before the load.
        const uint64_t programs = platform::gfx::Effect::programsMade();
        const uint64_t stages = platform::gfx::Effect::stagesCompiled();
        load(text);
        Effect* base = manager().getEffect(L"Base");
        Effect* broken = manager().getEffect(L"Broken");
        ASSERT_TRUE(base && broken);
        // Loading alone neither links a program nor compiles a stage, on both starts.
        EXPECT_EQ(platform::gfx::Effect::programsMade(), programs);
        EXPECT_EQ(platform::gfx::Effect::stagesCompiled(), stages);
        EXPECT_TRUE(messageBoxes.empty());
        // Checked on the first start only: on the second, the entry already holds the program
        // stored by the first.
        if (start == 0) {
            EXPECT_EQ(cacheText().find("PROGRAM "), std::string::npos);
        }

        EXPECT_EQ(beginFirstPass(*base), platform::gfx::RESULT_OK);
        EXPECT_EQ(platform::gfx::Effect::programsMade(), programs + 1);
        // The second start takes the kept program.
        if (start == 1) {
            // programsMade() rose by one while stagesCompiled() stood still, so the program came
            // from the entry and not from GLSL.
            EXPECT_EQ(platform::gfx::Effect::stagesCompiled(), stages);
        }
        // The program is in the file right after the first draw, without waiting for a shutdown.
        EXPECT_NE(cacheText().find("PROGRAM "), std::string::npos);

        // Drawn with twice on purpose: both attempts are refused, yet one box is shown. The list
        // was cleared at the top of the round, so the second start reports the error once again.
        EXPECT_LT(beginFirstPass(*broken), 0);
        EXPECT_LT(beginFirstPass(*broken), 0);
        ASSERT_EQ(messageBoxes.size(), 1u);
        EXPECT_TRUE(messageBoxes[0].starts_with(L"Fehler!|fx\\broken.fx\nCompileEffect() schlug fehl\n"))
            << platform::os::wideToUtf8(messageBoxes[0]);
        // nothingHere stands on the second line of broken.fx, below the include. The lines of the
        // included file must not shift that number.
        EXPECT_NE(messageBoxes[0].find(L"fx\\broken.fx(2"), std::wstring::npos);
        EXPECT_EQ(broken->getLastError().empty(), false);
    }
}

TEST_F(EffectManagerTest, ConsoleCommandsReloadAndAnswer) {
    ReloadCounter counter;
    load(
        LR"(<EFFECTS><EFFECT NAME="Sprite"><FILE FILENAME="fx\base.fx"/></EFFECT>
        <EFFECT NAME="Scene"><FILE FILENAME="fx\base.fx"/></EFFECT>
        <EFFECT NAME="Post"><FILE FILENAME="fx\base.fx"/></EFFECT></EFFECTS>)");
    Effect* sprite = manager().getEffect(L"Sprite");
    ASSERT_NE(sprite, nullptr);
    sprite->onReloaded.connect(&counter, &ReloadCounter::onReloaded);
    // "Post" is left without a connection, so reloading all three effects raises the counter by
    // two.
    manager().getEffect(L"Scene")->onReloaded.connect(&counter, &ReloadCounter::onReloaded);

    EXPECT_EQ(run(L"FX_reloadAllEffects"), L"alle Effekte neu geladen");
    EXPECT_EQ(counter.reloaded, 2);
    EXPECT_EQ(run(L"fx_reloadeffect Sprite"), L"Effekt neu geladen!");
    EXPECT_EQ(counter.reloaded, 3);
    // The command name is matched without regard to case, as the call before shows, but the effect
    // name is not.
    EXPECT_EQ(run(L"FX_reloadEffect sprite"), L"Effekt nicht gefunden!");
    EXPECT_EQ(run(L"FX_enableShaderDebugging Nothing 1"), L"Effekt nicht gefunden!");

    // Switching debugging on recompiles; asking again does not.
    EXPECT_EQ(run(L"FX_enableShaderDebugging Sprite 1"), L"Effekt neu kompiliert!");
    EXPECT_TRUE(sprite->isShaderDebugging());
    EXPECT_EQ(counter.reloaded, 4);
    // The answer is the same as before although nothing was compiled; the counter staying at 4 is
    // what tells the difference.
    EXPECT_EQ(run(L"FX_enableShaderDebugging Sprite 1"), L"Effekt neu kompiliert!");
    EXPECT_EQ(counter.reloaded, 4);

    // A reload that fails leaves the effect not loaded; reloading it again
    // answers as usual and changes nothing.
    writeFile("fx/base.fx", "technique T { pass { Broken = 1; } }\n");
    EXPECT_EQ(run(L"FX_reloadEffect Sprite"), L"Effekt neu geladen!");
    // The object stays in the manager and the pointer remains valid, but getD3DXEffect() gives
    // null. Code that keeps an Effect across reloads has to check for that.
    EXPECT_FALSE(sprite->isLoaded());
    EXPECT_EQ(sprite->getD3DXEffect(), nullptr);
    EXPECT_EQ(messageBoxes.size(), 1u);
    writeFile("fx/base.fx", kEffectSource);
    EXPECT_EQ(run(L"FX_reloadEffect Sprite"), L"Effekt neu geladen!");
    // The source is good again, yet the effect stays unloaded: a reload acts on a loaded effect
    // only. No signal was sent for either attempt, so the counter still reads 4.
    EXPECT_FALSE(sprite->isLoaded());
    EXPECT_EQ(counter.reloaded, 4);

    // Completion: effect names starting with the typed text, in list order.
    std::vector<std::wstring> candidates;
    Orvo::getConsoleCommandRegistry().complete(Orvo::TypedConsoleCommand(L"FX_reloadEffect S"), candidates);
    // Candidates are whole command lines, not bare names. "Sprite" precedes "Scene" because it
    // comes first in the description, and "Post" does not match the typed S.
    EXPECT_EQ(candidates, (std::vector<std::wstring>{L"FX_reloadEffect Sprite", L"FX_reloadEffect Scene"}));
}

TEST_F(EffectManagerTest, CachePathsNameTheEffectTheSourceAndTheMacros) {
    platform::os::setEnvironmentSource([this](const std::string& name) -> std::optional<std::string> {
        if (name == "XDG_DATA_HOME") return (folder / "user").string();
        return std::nullopt;
    });
    Orvo::getAppInfo().setUserPathMode(Orvo::AppInfo::APPLICATION_DATA);
    Orvo::getAppInfo().setSavePath(L"Game");
    const std::wstring user = platform::os::fromNativePath((folder / "user").string()) + L"\\Game\\FXCache\\";
    // The file name joins the effect's name and the source's base name, without folder and
    // extension.
    EXPECT_EQ(Effect::cachePathFor(L"Sprite", L"data\\FX\\sprite.fx", {}), user + L"Sprite_sprite.fxo");
    // Macros follow in list order as name_definition pairs. Permutations of one source thus get
    // separate entries.
    EXPECT_EQ(Effect::cachePathFor(L"Sprite", L"data\\FX\\sprite.fx", {{"A", "1"}, {"B", "2"}}),
              user + L"Sprite_sprite_(A_1_B_2).fxo");
    // A source without an extension contributes an empty base name, which leaves two underscores
    // in a row. Blanks in a definition are kept.
    EXPECT_EQ(Effect::cachePathFor(L"E", L"noext", {{"A", "1"}, {"B", "x y"}}), user + L"E__(A_1_B_x y).fxo");

    // With the cache on, the first load writes it and a later load uses it;
    // FX_reloadAllEffects 1 1 deletes it first.
    Orvo::EffectManager::setCacheUse(true);
    load(
        LR"(<EFFECTS><EFFECT NAME="Sprite"><FILE FILENAME="fx\base.fx"/></EFFECT>
        <EFFECT NAME="NoCache" PRE_COMPILE="0"><FILE FILENAME="fx\base.fx"/></EFFECT></EFFECTS>)");
    Effect* sprite = manager().getEffect(L"Sprite");
    ASSERT_NE(sprite, nullptr);
    const auto cacheFile = folder / "user" / "Game" / "FXCache" / "Sprite_base.fxo";
    EXPECT_TRUE(std::filesystem::exists(cacheFile));
    // PRE_COMPILE="0" keeps an effect out of the cache even while the cache is on.
    EXPECT_FALSE(std::filesystem::exists(folder / "user" / "Game" / "FXCache" / "NoCache_base.fxo"));
    sprite->reload();
    EXPECT_TRUE(sprite->isLoaded());  // built from the matching cache entry
    // The new text cannot compile, so a reload that still succeeded could have come only from the
    // old entry.
    writeFile("fx/base.fx", "this would not compile");
    sprite->reload();
    EXPECT_FALSE(sprite->isLoaded()) << "a changed source is compiled again, not taken from a stale entry";
    run(L"FX_reloadAllEffects 1 1");
    EXPECT_FALSE(std::filesystem::exists(cacheFile));
    // With the effect already unloaded, the command does not bring it back, and no new entry is
    // written.
    EXPECT_FALSE(sprite->isLoaded());
}

// A user path mode that names no folder leaves the effects uncached: the
// cache path would otherwise start at the file-system root ("\FXCache\...").
// The effect still loads, and the log says why nothing was cached.
TEST_F(EffectManagerTest, WithoutAUserFolderNothingIsCached) {
    constexpr int32_t noFolder = 9;
    Orvo::getAppInfo().setUserPathMode(noFolder);
    // The rest of the test depends on this mode giving an empty path, so it stops here if that
    // changes.
    ASSERT_EQ(Orvo::getAppInfo().getUserPath(), L"");
    // An empty path stands for "do not cache".
    EXPECT_EQ(Effect::cachePathFor(L"Sprite", L"data\\FX\\sprite.fx", {}), L"");
    const std::filesystem::path rootCache = "/FXCache";
    // A folder of this name may already be on the machine. The check at the end counts only if it
    // was absent before the load.
    const bool rootCacheBefore = std::filesystem::exists(rootCache);
    Orvo::test::LogCapture log;
    Orvo::EffectManager::setCacheUse(true);
    load(LR"(<EFFECTS><EFFECT NAME="Sprite"><FILE FILENAME="fx\base.fx"/></EFFECT></EFFECTS>)");
    Effect* sprite = manager().getEffect(L"Sprite");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isLoaded());
    EXPECT_EQ(sprite->getCachePath(), L"");
    EXPECT_TRUE(log.contains(L"Effect \"Sprite\": no user folder")) << platform::os::wideToUtf8(log.text());
    if (!rootCacheBefore) {
        EXPECT_FALSE(std::filesystem::exists(rootCache)) << "the cache went to the file-system root";
        // EXPECT does not leave the test, so a folder created by mistake is still removed. The
        // error_code overload keeps a failed removal from throwing.
        std::error_code ignored;
        std::filesystem::remove_all(rootCache, ignored);
    }
}

// A cache entry holds for the source and the files it included as they were
// compiled; an update of any of them (or an entry from an older build) makes
// the effect compile again from the source, and the entry is rewritten.
TEST_F(EffectManagerTest, CacheEntriesAreRebuiltWhenTheSourceOrAnIncludeChanges) {
    platform::os::setEnvironmentSource([this](const std::string& name) -> std::optional<std::string> {
        if (name == "XDG_DATA_HOME") return (folder / "user").string();
        return std::nullopt;
    });
    Orvo::getAppInfo().setUserPathMode(Orvo::AppInfo::APPLICATION_DATA);
    Orvo::getAppInfo().setSavePath(L"Game");
    Orvo::EffectManager::setCacheUse(true);
    // Technique "Extra" reveals which text was compiled. The include stands first, so an EXTRA
    // defined in cached.fxh is known by the time the #ifdef is reached.
    const std::string source = std::string("#include \"cached.fxh\"\n") + R"(
fragment FS { out vec4 color; void main() { color = vec4(1.0); } }
technique Render { pass { VertexShader = VS; PixelShader = FS; } }
#ifdef EXTRA
technique Extra { pass { VertexShader = VS; PixelShader = FS; } }
#endif
)";
    const auto cacheFile = folder / "user" / "Game" / "FXCache" / "Cached_cached.fxo";
    // One way to alter the files between the load and the reload, and whether "Extra" must exist
    // afterwards.
    struct Case {
        const char* what;
        std::function<void()> change;
        bool extra;  // the change brings technique "Extra"
    };
    // In the last two cases the entry is tampered with while the sources stay the same. The
    // foreign entry defines EXTRA, so if it were accepted "Extra" would appear; false means it was
    // rejected and the real source compiled.
    const Case cases[] = {
        {"nothing changed", [] {}, false},
        {"the effect's source changed", [&] { writeFile("fx/cached.fx", "#define EXTRA 1\n" + source); }, true},
        {"an included file changed",
         [&] { writeFile("fx/cached.fxh", std::string(kCommonSource) + "#define EXTRA 1\n"); }, true},
        {"an entry an older build wrote (the bare source of another effect)",
         [&] { writeFile("user/Game/FXCache/Cached_cached.fxo", "#define EXTRA 1\n" + source); }, false},
        {"a damaged entry", [&] { writeFile("user/Game/FXCache/Cached_cached.fxo", "ORVO-FX-CACHE 1\nKEY"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset is needed because a second load of the name "Cached" would add nothing and
        // keep the effect of the previous case.
        Orvo::EffectManager::resetForTests();
        Orvo::EffectManager::setDevice(device.get());
        Orvo::EffectManager::setCacheUse(true);
        // With the old entry gone, the check after the load proves that this load wrote one. The
        // two writes below undo what the previous case changed.
        std::filesystem::remove(cacheFile);
        writeFile("fx/cached.fx", source);
        writeFile("fx/cached.fxh", kCommonSource);
        load(LR"(<EFFECTS><EFFECT NAME="Cached"><FILE FILENAME="fx\cached.fx"/></EFFECT></EFFECTS>)");
        Effect* effect = manager().getEffect(L"Cached");
        ASSERT_NE(effect, nullptr);
        ASSERT_TRUE(std::filesystem::exists(cacheFile));
        // The starting state has no "Extra", so finding it later can be due only to the change.
        EXPECT_EQ(effect->getTechniqueHandleByName(L"Extra"), platform::gfx::TechniqueHandle{});

        c.change();
        effect->reload();
        ASSERT_TRUE(effect->isLoaded());
        EXPECT_EQ(effect->getTechniqueHandleByName(L"Extra") != platform::gfx::TechniqueHandle{}, c.extra);
        // The entry now matches again: a second reload gives the same effect.
        effect->reload();
        ASSERT_TRUE(effect->isLoaded());
        EXPECT_EQ(effect->getTechniqueHandleByName(L"Extra") != platform::gfx::TechniqueHandle{}, c.extra);
    }
    // The list is not cleared between cases, so this covers them all: a rejected or damaged entry
    // leads to a quiet recompile, not to an error box.
    EXPECT_TRUE(messageBoxes.empty());
}

}  // namespace
}  // namespace effecttest
