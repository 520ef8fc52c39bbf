#pragma once
// Vertex and index buffers. Each keeps a CPU copy, made at the first lock (a
// buffer never locked has none and reads as zeros): a lock returns a pointer
// into it and the unlock uploads the locked range. A buffer made
// USAGE_WRITEONLY is not read back, so its streaming locks (LOCK_DISCARD,
// LOCK_NOOVERWRITE) hand out the mapped GL range itself and make no copy.
// The GL storage is made without content at the first upload; the first
// plain (not streaming) lock uploads the whole copy, and a draw from a buffer
// never written gets zeros first. After LOCK_DISCARD what lies outside the
// locked range is undefined on the GPU (as with Direct3D);
// LOCK_NOOVERWRITE promises that pending draws do not read the range, so the
// upload need not wait for them. A streaming writer appends with
// LOCK_NOOVERWRITE and discards only when it starts over. Read-only locks
// upload nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/types.h"

namespace platform::gfx {

namespace detail {
struct GlContextState;
}

class GpuBuffer {
public:
    ~GpuBuffer();
    GpuBuffer(const GpuBuffer&) = delete;
    GpuBuffer& operator=(const GpuBuffer&) = delete;

    uint32_t size() const { return size_; }
    uint32_t usage() const { return usage_; }
    Pool pool() const { return pool_; }
    // A size of 0 locks from offset to the end.
    Result lock(uint32_t offset, uint32_t size, void*& out, uint32_t flags);
    Result unlock();
    bool isLocked() const { return locked_; }
    uint32_t glName() const { return name_; }
    // The CPU copy (tests and read-only users); made here when it was not yet.
    const std::vector<uint8_t>& data() const;
    // Whether the CPU copy exists, without making it.
    bool hasCpuCopy() const { return !bytes_.empty(); }
    // For the device, before a draw reads the buffer: a buffer that was never
    // written gets zeros on the GPU.
    void prepareForDraw();

protected:
    GpuBuffer() = default;
    // Binds the buffer to the copy target, making its storage when not yet.
    void bindStorage();
    Result init(const std::shared_ptr<detail::GlContextState>& context, uint32_t target, uint32_t size, uint32_t usage,
                Pool pool);

private:
    std::weak_ptr<detail::GlContextState> context_;
    // The CPU copy: empty until the first lock (or data()), then size_ bytes.
    mutable std::vector<uint8_t> bytes_;
    uint32_t size_ = 0;
    // The GL storage holds what was written (and zeros elsewhere, or what a
    // streaming writer left there); false while it is as made, without content.
    bool gpuDefined_ = false;
    // The GL storage is made at the first upload.
    bool storageMade_ = false;
    uint32_t target_ = 0;
    uint32_t name_ = 0;
    uint32_t usage_ = 0;
    Pool pool_ = POOL_MANAGED;
    bool locked_ = false;
    // The lock handed out the mapped GL range: the unlock unmaps it.
    bool mapped_ = false;
    uint32_t lockOffset_ = 0, lockSize_ = 0, lockFlags_ = 0;
};

class VertexBuffer : public GpuBuffer {
public:
    uint32_t fvf() const { return fvf_; }

private:
    friend class Device;
    uint32_t fvf_ = 0;
};

class IndexBuffer : public GpuBuffer {
public:
    // FMT_INDEX16 or FMT_INDEX32.
    Format format() const { return format_; }

private:
    friend class Device;
    Format format_ = FMT_INDEX16;
};

}  // namespace platform::gfx
