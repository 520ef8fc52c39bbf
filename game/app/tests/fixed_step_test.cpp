// The card table's fixed step: whole 1/60-s steps out of the backlog, all at
// once, at most one second, and only once the backlog exceeds one step.
#include <gtest/gtest.h>

#include "game/app/fixed_step.h"

namespace {

constexpr double fixstepStep = 1.0 / 60.0;

struct FixstepCase {
    const char* what;
    double backlog;
    double advance;
    double kept;  // negative: anything below one step
};

TEST(FixedStepTest, SpendsWholeStepsOnceAndKeepsTheRest) {
    const FixstepCase cases[] = {
        {"two and a half steps advance two, half a step stays", 2.5 * fixstepStep, 2.0 * fixstepStep,
         0.5 * fixstepStep},
        {"less than a step advances nothing and stays", 0.01, 0.0, 0.01},
        {"exactly one step is not more than one step", fixstepStep, 0.0, fixstepStep},
        {"a 3 s hitch advances exactly one second; the rest is dropped", 3.0, 1.0, -1.0},
        {"nothing to do", 0.0, 0.0, 0.0},
    };
    for (const FixstepCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Solitaire::FixedStep fixed = Solitaire::takeFixedStep(c.backlog, fixstepStep);
        EXPECT_NEAR(fixed.advance, c.advance, 1e-12);
        if (c.kept >= 0.0) {
            EXPECT_NEAR(fixed.backlog, c.kept, 1e-12);
        }
        EXPECT_GE(fixed.backlog, 0.0);
        EXPECT_LE(fixed.backlog, fixstepStep);
    }
}

TEST(FixedStepTest, ShortFramesLoseNoGameTime) {
    // Frames shorter than a step: what is advanced plus what is kept is
    // always what came in, and the backlog never grows past a step.
    double backlog = 0.0, advanced = 0.0, received = 0.0;
    for (int frame = 0; frame < 600; ++frame) {
        backlog += 0.0101;
        received += 0.0101;
        const Solitaire::FixedStep fixed = Solitaire::takeFixedStep(backlog, fixstepStep);
        advanced += fixed.advance;
        backlog = fixed.backlog;
        ASSERT_LT(backlog, fixstepStep + 1e-9);
    }
    EXPECT_NEAR(advanced + backlog, received, 1e-9);
}

}  // namespace
