/*
 * Holds one element of a story sequence, a picture with further animations over it, a text, sounds
 * and an emitter, and moves it between the rectangles, texture parts and colours listed for it.
 * Reading copies the template first and then lays the node's own data over it. The use methods aim
 * a blend at a list entry, update advances the blends and animations, and draw turns the current
 * values into screen rectangles and colours. Rectangles are fractions of the window or of the
 * part-part this one is relative to. Sound cues and emitters are obtained through replaceable
 * hooks.
 */
#include "game/progress/story/story_part_part.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/xml_node.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_drawer.h"
#include "engine/resources/fonts/font_draw_interface.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/resources/fonts/font_style.h"
#include "engine/resources/language_manager.h"
#include "engine/resources/sprites/base_sprite.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/runtime/sound/playing_sound_cue.h"
#include "engine/runtime/sound/sound_banks.h"
#include "engine/runtime/sound/sound_interface.h"
#include "platform/os/test_reset.h"

namespace Solitaire {

using platform::math::Color;
using platform::math::Vector2;
using platform::math::Vector4;

namespace {

// Without a sound interface or default soundbank a cue gives null. The emitter hook returns an
// empty pointer, so startEmitter has no effect until another hook is set. drawEmitted gets no
// function here; StoryPart::drawIntoWindow tests it before the call.
StoryHooks storyPartPartDefaultHooks() {
    StoryHooks hooks;
    hooks.playCue = [](const std::wstring& cue) -> Orvo::PlayingSoundCue* {
        Orvo::SoundInterface* sound = Orvo::SoundInterface::existingInstance();
        Orvo::Soundbank* bank = sound ? sound->getDefaultSoundbank() : nullptr;
        return bank ? bank->playCue(cue, true) : nullptr;
    };
    hooks.spawnEmitter = [](const std::wstring&, const Vector2&) { return std::shared_ptr<StoryEmitter>(); };
    return hooks;
}

StoryHooks& storyPartPartHooks() {
    // Built at the first call, so the hooks can be reached whatever the order in which globals are
    // initialised.
    static StoryHooks hooks = storyPartPartDefaultHooks();
    return hooks;
}

// A copy of a named animation that plays on its own; null when unknown.
Orvo::Ref<Orvo::Texture2DAnimation> storyPartPartCloneAnimation(const std::wstring& name) {
    Orvo::Texture2DAnimation* shared = Orvo::TextureManager::getInstance()->getAnimation(name);
    if (!shared) return {};
    return Orvo::Ref<Orvo::Texture2DAnimation>::adopt(shared->clone());
}

// Takes f as left, top, right, bottom in fractions of r. For r from 100 to 300 across and 50 to
// 150 down, f = (0.25, 0, 0.75, 0.5) gives 150 to 250 and 50 to 100. Fractions below 0 or above 1
// reach outside r.
Orvo::FRect storyPartPartSubRect(const Orvo::FRect& r, const Vector4& f) {
    const float w = r.x_max - r.x_min;
    const float h = r.y_max - r.y_min;
    return Orvo::FRect(r.x_min + w * f.x, r.y_min + h * f.y, r.x_min + w * f.z, r.y_min + h * f.w);
}

bool storyPartPartIsChild(const Orvo::XMLNode& child, const wchar_t* name) { return child.name == name; }

// A picture scaled over `target` (both axes SDP_SCALE) draws only what lies
// in the sequence's frame: the target is cut to the frame and its source in
// the same proportion, so a part that slides in from beyond the frame shows
// its inner side only. Other draw modes are drawn as they are. False when
// nothing of the picture lies in the frame.
bool storyPartPartCutToFrame(Orvo::FRect& target, Orvo::TexRect& source, const Orvo::FRect& frame, uint32_t modeX,
                             uint32_t modeY) {
    if (modeX != Orvo::SDP_SCALE || modeY != Orvo::SDP_SCALE) return true;
    const float w = target.x_max - target.x_min;
    const float h = target.y_max - target.y_min;
    const Orvo::FRect cut(std::max(target.x_min, frame.x_min), std::max(target.y_min, frame.y_min),
                          std::min(target.x_max, frame.x_max), std::min(target.y_max, frame.y_max));
    // Written as a negated test so that NaN sizes fail too. An empty or mirrored target ends here,
    // before its size is used as a divisor below.
    if (!(w > 0.0f && h > 0.0f) || cut.x_min >= cut.x_max || cut.y_min >= cut.y_max) return false;
    const float sw = static_cast<float>(source.right - source.left);
    const float sh = static_cast<float>(source.bottom - source.top);
    // Turns a share of the target into a source pixel, rounded to the nearest. A target from -100
    // to 100 in a frame from 0 to 800 is cut to 0 to 100; the shares are 0.5 and 1, so a source
    // from 0 to 64 becomes 32 to 64 and the picture keeps its scale.
    const auto at = [](int32_t from, float length, float share) {
        return from + static_cast<int32_t>(std::lround(length * share));
    };
    Orvo::TexRect inner;
    inner.left = at(source.left, sw, (cut.x_min - target.x_min) / w);
    inner.right = at(source.left, sw, (cut.x_max - target.x_min) / w);
    inner.top = at(source.top, sh, (cut.y_min - target.y_min) / h);
    inner.bottom = at(source.top, sh, (cut.y_max - target.y_min) / h);
    target = cut;
    source = inner;
    return true;
}

}  // namespace

ORVO_REGISTER_TEST_RESET(EngineState, [] { Solitaire::resetStoryHooks(); })

StoryHooks& storyHooks() { return storyPartPartHooks(); }

void resetStoryHooks() { storyPartPartHooks() = storyPartPartDefaultHooks(); }

// Null does not mean failure when release is true: the cue plays on and its handle has been given
// back. With release false the caller owns the handle and has to release it. An empty name or an
// unset hook starts nothing.
Orvo::PlayingSoundCue* startSoundCue(const std::wstring& cue, bool release) {
    if (cue.empty() || !storyHooks().playCue) return nullptr;
    Orvo::PlayingSoundCue* playing = storyHooks().playCue(cue);
    if (playing && release) {
        playing->release();
        return nullptr;
    }
    return playing;
}

// The animation is cloned, not shared, because update changes its speed and frame; two part-parts
// from one template would otherwise drive each other. The speed curve is copied with its present
// time.
StoryAnimation::StoryAnimation(const StoryAnimation& other)
    : rect(other.rect),
      drawModeX(other.drawModeX),
      drawModeY(other.drawModeY),
      useSpeedCurve(other.useSpeedCurve),
      loop(other.loop),
      speedCurve(other.speedCurve) {
    if (other.animation) animation = Orvo::Ref<Orvo::Texture2DAnimation>::adopt(other.animation->clone());
}

void StoryAnimation::readConfig(const Orvo::XMLNode& node) {
    speedCurve.active = true;
    if (const Orvo::XMLAttribute* name = node.findAttribute(L"ANIMATION"))
        animation = storyPartPartCloneAnimation(name->getValue());
    readStoryDrawMode(node, L"DRAW_PARAM_X", drawModeX);
    readStoryDrawMode(node, L"DRAW_PARAM_Y", drawModeY);
    if (const Orvo::XMLNode* position = node.getChild(L"POSITION")) readStoryRect(*position, rect);
    const Orvo::XMLNode* speed = node.getChild(L"ANIMATION_SPEED");
    // Without this node no speed is set by the curve code here and the other settings stay as
    // read.
    if (!speed) return;
    Orvo::readAttributeFlag(*speed, L"LOOP", loop);
    // The node's presence turns the curve on; USE can turn it off again, and its keys are read all
    // the same.
    useSpeedCurve = true;
    Orvo::readAttributeFlag(*speed, L"USE", useSpeedCurve);
    speedCurve.keys.clear();
    for (const auto& child : speed->children) {
        if (!storyPartPartIsChild(*child, L"VALUE_DELTATIME")) continue;
        // A key without VALUE gets 12, which update passes to setSpeed, and one without DELTA_TIME
        // takes no time.
        StoryRange value{12.0f, 12.0f};
        StoryRange delta{0.0f, 0.0f};
        readStoryRange(*child, L"VALUE", value);
        readStoryRange(*child, L"DELTA_TIME", delta);
        // Each key carries the time to the one after it.
        speedCurve.keys.push_back({value.draw(), delta.draw()});
    }
    // Needs the complete keys. update compares the curve's time with this total to find the end of
    // a loop.
    speedCurve.calcTotalTime();
    speedCurve.setTime(0.0f);
}

StoryPartPart::StoryPartPart(const std::wstring& name) : Orvo::NamedObject(name) {
    rectBlend_.active = true;
    // The whole texture and opaque white: a part-part without TEX_RECT or COLOR shows its picture
    // uncut and untinted. active is set after the assignment because that replaces the whole
    // blend.
    texBlend_ = Orvo::Interpolation<Vector4, float>(Vector4(0.0f, 0.0f, 1.0f, 1.0f));
    texBlend_.active = true;
    colorBlend_ = Orvo::Interpolation<Color, float>(Color(1.0f, 1.0f, 1.0f, 1.0f));
    colorBlend_.active = true;
}

// The other constructor prepares the blends first, since read already aims them at their first
// entries.
StoryPartPart::StoryPartPart(Orvo::XMLNode& node, const TemplateLookup& findTemplate) : StoryPartPart(std::wstring()) {
    Orvo::NamedObject::readConfig(node);
    read(node, findTemplate);
}

// Gives back the cue handles still held; they are plain pointers and would not be released
// otherwise.
StoryPartPart::~StoryPartPart() { stopSounds(); }

// The template comes first so that the node can override it. Attributes replace the copied value,
// but positions, texture rectangles, colours, sounds and animations are appended: with two
// positions in the template, the node's own first POSITION gets index 2, and index 0 still means
// the template's.
void StoryPartPart::read(Orvo::XMLNode& node, const TemplateLookup& findTemplate) {
    if (const Orvo::XMLAttribute* vorlage = node.findAttribute(L"VORLAGE")) {
        StoryPartPart* source = findTemplate ? findTemplate(vorlage->getValue()) : nullptr;
        // Copying from itself is refused, as copyFromVorlage clears its lists before it reads the
        // other's.
        if (source && source != this) copyFromVorlage(*source);
    }
    if (const Orvo::XMLAttribute* name = node.findAttribute(L"ANIMATION"))
        animation_ = storyPartPartCloneAnimation(name->getValue());
    readStoryDrawMode(node, L"DRAW_PARAM_X", drawModeX_);
    readStoryDrawMode(node, L"DRAW_PARAM_Y", drawModeY_);
    for (const auto& child : node.children) {
        if (storyPartPartIsChild(*child, L"POSITION")) positions_.push_back(StoryPosition::create(*child));
    }
    for (const auto& child : node.children) {
        if (!storyPartPartIsChild(*child, L"TEX_RECT")) continue;
        // Plain numbers; W and H always extend from L and T.
        Vector4 rect(0.0f, 0.0f, 1.0f, 1.0f);
        readStoryFraction(*child, L"L", rect.x);
        readStoryFraction(*child, L"T", rect.y);
        readStoryFraction(*child, L"R", rect.z);
        readStoryFraction(*child, L"B", rect.w);
        float size = 0.0f;
        // Read after R and B, so a size wins over an edge: L 0.25 with W 0.5 ends at 0.75 whatever
        // R says.
        if (readStoryFraction(*child, L"W", size)) rect.z = rect.x + size;
        if (readStoryFraction(*child, L"H", size)) rect.w = rect.y + size;
        texRects_.push_back(rect);
    }
    for (const auto& child : node.children) {
        if (storyPartPartIsChild(*child, L"COLOR")) colors_.push_back(StoryColor::create(*child));
    }
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"RELATIV_TO")) relativeToName_ = a->getValue();
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"TEXT_ID")) textId_ = a->getValue();
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"FONT_STYLE")) fontStyle_ = a->getValue();
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"FONT_NAME")) fontName_ = a->getValue();
    Orvo::readAttributeFlag(node, L"VISIBLE", visible_);
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"PARTIKEL_EMITTER")) emitterName_ = a->getValue();
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"PARTIKEL_START_POS")) {
        const std::vector<std::wstring> words = Orvo::splitAtBlanks(a->getValue());
        if (!words.empty()) {
            // One number serves both axes; a second one replaces y.
            emitterStart_.x = emitterStart_.y = Orvo::XMLProperty(words[0]).getFloat();
            if (words.size() > 1) emitterStart_.y = Orvo::XMLProperty(words[1]).getFloat();
        }
    }
    if (const Orvo::XMLNode* sounds = node.getChild(L"SOUNDS")) {
        for (const auto& value : sounds->values) soundCues_.push_back(value->getValue());
    }
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"MUSIK")) music_ = a->getValue();
    if (const Orvo::XMLNode* text = node.getChild(L"TEXT_RECT")) readStoryRect(*text, textRect_);
    for (const auto& child : node.children) {
        if (!storyPartPartIsChild(*child, L"ANIMATION")) continue;
        auto animation = std::make_unique<StoryAnimation>();
        animation->readConfig(*child);
        animations_.push_back(std::move(animation));
    }
    // Speed 0 puts the part-part on its first entries at once. This has to wait until the lists
    // are filled, as an index beyond the end is ignored.
    if (!positions_.empty()) useDrawRect(0, 0.0f, 0.0f, 0.0f);
    if (!texRects_.empty()) useTexRect(0, 0.0f);
    if (!colors_.empty()) useColor(0, 0.0f);
}

