// The effect at run time: lookups, values, and the begin/pass/end cycle.

#include "platform/gfx/effect/effect.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/device.h"
#include "platform/gfx/effect/effect_internal.h"
#include "platform/gfx/gl/gl_internal.h"

namespace platform::gfx {

using platform::math::Matrix;
using platform::math::Vector4;

// Annotations.

const Annotation* Annotations::find(std::string_view name) const {
    // The first match wins when two annotations share a name. The pointer refers into items, so it
    // holds only while that list stays unchanged.
    for (const Annotation& a : items)
        if (a.name == name) return &a;
    return nullptr;
}

// Bools are read through the same integer field. A float annotation is refused rather than
// rounded, and out keeps its old value on failure.
bool Annotations::getInt(std::string_view name, int32_t& out) const {
    const Annotation* a = find(name);
    if (!a || (a->type != AnnotationType::Int && a->type != AnnotationType::Bool)) return false;
    out = a->intValue;
    return true;
}

bool Annotations::getFloat(std::string_view name, float& out) const {
    const Annotation* a = find(name);
    // Int and bool annotations pass as well, read from their floatValue; only strings are refused.
    if (!a || a->type == AnnotationType::String) return false;
    out = a->floatValue;
    return true;
}

bool Annotations::getString(std::string_view name, std::string& out) const {
    const Annotation* a = find(name);
    if (!a || a->type != AnnotationType::String) return false;
    out = a->stringValue;
    return true;
}

float Annotations::floatOr(std::string_view name, float fallback) const {
    float v = fallback;
    return getFloat(name, v) ? v : fallback;
}

// Pools.

EffectPool::Slot* EffectPool::find(const std::string& name) {
    auto it = slots_.find(name);
    return it == slots_.end() ? nullptr : it->second.get();
}

// Returns the existing slot when the signatures agree, so values already set through another
// effect stay in place. The pool keeps ownership of the slot; created tells the caller whether
// this call made it.
EffectPool::Slot* EffectPool::declare(const std::string& name, const std::string& signature, uint32_t bytes,
                                      bool& created, std::string& error) {
    created = false;
    if (Slot* slot = find(name)) {
        if (slot->signature == signature) return slot;
        error = "shared parameter " + name + " is " + slot->signature + " in the pool but " + signature + " here";
        return nullptr;
    }
    auto slot = std::make_unique<Slot>();
    slot->signature = signature;
    // A new slot starts as all zero bytes, and its size is fixed here: later declarations with the
    // same signature do not resize it.
    slot->bytes.assign(bytes, 0);
    created = true;
    return slots_.emplace(name, std::move(slot)).first->second.get();
}

// Construction and lookups.

Effect::Effect() = default;

// With the context gone there is nothing to delete and the device pointer must not be followed, so
// the destructor leaves at once.
Effect::~Effect() {
    if (!contextAlive()) return;
    // An effect destroyed between begin and end first gives the device its saved states back,
    // while its own GL programs still exist.
    if (inBegin_) end();
    for (uint32_t program : programs_) {
        device_->forgetProgram(program);
        glDeleteProgram(program);
    }
    if (uniformBuffer_) glDeleteBuffers(1, &uniformBuffer_);
}

// The weak pointer expires with the context, which lets an effect notice the loss without keeping
// the context alive.
bool Effect::contextAlive() const { return device_ && !context_.expired(); }

// Handles hold the index plus one, so 0 can serve as the null handle: value 1 is parameters_[0].
// Only the range is checked, so a handle has meaning only for the effect that gave it out.
Effect::Parameter* Effect::parameter(ParameterHandle handle) {
    return handle.value && handle.value <= parameters_.size() ? parameters_[handle.value - 1].get() : nullptr;
}

const Effect::Parameter* Effect::parameter(ParameterHandle handle) const {
    return handle.value && handle.value <= parameters_.size() ? parameters_[handle.value - 1].get() : nullptr;
}

const Effect::Technique* Effect::technique(TechniqueHandle handle) const {
    return handle.value && handle.value <= techniques_.size() ? techniques_[handle.value - 1].get() : nullptr;
}

uint32_t Effect::parameterCount() const { return uint32_t(parameters_.size()); }

ParameterHandle Effect::getParameter(uint32_t index) const {
    return index < parameters_.size() ? ParameterHandle{index + 1} : ParameterHandle{};
}

ParameterHandle Effect::getParameterByName(const std::string& name) const {
    auto it = parameterNames_.find(name);
    // The name map stores plain indices, hence the step up by one: index 2 becomes handle value 3.
    return it == parameterNames_.end() ? ParameterHandle{} : ParameterHandle{it->second + 1};
}

// Searches in declaration order, so the first of several parameters with the same semantic is
// returned. An empty semantic finds nothing instead of matching a parameter that has none.
ParameterHandle Effect::getParameterBySemantic(const std::string& semantic) const {
    if (semantic.empty()) return {};
    for (uint32_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i]->desc.semantic == semantic) return ParameterHandle{i + 1};
    return {};
}

