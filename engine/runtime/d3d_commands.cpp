// The D3D_ console commands of the device interface.
#include "engine/runtime/d3d_interface.h"
#include "platform/os/numbers.h"

namespace Orvo {

// The number is the argument count, which has to cover the indices that handleCommand reads. Each
// name must also match a branch there exactly, or the command does nothing.
void D3DInterface::registerCommands() {
    addCommand(L"D3D_getResolution", 0,
               L"D3D_getResolution; gibt die aktuelle Auflösung zurück (Breite Höhe Farbtiefe)");
    addCommand(L"D3D_setResolution", 3, L"D3D_setResolution res rey bpp; setzt die Auflösung");
    addCommand(L"D3D_setFullscreen", 1, L"D3D_setFullscreen 0/1; Vollbildmodus an/aus");
    addCommand(L"D3D_setMinScreenSize", 2, L"D3D_setMinScreenSize x y; minimalen Screensize setzen");
    addCommand(L"D3D_setMaxScreenSize", 2, L"D3D_setMaxScreenSize x y; maximalen Screensize setzen");
    addCommand(L"D3D_autodegrade", 2, L"D3D_autodegrade 0/1 0/1; autmatisches anpassen der max. Auflösung an /aus");
}

void D3DInterface::handleCommand(ConsoleCommand& command, TypedConsoleCommand& line) {
    if (command.isName(L"D3D_getResolution")) {
        // Without parameters a default DisplayMode is reported instead of a failure.
        const DisplayMode mode = params_ ? params_->displayMode : DisplayMode();
        // The depth is derived from the format: R5G6B5 counts as 16 and anything else as 32.
        const uint32_t bits = mode.format == D3DFMT_R5G6B5 ? 16 : 32;
        line.setResult(platform::os::formatUInt(mode.width) + L" " + platform::os::formatUInt(mode.height) + L" " +
                       platform::os::formatUInt(bits));
    } else if (command.isName(L"D3D_setResolution")) {
        // Only a depth of exactly 32 asks for X8R8G8B8, so "800 600 24" requests the 16 bit
        // format.
        const DisplayMode request{static_cast<uint32_t>(line.getArgInt(0)), static_cast<uint32_t>(line.getArgInt(1)),
                                  0xFFFFFFFFu, line.getArgInt(2) == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5};
        // Passes -1 where D3D_setFullscreen passes 0 or 1, since this command names no window
        // mode.
        changeDisplayMode(&request, -1, 0, nullptr);
        line.setResult(L"Auflösung wurde angepasst");
    } else if (command.isName(L"D3D_setFullscreen")) {
        if (params_) {
            // A copy, so that the request does not point into the parameters that the mode change
            // may rewrite.
            const DisplayMode current = params_->displayMode;
            changeDisplayMode(&current, line.getArgBool(0) ? 1 : 0, 0, nullptr);
        }
        line.setResult(L"Vollbildmodus wurde angepasst");
    } else if (command.isName(L"D3D_setMinScreenSize")) {
        if (params_) {
            // Only stores the limits; no mode change is started here. An argument of -1 becomes
            // the largest unsigned value, which stands for no limit.
            params_->minWidth = static_cast<uint32_t>(line.getArgInt(0));
            params_->minHeight = static_cast<uint32_t>(line.getArgInt(1));
        }
        line.setResult(L"gesetzt");
    } else if (command.isName(L"D3D_setMaxScreenSize")) {
        if (params_) {
            params_->maxWidth = static_cast<uint32_t>(line.getArgInt(0));
            params_->maxHeight = static_cast<uint32_t>(line.getArgInt(1));
        }
        line.setResult(L"gesetzt");
    } else if (command.isName(L"D3D_autodegrade")) {
        // Both switches are expected here, whereas AUTO_DEGRADE in the configuration may leave out
        // the second.
        setAutoDegrade(line.getArgBool(0), line.getArgBool(1));
        line.setResult(L"gesetzt");
    }
}

}  // namespace Orvo
