#pragma once
// The high-dynamic-range settings of the render pipeline and the chain of
// intermediate targets an HDR frame works on: the scene copy, the scene
// scaled to a quarter, the bright pass, the measured and adapted luminance,
// the bloom and the star targets, and the selected glare preset.
//
// The mode bits say where HDR is wanted (1 forward, 2 deferred, 4 post);
// the chain exists only while the manager's process-wide mode is on. The
// renderer also draws the frame's HDR steps when asked (process): scaling,
// luminance measurement and adaptation, bright pass, bloom and tone mapping
// with the effect named by HDR_EFFECT.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/ref.h"
#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "engine/render/glare_presets.h"

namespace platform::gfx {
class Device;
class Surface;
class Texture;
}  // namespace platform::gfx

namespace Orvo {

class Effect;
class RenderHost;

// The sizes of the chain for a render target: each side of every target is
// at least one texel, so small and odd targets still get a usable chain.
struct HdrChainSizes {
    struct Extent {
        uint32_t width = 0;
        uint32_t height = 0;
        bool operator==(const Extent&) const = default;
    };
    uint32_t cropWidth = 0;  // the target's sides rounded down to multiples of 8
    uint32_t cropHeight = 0;
    Extent scene;
    Extent scaled;       // the uncropped target / 4
    Extent brightPass;   // crop / 4 with a border of one texel
    Extent starSource;   // crop / 4 with a border
    Extent bloomSource;  // crop / 8 with a border
    Extent bloom;        // bloomTextures[0]: crop / 8
    Extent bloomBorder;  // bloomTextures[1] and [2]: crop / 8 with a border
    Extent star;         // crop / 4
};

// Loads the HDR effect ("HDR", data\FX\hdr\hdr.fxf) into the effect
// manager; nothing without a device.
void loadHdrEffects();

class HDRRenderer : public sigslot::has_slots<> {
public:
    enum ModeBits : uint32_t { HDR_FORWARD = 1, HDR_DEFERRED = 2, HDR_POST = 4, HDR_ALL = 7 };
    static constexpr int32_t TONE_MAP_COUNT = 4;
    static constexpr int32_t BLOOM_COUNT = 3;
    static constexpr int32_t STAR_COUNT = 12;

    // HDR_MODE: blank-separated words, exact: "1"/"F"/"FORWARD" 1,
    // "2"/"D"/"DEFERRED" 2, "3"/"P"/"POST" 4, "ALL" 7; others add nothing.
    static uint32_t hdrModeFromWords(const std::wstring& words);
    // Zero sides give an empty result (no chain can be made).
    static HdrChainSizes chainSizes(uint32_t width, uint32_t height);

    // The mode the render manager switched on for the whole process; the
    // chain is made only while it is not 0.
    static void setProcessHdrMode(uint32_t mode);
    static uint32_t getProcessHdrMode();

    explicit HDRRenderer(RenderHost* host);
    ~HDRRenderer() override;
    HDRRenderer(const HDRRenderer&) = delete;
    HDRRenderer& operator=(const HDRRenderer&) = delete;

    // The HDR_RENDERING node: HDR_EFFECT, TONEMAPPING, HDR_MODE, INIT_HDR,
    // BLUESHIFT, BLOOM_SCALE, STAR_SCALE, MIDDLE_GRAY, LUMINANCE (min [max]),
    // BRIGHT_PASS (threshold [offset]), GLARE_TYPE, in this order.
    void readConfig(const XMLNode& node);

    // False releases the chain and the mode. True (re)builds the chain at
    // the current target size; false when the process-wide mode is 0, the
    // target has no area or a target cannot be made (no chain then).
    bool setEnabled(const bool& enabled);
    // Emits onHdrModeChanged when the bits change; 0 drops the chain, other
    // bits build it when it is missing.
    bool setHdrMode(const uint32_t& mode);
    uint32_t getHdrMode() const { return hdrMode; }

    void setBloomStarScale(float bloom, float star);
    void setBlueShift(bool on) { blueShift = on; }
    void setBrightPass(float threshold, float offset);
    // Keeps the type; a type of 0 to 11 also copies that preset.
    void setGlareType(int32_t type);
    void setMiddleGray(float value) { middleGray = value; }
    void setMinMaxLuminance(float minimum, float maximum);
    void setToneMapping(int32_t value) { toneMapping = value; }

    void releaseTextures();
    // The render target changed size: the chain is made again when wanted.
    void onRenderTargetResized();
    // Writes the chain's targets below the user's data folder (texture_dump.h);
    // returns the console's answer.
    std::wstring saveTextures(const std::wstring& folder);

