/*
 * Checks how values, attributes and nodes turn text into typed data and back. A property holds its
 * value as text: getters read a number from its start, setters replace it, and the text forms
 * quote it for output, while parse takes it from a token. The node tests build small trees by hand
 * and compare them through lookups or a dump of the whole tree. The value list tests depend on
 * scope, because a list writes its items back to its property when it is destroyed. The last test
 * covers conversion between wide and 8-bit text.
 */
#include "engine/core/xml_node.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <utility>
#include <sstream>
#include <vector>

#include "config_tree_util.h"

using config_test::dumpTree;
using Orvo::XMLAttribute;
using Orvo::XMLNode;
using Orvo::XMLProperty;
using Orvo::XMLValueList;

namespace {

// ------------------------------------------------------------ typed getters

struct IntCase {
    const wchar_t* text;
    int32_t expected;
};

// Leading white space is skipped, then a sign and digits are read up to the first other character.
// So "12px" gives 12, "0x10" stops at the x and gives 0, and "- 3" gives 0 because a blank follows
// the sign. Text without a number is not an error, just 0.
TEST(XMLPropertyGetInt, ReadsLeadingDecimalInteger) {
    const IntCase cases[] = {
        {L"42", 42},
        {L"-17", -17},
        {L"+5", 5},
        {L"  \t\n7", 7},
        {L"12px", 12},
        {L"abc", 0},
        {L"", 0},
        {L"- 3", 0},
        {L"3.9", 3},
        {L"0x10", 0},
        {L"007", 7},
        {L"2147483647", INT32_MAX},
        {L"-2147483648", INT32_MIN},
        // Out of range saturates like the C library's conversion.
        {L"2147483648", INT32_MAX},
        {L"-99999999999", INT32_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XMLProperty(std::wstring(c.text)).getInt(), c.expected) << c.text;
    }
}

// The result is whether the leading integer differs from 0. Words have no digits and count as 0,
// so even "true" is false, while "1abc" is true.
TEST(XMLPropertyGetBool, OnlyIntegersCount) {
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"1", true},     {L"2", true},     {L"-1", true}, {L"0", false},
        {L"true", false}, {L"TRUE", false}, {L"", false},  {L"1abc", true},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(XMLProperty(std::wstring(text)).getBool(), expected) << text;
}

struct UIntCase {
    const wchar_t* text;
    int base;  // -1: getUInt, -16: getHex, else getUIntBase(base)
    uint32_t expected;
};

// Base 0 lets the prefix decide: "0x10" is 16, "010" is octal 8 and "10" is ten. The hex getter
// takes digits in either case, with or without the 0x prefix.
TEST(XMLPropertyGetUInt, FollowsUnsignedConversionRules) {
    const UIntCase cases[] = {
        {L"123", -1, 123u},
        {L" 99 bottles", -1, 99u},
        {L"-1", -1, 4294967295u},  // a minus negates modulo 2^32
        {L"-2", -1, 4294967294u},
        {L"4294967295", -1, 4294967295u},
        {L"4294967296", -1, 4294967295u},  // saturates
        {L"99999999999", -1, 4294967295u},
        {L"x", -1, 0u},
        {L"FF", -16, 255u},
        {L"ff", -16, 255u},
        {L"0xff", -16, 255u},
        {L"0XFF", -16, 255u},
        {L"1F zz", -16, 31u},
        {L"g", -16, 0u},
        {L"0x10", 0, 16u},
        {L"010", 0, 8u},
        {L"10", 0, 10u},
        {L"17", 8, 15u},
        {L"101", 2, 5u},
        {L"z", 36, 35u},
    };
    for (const auto& c : cases) {
        XMLProperty p{std::wstring(c.text)};
        // The negative bases are only marks in the table that pick a getter; they never reach
        // getUIntBase.
        const uint32_t got = c.base == -1 ? p.getUInt() : c.base == -16 ? p.getHex() : p.getUIntBase(c.base);
        EXPECT_EQ(got, c.expected) << c.text << " base " << c.base;
    }
}

