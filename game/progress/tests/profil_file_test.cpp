// The profile file: its exact bytes, a round trip that gives the same tree,
// what loading makes of odd content, and the player's data surviving failed
// and interrupted saves and damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/xml_node.h"
#include "game/progress/profil.h"
#include "game/progress/profil_file.h"
#include "game/progress/profil_manager.h"
#include "game/table/stats/statistik_manager.h"
#include "profil_support.h"
#include "testing/config_test_helpers.h"
#include "testing/file_test_helpers.h"
#include "testing/log_capture.h"
#include "testing/reset.h"

namespace {

using Solitaire::Profil;
using Solitaire::ProfilFile;
using Solitaire::ProfilFileStep;
using Solitaire::ProfilLoadResult;
using Solitaire::ProfilManager;

class ProfilFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        orvo::testing::resetAllForTests();
        manager().setFilePath(path());
    }
    void TearDown() override { orvo::testing::resetAllForTests(); }

    static ProfilManager& manager() { return ProfilManager::getInstance(); }
    std::wstring path() const { return folder_.engine("profile.prf"); }
    std::filesystem::path native() const { return folder_.path() / "profile.prf"; }
    std::string fileBytes() const { return Orvo::test::readWhole(native()); }

    // Forgets every profile in memory and reads the file anew.
    static ProfilLoadResult reload() {
        const std::wstring file = manager().getFilePath();
        ProfilManager::resetForTests();
        manager().setFilePath(file);
        return manager().load();
    }

    static Profil* addProfil(const std::wstring& name, float points) {
        auto* profil = new Profil(name);
        profil->setPoints(points);
        manager().addProfil(profil);
        return profil;
    }

    // Names of the listed profiles with their money.
    static std::vector<std::wstring> listed() {
        std::vector<std::wstring> names;
        for (uint32_t i = 0; i < manager().getProfilCount(); ++i) {
            const Profil* profil = manager().getProfil(i);
            names.push_back(profil->getName() + L"=" + Solitaire::formatStoredFloat(profil->getPoints()));
        }
        return names;
    }

    std::vector<std::filesystem::path> movedAside() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            if (entry.path().filename().string().starts_with("profile.prf.corrupt-")) found.push_back(entry.path());
        }
        return found;
    }

    Orvo::test::TempFolder folder_;
};

TEST_F(ProfilFileTest, FileIsUtf16WithMarkAndTheDocumentedLayout) {
    Profil* profil = addProfil(L"Jörg", 1234567.0f);
    profil->setTutorialSeen(L"MENU");
    profil->setShowTutorials(false);
    profil->syncKampagne({1});
    profil->addUnlock(L"GOD0", false);
    profil->addUnlock(L"ONLY_NOW", true);
    profil->setWildcards({{0, 12}});
    profil->setPercentGod(0, 0.5f);
    manager().setActiveProfil(nullptr);
    ASSERT_TRUE(manager().save());

    const std::wstring expected =
        L"<PROFILE>\n"
        L"\t<PROFIL NAME=\"Jörg\" POINTS=\"1234567\">\n"
        L"\t\t<TUTORIAL SHOW=\"0\"> \"|MENU|\" </TUTORIAL>\n"
        L"\t\t<SOLITAIRE_TUTORIALS> </SOLITAIRE_TUTORIALS>\n"
        L"\t\t<STORY> </STORY>\n"
        L"\t\t<KAMPAGNE>\n"
        L"\t\t\t<KAPITEL KAPITEL=\"0\" RESULT=\"1\">\n"
        L"\t\t\t\t<LEVEL LEVEL=\"0\" RESULT=\"1\" STARS_FOUND=\"0\"/>\n"
        L"\t\t\t</KAPITEL>\n"
        L"\t\t</KAMPAGNE>\n"
        L"\t\t<UNLOCKS> \"|GOD0|\" </UNLOCKS>\n"
        L"\t\t<PROFILE_DATA> </PROFILE_DATA>\n"
        L"\t\t<STATISTIK> </STATISTIK>\n"
        L"\t\t<ACHIVEMENT_DATA> </ACHIVEMENT_DATA>\n"
        L"\t\t<WILDCARD FARBE=\"KREUZ\" WERT=\"KÖNIG\"/>\n"
        L"\t\t<PERCENT_GODS> \"|0.5|\" \"|0|\" \"|0|\" \"|0|\" </PERCENT_GODS>\n"
        L"\t</PROFIL>\n"
        L"\t<HIGHSCORES> </HIGHSCORES>\n"
        L"</PROFILE>\n";
    // The checksum line follows; its value is pinned below.
    const std::string bytes = fileBytes();
    const std::string text = profiltest::utf16Bytes(expected);
    EXPECT_EQ(bytes.substr(0, text.size()), text);
    const std::string line = bytes.substr(text.size());
    ASSERT_EQ(line.size(), 2u * 22u);
    EXPECT_EQ(line.substr(0, 20), profiltest::utf16Bytes(L"<!--CRC32 ").substr(2));
    EXPECT_EQ(line.substr(36), profiltest::utf16Bytes(L"-->\n").substr(2));
}

