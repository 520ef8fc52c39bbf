// The data lint of the shipped GUI: the loading screen and every GUI file
// the menus file names are read from the built archive in the game's order
// and checked against the texture descriptions, animations, fonts, texts,
// keyboard layout and templates they can reach at that point, and against
// the window, menu and text names the game's code looks up. New menus and
// GUI files are covered by walking the menus file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/xml_node.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/input/tastatur_layout.h"
#include "engine/runtime/input/tastatur_layout_manager.h"
#include "game/app/solitaire_game2.h"
#include "game/app/tests/gui_data_support.h"
#include "testing/reset.h"

namespace {

using guidata::attributeOf;
using guidata::narrow;
using guidata::valuesOf;
using Orvo::XMLNode;

// A WINDOW node of a GUI file.
struct LintWindow {
    // An entry is a copied snapshot of one node. `userId` falls back to `name`, `parent` is the
    // name of the directly enclosing WINDOW and is empty at the top of a file, and `file` serves
    // messages only.
    std::wstring name, type, userId, parent, file;
    // Names of the ANIMATION_GOAL nodes directly under the window's own WINDOW_PARAMS; goals of
    // windows nested inside it are not included.
    std::set<std::wstring> goals;
    // Names of the direct WINDOW children in document order. Deeper descendants are found through
    // their own entries.
    std::vector<std::wstring> children;
    // Set for everything under a VORLAGEN list, nested windows included, and decides which of the
    // fixture's two maps receives the entry.
    bool vorlage = false;
};

// What a GUI file can rely on when it is loaded: the names loaded before it
// and by its own description lists.
struct LintScope {
    // `textures` mixes whole textures and their named parts, since a window may name either.
    // `vorlagen` starts with the templates of earlier files only; a file's own ones have to be
    // added as they are passed.
    std::set<std::wstring> textures, animations, vorlagen;
};

// Attributes whose value must be a loaded texture or texture part. They are looked for on every
// node, whatever its kind, so a new texture attribute is checked only once it is added here.
const wchar_t* const LINT_TEXTURE_KEYS[] = {L"TEX_NORMAL",  L"TEX_MARK",  L"TEX_PRESS",      L"TEX_PRESS_MARK",
                                            L"TEX_DISABLE", L"TEX_SHAPE", L"TEX_BACKGROUND", L"TEX_FOREGROUND"};
// The same for attributes that name an ANIMATION_2D entry.
const wchar_t* const LINT_ANIMATION_KEYS[] = {L"ANI_NORMAL", L"ANI_MARK", L"ANI_BACKGROUND", L"ANI_FOREGROUND"};
// These are looked up among the FONTSTYLE names. FONT_NAME is checked apart from them, because
// fonts and styles are separate sets that may share a name such as "default".
const wchar_t* const LINT_STYLE_KEYS[] = {L"FONT_STYLENAME", L"FONT_STYLENAME_MARK", L"FONT_STYLENAME_DISABLED"};

// The printf conversions of a text as argument classes: 'i' integers, 'f'
// floating point, 's' strings; "%%" is none.
std::string lintConversions(const std::wstring& text) {
    // One letter is appended per conversion, in the order of the text. For "%d of %5.1f%%" the
    // result is "if": 'd' gives 'i', the skipped "5.1" leads to 'f', and "%%" adds nothing.
    std::string out;
    // The index is also moved inside the body, so after a conversion the loop goes on behind its
    // letter and the second sign of "%%" never starts a conversion of its own.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%') continue;
        // Steps over the percent sign, then over flags, width, precision and length letters. A
        // blank counts as a flag, as it does for printf, so "50% of" is read as the conversion "%
        // o" and yields 'i'; a literal percent sign has to be written "%%".
        ++i;
        while (i < text.size() && std::wstring(L"-+ #0123456789.*hlLqjzt").find(text[i]) != std::wstring::npos) ++i;
        // The text ended before a conversion letter came, so there is nothing to classify.
        if (i >= text.size()) break;
        const wchar_t c = text[i];
        if (c == L'%') continue;
        if (std::wstring(L"diuxXoc").find(c) != std::wstring::npos)
            out += 'i';
        else if (std::wstring(L"fFeEgGaA").find(c) != std::wstring::npos)
            out += 'f';
        else if (c == L's' || c == L'S')
            out += 's';
        else
            out += '?';
    }
    // A letter outside the known groups has left a '?' in the result. No rule uses that class, so
    // the text fails either on the comparison of kinds or on the number of conversions.
    return out;
}

