#include "engine/core/term.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math_helpers.h"
#include "engine/core/perf_timer.h"
#include "fake_tick_clock.h"

namespace Orvo {
namespace {

// The first two outputs of the global generator after a reset, as fractions
// of its range (pinned literally in the generator's own tests).
constexpr double kFirstRandom = 2079675107.0 / 4294967295.0;
constexpr double kSecondRandom = 4185567647.0 / 4294967295.0;

using TermPtr = std::unique_ptr<Term>;

TermPtr parse(const std::wstring& text) { return TermPtr(parseTerm(text)); }

double valueOf(const std::wstring& text) { return parse(text)->evaluate(); }

class TermTest : public ::testing::Test {
protected:
    void SetUp() override { resetRandomGenerator(); }
    void TearDown() override {
        setTermTimer(nullptr);
        resetRandomGenerator();
    }
};

struct ValueCase {
    const wchar_t* text;
    double value;
};

// Every operator and function; the grammar's right-binding splits;
// parentheses; what does not fit the grammar.
const ValueCase kValueCases[] = {
    {L"", 0.0},
    {L"((2))", 2.0},
    {L"(1) + (2)", 3.0},
    {L"2 * 3 + 4", 14.0},
    {L"2 + 3 * 4", 14.0},
    {L"8 - 4 - 2", 6.0},
    {L"8 / 4 / 2", 4.0},
    {L"(8 / 4) / 2", 1.0},
    {L"(2 * 3) + 4", 10.0},
    {L"-2", -2.0},
    {L"3 * -2", -6.0},
    {L"5 -", 5.0},
    {L"1.5+2.25", 3.75},
    {L"4 MIN 7", 4.0},
    {L"7 MIN 4", 4.0},
    {L"4 MAX 7", 7.0},
    {L"7 MAX 4", 7.0},
    {L"7 MOD 3", 1.0},
    {L"7 MOD -3", 1.0},  // fmod keeps the left sign
    {L"-7 MOD 3", -1.0},
    {L"( 0 - 7 ) MOD 3", -1.0},
    {L"7.5 MOD 2", 1.5},
    {L"sin[ 0 ]", 0.0},
    {L"cos[ 0 ] + 1", 1.0},
    {L"1 + cos[ 0 ]", 2.0},
    {L"sin[ cos[ 0 ] ]", std::sin(1.0)},
    {L"asin[ 1 ]", std::asin(1.0)},
    {L"acos[ 0.5 ]", std::acos(0.5)},
    {L"sin[1]*2", std::sin(1.0)},
    {L"2 * sin[ 1 ]", 2.0 * std::sin(1.0)},
    {L"( sin[ 1 ] ) * 2", 2.0 * std::sin(1.0)},
    {L"cos[ 1 + 1 ]", std::cos(2.0)},
    {L"sin[ 1", std::sin(1.0)},  // the argument runs to the end
    {L"2.5", 2.5},
    {L"3abc", 3.0},
    {L"1e3", 1000.0},
    {L"1e-5", -4.0},  // "1e" - "5"
    {L"2MIN3", 2.0},  // one token
    {L"time", 0.0},
    {L"Time", 0.0},
    {L"TIME2", 0.0},
    {L"SIN[ 1 ]", 0.0},  // not a function: "SIN[" and "1" side by side
    {L"sin [1]", 0.0},   // the bracket is no longer joined to the name
    {L"1 2", 0.0},
    {L"1 , 2", 0.0},
    {L"2 ) + 3", 0.0},
    {L"( 1 ) )", 0.0},
    {L"+", 0.0},
    {L"sin[", 0.0},
    {L"rand[", 0.0},
    {L"MOD", 0.0},
    {L"1 + +", 1.0},  // 1 + ("+" alone)
    {L"( )", 0.0},
    {L"sin[\t1]", std::sin(1.0)},  // the tab stays in the token; the number reader skips it
    // Infinities and NaNs by name are no numbers: they count as 0.
    {L"inf", 0.0},
    {L"nan + 2", 2.0},
    {L"3 * INFINITY", 0.0},
    {L"sin[ nan ]", 0.0},
};

TEST_F(TermTest, ValuesOfTexts) {
    for (const ValueCase& c : kValueCases) EXPECT_DOUBLE_EQ(valueOf(c.text), c.value) << std::wstring(c.text);
}

TEST_F(TermTest, DivisionAndComparisonFollowFloatingPointRules) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(valueOf(L"1 / 0"), inf);
    EXPECT_EQ(valueOf(L"-1 / 0"), -inf);  // 0 - (1 / 0)
    EXPECT_TRUE(std::isnan(valueOf(L"0 / 0")));
    EXPECT_TRUE(std::isnan(valueOf(L"1 MOD 0")));
    EXPECT_TRUE(std::isnan(valueOf(L"asin[ 2 ]")));
    // MIN and MAX give the left value when either side is not a number.
    EXPECT_TRUE(std::isnan(valueOf(L"( 0 / 0 ) MIN 3")));
    EXPECT_TRUE(std::isnan(valueOf(L"( 0 / 0 ) MAX 3")));
    EXPECT_EQ(valueOf(L"3 MIN ( 0 / 0 )"), 3.0);
    EXPECT_EQ(valueOf(L"3 MAX ( 0 / 0 )"), 3.0);
}

struct TokenCase {
    const wchar_t* text;
    std::vector<std::wstring> tokens;
};

TEST_F(TermTest, Tokenising) {
    const TokenCase cases[] = {
        {L"", {}},
        {L"   ", {}},
        {L"sin[TIME]", {L"sin[", L"TIME", L"]"}},
        {L"sin [TIME]", {L"sin", L"[", L"TIME", L"]"}},
        {L"rand[2,3]", {L"rand[", L"2", L",", L"3", L"]"}},
        {L"(1)+(2)", {L"(", L"1", L")", L"+", L"(", L"2", L")"}},
        {L"1e-5", {L"1e", L"-", L"5"}},
        {L"2MIN3", {L"2MIN3"}},
        {L"4 MIN\t7", {L"4", L"MIN\t7"}},
        {L"a*b/c", {L"a", L"*", L"b", L"/", L"c"}},
    };
    for (const TokenCase& c : cases) EXPECT_EQ(tokenizeTerm(c.text), c.tokens) << std::wstring(c.text);
}

TEST_F(TermTest, TreeShapes) {
    const TermPtr empty = parse(L"");
    EXPECT_EQ(empty->token, L"0");
    EXPECT_EQ(empty->left, nullptr);
    EXPECT_EQ(empty->right, nullptr);

    // The first operator splits; everything after it is the right operand.
    const TermPtr sum = parse(L"2 * 3 + 4");
    EXPECT_EQ(sum->token, L"*");
    EXPECT_EQ(sum->left->token, L"2");
    EXPECT_EQ(sum->right->token, L"+");

    // rand[ a , b ]: the first argument on the right, the last on the left.
    const TermPtr call = parse(L"rand[ 2 , 3 ]");
    EXPECT_EQ(call->token, L"rand[");
    EXPECT_EQ(call->right->token, L"2");
    EXPECT_EQ(call->left->token, L"3");

    const TermPtr oneArgument = parse(L"sin[ TIME ] * 2");
    EXPECT_EQ(oneArgument->token, L"sin[");
    EXPECT_EQ(oneArgument->left->token, L"TIME");
    EXPECT_EQ(oneArgument->right, nullptr);

    // A surplus ")" keeps the depth below 0: no split, an empty node.
    const TermPtr unbalanced = parse(L"2 ) + 3");
    EXPECT_EQ(unbalanced->token, L"");
    EXPECT_EQ(unbalanced->left, nullptr);
    EXPECT_EQ(unbalanced->right, nullptr);
}

TEST_F(TermTest, ParseReplacesAnEarlierTree) {
    Term term;
    term.parse({L"1", L"+", L"2"});
    term.parse({L"(", L"5", L")"});
    EXPECT_EQ(term.token, L"5");
    EXPECT_EQ(term.left, nullptr);
    EXPECT_EQ(term.evaluate(), 5.0);
}

TEST_F(TermTest, RandomIsDrawnOncePerNodeWhenBuilt) {
    const TermPtr term = parse(L"rand[ 10 ]");
    const double value = term->evaluate();
    EXPECT_DOUBLE_EQ(value, 10.0 * kFirstRandom);
    EXPECT_EQ(term->evaluate(), value);
    EXPECT_EQ(term->evaluate(), value);
    // Two nodes were built: the next draw is the third of the sequence.
    resetRandomGenerator();
    randomStep();
    randomStep();
    const uint32_t third = randomStep();
    resetRandomGenerator();
    parse(L"rand[ 10 ]");
    EXPECT_EQ(randomStep(), third);
}

TEST_F(TermTest, RandomBetweenTwoArguments) {
    const TermPtr term = parse(L"rand[ 2 , 3 ]");
    EXPECT_DOUBLE_EQ(term->evaluate(), 2.0 + kFirstRandom);
    // The next term starts after the three nodes of the first.
    resetRandomGenerator();
    for (int i = 0; i < 3; ++i) randomStep();
    const double fourth = randomDouble(0.0, 1.0);
    resetRandomGenerator();
    parse(L"rand[ 2 , 3 ]");
    EXPECT_DOUBLE_EQ(parse(L"rand[ 3 , 2 ]")->evaluate(), 3.0 - fourth);
}

TEST_F(TermTest, RandomArgumentsNestAndTheLastTwoCount) {
    // rand[ 1 , 2 , 3 ]: the right operand is built twice (1, then 2), the
    // left one from 3; every node built draws.
    EXPECT_DOUBLE_EQ(valueOf(L"rand[ 1 , 2 , 3 ]"), 2.0 + kFirstRandom);
    resetRandomGenerator();
    // The inner call's node is the third one built (root, "4", inner call).
    const TermPtr nested = parse(L"rand[ 4 , rand[ 2 ] ]");
    resetRandomGenerator();
    const double r0 = randomDouble(0.0, 1.0);
    randomDouble(0.0, 1.0);
    const double r2 = randomDouble(0.0, 1.0);
    const double inner = 2.0 * r2;
    EXPECT_DOUBLE_EQ(nested->evaluate(), 4.0 + (inner - 4.0) * r0);
}

TEST_F(TermTest, CopyKeepsTokensAndRandomNumbers) {
    const TermPtr original = parse(L"1 + rand[ 5 , rand[ 100 ] ] * ( TIME + 2 )");
    const Term copy(*original);
    const uint32_t next = randomStep();
    resetRandomGenerator();
    parse(L"1 + rand[ 5 , rand[ 100 ] ] * ( TIME + 2 )");
    EXPECT_EQ(randomStep(), next) << "copying drew numbers";

    EXPECT_EQ(copy.evaluate(), original->evaluate());
    EXPECT_NE(copy.left, original->left);
    EXPECT_EQ(copy.right->token, original->right->token);
    EXPECT_EQ(copy.right->random, original->right->random);
    EXPECT_EQ(copy.right->right->random, original->right->right->random);
    EXPECT_DOUBLE_EQ(copy.random, kFirstRandom);
    EXPECT_DOUBLE_EQ(copy.left->random, kSecondRandom);
}

TEST_F(TermTest, RunawayNestingIsCappedInsteadOfOverflowingTheStack) {
    std::wstring chain;
    for (int i = 0; i < 20000; ++i) chain += L"1 + ";
    chain += L"1";
    const TermPtr term = parse(chain);
    const double value = term->evaluate();
    EXPECT_GT(value, 100.0);
    EXPECT_LT(value, 20001.0);
    const Term copy(*term);
    EXPECT_EQ(copy.evaluate(), value);

    std::wstring calls;
    for (int i = 0; i < 20000; ++i) calls += L"sin[";
    calls += L"1";
    EXPECT_LT(std::abs(valueOf(calls)), 1.0);

    // Deep parentheses only strip; that needs no recursion.
    EXPECT_EQ(valueOf(std::wstring(2000, L'(') + L"7" + std::wstring(2000, L')')), 7.0);
}

class TermTimeTest : public TermTest {
protected:
    FakeTickClock clock{1000};
    PerfTimer timer;
};

TEST_F(TermTimeTest, VariablesReadTheTermTimer) {
    const TermPtr time = parse(L"TIME");
    const TermPtr delta = parse(L"D_TIME");
    const TermPtr up = parse(L"TIME_UP");
    const TermPtr deltaUp = parse(L"D_TIME_UP");
    const TermPtr wave = parse(L"2 * sin[ TIME ]");

    clock.advanceMs(500);
    timer.update();
    // Without a timer the variables read 0.
    EXPECT_EQ(time->evaluate(), 0.0);

    setTermTimer(&timer);
    EXPECT_EQ(getTermTimer(), &timer);
    EXPECT_DOUBLE_EQ(time->evaluate(), 0.5);
    EXPECT_DOUBLE_EQ(delta->evaluate(), 0.5);
    EXPECT_DOUBLE_EQ(up->evaluate(), 0.5);
    EXPECT_DOUBLE_EQ(deltaUp->evaluate(), 0.5);
    EXPECT_DOUBLE_EQ(wave->evaluate(), 2.0 * std::sin(0.5));

    // Game time runs at the factor; real time does not.
    timer.setTimeFactor(2.0);
    clock.advanceMs(250);
    timer.update();
    EXPECT_DOUBLE_EQ(time->evaluate(), 1.0);
    EXPECT_DOUBLE_EQ(delta->evaluate(), 0.5);
    EXPECT_DOUBLE_EQ(up->evaluate(), 0.75);
    EXPECT_DOUBLE_EQ(deltaUp->evaluate(), 0.25);
}

TEST_F(TermTimeTest, PauseStopsGameTimeOnly) {
    setTermTimer(&timer);
    clock.advanceMs(1000);
    timer.update();
    timer.setPause(3, true);
    clock.advanceMs(400);
    timer.update();
    EXPECT_DOUBLE_EQ(valueOf(L"TIME"), 1.0);
    EXPECT_EQ(valueOf(L"D_TIME"), 0.0);
    EXPECT_DOUBLE_EQ(valueOf(L"TIME_UP"), 1.4);
    EXPECT_DOUBLE_EQ(valueOf(L"D_TIME_UP"), 0.4);
    EXPECT_DOUBLE_EQ(valueOf(L"( TIME_UP - TIME ) MIN 10"), 0.4);
}

}  // namespace
}  // namespace Orvo
