#pragma once

// One tooltip parameter set of a window: which text its tooltip shows (a
// language text or a literal), which tooltip window shows it, whether it is
// enabled and after which delay. A listener may rewrite the text at the
// moment it is asked for.

#include <cstdint>
#include <string>

#include "engine/core/named_object.h"
#include "engine/core/sigslot.h"

namespace Orvo {

class GUIWindow;
class XMLNode;

class GUITooltipParam : public NamedObject {
public:
    // (owner, this set, text): receivers may assign a new text.
    sigslot::signal3<GUIWindow&, GUITooltipParam&, std::wstring&> textRequested;

    // NAME, then TEXT_ID, TEXT, TOOLTIP_ID, ENABLED, TIMER.
    explicit GUITooltipParam(XMLNode& node);
    // No connections are copied.
    GUITooltipParam(const GUITooltipParam& other);
    GUITooltipParam& operator=(const GUITooltipParam&) = delete;
    ~GUITooltipParam() override = default;

    // The language text of the text id (or the literal), after the owner's
    // listeners had their say.
    std::wstring getText();
    // Stores a literal text and switches away from the text id.
    void setText(const std::wstring& text);

    std::wstring getTextId() const { return textId; }
    bool isEnabled() const { return enabled; }
    void setEnabled(bool on);
    double getTimer() const { return timer; }
    bool hasTimer() const { return timer >= 0.0; }
    uint32_t getTooltipId() const { return tooltipId; }
    bool usesTextId() const { return useTextId; }
    GUIWindow* getOwner() const { return owner; }
    void setOwner(GUIWindow* window) { owner = window; }

    // The tooltip on screen stays when the newly hovered window's set is
    // equal: same text id and tooltip id, both showing literal texts.
    bool operator==(const GUITooltipParam& other) const;

private:
    void tooltipsShouldLook();

    uint32_t tooltipId = 0;
    std::wstring textId;
    std::wstring text;
    double timer = -1.0;
    GUIWindow* owner = nullptr;
    bool useTextId = true;
    bool enabled = true;
};

}  // namespace Orvo