// Loads all the data once per test and keeps it in indexes by name, which the tests then query.
// Loading has to finish before the queries, and the indexes cover ordinary windows and templates
// separately, so a template never satisfies a lookup meant for a window.
class GuiDataLintTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves this method at once, and googletest then skips the test body, so the
    // tests may rely on the menus file, texts, fonts and keyboard layout being loaded.
    void SetUp() override {
        // The keyboard layout manager is a singleton that outlives the fixture, so each test
        // starts from a reset state instead of what an earlier test loaded.
        orvo::testing::resetAllForTests();
        // Comes before the first loadConfig because all the paths below are meant to be found in
        // this archive.
        ASSERT_TRUE(guidata::useShippedArchive()) << "ORVO_TEST_DATA is not set";
        // Read into a member, not a local, because `menus` keeps pointers to nodes inside it for
        // the whole test.
        ASSERT_TRUE(Orvo::loadConfig(menusFile, guidata::MENUS_FILE, Orvo::CONFIG_SOURCE_FILE));
        XMLNode textsFile;
        ASSERT_TRUE(Orvo::loadConfig(textsFile, L"data\\texte.lng", Orvo::CONFIG_SOURCE_FILE));
        texts.loadTexts(textsFile);
        XMLNode fontsFile;
        ASSERT_TRUE(Orvo::loadConfig(fontsFile, L"data\\font.fnt", Orvo::CONFIG_SOURCE_FILE));
        // Both font kinds go into one set, since a window's FONT_NAME does not tell them apart;
        // the styles are kept on their own.
        for (const auto& child : fontsFile.children) {
            if (child->name == L"FONTSTYLE") styles.insert(attributeOf(*child, L"NAME"));
            if (child->name == L"D3DXFONT" || child->name == L"BITMAPFONT") fonts.insert(attributeOf(*child, L"NAME"));
        }
        // The test of the menus file asks the same singleton for its active layout to resolve key
        // names, so the layout has to be loaded here.
        ASSERT_NE(Orvo::TastaturLayoutManager::getInstance().loadLayoutFile(), nullptr);

        // The loading screen takes index 0. Tests use `guis[0]`, `loaded[0]` and `scopeOf(0)` for
        // it, so nothing may be put in front of it.
        files.push_back(guidata::LOADSCREEN_FILE);
        for (const std::wstring& file : guidata::guiFilesOf(menusFile)) files.push_back(file);
        // `files`, `guis` and `loaded` grow in step, so one index means the same file in all
        // three. A failed load is only recorded here: one test reports it by file name while the
        // others pass over that file or go on with the rest.
        for (const std::wstring& file : files) {
            guis.emplace_back();
            loaded.push_back(Orvo::loadConfig(guis.back(), file, Orvo::CONFIG_SOURCE_FILE));
        }
        // Runs after all files are read. The entries hold copies of the strings, so they do not
        // depend on where the nodes in `guis` are stored.
        for (size_t i = 0; i < files.size(); ++i) {
            if (loaded[i]) collectWindows(guis[i], files[i]);
        }
        // The map points into `menusFile` and owns nothing. When two menus have the same name, the
        // later one replaces the earlier.
        for (const XMLNode* menu : guidata::menuNodesOf(menusFile)) menus[attributeOf(*menu, L"NAME")] = menu;
    }
    // googletest also calls this when SetUp has failed, so a half-loaded state does not reach the
    // next test.
    void TearDown() override { orvo::testing::resetAllForTests(); }

    // ---- reading ----

    void collectWindows(const XMLNode& root, const std::wstring& file) {
        // A std::function, because the lambda has to call itself by name. `parent` and `vorlage`
        // are passed down, so a nested window knows its enclosing window and whether it belongs to
        // a template.
        std::function<void(const XMLNode&, const std::wstring&, bool)> walk =
            [&](const XMLNode& node, const std::wstring& parent, bool vorlage) {
                // The entry is filled completely before it is stored, because the map takes a
                // copy; later changes to `w` would not reach it.
                LintWindow w;
                w.name = attributeOf(node, L"NAME");
                w.type = attributeOf(node, L"TYPE");
                // The test is for presence, not for content: a USER_ID that is written but empty
                // stays empty and does not fall back to the name.
                w.userId = node.findAttribute(L"USER_ID") ? attributeOf(node, L"USER_ID") : w.name;
                w.parent = parent;
                w.file = file;
                w.vorlage = vorlage;
                if (const XMLNode* params = node.getChild(L"WINDOW_PARAMS"))
                    for (const auto& goal : params->children)
                        if (goal->name == L"ANIMATION_GOAL") w.goals.insert(attributeOf(*goal, L"NAME"));
                for (const auto& child : node.children)
                    if (child->name == L"WINDOW") w.children.push_back(attributeOf(*child, L"NAME"));
                (vorlage ? vorlagen : windows).emplace(w.name, w);
                // Counted next to the multimap so that the check for repeated names can read the
                // number directly instead of measuring ranges.
                ++(vorlage ? vorlageCount : windowCount)[w.name];
                for (const auto& child : node.children)
                    if (child->name == L"WINDOW") walk(*child, w.name, vorlage);
            };
        // Templates sit inside the VORLAGEN node, which is not itself a WINDOW, so the loop over
        // the root's children below does not collect them a second time.
        if (const XMLNode* list = root.getChild(L"VORLAGEN"))
            for (const auto& child : list->children)
                if (child->name == L"WINDOW") walk(*child, L"", true);
        for (const auto& child : root.children)
            if (child->name == L"WINDOW") walk(*child, L"", false);
    }

    // The names a texture description defines; every picture it names must
    // be in the archive.
    void readTextureDescription(const std::wstring& path, std::set<std::wstring>& into) {
        // ASSERT macros need a function returning void, which is why the names come back through
        // `into`. A failure returns from this function only: the calling test continues with those
        // names absent and may then report their users too.
        XMLNode description;
        ASSERT_TRUE(Orvo::loadConfig(description, path, Orvo::CONFIG_SOURCE_FILE)) << narrow(path);
        readTextureNodes(description, path, into);
    }
    // Split from the reading of the file so that textures written inline under a window's
    // TEXTURE_2D_NODE pass through the same rules; `path` is used only in messages.
    void readTextureNodes(const XMLNode& description, const std::wstring& path, std::set<std::wstring>& into) {
        for (const auto& texture : description.children) {
            if (texture->name != L"TEXTUR2D") continue;
            into.insert(attributeOf(*texture, L"NAME"));
            for (const auto& part : texture->children) {
                // A part is entered under its own name beside its texture, so a window can refer
                // to a single part without naming the whole.
                if (part->name == L"TEX_PART") into.insert(attributeOf(*part, L"NAME"));
                if (part->name == L"FILE") {
                    // A missing picture is reported but does not stop the loop, so one run lists
                    // every missing picture of a description.
                    EXPECT_TRUE(Orvo::fileExists(attributeOf(*part, L"FILENAME"), nullptr))
                        << narrow(path) << " names the missing picture " << narrow(attributeOf(*part, L"FILENAME"));
                }
            }
        }
    }

    // What the i-th GUI file can use: everything loaded by the files before
    // it, and its own texture and animation lists (read before its windows).
    LintScope scopeOf(size_t index) {
        // Built anew on every call by rereading the lists of files 0 to `index`. A broken
        // description in an early file is therefore reported again for each later index a test
        // asks for.
        LintScope scope;
        // The bound is inclusive because a file's own texture and animation lists count for its
        // windows; its templates are held back further down.
        for (size_t i = 0; i <= index; ++i) {
            const XMLNode& root = guis[i];
            for (const auto& child : root.children) {
                // One of two ways to name a texture description: a TEXTURES node with a FILE
                // attribute. The other is the TEXTURE_2DFILES list below, whose entries use
                // FILENAME.
                if (child->name == L"TEXTURES" && child->findAttribute(L"FILE"))
                    readTextureDescription(attributeOf(*child, L"FILE"), scope.textures);
                if (child->name == L"ANIMATION" && child->findAttribute(L"FILE")) {
                    XMLNode animations;
                    // An EXPECT, since an ASSERT cannot be used in a function that returns a
                    // value. After a failed load the loop adds whatever nodes there are.
                    EXPECT_TRUE(Orvo::loadConfig(animations, attributeOf(*child, L"FILE"), Orvo::CONFIG_SOURCE_FILE));
                    for (const auto& a : animations.children)
                        if (a->name == L"ANIMATION_2D") scope.animations.insert(attributeOf(*a, L"NAME"));
                }
            }
            // Only the first TEXTURE_2DFILES list directly under the root is read, while the loop
            // above accepts any number of TEXTURES and ANIMATION nodes.
            if (const XMLNode* list = root.getChild(L"TEXTURE_2DFILES"))
                for (const auto& child : list->children)
                    if (child->name == L"TEXTURE_2D_FILE")
                        readTextureDescription(attributeOf(*child, L"FILENAME"), scope.textures);
            // The file's own templates are left out because their order matters: a template may
            // use only those before it. The template test adds them one at a time. Only direct
            // entries of the list count here, not windows nested in a template.
            if (i < index)
                if (const XMLNode* list = root.getChild(L"VORLAGEN"))
                    for (const auto& child : list->children) scope.vorlagen.insert(attributeOf(*child, L"NAME"));
        }
        return scope;
    }

    // Every node of a file, depth first, with the path of node names.
    static void forEachNode(const XMLNode& node, const std::function<void(const XMLNode&)>& visit) {
        // The node comes before its children. The texture test depends on this: textures written
        // inline on a window are in scope by the time its children are checked.
        visit(node);
        for (const auto& child : node.children) forEachNode(*child, visit);
    }

    // ---- queries ----

    bool hasText(const std::wstring& language, const std::wstring& id) const {
        // An unknown language counts as a missing text, so callers need no check of their own.
        const auto found = texts.getLanguages().find(language);
        return found != texts.getLanguages().end() && found->second.find(id) != nullptr;
    }
    // Searches ordinary windows only and returns null when there is none. If a name repeats, the
    // multimap may return any of its entries, so a lookup by name is definite only for names that
    // are unique.
    const LintWindow* window(const std::wstring& name) const {
        const auto found = windows.find(name);
        return found == windows.end() ? nullptr : &found->second;
    }
    // The map is keyed by name, so a USER_ID needs a pass over all windows. Windows without the
    // attribute match by their name.
    bool hasUserId(const std::wstring& id) const {
        for (const auto& [name, w] : windows)
            if (w.userId == id) return true;
        return false;
    }
    bool hasMenu(const std::wstring& name) const { return menus.count(name) != 0; }
    std::wstring where(const LintWindow& w) const { return w.file + L": " + w.name; }

    XMLNode menusFile;
    // Holds the texts of all languages side by side, so a test can check each language without
    // switching the active one.
    Orvo::LanguageManager texts;
    std::set<std::wstring> fonts, styles;
    // This and the next two are parallel lists in the game's loading order; the index of a file is
    // also its position in that order.
    std::vector<std::wstring> files;
    std::vector<XMLNode> guis;
    std::vector<bool> loaded;
    // Multimaps, so that a repeated name keeps every entry. The duplicate check needs the parents
    // of all of them.
    std::multimap<std::wstring, LintWindow> windows, vorlagen;
    std::map<std::wstring, int> windowCount, vorlageCount;
    // Points into `menusFile`, which must not be reloaded or changed while this is in use.
    std::map<std::wstring, const XMLNode*> menus;
};

