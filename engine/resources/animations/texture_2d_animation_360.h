#pragma once
// An animation seen from many sides: one frame list per viewing angle, and
// the current angle picks the list that plays. Built from an "ANIMATION_2D"
// node with TYPE "360": its "ANGLE" children name textures already loaded,
// its "LOAD_PARAMS" children load a series of image files per angle.
#include <memory>
#include <vector>

#include "engine/resources/animations/texture_2d_animation.h"

namespace Orvo {

struct AngleFrameSet {
    std::vector<AnimationFrame> frames;
    float angle = 0.0f;  // degrees, as described (not normalised)
};

class Texture2DAnimation360 : public Texture2DAnimation {
public:
    // The plain animation from the node, then its angle sets; the node's
    // "ANGLE" (when given) picks the first set.
    explicit Texture2DAnimation360(XMLNode& node);
    // Copies every angle set and shows the source's angle again (after a
    // reload-on-clone has rebuilt the plain frames).
    Texture2DAnimation360(const Texture2DAnimation360& other);
    Texture2DAnimation360& operator=(const Texture2DAnimation360&) = delete;
    ~Texture2DAnimation360() override;

    Texture2DAnimation* clone() const override;

    // Normalises the angle to [0, 360) and plays the frames of the set whose
    // angle lies nearest (the first of equally near ones; set angles are not
    // wrapped around the circle). Position, speed and play type stay. Without
    // sets the frames stay as they are.
    void setAngle(const float& angle);
    float getAngle() const { return angle_; }
    const std::vector<std::unique_ptr<AngleFrameSet>>& getAngleSets() const { return angleSets_; }
    // Null until an angle picked a set.
    const AngleFrameSet* getCurrentSet() const { return currentSet_; }

private:
    // An "ANGLE" child: frames of the textures named by its "FRAMES".
    void readAngleSet(XMLNode& node);
    void addAngleGridFrames(XMLNode& node, std::vector<AnimationFrame>& out) const;
    // A "LOAD_PARAMS" child: one set per angle, one file per frame.
    void loadAngleSeries(XMLNode& node);

    std::vector<std::unique_ptr<AngleFrameSet>> angleSets_;
    float angle_ = 0.0f;
    AngleFrameSet* currentSet_ = nullptr;
};

}  // namespace Orvo
