// What a shown tutorial page draws from inside the GUI's draw: the
// darkening of the screen with the explained windows drawn again on top of
// it, and the arrows from start points to goal points.

#include <cmath>
#include <limits>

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

void TutorialPage::drawArrows(double alpha) {
    BaseSprite* sprite = getGUISprite();
    if (!sprite) return;
    Texture2D* image = nullptr;
    platform::gfx::Rect source{};
    if (Texture2DAnimation* arrow = TextureManager::getInstance()->getAnimation(s.pfeil)) {
        const AnimationFrame& frame = arrow->getCurrentFrame();
        image = frame.texture.get();
        source = frame.source;
    } else if ((image = tutDrawTexture(s.pfeil)) != nullptr) {
        source = image->getRect();
    }
    if (!image) return;

    // In float, as the display width times a float share always was: 900 x
    // 0.01 is 9 pixels, not 8.
    const float J = tutWholePixels(guiScreenRect().getWidth() * s.pfeilSize);
    const uint32_t color = (tutAlphaByte(alpha) << 24) | 0x00FFFFFFu;
    for (const TutPointPair& pair : pairs) {
        Vector2 S, E;
        const bool valid = arrowEnd(*pair.start, S) && arrowEnd(*pair.goal, E);
        if (!valid || !pair.start->drawPfeil || !pair.goal->drawPfeil) continue;
        if (s.movePfeil) {
            const Vector2 d(E.x - S.x, E.y - S.y);
            const float dl = tutLength(d);
            const Vector2 n = dl > 0.0f ? Vector2(d.x / dl, d.y / dl) : Vector2();
            const Vector2 shift((d.x * s.maxMoveRel + n.x * s.maxMoveAbs) * s.movePhase,
                                (d.y * s.maxMoveRel + n.y * s.maxMoveAbs) * s.movePhase);
            S = Vector2(S.x - shift.x, S.y - shift.y);
            E = Vector2(E.x - shift.x, E.y - shift.y);
        }
        const float len = tutLength(Vector2(E.x - S.x, E.y - S.y));
        // Start on goal: no direction to point in.
        if (!(len > 0.0f) || !std::isfinite(len)) continue;
        const Vector2 n((E.x - S.x) / len, (E.y - S.y) / len);
        const float degrees = tutArrowDegrees(n);
        FRect target;
        if (!s.wobble) {
            if (!tutTruncatedRect(S.x, S.y - J, S.x + len, S.y + J, target)) continue;
            const SpriteDrawParams params(target, degrees, Vector2(0.0f, 0.5f), SpriteDrawParams::FLAG_CENTER_RELATIVE);
            sprite->drawTexture(image, &source, &params, s.pfeilDrawTypeX, s.pfeilDrawTypeY, &color);
            continue;
        }
        const float sourceHeight = float(source.height());
        if (!(sourceHeight > 0.0f)) continue;
        const float t = s.wobblePhase < 1.0f ? s.wobblePhase : 2.0f - s.wobblePhase;
        const float* f = s.wobbleFaktor;
        const float L = float(source.width()) / sourceHeight * 2.0f * J * (f[2] + (f[0] - f[2]) * t);
        const float K = J * (f[3] + (f[1] - f[3]) * t);
        const Vector2 P(S.x + n.x * (len - L), S.y + n.y * (len - L));
        if (!tutTruncatedRect(P.x, P.y - K, P.x - L, P.y + K, target)) continue;
        const SpriteDrawParams params(target, degrees + 180.0f, Vector2(0.0f, 0.5f),
                                      SpriteDrawParams::FLAG_CENTER_RELATIVE);
        sprite->drawTexture(image, &source, &params, SDP_SCALE, SDP_SCALE, &color);
    }
}

}  // namespace Orvo
