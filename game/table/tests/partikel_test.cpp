// Particles and emitters: the template keys, the start draws, motion along
// paths and by gravity, the life curves and lifetimes, animations, and the
// emitters' rate, counts, events, circles and guards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math_helpers.h"
#include "game/table/render/render_list.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/style/style_manager.h"
#include "partikel_test_support.h"
#include "platform/os/crt_random.h"

namespace {

using platform::math::Color;
using platform::math::Vector2;
using Solitaire::EmitterEvent;
using Solitaire::PARTIKEL_NO_LIMIT;
using Solitaire::SolPartikel;
using Solitaire::SolPartikelEmitter;

using PartikelTest = partikeltest::PartikelTest;

// The axes are compared one by one, so a failure names the axis that is off, and the text tells
// which of several checks in a test it was. The default tolerance leaves room for sine, cosine and
// summed float steps; pass a smaller one for values between 0 and 1.
void expectPartikelVector(const Vector2& actual, const Vector2& expected, const char* what, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// One step of a colour byte is 1/255, about 0.004. The tolerance is far below that, so a channel
// that is off by a single byte value still fails.
void expectPartikelColor(const Color& actual, const Color& expected, const char* what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-4f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-4f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-4f) << what;
}

TEST_F(PartikelTest, TemplateKeysTheirFillRulesAndEarlierTemplatesAsBase) {
    load(
        LR"(<PARTIKEL_VORLAGE NAME="Base" LIFETIME="2 3" SOUND="Pling" IGNORE_CAMERA="2" ANIMATION="A"
                 COLOR="FF0000FF 80FF0000 0" SIZE="10 10 20 20 0" POSITION="1 2" ROTATION_CENTER="0.25 0.75 0.5"
                 GRAVITATION="0 10 0 20" SPEED="5" DIRECTION="10 20" ROTATION="45" ROTATION_SPEED="90 180"
                 SYNC_WITH_ANI="0" END_IF_ANI_FINISHED="1">
            <ANIMATIONEN>"|B|" "|C|"</ANIMATIONEN>
            <SPLINE AVERAGE="0"><CONTROLPOINT/><CONTROLPOINT><POSITION X="10"/></CONTROLPOINT></SPLINE>
        </PARTIKEL_VORLAGE>
        <PARTIKEL_VORLAGE NAME="Derived" VORLAGE="Base" SPEED="7 9" ANIMATION="D"/>
        <PARTIKEL_VORLAGE NAME="Early" VORLAGE="Late"/>
        <PARTIKEL_VORLAGE NAME="Late" SPEED="3"/>)");
    SolPartikel* base = library().findTemplate(L"Base");
    ASSERT_NE(base, nullptr);
    // The number given as IGNORE_CAMERA is kept as the layer, not reduced to a yes or no.
    EXPECT_EQ(base->layer, 2);
    EXPECT_EQ(base->sound, L"Pling");
    // The name from ANIMATION comes first, and the ANIMATIONEN list is appended to it in its own
    // order.
    EXPECT_EQ(base->animationNames, (std::vector<std::wstring>{L"A", L"B", L"C"}));
    EXPECT_FALSE(base->syncWithAnimation);
    EXPECT_TRUE(base->endIfAnimationFinished);
    EXPECT_FLOAT_EQ(base->lifetimeRange.first, 2.0f);
    EXPECT_FLOAT_EQ(base->lifetimeRange.second, 3.0f);
    // One number sets both ends.
    EXPECT_FLOAT_EQ(base->speedRange.first, 5.0f);
    EXPECT_FLOAT_EQ(base->speedRange.second, 5.0f);
    EXPECT_FLOAT_EQ(base->rotationRange.second, 45.0f);
    expectPartikelColor(base->color1, Color(0.0f, 0.0f, 1.0f, 1.0f), "first colour");
    // The colour text is alpha, red, green, blue: 80FF0000 gives alpha 0x80 = 128 of 255 and full
    // red.
    expectPartikelColor(base->color2, Color(1.0f, 0.0f, 0.0f, 128.0f / 255.0f), "second colour");
    // The 0 after the two colours clears this flag, and the fifth number of SIZE does the same for
    // the proportions.
    EXPECT_FALSE(base->perComponentColor);
    EXPECT_FALSE(base->keepProportions);
    // Boxes: first number x1 and x2, second y1 and y2, third x2, fourth y2.
    const struct {
        const char* key;
        Solitaire::PartikelBox box;
        Solitaire::PartikelBox expected;
    } boxes[] = {
        {"POSITION", base->positionRange, {1.0f, 2.0f, 1.0f, 2.0f}},
        {"ROTATION_CENTER", base->rotationCenterRange, {0.25f, 0.75f, 0.5f, 0.75f}},
        {"SIZE", base->sizeRange, {10.0f, 10.0f, 20.0f, 20.0f}},
        {"GRAVITATION", base->gravityRange, {0.0f, 10.0f, 0.0f, 20.0f}},
    };
    // Worked through for ROTATION_CENTER: 0.25 sets x1 and x2, 0.75 sets y1 and y2, then 0.5
    // replaces x2, leaving 0.25, 0.75, 0.5, 0.75. With just two numbers, as in POSITION, the box
    // has no extent and the drawn value is fixed.
    for (const auto& c : boxes) {
        EXPECT_FLOAT_EQ(c.box.x1, c.expected.x1) << c.key;
        EXPECT_FLOAT_EQ(c.box.y1, c.expected.y1) << c.key;
        EXPECT_FLOAT_EQ(c.box.x2, c.expected.x2) << c.key;
        EXPECT_FLOAT_EQ(c.box.y2, c.expected.y2) << c.key;
    }
    ASSERT_NE(base->path.get(), nullptr);
    // The empty control point stands at the origin and the second at x = 10, so the straight line
    // between them is 10 long.
    EXPECT_FLOAT_EQ(base->path->getLength(), 10.0f);

    // A template copies an earlier one and overrides what it names.
    SolPartikel* derived = library().findTemplate(L"Derived");
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->getName(), L"Derived");
    // A derived template adds to the inherited list of names instead of replacing it, so D comes
    // after the three from Base. Single values such as the speed are replaced.
    EXPECT_EQ(derived->animationNames, (std::vector<std::wstring>{L"A", L"B", L"C", L"D"}));
    EXPECT_EQ(derived->layer, 2);
    EXPECT_FLOAT_EQ(derived->lifetimeRange.second, 3.0f);
    EXPECT_FLOAT_EQ(derived->speedRange.first, 7.0f);
    EXPECT_FLOAT_EQ(derived->speedRange.second, 9.0f);
    // Its path is its own copy.
    ASSERT_NE(derived->path.get(), nullptr);
    // With a shared path, a change made through one template would show in the other as well.
    EXPECT_NE(derived->path.get(), base->path.get());
    // A base read later is not known yet.
    SolPartikel* early = library().findTemplate(L"Early");
    ASSERT_NE(early, nullptr);
    // The unknown base does not stop the template from being made. It keeps the default speed of 0
    // and does not get the 3 of Late, because templates are resolved in reading order.
    EXPECT_FLOAT_EQ(early->speedRange.first, 0.0f);
}