// The name is left alone, and so are the running emitter and the cue handles: those belong to the
// source, and a copied handle would be released twice. Positions and colours are cloned because
// update changes them. The link is taken as it stands; StoryPart::resolveLinks sets it anew.
void StoryPartPart::copyFromVorlage(const StoryPartPart& other) {
    emitterName_ = other.emitterName_;
    emitterStart_ = other.emitterStart_;
    soundCues_ = other.soundCues_;
    music_ = other.music_;
    positions_.clear();
    for (const auto& position : other.positions_) positions_.push_back(position->clone());
    colors_.clear();
    for (const auto& color : other.colors_) colors_.push_back(color->clone());
    texRects_ = other.texRects_;
    visible_ = other.visible_;
    drawModeX_ = other.drawModeX_;
    drawModeY_ = other.drawModeY_;
    animation_ = other.animation_ ? Orvo::Ref<Orvo::Texture2DAnimation>::adopt(other.animation_->clone())
                                  : Orvo::Ref<Orvo::Texture2DAnimation>();
    textId_ = other.textId_;
    fontName_ = other.fontName_;
    fontStyle_ = other.fontStyle_;
    rectBlend_ = other.rectBlend_;
    texBlend_ = other.texBlend_;
    colorBlend_ = other.colorBlend_;
    positionIndex_ = other.positionIndex_;
    overshootPercent_ = other.overshootPercent_;
    overshootTime_ = other.overshootTime_;
    rectAtChange_ = other.rectAtChange_;
    colorIndex_ = other.colorIndex_;
    colorAtChange_ = other.colorAtChange_;
    animations_.clear();
    for (const auto& animation : other.animations_) animations_.push_back(std::make_unique<StoryAnimation>(*animation));
    textRect_ = other.textRect_;
    relativeToName_ = other.relativeToName_;
    relativeTo_ = other.relativeTo_;
}

