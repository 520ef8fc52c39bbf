// Geometry input and draw calls.

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gfx/gl/device_impl.h"
#include "platform/gfx/format.h"

namespace platform::gfx {
namespace {

// Turns the tracked device state and a draw request into GL calls. Setters store layout, streams
// and indices in the tracked state, and no GL vertex binding happens until a draw. Each draw entry
// point checks its arguments, has prepareDraw bind the framebuffer, attributes, textures, program
// and uniforms, issues the GL call and then marks the bound targets as newer on the GPU. The
// user-memory variants copy their data into shared dynamic buffers, bind those as stream 0 and as
// the indices, and go through the ordinary draw calls.
uint32_t vertexCountOf(PrimitiveType type, uint32_t primitives) {
    switch (type) {
    case PT_POINTLIST: return primitives;
    case PT_LINELIST: return primitives * 2;
    case PT_LINESTRIP: return primitives + 1;
    case PT_TRIANGLELIST: return primitives * 3;
    case PT_TRIANGLESTRIP:
    case PT_TRIANGLEFAN: return primitives + 2;
    default: return 0;
    }
}

GLenum glPrimitive(PrimitiveType type) {
    switch (type) {
    case PT_POINTLIST: return GL_POINTS;
    case PT_LINELIST: return GL_LINES;
    case PT_LINESTRIP: return GL_LINE_STRIP;
    case PT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case PT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// Splits a declaration type into the three format arguments of glVertexAttribPointer. With
// normalized set, integers arrive as fractions, so an unsigned byte of 255 reads as 1.0; without
// it the same byte reads as 255.0.
void attributeFormat(DeclType type, GLint& size, GLenum& glType, GLboolean& normalized) {
    normalized = GL_FALSE;
    switch (type) {
    case DECLTYPE_FLOAT1:
        size = 1;
        glType = GL_FLOAT;
        break;
    case DECLTYPE_FLOAT2:
        size = 2;
        glType = GL_FLOAT;
        break;
    case DECLTYPE_FLOAT3:
        size = 3;
        glType = GL_FLOAT;
        break;
    case DECLTYPE_FLOAT4:
        size = 4;
        glType = GL_FLOAT;
        break;
    case DECLTYPE_COLOR:
        // GL_BGRA stands in the size argument and makes GL swap red and blue on fetch. GL accepts
        // it for unsigned bytes only with normalization on, so these three values belong together.
        size = GL_BGRA;
        glType = GL_UNSIGNED_BYTE;
        normalized = GL_TRUE;
        break;
    case DECLTYPE_UBYTE4:
        size = 4;
        glType = GL_UNSIGNED_BYTE;
        break;
    case DECLTYPE_UBYTE4N:
        size = 4;
        glType = GL_UNSIGNED_BYTE;
        normalized = GL_TRUE;
        break;
    case DECLTYPE_SHORT2:
        size = 2;
        glType = GL_SHORT;
        break;
    case DECLTYPE_SHORT4:
        size = 4;
        glType = GL_SHORT;
        break;
    case DECLTYPE_SHORT2N:
        size = 2;
        glType = GL_SHORT;
        normalized = GL_TRUE;
        break;
    case DECLTYPE_SHORT4N:
        size = 4;
        glType = GL_SHORT;
        normalized = GL_TRUE;
        break;
    case DECLTYPE_USHORT2N:
        size = 2;
        glType = GL_UNSIGNED_SHORT;
        normalized = GL_TRUE;
        break;
    case DECLTYPE_USHORT4N:
        size = 4;
        glType = GL_UNSIGNED_SHORT;
        normalized = GL_TRUE;
        break;
    case DECLTYPE_FLOAT16_2:
        size = 2;
        glType = GL_HALF_FLOAT;
        break;
    case DECLTYPE_FLOAT16_4:
        size = 4;
        glType = GL_HALF_FLOAT;
        break;
    default:
        size = 0;
        glType = GL_FLOAT;
        break;
    }
}

}  // namespace

// No GL call is made here; prepareDraw reads the layout at every draw. The mask bit is what makes
// the layout part of a block being recorded.
Result Device::setVertexLayout(std::shared_ptr<VertexLayout> layout) {
    target().layout = std::move(layout);
    if (recording_) recordMask_.items.set(StateBlock::ITEM_LAYOUT);
    return RESULT_OK;
}

Result Device::setFvf(uint32_t fvf) {
    auto layout = VertexLayout::fromFvf(fvf);
    // A code that yields no elements is refused before anything is stored, so the previous layout
    // stays in place.
    if (layout->elements().empty()) return RESULT_INVALID_CALL;
    return setVertexLayout(std::move(layout));
}

// Reads the live state and not the recording, and gives 0 when no layout is set.
uint32_t Device::getFvf() const { return state_.layout ? state_.layout->fvf() : 0; }

Result Device::setStreamSource(uint32_t stream, std::shared_ptr<VertexBuffer> buffer, uint32_t offset,
                               uint32_t stride) {
    if (stream >= MAX_STREAMS) return RESULT_INVALID_CALL;
    StreamSource& s = target().streams[stream];
    // Only buffer, offset and stride are replaced. The stream's frequency keeps its value, so an
    // instancing setting outlives a change of buffer.
    s.buffer = std::move(buffer);
    s.offset = offset;
    s.stride = stride;
    if (recording_) recordMask_.streams.set(stream);
    return RESULT_OK;
}

Result Device::setStreamSourceFreq(uint32_t stream, uint32_t setting) {
    // The low 30 bits are a count and the bits above them are flags. A zero count is refused even
    // with a flag set, because the count later serves as an instance count or an attribute
    // divisor.
    if (stream >= MAX_STREAMS || (setting & 0x3FFFFFFFu) == 0) return RESULT_INVALID_CALL;
    target().streams[stream].frequency = setting;
    if (recording_) recordMask_.streams.set(stream);
    return RESULT_OK;
}

Result Device::setIndices(std::shared_ptr<IndexBuffer> indices) {
    target().indices = std::move(indices);
    if (recording_) recordMask_.items.set(StateBlock::ITEM_INDICES);
    return RESULT_OK;
}

void Device::setProgram(uint32_t glProgram) { program_ = glProgram; }

void Device::useGeneralForms(bool on) { impl_->generalForms = on; }

// Gives the stencil bits the next draw could change, or 0 if it can change none. It looks at the
// operations alone, not at whether the compare function could ever select them, so the answer may
// be too wide but not too narrow.
uint32_t Device::stencilBitsDrawMayWrite() const {
    const auto& rs = state_.renderStates;
    // Only the low 8 bits count: a write mask of 0xFFFFFF0F gives 0x0F.
    const uint32_t mask = rs[RS_STENCILWRITEMASK] & 0xFF;
    if (!rs[RS_STENCILENABLE] || mask == 0) return 0;
    // The write mask holds for every op, on both sides.
    const bool two = rs[RS_TWOSIDEDSTENCILMODE] != 0;
    for (RenderState op : {RS_STENCILFAIL, RS_STENCILZFAIL, RS_STENCILPASS})
        if (rs[op] != STENCILOP_KEEP) return mask;
    // The CCW operations matter only in two-sided mode; otherwise applyStates gives back faces the
    // same operations as front faces.
    if (two)
        for (RenderState op : {RS_CCW_STENCILFAIL, RS_CCW_STENCILZFAIL, RS_CCW_STENCILPASS})
            if (rs[op] != STENCILOP_KEEP) return mask;
    return 0;
}

// Brings GL in line with the tracked state for one draw. Callers must stop on a failed result,
// since a failure can come after the framebuffer and some attributes have already been changed.
// Drawing is refused while a state block is being recorded.
Result Device::prepareDraw() {
    if (recording_) return RESULT_INVALID_CALL;
    const VertexLayout* layout = state_.layout.get();
    if (!layout || layout->elements().empty()) return RESULT_INVALID_CALL;
    // A draw that tests depth (a test that always passes and writes nothing
    // does not) needs the depth of a surface holding its stencil alone;
    // draws into the multisampled buffers use their own.
    const auto& states = state_.renderStates;
    if (depthStencil_ && states[RS_ZENABLE] && (states[RS_ZWRITEENABLE] || states[RS_ZFUNC] != CMP_ALWAYS) &&
        !(drawsMultisampled() && impl_->msDepth && depthStencil_ == autoDepth_))
        storeDepthOf(depthStencil_.get());
    Result r = bindFramebuffer();
    if (failed(r)) return r;
    if (drawsMultisampled()) multisampleDirty_ = true;
    noteBoundBackBufferWrite();
    applyStates();
    // Collects the stencil bits touched by draws since the pending clear record was made. It runs
    // before the draw is certain to go ahead, so bits may be counted for a draw that then fails.
    if (stencilClear_) stencilClear_->bitsWritten |= stencilBitsDrawMayWrite();
    glBindVertexArray(impl_->vao);

    // Attributes.
    uint32_t wanted = 0;
    for (const VertexElement& e : layout->elements()) {
        int location = attributeLocation(e.usage, e.usageIndex);
        // Elements the attribute mapping has no location for are skipped, and so need no buffer on
        // their stream.
        if (location < 0 || e.type == DECLTYPE_UNUSED) continue;
        const StreamSource& stream = state_.streams[e.stream % MAX_STREAMS];
        // Returning here leaves enabledAttributes true to GL, because arrays are switched on and
        // off only after this loop has finished.
        if (!stream.buffer) return RESULT_INVALID_CALL;
        GLint size;
        GLenum type;
        GLboolean normalized;
        attributeFormat(e.type, size, type, normalized);
        stream.buffer->prepareForDraw();
        // glVertexAttribPointer remembers the buffer bound at the time of the call, so the bind
        // has to come directly before it, after prepareForDraw has had its turn.
        glBindBuffer(GL_ARRAY_BUFFER, stream.buffer->glName());
        // With a buffer bound, the pointer argument is a byte offset into it: a stream offset of
        // 112 and an element offset of 12 give 124.
        glVertexAttribPointer(GLuint(location), size, type, normalized, GLsizei(stream.stride),
                              reinterpret_cast<const void*>(uintptr_t(stream.offset + e.offset)));
        // A divisor of 0 advances the attribute per vertex, and n advances it once every n
        // instances. It is set at every draw because the vertex array object keeps the old value,
        // which would leak from an instanced draw into a plain one.
        glVertexAttribDivisor(GLuint(location),
                              (stream.frequency & STREAMSOURCE_INSTANCEDATA) ? (stream.frequency & 0x3FFFFFFFu) : 0);
        wanted |= 1u << location;
    }
    // Compares the wanted mask with the one left by the last draw and switches only the
    // differences. With locations 0 and 2 enabled and 0 and 1 wanted, location 1 goes on, 2 goes
    // off and 0 is left alone.
    for (uint32_t i = 0; i < 16; ++i) {
        bool on = wanted & (1u << i), was = impl_->enabledAttributes & (1u << i);
        if (on && !was) glEnableVertexAttribArray(i);
        if (!on && was) glDisableVertexAttribArray(i);
    }
    impl_->enabledAttributes = wanted;
    // Missing attributes read these constants.
    if (!(wanted & (1u << 4))) glVertexAttrib4f(4, 1, 1, 1, 1);
    if (!(wanted & (1u << 6))) glVertexAttrib4f(6, 0, 0, 0, 1);

    // Textures.
    for (uint32_t i = 0; i < SAMPLER_COUNT; ++i) {
        const auto& t = state_.textures[i];
        // Mip generation uses the scratch unit: before this unit is selected.
        if (t) t->prepareForSampling();
        glActiveTexture(GL_TEXTURE0 + i);
        if (t) {
            glBindTexture(t->glTarget(), t->glName());
        } else {
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        // A bound sampler object overrides the texture's own sampling parameters, so the unit
        // follows the sampler states that applyStates sent.
        glBindSampler(i, impl_->samplers[i]);
    }

    // Program and uniforms.
    const auto& rs = state_.renderStates;
    const detail::FragmentStates fragment = detail::FragmentStates::of(rs);
    const detail::FixedFunctionForm* form = nullptr;
    GLuint program = program_;
    const detail::CommonUniforms* common = &impl_->common;
    // With no program set by the caller, a fixed-function form is looked up by key. The general
    // key leaves texture and fragment fields at their defaults, so those choices travel as
    // uniforms instead; the other kind bakes them into the key.
    if (!program) {
        detail::FixedFunctionKey key;
        key.general = impl_->generalForms;
        if (!key.general) {
            const auto& t0 = state_.textures[0];
            key.fragment = fragment;
            key.hasTexture = t0 && t0->type() == RTYPE_TEXTURE;
            // The stage operations enter the key only when a texture is there, so untextured draws
            // share a form whatever their stage states say.
            if (key.hasTexture) {
                key.colorOp = detail::FixedFunctionKey::opClass(state_.stageStates[0][TSS_COLOROP]);
                key.alphaOp = detail::FixedFunctionKey::opClass(state_.stageStates[0][TSS_ALPHAOP]);
            }
        }
        form = impl_->fixed.get(key);
        if (!form) return RESULT_NOT_AVAILABLE;
        program = form->program;
        // Each form carries its own uniform locations. They are not interchangeable between
        // programs, so this pointer must change along with the program.
        common = &form->common;
    } else if (program != impl_->commonProgram) {
        // The locations for a caller's program are looked up only when a different program comes
        // in, which keeps name lookups out of repeated draws.
        impl_->commonProgram = program;
        impl_->common.lookUp(program);
    }
    glUseProgram(program);
    // A negative location means the program has no such uniform, so the work of preparing its
    // value is skipped.
    if (common->viewportRect >= 0) {
        const Viewport& vp = state_.viewport;
        glUniform4f(common->viewportRect, float(vp.x), float(vp.y), float(vp.width), float(vp.height));
    }
    if (common->alphaFunc >= 0) glUniform1i(common->alphaFunc, GLint(fragment.alphaFunc));
    // Only the low 8 bits of the reference count: 128 goes up as 128/255, about 0.502.
    if (common->alphaRef >= 0) glUniform1f(common->alphaRef, float(rs[RS_ALPHAREF] & 255) / 255.0f);
    if (common->srgbWrite >= 0) glUniform1i(common->srgbWrite, fragment.srgbWrite ? 1 : 0);
    if (common->clipPlanes >= 0) {
        // Disabled planes go up as (0, 0, 0, 1), which keeps everything: some
        // drivers clip by a written distance even with its enable off.
        std::array<std::array<float, 4>, MAX_CLIP_PLANES> planes = state_.clipPlanes;
        for (uint32_t i = 0; i < MAX_CLIP_PLANES; ++i)
            if (!(rs[RS_CLIPPLANEENABLE] & (1u << i))) planes[i] = {0, 0, 0, 1};
        glUniform4fv(common->clipPlanes, MAX_CLIP_PLANES, planes[0].data());
    }
    // These uniforms exist only in the fixed-function forms. A program set through setProgram gets
    // just the common ones above and must receive its matrices and material from elsewhere.
    if (form) {
        const detail::FixedFunctionForm& f = *form;
        const Viewport& vp = state_.viewport;
        glUniform1i(f.pretransformed, layout->isPretransformed());
        glUniform4f(f.viewportRect, float(vp.x), float(vp.y), float(vp.width), float(vp.height));
        // View comes first and projection second. GL_FALSE below makes GL take each run of four
        // floats in memory as a column, so changing either the product order or that flag alone
        // would break the transform.
        platform::math::Matrix viewProjection = state_.view * state_.projection;
        glUniformMatrix4fv(f.world, 1, GL_FALSE, &state_.world.m[0][0]);
        glUniformMatrix4fv(f.viewProjection, 1, GL_FALSE, &viewProjection.m[0][0]);
        glUniform1i(f.hasColor, layout->hasUsage(DECLUSAGE_COLOR, 0));
        // Pretransformed vertices are never lit, whatever the render state says.
        glUniform1i(f.lighting, rs[RS_LIGHTING] && !layout->isPretransformed());
        const ColorValue& d = state_.material.diffuse;
        glUniform4f(f.materialDiffuse, d.r, d.g, d.b, d.a);
        // Only the general form reads texture presence and stage operations as uniforms; for a
        // specialised one its key has settled them already.
        if (f.key.general) {
            const auto& t0 = state_.textures[0];
            glUniform1i(f.hasTexture, t0 && t0->type() == RTYPE_TEXTURE);
            glUniform1i(f.colorOp, GLint(state_.stageStates[0][TSS_COLOROP]));
            glUniform1i(f.alphaOp, GLint(state_.stageStates[0][TSS_ALPHAOP]));
        }
    }
    return RESULT_OK;
}

namespace {

// Tells each bound target's texture that the GPU copy of that level is now the newer one. Write
// masks and depth states are not consulted, so a target is marked even if the draw left it
// unchanged. It runs only after the GL draw was issued.
void markTargets(const std::array<std::shared_ptr<Surface>, MAX_RENDER_TARGETS>& targets,
                 const std::shared_ptr<Surface>& depth) {
    for (const auto& rt : targets)
        if (rt) rt->texture()->markGpuNewer(rt->level(), rt->face());
    if (depth) depth->texture()->markGpuNewer(0);
}

// Stream 0 alone decides the instance count. With INDEXEDDATA and 100 in its frequency the draw
// runs 100 instances; without the flag the count bits are ignored and the answer is 1.
uint32_t instanceCount(const std::array<StreamSource, MAX_STREAMS>& streams) {
    const StreamSource& s = streams[0];
    return (s.frequency & STREAMSOURCE_INDEXEDDATA) ? (s.frequency & 0x3FFFFFFFu) : 1;
}

}  // namespace

Result Device::drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    uint32_t count = vertexCountOf(type, primitiveCount);
    // An unknown primitive type also ends here, since vertexCountOf gives 0 for it.
    if (count == 0) return RESULT_INVALID_CALL;
    Result r = prepareDraw();
    if (failed(r)) return r;
    // Always one instance: the count on stream 0 applies to indexed draws only.
    glDrawArraysInstanced(glPrimitive(type), GLint(startVertex), GLsizei(count), 1);
    markTargets(renderTargets_, depthStencil_);
    return RESULT_OK;
}

Result Device::drawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                    uint32_t startIndex, uint32_t primitiveCount) {
    uint32_t count = vertexCountOf(type, primitiveCount);
    if (count == 0 || !state_.indices) return RESULT_INVALID_CALL;
    uint32_t indexSize = state_.indices->format() == FMT_INDEX32 ? 4 : 2;
    // The index range is checked before any GL state changes. For 16-bit indices, a start of 6 and
    // a count of 6 need a buffer of at least 24 bytes.
    if (uint64_t(startIndex + count) * indexSize > state_.indices->size()) return RESULT_INVALID_CALL;
    Result r = prepareDraw();
    if (failed(r)) return r;
    state_.indices->prepareForDraw();
    // The element buffer binding is part of the vertex array object, so it has to follow
    // prepareDraw, which binds that object.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state_.indices->glName());
    const GLenum indexType = indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    const void* first = reinterpret_cast<const void*>(uintptr_t(startIndex) * indexSize);
    const uint32_t instances = instanceCount(state_.streams);
    // The test for a non-zero vertexCount keeps the range end from falling below its start. With
    // minIndex 10 and vertexCount 4 the range is 10 to 13, both ends included.
    if (instances == 1 && vertexCount > 0) {
        // The vertex range the indices use: a driver that transforms vertices
        // on the CPU (llvmpipe) then fetches those, not the whole buffer.
        glDrawRangeElementsBaseVertex(glPrimitive(type), minIndex, minIndex + vertexCount - 1, GLsizei(count),
                                      indexType, first, baseVertex);
    } else {
        glDrawElementsInstancedBaseVertex(glPrimitive(type), GLsizei(count), indexType, first, GLsizei(instances),
                                          baseVertex);
    }
    markTargets(renderTargets_, depthStencil_);
    return RESULT_OK;
}

namespace {

// The floor of 64 KiB lets many small draws share one buffer before it has to start over.
uint32_t grownSize(uint32_t needed) { return std::max<uint32_t>(needed, 64 * 1024); }

// Puts `bytes` into a user-memory stream and returns where they went: after
// what earlier draws used (LOCK_NOOVERWRITE), or at the start of fresh storage
// (LOCK_DISCARD) once they no longer fit. A run of small draws so uploads only
// what each one brings and never waits for an earlier draw.
uint32_t appendToStream(GpuBuffer& buffer, uint32_t& used, const void* data, uint32_t bytes, uint32_t align) {
    // Rounds up to the next multiple of align: with 100 bytes used and an alignment of 16, the
    // data goes to 112.
    uint32_t at = (used + align - 1) / align * align;
    uint32_t flags = LOCK_NOOVERWRITE;
    if (uint64_t(at) + bytes > buffer.size()) {
        // Offset 0 and LOCK_DISCARD belong together. Writing at the start with LOCK_NOOVERWRITE
        // would break the promise not to touch data that earlier draws may still be reading.
        at = 0;
        flags = LOCK_DISCARD;
    }
    void* bits = nullptr;
    buffer.lock(at, bytes, bits, flags);
    std::memcpy(bits, data, bytes);
    buffer.unlock();
    used = at + bytes;
    return at;
}

// Vertex data starts on this boundary inside a stream (any attribute type is aligned then).
constexpr uint32_t VERTEX_ALIGN = 16;

}  // namespace

// Hands out the shared vertex stream, replacing it when it is too small for the request. Callers
// then append at userVerticesUsed, which counts bytes in the current buffer.
Result Device::userVertexStream(uint32_t bytes, std::shared_ptr<VertexBuffer>& out) {
    auto& vb = impl_->userVertices;
    if (!vb || vb->size() < bytes) {
        vb = std::shared_ptr<VertexBuffer>(new VertexBuffer());
        // The fill position belongs to the old buffer and must go back to zero with the new one.
        impl_->userVerticesUsed = 0;
        Result r = vb->init(impl_->context, GL_ARRAY_BUFFER, grownSize(bytes), USAGE_DYNAMIC, POOL_DEFAULT);
        if (failed(r)) {
            // Dropping the buffer makes the next call try again, so it does not find one whose
            // init failed.
            vb.reset();
            return r;
        }
    }
    out = vb;
    return RESULT_OK;
}

Result Device::drawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride) {
    uint32_t count = vertexCountOf(type, primitiveCount);
    // Refusing while recording keeps the temporary stream binding below from ending up in the
    // recorded block.
    if (count == 0 || !vertices || stride == 0 || recording_) return RESULT_INVALID_CALL;
    uint32_t bytes = count * stride;
    std::shared_ptr<VertexBuffer> vb;
    Result r = userVertexStream(bytes, vb);
    if (failed(r)) return r;
    const uint32_t at = appendToStream(*vb, impl_->userVerticesUsed, vertices, bytes, VERTEX_ALIGN);
    // The stream stands in for stream 0 during the draw and is unset afterwards.
    setStreamSource(0, vb, at, stride);
    r = drawPrimitive(type, 0, primitiveCount);
    // This runs even when the draw failed. The source that stream 0 had before is not restored, so
    // a caller has to set it again before its next ordinary draw.
    setStreamSource(0, nullptr, 0, 0);
    return r;
}

Result Device::drawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                      uint32_t primitiveCount, const void* indices, Format indexFormat,
                                      const void* vertices, uint32_t stride) {
    uint32_t count = vertexCountOf(type, primitiveCount);
    if (count == 0 || !indices || !vertices || stride == 0 || recording_ ||
        (indexFormat != FMT_INDEX16 && indexFormat != FMT_INDEX32))
        return RESULT_INVALID_CALL;
    // The copy starts at vertex 0 and not at minIndex, so the caller's indices stay valid
    // unchanged. With minIndex 2, vertexCount 4 and a stride of 20 it takes 6 * 20 = 120 bytes.
    uint32_t vertexBytes = (minIndex + vertexCount) * stride;
    const uint32_t indexSize = indexFormat == FMT_INDEX32 ? 4 : 2;
    uint32_t indexBytes = count * indexSize;
    std::shared_ptr<VertexBuffer> vb;
    Result r = userVertexStream(vertexBytes, vb);
    if (failed(r)) return r;
    auto& ib = impl_->userIndices;
    // The format has to match too, because drawIndexedPrimitive takes the index size from the
    // buffer. Switching between 16-bit and 32-bit indices therefore makes a new buffer.
    if (!ib || ib->size() < indexBytes || ib->format() != indexFormat) {
        ib.reset();
        impl_->userIndicesUsed = 0;
        r = createIndexBuffer(grownSize(indexBytes), USAGE_DYNAMIC, indexFormat, POOL_DEFAULT, ib);
        if (failed(r)) return r;
    }
    const uint32_t vertexAt = appendToStream(*vb, impl_->userVerticesUsed, vertices, vertexBytes, VERTEX_ALIGN);
    const uint32_t indexAt = appendToStream(*ib, impl_->userIndicesUsed, indices, indexBytes, indexSize);
    setStreamSource(0, vb, vertexAt, stride);
    setIndices(ib);
    // Turns the byte offset into an index number: 96 bytes in at 2 bytes each is index 48.
    // Aligning to indexSize above makes this division exact.
    r = drawIndexedPrimitive(type, 0, minIndex, vertexCount, indexAt / indexSize, primitiveCount);
    setStreamSource(0, nullptr, 0, 0);
    setIndices(nullptr);
    return r;
}

}  // namespace platform::gfx