TEST_F(PartikelTest, EmitterKeysAndEventKeys) {
    load(
        LR"(<EMITTER_VORLAGE NAME="E" PPS="10 20" MAXPARTIKEL="5 -1" LIFETIME="-1">
            <PARTIKEL>"|Spark|" "|Glow|"</PARTIKEL>
            <VORLAGE NAME="Ring" START="0.25" ENDE="0.75" MAX_ANZ="12.7" SOUND="Ding" CIRCLE="1" REMOVE_OTHERS="1"
                     PROP="3">
                <SPLINE START="1 2" END="5 6 7" AMP="0.5" FREQ="3" MODE="2"/>
            </VORLAGE>
            <VORLAGE NAME="Plain" MAX_ANZ="-1"/>
        </EMITTER_VORLAGE>
        <EMITTER_VORLAGE NAME="F" VORLAGE="E" PPS="4"/>)");
    SolPartikelEmitter* e = library().findEmitterTemplate(L"E");
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->rateRange.first, 10.0f);
    EXPECT_FLOAT_EQ(e->rateRange.second, 20.0f);
    // The two numbers are converted separately, so a range can have a real limit at one end and
    // none at the other.
    EXPECT_EQ(e->maximumFirst, 5u);
    EXPECT_EQ(e->maximumSecond, PARTIKEL_NO_LIMIT);
    EXPECT_FLOAT_EQ(e->lifetimeRange.first, -1.0f);
    // Two events come from the PARTIKEL names and two from the VORLAGE elements, in the order they
    // stand in the text. The indices below rely on that.
    ASSERT_EQ(e->events.size(), 4u);
    // Events named in PARTIKEL have every default.
    for (size_t i = 0; i < 2; ++i) {
        const EmitterEvent& plain = e->events[i];
        EXPECT_EQ(plain.particleName, i == 0 ? L"Spark" : L"Glow");
        EXPECT_FLOAT_EQ(plain.start, 0.0f);
        EXPECT_FLOAT_EQ(plain.end, 1.0f);
        EXPECT_EQ(plain.maximum, PARTIKEL_NO_LIMIT);
        EXPECT_FLOAT_EQ(plain.weight, 1.0f);
        EXPECT_FALSE(plain.hasPath);
    }
    const EmitterEvent& ring = e->events[2];
    EXPECT_EQ(ring.particleName, L"Ring");
    EXPECT_FLOAT_EQ(ring.start, 0.25f);
    EXPECT_FLOAT_EQ(ring.end, 0.75f);
    EXPECT_EQ(ring.maximum, 12u);  // the fraction is cut off
    EXPECT_EQ(ring.sound, L"Ding");
    EXPECT_TRUE(ring.circle);
    EXPECT_TRUE(ring.removeOthers);
    EXPECT_FLOAT_EQ(ring.weight, 3.0f);
    EXPECT_TRUE(ring.hasPath);
    // The first number sets all four, each further one the rest.
    EXPECT_EQ(ring.pathStart, (std::array<float, 4>{1.0f, 2.0f, 2.0f, 2.0f}));
    EXPECT_EQ(ring.pathEnd, (std::array<float, 4>{5.0f, 6.0f, 7.0f, 7.0f}));
    EXPECT_FLOAT_EQ(ring.amplitude, 0.5f);
    EXPECT_EQ(ring.halfWaves, 3u);
    EXPECT_EQ(ring.pathMode, 2u);
    EXPECT_EQ(e->events[3].maximum, PARTIKEL_NO_LIMIT);  // -1: no limit

    // An emitter template based on an earlier one keeps its events and adds
    // none twice.
    SolPartikelEmitter* f = library().findEmitterTemplate(L"F");
    ASSERT_NE(f, nullptr);
    // F names no events itself, so the four are those of E. A second reading of the inherited ones
    // would show up as eight.
    EXPECT_EQ(f->events.size(), 4u);
    EXPECT_FLOAT_EQ(f->rateRange.first, 4.0f);
    EXPECT_EQ(f->maximumFirst, 5u);
}

TEST_F(PartikelTest, StartDrawsEveryValueInItsOrderFromTheEnginesGenerator) {
    load(
        LR"(<PARTIKEL_VORLAGE NAME="P" POSITION="0 0 10 20" SPEED="10 20" DIRECTION="0 90" GRAVITATION="1 2 3 4"
                 SIZE="10 10 20 30" COLOR="00000000 FFFFFFFF" LIFETIME="1 2" ROTATION="0 90"
                 ROTATION_SPEED="10 20" ROTATION_CENTER="0 0 1 1"/>)");
    // Both sequences must begin from the same generator state. Another draw between this reset and
    // the start of the particle would shift everything compared below.
    Orvo::resetRandomGenerator();
    auto p = started(L"P", Vector2(100.0f, 200.0f));
    ASSERT_TRUE(p);

    // The same draws again, in the documented order.
    Orvo::resetRandomGenerator();
    // The order of these lines is the contract under test. If the start gains, loses or swaps a
    // draw, the values after that place no longer agree, so a change there has to be repeated
    // here.
    const float x = Orvo::randomFloat(0.0f, 10.0f);
    const float y = Orvo::randomFloat(0.0f, 20.0f);
    // The direction is drawn in degrees and before the speed. It is turned into radians here
    // because cos and sin expect them.
    const float angle = Orvo::randomFloat(0.0f, 90.0f) * 3.14159265f / 180.0f;
    const float speed = Orvo::randomFloat(10.0f, 20.0f);
    // Gravity and size take a share between 0 and 1 that is applied to the range afterwards,
    // unlike position and speed, which are drawn within their ranges.
    const float gravity = Orvo::randomFloat(0.0f, 1.0f);
    const float sized = Orvo::randomFloat(0.0f, 1.0f);
    // The colours run from 00000000 to FFFFFFFF, so the drawn share of a channel is also its final
    // value.
    const float red = Orvo::randomFloat(0.0f, 1.0f);
    const float green = Orvo::randomFloat(0.0f, 1.0f);
    const float blue = Orvo::randomFloat(0.0f, 1.0f);
    const float alpha = Orvo::randomFloat(0.0f, 1.0f);
    const float lifetime = Orvo::randomFloat(1.0f, 2.0f);
    const float rotation = Orvo::randomFloat(0.0f, 90.0f);
    const float rotationSpeed = Orvo::randomFloat(10.0f, 20.0f);
    const float centre = Orvo::randomFloat(0.0f, 1.0f);

    expectPartikelVector(p->startPosition, Vector2(x, y), "start position");
    // startPosition keeps just the offset drawn from POSITION, while position adds the place the
    // particle was started at.
    expectPartikelVector(p->position, Vector2(100.0f + x, 200.0f + y), "position");
    expectPartikelVector(p->velocity, Vector2(std::cos(angle) * speed, std::sin(angle) * speed), "velocity");
    // The start velocity is kept a second time, because path mode 1 builds the velocity anew from
    // this base in an update.
    expectPartikelVector(p->baseVelocity, p->velocity, "base velocity");
    // One draw for both axes of the gravity, of the size (proportions kept)
    // and of the rotation centre.
    expectPartikelVector(p->gravity, Vector2(1.0f + 2.0f * gravity, 2.0f + 2.0f * gravity), "gravity");
    // Keeping proportions means sharing the draw, not the ratio of the sides: a share of 0.5 gives
    // 15 by 20, a share of 1 gives 20 by 30.
    expectPartikelVector(p->size, Vector2(10.0f + 10.0f * sized, 10.0f + 20.0f * sized), "size");
    expectPartikelColor(p->color, Color(red, green, blue, alpha), "colour");
    EXPECT_NEAR(p->lifetime, lifetime, 1e-5f);
    EXPECT_NEAR(p->rotation, rotation, 1e-4f);
    EXPECT_NEAR(p->rotationSpeed, rotationSpeed, 1e-4f);
    expectPartikelVector(p->rotationCenter, Vector2(centre, centre), "rotation centre", 1e-6f);
    EXPECT_FLOAT_EQ(p->age, 0.0f);
    EXPECT_FALSE(p->isEnded());
}

