/*
 * Owns a chain of render-target textures and draws a frame through them: shrink the scene, measure
 * its luminance, keep the bright parts, make bloom and star streaks from these, and tone map all
 * of it into the destination. setEnabled builds the chain and releaseTextures drops it, with
 * chainReady telling process whether it may run. Building needs a created device and a non-zero
 * process-wide mode. setEnabled and setHdrMode call each other, so the order in which they change
 * chainReady and the mode bits matters.
 */
#include "engine/render/hdr_renderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/render/device_targets.h"
#include "engine/render/render_host.h"
#include "engine/render/texture_dump.h"
#include "engine/resources/effects/effect.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect/effect.h"
#include "platform/gfx/state_block.h"
#include "platform/gfx/texture.h"
#include "platform/os/test_reset.h"
#include "platform/gfx/vertex_layout.h"

namespace Orvo {

namespace gfx = platform::gfx;

namespace {

// The mode shared by the whole process, apart from each renderer's own hdrMode. While it is 0,
// setEnabled builds no chain.
uint32_t& processHdrModeStore() {
    static uint32_t mode = 0;
    return mode;
}
ORVO_REGISTER_TEST_RESET(EngineState, [] { processHdrModeStore() = 0; })

// A side of the chain: never below one texel.
uint32_t hdrSide(uint32_t value) { return std::max<uint32_t>(value, 1u); }

void hdrLog(const std::wstring& text) { logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING, L"HDR: " + text + L"\n"); }

}  // namespace

// Without a device nothing is read or logged. A missing file is logged and the effect manager
// stays as it was.
void loadHdrEffects() {
    if (!createdTargetDevice()) return;
    XMLNode root;
    if (!loadConfig(root, L"data\\FX\\hdr\\hdr.fxf", CONFIG_SOURCE_FILE)) {
        hdrLog(L"data\\FX\\hdr\\hdr.fxf is missing");
        return;
    }
    EffectManager::getInstance().loadEffects(root);
}

// Words must match exactly, in upper case; others add nothing, so a text without a known word
// gives 0, which readConfig takes as no request to switch on.
uint32_t HDRRenderer::hdrModeFromWords(const std::wstring& words) {
    uint32_t mode = 0;
    for (const std::wstring& word : splitAtBlanks(words)) {
        if (word == L"1" || word == L"F" || word == L"FORWARD") mode += HDR_FORWARD;
        if (word == L"2" || word == L"D" || word == L"DEFERRED") mode += HDR_DEFERRED;
        if (word == L"3" || word == L"P" || word == L"POST") mode += HDR_POST;
        if (word == L"ALL") mode += HDR_ALL;
    }
    return mode;
}

// Example for 1366 x 768: the crop is 1360 x 768, scaled 341 x 192, bright pass 342 x 194, bloom
// source 172 x 98, bloom 170 x 96 and star 340 x 192. A zero side returns the untouched defaults,
// which createChain recognises by a scene width of 0.
HdrChainSizes HDRRenderer::chainSizes(uint32_t width, uint32_t height) {
    HdrChainSizes s;
    if (width == 0 || height == 0) return s;
    // A multiple of 8 divides by 4 and by 8 without remainder, so the quarter and eighth size
    // images cover exactly the same part of the scene.
    s.cropWidth = width - width % 8;
    s.cropHeight = height - height % 8;
    s.scene = {width, height};
    s.scaled = {hdrSide(width / 4), hdrSide(height / 4)};
    // The 2 extra texels are a border of one on each side of the image.
    s.brightPass = {s.cropWidth / 4 + 2, s.cropHeight / 4 + 2};
    s.starSource = s.brightPass;
    s.bloomSource = {s.cropWidth / 8 + 2, s.cropHeight / 8 + 2};
    s.bloom = {hdrSide(s.cropWidth / 8), hdrSide(s.cropHeight / 8)};
    s.bloomBorder = s.bloomSource;
    s.star = {hdrSide(s.cropWidth / 4), hdrSide(s.cropHeight / 4)};
    return s;
}

