#pragma once
// The process-wide list of animation templates, found by exact name. Users
// clone a template and play their copy.
#include <string>
#include <vector>

namespace Orvo {

class Texture2DAnimation;
class XMLNode;

// "TYPE" "360" makes an angle animation (Texture2DAnimation360), anything
// else a plain one.
Texture2DAnimation* createAnimation2D(XMLNode& node);

class AnimationRegistry {
public:
    // Made on first use, after the global texture manager, so that it goes
    // (releasing every template) before the manager does.
    static AnimationRegistry& getInstance();
    static void resetForTests();

    AnimationRegistry();
    ~AnimationRegistry();
    AnimationRegistry(const AnimationRegistry&) = delete;
    AnimationRegistry& operator=(const AnimationRegistry&) = delete;

    // Textures of the first "TEXTURES" child and of every file named by the
    // free values of the first "TEXTURE_FILES" child go to the global texture
    // manager; every "ANIMATION_2D" child whose name is not yet registered
    // becomes a template (the first description of a name wins).
    void loadAnimations(XMLNode& node);
    // The first template of exactly that name; no reference is taken.
    Texture2DAnimation* getAnimation(const std::wstring& name) const;
    const std::vector<Texture2DAnimation*>& getAnimations() const { return animations_; }

private:
    std::vector<Texture2DAnimation*> animations_;
};

}  // namespace Orvo