TEST_F(GuiDataLintTest, EveryGuiFileExistsAndDescribesWindows) {
    // The loading screen is always in the list, so a count of one means that the menus file
    // contributed nothing.
    ASSERT_GE(files.size(), 2u) << "the menus file names no GUI file";
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(narrow(files[i]));
        ASSERT_TRUE(loaded[i]) << "missing or unreadable";
        EXPECT_TRUE(guis[i].getChild(L"WINDOW") || guis[i].getChild(L"VORLAGEN")) << "describes no window";
    }
    // A name looked up in the GUI finds one window only; the game finds the
    // names of parts that every entry of a kind has inside their entry, so
    // those repeat, once per parent.
    const std::set<std::wstring> perEntry = {L"LA_FLAGGE", L"PARTIKEL_MASK", L"SOLITAIRE_ACHIVEMENT_PIC"};
    // Names outside the exception list must occur exactly once over all files together, not just
    // within one file, because lookups by name do not know about files.
    for (const auto& [name, count] : windowCount) {
        if (!perEntry.count(name)) {
            EXPECT_EQ(count, 1) << narrow(name) << " is defined twice";
            continue;
        }
        // Distinct parents are compared with the number of occurrences. Four flags under four
        // entries give 4 and 4; with two of them in the same entry the set shrinks to 3 and the
        // check fails.
        std::set<std::wstring> parents;
        for (auto [at, end] = windows.equal_range(name); at != end; ++at) parents.insert(at->second.parent);
        EXPECT_EQ(parents.size(), size_t(count)) << narrow(name) << " twice in one entry";
    }
    // Windows nested in templates are counted too, so their names also have to be unique among all
    // templates.
    for (const auto& [name, count] : vorlageCount) EXPECT_EQ(count, 1) << "template " << narrow(name) << " twice";
}

// The loading screen is loaded and drawn before the texts and fonts: it
// shows pictures only.
TEST_F(GuiDataLintTest, TheLoadingScreenNeedsNoTextsOrFonts) {
    // Without this an unreadable file could pass, as there might be no nodes to object to.
    ASSERT_TRUE(loaded[0]);
    // Walks the whole tree, templates included. The two VORLAGE attributes are refused along with
    // texts and fonts, so this file may not use even a template of its own.
    forEachNode(guis[0], [&](const XMLNode& node) {
        for (const wchar_t* key : {L"TEXT_ID", L"TEXT", L"FONT_NAME", L"VORLAGE_PRE", L"VORLAGE_POST"})
            EXPECT_EQ(node.findAttribute(key), nullptr) << narrow(node.describeSource()) << ": " << narrow(key);
        // A label has to be refused by its type as well, because one with no text or font
        // attribute would pass the loop above although labels fall back to a default font.
        EXPECT_NE(attributeOf(node, L"TYPE"), L"LABEL") << narrow(node.describeSource());
    });
}

// Textures and animations are looked up while a window is built, so they
// must come from the file's own lists or a file loaded before it.
TEST_F(GuiDataLintTest, WindowsNameOnlyTexturesAndAnimationsLoadedBeforeThem) {
    for (size_t i = 0; i < files.size(); ++i) {
        if (!loaded[i]) continue;
        SCOPED_TRACE(narrow(files[i]));
        // A copy for this file alone, not const because inline textures are added to it during the
        // walk.
        LintScope scope = scopeOf(i);
        forEachNode(guis[i], [&](const XMLNode& node) {
            // Added before the node's own attributes are checked, so a window can use the textures
            // it brings. They stay in scope for the rest of this file, not just for the window's
            // subtree, and are not carried over to the next file.
            if (const XMLNode* inline2d = node.getChild(L"TEXTURE_2D_NODE"))
                readTextureNodes(*inline2d, files[i], scope.textures);
            // Any attribute that is present is checked, in templates as well, since the walk
            // starts at the root of the file.
            for (const wchar_t* key : LINT_TEXTURE_KEYS)
                if (const Orvo::XMLAttribute* a = node.findAttribute(key)) {
                    EXPECT_TRUE(scope.textures.count(a->getValue()))
                        << narrow(node.describeSource()) << ": texture " << narrow(a->getValue()) << " is not loaded";
                }
            for (const wchar_t* key : LINT_ANIMATION_KEYS)
                if (const Orvo::XMLAttribute* a = node.findAttribute(key)) {
                    EXPECT_TRUE(scope.animations.count(a->getValue()))
                        << narrow(node.describeSource()) << ": animation " << narrow(a->getValue()) << " is not loaded";
                }
        });
    }
}

// Textures the game's code takes by name: the border fills right after the
// loading screen, the tutorial's darkening and the help pictures (sub-pages
// numbered from 0 without a gap) once the menus are loaded.
TEST_F(GuiDataLintTest, TheTexturesTheGameLooksUpAreLoaded) {
    // Index 0 limits the scope to what is available once the loading screen alone has been read.
    const LintScope loadScreen = scopeOf(0);
    for (const wchar_t* name : {L"R_LEFT", L"R_RIGHT", L"R_TOP", L"R_BOTTOM"})
        EXPECT_TRUE(loadScreen.textures.count(name)) << narrow(name);
    // The last index gathers the lists of every file, which is the state after all menus are
    // loaded.
    const LintScope all = scopeOf(files.size() - 1);
    EXPECT_TRUE(all.textures.count(L"Co_White"));
    for (const std::wstring& texture : all.textures) {
        // `rfind` with position 0 can match only at the start, so this keeps the names beginning
        // with "H_HELP_S".
        if (texture.rfind(L"H_HELP_S", 0) != 0) continue;
        // Worked example: in "H_HELP_S3_P2" the "_P" is at 9, so the page is the one character
        // from 8, "3", and the sub-page is read from position 11, 2. The window "H_HELP_S3" and
        // the texture "H_HELP_S3_P1" must then exist.
        const size_t sub = texture.find(L"_P");
        ASSERT_NE(sub, std::wstring::npos) << narrow(texture);
        const std::wstring page = texture.substr(8, sub - 8);
        // `std::stoi` throws if no number follows "_P", which fails the test.
        const int subPage = std::stoi(texture.substr(sub + 2));
        EXPECT_TRUE(window(L"H_HELP_S" + page)) << narrow(texture) << " belongs to no page button";
        // Looking at the direct predecessor is enough, because that one is in the set too and gets
        // the same check. With P0, P1 and P3 present, P3 asks for P2 and reveals the gap.
        if (subPage > 0) {
            EXPECT_TRUE(all.textures.count(L"H_HELP_S" + page + L"_P" + std::to_wstring(subPage - 1)))
                << narrow(texture) << " lies behind a gap";
        }
    }
}

// The start's publisher card: the file the game reads before the loading
// screen describes the texture it shows, with a picture in the archive.
TEST_F(GuiDataLintTest, ThePublisherSplashIsDescribedWithItsPicture) {
    // Read on its own because no GUI file's lists are consulted here. The helper also checks that
    // the pictures it names exist, and if the description cannot be read the set stays empty and
    // the lookup below fails too.
    std::set<std::wstring> textures;
    readTextureDescription(L"data\\textures\\publisher.tex", textures);
    EXPECT_TRUE(textures.count(Solitaire::PUBLISHER_SPLASH_TEXTURE));
}

TEST_F(GuiDataLintTest, TemplatesAreDefinedBeforeTheirUse) {
    for (size_t i = 0; i < files.size(); ++i) {
        if (!loaded[i]) continue;
        SCOPED_TRACE(narrow(files[i]));
        // Starts with the templates of earlier files and grows as this file's own are passed, so
        // at each moment it holds exactly what may be used.
        LintScope scope = scopeOf(i);
        // The file's own templates are made before its windows, in order.
        std::function<void(const XMLNode&)> check = [&](const XMLNode& node) {
            // Both attributes follow the same rule, and it applies to every node below a window or
            // template, not only to WINDOW nodes.
            for (const wchar_t* key : {L"VORLAGE_PRE", L"VORLAGE_POST"}) {
                const std::wstring value = attributeOf(node, key);
                if (value.empty()) continue;
                // The value may carry more after a blank; only the first word is the template's
                // name, so "A 2" looks up "A". Without a blank `find` returns npos and `substr`
                // keeps the whole value.
                const std::wstring name = value.substr(0, value.find(L' '));
                EXPECT_TRUE(scope.vorlagen.count(name))
                    << narrow(node.describeSource()) << ": template " << narrow(name) << " is not defined before";
            }
            for (const auto& child : node.children) check(*child);
        };
        if (const XMLNode* list = guis[i].getChild(L"VORLAGEN")) {
            for (const auto& child : list->children) {
                // Checked before its name is added, so a template that uses itself or one further
                // down the list is reported.
                check(*child);
                scope.vorlagen.insert(attributeOf(*child, L"NAME"));
            }
        }
        // Runs after the whole template list, so windows may use any template of their own file,
        // wherever it stands in that list.
        for (const auto& child : guis[i].children)
            if (child->name == L"WINDOW") check(*child);
    }
}

