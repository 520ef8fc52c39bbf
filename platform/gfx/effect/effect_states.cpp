// Names of the render and sampler states an effect pass may set, and of
// their values. Codes are the device's (types.h).

#include <array>
#include <cstring>
#include <strings.h>

#include "platform/gfx/effect/effect_parser.h"

namespace platform::gfx::effectsrc {
namespace {

// Turns the state and value words of an effect pass into device codes by scanning constant tables
// from the top, ignoring case. A state name goes through findRenderState or findSamplerState,
// which yield both the device's state code and a StateValueKind. That kind is then what
// findStateValue needs to read the value word, since the same word can mean different codes for
// different states. The lookups change nothing but their output parameters. Names are compared
// whole through strcasecmp, so a prefix does not match, and case folding follows the C locale in
// force.
bool equalNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Ties a render state's spelling to its device code and to the group of words that can name its
// value.
struct RenderStateName {
    const char* name;
    RenderState state;
    // Selects the rows of kValues that apply; states taking the same words share a kind, as
    // SrcBlend and DestBlendAlpha do.
    StateValueKind kind;
};

using K = StateValueKind;

// Each name occurs once, so the order of rows does not affect the result. A new state needs a row
// here, and rows in kValues only if it brings a new kind with named values.
const RenderStateName kRenderStates[] = {
    {"AlphaBlendEnable", RS_ALPHABLENDENABLE, K::Bool},
    {"SrcBlend", RS_SRCBLEND, K::Blend},
    {"DestBlend", RS_DESTBLEND, K::Blend},
    {"BlendOp", RS_BLENDOP, K::BlendOp},
    {"SeparateAlphaBlendEnable", RS_SEPARATEALPHABLENDENABLE, K::Bool},
    {"SrcBlendAlpha", RS_SRCBLENDALPHA, K::Blend},
    {"DestBlendAlpha", RS_DESTBLENDALPHA, K::Blend},
    {"BlendOpAlpha", RS_BLENDOPALPHA, K::BlendOp},
    {"BlendFactor", RS_BLENDFACTOR, K::UInt},
    {"AlphaTestEnable", RS_ALPHATESTENABLE, K::Bool},
    {"AlphaFunc", RS_ALPHAFUNC, K::Compare},
    {"AlphaRef", RS_ALPHAREF, K::UInt},
    {"ZEnable", RS_ZENABLE, K::Bool},
    {"ZWriteEnable", RS_ZWRITEENABLE, K::Bool},
    {"ZFunc", RS_ZFUNC, K::Compare},
    {"CullMode", RS_CULLMODE, K::Cull},
    {"FillMode", RS_FILLMODE, K::Fill},
    {"ColorWriteEnable", RS_COLORWRITEENABLE, K::ColorMask},
    {"ColorWriteEnable1", RS_COLORWRITEENABLE1, K::ColorMask},
    {"ColorWriteEnable2", RS_COLORWRITEENABLE2, K::ColorMask},
    {"ColorWriteEnable3", RS_COLORWRITEENABLE3, K::ColorMask},
    {"StencilEnable", RS_STENCILENABLE, K::Bool},
    {"StencilFunc", RS_STENCILFUNC, K::Compare},
    {"StencilRef", RS_STENCILREF, K::UInt},
    {"StencilMask", RS_STENCILMASK, K::UInt},
    {"StencilWriteMask", RS_STENCILWRITEMASK, K::UInt},
    {"StencilFail", RS_STENCILFAIL, K::StencilOp},
    {"StencilZFail", RS_STENCILZFAIL, K::StencilOp},
    {"StencilPass", RS_STENCILPASS, K::StencilOp},
    {"TwoSidedStencilMode", RS_TWOSIDEDSTENCILMODE, K::Bool},
    {"CCW_StencilFunc", RS_CCW_STENCILFUNC, K::Compare},
    {"CCW_StencilFail", RS_CCW_STENCILFAIL, K::StencilOp},
    {"CCW_StencilZFail", RS_CCW_STENCILZFAIL, K::StencilOp},
    {"CCW_StencilPass", RS_CCW_STENCILPASS, K::StencilOp},
    {"SRGBWriteEnable", RS_SRGBWRITEENABLE, K::Bool},
    {"ClipPlaneEnable", RS_CLIPPLANEENABLE, K::UInt},
    {"ScissorTestEnable", RS_SCISSORTESTENABLE, K::Bool},
    {"DepthBias", RS_DEPTHBIAS, K::Float},
    {"SlopeScaleDepthBias", RS_SLOPESCALEDEPTHBIAS, K::Float},
    {"PointSize", RS_POINTSIZE, K::Float},
};

// Kept apart from RenderStateName because its code has another enum type, so the compiler rejects
// a render state placed in the sampler table.
struct SamplerStateName {
    const char* name;
    SamplerState state;
    StateValueKind kind;
};

// The three filter states share K::Filter, so the tables accept the same four filter words for
// each of them.
const SamplerStateName kSamplerStates[] = {
    {"AddressU", SAMP_ADDRESSU, K::Address},    {"AddressV", SAMP_ADDRESSV, K::Address},
    {"AddressW", SAMP_ADDRESSW, K::Address},    {"BorderColor", SAMP_BORDERCOLOR, K::UInt},
    {"MagFilter", SAMP_MAGFILTER, K::Filter},   {"MinFilter", SAMP_MINFILTER, K::Filter},
    {"MipFilter", SAMP_MIPFILTER, K::Filter},   {"MipMapLodBias", SAMP_MIPMAPLODBIAS, K::Float},
    {"MaxMipLevel", SAMP_MAXMIPLEVEL, K::UInt}, {"MaxAnisotropy", SAMP_MAXANISOTROPY, K::UInt},
    {"SRGBTexture", SAMP_SRGBTEXTURE, K::Bool},
};

// The key is the kind and the name together, because a name alone is ambiguous: "Zero" is both a
// blend factor and a stencil operation, "Point" both a fill mode and a filter.
struct ValueName {
    StateValueKind kind;
    const char* name;
    uint32_t value;
};

// K::UInt and K::Float have no rows, as their values are numbers rather than words. Each ColorMask
// row names a single channel, so a mask of several channels takes one lookup per channel, with the
// results combined outside these functions.
const ValueName kValues[] = {
    {K::Bool, "true", 1},
    {K::Bool, "false", 0},
    {K::Blend, "Zero", BLEND_ZERO},
    {K::Blend, "One", BLEND_ONE},
    {K::Blend, "SrcColor", BLEND_SRCCOLOR},
    {K::Blend, "InvSrcColor", BLEND_INVSRCCOLOR},
    {K::Blend, "SrcAlpha", BLEND_SRCALPHA},
    {K::Blend, "InvSrcAlpha", BLEND_INVSRCALPHA},
    {K::Blend, "DestAlpha", BLEND_DESTALPHA},
    {K::Blend, "InvDestAlpha", BLEND_INVDESTALPHA},
    {K::Blend, "DestColor", BLEND_DESTCOLOR},
    {K::Blend, "InvDestColor", BLEND_INVDESTCOLOR},
    {K::Blend, "SrcAlphaSat", BLEND_SRCALPHASAT},
    {K::Blend, "BothSrcAlpha", BLEND_BOTHSRCALPHA},
    {K::Blend, "BothInvSrcAlpha", BLEND_BOTHINVSRCALPHA},
    {K::Blend, "BlendFactor", BLEND_BLENDFACTOR},
    {K::Blend, "InvBlendFactor", BLEND_INVBLENDFACTOR},
    {K::BlendOp, "Add", BLENDOP_ADD},
    {K::BlendOp, "Subtract", BLENDOP_SUBTRACT},
    {K::BlendOp, "RevSubtract", BLENDOP_REVSUBTRACT},
    {K::BlendOp, "Min", BLENDOP_MIN},
    {K::BlendOp, "Max", BLENDOP_MAX},
    {K::Compare, "Never", CMP_NEVER},
    {K::Compare, "Less", CMP_LESS},
    {K::Compare, "Equal", CMP_EQUAL},
    {K::Compare, "LessEqual", CMP_LESSEQUAL},
    {K::Compare, "Greater", CMP_GREATER},
    {K::Compare, "NotEqual", CMP_NOTEQUAL},
    {K::Compare, "GreaterEqual", CMP_GREATEREQUAL},
    {K::Compare, "Always", CMP_ALWAYS},
    {K::Cull, "None", CULL_NONE},
    {K::Cull, "CW", CULL_CW},
    {K::Cull, "CCW", CULL_CCW},
    {K::Fill, "Point", FILL_POINT},
    {K::Fill, "Wireframe", FILL_WIREFRAME},
    {K::Fill, "Solid", FILL_SOLID},
    {K::StencilOp, "Keep", STENCILOP_KEEP},
    {K::StencilOp, "Zero", STENCILOP_ZERO},
    {K::StencilOp, "Replace", STENCILOP_REPLACE},
    {K::StencilOp, "IncrSat", STENCILOP_INCRSAT},
    {K::StencilOp, "DecrSat", STENCILOP_DECRSAT},
    {K::StencilOp, "Invert", STENCILOP_INVERT},
    {K::StencilOp, "Incr", STENCILOP_INCR},
    {K::StencilOp, "Decr", STENCILOP_DECR},
    {K::ColorMask, "Red", COLORWRITE_RED},
    {K::ColorMask, "Green", COLORWRITE_GREEN},
    {K::ColorMask, "Blue", COLORWRITE_BLUE},
    {K::ColorMask, "Alpha", COLORWRITE_ALPHA},
    {K::Filter, "None", TEXF_NONE},
    {K::Filter, "Point", TEXF_POINT},
    {K::Filter, "Linear", TEXF_LINEAR},
    {K::Filter, "Anisotropic", TEXF_ANISOTROPIC},
    {K::Address, "Wrap", TADDRESS_WRAP},
    {K::Address, "Mirror", TADDRESS_MIRROR},
    {K::Address, "Clamp", TADDRESS_CLAMP},
    {K::Address, "Border", TADDRESS_BORDER},
    {K::Address, "MirrorOnce", TADDRESS_MIRRORONCE},
};

}  // namespace

// For "zfunc" this gives RS_ZFUNC and K::Compare, after which "lessequal" can be looked up as a
// Compare word.
bool findRenderState(const std::string& name, RenderState& state, StateValueKind& kind) {
    for (const auto& entry : kRenderStates) {
        if (equalNoCase(name, entry.name)) {
            state = entry.state;
            kind = entry.kind;
            return true;
        }
    }
    // Both outputs keep their earlier contents here, so they mean something only after a true
    // result.
    return false;
}

// Searches sampler names alone: "AddressU" is found here but not by findRenderState, and "ZEnable"
// the other way round.
bool findSamplerState(const std::string& name, SamplerState& state, StateValueKind& kind) {
    for (const auto& entry : kSamplerStates) {
        if (equalNoCase(name, entry.name)) {
            state = entry.state;
            kind = entry.kind;
            return true;
        }
    }
    return false;
}

// With K::Filter, "none" passes over the Cull row of that name and gives TEXF_NONE; with K::Cull
// it gives CULL_NONE.
bool findStateValue(StateValueKind kind, const std::string& name, uint32_t& value) {
    for (const auto& entry : kValues) {
        // Testing the kind first also spares the string comparison for rows of other groups.
        if (entry.kind == kind && equalNoCase(name, entry.name)) {
            value = entry.value;
            return true;
        }
    }
    // Reached for an unknown word, a word of another kind, or a kind without rows. A numeral such
    // as "1" fails too, even for K::Bool. Callers must check the result rather than test `value`
    // for zero, since "false" is found and yields 0.
    return false;
}

}  // namespace platform::gfx::effectsrc
