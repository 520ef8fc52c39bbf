#include "platform/gfx/buffers.h"

#include <cstring>

#include "platform/gfx/gl/gl_internal.h"

namespace platform::gfx {
namespace {

// How a streaming lock maps its range. Discard: the driver swaps in fresh
// storage only when the old one is still in use. No-overwrite: the writer
// promises not to touch what pending draws read, so there is nothing to
// wait for.
GLbitfield streamingAccess(uint32_t lockFlags) {
    return GL_MAP_WRITE_BIT | ((lockFlags & LOCK_DISCARD) ? GL_MAP_INVALIDATE_BUFFER_BIT
                                                          : GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
}

}  // namespace

GpuBuffer::~GpuBuffer() {
    if (name_ && !context_.expired()) glDeleteBuffers(1, &name_);
}

Result GpuBuffer::init(const std::shared_ptr<detail::GlContextState>& context, uint32_t target, uint32_t size,
                       uint32_t usage, Pool pool) {
    if (!context || size == 0) return RESULT_INVALID_CALL;
    context_ = context;
    target_ = target;
    usage_ = usage;
    pool_ = pool;
    size_ = size;
    bytes_.clear();
    gpuDefined_ = false;
    storageMade_ = false;
    // Neither the CPU copy nor the GL storage is made before it is needed;
    // the first bind makes the name a buffer object.
    glGenBuffers(1, &name_);
    glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return RESULT_OK;
}

void GpuBuffer::bindStorage() {
    // The copy target leaves the vertex array's bindings alone.
    glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    if (storageMade_) return;
    storageMade_ = true;
    auto context = context_.lock();
    const std::vector<uint8_t> fill(context && context->storageFill ? size_ : 0,
                                    context ? context->storageFill : uint8_t(0));
    glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(size_), fill.empty() ? nullptr : fill.data(),
                 (usage_ & USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
}

const std::vector<uint8_t>& GpuBuffer::data() const {
    if (bytes_.size() != size_) bytes_.assign(size_, 0);
    return bytes_;
}

void GpuBuffer::prepareForDraw() {
    if (gpuDefined_ || context_.expired()) return;
    // Never written: what it held before the storage went without content.
    const std::vector<uint8_t>& copy = data();
    bindStorage();
    glBufferSubData(GL_COPY_WRITE_BUFFER, 0, GLsizeiptr(size_), copy.data());
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    gpuDefined_ = true;
}

Result GpuBuffer::lock(uint32_t offset, uint32_t size, void*& out, uint32_t flags) {
    out = nullptr;
    if (locked_ || offset > size_) return RESULT_INVALID_CALL;
    if (size == 0) size = size_ - offset;
    if (size > size_ - offset) return RESULT_INVALID_CALL;
    lockOffset_ = offset;
    lockSize_ = size;
    lockFlags_ = flags;
    mapped_ = size > 0 && (usage_ & USAGE_WRITEONLY) && !(flags & LOCK_READONLY) &&
              (flags & (LOCK_DISCARD | LOCK_NOOVERWRITE)) && !context_.expired();
    if (mapped_) {
        // A streaming write into a buffer nobody reads back goes straight
        // into the GL storage: no CPU copy of the whole buffer is kept for it.
        bindStorage();
        out = glMapBufferRange(GL_COPY_WRITE_BUFFER, GLintptr(offset), GLsizeiptr(size), streamingAccess(flags));
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        mapped_ = out != nullptr;
    }
    if (!mapped_) {
        data();
        out = bytes_.data() + offset;
    }
    locked_ = true;
    return RESULT_OK;
}

Result GpuBuffer::unlock() {
    if (!locked_) return RESULT_INVALID_CALL;
    locked_ = false;
    if (lockFlags_ & LOCK_READONLY) return RESULT_OK;
    if (context_.expired()) return RESULT_INVALID_CALL;
    bindStorage();
    if (mapped_) {
        mapped_ = false;
        glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    } else if (!gpuDefined_ && !(lockFlags_ & (LOCK_DISCARD | LOCK_NOOVERWRITE))) {
        // The first plain write: the whole copy goes up, so the rest of the
        // buffer reads as the zeros it had before.
        glBufferSubData(GL_COPY_WRITE_BUFFER, 0, GLsizeiptr(size_), bytes_.data());
    } else if (lockSize_ > 0 && (lockFlags_ & (LOCK_DISCARD | LOCK_NOOVERWRITE))) {
        // Streaming writes map the range instead of a plain upload, which a
        // driver may have to wait for while earlier draws still read the
        // buffer.
        void* mapped = glMapBufferRange(GL_COPY_WRITE_BUFFER, GLintptr(lockOffset_), GLsizeiptr(lockSize_),
                                        streamingAccess(lockFlags_));
        if (mapped) {
            std::memcpy(mapped, bytes_.data() + lockOffset_, lockSize_);
            glUnmapBuffer(GL_COPY_WRITE_BUFFER);
        } else {
            glBufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(lockOffset_), GLsizeiptr(lockSize_),
                            bytes_.data() + lockOffset_);
        }
    } else if (lockSize_ > 0) {
        glBufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(lockOffset_), GLsizeiptr(lockSize_),
                        bytes_.data() + lockOffset_);
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    // A streaming writer draws only what it wrote; the rest of its buffer
    // needs no content.
    gpuDefined_ = true;
    (void)target_;
    return RESULT_OK;
}

}  // namespace platform::gfx
