/*
 * Checks the shipped text file inside the packed archive, not a hand-written sample. SetUp mounts
 * the archive found through an environment variable and parses the text file into a node tree,
 * from which each test then fills its own LanguageManager. One test samples known German and
 * English strings, the other compares the id sets of the two languages.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "testing/file_test_helpers.h"
#include "engine/resources/language_manager.h"
#include "platform/os/folders.h"

namespace Orvo {
namespace {

// The shipped texts, read from the built archive as the game reads them.
class LanguageDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA");
        ASSERT_TRUE(run.has_value()) << "ORVO_TEST_DATA is not set";
        // The archive must be added before the search order is built, and both before loadConfig
        // looks the path up.
        getFileSystem().addGOB(new GOBFile(L"BASEGOB", platform::os::fromNativePath(*run + "/brannik.gob"), 0));
        getFileSystem().buildDefaultOrder(0);
        ASSERT_TRUE(loadConfig(root, L"data\\texte.lng", CONFIG_SOURCE_FILE));
    }

    test::FileSystemGuard fileSystem;
    XMLNode root;
};

TEST_F(LanguageDataTest, GermanIsTheDefaultAndFormatsItsTexts) {
    LanguageManager texts;
    texts.loadTexts(root);
    EXPECT_EQ(texts.getCurrentLanguageCode(), L"DE");
    ASSERT_NE(texts.getText(L"VERSION"), nullptr);
    // The first argument of format is how many values follow: here two, 1 and 2, giving "1.2".
    EXPECT_EQ(texts.getText(L"VERSION")->format(2, 1, 2), L"Version 1.2");
    ASSERT_NE(texts.getText(L"O_SOUND_VOLUME_PERC"), nullptr);
    EXPECT_EQ(texts.getText(L"O_SOUND_VOLUME_PERC")->format(1, 50), L"Lautst\u00e4rke der Ger\u00e4usche: 50%");
    EXPECT_EQ(texts.getTextString(L"ENGINE_START_FAILED"),
              L"Das Spiel konnte nicht gestartet werden. Bitte pr\u00fcfen Sie die Grafikeinstellungen.");

    ASSERT_TRUE(texts.setLanguage(L"EN"));
    EXPECT_EQ(texts.getText(L"PLAYERNAME")->format(1, 4), L"Player 4");

    const std::vector<wchar_t> used = texts.getUsedCharacters();
    EXPECT_NE(std::find(used.begin(), used.end(), L'\u00e4'), used.end());
}

TEST_F(LanguageDataTest, EveryTextExistsInEveryLanguage) {
    LanguageManager texts;
    texts.loadTexts(root);
    ASSERT_EQ(texts.getLanguages().size(), 2u);
    // Union of the ids of both languages, so a text missing on either side is noticed.
    std::set<std::wstring> ids;
    for (const auto& [code, language] : texts.getLanguages()) {
        for (const auto& [id, text] : language.getTexts()) ids.insert(id);
    }
    for (const auto& [code, language] : texts.getLanguages()) {
        for (const std::wstring& id : ids) {
            const Text* text = language.find(id);
            EXPECT_NE(text, nullptr) << "missing in " << testing::PrintToString(code) << ": "
                                     << testing::PrintToString(id);
            if (text) {
                EXPECT_FALSE(text->getString().empty()) << testing::PrintToString(id);
            }
        }
    }
    // Every TEXT node was taken: no id appears twice in one language.
    EXPECT_EQ(root.countChildren(L"TEXT"), ids.size() * texts.getLanguages().size());
}

}  // namespace
}  // namespace Orvo