// The longest valid number at the start counts. An exponent without digits is dropped, so "1e+" is
// 1, and a comma ends the number, so "3,5" is 3.
TEST(XMLPropertyGetDouble, ReadsDecimalFloatingPointWithDot) {
    const std::pair<const wchar_t*, double> cases[] = {
        {L"1.5", 1.5},
        {L"  -2.5e3x", -2500.0},
        {L".5", 0.5},
        {L"5.", 5.0},
        {L"1e", 1.0},
        {L"1e+", 1.0},
        {L"2E-2", 0.02},
        {L"abc", 0.0},
        {L"", 0.0},
        {L"3,5", 3.0},
        {L"+7", 7.0},
        {L"12px", 12.0},
        // Infinities and NaNs by name are no numbers in data.
        {L"inf", 0.0},
        {L"-INF", 0.0},
        {L"nan", 0.0},
        {L"Infinity", 0.0},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_DOUBLE_EQ(XMLProperty(std::wstring(text)).getDouble(), expected) << text;
    }
    // Compared exactly, so the result has to be the very float that the literal 0.1f denotes.
    EXPECT_EQ(XMLProperty(L"0.1").getFloat(), 0.1f);
    // 1e40 lies beyond the range of a float, so the expected value is whatever the cast from
    // double makes of it.
    EXPECT_EQ(XMLProperty(L"1e40").getFloat(), static_cast<float>(1e40));
}

// ------------------------------------------------------------ typed setters

TEST(XMLPropertySetters, WriteTheCanonicalText) {
    // One property serves all rows, so each setter also has to replace the text left by the row
    // before, whatever its length.
    XMLProperty p;
    const std::pair<std::function<void()>, const wchar_t*> cases[] = {
        {[&] { p.setBool(true); }, L"1"},
        {[&] { p.setBool(false); }, L"0"},
        {[&] { p.setInt(-42); }, L"-42"},
        {[&] { p.setInt(INT32_MIN); }, L"-2147483648"},
        {[&] { p.setUInt(4294967295u); }, L"4294967295"},
        {[&] { p.setHex(255); }, L"ff"},
        {[&] { p.setHex(0); }, L"0"},
        {[&] { p.setHex(0xDEADBEEF); }, L"deadbeef"},
        {[&] { p.setFloat(1.0f); }, L"1"},
        {[&] { p.setFloat(0.5f); }, L"0.5"},
        {[&] { p.setFloat(0.1f); }, L"0.1"},
        {[&] { p.setFloat(1.0f / 3.0f); }, L"0.333333"},
        {[&] { p.setFloat(1234.567f); }, L"1234.57"},
        {[&] { p.setFloat(123456.0f); }, L"123456"},
        {[&] { p.setFloat(-0.5f); }, L"-0.5"},
        {[&] { p.setFloat(0.0001f); }, L"0.0001"},
        {[&] { p.setDouble(3.14159265); }, L"3.14159"},
        {[&] { p.setDouble(0.0); }, L"0"},
    };
    for (const auto& [set, expected] : cases) {
        set();
        EXPECT_EQ(p.getValue(), expected);
    }
}

// Six significant digits are kept, so 1e6, which needs seven places before the point, goes to the
// exponent form, while 123456 in the table above does not. At the small end 0.0001 is still
// written plainly and 0.00001 is not.
TEST(XMLPropertySetters, LargeAndSmallNumbersUseExponentNotation) {
    // The exponent's digit count is ours to choose; the reader takes any.
    XMLProperty p;
    p.setFloat(1e6f);
    // Only the start is compared, which leaves the length of the exponent open; reading the number
    // back checks the rest.
    EXPECT_EQ(p.getValue().substr(0, 3), L"1e+");
    EXPECT_DOUBLE_EQ(p.getDouble(), 1e6);
    p.setDouble(0.00001);
    EXPECT_EQ(p.getValue().substr(0, 3), L"1e-");
    EXPECT_DOUBLE_EQ(p.getDouble(), 0.00001);
    // The text keeps 1.23457 times ten to the sixth, which reads back as 1234570.
    p.setDouble(1234567.0);  // only six significant digits survive
    EXPECT_DOUBLE_EQ(p.getDouble(), 1234570.0);
}