// Stores the value and no more: existing chains and listeners are not touched.
void HDRRenderer::setProcessHdrMode(uint32_t mode) { processHdrModeStore() = mode; }
uint32_t HDRRenderer::getProcessHdrMode() { return processHdrModeStore(); }

// The presets must exist before setEnabled or setGlareType can copy one. No chain is made here.
HDRRenderer::HDRRenderer(RenderHost* hostValue) : host(hostValue) {
    initStarLibrary();
    initGlareLibrary();
    connectDevice();
}

void HDRRenderer::connectDevice() {
    if (D3DInterface* d3d = D3DInterface::peekInstance())
        followDevice(*d3d, this, &HDRRenderer::releaseTextures, &HDRRenderer::onDeviceReady);
}

HDRRenderer::~HDRRenderer() {
    releaseTextures();
    setEffect(nullptr);
}

void HDRRenderer::setEffect(Effect* effect) { hdrEffect = Ref<Effect>(effect); }

void HDRRenderer::readConfig(const XMLNode& node) {
    if (const XMLAttribute* a = node.findAttribute(L"HDR_EFFECT")) {
        // The old effect goes before the lookup, so an unknown name leaves the renderer without
        // one and process then returns false.
        setEffect(nullptr);
        Effect* effect = EffectManager::getInstance().getEffect(a->copyValue());
        if (!effect) hdrLog(L"effect not found: " + a->copyValue());
        setEffect(effect);
    }
    readAttribute(node, L"TONEMAPPING", toneMapping);
    if (const XMLAttribute* a = node.findAttribute(L"HDR_MODE")) {
        // Written straight to the member, because setEnabled saves it, clears it and hands it back
        // once the chain stands.
        hdrMode = hdrModeFromWords(a->copyValue());
        if (hdrMode != 0) {
            enabled = true;
            setEnabled(enabled);
        }
    }
    // Read after HDR_MODE, so an explicit INIT_HDR has the last word on whether the renderer is
    // on.
    if (readAttributeFlag(node, L"INIT_HDR", enabled)) setEnabled(enabled);
    readAttributeFlag(node, L"BLUESHIFT", blueShift);
    readAttribute(node, L"BLOOM_SCALE", bloomScale);
    readAttribute(node, L"STAR_SCALE", starScale);
    readAttribute(node, L"MIDDLE_GRAY", middleGray);
    // Reads up to two blank-separated numbers. With one word the second value keeps what it had;
    // without the attribute both do.
    auto readPair = [&node](const wchar_t* key, float& first, float& second) {
        const XMLAttribute* a = node.findAttribute(key);
        if (!a) return;
        const std::vector<std::wstring> words = splitAtBlanks(a->copyValue());
        if (words.size() > 0) first = XMLProperty(words[0]).getFloat();
        if (words.size() > 1) second = XMLProperty(words[1]).getFloat();
    };
    readPair(L"LUMINANCE", minLuminance, maxLuminance);
    readPair(L"BRIGHT_PASS", brightPassThreshold, brightPassOffset);
    readAttribute(node, L"GLARE_TYPE", glareType);
}

