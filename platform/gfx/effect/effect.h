#pragma once
// Effects: our effect files on GLSL (docs/effect-format.md), compiled into
// one GL program per pass, with parameters set by handle, techniques and
// passes that apply their render and sampler states, and values shared
// between effects through a pool.
//
// Usage follows the engine's habit: set the technique, begin (restoring
// the states the effect changes at end unless told otherwise), then per pass
// beginPass, draws (commitChanges after changing values inside the pass),
// endPass; end.
//
// All non-texture parameters live in one uniform buffer per effect (std140),
// so large arrays fit; texture parameters get texture units 0, 1, ... in
// declaration order. An effect must not outlive the device's context: once
// the device is gone, the effect skips its GL calls.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/effect/effect_desc.h"
#include "platform/gfx/types.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace platform::gfx {

class Device;
class Texture;
namespace detail {
struct GlContextState;
}

struct EffectMacro {
    std::string name;
    std::string definition;
};

// Answers `#include "name"` (the name as written) with the file's bytes;
// false when it cannot be found. Relative names are the handler's business.
using EffectIncludeHandler = std::function<bool(const std::string& name, std::string& contents)>;

// Named values that every effect compiled against the pool shares: a
// parameter declared `shared` has one value for all of them.
class EffectPool {
public:
    struct Slot {
        std::string signature;  // type, rows, columns, elements: must agree
        std::vector<uint8_t> bytes;
        std::shared_ptr<Texture> texture;
    };

    // Null when no effect declared that name yet.
    Slot* find(const std::string& name);
    // Creates the slot with the given signature and size; null (with a
    // reason) when the name exists with another signature.
    Slot* declare(const std::string& name, const std::string& signature, uint32_t bytes, bool& created,
                  std::string& error);
    // Bumped on every change, so effects know when to upload again.
    uint64_t version() const { return version_; }
    void touch() { ++version_; }

private:
    std::map<std::string, std::unique_ptr<Slot>> slots_;
    uint64_t version_ = 1;
};

// A linked GL program as the driver hands it out (glGetProgramBinary).
struct EffectProgramBinary {
    uint32_t format = 0;
    std::vector<uint8_t> bytes;
};

// Linked programs of an effect, kept between runs so that an effect built
// again from the same text on the same driver compiles no GLSL: found by a
// key of the driver and both stages' full text (effectProgramKey); a program
// the driver no longer takes is built from the source. The compiler adds
// every program it built anew and sets `added`.
struct EffectProgramStore {
    std::map<std::string, EffectProgramBinary> programs;
    bool added = false;
};

struct EffectCompileOptions {
    // Prepended as `#define name definition`, in order.
    std::vector<EffectMacro> macros;
    EffectIncludeHandler include;
    std::shared_ptr<EffectPool> pool;
    // Named in error texts ("sprite.fx(12): ...").
    std::string sourceName = "effect";
    // Compiles without optimisation for shader debuggers.
    bool debug = false;
    // Linked programs kept from an earlier build (see EffectProgramStore);
    // none when null. With linkOnFirstUse the store must live as long as
    // the effect.
    EffectProgramStore* programs = nullptr;
    // Builds the effect (parameters, techniques, passes, every check of
    // the file) without compiling any GLSL: a pass's program is compiled and
    // linked when the pass is first begun. A driver keeps a sizeable share of
    // memory for every linked program, so programs no one draws with cost
    // nothing. GLSL errors then surface at that first use: beginPass fails
    // and linkErrors gets the compiler's text.
    bool linkOnFirstUse = false;
    // With linkOnFirstUse: the compiler's text of a program that failed at
    // its first use, and a note after a program built at its first use went
    // into `programs`.
    std::function<void(const std::string& errors)> linkErrors;
    std::function<void()> programKept;
};

class Effect {
public:
    // Compiles `source`. On failure returns a negative result and the
    // compiler's text in `errors`; on success `errors` holds warnings, if any.
    static Result create(Device& device, const std::string& source, const EffectCompileOptions& options,
                         std::unique_ptr<Effect>& out, std::string& errors);
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;
    // Shader stages compiled from GLSL by every effect of the process so
    // far: what a kept program saves.
    static uint64_t stagesCompiled();
    // GL programs made by every effect of the process so far, linked from
    // their stages or taken from a kept program.
    static uint64_t programsMade();
    // GL programs this effect holds now.
    uint32_t linkedProgramCount() const { return uint32_t(programs_.size()); }

    // Parameters, in declaration order.
    uint32_t parameterCount() const;
    ParameterHandle getParameter(uint32_t index) const;
    // By name or by an alias; the null handle when unknown.
    ParameterHandle getParameterByName(const std::string& name) const;
    ParameterHandle getParameterBySemantic(const std::string& semantic) const;
    // A second name for a parameter. False for a null handle or an alias
    // that already names a parameter.
    bool addParameterAlias(ParameterHandle parameter, const std::string& alias);
    // Null for a null handle.
    const ParameterDesc* getParameterDesc(ParameterHandle parameter) const;

    // Techniques, in source order.
    uint32_t techniqueCount() const;
    TechniqueHandle getTechnique(uint32_t index) const;
    TechniqueHandle getTechniqueByName(const std::string& name) const;
    const TechniqueDesc* getTechniqueDesc(TechniqueHandle technique) const;
    const PassDesc* getPassDesc(TechniqueHandle technique, uint32_t pass) const;
    // Whether the code of any pass of the technique names the parameter.
    bool isParameterUsed(ParameterHandle parameter, TechniqueHandle technique) const;