TEST_F(ProfilFileTest, SaveAndLoadGiveTheSameTree) {
    Profil* anna = addProfil(L"Anna", 1234567.0f);
    anna->syncKampagne({2, 1});
    anna->findKapitel(0)->findLevel(1)->bestStarsFound = 3;
    anna->findKapitel(0)->result = 4;
    anna->setTutorialSeen(L"STORY_INTRO");
    anna->setTutorialSeen(L"SOLITAIRE_FREECELL");
    anna->setJokers({{1, 0}, {2, 5}});
    anna->setPercentGod(3, 0.1f);
    Profil* ben = addProfil(L"Ben", 0.1f);
    manager().setActiveProfil(ben);
    ASSERT_TRUE(manager().save());
    const std::string first = fileBytes();
    Orvo::XMLNode written(ProfilFile::ROOT_NAME);
    manager().writeConfig(written);

    ASSERT_EQ(reload(), ProfilLoadResult::LOADED);
    EXPECT_EQ(manager().getActiveProfil(), manager().getProfil(1));
    EXPECT_EQ(listed(), (std::vector<std::wstring>{L"Anna=1234567", L"Ben=0.1"}));
    EXPECT_EQ(manager().getProfil(0)->getPercentGod(3), 0.1f);
    Orvo::XMLNode reread(ProfilFile::ROOT_NAME);
    manager().writeConfig(reread);
    EXPECT_EQ(profiltest::dumpTree(reread), profiltest::dumpTree(written));
    ASSERT_TRUE(manager().save());
    EXPECT_EQ(fileBytes(), first);
}

TEST_F(ProfilFileTest, MoneyAndChargesKeepEveryDigit) {
    const std::vector<float> amounts = {1234567.0f, 16777215.0f, 0.1f, -2.5f, 3.4e38f, 1e-7f, 999999.94f};
    for (float amount : amounts) addProfil(L"P" + std::to_wstring(manager().getProfilCount()), amount);
    ASSERT_TRUE(manager().save());
    ASSERT_EQ(reload(), ProfilLoadResult::LOADED);
    ASSERT_EQ(manager().getProfilCount(), amounts.size());
    for (std::size_t i = 0; i < amounts.size(); ++i) {
        EXPECT_EQ(manager().getProfil(static_cast<uint32_t>(i))->getPoints(), amounts[i]) << "amount " << amounts[i];
    }
}

TEST_F(ProfilFileTest, MissingFileGivesAnEmptyListAndTheStartSignals) {
    profiltest::ProfilSignalLog log(manager());
    EXPECT_EQ(manager().load(), ProfilLoadResult::NO_FILE);
    EXPECT_EQ(manager().getProfilCount(), 0u);
    EXPECT_EQ(log.lines, (std::vector<std::wstring>{L"active ->-", L"list"}));
    // A first save with nothing in it: only the highscores.
    ASSERT_TRUE(manager().save());
    // Then the CRC-32 of every byte before the checksum line.
    EXPECT_EQ(fileBytes(), profiltest::utf16Bytes(L"<PROFILE>\n\t<HIGHSCORES> </HIGHSCORES>\n</PROFILE>\n"
                                                  L"<!--CRC32 854b81ce-->\n"));
}