// Rebuilds the path from the rectangle at the last change to the target. An overshoot adds a key
// beyond the target and one back on it, each given half of overshootTime_.
void StoryPartPart::loadRectKeys(const Vector4& target) {
    rectBlend_.keys.clear();
    rectBlend_.addKey(rectAtChange_, 0.0f, true);
    rectBlend_.addKey(target, 1.0f, true);
    if (overshootPercent_ != 0.0f && overshootTime_ > 0.0f) {
        // Going from 0 to 0.5 with 10 percent gives 0.5 * 1.1 = 0.55. A negative percentage stays
        // short of the target instead: -10 gives 0.45.
        const Vector4 over = rectAtChange_ + (target - rectAtChange_) * (overshootPercent_ / 100.0f + 1.0f);
        rectBlend_.addKey(over, overshootTime_ * 0.5f, true);
        rectBlend_.addKey(target, overshootTime_ * 0.5f, true);
    }
}

void StoryPartPart::useDrawRect(uint32_t index, float speed, float overshootPercent, float overshootTime) {
    if (index >= positions_.size()) return;
    positionIndex_ = static_cast<int32_t>(index);
    overshootPercent_ = overshootPercent;
    overshootTime_ = overshootTime;
    // The present rectangle becomes the start, so a change in the middle of a move does not jump.
    // It has to be taken before loadRectKeys clears the keys it is computed from.
    rectAtChange_ = rectBlend_.getValue();
    loadRectKeys(positions_[index]->getValue());
    if (speed <= 0.0f) {
        // The end of the path, behind an overshoot, so a jump lands on the target itself.
        rectBlend_.setTime(rectBlend_.totalTime);
    } else {
        rectBlend_.setTime(0.0f);
        rectBlend_.speed = speed;
    }
}

