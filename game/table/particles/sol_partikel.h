#pragma once
// One moving, animated sprite of a table effect: start values drawn from
// the ranges of its template, a colour and a scale that follow curves over
// its life, and an optional path. Templates are read from the particle files
// by the particle library; live particles are clones of them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/multi_interpolation.h"
#include "engine/core/ref.h"
#include "engine/core/sigslot.h"
#include "engine/core/spline.h"
#include "engine/resources/animations/texture_2d_animation.h"
#include "game/table/render/render_objekt.h"
#include "platform/math/color.h"
#include "platform/math/vector.h"

namespace Orvo {
class SpriteDrawParams;
}

namespace Solitaire {

class SolPartikelEmitter;

// Two ends a value is drawn between; one number in a file sets both.
struct PartikelRange {
    float first = 0.0f;
    float second = 0.0f;

    // first + r x (second - first), one draw of the engine's generator.
    float pick() const;
    // One number sets both ends, a second one the second end.
    void read(const std::vector<float>& numbers);
};

// A box x1, y1, x2, y2 that a point or a size is drawn from.
struct PartikelBox {
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;

    // First number x1 and x2, second y1 and y2, third x2, fourth y2.
    void read(const std::vector<float>& numbers);
    // x and y each with its own draw, x first.
    platform::math::Vector2 pickEach() const;
    // One draw for both axes.
    platform::math::Vector2 pickTogether() const;
};

class SolPartikel : public RenderObjekt {
public:
    using Vec2 = platform::math::Vector2;
    using Color = platform::math::Color;

    // Named after NAME; the defaults, then the template keys.
    explicit SolPartikel(Orvo::XMLNode& node);
    ~SolPartikel() override;
    SolPartikel& operator=(const SolPartikel&) = delete;

    // VORLAGE (an earlier particle template) first, then the keys.
    void readConfig(Orvo::XMLNode& node) override;

    void addToRenderList(RenderParams& params, RenderList& list) override;
    void draw(RenderParams& params) override;
    // The quad of the sprite: position as the centre, size, rotation and
    // rotation centre relative to the size.
    bool getPickShape(Orvo::My2DQuad& out) override;

    // A new object of the same class with every setting copied; the
    // animation and the path are copied, not shared. Reference count 1.
    virtual SolPartikel* clone() const;
    virtual SolPartikelEmitter* asEmitter() { return nullptr; }

    // Draws the start values; the position is the drawn start position plus
    // offset. Without a direction the velocity points along DIRECTION.
    virtual void start(const Vec2& offset, const Vec2* direction = nullptr);
    virtual void update(float dt);

    // The particle owns the path from now on; the previous one is released.
    void setSpline(Orvo::Ref<Orvo::Spline> spline, uint32_t mode);
    void setEndedFlag(bool on) { ended = on; }
    // Ended when endOverride > 0, never when it is < 0, else the ended flag.
    bool isEnded() const;
    // The library removes an ended object on its next update.
    void setEnded(int8_t value) { endOverride = value; }
    void setPosition(const Vec2& at) { position = at; }

    // Age as a share of the life, for paths and life curves: a lifetime of
    // 0 counts as the end of the life, a negative one (lives until ended)
    // as its start.
    float lifeFraction() const;
    // The curves' values now; white and (1, 1) for a curve without keys.
    Color currentLifeColor() const;
    Vec2 currentLifeScale() const;
    // Colour, size and placement the particle is drawn with.
    uint32_t drawColor() const;
    Orvo::SpriteDrawParams drawParams(const RenderParams& params) const;

    // Settings and state, in the order of the template keys.
    int16_t layer = 0;  // IGNORE_CAMERA: 0 is seen through the table camera
    std::vector<std::wstring> animationNames;
    Orvo::Ref<Orvo::Texture2DAnimation> animation;
    bool syncWithAnimation = true;
    bool endIfAnimationFinished = false;
    PartikelBox positionRange;
    Vec2 startPosition;
    Vec2 position;
    PartikelRange speedRange;
    PartikelRange directionRange;  // degrees
    Vec2 velocity;
    Vec2 baseVelocity;
    PartikelBox sizeRange;
    Vec2 size;
    bool keepProportions = true;
    Orvo::MultiInterpolation<Vec2, float> scaleAtLife;
    Color color1{1.0f, 1.0f, 1.0f, 1.0f};
    Color color2{1.0f, 1.0f, 1.0f, 1.0f};
    bool perComponentColor = true;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    Orvo::MultiInterpolation<Color, float> colorAtLife;
    PartikelBox gravityRange;
    Vec2 gravity;
    Vec2 baseGravity;
    PartikelRange rotationRange;  // degrees
    float rotation = 0.0f;
    PartikelRange rotationSpeedRange;  // degrees per second
    float rotationSpeed = 0.0f;
    PartikelBox rotationCenterRange{0.5f, 0.5f, 0.5f, 0.5f};
    Vec2 rotationCenter{0.5f, 0.5f};
    float age = 0.0f;
    PartikelRange lifetimeRange;
    float lifetime = 0.0f;
    bool ended = false;
    int8_t endOverride = 0;
    float depth = FARTHEST_DEPTH;
    Orvo::Ref<Orvo::Spline> path;
    uint32_t pathMode = 0;
    std::wstring sound;

protected:
    // A copy through clone: a new id, the same name and settings.
    SolPartikel(const SolPartikel& other);
    // For the emitter, which reads the node itself.
    struct NoRead {};
    SolPartikel(Orvo::XMLNode& node, NoRead);

    void copyFrom(const SolPartikel& other);
    // The particle keys after VORLAGE (the emitter reads them too).
    void readParticleKeys(Orvo::XMLNode& node);

private:
    void setDefaults();
    void pickAnimation();
    void onAnimationEnded(Orvo::Texture2DAnimation& ended);
};

}  // namespace Solitaire
