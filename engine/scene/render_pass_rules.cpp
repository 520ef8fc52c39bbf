/*
 * Builds a tree of pass rules from XML, answers from it whether a pass path is enabled, and writes
 * it back as XML. A query walks path and tree in step, one name per level. It carries a three-way
 * verdict, so a level that finds no match leaves the answer to an earlier rule, the enclosing rule
 * or finally the default.
 */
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
    // The index is in range: isEnabledInPass turns empty paths away, and the recursion goes deeper
    // only while names are left. A differing name is the one case in which a rule stays undecided.
    if (rule.name != path[depth]) return Verdict::Undecided;
    // Comes before the children are asked, so an enabled sub-rule cannot switch a sub-pass back on
    // under a disabled rule.
    if (!rule.enabled) return Verdict::Reject;
    if (depth + 1 == path.size() || rule.children.empty()) return Verdict::Accept;
    const Verdict children = matchRules(rule.children, path, depth + 1);
    // With A enabled and its child B disabled, the path A, B is rejected, while A, C finds no
    // sub-rule and takes A's own acceptance.
    return children == Verdict::Undecided ? Verdict::Accept : children;
}

// The last rule that decides wins.
Verdict matchRules(const std::vector<RenderPassRule>& rules, const std::vector<std::wstring>& path, std::size_t depth) {
    // Walking backwards lets the first verdict found be that of the last matching rule.
    for (auto rule = rules.rbegin(); rule != rules.rend(); ++rule) {
        const Verdict verdict = matchRule(*rule, path, depth);
        if (verdict != Verdict::Undecided) return verdict;
    }
    return Verdict::Undecided;
}

}  // namespace

void RenderPassRules::readConfig(const XMLNode& node) {
    rules.clear();
    // A missing DEFAULT means off, whereas a rule without ENABLED is on.
    defaultEnabled = readFlag(node, L"DEFAULT", false);
    for (uint32_t i = 0; i < node.countChildren(L""); ++i) rules.push_back(readRule(*node.getChild(L"", int32_t(i))));
}

bool RenderPassRules::isEnabledInPass(const std::vector<std::wstring>& path) const {
    // An empty path names no pass: only the default can answer.
    if (rules.empty() || path.empty()) return defaultEnabled;
    const Verdict verdict = matchRules(rules, path, 0);
    return verdict == Verdict::Undecided ? defaultEnabled : verdict == Verdict::Accept;
}

namespace {

// A name a tag can hold: letters, digits and underscores.
bool plainTagName(const std::wstring& name) {
    if (name.empty()) return false;
    for (const wchar_t c : name)
        if (!((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_'))
            return false;
    return true;
}

void writeRule(XMLNode& parent, const RenderPassRule& rule) {
    XMLNode& node = parent.addChild(L"RENDERPASS");
    // Any other name would break the tag: it goes into PASS instead.
    if (plainTagName(rule.name))
        node.setName(rule.name);
    else
        node.addAttribute(L"PASS", rule.name);
    node.addAttribute(L"ENABLED", rule.enabled);
    for (const RenderPassRule& child : rule.children) writeRule(node, child);
}

}  // namespace

void RenderPassRules::writeConfig(XMLNode& node) const {
    node.addAttribute(L"DEFAULT", defaultEnabled);
    for (const RenderPassRule& rule : rules) writeRule(node, rule);
}

}  // namespace Orvo
