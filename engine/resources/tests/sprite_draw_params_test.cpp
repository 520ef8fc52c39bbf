// Draw-mode words, the record's matrix and quad, and the pieces the draw
// modes split a rectangle into.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/resources/sprites/sprite_draw_params.h"

namespace Orvo {
namespace {

using platform::gfx::Rect;
using platform::math::Vector2;

// Checks, with worked numbers, how a source rectangle of texels is cut into scaled and placed
// pieces for a target, along with the parsing of mode words and the conversions of the record. The
// helper pieces builds an unrotated record and runs buildSpritePieces on it; expectPieces then
// compares the result with rows of this type, index by index, so the order of the pieces counts as
// much as their values. Tests with a rotated record or a target rectangle call the builders
// directly. No device is involved, and the tests share no state.
struct Expected {
    Rect source;
    // A piece covers its source's size times this scale: 64 texels at 75 / 64 fill 75 pixels. With
    // a negative scale the piece extends left of, or above, its translation.
    float sx, sy;  // scale
    float tx, ty;  // translation
};

// The size check returns from this helper before a longer list could index past the expected rows;
// the calling test still goes on. Rotation is not compared here, so tests that turn a record check
// it themselves.
void expectPieces(const std::vector<SpritePiece>& pieces, const std::vector<Expected>& expected) {
    ASSERT_EQ(pieces.size(), expected.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pieces[i].source, expected[i].source);
        EXPECT_NEAR(pieces[i].scale.x, expected[i].sx, 1e-5f);
        EXPECT_NEAR(pieces[i].scale.y, expected[i].sy, 1e-5f);
        EXPECT_NEAR(pieces[i].translation.x, expected[i].tx, 1e-3f);
        EXPECT_NEAR(pieces[i].translation.y, expected[i].ty, 1e-3f);
        // Pieces carry no centre of their own: the builder has already worked it into the
        // translation, as the record with flag 4 shows below, where centre (10, 10) at (100, 100)
        // gives (90, 90).
        EXPECT_EQ(pieces[i].rotationCenter, Vector2());
    }
}

// With x and y left at 0 the translations are plain offsets inside the target. The record has no
// rotation, centre or flags, so the modes alone decide the outcome.
std::vector<SpritePiece> pieces(Rect source, float w, float h, uint32_t mx, uint32_t my, float x = 0, float y = 0) {
    std::vector<SpritePiece> out;
    const SpriteDrawParams params({x, y}, {w, h}, 0.0f, {0, 0}, 0);
    buildSpritePieces(out, params, source, mx, my);
    return out;
}

// The bits are written as numbers, not as SDP_ constants, so renumbering a constant fails here. A
// word must match as a whole: a trailing space, a missing underscore or two words joined by a bar
// give 0, and the prefix is dropped once, not twice.
TEST(SpriteDrawModeWords, MatchWithoutCaseWithOrWithoutPrefix) {
    const struct {
        const wchar_t* word;
        uint32_t bit;
    } cases[] = {
        {L"SCALE", 1},
        {L"sdp_scale", 1},
        {L"Repeat", 2},
        {L"SDP_rePeat", 2},
        {L"REPEAT_INT", 128},
        {L"sdp_repeat_int", 128},
        {L"stretch", 4},
        {L"SDP_STRETCH", 4},
        {L"align_front", 8},
        {L"SDP_ALIGN_FRONT", 8},
        {L"Align_Back", 16},
        {L"SDP_ALIGN_BACK", 16},
        {L"clamp", 32},
        {L"SDP_CLAMP", 32},
        {L"stretch_number", 64},
        {L"SDP_STRETCH_NUMBER", 64},
        {L"", 0},
        {L"SDP_", 0},
        {L"REPEAT ", 0},
        {L"REPEATINT", 0},
        {L"SCALE|REPEAT", 0},
        {L"\u00e9SCALE", 0},
        {L"SDP_SDP_SCALE", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(parseSpriteDrawMode(c.word), c.bit) << std::wstring(c.word).size();
}

// A record made from a rectangle takes its size from the edges, 110 - 10 = 100 by 70 - 20 = 50.
// One made from a piece multiplies texels by scale and turns radians into degrees.
TEST(SpriteDrawParamsRecord, ConstructorsAndFrame) {
    const SpriteDrawParams fromRect(FRect(10, 20, 110, 70), 45.0f, {0.5f, 0.5f}, 1);
    EXPECT_EQ(fromRect.x, 10.0f);
    EXPECT_EQ(fromRect.y, 20.0f);
    EXPECT_EQ(fromRect.width, 100.0f);
    EXPECT_EQ(fromRect.height, 50.0f);
    EXPECT_EQ(fromRect.rotation, 45.0f);
    EXPECT_EQ(fromRect.flags, 1u);

    SpritePiece piece;
    piece.source = {4, 4, 20, 12};
    // The source is 16 x 8 texels, so this scale gives 16 * 2 = 32 by 8 * 3 = 24 pixels; the
    // rotation of 1 radian becomes 57.29578 degrees.
    piece.scale = {2, 3};
    piece.translation = {7, 8};
    piece.rotation = 1.0f;
    const SpriteDrawParams fromPiece(piece);
    EXPECT_EQ(fromPiece.x, 7.0f);
    EXPECT_EQ(fromPiece.y, 8.0f);
    EXPECT_EQ(fromPiece.width, 32.0f);
    EXPECT_EQ(fromPiece.height, 24.0f);
    EXPECT_FLOAT_EQ(fromPiece.rotation, 57.2957764f);
    EXPECT_EQ(fromPiece.flags, 0u);

    // Flag 4 with centre (10, 10) at (100, 100): origin at (90, 90).
    const SpriteDrawParams centred({100, 100}, {40, 20}, 0.0f, {10, 10}, 4);
    // The matrix and the piece builder must agree on where a centred record lands, so the same
    // record goes through both: 100 - 10 = 90 on either axis.
    const Vector2 origin = platform::math::vec2TransformCoord({0, 0}, makeSpriteMatrix(centred));
    EXPECT_FLOAT_EQ(origin.x, 90.0f);
    EXPECT_FLOAT_EQ(origin.y, 90.0f);
    std::vector<SpritePiece> out;
    buildSpritePieces(out, centred, Rect{0, 0, 40, 20}, SDP_SCALE, SDP_SCALE);
    expectPieces(out, {{{0, 0, 40, 20}, 1, 1, 90, 90}});

    // Relative centre (flag 1) and absolute centre (flag 2), turned 90 degrees:
    // both turn about the rectangle's middle.
    for (const SpriteDrawParams& p : {SpriteDrawParams({0, 0}, {40, 20}, 90.0f, {0.5f, 0.5f}, 1),
                                      SpriteDrawParams({0, 0}, {40, 20}, 90.0f, {20, 10}, 2),
                                      SpriteDrawParams({100, 50}, {40, 20}, 90.0f, {120, 60}, 2)}) {
        // Corners 0 and 2 are opposite ones, so their mean is the middle of the quad at whatever
        // angle. The relative centre is 0.5 * 40 = 20 and 0.5 * 20 = 10; the absolute one is in
        // target coordinates, hence (120, 60) for the record at (100, 50).
        const auto corners = makeSpriteQuad(p).getCorners();
        const Vector2 middle = (corners[0] + corners[2]) * 0.5f;
        EXPECT_NEAR(middle.x, p.x + 20, 1e-3f);
        EXPECT_NEAR(middle.y, p.y + 10, 1e-3f);
        // The top edge now runs downwards.
        EXPECT_NEAR(corners[1].x - corners[0].x, 0.0f, 1e-3f);
        // The edge of length 40 pointed along x before the turn and points along positive y after
        // it. As y grows downwards, a positive angle turns clockwise on the screen.
        EXPECT_NEAR(corners[1].y - corners[0].y, 40.0f, 1e-3f);
    }
}

// The order is top left, top right, bottom right, bottom left. Other code may take corners by
// index, as the rotation checks above do with 0, 1 and 2.
TEST(SpriteDrawParamsRecord, QuadCornersInOrderAndHitTest) {
    const SpriteDrawParams p({10, 20}, {30, 40}, 0.0f, {0, 0}, 0);
    const auto corners = makeSpriteQuad(p).getCorners();
    EXPECT_EQ(corners[0], Vector2(10, 20));
    EXPECT_EQ(corners[1], Vector2(40, 20));
    EXPECT_EQ(corners[2], Vector2(40, 60));
    EXPECT_EQ(corners[3], Vector2(10, 60));
    EXPECT_TRUE(makeSpriteQuad(p).contains({25, 30}));
    EXPECT_FALSE(makeSpriteQuad(p).contains({45, 30}));
}

// REPEAT leaves the scale at 1 and cuts the last tile instead: 150 - 2 * 64 = 22 and 80 - 2 * 32 =
// 16. The order is whole tiles column by column, then the right column, the bottom row and last
// the corner.
TEST(SpritePieces, RepeatOnBothAxesAddsRemainders) {
    // 64 x 32 into 150 x 80: four tiles, a 22-texel column, a 16-texel row, a corner.
    expectPieces(pieces({0, 0, 64, 32}, 150, 80, SDP_REPEAT, SDP_REPEAT), {{{0, 0, 64, 32}, 1, 1, 0, 0},
                                                                           {{0, 0, 64, 32}, 1, 1, 0, 32},
                                                                           {{0, 0, 64, 32}, 1, 1, 64, 0},
                                                                           {{0, 0, 64, 32}, 1, 1, 64, 32},
                                                                           {{0, 0, 22, 32}, 1, 1, 128, 0},
                                                                           {{0, 0, 22, 32}, 1, 1, 128, 32},
                                                                           {{0, 0, 64, 16}, 1, 1, 0, 64},
                                                                           {{0, 0, 64, 16}, 1, 1, 64, 64},
                                                                           {{0, 0, 22, 16}, 1, 1, 128, 64}});
    // An exact fit still adds one-texel remainders just outside the target.
    expectPieces(pieces({0, 0, 64, 32}, 128, 64, SDP_REPEAT, SDP_REPEAT), {{{0, 0, 64, 32}, 1, 1, 0, 0},
                                                                           {{0, 0, 64, 32}, 1, 1, 0, 32},
                                                                           {{0, 0, 64, 32}, 1, 1, 64, 0},
                                                                           {{0, 0, 64, 32}, 1, 1, 64, 32},
                                                                           {{0, 0, 1, 32}, 1, 1, 128, 0},
                                                                           {{0, 0, 1, 32}, 1, 1, 128, 32},
                                                                           {{0, 0, 64, 1}, 1, 1, 0, 64},
                                                                           {{0, 0, 64, 1}, 1, 1, 64, 64},
                                                                           {{0, 0, 1, 1}, 1, 1, 128, 64}});
}

TEST(SpritePieces, EveryModePerAxis) {
    // With the source away from the origin, a builder that let source coordinates slip into the
    // translation would be off by 10 and 20.
    const Rect s{10, 20, 74, 52};  // 64 x 32, not at the origin
    // REPEAT_INT rounds the number of copies and stretches them to fit: 100 / 32 = 3.1 gives three
    // copies of 33.3 pixels, and 20 / 64 = 0.3 gives none. CLAMP centres by half the difference,
    // (100 - 64) / 2 = 18 and (20 - 32) / 2 = -6. STRETCH takes the smaller of the two ratios,
    // min(128 / 64, 128 / 32) = 2, which leaves 64 pixels over on y. With height -128 the front
    // piece starts at -64 and reaches up to -128, the upper end of the target.
    const struct Case {
        const char* name;
        float w, h;
        uint32_t mx, my;
        std::vector<Expected> expected;
    } cases[] = {
        {"scale both", 100, 50, SDP_SCALE, SDP_SCALE, {{s, 100 / 64.0f, 50 / 32.0f, 0, 0}}},
        {"scale x, repeat y",
         100,
         40,
         SDP_SCALE,
         SDP_REPEAT,
         {{s, 100 / 64.0f, 1, 0, 0}, {{10, 20, 74, 28}, 100 / 64.0f, 1, 0, 32}}},
        {"repeat x, scale y", 80, 16, SDP_REPEAT, SDP_SCALE, {{s, 1, 0.5f, 0, 0}, {{10, 20, 26, 52}, 1, 0.5f, 64, 0}}},
        {"repeat_int both",
         150,
         70,
         SDP_REPEAT_INT,
         SDP_REPEAT_INT,
         {{s, 75 / 64.0f, 35 / 32.0f, 0, 0},
          {s, 75 / 64.0f, 35 / 32.0f, 0, 35},
          {s, 75 / 64.0f, 35 / 32.0f, 75, 0},
          {s, 75 / 64.0f, 35 / 32.0f, 75, 35}}},
        // 150 / 64 = 2.34: two copies stretched to 75 pixels each.
        {"repeat_int x, scale y",
         150,
         16,
         SDP_REPEAT_INT,
         SDP_SCALE,
         {{s, 1.171875f, 0.5f, 0, 0}, {s, 1.171875f, 0.5f, 75, 0}}},
        {"scale x, repeat_int y",
         64,
         100,
         SDP_SCALE,
         SDP_REPEAT_INT,
         {{s, 1, 100 / 96.0f, 0, 0}, {s, 1, 100 / 96.0f, 0, 100 / 3.0f}, {s, 1, 100 / 96.0f, 0, 200 / 3.0f}}},
        // Shorter than half a tile: no copies at all.
        {"repeat_int too short", 20, 16, SDP_REPEAT_INT, SDP_SCALE, {}},
        // CLAMP: unscaled, centred, sticking out when too big.
        {"clamp", 100, 20, SDP_CLAMP, 0, {{s, 1, 1, 18, -6}}},
        {"clamp back", 100, 20, SDP_CLAMP | SDP_ALIGN_BACK, SDP_ALIGN_BACK, {{s, 1, 1, 36, -12}}},
        // STRETCH, slack on y (x fits first).
        {"stretch centred", 128, 128, SDP_STRETCH, SDP_STRETCH, {{s, 2, 2, 0, 32}}},
        {"stretch front", 128, 128, SDP_STRETCH, SDP_STRETCH | SDP_ALIGN_FRONT, {{s, 2, 2, 0, 0}}},
        {"stretch back", 128, 128, SDP_STRETCH, SDP_STRETCH | SDP_ALIGN_BACK, {{s, 2, 2, 0, 64}}},
        // Mirrored: negative sizes give negative scales; the slack flips.
        {"stretch mirrored", -128, 128, SDP_STRETCH, SDP_STRETCH | SDP_ALIGN_FRONT, {{s, -2, 2, 0, 0}}},
        {"stretch mirrored y", 128, -128, SDP_STRETCH, SDP_STRETCH | SDP_ALIGN_FRONT, {{s, 2, -2, 0, -64}}},
        {"no mode", 100, 100, 0, 0, {}},
        {"one axis only", 100, 100, SDP_SCALE, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectPieces(pieces(s, c.w, c.h, c.mx, c.my), c.expected);
    }
}

// The smaller ratio wins, min(200 / 50, 100 / 50) = 2. STRETCH on x alone is enough, with mode 0
// on y, whereas SCALE on a single axis yields nothing in the table above.
TEST(SpritePieces, StretchSlackOnX) {
    // 50 x 50 into 200 x 100: scale 2, the image 100 wide, 100 pixels of slack on x.
    const struct {
        // No alignment bit means centred, half of the 100 pixels left over. The bits are read from
        // the mode of the axis that has the slack, here x.
        uint32_t align;
        float offset;
    } cases[] = {{0, 50}, {SDP_ALIGN_FRONT, 0}, {SDP_ALIGN_BACK, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        expectPieces(pieces({0, 0, 50, 50}, 200, 100, SDP_STRETCH | c.align, 0), {{{0, 0, 50, 50}, 2, 2, c.offset, 0}});
    }
}

// The fitted axis sets the scale for both, 100 / 50 = 2, so a tile is 100 pixels along the
// repeated axis. The last 50 of the 250 pixels then take 50 / 2 = 25 texels. On an exact fit the
// remainder has zero texels here, where plain REPEAT keeps one.
TEST(SpritePieces, StretchNumberFitsOneAxisAndRepeatsTheOther) {
    // 50 x 50 into 100 x 250: scale 2, tiles at 0 and 100, a 25-texel remainder at 200.
    expectPieces(pieces({0, 0, 50, 50}, 100, 250, SDP_STRETCH_NUMBER, SDP_REPEAT),
                 {{{0, 0, 50, 50}, 2, 2, 0, 0}, {{0, 0, 50, 50}, 2, 2, 0, 100}, {{0, 0, 50, 25}, 2, 2, 0, 200}});
    // The same across: x repeats, y fits.
    expectPieces(pieces({0, 0, 50, 50}, 250, 100, SDP_REPEAT, SDP_STRETCH_NUMBER),
                 {{{0, 0, 50, 50}, 2, 2, 0, 0}, {{0, 0, 50, 50}, 2, 2, 100, 0}, {{0, 0, 25, 50}, 2, 2, 200, 0}});
    // An exact fit still adds an empty remainder piece.
    expectPieces(pieces({0, 0, 50, 50}, 100, 200, SDP_STRETCH_NUMBER, SDP_REPEAT),
                 {{{0, 0, 50, 50}, 2, 2, 0, 0}, {{0, 0, 50, 50}, 2, 2, 0, 100}, {{0, 0, 50, 0}, 2, 2, 0, 200}});
}

// The offsets (100 - 64) / 2 = 18 and (50 - 64) / 2 = -7 are added to the record's position (5,
// 5), which gives 23 and -2: the piece starts above the target.
TEST(SpritePieces, ClampSticksOutOfTheRectangle) {
    // 64 x 64 into 100 x 50: offsets 18 and -7.
    expectPieces(pieces({0, 0, 64, 64}, 100, 50, SDP_CLAMP, 0, 5, 5), {{{0, 0, 64, 64}, 1, 1, 23, -2}});
}

// A GUI window whose drawing stays inside its rectangle may be left out of
// a frame that redraws another part of the screen; it counts a margin of
// two pixels for rounding. Every mode but CLAMP keeps its pieces inside the
// target, the one-texel remainder of an exact repeat at most one pixel out.
TEST(SpritePieces, EveryModeButClampStaysWithinAPixelOfTheTarget) {
    // The last entry joins two modes in one word, so the bound is also checked where more than one
    // rule could apply to an axis. A new mode that stays inside its target belongs in this list.
    const uint32_t modes[] = {SDP_SCALE,
                              SDP_REPEAT,
                              SDP_REPEAT_INT,
                              SDP_STRETCH,
                              SDP_STRETCH | SDP_ALIGN_FRONT,
                              SDP_STRETCH | SDP_ALIGN_BACK,
                              SDP_STRETCH_NUMBER,
                              SDP_SCALE | SDP_REPEAT};
    // The targets mix fractional positions and sizes, an exact multiple of the tile (128 x 64),
    // and sides shorter than one tile, such as 3 and 7 pixels.
    const struct Target {
        float x, y, w, h;
    } targets[] = {{0, 0, 150, 80},     {10.5f, 3.25f, 128, 64}, {7, 9, 30, 20},
                   {0.75f, 0, 1000, 7}, {2, 2, 64.4f, 31.6f},    {5, 5, 3, 200}};
    const Rect source{4, 8, 68, 40};  // 64 x 32
    for (const uint32_t mx : modes) {
        for (const uint32_t my : modes) {
            for (const Target& t : targets) {
                SCOPED_TRACE(testing::Message() << "modes " << mx << "/" << my << " target " << t.x << "," << t.y << " "
                                                << t.w << "x" << t.h);
                std::vector<SpritePiece> all = pieces(source, t.w, t.h, mx, my, t.x, t.y);
                bool single = false;
                buildSpritePiecesFillRect(all, source, FRect(t.x, t.y, t.x + t.w, t.y + t.h), mx, my, single);
                for (const SpritePiece& p : all) {
                    const float w = float(p.source.right - p.source.left) * p.scale.x;
                    const float h = float(p.source.bottom - p.source.top) * p.scale.y;
                    // Taking the smaller and larger end keeps the bounds right even for a piece of
                    // negative scale, whose translation is its right or lower edge.
                    const float left = std::min(p.translation.x, p.translation.x + w);
                    const float right = std::max(p.translation.x, p.translation.x + w);
                    const float top = std::min(p.translation.y, p.translation.y + h);
                    const float bottom = std::max(p.translation.y, p.translation.y + h);
                    EXPECT_GE(left, t.x - 1e-3f);
                    EXPECT_GE(top, t.y - 1e-3f);
                    // Right and bottom get a whole pixel on top of the rounding allowance, left
                    // and top do not. An exact REPEAT of 128 pixels from x = 10.5 puts its extra
                    // texel at 138.5 to 139.5, one pixel past the edge.
                    EXPECT_LE(right, t.x + t.w + 1.0f + 1e-3f);
                    EXPECT_LE(bottom, t.y + t.h + 1.0f + 1e-3f);
                }
            }
        }
    }
}

// The record's x axis points down after the turn, so tiles that would advance by 64 in x advance
// in y instead: 100, 164 and 228. Each piece carries the record's angle in radians.
TEST(SpritePieces, RotatedRecordLaysTilesAlongTheTurnedAxis) {
    std::vector<SpritePiece> out;
    const SpriteDrawParams p({100, 100}, {128, 32}, 90.0f, {0, 0}, 0);
    buildSpritePieces(out, p, Rect{0, 0, 64, 32}, SDP_REPEAT, SDP_SCALE);
    ASSERT_EQ(out.size(), 3u);  // two tiles and the one-texel remainder
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_NEAR(out[i].translation.x, 100.0f, 1e-3f);
        EXPECT_NEAR(out[i].translation.y, 100.0f + 64.0f * float(i), 1e-3f);
        EXPECT_NEAR(out[i].rotation, 90.0f * 0.0174532924f, 1e-6f);
    }
}

// The InRect builder applies the rules of both modes one after the other and so returns two
// pieces, while FillRect stops after the first and reports it through single. CLAMP gives (100 -
// 64) / 2 = 18 and (200 - 64) / 2 = 68; STRETCH scales by 100 / 64 and centres the 100 pixels left
// on y at 50.
TEST(SpritePieces, InRectAndFillRect) {
    const Rect s{0, 0, 64, 64};
    const FRect target(10, 20, 110, 220);  // 100 x 200
    std::vector<SpritePiece> all, first;
    buildSpritePiecesInRect(all, s, target, SDP_CLAMP, SDP_STRETCH);
    // CLAMP's unscaled piece, then STRETCH's piece.
    expectPieces(all, {{s, 1, 1, 10 + 18, 20 + 68}, {s, 100 / 64.0f, 100 / 64.0f, 10, 20 + 50}});
    bool single = false;
    buildSpritePiecesFillRect(first, s, target, SDP_CLAMP, SDP_STRETCH, single);
    EXPECT_TRUE(single);
    expectPieces(first, {{s, 1, 1, 10 + 18, 20 + 68}});

    std::vector<SpritePiece> tiles;
    // The flag is still true from the call before, so this also checks that the builder writes
    // false when it lays tiles.
    buildSpritePiecesFillRect(tiles, s, FRect(0, 0, 128, 64), SDP_REPEAT_INT, SDP_SCALE, single);
    EXPECT_FALSE(single);
    expectPieces(tiles, {{s, 1, 1, 0, 0}, {s, 1, 1, 64, 0}});
    // No STRETCH_NUMBER rules in a rectangle.
    std::vector<SpritePiece> none;
    buildSpritePiecesInRect(none, s, target, SDP_STRETCH_NUMBER, SDP_REPEAT);
    EXPECT_TRUE(none.empty());
}

TEST(SpritePieces, BadInputGivesNoOrFewPieces) {
    // An empty source has nothing to place.
    EXPECT_TRUE(pieces({5, 5, 5, 40}, 100, 100, SDP_REPEAT, SDP_REPEAT).empty());
    EXPECT_TRUE(pieces({5, 5, 40, 5}, 100, 100, SDP_SCALE, SDP_SCALE).empty());
    // A huge target is bounded instead of exhausting memory.
    auto many = pieces({0, 0, 1, 1}, 1e12f, 1.0f, SDP_REPEAT_INT, SDP_SCALE);
    // The target asks for 1e12 copies of one texel, so the limit on pieces has to hold before the
    // vector grows.
    EXPECT_LE(many.size(), 4096u);
    // Comparisons with NaN are false, so a loop bound or limit written the wrong way round could
    // let it through. The check is on the number of pieces, not on what they hold.
    auto nan = pieces({0, 0, 8, 8}, std::nanf(""), 8, SDP_REPEAT, SDP_REPEAT);
    EXPECT_LE(nan.size(), 4u);
}

}  // namespace
}  // namespace Orvo