TEST_F(GuiDataLintTest, EveryTextIdOfAWindowExistsInEveryLanguage) {
    // The language lists in this test and in the format test are fixed to two entries. This fails
    // when a language is added, as a reminder that both lists must grow with it.
    ASSERT_EQ(texts.getLanguages().size(), 2u);
    for (size_t i = 0; i < files.size(); ++i) {
        if (!loaded[i]) continue;
        // Starts at the root, so text ids inside templates are checked even if no window uses the
        // template.
        forEachNode(guis[i], [&](const XMLNode& node) {
            const Orvo::XMLAttribute* id = node.findAttribute(L"TEXT_ID");
            // Leaves only the visit of this node; the walk goes on with its children.
            if (!id) return;
            for (const wchar_t* language : {L"DE", L"EN"})
                EXPECT_TRUE(hasText(language, id->getValue()))
                    << narrow(node.describeSource()) << ": text " << narrow(id->getValue()) << " missing in "
                    << narrow(language);
        });
    }
}

TEST_F(GuiDataLintTest, EveryFontAndStyleAWindowNamesExists) {
    for (size_t i = 0; i < files.size(); ++i) {
        if (!loaded[i]) continue;
        // Fonts and styles need no scope by file, unlike textures: they come from one font file
        // and are the same for every GUI file.
        forEachNode(guis[i], [&](const XMLNode& node) {
            if (const Orvo::XMLAttribute* a = node.findAttribute(L"FONT_NAME")) {
                EXPECT_TRUE(fonts.count(a->getValue()))
                    << narrow(node.describeSource()) << ": font " << narrow(a->getValue());
            }
            for (const wchar_t* key : LINT_STYLE_KEYS)
                if (const Orvo::XMLAttribute* a = node.findAttribute(key)) {
                    EXPECT_TRUE(styles.count(a->getValue()))
                        << narrow(node.describeSource()) << ": font style " << narrow(a->getValue());
                }
        });
    }
    // Labels without a font or style use "default"; the game names the rest.
    for (const char* font : {"default", "PauseFont", "ActiveProfilFont", "ProfilFont"})
        EXPECT_TRUE(fonts.count(std::wstring(font, font + std::strlen(font)))) << font;
    // The names are widened character by character through the iterator pair, which is right for
    // plain ASCII names only.
    for (const char* style : {"default", "PauseText", "ACTIVE_PROFIL_NORMAL", "ACTIVE_PROFIL_MARKED",
                              "INACTIVE_PROFIL_NORMAL", "INACTIVE_PROFIL_MARKED", "HIGHSCORE_EIGEN_FONTSTYLE",
                              "HIGHSCORE_FREMD_FONTSTYLE", "NP_FontStyle_OK", "NP_FontStyle_ERR"})
        EXPECT_TRUE(styles.count(std::wstring(style, style + std::strlen(style)))) << style;
}

// The menus of the game itself (a table, its panels, the campaign map), which
// the game's own GUI files bring: a front menu may link to them before they
// are there (a link to a missing menu is skipped), but not to a misspelt
// name.
const std::set<std::wstring> LINT_GAME_MENUS = {L"FREIESSPIELMENU", L"LEVELAUSWAHLMENU",    L"INGAMEMENU",
                                                L"STATISTIKENMENU", L"STATISTIKENGAMEMENU", L"ACHIVEMENTS_MENU",
                                                L"TUTORIALMENU"};

// The menus file: the first menu, the windows, clicks, keys and menus its
// links name, and the goals its windows blend to.
TEST_F(GuiDataLintTest, TheMenusFileNamesOnlyWhatExists) {
    // Links directly under this node are shared: a menu refers to them by name in GUIMENULINKS. A
    // menu can also hold links of its own, and both kinds go through `checkLink`.
    const XMLNode* all = menusFile.getChild(L"GUIMENUS");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(attributeOf(*all, L"ACTIVE_MENU"), L"STARTMENU");
    std::set<std::wstring> sharedLinks;
    for (const auto& child : all->children)
        if (child->name == L"GUIMENULINK") sharedLinks.insert(attributeOf(*child, L"NAME"));
    // The active layout turns key names into codes; it is there because SetUp loaded the layout
    // file.
    const Orvo::TastaturLayout* layout = Orvo::TastaturLayoutManager::getInstance().getActiveLayout();
    ASSERT_NE(layout, nullptr);

    // Recursive, because a link can contain further links. It uses EXPECT throughout, so one run
    // lists all the wrong names.
    std::function<void(const XMLNode&)> checkLink = [&](const XMLNode& link) {
        const std::string at = narrow(link.describeSource());
        // Clicks are matched by USER_ID, while the windows and labels named below are matched by
        // NAME. The two differ as soon as a window sets its own USER_ID.
        for (const std::wstring& id : valuesOf(link, L"TRIGGER_WINDOW_LCLICK"))
            EXPECT_TRUE(hasUserId(id)) << at << ": no window with the USER_ID " << narrow(id);
        for (const std::wstring& name : valuesOf(link, L"CREATE_LCLICK"))
            EXPECT_TRUE(window(name)) << at << ": no window " << narrow(name);
        for (const std::wstring& name : valuesOf(link, L"LABELS"))
            EXPECT_TRUE(window(name)) << at << ": no label " << narrow(name);
        for (const std::wstring& name : valuesOf(link, L"ACTIVATE_MENUS"))
            EXPECT_TRUE(hasMenu(name) || LINT_GAME_MENUS.count(name)) << at << ": no menu " << narrow(name);
        if (const XMLNode* keys = link.getChild(L"TRIGGER_KEYS"))
            for (const auto& combo : keys->children)
                for (const auto& key : combo->values) {
                    // Only whether the key is known matters; the code is discarded. A value that
                    // is no key name is still accepted when it is the name of a window.
                    unsigned char code = 0;
                    EXPECT_TRUE(layout->findKeyByName(key->getValue(), code) || window(key->getValue()))
                        << at << ": no key " << narrow(key->getValue());
                }
        for (const auto& child : link.children)
            if (child->name == L"GUIMENULINK") checkLink(*child);
    };
    for (const auto& child : all->children)
        if (child->name == L"GUIMENULINK") checkLink(*child);

    for (const auto& [name, menu] : menus) {
        SCOPED_TRACE(narrow(name));
        // A menu without its own goal names uses AN to switch on and AUS to switch off.
        const std::wstring on = menu->findAttribute(L"ACTIVATE_GOAL") ? attributeOf(*menu, L"ACTIVATE_GOAL") : L"AN";
        const std::wstring off =
            menu->findAttribute(L"DEACTIVATE_GOAL") ? attributeOf(*menu, L"DEACTIVATE_GOAL") : L"AUS";
        // A missing window ends the whole test here, because its goals are read next; menus after
        // this one are then not checked in that run.
        for (const std::wstring& linked : valuesOf(*menu, L"LINKED_GUI_WINDOWS")) {
            const LintWindow* w = window(linked);
            ASSERT_NE(w, nullptr) << "no window " << narrow(linked);
            // A window without the menu's own goal takes the default one
            // (a menu's goal may be meant for some of its windows only).
            EXPECT_TRUE((w->goals.count(on) || w->goals.count(L"AN")) &&
                        (w->goals.count(off) || w->goals.count(L"AUS")))
                << narrow(linked) << " lacks the goals " << narrow(on) << "/" << narrow(off);
        }
        // Only links directly under GUIMENUS can be named this way, so a link nested in another
        // link or in a menu does not satisfy it.
        for (const std::wstring& link : valuesOf(*menu, L"GUIMENULINKS"))
            EXPECT_TRUE(sharedLinks.count(link)) << "no shared link " << narrow(link);
        for (const auto& child : menu->children)
            if (child->name == L"GUIMENULINK") checkLink(*child);
    }
}

