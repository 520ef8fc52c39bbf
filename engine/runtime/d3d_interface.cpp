/*
 * Builds the list of display modes the program may offer, picks the entry closest to a requested
 * mode, and creates the window and then the graphics device from it. The mode list and a borrowed
 * pointer to the initialisation parameters are the shared state: the display's modes are filtered
 * into the list, the list is searched within the size bounds, and the chosen mode is written back
 * into the parameters. Device creation therefore binds the parameters first, then fills the list,
 * sets the bounds, makes the window, and only afterwards chooses the mode. The interface itself
 * lives in one lazily filled slot that can be emptied again.
 */
#include "engine/runtime/d3d_interface.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/core/logger.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/engine_parts.h"
#include "engine/runtime/mesh_store.h"
#include "engine/runtime/orvo_engine.h"
#include "platform/gfx/device.h"
#include "platform/gfx/window_target.h"
#include "platform/os/numbers.h"
#include "platform/os/text.h"
#include "platform/window/window.h"
#include "platform/os/test_reset.h"

namespace Orvo {

namespace {

// Holding the instance in a function-local static means it is built on demand and does not depend
// on the initialisation order of other globals. The slot is returned by reference so that callers
// can fill, inspect or empty it.
std::unique_ptr<D3DInterface>& d3dInterfaceSlot() {
    static std::unique_ptr<D3DInterface> instance;
    return instance;
}

void showError(const std::wstring& text) {
    logMessage(200, LOG_KIND_ERROR, text + L"\n");
    platform::window::messageBox(nullptr, text, L"Fehler!", platform::window::MB_ICONHAND);
}

// The display reports bits per pixel; the mode list speaks in formats.
bool platformModeHasFormat(const platform::window::DisplayMode& mode, uint32_t format) {
    switch (format) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8: return mode.bitsPerPixel == 32;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: return mode.bitsPerPixel == 16;
    // Formats outside these two groups match no display mode, so naming one in the search list
    // adds no entries. The same holds for a display depth other than 16 or 32 bits.
    default: return false;
    }
}

// Sorts by size first, smallest at the front. Within one size the higher format code comes first
// and the refresh rate rises, so the last entry of a size has its lowest format code and, for that
// format, its highest rate. findBestMode relies on this order at both ends of the list.
bool lessMode(const DisplayMode& a, const DisplayMode& b) {
    if (a.width != b.width) return a.width < b.width;
    if (a.height != b.height) return a.height < b.height;
    if (a.format != b.format) return a.format > b.format;
    return a.refreshRate < b.refreshRate;
}

// The unsigned subtraction wraps and the cast recovers the sign: 768 - 1024 becomes 0xFFFFFF00,
// read as -256, giving 256. Widening to 64 bits before taking the absolute value keeps the most
// negative 32-bit value from overflowing.
int64_t difference(uint32_t a, uint32_t b) {
    // Signed 32-bit differences, as the distance rule is defined.
    return std::llabs(static_cast<int64_t>(static_cast<int32_t>(a - b)));
}

// Weighted sum in which smaller is closer. For a request of 1024x768, 60 Hz, format 22, the same
// size at 75 Hz costs 10 * 15 = 150, format 23 at 60 Hz costs 20, and 1152x864 at 60 Hz in format
// 22 costs 128 + 96 = 224. Format codes are compared as plain numbers, so neighbouring codes count
// as similar.
int64_t modeDistance(const DisplayMode& mode, const DisplayMode& request) {
    return difference(mode.width, request.width) + difference(mode.height, request.height) +
           10 * difference(mode.refreshRate, request.refreshRate) + 20 * difference(mode.format, request.format);
}

}  // namespace

D3DInterface& D3DInterface::getInstance() {
    auto& instance = d3dInterfaceSlot();
    // The slot stays empty until the constructor has returned, so nothing called from the
    // constructor may ask for the instance through getInstance; that would start building another
    // one.
    if (!instance) instance.reset(new D3DInterface());
    return *instance;
}

// References and pointers obtained from the old instance dangle after this call.
void D3DInterface::resetForTests() { d3dInterfaceSlot().reset(); }

D3DInterface* D3DInterface::peekInstance() { return d3dInterfaceSlot().get(); }