bool Effect::addParameterAlias(ParameterHandle handle, const std::string& alias) {
    if (!parameter(handle) || alias.empty()) return false;
    // emplace does not replace an existing key, so an alias can never redirect a name or alias
    // that is already taken.
    return parameterNames_.emplace(alias, handle.value - 1).second;
}

const ParameterDesc* Effect::getParameterDesc(ParameterHandle handle) const {
    const Parameter* p = parameter(handle);
    return p ? &p->desc : nullptr;
}

uint32_t Effect::techniqueCount() const { return uint32_t(techniques_.size()); }

TechniqueHandle Effect::getTechnique(uint32_t index) const {
    return index < techniques_.size() ? TechniqueHandle{index + 1} : TechniqueHandle{};
}

TechniqueHandle Effect::getTechniqueByName(const std::string& name) const {
    for (uint32_t i = 0; i < techniques_.size(); ++i)
        if (techniques_[i]->desc.name == name) return TechniqueHandle{i + 1};
    return {};
}

const TechniqueDesc* Effect::getTechniqueDesc(TechniqueHandle handle) const {
    const Technique* t = technique(handle);
    return t ? &t->desc : nullptr;
}

const PassDesc* Effect::getPassDesc(TechniqueHandle handle, uint32_t pass) const {
    const Technique* t = technique(handle);
    return t && pass < t->passes.size() ? &t->passes[pass].desc : nullptr;
}

bool Effect::isParameterUsed(ParameterHandle handle, TechniqueHandle tech) const {
    const Parameter* p = parameter(handle);
    if (!p || !technique(tech)) return false;
    // usedBy is indexed by technique; the check above keeps the null handle from turning into
    // index -1.
    return p->usedBy[tech.value - 1];
}

// Refused between begin and end, because beginPass looks passes up in current_ while the saved
// states were collected for the technique that begin saw.
Result Effect::setTechnique(TechniqueHandle handle) {
    if (!technique(handle) || inBegin_) return RESULT_INVALID_CALL;
    current_ = handle;
    return RESULT_OK;
}

// Values.

namespace {

// The index counts 4-byte scalars in the packed layout, across rows and elements alike. memcpy
// avoids reading a byte buffer through a float or int pointer. No range check is made here, so
// callers must keep the index inside the parameter.
float readFloat(const Effect::Parameter& p, uint32_t index) {
    const uint8_t* b = p.bytes() + index * 4;
    if (p.desc.type == ParameterType::Float) {
        float f;
        std::memcpy(&f, b, 4);
        return f;
    }
    int32_t i;
    std::memcpy(&i, b, 4);
    return float(i);
}

int32_t readInt(const Effect::Parameter& p, uint32_t index) {
    const uint8_t* b = p.bytes() + index * 4;
    if (p.desc.type == ParameterType::Float) {
        float f;
        std::memcpy(&f, b, 4);
        // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
        return int32_t(f);
    }
    int32_t i;
    std::memcpy(&i, b, 4);
    return i;
}

void writeFloat(Effect::Parameter& p, uint32_t index, float value) {
    uint8_t* b = p.bytes() + index * 4;
    if (p.desc.type == ParameterType::Float) {
        std::memcpy(b, &value, 4);
    } else {
        // A bool is tested against zero before any cast, so 0.25 is stored as 1 in a bool but as 0
        // in an int.
        int32_t i = p.desc.type == ParameterType::Bool ? int32_t(value != 0.0f) : int32_t(value);
        std::memcpy(b, &i, 4);
    }
}

void writeInt(Effect::Parameter& p, uint32_t index, int32_t value) {
    uint8_t* b = p.bytes() + index * 4;
    if (p.desc.type == ParameterType::Float) {
        float f = float(value);
        std::memcpy(b, &f, 4);
    } else {
        // Bools are kept as exactly 0 or 1, so setting 7 stores 1.
        int32_t i = p.desc.type == ParameterType::Bool ? int32_t(value != 0) : value;
        std::memcpy(b, &i, 4);
    }
}

bool isVectorLike(const Effect::Parameter& p) {
    return p.desc.parameterClass == ParameterClass::Scalar || p.desc.parameterClass == ParameterClass::Vector;
}

}  // namespace