bool HDRRenderer::setEnabled(const bool& wanted) {
    // The value may be the member itself; keep it before anything changes.
    const bool on = wanted;
    if (!on) {
        // Releasing first clears chainReady, so setHdrMode(0) finds no chain to release again.
        releaseTextures();
        setHdrMode(0);
        return true;
    }
    // A standing chain is kept, unless the process-wide mode has gone to 0; then the code below
    // tears it down and returns false.
    if (chainReady && getProcessHdrMode() != 0) return true;
    // Must be read before setHdrMode(0) overwrites the member.
    const uint32_t savedMode = hdrMode;
    // Through setHdrMode, so listeners hear the bits go with the old chain:
    // should the new chain fail, they are left with the real mode (0), not
    // with bits that have no chain behind them.
    releaseTextures();
    setHdrMode(0);
    if (getProcessHdrMode() == 0) return false;
    gfx::Device* device = createdTargetDevice();
    if (!device || !createChain(*device)) {
        // createChain can fail half-way and leaves what it made for this call to drop.
        releaseTextures();
        return false;
    }
    // The size test covers libraries that were freed meanwhile; the glare copied earlier then
    // stays in use.
    if (glareType >= 0 && glareType < GLARE_LIBRARY_SIZE && size_t(glareType) < glareLibrary().size())
        copyGlareDef(glare, glareLibrary()[size_t(glareType)]);
    // Must come before setHdrMode: with bits set and chainReady still false, that call would enter
    // setEnabled again and build without end.
    chainReady = true;
    setHdrMode(savedMode);
    return true;
}

// Creates the textures at the current render-target size and clears those whose old content
// matters. It sets neither chainReady nor the mode; both are left to setEnabled.
bool HDRRenderer::createChain(gfx::Device& device) {
    uint32_t width = 0, height = 0;
    renderTargetSizeOf(host, width, height);
    const HdrChainSizes sizes = chainSizes(width, height);
    if (sizes.scene.width == 0) {
        hdrLog(L"render target without a surface, no HDR chain");
        return false;
    }
    cropWidth = sizes.cropWidth;
    cropHeight = sizes.cropHeight;
    // Writes to out only on success, so a failed member stays as it was.
    auto make = [&device](const HdrChainSizes::Extent& extent, gfx::Format format, std::shared_ptr<gfx::Texture>& out) {
        DeviceTarget made;
        if (!makeDeviceTarget(device, extent.width, extent.height, format, made)) return false;
        out = std::move(made.texture);
        return true;
    };
    const D3DInterface* d3d = D3DInterface::peekInstance();
    const D3DInitParams* init = d3d ? d3d->getInitParams() : nullptr;
    // The scene texture takes the display mode's format when the init parameters are there,
    // otherwise plain 32-bit colour without alpha.
    const gfx::Format sceneFormat = init ? gfx::Format(init->displayMode.format) : gfx::FMT_X8R8G8B8;
    if (!make(sizes.scene, sceneFormat, sceneTexture)) return false;
    sceneSurface = sceneTexture->getSurfaceLevel(0);
    bool made = make(sizes.scaled, gfx::FMT_A16B16G16R16F, scaledTexture) &&
                make(sizes.brightPass, gfx::FMT_A8R8G8B8, brightPassTexture) &&
                make(sizes.starSource, gfx::FMT_A8R8G8B8, starSourceTexture) &&
                make(sizes.bloomSource, gfx::FMT_A8R8G8B8, bloomSourceTexture) &&
                make({1, 1}, gfx::FMT_G16R16F, adaptedLumCurrent) && make({1, 1}, gfx::FMT_G16R16F, adaptedLumLast);
    for (int32_t i = 0; made && i < TONE_MAP_COUNT; ++i) {
        // Sides are 1, 4, 16 and 64 for i = 0 to 3, matching the 4 x 4 reduction from one texture
        // to the next in process.
        const uint32_t side = 1u << (2 * i);
        made = make({side, side}, gfx::FMT_G16R16F, toneMapTextures[size_t(i)]);
    }
    // [1] and [2] carry the border through the blur; [0] receives the inside without it.
    made = made && make(sizes.bloomBorder, gfx::FMT_A8R8G8B8, bloomTextures[1]) &&
           make(sizes.bloomBorder, gfx::FMT_A8R8G8B8, bloomTextures[2]) &&
           make(sizes.bloom, gfx::FMT_A8R8G8B8, bloomTextures[0]);
    for (int32_t i = 0; made && i < STAR_COUNT; ++i)
        made = make(sizes.star, gfx::FMT_A16B16G16R16F, starTextures[size_t(i)]);
    // Once one creation fails, made stays false and the later ones are skipped, so a single test
    // here is enough.
    if (!made) {
        hdrLog(L"the HDR target textures could not be created");
        return false;
    }
    // New render targets have undefined content. The bright pass and bloom source are later drawn
    // inside their border only, so the zero border they keep comes from this fill. The adapted
    // luminances must also be defined, since the first frame reads one as its predecessor.
    for (const std::shared_ptr<gfx::Texture>* t :
         {&adaptedLumCurrent, &adaptedLumLast, &bloomSourceTexture, &brightPassTexture, &starSourceTexture,
          &bloomTextures[0], &bloomTextures[1], &bloomTextures[2]})
        device.colorFill(*(*t)->getSurfaceLevel(0), nullptr, 0);
    return true;
}

