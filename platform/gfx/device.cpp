/*
 * Drives an OpenGL context as a drawing device: it draws into its own back buffer texture and
 * copies that to the window on present. Depth, extra targets, clears, copies and read-backs go
 * through three framebuffer objects: one for drawing, one for reading, one as copy destination.
 * Work that disturbs GL state raises framebufferDirty_ or statesDirty_, and bindFramebuffer
 * attaches the targets again when the first is set. Rectangles written to the back buffer gather
 * in backBufferChanges_, so present can copy just what the window lacks. A multisampled back
 * buffer lives in renderbuffers and must be resolved before its texture is read.
 */
#include "platform/gfx/device.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/gl/device_impl.h"
#include "platform/gfx/format.h"
#include "platform/os/debugger.h"
#include "platform/os/text.h"

namespace platform::gfx {
namespace {

// Gives the epoxy query the signature that contextIsUsable and stencilTexturesAvailable take as a
// parameter, so those two can be run with a made-up extension list and no context.
bool hasExtension(const char* name) { return epoxy_has_gl_extension(name); }

// Puts a surface's texture level at one attachment point of the bound framebuffer; null detaches
// what is there. Callers that will overwrite the whole level call markWholeWritten first, because
// the preparation in here is what would write the zeros.
void attachSurface(GLenum fboTarget, GLenum attachment, const Surface* surface) {
    if (!surface) {
        glFramebufferTexture2D(fboTarget, attachment, GL_TEXTURE_2D, 0, 0);
        return;
    }
    Texture& t = *surface->texture();
    // Drawn into, cleared, copied from or to: a level never written gets its
    // zeros first (unless the caller said the operation writes all of it).
    t.prepareGpuLevel(surface->level(), surface->face());
    // The six cube face targets are consecutive GL constants, so face 2 is
    // GL_TEXTURE_CUBE_MAP_POSITIVE_X + 2, the positive Y face.
    GLenum target = t.type() == RTYPE_CUBETEXTURE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + surface->face() : GL_TEXTURE_2D;
    glFramebufferTexture2D(fboTarget, attachment, target, t.glName(), GLint(surface->level()));
}

// True when the area takes in the whole surface; it may reach past the edges. For a 640x480
// surface, (-5, 0, 700, 480) covers it and (0, 0, 640, 479) does not.
bool coversSurface(const Rect& area, const Surface& surface) {
    return area.left <= 0 && area.top <= 0 && area.right >= int32_t(surface.width()) &&
           area.bottom >= int32_t(surface.height());
}

// Has to run before attachSurface for the same surface, or the level gets its zeros although the
// coming operation replaces them all.
void markWholeWritten(const Surface& surface) {
    surface.texture()->markGpuLevelWholeWritten(surface.level(), surface.face());
}

// Picks the attachment point from what the texture holds now, not from its format alone: a
// depth-stencil surface moves from the stencil point to the combined one once its depth is stored.
GLenum attachmentOf(const Surface& surface) {
    const FormatInfo* info = formatInfo(surface.format());
    // Asked before the format, which still names a depth format while the texture holds nothing
    // but stencil.
    if (surface.texture()->holdsStencilAlone()) return GL_STENCIL_ATTACHMENT;
    if (info && info->depth) return info->stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    return GL_COLOR_ATTACHMENT0;
}

}  // namespace

// Decides from plain values, without GL calls. Versions are major times ten plus minor, so 33 is
// OpenGL 3.3. The error text is written on failure and left alone on success.
bool contextIsUsable(int glVersion, bool desktopGl, const std::function<bool(const char*)>& hasExtension,
                     std::string& error) {
    if (!desktopGl || glVersion < 33) {
        error = "OpenGL 3.3 core is required";
        return false;
    }
    // Clip control became core in 4.5; below that the extension must be there, because
    // Device::create calls glClipControl unconditionally.
    if (glVersion < 45 && !hasExtension("GL_ARB_clip_control")) {
        error = "the OpenGL driver lacks ARB_clip_control";
        return false;
    }
    return true;
}

// Stencil-only textures are core from 4.4. The answer decides whether createBackBuffer lets the
// automatic depth buffer keep its stencil alone.
bool stencilTexturesAvailable(int glVersion, const std::function<bool(const char*)>& hasExtension) {
    return glVersion >= 44 || hasExtension("GL_ARB_texture_stencil8");
}

Device::Device() : impl_(std::make_unique<Impl>()), state_(TrackedState::defaults()) {}

// Releases GL objects while the device's context is current and the shared context record still
// exists. The order matters: surfaces and buffers go first, the record last.
Device::~Device() {
    if (!impl_) return;
    // The deletes below act on whichever context is current, so the device's own has to be that
    // one.
    if (target_) target_->makeCurrent();
    state_ = TrackedState{};
    renderTargets_ = {};
    depthStencil_.reset();
    backBuffer_.reset();
    autoDepth_.reset();
    impl_->fixed.destroy();
    releaseMultisampleBuffers();
    glDeleteSamplers(GLsizei(impl_->samplers.size()), impl_->samplers.data());
    GLuint fbos[] = {impl_->drawFbo, impl_->readFbo, impl_->copyFbo};
    glDeleteFramebuffers(3, fbos);
    recording_.reset();
    impl_->userVertices.reset();
    impl_->userIndices.reset();
    glDeleteVertexArrays(1, &impl_->vao);
    // Objects still held elsewhere see the context gone and skip their GL calls.
    impl_->context.reset();
}

// Builds the device in a local pointer and hands it over at the very end, so on failure `out`
// stays empty and the half-built device is destroyed. On success `error` is not touched.
Result Device::create(std::unique_ptr<PresentTarget> target, const DeviceParams& params, std::unique_ptr<Device>& out,
                      std::string* error) {
    out.reset();
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return RESULT_NOT_AVAILABLE;
    };
    if (!target || !target->makeCurrent()) return fail("no current OpenGL context");
    std::string why;
    // Must come before the first GL call that needs 3.3 or clip control, since those entry points
    // may not exist in a lesser context.
    if (!contextIsUsable(epoxy_gl_version(), epoxy_is_desktop_gl(), hasExtension, why)) return fail(why.c_str());