TEST(XMLPropertySetters, FloatDigitsKeepsThePoint) {
    const struct {
        float value;
        short digits;
        const wchar_t* expected;
    } cases[] = {
        {2.0f, 3, L"2."},          {0.5f, 3, L"0.5"},      {0.1f, 3, L"0.1"},     {123.0f, 3, L"123."},
        {1.23456f, 3, L"1.23"},    {-2.5f, 2, L"-2.5"},    {0.0f, 3, L"0."},      {99.96f, 3, L"100."},
        {1234.0f, 3, L"1.23e+03"}, {999.9f, 3, L"1.e+03"}, {0.05f, 3, L"5.e-02"}, {1.5f, 1, L"2."},
        {1.5f, 0, L"2."},  // fewer than one digit is taken as one
    };
    for (const auto& c : cases) {
        XMLProperty p;
        p.setFloatDigits(c.value, c.digits);
        EXPECT_EQ(p.getValue(), c.expected) << c.value << " with " << c.digits;
    }
    // The second argument has to be a short to pick the constructor that takes a digit count.
    EXPECT_EQ(XMLProperty(2.0f, short{3}).getValue(), L"2.");
}

TEST(XMLPropertyConstructors, SetTheValueLikeTheSetters) {
    EXPECT_EQ(XMLProperty().getValue(), L"");
    EXPECT_EQ(XMLProperty(L"abc").getValue(), L"abc");  // a literal must not pick the bool form
    EXPECT_EQ(XMLProperty(int32_t{-3}).getValue(), L"-3");
    EXPECT_EQ(XMLProperty(uint32_t{7}).getValue(), L"7");
    EXPECT_EQ(XMLProperty(1.5f).getValue(), L"1.5");
    EXPECT_EQ(XMLProperty(0.25).getValue(), L"0.25");
    EXPECT_EQ(XMLProperty(true).getValue(), L"1");

    EXPECT_EQ(XMLAttribute(L"N").toString(), L"N=\"\"");
    EXPECT_EQ(XMLAttribute(L"N", L"v").toString(), L"N=\"v\"");
    EXPECT_EQ(XMLAttribute(L"N", std::wstring(L"w")).getValue(), L"w");
    EXPECT_EQ(XMLAttribute(L"N", int32_t{-1}).getValue(), L"-1");
    // 4000000000 is above INT32_MAX, so a detour through a signed integer would show as a negative
    // number.
    EXPECT_EQ(XMLAttribute(L"N", uint32_t{4000000000u}).getValue(), L"4000000000");
    EXPECT_EQ(XMLAttribute(L"N", 0.5f).getValue(), L"0.5");
    EXPECT_EQ(XMLAttribute(L"N", 2.0).getValue(), L"2");
    EXPECT_EQ(XMLAttribute(L"N", false).getValue(), L"0");
}

TEST(XMLPropertyValue, SetValueAndCopy) {
    XMLProperty p(L"x");
    p.setValue(p.getValue());  // assigning to itself changes nothing
    EXPECT_EQ(p.getValue(), L"x");
    std::wstring copy = p.copyValue();
    copy += L"y";
    EXPECT_EQ(p.getValue(), L"x");
}

// ------------------------------------------------------------ text forms

TEST(XMLPropertyTextForm, ValueIsQuotedWithBarsAndBarRunsGetOneMore) {
    // A run of bars in the value grows by one, so "a||b" is written with three bars in the middle.
    // At the start the opening bar comes on top: "|a" begins with three. Quotes and angle brackets
    // pass through unchanged.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"", L"\"||\""},
        {L"abc", L"\"|abc|\""},
        {L"a|b", L"\"|a||b|\""},
        {L"a||b", L"\"|a|||b|\""},
        {L"|a", L"\"|||a|\""},
        {L"||a", L"\"||||a|\""},
        // A run at the end gets its extra bar from the closing bar.
        {L"a|", L"\"|a||\""},
        {L"||", L"\"||||\""},
        {L"say \"hi\" <b>", L"\"|say \"hi\" <b>|\""},
    };
    for (const auto& [value, text] : cases) {
        // The three ways of writing have to agree on the same text, so each row goes through all
        // of them.
        XMLProperty p{std::wstring(value)};
        EXPECT_EQ(p.toString(), text);
        std::wostringstream wide;
        EXPECT_TRUE(p.write(wide));
        EXPECT_EQ(wide.str(), text);
        std::ostringstream bytes;
        EXPECT_TRUE(p.writeUTF16(bytes));
        // The first two bytes of the helper's result are cut off, because a single value is
        // written without any file start.
        EXPECT_EQ(bytes.str(), config_test::utf16File(text).substr(2));
    }
}

