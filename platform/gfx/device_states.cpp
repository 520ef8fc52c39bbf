// The state tracker's setters and the translation of tracked states to GL.

#include <bit>
#include <cmath>

#include "platform/gfx/gl/device_impl.h"
#include "platform/gfx/format.h"

namespace platform::gfx {
namespace {

// Keeps the tracked device state and sends it to GL lazily. Setters check their arguments, write
// into the tracker and, where applyStates depends on the value, raise statesDirty_; the next draw
// calls applyStates, which returns at once if nothing was raised. Textures, stage states,
// transforms, material and clip plane equations raise no flag because prepareDraw reads them at
// each draw. Between beginStateBlock and endStateBlock the setters also note in a mask which
// entries they touched, and the finished block is built from the recorded values and that mask.
GLenum glBlend(uint32_t blend) {
    switch (blend) {
    case BLEND_ZERO: return GL_ZERO;
    case BLEND_ONE: return GL_ONE;
    case BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case BLEND_SRCALPHA: return GL_SRC_ALPHA;
    case BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DESTALPHA: return GL_DST_ALPHA;
    case BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DESTCOLOR: return GL_DST_COLOR;
    case BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case BLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case BLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case BLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    // Factors without a case of their own become one. That includes the two "both" factors when
    // they arrive as a destination, since blendFactors looks for them only in the source.
    default: return GL_ONE;
    }
}

GLenum glBlendOp(uint32_t op) {
    switch (op) {
    case BLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case BLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case BLENDOP_MIN: return GL_MIN;
    case BLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

GLenum glStencilOp(uint32_t op) {
    switch (op) {
    case STENCILOP_ZERO: return GL_ZERO;
    case STENCILOP_REPLACE: return GL_REPLACE;
    // The saturating operations map to GL's plain names and the plain ones to GL's wrapping names.
    // Incrementing 255 in an 8-bit stencil stays at 255 with INCRSAT and becomes 0 with INCR.
    case STENCILOP_INCRSAT: return GL_INCR;
    case STENCILOP_DECRSAT: return GL_DECR;
    case STENCILOP_INVERT: return GL_INVERT;
    case STENCILOP_INCR: return GL_INCR_WRAP;
    case STENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

GLint glAddress(uint32_t address) {
    switch (address) {
    case TADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case TADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    // GL_MIRROR_CLAMP_TO_EDGE became core in GL 4.4. Older contexts get a plain clamp, which
    // matches from 0 to 1 but does not mirror below 0.
    case TADDRESS_MIRRORONCE: return epoxy_gl_version() >= 44 ? GL_MIRROR_CLAMP_TO_EDGE : GL_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
    }
}

void blendFactors(uint32_t src, uint32_t dst, GLenum& s, GLenum& d) {
    // The "both" factors set source and destination at once.
    if (src == BLEND_BOTHSRCALPHA) {
        s = GL_SRC_ALPHA;
        d = GL_ONE_MINUS_SRC_ALPHA;
        return;
    }
    if (src == BLEND_BOTHINVSRCALPHA) {
        s = GL_ONE_MINUS_SRC_ALPHA;
        d = GL_SRC_ALPHA;
        return;
    }
    s = glBlend(src);
    d = glBlend(dst);
}

}  // namespace

Result Device::setViewport(const Viewport& viewport) {
    // An empty viewport is refused before anything is stored, so the previous one stays in force.
    if (viewport.width == 0 || viewport.height == 0) return RESULT_INVALID_CALL;
    target().viewport = viewport;
    if (recording_) recordMask_.items.set(StateBlock::ITEM_VIEWPORT);
    statesDirty_ = true;
    return RESULT_OK;
}

Result Device::setRenderState(RenderState state, uint32_t value) {
    if (state >= RENDER_STATE_COUNT) return RESULT_INVALID_CALL;
    // The value is kept as raw bits. Float states such as the depth bias are stored as their bit
    // pattern and turned back in applyStates.
    target().renderStates[state] = value;
    if (recording_) recordMask_.renderStates.set(state);
    statesDirty_ = true;
    return RESULT_OK;
}

uint32_t Device::getRenderState(RenderState state) const {
    // An unknown state reads as 0, which a caller cannot tell from a stored 0.
    return state < RENDER_STATE_COUNT ? state_.renderStates[state] : 0;
}

Result Device::setSamplerState(uint32_t sampler, SamplerState state, uint32_t value) {
    if (sampler >= SAMPLER_COUNT || state >= SAMPLER_STATE_COUNT) return RESULT_INVALID_CALL;
    target().samplerStates[sampler][state] = value;
    // The mask is one flat row of bits, SAMPLER_STATE_COUNT for each sampler, so state 5 of
    // sampler 2 has bit 2 * SAMPLER_STATE_COUNT + 5. Whoever reads the mask has to use the same
    // layout.
    if (recording_) recordMask_.samplerStates.set(sampler * SAMPLER_STATE_COUNT + state);
    statesDirty_ = true;
    return RESULT_OK;
}

uint32_t Device::getSamplerState(uint32_t sampler, SamplerState state) const {
    return sampler < SAMPLER_COUNT && state < SAMPLER_STATE_COUNT ? state_.samplerStates[sampler][state] : 0;
}

Result Device::setTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) {
    if (stage >= TEXTURE_STAGE_COUNT || state >= TEXTURE_STAGE_STATE_COUNT) return RESULT_INVALID_CALL;
    // No dirty flag is needed, because prepareDraw reads the stage 0 operations afresh when it
    // picks or fills a fixed-function form.
    target().stageStates[stage][state] = value;
    if (recording_) recordMask_.stageStates.set(stage * TEXTURE_STAGE_STATE_COUNT + state);
    return RESULT_OK;
}

uint32_t Device::getTextureStageState(uint32_t stage, TextureStageState state) const {
    return stage < TEXTURE_STAGE_COUNT && state < TEXTURE_STAGE_STATE_COUNT ? state_.stageStates[stage][state] : 0;
}

Result Device::setTexture(uint32_t sampler, std::shared_ptr<Texture> texture) {
    if (sampler >= SAMPLER_COUNT) return RESULT_INVALID_CALL;
    // The tracker shares ownership, so a texture lives at least as long as it is set here. GL sees
    // it at the next draw.
    target().textures[sampler] = std::move(texture);
    if (recording_) recordMask_.textures.set(sampler);
    return RESULT_OK;
}

std::shared_ptr<Texture> Device::getTexture(uint32_t sampler) const {
    return sampler < SAMPLER_COUNT ? state_.textures[sampler] : nullptr;
}

Result Device::setTransform(TransformType type, const platform::math::Matrix& matrix) {
    StateBlock::Item item;
    switch (type) {
    case TS_WORLD:
        target().world = matrix;
        item = StateBlock::ITEM_WORLD;
        break;
    case TS_VIEW:
        target().view = matrix;
        item = StateBlock::ITEM_VIEW;
        break;
    case TS_PROJECTION:
        target().projection = matrix;
        item = StateBlock::ITEM_PROJECTION;
        break;
    // Returning here also keeps the mask line below from using an item that was never assigned.
    default: return RESULT_INVALID_CALL;
    }
    if (recording_) recordMask_.items.set(item);
    return RESULT_OK;
}

platform::math::Matrix Device::getTransform(TransformType type) const {
    switch (type) {
    case TS_WORLD: return state_.world;
    case TS_VIEW: return state_.view;
    case TS_PROJECTION: return state_.projection;
    // An unknown type gives a default-constructed matrix and no error.
    default: return platform::math::Matrix();
    }
}

Result Device::setMaterial(const Material& material) {
    target().material = material;
    if (recording_) recordMask_.items.set(StateBlock::ITEM_MATERIAL);
    return RESULT_OK;
}

Result Device::setClipPlane(uint32_t index, const float plane[4]) {
    if (index >= MAX_CLIP_PLANES || !plane) return RESULT_INVALID_CALL;
    // The four floats are copied, so the caller's array need not outlive the call. The equation
    // reaches GL as a uniform at draw time; the enable bits are a render state.
    for (int i = 0; i < 4; ++i) target().clipPlanes[index][i] = plane[i];
    if (recording_) recordMask_.clipPlanes.set(index);
    return RESULT_OK;
}

Result Device::getClipPlane(uint32_t index, float plane[4]) const {
    if (index >= MAX_CLIP_PLANES || !plane) return RESULT_INVALID_CALL;
    for (int i = 0; i < 4; ++i) plane[i] = state_.clipPlanes[index][i];
    return RESULT_OK;
}

Result Device::setScissorRect(const Rect& rect) {
    // The rectangle is stored unchecked. One with a negative size is dealt with when the scissor
    // is sent.
    target().scissor = rect;
    if (recording_) recordMask_.items.set(StateBlock::ITEM_SCISSOR);
    statesDirty_ = true;
    return RESULT_OK;
}

StateBlock Device::createStateBlock(StateBlockType) const {
    // Every kind captures the whole tracker; applying more than asked for is
    // harmless because the block restores values that were current anyway.
    return StateBlock(state_, StateBlock::maskAll());
}

Result Device::beginStateBlock() {
    if (recording_) return RESULT_INVALID_CALL;
    // The recording starts as a full copy of the live state with an empty mask, so only entries
    // set from here on belong to the block. A second begin before the matching end is refused.
    recording_ = std::make_unique<TrackedState>(state_);
    recordMask_ = StateBlock::Mask{};
    return RESULT_OK;
}

Result Device::endStateBlock(StateBlock& out) {
    if (!recording_) return RESULT_INVALID_CALL;
    out = StateBlock(*recording_, recordMask_);
    // Ending the recording comes after the block is built, because the block takes its values from
    // it.
    recording_.reset();
    return RESULT_OK;
}

void Device::applyStateBlock(const StateBlock& block) {
    block.applyTo(target());
    // Applying a block during a recording counts as setting each entry in its mask. Without this
    // merge the values would be in the recording but left out of the finished block.
    if (recording_) {
        const StateBlock::Mask& m = block.mask();
        recordMask_.renderStates |= m.renderStates;
        recordMask_.samplerStates |= m.samplerStates;
        recordMask_.stageStates |= m.stageStates;
        recordMask_.textures |= m.textures;
        recordMask_.clipPlanes |= m.clipPlanes;
        recordMask_.streams |= m.streams;
        recordMask_.items |= m.items;
    }
    statesDirty_ = true;
}

void Device::captureStateBlock(StateBlock& block) const { block.captureFrom(state_); }

// Sends everything that depends on statesDirty_ in one go; apart from the samplers it does not
// compare against what GL already has. Code that changes one of these GL states directly must
// raise statesDirty_, or the next draw may run with the wrong value.
void Device::applyStates() {
    if (!statesDirty_) return;
    statesDirty_ = false;
    const auto& rs = state_.renderStates;

    if (rs[RS_ALPHABLENDENABLE]) {
        glEnable(GL_BLEND);
        GLenum s, d, sa, da;
        blendFactors(rs[RS_SRCBLEND], rs[RS_DESTBLEND], s, d);
        // Without separate alpha blending, the alpha channel uses the colour factors and the
        // colour equation.
        if (rs[RS_SEPARATEALPHABLENDENABLE]) {
            blendFactors(rs[RS_SRCBLENDALPHA], rs[RS_DESTBLENDALPHA], sa, da);
            glBlendEquationSeparate(glBlendOp(rs[RS_BLENDOP]), glBlendOp(rs[RS_BLENDOPALPHA]));
        } else {
            sa = s;
            da = d;
            glBlendEquation(glBlendOp(rs[RS_BLENDOP]));
        }
        glBlendFuncSeparate(s, d, sa, da);
        // The factor is packed as ARGB with alpha in the top byte: 0x80FF0000 gives red 1, green
        // and blue 0, and alpha 128/255, about 0.502.
        uint32_t f = rs[RS_BLENDFACTOR];
        glBlendColor(float((f >> 16) & 255) / 255.0f, float((f >> 8) & 255) / 255.0f, float(f & 255) / 255.0f,
                     float(f >> 24) / 255.0f);
    } else {
        glDisable(GL_BLEND);
    }

    if (rs[RS_ZENABLE]) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(detail::glCompare(rs[RS_ZFUNC]));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // GL writes no depth while the depth test is off, whatever this mask says. The mask still
    // limits glClear, so a depth clear has to take it into account.
    glDepthMask(rs[RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);

    if (rs[RS_STENCILENABLE]) {
        glEnable(GL_STENCIL_TEST);
        GLint ref = GLint(rs[RS_STENCILREF] & 0xFF);
        // Screen-clockwise faces are GL's front faces (see glFrontFace at creation).
        glStencilFuncSeparate(GL_FRONT, detail::glCompare(rs[RS_STENCILFUNC]), ref, rs[RS_STENCILMASK]);
        glStencilOpSeparate(GL_FRONT, glStencilOp(rs[RS_STENCILFAIL]), glStencilOp(rs[RS_STENCILZFAIL]),
                            glStencilOp(rs[RS_STENCILPASS]));
        // With two-sided mode off, back faces get the same function and operations as front faces.
        // GL keeps separate state for each side, so both must be sent either way.
        bool two = rs[RS_TWOSIDEDSTENCILMODE] != 0;
        glStencilFuncSeparate(GL_BACK, detail::glCompare(rs[two ? RS_CCW_STENCILFUNC : RS_STENCILFUNC]), ref,
                              rs[RS_STENCILMASK]);
        glStencilOpSeparate(GL_BACK, glStencilOp(rs[two ? RS_CCW_STENCILFAIL : RS_STENCILFAIL]),
                            glStencilOp(rs[two ? RS_CCW_STENCILZFAIL : RS_STENCILZFAIL]),
                            glStencilOp(rs[two ? RS_CCW_STENCILPASS : RS_STENCILPASS]));
        glStencilMask(rs[RS_STENCILWRITEMASK]);
    } else {
        glDisable(GL_STENCIL_TEST);
        // The write mask goes out even with the test off, because glClear obeys it as well.
        glStencilMask(rs[RS_STENCILWRITEMASK]);
    }

    switch (rs[RS_CULLMODE]) {
    case CULL_CW:
        glEnable(GL_CULL_FACE);
        // Culling clockwise faces means culling GL's front faces, following the winding noted in
        // the stencil part.
        glCullFace(GL_FRONT);
        break;
    case CULL_CCW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    default: glDisable(GL_CULL_FACE); break;
    }
    glPolygonMode(GL_FRONT_AND_BACK, rs[RS_FILLMODE] == FILL_POINT       ? GL_POINT
                                     : rs[RS_FILLMODE] == FILL_WIREFRAME ? GL_LINE
                                                                         : GL_FILL);

    const RenderState writeStates[] = {RS_COLORWRITEENABLE, RS_COLORWRITEENABLE1, RS_COLORWRITEENABLE2,
                                       RS_COLORWRITEENABLE3};
    // Each of the four draw buffers has its own write mask, taken from its own render state.
    for (GLuint i = 0; i < 4; ++i) {
        uint32_t m = rs[writeStates[i]];
        glColorMaski(i, (m & COLORWRITE_RED) != 0, (m & COLORWRITE_GREEN) != 0, (m & COLORWRITE_BLUE) != 0,
                     (m & COLORWRITE_ALPHA) != 0);
    }

    if (Rect s; effectiveScissor(s)) {
        glEnable(GL_SCISSOR_TEST);
        // glScissor raises an error on a negative size. A width of -20 becomes 0, which lets no
        // pixel through.
        glScissor(s.left, s.top, std::max(0, s.width()), std::max(0, s.height()));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }

    // The render state holds the bits of a float, not a number to convert: 0x3F800000 means 1.0.
    float bias = std::bit_cast<float>(rs[RS_DEPTHBIAS]);
    float slope = std::bit_cast<float>(rs[RS_SLOPESCALEDEPTHBIAS]);
    if (bias != 0.0f || slope != 0.0f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // The engine's bias is in depth units of 0..1; GL counts steps of a 24-bit buffer.
        glPolygonOffset(slope, bias * 16777216.0f);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    for (uint32_t i = 0; i < MAX_CLIP_PLANES; ++i) {
        // This only switches the clip distances on or off. The equations go up in prepareDraw,
        // which neutralises the planes whose bit is clear here.
        if (rs[RS_CLIPPLANEENABLE] & (1u << i))
            glEnable(GL_CLIP_DISTANCE0 + i);
        else
            glDisable(GL_CLIP_DISTANCE0 + i);
    }
    float pointSize = std::bit_cast<float>(rs[RS_POINTSIZE]);
    // glPointSize rejects zero and negative sizes, so those fall back to 1, as do infinity and
    // NaN.
    glPointSize(pointSize > 0.0f && std::isfinite(pointSize) ? pointSize : 1.0f);

    const Viewport& vp = state_.viewport;
    glViewport(GLint(vp.x), GLint(vp.y), GLsizei(vp.width), GLsizei(vp.height));
    glDepthRange(vp.minZ, vp.maxZ);

    for (uint32_t i = 0; i < SAMPLER_COUNT; ++i) {
        const auto& ss = state_.samplerStates[i];
        static_assert(SAMPLER_COUNT <= 32);
        // Sixteen samplers of about ten parameters each, at every draw after
        // a state changed: only those whose states moved are sent.
        if ((impl_->samplersSent & (1u << i)) != 0 && impl_->sentSamplerStates[i] == ss) continue;
        impl_->sentSamplerStates[i] = ss;
        impl_->samplersSent |= 1u << i;
        GLuint sampler = impl_->samplers[i];
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, glAddress(ss[SAMP_ADDRESSU]));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, glAddress(ss[SAMP_ADDRESSV]));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, glAddress(ss[SAMP_ADDRESSW]));
        // The comparison takes in the filters above linear, so anisotropic filtering also counts
        // as linear here.
        bool magLinear = ss[SAMP_MAGFILTER] >= TEXF_LINEAR;
        bool minLinear = ss[SAMP_MINFILTER] >= TEXF_LINEAR;
        // GL packs the minification and mip filters into one value. With no mip filter these two
        // sample the base level only; linear minification with a point mip filter becomes
        // GL_LINEAR_MIPMAP_NEAREST.
        GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
        if (ss[SAMP_MIPFILTER] == TEXF_POINT)
            minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (ss[SAMP_MIPFILTER] >= TEXF_LINEAR)
            minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
        // Packed as ARGB, like the blend factor.
        uint32_t c = ss[SAMP_BORDERCOLOR];
        float border[4] = {float((c >> 16) & 255) / 255.0f, float((c >> 8) & 255) / 255.0f, float(c & 255) / 255.0f,
                           float(c >> 24) / 255.0f};
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
        glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, std::bit_cast<float>(ss[SAMP_MIPMAPLODBIAS]));
        // The state names the most detailed level allowed, which in GL is the lower bound on the
        // level of detail: a value of 2 keeps levels 0 and 1 from being used.
        glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, float(ss[SAMP_MAXMIPLEVEL]));
        if (impl_->context->hasAnisotropy) {
            bool anisotropic = ss[SAMP_MINFILTER] == TEXF_ANISOTROPIC || ss[SAMP_MAGFILTER] == TEXF_ANISOTROPIC;
            // The sampler object keeps its last value, so 1 has to be sent to turn anisotropy off
            // again. GL rejects values below 1, hence the lower bound on the tracked one.
            glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                                anisotropic ? float(std::max(1u, ss[SAMP_MAXANISOTROPY])) : 1.0f);
        }
    }
}

}  // namespace platform::gfx
