/*
 * Checks the gain lookup of VolumeCurve inside and outside its points, with no or one point, and
 * across a jump.
 */
#include <gtest/gtest.h>

#include "platform/audio/audio_types.h"

namespace {

using platform::audio::VolumeCurve;

TEST(VolumeCurve, InterpolatesBetweenPointsAndHoldsTheEnds) {
    const VolumeCurve curve{{{0.0f, 0.0f}, {0.5f, 0.8f}, {1.0f, 1.0f}}};
    struct Case {
        float value;
        float gain;
    };
    // 0.25 is halfway to the point at 0.5, so it gets half of 0.8; 0.75 gets 0.8 plus half of the
    // remaining 0.2.
    const Case cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.4f}, {0.5f, 0.8f},
                          {0.75f, 0.9f}, {1.0f, 1.0f}, {7.0f, 1.0f}};
    for (const Case& c : cases) EXPECT_NEAR(curve.gainAt(c.value), c.gain, 1e-6f) << "value " << c.value;
}

TEST(VolumeCurve, EmptyCurveIsUnityAndASinglePointIsConstant) {
    EXPECT_FLOAT_EQ(VolumeCurve{}.gainAt(0.3f), 1.0f);
    const VolumeCurve single{{{0.5f, 0.25f}}};
    EXPECT_FLOAT_EQ(single.gainAt(0.0f), 0.25f);
    EXPECT_FLOAT_EQ(single.gainAt(9.0f), 0.25f);
}

TEST(VolumeCurve, CoincidingPointsMakeAStepWithoutDividingByZero) {
    const VolumeCurve step{{{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}}};
    // 0.4 and 0.6 lie on either side of the jump at 0.5.
    EXPECT_FLOAT_EQ(step.gainAt(0.4f), 0.0f);
    EXPECT_FLOAT_EQ(step.gainAt(0.6f), 1.0f);
}

}  // namespace
