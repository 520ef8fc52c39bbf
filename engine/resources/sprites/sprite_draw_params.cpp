/*
 * Turns a draw record or target rectangle, plus one mode word per axis, into a list of pieces that
 * can be drawn one by one. Each build function describes the target as a Frame (origin, axes,
 * signed size), hands it to a PieceBuilder and runs the builder's rule groups, which append to the
 * caller's list without clearing it. Rules work in unrotated offsets along the two axes, and add
 * turns those into screen positions. The builders divide by the source size, so emptySource has to
 * be checked before a rule runs.
 */
#include "engine/resources/sprites/sprite_draw_params.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace Orvo {

using platform::gfx::Rect;
using platform::math::Matrix;
using platform::math::Vector2;

namespace {

// Records keep degrees while pieces and matrices take radians; each crossing between the two uses
// one of these factors.
constexpr float DEGREES_TO_RADIANS = 0.0174532924f;
constexpr float RADIANS_TO_DEGREES = 57.2957764f;
// More copies than any screen can show; bounds the piece list for absurd
// sizes (a one-texel source over a huge target).
constexpr int32_t MAX_COPIES = 4096;

// trunc towards zero, with infinities and NaN (an empty source) kept in range.
int32_t truncated(float v) {
    // Converting a float to int32_t is undefined when the value does not fit, so non-finite values
    // are caught first and large ones clamped before the cast.
    if (!std::isfinite(v)) return 0;
    if (v >= float(MAX_COPIES)) return MAX_COPIES;
    if (v <= -float(MAX_COPIES)) return -MAX_COPIES;
    return int32_t(v);
}

// A texel edge: trunc towards zero, clamped to the int range.
int32_t texels(float v) {
    if (!std::isfinite(v)) return 0;
    // 2147483520 is the largest float below 2^31; the next float up would no longer fit an
    // int32_t.
    if (v >= 2147483520.0f) return 2147483520;
    if (v <= -2147483520.0f) return -2147483520;
    return int32_t(v);
}

// Adds a half and cuts, so 2.5 gives 3 and 0.4 gives 0. The result keeps truncated's limits,
// including 0 for NaN and infinity.
int32_t nearest(float v) { return truncated(v + 0.5f); }

// Where the pieces go: the rectangle's origin and axes on screen.
struct Frame {
    // Screen position of the target's local point (0,0), after any rotation.
    Vector2 origin;
    Vector2 ux{1.0f, 0.0f};
    Vector2 uy{0.0f, 1.0f};
    // Signed: a negative length runs from the origin against its axis and mirrors the image.
    float width = 0.0f;
    float height = 0.0f;
    float rotation = 0.0f;  // radians
};

// Holds one source and one target and appends pieces for the rules it is asked to try. The output
// list is kept by reference and must outlive the builder. Rules that return bool say whether they
// applied, so a caller can decide if later ones still run.
class PieceBuilder {
public:
    PieceBuilder(std::vector<SpritePiece>& out, const Frame& frame, const Rect& source)
        : out_(out),
          frame_(frame),
          source_(source),
          sw_(float(source.right - source.left)),
          sh_(float(source.bottom - source.top)) {}

    // Places a piece's top-left corner a units along the frame's x axis and b along its y axis.
    // The piece's own rotationCenter stays at zero because this corner position already includes
    // the turn of the whole target.
    void add(float a, float b, Vector2 scale, const Rect& source) {
        SpritePiece piece;
        piece.source = source;
        piece.rotation = frame_.rotation;
        piece.scale = scale;
        piece.translation = frame_.origin + frame_.ux * a + frame_.uy * b;
        out_.push_back(piece);
    }
    void add(float a, float b, Vector2 scale) { add(a, b, scale, source_); }

    // A: unscaled, centred or at the end.
    bool clamp(uint32_t mx, uint32_t my) {
        // CLAMP on either axis is enough to leave both unscaled. A 40-wide source in a 100-wide
        // target starts at 30, or at 60 with ALIGN_BACK; in a 20-wide target it starts at -10 and
        // overhangs both sides.
        if (!((mx | my) & SDP_CLAMP)) return false;
        const float w = frame_.width, h = frame_.height;
        const float a = (mx & SDP_ALIGN_BACK) ? w - sw_ : (w - sw_) * 0.5f;
        const float b = (my & SDP_ALIGN_BACK) ? h - sh_ : (h - sh_) * 0.5f;
        add(a, b, {1.0f, 1.0f});
        return true;
    }

