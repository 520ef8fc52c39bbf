/*
 * Tracks whether a texture's device data is present, and drops or rebuilds it for two separate
 * reasons. Suspension flips suspended_ and calls the virtual suspendData and resumeData, either on
 * request or from the engine's second tick through checkAutoSuspend. Device loss sets deviceLost_
 * and calls the virtual dropDeviceData and rebuildDeviceData, driven by the device interface once
 * hookDevice has run. The remaining helpers read a texture description and turn image bytes into a
 * device texture.
 */
#include "engine/resources/textures/base_texture.h"

#include "engine/core/file.h"
#include "engine/core/picture_changes.h"
#include "engine/resources/textures/texture_device.h"
#include "engine/runtime/texture_params.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/orvo_engine.h"

namespace Orvo {

BaseTexture::BaseTexture() {
    const TextureDefaults& defaults = TextureDefaults::get();
    suspended_ = defaults.suspendOnCreate;
    autoSuspendTime_ = defaults.autoSuspendTime;
    // Idle time is measured on the texture clock (checkAutoSuspend), which
    // may run apart from the system tick.
    lastUse_ = textureClock;
    // autoSuspend_ is still false here, so a true default counts as a change and connects the
    // second tick. The marker value keeps the time set above.
    setAutoSuspend(defaults.autoSuspend, 0xFFFFFFFFu);
}

// autoSuspend_, shownInPicture_ and deviceHooked_ are not copied. Because the flag starts false,
// setAutoSuspend in the body registers the copy itself; a copied flag would make that call return
// early.
BaseTexture::BaseTexture(const BaseTexture& other)
    : NamedObject(other),
      signalsEnabled_(other.signalsEnabled_),
      suspended_(other.suspended_),
      canSuspend_(other.canSuspend_),
      autoSuspendTime_(other.autoSuspendTime_),
      lastUse_(textureClock),
      fileName_(other.fileName_),
      loaded_(other.loaded_),
      reloading_(other.reloading_),
      source_(other.source_),
      creationNode_(other.creationNode_),
      applyFilter_(other.applyFilter_),
      dontApplyFilter_(other.dontApplyFilter_),
      filterDefault_(other.filterDefault_),
      deviceLost_(other.deviceLost_) {
    setAutoSuspend(other.autoSuspend_, 0xFFFFFFFFu);
}

BaseTexture::~BaseTexture() = default;

void BaseTexture::readConfig(XMLNode& node) {
    NamedObject::readConfig(node);
    bool autoSuspend = autoSuspend_;
    uint32_t time = autoSuspendTime_;
    if (const XMLAttribute* a = node.findAttribute(L"AUTO_SUPEND")) autoSuspend = a->getBool();
    if (const XMLAttribute* a = node.findAttribute(L"CAN_SUPEND")) canSuspend_ = a->getBool();
    if (const XMLAttribute* a = node.findAttribute(L"AUTO_SUPEND_TIME")) time = a->getUInt();
    setAutoSuspend(autoSuspend, time);
}

void BaseTexture::readFilterLists(XMLNode& node) {
    if (const XMLAttribute* a = node.findAttribute(L"FILTER_DEFAULT")) filterDefault_ = a->getBool();
    if (XMLNode* apply = node.getChild(L"APPLY_FILTER")) {
        for (uint32_t i = 0; i < apply->getValueCount(); ++i) applyFilter_.push_back(apply->getValue(i)->getValue());
    }
    if (XMLNode* dont = node.getChild(L"DONT_APPLY_FILTER")) {
        for (uint32_t i = 0; i < dont->getValueCount(); ++i) dontApplyFilter_.push_back(dont->getValue(i)->getValue());
    }
}

void BaseTexture::clearFilterLists() {
    applyFilter_.clear();
    dontApplyFilter_.clear();
}

void BaseTexture::onLostDevice() {
    dropDeviceData();
    // Set before the signal, so handlers already see the texture as lost.
    deviceLost_ = true;
    onTextureLost(this);
}

void BaseTexture::onResetDevice() {
    // A reset without a preceding loss has nothing to rebuild and sends no signal.
    if (!deviceLost_) return;
    deviceLost_ = false;
    {
        ReloadScope reloading(*this);
        rebuildDeviceData();
    }
    // The reload scope has closed by now, so handlers see the reloading flag back at its earlier
    // value.
    onTextureReset(this);
}

void BaseTexture::setSuspended(bool suspended) {
    if (suspended) {
        suspend();
        return;
    }
    if (!suspended_) return;
    suspended_ = false;
    resumeData();
    if (signalsEnabled_) onResumed(*this);
}

void BaseTexture::suspend() {
    // canSuspend_ blocks explicit requests as well as the idle check; a repeated call neither
    // drops data nor signals again.
    if (suspended_ || !canSuspend_) return;
    suspended_ = true;
    suspendData();
    if (signalsEnabled_) onSuspended(*this);
}

// Unlike setSuspended(false), this does not test suspended_, so callers must; otherwise the data
// is resumed and signalled again.
void BaseTexture::resumeOnUse() {
    suspended_ = false;
    resumeData();
    if (signalsEnabled_) onResumed(*this);
}

void BaseTexture::setAutoSuspend(bool on, uint32_t time) {
    if (time != 0xFFFFFFFFu) autoSuspendTime_ = time;
    // The time is stored before this test, so a call with an unchanged flag can still change the
    // time.
    if (on == autoSuspend_) return;
    autoSuspend_ = on;
    // Without an engine there is no second tick to follow.
    if (!OrvoEngine::hasInstance()) return;
    OrvoEngine* engine = OrvoEngine::getInstance();
    engine->onSecondTick.disconnect(this);
    if (on) engine->onSecondTick.connect(this, &BaseTexture::checkAutoSuspend);
}

void BaseTexture::markShown() { shownInPicture_ = wholePicturesBegun(); }

// The zero test matters while wholePicturesBegun is still 0: a texture never drawn would otherwise
// match it and be kept.
bool BaseTexture::mayBeOnScreen() const { return shownInPicture_ != 0 && shownInPicture_ == wholePicturesBegun(); }

void BaseTexture::checkAutoSuspend() {
    if (!autoSuspend_ || !canSuspend_ || suspended_ || mayBeOnScreen()) return;
    // With last use 10000 and a time of 5000, clock 15000 keeps the texture and 15001 suspends it.
    // Unsigned subtraction stays right when the clock wraps, but a last use ahead of the clock
    // gives a huge difference and suspends.
    if (textureClock - lastUse_ > autoSuspendTime_) suspend();
}

void BaseTexture::hookDevice() {
    // Disconnecting first keeps repeated calls from delivering each device signal twice.
    D3DInterface& d3d = D3DInterface::getInstance();
    d3d.onDeviceLost.disconnect(this);
    d3d.onDeviceReset.disconnect(this);
    d3d.onDeviceLost.connect(this, &BaseTexture::onLostDevice);
    d3d.onDeviceReset.connect(this, &BaseTexture::onResetDevice);
    deviceHooked_ = true;
}

void BaseTexture::unhookDevice() {
    if (!deviceHooked_) return;
    deviceHooked_ = false;
    if (D3DInterface* d3d = D3DInterface::peekInstance()) {
        d3d->onDeviceLost.disconnect(this);
        d3d->onDeviceReset.disconnect(this);
    }
}

void BaseTexture::touchEngineTimer() {
    if (!OrvoEngine::hasInstance()) return;
    PerfTimer* timer = OrvoEngine::getInstance()->getPerfTimer();
    timer->update();
    timer->update();
}

void BaseTexture::readDescriptionHeader(XMLNode& node) {
    readFilterLists(node);
    if (const XMLAttribute* name = node.findAttribute(L"NAME")) setName(name->getValue());
}

bool BaseTexture::readDescriptionFile(XMLNode& node, std::vector<uint8_t>& bytes) {
    XMLNode* fileNode = node.getChild(L"FILE");
    if (!fileNode) return false;
    File file(*fileNode);
    if (!file.isOpen()) return false;
    // The path is kept even if reading the bytes then fails.
    fileName_ = file.getPath();
    return file.readAll(bytes);
}

std::shared_ptr<platform::gfx::Texture> BaseTexture::loadDeviceTexture(const std::vector<uint8_t>& bytes,
                                                                       const platform::gfx::TextureLoadOptions& options,
                                                                       platform::gfx::ResourceType type,
                                                                       platform::gfx::ImageInfo& info) {
    platform::gfx::Device* device = textureDevice();
    if (!device) return nullptr;
    std::shared_ptr<platform::gfx::Texture> texture;
    if (platform::gfx::failed(
            platform::gfx::createTextureFromMemory(*device, bytes.data(), bytes.size(), options, texture, &info)))
        return nullptr;
    // An image that loads as another kind, such as a cube map where a 2D texture was asked for, is
    // released on return and reported as null.
    if (texture->type() != type) return nullptr;
    return texture;
}

}  // namespace Orvo