// A typed profile name is saved in the profile file, whose format cannot
// hold the reserved characters: its edit link must refuse them.
TEST_F(GuiDataLintTest, TheProfileNameFieldRefusesReservedCharacters) {
    // Counts the matches, since a renamed label would otherwise leave nothing to check and the
    // test would pass.
    int fields = 0;
    forEachNode(menusFile, [&](const XMLNode& node) {
        // This return skips one node only; the walk continues with its children, so nested links
        // are reached.
        if (node.name != L"GUIMENULINK" || attributeOf(node, L"TYPE") != L"EDIT_LABEL") return;
        for (const std::wstring& label : valuesOf(node, L"LABELS")) {
            if (label != L"NP_ProfilName_LABEL") continue;
            ++fields;
            // A missing attribute is read as 0 and fails, so the refusal has to be written out in
            // the menus file and cannot be left to a default.
            EXPECT_EQ(node.findAttribute(L"IGNORE_ATT_CHARS") ? node.findAttribute(L"IGNORE_ATT_CHARS")->getInt() : 0,
                      1);
            EXPECT_EQ(node.findAttribute(L"IGNORE_PROP_CHARS") ? node.findAttribute(L"IGNORE_PROP_CHARS")->getInt() : 0,
                      1);
        }
    });
    EXPECT_EQ(fields, 1) << "the name field has one edit link";
}

