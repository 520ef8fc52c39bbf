#pragma once
// The graphics device on OpenGL 3.3 core with ARB_clip_control.
//
// Conventions: clip space is upper-left with depth 0..1; all drawing goes into
// framebuffer objects with row 0 on top, the back buffer included; present
// copies the back buffer to the window, scaled to fit and letter-boxed.
// Pre-transformed vertices are in render-target pixels whose edges lie on
// whole numbers, so a quad from (0, 0) to (w, h) maps a w x h texture 1:1.
// Matrices are row-major for row vectors (p' = p * M), uploaded untransposed.
// Calls that can fail return a signed Result (negative on failure).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/buffers.h"
#include "platform/gfx/changed_region.h"
#include "platform/gfx/present_target.h"
#include "platform/gfx/state_block.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/types.h"
#include "platform/gfx/vertex_layout.h"
#include "platform/math/matrix.h"

namespace platform::gfx {

namespace detail {
struct GlContextState;
}

struct DeviceParams {
    // 0 takes the window's drawable size.
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    Format backBufferFormat = FMT_X8R8G8B8;
    bool autoDepthStencil = true;
    Format depthStencilFormat = FMT_D24S8;
    uint32_t presentationInterval = PRESENT_INTERVAL_IMMEDIATE;
    // Samples per pixel of the back buffer (and its automatic depth buffer);
    // 0 or 1 draws single-sampled. Clamped to what the driver offers; the
    // multisampled picture is resolved into the back buffer at present and
    // before the back buffer is read or copied.
    uint32_t multiSampleCount = 0;
};

enum class DeviceEvent { Lost, Reset };

// Whether a context can carry the device: desktop OpenGL 3.3 core or later
// with ARB_clip_control (core from 4.5). `glVersion` is major * 10 + minor.
// On refusal `error` says why.
bool contextIsUsable(int glVersion, bool desktopGl, const std::function<bool(const char*)>& hasExtension,
                     std::string& error);

// Whether a context can hold a stencil without depth as a texture: core
// from 4.4, ARB_texture_stencil8 before.
bool stencilTexturesAvailable(int glVersion, const std::function<bool(const char*)>& hasExtension);

class Device {
public:
    // Fails (negative, with a reason in `error`) when the context is not
    // OpenGL 3.3 core or lacks ARB_clip_control.
    static Result create(std::unique_ptr<PresentTarget> target, const DeviceParams& params,
                         std::unique_ptr<Device>& out, std::string* error = nullptr);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const DeviceParams& params() const { return params_; }
    // The vendor/renderer text of the context, for the log.
    std::string description() const;

    // Device loss is emulated: reset() tells every listener Lost, rebuilds the
    // back buffer for the new parameters and tells them Reset.
    Result reset(const DeviceParams& params);
    // RESULT_DEVICE_NOT_RESET after requestReset() until the next reset().
    Result testCooperativeLevel() const;
    void requestReset() { needsReset_ = true; }
    using ListenerId = uint32_t;
    ListenerId addListener(std::function<void(DeviceEvent)> listener);
    void removeListener(ListenerId id);

    // Frames.
    Result beginScene();
    Result endScene();
    bool inScene() const { return inScene_; }
    // Copies the back buffer to the window (scaled, letter-boxed) and swaps.
    // Where the window's buffer is known to hold an earlier picture of the
    // same view (the target tells its age), only what the back buffer
    // changed since that picture is copied: draws and clears under a frame
    // clip or scissor change their rectangle, anything else all of it.
    Result present();
    // Waits until every draw queued so far is done.
    void waitForQueuedDraws();
    // The rectangles of the back buffer (y down) the last present copied:
    // all of it as one rectangle, some of it, or none when nothing changed.
    const std::vector<Rect>& lastPresentCopy() const { return lastPresentCopy_; }
    // How often the drawing framebuffer was given its attachments again
    // (a new target, depth surface or back buffer, a resolve).
    uint64_t framebufferAttachCount() const { return framebufferAttaches_; }
    // Where the back buffer landed in the window's drawable at the last
    // present (y down), for mapping the mouse.
    Rect presentRect() const { return presentRect_; }
    // The largest rectangle of the back buffer's aspect centred in the window.
    static Rect letterBox(uint32_t backWidth, uint32_t backHeight, uint32_t windowWidth, uint32_t windowHeight);
    // Clears the viewport (and scissor rectangle when enabled), limited to the
    // given rectangles when there are any. Ignores write masks, like the
    // engine expects.
    Result clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t argb, float z, uint32_t stencil);