// Unlike a plain value, an attribute puts no bars around its text and does not lengthen those
// inside it.
TEST(XMLAttributeTextForm, NameEqualsQuotedValueUnescaped) {
    XMLAttribute a(L"NAME", L"a|b");
    EXPECT_EQ(a.toString(), L"NAME=\"a|b\"");
    std::wostringstream wide;
    EXPECT_TRUE(a.write(wide));
    EXPECT_EQ(wide.str(), L"NAME=\"a|b\"");
    std::ostringstream bytes;
    EXPECT_TRUE(a.writeUTF16(bytes));
    // Each character takes two bytes, low byte first. The length of 20 is given because the string
    // would otherwise end at its first zero byte.
    EXPECT_EQ(bytes.str(), std::string("N\0A\0M\0E\0=\0\"\0a\0|\0b\0\"\0", 20));
}

TEST(XMLPropertyParse, TakesOnlyTheMatchingTokenKind) {
    // The places matter below: 0 is a tag, 1 a value, 2 an attribute, and 9 lies past the end.
    const Orvo::XMLTokenList tokens = {
        {L"A", Orvo::XML_TOKEN_TAG},
        {L"v", Orvo::XML_TOKEN_VALUE},
        {L"  X  =\"1\"", Orvo::XML_TOKEN_ATTRIBUTE},
    };
    XMLProperty p(L"old");
    EXPECT_FALSE(p.parse(tokens, 0));
    EXPECT_FALSE(p.parse(tokens, 2));
    EXPECT_FALSE(p.parse(tokens, 9));
    // A refused token, whether of the wrong kind or out of range, leaves the old value in place.
    EXPECT_EQ(p.getValue(), L"old");
    EXPECT_TRUE(p.parse(tokens, 1));
    EXPECT_EQ(p.getValue(), L"v");

    XMLAttribute a(L"keep", L"old");
    EXPECT_FALSE(a.parse(tokens, 1));
    EXPECT_EQ(a.name, L"keep");
    EXPECT_TRUE(a.parse(tokens, 2));
    EXPECT_EQ(a.name, L"X");
    EXPECT_EQ(a.getValue(), L"1");
}

// Later equals signs belong to the value, so "a=b" survives whole. A quote is dropped only if it
// is the very first or last character after the split: with a blank before the opening quote, that
// quote stays and only the closing one goes. Three quotes in a row leave one.
TEST(XMLAttributeParse, SplitsAtFirstEqualsAndStripsOneQuoteEachSide) {
    const struct {
        const wchar_t* token;
        const wchar_t* name;
        const wchar_t* value;
    } cases[] = {
        {L"X=\"1\"", L"X", L"1"},     {L"  X  =\"1\"", L"X", L"1"},
        {L"\tX=\"1\"", L"\tX", L"1"},  // only blanks are trimmed
        {L"X= \"1\"", L"X", L" \"1"}, {L"X=1", L"X", L"1"},
        {L"X=\"\"", L"X", L""},       {L"X=\"a=b\"", L"X", L"a=b"},
        {L"X=\"\"\"", L"X", L"\""},   {L"=\"v\"", L"", L"v"},
    };
    for (const auto& c : cases) {
        XMLAttribute a;
        EXPECT_TRUE(a.parse({{c.token, Orvo::XML_TOKEN_ATTRIBUTE}}, 0)) << c.token;
        EXPECT_EQ(a.name, c.name) << c.token;
        EXPECT_EQ(a.getValue(), c.value) << c.token;
    }
}

// ------------------------------------------------------------ nodes

