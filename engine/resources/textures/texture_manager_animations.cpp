// The 2D animation templates of a texture manager.
#include "engine/core/config_format.h"
#include "engine/core/named_object.h"
#include "engine/core/xml_node.h"
#include "engine/resources/animations/texture_2d_animation.h"
#include "engine/resources/animations/texture_2d_animation_360.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_manager.h"

namespace Orvo {

// Only a TYPE of exactly "360" picks the subclass; a node without TYPE or with another value gives
// the plain animation. The caller receives the object from new and has to release it.
Texture2DAnimation* createAnimation2D(XMLNode& node) {
    if (const XMLAttribute* type = node.findAttribute(L"TYPE"); type && type->getValue() == L"360")
        return new Texture2DAnimation360(node);
    return new Texture2DAnimation(node);
}

void TextureManager::releaseAnimations() {
    // Swapped out first: a template's release must not see a half-emptied list.
    std::vector<Texture2DAnimation*> animations;
    animations.swap(animations_);
    for (Texture2DAnimation* animation : animations) animation->release();
}

void TextureManager::loadAnimations(XMLNode& node) {
    // One set of limits serves the inline textures and the listed files alike.
    const TextureSizeLimits limits(0, 0, true, false);
    if (XMLNode* description = node.getChild(L"TEXTURES")) loadTextures(*description, limits);
    if (const XMLNode* files = node.getChild(L"TEXTURE_FILES")) {
        for (uint32_t i = 0; i < files->getValueCount(); ++i) {
            // A fresh node for each file keeps the contents of one file out of the next. A file
            // that cannot be loaded is passed over and the loop goes on.
            XMLNode loaded;
            if (loadConfig(loaded, files->getValue(i)->getValue(), CONFIG_SOURCE_FILE)) loadTextures(loaded, limits);
        }
    }
    for (XMLNode& child : node.childrenNamed(L"ANIMATION_2D")) {
        // The lookup sees templates added earlier in this loop, so a name repeated within one node
        // is skipped too. A child without NAME is added without a check.
        if (const XMLAttribute* name = child.findAttribute(L"NAME"); name && getAnimation(name->getValue())) continue;
        animations_.push_back(createAnimation2D(child));
    }
}

Texture2DAnimation* TextureManager::getAnimation(const std::wstring& name) const {
    return findByName(animations_, name);
}

}  // namespace Orvo