TEST_F(PartikelTest, DirectionTurnsTheUnitVectorAndAGivenDirectionIsNormalised) {
    const struct {
        const wchar_t* direction;
        Vector2 velocity;
    } cases[] = {
        {L"0", {100.0f, 0.0f}},
        {L"90 90", {0.0f, 100.0f}},
        {L"180", {-100.0f, 0.0f}},
        {L"-90", {0.0f, -100.0f}},
    };
    for (const auto& c : cases) {
        // The name P is used again in each round, so the library is emptied first and the lookup
        // finds the template with this round's DIRECTION.
        library().clear();
        load(std::wstring(L"<PARTIKEL_VORLAGE NAME=\"P\" SPEED=\"100\" DIRECTION=\"") + c.direction + L"\"/>");
        auto p = started(L"P");
        ASSERT_TRUE(p);
        expectPartikelVector(p->velocity, c.velocity, "DIRECTION");
    }
    // The vector has length 5, so its unit vector is 0.6, 0.8 and speed 100 makes it 60, 80. The
    // template left over from the loop has DIRECTION -90, which the given direction replaces.
    const Vector2 given(3.0f, 4.0f);
    auto aimed = started(L"P", Vector2(), &given);
    expectPartikelVector(aimed->velocity, Vector2(60.0f, 80.0f), "given direction");
    // A zero direction leaves the particle at rest.
    const Vector2 zero;
    // Dividing by a length of 0 would give values that are not numbers, and these would spread
    // into the position with the next update.
    auto still = started(L"P", Vector2(), &zero);
    expectPartikelVector(still->velocity, Vector2(), "zero direction");
    EXPECT_TRUE(std::isfinite(still->velocity.x) && std::isfinite(still->velocity.y));
}

TEST_F(PartikelTest, ProportionsAndSharedColourDrawsKeepWhatTheyShare) {
    load(
        LR"(<PARTIKEL_VORLAGE NAME="Square" SIZE="10 10 20 20"/>
        <PARTIKEL_VORLAGE NAME="Free" SIZE="10 10 20 20 0"/>
        <PARTIKEL_VORLAGE NAME="Grey" COLOR="FF000000 FFFFFFFF 0"/>
        <PARTIKEL_VORLAGE NAME="Mixed" COLOR="FF000000 FFFFFFFF"/>)");
    // A single pair of separate draws could be equal by chance, so the flags collect over 50
    // rounds and need just one difference.
    bool freeDiffers = false, mixedDiffers = false;
    for (int i = 0; i < 50; ++i) {
        auto square = started(L"Square");
        // Both axes have the range 10 to 20, so one shared draw must give equal width and height.
        EXPECT_FLOAT_EQ(square->size.x, square->size.y);
        EXPECT_GE(square->size.x, 10.0f);
        EXPECT_LE(square->size.x, 20.0f);
        auto free = started(L"Free");
        EXPECT_GE(free->size.y, 10.0f);
        EXPECT_LE(free->size.y, 20.0f);
        freeDiffers = freeDiffers || free->size.x != free->size.y;
        // One draw blends the whole colour: black to white stays grey.
        auto grey = started(L"Grey");
        EXPECT_FLOAT_EQ(grey->color.r, grey->color.g);
        EXPECT_FLOAT_EQ(grey->color.g, grey->color.b);
        // Both colours have alpha FF, so blending leaves the alpha at 1 whatever was drawn.
        EXPECT_FLOAT_EQ(grey->color.a, 1.0f);
        auto mixed = started(L"Mixed");
        mixedDiffers = mixedDiffers || mixed->color.r != mixed->color.g;
    }
    EXPECT_TRUE(freeDiffers) << "width and height are drawn apart without proportions";
    EXPECT_TRUE(mixedDiffers) << "each channel is drawn on its own by default";
}

TEST_F(PartikelTest, LifetimesEndByAgeOrFromOutside) {
    load(
        LR"(<PARTIKEL_VORLAGE NAME="None"/>
        <PARTIKEL_VORLAGE NAME="One" LIFETIME="1"/>
        <PARTIKEL_VORLAGE NAME="Forever" LIFETIME="-1"/>)");
    // Without LIFETIME a particle lives for one update.
    auto none = started(L"None");
    // The lifetime is 0 here, and the age of 0.01 after this step is already past it.
    none->update(0.01f);
    EXPECT_TRUE(none->isEnded());

    auto one = started(L"One");
    one->update(0.5f);
    EXPECT_FALSE(one->isEnded());
    // Two steps of 0.5 add up to exactly 1 in floating point. A particle whose age equals its
    // lifetime counts as ended.
    one->update(0.5f);
    EXPECT_TRUE(one->isEnded());
    // An override below 0 keeps it alive, above 0 ends it.
    one->setEnded(-1);
    EXPECT_FALSE(one->isEnded());
    one->setEnded(1);
    EXPECT_TRUE(one->isEnded());

    auto forever = started(L"Forever");
    // A lifetime below 0 takes the age out of the decision, but the age goes on counting.
    for (int i = 0; i < 100; ++i) forever->update(1.0f);
    EXPECT_FALSE(forever->isEnded());
    EXPECT_FLOAT_EQ(forever->age, 100.0f);
    forever->setEnded(1);
    EXPECT_TRUE(forever->isEnded());
    // An ended particle stands still.
    const Vector2 at = forever->position;
    // The velocity is written directly, since the template names no speed. Without the check for
    // the end, the next update would move the particle by 10.
    forever->velocity = Vector2(10.0f, 0.0f);
    forever->update(1.0f);
    EXPECT_EQ(forever->position, at);
}

