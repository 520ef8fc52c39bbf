// Building animation frames from descriptions: texture grids, composed
// frames, frame order, texture lookup, random speeds and copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "animation_test_support.h"
#include "engine/resources/animations/texture_2d_animation.h"
#include "platform/os/text.h"

namespace {

using animtest::parse;
using Orvo::TexRect;
using Orvo::Texture2DAnimation;

// Lists the source rectangle of each frame in play order. A frame's source is its first part's
// rectangle, so one comparison with the result checks the number of frames, their order and the
// cell each one shows.
std::vector<TexRect> rects(const Texture2DAnimation& animation) {
    std::vector<TexRect> out;
    for (uint32_t i = 0; i < animation.getFrameCount(); ++i) out.push_back(animation.getFrame(i)->source);
    return out;
}

class AnimationFramesTest : public animtest::AnimationTest {
protected:
    // The node ends with this call, so whatever an animation needs later, for example to reload
    // itself for a clone, has to be kept by the animation. The unique_ptr deletes the object
    // directly and ignores its reference count; the last test uses new and release() because it
    // follows that count.
    std::unique_ptr<Texture2DAnimation> build(const std::wstring& text) {
        Orvo::XMLNode node = parse(text);
        return std::make_unique<Texture2DAnimation>(node);
    }
};

// Without RECT_START the cell size comes from the texture: the width divided by the columns, the
// height by the rows needed to hold the frames. 5 frames in 2 columns need 3 rows, so a 64 x 96
// texture gives 64 / 2 by 96 / 3 pixels. Cells are numbered along a row first, then downwards.
TEST_F(AnimationFramesTest, GridCells) {
    addTexture(L"sheet", 64, 96);
    struct Case {
        std::wstring params;
        std::vector<TexRect> frames;
    };
    // CUT_RAND moves the edges inwards: "1 2 3 4" on the whole sheet gives left 1, top 2, right 64
    // - 3 = 61 and bottom 96 - 4 = 92. REVERSE keeps the cells and turns their order round. With
    // RECT_START the size of the first cell is also the step: "4 8 20 24" is 16 x 16, so the
    // second cell starts at x 20 and the third at y 24.
    const std::vector<Case> cases = {
        // 5 frames in 2 columns: 3 rows of 32 x 32, the fifth at column 0, row 2.
        {L"ANZ_FRAMES=\"5\" SPALTEN=\"2\"",
         {{0, 0, 32, 32}, {32, 0, 64, 32}, {0, 32, 32, 64}, {32, 32, 64, 64}, {0, 64, 32, 96}}},
        // CUT_RAND 1: 30 x 30, one pixel inside each cell.
        {L"ANZ_FRAMES=\"5\" SPALTEN=\"2\" CUT_RAND=\"1\"",
         {{1, 1, 31, 31}, {33, 1, 63, 31}, {1, 33, 31, 63}, {33, 33, 63, 63}, {1, 65, 31, 95}}},
        // left, top/bottom, right, bottom
        {L"ANZ_FRAMES=\"1\" SPALTEN=\"1\" CUT_RAND=\"1 2 3 4\"", {{1, 2, 61, 92}}},
        {L"ANZ_FRAMES=\"3\" SPALTEN=\"2\" REVERSE=\"1\"", {{0, 48, 32, 96}, {32, 0, 64, 48}, {0, 0, 32, 48}}},
        // Zero or negative columns count as one column instead of dividing by zero.
        {L"ANZ_FRAMES=\"3\" SPALTEN=\"0\"", {{0, 0, 64, 32}, {0, 32, 64, 64}, {0, 64, 64, 96}}},
        {L"ANZ_FRAMES=\"2\" SPALTEN=\"-3\"", {{0, 0, 64, 48}, {0, 48, 64, 96}}},
        // RECT_START gives the first cell; missing values keep the texture's.
        {L"ANZ_FRAMES=\"3\" SPALTEN=\"2\" RECT_START=\"4 8 20 24\"",
         {{4, 8, 20, 24}, {20, 8, 36, 24}, {4, 24, 20, 40}}},
        {L"ANZ_FRAMES=\"2\" SPALTEN=\"2\" RECT_START=\"0 0 10\"", {{0, 0, 10, 96}, {10, 0, 20, 96}}},
        // Edges round halves away from zero: 64 / 3 = 21.33.
        {L"ANZ_FRAMES=\"3\" SPALTEN=\"3\"", {{0, 0, 21, 96}, {21, 0, 43, 96}, {43, 0, 64, 96}}},
        {L"ANZ_FRAMES=\"0\"", {}},
    };
    for (const Case& c : cases) {
        auto animation = build(L"<ANIMATION_2D NAME=\"a\"><FRAMES TEXTUR=\"sheet\"><FRAME_PARAMS " + c.params +
                               L"/></FRAMES></ANIMATION_2D>");
        EXPECT_EQ(rects(*animation), c.frames) << platform::os::wideToUtf8(c.params);
        for (uint32_t i = 0; i < animation->getFrameCount(); ++i) {
            const Orvo::AnimationFrame& frame = *animation->getFrame(i);
            ASSERT_EQ(frame.parts.size(), 1u);
            // The size of a grid frame is that of its cell after the cut: with CUT_RAND 1 the
            // frame is 30 wide although the columns are 32 apart.
            EXPECT_EQ(frame.width, static_cast<float>(frame.source.width()));
            EXPECT_EQ(frame.texture.get()->getName(), L"sheet");
        }
    }
}

// A missing and an empty TEXTUR both fall back to the animation's name. A TEXTUR that is given but
// not found does not: the third FRAMES below asks for "WALKER" and adds nothing, although the
// animation is called "walker" and that texture exists.
TEST_F(AnimationFramesTest, GridTextureLookup) {
    addTexture(L"walker", 32, 16);
    // Without FRAME_PARAMS the whole texture is one frame; without TEXTUR
    // the texture named like the animation is used.
    auto byName = build(L"<ANIMATION_2D NAME=\"walker\"><FRAMES/><FRAMES TEXTUR=\"\"/></ANIMATION_2D>");
    EXPECT_EQ(rects(*byName), (std::vector<TexRect>{{0, 0, 32, 16}, {0, 0, 32, 16}}));
    // A texture that is not found adds nothing; the lookup is exact.
    auto missing = build(L"<ANIMATION_2D NAME=\"walker\"><FRAMES TEXTUR=\"WALKER\"/></ANIMATION_2D>");
    EXPECT_EQ(missing->getFrameCount(), 0u);
    auto unnamed = build(L"<ANIMATION_2D NAME=\"other\"><FRAMES/></ANIMATION_2D>");
    EXPECT_EQ(unnamed->getFrameCount(), 0u);
}

// "shared" is in the global manager and "fromdevice" only in the manager of the D3DInterface, so
// two frames appear only if the lookup reaches both managers.
TEST_F(AnimationFramesTest, TexturesFromTheDeviceManagerAndPrivateOnesFirst) {
    addTexture(L"shared", 8, 8);
    auto* device = new Orvo::Texture2D();
    device->setName(L"fromdevice");
    // The texture has to be suspended before create, so that it gets its size without needing a
    // graphics device.
    device->suspend();
    device->create(4, 2, 1, 0, 21, 1);
    ASSERT_NE(Orvo::D3DInterface::getInstance().getTextureManager(), nullptr);
    Orvo::D3DInterface::getInstance().getTextureManager()->addTexture(device, true);
    auto animation = build(
        L"<ANIMATION_2D NAME=\"a\"><FRAMES TEXTUR=\"shared\"/><FRAMES TEXTUR=\"fromdevice\"/>"
        L"</ANIMATION_2D>");
    EXPECT_EQ(rects(*animation), (std::vector<TexRect>{{0, 0, 8, 8}, {0, 0, 4, 2}}));
}

// FRAME_SIZE sets the size of the frame on its own: the first frame is 40 x 20 although its first
// part cuts 29 x 38 pixels from the texture. Parts without a TEXTUR take the frame's, and TL and
// RB are read per part, a single value counting for both x and y.
TEST_F(AnimationFramesTest, ComposedFrames) {
    addTexture(L"base", 64, 64);
    addTexture(L"overlay", 16, 16);
    auto animation = build(
        LR"(<ANIMATION_2D NAME="a">
        <FRAME FRAME_SIZE="40 20" TEXTUR="base">
            <FRAME_PART TEX_RECT="1 2 30 40" TL="1" RB="-2 -3"/>
            <FRAME_PART TEXTUR="overlay" TEX_RECT="5"/>
            <FRAME_PART TEXTUR="missing" TEX_RECT="5 6"/>
            <FRAME_PART TEX_RECT="1 2 3"/>
        </FRAME>
        <FRAME FRAME_SIZE="7"/>
    </ANIMATION_2D>)");
    ASSERT_EQ(animation->getFrameCount(), 2u);
    const Orvo::AnimationFrame& frame = *animation->getFrame(0);
    EXPECT_EQ(frame.width, 40.0f);
    EXPECT_EQ(frame.height, 20.0f);
    ASSERT_EQ(frame.parts.size(), 4u);
    EXPECT_EQ(frame.parts[0].source, (TexRect{1, 2, 30, 40}));
    EXPECT_EQ(frame.parts[0].topLeft.x, 1.0f);
    EXPECT_EQ(frame.parts[0].topLeft.y, 1.0f);
    EXPECT_EQ(frame.parts[0].bottomRight.x, -2.0f);
    EXPECT_EQ(frame.parts[0].bottomRight.y, -3.0f);
    EXPECT_EQ(frame.parts[1].texture.get()->getName(), L"overlay");
    // A short TEX_RECT is filled up differently from a short RECT_START, which falls back to the
    // texture's edges. Here "5" becomes 5 0 5 0, "5 6" becomes 5 6 5 6 and "1 2 3" becomes 1 2 3
    // 3.
    EXPECT_EQ(frame.parts[1].source, (TexRect{5, 0, 5, 0}));
    // A part texture that is not found keeps the frame's.
    EXPECT_EQ(frame.parts[2].texture.get()->getName(), L"base");
    EXPECT_EQ(frame.parts[2].source, (TexRect{5, 6, 5, 6}));
    EXPECT_EQ(frame.parts[3].source, (TexRect{1, 2, 3, 3}));
    // The frame's texture and rectangle are the first part's.
    EXPECT_EQ(frame.texture.get()->getName(), L"base");
    EXPECT_EQ(frame.source, (TexRect{1, 2, 30, 40}));
    // One size value sets both; without parts there is no texture.
    const Orvo::AnimationFrame& bare = *animation->getFrame(1);
    EXPECT_EQ(bare.width, 7.0f);
    EXPECT_EQ(bare.height, 7.0f);
    // A frame without parts still counts as a frame, so code that reads frames has to expect a
    // null texture here.
    EXPECT_EQ(bare.texture.get(), nullptr);
}

// An entry is a frame number or a range "a - b", optionally preceded by "n x" to repeat it. A
// range whose first number is larger runs backwards, and both ends belong to it, so "0 - 2"
// followed by "2 - 0" shows frame 2 twice. An order that names no existing frame, such as "|5|"
// with 4 frames, leaves the animation empty instead of restoring the full list.
TEST_F(AnimationFramesTest, FrameOrderEntries) {
    addTexture(L"strip", 64, 16);
    struct Case {
        std::wstring entries;
        std::vector<int> frames;
    };
    const std::vector<Case> cases = {
        {LR"("|0 - 2|" "|2 - 0|")", {0, 1, 2, 2, 1, 0}},
        {LR"("|5|")", {}},
        {LR"("|3|" "|1|")", {3, 1}},
        {LR"("|3 x 2|")", {2, 2, 2}},
        {LR"("|2 x 1 - 3 - 0|")", {1, 2, 3, 1, 2, 3}},  // numbers after a second "-" are ignored
        {LR"("|0 - 9|")", {0, 1, 2, 3}},                // frames past the end are skipped
        {LR"("|2000000000 - 2|")", {3, 2}},
        {LR"("|-|")", {0, 1}},             // the range starts as 0 to 1
        {LR"("|rand 2 2 x 3|")", {3, 3}},  // equal bounds give the lower
    };
    for (const Case& c : cases) {
        auto animation = build(
            L"<ANIMATION_2D NAME=\"a\"><FRAMES TEXTUR=\"strip\"><FRAME_PARAMS ANZ_FRAMES=\"4\" "
            L"SPALTEN=\"4\"/></FRAMES><ORDER>" +
            c.entries + L"</ORDER></ANIMATION_2D>");
        std::vector<int> got;
        // The strip has 4 cells of 16 pixels in one row, so the left edge divided by 16 is the
        // number of the frame.
        for (const TexRect& r : rects(*animation)) got.push_back(r.left / 16);
        EXPECT_EQ(got, c.frames) << platform::os::wideToUtf8(c.entries);
    }
}

// Numbers in an ORDER inside FRAME_PARAMS count from the first frame of that grid. "|3|" is
// therefore the strip's cell at x 48, not the fourth frame of the animation, which would be the
// cell at x 32. The frame from "other" stays in front, and strip cell 2, which the order does not
// name, drops out.
TEST_F(AnimationFramesTest, GridOrderReordersOnlyTheGridsFrames) {
    addTexture(L"strip", 64, 16);
    addTexture(L"other", 8, 8);
    auto animation = build(
        LR"(<ANIMATION_2D NAME="a"><FRAMES TEXTUR="other"/>
        <FRAMES TEXTUR="strip"><FRAME_PARAMS ANZ_FRAMES="4" SPALTEN="4"><ORDER> "|3|" "|0 - 1|" </ORDER>
        </FRAME_PARAMS></FRAMES></ANIMATION_2D>)");
    EXPECT_EQ(rects(*animation),
              (std::vector<TexRect>{{0, 0, 8, 8}, {48, 0, 64, 16}, {0, 0, 16, 16}, {16, 0, 32, 16}}));
}

TEST_F(AnimationFramesTest, HugeRepetitionCountsAreCut) {
    addTexture(L"strip", 64, 16);
    auto animation = build(
        L"<ANIMATION_2D NAME=\"a\"><FRAMES TEXTUR=\"strip\"><FRAME_PARAMS ANZ_FRAMES=\"4\" "
        L"SPALTEN=\"4\"/></FRAMES><ORDER>\"|2000000000 x 0 - 2000000000|\"</ORDER></ANIMATION_2D>");
    // The bound applies to the finished list, not to the repetitions: with 4 valid frames per
    // round it is reached after 16384 rounds.
    EXPECT_EQ(animation->getFrameCount(), 65536u);
    // Repeating a range that names no frame must not spin through the count.
    auto empty = build(
        L"<ANIMATION_2D NAME=\"b\"><FRAMES TEXTUR=\"strip\"><FRAME_PARAMS ANZ_FRAMES=\"4\" "
        L"SPALTEN=\"4\"/></FRAMES><ORDER>\"|2000000000 x 7 - 9|\" \"|1|\"</ORDER></ANIMATION_2D>");
    // The entry after the empty range is still read, so the list holds exactly the frame named by
    // "|1|".
    EXPECT_EQ(empty->getFrameCount(), 1u);
}

// A damaged ANZ_FRAMES once allocated billions of frames; the grids of one
// animation now stop at the same bound as a frame order.
TEST_F(AnimationFramesTest, HugeGridCountsAreCut) {
    addTexture(L"strip", 64, 16);
    struct Case {
        std::wstring grids;
        uint32_t frames;
    };
    // The bound is shared by the grids of one animation: 40000 + 40000 frames end at 65536, not at
    // 80000. A reversed grid is cut as well, and once the bound is reached a later FRAMES adds
    // nothing, not even its single frame. A negative count gives no frames.
    const Case cases[] = {
        {L"<FRAMES TEXTUR=\"strip\"><FRAME_PARAMS ANZ_FRAMES=\"2000000000\"/></FRAMES>", 65536},
        {L"<FRAMES TEXTUR=\"strip\"><FRAME_PARAMS ANZ_FRAMES=\"40000\"/></FRAMES>"
         L"<FRAMES TEXTUR=\"strip\"><FRAME_PARAMS ANZ_FRAMES=\"40000\"/></FRAMES>",
         65536},
        {L"<FRAMES TEXTUR=\"strip\"><FRAME_PARAMS ANZ_FRAMES=\"2000000000\" REVERSE=\"1\"/></FRAMES>"
         L"<FRAMES TEXTUR=\"strip\"/>",
         65536},
        {L"<FRAMES TEXTUR=\"strip\"><FRAME_PARAMS ANZ_FRAMES=\"-5\"/></FRAMES>", 0},
    };
    for (const Case& c : cases) {
        auto animation = build(L"<ANIMATION_2D NAME=\"a\">" + c.grids + L"</ANIMATION_2D>");
        EXPECT_EQ(animation->getFrameCount(), c.frames) << platform::os::wideToUtf8(c.grids);
    }
}

// Edges from absurd numbers saturate at the int range instead of
// converting undefined.
TEST_F(AnimationFramesTest, AbsurdEdgesSaturate) {
    addTexture(L"sheet", 64, 64);
    struct Case {
        std::wstring params;
        TexRect rect;
    };
    // A single CUT_RAND value applies to all four edges: 0 + 1e30 saturates upwards for left and
    // top, 64 - 1e30 downwards for right and bottom, which leaves an inverted rectangle. With two
    // values the first belongs to left and right, the second to top and bottom, so -1e30 pushes
    // left down and right up while 1e30 does the opposite to top and bottom.
    const Case cases[] = {
        {L"RECT_START=\"1e30 -1e30 1e30 -1e30\"", {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN}},
        {L"CUT_RAND=\"1e30\"", {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}},
        {L"RECT_START=\"0 0 64 64\" CUT_RAND=\"-1e30 1e30\"", {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN}},
    };
    for (const Case& c : cases) {
        auto animation = build(L"<ANIMATION_2D NAME=\"a\"><FRAMES TEXTUR=\"sheet\"><FRAME_PARAMS " + c.params +
                               L"/></FRAMES></ANIMATION_2D>");
        EXPECT_EQ(rects(*animation), std::vector<TexRect>{c.rect}) << platform::os::wideToUtf8(c.params);
    }
    auto framed = build(
        L"<ANIMATION_2D NAME=\"b\"><FRAME TEXTUR=\"sheet\"><FRAME_PART TEX_RECT=\"1e30 -1e30 "
        L"nan 5\"/></FRAME></ANIMATION_2D>");
    ASSERT_EQ(framed->getFrameCount(), 1u);
    // NaN has no nearest integer and becomes 0; the valid 5 next to it is kept.
    EXPECT_EQ(framed->getFrame(0)->source, (TexRect{INT32_MAX, INT32_MIN, 0, 5}));
}

// A speed term such as 0/0 or 1e30 leaves the play position NaN or huge;
// the frame index still names a frame (or the end of a played-once list).
TEST_F(AnimationFramesTest, BrokenSpeedTermsKeepTheFrameIndexInRange) {
    addTexture(L"strip", 64, 16);
    const wchar_t* terms[] = {L"0/0", L"1e30", L"0-1e30"};
    // Each play type treats the end of the list in its own way, so each is combined with each
    // broken term.
    const wchar_t* playTypes[] = {L"", L"ONCE", L"FORWARD_BACKWARD", L"ONCE FORWARD_BACKWARD"};
    for (const wchar_t* term : terms) {
        for (const wchar_t* playType : playTypes) {
            auto animation = build(std::wstring(L"<ANIMATION_2D NAME=\"a\" PLAY=\"1\" ANIMSPEED_TERM=\"") + term +
                                   L"\" PLAY_TYPE=\"" + playType +
                                   L"\"><FRAMES TEXTUR=\"strip\"><FRAME_PARAMS ANZ_FRAMES=\"4\" "
                                   L"SPALTEN=\"4\"/></FRAMES></ANIMATION_2D>");
            // Both updates go to the same animation, so the second one starts from the position
            // that the first has already broken.
            for (double seconds : {1.0, 1e30}) {
                animation->update(seconds);
                const int32_t index = animation->getCurrentFrameIndex();
                EXPECT_GE(index, 0) << platform::os::wideToUtf8(term) << " " << platform::os::wideToUtf8(playType);
                // The strip has frames 0 to 3. Index 4 is accepted because a list that is played
                // once may rest on its end, one past the last frame.
                EXPECT_LE(index, 4) << platform::os::wideToUtf8(term) << " " << platform::os::wideToUtf8(playType);
            }
        }
    }
}

TEST_F(AnimationFramesTest, RandomRepetitionsStayInTheirBounds) {
    addTexture(L"strip", 64, 16);
    std::set<uint32_t> counts;
    // "rand 2 5" draws 2, 3 or 4, the upper bound being excluded. If the three are equally likely,
    // 60 builds miss one of them with a chance of about 3 * (2/3)^60, below one in a billion, so
    // the exact comparison of the set at the end is stable.
    for (int i = 0; i < 60; ++i) {
        auto animation = build(
            L"<ANIMATION_2D NAME=\"a\"><FRAMES TEXTUR=\"strip\"><FRAME_PARAMS ANZ_FRAMES=\"4\" "
            L"SPALTEN=\"4\"/></FRAMES><ORDER>\"|rand 2 5 x 3 - 1|\"</ORDER></ANIMATION_2D>");
        const std::vector<TexRect> r = rects(*animation);
        ASSERT_EQ(r.size() % 3, 0u);
        // Each round plays 3, 2, 1. The check on the remainder above shows that the list never
        // stops in the middle of a round.
        for (size_t k = 0; k < r.size(); ++k) EXPECT_EQ(r[k].left / 16, 3 - static_cast<int>(k % 3));
        counts.insert(static_cast<uint32_t>(r.size() / 3));
    }
    EXPECT_EQ(counts, (std::set<uint32_t>{2, 3, 4}));
}

TEST_F(AnimationFramesTest, RandomSpeedIsDrawnAgainOnlyForReloadingClones) {
    addTexture(L"strip", 64, 16);
    auto copied = build(L"<ANIMATION_2D NAME=\"a\" ANIMSPEED=\"10 20\"><FRAMES TEXTUR=\"strip\"/></ANIMATION_2D>");
    EXPECT_GE(copied->getSpeed(), 10.0f);
    EXPECT_LE(copied->getSpeed(), 20.0f);
    // A plain clone takes over the speed that was drawn when the original was built; a new draw
    // would almost surely differ.
    std::unique_ptr<Texture2DAnimation> same(copied->clone());
    EXPECT_EQ(same->getSpeed(), copied->getSpeed());

    auto reloading = build(
        L"<ANIMATION_2D NAME=\"b\" ANIMSPEED=\"10 20\" RELOAD_ON_CLONE=\"1\">"
        L"<FRAMES TEXTUR=\"strip\"/></ANIMATION_2D>");
    std::set<float> speeds;
    for (int i = 0; i < 8; ++i) {
        std::unique_ptr<Texture2DAnimation> clone(reloading->clone());
        EXPECT_GE(clone->getSpeed(), 10.0f);
        EXPECT_LE(clone->getSpeed(), 20.0f);
        // Reloading has to replace the frames. A clone that first copied them and then read the
        // description again would have 2.
        EXPECT_EQ(clone->getFrameCount(), 1u);
        speeds.insert(clone->getSpeed());
    }
    // Eight draws from 10 to 20 that all gave the same value would mean that the clones do not
    // draw again.
    EXPECT_GT(speeds.size(), 1u);
}

TEST_F(AnimationFramesTest, ClonesPlayOnTheirOwnAndKeepTheirTextures) {
    Orvo::Texture2D* strip = addTexture(L"strip", 64, 16);
    Orvo::XMLNode node = parse(
        L"<ANIMATION_2D NAME=\"t\" ANIMSPEED_TERM=\"3\"><FRAMES TEXTUR=\"strip\"><FRAME_PARAMS ANZ_FRAMES=\"4\" "
        L"SPALTEN=\"4\"/></FRAMES></ANIMATION_2D>");
    // Held by a raw pointer, because the template is to go through release() and not through
    // delete.
    auto* templ = new Texture2DAnimation(node);
    // Counts the manager's one reference and those of the template's frames, so refs - 1 is the
    // template's share. With 4 frames at two references each, refs is 9, and 17 while the copy
    // exists too.
    const int32_t refs = strip->getRefCount();

    struct Ends : sigslot::has_slots<> {
        void onEnded(Texture2DAnimation&) { ++count; }
        int count = 0;
    } ends;
    // Only the template is connected; the counter stays 0 as long as clone() does not carry the
    // connection over.
    templ->ended.connect(&ends, &Ends::onEnded);

    Texture2DAnimation* copy = templ->clone();
    EXPECT_EQ(copy->getName(), L"t");
    EXPECT_NE(copy->getID(), templ->getID());
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_TRUE(copy->hasSpeedTerm());
    // Each frame and its part hold a reference: the copy holds as many as the template.
    EXPECT_EQ(strip->getRefCount(), refs + (refs - 1));

    // The copy's signals start unconnected and its position is its own.
    copy->play();
    double step = 10.0;
    copy->update(step);
    EXPECT_EQ(ends.count, 0);
    // Beyond 4 the position has run past the number of frames, while the template, which shares
    // nothing of the play state, stands at 0.
    EXPECT_GT(copy->getPosition(), 4.0f);
    EXPECT_FLOAT_EQ(templ->getPosition(), 0.0f);
    EXPECT_FALSE(templ->isPlaying());

    // The template goes; the copy still holds its frames' textures.
    templ->release();
    EXPECT_EQ(strip->getRefCount(), refs);
    // Drops the manager's reference, so from here the texture lives only through the copy's
    // frames. The raw pointer strip stays valid until the copy is released below.
    Orvo::TextureManager::resetForTests();
    EXPECT_EQ(strip->getRefCount(), refs - 1);
    EXPECT_EQ(copy->getCurrentFrame().texture.get(), strip);
    copy->release();
}

}  // namespace