// The windows the game's code finds by name, with the kind it needs and the
// goals it blends them to; a menu's rows apply when the menus file has the
// menu, the rows without a menu always.
struct LintWindowRule {
    // An empty string makes the row apply always. Otherwise it is skipped while the menu is
    // absent, so rows may be listed ahead of the GUI file that brings the menu.
    const char* menu;
    // The window's NAME, not its USER_ID, and looked up among ordinary windows; templates do not
    // count.
    const char* window;
    const char* types;  // "" any, else alternatives separated by '|'
    const char* goals;  // blank-separated
};
// A row with two empty strings at the end demands only that the window exists. When the code
// starts to look up another window, or to blend one to a new goal, the row has to be added or
// changed here by hand.
const LintWindowRule LINT_WINDOW_RULES[] = {
    {"", "LoadingScreens", "", ""},
    {"", "L_SplashScreen", "", ""},
    {"", "LS_SplashProgress", "PROGRESSBAR", ""},
    {"", "R_RANDMENU", "", ""},
    {"", "R_RANDCENTER", "", ""},
    {"PROFILMENU", "P_ProfileMenue", "", ""},
    {"PROFILMENU", "P_ProfilePanel", "SCROLL_PANEL", ""},
    {"PROFILMENU", "P_NEUButton", "BUTTON", ""},
    {"PROFILMENU", "P_DELButton", "BUTTON", ""},
    {"PROFILMENU", "P_Back", "BUTTON", ""},
    {"NEUESPROFIL", "NP_ProfilName_LABEL", "LABEL|BUTTON", ""},
    {"NEUESPROFIL", "NP_HELP_CHECKBOX_3", "CHECKBOX", ""},
    {"NEUESPROFIL", "NP_OKButton", "BUTTON", ""},
    {"NEUESPROFIL", "NP_CancelButton", "BUTTON", ""},
    {"NEUESPROFIL", "NP_NameCaption", "LABEL", ""},
    {"USE_SETTINGS_MENU", "US_LABEL", "LABEL", ""},
    {"USE_SETTINGS_MENU", "US_OK", "BUTTON", ""},
    {"USE_SETTINGS_MENU", "US_CANCEL", "BUTTON", ""},
    {"OPTIONENMENU", "O_OptionenFrame", "", ""},
    {"OPTIONENMENU", "O_OptionsPanel", "SCROLL_PANEL", ""},
    {"OPTIONENMENU", "AufloesungSlider", "SLIDER", ""},
    {"OPTIONENMENU", "FullscreenSlider", "SLIDER", ""},
    {"OPTIONENMENU", "SoundSlider", "SLIDER", ""},
    {"OPTIONENMENU", "MusicSlider", "SLIDER", ""},
    {"OPTIONENMENU", "ScaleSlider", "SLIDER", ""},
    {"OPTIONENMENU", "RandomSlider", "SLIDER", ""},
    {"OPTIONENMENU", "O_Fullscreen", "CHECKBOX_BUTTON", ""},
    {"OPTIONENMENU", "O_Fullscreen_Label", "LABEL", ""},
    {"OPTIONENMENU", "O_CARDSETSET0", "CHECKBOX", ""},
    {"OPTIONENMENU", "O_CARDSETSET1", "CHECKBOX", ""},
    {"OPTIONENMENU", "O_CARDSETSET2", "CHECKBOX", ""},
    {"OPTIONENMENU", "O_CARDSETSET3", "CHECKBOX", ""},
    {"OPTIONENMENU", "O_CARDSETSET4", "CHECKBOX", ""},
    {"OPTIONENMENU", "O_CARDSSET_NEXT", "", ""},
    {"OPTIONENMENU", "O_CARDSSET_PREV", "", ""},
    {"OPTIONENMENU", "O_CARDSSETBACK_NEXT", "", ""},
    {"OPTIONENMENU", "O_CARDSSETBACK_PREV", "", ""},
    {"OPTIONENMENU", "O_BACK_NEXT", "", ""},
    {"OPTIONENMENU", "O_BACK_PREV", "", ""},
    {"OPTIONENMENU", "O_BACK_PREVIEW", "", ""},
    {"OPTIONENMENU", "O_CARDSSET_PREVIEW", "", ""},
    {"OPTIONENMENU", "O_CARDSSETBACK_PREVIEW", "", ""},
    {"OPTIONENMENU", "O_Cursor0", "", ""},
    {"OPTIONENMENU", "O_Cursor1", "", ""},
    {"OPTIONENMENU", "O_Cursor2", "", ""},
    {"OPTIONENMENU", "O_Cursor3", "", ""},
    {"OPTIONENMENU", "O_C0", "", ""},
    {"OPTIONENMENU", "O_C1", "", ""},
    {"OPTIONENMENU", "O_C2", "", ""},
    {"OPTIONENMENU", "O_C3", "", ""},
    {"OPTIONENMENU", "O_TOOLTIPTYPE", "LABEL", ""},
    {"OPTIONENMENU", "O_PARTIKELSPWANMULT", "LABEL", ""},
    {"OPTIONENMENU", "O_Back", "BUTTON", ""},
    {"OPTIONENMENU", "O_UPDATE", "BUTTON", ""},
    {"HILFEMENU", "HILFE_PANEL", "SCROLL_PANEL", ""},
    {"HILFEMENU", "H_HilfeLabel", "LABEL", ""},
    {"HILFEMENU", "H_HELP_CREDITS", "BUTTON", ""},
    {"HILFEMENU", "H_HELP_FENSTER", "", ""},
    {"HILFEMENU", "H_PREV", "", ""},
    {"HILFEMENU", "H_NEXT", "", ""},
    {"HILFEMENU", "H_C_Credits", "", ""},
    {"HILFEMENU", "H_C_Version", "LABEL", ""},
    {"HILFEMENU", "H_HELP_CHECKBOX_2", "CHECKBOX", ""},
    {"HILFEMENU", "H_ResetTut", "BUTTON", ""},
    {"HILFEMENU", "ResetStory", "BUTTON", ""},
    {"CREDITSMENU", "C_Version", "LABEL", ""},
    {"FREIESSPIELMENU", "FG_SEED", "LABEL|BUTTON", ""},
    {"FREIESSPIELMENU", "FG_StartButton", "BUTTON", ""},
    {"FREIESSPIELMENU", "FG_Preview", "", ""},
    {"INGAMEMENU", "I_DRAW", "", ""},
    {"INGAMEMENU", "I_RenderWindow", "", ""},
    {"INGAMEMENU", "TMPWINDOW", "", ""},
    {"INGAMEMENU", "TOOLTIP_OBEN", "TOOLTIP", "AN AUS"},
    {"INGAMEMENU", "TOOLTIP_CURSOR", "TOOLTIP", "AN AUS"},
    {"INGAMEMENU", "I_LevelName", "LABEL|BUTTON", ""},
    {"INGAMEMENU", "I_Help", "", "CENTER AN AUS"},
    {"INGAMEMENU", "I_Statistiken", "LABEL", "AN AUS"},
    {"INGAMEMENU", "I_GameName", "LABEL", "AN AUS"},
    {"INGAMEMENU", "I_Points", "LABEL|BUTTON", ""},
    {"INGAMEMENU", "I_Points2", "LABEL|BUTTON", ""},
    {"INGAMEMENU", "I_Multiplier", "LABEL|BUTTON", "ST FG"},
    {"INGAMEMENU", "I_Time", "LABEL|BUTTON", ""},
    {"INGAMEMENU", "I_Combo", "LABEL|BUTTON", ""},
    {"INGAMEMENU", "I_Item", "LABEL|BUTTON", ""},
    {"INGAMEMENU", "I_ComboANI", "", "NIX BRONZE SILBER GOLD WEG"},
    {"INGAMEMENU", "I_ItemANI", "", "NIX BRONZE SILBER GOLD WEG"},
    {"INGAMEMENU", "I_GesMed", "", "NIX BRONZE SILBER GOLD"},
    {"INGAMEMENU", "I_TIPP", "PROGRESSBAR", ""},
    {"INGAMEMENU", "I_END_GAME", "BUTTON", "AN AUS"},
    {"INGAMEMENU", "I_GODS", "", "AN AUS"},
    {"INGAMEMENU", "I_GODS_1", "PROGRESSBAR", "AN AUS"},
    {"INGAMEMENU", "I_GODS_2", "PROGRESSBAR", "AN AUS"},
    {"INGAMEMENU", "I_GODS_3", "PROGRESSBAR", "AN AUS"},
    {"INGAMEMENU", "I_GODS_4", "PROGRESSBAR", "AN AUS"},
    {"INGAMEMENU", "I_ABSCHLUSS_NIX", "", "AN AUS WEG"},
    {"INGAMEMENU", "I_ABSCHLUSS_BRONZE", "", "AN AUS WEG"},
    {"INGAMEMENU", "I_ABSCHLUSS_SILBER", "", "AN AUS WEG"},
    {"INGAMEMENU", "I_ABSCHLUSS_GOLD", "", "AN AUS WEG"},
    {"INGAMEMENU", "I_ABSCHLUSS_PERFEKT", "", "AN AUS WEG"},
    {"INGAMEMENU", "I_Shuffle", "BUTTON", "ST FG"},
    {"INGAMEMENU", "I_Undo_Step", "BUTTON", "ST FG"},
    {"INGAMEMENU", "I_Redo_Step", "BUTTON", "ST FG"},
    {"INGAMEMENU", "I_Undo_Start", "BUTTON", "ST FG"},
    {"INGAMEMENU", "I_Redo_End", "BUTTON", "ST FG"},
    {"INGAMEMENU", "I_Load", "BUTTON", "ST FG"},
    {"INGAMEMENU", "I_Save", "BUTTON", "ST FG"},
    {"INGAMEMENU", "I_HG", "", "ST_ALT ST FG"},
    {"INGAMEMENU", "I_Info", "BUTTON", ""},
    {"PAUSEMENU", "P_BUTTONS", "", ""},
    {"PAUSEMENU", "P_NEUSTART", "BUTTON", ""},
    {"PAUSEMENU", "P_HILFE", "BUTTON", ""},
    {"PAUSEMENU", "P_ENDE", "BUTTON", ""},
    {"AUSWERTUNGMENU", "A_STORY", "", "AN AUS"},
    {"AUSWERTUNGMENU", "A_FREIES_SPIEL", "", "AN AUS"},
    {"AUSWERTUNGMENU", "A_ST_Zeit", "LABEL", ""},
    {"AUSWERTUNGMENU", "A_ST_Undos", "LABEL", ""},
    {"AUSWERTUNGMENU", "A_ST_Time_Pen", "LABEL", ""},
    {"AUSWERTUNGMENU", "A_ST_Combo2", "LABEL", ""},
    {"AUSWERTUNGMENU", "A_ST_Multi", "LABEL", ""},
    {"AUSWERTUNGMENU", "A_FG_Zeit", "LABEL", ""},
    {"AUSWERTUNGMENU", "A_FG_Points", "LABEL", ""},
    {"AUSWERTUNGMENU", "A_FG_Undos", "LABEL", ""},
    {"AUSWERTUNGMENU", "A_FG_Mix", "LABEL", ""},
    {"AUSWERTUNGMENU", "A_FG_Time_Pen", "LABEL", ""},
    {"AUSWERTUNGMENU", "A_ST_Points", "LABEL", "AN AUS"},
    {"AUSWERTUNGMENU", "A_ST_Points_Lose", "LABEL", "AN AUS"},
    {"AUSWERTUNGMENU", "A_ST_Combo", "LABEL", "AN AUS"},
    {"AUSWERTUNGMENU", "A_ST_Combo_Lose", "LABEL", "AN AUS"},
    {"AUSWERTUNGMENU", "A_ST_Rohstoff", "LABEL", "AN AUS"},
    {"AUSWERTUNGMENU", "A_ST_Rohstoff_Lose", "LABEL", "AN AUS"},
    {"AUSWERTUNGMENU", "A_ST_Rohstoffbild", "", ""},
    {"AUSWERTUNGMENU", "A_AUSWERTUNG_RESULT", "", "NEUTRAL BRONZE SILBER GOLD"},
    {"AUSWERTUNGMENU", "A_BACK", "BUTTON", "AN_C AN AUS"},
    {"AUSWERTUNGMENU", "A_NEXT", "BUTTON", "AN AUS"},
    {"AUSWERTUNGMENU", "A_RESTART", "BUTTON", "AN AUS"},
    {"STATISTIKENGAMEMENU", "STG_HIGHSCORE_SCROLL", "SCROLL_PANEL", ""},
    {"STATISTIKENGAMEMENU", "STG_StatistikenGameFrame", "", ""},
    {"STATISTIKENGAMEMENU", "STG_GAMESTATISTIKEN", "LABEL", ""},
    {"STATISTIKENGAMEMENU", "STG_RESET", "BUTTON", ""},
    {"STATISTIKENMENU", "ST_STATISTIKEN", "LABEL", ""},
    {"STATISTIKENMENU", "ST_RESET", "BUTTON", ""},
    {"HIGHSCOREEDITMENU", "HSE_LABEL", "LABEL", ""},
    {"HIGHSCOREEDITMENU", "HSE_TITEL_LABEL", "LABEL", ""},
    {"HIGHSCOREEDITMENU", "HSE_DELETE", "BUTTON", ""},
    {"HIGHSCOREEDITMENU", "HSE_COPYSEED", "BUTTON", ""},
    {"HIGHSCOREEDITMENU", "HSE_SPIELEN", "BUTTON", ""},
    {"LEVELAUSWAHLMENU", "LA_LEVELAUSWAHL", "", "AUS"},
    {"LEVELAUSWAHLMENU", "LA_LEVELAUSWAHL_SCORE", "", "NEUTRAL BRONZE SILBER GOLD"},
    {"LEVELAUSWAHLMENU", "LA_INFO", "LABEL", ""},
    {"LEVELAUSWAHLMENU", "LA_AuswahlFrame", "", ""},
    {"LEVELAUSWAHLMENU", "LA_CLOSE", "BUTTON", ""},
    {"LEVELAUSWAHLMENU", "LA_PARTIKEL_EBENE", "", ""},
    {"TUTORIALMENU", "T_HELP_SCROLL", "SCROLL_PANEL", ""},
    {"TUTORIALMENU", "T_SOLITAIREHELP_SCROLL", "SCROLL_PANEL", ""},
    {"TUTORIALMENU", "T_TutorialBaseFrame", "", ""},
    {"TUTORIALMENU", "T_HELP_TEXT", "LABEL", ""},
    {"TUTORIALMENU", "T_SOLITAIREHELP_TEXT", "LABEL", ""},
    {"TUTORIALMENU", "T_HELP_CHECKBOX_1", "CHECKBOX", ""},
    {"EXTRASMENUW_SAVED", "EWS_STATUS", "LABEL", ""},
    {"PROFILE_NOTICE_MENU", "PN_Text", "LABEL", ""},
    {"PROFILE_NOTICE_MENU", "PN_OK", "BUTTON", ""},
};