// R has children A, B, A, C, A (in that order), each with an attribute I
// holding its position.
XMLNode makeChildren() {
    XMLNode root(L"R");
    const wchar_t* names[] = {L"A", L"B", L"A", L"C", L"A"};
    int32_t i = 0;
    for (const wchar_t* n : names) {
        XMLNode& child = root.addChild(n);
        child.addAttribute(L"I", i++);
    }
    return root;
}

// The number counts only children that match the name, so the A with number 2 is the child at
// position 4. An empty name matches any child, a negative number is taken as 0, and names are
// compared with case.
TEST(XMLNodeLookup, GetChildByNameAndPosition) {
    XMLNode root = makeChildren();
    const struct {
        const wchar_t* name;
        int32_t n;
        const wchar_t* position;  // nullptr: no child
    } cases[] = {
        {L"", 0, L"0"},  {L"", 1, L"1"},     {L"", 4, L"4"},     {L"", 5, nullptr},  {L"", -3, L"0"},
        {L"A", 0, L"0"}, {L"A", 1, L"2"},    {L"A", 2, L"4"},    {L"A", 3, nullptr}, {L"A", -1, L"0"},
        {L"B", 0, L"1"}, {L"B", 1, nullptr}, {L"a", 0, nullptr}, {L"D", 0, nullptr},
    };
    for (const auto& c : cases) {
        const XMLNode* child = root.getChild(c.name, c.n);
        const XMLNode* constChild = static_cast<const XMLNode&>(root).getChild(c.name, c.n);
        // The const and the plain overload have to find the same object, not merely an equal one.
        EXPECT_EQ(child, constChild);
        if (c.position == nullptr) {
            EXPECT_EQ(child, nullptr) << c.name << " " << c.n;
        } else {
            ASSERT_NE(child, nullptr) << c.name << " " << c.n;
            EXPECT_EQ(child->findAttribute(L"I")->getValue(), c.position) << c.name << " " << c.n;
        }
    }
    EXPECT_EQ(root.countChildren(L""), 5u);
    EXPECT_EQ(root.countChildren(L"A"), 3u);
    EXPECT_EQ(root.countChildren(L"C"), 1u);
    EXPECT_EQ(root.countChildren(L"c"), 0u);
}

// The walk is measured against getChild called with 0, 1, 2 and so on until it returns null. For
// "A" that is positions 0, 2 and 4; "a" and "D" give an empty walk.
TEST(XMLNodeLookup, ChildrenNamedWalksTheChildrenGetChildFinds) {
    XMLNode root = makeChildren();
    const XMLNode& constRoot = root;
    for (const wchar_t* name : {L"", L"A", L"B", L"C", L"a", L"D"}) {
        std::vector<const XMLNode*> expected;
        for (int32_t i = 0; const XMLNode* child = root.getChild(name, i); ++i) expected.push_back(child);
        std::vector<const XMLNode*> walked, constWalked;
        for (XMLNode& child : root.childrenNamed(name)) walked.push_back(&child);
        // The name is passed as a temporary string here, so the walk cannot count on the caller to
        // keep it.
        for (const XMLNode& child : constRoot.childrenNamed(std::wstring(name))) constWalked.push_back(&child);
        EXPECT_EQ(walked, expected) << name;
        EXPECT_EQ(constWalked, expected) << name;
    }
    const XMLNode empty(L"EMPTY");
    const auto& none = empty.childrenNamed(L"A");
    EXPECT_TRUE(none.begin() == none.end());
}

// Adding a second attribute of the same name is allowed and replaces nothing; the later one is
// just not found by name. A shorter name such as "NAM" does not match as a prefix.
TEST(XMLNodeLookup, FindAttributeIsExactAndTakesTheFirst) {
    XMLNode node(L"N");
    node.addAttribute(L"NAME", L"first");
    node.addAttribute(L"NAME", L"second");
    node.addAttribute(L"NAMES", L"third");
    ASSERT_NE(node.findAttribute(L"NAME"), nullptr);
    EXPECT_EQ(node.findAttribute(L"NAME")->getValue(), L"first");
    EXPECT_EQ(node.findAttribute(L"name"), nullptr);
    EXPECT_EQ(node.findAttribute(L"NAM"), nullptr);
    EXPECT_EQ(node.findAttribute(L"NAMES")->getValue(), L"third");
    EXPECT_EQ(std::as_const(node).findAttribute(L"NAME"), node.findAttribute(L"NAME"));
}