// Turning bits on without a chain goes through setEnabled, so listeners hear the new bits, then 0,
// then the bits again once the chain stands. If building fails, they are left at 0, and so is
// hdrMode.
bool HDRRenderer::setHdrMode(const uint32_t& mode) {
    // Copied first, because mode may refer to hdrMode itself.
    const uint32_t bits = mode;
    const bool changed = bits != hdrMode;
    // Stored before the signal, so a listener that asks this renderer sees the new value.
    hdrMode = bits;
    if (changed) onHdrModeChanged.emit(hdrMode);
    if (bits == 0) {
        if (chainReady) releaseTextures();
    } else if (!chainReady) {
        setEnabled(true);
    }
    return true;
}

void HDRRenderer::setBloomStarScale(float bloom, float star) {
    bloomScale = bloom;
    starScale = star;
}

void HDRRenderer::setBrightPass(float threshold, float offset) {
    brightPassThreshold = threshold;
    brightPassOffset = offset;
}

// A type outside the library is remembered, but the glare in use does not change. setEnabled
// applies the type again when it builds a chain.
void HDRRenderer::setGlareType(int32_t type) {
    glareType = type;
    if (type >= 0 && type < GLARE_LIBRARY_SIZE && size_t(type) < glareLibrary().size())
        copyGlareDef(glare, glareLibrary()[size_t(type)]);
}

void HDRRenderer::setMinMaxLuminance(float minimum, float maximum) {
    minLuminance = minimum;
    maxLuminance = maximum;
}

// Can be called at any time and repeatedly. The mode bits and the enabled flag stay, so the chain
// can be rebuilt from them after a resize.
void HDRRenderer::releaseTextures() {
    // Also what a creation that failed half-way had made.
    sceneTexture.reset();
    // A surface keeps its texture's memory in use, so it has to go along with the texture.
    sceneSurface.reset();
    scaledTexture.reset();
    brightPassTexture.reset();
    adaptedLumCurrent.reset();
    adaptedLumLast.reset();
    starSourceTexture.reset();
    bloomSourceTexture.reset();
    for (auto& t : toneMapTextures) t.reset();
    for (auto& t : bloomTextures) t.reset();
    for (auto& t : starTextures) t.reset();
    chainReady = false;
}

void HDRRenderer::onRenderTargetResized() {
    if (!createdTargetDevice()) return;
    // Clears chainReady; otherwise setEnabled would return early and keep textures of the old
    // size.
    releaseTextures();
    setEnabled(enabled);
}

// Returns a message for the user. Without a chain the list is empty, but dumpTextures still writes
// the reply.
std::wstring HDRRenderer::saveTextures(const std::wstring& folder) {
    gfx::Device* device = createdTargetDevice();
    if (!device) return L"kein Grafikgerät, nichts gespeichert!";
    std::vector<TextureDumpEntry> entries;
    if (chainReady) {
        entries = {{L"m_hdr_src_tex", sourceTexture, false},
                   {L"m_hdr_scaled_tex", scaledTexture, false},
                   {L"m_hdr_brightpass_tex", brightPassTexture, true},
                   {L"m_hdr_AdaptedLum_Cur_tex", adaptedLumCurrent, false},
                   {L"m_hdr_AdaptedLum_Last_tex", adaptedLumLast, false},
                   {L"m_hdr_bloom_tex[0]", bloomTextures[0], true},
                   {L"m_hdr_star_tex[0]", starTextures[0], false}};
    }
    return dumpTextures(*device, folder, entries).reply();
}

