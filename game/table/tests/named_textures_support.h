#pragma once
// Textures without device data that carry only a name: enough for the code
// that finds pictures by name, without a graphics device.
#include <initializer_list>
#include <memory>

#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"

namespace tabletest {

// A manager that owns one such texture per name, in the given order.
inline std::unique_ptr<Orvo::TextureManager> texturesNamed(std::initializer_list<const wchar_t*> names) {
    auto manager = std::make_unique<Orvo::TextureManager>();
    for (const wchar_t* name : names) {
        auto* texture = new Orvo::Texture2D();
        texture->setName(name);
        manager->addTexture(texture, true);
    }
    return manager;
}

}  // namespace tabletest
