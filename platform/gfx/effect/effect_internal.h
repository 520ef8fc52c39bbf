#pragma once
// Inside platform/gfx only: the records of a compiled effect.

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/effect/effect.h"
#include "platform/gfx/effect/effect_parser.h"

namespace platform::gfx {

struct Effect::Parameter {
    ParameterDesc desc;
    std::string glslType;
    // Non-texture parameters: std140 place in the uniform buffer.
    uint32_t offset = 0;
    uint32_t arrayStride = 0;
    uint32_t matrixStride = 16;
    // Texture parameters: their texture unit.
    uint32_t unit = 0;
    std::vector<effectsrc::SamplerStateValue> samplerStates;
    // Values in the packed layout, here or in the pool's slot.
    std::vector<uint8_t> ownBytes;
    std::shared_ptr<Texture> ownTexture;
    EffectPool::Slot* slot = nullptr;
    std::vector<bool> usedBy;  // per technique

    bool isTexture() const { return desc.parameterClass == ParameterClass::Object; }
    uint32_t scalarCount() const { return desc.rows * desc.columns * std::max(1u, desc.elements); }
    uint8_t* bytes() { return slot ? slot->bytes.data() : ownBytes.data(); }
    const uint8_t* bytes() const { return slot ? slot->bytes.data() : ownBytes.data(); }
    std::shared_ptr<Texture>& texture() { return slot ? slot->texture : ownTexture; }
    const std::shared_ptr<Texture>& texture() const { return slot ? slot->texture : ownTexture; }
};

struct Effect::Pass {
    PassDesc desc;
    // Index into the effect's programs; -1: the device's built-in program.
    int32_t program = -1;
    std::vector<effectsrc::RenderStateValue> renderStates;
    // Texture unit and state, the parameter's defaults merged with the pass's.
    std::vector<std::pair<uint32_t, effectsrc::SamplerStateValue>> samplerStates;
};

// The GL program of a pair of shader blocks, shared by the passes that name
// the pair. Its stages' text is made when the effect is built; the program is
// compiled and linked then (or at its first use when the effect links on first use).
struct Effect::Program {
    enum class State { Waiting, Linked, Failed };
    std::string what;  // "pass P of technique T", for error texts
    std::string vertexName, fragmentName;
    std::string vertexSource, fragmentSource;
    uint32_t glProgram = 0;
    State state = State::Waiting;
};

struct Effect::Technique {
    TechniqueDesc desc;
    std::vector<Pass> passes;
};

}  // namespace platform::gfx