// Follows a target that moves by itself: the path is rebuilt to its new value while start and
// elapsed time stay, so the blend goes on where it was. positionIndex_ must be valid; update
// checks it before the call.
void StoryPartPart::refreshDrawRect() {
    const float time = rectBlend_.time;
    loadRectKeys(positions_[static_cast<size_t>(positionIndex_)]->getValue());
    rectBlend_.setTime(time);
}

void StoryPartPart::useColor(uint32_t index, float speed) {
    if (index >= colors_.size()) return;
    colorIndex_ = static_cast<int32_t>(index);
    // Kept as the fixed start for update, which sets the range again whenever the target colour
    // changes by itself. Starting from the current value each time would bend the blend.
    colorAtChange_ = colorBlend_.value;
    colorBlend_.setRange(colorBlend_.value, colors_[index]->getValue(), 0.0f);
    if (speed <= 0.0f)
        colorBlend_.setProgress(1.0f);
    else
        colorBlend_.speed = speed;
}

// Needs no remembered start, unlike useColor: the texture rectangles are fixed values and the
// range is set once.
void StoryPartPart::useTexRect(uint32_t index, float speed) {
    if (index >= texRects_.size()) return;
    texBlend_.setRange(texBlend_.value, texRects_[index], 0.0f);
    if (speed <= 0.0f)
        texBlend_.setProgress(1.0f);
    else
        texBlend_.speed = speed;
}

