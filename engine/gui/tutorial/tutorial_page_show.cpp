// Showing a tutorial page: blends, text, animation window, the placement of
// the page window by the cells its goal points occupy, and the per-step
// update.

#include <algorithm>
#include <cmath>

#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/tutorial/tutorial_page.h"
#include "engine/gui/tutorial/tutorial_strip.h"
#include "engine/resources/animations/texture_2d_animation.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"

namespace Orvo {

namespace {

// Fallback goal when placement yields no candidate. Both strings are lookup keys, so they must
// match the goal names set up on the page windows exactly.
constexpr const wchar_t* PAGE_GOAL_ON = L"AN";
constexpr const wchar_t* PAGE_GOAL_OFF = L"AUS";

GUIWindow* tutPageWindow(const std::wstring& name) { return GUISystem::getInstance()->findWindow(name); }

// Entries whose window can't be found are skipped, and the remaining ones still blend.
void tutPageBlendAll(const std::vector<TutorialBlend>& blends, double speed) {
    for (const TutorialBlend& blend : blends)
        if (GUIWindow* window = tutPageWindow(blend.window)) window->blendToGoal(blend.goal, speed, false);
}

// Returns null when there is no texture manager or when the lookup leaves the pointer untouched,
// so callers must test the result.
Texture2D* tutPageTexture(const std::wstring& name) {
    Texture2D* texture = nullptr;
    if (TextureManager* textures = D3DInterface::getInstance().getTextureManager())
        textures->findTexture2D(name, texture);
    return texture;
}

// The column or row of a coordinate between the two thirds.
int tutCellIndex(float v, float first, float second) {
    if (v < first) return 0;
    if (v > second) return 2;
    return 1;
}

// The comparison is exact, without a tolerance: a difference in the last bit already counts as
// another rectangle.
bool tutSameRect(const FRect& a, const FRect& b) {
    return a.x_min == b.x_min && a.y_min == b.y_min && a.x_max == b.x_max && a.y_max == b.y_max;
}

}  // namespace

// The order matters when showing: the text is set and measured first, because placing the window
// can size it from textRect. Calling this again for a page already shown restarts its time, text
// and animation.
void TutorialPage::show(bool on) {
    textRect = FRect();
    shown = on;
    if (on) {
        tutPageBlendAll(s.showBlends, s.blendSpeed);
        s.timeLeft = s.maxTimeShown;
        // Held while the receivers of textRequested run.
        Ref<GUIWindow> labelWindow(tutPageWindow(s.textLabel));
        GUILabel* label = dynamic_cast<GUILabel*>(labelWindow.get());
        if (!label)
            if (auto* button = dynamic_cast<GUIButton*>(labelWindow.get())) label = button->getLabel();
        if (label) {
            // A local copy goes to the signal, and the branch below reads it afterwards, so the
            // stored setting isn't altered through this argument.
            bool useId = s.useTextId;
            textRequested.emit(*this, s.textId, s.text, useId);
            if (useId)
                label->setTextId(s.textId);
            else
                label->setText(s.text);
            platform::gfx::Rect r;
            label->getTextRect(r);
            textRect = FRect(r);
        }
        animationWindow = Ref<GUIWindow>(tutPageWindow(s.animWindow));
        if (animationWindow) {
            animation.reset();
            if (Texture2DAnimation* found = TextureManager::getInstance()->getAnimation(s.animation)) {
                // The page plays its own clone, so advancing it in update doesn't move the
                // animation held by the manager.
                animation = Ref<Texture2DAnimation>::adopt(found->clone());
                if (animation) animation->play();
            }
            if (animation) {
                showAnimationFrame();
            } else if (Texture2D* texture = tutPageTexture(s.texture)) {
                GUIDrawOptions& d = animationWindow->getDrawOptions();
                d.texBackground = Ref<Texture2D>(texture);
                // An earlier animation frame may have left its source rectangle in use on this
                // window, which would crop the still texture.
                d.backRect.inUse = false;
            }
        }
    } else {
        animation.reset();
        animationWindow.reset();
    }
    if (GUIWindow* window = tutPageWindow(s.guiWindow)) {
        if (on) {
            // Forced because lastGoal survives hiding: without it, a page shown again at the same
            // goal would not blend back in.
            placeWindow(*window, true);
            connectWindow(*window);
        } else {
            if (window->hasAnimationGoal(PAGE_GOAL_OFF)) window->blendToGoal(PAGE_GOAL_OFF, s.blendSpeed, false);
        }
    }
    // From every window's draw signals, also from a window that no longer
    // goes by the page window's name: a hidden page draws nothing.
    if (!on) disconnect_all();
    if (!on) tutPageBlendAll(s.hideBlends, s.blendSpeed);
}

void TutorialPage::connectWindow(GUIWindow& window) {
    // Showing a shown page again must not darken and draw arrows twice.
    window.preDraw.disconnect(this);
    window.drawnSelf.disconnect(this);
    window.preDraw.connect(this, &TutorialPage::onWindowPreDraw);
    window.drawnSelf.connect(this, &TutorialPage::onWindowDrawnSelf);
}

// Copies the current frame's texture and source rectangle into the window's draw options. It must
// run again after each animation step, since the window doesn't follow the animation by itself.
void TutorialPage::showAnimationFrame() {
    if (!animation || !animationWindow) return;
    const AnimationFrame& frame = animation->getCurrentFrame();
    GUIDrawOptions& d = animationWindow->getDrawOptions();
    d.texBackground = Ref<Texture2D>(frame.texture.get());
    d.backRect.rect = frame.source;
    d.backRect.inUse = true;
}

void TutorialPage::update(double dt) {
    // A maximum of zero or less means the page has no time limit.
    if (s.maxTimeShown > 0.0) {
        s.timeLeft -= dt;
        if (s.timeLeft <= 0.0 && owner) {
            // The strip may hide this page; it stays alive with the strip.
            Ref<TutorialPage> self(this);
            owner->nextPage();
        }
    }
    if (s.movePfeil) {
        s.movePhase += static_cast<float>(dt) * s.moveSpeed;
        if (s.movePhase <= 0.0f || s.movePhase >= 1.0f) {
            // The phase runs back and forth between 0 and 1. At 0.95 with speed 0.5 and a step of
            // 0.2 it reaches 1.05, is clamped to 1 and the speed becomes -0.5, so the next equal
            // step gives 0.9.
            s.movePhase = std::clamp(s.movePhase, 0.0f, 1.0f);
            s.moveSpeed = -s.moveSpeed;
        }
        // Infinities were already clamped above; this catches NaN, which passes both comparisons
        // and would otherwise stay in the phase for good.
        if (!std::isfinite(s.movePhase)) s.movePhase = 0.0f;
    }
    if (s.constantCheck != 0 && shown) {
        // A value of 1 blends again only when the goal or the fitted size changes, while larger
        // values blend on every update.
        if (GUIWindow* window = tutPageWindow(s.guiWindow)) placeWindow(*window, s.constantCheck > 1);
    }
    if (animation && animationWindow) {
        double seconds = dt;
        animation->update(seconds);
        showAnimationFrame();
    }
    if (s.wobble) {
        float phase = std::fmod(s.wobblePhase + static_cast<float>(dt) * s.wobbleSpeed * 2.0f, 2.0f);
        // fmod keeps the sign of its first argument, so a negative speed needs this shift to stay
        // in the range from 0 up to 2. A phase of -0.4 becomes 1.6.
        if (phase < 0.0f) phase += 2.0f;
        s.wobblePhase = std::isfinite(phase) ? phase : 0.0f;
    }
}

// A window takes precedence over an area, and an area over offset and size. False is returned only
// when the named window doesn't exist, and rect is then left unchanged.
bool TutorialPage::getPointRect(const TutPoint& point, FRect& rect) const {
    if (point.hasWindow) {
        GUIWindow* window = tutPageWindow(point.guiWindow);
        if (!window) return false;
        const FRect r = window->getScreenRect();
        const float cx = (r.x_min + r.x_max) * 0.5f, cy = (r.y_min + r.y_max) * 0.5f;
        // The window's rectangle is scaled about its centre. One reaching from 100 to 300 with a
        // multiplier of 0.5 gives a centre of 200 and a half width of 50, hence 150 to 250.
        const float hw = point.sizeMult.x * r.getWidth() * 0.5f, hh = point.sizeMult.y * r.getHeight() * 0.5f;
        rect = FRect(cx - hw, cy - hh, cx + hw, cy + hh);
        return true;
    }
    if (point.hasArea) {
        rect = point.area;
        return true;
    }
    const platform::math::Vector2 corner = point.hasOffset ? point.offset : platform::math::Vector2();
    rect = FRect(corner, point.size);
    return true;
}

std::vector<FRect> TutorialPage::explainedRects() const {
    std::vector<FRect> rects;
    for (const TutPointPair& pair : pairs) {
        FRect r;
        // Points without extent can't be covered, so they are dropped here, though their corners
        // still mark cells in placeWindow.
        if (getPointRect(*pair.goal, r) && r.getWidth() > 0.0f && r.getHeight() > 0.0f) rects.push_back(r);
    }
    return rects;
}

// Picks a goal by placement mode and starts a blend only if the goal changed, its rectangle was
// refitted or force is set. This keeps repeated calls from update from restarting a running blend.
void TutorialPage::placeWindow(GUIWindow& window, bool force) {
    std::wstring goal = PAGE_GOAL_ON;
    bool resized = false;
    if (s.placementMode != 0) {
        const FRect screen = guiScreenRect();
        const float W = screen.getWidth(), H = screen.getHeight();
        const float x1 = W / 3.0f, x2 = 2.0f * W / 3.0f, y1 = H / 3.0f, y2 = 2.0f * H / 3.0f;
        uint32_t occupied = 0;
        for (const TutPointPair& pair : pairs) {
            FRect r;
            if (!getPointRect(*pair.goal, r)) continue;
            for (float x : {r.x_min, r.x_max})
                for (float y : {r.y_min, r.y_max})
                    occupied |= 1u << (tutCellIndex(x, x1, x2) + 3 * tutCellIndex(y, y1, y2));
        }
        goal = chooseClearGoal(window, occupied);
        if (s.placementMode == 2) {
            // The chosen goal only supplies place and maximum size; the window blends to the
            // rewritten goal instead. That name is the same each time, so the comparison with
            // lastGoal can't notice a new size and the returned flag has to.
            resized = fitGoalToText(window, goal);
            goal = s.animGoalToChange;
        }
    } else if (!s.placementGoals.empty()) {
        goal = s.placementGoals.front().name;
    }
    if (goal != lastGoal || resized || force) {
        window.blendToGoal(goal, s.blendSpeed, true);
        lastGoal = goal;
    }
}

std::wstring TutorialPage::chooseClearGoal(GUIWindow& window, uint32_t occupied) const {
    // The cells see only the corners of what the points stand for, and a
    // column of cards or a list reaches across cells its corners do not
    // mark: the first goal whose cells fit and whose rectangle covers
    // nothing explained wins, then the first that covers nothing; when each
    // covers something, the cells alone decide.
    const std::vector<FRect> explained = explainedRects();
    // Goal rectangles are resolved against the parent, which puts them in the same screen
    // coordinates as the explained rectangles.
    const FRect parent = window.getParent() != nullptr ? window.getParent()->getScreenRect() : guiScreenRect();
    const auto coversNothing = [&](const TutorialAnimGoal& candidate) {
        if (!window.hasAnimationGoal(candidate.name)) return false;
        const FRect r = calcRect(window.getAnimationGoal(candidate.name).rect, parent);
        for (const FRect& e : explained) {
            const float w = std::min(r.x_max, e.x_max) - std::max(r.x_min, e.x_min);
            const float h = std::min(r.y_max, e.y_max) - std::max(r.y_min, e.y_min);
            // Both overlaps must be positive, so rectangles that merely share an edge don't cover
            // each other.
            if (w > 0.0f && h > 0.0f) return false;
        }
        return true;
    };
    const TutorialAnimGoal* byCells = nullptr;
    const TutorialAnimGoal* clear = nullptr;
    for (const TutorialAnimGoal& candidate : s.placementGoals) {
        const bool fits = candidate.fits(occupied);
        if (fits && byCells == nullptr) byCells = &candidate;
        // With nothing explained, a clear rectangle says nothing, and the first goal that fits by
        // cells is taken.
        if (explained.empty() || !coversNothing(candidate)) continue;
        if (fits) return candidate.name;
        if (clear == nullptr) clear = &candidate;
    }
    if (clear != nullptr) return clear->name;
    return byCells != nullptr ? byCells->name : std::wstring(PAGE_GOAL_ON);
}

bool TutorialPage::fitGoalToText(GUIWindow& window, const std::wstring& chosen) {
    const FRect screen = guiScreenRect();
    GUIAnimationsGoal& target = window.getAnimationGoal(s.animGoalToChange);
    const GUIAnimationsGoal& chosenGoal = window.getAnimationGoal(chosen);
    // During a blend the comparison uses the blend's target, not the current position. Otherwise
    // each check in mid-blend would report a change and start the blend anew.
    const FRect before = window.isBlending() ? calcRect(window.getTargetGoal().rect, screen) : window.getScreenRect();
    // Resolved to plain numbers before target is written, because chosen may name the very goal
    // that gets rewritten.
    const FRect c = calcRect(chosenGoal.rect, screen);
    const float gw = c.getWidth(), gh = c.getHeight();
    const float cx = (c.x_min + c.x_max) * 0.5f, cy = (c.y_min + c.y_max) * 0.5f;
    const float area = textRect.getWidth() * textRect.getHeight();
    float w = 0.0f, h = 0.0f;
    // A goal without extent has no proportions to keep: the text then gets
    // no room beyond the extra size, which the goal's size caps anyway.
    if (gw > 0.0f && gh > 0.0f && area > 0.0f) {
        // Finds the box with the text's area and the goal's proportions. Text of 400 by 50 has an
        // area of 20000; in a goal of 400 by 200 that gives a height of 100 and a width of 200.
        h = std::sqrt(area / (gw / gh));
        w = h * gw / gh;
        if (w > gw) {
            h = area / gw;
            w = gw;
        }
        if (h > gh) {
            w = area / gh;
            h = gh;
        }
    }
    float sizeW = w + s.extraSizeOff.x + screen.getWidth() * s.extraSizeRel.x;
    float sizeH = h + s.extraSizeOff.y + screen.getHeight() * s.extraSizeRel.y;
    // Caps the result after the extra size is added, and also when the text's area exceeds the
    // goal's. An area of 100000 in that 400 by 200 goal leaves a width of 500 above, which is cut
    // to 400 here.
    sizeW = std::min(sizeW, gw);
    sizeH = std::min(sizeH, gh);
    GUIRectParams& r = target.rect;
    // The relative parts are cleared so that the offsets alone, in screen units, determine the
    // rectangle.
    r.size.x_rel = r.size.y_rel = 0.0f;
    r.size.x_off = sizeW;
    r.size.y_off = sizeH;
    r.position.x_rel = r.position.y_rel = 0.0f;
    r.position.x_off = cx - sizeW / 2.0f;
    r.position.y_off = cy - sizeH / 2.0f;
    r.anchor = GUIAnchor::VCENTER | GUIAnchor::HCENTER;
    return !tutSameRect(calcRect(target.rect, screen), before);
}

}  // namespace Orvo
