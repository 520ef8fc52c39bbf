#pragma once
// The frames of a 2D texture animation: each frame is one or more textured
// pieces laid out in the frame's own units. Frames hold a reference on every
// texture they use, so an animation keeps its textures alive on its own.
#include <cstdint>
#include <vector>

#include "engine/resources/textures/texture_description.h"
#include "platform/math/vector.h"

namespace Orvo {

class Texture2D;

// A texture reference that adds and drops the texture's count with itself.
class AnimationTextureRef {
public:
    AnimationTextureRef() = default;
    explicit AnimationTextureRef(Texture2D* texture);
    AnimationTextureRef(const AnimationTextureRef& other);
    AnimationTextureRef& operator=(const AnimationTextureRef& other);
    ~AnimationTextureRef();

    Texture2D* get() const { return texture_; }
    explicit operator bool() const { return texture_ != nullptr; }

private:
    Texture2D* texture_ = nullptr;
};

struct AnimationFramePart {
    AnimationTextureRef texture;
    TexRect source;
    // From the frame's top-left corner ("TL") and from its bottom-right
    // corner ("RB"); both (0, 0) cover the whole frame.
    platform::math::Vector2 topLeft;
    platform::math::Vector2 bottomRight;
};

struct AnimationFrame {
    std::vector<AnimationFramePart> parts;
    float width = 0.0f;
    float height = 0.0f;
    // Those of the first part (null / empty without parts).
    AnimationTextureRef texture;
    TexRect source;

    // Takes texture and rectangle from the first part.
    void takeFirstPart();
};

}  // namespace Orvo
