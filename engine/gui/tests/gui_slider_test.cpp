#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/gui/controls/gui_scroll_panel.h"
#include "engine/gui/controls/gui_slider.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/tests/gui_test_support.h"

namespace {

using namespace Orvo;

// A 220 x 220 slider at (100, 100) whose track fills it and whose knob is
// knobWidth square, 3 pixels below the track's top: the knob has 220 - knobWidth pixels to travel.
class SliderTest : public guitest::GuiTest {
protected:
    void TearDown() override { GUISystem::resetForTests(); }

    GUISlider& build(const std::wstring& params, float knobWidth = 20, const std::wstring& inner = L"") {
        XMLNode root;
        const std::wstring knob = std::to_wstring(knobWidth);
        EXPECT_TRUE(loadConfigText(
            root,
            LR"(<GUI><WINDOW NAME="S" TYPE="SLIDER"><WINDOW_PARAMS><GUIRECT>)"
            LR"(<POS_TL X_OFF="100" Y_OFF="100"/><SIZE X_OFF="220" Y_OFF="220"/></GUIRECT></WINDOW_PARAMS>)"
            LR"(<SLIDER_PARAMS ALTERNATE_MODE="1" )" +
                params +
                LR"(><SLIDER_AUSSEN NAME="Track"><WINDOW_PARAMS><GUIRECT><POS_TL/><SIZE X_REL="1" Y_REL="1"/>)"
                LR"(</GUIRECT></WINDOW_PARAMS></SLIDER_AUSSEN><SLIDER_INNEN NAME="Knob"><WINDOW_PARAMS>)"
                LR"(<GUIRECT><POS_TL Y_OFF="3"/><SIZE X_OFF=")" +
                knob + LR"(" Y_OFF=")" + knob + LR"("/></GUIRECT></WINDOW_PARAMS></SLIDER_INNEN>)" + inner +
                L"</SLIDER_PARAMS></WINDOW></GUI>"));
        gui().load(root);
        auto* slider = dynamic_cast<GUISlider*>(gui().findWindow(L"S"));
        if (!slider) throw std::runtime_error("no slider built");
        slider->valueChanged.connect(&log, &ValueLog::changed);
        return *slider;
    }

    // Drags the knob to d pixels past the track's start along the axis.
    static void drag(GUISlider& s, float d) {
        GUIWindow* knob = s.getKnob();
        GUIPosParam& pos = knob->getRectParams().position;
        (s.isHorizontal() ? pos.x_off : pos.y_off) = d;
        pos.x_rel = pos.y_rel = 0.0f;
        knob->calcScreenRect();
        knob->dragged.emit(*knob);
    }

    static float knobOffset(GUISlider& s) {
        const FRect k = s.getKnob()->getScreenRect(), t = s.getTrack()->getScreenRect();
        return s.isHorizontal() ? k.x_min - t.x_min : k.y_min - t.y_min;
    }

    struct ValueLog : sigslot::has_slots<> {
        std::vector<float> values;
        void changed(GUISlider&, const float& v) { values.push_back(v); }
    } log;
};

TEST_F(SliderTest, DefaultsPutTheKnobAtTheMiddleOfItsTravel) {
    GUISlider& s = build(L"");
    EXPECT_FLOAT_EQ(s.getMin(), 0.0f);
    EXPECT_FLOAT_EQ(s.getMax(), 10.0f);
    EXPECT_FLOAT_EQ(s.getValue(), 5.0f);
    EXPECT_FLOAT_EQ(knobOffset(s), 100.0f);
    EXPECT_FLOAT_EQ(s.getKnob()->getScreenRect().y_min, 103.0f);  // the described cross-axis place stays
    EXPECT_EQ(s.getKnob()->getParent(), s.getTrack());
    EXPECT_EQ(s.getLabel(), nullptr);
    EXPECT_TRUE(log.values.empty());
}