// Splits at the separator and drops empty pieces: "LABEL|BUTTON" gives two words, and "" gives an
// empty set, which the caller reads as no restriction. Characters are widened one by one, so the
// words must be ASCII.
std::set<std::wstring> lintWords(const char* text, char separator) {
    std::set<std::wstring> out;
    std::stringstream in(text);
    std::string word;
    while (std::getline(in, word, separator))
        if (!word.empty()) out.insert(std::wstring(word.begin(), word.end()));
    return out;
}

TEST_F(GuiDataLintTest, TheMenusAndWindowsTheGameLooksUpExist) {
    // These menus must always be there. Menus that appear only in the rule table are optional, and
    // their absence merely switches off their rows.
    for (const char* menu :
         {"STARTMENU", "HAUPTMENU", "PROFILMENU", "NEUESPROFIL", "PROFILE_ERROR_MENU", "NEUES_PROFILE_ERROR_MENU",
          "OPTIONENMENU", "USE_SETTINGS_MENU", "WARNINGMENU", "HILFEMENU", "CREDITSMENU", "PROFILE_NOTICE_MENU"})
        EXPECT_TRUE(hasMenu(std::wstring(menu, menu + std::strlen(menu)))) << "no menu " << menu;

    for (const LintWindowRule& rule : LINT_WINDOW_RULES) {
        const std::wstring menu(rule.menu, rule.menu + std::strlen(rule.menu));
        // The empty menu name is tested first, because it is no menu and would otherwise cause its
        // rows to be skipped.
        if (!menu.empty() && !hasMenu(menu)) continue;
        SCOPED_TRACE(std::string(rule.menu) + " " + rule.window);
        const LintWindow* w = window(std::wstring(rule.window, rule.window + std::strlen(rule.window)));
        // Ends the test at the first missing window, since the type and goal checks below read
        // through the pointer.
        ASSERT_NE(w, nullptr) << "missing";
        const std::set<std::wstring> types = lintWords(rule.types, '|');
        EXPECT_TRUE(types.empty() || types.count(w->type)) << "is a " << narrow(w->type) << ", not " << rule.types;
        // All the listed goals are required, unlike the types, where one match is enough.
        for (const std::wstring& goal : lintWords(rule.goals, ' '))
            EXPECT_TRUE(w->goals.count(goal)) << "lacks the goal " << narrow(goal);
    }

    // Every direct child of the pause buttons blends to ST and FG.
    const LintWindow* pauseButtons = hasMenu(L"PAUSEMENU") ? window(L"P_BUTTONS") : nullptr;
    // With no pause menu, or no such window, the list is empty and the loop does nothing; a
    // missing window has already been reported by its rule row.
    for (const std::wstring& child : pauseButtons ? pauseButtons->children : std::vector<std::wstring>{}) {
        EXPECT_TRUE(window(child) && window(child)->goals.count(L"ST") && window(child)->goals.count(L"FG"))
            << narrow(child);
    }
    // Stamped copies: buttons with a "<template>_LABEL" inside.
    for (const auto& [menu, vorlage] : {std::pair{L"PROFILMENU", L"P_ProfilNameVorlage"},
                                        std::pair{L"STATISTIKENGAMEMENU", L"STG_HighscoreVorlage"}}) {
        // A template is required only when the menu that uses it is there, as with the window
        // rules.
        if (!hasMenu(menu)) continue;
        // Searched in `vorlagen` directly, because `window()` does not see templates.
        const auto found = vorlagen.find(vorlage);
        ASSERT_NE(found, vorlagen.end()) << "no template " << narrow(vorlage);
        EXPECT_EQ(found->second.type, L"BUTTON") << narrow(vorlage);
    }
}