D3DInterface::D3DInterface() {
    refreshDesktopClientSize();
    const EngineParts& parts = engineParts();
    if (parts.effectManager) parts.effectManager();
    if (parts.makeTextureManager) textureManager_ = parts.makeTextureManager();
    meshStore_ = std::make_unique<MeshStore>();
    // The sprites are handed this object directly because the instance slot is not filled yet at
    // this point.
    if (parts.makeEngineSprites) engineSprites_ = parts.makeEngineSprites(*this);
    connectToEngine();
    registerCommands();
}

D3DInterface::~D3DInterface() {
    device_.reset();
    devicePointer_ = nullptr;
    textureManager_.reset();
    meshStore_.reset();
    engineSprites_.reset();
    modes_.clear();
}

void D3DInterface::releaseDevice() {
    device_.reset();
    // Holders that kept the address from getDeviceRef read this copy, so it has to be cleared
    // along with the owner or they would go on using a destroyed device.
    devicePointer_ = nullptr;
    deviceCreated_ = false;
}

EffectManager* D3DInterface::getEffectManager() const {
    // Looked up each time: tests replace the manager.
    const EngineParts& parts = engineParts();
    return parts.effectManager ? parts.effectManager() : nullptr;
}

// Without bound parameters width and height are 0, so the rectangle is empty. The returned pointer
// is the address of the caller's own object.
platform::gfx::Rect* D3DInterface::getScreenRect(platform::gfx::Rect& out) const {
    out = platform::gfx::Rect{0, 0, static_cast<int32_t>(getWidth()), static_cast<int32_t>(getHeight())};
    return &out;
}

void D3DInterface::connectToEngine() {
    // Looking the engine up must not create one (resource tests run without).
    if (!OrvoEngine::hasInstance()) return;
    OrvoEngine* engine = OrvoEngine::getInstance();
    // Disconnecting first keeps a repeated call from leaving two connections, which would deliver
    // each message twice. Both the constructor and createWindow come through here, since the
    // engine may not exist yet when this object is built.
    engine->onWindowMessage.disconnect(this);
    engine->onWindowMessage.connect(this, &D3DInterface::onWindowMessage);
}

void D3DInterface::refreshDesktopClientSize() {
    const platform::window::Size size = platform::window::desktopFullscreenClientSize();
    desktopClientWidth_ = size.width;
    desktopClientHeight_ = size.height;
}

// Dereferences the parameters without a test, so they must be bound before the call. It uses the
// size stored by the last refreshDesktopClientSize and does not query the desktop itself.
void D3DInterface::useDesktopClientSizeAsMaximum() {
    params_->maxWidth = static_cast<uint32_t>(desktopClientWidth_);
    params_->maxHeight = static_cast<uint32_t>(desktopClientHeight_);
}

// A given pointer replaces the current binding; null only fills an empty one from the engine and
// otherwise changes nothing. The pointer is not owned, so the parameters have to outlive their use
// here.
void D3DInterface::bindParams(D3DInitParams* params) {
    if (params) {
        params_ = params;
    } else if (!params_ && OrvoEngine::hasInstance()) {
        params_ = &OrvoEngine::getInstance()->initParams.getD3DParams();
    }
}

void D3DInterface::enumDisplayModes() {
    // Clearing and refilling the list invalidates pointers returned earlier by findBestMode.
    modes_.clear();
    const std::vector<uint32_t> search = params_ ? params_->searchFormats : D3DInitParams::defaultSearchFormats();
    const std::vector<uint32_t> skipAfter =
        params_ ? params_->skipAfterFormats : D3DInitParams::defaultSkipAfterFormats();
    const std::vector<platform::window::DisplayMode> available = platform::window::displayModes();

    // One offered mode can produce several entries, one for each matching search format: a 32-bit
    // mode is listed as both X8R8G8B8 and A8R8G8B8 if the search reaches both.
    for (const uint32_t format : search) {
        bool added = false;
        for (const platform::window::DisplayMode& offered : available) {
            if (!platformModeHasFormat(offered, format)) continue;
            if (offered.width <= 0 || offered.height <= 0) continue;
            const DisplayMode mode{static_cast<uint32_t>(offered.width), static_cast<uint32_t>(offered.height),
                                   static_cast<uint32_t>(std::max(offered.refreshRate, 0)), format};
            if (!isModeAllowed(mode.width, mode.height)) continue;
            modes_.push_back(mode);
            added = true;
        }
        // A skip-after format ends the search only if it contributed at least one mode. If the
        // filter rejected all of its modes, the later formats still get their turn as fallbacks.
        if (added && std::find(skipAfter.begin(), skipAfter.end(), format) != skipAfter.end()) break;
    }
    std::stable_sort(modes_.begin(), modes_.end(), lessMode);
}