    std::unique_ptr<Device> device(new Device());
    device->target_ = std::move(target);
    Impl& impl = *device->impl_;
    // The capability flags are filled in before createBackBuffer, which already reads
    // hasStencilTexture.
    impl.context->hasS3tc = hasExtension("GL_EXT_texture_compression_s3tc");
    impl.context->hasDebugGroups = epoxy_gl_version() >= 43 || hasExtension("GL_KHR_debug");
    impl.context->hasAnisotropy = hasExtension("GL_EXT_texture_filter_anisotropic") || epoxy_gl_version() >= 46;
    impl.context->hasClearTexture = epoxy_gl_version() >= 44 || hasExtension("GL_ARB_clear_texture");
    impl.context->hasStencilTexture = stencilTexturesAvailable(epoxy_gl_version(), hasExtension);

    // Row 0 becomes the top row of a render target and clip-space depth runs from 0 to 1. Clears,
    // copies and read-backs rely on this and pass top-down rectangles straight to GL.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // The engine's front faces wind clockwise on screen (y down). The upper-left
    // origin flips y, and GL then sees those triangles as clockwise too.
    glFrontFace(GL_CW);
    glGenVertexArrays(1, &impl.vao);
    // A core profile context refuses to draw without a vertex array object; this one is bound once
    // here.
    glBindVertexArray(impl.vao);
    glGenFramebuffers(1, &impl.drawFbo);
    glGenFramebuffers(1, &impl.readFbo);
    glGenFramebuffers(1, &impl.copyFbo);
    glGenSamplers(GLsizei(impl.samplers.size()), impl.samplers.data());

    device->markersEnabled_ = platform::os::debuggerAttached();
    device->params_ = params;
    Result r = device->createBackBuffer();
    if (failed(r)) return fail("back buffer could not be created");
    out = std::move(device);
    return RESULT_OK;
}

// glGetString returns null on an error, and a std::string must not be built from null, hence the
// question marks.
std::string Device::description() const {
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(vendor ? vendor : "?") + ", " + (renderer ? renderer : "?") + ", " + (version ? version : "?");
}

// Makes the back buffer, its depth buffer and its sample buffers from params_, then binds them and
// resets viewport and scissor. Both create and reset come through here. Sizes, format and sample
// count that were chosen here are written back to params_, so later code reads the real values.
Result Device::createBackBuffer() {
    uint32_t w = params_.backBufferWidth, h = params_.backBufferHeight;
    // A zero side is taken from the window: width 0 and height 600 with an 800x500 drawable give
    // 800x600. If the drawable has no extent either, the call fails before anything is released.
    if (w == 0 || h == 0) {
        uint32_t dw = 0, dh = 0;
        target_->drawableSize(dw, dh);
        if (w == 0) w = dw;
        if (h == 0) h = dh;
    }
    if (w == 0 || h == 0) return RESULT_INVALID_CALL;
    params_.backBufferWidth = w;
    params_.backBufferHeight = h;
    if (params_.backBufferFormat == FMT_UNKNOWN) params_.backBufferFormat = FMT_X8R8G8B8;
    backBuffer_.reset();
    autoDepth_.reset();
    Result r = createRenderTarget(w, h, params_.backBufferFormat, backBuffer_);
    if (failed(r)) return r;
    if (params_.autoDepthStencil) {
        Format df = params_.depthStencilFormat == FMT_UNKNOWN ? FMT_D24S8 : params_.depthStencilFormat;
        r = createDepthStencilSurface(w, h, df, autoDepth_);
        if (failed(r)) return r;
        // Most programs draw into the back buffer without a depth test (a
        // GUI clips with the stencil alone): the surface keeps its stencil
        // alone, a quarter of the memory, until something needs its depth.
        if (impl_->context->hasStencilTexture) autoDepth_->texture()->holdStencilAlone();
    }
    // Follows the depth buffer, because createMultisampleBuffers matches its depth samples to the
    // format of autoDepth_.
    releaseMultisampleBuffers();
    if (params_.multiSampleCount > 1 && failed(createMultisampleBuffers(w, h))) {
        // Not available in this size or format: draw single-sampled.
        releaseMultisampleBuffers();
        params_.multiSampleCount = 0;
    }
    // Also drops targets bound before a reset; slots above 0 end up empty.
    renderTargets_ = {};
    renderTargets_[0] = backBuffer_;
    depthStencil_ = autoDepth_;
    // The new picture shares nothing with what the window shows, so the next present has to copy
    // all of it.
    backBufferChanges_.addAll();
    state_.viewport = Viewport{0, 0, w, h, 0.0f, 1.0f};
    state_.scissor = Rect{0, 0, int32_t(w), int32_t(h)};
    target_->setSwapInterval(params_.presentationInterval == PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    framebufferDirty_ = true;
    statesDirty_ = true;
    return RESULT_OK;
}

// Can be called with no buffers made: GL ignores the name 0 on deletion. Samples not yet resolved
// are given up, hence the cleared flag.
void Device::releaseMultisampleBuffers() {
    GLuint buffers[] = {impl_->msColor, impl_->msDepth};
    glDeleteRenderbuffers(2, buffers);
    impl_->msColor = impl_->msDepth = 0;
    multisampleDirty_ = false;
}

// Allocates the colour samples and, if there is an automatic depth buffer, matching depth samples.
// On failure it can leave names behind in msColor and msDepth; createBackBuffer releases them and
// goes on single-sampled.
Result Device::createMultisampleBuffers(uint32_t width, uint32_t height) {
    // A remembered stencil clear may describe samples that no longer exist.
    stencilClear_.reset();
    detail::GlFormat color, depth;
    if (!detail::glFormatOf(params_.backBufferFormat, color)) return RESULT_INVALID_CALL;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // The request is cut to what the driver offers: 8 asked with a maximum of 4 gives 4, and that
    // is what params_ keeps. Below 2 there is nothing to gain from samples.
    const uint32_t samples = std::min<uint32_t>(params_.multiSampleCount, uint32_t(std::max(maxSamples, 0)));
    if (samples < 2) return RESULT_NOT_AVAILABLE;
    // Empties errors left by earlier calls, so that the check at the end reports on these
    // allocations alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenRenderbuffers(1, &impl_->msColor);
    glBindRenderbuffer(GL_RENDERBUFFER, impl_->msColor);
    // Renderbuffers get the sized form of the 8-bit colour formats.
    const GLenum colorStorage = color.internalFormat == GL_RGBA ? GL_RGBA8 : GLenum(color.internalFormat);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(samples), colorStorage, GLsizei(width), GLsizei(height));
    if (autoDepth_) {
        detail::glFormatOf(autoDepth_->format(), depth);
        const FormatInfo* info = formatInfo(autoDepth_->format());
        impl_->msDepthAttachment = info->stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        glGenRenderbuffers(1, &impl_->msDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, impl_->msDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(samples), GLenum(depth.internalFormat),
                                         GLsizei(width), GLsizei(height));
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (glGetError() != GL_NO_ERROR) return RESULT_OUT_OF_MEMORY;
    params_.multiSampleCount = samples;
    return RESULT_OK;
}

// The samples stand in for the back buffer when it is the sole colour target. With a second target
// bound, drawing goes to the back buffer's texture directly, since the samples exist for one
// target only.
bool Device::drawsMultisampled() const {
    if (!impl_->msColor || renderTargets_[0] != backBuffer_) return false;
    for (uint32_t i = 1; i < MAX_RENDER_TARGETS; ++i)
        if (renderTargets_[i]) return false;
    return true;
}

// Averages the samples into the back buffer's texture. It does nothing when no samples were
// written since the last resolve, so callers may ask for it before each read.
void Device::resolveBackBuffer() {
    if (!impl_->msColor || !multisampleDirty_ || !backBuffer_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->readFbo);
    // An earlier stretchRect may have left a single-sampled depth texture here; mixed with
    // multisampled colour it would make the framebuffer incomplete.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, impl_->msColor);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl_->copyFbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    markWholeWritten(*backBuffer_);
    attachSurface(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, backBuffer_.get());
    GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &drawBuffer);
    // A blit is cut by the scissor of the draw framebuffer, and the resolve has to reach the whole
    // picture.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const GLint w = GLint(params_.backBufferWidth), h = GLint(params_.backBufferHeight);
    // Source and destination rectangles are equal because GL does not scale while resolving
    // samples.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The renderbuffer stays attached to the draw framebuffer only.
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    backBuffer_->texture()->markGpuNewer(0);
    multisampleDirty_ = false;
    // The scissor and colour mask were overwritten, so the next draw has to set its states and
    // attachments again.
    framebufferDirty_ = true;
    statesDirty_ = true;
}