TEST_F(PartikelTest, LifeCurvesFollowTheAgeAndHoldTheirLastKey) {
    load(
        LR"(<PARTIKEL_VORLAGE NAME="Fade" LIFETIME="2">
            <COLOR_AT_LIFE>
                <VALUE_DELTATIME VALUE="FFFFFFFF" DELTA_TIME="7"/>
                <VALUE_DELTATIME VALUE="FFFF0000" DELTA_TIME="0.5"/>
                <VALUE_DELTATIME VALUE="00FF0000" DELTA_TIME="0.5"/>
            </COLOR_AT_LIFE>
            <SCALE_AT_LIFE><VALUE_DELTATIME VALUE="2"/><VALUE_DELTATIME VALUE="1 3" DELTA_TIME="0.5"/></SCALE_AT_LIFE>
        </PARTIKEL_VORLAGE>)");
    // DELTA_TIME is a share of the life counted from the key before: with a lifetime of 2, 0.5
    // stands for one second. The 7 on the first colour has no effect, as that key holds from
    // birth.
    auto p = started(L"Fade");
    expectPartikelColor(p->currentLifeColor(), Color(1.0f, 1.0f, 1.0f, 1.0f), "at birth");
    expectPartikelVector(p->currentLifeScale(), Vector2(2.0f, 2.0f), "one number scales both axes");
    p->update(0.5f);
    // Age 0.5 is 0.25 of the life, half way from white at 0 to red at 0.5, so green and blue have
    // fallen to 0.5.
    expectPartikelColor(p->currentLifeColor(), Color(1.0f, 0.5f, 0.5f, 1.0f), "a quarter of the life");
    // Half way from 2, 2 to 1, 3 is 1.5, 2.5; the axes are blended separately.
    expectPartikelVector(p->currentLifeScale(), Vector2(1.5f, 2.5f), "half way to the second scale");
    p->update(0.5f);
    expectPartikelColor(p->currentLifeColor(), Color(1.0f, 0.0f, 0.0f, 1.0f), "red by half the life");
    // The scale curve is over at a quarter: its last key holds.
    expectPartikelVector(p->currentLifeScale(), Vector2(1.0f, 3.0f), "past the scale curve");
    p->update(0.5f);
    // At 0.75 of the life the colour is half way between the red key at 0.5 and the transparent
    // one at 1. Just the alpha differs between them.
    expectPartikelColor(p->currentLifeColor(), Color(1.0f, 0.0f, 0.0f, 0.5f), "fading");
    p->update(0.5f);
    expectPartikelColor(p->currentLifeColor(), Color(1.0f, 0.0f, 0.0f, 0.0f), "gone at the end");
    EXPECT_TRUE(p->isEnded());
}

TEST_F(PartikelTest, ALifetimeOfZeroGivesFiniteValuesOnAPathAndOnTheCurves) {
    load(
        LR"(<PARTIKEL_VORLAGE NAME="Instant" POSITION="5 5">
            <SPLINE AVERAGE="0"><CONTROLPOINT/><CONTROLPOINT><POSITION X="100"/></CONTROLPOINT></SPLINE>
            <COLOR_AT_LIFE><VALUE_DELTATIME VALUE="FFFFFFFF"/><VALUE_DELTATIME VALUE="00000000" DELTA_TIME="1"/>
            </COLOR_AT_LIFE>
        </PARTIKEL_VORLAGE>)");
    auto p = started(L"Instant");
    ASSERT_TRUE(p->path);
    // A step of no time at age 0 would divide 0 by 0.
    p->update(0.0f);
    EXPECT_TRUE(std::isfinite(p->position.x) && std::isfinite(p->position.y));
    expectPartikelVector(p->position, Vector2(5.0f, 5.0f), "at the path's start");
    expectPartikelColor(p->currentLifeColor(), Color(1.0f, 1.0f, 1.0f, 1.0f), "the start of the life");
    // Age 0 has already reached a lifetime of 0, so even a step without time ends the particle.
    EXPECT_TRUE(p->isEnded());
}

TEST_F(PartikelTest, PathModesMoveByThePathItsVelocityOrItsGravity) {
    load(
        LR"(<PARTIKEL_VORLAGE NAME="P" POSITION="5 5" SPEED="10" GRAVITATION="0 1" LIFETIME="2">
            <SPLINE AVERAGE="0"><CONTROLPOINT/><CONTROLPOINT><POSITION X="100"/></CONTROLPOINT></SPLINE>
        </PARTIKEL_VORLAGE>
        <PARTIKEL_VORLAGE NAME="Free" POSITION="5 5" SPEED="10" GRAVITATION="0 1" LIFETIME="2"/>)");
    // Two steps of a second: the path point is taken at the age before the
    // step (0, then half the life: 50 along x).
    const struct {
        const wchar_t* name;
        uint32_t mode;
        Vector2 first, second;
    } cases[] = {
        {L"P", 0, {5.0f, 5.0f}, {55.0f, 5.0f}},      // position = start + path
        {L"P", 1, {15.0f, 6.0f}, {75.0f, 7.0f}},     // velocity = base + path
        {L"P", 2, {15.0f, 6.0f}, {75.0f, 8.0f}},     // gravity = base + path
        {L"P", 7, {15.0f, 6.0f}, {25.0f, 8.0f}},     // the path is ignored
        {L"Free", 0, {15.0f, 6.0f}, {25.0f, 8.0f}},  // no path
    };
    // Without a path the order within a step shows: gravity changes the velocity first, then the
    // new velocity moves the particle. From 5, 5 the velocity 10, 1 leads to 15, 6 and then 10, 2
    // leads to 25, 8.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto p = started(c.name);
        // The mode is set after the start, so the same template serves for several modes.
        p->pathMode = c.mode;
        p->update(1.0f);
        // The path point is still the origin in this step, so the modes that add it to velocity or
        // gravity agree with free flight. Mode 0 stands at the start position, since it uses
        // neither.
        expectPartikelVector(p->position, c.first, "first step");
        p->update(1.0f);
        // The path point is now 50, 0. Mode 1 rebuilds the velocity as 60, 0 and adds gravity
        // once: 60, 1 leads from 15, 6 to 75, 7. Mode 2 adds gravity 50, 1 to the kept velocity
        // 10, 1: 60, 2 leads to 75, 8.
        expectPartikelVector(p->position, c.second, "second step");
    }
}

