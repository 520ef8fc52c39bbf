/*
 * Builds splines from ASE text and checks the control points that come out. A test hands file
 * text, extra SPLINE attributes and child elements to load(), which writes shape.ase into a
 * temporary folder, parses a description naming it and constructs the Spline. The folder has to be
 * on the search path before that, which the fixture's constructor sees to. Expected vectors look
 * swapped against the text because the file's second number ends up in z and its third in y.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/spline.h"
#include "testing/file_test_helpers.h"

namespace {

using Orvo::Spline;
using Orvo::XMLNode;
using platform::math::Vector3;

// Shape files in a temporary folder on the search path.
class SplineAseTest : public testing::Test {
protected:
    SplineAseTest() { Orvo::searchFolders().push_back(folder.engine()); }

    // The attributes string is pasted straight behind a closing quote, so it needs its own leading
    // blank. A second call in the same test overwrites shape.ase. The parse check is EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value.
    Spline load(const std::string& fileText, const std::wstring& attributes = L"", const std::wstring& body = L"") {
        folder.write("shape.ase", fileText);
        XMLNode node;
        EXPECT_TRUE(Orvo::loadConfigText(
            node, L"<SPLINE CREATE_FROM_ASE=\"shape.ase\"" + attributes + L">" + body + L"</SPLINE>"));
        return Spline(node);
    }

    static std::vector<Vector3> positions(const Spline& spline) {
        std::vector<Vector3> out;
        for (const auto& p : spline.getControlPoints()) out.push_back(p.position);
        return out;
    }

    // Members are built in this order and destroyed in reverse, so the guard outlives the folder.
    // Both exist by the time the constructor body asks for folder.engine().
    Orvo::test::FileSystemGuard files;
    Orvo::test::TempFolder folder;
};

TEST_F(SplineAseTest, VertexLinesWithTabsBlanksAndCarriageReturns) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"tabs", "*SHAPE_VERTEX_KNOT\t0\t1.0\t2.0\t3.0\n"},
        {"tabs and CR", "*SHAPE_VERTEX_KNOT\t0\t1.0\t2.0\t3.0\r\n"},
        {"no line break at the end", "\t\t*SHAPE_VERTEX_KNOT 0  1.0 2.0 3.0"},
        {"indented blanks and CR", "   *SHAPE_VERTEX_KNOT    0\t 1.0 \t2.0\t3.0\r\n*SHAPE_VERTEXCOUNT 1\r\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const Spline spline = load(text);
        ASSERT_EQ(positions(spline).size(), 1u);
        EXPECT_EQ(positions(spline)[0], Vector3(1.0f, 3.0f, 2.0f));
    }
}

TEST_F(SplineAseTest, ScaleOffsetAndDefaultPoint) {
    const Spline spline =
        load("*SHAPE_VERTEX_KNOT 0 1 2 3\n*SHAPE_VERTEX_KNOT 1 -1 0 0.5\n",
             L" ASE_FAKTOR=\"2 10\" ASE_DISPLACE=\"0 0 1\"", L"<DEFAULT> <USERDATA X=\"4\"/> </DEFAULT>");
    // x = fx * 2; z = fy * 10; y = fz * 1 + 1.
    const std::vector<Vector3> expected = {{2, 4, 20}, {-2, 1.5f, 0}};
    // First point: 1 * 2 = 2, 3 + 1 = 4, 2 * 10 = 20. ASE_FAKTOR has two numbers, so the height is
    // displaced but not scaled.
    EXPECT_EQ(positions(spline), expected);
    EXPECT_FLOAT_EQ(spline.getControlPoints()[1].userData.x, 4.0f);
    EXPECT_FLOAT_EQ(spline.getLength(), std::sqrt(4.0f * 4.0f + 2.5f * 2.5f + 20.0f * 20.0f));
}

TEST_F(SplineAseTest, ShapeSelectionAndInterpolationVertices) {
    const std::string file =
        "*SHAPEOBJECT {\n *NODE_NAME \"Line01\"\n"
        "  *SHAPE_VERTEX_KNOT 0 1 0 0\n  *SHAPE_VERTEX_INTERP 1 2 0 0\n  *SHAPE_VERTEX_KNOT 2 3 0 0\n}\n"
        "*SHAPEOBJECT {\n *NODE_NAME \"Line02\"\n"
        "  *SHAPE_VERTEX_KNOT 0 7 0 0\n  *SHAPE_VERTEX_INTERP 1 8 0 0\n}\n";
    const auto xs = [](const Spline& spline) {
        std::vector<float> out;
        for (const auto& p : spline.getControlPoints()) out.push_back(p.position.x);
        return out;
    };
    // The description has no control points of its own, so knots are appended in file order and
    // the repeated index 0 of the second shape does not overwrite the first.
    EXPECT_EQ(xs(load(file)), (std::vector<float>{1, 3, 7}));
    EXPECT_EQ(xs(load(file, L" USE_SHAPE=\"Line02\"")), (std::vector<float>{7}));
    EXPECT_EQ(xs(load(file, L" USE_SHAPE=\"Line02\" LOAD_INTERP_TOO=\"1\"")), (std::vector<float>{7, 8}));
    EXPECT_EQ(xs(load(file, L" USE_SHAPE=\"Line0\"")), (std::vector<float>{1, 3, 7}));  // no block matches
    EXPECT_EQ(xs(load(file, L" LOAD_INTERP_TOO=\"1\"")), (std::vector<float>{1, 2, 3, 7, 8}));
}

TEST_F(SplineAseTest, ExistingControlPointsAreMovedByIndex) {
    // With two points described, the index in the file selects the one to move. Index 1 receives
    // (5, 7, 6); 4 and -1 are out of range and add nothing.
    const Spline spline = load("*SHAPE_VERTEX_KNOT 1 5 6 7\n*SHAPE_VERTEX_KNOT 4 9 9 9\n*SHAPE_VERTEX_KNOT -1 9 9 9\n",
                               L"", L"<CONTROLPOINT/> <CONTROLPOINT> <USERDATA Z=\"3\"/> </CONTROLPOINT>");
    const std::vector<Vector3> expected = {{0, 0, 0}, {5, 7, 6}};
    EXPECT_EQ(positions(spline), expected);
    EXPECT_FLOAT_EQ(spline.getControlPoints()[1].userData.z, 3.0f);
}

TEST_F(SplineAseTest, BrokenLinesAndMissingFilesAreSkipped) {
    // The first line lacks its third coordinate and the last has no numbers, so one point remains.
    const Spline broken = load("*SHAPE_VERTEX_KNOT 0 1 2\n*SHAPE_VERTEX_KNOT 1 4 5 6\n*SHAPE_VERTEX_KNOT");
    EXPECT_EQ(positions(broken), (std::vector<Vector3>{{4, 6, 5}}));

    XMLNode node;
    ASSERT_TRUE(Orvo::loadConfigText(node, L"<SPLINE CREATE_FROM_ASE=\"missing.ase\"> <CONTROLPOINT/> </SPLINE>"));
    const Spline missing(node);
    EXPECT_EQ(missing.getControlPoints().size(), 1u);
}

}  // namespace