// A shared value raises the pool's version, which every effect on that pool compares in upload();
// a private value only marks this effect's own buffer as stale.
void Effect::markChanged(Parameter& p) {
    if (p.slot && pool_)
        pool_->touch();
    else
        valuesDirty_ = true;
}

Result Effect::setBool(ParameterHandle handle, bool value) { return setInt(handle, value ? 1 : 0); }

Result Effect::getBool(ParameterHandle handle, bool& value) const {
    int32_t i = 0;
    Result r = getInt(handle, i);
    if (succeeded(r)) value = i != 0;
    return r;
}

// Writes the first scalar only; other columns and elements keep their values. Going through
// writeInt instead of setFloat keeps large integers exact: 16777217 would become 16777216 on the
// way through a float.
Result Effect::setInt(ParameterHandle handle, int32_t value) {
    Parameter* p = parameter(handle);
    if (!p || p->isTexture()) return RESULT_INVALID_CALL;
    writeInt(*p, 0, value);
    markChanged(*p);
    return RESULT_OK;
}

Result Effect::getInt(ParameterHandle handle, int32_t& value) const {
    const Parameter* p = parameter(handle);
    if (!p || p->isTexture()) return RESULT_INVALID_CALL;
    value = readInt(*p, 0);
    return RESULT_OK;
}

Result Effect::setFloat(ParameterHandle handle, float value) { return setFloatArray(handle, &value, 1); }

Result Effect::getFloat(ParameterHandle handle, float& value) const { return getFloatArray(handle, &value, 1); }

Result Effect::setFloatArray(ParameterHandle handle, const float* values, uint32_t count) {
    Parameter* p = parameter(handle);
    if (!p || p->isTexture() || (!values && count)) return RESULT_INVALID_CALL;
    // Surplus values are ignored without an error: 5 values for a parameter of 3 scalars write the
    // first 3. A count of zero is accepted even with a null pointer.
    count = std::min(count, p->scalarCount());
    for (uint32_t i = 0; i < count; ++i) writeFloat(*p, i, values[i]);
    markChanged(*p);
    return RESULT_OK;
}

Result Effect::getFloatArray(ParameterHandle handle, float* values, uint32_t count) const {
    const Parameter* p = parameter(handle);
    if (!p || p->isTexture() || (!values && count)) return RESULT_INVALID_CALL;
    count = std::min(count, p->scalarCount());
    for (uint32_t i = 0; i < count; ++i) values[i] = readFloat(*p, i);
    return RESULT_OK;
}

Result Effect::setVector(ParameterHandle handle, const Vector4& value) { return setVectorArray(handle, &value, 1); }

Result Effect::getVector(ParameterHandle handle, Vector4& value) const { return getVectorArray(handle, &value, 1); }