bool D3DInterface::isModeAllowed(uint32_t width, uint32_t height) const {
    const platform::window::Size desktop = platform::window::desktopSize();
    const auto desktopWidth = static_cast<uint32_t>(desktop.width);
    const auto desktopHeight = static_cast<uint32_t>(desktop.height);
    // The desktop's own size passes before any rule is consulted, even if it is on the exclude
    // list. Without parameters it is the only size accepted.
    if (width == desktopWidth && height == desktopHeight) return true;
    if (!params_) return false;

    bool accepted = params_->useIncludeList || params_->useExcludeList;
    // At or above the desktop in both dimensions, useLargerRes replaces the default answer. With a
    // 1920x1080 desktop, 2560x1440 depends on it, while 2560x1024 is lower than the desktop and is
    // left to the lists. Accepted sizes still have to pass the lists below.
    if (width >= desktopWidth && height >= desktopHeight) accepted = params_->useLargerRes;
    if (!accepted) return false;

    const ResolutionEntry size{width, height};
    if (params_->useIncludeList) {
        const auto& include = params_->includeList;
        if (std::find(include.begin(), include.end(), size) == include.end()) return false;
    }
    if (params_->useExcludeList) {
        const auto& exclude = params_->excludeList;
        if (std::find(exclude.begin(), exclude.end(), size) != exclude.end()) return false;
    }
    return true;
}

// Both ends of each range are inclusive, and without parameters nothing is limited.
bool D3DInterface::isWithinBounds(const DisplayMode& mode) const {
    if (!params_) return true;
    return params_->minWidth <= mode.width && mode.width <= params_->maxWidth && params_->minHeight <= mode.height &&
           mode.height <= params_->maxHeight;
}

int32_t D3DInterface::findDisplayMode(const DisplayMode& mode) const {
    for (size_t i = 0; i < modes_.size(); ++i) {
        if (modes_[i] == mode) return static_cast<int32_t>(i);
    }
    return -1;
}

// The result points into the mode list and is valid only until the list is rebuilt. With equal
// distances the earlier entry wins because the comparison is strict.
const DisplayMode* D3DInterface::findBestMode(const DisplayMode* request) const {
    if (modes_.empty()) return nullptr;
    if (!request) {
        // Walking backwards over the ascending list finds the largest size within the bounds
        // first. If none fits, the front entry, the smallest size, is returned.
        for (auto it = modes_.rbegin(); it != modes_.rend(); ++it) {
            if (isWithinBounds(*it)) return &*it;
        }
        return &modes_.front();
    }
    const DisplayMode* best = nullptr;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (const DisplayMode& mode : modes_) {
        if (!isWithinBounds(mode)) continue;
        const int64_t distance = modeDistance(mode, *request);
        if (distance < bestDistance) {
            best = &mode;
            bestDistance = distance;
        }
    }
    if (best) return best;
    // No mode satisfies the bounds: the smallest size of the list is used.
    const DisplayMode& smallest = modes_.front();
    // bestDistance still holds its maximum here, as no mode passed the bounds. The front entry
    // matches its own size, so this loop always finds a result, and the request then decides only
    // between formats and refresh rates of that size.
    for (const DisplayMode& mode : modes_) {
        if (mode.width != smallest.width || mode.height != smallest.height) continue;
        const int64_t distance = modeDistance(mode, *request);
        if (distance < bestDistance) {
            best = &mode;
            bestDistance = distance;
        }
    }
    return best;
}

