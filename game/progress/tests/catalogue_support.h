#pragma once
// The catalogue tests' table: a temporary working folder with a styles file
// (card sets "A", "B" and "C", backgrounds "Wiese" and "See", game styles
// "Normal" and "Profi") and a small rules file, "data\\klein.var", with two
// piles. Catalogue text is read into the catalogue singleton.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/table/kartenmanager.h"
#include "game/table/style/style_manager.h"
#include "testing/file_test_helpers.h"
#include "testing/reset.h"

namespace catalogue_test {

inline const char STYLES_FILE[] = R"(<STYLES STYLE_PARAM="0.25" SCALE_PARAM="0.5" ACTUAL_GAMESTYLE="Normal"
        ACTUAL_BACKGROUND="Wiese">
    <KARTENSET FILE="data\a.kset"/>
    <KARTENSET FILE="data\b.kset"/>
    <KARTENSET FILE="data\c.kset"/>
    <BACKGROUND FILE="data\wiese.bg"/>
    <BACKGROUND FILE="data\see.bg"/>
    <STYLE NAME="Tisch"/>
    <GAMESTYLE NAME="Normal"/>
    <GAMESTYLE NAME="Profi"/>
</STYLES>)";

// Two piles, the deal all on the first; the file itself switches the right
// button on.
inline const char RULES_FILE[] = R"(<SOLITAER NAME="Klein" ANZAHL_KARTEN="8" USE_RIGHT_MOUSE="1">
    <STAPEL NAME="LINKS" POSITION_REL="1 1" INIT_KARTEN_VERDECKT="4" INIT_KARTEN_SICHTBAR="4"><ANORDNUNG/></STAPEL>
    <STAPEL NAME="ZIEL" STAPELTYP="BASIS" POSITION_REL="3 1" IS_ZIELSTAPEL="1"><ANORDNUNG/></STAPEL>
</SOLITAER>)";

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        orvo::testing::resetAllForTests();
        inFolder = std::make_unique<Orvo::test::CurrentFolderGuard>(folder.path());
        folder.write("data/Styles.sty", STYLES_FILE);
        for (const char* name : {"A", "B", "C"})
            folder.write(std::string("data/") + char(name[0] + 'a' - 'A') + ".kset",
                         std::string("<KARTENSET NAME=\"") + name + "\" DEFAULT_SIZE=\"80 120\"/>");
        folder.write("data/wiese.bg", "<BACKGROUND NAME=\"Wiese\"/>");
        folder.write("data/see.bg", "<BACKGROUND NAME=\"See\"/>");
        folder.write("data/klein.var", RULES_FILE);
    }
    void TearDown() override {
        inFolder.reset();
        orvo::testing::resetAllForTests();
    }

    static Solitaire::SolitaireManager& catalogue() { return Solitaire::SolitaireManager::getInstance(); }
    static Solitaire::StyleManager& styles() { return Solitaire::StyleManager::getInstance(); }
    static Solitaire::Kartenmanager& table() { return *Solitaire::Kartenmanager::getInstance(); }

    // Reads the catalogue text into the catalogue singleton.
    static void loadCatalogueText(const std::wstring& text) {
        Orvo::XMLNode root;
        ASSERT_TRUE(Orvo::loadConfigText(root, text));
        catalogue().loadCatalogue(root);
    }
    static void loadStyles() { ASSERT_TRUE(styles().loadStylesFile()); }

    Orvo::test::TempFolder folder;
    Orvo::test::FileSystemGuard fileSystemGuard;
    std::unique_ptr<Orvo::test::CurrentFolderGuard> inFolder;
};

}  // namespace catalogue_test