    // B: x fits exactly, y repeats.
    bool stretchNumberX(uint32_t mx, uint32_t my) {
        if (!((mx & SDP_STRETCH_NUMBER) && (my & SDP_REPEAT))) return false;
        // The x fit sets one scale for both axes. A 10x10 source in a 20x50 target gives s = 2 and
        // n = 5 / 2 = 2.5: full copies at y 0 and 20, then a rest at 40.
        const float s = frame_.width / sw_;
        const float n = (frame_.height / sh_) / s;
        const int32_t k = truncated(n);
        for (int32_t j = 0; j < k; ++j) add(0.0f, float(j) * sh_ * s, {s, s});
        Rect rest = source_;
        // The rest is counted in source texels, so the division and multiplication by s cancel:
        // 0.5 of 10 rows is 5 rows, drawn 10 high at scale 2 and ending at 50.
        rest.bottom = rest.top + texels(((n - float(k)) / s) * sh_ * s);
        add(0.0f, float(k) * sh_ * s, {s, s}, rest);
        return true;
    }

    // C: y fits exactly, x repeats.
    bool stretchNumberY(uint32_t mx, uint32_t my) {
        if (!((mx & SDP_REPEAT) && (my & SDP_STRETCH_NUMBER))) return false;
        // Mirror of stretchNumberX: the y fit sets the scale, and the copies and the cut rest run
        // along x.
        const float s = frame_.height / sh_;
        const float n = (frame_.width / sw_) / s;
        const int32_t k = truncated(n);
        for (int32_t i = 0; i < k; ++i) add(float(i) * sw_ * s, 0.0f, {s, s});
        Rect rest = source_;
        rest.right = rest.left + texels(((n - float(k)) / s) * sw_ * s);
        add(float(k) * sw_ * s, 0.0f, {s, s}, rest);
        return true;
    }

    // D: uniform fit inside the target, slack placed by the ALIGN bits.
    bool stretch(uint32_t mx, uint32_t my) {
        if (!((mx | my) & SDP_STRETCH)) return false;
        const float w = frame_.width, h = frame_.height;
        // Magnitudes are compared so that mirroring does not affect the fit; the signs of w and h
        // return in the scale. A 100x50 source in a 200x200 target has ax = 2 and ay = 4, so it is
        // drawn 200x100 with 100 of slack on y, 50 above it when centred.
        const float ax = std::fabs(w / sw_), ay = std::fabs(h / sh_);
        if (ay >= ax) {
            const Vector2 scale{w < 0.0f ? -ax : ax, h < 0.0f ? -ax : ax};
            add(0.0f, slack(h - scale.y * sh_, h, my), scale);
        } else {
            const Vector2 scale{w < 0.0f ? -ay : ay, h < 0.0f ? -ay : ay};
            add(slack(w - scale.x * sw_, w, mx), 0.0f, scale);
        }
        return true;
    }