// Tells listeners Lost, rebuilds the buffers, then tells them Reset. If rebuilding fails, Reset is
// not sent and needsReset_ keeps its value, so testCooperativeLevel goes on answering as before.
Result Device::reset(const DeviceParams& params) {
    // Runs over a copy of the list, so a listener may add or remove listeners while it is called.
    for (auto& [id, listener] : std::vector(listeners_)) listener(DeviceEvent::Lost);
    target_->makeCurrent();
    params_ = params;
    stencilClear_.reset();
    Result r = createBackBuffer();
    if (failed(r)) return r;
    needsReset_ = false;
    for (auto& [id, listener] : std::vector(listeners_)) listener(DeviceEvent::Reset);
    return RESULT_OK;
}

void Device::fillNewStorageForTests(uint8_t value) { impl_->context->storageFill = value; }

// Acts on depth buffers made afterwards: create has already built the first one, so reset must
// follow for the refusal to show.
void Device::refuseStencilTexturesForTests() { impl_->context->hasStencilTexture = false; }

size_t Device::builtInFormCount() const { return impl_->fixed.forms.size(); }

Result Device::testCooperativeLevel() const { return needsReset_ ? RESULT_DEVICE_NOT_RESET : RESULT_OK; }

// The id stored with the listener is the one returned; the counter moves on afterwards, so
// removing a listener does not free its id for another.
Device::ListenerId Device::addListener(std::function<void(DeviceEvent)> listener) {
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

// An unknown id matches no entry and is ignored.
void Device::removeListener(ListenerId id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

// Scenes do not nest: a second begin without an end fails and leaves the first one open.
Result Device::beginScene() {
    if (inScene_) return RESULT_INVALID_CALL;
    inScene_ = true;
    return RESULT_OK;
}

Result Device::endScene() {
    if (!inScene_) return RESULT_INVALID_CALL;
    inScene_ = false;
    return RESULT_OK;
}

// Largest centred rectangle with the back buffer's shape that fits the window; empty if a side is
// zero. A 640x480 picture in 1920x1080 compares 1920*480 with 1080*640, finds the window wider,
// and gets width 1440 at left 240, with bars at both sides.
Rect Device::letterBox(uint32_t backWidth, uint32_t backHeight, uint32_t windowWidth, uint32_t windowHeight) {
    if (!backWidth || !backHeight || !windowWidth || !windowHeight) return Rect{};
    // Products are taken in 64 bits, as two large 32-bit sides could overflow. Adding half the
    // divisor rounds the scaled side to the nearest pixel.
    uint64_t w = windowWidth, h = windowHeight;
    // Compare aspect ratios without rounding: window narrower than the back buffer?
    if (uint64_t(windowWidth) * backHeight <= uint64_t(windowHeight) * backWidth)
        h = (uint64_t(windowWidth) * backHeight + backWidth / 2) / backWidth;
    else
        w = (uint64_t(windowHeight) * backWidth + backHeight / 2) / backHeight;
    // An odd remainder rounds down, so the spare pixel goes to the right or bottom bar.
    int32_t left = int32_t((windowWidth - w) / 2), top = int32_t((windowHeight - h) / 2);
    return Rect{left, top, left + int32_t(w), top + int32_t(h)};
}

// Resolves the samples, works out which rectangles the window's buffer lacks, copies them flipped
// into the letter box and swaps. Afterwards this picture's changes go into the history, and
// collecting starts anew for the next one.
Result Device::present() {
    if (!backBuffer_) return RESULT_INVALID_CALL;
    // Has to come before gpuLevelDefined is asked and the texture is read, because the resolve is
    // what puts multisampled drawing there.
    resolveBackBuffer();
    uint32_t ww = 0, wh = 0;
    target_->drawableSize(ww, wh);
    const Rect d = letterBox(params_.backBufferWidth, params_.backBufferHeight, ww, wh);
    const int32_t bw = int32_t(params_.backBufferWidth), bh = int32_t(params_.backBufferHeight);
    // A back buffer never drawn into holds zeros: its picture is black, and
    // so are the bars where the picture leaves some of the window uncovered.
    const bool picture = backBuffer_->texture()->gpuLevelDefined(0);
    // True when the letter box equals the back buffer in size; partial copies depend on it,
    // because their rectangles are only shifted and not scaled.
    const bool same = d.width() == bw && d.height() == bh;
    // A changed count means the texture was uploaded to since the last present, which leaves no
    // rectangle in backBufferChanges_.
    const uint64_t uploads = backBuffer_->texture()->uploadCount();
    // What differs between this picture in the window and the last one: the
    // back buffer's changes, or all of it in a new view (a first present, a
    // resize, a new letter box, a scaled copy, whose filter reaches past
    // any rectangle) or after a write the device did not see the place of.
    ChangedRegion changes = backBufferChanges_;
    if (presentHistoryCount_ == 0 || !picture || !same || ww != presentedWidth_ || wh != presentedHeight_ ||
        !(d == presentRect_) || uploads != presentedUploads_)
        changes.addAll();
    // The window's buffer holds the picture of `age` presents ago: it lacks
    // what changed since. Unknown, and it lacks everything; and then the
    // buffers after it cannot be trusted either.
    const uint32_t age = target_->bufferAge();
    if (age == 0) changes.addAll();
    // Kept apart from `changes`: the copy may need older changes too, while the history must
    // record what this picture alone changed.
    ChangedRegion copy = changes;
    // A buffer of age 1 holds the last picture and needs just the new changes. Age 3 also lacks
    // the two presents between, entries 0 and 1 of the history. If the history is shorter than
    // that, everything is copied.
    if (age == 0 || age - 1 > presentHistoryCount_)
        copy.addAll();
    else
        for (uint32_t i = 0; i + 1 < age; ++i) copy.add(presentHistory_[i]);
    lastPresentCopy_ = copy.within(bw, bh);
    const bool whole = lastPresentCopy_.size() == 1 && lastPresentCopy_[0] == Rect{0, 0, bw, bh};

    presentRect_ = d;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Bars are painted with a whole copy only. A partial copy means the buffer already shows a
    // picture in this same letter box, bars included, and clearing would wipe the parts that are
    // not copied again.
    if (whole && (!picture || d.left > 0 || d.top > 0 || uint32_t(d.right) < ww || uint32_t(d.bottom) < wh)) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // With no rectangles the buffer already matches, and the swap alone is enough.
    if (picture && !lastPresentCopy_.empty()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->readFbo);
        attachSurface(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, backBuffer_.get());
        if (whole) {
            // The window's framebuffer has its origin at the bottom: flip
            // while copying. Same size and format, Mesa makes this a plain copy.
            glBlitFramebuffer(0, 0, bw, bh, d.left, GLint(wh) - d.top, d.right, GLint(wh) - d.bottom,
                              GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
        } else {
            // Unscaled: each rectangle lands at its place in the letter box.
            for (const Rect& r : lastPresentCopy_)
                glBlitFramebuffer(r.left, r.top, r.right, r.bottom, d.left + r.left, GLint(wh) - d.top - r.top,
                                  d.left + r.right, GLint(wh) - d.top - r.bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
    }
    target_->swapBuffers();
    target_->presented(params_.backBufferWidth, params_.backBufferHeight, d.left, d.top, d.right, d.bottom);
    // Shifts the history by one so that entry 0 is the newest; the oldest falls out.
    std::move_backward(presentHistory_.begin(), presentHistory_.end() - 1, presentHistory_.end());
    presentHistory_[0] = std::move(changes);
    // Counts up to the capacity, so entries that were not filled yet are not taken for real ones.
    presentHistoryCount_ = std::min(presentHistoryCount_ + 1, PRESENT_HISTORY);
    backBufferChanges_.clear();
    presentedWidth_ = ww;
    presentedHeight_ = wh;
    presentedUploads_ = uploads;
    // The copy went through the reading framebuffer and the window's: the
    // drawing framebuffer keeps its attachments, only states changed.
    statesDirty_ = true;
    return RESULT_OK;
}

bool Device::isBackBuffer(const Surface& surface) const {
    // Any surface of the back buffer's texture, not only the one handed out.
    return backBuffer_ && surface.texture() == backBuffer_->texture();
}

// Looks through all the target slots, since the back buffer may sit in a slot other than 0.
bool Device::backBufferBound() const {
    for (const auto& rt : renderTargets_)
        if (rt && isBackBuffer(*rt)) return true;
    return false;
}

// Records a draw's reach as the scissor rectangle, or as the whole picture without one. This may
// be more than was drawn, which costs some copying but misses nothing. Once everything is marked
// there is no more to add.
void Device::noteBoundBackBufferWrite() {
    if (backBufferChanges_.all() || !backBufferBound()) return;
    if (Rect s; effectiveScissor(s))
        backBufferChanges_.add(s);
    else
        backBufferChanges_.addAll();
}

void Device::storeDepthOf(const Surface* surface) {
    if (!surface || !surface->texture()->holdsStencilAlone()) return;
    surface->texture()->storeDepth();
    // The texture now belongs at the combined attachment point, so bindFramebuffer must attach it
    // again.
    framebufferDirty_ = true;
}

// Binds the drawing framebuffer and, only if targets changed, attaches them all again and checks
// the result. Callers must stop on failure, as nothing can be drawn into an incomplete
// framebuffer.
Result Device::bindFramebuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->drawFbo);
    // A depth-stencil surface that took its depth since (a lock, say) is
    // attached again, at the other point.
    if (depthStencil_ && depthStencil_->texture()->holdsStencilAlone() != attachedStencilAlone_)
        framebufferDirty_ = true;
    if (!framebufferDirty_) return RESULT_OK;
    ++framebufferAttaches_;
    GLenum drawBuffers[MAX_RENDER_TARGETS];
    const bool multisampled = drawsMultisampled();
    for (uint32_t i = 0; i < MAX_RENDER_TARGETS; ++i) {
        // In the multisampled case the textures are detached in every slot, and the colour samples
        // take slot 0 below.
        attachSurface(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, multisampled ? nullptr : renderTargets_[i].get());
        // An empty slot gets GL_NONE, so shader outputs for it are discarded.
        drawBuffers[i] = renderTargets_[i] ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
    }
    // (Attaching a texture replaces a renderbuffer there, and the other way round.)
    if (multisampled) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, impl_->msColor);
    // The previous depth surface may have sat at the combined, depth or stencil point. Emptying
    // them first keeps a leftover from mixing with the new attachment.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (multisampled && impl_->msDepth && depthStencil_ == autoDepth_)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, impl_->msDepthAttachment, GL_RENDERBUFFER, impl_->msDepth);
    else if (depthStencil_)
        attachSurface(GL_FRAMEBUFFER, attachmentOf(*depthStencil_), depthStencil_.get());
    // Remembers the form that was attached; the comparison at the top of the method uses it to
    // notice when the depth has been stored.
    attachedStencilAlone_ = depthStencil_ && depthStencil_->texture()->holdsStencilAlone();
    glDrawBuffers(MAX_RENDER_TARGETS, drawBuffers);
    framebufferDirty_ = false;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Raised again so that the next call tries and reports anew, where a clean flag would make
        // it return success early.
        framebufferDirty_ = true;
        return RESULT_INVALID_CALL;
    }
    return RESULT_OK;
}