TEST(XMLNodeLookup, ValuesByIndex) {
    XMLNode node(L"N");
    EXPECT_EQ(node.getValueCount(), 0u);
    EXPECT_EQ(node.getValue(0), nullptr);
    node.addValue(L"a");
    node.addValue(L"b");
    EXPECT_EQ(node.getValueCount(), 2u);
    EXPECT_EQ(node.getValue(1)->getValue(), L"b");
    EXPECT_EQ(node.getValue(2), nullptr);
    // The largest index must fail like any other one past the end, with no wrap to a valid place.
    EXPECT_EQ(node.getValue(4294967295u), nullptr);
}

TEST(XMLNodeLifetime, ClearLeavesAnEmptyUnnamedNode) {
    XMLNode node = makeChildren();
    node.addValue(L"v");
    node.addAttribute(L"X", L"1");
    EXPECT_FALSE(node.isEmpty());
    node.clear();
    EXPECT_TRUE(node.isEmpty());
    // The name is checked on its own, because isEmpty does not look at it.
    EXPECT_EQ(node.name, L"");
    EXPECT_EQ(node.countChildren(L""), 0u);
    EXPECT_EQ(node.getValueCount(), 0u);
}

// One attribute, value or child is enough to make a node count as filled, even if that item is
// itself blank.
TEST(XMLNodeLifetime, IsEmptyIgnoresTheName) {
    XMLNode node(L"NAME");
    EXPECT_TRUE(node.isEmpty());
    node.addAttribute(std::make_unique<XMLAttribute>(L"X"));
    EXPECT_FALSE(node.isEmpty());
    XMLNode withValue;
    withValue.addValue(std::make_unique<XMLProperty>());
    EXPECT_FALSE(withValue.isEmpty());
    XMLNode withChild;
    withChild.addChild(std::make_unique<XMLNode>());
    EXPECT_FALSE(withChild.isEmpty());
}

TEST(XMLNodeLifetime, DeepCopyIsIndependent) {
    XMLNode source = makeChildren();
    source.addValue(L"v");
    source.getChild(L"B")->addValue(L"inner");
    source.addAttribute(L"X", L"1");

    XMLNode copy(source);
    EXPECT_EQ(dumpTree(copy), dumpTree(source));
    // The copy is changed in each kind of part: a value, a value deeper down, an attribute and a
    // name. Any part shared with the source would show in the dump below.
    copy.getValue(0)->setValue(L"changed");
    copy.getChild(L"B")->getValue(0)->setValue(L"changed");
    copy.findAttribute(L"X")->setValue(L"2");
    // Number 2 among the children named A is the last child, the one with I=4.
    copy.getChild(L"A", 2)->name = L"Z";
    EXPECT_EQ(dumpTree(source), L"R{@X=1 'v' A{@I=0} B{@I=1 'inner'} A{@I=2} C{@I=3} A{@I=4}}");
    EXPECT_NE(copy.getChild(L"B"), source.getChild(L"B"));

    // The target starts with a name and a value of its own, so that leftovers of the old content
    // would show in the dump.
    XMLNode assigned(L"OLD");
    assigned.addValue(L"gone");
    assigned = source;
    EXPECT_EQ(dumpTree(assigned), dumpTree(source));
    // clear also drops the name, so a child shared between the two trees would have lost its name
    // in the source as well.
    assigned.getChild(L"C")->clear();
    EXPECT_EQ(source.getChild(L"C")->name, L"C");
}