namespace {

// The member order must match the vertex format set in draw: a transformed position of four
// floats, then one pair of texture coordinates. With rhw 1 the positions are target pixels and
// skip the vertex transform.
struct HdrQuadVertex {
    float x, y, z, rhw;
    float u, v;
};

// The pixel rectangle [x0, x1) x [y0, y1) of the bound target, showing the
// source between (u0, v0) and (u1, v1).
struct HdrQuad {
    float x0, y0, x1, y1;
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
};

// Holds references only, so device and effect must outlive it. Parameters are set before draw,
// which opens and closes the pass itself.
class HdrDraw {
public:
    HdrDraw(gfx::Device& device, gfx::Effect& effect) : device_(device), effect_(effect) {}

    // The argument's type picks the setter, so a whole number meant for a float parameter has to
    // be passed as a float.
    void set(const char* name, float value) { effect_.setFloat(effect_.getParameterByName(name), value); }
    void set(const char* name, int32_t value) { effect_.setInt(effect_.getParameterByName(name), value); }
    void set(const char* name, bool value) { effect_.setBool(effect_.getParameterByName(name), value); }
    void set(const char* name, float x, float y) {
        effect_.setVector(effect_.getParameterByName(name), platform::math::Vector4{x, y, 0.0f, 0.0f});
    }
    void texture(const char* name, std::shared_ptr<gfx::Texture> texture) {
        effect_.setTexture(effect_.getParameterByName(name), std::move(texture));
    }