TEST_F(ProfilFileTest, LoadReadsFileOrderActiveProfileAndOddValues) {
    folder_.write("profile.prf",
                  profiltest::utf16Bytes(
                      L"<PROFILE ACTIVE_PROFIL=\"B\">\n"
                      L"<PROFIL NAME=\"A\"><KAMPAGNE></KAMPAGNE><WILDCARD/>"
                      L"<PERCENT_GODS> \"|0.1|\" \"|0.2|\" \"|0.3|\" \"|0.4|\" \"|0.5|\" \"|0.6|\" </PERCENT_GODS>"
                      L"<KAMPAGNE><KAPITEL KAPITEL=\"1\" RESULT=\"-2\"><LEVEL LEVEL=\"-1\"/></KAPITEL></KAMPAGNE>"
                      L"</PROFIL>\n"
                      L"<PROFIL NAME=\"B\" POINTS=\"12\"><UNKNOWN/></PROFIL>\n"
                      L"</PROFILE>"));
    manager().addProfil(new Profil(L"Old"));
    profiltest::ProfilSignalLog log(manager());

    EXPECT_EQ(manager().load(), ProfilLoadResult::LOADED);
    EXPECT_EQ(log.lines, (std::vector<std::wstring>{L"active Old>-", L"list", L"list", L"active ->B"}));
    EXPECT_EQ(listed(), (std::vector<std::wstring>{L"A=0", L"B=12"}));
    Profil* a = manager().getProfil(0);
    EXPECT_EQ(a->getWildcards(), (std::vector<Profil::CardCode>{{3, 0}}));
    EXPECT_EQ(a->getPercentGod(0), 0.1f);
    EXPECT_EQ(a->getPercentGod(2), 0.3f);
    EXPECT_EQ(a->getPercentGod(3), 0.6f);
    // Only the first KAMPAGNE child is read.
    EXPECT_TRUE(a->getKampagne().empty());
    EXPECT_TRUE(manager().getProfil(1)->getKampagne().empty());

    Orvo::XMLNode written(L"PROFIL");
    a->writeConfig(written);
    const Orvo::XMLNode* wildcard = written.getChild(L"WILDCARD");
    ASSERT_NE(wildcard, nullptr);
    EXPECT_EQ(wildcard->findAttribute(L"FARBE")->getValue(), L"HERZ");
    EXPECT_EQ(wildcard->findAttribute(L"WERT")->getValue(), L"ASS");
}

TEST_F(ProfilFileTest, ActiveProfileIsSavedWithTheManagersCurrentData) {
    Orvo::XMLNode stored = orvotest::parse(
        L"<PROFIL NAME=\"Anna\"><STATISTIK><STATISTIK NAME=\"DEFAULT\" WON=\"2\"/></STATISTIK></PROFIL>");
    auto* anna = new Profil(stored);
    manager().addProfil(anna);
    anna->activate();
    Solitaire::StatistikManager::getInstance().incWon();
    ASSERT_TRUE(manager().save());
    EXPECT_TRUE(anna->getIsActive());

    ASSERT_EQ(reload(), ProfilLoadResult::LOADED);
    const Orvo::XMLNode* statistik = manager().getProfil(0)->getStatistikData().getChild(L"STATISTIK");
    ASSERT_NE(statistik, nullptr);
    EXPECT_EQ(statistik->findAttribute(L"WON")->getValue(), L"3");
}

// Every way a save can stop: the step fails (a full disk, a killed process
// before or while writing). The previous file must stay loadable with its
// content, and the next save must work.
TEST_F(ProfilFileTest, SaveStoppedAtAnyStepKeepsThePreviousFile) {
    const ProfilFileStep steps[] = {ProfilFileStep::BACKUP, ProfilFileStep::WRITE_TEMPORARY, ProfilFileStep::SYNC,
                                    ProfilFileStep::RENAME};
    for (ProfilFileStep stopAt : steps) {
        SCOPED_TRACE(static_cast<int>(stopAt));
        std::filesystem::remove(native());
        ProfilManager::resetForTests();
        manager().setFilePath(path());
        addProfil(L"Anna", 1234567.0f);
        ASSERT_TRUE(manager().save());
        const std::string saved = fileBytes();

        addProfil(L"Ben", 5.0f);
        ProfilFile::setStepHook([stopAt](ProfilFileStep step) { return step != stopAt; });
        EXPECT_FALSE(manager().save());
        ProfilFile::setStepHook({});
        EXPECT_EQ(fileBytes(), saved);

        ASSERT_EQ(reload(), ProfilLoadResult::LOADED);
        EXPECT_EQ(listed(), std::vector<std::wstring>{L"Anna=1234567"});
        addProfil(L"Ben", 5.0f);
        ASSERT_TRUE(manager().save());
        ASSERT_EQ(reload(), ProfilLoadResult::LOADED);
        EXPECT_EQ(listed(), (std::vector<std::wstring>{L"Anna=1234567", L"Ben=5"}));
    }
}