    // Draws the HDR steps from source (null: the scene texture) into the
    // destination: scale, measure and adapt the luminance (over
    // elapsedSeconds), bright pass, bloom, tone mapping. The render target
    // and the device states come back afterwards. False when the chain or
    // the effect is missing or a step fails.
    bool process(const std::shared_ptr<platform::gfx::Surface>& destination,
                 std::shared_ptr<platform::gfx::Texture> source, float elapsedSeconds);

    sigslot::signal1<const uint32_t&> onHdrModeChanged;

    bool isEnabled() const { return enabled; }
    bool isChainReady() const { return chainReady; }
    const GlareDef& getGlare() const { return glare; }
    int32_t getGlareType() const { return glareType; }
    float getMiddleGray() const { return middleGray; }
    float getBloomScale() const { return bloomScale; }
    float getStarScale() const { return starScale; }
    bool getBlueShift() const { return blueShift; }
    int32_t getToneMapping() const { return toneMapping; }
    float getMinLuminance() const { return minLuminance; }
    float getMaxLuminance() const { return maxLuminance; }
    float getBrightPassThreshold() const { return brightPassThreshold; }
    float getBrightPassOffset() const { return brightPassOffset; }
    Effect* getHdrEffect() const { return hdrEffect.get(); }
    uint32_t getCropWidth() const { return cropWidth; }
    uint32_t getCropHeight() const { return cropHeight; }

    std::shared_ptr<platform::gfx::Texture> getSceneTexture() const { return sceneTexture; }
    std::shared_ptr<platform::gfx::Surface> getSceneSurface() const { return sceneSurface; }
    std::shared_ptr<platform::gfx::Texture> getScaledTexture() const { return scaledTexture; }
    std::shared_ptr<platform::gfx::Texture> getBrightPassTexture() const { return brightPassTexture; }
    std::shared_ptr<platform::gfx::Texture> getStarSourceTexture() const { return starSourceTexture; }
    std::shared_ptr<platform::gfx::Texture> getBloomSourceTexture() const { return bloomSourceTexture; }
    std::shared_ptr<platform::gfx::Texture> getAdaptedLumCurrent() const { return adaptedLumCurrent; }
    std::shared_ptr<platform::gfx::Texture> getAdaptedLumLast() const { return adaptedLumLast; }
    std::shared_ptr<platform::gfx::Texture> getToneMapTexture(int32_t i) const { return toneMapTextures[size_t(i)]; }
    std::shared_ptr<platform::gfx::Texture> getBloomTexture(int32_t i) const { return bloomTextures[size_t(i)]; }
    std::shared_ptr<platform::gfx::Texture> getStarTexture(int32_t i) const { return starTextures[size_t(i)]; }

private:
    struct Target {
        std::shared_ptr<platform::gfx::Texture> texture;
        std::shared_ptr<platform::gfx::Surface> surface;
    };
    bool createChain(platform::gfx::Device& device);
    void setEffect(Effect* effect);
    void connectDevice();
    // Device created or reset: the chain again when it is wanted.
    void onDeviceReady() { setEnabled(enabled); }

    std::shared_ptr<platform::gfx::Texture> sceneTexture;
    std::shared_ptr<platform::gfx::Surface> sceneSurface;
    // Kept for dumps; nothing makes it.
    std::shared_ptr<platform::gfx::Texture> sourceTexture;
    std::shared_ptr<platform::gfx::Texture> scaledTexture;
    std::shared_ptr<platform::gfx::Texture> brightPassTexture;
    std::shared_ptr<platform::gfx::Texture> adaptedLumCurrent;
    std::shared_ptr<platform::gfx::Texture> adaptedLumLast;
    std::shared_ptr<platform::gfx::Texture> starSourceTexture;
    std::shared_ptr<platform::gfx::Texture> bloomSourceTexture;
    std::array<std::shared_ptr<platform::gfx::Texture>, TONE_MAP_COUNT> toneMapTextures;
    std::array<std::shared_ptr<platform::gfx::Texture>, BLOOM_COUNT> bloomTextures;
    std::array<std::shared_ptr<platform::gfx::Texture>, STAR_COUNT> starTextures;
    uint32_t cropWidth = 0;
    uint32_t cropHeight = 0;
    GlareDef glare;
    int32_t glareType = 4;
    float middleGray = 1.0f;
    float bloomScale = 1.0f;
    float starScale = 0.5f;
    bool blueShift = false;
    int32_t toneMapping = 1;
    float minLuminance = 0.0f;
    float maxLuminance = 3.4028235e38f;
    float brightPassThreshold = 5.0f;
    float brightPassOffset = 10.0f;
    uint32_t hdrMode = 0;
    bool enabled = false;
    Ref<Effect> hdrEffect;
    bool chainReady = false;
    RenderHost* host = nullptr;
};

}  // namespace Orvo