// Area a clear may touch: the viewport cut by the scissor in force. Viewport (0, 0, 640, 480) and
// scissor (100, 50, 700, 200) give (100, 50, 640, 200). Without overlap the sides cross and width
// or height is zero or less, which callers must test.
Rect Device::clearArea() const {
    const Viewport& vp = state_.viewport;
    Rect area{int32_t(vp.x), int32_t(vp.y), int32_t(vp.x + vp.width), int32_t(vp.y + vp.height)};
    if (Rect s; effectiveScissor(s)) {
        area = Rect{std::max(area.left, s.left), std::max(area.top, s.top), std::min(area.right, s.right),
                    std::min(area.bottom, s.bottom)};
    }
    return area;
}

// Tells whether the given stencil bits still hold the value from the last full clear, within the
// area a clear would touch now. Bits outside the mask do not count: cleared to 0x81, a question
// for value 1 under bits 0x7F is answered yes.
bool Device::stencilClearedTo(uint32_t value, uint32_t bits) const {
    bits &= 0xFF;
    if (!stencilClear_ || !depthStencil_ || (stencilClear_->bitsWritten & bits) != 0) return false;
    if ((stencilClear_->value & bits) != (value & bits)) return false;
    // A surface destroyed since gives null from lock() and so cannot match. A clear of the samples
    // says nothing about the texture, nor the other way round.
    if (stencilClear_->surface.lock() != depthStencil_ || stencilClear_->multisampled != drawsMultisampled())
        return false;
    const Rect now = clearArea();
    if (now.width() <= 0 || now.height() <= 0) return true;
    const Rect& was = stencilClear_->area;
    // The old clear must enclose the present area; a mere overlap would leave pixels with unknown
    // stencil.
    return was.left <= now.left && was.top <= now.top && now.right <= was.right && now.bottom <= was.bottom;
}