// Two programs saving at once: the second save runs whole while the first
// has its temporary file open. Each save writes a file of its own, so the
// last rename leaves one whole text, never the one written into the other.
TEST_F(ProfilFileTest, TwoSavesAtOnceNeverMixTheirTexts) {
    Orvo::XMLNode shortTree(ProfilFile::ROOT_NAME);
    shortTree.addChild(L"PROFIL").addAttribute(L"NAME", L"A");
    Orvo::XMLNode longTree(ProfilFile::ROOT_NAME);
    for (int i = 0; i < 20; ++i) longTree.addChild(L"PROFIL").addAttribute(L"NAME", L"B" + std::to_wstring(i));
    ProfilFile first(path());
    ProfilFile second(path());
    bool secondRan = false;
    ProfilFile::setStepHook([&](ProfilFileStep step) {
        if (step == ProfilFileStep::WRITE_TEMPORARY && !secondRan) {
            secondRan = true;
            EXPECT_TRUE(second.save(longTree));
        }
        return true;
    });
    EXPECT_TRUE(first.save(shortTree));
    ProfilFile::setStepHook({});
    ASSERT_TRUE(secondRan);
    EXPECT_EQ(fileBytes(), ProfilFile::encode(shortTree));
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "profile.prf" || name == "profile.prf.bak") << name;
    }
}

// Any one byte changed anywhere in the file: the load either reads exactly
// what was saved or finds the file damaged (then it is kept aside and the
// backup is read); it never reads other data. A damaged file present at the
// next save does not become the backup.
TEST_F(ProfilFileTest, OneChangedByteIsNoticedAndNeverPushesOutTheBackup) {
    Profil* anna = addProfil(L"Anna", 1234.0f);
    anna->setTutorialSeen(L"MENU");
    anna->addUnlock(L"GOLD_DECK", false);
    addProfil(L"Ben", 20.0f);
    ASSERT_TRUE(manager().save());
    const std::string good = fileBytes();
    Orvo::XMLNode expected;
    ASSERT_EQ(ProfilFile(path()).load(expected), ProfilLoadResult::LOADED);
    const std::wstring expectedDump = profiltest::dumpTree(expected);

    std::size_t noticed = 0;
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (const uint8_t flip : {0x01, 0x20, 0x80}) {
            std::string damaged = good;
            damaged[at] = static_cast<char>(damaged[at] ^ flip);
            folder_.write("profile.prf", damaged);
            Orvo::XMLNode read;
            const ProfilLoadResult result = ProfilFile(path()).load(read);
            if (result == ProfilLoadResult::LOADED) {
                EXPECT_EQ(profiltest::dumpTree(read), expectedDump) << "byte " << at << " ^ " << int(flip);
            } else {
                ++noticed;
            }
            for (const auto& old : movedAside()) std::filesystem::remove(old);
        }
    }
    EXPECT_GT(noticed, good.size() * 2);

    // The good file is the backup; a damaged file in its place at the next
    // save is not copied over it.
    folder_.write("profile.prf", good);
    ASSERT_TRUE(manager().save());
    const std::string backup = Orvo::test::readWhole(folder_.path() / "profile.prf.bak");
    std::string damaged = good;
    damaged[good.size() / 2] = static_cast<char>(damaged[good.size() / 2] ^ 0x01);
    folder_.write("profile.prf", damaged);
    ASSERT_TRUE(manager().save());
    EXPECT_EQ(Orvo::test::readWhole(folder_.path() / "profile.prf.bak"), backup);
    EXPECT_EQ(Orvo::test::readWhole(folder_.path() / "profile.prf.bak"), good);
}

