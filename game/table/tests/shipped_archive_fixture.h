#pragma once
// A card table on the built archive alone, for tests of the data we ship:
// the pile fixture's style and card set, an empty working folder, and the
// packed "brannik.gob" as the only source of files.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "game/table/kartenmanager.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/tests/pile_fixture.h"
#include "platform/os/folders.h"
#include "testing/file_test_helpers.h"

namespace pile_test {

class ShippedArchiveFixture : public PileFixture {
protected:
    ShippedArchiveFixture() {
        // An empty working folder: only the archive answers.
        inFolder = std::make_unique<Orvo::test::CurrentFolderGuard>(folder.path());
        const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA");
        if (!run) {
            ADD_FAILURE() << "ORVO_TEST_DATA is not set";
            return;
        }
        Orvo::getFileSystem().addGOB(
            new Orvo::GOBFile(L"BASEGOB", platform::os::fromNativePath(*run + "/brannik.gob"), 0));
        Orvo::getFileSystem().buildDefaultOrder(0);
        setUpTable();
    }
    ~ShippedArchiveFixture() override {
        table().camera = nullptr;
        table().reset();
        inFolder.reset();
    }

    static Solitaire::Kartenmanager& table() { return *Solitaire::Kartenmanager::getInstance(); }

    Solitaire::SolitaireCamera camera{1.0f, 1.0f};
    Orvo::test::TempFolder folder;
    Orvo::test::FileSystemGuard fileSystemGuard;
    std::unique_ptr<Orvo::test::CurrentFolderGuard> inFolder;
};

}  // namespace pile_test