    // E: the scale / repeat chain; the first rule that applies.
    void chain(uint32_t mx, uint32_t my) {
        // The order decides when a word has several bits: SCALE on both axes wins over REPEAT on
        // both. Pairs with no branch, such as REPEAT with REPEAT_INT, add no piece here.
        const float w = frame_.width, h = frame_.height;
        if ((mx & SDP_SCALE) && (my & SDP_SCALE)) {
            add(0.0f, 0.0f, {w / sw_, h / sh_});
        } else if ((mx & SDP_REPEAT) && (my & SDP_REPEAT)) {
            // A 10x10 source in a 25x35 target gives kx = 2 and ky = 3: six whole tiles, a right
            // column of three pieces 5 texels wide, a bottom row of two pieces 5 high and one 5x5
            // corner.
            const float fx = w / sw_, fy = h / sh_;
            const int32_t kx = truncated(fx), ky = truncated(fy);
            for (int32_t i = 0; i < kx; ++i)
                for (int32_t j = 0; j < ky; ++j) add(float(i) * sw_, float(j) * sh_, {1.0f, 1.0f});
            float rx, ry;
            int32_t rcx, rcy;
            remainder(fx, kx, sw_, rx, rcx);
            remainder(fy, ky, sh_, ry, rcy);
            // The cut pieces keep the source's left and top edges, so the pattern runs on from the
            // last whole tile.
            Rect column = source_, row = source_, corner = source_;
            column.right = column.left + rcx;
            row.bottom = row.top + rcy;
            corner.right = column.right;
            corner.bottom = row.bottom;
            for (int32_t j = 0; j < ky; ++j) add(float(kx) * sw_, float(j) * sh_, {rx / float(rcx), 1.0f}, column);
            for (int32_t i = 0; i < kx; ++i) add(float(i) * sw_, float(ky) * sh_, {1.0f, ry / float(rcy)}, row);
            add(float(kx) * sw_, float(ky) * sh_, {rx / float(rcx), ry / float(rcy)}, corner);
        } else if ((mx & SDP_SCALE) && (my & SDP_REPEAT)) {
            // Only y is tiled; whole tiles and the cut row share the x scale, so their side edges
            // line up.
            const float sx = w / sw_, fy = h / sh_;
            const int32_t ky = truncated(fy);
            for (int32_t j = 0; j < ky; ++j) add(0.0f, float(j) * sh_, {sx, 1.0f});
            float ry;
            int32_t rcy;
            remainder(fy, ky, sh_, ry, rcy);
            Rect row = source_;
            row.bottom = row.top + rcy;
            add(0.0f, float(ky) * sh_, {sx, ry / float(rcy)}, row);
        } else if ((mx & SDP_REPEAT) && (my & SDP_SCALE)) {
            const float sy = h / sh_, fx = w / sw_;
            const int32_t kx = truncated(fx);
            for (int32_t i = 0; i < kx; ++i) add(float(i) * sw_, 0.0f, {1.0f, sy});
            float rx;
            int32_t rcx;
            remainder(fx, kx, sw_, rx, rcx);
            Rect column = source_;
            column.right = column.left + rcx;
            add(float(kx) * sw_, 0.0f, {rx / float(rcx), sy}, column);
        } else if ((mx & SDP_REPEAT_INT) && (my & SDP_REPEAT_INT)) {
            // The count is rounded first and the tile then stretched to fill: 27 units of a
            // 10-wide source give 3 copies at scale 0.9, placed at 0, 9 and 18. Below half a tile
            // the count is 0 and the loops add nothing, so the division by zero in the scale
            // reaches no piece.
            const int32_t kx = nearest(w / sw_), ky = nearest(h / sh_);
            const float sx = (w / float(kx)) / sw_, sy = (h / float(ky)) / sh_;
            for (int32_t i = 0; i < kx; ++i)
                for (int32_t j = 0; j < ky; ++j) add(float(i) * sx * sw_, float(j) * sy * sh_, {sx, sy});
        } else if ((mx & SDP_SCALE) && (my & SDP_REPEAT_INT)) {
            const int32_t ky = nearest(h / sh_);
            const float sy = (h / float(ky)) / sh_;
            for (int32_t j = 0; j < ky; ++j) add(0.0f, float(j) * sy * sh_, {w / sw_, sy});
        } else if ((mx & SDP_REPEAT_INT) && (my & SDP_SCALE)) {
            const int32_t kx = nearest(w / sw_);
            const float sx = (w / float(kx)) / sw_;
            for (int32_t i = 0; i < kx; ++i) add(float(i) * sx * sw_, 0.0f, {sx, h / sh_});
        }
    }

    // A zero width or height would make the rules' scales divide by zero.
    bool emptySource() const { return sw_ == 0.0f || sh_ == 0.0f; }

private:
    // Offset of the slack d along an axis of target length `length`.
    static float slack(float d, float length, uint32_t mode) {
        // Front means the lower coordinate on the axis, even for a mirrored target. With length
        // -200 and a piece 100 long, d is -100: starting there, the piece covers -200 to -100.
        if (mode & SDP_ALIGN_FRONT) return length >= 0.0f ? 0.0f : d;
        if (mode & SDP_ALIGN_BACK) return length >= 0.0f ? d : 0.0f;
        return d * 0.5f;
    }
    // The cut-off tile of a repeat: at least one texel wide.
    static void remainder(float f, int32_t k, float size, float& r, int32_t& rounded) {
        // r is the length left to cover, rounded the whole texels to take from the source; the
        // caller scales by r / rounded so the piece covers r exactly. For 23.4 units of a 10-wide
        // tile, r is 3.4 and 3 texels are stretched by about 1.13.
        r = (f - float(k)) * size;
        // Written as a negated test so that NaN also becomes 1.
        if (!(r >= 0.5f)) r = 1.0f;
        rounded = nearest(r);
        // nearest gives 0 for an infinite r, and callers divide by this count.
        if (rounded == 0) rounded = 1;
    }

