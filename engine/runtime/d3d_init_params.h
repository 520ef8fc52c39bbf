#pragma once
// The D3DINITPARAMS record of "config.cfg": the requested display mode, the
// presentation parameters, the window the device renders into and the rules
// that decide which display modes are offered.
#include <cstdint>
#include <string>
#include <vector>

namespace Orvo {

class AppWindow;
class XMLNode;

// Pixel format codes as the device layer and the stored configuration use
// them (the numbering of the original device API, so stored files agree).
enum D3DFormat : uint32_t {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_A2R10G10B10 = 35,
    D3DFMT_D32 = 71,
    D3DFMT_D15S1 = 73,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_D24X4S4 = 79,
    D3DFMT_D16 = 80,
};

// The maximum width or height that limits nothing.
inline constexpr uint32_t NO_SIZE_LIMIT = 0xFFFFFFFFu;

inline constexpr uint32_t D3DSWAPEFFECT_DISCARD = 1;
inline constexpr uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0;
inline constexpr uint32_t D3DPRESENT_INTERVAL_ONE = 1;
inline constexpr uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    uint32_t format = D3DFMT_UNKNOWN;

    bool operator==(const DisplayMode&) const = default;
};

// What the device is created and reset with.
struct PresentParams {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    uint32_t backBufferFormat = D3DFMT_UNKNOWN;
    uint32_t backBufferCount = 0;
    uint32_t multiSampleType = 0;
    uint32_t multiSampleQuality = 0;
    uint32_t swapEffect = 0;
    bool windowed = false;
    bool enableAutoDepthStencil = false;
    uint32_t autoDepthStencilFormat = D3DFMT_UNKNOWN;
    uint32_t flags = 0;
    uint32_t fullScreenRefreshRate = 0;
    uint32_t presentationInterval = 0;

    bool operator==(const PresentParams&) const = default;

    // The engine's defaults: windowed, one back buffer, discard, a D24S8
    // depth buffer, no waiting for the vertical retrace.
    static PresentParams defaults();
};

struct ResolutionEntry {
    uint32_t width = 0;
    uint32_t height = 0;

    bool operator==(const ResolutionEntry&) const = default;
};

class D3DInitParams {
public:
    explicit D3DInitParams(AppWindow* window = nullptr);

    // Reads the D3DINITPARAMS node; missing keys keep their values. The WINDOW
    // child goes to the window. Always true.
    bool readConfig(XMLNode* node);
    // Appends WINDOW, DISP_MODE, BACKBUFFER_FORMATS, BACKBUFFER_SIZES,
    // PRESENTER_PARAMS and MISC. While a mode change waits for its
    // confirmation the previous mode is written, so an unanswered change is
    // never stored. Always true.
    bool writeConfig(XMLNode* node) const;

    DisplayMode displayMode;
    PresentParams presentParams = PresentParams::defaults();
    AppWindow* window = nullptr;
    uint32_t minWidth = 0;
    uint32_t minHeight = 0;
    uint32_t maxWidth = NO_SIZE_LIMIT;
    uint32_t maxHeight = NO_SIZE_LIMIT;
    // While windowed the maximum size follows the desktop's client area.
    bool autoDegrade = false;
    // Re-apply the mode when the desktop resolution changes.
    bool degradeOnDisplayChange = false;
    bool useLargerRes = true;
    bool useIncludeList = false;
    bool useExcludeList = true;
    std::vector<ResolutionEntry> includeList;
    std::vector<ResolutionEntry> excludeList;
    std::vector<uint32_t> searchFormats;
    std::vector<uint32_t> skipAfterFormats;
    uint32_t confirmTime = 10000;
    bool confirmPending = false;
    uint32_t confirmStart = 0;
    DisplayMode previousDisplayMode;
    PresentParams previousPresentParams;

    static std::vector<uint32_t> defaultSearchFormats();
    static std::vector<uint32_t> defaultSkipAfterFormats();
};

}  // namespace Orvo