TEST(XMLNodeLifetime, AssigningASubtreeToItsAncestorWorks) {
    XMLNode root = makeChildren();
    root.getChild(L"B")->addChild(L"DEEP");
    // The node on the right is owned by the one on the left. Its content has to be secured before
    // the old children are deleted, or the assignment would read a destroyed node.
    root = *root.getChild(L"B");
    EXPECT_EQ(dumpTree(root), L"B{@I=1 DEEP{}}");
    const XMLNode& same = root;
    root = same;  // self-assignment keeps the tree
    EXPECT_EQ(dumpTree(root), L"B{@I=1 DEEP{}}");
}

// ------------------------------------------------------------ value lists

TEST(XMLValueListTest, SplitsIntoNonEmptyPiecesAndNormalisesOnDestruction) {
    // "1,,2," splits into 1, an empty piece, 2 and another empty piece; the two filled ones are
    // kept and joined again as "1,2". A value made only of separators has no items and ends up
    // empty.
    const struct {
        const wchar_t* value;
        wchar_t separator;
        uint32_t count;
        const wchar_t* after;
    } cases[] = {
        {L"1,,2,", L',', 2, L"1,2"}, {L"a  b ", L' ', 2, L"a b"},     {L",,,", L',', 0, L""},
        {L"", L',', 0, L""},         {L"single", L',', 1, L"single"}, {L" x y z", L' ', 3, L"x y z"},
    };
    for (const auto& c : cases) {
        XMLProperty p{std::wstring(c.value)};
        {
            // The inner block ends the list's life, and with it comes the write that the check
            // after the block looks for.
            XMLValueList list = p.getList(c.separator);
            EXPECT_EQ(list.getItemCount(), c.count) << c.value;
            EXPECT_EQ(p.getValue(), c.value);  // untouched while the view lives
        }
        EXPECT_EQ(p.getValue(), c.after) << c.value;
    }
}

TEST(XMLValueListTest, ItemsInsertAndWriteBack) {
    XMLAttribute a(L"LIST", L"1 2 3");
    {
        XMLValueList list(a, L' ');
        EXPECT_EQ(list.getItem(0)->getInt(), 1);
        EXPECT_EQ(list.getItem(2)->getInt(), 3);
        EXPECT_EQ(list.getItem(3), nullptr);
        // The list starts as 1 2 3. Inserting at 0 gives first 1 2 3, an index past the end
        // appends last, and index 2 puts mid between 1 and 2. Item 1 is then the old 1, which
        // becomes 10.
        list.insertItem(new XMLProperty(L"first"), 0);
        list.insertItem(new XMLProperty(L"last"), 4294967295u);
        list.insertItem(new XMLProperty(L"mid"), 2);
        list.getItem(1)->setInt(10);
        list.writeBack();
        EXPECT_EQ(a.getValue(), L"first 10 mid 2 3 last");
        // Six items are present, so index 7 is past the end and appends. This comes after
        // writeBack, so only the write on destruction can bring it into the attribute.
        list.insertItem(new XMLProperty(L"end"), 7);
    }
    EXPECT_EQ(a.getValue(), L"first 10 mid 2 3 last end");
}

// ------------------------------------------------------------ 8-bit text

TEST(TextConversion, WindowsCodePageRoundTrip) {
    // In this code page the euro sign is the single byte 80 hex. The literals are split before the
    // e, which would otherwise be read as another hex digit of the escape in front of it.
    EXPECT_EQ(Orvo::toNarrow(L"Gr\u00FC\u00DFe \u20AC"),
              "Gr\xFC\xDF"
              "e \x80");
    EXPECT_EQ(Orvo::toWide("Gr\xFC\xDF"
                           "e \x80"),
              L"Gr\u00FC\u00DFe \u20AC");
    EXPECT_EQ(Orvo::toNarrow(L"a\u4E2Db"), "a b");  // unmappable becomes a blank
    EXPECT_EQ(Orvo::toNarrow(L""), "");
    EXPECT_EQ(Orvo::toWide(""), L"");
    // The result ends at the first zero.
    EXPECT_EQ(Orvo::toNarrow(std::wstring(L"ab\0cd", 5)), "ab");
    // The explicit length of 5 gets the zero and the letters behind it into the string; without it
    // the string would end at "ab" anyway and prove nothing.
    EXPECT_EQ(Orvo::toWide(std::string("ab\0cd", 5)), L"ab");
}

}  // namespace