    // States.
    Result setViewport(const Viewport& viewport);
    Viewport getViewport() const { return state_.viewport; }
    Result setRenderState(RenderState state, uint32_t value);
    uint32_t getRenderState(RenderState state) const;
    Result setSamplerState(uint32_t sampler, SamplerState state, uint32_t value);
    uint32_t getSamplerState(uint32_t sampler, SamplerState state) const;
    Result setTextureStageState(uint32_t stage, TextureStageState state, uint32_t value);
    uint32_t getTextureStageState(uint32_t stage, TextureStageState state) const;
    Result setTexture(uint32_t sampler, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> getTexture(uint32_t sampler) const;
    Result setTransform(TransformType type, const platform::math::Matrix& matrix);
    platform::math::Matrix getTransform(TransformType type) const;
    Result setMaterial(const Material& material);
    Material getMaterial() const { return state_.material; }
    // Plane (a, b, c, d): points with a*x + b*y + c*z + d < 0 are clipped.
    Result setClipPlane(uint32_t index, const float plane[4]);
    Result getClipPlane(uint32_t index, float plane[4]) const;
    Result setScissorRect(const Rect& rect);
    Rect getScissorRect() const { return state_.scissor; }
    // Limits every clear and draw into the back buffer to the rectangle
    // (y down), on top of the scissor state, until it is lifted (null): a
    // frame that redraws only the part of the picture that changed keeps
    // the rest of the back buffer as the last frame left it. Other render
    // targets are not limited.
    void setFrameClip(const Rect* rect);
    bool hasFrameClip() const { return frameClip_.has_value(); }
    // The frame clip when draws meet it now (the back buffer is the target):
    // nothing drawn outside it can show.
    bool frameClipInForce(Rect& out) const;
    // The scissor a draw or clear into the bound targets meets: the scissor
    // state's when enabled, cut to the frame clip when the back buffer is
    // bound. False when nothing limits it.
    bool effectiveScissor(Rect& out) const;
    // Whether the stencil a clear would reach now holds `value` all over, in
    // the bits of `bits`: the last clear of the bound depth-stencil surface's
    // stencil was to that value over an area holding the one a clear meets
    // now, and no draw since could have written one of those bits (a draw
    // writes only the bits of its stencil write mask). Such a clear would
    // change nothing there.
    bool stencilClearedTo(uint32_t value, uint32_t bits = 0xFF) const;

    // State blocks.
    StateBlock createStateBlock(StateBlockType type = SBT_ALL) const;
    // Between begin and end the set calls are recorded instead of applied.
    Result beginStateBlock();
    Result endStateBlock(StateBlock& out);
    void applyStateBlock(const StateBlock& block);
    void captureStateBlock(StateBlock& block) const;
    const TrackedState& trackedState() const { return state_; }

    // Render targets. Setting target 0 resets the viewport to its size.
    Result setRenderTarget(uint32_t index, std::shared_ptr<Surface> surface);
    std::shared_ptr<Surface> getRenderTarget(uint32_t index) const;
    Result setDepthStencilSurface(std::shared_ptr<Surface> surface);
    std::shared_ptr<Surface> getDepthStencilSurface() const { return depthStencil_; }
    std::shared_ptr<Surface> getBackBuffer() const { return backBuffer_; }
    std::shared_ptr<Surface> getAutoDepthStencil() const { return autoDepth_; }

    // The longest side a texture or render target may have: the driver's
    // limit, or the smaller one injected with limitTextureSize (0 lifts it),
    // which lets tests reach the fallbacks of small devices. Textures, cube
    // maps and targets with a longer side are refused.
    uint32_t maxTextureSize() const;
    void limitTextureSize(uint32_t side) { textureSizeLimit_ = side; }

    // Resources. Level count 0 makes a full chain.
    Result createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                         std::shared_ptr<Texture>& out);
    Result createVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage,
                               Format format, Pool pool, std::shared_ptr<Texture>& out);
    Result createCubeTexture(uint32_t size, uint32_t levels, uint32_t usage, Format format, Pool pool,
                             std::shared_ptr<Texture>& out);
    Result createRenderTarget(uint32_t width, uint32_t height, Format format, std::shared_ptr<Surface>& out);
    Result createDepthStencilSurface(uint32_t width, uint32_t height, Format format, std::shared_ptr<Surface>& out);
    // A CPU-side surface (system memory) for read-backs.
    Result createOffscreenPlainSurface(uint32_t width, uint32_t height, Format format, std::shared_ptr<Surface>& out);
    Result createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                              std::shared_ptr<VertexBuffer>& out);
    Result createIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                             std::shared_ptr<IndexBuffer>& out);
    std::shared_ptr<VertexLayout> createVertexLayout(std::vector<VertexElement> elements);

    // Surface copies. Null rectangles mean whole surfaces; filter is TEXF_POINT
    // or TEXF_LINEAR. The destination must be a render target or a texture level.
    Result stretchRect(const Surface& source, const Rect* sourceRect, Surface& destination, const Rect* destRect,
                       TextureFilter filter);
    // Copies a render target into a surface of the same size and format.
    Result getRenderTargetData(const Surface& renderTarget, Surface& destination);
    Result colorFill(Surface& surface, const Rect* rect, uint32_t argb);

    // Geometry input.
    Result setVertexLayout(std::shared_ptr<VertexLayout> layout);
    std::shared_ptr<VertexLayout> getVertexLayout() const { return state_.layout; }
    Result setFvf(uint32_t fvf);
    uint32_t getFvf() const;
    Result setStreamSource(uint32_t stream, std::shared_ptr<VertexBuffer> buffer, uint32_t offset, uint32_t stride);
    // STREAMSOURCE_INDEXEDDATA | instances on the geometry stream,
    // STREAMSOURCE_INSTANCEDATA | 1 on per-instance streams; 1 for plain data.
    Result setStreamSourceFreq(uint32_t stream, uint32_t setting);
    Result setIndices(std::shared_ptr<IndexBuffer> indices);
    std::shared_ptr<IndexBuffer> getIndices() const { return state_.indices; }

    // Draws.
    Result drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount);
    Result drawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                uint32_t startIndex, uint32_t primitiveCount);
    // From user memory; stream 0 and the index buffer are unset afterwards.
    Result drawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride);
    Result drawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount, uint32_t primitiveCount,
                                  const void* indices, Format indexFormat, const void* vertices, uint32_t stride);

    // A program of the platform's effects in place of the built-in one (0
    // returns to it). Such a program takes its attributes at
    // attributeLocation() and may declare the uniforms the device fills on
    // every draw: `int orvo_AlphaFunc` (0 off, also for CMP_ALWAYS; 1
    // nothing passes; 2 to 7 the CompareFunc), `bool orvo_SrgbWrite`,
    // `float orvo_AlphaRef` (0..1), and for clip planes it writes
    // gl_ClipDistance itself from `vec4 orvo_ClipPlanes[6]` (disabled planes
    // arrive as (0, 0, 0, 1), so every distance may be written), and
    // `vec4 orvo_ViewportRect` (x, y, width, height) for pre-transformed positions.
    void setProgram(uint32_t glProgram);
    uint32_t getProgram() const { return program_; }
    // GLSL of the alpha test and the sRGB write, for effect shaders: declares
    // the three uniforms, `void orvoAlphaTest(float alpha)`, which discards
    // failing fragments, and `vec4 orvoSrgbWrite(vec4 colour)`.
    static const char* alphaTestGlsl();
    // The built-in program is made in forms, one per combination of the
    // states its fragment stage depends on (stage 0's texture and
    // operations, the alpha test's function, the sRGB write), each with them
    // written in; a draw uses the form of its states. On, draws use instead
    // the general form, which reads them from uniforms: the same pixels at
    // more work per pixel, to compare with.
    void useGeneralForms(bool on);
    // The forms of the built-in program made so far (each costs the driver
    // a program of its own).
    size_t builtInFormCount() const;
    // The context record of the device's GL objects, expired once the device
    // is gone: effects skip their GL calls then (defined in effect_compiler.cpp).
    std::weak_ptr<detail::GlContextState> glContextState() const;
    // An effect deletes one of its programs: the device stops using it and
    // forgets the uniform locations it looked up in it (GL reuses names).
    void forgetProgram(uint32_t glProgram);

    // Profiling markers (GL debug groups when the context has them), only
    // while markers are enabled: a debug group costs a driver call and a
    // name conversion, far more than the sprite it would mark. On at creation
    // when a debugger is attached; the engine turns them on for -DEBUG.
    void beginEvent(uint32_t argb, const std::wstring& name);
    void endEvent();
    void setMarker(uint32_t argb, const std::wstring& name);
    void setMarkersEnabled(bool enabled) { markersEnabled_ = enabled; }
    // For tests: new GL storage is filled with `value` (not 0) where the
    // driver would leave it as it comes (llvmpipe zeroes it), so content the
    // device has to give a resource before its first use shows when missing.
    void fillNewStorageForTests(uint8_t value);
    // Makes the device act as on a context without stencil textures, from
    // the next back buffer it makes (reset).
    void refuseStencilTexturesForTests();
    // Callers with a name to build check this first.
    bool markersEnabled() const { return markersEnabled_; }

    // Reads a render target or texture level into 0xAARRGGBB pixels, row 0 on
    // top (tests, screenshots).
    Result readPixels(const Surface& surface, std::vector<uint32_t>& out);
    // Reads what the window's framebuffer holds where the last present put
    // the picture, in the back buffer's layout (row 0 on top); refused when
    // the picture was scaled into the window (tests).
    Result readPresentedPixels(std::vector<uint32_t>& out);