    // Draws the technique's pass 0 into the target's rectangle.
    bool draw(const char* technique, const std::shared_ptr<gfx::Surface>& target, const HdrQuad& quad) {
        if (!target || gfx::failed(device_.setRenderTarget(0, target))) return false;
        // The quad is given in target pixels, so the viewport must span the whole target, whatever
        // size the previous one had.
        gfx::Viewport viewport;
        viewport.width = target->width();
        viewport.height = target->height();
        device_.setViewport(viewport);
        const gfx::TechniqueHandle handle = effect_.getTechniqueByName(technique);
        if (!handle || gfx::failed(effect_.setTechnique(handle))) return false;
        uint32_t passes = 0;
        // The pass count is not used, as pass 0 is the one drawn. After a successful begin every
        // path below reaches end.
        if (gfx::failed(effect_.begin(passes, 0))) return false;
        // Strip order: top left, top right, bottom left, bottom right, which makes the two
        // triangles.
        const HdrQuadVertex v[4] = {{quad.x0, quad.y0, 0.0f, 1.0f, quad.u0, quad.v0},
                                    {quad.x1, quad.y0, 0.0f, 1.0f, quad.u1, quad.v0},
                                    {quad.x0, quad.y1, 0.0f, 1.0f, quad.u0, quad.v1},
                                    {quad.x1, quad.y1, 0.0f, 1.0f, quad.u1, quad.v1}};
        bool ok = gfx::succeeded(effect_.beginPass(0));
        if (ok) {
            device_.setFvf(gfx::FVF_XYZRHW | gfx::fvfTex(1));
            ok = gfx::succeeded(device_.drawPrimitiveUP(gfx::PT_TRIANGLESTRIP, 2, v, sizeof(HdrQuadVertex)));
            effect_.endPass();
        }
        effect_.end();
        return ok;
    }
    // The whole target showing the whole source.
    bool drawAll(const char* technique, const std::shared_ptr<gfx::Surface>& target) {
        // The null test comes first because the rectangle is read from the target.
        return target && draw(technique, target, {0.0f, 0.0f, float(target->width()), float(target->height())});
    }

private:
    gfx::Device& device_;
    gfx::Effect& effect_;
};

// A missing texture gives a null surface, which draw answers with false instead of a crash.
std::shared_ptr<gfx::Surface> hdrLevel0(const std::shared_ptr<gfx::Texture>& texture) {
    return texture ? texture->getSurfaceLevel(0) : nullptr;
}

// One texel of the texture in u and v.
void hdrTexel(HdrDraw& draw, const std::shared_ptr<gfx::Texture>& texture) {
    draw.set("g_TexelSize", 1.0f / float(hdrSide(texture->width())), 1.0f / float(hdrSide(texture->height())));
}

// The star streaks into stars[0]: per line of the star, passes of taps
// four times further apart each time, ping-ponging through stars[10] and
// [11]; each line's result is added in, weighed by the preset's star
// luminance over the line count. The source has a border of one texel
// around its inside of insideW x insideH.
bool hdrDrawStars(HdrDraw& draw, gfx::Device& device, const GlareDef& glare,
                  const std::shared_ptr<gfx::Texture>& source,
                  const std::array<std::shared_ptr<gfx::Texture>, HDRRenderer::STAR_COUNT>& stars, float insideW,
                  float insideH) {
    const std::shared_ptr<gfx::Surface> merged = hdrLevel0(stars[0]);
    // Cleared before anything else, so a preset without stars still leaves a black image for the
    // final pass to read.
    if (!merged || !source || gfx::failed(device.colorFill(*merged, nullptr, 0))) return false;
    const StarDef& star = glare.star;
    // No streaks counts as success; the test also keeps the line count from being a zero divisor
    // below.
    if (star.lineCount <= 0 || glare.starLuminance <= 0.0f) return true;
    const float sourceW = float(source->width()), sourceH = float(source->height());
    // With a star luminance of 1 and four lines, each line adds a quarter.
    const float lineWeight = glare.starLuminance / float(star.lineCount);
    for (const StarLine& line : star.lines) {
        const float angle = star.inclination + line.inclination + glare.starInclination;
        const float dx = std::cos(angle), dy = std::sin(angle);
        std::shared_ptr<gfx::Texture> from = source;
        float stepLength = std::max(line.sampleLength, 0.0f);
        draw.set("g_Attenuation", std::clamp(line.attenuation, 0.0f, 1.0f));
        // At least one pass runs, since the result is read from the last target drawn. With three
        // passes and a sample length of 1 the step lengths are 1, 4 and 16.
        for (int32_t p = 0; p < std::max(line.passes, 1); ++p) {
            // Even passes write [10] and odd ones [11], so a pass does not read the texture it is
            // drawing into.
            const std::shared_ptr<gfx::Texture>& to = stars[size_t(10 + p % 2)];
            draw.texture("g_Source", from);
            hdrTexel(draw, from);
            draw.set("g_BlurStep", dx * stepLength, dy * stepLength);
            draw.set("g_StepLength", stepLength);
            HdrQuad quad{0.0f, 0.0f, float(to->width()), float(to->height())};
            // Only the first pass reads the bordered source and must cut the border off: with 340
            // texels inside 342, u runs from 1/342 to 341/342. Later passes read a streak texture
            // whole.
            if (from == source)
                quad = {0.0f,
                        0.0f,
                        insideW,
                        insideH,
                        1.0f / sourceW,
                        1.0f / sourceH,
                        (1.0f + insideW) / sourceW,
                        (1.0f + insideH) / sourceH};
            if (!draw.draw("Star", hdrLevel0(to), quad)) return false;
            from = to;
            stepLength *= 4.0f;
        }
        draw.texture("g_Source", from);
        draw.set("g_Scale", lineWeight);
        if (!draw.drawAll("AddScaled", merged)) return false;
    }
    return true;
}

}  // namespace