std::wstring D3DInterface::formatDisplayMode(const DisplayMode& mode, const std::wstring& separator) {
    std::wstring text = platform::os::formatUInt(mode.width) + L"x" + platform::os::formatUInt(mode.height);
    if (mode.format == D3DFMT_A8R8G8B8 || mode.format == D3DFMT_X8R8G8B8)
        text += L" 32 bit";
    else if (mode.format == D3DFMT_R5G6B5)
        text += L" 16 bit";
    else if (mode.format == D3DFMT_A2R10G10B10)
        text += L" A2R10G10B10";
    return text + separator + platform::os::formatUInt(mode.refreshRate) + L" Hz";
}

void D3DInterface::applyWindowState(uint32_t width, uint32_t height) {
    AppWindow* window = params_ ? params_->window : nullptr;
    if (!window) return;
    window->setSize(static_cast<int32_t>(width), static_cast<int32_t>(height), false);
    window->setFullscreen(!params_->presentParams.windowed, false);
    window->apply();
}

platform::gfx::DeviceParams D3DInterface::toDeviceParams(const PresentParams& present) {
    platform::gfx::DeviceParams params;
    params.backBufferWidth = present.backBufferWidth;
    params.backBufferHeight = present.backBufferHeight;
    params.backBufferFormat = static_cast<platform::gfx::Format>(present.backBufferFormat);
    params.autoDepthStencil = present.enableAutoDepthStencil;
    params.depthStencilFormat = static_cast<platform::gfx::Format>(present.autoDepthStencilFormat);
    params.presentationInterval = present.presentationInterval;
    // Types 0 and 1 both mean no multisampling to the device layer, so only values from 2 up are
    // passed on as sample counts.
    params.multiSampleCount = present.multiSampleType > 1 ? present.multiSampleType : 0;
    return params;
}

void D3DInterface::chooseMultiSampling(PresentParams& present) {
    // Types 2 to 16 are sample counts; the device clamps them to what the
    // driver offers. The non-maskable type (1) and quality levels have no GL
    // counterpart: off, and quality 0.
    if (present.multiSampleType == 1 || present.multiSampleType > 16) {
        logMessage(200, LOG_KIND_WARNING,
                   L"Multisampling " + platform::os::formatUInt(present.multiSampleType) +
                       L" is not supported by the device, turned off\n");
        present.multiSampleType = 0;
    }
    present.multiSampleQuality = 0;
}

void D3DInterface::takeAppliedMultiSampling() {
    if (!device_ || !params_) return;
    PresentParams& present = params_->presentParams;
    const uint32_t applied = device_->params().multiSampleCount;
    if (present.multiSampleType > 1 && applied != present.multiSampleType) {
        logMessage(200, LOG_KIND_WARNING,
                   L"Multisampling " + platform::os::formatUInt(present.multiSampleType) + L" not available, " +
                       platform::os::formatUInt(applied) + L" used\n");
    }
    // Storing the applied count makes later uses of these parameters ask for what the device
    // really granted. If 8 was requested and 4 applied, 4 is kept; an applied count of 1 is stored
    // as 0.
    present.multiSampleType = applied > 1 ? applied : 0;
}

bool D3DInterface::createWindow() {
    // Recorded before binding, because the mode list and bounds are prepared here only if this
    // call supplies the parameters. When createDevice is the caller they are already bound and
    // prepared, and the block below is skipped.
    const bool firstUse = params_ == nullptr;
    bindParams(nullptr);
    connectToEngine();
    if (firstUse && params_) {
        enumDisplayModes();
        if (params_->autoDegrade && params_->presentParams.windowed) useDesktopClientSizeAsMaximum();
    }
    AppWindow* window = params_ ? params_->window : nullptr;
    // Sized for the best mode before the window is made (the device applies
    // the mode when it is made): a GL surface made at another size need not
    // follow the window (SDL's offscreen driver keeps its first size), and
    // the first present then scales into it instead of copying.
    if (const DisplayMode* best = window ? findBestMode(&params_->displayMode) : nullptr) {
        window->setSize(static_cast<int32_t>(best->width), static_cast<int32_t>(best->height), false);
    }
    if (!window || !window->createWindow()) {
        showError(L"createWindow() schlug fehl");
        return false;
    }
    // The parameters need no test from here on: a non-null window can only have come from them.
    window->setFullscreen(!params_->presentParams.windowed, false);
    window->apply();
    return true;
}

