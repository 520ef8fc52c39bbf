#pragma once
// GUI tests without a device: named textures in the device interface's
// texture manager, which the description readers look names up in.

#include <gtest/gtest.h>

#include <string>

#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"

namespace guitest {

// A 4 x 4 texture known by size only; the manager holds the one reference.
inline Orvo::Texture2D* addNamedTexture(const std::wstring& name) {
    auto* texture = new Orvo::Texture2D();
    texture->setName(name);
    texture->suspend();
    EXPECT_TRUE(texture->create(4, 4, 1, 0, 21, 1));
    EXPECT_TRUE(Orvo::D3DInterface::getInstance().getTextureManager()->addTexture(texture, true));
    return texture;
}

}  // namespace guitest