void StoryPartPart::update(float dt) {
    // A negative index becomes a huge unsigned number, so the one comparison below rejects it as
    // well.
    const auto position = static_cast<size_t>(positionIndex_);
    if (position < positions_.size() && !positions_[position]->isStatic()) {
        positions_[position]->update(dt);
        refreshDrawRect();
    }
    const auto colorIndex = static_cast<size_t>(colorIndex_);
    if (colorIndex < colors_.size() && !colors_[colorIndex]->isStatic()) {
        colors_[colorIndex]->update(dt);
        // Keeps start and progress and exchanges the target alone; at progress 1 the colour simply
        // follows the target.
        colorBlend_.setRange(colorAtChange_, colors_[colorIndex]->getValue(), colorBlend_.progress);
    }
    if (rectBlend_.active) rectBlend_.step(rectBlend_.speed * dt);
    colorBlend_.update(dt);
    texBlend_.update(dt);
    // While hidden, the blends above run on but the animations stand still and resume at the same
    // frame.
    if (!visible_) return;
    double seconds = dt;
    if (animation_) animation_->update(seconds);
    for (const auto& entry : animations_) {
        if (!entry->animation) continue;
        if (entry->useSpeedCurve) {
            Orvo::MultiInterpolation<float, float>& curve = entry->speedCurve;
            curve.step(curve.speed * dt);
            // Starts again at exactly 0 and drops the excess: with a total of 2.0, a time of 2.1
            // becomes 0, not 0.1.
            if (entry->loop && curve.time >= curve.totalTime) curve.setTime(0.0f);
            // Set before the animation's own update, so the new speed already counts for this
            // step.
            entry->animation->setSpeed(curve.getValue());
        }
        double step = dt;
        entry->animation->update(step);
    }
}

