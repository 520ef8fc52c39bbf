/*
 * Checks how keyboard layouts are loaded from XML or from the packed layout file, which one
 * becomes active, and which characters, key types and names they give. The first three tests feed
 * small XML snippets to the shared layout manager. The fixture's tests mount the archive from the
 * ORVO_TEST_DATA folder and load the real file under a simulated US and a simulated German session
 * keyboard; the last test builds a single layout without the manager. The session keyboard is
 * always put in place before layouts are loaded, because a layout can take its characters from it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/runtime/input/text_input.h"
#include "layout_test_support.h"
#include "platform/input/key_codes.h"
#include "platform/os/folders.h"

namespace Orvo {
namespace {

using namespace platform::input;
using testing_layout::held;
using testing_layout::parse;
using testing_layout::SessionKeyboard;

// Keeps the active-layout changes in the order they were signalled, so a test can compare whole
// sequences, intermediate switches included. The stored pointers are not owned and serve for
// identity checks while the manager still holds the layouts.
class ChangeRecorder : public sigslot::has_slots<sigslot::single_threaded> {
public:
    void changed(TastaturLayout* previous, TastaturLayout* now) { changes.push_back({previous, now}); }
    std::vector<std::pair<TastaturLayout*, TastaturLayout*>> changes;
};

TEST(TastaturLayoutManager, LoadsLayoutsAndActivatesTheNamedOne) {
    // False stands for a US session keyboard and true for a German one.
    SessionKeyboard us(false);
    TastaturLayoutManager& manager = TastaturLayoutManager::getInstance();
    EXPECT_EQ(&manager, &TastaturLayoutManager::getInstance());
    EXPECT_EQ(manager.getActiveLayout(), nullptr);
    ChangeRecorder recorder;
    manager.onActiveLayoutChanged.connect(&recorder, &ChangeRecorder::changed);

    XMLNode root = parse(
        LR"(<LAYOUTS ACTIVE_LAYOUT="B">
        <TASTATUR_LAYOUT NAME="A"/>
        <OTHER NAME="ignored"/>
        <TASTATUR_LAYOUT NAME="B"><KEY KEY_NAME="DIK_Q" CHAR_NORMAL="1"/></TASTATUR_LAYOUT>
        <TASTATUR_LAYOUT NAME="B"><KEY KEY_NAME="DIK_Q" CHAR_NORMAL="2"/></TASTATUR_LAYOUT>
    </LAYOUTS>)");
    // The return value is the layout that ACTIVE_LAYOUT named, not simply whichever layout ends up
    // active; the later loads without a match show the difference.
    TastaturLayout* active = manager.loadLayouts(&root);
    // The OTHER element is passed over, and the two layouts named "B" both stay in the list, so
    // the indexes are A, first B, second B.
    ASSERT_EQ(manager.getLayouts().size(), 3u);
    TastaturLayout* a = manager.getLayouts()[0];
    TastaturLayout* laterB = manager.getLayouts()[2];
    // Two layouts of the same name: the later one is found.
    EXPECT_EQ(manager.findLayout(L"B"), laterB);
    EXPECT_EQ(laterB->getCharacter(DIK_Q, 0), L'2');
    EXPECT_EQ(active, laterB);
    EXPECT_EQ(manager.getActiveLayout(), laterB);
    // Layout names are compared with regard to case.
    EXPECT_EQ(manager.findLayout(L"b"), nullptr);
    // Loading first activates the list's first layout and then switches to the named one, so
    // listeners see two changes: from none to A, then from A to the second B.
    const std::vector<std::pair<TastaturLayout*, TastaturLayout*>> expected = {{nullptr, a}, {a, laterB}};
    EXPECT_EQ(recorder.changes, expected);

    // A second load appends and makes the list's first layout active again.
    recorder.changes.clear();
    XMLNode more = parse(LR"(<LAYOUTS><TASTATUR_LAYOUT NAME="C"/></LAYOUTS>)");
    // Without ACTIVE_LAYOUT the result is null, although a layout does become active.
    EXPECT_EQ(manager.loadLayouts(&more), nullptr);
    EXPECT_EQ(manager.getLayouts().size(), 4u);
    EXPECT_EQ(manager.getActiveLayout(), a);
    // The first layout of the whole list is meant, which is A from the earlier load and not the
    // newly added C. A single change is signalled, since no named layout follows.
    const std::vector<std::pair<TastaturLayout*, TastaturLayout*>> again = {{laterB, a}};
    EXPECT_EQ(recorder.changes, again);
}

TEST(TastaturLayoutManager, UnknownActiveNameKeepsTheFirstLayout) {
    SessionKeyboard us(false);
    TastaturLayoutManager& manager = TastaturLayoutManager::getInstance();
    XMLNode root = parse(LR"(<LAYOUTS ACTIVE_LAYOUT="nope"><TASTATUR_LAYOUT NAME="A"/></LAYOUTS>)");
    // A null result means that the name was not found, not that there is no active layout; callers
    // have to ask getActiveLayout for that.
    EXPECT_EQ(manager.loadLayouts(&root), nullptr);
    ASSERT_NE(manager.getActiveLayout(), nullptr);
    EXPECT_EQ(manager.getActiveLayout()->getName(), L"A");

    // Nothing to load: nothing changes.
    XMLNode empty = parse(LR"(<LAYOUTS/>)");
    // Neither an empty list nor a null node clears what was loaded before: the count below is
    // still one.
    EXPECT_EQ(manager.loadLayouts(&empty), nullptr);
    EXPECT_EQ(manager.loadLayouts(nullptr), nullptr);
    EXPECT_EQ(manager.getLayouts().size(), 1u);
    // A layout file that does not exist gives null as well.
    EXPECT_EQ(manager.loadLayoutFile(L"no\\such\\layouts.lay"), nullptr);
}

TEST(TastaturLayoutManager, ReleasesItsLayouts) {
    SessionKeyboard us(false);
    XMLNode root = parse(LR"(<LAYOUTS><TASTATUR_LAYOUT NAME="A"/></LAYOUTS>)");
    TastaturLayoutManager::getInstance().loadLayouts(&root);
    TastaturLayout* layout = TastaturLayoutManager::getInstance().getActiveLayout();
    ASSERT_NE(layout, nullptr);
    bool destroyed = false;
    // The layout cannot be examined once it has been released, so its destroyed signal sets a flag
    // that outlives it.
    struct Watcher : sigslot::has_slots<sigslot::single_threaded> {
        bool* flag = nullptr;
        void gone(NamedObject*) { *flag = true; }
    } watcher;
    watcher.flag = &destroyed;
    layout->destroyed.connect(&watcher, &Watcher::gone);
    // The manager owns its layouts, so from here on the layout pointer dangles and must not be
    // used; the flag alone tells what happened.
    TastaturLayoutManager::resetInstance();
    EXPECT_TRUE(destroyed);
    // Asking for the instance after a reset gives a manager that starts without an active layout.
    EXPECT_EQ(TastaturLayoutManager::getInstance().getActiveLayout(), nullptr);
}

// The shipped "tastaturlayout.lay", as the data build packs it.
class ShippedLayouts : public ::testing::Test {
protected:
    // Starts from an empty file system so that the layout file can come from no other archive. If
    // the environment variable is missing, the fatal assertion also keeps the test body from
    // running.
    void SetUp() override {
        resetFileSystem();
        const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA");
        ASSERT_TRUE(run.has_value()) << "ORVO_TEST_DATA is not set";
        getFileSystem().addGOB(new GOBFile(L"BASEGOB", platform::os::fromNativePath(*run + "/brannik.gob"), 0));
        getFileSystem().buildDefaultOrder(0);
    }
    void TearDown() override { resetFileSystem(); }

    // Types the keys into an empty console-like input, as the console would:
    // only letters, digits and SONDER keys insert.
    static std::wstring typeForConsole(const TastaturLayout& layout,
                                       std::initializer_list<std::pair<unsigned char, bool>> keys) {
        std::wstring line;
        for (const auto& [key, shift] : keys) {
            // The same modifier state goes to both the type and the character lookup, because the
            // type depends on the state too: one key can be a letter unshifted and something else
            // with Shift.
            const KeyState state = shift ? held({DIK_LSHIFT}) : held({});
            const int type = layout.getKeyType(key, &state);
            wchar_t c = 0;
            if ((type == KT_LETTER || type == KT_NUMBER || type == KT_SONDER) && layout.getChar(key, c, &state))
                line += c;
        }
        return line;
    }
};

// Characters, types and display name of every key and state.
std::wstring describe(const TastaturLayout& layout) {
    // Builds a text that is equal for two layouts exactly when they behave alike in what is listed
    // here, so one comparison covers the whole keyboard. A state without a character adds a null
    // character, which std::wstring keeps and compares like any other.
    std::wstring text;
    for (int key = 0; key < TastaturLayout::KEY_COUNT; ++key) {
        const unsigned char code = static_cast<unsigned char>(key);
        // The states are 0 for the plain key, 1 with Shift and 2 with AltGr.
        for (int state = 0; state < 3; ++state) {
            text += layout.getCharacter(code, state);
            text += std::to_wstring(layout.getType(code, state));
        }
        text += layout.getKeyName(code) + L";";
    }
    return text;
}

TEST_F(ShippedLayouts, GermanAndUsTypeTheSameWhateverTheSession) {
    // Holds each layout's description from the US session, which runs first, for comparison with
    // the one from the German session.
    std::map<std::wstring, std::wstring> firstSession;
    for (const bool germanSession : {false, true}) {
        SessionKeyboard session(germanSession);
        TastaturLayoutManager& manager = TastaturLayoutManager::getInstance();
        TastaturLayout* active = manager.loadLayoutFile();
        ASSERT_NE(active, nullptr) << "tastaturlayout.lay is not at the archive root";
        EXPECT_EQ(active->getName(), L"SYSTEM") << "the system's keyboard unless the player chose another";
        TastaturLayout* german = manager.findLayout(L"DE");
        TastaturLayout* us = manager.findLayout(L"US");
        ASSERT_NE(us, nullptr);

        // Key codes name positions as on a US keyboard, so the German layout types "z" at DIK_Y
        // and has its umlaut at DIK_SEMICOLON.
        EXPECT_EQ(german->getCharacter(DIK_Y, 0), L'z');
        EXPECT_EQ(german->getCharacter(DIK_Q, 2), L'@');
        EXPECT_EQ(german->getCharacter(DIK_7, 1), L'/');
        EXPECT_EQ(german->getCharacter(DIK_2, 1), L'"');
        EXPECT_EQ(german->getCharacter(DIK_PERIOD, 1), L':');
        EXPECT_EQ(german->getCharacter(DIK_SEMICOLON, 0), L'\u00F6');
        EXPECT_EQ(german->getType(DIK_SEMICOLON, 0), KT_LETTER);
        EXPECT_EQ(german->getKeyName(DIK_SEMICOLON), L"\u00D6");
        EXPECT_EQ(german->getKeyName(DIK_Y), L"Z");
        EXPECT_EQ(us->getCharacter(DIK_Y, 0), L'y');
        EXPECT_EQ(us->getCharacter(DIK_7, 1), L'&');
        EXPECT_EQ(us->getCharacter(DIK_APOSTROPHE, 1), L'"');
        EXPECT_EQ(us->getCharacter(DIK_PERIOD, 1), L'>');
        // The US layout has nothing on the AltGr level, which reads as character 0.
        EXPECT_EQ(us->getCharacter(DIK_Q, 2), 0);
        // The type belongs to the character typed: the same key is a letter on the German layout
        // and punctuation here.
        EXPECT_EQ(us->getType(DIK_SEMICOLON, 0), KT_SATZ);
        EXPECT_EQ(us->getKeyName(DIK_SEMICOLON), L";");
        for (TastaturLayout* layout : {german, us}) {
            EXPECT_EQ(layout->getType(DIK_BACK, 0), KT_BACKSPACE);
            EXPECT_EQ(layout->getType(DIK_DELETE, 0), KT_DEL);
            EXPECT_EQ(layout->getMouseButtonText(0).empty(), false);
        }
        EXPECT_EQ(german->getMouseAxisText(19), L"Mausrad hoch");
        // The index counts from zero while the text counts from one, so index 1 gives "Button 2".
        EXPECT_EQ(us->getJoyButtonText(1), L"Button 2");

        // "E_Exit 1.5-x" typed for the console on each layout.
        EXPECT_EQ(typeForConsole(*german, {{DIK_E, true},
                                           {DIK_SLASH, true},
                                           {DIK_E, true},
                                           {DIK_X, false},
                                           {DIK_I, false},
                                           {DIK_T, false},
                                           {DIK_SPACE, false},
                                           {DIK_1, false},
                                           {DIK_PERIOD, false},
                                           {DIK_5, false},
                                           {DIK_SLASH, false},
                                           {DIK_X, false}}),
                  L"E_Exit 1.5-x");
        EXPECT_EQ(typeForConsole(*us, {{DIK_E, true},
                                       {DIK_MINUS, true},
                                       {DIK_E, true},
                                       {DIK_X, false},
                                       {DIK_I, false},
                                       {DIK_T, false},
                                       {DIK_SPACE, false},
                                       {DIK_1, false},
                                       {DIK_PERIOD, false},
                                       {DIK_5, false},
                                       {DIK_MINUS, false},
                                       {DIK_X, false}}),
                  L"E_Exit 1.5-x");
        for (TastaturLayout* layout : {german, us}) {
            // In the first pass emplace stores the description; in the second it finds the name
            // taken, leaves the entry alone and returns it for the comparison.
            const auto [it, inserted] = firstSession.emplace(layout->getName(), describe(*layout));
            if (!inserted) {
                EXPECT_EQ(describe(*layout), it->second) << "layout " << testing::PrintToString(layout->getName());
            }
        }
        // Loading appends to the manager's list, so the layouts of this session are dropped before
        // the next one loads its own.
        TastaturLayoutManager::resetInstance();
    }
}

// The shipped file's default layout types what the system's keyboard says:
// on a US keyboard the key at Y types "y", on a German one "z"; the console
// still gets "-", "_", "." and its editing keys on either.
TEST_F(ShippedLayouts, DefaultLayoutFollowsTheSystemKeyboard) {
    struct Case {
        const char* what;
        bool germanSession;
        wchar_t atY;
        // Each pair is a key and whether Shift is held. The lists live as long as the cases array
        // they are initialised in; a Case copied out of it must not outlive it.
        std::initializer_list<std::pair<unsigned char, bool>> commandKeys;  // "E_Exit 1.5-x"
    };
    const Case cases[] = {
        {"US system keyboard",
         false,
         L'y',
         {{DIK_E, true},
          {DIK_MINUS, true},
          {DIK_E, true},
          {DIK_X, false},
          {DIK_I, false},
          {DIK_T, false},
          {DIK_SPACE, false},
          {DIK_1, false},
          {DIK_PERIOD, false},
          {DIK_5, false},
          {DIK_MINUS, false},
          {DIK_X, false}}},
        {"German system keyboard",
         true,
         L'z',
         {{DIK_E, true},
          {DIK_SLASH, true},
          {DIK_E, true},
          {DIK_X, false},
          {DIK_I, false},
          {DIK_T, false},
          {DIK_SPACE, false},
          {DIK_1, false},
          {DIK_PERIOD, false},
          {DIK_5, false},
          {DIK_SLASH, false},
          {DIK_X, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SessionKeyboard session(c.germanSession);
        TastaturLayoutManager& manager = TastaturLayoutManager::getInstance();
        const TastaturLayout* active = manager.loadLayoutFile();
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->getCharacter(DIK_Y, 0), c.atY);
        // The key name is the capital letter, 0x20 below the small one in ASCII: "y" is 0x79 and
        // gives 0x59, "Y".
        EXPECT_EQ(active->getKeyName(DIK_Y), std::wstring(1, static_cast<wchar_t>(c.atY - 0x20)));
        EXPECT_EQ(typeForConsole(*active, c.commandKeys), L"E_Exit 1.5-x");
        EXPECT_EQ(active->getType(DIK_BACK, 0), KT_BACKSPACE);
        EXPECT_EQ(active->getType(DIK_DELETE, 0), KT_DEL);
        EXPECT_EQ(active->getMouseAxisText(19), L"Mausrad hoch");
        // The player's choice of a file layout still applies.
        manager.setActiveLayout(manager.findLayout(L"US"));
        // The US layout brings its own characters, so this holds in the German session too, where
        // the default layout typed "z".
        EXPECT_EQ(manager.getActiveLayout()->getCharacter(DIK_Y, 0), L'y');
    }
}

// CHAR_TYPE sets the type of whatever key types the character, wherever the
// system's keyboard puts it; KEY entries still win.
TEST(TastaturLayoutCharType, TypesFollowTheCharacterNotTheKey) {
    struct Case {
        const char* what;
        bool germanSession;
        // Where the session's keyboard has "-"; the layout below gives no characters itself, so
        // they come from that keyboard.
        unsigned char minusKey;
    };
    for (const Case& c : {Case{"US", false, DIK_MINUS}, Case{"German", true, DIK_SLASH}}) {
        SCOPED_TRACE(c.what);
        SessionKeyboard session(c.germanSession);
        const auto layout = testing_layout::makeLayout(
            LR"(<TASTATUR_LAYOUT>
            <CHAR_TYPE CHARS="-." KEY_TYPE="SONDER"/>
            <CHAR_TYPE CHARS="a" KEY_TYPE="REST"/>
            <CHAR_TYPE KEY_TYPE="DEL"/>
            <KEY KEY_NAME="DIK_A" KEY_TYPE="LETTER"/>
        </TASTATUR_LAYOUT>)");
        EXPECT_EQ(layout->getCharacter(c.minusKey, 0), L'-');
        EXPECT_EQ(layout->getType(c.minusKey, 0), KT_SONDER);
        EXPECT_EQ(layout->getType(DIK_PERIOD, 0), KT_SONDER);
        // With Shift this key types ">" on the US keyboard and ":" on the German one. Neither is
        // listed in CHARS, so the type stays punctuation.
        EXPECT_EQ(layout->getType(DIK_PERIOD, 1), KT_SATZ) << "Shift+. types another character";
        // CHAR_TYPE asks for REST for "a" and the KEY entry for LETTER, so the result shows which
        // of them prevails.
        EXPECT_EQ(layout->getType(DIK_A, 0), KT_LETTER) << "the KEY entry wins";
        EXPECT_EQ(layout->getType(DIK_B, 0), KT_LETTER) << "CHAR_TYPE without CHARS does nothing";
    }
}

}  // namespace
}  // namespace Orvo
