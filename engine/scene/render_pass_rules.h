#pragma once
// Which render passes a scene object takes part in: a small tree of pass
// names switched on or off (a RENDERPASSES node of the object's
// description). A rule names a pass and switches it, and unless its child
// rules say otherwise all its sub-passes; later rules win over earlier ones.

#include <string>
#include <vector>

namespace Orvo {

class XMLNode;

struct RenderPassRule {
    bool enabled = true;
    std::wstring name;
    std::vector<RenderPassRule> children;
};

class RenderPassRules {
public:
    // Replaces the rules: DEFAULT (flag) is the answer when no rule decides;
    // every child node becomes a rule named after the node (or its PASS
    // attribute), ENABLED (flag) switching it, its children its sub-rules.
    void readConfig(const XMLNode& node);
    // The pass path as a render pass gives it, outermost name first.
    bool isEnabledInPass(const std::vector<std::wstring>& path) const;
    // The reverse of readConfig: DEFAULT, then one child per rule named
    // after its pass with ENABLED and its sub-rules nested inside.
    void writeConfig(XMLNode& node) const;

    bool getDefault() const { return defaultEnabled; }
    const std::vector<RenderPassRule>& getRules() const { return rules; }

private:
    std::vector<RenderPassRule> rules;
    bool defaultEnabled = false;
};

}  // namespace Orvo
