/*
 * Keeps texture counts in step with the animation frames that use them, so frames can be copied
 * freely.
 */
#include "engine/resources/animations/animation_frame.h"

#include "engine/resources/textures/texture_2d.h"

namespace Orvo {

AnimationTextureRef::AnimationTextureRef(Texture2D* texture) : texture_(texture) {
    if (texture_) texture_->addRef();
}

AnimationTextureRef::AnimationTextureRef(const AnimationTextureRef& other) : AnimationTextureRef(other.texture_) {}

AnimationTextureRef& AnimationTextureRef::operator=(const AnimationTextureRef& other) {
    // Adding before releasing matters in self-assignment: a count of 1 goes to 2 and back, not to
    // 0.
    if (other.texture_) other.texture_->addRef();
    if (texture_) texture_->release();
    texture_ = other.texture_;
    return *this;
}

AnimationTextureRef::~AnimationTextureRef() {
    if (texture_) texture_->release();
}

// Call it again after changing parts; nothing else here updates these two.
void AnimationFrame::takeFirstPart() {
    if (parts.empty()) {
        texture = AnimationTextureRef();
        source = TexRect{};
        return;
    }
    texture = parts.front().texture;
    source = parts.front().source;
}

}  // namespace Orvo
