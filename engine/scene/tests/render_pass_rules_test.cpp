// Render-pass rules read from a RENDERPASSES node and asked for pass paths.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/scene/render_pass_rules.h"

namespace {

// Reads rules from text. The checks are EXPECT because the function returns a value, which ASSERT
// doesn't allow; the name check makes sure the rules are read from the outer tag.
Orvo::RenderPassRules rulesFrom(const std::wstring& text) {
    // The text's outer tag is read into the node itself.
    Orvo::XMLNode node;
    EXPECT_TRUE(Orvo::loadConfigText(node, text));
    EXPECT_EQ(node.name.str(), L"RENDERPASSES");
    Orvo::RenderPassRules rules;
    rules.readConfig(node);
    return rules;
}

TEST(RenderPassRules, PathsAgainstRuleTrees) {
    using Path = std::vector<std::wstring>;
    struct Case {
        const char* name;
        std::wstring description;
        Path path;
        bool expected;
    };
    // A rule without ENABLED switches its pass on, and a path takes the setting of the deepest
    // rule that matches it. With DEFAULT off, {A, C} is still on: A matches, C has no rule of its
    // own, so A's setting stands. For {A, B} the rule for B overrides A's.
    const Case cases[] = {
        {"no rules, default off", L"<RENDERPASSES></RENDERPASSES>", {L"SHADOW"}, false},
        {"no rules, default on", L"<RENDERPASSES DEFAULT=\"1\"></RENDERPASSES>", {L"SHADOW"}, true},
        {"one pass switched off",
         L"<RENDERPASSES DEFAULT=\"1\"><SHADOW ENABLED=\"0\"></SHADOW></RENDERPASSES>",
         {L"SHADOW"},
         false},
        {"another pass keeps the default",
         L"<RENDERPASSES DEFAULT=\"1\"><SHADOW ENABLED=\"0\"></SHADOW></RENDERPASSES>",
         {L"WATER"},
         true},
        {"sub-pass switched off", L"<RENDERPASSES><A><B ENABLED=\"0\"></B></A></RENDERPASSES>", {L"A", L"B"}, false},
        {"sibling sub-pass on with its parent",
         L"<RENDERPASSES><A><B ENABLED=\"0\"></B></A></RENDERPASSES>",
         {L"A", L"C"},
         true},
        {"the parent alone is on", L"<RENDERPASSES><A><B ENABLED=\"0\"></B></A></RENDERPASSES>", {L"A"}, true},
        {"the later rule wins", L"<RENDERPASSES><A></A><A ENABLED=\"0\"></A></RENDERPASSES>", {L"A"}, false},
        {"the later rule wins, other way", L"<RENDERPASSES><A ENABLED=\"0\"></A><A></A></RENDERPASSES>", {L"A"}, true},
        {"PASS names the rule",
         L"<RENDERPASSES><RULE PASS=\"Z BUFFER\" ENABLED=\"0\"></RULE></RENDERPASSES>",
         {L"Z BUFFER"},
         false},
        {"names compare exactly", L"<RENDERPASSES DEFAULT=\"1\"><a ENABLED=\"0\"></a></RENDERPASSES>", {L"A"}, true},
        {"an empty path takes the default", L"<RENDERPASSES><A></A></RENDERPASSES>", {}, false},
    };
    for (const Case& c : cases) {
        // Adds the case's name to any failure below, including those raised inside rulesFrom.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rulesFrom(c.description).isEnabledInPass(c.path), c.expected);
    }
}

TEST(RenderPassRules, ReadingReplacesEarlierRules) {
    Orvo::RenderPassRules rules = rulesFrom(L"<RENDERPASSES><A ENABLED=\"0\"><B></B></A></RENDERPASSES>");
    ASSERT_EQ(rules.getRules().size(), 1u);
    // B is kept below A, not as a second top-level rule.
    EXPECT_EQ(rules.getRules()[0].children.size(), 1u);
    Orvo::XMLNode node;
    ASSERT_TRUE(Orvo::loadConfigText(node, L"<RENDERPASSES DEFAULT=\"1\"></RENDERPASSES>"));
    // Reads into the same object again. The old rule had A switched off, so A being on afterwards
    // shows that both the rule list and the default were replaced, not merged.
    rules.readConfig(node);
    EXPECT_TRUE(rules.getRules().empty());
    EXPECT_TRUE(rules.isEnabledInPass({L"A"}));
}

}  // namespace
