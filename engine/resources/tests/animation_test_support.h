#pragma once
// Animation tests without a graphics device: textures that are suspended
// before creation know their size but have no device data, and description
// text parsed into nodes.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "testing/config_test_helpers.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/texture_params.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/orvo_engine.h"

namespace animtest {

using orvotest::parse;

inline void resetState() {
    Orvo::TextureManager::resetForTests();
    Orvo::OrvoEngine::resetForTests();
    Orvo::D3DInterface::resetForTests();
    Orvo::TextureDefaults::resetForTests();
}

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override { resetState(); }
    void TearDown() override { resetState(); }

    // A width x height texture in the global manager, which holds the only
    // reference.
    Orvo::Texture2D* addTexture(const std::wstring& name, uint32_t width, uint32_t height) {
        auto* texture = new Orvo::Texture2D();
        texture->setName(name);
        texture->suspend();
        EXPECT_TRUE(texture->create(width, height, 1, 0, 21, 1));
        EXPECT_TRUE(Orvo::TextureManager::getInstance()->addTexture(texture, true));
        return texture;
    }
};

}  // namespace animtest