TEST_F(PartikelTest, AnimationIsPickedFromTheNamesAndSynchronisedWithTheLife) {
    // The animations have to be registered before the particles start, because a started particle
    // is expected to hold its animation already.
    addAnimations();
    load(
        LR"(<PARTIKEL_VORLAGE NAME="Synced" ANIMATION="Spark" LIFETIME="2 5"/>
        <PARTIKEL_VORLAGE NAME="Unsynced" ANIMATION="Spark" LIFETIME="2" SYNC_WITH_ANI="0"/>
        <PARTIKEL_VORLAGE NAME="NoLife" ANIMATION="Spark"/>
        <PARTIKEL_VORLAGE NAME="Either" ANIMATION="Spark" LIFETIME="1"><ANIMATIONEN>"|Glow|"</ANIMATIONEN>
        </PARTIKEL_VORLAGE>)");
    // Four frames over the first LIFETIME value.
    auto synced = started(L"Synced");
    ASSERT_TRUE(synced->animation);
    // Four frames in 2 seconds make 2 frames a second. The second LIFETIME number, 5, plays no
    // part, and neither does the lifetime drawn for this particle.
    EXPECT_FLOAT_EQ(synced->animation->getSpeed(), 2.0f);
    EXPECT_TRUE(synced->animation->isPlaying());
    // Without synchronising, the animation keeps the 8 frames a second it was registered with.
    EXPECT_FLOAT_EQ(started(L"Unsynced")->animation->getSpeed(), 8.0f);
    // A first LIFETIME of 0 would make the speed infinite: the animation
    // keeps its own, and its frame stays a real one.
    auto noLife = started(L"NoLife");
    ASSERT_TRUE(noLife->animation);
    EXPECT_FLOAT_EQ(noLife->animation->getSpeed(), 8.0f);
    noLife->update(0.1f);
    // With an infinite speed the position would no longer be a finite number, and the frame index
    // taken from it would be meaningless.
    EXPECT_TRUE(std::isfinite(noLife->animation->getPosition()));
    EXPECT_GE(noLife->animation->getCurrentFrameIndex(), 0);
    EXPECT_LT(noLife->animation->getCurrentFrameIndex(), 4);

    // The name is chosen by the run-time library's generator.
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        // Seeding twice with the same number lets the test look at the next random value and then
        // hand the same one to the start. This works as long as the start takes no other value
        // from this generator before it picks the name.
        platform::os::crtSrand(seed);
        const int index = platform::os::crtRand() % 2;
        platform::os::crtSrand(seed);
        auto either = started(L"Either");
        ASSERT_TRUE(either->animation);
        EXPECT_EQ(either->animation->getName(), index == 0 ? L"Spark" : L"Glow") << seed;
        // The particle plays a copy of its own. Were it the registered animation, particles with
        // the same name would advance and rescale each other's playback.
        EXPECT_NE(either->animation.get(), Orvo::TextureManager::getInstance()->getAnimation(L"Spark"));
    }
}

TEST_F(PartikelTest, AFinishedAnimationEndsTheParticleOnlyWhenAsked) {
    addAnimations();
    load(
        LR"(<PARTIKEL_VORLAGE NAME="Short" ANIMATION="Spark" LIFETIME="10" SYNC_WITH_ANI="0" END_IF_ANI_FINISHED="1"/>
        <PARTIKEL_VORLAGE NAME="Long" ANIMATION="Spark" LIFETIME="10" SYNC_WITH_ANI="0"/>
        <PARTIKEL_VORLAGE NAME="Missing" ANIMATION="Nowhere" LIFETIME="10"/>)");
    // Four frames at 8 a second are over after half a second.
    auto shortLived = started(L"Short");
    auto longLived = started(L"Long");
    // The first step stays below the half second and the second goes past it. The lifetime of 10
    // is far off, so the end can come from the animation alone. Synchronised, the four frames
    // would be stretched over those 10 seconds.
    shortLived->update(0.3f);
    EXPECT_FALSE(shortLived->isEnded());
    shortLived->update(0.3f);
    longLived->update(0.6f);
    EXPECT_TRUE(shortLived->isEnded());
    EXPECT_FALSE(longLived->isEnded());

    // A name without an animation: the particle moves but is never drawn.
    auto missing = started(L"Missing");
    // An unknown name does not prevent the start. The animation stays null, so code that uses it
    // has to check for that.
    EXPECT_FALSE(missing->animation);
    missing->update(1.0f);
    EXPECT_FLOAT_EQ(missing->age, 1.0f);
    partikeltest::PartikelDrawRecorder sprite;
    Solitaire::RenderParams params(&sprite, nullptr);
    missing->draw(params);
    EXPECT_TRUE(sprite.draws.empty());
}

TEST_F(PartikelTest, DrawingTheCurrentFrameWithTheLifeColourSizeAndLayerPlacement) {
    addAnimations();
    load(
        LR"(<PARTIKEL_VORLAGE NAME="Table" ANIMATION="Spark" LIFETIME="10" SIZE="10 20" POSITION="100 50"
                 ROTATION="30" ROTATION_CENTER="0.25 0.75" COLOR="FFFF8040">
            <COLOR_AT_LIFE><VALUE_DELTATIME VALUE="80FFFFFF"/></COLOR_AT_LIFE>
            <SCALE_AT_LIFE><VALUE_DELTATIME VALUE="2"/></SCALE_AT_LIFE>
        </PARTIKEL_VORLAGE>
        <PARTIKEL_VORLAGE NAME="Screen" VORLAGE="Table" IGNORE_CAMERA="1"/>)");
    Solitaire::SolitaireCamera camera(1.0f, 1.0f);
    // Pan, zoom and drawing offset have different numbers, so a value applied to the wrong layer
    // shows in the results.
    camera.setView(Vector2(10.0f, 20.0f), 2.0f);
    partikeltest::PartikelDrawRecorder sprite;
    Solitaire::RenderParams params(&sprite, &camera);
    params.offset = Vector2(3.0f, 4.0f);

    auto table = started(L"Table");
    auto screen = started(L"Screen");
    // The recorder keeps the order of the calls: entry 0 is the table particle and entry 1 the
    // screen particle.
    table->draw(params);
    screen->draw(params);
    ASSERT_EQ(sprite.draws.size(), 2u);
    for (const auto& draw : sprite.draws) {
        EXPECT_EQ(draw.texture->getName(), L"strip");
        // No update has run, so the first 16 by 16 frame of the strip is the current one.
        EXPECT_EQ(draw.source, (Orvo::TexRect{0, 0, 16, 16}));
        EXPECT_EQ(draw.modeX, uint32_t(Orvo::SDP_SCALE));
        EXPECT_EQ(draw.modeY, uint32_t(Orvo::SDP_SCALE));
        // Curve x colour: alpha 0.5, red 1, green 0.5, blue 0.25 as bytes.
        EXPECT_EQ(draw.color, 0x80FF8040u);
        EXPECT_FLOAT_EQ(draw.params.rotation, 30.0f);
        EXPECT_FLOAT_EQ(draw.params.centerX, 0.25f);
        EXPECT_FLOAT_EQ(draw.params.centerY, 0.75f);
        EXPECT_EQ(draw.params.flags,
                  Orvo::SpriteDrawParams::FLAG_CENTER_RELATIVE | Orvo::SpriteDrawParams::FLAG_POSITION_IS_CENTER);
    }
    // Layer 0 is seen through the table camera: moved by the pan, sized by
    // the zoom.
    EXPECT_FLOAT_EQ(sprite.draws[0].params.x, 110.0f);
    EXPECT_FLOAT_EQ(sprite.draws[0].params.y, 70.0f);
    EXPECT_FLOAT_EQ(sprite.draws[0].params.width, 40.0f);
    EXPECT_FLOAT_EQ(sprite.draws[0].params.height, 80.0f);
    // Other layers are on the screen, moved by the drawing offset.
    EXPECT_FLOAT_EQ(sprite.draws[1].params.x, 103.0f);
    EXPECT_FLOAT_EQ(sprite.draws[1].params.y, 54.0f);
    EXPECT_FLOAT_EQ(sprite.draws[1].params.width, 20.0f);
    EXPECT_FLOAT_EQ(sprite.draws[1].params.height, 40.0f);

    // The render list gets the particle at its depth.
    Solitaire::RenderList list;
    table->depth = 12.0f;
    table->addToRenderList(params, list);
    ASSERT_EQ(list.size(), 1u);
    // The entry refers to the particle itself, not to a copy.
    EXPECT_EQ(list.getEntries()[0].object.get(), table.get());
    EXPECT_FLOAT_EQ(list.getEntries()[0].depth, 12.0f);
}