// Clears the chosen buffers inside the viewport and scissor, or inside each rectangle cut to them.
// Bookkeeping comes first, since it decides whether zeros are written and whether depth needs
// storage; then the framebuffer is bound, the masks opened and the rectangles cleared.
Result Device::clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
    const Rect area = clearArea();
    GLbitfield mask = 0;
    if ((flags & CLEAR_TARGET) && renderTargets_[0]) mask |= GL_COLOR_BUFFER_BIT;
    if ((flags & CLEAR_ZBUFFER) && depthStencil_) mask |= GL_DEPTH_BUFFER_BIT;
    if ((flags & CLEAR_STENCIL) && depthStencil_ && formatInfo(depthStencil_->format())->stencil)
        mask |= GL_STENCIL_BUFFER_BIT;
    // Flags naming only buffers that are not bound fail, while no flags at all is a successful
    // no-op. Target and depth together without a depth surface clears the colour and succeeds.
    if (!mask) return flags ? RESULT_INVALID_CALL : RESULT_OK;
    // Such a depth clear goes to the sample buffer, so the depth texture and its stencil-alone
    // form are not concerned.
    const bool depthInSamples = drawsMultisampled() && impl_->msDepth && depthStencil_ == autoDepth_;
    // A surface holding its stencil alone keeps a depth cleared all over as
    // the one value it reads as, and so a part of it cleared to that value;
    // a part cleared to another needs the depth stored.
    bool depthKeptAside = false;
    if ((mask & GL_DEPTH_BUFFER_BIT) && !depthInSamples && depthStencil_->texture()->holdsStencilAlone()) {
        if (((rectCount == 0 || !rects) && coversSurface(area, *depthStencil_)) ||
            z == depthStencil_->texture()->depthWhileStencilAlone())
            depthKeptAside = true;
        else
            storeDepthOf(depthStencil_.get());
    }
    // A clear of a whole target leaves nothing of what it held: such a
    // target needs no zeros before (one drawn multisampled is not written
    // here at all).
    std::vector<const Surface*> whole;
    if (rectCount == 0 || !rects) {
        if ((mask & GL_COLOR_BUFFER_BIT) && !drawsMultisampled())
            for (const auto& rt : renderTargets_)
                if (rt && coversSurface(area, *rt)) whole.push_back(rt.get());
        if ((mask & GL_DEPTH_BUFFER_BIT) && !depthInSamples && coversSurface(area, *depthStencil_) &&
            (!formatInfo(depthStencil_->format())->stencil || (mask & GL_STENCIL_BUFFER_BIT)))
            whole.push_back(depthStencil_.get());
    }
    // Noted before the marks are changed, so that a failed bind can take back just the marks that
    // were new.
    std::vector<bool> hadContent;
    for (const Surface* surface : whole) {
        hadContent.push_back(surface->texture()->gpuLevelDefined(surface->level(), surface->face()));
        // Comes before bindFramebuffer, because attaching is what would fill a level never
        // written.
        markWholeWritten(*surface);
    }
    Result r = bindFramebuffer();
    if (failed(r)) {
        // Not cleared after all.
        for (size_t i = 0; i < whole.size(); ++i)
            if (!hadContent[i])
                whole[i]->texture()->markGpuLevelWholeWritten(whole[i]->level(), whole[i]->face(), false);
        return r;
    }
    if (drawsMultisampled()) multisampleDirty_ = true;
    if (depthKeptAside) {
        depthStencil_->texture()->setDepthWhileStencilAlone(z);
        // The value is kept with the texture, which has no depth storage to clear. If depth was
        // the only buffer asked for, the mask becomes 0 and glClear changes nothing.
        mask &= ~GLbitfield(GL_DEPTH_BUFFER_BIT);
    }
    const bool colorOfBackBuffer = (mask & GL_COLOR_BUFFER_BIT) && backBufferBound();
    // Unpacks 0xAARRGGBB into fractions: 0x80FF0000 becomes red 1.0, green and blue 0, alpha
    // 128/255.
    glClearColor(float((argb >> 16) & 255) / 255.0f, float((argb >> 8) & 255) / 255.0f, float(argb & 255) / 255.0f,
                 float(argb >> 24) / 255.0f);
    glClearDepth(z);
    glClearStencil(GLint(stencil & 0xFF));
    // glClear obeys the colour, depth and stencil masks, so one left closed by an earlier draw
    // would keep old contents.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    for (uint32_t i = 1; i < MAX_RENDER_TARGETS; ++i) glColorMaski(i, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glEnable(GL_SCISSOR_TEST);
    auto clearRect = [&](const Rect& rect) {
        Rect c{std::max(area.left, rect.left), std::max(area.top, rect.top), std::min(area.right, rect.right),
               std::min(area.bottom, rect.bottom)};
        // A rectangle outside the area must be skipped, since glScissor rejects negative sizes.
        if (c.width() <= 0 || c.height() <= 0) return;
        // Row 0 of every target is its top row, so y is the rectangle's top.
        glScissor(c.left, c.top, c.width(), c.height());
        glClear(mask);
        if (colorOfBackBuffer) backBufferChanges_.add(c);
    };
    if (rectCount == 0 || !rects)
        clearRect(area);
    else
        for (uint32_t i = 0; i < rectCount; ++i) clearRect(rects[i]);
    statesDirty_ = true;
    // Only a clear without rectangles is remembered, as stencilClearedTo keeps a single area. A
    // clear by rectangles drops the older record, whose value may no longer hold there.
    if (mask & GL_STENCIL_BUFFER_BIT) {
        stencilClear_.reset();
        if (rectCount == 0 || !rects)
            stencilClear_ = StencilClear{depthStencil_, drawsMultisampled(), stencil & 0xFF, area, 0};
    }
    for (const auto& rt : renderTargets_)
        if (rt) rt->texture()->markGpuNewer(rt->level(), rt->face());
    if (depthStencil_) depthStencil_->texture()->markGpuNewer(0);
    return RESULT_OK;
}