    std::vector<SpritePiece>& out_;
    Frame frame_;
    Rect source_;
    float sw_, sh_;
};

// Returns the rotation centre relative to the rectangle's corner and writes that corner to
// position. The steps depend on their order: the fraction becomes units first, an absolute centre
// is then made local, and the position is shifted last by the finished centre. With x 100, width
// 50, centerX 0.5 and the RELATIVE and POSITION_IS_CENTER flags, the centre is 25 and the corner
// 75, which puts the centre at 100.
Vector2 centerOf(const SpriteDrawParams& p, Vector2& position) {
    Vector2 c{p.centerX, p.centerY};
    position = {p.x, p.y};
    if (p.flags & SpriteDrawParams::FLAG_CENTER_RELATIVE) c = {p.width * p.centerX, p.height * p.centerY};
    if (p.flags & SpriteDrawParams::FLAG_CENTER_ABSOLUTE) c = c - position;
    if (p.flags & SpriteDrawParams::FLAG_POSITION_IS_CENTER) position = position - c;
    return c;
}

}  // namespace

SpriteDrawParams::SpriteDrawParams(const Vector2& position, const Vector2& size, float rotationDegrees,
                                   const Vector2& center, uint32_t flagBits)
    : x(position.x),
      y(position.y),
      width(size.x),
      height(size.y),
      centerX(center.x),
      centerY(center.y),
      rotation(rotationDegrees),
      flags(flagBits) {}

// Size is the difference of the edges, so a rectangle whose maximum lies below its minimum gives a
// negative, mirrored length.
SpriteDrawParams::SpriteDrawParams(const FRect& rect, float rotationDegrees, const Vector2& center, uint32_t flagBits)
    : x(rect.x_min),
      y(rect.y_min),
      width(rect.x_max - rect.x_min),
      height(rect.y_max - rect.y_min),
      centerX(center.x),
      centerY(center.y),
      rotation(rotationDegrees),
      flags(flagBits) {}

// Bakes the scale into the size: 40 source texels at scale 2 become a width of 80, and a negative
// scale a negative width. With flags 0 the centre is read as a plain offset from the corner.
SpriteDrawParams::SpriteDrawParams(const SpritePiece& piece)
    : x(piece.translation.x),
      y(piece.translation.y),
      width(float(piece.source.right - piece.source.left) * piece.scale.x),
      height(float(piece.source.bottom - piece.source.top) * piece.scale.y),
      centerX(piece.rotationCenter.x),
      centerY(piece.rotationCenter.y),
      rotation(piece.rotation * RADIANS_TO_DEGREES),
      flags(0) {}

uint32_t parseSpriteDrawMode(const std::wstring& word) {
    static const struct {
        const wchar_t* word;
        uint32_t bit;
    } words[] = {
        {L"SDP_SCALE", SDP_SCALE},
        {L"SCALE", SDP_SCALE},
        {L"SDP_REPEAT", SDP_REPEAT},
        {L"REPEAT", SDP_REPEAT},
        {L"SDP_REPEAT_INT", SDP_REPEAT_INT},
        {L"REPEAT_INT", SDP_REPEAT_INT},
        {L"SDP_STRETCH", SDP_STRETCH},
        {L"STRETCH", SDP_STRETCH},
        {L"SDP_ALIGN_FRONT", SDP_ALIGN_FRONT},
        {L"ALIGN_FRONT", SDP_ALIGN_FRONT},
        {L"SDP_ALIGN_BACK", SDP_ALIGN_BACK},
        {L"ALIGN_BACK", SDP_ALIGN_BACK},
        {L"SDP_CLAMP", SDP_CLAMP},
        {L"CLAMP", SDP_CLAMP},
        {L"SDP_STRETCH_NUMBER", SDP_STRETCH_NUMBER},
        {L"STRETCH_NUMBER", SDP_STRETCH_NUMBER},
    };
    // Compares the whole word after folding a to z only, independent of the locale. One call
    // yields one bit; a text naming several modes matches no entry and gives 0.
    std::wstring upper = word;
    for (wchar_t& c : upper)
        if (c >= L'a' && c <= L'z') c = wchar_t(c - L'a' + L'A');
    for (const auto& entry : words)
        if (upper == entry.word) return entry.bit;
    return 0;
}