// Emitters below are spawned into the library and driven by its update.
class EmitterTest : public PartikelTest {
protected:
    void SetUp() override {
        PartikelTest::SetUp();
        load(
            LR"(<PARTIKEL_VORLAGE NAME="Dot" LIFETIME="100" SPEED="10"/>
            <PARTIKEL_VORLAGE NAME="Dash" LIFETIME="100"/>)");
    }
    // Updates the whole library in steps of dt.
    void run(int steps, float dt) {
        for (int i = 0; i < steps; ++i) library().update(dt, -1);
    }
    size_t liveParticles() { return library().getLiveParticles().size(); }
};

TEST_F(EmitterTest, RateAndMaximumCountEmitThenEndWhileTheParticlesFly) {
    load(
        LR"(<EMITTER_VORLAGE NAME="Ten" PPS="10" LIFETIME="-1"><PARTIKEL>"|Dot|"</PARTIKEL></EMITTER_VORLAGE>
        <EMITTER_VORLAGE NAME="Five" PPS="10" MAXPARTIKEL="5" LIFETIME="-1"><PARTIKEL>"|Dot|"</PARTIKEL></EMITTER_VORLAGE>)");
    SolPartikelEmitter* ten = Solitaire::spawnEmitterAt(L"Ten", Vector2(40.0f, 30.0f));
    ASSERT_NE(ten, nullptr);
    // This makes 1.04 seconds, so 10.4 emissions at 10 a second. The extra 0.04 keeps the result
    // off the border, where rounding would decide between 9 and 10.
    run(4, 0.26f);
    // One update is worth 2.6 emissions. The rest has to carry over to the next update, since
    // cutting it off each time would give 8.
    EXPECT_EQ(ten->emittedCount, 10u);
    EXPECT_EQ(liveParticles(), 10u);
    // Emitted where the emitter is.
    for (const auto& particle : library().getLiveParticles())
        expectPartikelVector(particle->position - particle->velocity * particle->age, Vector2(40.0f, 30.0f), "origin");
    // The mark alone does not take the emitter out of the library; the following update does. The
    // pointer is not used after that.
    ten->setEnded(1);
    run(1, 0.01f);
    ASSERT_TRUE(library().getLiveEmitters().empty());

    SolPartikelEmitter* five = Solitaire::spawnEmitterAt(L"Five", Vector2());
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->maximumCount, 5u);
    // The library drops the emitter during the run, once it has ended. This reference keeps it
    // alive so that its counters can be read afterwards.
    Orvo::Ref<SolPartikelEmitter> held(five);
    // By rate, 2.5 seconds would give 25 emissions, so it is the maximum of 5 that ends the
    // emitter.
    run(10, 0.25f);
    EXPECT_EQ(held->emittedCount, 5u);
    EXPECT_TRUE(held->isEnded());
    EXPECT_TRUE(library().getLiveEmitters().empty());
    // The ten particles of the first emitter are still flying after it was removed, and the five
    // new ones join them.
    EXPECT_EQ(liveParticles(), 15u);
}

TEST_F(EmitterTest, RatesThatAreNotAPositiveNumberOrAreHugeStillFinishTheirUpdate) {
    const struct {
        const wchar_t* pps;
        bool emits;
    } cases[] = {{L"0", false}, {L"-5", false}, {L"1e30", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pps, c.pps + std::wcslen(c.pps)));
        // Clearing also drops Dot. The event names Nothing, which no template provides, so
        // emissions are counted here without particles filling the library.
        library().clear();
        load(std::wstring(L"<EMITTER_VORLAGE NAME=\"E\" LIFETIME=\"-1\" PPS=\"") + c.pps +
             L"\"><PARTIKEL>\"|Nothing|\"</PARTIKEL></EMITTER_VORLAGE>");
        SolPartikelEmitter* e = Solitaire::spawnEmitterAt(L"E", Vector2());
        ASSERT_NE(e, nullptr);
        run(2, 1.0f);
        if (c.emits) {
            EXPECT_GT(e->emittedCount, 0u);
            // At 1e30 a second the work for one update would not come to an end. The constant
            // bounds one update, and two were run.
            EXPECT_LE(e->emittedCount, 2 * SolPartikelEmitter::MAX_EMISSIONS_PER_UPDATE);
        } else {
            // A rate of 0 has no finite time between emissions, and a negative one has no
            // meaningful time, so both must emit nothing.
            EXPECT_EQ(e->emittedCount, 0u);
        }
    }
}

TEST_F(EmitterTest, AnEmitterThatLivesUntilEndedEmitsItsDefaultEvents) {
    for (const wchar_t* lifetime : {L"-1", L"100"}) {
        SCOPED_TRACE(lifetime[0] == L'-' ? "until ended" : "by age");
        library().clear();
        // The emitter names Dot before the text reaches its template, and the particles are still
        // found when they are emitted.
        load(std::wstring(L"<EMITTER_VORLAGE NAME=\"E\" PPS=\"10\" LIFETIME=\"") + lifetime +
             L"\"><PARTIKEL>\"|Dot|\"</PARTIKEL></EMITTER_VORLAGE><PARTIKEL_VORLAGE NAME=\"Dot\" LIFETIME=\"100\"/>");
        ASSERT_NE(Solitaire::spawnEmitterAt(L"E", Vector2()), nullptr);
        // Ten steps make 1.05 seconds, or 10.5 emissions. With a lifetime of -1, dividing age by
        // lifetime would give negative shares, which lie outside the default window of 0 to 1, yet
        // the event has to stay active.
        run(10, 0.105f);
        EXPECT_EQ(liveParticles(), 10u);
    }
}

