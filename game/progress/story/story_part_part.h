#pragma once
// One element of a story picture: a rectangle placed in fractions of the
// story window (or of another part-part) that shows an animation frame,
// further animations, a text, a colour tint, a particle emitter and sounds.
// Switches of the sequence pick an entry of its position, texture-rectangle
// and colour lists, and the part-part blends from where it is to the pick.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/interpolation.h"
#include "engine/core/multi_interpolation.h"
#include "engine/core/named_object.h"
#include "engine/core/ref.h"
#include "engine/resources/animations/texture_2d_animation.h"
#include "engine/resources/sprites/frect.h"
#include "game/progress/story/story_values.h"
#include "platform/math/color.h"
#include "platform/math/vector.h"

namespace Orvo {
class BaseSprite;
class GUIWindow;
class PlayingSoundCue;
class XMLNode;
}  // namespace Orvo

namespace Solitaire {

// A running particle emitter as the story sees it: it can only be told to
// end. The particle system hands these out through the story hooks.
class StoryEmitter {
public:
    virtual ~StoryEmitter() = default;
    virtual void setEnded(bool ended) = 0;
};

// Where the story reaches the sound bank and the particle system. The
// defaults play on the default sound bank (nothing without a sound
// interface) and start no emitter until the particle system is wired in.
struct StoryHooks {
    // Plays a cue at once; the result carries one reference for the caller,
    // or is null when nothing plays.
    std::function<Orvo::PlayingSoundCue*(const std::wstring& cue)> playCue;
    // Starts the named emitter at a screen point; null when none started.
    std::function<std::shared_ptr<StoryEmitter>(const std::wstring& emitter, const platform::math::Vector2& at)>
        spawnEmitter;
    // Draws what the started emitters emit, in screen points, with the
    // sprite the sequence draws its pictures with.
    std::function<void(Orvo::BaseSprite* sprite)> drawEmitted;
};
StoryHooks& storyHooks();
void resetStoryHooks();

// Plays a cue through the hooks. With release set the caller's reference is
// dropped at once and the result is null.
Orvo::PlayingSoundCue* startSoundCue(const std::wstring& cue, bool release);

// One ANIMATION child of a part-part.
struct StoryAnimation {
    StoryAnimation() = default;
    StoryAnimation(const StoryAnimation& other);
    StoryAnimation& operator=(const StoryAnimation&) = delete;
    void readConfig(const Orvo::XMLNode& node);

    platform::math::Vector4 rect{0.0f, 0.0f, 1.0f, 1.0f};  // fractions of the part-part's rectangle
    Orvo::Ref<Orvo::Texture2DAnimation> animation;
    uint32_t drawModeX = 1;
    uint32_t drawModeY = 1;
    bool useSpeedCurve = false;
    bool loop = false;
    Orvo::MultiInterpolation<float, float> speedCurve;
};

class StoryPartPart : public Orvo::NamedObject {
public:
    using TemplateLookup = std::function<StoryPartPart*(const std::wstring& name)>;

    explicit StoryPartPart(const std::wstring& name);
    // Reads a PART_PART node; VORLAGE names are looked up with findTemplate.
    StoryPartPart(Orvo::XMLNode& node, const TemplateLookup& findTemplate);
    StoryPartPart(const StoryPartPart&) = delete;
    StoryPartPart& operator=(const StoryPartPart&) = delete;
    ~StoryPartPart() override;

    void read(Orvo::XMLNode& node, const TemplateLookup& findTemplate);
    // Everything but the name.
    void copyFromVorlage(const StoryPartPart& other);

    // Indexes at or past the end of a list change nothing.
    void useDrawRect(uint32_t index, float speed, float overshootPercent, float overshootTime);
    void useColor(uint32_t index, float speed);
    void useTexRect(uint32_t index, float speed);

    void update(float dt);
    // The rectangle in the parent's (or the relative-to part-part's) space.
    Orvo::FRect getRect(const Orvo::FRect& parent) const;
    void draw(Orvo::GUIWindow& window);
    void draw(const Orvo::FRect& windowRect, double windowAlpha, Orvo::BaseSprite* sprite);

    void startEmitter();
    void stopEmitter();
    void startSounds();
    void stopSounds();

    // The current rectangle in the parent's fractions.
    const platform::math::Vector4& getRectValue() const { return rectBlend_.getValue(); }
    const platform::math::Vector4& getTexRectValue() const { return texBlend_.value; }
    const platform::math::Color& getColorValue() const { return colorBlend_.value; }
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

    StoryPartPart* getRelativeTo() const { return relativeTo_; }
    void setRelativeTo(StoryPartPart* other) { relativeTo_ = other; }
    const std::wstring& getRelativeToName() const { return relativeToName_; }
    const std::wstring& getMusic() const { return music_; }
    const std::wstring& getTextId() const { return textId_; }
    const std::vector<std::unique_ptr<StoryPosition>>& getPositions() const { return positions_; }
    const std::vector<platform::math::Vector4>& getTexRects() const { return texRects_; }
    const std::vector<std::unique_ptr<StoryColor>>& getColors() const { return colors_; }
    const std::vector<std::unique_ptr<StoryAnimation>>& getAnimations() const { return animations_; }
    Orvo::Texture2DAnimation* getAnimation() const { return animation_.get(); }
    const Orvo::FRect& getLastScreenRect() const { return lastScreenRect_; }
    bool hasEmitter() const { return emitter_ != nullptr; }
    size_t playingSoundCount() const { return playingSounds_.size(); }

private:
    // Loads the rectangle blend: rectAtChange to target in one time unit,
    // then the overshoot and back when one is set.
    void loadRectKeys(const platform::math::Vector4& target);
    void refreshDrawRect();
    void drawText(const Orvo::FRect& rect, const platform::math::Color& color) const;

    std::vector<std::unique_ptr<StoryPosition>> positions_;
    std::vector<platform::math::Vector4> texRects_;
    std::vector<std::unique_ptr<StoryColor>> colors_;
    bool visible_ = true;
    uint32_t drawModeX_ = 1;
    uint32_t drawModeY_ = 1;
    Orvo::Ref<Orvo::Texture2DAnimation> animation_;
    std::wstring textId_;
    std::wstring fontName_ = L"default";
    std::wstring fontStyle_ = L"default";
    std::wstring music_;
    Orvo::MultiInterpolation<platform::math::Vector4, float> rectBlend_;
    Orvo::Interpolation<platform::math::Vector4, float> texBlend_;
    Orvo::Interpolation<platform::math::Color, float> colorBlend_;
    std::vector<std::unique_ptr<StoryAnimation>> animations_;
    platform::math::Vector4 textRect_{0.0f, 0.0f, 1.0f, 1.0f};
    StoryPartPart* relativeTo_ = nullptr;
    std::wstring relativeToName_;
    std::wstring emitterName_;
    std::shared_ptr<StoryEmitter> emitter_;
    platform::math::Vector2 emitterStart_;
    Orvo::FRect lastScreenRect_;
    Orvo::FRect lastWindowRect_;
    int32_t positionIndex_ = 0;
    float overshootPercent_ = 0.0f;
    float overshootTime_ = 0.0f;
    platform::math::Vector4 rectAtChange_;
    int32_t colorIndex_ = 0;
    platform::math::Color colorAtChange_;
    std::vector<std::wstring> soundCues_;
    std::vector<Orvo::PlayingSoundCue*> playingSounds_;
};

}  // namespace Solitaire
