#pragma once
// Texts that do not fit their labels: the shown labels (buttons' labels
// among them) whose text, measured with the label's own font, style and
// format flags, is larger than the label's rectangle (the label clips it).
// Shared by the menu walk and the screen walk.
#include <functional>
#include <string>
#include <vector>

#include "engine/gui/controls/gui_label.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "platform/os/text.h"

namespace textfit {

// The labels shown (as `shown` decides) whose text is cut off, each as
// "name: text size in label size"; labels whose text `skip` names are left
// out.
inline std::vector<std::string> textsCutOff(const std::function<bool(const Orvo::GUIWindow&)>& shown,
                                            const std::function<bool(const std::wstring&)>& skip = {}) {
    std::vector<std::string> out;
    Orvo::GUIWindowList all;
    Orvo::GUISystem::getInstance()->getAllWindows(all);
    for (Orvo::GUIWindow* window : all) {
        auto* label = dynamic_cast<Orvo::GUILabel*>(window);
        if (label == nullptr || !shown(*label)) continue;
        const std::wstring text = label->getText();
        if (text.empty() || (skip && skip(text))) continue;
        platform::gfx::Rect measured{};
        label->getTextRect(measured);
        const Orvo::FRect r = label->getScreenRect();
        const int width = measured.right - measured.left, height = measured.bottom - measured.top;
        // A pixel or two of rounding between the measure and the layout.
        if (float(width) > r.x_max - r.x_min + 2.0f || float(height) > r.y_max - r.y_min + 2.0f)
            out.push_back(platform::os::wideToUtf8(label->getName()) + ": \"" + platform::os::wideToUtf8(text) + "\" " +
                          std::to_string(width) + "x" + std::to_string(height) + " in " +
                          std::to_string(int(r.x_max - r.x_min)) + "x" + std::to_string(int(r.y_max - r.y_min)));
    }
    return out;
}

}  // namespace textfit