Result Effect::setVectorArray(ParameterHandle handle, const Vector4* values, uint32_t count) {
    Parameter* p = parameter(handle);
    if (!p || !isVectorLike(*p) || (!values && count)) return RESULT_INVALID_CALL;
    const uint32_t columns = p->desc.columns;
    // A parameter that is not an array has elements 0 yet still holds one value, so the limit is
    // at least 1.
    count = std::min(count, std::max(1u, p->desc.elements));
    for (uint32_t e = 0; e < count; ++e) {
        const float v[4] = {values[e].x, values[e].y, values[e].z, values[e].w};
        // Elements are packed by their column count, not by four floats: in a float2 array, y of
        // element 3 goes to scalar 3 * 2 + 1 = 7.
        for (uint32_t c = 0; c < columns; ++c) writeFloat(*p, e * columns + c, v[c]);
    }
    markChanged(*p);
    return RESULT_OK;
}

Result Effect::getVectorArray(ParameterHandle handle, Vector4* values, uint32_t count) const {
    const Parameter* p = parameter(handle);
    if (!p || !isVectorLike(*p) || (!values && count)) return RESULT_INVALID_CALL;
    const uint32_t columns = p->desc.columns;
    count = std::min(count, std::max(1u, p->desc.elements));
    for (uint32_t e = 0; e < count; ++e) {
        // Columns the parameter lacks read back as zero, w included.
        float v[4] = {0, 0, 0, 0};
        for (uint32_t c = 0; c < columns; ++c) v[c] = readFloat(*p, e * columns + c);
        values[e] = Vector4(v[0], v[1], v[2], v[3]);
    }
    return RESULT_OK;
}

Result Effect::setMatrix(ParameterHandle handle, const Matrix& value) { return setMatrixArray(handle, &value, 1); }

Result Effect::setMatrixArray(ParameterHandle handle, const Matrix* values, uint32_t count) {
    Parameter* p = parameter(handle);
    if (!p || p->desc.parameterClass != ParameterClass::MatrixRows || (!values && count)) return RESULT_INVALID_CALL;
    const uint32_t rows = p->desc.rows, columns = p->desc.columns;
    count = std::min(count, std::max(1u, p->desc.elements));
    // Rows follow each other without padding. For 3 rows of 4 columns, element 1, row 2, column 1
    // lands in scalar (1 * 3 + 2) * 4 + 1 = 21.
    for (uint32_t e = 0; e < count; ++e)
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c) writeFloat(*p, (e * rows + r) * columns + c, values[e].m[r][c]);
    markChanged(*p);
    return RESULT_OK;
}

Result Effect::getMatrix(ParameterHandle handle, Matrix& value) const {
    const Parameter* p = parameter(handle);
    if (!p || p->desc.parameterClass != ParameterClass::MatrixRows) return RESULT_INVALID_CALL;
    Matrix m;
    // Cells outside the parameter's rows and columns become 0, not identity values, so a 3x3
    // parameter reads back with m[3][3] = 0. For an array, only the first element is read.
    for (auto& row : m.m) std::fill(std::begin(row), std::end(row), 0.0f);
    for (uint32_t r = 0; r < p->desc.rows; ++r)
        for (uint32_t c = 0; c < p->desc.columns; ++c) m.m[r][c] = readFloat(*p, r * p->desc.columns + c);
    value = m;
    return RESULT_OK;
}

// The transpose comes before the cut to rows x columns, so a parameter with 3 rows and 4 columns
// takes the first 3 columns of value, each as a row.
Result Effect::setMatrixTranspose(ParameterHandle handle, const Matrix& value) {
    return setMatrix(handle, platform::math::matrixTranspose(value));
}

Result Effect::getMatrixTranspose(ParameterHandle handle, Matrix& value) const {
    Matrix m;
    Result r = getMatrix(handle, m);
    if (succeeded(r)) value = platform::math::matrixTranspose(m);
    return r;
}

// Copies without conversion, so the data must already have the parameter's own scalar type. Too
// many bytes are an error here, whereas the array setters cut the count; fewer bytes change only
// the start of the value.
Result Effect::setValue(ParameterHandle handle, const void* data, uint32_t bytes) {
    Parameter* p = parameter(handle);
    if (!p || p->isTexture() || !data || bytes > p->desc.bytes) return RESULT_INVALID_CALL;
    std::memcpy(p->bytes(), data, bytes);
    markChanged(*p);
    return RESULT_OK;
}