void Device::setFrameClip(const Rect* rect) {
    if (rect)
        frameClip_ = *rect;
    else
        frameClip_.reset();
    statesDirty_ = true;
}

// The frame clip belongs to the back buffer: while another surface is target 0 it is ignored, and
// it applies again once the back buffer returns.
bool Device::frameClipInForce(Rect& out) const {
    if (!frameClip_ || !backBuffer_ || renderTargets_[0] != backBuffer_) return false;
    out = *frameClip_;
    return true;
}

// Combines the scissor state with the frame clip. False means drawing is not limited and `out`
// stays untouched; with both in force the result is their overlap, which can be empty with crossed
// sides.
bool Device::effectiveScissor(Rect& out) const {
    const bool scissor = state_.renderStates[RS_SCISSORTESTENABLE] != 0;
    Rect c;
    const bool clip = frameClipInForce(c);
    if (!scissor && !clip) return false;
    if (!clip) {
        out = state_.scissor;
    } else if (!scissor) {
        out = c;
    } else {
        const Rect& s = state_.scissor;
        out = Rect{std::max(s.left, c.left), std::max(s.top, c.top), std::min(s.right, c.right),
                   std::min(s.bottom, c.bottom)};
    }
    return true;
}

// Slot 0 must hold a surface; the other slots accept null to unbind. Only surfaces of textures
// created for rendering are taken.
Result Device::setRenderTarget(uint32_t index, std::shared_ptr<Surface> surface) {
    if (index >= MAX_RENDER_TARGETS || (index == 0 && !surface)) return RESULT_INVALID_CALL;
    if (surface && !(surface->texture()->usage() & USAGE_RENDERTARGET)) return RESULT_INVALID_CALL;
    renderTargets_[index] = std::move(surface);
    framebufferDirty_ = true;
    // Setting slot 0 resets viewport and scissor to the new target's full size, so a caller
    // wanting other values sets them afterwards.
    if (index == 0) {
        state_.viewport = Viewport{0, 0, renderTargets_[0]->width(), renderTargets_[0]->height(), 0.0f, 1.0f};
        state_.scissor = Rect{0, 0, int32_t(renderTargets_[0]->width()), int32_t(renderTargets_[0]->height())};
        statesDirty_ = true;
    }
    return RESULT_OK;
}

std::shared_ptr<Surface> Device::getRenderTarget(uint32_t index) const {
    return index < MAX_RENDER_TARGETS ? renderTargets_[index] : nullptr;
}

// Null unbinds the depth buffer. A surface with a colour format is refused and leaves the old
// binding as it was.
Result Device::setDepthStencilSurface(std::shared_ptr<Surface> surface) {
    if (surface && !formatInfo(surface->format())->depth) return RESULT_INVALID_CALL;
    depthStencil_ = std::move(surface);
    framebufferDirty_ = true;
    return RESULT_OK;
}

// The driver's limit, lowered by textureSizeLimit_ when that is not zero: 16384 with a limit of
// 4096 gives 4096. A driver answer of 0 also yields to the limit.
uint32_t Device::maxTextureSize() const {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    uint32_t side = largest > 0 ? uint32_t(largest) : 0;
    if (textureSizeLimit_ && (side == 0 || textureSizeLimit_ < side)) side = textureSizeLimit_;
    return side;
}

Result Device::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                             std::shared_ptr<Texture>& out) {
    if (textureSizeLimit_ && (width > textureSizeLimit_ || height > textureSizeLimit_)) {
        out.reset();
        return RESULT_INVALID_CALL;
    }
    return Texture::create(impl_->context, RTYPE_TEXTURE, width, height, 1, levels, usage, format, pool, out);
}

Result Device::createVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage,
                                   Format format, Pool pool, std::shared_ptr<Texture>& out) {
    // Volumes are refused as targets: attachSurface binds 2D textures and cube faces, not slices.
    if (usage & (USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL)) return RESULT_INVALID_CALL;
    if (textureSizeLimit_ && (width > textureSizeLimit_ || height > textureSizeLimit_ || depth > textureSizeLimit_))
        return RESULT_INVALID_CALL;
    return Texture::create(impl_->context, RTYPE_VOLUMETEXTURE, width, height, depth, levels, usage, format, pool, out);
}

Result Device::createCubeTexture(uint32_t size, uint32_t levels, uint32_t usage, Format format, Pool pool,
                                 std::shared_ptr<Texture>& out) {
    if (textureSizeLimit_ && size > textureSizeLimit_) {
        out.reset();
        return RESULT_INVALID_CALL;
    }
    return Texture::create(impl_->context, RTYPE_CUBETEXTURE, size, size, 1, levels, usage, format, pool, out);
}

