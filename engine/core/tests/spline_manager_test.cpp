/*
 * Checks that SplineManager keeps a reference to each added spline, finds splines by exact name
 * and serves the SPL_reload console command with its completions. Commands travel through the
 * global console registry, so tests reset it before a manager exists and again after the manager
 * is gone. The fixture gets this order from its members, the last test from a nested scope.
 */
#include "engine/core/spline_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/config_format.h"

namespace {

using Orvo::Spline;
using Orvo::SplineManager;
using Orvo::TypedConsoleCommand;

class SplineManagerTest : public testing::Test {
protected:
    // Declared before the manager: the registry is emptied before the
    // manager connects to it.
    struct RegistryReset {
        RegistryReset() { Orvo::ConsoleCommandRegistry::resetForTests(); }
        ~RegistryReset() { Orvo::ConsoleCommandRegistry::resetForTests(); }
    };

    // A reloadable spline of `count` points, registered with the manager.
    Spline* add(const std::wstring& name, int count) {
        // Point k sits at x = k, so a spline of three points has length 2.
        std::wstring text = L"<SPLINE NAME=\"" + name + L"\">";
        for (int k = 0; k < count; ++k)
            text += L"<CONTROLPOINT> <POSITION X=\"" + std::to_wstring(k) + L"\"/> </CONTROLPOINT>";
        Orvo::XMLNode node;
        EXPECT_TRUE(Orvo::loadConfigText(node, text + L"</SPLINE>"));
        Spline* spline = new Spline(node);
        manager.addSpline(spline);
        spline->release();  // the manager holds the only reference now
        return spline;
    }

    // The registry writes its answer into the command object, which is handed back so that the
    // test can read the result.
    static TypedConsoleCommand run(const std::wstring& line) {
        TypedConsoleCommand command(line);
        Orvo::getConsoleCommandRegistry().execute(command);
        return command;
    }

    RegistryReset reset;
    SplineManager manager;
};

TEST_F(SplineManagerTest, ReloadByExactName) {
    Spline* road = add(L"road", 3);
    // Emptying the list makes a reload visible: the three points can only come back from the
    // description.
    road->getControlPoints().clear();
    road->updateEndPoints();

    EXPECT_EQ(run(L"SPL_reload Road").getResult(), L"");  // names are compared exactly
    EXPECT_TRUE(road->getControlPoints().empty());

    // The command word matches in any case, unlike the spline name.
    EXPECT_EQ(run(L"spl_RELOAD road").getResult(), L"Spline reloaded!");
    EXPECT_EQ(road->getControlPoints().size(), 3u);
    EXPECT_FLOAT_EQ(road->getLength(), 2.0f);

    EXPECT_EQ(run(L"SPL_reload").getResult(), L"SPL_reload Name; l\u00e4dt das Objekt erneut");
}

TEST_F(SplineManagerTest, LookupAndCompletion) {
    // Duplicate names are accepted. Lookup returns the one added first, while completion lists
    // both, in the order added, and leaves out Pathless because the prefix is compared with case.
    Spline* first = add(L"path", 2);
    add(L"path", 2);
    add(L"pathB", 2);
    add(L"Pathless", 2);
    EXPECT_EQ(manager.getSpline(L"path"), first);
    EXPECT_EQ(manager.getSpline(L"PATH"), nullptr);

    std::vector<std::wstring> completions;
    Orvo::getConsoleCommandRegistry().complete(TypedConsoleCommand(L"spl_reload pa"), completions);
    EXPECT_EQ(completions, (std::vector<std::wstring>{L"SPL_reload path", L"SPL_reload path", L"SPL_reload pathB"}));
}

TEST(SplineManager, ReleasesItsReferencesWhenDestroyed) {
    Orvo::ConsoleCommandRegistry::resetForTests();
    // A new spline starts with one reference, held by the test. Adding it raises the count to 2,
    // and adding null leaves no entry.
    Spline* spline = new Spline();
    {
        SplineManager manager;
        manager.addSpline(spline);
        manager.addSpline(nullptr);
        EXPECT_EQ(spline->getRefCount(), 2);
        EXPECT_EQ(manager.getSplines().size(), 1u);
    }
    EXPECT_EQ(spline->getRefCount(), 1);
    spline->release();
    Orvo::ConsoleCommandRegistry::resetForTests();
}

}  // namespace
