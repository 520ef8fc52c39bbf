/*
 * Builds animation templates from configuration nodes and keeps them until the registry goes.
 * loadAnimations first hands the textures to the texture manager and then creates the animations,
 * so the textures are there when the animation descriptions are read.
 */
#include "engine/resources/animation_registry.h"

#include <memory>

#include "engine/core/config_format.h"
#include "engine/core/named_object.h"
#include "engine/core/xml_node.h"
#include "engine/resources/texture_2d_animation.h"
#include "engine/resources/texture_2d_animation_360.h"
#include "engine/resources/texture_description.h"
#include "engine/resources/texture_manager.h"

namespace Orvo {

namespace {

std::unique_ptr<AnimationRegistry>& instanceSlot() {
    static std::unique_ptr<AnimationRegistry> instance;
    return instance;
}

}  // namespace

// The caller owns the new object's first reference; the registry gives it back in its destructor.
Texture2DAnimation* createAnimation2D(XMLNode& node) {
    if (const XMLAttribute* type = node.findAttribute(L"TYPE"); type && type->getValue() == L"360")
        return new Texture2DAnimation360(node);
    return new Texture2DAnimation(node);
}

AnimationRegistry& AnimationRegistry::getInstance() {
    // Called for its order only: it must stay ahead of the creation below.
    TextureManager::getInstance();
    std::unique_ptr<AnimationRegistry>& slot = instanceSlot();
    if (!slot) slot = std::make_unique<AnimationRegistry>();
    return *slot;
}

void AnimationRegistry::resetForTests() { instanceSlot().reset(); }

AnimationRegistry::AnimationRegistry() = default;

AnimationRegistry::~AnimationRegistry() {
    // Released, not deleted: a template that somebody else still references outlives the registry.
    for (Texture2DAnimation* animation : animations_) animation->release();
    animations_.clear();
}

void AnimationRegistry::loadAnimations(XMLNode& node) {
    TextureManager& textures = *TextureManager::getInstance();
    const TextureSizeLimits limits(0, 0, true, false);
    if (XMLNode* description = node.getChild(L"TEXTURES")) textures.loadTextures(*description, limits);
    if (const XMLNode* files = node.getChild(L"TEXTURE_FILES")) {
        for (uint32_t i = 0; i < files->getValueCount(); ++i) {
            XMLNode loaded;
            // A file that does not load is skipped, and the ones after it are still tried.
            if (loadConfig(loaded, files->getValue(i)->getValue(), CONFIG_SOURCE_FILE))
                textures.loadTextures(loaded, limits);
        }
    }
    for (uint32_t i = 0; XMLNode* child = node.getChild(L"ANIMATION_2D", static_cast<int32_t>(i)); ++i) {
        // Also catches repeats within this node, as each template is added at once: names a, b, a
        // give two templates. A child without a name is added without this test.
        if (const XMLAttribute* name = child->findAttribute(L"NAME"); name && getAnimation(name->getValue()))
            continue;
        animations_.push_back(createAnimation2D(*child));
    }
}

Texture2DAnimation* AnimationRegistry::getAnimation(const std::wstring& name) const {
    return findByName(animations_, name);
}

}  // namespace Orvo
