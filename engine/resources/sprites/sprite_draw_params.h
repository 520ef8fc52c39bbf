#pragma once
// Where and how a textured rectangle is drawn: the draw-parameter record
// (position, size, rotation about a centre), one draw mode per axis (scale,
// repeat, fit, clamp, ...) and the pieces a renderer draws one by one to
// honour them. Also the draw-mode words of the description files.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/resources/sprites/frect.h"
#include "engine/resources/sprites/shapes_2d.h"
#include "platform/gfx/types.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace Orvo {

// Draw-mode bits, one word per axis.
enum SpriteDrawMode : uint32_t {
    SDP_SCALE = 1,            // stretch to the target length
    SDP_REPEAT = 2,           // tile at the image's size, remainder cut off
    SDP_STRETCH = 4,          // fit inside the target keeping the aspect ratio
    SDP_ALIGN_FRONT = 8,      // with STRETCH: slack at the end
    SDP_ALIGN_BACK = 16,      // with STRETCH or CLAMP: slack at the front
    SDP_CLAMP = 32,           // unscaled, centred (or at the end)
    SDP_STRETCH_NUMBER = 64,  // this axis fits exactly; the other repeats
    SDP_REPEAT_INT = 128,     // a whole number of copies, each stretched
};

// One piece to draw: the source texels scaled by `scale`, turned about the
// piece's own top-left corner by `rotation` (radians), moved to `translation`.
struct SpritePiece {
    platform::gfx::Rect source;
    float rotation = 0.0f;
    platform::math::Vector2 rotationCenter;
    platform::math::Vector2 scale{1.0f, 1.0f};
    platform::math::Vector2 translation;
};

class SpriteDrawParams {
public:
    // The centre is a fraction of the size (centre * size).
    static constexpr uint32_t FLAG_CENTER_RELATIVE = 1;
    // The centre is absolute (the position is subtracted from it).
    static constexpr uint32_t FLAG_CENTER_ABSOLUTE = 2;
    // The position is where the centre goes.
    static constexpr uint32_t FLAG_POSITION_IS_CENTER = 4;

    SpriteDrawParams() = default;
    SpriteDrawParams(const platform::math::Vector2& position, const platform::math::Vector2& size, float rotation,
                     const platform::math::Vector2& center, uint32_t flags);
    SpriteDrawParams(const FRect& rect, float rotation, const platform::math::Vector2& center, uint32_t flags);
    explicit SpriteDrawParams(const SpritePiece& piece);

    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;  // negative mirrors the image
    float height = 0.0f;
    float centerX = 0.0f;
    float centerY = 0.0f;
    float rotation = 0.0f;  // degrees
    uint32_t flags = 0;
};
static_assert(sizeof(SpriteDrawParams) == 32);

// The word's bit (ASCII letters compared without case, optional "SDP_"
// prefix); 0 for any other word.
uint32_t parseSpriteDrawMode(const std::wstring& word);

// Turn about the record's centre, then move to its origin.
platform::math::Matrix makeSpriteMatrix(const SpriteDrawParams& params);
// The four screen corners the record covers: (0,0), (w,0), (w,h), (0,h).
My2DQuad makeSpriteQuad(const SpriteDrawParams& params);

// Appends the pieces that draw `source` into the record's rectangle.
void buildSpritePieces(std::vector<SpritePiece>& out, const SpriteDrawParams& params, const platform::gfx::Rect& source,
                       const uint32_t& modeX, const uint32_t& modeY);
// The same for an axis-aligned target rectangle (no STRETCH_NUMBER rules).
void buildSpritePiecesInRect(std::vector<SpritePiece>& out, const platform::gfx::Rect& source, const FRect& target,
                             uint32_t modeX, uint32_t modeY);
// What drawTextureInRect draws: only the first group that applies (CLAMP,
// else STRETCH, else the scale/repeat chain). Tells whether the result was a
// single CLAMP or STRETCH piece.
void buildSpritePiecesFillRect(std::vector<SpritePiece>& out, const platform::gfx::Rect& source, const FRect& target,
                               uint32_t modeX, uint32_t modeY, bool& singlePiece);

}  // namespace Orvo