TEST_F(EmitterTest, SpawnFactorMakesPartOfTheCountedEmissionsVisible) {
    load(LR"(<EMITTER_VORLAGE NAME="Ten" PPS="10" LIFETIME="-1"><PARTIKEL>"|Dot|"</PARTIKEL></EMITTER_VORLAGE>)");
    const struct {
        float mult;
        float factor;
        size_t particles;
    } cases[] = {{0.5f, 0.5f, 5}, {0.0f, 0.0f, 0}, {3.0f, 1.0f, 10}, {-1.0f, 0.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mult);
        // The emitter of the previous round would go on emitting and spoil the count. Its
        // particles live on, which is why the check below uses the difference to an earlier count.
        for (const auto& emitter : library().getLiveEmitters()) emitter->setEnded(1);
        library().update(0.0f, -1);
        const size_t before = liveParticles();
        // The multiplier is set before the spawn because the emitter takes its factor over at that
        // moment. Values outside 0 to 1 are clamped: 3 becomes 1 and -1 becomes 0.
        Solitaire::StyleManager::getInstance().setPartikelSpawnMult(c.mult);
        SolPartikelEmitter* e = Solitaire::spawnEmitterAt(L"Ten", Vector2());
        ASSERT_NE(e, nullptr);
        EXPECT_FLOAT_EQ(e->spawnFactor, c.factor);
        run(4, 0.26f);
        EXPECT_EQ(e->emittedCount, 10u);
        // Half of ten emissions gives exactly five particles, so the factor is spread evenly over
        // the emissions and is not a chance drawn for each one.
        EXPECT_EQ(liveParticles() - before, c.particles);
    }
}

TEST_F(EmitterTest, EventWeightsShareTheChoiceAndAllZeroWeightsShareItEqually) {
    load(
        LR"(<EMITTER_VORLAGE NAME="Weighted" PPS="1000" LIFETIME="-1">
            <VORLAGE NAME="Dot" PROP="3"/><VORLAGE NAME="Dash" PROP="1"/>
        </EMITTER_VORLAGE>
        <EMITTER_VORLAGE NAME="Zero" PPS="1000" LIFETIME="-1">
            <VORLAGE NAME="Dot" PROP="0"/><VORLAGE NAME="Dash" PROP="0"/>
        </EMITTER_VORLAGE>)");
    const struct {
        const wchar_t* emitter;
        float firstShare;
    } cases[] = {{L"Weighted", 0.75f}, {L"Zero", 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.emitter[0] == L'W' ? "weighted" : "all zero");
        SolPartikelEmitter* e = Solitaire::spawnEmitterAt(c.emitter, Vector2());
        ASSERT_NE(e, nullptr);
        // Called by hand so that the shares can be checked before anything is emitted.
        e->refreshEvents();
        ASSERT_EQ(e->activeEvents.size(), 2u);
        // The shares are running sums: weights 3 and 1 give 3/4 and then 4/4. With both weights 0
        // the sum cannot serve as a divisor, so each of the two events counts as one half.
        EXPECT_FLOAT_EQ(e->activeEvents[0]->cumulativeProbability, c.firstShare);
        EXPECT_FLOAT_EQ(e->activeEvents[1]->cumulativeProbability, 1.0f);
        Orvo::Ref<SolPartikelEmitter> held(e);
        // This is worth 400.5 emissions, and the half keeps the count away from a rounding border.
        library().update(0.4005f, -1);
        e->setEnded(1);
        const uint32_t dots = held->events[0].count, dashes = held->events[1].count;
        EXPECT_GE(held->emittedCount, 399u);
        EXPECT_EQ(dots + dashes, held->emittedCount);
        // Over about 400 choices the share scatters by roughly 0.025 at most as a standard
        // deviation, so 0.08 leaves more than three of them.
        EXPECT_NEAR(float(dots) / float(held->emittedCount), c.firstShare, 0.08f);
    }
}

TEST_F(EmitterTest, ActiveEventsFollowTheLifeWindowTheMaximumAndRemoveOthers) {
    load(
        LR"(<EMITTER_VORLAGE NAME="E" LIFETIME="10" PPS="0">
            <VORLAGE NAME="Dot" ENDE="0.5"/>
            <VORLAGE NAME="Dash" REMOVE_OTHERS="1" MAX_ANZ="2"/>
            <VORLAGE NAME="Dot" START="0.5" MAX_ANZ="1"/>
        </EMITTER_VORLAGE>)");
    SolPartikelEmitter* e = Solitaire::spawnEmitterAt(L"E", Vector2());
    ASSERT_NE(e, nullptr);
    const struct {
        const char* what;
        float age;
        uint32_t dashes, lateDots;
        std::vector<size_t> active;
    } cases[] = {
        {"first half", 2.0f, 0, 0, {0, 1}},           {"both halves meet", 5.0f, 0, 0, {0, 1, 2}},
        {"second half", 8.0f, 0, 0, {1, 2}},          {"late event used up", 8.0f, 0, 1, {1}},
        {"remove others once used", 2.0f, 1, 0, {1}}, {"remove others used up", 2.0f, 2, 0, {}},
    };
    // With a lifetime of 10 the ages 2, 5 and 8 are shares 0.2, 0.5 and 0.8. At 0.5 the first
    // event has not gone yet and the third is already there, so both ends of a window belong to
    // it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        e->age = c.age;
        // The counts are set by hand, as a rate of 0 emits nothing. Once Dash has been used, it
        // shuts out the others. At 2 it has reached its own maximum as well, but goes on shutting
        // them out, so the list is empty.
        e->events[1].count = c.dashes;
        e->events[2].count = c.lateDots;
        e->refreshEvents();
        std::vector<size_t> active;
        // The active list points into the events vector, so the distance from its start is the
        // index. Adding or removing events would leave these pointers dangling until the next
        // refresh.
        for (const EmitterEvent* event : e->activeEvents) active.push_back(size_t(event - e->events.data()));
        EXPECT_EQ(active, c.active);
    }
}

TEST_F(EmitterTest, ACircleEventSpreadsItsMaximumEvenlyRoundTheEmitter) {
    load(
        LR"(<EMITTER_VORLAGE NAME="Ring" PPS="100" LIFETIME="-1" POSITION="50 60">
            <VORLAGE NAME="Dot" CIRCLE="1" MAX_ANZ="12"/>
        </EMITTER_VORLAGE>)");
    ASSERT_NE(Solitaire::spawnEmitterAt(L"Ring", Vector2()), nullptr);
    // The rate would allow about 20 emissions, so it is MAX_ANZ that limits the ring, and the full
    // circle is finished within one update.
    run(1, 0.2f);
    ASSERT_EQ(liveParticles(), 12u);
    std::set<int> angles;
    for (const auto& particle : library().getLiveParticles()) {
        EXPECT_NEAR(platform::math::vec2Length(particle->velocity), 10.0f, 1e-3f);
        const double degrees = std::atan2(particle->velocity.y, particle->velocity.x) * 180.0 / 3.14159265358979;
        // atan2 returns values from -180 to 180. Adding 360 makes -30 into 330, and the remainder
        // brings 360 back to 0. Rounding comes first so that 29.9999 counts as 30.
        angles.insert(int(std::lround(degrees + 360.0)) % 360);
        expectPartikelVector(particle->position - particle->velocity * particle->age, Vector2(50.0f, 60.0f), "origin");
    }
    std::set<int> expected;
    for (int k = 0; k < 12; ++k) expected.insert(k * 30);
    // Twelve particles at 360 / 12 = 30 degrees apart fill the set exactly. Two particles with the
    // same angle would leave a gap.
    EXPECT_EQ(angles, expected);
}

