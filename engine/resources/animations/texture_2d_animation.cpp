/*
 * Plays a list of frames by moving one float position and drawing the frame it falls on. update
 * advances the position, and setPosition and loadState place it; getCurrentFrameIndex alone turns
 * it into an index, folding it by play type, so a looping position may run past the list. draw
 * takes that frame, lays it out like a single picture and cuts each textured part to the pieces
 * that result.
 */
#include "engine/resources/animations/texture_2d_animation.h"

#include <algorithm>
#include <utility>

#include "engine/core/math_helpers.h"
#include "engine/core/term.h"
#include "engine/resources/sprites/base_sprite.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"

namespace Orvo {

Texture2DAnimation::Texture2DAnimation(XMLNode& node) : NamedObject(node) { readConfig(node); }

Texture2DAnimation::Texture2DAnimation(const Texture2DAnimation& other)
    : NamedObject(other),
      frames_(other.frames_),
      playType_(other.playType_),
      speed_(other.speed_),
      position_(other.position_),
      width_(other.width_),
      height_(other.height_),
      playing_(other.playing_),
      reversed_(other.reversed_),
      description_(other.description_),
      reloadOnClone_(other.reloadOnClone_),
      privateTextures_(other.privateTextures_) {
    // The pointer was copied in the list above, so this object needs its own reference for the
    // destructor to release.
    if (privateTextures_) privateTextures_->addRef();
    // A reload throws away the copied frames, position and play state, so such a clone starts from
    // its description. Otherwise it gets its own copy of the speed term, which has a single owner.
    if (reloadOnClone_)
        reload();
    else if (other.speedTerm_)
        speedTerm_ = std::make_unique<Term>(*other.speedTerm_);
}

Texture2DAnimation::~Texture2DAnimation() {
    speedTerm_.reset();
    if (privateTextures_) privateTextures_->release();
    privateTextures_ = nullptr;
}

Texture2DAnimation* Texture2DAnimation::clone() const { return new Texture2DAnimation(*this); }

// Sets the values that hold where the description is silent. Speed counts frames per second, so 20
// shows each frame for 50 ms. description_ stays, since reload reads from it next.
void Texture2DAnimation::resetContent() {
    speedTerm_.reset();
    frames_.clear();
    width_ = 0.0f;
    height_ = 0.0f;
    playType_ = 0;
    speed_ = 20.0f;
    position_ = 0.0f;
    playing_ = false;
    reversed_ = false;
}

void Texture2DAnimation::reload() {
    resetContent();
    XMLNode copy(description_);
    readConfig(copy);
}

void Texture2DAnimation::play() {
    // Playing again while already playing neither rewinds nor signals.
    if (playing_) return;
    playing_ = true;
    started(*this);
}

void Texture2DAnimation::setReverse(bool reverse) {
    // The list itself is turned round and the position stays, so the picture can jump: with 5
    // frames, index 1 then shows what was frame 3.
    if (reverse != reversed_) std::reverse(frames_.begin(), frames_.end());
    reversed_ = reverse;
}

int32_t Texture2DAnimation::getCurrentFrameIndex() const {
    const int32_t n = static_cast<int32_t>(frames_.size());
    if (n == 0) return 0;
    // A speed term such as 0/0 or 1e30 leaves the position NaN or huge.
    const int32_t p = truncateToInt(position_);
    const bool bounce = (playType_ & PLAY_FORWARD_BACKWARD) != 0;
    int32_t t = 0;
    if (playType_ & PLAY_ONCE) {
        const int32_t limit = bounce ? 2 * n : n;
        t = std::max(-limit, std::min(limit, p));
    } else {
        // % keeps the sign in C++: with 4 frames, position -1 stays -1 here and the loop below
        // lifts it to 3.
        t = p % (bounce ? 2 * n : n);
    }
    // Folds the way back onto the list: with 4 frames, positions 0 to 7 show 0, 1, 2, 3, 3, 2, 1,
    // 0, so both end frames come twice.
    if (bounce && t >= n) t = 2 * n - t - 1;
    while (t < 0) t += n;
    return t;
}

const AnimationFrame& Texture2DAnimation::getCurrentFrame() {
    const int32_t index = getCurrentFrameIndex();
    // Catches an empty list, whose index is 0, and a play-once position equal to the frame count,
    // which loadState can set and which gives an index one past the end.
    if (index < 0 || index >= static_cast<int32_t>(frames_.size())) return emptyFrame_;
    return frames_[static_cast<size_t>(index)];
}

const AnimationFrame* Texture2DAnimation::getFrame(uint32_t index) const {
    return index < frames_.size() ? &frames_[index] : nullptr;
}

void Texture2DAnimation::update(double& seconds) {
    if (!playing_) return;
    float s = speed_;
    // The term is a factor on speed_, not a replacement: a term of 0.5 at speed 20 gives 10 frames
    // per second.
    if (speedTerm_) s = static_cast<float>(speedTerm_->evaluate()) * speed_;
    position_ += static_cast<float>(static_cast<double>(s) * seconds);

    const float n = static_cast<float>(frames_.size());
    const bool bounce = (playType_ & PLAY_FORWARD_BACKWARD) != 0;
    // Tested on the raw position, before the play-once limits below pull it back inside.
    if (position_ < 0.0f || position_ >= n * (bounce ? 2.0f : 1.0f)) ended(*this);

    if (!(playType_ & PLAY_ONCE)) return;
    // With 4 frames, a forward play-once run that reaches 4 is held at 3, the last frame. One that
    // bounces is held at 7 on reaching 8, which folds to frame 0.
    const float last = n - 1.0f;
    if (bounce) {
        if (position_ >= 2.0f * last + 2.0f)
            position_ = 2.0f * last + 1.0f;
        else if (position_ <= -2.0f * last - 2.0f)
            position_ = -2.0f * last - 1.0f;
    } else {
        if (position_ >= last + 1.0f)
            position_ = last;
        else if (position_ <= 0.0f)
            position_ = 0.0f;
    }
}

void Texture2DAnimation::setPosition(const float& position) {
    position_ = position;
    const float n = static_cast<float>(frames_.size());
    const bool bounce = (playType_ & PLAY_FORWARD_BACKWARD) != 0;
    if (position_ < 0.0f || position_ > n * (bounce ? 2.0f : 1.0f)) ended(*this);
    if (!(playType_ & PLAY_ONCE)) return;
    // Written without std::clamp: an empty list gives an inverted range.
    const float limit = (bounce ? 2.0f : 1.0f) * (n - 1.0f);
    // With no frames and no bounce the limit is -1 and this yields 1, which does no harm as
    // getCurrentFrameIndex returns 0 for an empty list.
    position_ = std::max(-limit, std::min(limit, position_));
}

void Texture2DAnimation::saveState(XMLNode& node) {
    node.addAttribute(L"PLAY", static_cast<int32_t>(playing_ ? 1 : 0));
    node.addAttribute(L"SPEED", speed_);
    node.addAttribute(L"PLAYTYPE", playType_);
    node.addAttribute(L"FRAME", position_);
}

// An absent attribute leaves its field as it was. The values are set directly, so neither started
// nor ended is signalled and the position is not limited.
void Texture2DAnimation::loadState(XMLNode& node) {
    if (const XMLAttribute* a = node.findAttribute(L"PLAY")) playing_ = a->getBool();
    if (const XMLAttribute* a = node.findAttribute(L"SPEED")) speed_ = a->getFloat();
    if (const XMLAttribute* a = node.findAttribute(L"PLAYTYPE")) playType_ = a->getUInt();
    if (const XMLAttribute* a = node.findAttribute(L"FRAME")) position_ = a->getFloat();
}

namespace {

// One axis of laying a sprite piece over a frame part, in fractions of the
// frame size.
struct AxisCut {
    float pieceStart, pieceEnd, partStart, partEnd;
    // Strictly greater, so pieces and parts that only touch at an edge do not count.
    bool overlaps() const { return std::min(pieceEnd, partEnd) - std::max(pieceStart, partStart) > 0.0f; }
};

// Trims the part's source to the piece, or moves the output when the part starts later. A piece
// from 0.25 to 0.75 over a part from 0 to 1 with source 0 to 200 leaves 50 to 150. A piece from 0
// to 1, 100 long at scale 2, over a part starting at 0.25 shifts by 50. The centre moves back by
// the same amount, so the rotation point stays in place.
void cutAxis(const AxisCut& cut, int32_t& sourceStart, int32_t& sourceEnd, float pieceExtent, float scale,
             float& position, float& centre) {
    // Measured before sourceStart moves, because the cut at the end needs the full extent as well.
    const float partExtent = static_cast<float>(sourceEnd - sourceStart);
    const float partSpan = cut.partEnd - cut.partStart;
    if (cut.pieceStart > cut.partStart) {
        sourceStart += truncateToInt((cut.pieceStart - cut.partStart) / partSpan * partExtent);
    } else {
        const float shift = (cut.partStart - cut.pieceStart) / (cut.pieceEnd - cut.pieceStart) * pieceExtent * scale;
        position += shift;
        centre -= shift;
    }
    if (cut.partEnd > cut.pieceEnd) sourceEnd -= truncateToInt((cut.partEnd - cut.pieceEnd) / partSpan * partExtent);
}

}  // namespace

void Texture2DAnimation::draw(BaseSprite& sprite, const SpriteDrawParams& params, uint32_t modeX, uint32_t modeY,
                              uint32_t color) {
    const AnimationFrame& frame = getCurrentFrame();
    const platform::gfx::Rect own{0, 0, truncateToInt(frame.width), truncateToInt(frame.height)};
    // Sizes are truncated, so a frame under one unit wide or high draws nothing; this also keeps
    // the divisions by w and h below from meeting zero.
    if (own.width() <= 0 || own.height() <= 0) return;
    std::vector<SpritePiece> pieces;
    buildSpritePieces(pieces, params, own, modeX, modeY);
    const float w = static_cast<float>(own.width());
    const float h = static_cast<float>(own.height());
    for (const SpritePiece& piece : pieces) {
        for (const AnimationFramePart& part : frame.parts) {
            // bottomRight counts from the far corner, so it is negative inside the frame: in a
            // frame 100 wide, 20 and -30 span 0.2 to 0.7.
            const AxisCut x{piece.source.left / w, piece.source.right / w, part.topLeft.x / w,
                            (w + part.bottomRight.x) / w};
            const AxisCut y{piece.source.top / h, piece.source.bottom / h, part.topLeft.y / h,
                            (h + part.bottomRight.y) / h};
            if (!x.overlaps() || !y.overlaps()) continue;
            // A fresh copy for each part, since cutAxis shifts the translation and centre and the
            // next part must start from the piece's own values.
            SpritePiece out = piece;
            out.source = part.source;
            cutAxis(x, out.source.left, out.source.right, static_cast<float>(piece.source.width()), piece.scale.x,
                    out.translation.x, out.rotationCenter.x);
            cutAxis(y, out.source.top, out.source.bottom, static_cast<float>(piece.source.height()), piece.scale.y,
                    out.translation.y, out.rotationCenter.y);
            DeviceTexturePtr texture;
            if (part.texture) texture = *part.texture.get()->getD3DTexture();
            sprite.DrawSprite2D(texture, &out.source, &out.scale, &out.rotationCenter, out.rotation, &out.translation,
                                &color);
        }
    }
}

}  // namespace Orvo