Result Device::createRenderTarget(uint32_t width, uint32_t height, Format format, std::shared_ptr<Surface>& out) {
    std::shared_ptr<Texture> texture;
    Result r = createTexture(width, height, 1, USAGE_RENDERTARGET, format, POOL_DEFAULT, texture);
    out = succeeded(r) ? texture->getSurfaceLevel(0) : nullptr;
    return r;
}

Result Device::createDepthStencilSurface(uint32_t width, uint32_t height, Format format,
                                         std::shared_ptr<Surface>& out) {
    out.reset();
    const FormatInfo* info = formatInfo(format);
    if (!info || !info->depth) return RESULT_INVALID_CALL;
    std::shared_ptr<Texture> texture;
    Result r = createTexture(width, height, 1, USAGE_DEPTHSTENCIL, format, POOL_DEFAULT, texture);
    if (succeeded(r)) out = texture->getSurfaceLevel(0);
    return r;
}

// Made in system memory with no usage flags, so setRenderTarget refuses such a surface.
Result Device::createOffscreenPlainSurface(uint32_t width, uint32_t height, Format format,
                                           std::shared_ptr<Surface>& out) {
    std::shared_ptr<Texture> texture;
    Result r = createTexture(width, height, 1, 0, format, POOL_SYSTEMMEM, texture);
    out = succeeded(r) ? texture->getSurfaceLevel(0) : nullptr;
    return r;
}

Result Device::createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                                  std::shared_ptr<VertexBuffer>& out) {
    auto buffer = std::shared_ptr<VertexBuffer>(new VertexBuffer());
    Result r = buffer->init(impl_->context, GL_ARRAY_BUFFER, length, usage, pool);
    buffer->fvf_ = fvf;
    out = succeeded(r) ? buffer : nullptr;
    return r;
}

Result Device::createIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                                 std::shared_ptr<IndexBuffer>& out) {
    // Emptied first, so a wrong format or a failed init leaves the caller with null and not an old
    // buffer.
    out.reset();
    if (format != FMT_INDEX16 && format != FMT_INDEX32) return RESULT_INVALID_CALL;
    auto buffer = std::shared_ptr<IndexBuffer>(new IndexBuffer());
    Result r = buffer->init(impl_->context, GL_ELEMENT_ARRAY_BUFFER, length, usage, pool);
    buffer->format_ = format;
    if (succeeded(r)) out = buffer;
    return r;
}

std::shared_ptr<VertexLayout> Device::createVertexLayout(std::vector<VertexElement> elements) {
    return std::make_shared<VertexLayout>(std::move(elements));
}

// Copies a rectangle between surfaces with a framebuffer blit, scaling if the sizes differ. Null
// rectangles mean the whole surface. Rectangles that are empty or reach outside fail and are not
// clipped, unlike in colorFill.
Result Device::stretchRect(const Surface& source, const Rect* sourceRect, Surface& destination, const Rect* destRect,
                           TextureFilter filter) {
    Rect s = sourceRect ? *sourceRect : Rect{0, 0, int32_t(source.width()), int32_t(source.height())};
    Rect d = destRect ? *destRect : Rect{0, 0, int32_t(destination.width()), int32_t(destination.height())};
    if (s.width() <= 0 || s.height() <= 0 || d.width() <= 0 || d.height() <= 0 || s.left < 0 || s.top < 0 ||
        d.left < 0 || d.top < 0 || uint32_t(s.right) > source.width() || uint32_t(s.bottom) > source.height() ||
        uint32_t(d.right) > destination.width() || uint32_t(d.bottom) > destination.height())
        return RESULT_INVALID_CALL;
    // Copies cannot write into a multisampled picture; reading the back
    // buffer reads what was drawn so far.
    if (impl_->msColor && &destination == backBuffer_.get()) return RESULT_INVALID_CALL;
    if (&source == backBuffer_.get()) resolveBackBuffer();
    // Copies go between surfaces of one form: with their depth.
    storeDepthOf(&source);
    // Both calls must precede attachmentOf, whose answer changes when the depth is stored.
    storeDepthOf(&destination);
    GLenum sa = attachmentOf(source), da = attachmentOf(destination);
    // A blit cannot turn colour into depth or back, so both surfaces must be of one kind.
    if ((sa == GL_COLOR_ATTACHMENT0) != (da == GL_COLOR_ATTACHMENT0)) return RESULT_INVALID_CALL;
    if (!formatInfo(source.format())->renderable && sa == GL_COLOR_ATTACHMENT0) return RESULT_INVALID_CALL;
    if (!formatInfo(destination.format())->renderable && da == GL_COLOR_ATTACHMENT0) return RESULT_INVALID_CALL;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->readFbo);
    // Colour and depth points are both emptied first, because the last copy may have used the
    // other kind.
    attachSurface(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, nullptr);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    attachSurface(GL_READ_FRAMEBUFFER, sa, &source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl_->copyFbo);
    attachSurface(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, nullptr);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    // A copy onto all of the destination needs nothing of what it held.
    const bool wholeDestination =
        coversSurface(d, destination) && (da != GL_DEPTH_STENCIL_ATTACHMENT || formatInfo(source.format())->stencil);
    // Asked before the mark below changes the answer; a failed copy uses it to restore the mark.
    const bool destinationHadContent = destination.texture()->gpuLevelDefined(destination.level(), destination.face());
    if (wholeDestination) markWholeWritten(destination);
    attachSurface(GL_DRAW_FRAMEBUFFER, da, &destination);
    // A depth copy has no colour attachment, so drawing and reading of colour are switched off for
    // it.
    GLenum drawBuffer = da == GL_COLOR_ATTACHMENT0 ? GL_COLOR_ATTACHMENT0 : GL_NONE;
    glDrawBuffers(1, &drawBuffer);
    glReadBuffer(drawBuffer);
    Result r = RESULT_OK;
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE ||
        glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        r = RESULT_INVALID_CALL;
        if (wholeDestination && !destinationHadContent)
            destination.texture()->markGpuLevelWholeWritten(destination.level(), destination.face(), false);
    } else {
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        GLbitfield bits = da == GL_COLOR_ATTACHMENT0  ? GL_COLOR_BUFFER_BIT
                          : da == GL_DEPTH_ATTACHMENT ? GL_DEPTH_BUFFER_BIT
                                                      : GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
        // GL permits linear filtering for colour blits only; with depth or stencil in the mask it
        // is an error.
        bool linear = filter == TEXF_LINEAR && bits == GL_COLOR_BUFFER_BIT;
        glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, bits,
                          linear ? GL_LINEAR : GL_NEAREST);
        destination.texture()->markGpuNewer(destination.level(), destination.face());
        if (isBackBuffer(destination)) backBufferChanges_.add(d);
    }
    // The read buffer is remembered by the reading framebuffer, and present does not set it. Left
    // at GL_NONE after a depth copy, it would give present no colour to read.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    framebufferDirty_ = true;
    statesDirty_ = true;
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->drawFbo);
    return r;
}

