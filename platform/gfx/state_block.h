#pragma once
// The device's state tracker and state blocks. The device keeps every state
// it was given in a TrackedState; a state block is a snapshot of the parts of
// it that the block covers (all of it, or what was set while recording).

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>

#include "platform/gfx/types.h"
#include "platform/math/matrix.h"

namespace platform::gfx {

class Texture;
class VertexBuffer;
class IndexBuffer;
class VertexLayout;

inline constexpr uint32_t TEXTURE_STAGE_STATE_COUNT = 33;
inline constexpr uint32_t TEXTURE_STAGE_COUNT = 8;

struct StreamSource {
    std::shared_ptr<VertexBuffer> buffer;
    uint32_t offset = 0;
    uint32_t stride = 0;
    uint32_t frequency = 1;
};

struct TrackedState {
    std::array<uint32_t, RENDER_STATE_COUNT> renderStates{};
    std::array<std::array<uint32_t, SAMPLER_STATE_COUNT>, SAMPLER_COUNT> samplerStates{};
    std::array<std::array<uint32_t, TEXTURE_STAGE_STATE_COUNT>, TEXTURE_STAGE_COUNT> stageStates{};
    std::array<std::shared_ptr<Texture>, SAMPLER_COUNT> textures{};
    platform::math::Matrix world, view, projection;
    Material material;
    std::array<std::array<float, 4>, MAX_CLIP_PLANES> clipPlanes{};
    Viewport viewport;
    Rect scissor;
    std::array<StreamSource, MAX_STREAMS> streams{};
    std::shared_ptr<IndexBuffer> indices;
    std::shared_ptr<VertexLayout> layout;

    // The defaults a new device starts with.
    static TrackedState defaults();
};

enum StateBlockType : uint32_t { SBT_ALL = 1, SBT_PIXELSTATE = 2, SBT_VERTEXSTATE = 3 };

class StateBlock {
public:
    enum Item : uint32_t {
        ITEM_WORLD,
        ITEM_VIEW,
        ITEM_PROJECTION,
        ITEM_MATERIAL,
        ITEM_VIEWPORT,
        ITEM_SCISSOR,
        ITEM_INDICES,
        ITEM_LAYOUT,
        ITEM_COUNT
    };
    struct Mask {
        std::bitset<RENDER_STATE_COUNT> renderStates;
        std::bitset<SAMPLER_COUNT * SAMPLER_STATE_COUNT> samplerStates;
        std::bitset<TEXTURE_STAGE_COUNT * TEXTURE_STAGE_STATE_COUNT> stageStates;
        std::bitset<SAMPLER_COUNT> textures;
        std::bitset<MAX_CLIP_PLANES> clipPlanes;
        std::bitset<MAX_STREAMS> streams;
        std::bitset<ITEM_COUNT> items;
    };

    StateBlock() = default;
    StateBlock(const TrackedState& values, const Mask& mask) : values_(values), mask_(mask) {}

    // Every state of the tracker.
    static Mask maskAll();
    const Mask& mask() const { return mask_; }
    const TrackedState& values() const { return values_; }
    // Takes the current values of the covered states.
    void captureFrom(const TrackedState& current);
    // Writes the covered states into `target` (the device applies them).
    void applyTo(TrackedState& target) const;

private:
    TrackedState values_;
    Mask mask_;
};

}  // namespace platform::gfx