    // The technique begin() runs; the first one after creation.
    Result setTechnique(TechniqueHandle technique);
    TechniqueHandle getCurrentTechnique() const { return current_; }

    // Values. Setters convert between bool, int and float as needed. Vectors
    // fill the first columns of a scalar or vector; arrays fill elements
    // from the start (a float2 array takes x and y of each vector, and reads
    // back with z = w = 0). Matrices are the engine's row-major matrices and
    // fill the parameter's rows x columns; they reach GLSL untransposed, so
    // the shader computes `M * v` for the engine's `v * M`.
    Result setBool(ParameterHandle parameter, bool value);
    Result getBool(ParameterHandle parameter, bool& value) const;
    Result setInt(ParameterHandle parameter, int32_t value);
    Result getInt(ParameterHandle parameter, int32_t& value) const;
    Result setFloat(ParameterHandle parameter, float value);
    Result getFloat(ParameterHandle parameter, float& value) const;
    Result setFloatArray(ParameterHandle parameter, const float* values, uint32_t count);
    Result getFloatArray(ParameterHandle parameter, float* values, uint32_t count) const;
    Result setVector(ParameterHandle parameter, const platform::math::Vector4& value);
    Result getVector(ParameterHandle parameter, platform::math::Vector4& value) const;
    Result setVectorArray(ParameterHandle parameter, const platform::math::Vector4* values, uint32_t count);
    Result getVectorArray(ParameterHandle parameter, platform::math::Vector4* values, uint32_t count) const;
    Result setMatrix(ParameterHandle parameter, const platform::math::Matrix& value);
    Result getMatrix(ParameterHandle parameter, platform::math::Matrix& value) const;
    Result setMatrixArray(ParameterHandle parameter, const platform::math::Matrix* values, uint32_t count);
    Result setMatrixTranspose(ParameterHandle parameter, const platform::math::Matrix& value);
    Result getMatrixTranspose(ParameterHandle parameter, platform::math::Matrix& value) const;
    // Raw bytes in the packed layout (floats or 32-bit ints, rows one after
    // the other, elements one after the other): up to the parameter's size.
    Result setValue(ParameterHandle parameter, const void* data, uint32_t bytes);
    Result getValue(ParameterHandle parameter, void* data, uint32_t bytes) const;
    // Null is allowed (the unit samples nothing).
    Result setTexture(ParameterHandle parameter, std::shared_ptr<Texture> texture);
    Result getTexture(ParameterHandle parameter, std::shared_ptr<Texture>& texture) const;

    // Drawing. begin returns the technique's pass count. beginPass fails,
    // changing nothing, when the pass's program cannot be built.
    Result begin(uint32_t& passes, uint32_t flags);
    Result beginPass(uint32_t pass);
    // Makes values changed inside a pass effective for the next draw.
    Result commitChanges();
    Result endPass();
    Result end();
    bool isInBegin() const { return inBegin_; }
    bool isInPass() const { return activePass_ >= 0; }

    const std::shared_ptr<EffectPool>& pool() const { return pool_; }

    // Pieces of the compiler, shared by effect*.cpp only.
    struct Parameter;
    struct Pass;
    struct Program;
    struct Technique;

private:
    Effect();
    Parameter* parameter(ParameterHandle handle);
    const Parameter* parameter(ParameterHandle handle) const;
    const Technique* technique(TechniqueHandle handle) const;
    void markChanged(Parameter& p);
    // Values to the uniform buffer and textures to the device.
    void upload();
    void bindTextures();
    void saveStates(const Technique& technique, uint32_t flags);
    void restoreStates();
    bool contextAlive() const;
    // Compiles and links the program once (from the kept programs when one
    // is there); false when it cannot be built. `shaders`, when given,
    // shares compiled stages between the programs of one build by name.
    bool linkProgram(Program& program, std::map<std::string, uint32_t>* shaders, std::string& errors);
    friend class EffectBuilder;

    Device* device_ = nullptr;
    std::weak_ptr<detail::GlContextState> context_;
    std::shared_ptr<EffectPool> pool_;
    std::vector<std::unique_ptr<Parameter>> parameters_;
    std::map<std::string, uint32_t> parameterNames_;  // names and aliases -> index
    std::vector<std::unique_ptr<Technique>> techniques_;
    std::vector<uint32_t> programs_;  // GL programs, owned
    std::vector<std::unique_ptr<Program>> passPrograms_;
    std::vector<std::string> sourceFiles_;  // named in compiler texts
    EffectProgramStore* store_ = nullptr;
    std::function<void(const std::string&)> linkErrors_;
    std::function<void()> programKept_;
    uint32_t uniformBuffer_ = 0;
    uint32_t uniformBytes_ = 0;
    std::vector<uint8_t> staging_;  // std140 image of the uniform buffer
    bool valuesDirty_ = true;
    uint64_t poolVersion_ = 0;
    TechniqueHandle current_;
    bool inBegin_ = false;
    int32_t activePass_ = -1;
    uint32_t beginFlags_ = 0;

    // What begin saved, restored by end.
    struct SavedStates {
        std::vector<std::pair<RenderState, uint32_t>> renderStates;
        std::vector<std::pair<uint32_t, std::pair<SamplerState, uint32_t>>> samplerStates;
        std::vector<std::pair<uint32_t, std::shared_ptr<Texture>>> textures;
        bool program = false;
        uint32_t programValue = 0;
    } saved_;
};

}  // namespace platform::gfx