TEST_F(EmitterTest, EventPathsAndEmittedEmittersTakeOverWhatTheEventAndEmitterGive) {
    load(
        LR"(<EMITTER_VORLAGE NAME="Child" LIFETIME="-1" PPS="0"/>
        <EMITTER_VORLAGE NAME="Parent" PPS="10" MAXPARTIKEL="2" LIFETIME="-1">
            <VORLAGE NAME="Dot" MAX_ANZ="1"><SPLINE START="0" END="100 0 100 0" AMP="0" FREQ="1" MODE="3"/></VORLAGE>
            <VORLAGE NAME="Child" PROP="0"/>
        </EMITTER_VORLAGE>)");
    SolPartikelEmitter* parent = Solitaire::spawnEmitterAt(L"Parent", Vector2());
    ASSERT_NE(parent, nullptr);
    // Every emission visible; what the child takes over is clamped to 1.
    parent->spawnFactor = 2.5f;
    // Dot is chosen first, since Child has weight 0. With MAX_ANZ 1 it is then used up, and Child,
    // now the sole active event, is taken despite its weight. These two emissions reach
    // MAXPARTIKEL and end the parent.
    run(3, 0.105f);
    ASSERT_EQ(liveParticles(), 1u);
    const SolPartikel& dot = *library().getLiveParticles()[0];
    ASSERT_TRUE(dot.path);
    // The mode comes from the SPLINE of the event; the Dot template has no path of its own.
    EXPECT_EQ(dot.pathMode, 3u);
    const auto& points = dot.path->getControlPoints();
    ASSERT_FALSE(points.empty());
    EXPECT_FLOAT_EQ(points.front().position.x, 0.0f);
    // END gives two corners, 100, 0 and 100, 0. As they coincide, the end point is fixed although
    // it is a range.
    EXPECT_FLOAT_EQ(points.back().position.x, 100.0f);
    EXPECT_FLOAT_EQ(points.back().position.y, 0.0f);
    // Child has a rate of 0, so it adds no particles to the one counted above.
    ASSERT_EQ(library().getLiveEmitters().size(), 1u);  // the parent has ended
    EXPECT_EQ(library().getLiveEmitters()[0]->getName(), L"Child");
    EXPECT_FLOAT_EQ(library().getLiveEmitters()[0]->spawnFactor, 1.0f);
}

// An object of the table with a shape but no picture.
class PartikelShapeOnly : public Solitaire::RenderObjekt {
public:
    bool getPickShape(Orvo::My2DQuad& out) override {
        // The rectangle from 10, 20 to 30, 60 has its centre at 20, 40, where the test expects the
        // particle.
        out = Orvo::makeSpriteQuad(Orvo::SpriteDrawParams(Orvo::FRect(10.0f, 20.0f, 30.0f, 60.0f), 0.0f, Vector2(), 0));
        return true;
    }
    float getDepth() override { return 5.0f; }
};

TEST_F(EmitterTest, ParticlesOverAnObjectOrWindowWithoutPictureStartStillAtItsPlace) {
    load(LR"(<EMITTER_VORLAGE NAME="E" PPS="10" LIFETIME="-1"><PARTIKEL>"|Dot|"</PARTIKEL></EMITTER_VORLAGE>)");
    auto object = Orvo::makeRef<PartikelShapeOnly>();
    SolPartikelEmitter* on = Solitaire::spawnEmitterOn(L"E", object.get());
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->getAttachedObject(), object.get());
    // The emitter itself stays at the origin. The place of the object is added when a particle is
    // emitted.
    EXPECT_EQ(on->position, Vector2());
    auto window = Orvo::makeRef<Orvo::GUIWindow>(std::wstring(L"W"));
    SolPartikelEmitter* over = Solitaire::spawnEmitterAt(L"E", Vector2(500.0f, 500.0f));
    // The window replaces the spawn position, so the 500, 500 given above must not appear in the
    // result.
    over->setWindow(window.get());
    // The step is just over the 0.1 seconds one emission takes, so the two emitters give one
    // particle each, in the order in which they were spawned.
    run(1, 0.105f);
    ASSERT_EQ(liveParticles(), 2u);
    const SolPartikel& onObject = *library().getLiveParticles()[0];
    expectPartikelVector(onObject.position, Vector2(20.0f, 40.0f), "the object's centre");
    // Dot has speed 10, but without opaque texels there is no direction away from a centre, and
    // the particle stays at rest.
    expectPartikelVector(onObject.velocity, Vector2(), "no direction");
    EXPECT_FLOAT_EQ(onObject.depth, 6.0f);
    const SolPartikel& onWindow = *library().getLiveParticles()[1];
    const Orvo::FRect rect = window->getScreenRect();
    expectPartikelVector(onWindow.position, Vector2(rect.x_min, rect.y_min), "the window's corner");
    expectPartikelVector(onWindow.velocity, Vector2(), "no direction");
    EXPECT_FLOAT_EQ(onWindow.depth, 10000.0f);
    // The emitters hold their object and window.
    EXPECT_EQ(object->getRefCount(), 2);
    EXPECT_EQ(window->getRefCount(), 2);
}

TEST_F(EmitterTest, AnEmitterThatSpawnsItselfStopsAtTheLiveLimitsAndSaysSoOnce) {
    load(
        LR"(<EMITTER_VORLAGE NAME="Hydra" PPS="100" LIFETIME="-1"><PARTIKEL>"|Hydra|"</PARTIKEL></EMITTER_VORLAGE>
        <EMITTER_VORLAGE NAME="Fountain" PPS="1e9" LIFETIME="-1"><PARTIKEL>"|Dash|"</PARTIKEL></EMITTER_VORLAGE>)");
    ASSERT_NE(Solitaire::spawnEmitterAt(L"Hydra", Vector2()), nullptr);
    // One Hydra makes about five more in a step, and these multiply in turn, so the limit is
    // reached early and many further spawns are refused. The single log entry below shows that the
    // message is not repeated.
    run(20, 0.05f);
    EXPECT_EQ(library().getLiveEmitters().size(), Solitaire::SolPartikelManager::MAX_LIVE_EMITTERS);
    EXPECT_EQ(log.count(L"live emitters reached"), 1u);
    // Spawning by name is refused as well.
    EXPECT_EQ(Solitaire::spawnEmitterAt(L"Hydra", Vector2()), nullptr);

    // This removes the full set of emitters and the templates with it, which is why Dash and
    // Fountain are loaded again.
    library().clear();
    load(
        LR"(<PARTIKEL_VORLAGE NAME="Dash" LIFETIME="100"/>
        <EMITTER_VORLAGE NAME="Fountain" PPS="1e9" LIFETIME="-1"><PARTIKEL>"|Dash|"</PARTIKEL></EMITTER_VORLAGE>)");
    ASSERT_NE(Solitaire::spawnEmitterAt(L"Fountain", Vector2()), nullptr);
    // The rate asks for 50 million particles in a step, far more than the limit, so the count
    // below has to stop exactly at it.
    run(3, 0.05f);
    EXPECT_EQ(liveParticles(), Solitaire::SolPartikelManager::MAX_LIVE_PARTICLES);
    EXPECT_EQ(log.count(L"live particles reached"), 1u);
}

}  // namespace