bool D3DInterface::createDevice(D3DInitParams* params) {
    if (!params) return false;
    bindParams(params);
    enumDisplayModes();
    // The bounds must be settled before createWindow, which already picks a mode to size the
    // window. Full screen lifts the maximum again, since a limit left from an earlier windowed run
    // would otherwise keep large modes out. Without autoDegrade the configured maximum stays
    // untouched.
    if (params_->autoDegrade) {
        if (params_->presentParams.windowed) {
            refreshDesktopClientSize();
            useDesktopClientSizeAsMaximum();
        } else {
            params_->maxWidth = NO_SIZE_LIMIT;
            params_->maxHeight = NO_SIZE_LIMIT;
        }
    }
    if (!createWindow()) return false;

    // Keeps the mode as it was asked for, because the parameters are overwritten with the chosen
    // list entry just below.
    lastRequestedMode_ = params_->displayMode;
    const DisplayMode* best = findBestMode(&params_->displayMode);
    if (!best) {
        // No format of the search list gave a mode that passes the filter.
        showError(L"enumDisplayModes() schlug fehl");
        return false;
    }
    params_->displayMode = *best;
    PresentParams& present = params_->presentParams;
    present.backBufferWidth = best->width;
    present.backBufferHeight = best->height;
    present.backBufferFormat = best->format;
    // A windowed device runs at the desktop's rate, so a rate is requested only for full screen.
    present.fullScreenRefreshRate = present.windowed ? 0 : best->refreshRate;
    chooseMultiSampling(present);

    std::string error;
    std::unique_ptr<platform::gfx::Device> device;
    if (platform::gfx::Device::create(platform::gfx::makeWindowPresentTarget(params_->window->getWindowHandle()),
                                      toDeviceParams(present), device, &error) < 0) {
        if (!error.empty()) logMessage(200, LOG_KIND_ERROR, platform::os::utf8ToWide(error) + L"\n");
        showError(L"CreateDevice() schlug fehl");
        return false;
    }
    device_ = std::move(device);
    devicePointer_ = device_.get();
    takeAppliedMultiSampling();
    // -DEBUG asks for the profiling markers (a debugger gets them anyway).
    if (OrvoEngine::hasInstance() && OrvoEngine::getInstance()->isDebug()) device_->setMarkersEnabled(true);
    logMessage(100, LOG_KIND_INFO, L"Graphics device: " + platform::os::utf8ToWide(device_->description()) + L"\n");

    applyWindowState(params_->displayMode.width, params_->displayMode.height);
    if (!params_->window->showWindow()) {
        showError(L"showWindow() schlug fehl");
        return false;
    }
    // Set before the signal is emitted, so that listeners calling isDeviceCreated already get
    // true. The sprites are initialised after the listeners have run.
    deviceCreated_ = true;
    onDeviceCreated();
    const EngineParts& parts = engineParts();
    if (engineSprites_ && parts.initEngineSprites) parts.initEngineSprites(*engineSprites_);
    return true;
}

bool D3DInterface::isDeviceReady() {
    if (!device_) return false;
    // This pass reports false even when the reset succeeds; the next call tests the device afresh
    // and lets drawing resume.
    if (device_->testCooperativeLevel() == platform::gfx::RESULT_DEVICE_NOT_RESET) {
        if (params_) resetDevice(&params_->presentParams);
        return false;
    }
    return true;
}

// Two calls restore the original state. Any value other than the two windings, such as culling
// switched off, is left as it is.
void D3DInterface::toggleCullMode() {
    if (!device_) return;
    const uint32_t cull = device_->getRenderState(platform::gfx::RS_CULLMODE);
    if (cull == platform::gfx::CULL_CCW)
        device_->setRenderState(platform::gfx::RS_CULLMODE, platform::gfx::CULL_CW);
    else if (cull == platform::gfx::CULL_CW)
        device_->setRenderState(platform::gfx::RS_CULLMODE, platform::gfx::CULL_CCW);
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(Device, Orvo::D3DInterface::resetForTests)
