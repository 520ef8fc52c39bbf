#pragma once
// The COMBINATION link: fires its own sub-links (one per GUIMENULINK child,
// any kind), each with its own delay and limit, then does the base action.
// The sub-links belong to it alone: they are no candidates of the manager
// and are never bound; their delays run down only through this link's
// update, that is while it is a candidate.
#include <vector>

#include "engine/gui/menu/gui_menu_link.h"

namespace Orvo {

class GUIMenuCombinationN : public GUIMenuLinkN {
public:
    ~GUIMenuCombinationN() override;

    void readConfig(XMLNode& node) override;
    void update(double dt) override;
    bool execute() override;

    const std::vector<GUIMenuLinkN*>& getSubLinks() const { return subLinks; }

private:
    // One reference each.
    std::vector<GUIMenuLinkN*> subLinks;
};

}  // namespace Orvo
