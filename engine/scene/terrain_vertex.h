#pragma once
// The vertex of a height-map terrain: 36 bytes, the vertex format
// XYZ | NORMAL | DIFFUSE | TEX1.
#include <cstdint>

#include "platform/math/vector.h"

namespace Orvo {

struct TerrainVertex {
    static constexpr uint32_t FVF = 0x152;

    platform::math::Vector3 position;
    platform::math::Vector3 normal{0.0f, 1.0f, 0.0f};
    uint32_t diffuse = 0xFFFFFFFFu;
    platform::math::Vector2 texCoord;

    void setPosition(float x, float y, float z) { position = {x, y, z}; }
    void setNormal(float x, float y, float z) { normal = {x, y, z}; }
    void setTexCoord(float u, float v) { texCoord = {u, v}; }
};
static_assert(sizeof(TerrainVertex) == 36);

}  // namespace Orvo
