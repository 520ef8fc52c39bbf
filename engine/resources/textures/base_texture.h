#pragma once
// The base of every texture: a reference-counted named object that remembers
// how its device data was made, so that it can drop that data (suspension,
// device loss) and rebuild it later without its users noticing.
//
// Suspension: a texture may be marked suspended (its device data dropped) and
// comes back on its next use. The texture manager decides when to suspend
// (suspend on load) and the engine's second tick drives checkAutoSuspend;
// the operations themselves live here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_description.h"

namespace platform::gfx {
class Device;
class Texture;
}  // namespace platform::gfx

namespace Orvo {

class BaseTexture : public NamedObject {
public:
    // Emitted after the device data was dropped because the device was lost.
    sigslot::signal1<BaseTexture*> onTextureLost;
    // Emitted after the device data was rebuilt after a device reset.
    sigslot::signal1<BaseTexture*> onTextureReset;
    // Emitted only while signals are enabled (setSignalsEnabled).
    sigslot::signal1<BaseTexture&> onSuspended;
    sigslot::signal1<BaseTexture&> onResumed;

    ~BaseTexture() override;

    // Name ("NAME"), then "AUTO_SUPEND", "CAN_SUPEND", "AUTO_SUPEND_TIME";
    // the auto-suspend settings go through setAutoSuspend.
    void readConfig(XMLNode& node) override;
    // "FILTER_DEFAULT", then the free values of "APPLY_FILTER" and
    // "DONT_APPLY_FILTER" appended to their lists.
    void readFilterLists(XMLNode& node);

    // A copy sharing the device data. For 2D textures a given device texture
    // replaces the shared one; volume and cube textures use it only when it
    // is of their kind.
    virtual BaseTexture* clone(const std::shared_ptr<platform::gfx::Texture>& deviceTexture = nullptr) const = 0;

    // Device loss: drop the device data (onTextureLost follows) / rebuild
    // it from the source after a loss (onTextureReset follows). Called
    // through the device interface's onDeviceLost and onDeviceReset for
    // default-pool textures.
    void onLostDevice();
    void onResetDevice();

    // The device texture of any kind (2D textures resume when suspended).
    virtual std::shared_ptr<platform::gfx::Texture> getBaseTexture() = 0;
    virtual std::shared_ptr<platform::gfx::Texture> getCubeTexture() = 0;
    virtual std::shared_ptr<platform::gfx::Texture> getVolumeTexture() = 0;
    // 2D textures only (resumes when suspended); null for the other kinds.
    virtual std::shared_ptr<platform::gfx::Texture> getTexture() = 0;

    // Drop / rebuild the device data of a suspension. Only 2D textures have
    // data that can be dropped; the other kinds keep theirs.
    virtual void suspendData() {}
    virtual void resumeData() {}

    // True suspends (when not suspended and allowed), false resumes (when
    // suspended); onSuspended / onResumed when signals are enabled.
    void setSuspended(bool suspended);
    // The suspending half of setSuspended.
    void suspend();
    // A time other than 0xFFFFFFFF becomes the auto-suspend time; switching
    // the flag (re)connects checkAutoSuspend to the engine's second tick.
    void setAutoSuspend(bool on, uint32_t time);
    // Second-tick handler: suspends an idle texture (textureClock - last use
    // greater than the auto-suspend time, unsigned) unless it may still be
    // on the screen: drawn since the last whole picture began (see
    // wholePicturesBegun). A picture at rest on the screen is not redrawn,
    // but it is still shown, and the next partial frame over it must not
    // wait for it to be read again.
    void checkAutoSuspend();
    // Called when the texture is drawn (its device texture taken).
    void markShown();
    bool mayBeOnScreen() const;

    bool isSuspended() const { return suspended_; }
    bool canSuspend() const { return canSuspend_; }
    void setCanSuspend(bool can) { canSuspend_ = can; }
    bool isAutoSuspend() const { return autoSuspend_; }
    uint32_t getAutoSuspendTime() const { return autoSuspendTime_; }
    uint32_t getLastUse() const { return lastUse_; }
    void setLastUse(uint32_t time) { lastUse_ = time; }
    bool areSignalsEnabled() const { return signalsEnabled_; }
    void setSignalsEnabled(bool enabled) { signalsEnabled_ = enabled; }

    const std::wstring& getFileName() const { return fileName_; }
    bool isLoaded() const { return loaded_; }
    bool isReloading() const { return reloading_; }
    TextureSource getSource() const { return source_; }
    const XMLNode& getCreationNode() const { return creationNode_; }
    const std::vector<std::wstring>& getApplyFilter() const { return applyFilter_; }
    const std::vector<std::wstring>& getDontApplyFilter() const { return dontApplyFilter_; }
    bool getFilterDefault() const { return filterDefault_; }
    bool isDeviceLost() const { return deviceLost_; }

protected:
    // What each kind does around a device loss: drop its device data, and
    // rebuild it from its source (called with reloading set).
    virtual void dropDeviceData() {}
    virtual void rebuildDeviceData() {}

    BaseTexture();
    BaseTexture(const BaseTexture& other);
    BaseTexture& operator=(const BaseTexture&) = delete;

    // Resuming on use: clear the mark, rebuild, onResumed when enabled.
    void resumeOnUse();

    // The steps every texture description shares: the filter lists and NAME.
    void readDescriptionHeader(XMLNode& node);
    // The bytes of the description's FILE child (its path kept as the file
    // name); false when the child is missing or the file cannot be read.
    bool readDescriptionFile(XMLNode& node, std::vector<uint8_t>& bytes);
    // A device texture of the given kind made from image bytes; null when the
    // device is missing, the image does not load or is of another kind.
    static std::shared_ptr<platform::gfx::Texture> loadDeviceTexture(const std::vector<uint8_t>& bytes,
                                                                     const platform::gfx::TextureLoadOptions& options,
                                                                     platform::gfx::ResourceType type,
                                                                     platform::gfx::ImageInfo& info);
    // Sets the reloading flag for the rebuild and puts it back afterwards.
    class ReloadScope {
    public:
        explicit ReloadScope(BaseTexture& texture) : texture_(texture), previous_(texture.reloading_) {
            texture.reloading_ = true;
        }
        ~ReloadScope() { texture_.reloading_ = previous_; }
        ReloadScope(const ReloadScope&) = delete;
        ReloadScope& operator=(const ReloadScope&) = delete;

    private:
        BaseTexture& texture_;
        bool previous_;
    };
    // Connects onLostDevice / onResetDevice to the device interface (after
    // removing an earlier connection); unhookDevice removes it.
    void hookDevice();
    void unhookDevice();
    // Empties both filter lists.
    void clearFilterLists();
    // Updates the engine's timer after a rebuild so the time it took does
    // not count as a long frame.
    static void touchEngineTimer();

    bool signalsEnabled_ = false;
    bool suspended_ = false;
    bool canSuspend_ = true;
    bool autoSuspend_ = false;
    uint32_t autoSuspendTime_ = 5000;
    uint32_t lastUse_ = 0;
    // The whole picture it was last drawn in (wholePicturesBegun), 0 for none.
    uint32_t shownInPicture_ = 0;
    std::wstring fileName_;
    bool loaded_ = false;
    bool reloading_ = false;
    TextureSource source_ = SOURCE_NONE;
    XMLNode creationNode_;
    std::vector<std::wstring> applyFilter_;
    std::vector<std::wstring> dontApplyFilter_;
    bool filterDefault_ = true;
    bool deviceLost_ = false;
    bool deviceHooked_ = false;
};

}  // namespace Orvo