// Resolves from the window inwards. If the other part-part covers 0.5 to 1 of a window 800 wide,
// it spans 400 to 800; this one with 0 to 0.5 then spans 400 to 600. The result is computed at
// each call, so it follows a moving parent.
Orvo::FRect StoryPartPart::getRect(const Orvo::FRect& parent) const {
    // The links were checked for cycles when the sequence resolved them.
    const Orvo::FRect base = relativeTo_ ? relativeTo_->getRect(parent) : parent;
    return storyPartPartSubRect(base, rectBlend_.getValue());
}

void StoryPartPart::draw(Orvo::GUIWindow& window) {
    draw(window.getScreenRect(), window.getAbsoluteAlpha(), Orvo::getGUISprite());
}

void StoryPartPart::draw(const Orvo::FRect& windowRect, double windowAlpha, Orvo::BaseSprite* sprite) {
    if (!visible_) return;
    // startEmitter places its emitter by this rectangle, as it is given no window.
    lastWindowRect_ = windowRect;
    lastScreenRect_ = getRect(windowRect);
    Color color = colorBlend_.value;
    // The window's alpha goes into the copy alone, so the blend is not faded further with each
    // drawing. The pictures and the text share this colour.
    color.a = static_cast<float>(color.a * windowAlpha);
    const uint32_t argb = Orvo::colorToArgb(color);
    if (sprite && animation_) {
        const Orvo::AnimationFrame& frame = animation_->getCurrentFrame();
        if (Orvo::Texture2D* texture = frame.texture.get()) {
            const Orvo::TexRect& whole = frame.source;
            const float w = static_cast<float>(whole.right - whole.left);
            const float h = static_cast<float>(whole.bottom - whole.top);
            const Vector4& f = texBlend_.value;
            Orvo::TexRect source;
            // The texture part is a fraction of the frame's own area, not of the whole texture. A
            // frame starting at 128 and 64 wide with 0.25 to 0.75 gives 144 to 176. Fractions of a
            // pixel are cut off.
            source.left = whole.left + static_cast<int32_t>(w * f.x);
            source.top = whole.top + static_cast<int32_t>(h * f.y);
            source.right = whole.left + static_cast<int32_t>(w * f.z);
            source.bottom = whole.top + static_cast<int32_t>(h * f.w);
            // A copy, because cutting changes it; the animations and the text below are still
            // placed by the whole rectangle.
            Orvo::FRect target = lastScreenRect_;
            if (storyPartPartCutToFrame(target, source, windowRect, drawModeX_, drawModeY_))
                sprite->drawTextureInRect(texture, &source, &target, drawModeX_, drawModeY_, &argb);
        }
    }
    if (sprite) {
        for (const auto& entry : animations_) {
            if (!entry->animation) continue;
            const Orvo::AnimationFrame& frame = entry->animation->getCurrentFrame();
            Orvo::Texture2D* texture = frame.texture.get();
            if (!texture) continue;
            Orvo::FRect target = storyPartPartSubRect(lastScreenRect_, entry->rect);
            // The full frame: the texture part in texBlend_ applies to the main picture alone.
            Orvo::TexRect source = frame.source;
            if (storyPartPartCutToFrame(target, source, windowRect, entry->drawModeX, entry->drawModeY))
                sprite->drawTextureInRect(texture, &source, &target, entry->drawModeX, entry->drawModeY, &argb);
        }
    }
    // The text is drawn by the font's own batch: the pictures' batch is
    // told so it is flushed first and the text lands on top of them.
    if (sprite && !textId_.empty()) Orvo::FontDrawInterface::activeSprite = sprite;
    drawText(lastScreenRect_, color);
}

