#pragma once
// The engine's fonts and font styles, found by name.

namespace Orvo {

class D3DXFontInterface {
public:
    // Constructed on the first call.
    static D3DXFontInterface* getInstance();
    // Destroys the instance; the next getInstance builds a fresh one. Tests.
    static void resetForTests();

    virtual ~D3DXFontInterface() = default;
    D3DXFontInterface(const D3DXFontInterface&) = delete;
    D3DXFontInterface& operator=(const D3DXFontInterface&) = delete;

    // Creates the device objects of every font; true when all were made.
    bool createAllFonts();

protected:
    D3DXFontInterface() = default;
};

}  // namespace Orvo
