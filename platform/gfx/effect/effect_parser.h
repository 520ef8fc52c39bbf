#pragma once
// The effect parser (inside platform/gfx): turns preprocessed effect source
// into declarations of parameters, shader blocks and techniques with their
// passes and states. The GLSL inside blocks is kept as lines for the
// compiler. The syntax is described in docs/effect-format.md.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/effect/effect_desc.h"
#include "platform/gfx/effect/effect_preprocessor.h"
#include "platform/gfx/types.h"

namespace platform::gfx::effectsrc {

struct RenderStateValue {
    RenderState state;
    uint32_t value;
};

struct SamplerStateValue {
    SamplerState state;
    uint32_t value;
};

struct ParamDecl {
    ParameterDesc desc;
    std::string glslType;      // "mat4", "vec3", "sampler2D", ...
    std::vector<double> init;  // scalars in packed order; may be shorter than the parameter
    std::vector<SamplerStateValue> samplerStates;
    SourceLine where;
};

enum class BlockKind { Shared, Vertex, Fragment };

struct ShaderBlock {
    BlockKind kind = BlockKind::Shared;
    std::string name;
    std::vector<SourceLine> lines;
    SourceLine where;
};

struct PassDecl {
    PassDesc desc;
    std::vector<RenderStateValue> renderStates;
    // Per texture parameter: sampler states that replace its defaults in this pass.
    std::vector<std::pair<std::string, std::vector<SamplerStateValue>>> samplers;
    SourceLine where;
};

struct TechniqueDecl {
    TechniqueDesc desc;
    std::vector<PassDecl> passes;
    SourceLine where;
};

struct EffectTree {
    std::vector<ParamDecl> params;
    std::vector<ShaderBlock> blocks;
    std::vector<TechniqueDecl> techniques;
    // #define, #undef, #pragma and #extension lines outside blocks, in order:
    // every shader stage gets them.
    std::vector<SourceLine> directives;
};

// False with "name(line): message" in `error`.
bool parseEffect(const PreprocessedSource& source, EffectTree& out, std::string& error);

// State names and values, case-insensitive ("SrcBlend", "InvSrcAlpha").
// Kinds of value a state takes, used by the parser.
enum class StateValueKind {
    Bool,
    UInt,
    Float,
    Blend,
    BlendOp,
    Compare,
    Cull,
    Fill,
    StencilOp,
    ColorMask,
    Filter,
    Address
};
bool findRenderState(const std::string& name, RenderState& state, StateValueKind& kind);
bool findSamplerState(const std::string& name, SamplerState& state, StateValueKind& kind);
// A named value of a kind ("SrcAlpha" for Blend); false when unknown.
bool findStateValue(StateValueKind kind, const std::string& name, uint32_t& value);

}  // namespace platform::gfx::effectsrc