// Draws nothing without a text id, the font or language services, or a known style. Called even
// when there is no sprite.
void StoryPartPart::drawText(const Orvo::FRect& rect, const Color& color) const {
    if (textId_.empty()) return;
    Orvo::D3DXFontInterface* fonts = Orvo::D3DXFontInterface::getInstance();
    Orvo::LanguageManager* texts = Orvo::OrvoEngine::getInstance()->getLanguageManager();
    if (!fonts || !texts) return;
    const Orvo::FontStyle* style = fonts->getFontStyle(fontStyle_);
    if (!style) return;
    // Tinted on a copy: multiplying the style itself would darken it further with each drawing and
    // would reach other texts that use it.
    Orvo::FontStyle tinted(*style);
    const float factors[4] = {color.r, color.g, color.b, color.a};
    for (int i = 0; i < 4; ++i) {
        tinted.foreground[i] *= factors[i];
        tinted.background[i] *= factors[i];
    }
    const Orvo::FRect target = storyPartPartSubRect(rect, textRect_);
    platform::gfx::Rect into;
    into.left = static_cast<int32_t>(target.x_min);
    into.top = static_cast<int32_t>(target.y_min);
    into.right = static_cast<int32_t>(target.x_max);
    into.bottom = static_cast<int32_t>(target.y_max);
    // Centred both ways and word-wrapped.
    fonts->drawTextWithFontName(fontName_, texts->getTextString(textId_), into, 21u, &tinted);
}

// Ends the previous emitter first, so at most one is held. The start point is a fraction of the
// window, not of this part-part: in a window from 100 to 900, 0.25 gives 300.
void StoryPartPart::startEmitter() {
    stopEmitter();
    if (emitterName_.empty() || !storyHooks().spawnEmitter) return;
    const Orvo::FRect& w = lastWindowRect_;
    const Vector2 at(w.x_min + (w.x_max - w.x_min) * emitterStart_.x, w.y_min + (w.y_max - w.y_min) * emitterStart_.y);
    emitter_ = storyHooks().spawnEmitter(emitterName_, at);
}

void StoryPartPart::stopEmitter() {
    if (!emitter_) return;
    // Marked as ended before the pointer is dropped, since another holder of the shared pointer
    // may keep the emitter alive.
    emitter_->setEnded(true);
    emitter_.reset();
}

// Cues still playing from an earlier call stay in the list, so stopSounds ends them together with
// the new ones. Cues that did not start leave no entry.
void StoryPartPart::startSounds() {
    for (const std::wstring& cue : soundCues_) {
        if (Orvo::PlayingSoundCue* playing = startSoundCue(cue, false)) playingSounds_.push_back(playing);
    }
}

// The list is emptied before a cue is touched, so a second call finds nothing to release again.
void StoryPartPart::stopSounds() {
    std::vector<Orvo::PlayingSoundCue*> sounds = std::move(playingSounds_);
    playingSounds_.clear();
    for (Orvo::PlayingSoundCue* cue : sounds) {
        // Stopped while the handle is still held; after the release it must not be used.
        cue->stop();
        cue->release();
    }
}

}  // namespace Solitaire
