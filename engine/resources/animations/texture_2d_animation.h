#pragma once
// A named list of frames cut out of 2D textures, played at a speed in frames
// per second, repeating, bouncing or stopping at its end. Templates are read
// from "ANIMATION_2D" description nodes into the global texture manager; every
// user plays its own copy made with clone.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "engine/resources/animations/animation_frame.h"

namespace Orvo {

class BaseSprite;
class SpriteDrawParams;
class TextureManager;
struct Term;

class Texture2DAnimation : public NamedObject {
public:
    static constexpr uint32_t PLAY_FORWARD_BACKWARD = 1;
    static constexpr uint32_t PLAY_ONCE = 2;

    // Named after the node, then built from it.
    explicit Texture2DAnimation(XMLNode& node);
    // A copy that plays on its own: signals unconnected, frames and textures
    // shared by reference; with reload-on-clone the description is read
    // again (new random speed, start frame and repetitions).
    Texture2DAnimation(const Texture2DAnimation& other);
    Texture2DAnimation& operator=(const Texture2DAnimation&) = delete;
    ~Texture2DAnimation() override;

    void readConfig(XMLNode& node) override;
    virtual void reload();
    virtual void saveState(XMLNode& node);
    virtual void loadState(XMLNode& node);
    virtual Texture2DAnimation* clone() const;
    virtual void update(double& seconds);
    // Never null: the empty frame when the index has no frame.
    virtual const AnimationFrame& getCurrentFrame();
    virtual const AnimationFrame* getFrame(uint32_t index) const;
    virtual uint32_t getFrameCount() const { return static_cast<uint32_t>(frames_.size()); }

    int32_t getCurrentFrameIndex() const;
    void play();
    bool isPlaying() const { return playing_; }
    float getSpeed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    float getPosition() const { return position_; }
    void setPosition(const float& position);
    void setReverse(bool reverse);
    bool isReversed() const { return reversed_; }
    uint32_t getPlayType() const { return playType_; }
    void setPlayType(uint32_t playType) { playType_ = playType; }
    float getWidth() const { return width_; }
    float getHeight() const { return height_; }
    bool hasSpeedTerm() const { return speedTerm_ != nullptr; }
    bool reloadsOnClone() const { return reloadOnClone_; }

    // Draws the current frame into the draw parameters' rectangle.
    void draw(BaseSprite& sprite, const SpriteDrawParams& params, uint32_t modeX, uint32_t modeY, uint32_t color);

    sigslot::signal1<Texture2DAnimation&> unusedFirst;
    sigslot::signal1<Texture2DAnimation&> started;
    sigslot::signal1<Texture2DAnimation&> unusedThird;
    sigslot::signal1<Texture2DAnimation&> ended;

protected:
    // A texture named in the description: the private manager, then the
    // global one, then the device interface's.
    Texture2D* findTexture(const std::wstring& name) const;
    // Frames of a "FRAMES" texture grid.
    void addGridFrames(XMLNode& node, std::vector<AnimationFrame>& out) const;
    void readFrame(XMLNode& node);
    // Everything back to the defaults of a new animation (not the private
    // manager, the description or the name).
    void resetContent();

    std::vector<AnimationFrame> frames_;
    AnimationFrame emptyFrame_;
    uint32_t playType_ = 0;
    float speed_ = 20.0f;
    float position_ = 0.0f;
    float width_ = 0.0f;
    float height_ = 0.0f;
    bool playing_ = false;
    bool reversed_ = false;
    std::unique_ptr<Term> speedTerm_;
    XMLNode description_;
    bool reloadOnClone_ = false;
    TextureManager* privateTextures_ = nullptr;  // one reference held
};

// Reorders frames by the free values of an "ORDER" node: "3" appends frame
// 3, "0 - 7" frames 0 to 7, "3 x 7" frame 7 three times, "rand 2 5 x 4 - 1"
// frames 4 down to 1 two to four times. Frame numbers past the end are skipped.
void applyFrameOrder(const XMLNode& order, std::vector<AnimationFrame>& frames);

// A new animation built from an "ANIMATION_2D" node: "TYPE" "360" makes an
// angle animation (Texture2DAnimation360), anything else a plain one.
Texture2DAnimation* createAnimation2D(XMLNode& node);

// The words of an attribute's value; none when the attribute is missing.
std::vector<std::wstring> attributeWords(XMLNode& node, const wchar_t* key);

// A frame of one part: the texture's rectangle at its own size.
AnimationFrame wholeRectFrame(Texture2D* texture, const TexRect& rect);

}  // namespace Orvo
