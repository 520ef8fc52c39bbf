#pragma once
// A named cube texture in the process-wide texture manager, which holds its
// only reference (no device makes an image; only the name counts), and a
// description node from its text.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_cube.h"
#include "engine/resources/textures/texture_manager.h"

namespace scenetest {

inline Orvo::TextureCube* listedCube(const std::wstring& name) {
    auto* cube = new Orvo::TextureCube();
    cube->setName(name);
    Orvo::TextureManager::getInstance()->addTexture(cube, true);
    return cube;
}

inline Orvo::XMLNode parsedNode(const std::wstring& text) {
    Orvo::XMLNode node;
    EXPECT_TRUE(Orvo::loadConfigText(node, text));
    return node;
}

}  // namespace scenetest