Result Effect::getValue(ParameterHandle handle, void* data, uint32_t bytes) const {
    const Parameter* p = parameter(handle);
    if (!p || p->isTexture() || !data) return RESULT_INVALID_CALL;
    // Asking for more than the parameter holds is allowed; the rest of the caller's buffer is left
    // untouched.
    std::memcpy(data, p->bytes(), std::min(bytes, p->desc.bytes));
    return RESULT_OK;
}

Result Effect::setTexture(ParameterHandle handle, std::shared_ptr<Texture> texture) {
    Parameter* p = parameter(handle);
    if (!p || !p->isTexture()) return RESULT_INVALID_CALL;
    // No dirty mark is needed, since bindTextures() hands over every texture each time. Inside a
    // pass, the new texture reaches the device at commitChanges.
    p->texture() = std::move(texture);
    return RESULT_OK;
}

Result Effect::getTexture(ParameterHandle handle, std::shared_ptr<Texture>& texture) const {
    const Parameter* p = parameter(handle);
    if (!p || !p->isTexture()) return RESULT_INVALID_CALL;
    texture = p->texture();
    return RESULT_OK;
}

// Drawing.

void Effect::upload() {
    if (!uniformBuffer_) return;
    // poolVersion_ starts at 0 and the pool's version at 1, so the first upload always counts as
    // changed. Later this catches values set through another effect on the same pool.
    bool poolChanged = pool_ && pool_->version() != poolVersion_;
    if (valuesDirty_ || poolChanged) {
        // One flag covers all values, so the whole image is rebuilt, private and shared parameters
        // alike.
        for (const auto& p : parameters_) {
            if (p->isTexture()) continue;
            const uint32_t rows = p->desc.rows, columns = p->desc.columns;
            const uint32_t elements = std::max(1u, p->desc.elements);
            const uint8_t* source = p->bytes();
            // Spreads tightly packed rows out to the buffer's strides. With 4 rows of 3 columns
            // and strides of 64 and 16, element 1, row 2 is read from byte (4 + 2) * 3 * 4 = 72
            // and written at offset + 64 + 32.
            for (uint32_t e = 0; e < elements; ++e)
                for (uint32_t r = 0; r < rows; ++r)
                    std::memcpy(staging_.data() + p->offset + e * p->arrayStride + r * p->matrixStride,
                                source + ((e * rows + r) * columns) * 4, columns * 4);
        }
        GLint previous = 0;
        glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &previous);
        glBindBuffer(GL_UNIFORM_BUFFER, uniformBuffer_);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(staging_.size()), staging_.data());
        glBindBuffer(GL_UNIFORM_BUFFER, GLuint(previous));
        valuesDirty_ = false;
        if (pool_) poolVersion_ = pool_->version();
    }
    // Done even when no value changed, because another effect may have bound its own buffer to
    // binding point 0 in the meantime.
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, uniformBuffer_);
}

void Effect::bindTextures() {
    for (const auto& p : parameters_)
        if (p->isTexture()) device_->setTexture(p->unit, p->texture());
}

// Collects what any pass of the technique will change, before the first pass changes it. States
// are given back once at end, not after each pass, so the old values must all be read here.
void Effect::saveStates(const Technique& tech, uint32_t flags) {
    saved_ = SavedStates{};
    if (flags & EFFECT_DONOTSAVESTATE) return;
    for (const Pass& pass : tech.passes) {
        for (const auto& rs : pass.renderStates) {
            // A state set by several passes is stored once, so restoring sets it once. Sampler
            // states below are told apart by unit and state together.
            bool known = false;
            for (const auto& s : saved_.renderStates) known = known || s.first == rs.state;
            if (!known) saved_.renderStates.push_back({rs.state, device_->getRenderState(rs.state)});
        }
        // Skips only this pass's sampler states; the loop still has to gather the render states of
        // the remaining passes. The same flag also leaves out the textures further down.
        if (flags & EFFECT_DONOTSAVESAMPLERSTATE) continue;
        for (const auto& [unit, ss] : pass.samplerStates) {
            bool known = false;
            for (const auto& s : saved_.samplerStates) known = known || (s.first == unit && s.second.first == ss.state);
            if (!known) saved_.samplerStates.push_back({unit, {ss.state, device_->getSamplerState(unit, ss.state)}});
        }
    }
    if (!(flags & EFFECT_DONOTSAVESAMPLERSTATE))
        for (const auto& p : parameters_)
            if (p->isTexture()) saved_.textures.push_back({p->unit, device_->getTexture(p->unit)});
    if (!(flags & EFFECT_DONOTSAVESHADERSTATE)) {
        // A separate flag is needed because 0 is a valid program value and could not mean "not
        // saved".
        saved_.program = true;
        saved_.programValue = device_->getProgram();
    }
}

