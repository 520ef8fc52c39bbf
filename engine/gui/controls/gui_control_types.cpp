// The engine's own controls in the window factory of GUI descriptions.
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_checkbox.h"
#include "engine/gui/controls/gui_frame.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_progress_bar.h"
#include "engine/gui/controls/gui_scroll_panel.h"
#include "engine/gui/controls/gui_slider.h"
#include "engine/gui/controls/gui_tooltip.h"
#include "engine/gui/gui_description.h"

namespace Orvo {

namespace {

// Gives each control an ordinary function whose address can serve as its factory. Control needs a
// constructor that takes an XMLNode, and the new window is handed to the caller.
template <class Control>
GUIWindow* makeControl(XMLNode& node) {
    return new Control(node);
}

}  // namespace

// Maps the type word of a description to its factory. The map is built anew for each call, so a
// caller may extend its copy freely; a new control needs a line here.
std::map<std::wstring, GUIWindowFactory> engineControlTypes() {
    return {
        {L"LABEL", &makeControl<GUILabel>},
        {L"BUTTON", &makeControl<GUIButton>},
        {L"CHECKBOX_BUTTON", &makeControl<GUICheckboxButton>},
        {L"CHECKBOX", &makeControl<GUICheckbox>},
        {L"FRAME", &makeControl<GUIFrame>},
        {L"TOOLTIP", &makeControl<GUITooltip>},
        {L"PROGRESSBAR", &makeControl<GUIProgressBar>},
        {L"SCROLL_PANEL", &makeControl<GUIScrollPanel>},
        {L"SLIDER", &makeControl<GUISlider>},
    };
}

}  // namespace Orvo
