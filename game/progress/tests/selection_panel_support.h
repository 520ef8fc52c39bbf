#pragma once
// Helpers of the tests that drive the free-game panels through the GUI
// system: the button of a catalogue entry and a click as the mouse makes it.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/gui_system.h"
#include "engine/runtime/input/mouse_state.h"
#include "game/progress/catalogue/catalogue_values.h"

namespace selectionpaneltest {

inline Orvo::GUISystem& panelGui() { return *Orvo::GUISystem::getInstance(); }

// A few GUI steps without time, so goals and layouts come to rest.
inline void settlePanels() {
    for (int i = 0; i < 3; ++i) panelGui().update(0.0);
}

// The panel button that stands for the catalogue entry of that name.
inline Orvo::GUIButton& panelButtonFor(const std::vector<Orvo::Ref<Orvo::GUIButton>>& buttons,
                                       const std::wstring& entry) {
    for (const auto& b : buttons)
        if (static_cast<Solitaire::CatalogueEntry*>(b->getUserData())->getName() == entry) return *b;
    throw std::runtime_error("no button for the entry");
}

// A left click at the centre of the window through the GUI's mouse handling.
inline void clickPanelWindow(Orvo::GUIWindow& target) {
    settlePanels();
    const Orvo::FRect r = target.getScreenRect();
    Orvo::MouseState state;
    state.pixelX = (r.x_min + r.x_max) / 2.0f;
    state.pixelY = (r.y_min + r.y_max) / 2.0f;
    panelGui().mouseMove(state, 0);
    panelGui().mouseDown(state, 0);
    panelGui().update(0.01);
    panelGui().mouseUp(state, 0);
    settlePanels();
}

}  // namespace selectionpaneltest
