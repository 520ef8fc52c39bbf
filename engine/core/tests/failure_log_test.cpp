// Failures that lose or refuse data must leave a trace in a normal run's log:
// the command line sets every threshold to 200, so each such line has to log
// at LOG_PRIORITY_ERROR or above.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/spline.h"
#include "testing/file_test_helpers.h"

namespace {

using Orvo::XMLNode;

// The fixture sends the log to a file in a temporary folder, so a test can cause a failure and
// then search the text that was written.
class FailureLogTest : public testing::Test {
protected:
    void SetUp() override {
        // Puts the temporary folder among the search folders, so that bare names in the test, such
        // as short.ase, can be found there.
        Orvo::searchFolders().push_back(folder.engine());
        Orvo::MyLogger_buff::resetForTests(folder.path() / "log.txt");
        // The threshold of a normal run (see the command line).
        Orvo::MyLogger_buff::getInstance().setOutputPriority(200, Orvo::LOG_MASK_ALL);
    }
    // Runs before the members are destroyed, so the logger has moved to a file elsewhere by the
    // time the temporary folder goes.
    void TearDown() override {
        Orvo::MyLogger_buff::resetForTests(std::filesystem::temp_directory_path() / "orvo_failure_log_after.txt");
    }
    std::string log() const {
        std::ifstream in(folder.path() / "log.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static XMLNode parse(const std::wstring& text) {
        XMLNode node;
        EXPECT_TRUE(Orvo::loadConfigText(node, text));
        return node;
    }

    Orvo::test::FileSystemGuard files;
    Orvo::test::TempFolder folder;
};

TEST_F(FailureLogTest, FailuresThatLoseDataReachTheLogAtTheDefaultThreshold) {
    struct Case {
        const char* what;
        const char* logged;  // a piece of the expected line
        std::function<void()> fail;
    };
    const Case cases[] = {
        {"configuration save refused", "Cannot save configuration",
         [] {
             XMLNode node(L"R");
             // The quote inside the value is what sets this node apart from the plain one in the
             // next case, which fails for another reason.
             node.addAttribute(L"X", L"a\"b");
             EXPECT_FALSE(Orvo::saveConfig(node, L"refused.cfg", true));
         }},
        {"configuration file not writable", "Cannot write configuration file",
         [this] {
             // A folder already holds the name, so the file cannot be created for writing,
             // whatever rights the test runs with.
             std::filesystem::create_directories(folder.path() / "taken.cfg");
             EXPECT_FALSE(Orvo::saveConfig(XMLNode(L"R"), folder.engine("taken.cfg"), true));
         }},
        {"spline shape file missing", "missing.ase",
         [] {
             XMLNode node = parse(L"<SPLINE CREATE_FROM_ASE=\"missing.ase\"> </SPLINE>");
             Orvo::Spline spline(node);
         }},
        {"spline vertex line skipped", "skipped",
         [this] {
             // Just three numbers follow the keyword, and the log has to say that the line was
             // skipped.
             folder.write("short.ase", "*SHAPE_VERTEX_KNOT 0 1 2\n");
             XMLNode node = parse(L"<SPLINE CREATE_FROM_ASE=\"short.ase\"> </SPLINE>");
             Orvo::Spline spline(node);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case sets up the logger anew, so none depends on what the case before it left
        // behind.
        Orvo::MyLogger_buff::resetForTests(folder.path() / "log.txt");
        Orvo::MyLogger_buff::getInstance().setOutputPriority(200, Orvo::LOG_MASK_ALL);
        c.fail();
        EXPECT_NE(log().find(c.logged), std::string::npos) << "log: " << log();
    }
}

}  // namespace
