// Playing 2D texture animations: frame index by play type, timing of
// updates, positions, speed terms, saved state and copies.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animation_test_support.h"
#include "engine/resources/animations/texture_2d_animation.h"

namespace {

using animtest::parse;
using animtest::resetState;
using Orvo::Texture2DAnimation;

// Play types are bits that a test may join with |. Type 0 loops forward over the n frames, FB runs
// there and back over 2n positions, and ONCE stops at the end of its range.
constexpr uint32_t FB = Texture2DAnimation::PLAY_FORWARD_BACKWARD;
constexpr uint32_t ONCE = Texture2DAnimation::PLAY_ONCE;

// Counts the started and ended signals. As a has_slots object it disconnects itself when
// destroyed, so a test can declare it after the animation and let it go first.
struct Counter : sigslot::has_slots<> {
    void watch(Texture2DAnimation& animation) {
        animation.started.connect(this, &Counter::onStarted);
        animation.ended.connect(this, &Counter::onEnded);
    }
    void onStarted(Texture2DAnimation&) { ++started; }
    void onEnded(Texture2DAnimation&) { ++ended; }
    int started = 0;
    int ended = 0;
};

class AnimationPlayTest : public animtest::AnimationTest {
protected:
    // An animation of four frames cut from a 4 x 1 grid of 16-pixel cells.
    std::unique_ptr<Texture2DAnimation> fourFrames(const std::wstring& attributes = L"") {
        addTexture(L"strip", 64, 16);
        // No RECT_START is given, so the cells come from the grid: 64 pixels over 4 columns make
        // 16 per cell, and frame 0 is {0, 0, 16, 16}.
        Orvo::XMLNode node = parse(L"<ANIMATION_2D NAME=\"four\" " + attributes +
                                   L"><FRAMES TEXTUR=\"strip\"><FRAME_PARAMS ANZ_FRAMES=\"4\" SPALTEN=\"4\"/>"
                                   L"</FRAMES></ANIMATION_2D>");
        auto animation = std::make_unique<Texture2DAnimation>(node);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_EQ(animation->getFrameCount(), 4u);
        return animation;
    }
};

TEST_F(AnimationPlayTest, FrameIndexByPlayType) {
    struct Case {
        uint32_t playType;
        float position;
        int32_t index;
    };
    // With n = 4, type 0 cuts the position to a whole number and wraps it: 9 gives 9 - 8 = 1 and
    // -5 gives 3, while -0.5 is cut to 0. FB mirrors the second half of its 2n positions, so 5
    // gives 7 - 5 = 2. ONCE does not wrap: 99 gives 4, the count itself, and -99 gives 0. With
    // both bits set, 8 and 99 stay on frame 3.
    const Case cases[] = {
        {0, 0.0f, 0},          {0, 3.9f, 3},      {0, 4.0f, 0},         {0, 9.0f, 1},         {0, -1.0f, 3},
        {0, -0.5f, 0},         {0, -5.0f, 3},     {FB, 0.0f, 0},        {FB, 1.0f, 1},        {FB, 2.0f, 2},
        {FB, 3.0f, 3},         {FB, 4.0f, 3},     {FB, 5.0f, 2},        {FB, 6.0f, 1},        {FB, 7.0f, 0},
        {FB, 8.0f, 0},         {FB, -1.0f, 3},    {ONCE, 3.0f, 3},      {ONCE, 4.0f, 4},      {ONCE, 99.0f, 4},
        {ONCE, -1.0f, 3},      {ONCE, -99.0f, 0}, {ONCE | FB, 5.0f, 2}, {ONCE | FB, 7.0f, 0}, {ONCE | FB, 8.0f, 3},
        {ONCE | FB, 99.0f, 3},
    };
    auto animation = fourFrames();
    for (const Case& c : cases) {
        animation->setPlayType(c.playType);
        // setPosition would limit ONCE positions: load the state instead.
        Orvo::XMLNode state = parse(L"<S FRAME=\"" + std::to_wstring(c.position) + L"\"/>");
        // The node holds FRAME alone and missing keys keep their members, so the play type set
        // above stays in force and one animation serves all cases.
        animation->loadState(state);
        EXPECT_EQ(animation->getCurrentFrameIndex(), c.index) << "type " << c.playType << " at " << c.position;
    }
}

TEST_F(AnimationPlayTest, CurrentFrameIsNeverNull) {
    auto animation = fourFrames(L"PLAY_TYPE=\"ONCE\" START_FRAME=\"99\"");
    // START_FRAME is limited to the count itself, which has no frame.
    EXPECT_FLOAT_EQ(animation->getPosition(), 4.0f);
    // The two getters differ past the end: getFrame returns a null pointer for index 4, while
    // getCurrentFrame gives an empty frame whose parts can be read without a check.
    EXPECT_EQ(animation->getFrame(4), nullptr);
    EXPECT_NE(animation->getFrame(3), nullptr);
    EXPECT_TRUE(animation->getCurrentFrame().parts.empty());
    EXPECT_EQ(animation->getCurrentFrame().texture.get(), nullptr);

    // With no frames n is 0 and there is nothing to wrap by; index 0 and the empty frame are still
    // the answer.
    Orvo::XMLNode empty = parse(L"<ANIMATION_2D NAME=\"nothing\"/>");
    Texture2DAnimation none(empty);
    EXPECT_EQ(none.getCurrentFrameIndex(), 0);
    EXPECT_TRUE(none.getCurrentFrame().parts.empty());
}

// Updates with fixed time steps: the test is the clock.
TEST_F(AnimationPlayTest, UpdateTimingTable) {
    struct Case {
        uint32_t playType;
        float speed;
        float start;
        std::vector<double> steps;
        float end;
        int ended;
    };
    // Each step adds speed * seconds: 20 * 0.05 twice makes 2.0, and 3.5 + 10 * 0.07 makes 4.2,
    // past n = 4. ONCE is set back to n - 1 = 3, from where the next 0.1 seconds lead to 4 and end
    // it again. ONCE with FB stops at 2n - 1 = 7, and a negative speed stops ONCE at 0.
    const std::vector<Case> cases = {
        {0, 20.0f, 0.0f, {0.05, 0.05}, 2.0f, 0},   {0, 10.0f, 3.5f, {0.07}, 4.2f, 1},  // passing n emits, no wrap
        {0, 10.0f, 3.5f, {0.07, 0.1}, 5.2f, 2},                                        // and keeps emitting
        {0, -10.0f, 0.5f, {0.07}, -0.2f, 1},                                           // below 0 emits
        {ONCE, 10.0f, 3.5f, {0.07}, 3.0f, 1},                                          // stays on the last frame
        {ONCE, 10.0f, 3.5f, {0.07, 0.1}, 3.0f, 2}, {ONCE, -10.0f, 0.5f, {0.07}, 0.0f, 1},
        {FB, 10.0f, 7.5f, {0.03}, 7.8f, 0},  // the range is 2n
        {FB, 10.0f, 7.5f, {0.07}, 8.2f, 1},        {ONCE | FB, 10.0f, 7.5f, {0.07}, 7.0f, 1},
        {0, 0.0f, 1.0f, {1.0, 1.0}, 1.0f, 0},
    };
    for (const Case& c : cases) {
        auto animation = fourFrames();
        Counter counter;
        counter.watch(*animation);
        animation->setPlayType(c.playType);
        animation->setSpeed(c.speed);
        // The start goes in as state because setPosition would limit 3.5 to 3 for ONCE. This state
        // has no key that starts playback, so play() has to follow.
        Orvo::XMLNode state = parse(L"<S FRAME=\"" + std::to_wstring(c.start) + L"\"/>");
        animation->loadState(state);
        animation->play();
        for (double step : c.steps) animation->update(step);
        EXPECT_NEAR(animation->getPosition(), c.end, 1e-4) << "type " << c.playType << " from " << c.start;
        EXPECT_EQ(counter.ended, c.ended) << "type " << c.playType << " from " << c.start;
        resetState();
    }
}

// Time has no effect until play() is called, and a second play() on a running animation emits no
// second started signal.
TEST_F(AnimationPlayTest, StoppedAnimationDoesNotMoveAndPlayStartsOnce) {
    auto animation = fourFrames();
    Counter counter;
    counter.watch(*animation);
    double step = 1.0;
    animation->update(step);
    EXPECT_FLOAT_EQ(animation->getPosition(), 0.0f);
    animation->play();
    animation->play();
    EXPECT_EQ(counter.started, 1);
    EXPECT_TRUE(animation->isPlaying());
}

TEST_F(AnimationPlayTest, EmptyAnimationEndsOnEveryUpdate) {
    // PLAY="1" has the animation running from construction. With n = 0 there is no range to move
    // in, so both updates emit ended.
    Orvo::XMLNode node = parse(L"<ANIMATION_2D NAME=\"empty\" PLAY=\"1\"/>");
    Texture2DAnimation animation(node);
    Counter counter;
    counter.watch(animation);
    double step = 0.01;
    animation.update(step);
    animation.update(step);
    EXPECT_EQ(counter.ended, 2);
}

TEST_F(AnimationPlayTest, SetPositionEndsOnlyStrictlyPastTheRangeAndLimitsOnce) {
    struct Case {
        uint32_t playType;
        float value;
        float result;
        int ended;
    };
    // The end is judged on the value asked for, before ONCE limits it: 9 emits ended and is stored
    // as 3, while 4 equals n and is limited without a signal. The limit is n - 1 = 3 on both sides
    // of zero, so -9 becomes -3. With FB it is 2n - 2 = 6, one less than where update stops.
    const Case cases[] = {
        {0, 4.0f, 4.0f, 0},    {0, 4.5f, 4.5f, 1},    {0, -0.5f, -0.5f, 1},    {FB, 8.0f, 8.0f, 0},
        {ONCE, 4.0f, 3.0f, 0}, {ONCE, 9.0f, 3.0f, 1}, {ONCE, -9.0f, -3.0f, 1}, {ONCE | FB, 9.0f, 6.0f, 1},
    };
    for (const Case& c : cases) {
        auto animation = fourFrames();
        Counter counter;
        counter.watch(*animation);
        animation->setPlayType(c.playType);
        animation->setPosition(c.value);
        EXPECT_FLOAT_EQ(animation->getPosition(), c.result) << c.value;
        EXPECT_EQ(counter.ended, c.ended) << c.value;
        resetState();
    }
}

TEST_F(AnimationPlayTest, SpeedTermMultipliesTheSpeed) {
    // Speed 10 times term 2 over 0.1 seconds moves the position by 2 frames.
    auto doubled = fourFrames(L"ANIMSPEED=\"10\" ANIMSPEED_TERM=\"2\" PLAY=\"1\"");
    ASSERT_TRUE(doubled->hasSpeedTerm());
    double step = 0.1;
    doubled->update(step);
    EXPECT_NEAR(doubled->getPosition(), 2.0f, 1e-5);
    resetState();

    // A term of 0 makes the speed 0, so even 5 seconds leave position 1 in place and emit no end.
    auto standing = fourFrames(L"ANIMSPEED=\"10\" ANIMSPEED_TERM=\"0\" PLAY=\"1\" START_FRAME=\"1\"");
    Counter counter;
    counter.watch(*standing);
    step = 5.0;
    standing->update(step);
    EXPECT_FLOAT_EQ(standing->getPosition(), 1.0f);
    EXPECT_EQ(counter.ended, 0);
}

TEST_F(AnimationPlayTest, PlayTypeWordsAndReverse) {
    // The lower-case word and JUNK are skipped, the doubled space does no harm, and the repeated
    // ONCE sets the same bit again.
    auto animation = fourFrames(L"PLAY_TYPE=\"once  JUNK FORWARD_BACKWARD ONCE\" REVERSE=\"1\"");
    // Only the exact words count.
    EXPECT_EQ(animation->getPlayType(), FB | ONCE);
    EXPECT_TRUE(animation->isReversed());
    EXPECT_EQ(animation->getFrame(0)->source, (Orvo::TexRect{48, 0, 64, 16}));
    // REVERSE has already turned the frames round, so frame 0 is the last cell. setReverse acts on
    // a change: true again keeps the order, false turns it back.
    animation->setReverse(true);
    EXPECT_EQ(animation->getFrame(0)->source, (Orvo::TexRect{48, 0, 64, 16}));
    animation->setReverse(false);
    EXPECT_EQ(animation->getFrame(0)->source, (Orvo::TexRect{0, 0, 16, 16}));
}

TEST_F(AnimationPlayTest, SaveAndLoadStateRoundTrip) {
    auto animation = fourFrames(L"ANIMSPEED=\"12.5\" PLAY=\"1\" PLAY_TYPE=\"ONCE\" START_FRAME=\"2.5\"");
    Orvo::XMLNode state(L"STATE");
    animation->saveState(state);
    ASSERT_EQ(state.attributes.size(), 4u);

    // Starts with another play type so that the check below can tell replacing from or-ing, which
    // would give FB | ONCE.
    auto other = fourFrames(L"PLAY_TYPE=\"FORWARD_BACKWARD\"");
    Counter counter;
    counter.watch(*other);
    other->loadState(state);
    EXPECT_TRUE(other->isPlaying());
    // Loading switches playback on without the started signal, unlike play().
    EXPECT_EQ(counter.started, 0);
    EXPECT_FLOAT_EQ(other->getSpeed(), 12.5f);
    EXPECT_EQ(other->getPlayType(), ONCE);  // the whole word is replaced
    EXPECT_FLOAT_EQ(other->getPosition(), 2.5f);

    // Missing keys keep their members.
    Orvo::XMLNode partial = parse(L"<S SPEED=\"3\"/>");
    other->loadState(partial);
    EXPECT_FLOAT_EQ(other->getSpeed(), 3.0f);
    EXPECT_FLOAT_EQ(other->getPosition(), 2.5f);
}

TEST_F(AnimationPlayTest, SizeFromFirstFrameOrDesiredSize) {
    auto plain = fourFrames();
    // The size is that of one 16-pixel cell, not of the 64-pixel texture.
    EXPECT_FLOAT_EQ(plain->getWidth(), 16.0f);
    EXPECT_FLOAT_EQ(plain->getHeight(), 16.0f);
    resetState();
    auto sized = fourFrames(L"DESIRED_SIZE=\"40 30\"");
    EXPECT_FLOAT_EQ(sized->getWidth(), 40.0f);
    EXPECT_FLOAT_EQ(sized->getHeight(), 30.0f);
}

}  // namespace