void Effect::restoreStates() {
    for (const auto& [state, value] : saved_.renderStates) device_->setRenderState(state, value);
    for (const auto& [unit, s] : saved_.samplerStates) device_->setSamplerState(unit, s.first, s.second);
    for (auto& [unit, texture] : saved_.textures) device_->setTexture(unit, texture);
    if (saved_.program) device_->setProgram(saved_.programValue);
    // Clearing also drops the references that kept the saved textures alive.
    saved_ = SavedStates{};
}

Result Effect::begin(uint32_t& passes, uint32_t flags) {
    const Technique* tech = technique(current_);
    if (!tech || inBegin_ || !contextAlive()) return RESULT_INVALID_CALL;
    // Must come before any beginPass, while the device still holds the caller's states. No program
    // is linked or set at this point.
    saveStates(*tech, flags);
    beginFlags_ = flags;
    inBegin_ = true;
    activePass_ = -1;
    passes = uint32_t(tech->passes.size());
    return RESULT_OK;
}

Result Effect::beginPass(uint32_t index) {
    const Technique* tech = technique(current_);
    // Passes do not nest: the previous one must be closed with endPass first.
    if (!inBegin_ || activePass_ >= 0 || !tech || index >= tech->passes.size() || !contextAlive())
        return RESULT_INVALID_CALL;
    const Pass& pass = tech->passes[index];
    uint32_t program = 0;
    // A negative index marks a pass without a program of its own; program then stays 0 and is set
    // as such.
    if (pass.program >= 0) {
        Program& made = *passPrograms_[size_t(pass.program)];
        // A program left for its first use is built here, with no stages shared with other
        // programs. The error text goes to linkErrors_ if the caller supplied one.
        if (made.state == Program::State::Waiting) {
            std::string errors;
            if (!linkProgram(made, nullptr, errors) && linkErrors_) linkErrors_(errors);
        }
        // Leaves before the first device call below, so a failed pass changes no states and
        // activePass_ stays -1.
        if (made.state != Program::State::Linked) return RESULT_FAIL;
        program = made.glProgram;
    }
    for (const auto& rs : pass.renderStates) device_->setRenderState(rs.state, rs.value);
    for (const auto& [unit, ss] : pass.samplerStates) device_->setSamplerState(unit, ss.state, ss.value);
    device_->setProgram(program);
    upload();
    bindTextures();
    activePass_ = int32_t(index);
    return RESULT_OK;
}

// Repeats only the value and texture part of beginPass; the pass's states and program stay as set.
// When no value changed, upload() skips the copy and just rebinds the buffer.
Result Effect::commitChanges() {
    if (activePass_ < 0 || !contextAlive()) return RESULT_INVALID_CALL;
    upload();
    bindTextures();
    return RESULT_OK;
}

Result Effect::endPass() {
    if (activePass_ < 0) return RESULT_INVALID_CALL;
    // Only the marker is cleared. The pass's states remain on the device, so the next pass
    // inherits those it does not set itself.
    activePass_ = -1;
    return RESULT_OK;
}

// Also closes a pass that is still open. After the context is lost it still succeeds: nothing is
// restored, but the saved states and their texture references are dropped.
Result Effect::end() {
    if (!inBegin_) return RESULT_INVALID_CALL;
    activePass_ = -1;
    inBegin_ = false;
    if (contextAlive()) restoreStates();
    saved_ = SavedStates{};
    return RESULT_OK;
}

}  // namespace platform::gfx