// The matrix holds no scale, so callers pass it points already in the record's units.
Matrix makeSpriteMatrix(const SpriteDrawParams& params) {
    Vector2 position;
    const Vector2 center = centerOf(params, position);
    return platform::math::matrixTransformation2D(nullptr, 0.0f, nullptr, &center, params.rotation * DEGREES_TO_RADIANS,
                                                  &position);
}

My2DQuad makeSpriteQuad(const SpriteDrawParams& params) {
    const Matrix m = makeSpriteMatrix(params);
    const std::array<Vector2, 4> corners = {
        platform::math::vec2TransformCoord({0.0f, 0.0f}, m),
        platform::math::vec2TransformCoord({params.width, 0.0f}, m),
        platform::math::vec2TransformCoord({params.width, params.height}, m),
        platform::math::vec2TransformCoord({0.0f, params.height}, m),
    };
    return My2DQuad(corners);
}

void buildSpritePieces(std::vector<SpritePiece>& out, const SpriteDrawParams& params, const Rect& source,
                       const uint32_t& modeX, const uint32_t& modeY) {
    Frame frame;
    const Matrix m = makeSpriteMatrix(params);
    frame.rotation = params.rotation * DEGREES_TO_RADIANS;
    // Turning about a centre moves the corner too. With position (100,100), centre (10,10) and 180
    // degrees, local (0,0) turns to (20,20) and lands at (120,120).
    frame.origin = platform::math::vec2TransformCoord({0.0f, 0.0f}, m);
    // The axes come from the rotation alone, since they are directions and must not pick up the
    // translation.
    const Matrix turn = platform::math::matrixRotationZ(frame.rotation);
    frame.ux = platform::math::vec2TransformNormal({1.0f, 0.0f}, turn);
    frame.uy = platform::math::vec2TransformNormal({0.0f, 1.0f}, turn);
    frame.width = params.width;
    frame.height = params.height;
    PieceBuilder builder(out, frame, source);
    // An empty source has no texels to place (and no scale to compute).
    if (builder.emptySource()) return;
    // The groups are not exclusive here: modes carrying bits of several groups get pieces from
    // each, in this order. Only a match in stretchNumberY holds back stretch.
    builder.clamp(modeX, modeY);
    builder.stretchNumberX(modeX, modeY);
    const bool repeatedOnX = builder.stretchNumberY(modeX, modeY);
    if (!repeatedOnX) builder.stretch(modeX, modeY);
    builder.chain(modeX, modeY);
}

namespace {

// Leaves the default axes and zero rotation, so offsets add straight to the rectangle's minimum
// corner.
Frame rectFrame(const FRect& target) {
    Frame frame;
    frame.origin = {target.x_min, target.y_min};
    frame.width = target.x_max - target.x_min;
    frame.height = target.y_max - target.y_min;
    return frame;
}

}  // namespace

void buildSpritePiecesInRect(std::vector<SpritePiece>& out, const Rect& source, const FRect& target, uint32_t modeX,
                             uint32_t modeY) {
    PieceBuilder builder(out, rectFrame(target), source);
    if (builder.emptySource()) return;
    // Each group is tried whatever the others did: CLAMP and SCALE together on both axes append
    // two pieces, where buildSpritePiecesFillRect appends one.
    builder.clamp(modeX, modeY);
    builder.stretch(modeX, modeY);
    builder.chain(modeX, modeY);
}

void buildSpritePiecesFillRect(std::vector<SpritePiece>& out, const Rect& source, const FRect& target, uint32_t modeX,
                               uint32_t modeY, bool& singlePiece) {
    PieceBuilder builder(out, rectFrame(target), source);
    // Set before the early return so the caller gets a definite answer for an empty source as
    // well.
    singlePiece = false;
    if (builder.emptySource()) return;
    // The short-circuit matters: stretch appends as it tests, so it must not run once clamp has
    // added its piece.
    if (builder.clamp(modeX, modeY) || builder.stretch(modeX, modeY)) {
        singlePiece = true;
        return;
    }
    builder.chain(modeX, modeY);
}

}  // namespace Orvo
