#include "engine/scene/render_pass_rules.h"

#include "engine/core/xml_node.h"

namespace Orvo {

namespace {

enum class Verdict { Undecided, Accept, Reject };

bool readFlag(const XMLNode& node, const wchar_t* name, bool fallback) {
    const XMLAttribute* attribute = node.findAttribute(name);
    return attribute ? attribute->getBool() : fallback;
}

RenderPassRule readRule(const XMLNode& node) {
    RenderPassRule rule;
    rule.name = node.name.str();
    if (const XMLAttribute* pass = node.findAttribute(L"PASS")) rule.name = pass->copyValue();
    rule.enabled = readFlag(node, L"ENABLED", true);
    for (uint32_t i = 0; i < node.countChildren(L""); ++i)
        rule.children.push_back(readRule(*node.getChild(L"", int32_t(i))));
    return rule;
}

Verdict matchRules(const std::vector<RenderPassRule>& rules, const std::vector<std::wstring>& path, std::size_t depth);

Verdict matchRule(const RenderPassRule& rule, const std::vector<std::wstring>& path, std::size_t depth) {
    if (rule.name != path[depth]) return Verdict::Undecided;
    if (!rule.enabled) return Verdict::Reject;
    if (depth + 1 == path.size() || rule.children.empty()) return Verdict::Accept;
    const Verdict children = matchRules(rule.children, path, depth + 1);
    return children == Verdict::Undecided ? Verdict::Accept : children;
}

// The last rule that decides wins.
Verdict matchRules(const std::vector<RenderPassRule>& rules, const std::vector<std::wstring>& path, std::size_t depth) {
    for (auto rule = rules.rbegin(); rule != rules.rend(); ++rule) {
        const Verdict verdict = matchRule(*rule, path, depth);
        if (verdict != Verdict::Undecided) return verdict;
    }
    return Verdict::Undecided;
}

}  // namespace

void RenderPassRules::readConfig(const XMLNode& node) {
    rules.clear();
    defaultEnabled = readFlag(node, L"DEFAULT", false);
    for (uint32_t i = 0; i < node.countChildren(L""); ++i) rules.push_back(readRule(*node.getChild(L"", int32_t(i))));
}

bool RenderPassRules::isEnabledInPass(const std::vector<std::wstring>& path) const {
    // An empty path names no pass: only the default can answer.
    if (rules.empty() || path.empty()) return defaultEnabled;
    const Verdict verdict = matchRules(rules, path, 0);
    return verdict == Verdict::Undecided ? defaultEnabled : verdict == Verdict::Accept;
}

}  // namespace Orvo
