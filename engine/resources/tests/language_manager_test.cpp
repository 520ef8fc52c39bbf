/*
 * Loads small descriptions written in the tests into a LanguageManager and checks which language
 * becomes current, what lookups answer and which changes are announced. Loading adds to what
 * earlier loads left, so many tests load twice and look at what stays. Listeners are connected
 * before the first load, since that load can already announce a language. The later tests cover
 * the locale's choice, the order of used characters, and texts that outlive their manager.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/resources/language_manager.h"
#include "platform/os/folders.h"

namespace Orvo {
namespace {

// Records every language code the manager announces.
class LanguageListener : public sigslot::has_slots<> {
public:
    void onLanguageChanged(const std::wstring& code) { codes.push_back(code); }
    std::vector<std::wstring> codes;
};

class LanguageManagerTest : public ::testing::Test {
protected:
    // Connected before any load; otherwise the announcement made by the first load would be
    // missing from codes.
    void SetUp() override { texts.connect(&listener, &LanguageListener::onLanguageChanged); }

    // Loads one description file given as its text.
    void load(const std::wstring& config) {
        // The tree is gone when load returns, so later lookups cannot lean on its nodes.
        XMLNode root;
        // A failed ASSERT leaves just this helper; the calling test goes on with nothing loaded.
        ASSERT_TRUE(loadConfigText(root, config)) << testing::PrintToString(config);
        texts.loadTexts(root);
    }

    // Declared before the listener and so destroyed after it: the listener disconnects while the
    // signal still exists.
    LanguageManager texts;
    LanguageListener listener;
};

// With no language current, unknown ids and even the empty id give one shared placeholder with an
// empty string, not null. Once a language is current, an unknown id gives null instead, as the
// next test shows.
TEST_F(LanguageManagerTest, BeforeLoadingEveryLookupAnswersTheFallback) {
    Text* fallback = texts.getText(L"ANYTHING");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->getName(), L"Default_Error");
    EXPECT_EQ(fallback->getString(), L"");
    EXPECT_EQ(texts.getText(L""), fallback);
    EXPECT_EQ(texts.getTextString(L"ANYTHING"), L"");
    EXPECT_EQ(texts.getCurrentLanguageCode(), L"");
    EXPECT_EQ(texts.getCurrentLanguage(), nullptr);
    EXPECT_TRUE(texts.getUsedCharacters().empty());
    EXPECT_TRUE(listener.codes.empty());
}

TEST_F(LanguageManagerTest, LooksUpTextsInTheCurrentLanguage) {
    // The text proper stands between the bars, so "|Hello|" is read as Hello. The NOTE element
    // carries the same attributes as a text but must be passed over because of its element name.
    load(
        L"<TEXTE DEF_LANGUAGE=\"EN\">"
        L"<TEXT NAME=\"HELLO\" LANG=\"DE\">\"|Hallo|\"</TEXT>"
        L"<TEXT NAME=\"HELLO\" LANG=\"EN\">\"|Hello|\"</TEXT>"
        L"<TEXT NAME=\"ONLY_DE\" LANG=\"DE\">\"|Nur deutsch|\"</TEXT>"
        L"<NOTE NAME=\"SKIPPED\" LANG=\"EN\">\"|not a text|\"</NOTE>"
        L"</TEXTE>");
    EXPECT_EQ(texts.getCurrentLanguageCode(), L"EN");
    EXPECT_EQ(listener.codes, std::vector<std::wstring>{L"EN"});
    ASSERT_NE(texts.getText(L"HELLO"), nullptr);
    EXPECT_EQ(texts.getText(L"HELLO")->getString(), L"Hello");
    EXPECT_EQ(texts.getTextString(L"HELLO"), L"Hello");
    // Ids and codes compare exactly.
    EXPECT_EQ(texts.getText(L"hello"), nullptr);
    // An id of another language only: null / empty.
    EXPECT_EQ(texts.getText(L"ONLY_DE"), nullptr);
    EXPECT_EQ(texts.getTextString(L"ONLY_DE"), L"");
    EXPECT_EQ(texts.getText(L"SKIPPED"), nullptr);
    EXPECT_EQ(texts.getLanguages().size(), 2u);
}

// Duplicates are dropped both within one file and across files, so load order decides which
// wording is kept. The second load still adds B, which leaves two texts: A from the first file and
// B from the second.
TEST_F(LanguageManagerTest, FirstTextLoadedForAnIdStays) {
    load(
        L"<TEXTE><TEXT NAME=\"A\" LANG=\"DE\">\"|first|\"</TEXT>"
        L"<TEXT NAME=\"A\" LANG=\"DE\">\"|second|\"</TEXT></TEXTE>");
    EXPECT_EQ(texts.getTextString(L"A"), L"first");
    load(
        L"<TEXTE><TEXT NAME=\"A\" LANG=\"DE\">\"|later file|\"</TEXT>"
        L"<TEXT NAME=\"B\" LANG=\"DE\">\"|new|\"</TEXT></TEXTE>");
    EXPECT_EQ(texts.getTextString(L"A"), L"first");
    EXPECT_EQ(texts.getTextString(L"B"), L"new");
    EXPECT_EQ(texts.getCurrentLanguage()->getTexts().size(), 2u);
}

TEST_F(LanguageManagerTest, TextWithoutLangBelongsToTheEmptyCode) {
    load(L"<TEXTE><TEXT NAME=\"X\">\"|neutral|\"</TEXT></TEXTE>");
    EXPECT_EQ(texts.getLanguages().count(L""), 1u);
    EXPECT_EQ(texts.getCurrentLanguageCode(), L"");
    // The code alone cannot tell this state from an unloaded manager, as both give an empty
    // string. The non-null language and the announcement of the empty code do.
    ASSERT_NE(texts.getCurrentLanguage(), nullptr);
    EXPECT_EQ(texts.getTextString(L"X"), L"neutral");
    EXPECT_EQ(listener.codes, std::vector<std::wstring>{L""});
}

// Each row loads its files in order into one manager, then compares the current code and the full
// list of announcements.
TEST_F(LanguageManagerTest, ChoosesTheCurrentLanguage) {
    struct Case {
        const char* what;
        std::vector<std::wstring> files;
        const wchar_t* current;
        std::vector<std::wstring> announced;
    };
    // EN is written first on purpose: where a row expects DE, the choice must come from the sorted
    // codes and not from the order in the file.
    const std::wstring deEn =
        L"<TEXT NAME=\"T\" LANG=\"EN\">\"|en|\"</TEXT><TEXT NAME=\"T\" LANG=\"DE\">\"|de|\"</TEXT>";
    // A DEF_LANGUAGE counts just when its language has texts at that moment. In the row where it
    // comes before its texts, the first file announces nothing and EN is not remembered, so the
    // second file picks DE, the first code. A language already current is kept even if a new code
    // sorts before it: AA arrives later and EN stays.
    const Case cases[] = {
        {"DEF_LANGUAGE picks", {L"<R DEF_LANGUAGE=\"EN\">" + deEn + L"</R>"}, L"EN", {L"EN"}},
        {"without DEF_LANGUAGE the first code in order", {L"<R>" + deEn + L"</R>"}, L"DE", {L"DE"}},
        {"an unused DEF_LANGUAGE falls back to the first",
         {L"<R DEF_LANGUAGE=\"FR\">" + deEn + L"</R>"},
         L"DE",
         {L"DE"}},
        {"a single language is chosen", {L"<R><TEXT NAME=\"T\" LANG=\"EN\">\"|en|\"</TEXT></R>"}, L"EN", {L"EN"}},
        {"a later file without DEF_LANGUAGE keeps it",
         {L"<R DEF_LANGUAGE=\"EN\">" + deEn + L"</R>", L"<R><TEXT NAME=\"U\" LANG=\"AA\">\"|a|\"</TEXT></R>"},
         L"EN",
         {L"EN"}},
        {"a later DEF_LANGUAGE switches",
         {L"<R DEF_LANGUAGE=\"EN\">" + deEn + L"</R>", L"<R DEF_LANGUAGE=\"DE\"></R>"},
         L"DE",
         {L"EN", L"DE"}},
        {"a later unknown DEF_LANGUAGE changes nothing",
         {L"<R DEF_LANGUAGE=\"EN\">" + deEn + L"</R>", L"<R DEF_LANGUAGE=\"FR\"></R>"},
         L"EN",
         {L"EN"}},
        {"DEF_LANGUAGE before its texts arrive",
         {L"<R DEF_LANGUAGE=\"EN\"></R>", L"<R>" + deEn + L"</R>"},
         L"DE",
         {L"DE"}},
        {"codes compare exactly", {L"<R DEF_LANGUAGE=\"en\">" + deEn + L"</R>"}, L"DE", {L"DE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new manager for each row, since languages and the current choice carry over from load
        // to load.
        LanguageManager manager;
        LanguageListener announced;
        manager.languageChanged.connect(&announced, &LanguageListener::onLanguageChanged);
        for (const std::wstring& file : c.files) {
            XMLNode root;
            ASSERT_TRUE(loadConfigText(root, file));
            manager.loadTexts(root);
        }
        EXPECT_EQ(manager.getCurrentLanguageCode(), c.current);
        ASSERT_NE(manager.getCurrentLanguage(), nullptr);
        EXPECT_EQ(manager.getCurrentLanguage()->getName(), c.current);
        // Comparing the whole list also shows that a load which keeps the current language
        // announces nothing.
        EXPECT_EQ(announced.codes, c.announced);
    }
}

// A code without loaded texts is refused: setLanguage returns false, EN stays current and the
// listener hears nothing of FR.
TEST_F(LanguageManagerTest, SetLanguageSwitchesBetweenLoadedLanguages) {
    load(
        L"<R DEF_LANGUAGE=\"DE\"><TEXT NAME=\"T\" LANG=\"EN\">\"|en|\"</TEXT>"
        L"<TEXT NAME=\"T\" LANG=\"DE\">\"|de|\"</TEXT></R>");
    EXPECT_EQ(texts.getTextString(L"T"), L"de");
    EXPECT_TRUE(texts.setLanguage(L"EN"));
    EXPECT_EQ(texts.getTextString(L"T"), L"en");
    EXPECT_FALSE(texts.setLanguage(L"FR"));
    EXPECT_EQ(texts.getCurrentLanguageCode(), L"EN");
    EXPECT_EQ(listener.codes, (std::vector<std::wstring>{L"DE", L"EN"}));
}

// The session's locale picks the language; one the texts lack falls back,
// a missing fallback keeps the language the file made current.
TEST_F(LanguageManagerTest, UseLocaleLanguageFollowsTheSessionLocale) {
    struct Case {
        // Null stands for an unset LANG.
        const char* lang;
        const wchar_t* fallback;
        const wchar_t* current;
    };
    // A locale such as de_DE.UTF-8 is matched by its language part, giving DE although the
    // fallback is EN. French has no texts and takes the fallback EN. In the last row neither
    // French nor IT is loaded, so the DE set at the start of the round remains.
    const Case cases[] = {
        {"de_DE.UTF-8", L"EN", L"DE"}, {"en_US.UTF-8", L"EN", L"EN"}, {"fr_FR.UTF-8", L"EN", L"EN"},
        {"C.UTF-8", L"EN", L"EN"},     {nullptr, L"EN", L"EN"},       {"fr_FR", L"IT", L"DE"},
    };
    load(
        L"<R DEF_LANGUAGE=\"DE\"><TEXT NAME=\"T\" LANG=\"EN\">\"|en|\"</TEXT>"
        L"<TEXT NAME=\"T\" LANG=\"DE\">\"|de|\"</TEXT></R>");
    for (const Case& c : cases) {
        // Undoes the choice of the previous round, so that a kept language can be told from a
        // newly chosen one.
        ASSERT_TRUE(texts.setLanguage(L"DE"));
        // Answers LANG from the row and reports other variables as unset, so the settings of the
        // machine running the test have no influence.
        platform::os::setEnvironmentSource([&c](const std::string& name) -> std::optional<std::string> {
            if (name == "LANG" && c.lang != nullptr) return std::string(c.lang);
            return std::nullopt;
        });
        EXPECT_EQ(texts.useLocaleLanguage(c.fallback), c.current) << (c.lang ? c.lang : "(unset)");
        EXPECT_EQ(texts.getCurrentLanguageCode(), c.current);
        // Texts merged in later keep the locale's choice.
        load(L"<R DEF_LANGUAGE=\"DE\"><TEXT NAME=\"U\" LANG=\"EN\">\"|u|\"</TEXT></R>");
        // The file just loaded names DE as its default, which switches the language after an
        // ordinary load (see the table above), but not after useLocaleLanguage: the en_US row
        // stays at EN.
        EXPECT_EQ(texts.getCurrentLanguageCode(), c.current);
    }
    // The installed function refers to a row of cases, which dies with this test, so it must not
    // stay in place.
    platform::os::setEnvironmentSource({});
}

TEST_F(LanguageManagerTest, AnEmptyRootChangesNothing) {
    load(L"<R DEF_LANGUAGE=\"EN\"><TEXT NAME=\"T\" LANG=\"EN\">\"|en|\"</TEXT></R>");
    // Taken before the empty load, to compare both the characters and their order afterwards.
    const std::vector<wchar_t> used = texts.getUsedCharacters();
    XMLNode unreadable;  // what a file that cannot be read arrives as
    texts.loadTexts(unreadable);
    EXPECT_EQ(texts.getCurrentLanguageCode(), L"EN");
    EXPECT_EQ(texts.getTextString(L"T"), L"en");
    EXPECT_EQ(texts.getUsedCharacters(), used);
    EXPECT_EQ(listener.codes, std::vector<std::wstring>{L"EN"});
}

TEST_F(LanguageManagerTest, UsedCharactersAppearOnceInOrderOfFirstOccurrence) {
    load(L"<R><TEXT NAME=\"T\" LANG=\"EN\">\"|ab|\"</TEXT><TEXT NAME=\"T\" LANG=\"DE\">\"|ba|\"</TEXT></R>");
    // DE's "ba" gives b, a; EN's "ab" then adds nothing new.
    EXPECT_EQ(texts.getUsedCharacters(), (std::vector<wchar_t>{L'b', L'a'}));  // DE comes first

    // A second manager, because the fixture's one already holds DE and EN, whose characters would
    // mix in.
    LanguageManager other;
    XMLNode root;
    ASSERT_TRUE(loadConfigText(root,
                               L"<R><TEXT NAME=\"T\" LANG=\"A\">\"|ab|\"</TEXT>"
                               L"<TEXT NAME=\"T\" LANG=\"B\">\"|ba|\"</TEXT></R>"));
    other.loadTexts(root);
    EXPECT_EQ(other.getUsedCharacters(), (std::vector<wchar_t>{L'a', L'b'}));

    // Walked language by language, id by id, over every loaded file; a
    // discarded duplicate contributes nothing.
    XMLNode more;
    ASSERT_TRUE(loadConfigText(more,
                               L"<R><TEXT NAME=\"S\" LANG=\"B\">\"|\u00e4 \u20ac|\"</TEXT>"
                               L"<TEXT NAME=\"T\" LANG=\"A\">\"|xyz|\"</TEXT></R>"));
    other.loadTexts(more);
    EXPECT_EQ(other.getUsedCharacters(), (std::vector<wchar_t>{L'a', L'b', L'\u00e4', L' ', L'\u20ac'}));
}

// A font generator reacting to the announcement finds the new texts' characters.
class CharacterListener : public sigslot::has_slots<> {
public:
    explicit CharacterListener(LanguageManager& manager) : manager(manager) {}
    // Reads back from the manager during the announcement, so it sees the state at that very
    // moment and not the one after loadTexts returns.
    void onLanguageChanged(const std::wstring&) {
        seen = manager.getUsedCharacters();
        text = manager.getTextString(L"T");
    }
    LanguageManager& manager;
    std::vector<wchar_t> seen;
    std::wstring text;
};

TEST_F(LanguageManagerTest, AnnouncementComesWhenEverythingIsLoaded) {
    // A local object, so it disconnects before the fixture's manager is destroyed.
    CharacterListener fonts(texts);
    texts.connect(&fonts, &CharacterListener::onLanguageChanged);
    load(L"<R DEF_LANGUAGE=\"DE\"><TEXT NAME=\"T\" LANG=\"DE\">\"|\u00fc|\"</TEXT></R>");
    EXPECT_EQ(fonts.seen, std::vector<wchar_t>{L'\u00fc'});
    EXPECT_EQ(fonts.text, L"\u00fc");
}

TEST_F(LanguageManagerTest, TextsHeldByCallersOutliveTheManager) {
    auto manager = std::make_unique<LanguageManager>();
    XMLNode root;
    ASSERT_TRUE(loadConfigText(root, L"<R><TEXT NAME=\"T\" LANG=\"DE\">\"|kept|\"</TEXT></R>"));
    manager->loadTexts(root);
    Text* text = manager->getText(L"T");
    ASSERT_NE(text, nullptr);
    // The one reference is the manager's own: getText adds none for the caller, who must call
    // addRef to keep the text. That makes 2, destroying the manager leaves 1, and the release
    // below returns the remaining 0.
    EXPECT_EQ(text->getRefCount(), 1);
    text->addRef();
    manager.reset();
    EXPECT_EQ(text->getString(), L"kept");
    EXPECT_EQ(text->release(), 0);
}

}  // namespace
}  // namespace Orvo