// Size and format must agree, so the copy is never scaled or converted. The back buffer's samples
// are resolved on the way, inside stretchRect.
Result Device::getRenderTargetData(const Surface& renderTarget, Surface& destination) {
    if (renderTarget.width() != destination.width() || renderTarget.height() != destination.height() ||
        renderTarget.format() != destination.format())
        return RESULT_INVALID_CALL;
    return stretchRect(renderTarget, nullptr, destination, nullptr, TEXF_POINT);
}

// Fills a rectangle with one colour by a scissored clear. The rectangle is cut to the surface, so
// (-10, -10, 20, 20) fills (0, 0, 20, 20); if nothing remains the call fails.
Result Device::colorFill(Surface& surface, const Rect* rect, uint32_t argb) {
    if (!formatInfo(surface.format())->renderable) return RESULT_INVALID_CALL;
    Rect area{0, 0, int32_t(surface.width()), int32_t(surface.height())};
    if (rect)
        area = Rect{std::max(0, rect->left), std::max(0, rect->top), std::min(area.right, rect->right),
                    std::min(area.bottom, rect->bottom)};
    if (area.width() <= 0 || area.height() <= 0) return RESULT_INVALID_CALL;
    // A multisampled back buffer is filled in its samples.
    const bool samples = impl_->msColor && &surface == backBuffer_.get();
    // A fill of all of it needs nothing of what the surface held.
    if (!samples && coversSurface(area, surface)) markWholeWritten(surface);
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->copyFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    attachSurface(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, samples ? nullptr : &surface);
    if (samples) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, impl_->msColor);
    GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &drawBuffer);
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.left, area.top, area.width(), area.height());
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(float((argb >> 16) & 255) / 255.0f, float((argb >> 8) & 255) / 255.0f, float(argb & 255) / 255.0f,
                 float(argb >> 24) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (isBackBuffer(surface)) backBufferChanges_.add(area);
    if (samples) {
        // The copy framebuffer is shared with stretchRect and the resolve, so the samples do not
        // stay attached to it.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
        multisampleDirty_ = true;
    }
    surface.texture()->markGpuNewer(surface.level(), surface.face());
    framebufferDirty_ = true;
    statesDirty_ = true;
    return RESULT_OK;
}

// Blocks until the driver has finished all the commands given so far.
void Device::waitForQueuedDraws() { glFinish(); }

// Reads a colour surface as top-down rows of 0xAARRGGBB words. Depth and compressed formats fail,
// and `out` is empty after any failure.
Result Device::readPixels(const Surface& surface, std::vector<uint32_t>& out) {
    out.clear();
    const FormatInfo* info = formatInfo(surface.format());
    if (!info || info->depth || info->compressed) return RESULT_INVALID_CALL;
    if (&surface == backBuffer_.get()) resolveBackBuffer();
    // The read waits for every queued draw: after the window and the back
    // buffer changed size, llvmpipe handed out frames drawn a few presents
    // earlier (a black splash frame mid-fade).
    glFinish();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->readFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    attachSurface(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, &surface);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return RESULT_INVALID_CALL;
    out.resize(size_t(surface.width()) * surface.height());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // BGRA bytes are the 0xAARRGGBB words on a little-endian machine.
    glReadPixels(0, 0, GLsizei(surface.width()), GLsizei(surface.height()), GL_BGRA, GL_UNSIGNED_BYTE, out.data());
    // Formats that sample as opaque may carry anything in the alpha byte, so it is set to 255.
    if (samplesOpaque(surface.format()))
        for (uint32_t& p : out) p |= 0xFF000000u;
    return RESULT_OK;
}

// Reads the last picture back from the window's framebuffer. It works for an unscaled present
// only, as a scaled one has no pixel for each back buffer pixel.
Result Device::readPresentedPixels(std::vector<uint32_t>& out) {
    const Rect& r = presentRect_;
    const uint32_t w = params_.backBufferWidth, h = params_.backBufferHeight;
    if (uint32_t(r.width()) != w || uint32_t(r.height()) != h) return RESULT_INVALID_CALL;
    uint32_t ww = 0, wh = 0;
    target_->drawableSize(ww, wh);
    glFinish();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    std::vector<uint32_t> rows(size_t(w) * h);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL counts rows from the bottom here, so the lower edge is the window height less the
    // rectangle's bottom: height 600 and bottom 540 start at row 60.
    glReadPixels(r.left, GLint(wh) - r.bottom, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    framebufferDirty_ = true;
    // The window's rows run bottom up.
    out.resize(rows.size());
    // Turns the rows over: with h = 3, output row 0 comes from row 2, row 1 stays, and row 2 comes
    // from row 0.
    for (uint32_t y = 0; y < h; ++y)
        std::copy_n(rows.begin() + std::ptrdiff_t(size_t(h - 1 - y) * w), w,
                    out.begin() + std::ptrdiff_t(size_t(y) * w));
    return RESULT_OK;
}

void Device::beginEvent(uint32_t, const std::wstring& name) {
    if (!markersEnabled_ || !impl_->context->hasDebugGroups) return;
    std::string text = platform::os::wideToUtf8(name);
    glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 0, GLsizei(text.size()), text.c_str());
    // Counts the groups really pushed; nothing is counted when markers are off, and endEvent
    // relies on that.
    ++impl_->debugDepth;
}

// Goes by the depth and not by markersEnabled_, so a group that was pushed is popped even if
// markers were switched off in between.
void Device::endEvent() {
    // An unbalanced end must not pop a group the driver did not push for us.
    if (!impl_->context->hasDebugGroups || impl_->debugDepth == 0) return;
    glPopDebugGroup();
    --impl_->debugDepth;
}

void Device::setMarker(uint32_t, const std::wstring& name) {
    if (!markersEnabled_ || !impl_->context->hasDebugGroups) return;
    std::string text = platform::os::wideToUtf8(name);
    glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_MARKER, 0, GL_DEBUG_SEVERITY_NOTIFICATION,
                         GLsizei(text.size()), text.c_str());
}

}  // namespace platform::gfx
