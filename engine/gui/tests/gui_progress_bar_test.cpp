/*
 * Loads one progress bar at a time from description text, changes it through its setters and
 * checks the value, the fraction, the signals and the screen rectangle of the part that shows the
 * fill. Geometry is read from window rectangles, not from drawn pixels. The tests share the GUI
 * singleton, so a loop that loads several bars resets it before each one and takes a fresh
 * reference from the loader. The last test also runs the GUI's updates and reads the global record
 * of picture changes, which has to be emptied before counting starts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/picture_changes.h"
#include "engine/core/xml_node.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_progress_bar.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/tests/gui_test_support.h"

namespace {

using namespace Orvo;

// Bars of 200 x 20 pixels at (100, 50), built from their description.
class GuiProgressBarTest : public ::testing::Test {
protected:
    void SetUp() override { setGuiScreenSizeForTests(800, 600); }
    void TearDown() override { GUISystem::resetForTests(); }

    GUISystem& gui() { return *GUISystem::getInstance(); }

    // Both arguments are pasted into the window's XML as they are: params is the bar's own
    // parameter element, content holds further child windows. The bar is found again by its name
    // "B", and the GUI goes on holding it after the call.
    GUIProgressBar& load(const std::wstring& params, const std::wstring& content = L"") {
        const std::wstring text =
            LR"(<GUI><WINDOW NAME="B" TYPE="PROGRESSBAR"><WINDOW_PARAMS>
                <GUIRECT><POS_TL X_OFF="100" Y_OFF="50"/><SIZE X_OFF="200" Y_OFF="20"/></GUIRECT>
            </WINDOW_PARAMS>)" +
            params + content + L"</WINDOW></GUI>";
        XMLNode root;
        EXPECT_TRUE(loadConfigText(root, text));
        gui().load(root);
        auto* bar = dynamic_cast<GUIProgressBar*>(gui().findWindow(L"B"));
        EXPECT_NE(bar, nullptr);
        return *bar;
    }
};

// What one bar signalled.
struct ProgressLog : sigslot::has_slots<sigslot::single_threaded> {
    // One entry per signal, so the size also tells how often the bar signalled.
    std::vector<float> fractions;
    int finishes = 0;
    // Called after loading, so whatever the description sets is not logged. The has_slots base
    // disconnects when the log is destroyed, which lets a log go out of scope while the GUI still
    // holds the bar.
    void watch(GUIProgressBar& bar) {
        bar.valueChanged.connect(this, &ProgressLog::onValue);
        bar.finished.connect(this, &ProgressLog::onFinished);
    }
    void onValue(GUIProgressBar&, const float& f) { fractions.push_back(f); }
    void onFinished(GUIProgressBar&) { ++finishes; }
};

// With no parameters the maximum is 1 and the value 0, so the fill has no width: both its edges
// lie at x = 100. The label spans the whole 200 x 20 bar whatever the fill.
TEST_F(GuiProgressBarTest, ANewBarIsEmptyAtTheLeft) {
    GUIProgressBar& bar = load(L"");
    EXPECT_FLOAT_EQ(bar.getMaxValue(), 1.0f);
    EXPECT_FLOAT_EQ(bar.getFraction(), 0.0f);
    const FRect p = bar.getProgressWindow()->getScreenRect();
    EXPECT_FLOAT_EQ(p.x_min, 100.0f);
    EXPECT_FLOAT_EQ(p.x_max, 100.0f);
    const FRect l = bar.getLabel()->getScreenRect();
    EXPECT_FLOAT_EQ(l.x_max - l.x_min, 200.0f);
    EXPECT_FLOAT_EQ(l.y_max - l.y_min, 20.0f);
    EXPECT_EQ(bar.getProgressWindow()->getName(), L"B_PROGRESS");
    EXPECT_EQ(bar.getLabel()->getName(), L"B_LABEL");
}

// The signal carries the fraction before clamping, the bar keeps the value after it. Setting 150
// of 100 signals 1.5 and stores 100; adding -500 to 20 gives -480, signals -4.8 and stores 0. Only
// the case that reaches the maximum finishes.
TEST_F(GuiProgressBarTest, SettersSignalTheRawFractionThenClamp) {
    struct Case {
        const char* what;
        float start;
        void (*change)(GUIProgressBar&);
        float signalled;
        float value;
        int finishes;
    } cases[] = {
        {"over the maximum", 0, [](GUIProgressBar& b) { b.setValue(150); }, 1.5f, 100, 1},
        {"below zero", 20, [](GUIProgressBar& b) { b.addValue(-500); }, -4.8f, 0, 0},
        {"by fraction", 0, [](GUIProgressBar& b) { b.setFraction(0.3f); }, 0.3f, 30, 0},
        {"added", 20, [](GUIProgressBar& b) { b.addValue(30); }, 0.5f, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GUISystem::resetForTests();
        GUIProgressBar& bar = load(L"<PROGRESSBAR_PARAMS MAX_WERT=\"100\" AKT_WERT=\"" +
                                   std::to_wstring(static_cast<int>(c.start)) + L"\"/>");
        ProgressLog log;
        log.watch(bar);
        c.change(bar);
        ASSERT_EQ(log.fractions.size(), 1u);
        EXPECT_FLOAT_EQ(log.fractions[0], c.signalled);
        EXPECT_FLOAT_EQ(bar.getValue(), c.value);
        EXPECT_EQ(log.finishes, c.finishes);
        const FRect p = bar.getProgressWindow()->getScreenRect();
        // 200 pixels for a maximum of 100 make two pixels per unit of the clamped value.
        EXPECT_FLOAT_EQ(p.x_max - p.x_min, 2.0f * c.value);
    }
}

// The fraction goes to the nearest step, halves upwards: 30 of 100 is 1.2 steps of 0.25 and snaps
// to 0.25, 37.5 is 1.5 steps and snaps to 0.5, 10 is 0.4 steps and snaps to 0. The fill's width
// follows the snapped fraction.
TEST_F(GuiProgressBarTest, GranularitySnapsTheFraction) {
    GUIProgressBar& bar = load(LR"(<PROGRESSBAR_PARAMS MAX_WERT="100" GRANULARITAET="0.25"/>)");
    const std::pair<float, float> cases[] = {{30, 0.25f}, {40, 0.5f}, {37.5f, 0.5f}, {10, 0.0f}, {100, 1.0f}};
    for (const auto& [v, f] : cases) {
        bar.setValue(v);
        EXPECT_FLOAT_EQ(bar.getFraction(), f) << v;
        const FRect p = bar.getProgressWindow()->getScreenRect();
        EXPECT_FLOAT_EQ(p.x_max - p.x_min, 200.0f * f) << v;
    }
}

// With the option on, the second 100 is silent and 50 arms the message again, giving 1 and then 2.
// With it off, each set to the maximum signals, giving 2 and then 3.
TEST_F(GuiProgressBarTest, OneFinishMessageUntilTheValueComesFromBelowAgain) {
    for (bool once : {true, false}) {
        GUISystem::resetForTests();
        GUIProgressBar& bar = load(std::wstring(L"<PROGRESSBAR_PARAMS MAX_WERT=\"100\" ONLY_1_FINISH_MSG=\"") +
                                   (once ? L"1" : L"0") + L"\"/>");
        ProgressLog log;
        log.watch(bar);
        bar.setValue(100);
        bar.setValue(100);
        EXPECT_EQ(log.finishes, once ? 1 : 2);
        bar.setValue(50);
        bar.setValue(100);
        EXPECT_EQ(log.finishes, once ? 2 : 3);
    }
}

TEST_F(GuiProgressBarTest, ZeroMaximumNeverDividesByZero) {
    GUIProgressBar& bar = load(LR"(<PROGRESSBAR_PARAMS MAX_WERT="0"/>)");
    ProgressLog log;
    log.watch(bar);
    EXPECT_TRUE(std::isfinite(bar.getFraction()));
    bar.setValue(5);
    ASSERT_EQ(log.fractions.size(), 1u);
    EXPECT_TRUE(std::isfinite(log.fractions[0]));
    EXPECT_EQ(log.finishes, 1);
    EXPECT_FLOAT_EQ(bar.getValue(), 0.0f);
    // Reached (0 of 0): shown full, never NaN.
    EXPECT_FLOAT_EQ(bar.getFraction(), 1.0f);
    const FRect p = bar.getProgressWindow()->getScreenRect();
    EXPECT_FLOAT_EQ(p.x_max - p.x_min, 200.0f);
}

// At a quarter, the horizontal types cover 50 of 200 pixels and the vertical ones 5 of 20,
// measured from the edge they start at. The unknown name SIDEWAYS ends up placed like LEFT_RIGHT.
TEST_F(GuiProgressBarTest, EachTypePlacesTheProgressPart) {
    struct Case {
        const wchar_t* type;
        float x0, y0, x1, y1;
    } cases[] = {
        {L"LEFT_RIGHT", 100, 50, 150, 70},           {L"RIGHT_LEFT", 250, 50, 300, 70},
        {L"TOP_BOTTOM", 100, 50, 300, 55},           {L"BOTTOM_TOP", 100, 65, 300, 70},
        {L"MODULATE", 100.5f, 50.5f, 300.5f, 70.5f}, {L"SIDEWAYS", 100, 50, 150, 70},
    };
    // MODULATE covers the bar one pixel larger, which the part's default
    // MAX_SIZE (the parent's size) trims back, centred.
    for (const Case& c : cases) {
        SCOPED_TRACE(guitest::narrow(c.type));
        GUISystem::resetForTests();
        GUIProgressBar& bar = load(LR"(<PROGRESSBAR_PARAMS AKT_WERT="0.25" TYP=")" + std::wstring(c.type) + L"\"/>");
        const FRect p = bar.getProgressWindow()->getScreenRect();
        EXPECT_FLOAT_EQ(p.x_min, c.x0);
        EXPECT_FLOAT_EQ(p.y_min, c.y0);
        EXPECT_FLOAT_EQ(p.x_max, c.x1);
        EXPECT_FLOAT_EQ(p.y_max, c.y1);
    }
    GUISystem::resetForTests();
    // MODULATE keeps its full size and shows the value as the part's opacity instead.
    EXPECT_DOUBLE_EQ(
        load(LR"(<PROGRESSBAR_PARAMS AKT_WERT="0.25" TYP="MODULATE"/>)").getProgressWindow()->getDrawOptions().alpha,
        0.25);
}

// Unlike the value setters, a new maximum leaves the value alone: 80 of 40 reads as a fraction of
// 2, and only the drawn width is held to the bar's 200 pixels.
TEST_F(GuiProgressBarTest, ALoweredMaximumDoesNotClampButTheFillStaysFull) {
    GUIProgressBar& bar = load(LR"(<PROGRESSBAR_PARAMS MAX_WERT="100" AKT_WERT="80"/>)");
    bar.setMaxValue(40);
    EXPECT_FLOAT_EQ(bar.getValue(), 80.0f);
    EXPECT_FLOAT_EQ(bar.getFraction(), 2.0f);
    const FRect p = bar.getProgressWindow()->getScreenRect();
    EXPECT_FLOAT_EQ(p.x_max - p.x_min, 200.0f);
}

TEST_F(GuiProgressBarTest, PartsAreFixedAndDescriptionChildrenAreKeptButDropped) {
    // The third child is the described window; the other two are the fill and the label, which
    // must survive every attempt to remove them.
    GUIProgressBar& bar = load(L"", LR"(<WINDOW NAME="Extra"/>)");
    ASSERT_EQ(bar.children().size(), 3u);
    EXPECT_EQ(bar.children().front(), bar.getProgressWindow());
    EXPECT_FALSE(bar.getOptions().drawSubWindows);
    Ref<GUIWindow> other = guitest::makeWindow(L"Other");
    EXPECT_FALSE(bar.addChild(other.get()));
    EXPECT_FALSE(bar.removeChild(bar.getLabel()));
    bar.removeAllChildren();
    ASSERT_EQ(bar.children().size(), 2u);
    EXPECT_EQ(bar.getLabel()->getParent(), &bar);
    EXPECT_EQ(bar.getProgressWindow()->getParent(), &bar);
    EXPECT_EQ(gui().findWindow(L"Extra"), nullptr);
}

TEST_F(GuiProgressBarTest, ACloneKeepsTheValuesButNotTheSingleFinishMessage) {
    GUIProgressBar& bar = load(
        LR"(<PROGRESSBAR_PARAMS MAX_WERT="10" AKT_WERT="4" TYP="RIGHT_LEFT" GRANULARITAET="0.5" CUT_TEXTURE="1"
             ONLY_1_FINISH_MSG="1"/>)");
    // The clone comes with a reference the caller owns; adopt takes it over without adding
    // another.
    Ref<GUIWindow> copy = Ref<GUIWindow>::adopt(bar.clone());
    auto* c = dynamic_cast<GUIProgressBar*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->getValue(), 4.0f);
    EXPECT_FLOAT_EQ(c->getMaxValue(), 10.0f);
    EXPECT_EQ(c->getBarType(), GUIProgressBar::RIGHT_LEFT);
    EXPECT_FLOAT_EQ(c->getGranularity(), 0.5f);
    EXPECT_TRUE(c->getCutTexture());
    EXPECT_FALSE(c->getOnlyOneFinishMsg());
    // The clone has parts of its own, parented to it, and a user id set on it is passed on to
    // them.
    EXPECT_NE(c->getLabel(), bar.getLabel());
    EXPECT_EQ(c->getLabel()->getParent(), c);
    EXPECT_FALSE(c->shouldDrawChild(0, c->getProgressWindow()));
    c->setUserId(L"u");
    EXPECT_EQ(c->getLabel()->getUserId(), L"u");
    EXPECT_EQ(c->getProgressWindow()->getUserId(), L"u");
}

// A bar filling over ten seconds of updates at 60 a second (a cool-down)
// changes the picture only where it is, and only when its fill reaches
// another pixel: at most once per pixel of its length, not at every update.
TEST_F(GuiProgressBarTest, AFillingBarRedrawsOnlyItselfAndOnlyWhenItsFillGrowsByAPixel) {
    struct Case {
        const wchar_t* params;
        int pixels;  // the fill's length when full
    } cases[] = {
        {LR"(<PROGRESSBAR_PARAMS TYP="LEFT_RIGHT"/>)", 200},
        {LR"(<PROGRESSBAR_PARAMS TYP="BOTTOM_TOP"/>)", 20},
        {LR"(<PROGRESSBAR_PARAMS TYP="RIGHT_LEFT" CUT_TEXTURE="1"><LABEL_PARAMS TEXT="Tipp"/></PROGRESSBAR_PARAMS>)",
         200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(guitest::narrow(c.params));
        GUISystem::resetForTests();
        GUIProgressBar& bar = load(c.params);
        for (int i = 0; i < 30 && !bar.isAtRest(); ++i) gui().update(0.1);
        std::vector<PictureArea> areas;
        // Discards the areas left from loading and settling, so the loop sees only what the fill
        // causes.
        takeChangedAreas(areas);
        constexpr int updates = 600;
        int changes = 0, whole = 0, outside = 0;
        for (int i = 1; i <= updates; ++i) {
            const uint64_t before = pictureChangeCount();
            // Over 600 steps a 200 pixel fill grows a third of a pixel each time, so about two
            // updates in three should change nothing. The last step sets exactly 1.
            bar.setFraction(float(i) / updates);
            gui().update(1.0 / 60.0);
            if (pictureChangeCount() == before) continue;
            ++changes;
            // A false result is counted as a redraw of the whole screen, with no areas to look at.
            if (!takeChangedAreas(areas)) {
                ++whole;
                continue;
            }
            for (const PictureArea& a : areas) {
                // The bar covers 100 to 300 by 50 to 70; three pixels of margin are allowed on
                // each side.
                if (a.left < 97 || a.top < 47 || a.right > 303 || a.bottom > 73) ++outside;
            }
        }
        EXPECT_EQ(whole, 0) << "a filling bar redrew the whole screen";
        EXPECT_EQ(outside, 0) << "a filling bar redrew outside itself";
        // The lower bound keeps the test from passing when nothing is redrawn: 200 pixels allow
        // 100 to 201 changes, 20 pixels allow 10 to 21.
        EXPECT_GE(changes, c.pixels / 2) << "the growing fill was not drawn";
        EXPECT_LE(changes, c.pixels + 1) << "the fill was drawn again without moving by a pixel";
        EXPECT_FLOAT_EQ(bar.getProgressWindow()->getScreenRect().x_max - bar.getProgressWindow()->getScreenRect().x_min,
                        200.0f);
    }
}

}  // namespace
