// What a shown tutorial page draws from inside the GUI's draw: the
// darkening of the screen with the explained windows drawn again on top of
// it, and the arrows from start points to goal points.

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "engine/gui/controls/gui_button.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_drawer.h"
#include "engine/gui/tutorial/tutorial_page.h"
#include "engine/resources/animations/texture_2d_animation.h"
#include "engine/resources/sprites/base_sprite.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"

namespace Orvo {

namespace {

using platform::math::Vector2;

constexpr float TUT_DEGREES_PER_RADIAN = 57.29578f;
constexpr float TUT_PI = 3.14159265358979f;

uint32_t tutAlphaByte(double alpha) { return colorChannelToByte(static_cast<float>(alpha)); }

Texture2D* tutDrawTexture(const std::wstring& name) {
    Texture2D* texture = nullptr;
    if (TextureManager* textures = D3DInterface::getInstance().getTextureManager())
        textures->findTexture2D(name, texture);
    return texture;
}

float tutLength(const Vector2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The arrow's direction in degrees, as the angle of n from the x axis.
float tutArrowDegrees(const Vector2& n) {
    float angle;
    if (n.x == 0.0f)
        angle = n.y >= 0.0f ? TUT_PI / 2.0f : 3.0f * TUT_PI / 2.0f;
    else
        angle = std::atan(n.y / n.x) + (n.x < 0.0f ? TUT_PI : 0.0f);
    return angle * TUT_DEGREES_PER_RADIAN;
}

// Destination edges are whole pixels; a rectangle with an edge that is not
// finite is not drawn.
bool tutTruncatedRect(float left, float top, float right, float bottom, FRect& out) {
    for (float v : {left, top, right, bottom})
        if (!std::isfinite(v)) return false;
    out = FRect(std::trunc(left), std::trunc(top), std::trunc(right), std::trunc(bottom));
    return true;
}

// The integer part of a pixel count, kept in a range every later sum holds.
float tutWholePixels(double v) {
    if (!(v > -1.0e7)) return v > 0.0 ? 1.0e7f : -1.0e7f;
    if (!(v < 1.0e7)) return 1.0e7f;
    return static_cast<float>(std::trunc(v));
}

bool tutInside(const Vector2& p, const FRect& r) {
    return p.x > r.x_min && p.x < r.x_max && p.y > r.y_min && p.y < r.y_max;
}

// The distances along the unit direction n from p between which the way lies
// inside r: false when it never does.
bool tutSlabs(const Vector2& p, const Vector2& n, const FRect& r, float& enter, float& leave) {
    enter = -std::numeric_limits<float>::infinity();
    leave = std::numeric_limits<float>::infinity();
    const float from[2] = {p.x, p.y}, step[2] = {n.x, n.y};
    const float low[2] = {r.x_min, r.y_min}, high[2] = {r.x_max, r.y_max};
    for (int axis = 0; axis < 2; ++axis) {
        if (step[axis] == 0.0f) {
            if (from[axis] < low[axis] || from[axis] > high[axis]) return false;
            continue;
        }
        float a = (low[axis] - from[axis]) / step[axis], b = (high[axis] - from[axis]) / step[axis];
        if (a > b) std::swap(a, b);
        enter = std::max(enter, a);
        leave = std::min(leave, b);
    }
    return enter <= leave;
}

// How far the way from p (outside r) goes before it enters r; -1 when it
// never does.
float tutEntryDistance(const Vector2& p, const Vector2& n, const FRect& r) {
    float enter, leave;
    if (!tutSlabs(p, n, r, enter, leave) || enter < 0.0f) return -1.0f;
    return enter;
}

// How far the way from p (inside r) goes before it leaves r.
float tutExitDistance(const Vector2& p, const Vector2& n, const FRect& r) {
    float enter, leave;
    if (!tutSlabs(p, n, r, enter, leave)) return 0.0f;
    return std::max(leave, 0.0f);
}

// Two convex quadrangles lie over each other by more than half a pixel on
// every one of the separating axes given (their edges' normals).
bool tutQuadsOverlap(const std::array<Vector2, 4>& a, const std::array<Vector2, 4>& b,
                     const std::array<Vector2, 4>& axes) {
    for (const Vector2& axis : axes) {
        float a0 = std::numeric_limits<float>::infinity(), a1 = -a0, b0 = a0, b1 = -a0;
        for (const Vector2& p : a) {
            const float v = p.x * axis.x + p.y * axis.y;
            a0 = std::min(a0, v);
            a1 = std::max(a1, v);
        }
        for (const Vector2& p : b) {
            const float v = p.x * axis.x + p.y * axis.y;
            b0 = std::min(b0, v);
            b1 = std::max(b1, v);
        }
        if (a1 <= b0 + 0.5f || b1 <= a0 + 0.5f) return false;
    }
    return true;
}

// The window lies inside the other or is it.
bool tutWithin(const GUIWindow* window, const GUIWindow* outer) {
    for (const GUIWindow* up = window; up != nullptr; up = up->getParent())
        if (up == outer) return true;
    return false;
}

// The rectangle grown by what an arrow's head along n reaches beside its
// tip: a head moving along n first touches r where its tip enters this.
FRect tutGrownAcross(const FRect& r, const Vector2& n, float half) {
    const float gx = half * std::fabs(n.y), gy = half * std::fabs(n.x);
    return FRect(r.x_min - gx, r.y_min - gy, r.x_max + gx, r.y_max + gy);
}

}  // namespace

void TutorialPage::onWindowPreDraw(GUIWindow& window, bool&, bool& redrawn, bool&) {
    // Two shown pages that explain windows holding each other's page window
    // would draw one another without end.
    if (darkening) return;
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    } guard(darkening);
    Texture2D* darkTexture = nullptr;
    if (s.darken && !pairs.empty()) darkTexture = tutDrawTexture(s.darkenTex);
    if (darkTexture) {
        if (BaseSprite* sprite = getGUISprite()) {
            const uint32_t color = tutAlphaByte(window.getAbsoluteAlpha() * s.darkenValue) << 24;
            const FRect screen = guiScreenRect();
            sprite->drawTextureInRect(darkTexture, nullptr, &screen, SDP_SCALE, SDP_SCALE, &color);
        }
        // By index: a redrawn window's signals may reach this page.
        for (size_t i = 0; i < pairs.size(); ++i) {
            const TutPointPair pair = pairs[i];
            for (const TutPoint* point : {pair.start.get(), pair.goal.get()}) {
                if (!point->redraw) continue;
                redrawPointWindow(window, *point);
                redrawn = true;
            }
        }
    }
    if (s.inHg) drawArrows(window.getAbsoluteAlpha());
}

void TutorialPage::onWindowDrawnSelf(GUIWindow& window, const bool& drawn) {
    if (drawn && !s.inHg) drawArrows(window.getAbsoluteAlpha());
}

void TutorialPage::redrawPointWindow(GUIWindow& pageWindow, const TutPoint& point) {
    if (!point.hasWindow) return;
    GUIWindow* window = GUISystem::getInstance()->findWindow(point.guiWindow);
    if (!window) return;
    // The page window itself, or a window holding it, would draw the page
    // again from inside its own draw.
    if (window->findWindow(pageWindow.getName()) == &pageWindow) return;
    Ref<GUIWindow> hold(window);
    window->draw(guiScreenRect());
}

bool TutorialPage::arrowEnd(const TutPoint& point, Vector2& out) const {
    out = Vector2();
    if (point.hasWindow) {
        GUIWindow* window = GUISystem::getInstance()->findWindow(point.guiWindow);
        if (!window) return false;
        const FRect r = window->getScreenRect();
        out = Vector2(r.x_min, r.y_min);
        if (point.hasRelativ) {
            out.x += point.relativ.x * r.getWidth();
            out.y += point.relativ.y * r.getHeight();
        }
    }
    if (point.hasOffset) {
        out.x += point.offset.x;
        out.y += point.offset.y;
    }
    return true;
}

Vector2 TutArrow::tip() const { return Vector2(tail.x + direction.x * length, tail.y + direction.y * length); }

std::array<Vector2, 4> TutArrow::corners() const {
    const Vector2 across(-direction.y * halfThickness, direction.x * halfThickness);
    const Vector2 head = tip();
    return {Vector2(tail.x + across.x, tail.y + across.y), Vector2(tail.x - across.x, tail.y - across.y),
            Vector2(head.x - across.x, head.y - across.y), Vector2(head.x + across.x, head.y + across.y)};
}

bool TutArrow::overlaps(const FRect& r) const {
    // Separating axes: the rectangle's two and the arrow's two.
    const std::array<Vector2, 4> box = {Vector2(r.x_min, r.y_min), Vector2(r.x_max, r.y_min), Vector2(r.x_max, r.y_max),
                                        Vector2(r.x_min, r.y_max)};
    return tutQuadsOverlap(corners(), box,
                           {Vector2(1.0f, 0.0f), Vector2(0.0f, 1.0f), direction, Vector2(-direction.y, direction.x)});
}

bool TutArrow::overlaps(const TutArrow& other) const {
    const Vector2& d = other.direction;
    return tutQuadsOverlap(corners(), other.corners(),
                           {direction, Vector2(-direction.y, direction.x), d, Vector2(-d.y, d.x)});
}

bool TutorialPage::arrowImage(Texture2D*& image, platform::gfx::Rect& source) const {
    image = nullptr;
    source = {};
    if (Texture2DAnimation* arrow = TextureManager::getInstance()->getAnimation(s.pfeil)) {
        const AnimationFrame& frame = arrow->getCurrentFrame();
        image = frame.texture.get();
        source = frame.source;
    } else if ((image = tutDrawTexture(s.pfeil)) != nullptr) {
        source = image->getRect();
    }
    return image != nullptr;
}

bool TutorialPage::arrowOf(const TutPointPair& pair, float J, const platform::gfx::Rect& source,
                           const std::vector<TutArrow>& placed, TutArrow& out) const {
    Vector2 S, E;
    const bool valid = arrowEnd(*pair.start, S) && arrowEnd(*pair.goal, E);
    if (!valid || !pair.start->drawPfeil || !pair.goal->drawPfeil) return false;
    const Vector2 d(E.x - S.x, E.y - S.y);
    const float dist = tutLength(d);
    // Start on goal: no direction to point in.
    if (!(dist > 0.0f) || !std::isfinite(dist)) return false;
    const Vector2 n(d.x / dist, d.y / dist);

    // The arrow's size now and at its largest.
    const float* f = s.wobbleFaktor;
    float length = 0.0f, half = J, longest = 0.0f, thickest = J;
    if (s.wobble) {
        const float sourceHeight = float(source.height());
        if (!(sourceHeight > 0.0f)) return false;
        const float t = s.wobblePhase < 1.0f ? s.wobblePhase : 2.0f - s.wobblePhase;
        const float aspect = float(source.width()) / sourceHeight;
        length = aspect * 2.0f * J * (f[2] + (f[0] - f[2]) * t);
        half = J * (f[3] + (f[1] - f[3]) * t);
        longest = aspect * 2.0f * J * std::max(f[0], f[2]);
        thickest = J * std::max({f[1], f[3], 0.0f});
    }

    // The arrow lies between what it joins: its tip stops where its head
    // would first touch the goal's rectangle, and its tail where it leaves
    // the start window. So an arrow covers neither the label it points at
    // nor the text of the box it comes from.
    FRect goalRect;
    const bool goalHasExtent =
        getPointRect(*pair.goal, goalRect) && goalRect.getWidth() > 0.0f && goalRect.getHeight() > 0.0f;
    float tipAt = dist;
    if (goalHasExtent) {
        const FRect touched = tutGrownAcross(goalRect, n, thickest);
        if (!tutInside(S, touched)) {
            const float entry = tutEntryDistance(S, n, touched);
            if (entry >= 0.0f && entry < dist) tipAt = entry;
        }
    }
    FRect startRect;
    bool tailHeld = false;
    float tailAt = 0.0f;
    if (pair.start->hasWindow) {
        if (GUIWindow* from = GUISystem::getInstance()->findWindow(pair.start->guiWindow)) {
            startRect = from->getScreenRect();
            const FRect left = tutGrownAcross(startRect, n, thickest);
            if (tutInside(S, left)) {
                tailHeld = true;
                tailAt = tutExitDistance(S, n, left);
            }
        }
    }
    const float maxMove = s.movePfeil ? tipAt * s.maxMoveRel + s.maxMoveAbs : 0.0f;
    const float move = s.movePfeil ? maxMove * s.movePhase : 0.0f;
    // Room between the start window's edge and the goal, less the way the
    // arrow moves back: a longer arrow is drawn smaller.
    const float room = tipAt - tailAt - maxMove;
    // No room between the start window and the goal: a stretched arrow has
    // no length there; one of its own size comes in through an edge below.
    const bool cramped = tailHeld && !(room > 1.0f);
    if (cramped && !s.wobble) return false;

    TutArrow straight;
    straight.direction = n;
    if (!s.wobble) {
        // Stretched from the start to the goal, both moved back.
        straight.length = tailHeld ? room : tipAt;
        straight.halfThickness = J;
    } else {
        straight.length = length;
        straight.halfThickness = half;
        if (tailHeld && !cramped && longest > room) {
            straight.length *= room / longest;
            straight.halfThickness *= room / longest;
        }
    }
    const float tailDistance = tipAt - move - straight.length;
    straight.tail = Vector2(S.x + n.x * tailDistance, S.y + n.y * tailDistance);
    out = straight;

    // An arrow onto something with an extent comes in at right angles
    // through an edge of it, first those that face the start (the edge its
    // way enters first before the others), then the rest: so arrows onto a
    // row of buttons or of card columns stand side by side instead of lying
    // across the neighbours. An edge is taken when the arrow there, as far
    // as its motion and pulse take it, stays on the screen and lies over
    // nothing else the page explains, no other button or card, neither the
    // box nor an arrow placed before; without one the arrow keeps its way
    // from the start, or, with no room on that way, comes in through the
    // first facing edge all the same.
    if (!goalHasExtent || !s.wobble) return true;
    std::vector<FRect> others = arrowKeepOff(*pair.goal);
    for (const TutPointPair& other : pairs) {
        FRect r;
        if (&other == &pair || !getPointRect(*other.goal, r) || !(r.getWidth() > 0.0f && r.getHeight() > 0.0f))
            continue;
        others.push_back(r);
    }
    if (pair.start->hasWindow) others.push_back(startRect);
    if (GUIWindow* box = GUISystem::getInstance()->findWindow(s.guiWindow)) others.push_back(box->getScreenRect());
    // What the goal itself is part of (a pile's cards, the goal's own
    // window) is no obstacle.
    std::erase_if(others, [&goalRect](const FRect& r) {
        return r.x_min <= goalRect.x_min + 0.5f && r.y_min <= goalRect.y_min + 0.5f &&
               r.x_max >= goalRect.x_max - 0.5f && r.y_max >= goalRect.y_max - 0.5f;
    });
    const FRect screen = guiScreenRect();
    // The way an arrow sweeps: its tip as far forward and its tail as far
    // back as its motion takes them, as long and thick as its pulse makes it.
    const float motion = s.movePfeil ? s.maxMoveAbs : 0.0f, ahead = s.movePfeil ? motion * s.movePhase : 0.0f;
    const auto largestOf = [&](const TutArrow& arrow) {
        const float grow = length > 0.0f ? std::max(longest / length, 1.0f) : 1.0f;
        const float thicken = half > 0.0f ? std::max(thickest / half, 1.0f) : 1.0f;
        const float behind = motion - ahead + arrow.length * (grow - 1.0f);
        TutArrow largest = arrow;
        largest.tail = Vector2(arrow.tail.x - arrow.direction.x * behind, arrow.tail.y - arrow.direction.y * behind);
        largest.length = arrow.length + behind + ahead;
        largest.halfThickness = arrow.halfThickness * thicken;
        return largest;
    };
    const auto clearOfAll = [&](const TutArrow& arrow) {
        const TutArrow largest = largestOf(arrow);
        for (const Vector2& p : largest.corners())
            if (p.x < screen.x_min || p.y < screen.y_min || p.x > screen.x_max || p.y > screen.y_max) return false;
        for (const FRect& r : others)
            if (largest.overlaps(r)) return false;
        for (const TutArrow& before : placed)
            if (largest.overlaps(largestOf(before))) return false;
        return true;
    };
    struct Edge {
        Vector2 inward;
        Vector2 tip;
        float facing;
    };
    // The tip on an edge: in line with the goal point, at least the arrow's
    // half thickness from the corners.
    const auto along = [thickest](float v, float low, float high) {
        return high - low > 2.0f * thickest ? std::clamp(v, low + thickest, high - thickest) : 0.5f * (low + high);
    };
    const float cx = along(E.x, goalRect.x_min, goalRect.x_max), cy = along(E.y, goalRect.y_min, goalRect.y_max);
    Edge edges[4] = {{Vector2(0.0f, 1.0f), Vector2(cx, goalRect.y_min - 1.0f), 0.0f},
                     {Vector2(0.0f, -1.0f), Vector2(cx, goalRect.y_max + 1.0f), 0.0f},
                     {Vector2(1.0f, 0.0f), Vector2(goalRect.x_min - 1.0f, cy), 0.0f},
                     {Vector2(-1.0f, 0.0f), Vector2(goalRect.x_max + 1.0f, cy), 0.0f}};
    for (Edge& edge : edges) edge.facing = -((S.x - edge.tip.x) * edge.inward.x + (S.y - edge.tip.y) * edge.inward.y);
    // The edge the way from the start enters: on the axis whose slab it
    // reaches last.
    const float byX = n.x != 0.0f ? ((n.x < 0.0f ? goalRect.x_max : goalRect.x_min) - S.x) / n.x : -1.0f;
    const float byY = n.y != 0.0f ? ((n.y < 0.0f ? goalRect.y_max : goalRect.y_min) - S.y) / n.y : -1.0f;
    const Vector2 entered =
        byX > byY ? Vector2(n.x < 0.0f ? -1.0f : 1.0f, 0.0f) : Vector2(0.0f, n.y < 0.0f ? -1.0f : 1.0f);
    for (Edge& edge : edges)
        if (edge.facing > 0.0f && edge.inward.x == entered.x && edge.inward.y == entered.y)
            edge.facing = std::numeric_limits<float>::max();
    std::sort(std::begin(edges), std::end(edges), [](const Edge& a, const Edge& b) { return a.facing > b.facing; });
    const auto turnedAt = [&](const Edge& edge, float scale) {
        TutArrow turned;
        turned.direction = edge.inward;
        turned.length = length * scale;
        turned.halfThickness = half * scale;
        const float back = ahead + turned.length;
        turned.tail = Vector2(edge.tip.x - edge.inward.x * back, edge.tip.y - edge.inward.y * back);
        return turned;
    };
    // Where the full size fits nowhere, a smaller arrow may.
    for (const float scale : {1.0f, 0.75f, 0.5f}) {
        for (const Edge& edge : edges) {
            const TutArrow turned = turnedAt(edge, scale);
            if (clearOfAll(turned)) {
                out = turned;
                return true;
            }
        }
    }
    if (cramped) out = turnedAt(edges[0], 1.0f);
    return true;
}

std::vector<FRect> TutorialPage::arrowKeepOff(const TutPoint& goal) const {
    std::vector<FRect> rects = arrowObstacles;
    GUISystem* gui = GUISystem::getInstance();
    const GUIWindow* box = gui->findWindow(s.guiWindow);
    const GUIWindow* target = goal.hasWindow ? gui->findWindow(goal.guiWindow) : nullptr;
    const std::function<void(GUIWindow&)> collect = [&](GUIWindow& w) {
        if (!w.getOptions().visible || w.getAbsoluteAlpha() < 0.5 || &w == box) return;
        const FRect r = w.getScreenRect();
        if (dynamic_cast<GUIButton*>(&w) != nullptr && r.getWidth() > 0.0f && r.getHeight() > 0.0f &&
            !tutWithin(&w, target) && !tutWithin(target, &w))
            rects.push_back(r);
        for (GUIWindow* child : w.children()) collect(*child);
    };
    GUIWindowList tops;
    gui->getTopLevelWindows(tops);
    for (GUIWindow* top : tops) collect(*top);
    return rects;
}

std::vector<TutArrow> TutorialPage::getArrows() const {
    std::vector<TutArrow> arrows;
    Texture2D* image = nullptr;
    platform::gfx::Rect source{};
    if (!arrowImage(image, source)) return arrows;
    const float J = tutWholePixels(guiScreenRect().getWidth() * s.pfeilSize);
    for (const TutPointPair& pair : pairs) {
        TutArrow arrow;
        if (arrowOf(pair, J, source, arrows, arrow)) arrows.push_back(arrow);
    }
    return arrows;
}

void TutorialPage::drawArrows(double alpha) {
    BaseSprite* sprite = getGUISprite();
    if (!sprite) return;
    Texture2D* image = nullptr;
    platform::gfx::Rect source{};
    if (!arrowImage(image, source)) return;
    const uint32_t color = (tutAlphaByte(alpha) << 24) | 0x00FFFFFFu;
    for (const TutArrow& arrow : getArrows()) {
        const float degrees = tutArrowDegrees(arrow.direction);
        const Vector2& P = arrow.tail;
        const float L = arrow.length, K = arrow.halfThickness;
        FRect target;
        if (!s.wobble) {
            if (!tutTruncatedRect(P.x, P.y - K, P.x + L, P.y + K, target)) continue;
            const SpriteDrawParams params(target, degrees, Vector2(0.0f, 0.5f), SpriteDrawParams::FLAG_CENTER_RELATIVE);
            sprite->drawTexture(image, &source, &params, s.pfeilDrawTypeX, s.pfeilDrawTypeY, &color);
            continue;
        }
        // Drawn back from the tail (the image points right), turned round.
        if (!tutTruncatedRect(P.x, P.y - K, P.x - L, P.y + K, target)) continue;
        const SpriteDrawParams params(target, degrees + 180.0f, Vector2(0.0f, 0.5f),
                                      SpriteDrawParams::FLAG_CENTER_RELATIVE);
        sprite->drawTexture(image, &source, &params, SDP_SCALE, SDP_SCALE, &color);
    }
}

}  // namespace Orvo
