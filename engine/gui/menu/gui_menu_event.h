#pragma once
// A named menu event of the menus file (GUIEVENT). Links emit it through
// their CALL_EVENTS list; the game connects to it by name.
#include "engine/core/named_object.h"
#include "engine/core/sigslot.h"

namespace Orvo {

class GUIMenuLinkN;

class GUIMenuEventN : public NamedObject {
public:
    // Named by the node's NAME attribute, else by its id.
    explicit GUIMenuEventN(XMLNode& node) : NamedObject(node) {}
    explicit GUIMenuEventN(const std::wstring& name) : NamedObject(name) {}

    // Emitted with the link that names the event.
    sigslot::signal1<GUIMenuLinkN&> called;
};

}  // namespace Orvo