private:
    struct Impl;
    Device();
    TrackedState& target() { return recording_ ? *recording_ : state_; }
    Result createBackBuffer();
    // Drops / makes the multisampled buffers behind the back buffer.
    void releaseMultisampleBuffers();
    Result createMultisampleBuffers(uint32_t width, uint32_t height);
    // Copies the multisampled picture into the back buffer when it was drawn
    // to since the last resolve.
    void resolveBackBuffer();
    // Whether draws go to the multisampled buffers (back buffer bound).
    bool drawsMultisampled() const;
    Result prepareDraw();
    // The user-memory vertex stream, grown to hold at least `bytes`.
    Result userVertexStream(uint32_t bytes, std::shared_ptr<VertexBuffer>& out);
    Result bindFramebuffer();
    // A surface holding its stencil alone gets its depth (see
    // Texture::storeDepth) and the framebuffer is attached again.
    void storeDepthOf(const Surface* surface);
    void applyStates();
    Result drawArrays(PrimitiveType type, uint32_t first, uint32_t count, uint32_t instances);

    std::unique_ptr<Impl> impl_;
    bool markersEnabled_ = false;
    std::unique_ptr<PresentTarget> target_;
    DeviceParams params_;
    TrackedState state_;
    std::unique_ptr<TrackedState> recording_;
    StateBlock::Mask recordMask_;
    std::array<std::shared_ptr<Surface>, MAX_RENDER_TARGETS> renderTargets_{};
    std::shared_ptr<Surface> depthStencil_;
    std::shared_ptr<Surface> backBuffer_;
    std::shared_ptr<Surface> autoDepth_;
    uint32_t program_ = 0;
    uint32_t textureSizeLimit_ = 0;
    bool inScene_ = false;
    bool needsReset_ = false;
    bool statesDirty_ = true;
    bool framebufferDirty_ = true;
    uint64_t framebufferAttaches_ = 0;
    // The depth-stencil surface was attached holding its stencil alone.
    bool attachedStencilAlone_ = false;
    bool multisampleDirty_ = false;
    Rect presentRect_;
    std::optional<Rect> frameClip_;
    // The last whole clear of a stencil, and the bits draws may have
    // written since.
    struct StencilClear {
        std::weak_ptr<Surface> surface;
        bool multisampled = false;
        uint32_t value = 0;
        Rect area;
        uint32_t bitsWritten = 0;
    };
    std::optional<StencilClear> stencilClear_;
    // Where a clear of the bound targets reaches: the viewport cut to the
    // effective scissor.
    Rect clearArea() const;
    // The stencil bits the next draw may write: none unless the stencil is
    // on with an op that writes, else its write mask.
    uint32_t stencilBitsDrawMayWrite() const;
    // Notes a write into the back buffer, when it is bound: a draw or clear
    // meets the effective scissor, or the whole without one.
    void noteBoundBackBufferWrite();
    bool isBackBuffer(const Surface& surface) const;
    bool backBufferBound() const;
    // What changed in the back buffer since the last present, and what each
    // of the last presents changed in the window's picture (newest first),
    // for window buffers that come back holding an older picture.
    static constexpr size_t PRESENT_HISTORY = 4;
    ChangedRegion backBufferChanges_;
    std::array<ChangedRegion, PRESENT_HISTORY> presentHistory_;
    size_t presentHistoryCount_ = 0;
    // The view of the last present: the drawable's size, and the back
    // buffer's writes from the CPU then.
    uint32_t presentedWidth_ = 0, presentedHeight_ = 0;
    uint64_t presentedUploads_ = 0;
    std::vector<Rect> lastPresentCopy_;
    std::vector<std::pair<ListenerId, std::function<void(DeviceEvent)>>> listeners_;
    ListenerId nextListener_ = 1;
};

}  // namespace platform::gfx