// A profile file of 3 GB (sparse: it takes no room) is not read: it is kept
// aside, with a log line, and the backup is read in its place.
TEST_F(ProfilFileTest, HugeFileIsKeptAsideUnreadAndTheBackupRead) {
    addProfil(L"Anna", 10.0f);
    ASSERT_TRUE(manager().save());
    ASSERT_TRUE(manager().save());  // the backup holds Anna
    std::filesystem::resize_file(native(), 3ull << 30);
    Orvo::test::LogCapture log;
    EXPECT_EQ(reload(), ProfilLoadResult::FROM_BACKUP);
    EXPECT_EQ(listed(), std::vector<std::wstring>{L"Anna=10"});
    EXPECT_TRUE(log.contains(L"is too large (3221225472 bytes"));
    ASSERT_EQ(movedAside().size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(movedAside()[0]), 3ull << 30);
}

// A file written before the checksum (none at its end) is read as it is.
TEST_F(ProfilFileTest, FileWithoutChecksumStillReads) {
    folder_.write("profile.prf", profiltest::utf16Bytes(L"<PROFILE ACTIVE_PROFIL=\"Old\">\n"
                                                        L"\t<PROFIL NAME=\"Old\" POINTS=\"7\"/>\n</PROFILE>"));
    ASSERT_EQ(reload(), ProfilLoadResult::LOADED);
    EXPECT_EQ(listed(), std::vector<std::wstring>{L"Old=7"});
    folder_.write("profile.prf", "<PROFILE><PROFIL NAME=\"Eight\" POINTS=\"8\"/></PROFILE>\n");
    ASSERT_EQ(reload(), ProfilLoadResult::LOADED);
    EXPECT_EQ(listed(), std::vector<std::wstring>{L"Eight=8"});
}

// Cut anywhere in its checksum line (the last 44 bytes: 22 UTF-16 units,
// the line's end past the closing "-->" aside), down to its first
// character: kept aside, said so in the log, the backup read.
TEST_F(ProfilFileTest, TruncatedFileIsKeptAsideAndTheBackupRead) {
    addProfil(L"Anna", 10.0f);
    ASSERT_TRUE(manager().save());
    addProfil(L"Ben", 20.0f);
    ASSERT_TRUE(manager().save());  // the backup now holds Anna alone
    const std::string whole = fileBytes();
    const std::string backup = Orvo::test::readWhole(folder_.path() / "profile.prf.bak");
    for (const size_t cut : {4u, 20u, 30u, 36u, 42u}) {
        SCOPED_TRACE(cut);
        for (const auto& old : movedAside()) std::filesystem::remove(old);
        folder_.write("profile.prf", whole);
        folder_.write("profile.prf.bak", backup);
        const std::string truncated = whole.substr(0, whole.size() - cut);
        folder_.write("profile.prf", truncated);

        Orvo::test::LogCapture log;
        ASSERT_EQ(reload(), ProfilLoadResult::FROM_BACKUP);
        EXPECT_EQ(listed(), std::vector<std::wstring>{L"Anna=10"});
        const auto aside = movedAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(Orvo::test::readWhole(aside[0]), truncated);
        EXPECT_TRUE(log.contains(L"is damaged; kept as"));

        // Saving again keeps the damaged copy and the good backup.
        ASSERT_TRUE(manager().save());
        EXPECT_EQ(Orvo::test::readWhole(aside[0]), truncated);
        ASSERT_EQ(reload(), ProfilLoadResult::LOADED);
        EXPECT_EQ(listed(), std::vector<std::wstring>{L"Anna=10"});
    }
}