TEST_F(SliderTest, DefaultPartNames) {
    XMLNode root;
    ASSERT_TRUE(
        loadConfigText(root, LR"(<GUI><WINDOW NAME="A" TYPE="SLIDER"><SLIDER_PARAMS SHOW_LABEL="1"/></WINDOW></GUI>)"));
    gui().load(root);
    auto* s = dynamic_cast<GUISlider*>(gui().findWindow(L"A"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(guitest::narrow(s->getKnob()->getName()), "_INNEN");
    EXPECT_EQ(guitest::narrow(s->getTrack()->getName()), "_AUSSEN");
    ASSERT_NE(s->getLabel(), nullptr);
    EXPECT_EQ(guitest::narrow(s->getLabel()->getName()), "A_LABEL");
    EXPECT_EQ(s->getLabel()->getParent(), s->getTrack());
    EXPECT_FALSE(s->addChild(guitest::makeWindow(L"Extra").get()));
}

// Each case: the slider's params, then a drag to a pixel offset (or a set
// value), the value that results, and where the knob ends up.
TEST_F(SliderTest, DragAndSetValueClampThenSnap) {
    struct Case {
        const wchar_t* params;
        bool byDrag;
        float input;
        float value;
        float knob;
    } cases[] = {
        // 2.3 of 0..10 at 200 pixels of travel is 46 pixels; snapped to 2.5.
        {LR"(GRANULARITAET="0.5")", true, 46.0f, 2.5f, 50.0f},
        {L"", true, -80.0f, 0.0f, 0.0f},     // below the track's start
        {L"", true, 500.0f, 10.0f, 200.0f},  // past its end
        {L"", false, 12.0f, 10.0f, 200.0f},
        // Clamped first, then snapped: 10 snaps to 9 and stays outside no range.
        {LR"(GRANULARITAET="3")", false, 11.0f, 9.0f, 180.0f},
        // Snapping may leave the range: 10 snaps to 12.
        {LR"(GRANULARITAET="4")", false, 10.0f, 12.0f, 240.0f},
    };
    for (const Case& c : cases) {
        GUISlider& s = build(c.params);
        if (c.byDrag)
            drag(s, c.input);
        else
            s.setValue(c.input);
        const std::string what = guitest::narrow(c.params) + " " + std::to_string(c.input);
        EXPECT_FLOAT_EQ(s.getValue(), c.value) << what;
        EXPECT_NEAR(knobOffset(s), c.knob, 1e-3) << what;
        EXPECT_FLOAT_EQ(s.getKnob()->getScreenRect().y_min, 103.0f) << what;  // cross-axis drag undone
        ASSERT_FALSE(log.values.empty()) << what;
        EXPECT_FLOAT_EQ(log.values.back(), c.value) << what;
        log.values.clear();
        GUISystem::resetForTests();
    }
}

TEST_F(SliderTest, ButtonsStepAndAnnounceOnlyChanges) {
    const std::wstring buttons = LR"(<BUTTON_LEFT NAME="L"/><BUTTON_RIGHT NAME="R"/>)";
    GUISlider& s = build(LR"(SHOW_BUTTONS="1" VALUE="9")", 20, buttons);
    ASSERT_NE(s.getRightButton(), nullptr);
    EXPECT_EQ(s.getRightButton()->getParent(), &s);
    s.getRightButton()->leftClicked.emit(*s.getRightButton());
    EXPECT_FLOAT_EQ(s.getValue(), 10.0f);
    s.getRightButton()->leftClicked.emit(*s.getRightButton());
    EXPECT_EQ(log.values, std::vector<float>{10.0f});
    s.getLeftButton()->leftClicked.emit(*s.getLeftButton());
    EXPECT_FLOAT_EQ(s.getValue(), 7.0f);
}

TEST_F(SliderTest, SetRangeClampsTheOldValue) {
    GUISlider& s = build(L"");
    s.setRange(0, 4);
    EXPECT_EQ(log.values, std::vector<float>{4.0f});
    EXPECT_FLOAT_EQ(knobOffset(s), 200.0f);
}

TEST_F(SliderTest, VerticalSliderMapsTheMinimumToTheTop) {
    GUISlider& s = build(LR"(HORIZONTAL="0" VALUE="0")");
    EXPECT_FLOAT_EQ(knobOffset(s), 0.0f);
    s.setValue(10);
    EXPECT_FLOAT_EQ(knobOffset(s), 200.0f);
    drag(s, 50);
    EXPECT_FLOAT_EQ(s.getValue(), 2.5f);
}

// An empty range and a track no longer than the knob have nothing to
// divide by: the knob sits at the start and a drag gives the minimum,
// never NaN.
TEST_F(SliderTest, NoTravelOrNoRangeKeepsTheKnobAtTheStart) {
    struct Case {
        const wchar_t* params;
        float knobWidth;
        float value;
    } cases[] = {
        {LR"(VALUE_RANGE="3")", 20, 3.0f},
        {L"", 220, 0.0f},
    };
    for (const Case& c : cases) {
        GUISlider& s = build(c.params, c.knobWidth);
        EXPECT_FLOAT_EQ(knobOffset(s), 0.0f) << c.knobWidth;
        drag(s, 30);
        EXPECT_TRUE(std::isfinite(s.getValue()));
        EXPECT_FLOAT_EQ(s.getValue(), c.value) << c.knobWidth;
        EXPECT_FLOAT_EQ(knobOffset(s), 0.0f) << c.knobWidth;
        GUISystem::resetForTests();
    }
}

TEST_F(SliderTest, CloneKeepsValueAndParts) {
    GUISlider& s = build(LR"(VALUE="2")");
    Ref<GUIWindow> copy = Ref<GUIWindow>::adopt(s.clone());
    auto* c = dynamic_cast<GUISlider*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->getValue(), 2.0f);
    EXPECT_NE(c->getKnob(), s.getKnob());
    EXPECT_EQ(c->getKnob()->getParent(), c->getTrack());
    EXPECT_EQ(c->getTrack()->getParent(), c);
}

}  // namespace