// Returns false before touching the device when something needed is missing. After that, a failed
// draw only turns ok false: later draws are skipped, while the unbinding and restoring at the end
// still run.
bool HDRRenderer::process(const std::shared_ptr<gfx::Surface>& destination, std::shared_ptr<gfx::Texture> source,
                          float elapsedSeconds) {
    gfx::Device* device = createdTargetDevice();
    gfx::Effect* effect = hdrEffect ? hdrEffect->getD3DXEffect() : nullptr;
    if (!device || !effect || !chainReady || !destination) return false;
    // A null source stands for the renderer's own scene texture.
    if (!source) source = sceneTexture;
    const gfx::StateBlock saved = device->createStateBlock();
    // Kept separately because a Direct3D 9 state block does not record the render target.
    const std::shared_ptr<gfx::Surface> savedTarget = device->getRenderTarget(0);

    HdrDraw draw(*device, *effect);
    draw.set("g_MiddleGray", middleGray);
    draw.set("g_BrightPassThreshold", brightPassThreshold);
    draw.set("g_BrightPassOffset", brightPassOffset);
    draw.set("g_MinLuminance", minLuminance);
    // Capped at 60000, below 65504, the largest value a 16-bit float can hold.
    draw.set("g_MaxLuminance", std::min(maxLuminance, 6.0e4f));
    // The glare preset weighs the bloom: "Disable" has none.
    draw.set("g_BloomScale", bloomScale * glare.bloomLuminance);
    draw.set("g_ToneMapping", toneMapping);
    draw.set("g_BlueShift", blueShift);
    // A negative time counts as no time passed.
    draw.set("g_ElapsedTime", std::max(elapsedSeconds, 0.0f));

    // The covered part of the scene in its own coordinates (the crop).
    const float cropU = float(cropWidth) / float(hdrSide(source->width()));
    // With a height of 1082 the crop is 1080, so cropV is about 0.998 and the last two rows stay
    // out of the glare.
    const float cropV = float(cropHeight) / float(hdrSide(source->height()));
    const float brightW = float(cropWidth / 4), brightH = float(cropHeight / 4);
    const float bloomW = float(cropWidth / 8), bloomH = float(cropHeight / 8);

    // Last frame's result becomes the input of this frame's adaptation, and the older texture is
    // free to be drawn over.
    std::swap(adaptedLumCurrent, adaptedLumLast);
    bool ok = true;
    draw.texture("g_Source", source);
    ok = ok && draw.drawAll("DownScale4x4", hdrLevel0(scaledTexture));
    // Luminance: log average over 64 x 64, reduced by 4 x 4 down to one texel.
    draw.texture("g_Source", scaledTexture);
    hdrTexel(draw, scaledTexture);
    ok = ok && draw.drawAll("SampleLumInitial", hdrLevel0(toneMapTextures[3]));
    // Reduces 64 to 16 to 4 texels a side. It stops at [1], because the step to the single texel
    // uses its own technique.
    for (int32_t i = TONE_MAP_COUNT - 1; ok && i > 1; --i) {
        draw.texture("g_Source", toneMapTextures[size_t(i)]);
        ok = draw.drawAll("DownScale4x4", hdrLevel0(toneMapTextures[size_t(i - 1)]));
    }
    draw.texture("g_Source", toneMapTextures[1]);
    ok = ok && draw.drawAll("SampleLumFinal", hdrLevel0(toneMapTextures[0]));
    draw.texture("g_Source", toneMapTextures[0]);
    draw.texture("g_Luminance", adaptedLumLast);
    // Needs both the luminance just measured and last frame's adapted one, so it follows the swap
    // and the reduction.
    ok = ok && draw.drawAll("CalculateAdaptedLum", hdrLevel0(adaptedLumCurrent));
    // Bright pass into the inside of its bordered target, then half size.
    draw.texture("g_Source", scaledTexture);
    draw.texture("g_Luminance", adaptedLumCurrent);
    // Below 8 pixels the bloom would have a side of 0. The frame then fails here, and the
    // destination is not drawn.
    ok = ok && cropWidth >= 8 && cropHeight >= 8;
    // Starting at pixel 1 leaves the cleared border alone. The source ends at cropU and cropV, so
    // the remainder beyond the crop is not read.
    ok = ok && draw.draw("BrightPassFilter", hdrLevel0(brightPassTexture),
                         {1.0f, 1.0f, 1.0f + brightW, 1.0f + brightH, 0.0f, 0.0f, cropU, cropV});
    const float brightTexW = float(brightPassTexture ? brightPassTexture->width() : 1u);
    const float brightTexH = float(brightPassTexture ? brightPassTexture->height() : 1u);
    draw.texture("g_Source", brightPassTexture);
    // Reads the inside of the bright pass and writes the inside of the half-size target, again
    // leaving the border.
    ok = ok && draw.draw("Copy", hdrLevel0(bloomSourceTexture),
                         {1.0f, 1.0f, 1.0f + bloomW, 1.0f + bloomH, 1.0f / brightTexW, 1.0f / brightTexH,
                          (1.0f + brightW) / brightTexW, (1.0f + brightH) / brightTexH});
    // Bloom: across into [2], down into [1], the inside into [0].
    draw.texture("g_Source", bloomSourceTexture);
    hdrTexel(draw, bloomSourceTexture);
    draw.set("g_BlurStep", 1.0f, 0.0f);
    // The two blur directions use separate targets, as a texture cannot be read while it is drawn
    // into. Both cover the whole texture, border included.
    ok = ok && draw.drawAll("Blur", hdrLevel0(bloomTextures[2]));
    draw.texture("g_Source", bloomTextures[2]);
    draw.set("g_BlurStep", 0.0f, 1.0f);
    ok = ok && draw.drawAll("Blur", hdrLevel0(bloomTextures[1]));
    const float borderW = float(bloomTextures[1] ? bloomTextures[1]->width() : 1u);
    const float borderH = float(bloomTextures[1] ? bloomTextures[1]->height() : 1u);
    draw.texture("g_Source", bloomTextures[1]);
    // Cuts the border off again, so that [0] holds just the crop's image.
    ok = ok && draw.draw("Copy", hdrLevel0(bloomTextures[0]),
                         {0.0f, 0.0f, bloomW, bloomH, 1.0f / borderW, 1.0f / borderH, (1.0f + bloomW) / borderW,
                          (1.0f + bloomH) / borderH});
    // Stars from the bright pass, one streak per line of the preset's star.
    draw.texture("g_Source", brightPassTexture);
    // Both textures have the same size, so this is a one-to-one copy and the border comes along
    // for the star passes to cut off.
    ok = ok && draw.drawAll("Copy", hdrLevel0(starSourceTexture));
    ok = ok && hdrDrawStars(draw, *device, glare, starSourceTexture, starTextures, brightW, brightH);
    // Tone mapping with bloom and stars into the destination. The bloom covers the
    // crop only: outside it the clamp repeats its edge.
    draw.texture("g_Source", source);
    draw.texture("g_Second", bloomTextures[0]);
    draw.texture("g_Third", starTextures[0]);
    draw.set("g_StarScale", starScale);
    // Stretches the scene's coordinates to the crop: u = cropU reads the bloom's right edge at 1.
    // The lower bound avoids a division by zero.
    draw.set("g_SecondScale", 1.0f / std::max(cropU, 1e-6f), 1.0f / std::max(cropV, 1e-6f));
    ok = ok && draw.drawAll("FinalScenePass", destination);
    // An effect holds on to the textures set on it; letting go here keeps it from holding chain
    // textures that releaseTextures is meant to free.
    draw.texture("g_Source", nullptr);
    draw.texture("g_Second", nullptr);
    draw.texture("g_Third", nullptr);
    draw.texture("g_Luminance", nullptr);
    // The target goes first: in Direct3D 9, setting target 0 resets the viewport, and the state
    // block then brings the saved one back.
    device->setRenderTarget(0, savedTarget);
    device->applyStateBlock(saved);
    return ok;
}

}  // namespace Orvo