TEST_F(ProfilFileTest, CorruptFileWithoutBackupIsNeverOverwritten) {
    const std::vector<std::string> damaged = {
        "",                                                                      // empty
        "\xFF\xFE",                                                              // only the mark
        std::string("garbage \x01\x02 bytes"),                                   // no tree at all
        profiltest::utf16Bytes(L"<SETTINGS><A/></SETTINGS>"),                    // another file's root
        profiltest::utf16Bytes(L"<PROFILE><PROFIL NAME=\"A\"><!-- </PROFILE>"),  // an open comment eats the end
    };
    for (const std::string& bytes : damaged) {
        for (const auto& old : movedAside()) std::filesystem::remove(old);
        folder_.write("profile.prf", bytes);
        EXPECT_EQ(reload(), ProfilLoadResult::DAMAGED);
        EXPECT_EQ(manager().getProfilCount(), 0u);
        EXPECT_FALSE(std::filesystem::exists(native()));
        ASSERT_EQ(movedAside().size(), 1u);
        EXPECT_EQ(Orvo::test::readWhole(movedAside()[0]), bytes);

        addProfil(L"New", 1.0f);
        ASSERT_TRUE(manager().save());
        EXPECT_EQ(Orvo::test::readWhole(movedAside()[0]), bytes);
        // A damaged file never becomes the backup.
        EXPECT_FALSE(std::filesystem::exists(folder_.path() / "profile.prf.bak"));
        std::filesystem::remove(native());
    }
}

TEST_F(ProfilFileTest, HostileNamesCannotBreakTheFile) {
    addProfil(L"A\"B", 1.0f);
    Profil* second = addProfil(L"Zed", 2.0f);
    EXPECT_FALSE(second->setName(L"x<!--"));
    addProfil(L"Last", 3.0f);
    manager().setActiveProfil(second);
    ASSERT_TRUE(manager().save());

    ASSERT_EQ(reload(), ProfilLoadResult::LOADED);
    EXPECT_EQ(listed(), (std::vector<std::wstring>{L"A_B=1", L"Zed=2", L"Last=3"}));
    EXPECT_EQ(manager().getActiveProfil(), manager().getProfil(1));
}

// A character above U+FFFF (an emoji) cannot stand in the file: such a name
// is refused like the other characters that would break it, so the save of
// every profile still works.
TEST_F(ProfilFileTest, NameWithACharacterTheFileCannotHoldIsRefused) {
    const std::wstring emoji = L"Anna\U0001F600";
    EXPECT_FALSE(Solitaire::isAcceptablePlayerName(emoji));
    EXPECT_EQ(Solitaire::makeAcceptablePlayerName(emoji), L"Anna_");
    Profil* made = addProfil(emoji, 1.0f);
    EXPECT_EQ(made->getName(), L"Anna_");
    Profil* renamed = addProfil(L"Ben", 2.0f);
    EXPECT_FALSE(renamed->setName(L"Ben\U0001F600"));
    EXPECT_EQ(renamed->getName(), L"Ben");
    EXPECT_TRUE(Solitaire::isAcceptablePlayerName(L"J\u00f6rg \u20ac\uFFFD"));
    ASSERT_TRUE(manager().save());
    ASSERT_EQ(reload(), ProfilLoadResult::LOADED);
    EXPECT_EQ(listed(), (std::vector<std::wstring>{L"Anna_=1", L"Ben=2"}));
}

// A damaged file that cannot be moved aside stays the only copy: nothing is
// loaded and no save may replace it until a later load moves it.
TEST_F(ProfilFileTest, DamagedFileThatCannotBeMovedIsNotSavedOver) {
    const std::string damaged = profiltest::utf16Bytes(L"<PROFILE><PROFIL NAME=\"Anna\" POINTS=\"99\">");
    folder_.write("profile.prf", damaged);
    ProfilFile::setStepHook([](ProfilFileStep step) { return step != ProfilFileStep::MOVE_ASIDE; });
    EXPECT_EQ(reload(), ProfilLoadResult::DAMAGED);
    EXPECT_EQ(manager().getProfilCount(), 0u);
    addProfil(L"New", 1.0f);
    EXPECT_FALSE(manager().save());
    EXPECT_EQ(fileBytes(), damaged);
    EXPECT_TRUE(movedAside().empty());

    ProfilFile::setStepHook({});
    EXPECT_EQ(reload(), ProfilLoadResult::DAMAGED);
    addProfil(L"New", 1.0f);
    EXPECT_TRUE(manager().save());
    ASSERT_EQ(movedAside().size(), 1u);
    EXPECT_EQ(Orvo::test::readWhole(movedAside()[0]), damaged);
}

}  // namespace
