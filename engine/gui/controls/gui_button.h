#pragma once

// A window with one caption label covering it (or its inside, when a border
// is given). Look, press and click are the window's; the button keeps its
// caption as its fixed part: later children are refused and clearing the
// children keeps the caption.

#include <string>

#include "engine/gui/gui_window.h"

namespace Orvo {

class GUILabel;

class GUIButton : public GUIWindow {
public:
    explicit GUIButton(XMLNode& node);
    explicit GUIButton(const std::wstring& name);
    GUIButton(const GUIButton& other);

    GUIWindow* clone() const override;
    void setUserId(const std::wstring& id) override;
    bool addChild(GUIWindow* child, const bool& adoptReference = false, const bool& append = true) override;
    bool removeChild(GUIWindow* child) override;
    void removeAllChildren() override;
    void copyFromVorlage(GUIWindow* vorlage, const unsigned& mask) override;

    GUILabel* getLabel() const { return label; }

private:
    GUILabel* makeLabel();
    void readButtonParams(XMLNode& params);

    GUILabel* label = nullptr;  // a child; the child list holds its reference
};

// Clears every child of the window except the kept ones, last to first,
// leaving each removed child without a parent.
void removeChildrenExcept(GUIWindow& window, GUIWindowList& children, const GUIWindowList& kept);

}  // namespace Orvo