// The help book: the window with the USER_ID "H_Hilfemenue" holds the
// scroll panel "HILFE_PANEL"; the pages are numbered from 0 without a gap
// (the arrows stop at the first one), each with a page window that blends
// in and out.
TEST_F(GuiDataLintTest, TheHelpPagesRunWithoutAGap) {
    // Ends the test as skipped instead of passed, so a run without the help menu can be told
    // apart.
    if (!hasMenu(L"HILFEMENU")) GTEST_SKIP() << "no help menu";
    const LintWindow* book = nullptr;
    // The help window is found by its USER_ID, so its NAME may be anything. The address of the
    // entry is kept, and stays valid because the map is not changed any more.
    for (const auto& [name, w] : windows)
        if (w.userId == L"H_Hilfemenue") book = &w;
    ASSERT_NE(book, nullptr);
    bool inBook = false;
    // Climbs from the panel through the parent names. A top-level window has an empty parent, for
    // which no window is found, and that ends the loop. Entries are compared by address, so
    // another window with a similar name does not count.
    for (const LintWindow* w = window(L"HILFE_PANEL"); w; w = window(w->parent)) inBook = inBook || w == book;
    EXPECT_TRUE(inBook) << "HILFE_PANEL is not inside the help window";

    // Counts upwards from 0 and stops at the first missing button. With buttons 0, 1 and 3 it ends
    // at 2, and the loop below then reports button 3, because 3 is not less than 2.
    int pages = 0;
    while (window(L"H_HELP_S" + std::to_wstring(pages))) ++pages;
    EXPECT_GE(pages, 1);
    for (const auto& [name, w] : windows) {
        if (name.rfind(L"H_HELP_S", 0) != 0) continue;
        const std::wstring rest = name.substr(8);
        // Keeps names that are the prefix followed by digits only. Anything else with this prefix
        // is not a page button, and the check also guarantees that `stoi` finds a number.
        if (rest.empty() || rest.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
        EXPECT_LT(std::stoi(rest), pages) << narrow(name) << " lies behind a gap";
    }
    for (int p = 0; p < pages; ++p) {
        // A different name from the button's: button "H_HELP_S0" belongs to the page window
        // "H_HELP_FENSTER_S0".
        const LintWindow* page = window(L"H_HELP_FENSTER_S" + std::to_wstring(p));
        ASSERT_NE(page, nullptr) << "page " << p;
        EXPECT_TRUE(page->goals.count(L"AN") && page->goals.count(L"AUS")) << "page " << p;
    }
}

// The game formats these texts printf-style with arguments of fixed kinds:
// a text may use fewer, but each conversion must take the kind the game
// passes at its place. Ids given as a window's name stand for the window's
// own text id.
struct LintFormatRule {
    const char* menu;
    // Set when the code uses a text id directly; null when `window` is to supply it. Each row
    // fills exactly one of the two.
    const char* id;
    // Read only when `id` is null.
    const char* window;
    const char* arguments;  // 'i' integer, 'f' floating point, 's' string
};
// The order of the letters is the order of the arguments, so a row has to follow any change to the
// formatting call. An empty string means the text may have no conversions at all, although "%%" is
// still allowed.
const LintFormatRule LINT_FORMAT_RULES[] = {
    {"", "VERSION", nullptr, "ii"},
    {"", "PLAYERNAME", nullptr, "i"},
    {"", "NEUES_PROFIL", nullptr, ""},
    {"", "O_AN", nullptr, ""},
    {"", "O_AUS", nullptr, ""},
    {"", "SHOWTUTS_AN", nullptr, ""},
    {"", "SHOWTUTS_AUS", nullptr, ""},
    {"OPTIONENMENU", "O_SOUND_VOLUME_PERC", nullptr, "i"},
    {"OPTIONENMENU", "O_MUSIC_VOLUME_PERC", nullptr, "i"},
    {"OPTIONENMENU", "O_SCALE_PERC", nullptr, "i"},
    {"OPTIONENMENU", "O_RANDOM_PERC", nullptr, "i"},
    {"OPTIONENMENU", "O_TT_OBEN", nullptr, ""},
    {"OPTIONENMENU", "O_TT_CURSOR", nullptr, ""},
    {"OPTIONENMENU", "O_TT_AUS", nullptr, ""},
    {"OPTIONENMENU", "O_NORMAL", nullptr, ""},
    {"OPTIONENMENU", "O_WENIGE", nullptr, ""},
    {"USE_SETTINGS_MENU", nullptr, "US_LABEL", "f"},
    {"INGAMEMENU", "PAUSE", nullptr, ""},
    {"INGAMEMENU", "INGAME_LEVELNAME_STORY", nullptr, "ss"},
    {"INGAMEMENU", "INGAME_LEVELNAME_FG", nullptr, "s"},
    {"INGAMEMENU", "INGAME_POINTS_TIPP_STORY", nullptr, "fff"},
    {"INGAMEMENU", nullptr, "I_Statistiken", "fiiiifii"},
    {"INGAMEMENU", nullptr, "I_GameName", "s"},
    {"INGAMEMENU", nullptr, "I_Points", "f"},
    {"INGAMEMENU", nullptr, "I_Points2", "s"},
    {"INGAMEMENU", nullptr, "I_Multiplier", "f"},
    {"INGAMEMENU", nullptr, "I_Time", "f"},
    {"INGAMEMENU", nullptr, "I_Combo", "ii"},
    {"INGAMEMENU", nullptr, "I_Item", "ii"},
    {"AUSWERTUNGMENU", nullptr, "A_ST_Zeit", "f"},
    {"AUSWERTUNGMENU", nullptr, "A_FG_Zeit", "f"},
    {"AUSWERTUNGMENU", nullptr, "A_ST_Points", "s"},
    {"AUSWERTUNGMENU", nullptr, "A_ST_Points_Lose", "s"},
    {"AUSWERTUNGMENU", nullptr, "A_FG_Points", "s"},
    {"AUSWERTUNGMENU", nullptr, "A_ST_Undos", "is"},
    {"AUSWERTUNGMENU", nullptr, "A_FG_Undos", "ii"},
    {"AUSWERTUNGMENU", nullptr, "A_ST_Combo", "i"},
    {"AUSWERTUNGMENU", nullptr, "A_ST_Combo_Lose", "i"},
    {"AUSWERTUNGMENU", nullptr, "A_ST_Combo2", "i"},
    {"AUSWERTUNGMENU", nullptr, "A_ST_Multi", "f"},
    {"AUSWERTUNGMENU", nullptr, "A_ST_Rohstoff", "ii"},
    {"AUSWERTUNGMENU", nullptr, "A_ST_Rohstoff_Lose", "ii"},
    {"AUSWERTUNGMENU", nullptr, "A_FG_Mix", "i"},
    {"AUSWERTUNGMENU", nullptr, "A_FG_Time_Pen", "ff"},
    {"AUSWERTUNGMENU", nullptr, "A_ST_Time_Pen", "ff"},
    {"STATISTIKENGAMEMENU", nullptr, "STG_GAMESTATISTIKEN", "iiifii"},
    {"STATISTIKENMENU", nullptr, "ST_STATISTIKEN", "fiiiiiiiiiii"},
    {"HIGHSCOREEDITMENU", nullptr, "HSE_LABEL", "iiiiifiiiiif"},
    {"HIGHSCOREEDITMENU", nullptr, "HSE_TITEL_LABEL", "sf"},
    {"LEVELAUSWAHLMENU", nullptr, "LA_INFO", "ss"},
    {"LEVELAUSWAHLMENU", "LA_KAPITEL_INFO_LOCKED", nullptr, "ss"},
    {"LEVELAUSWAHLMENU", "LA_LEVEL_INFO_LOCKED", nullptr, "sss"},
    {"EXTRASMENUW_SAVED", nullptr, "EWS_STATUS", "s"},
    // The profile notice's texts, set by the game: in every language, no
    // conversions.
    {"PROFILE_NOTICE_MENU", "PROFILE_RESTORED_TEXT", nullptr, ""},
    {"PROFILE_NOTICE_MENU", "PROFILE_DAMAGED_TEXT", nullptr, ""},
    {"PROFILE_NOTICE_MENU", "PROFILE_SAVE_FAILED_TEXT", nullptr, ""},
    {"PROFILE_NOTICE_MENU", "NO_UPDATE_SERVICE_TEXT", nullptr, ""},
    {"PROFILE_NOTICE_MENU", "UPDATE_PAGE_NOT_OPENED_TEXT", nullptr, ""},
    {"PROFILE_NOTICE_MENU", "SHOP_TOO_FEW_POINTS_TEXT", nullptr, ""},
    {"NEUESPROFIL", "NP_NAME_FULL", nullptr, ""},
    {"SHOPMENU", nullptr, "S_MONEY", "s"},
    {"SHOPMENU", nullptr, "S_PRICE_WILDCARD", "s"},
    {"SHOPMENU", nullptr, "S_PRICE_JOKER", "s"},
};

TEST_F(GuiDataLintTest, FormattedTextsTakeTheArgumentsTheGamePasses) {
    for (const LintFormatRule& rule : LINT_FORMAT_RULES) {
        // The first character is tested, so a row with an empty menu name applies without any
        // lookup.
        if (*rule.menu && !hasMenu(std::wstring(rule.menu, rule.menu + std::strlen(rule.menu)))) continue;
        std::wstring id;
        if (rule.id) {
            id.assign(rule.id, rule.id + std::strlen(rule.id));
        } else {
            // The label's own text id (a button's inner label included).
            const std::wstring name(rule.window, rule.window + std::strlen(rule.window));
            // Goes through the files in loading order and stops after the first that yields an id.
            // The raw trees are searched, not the index, because the text id is not stored in
            // LintWindow.
            for (size_t i = 0; i < files.size() && id.empty(); ++i)
                forEachNode(guis[i], [&](const XMLNode& node) {
                    if (node.name == L"WINDOW" && attributeOf(node, L"NAME") == name)
                        forEachNode(node, [&](const XMLNode& inner) {
                            // Takes the first text id below the window that is not empty and
                            // ignores later ones, so for a button with several labels inside the
                            // first in document order decides.
                            if (id.empty() && inner.name == L"LABEL_PARAMS") id = attributeOf(inner, L"TEXT_ID");
                        });
                });
            if (id.empty()) continue;  // a window without a text id shows what the game sets
        }
        const std::string arguments = rule.arguments;
        for (const wchar_t* language : {L"DE", L"EN"}) {
            SCOPED_TRACE(narrow(id) + " " + narrow(language));
            const auto found = texts.getLanguages().find(language);
            // Returns from the test when a language is absent, since the iterator is used in the
            // next line.
            ASSERT_NE(found, texts.getLanguages().end());
            const Orvo::Text* text = found->second.find(id);
            ASSERT_NE(text, nullptr) << "missing";
            const std::string used = lintConversions(text->getString());
            // Fewer conversions are fine because printf ignores surplus arguments, but a
            // conversion without an argument has undefined behaviour.
            EXPECT_LE(used.size(), arguments.size()) << "more conversions than arguments";
            // Compares up to the shorter length, place by place. For the arguments "ii" the text
            // "%d/%d" passes and so does "%d" alone, while "%d/%s" fails at conversion 2.
            // Arguments can be dropped only from the end, not from the middle.
            for (size_t k = 0; k < used.size() && k < arguments.size(); ++k)
                EXPECT_EQ(used[k], arguments[k]) << "conversion " << k + 1;
        }
    }
}

}  // namespace
