// Mixing two window goals part by part, and the overshoot goal of a blend.

#include <cmath>
#include <cstdint>

#include "engine/gui/gui_window.h"

namespace Orvo {

namespace {

float lerp(float a, float b, double t) { return static_cast<float>(a + (b - a) * t); }
double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Shares, pixels and screen shares are mixed separately, so a goal given in pixels can blend into
// one given in shares without knowing the parent's size.
GUIPosParam lerp(const GUIPosParam& a, const GUIPosParam& b, double t) {
    GUIPosParam r;
    r.x_rel = lerp(a.x_rel, b.x_rel, t);
    r.y_rel = lerp(a.y_rel, b.y_rel, t);
    r.x_off = lerp(a.x_off, b.x_off, t);
    r.y_off = lerp(a.y_off, b.y_off, t);
    r.x_rel_screen = lerp(a.x_rel_screen, b.x_rel_screen, t);
    r.y_rel_screen = lerp(a.y_rel_screen, b.y_rel_screen, t);
    return r;
}

// The goal-level flags and SPEED run from b at t = 0 to a at t = 1.
bool blendFlag(bool a, bool b, double t) {
    const double fa = a ? 1.0 : 0.0, fb = b ? 1.0 : 0.0;
    // The comparison is strict, so differing flags give false at exactly t = 0.5. With a true and
    // b false, t = 0.4 gives 0.4 and thus false, and t = 0.6 gives true.
    return fb + (fa - fb) * t > 0.5;
}

// The texture group source for a mode: 0 base, 1 a, 2 b.
int groupSource(int32_t mode, double t) {
    // Exactly 0.5 still counts as the first half. The numbers returned below index the sources
    // array in interpolateDrawOptions, so the two must keep the same order.
    const bool late = t > 0.5;
    switch (mode) {
    case GUITextureMode::START_GOAL: return late ? 2 : 1;
    case GUITextureMode::STATIC_GOAL: return late ? 2 : 0;
    case GUITextureMode::START_STATIC: return late ? 0 : 1;
    default: return 0;
    }
}

void takeFront(GUIDrawOptions& out, const GUIDrawOptions& src) {
    out.texDisable = src.texDisable;
    out.texNormal = src.texNormal;
    out.texPress = src.texPress;
    out.texMark = src.texMark;
    out.texPressMark = src.texPressMark;
    out.texShape = src.texShape;
    // The handle is assigned, not cloned, so the blended record shows the source's running frames
    // instead of restarting the animation at every step.
    out.aniNormal = src.aniNormal;
    out.aniMark = src.aniMark;
    out.frontRect = src.frontRect;
    out.crossblend = src.crossblend;
    out.playAniOnFocus = src.playAniOnFocus;
    out.drawUseFRect = src.drawUseFRect;
    out.drawTypeX = src.drawTypeX;
    out.drawTypeY = src.drawTypeY;
    out.shapeDrawTypeX = src.shapeDrawTypeX;
    out.shapeDrawTypeY = src.shapeDrawTypeY;
}

void takeBack(GUIDrawOptions& out, const GUIDrawOptions& src) {
    out.texBackground = src.texBackground;
    out.texForeground = src.texForeground;
    out.aniBackground = src.aniBackground;
    out.aniForeground = src.aniForeground;
    out.backDrawTypeX = src.backDrawTypeX;
    out.backDrawTypeY = src.backDrawTypeY;
    out.foreDrawTypeX = src.foreDrawTypeX;
    out.foreDrawTypeY = src.foreDrawTypeY;
}

}  // namespace

GUIRectParams interpolateRectParams(const GUIRectParams& x, const GUIRectParams& y, const GUIRectParams& base, double t,
                                    uint32_t bits) {
    // Parts whose bit is missing keep base's value. With RECT_POS alone the position moves while
    // size and ratio terms stay put.
    GUIRectParams r = base;
    if (bits & GUIAnimationsGoal::RECT_SIZE) r.size = lerp(x.size, y.size, t);
    if (bits & GUIAnimationsGoal::RECT_POS) r.position = lerp(x.position, y.position, t);
    if (bits & GUIAnimationsGoal::RECT_PARAM) r.params = lerp(x.params, y.params, t);
    // Modes and anchor cannot be mixed, so they switch at the middle whatever the bits say. At
    // exactly 0.5 they already come from y.
    const GUIRectParams& modes = t < 0.5 ? x : y;
    r.paramModeX = modes.paramModeX;
    r.paramModeY = modes.paramModeY;
    r.anchor = modes.anchor;
    return r;
}

GUIDrawOptions interpolateDrawOptions(const GUIDrawOptions& a, const GUIDrawOptions& b, const GUIDrawOptions& base,
                                      double t, int32_t frontMode, int32_t backMode) {
    // Whatever is neither mixed nor taken from a texture group below stays as in base.
    GUIDrawOptions r = base;
    r.alpha = lerp(a.alpha, b.alpha, t);
    r.activeBlend = lerp(a.activeBlend, b.activeBlend, t);
    r.inactiveBlend = lerp(a.inactiveBlend, b.inactiveBlend, t);
    r.modulateColor.r = lerp(a.modulateColor.r, b.modulateColor.r, t);
    r.modulateColor.g = lerp(a.modulateColor.g, b.modulateColor.g, t);
    r.modulateColor.b = lerp(a.modulateColor.b, b.modulateColor.b, t);
    r.modulateColor.a = lerp(a.modulateColor.a, b.modulateColor.a, t);
    // Signed difference, rounded toward zero; a non-finite t keeps base's.
    const double ebene =
        static_cast<double>(a.ebene) + (static_cast<double>(b.ebene) - static_cast<double>(a.ebene)) * t;
    // From 10 to 4 at t = 0.25 the sum is 8.5, stored as 8. The step through int64_t gives a
    // negative sum, possible when t lies outside 0 to 1, a defined wrap into uint32_t.
    if (std::isfinite(ebene)) r.ebene = static_cast<uint32_t>(static_cast<int64_t>(std::trunc(ebene)));
    const GUIDrawOptions* sources[3] = {&base, &a, &b};
    // Front and back groups choose their source independently, so one may switch at the middle
    // while the other stays on base.
    takeFront(r, *sources[groupSource(frontMode, t)]);
    takeBack(r, *sources[groupSource(backMode, t)]);
    return r;
}

GUIWindowOptions interpolateWindowOptions(const GUIWindowOptions& a, const GUIWindowOptions& b,
                                          const GUIWindowOptions& base, double t) {
    GUIWindowOptions r = base;
    // Copies every field except the layout manager and its parameter. Those two stay base's
    // throughout the blend, so the children's docking does not change on the way.
    auto flags = [&r](const GUIWindowOptions& s) {
        r.visible = s.visible;
        r.enabled = s.enabled;
        r.drawSubWindows = s.drawSubWindows;
        r.useTextureCheck = s.useTextureCheck;
        r.textureCheckValue = s.textureCheckValue;
        r.activateParent = s.activateParent;
        r.canBringParentToFront = s.canBringParentToFront;
        r.canBringToFront = s.canBringToFront;
        r.mouseMove = s.mouseMove;
        r.moveParent = s.moveParent;
        r.drawInClientOnly = s.drawInClientOnly;
        r.usableForLayoutManager = s.usableForLayoutManager;
        r.inputToParent = s.inputToParent;
        r.inputIgnore = s.inputIgnore;
    };
    // The ends need exact copies, because the rules for the stretch between them can match neither
    // goal. A window going from visible to hidden stays visible for every t below 1 and is hidden
    // only here.
    if (t <= 0.0) {
        flags(a);
        return r;
    }
    if (t >= 1.0) {
        flags(b);
        return r;
    }
    // Visible if either goal is, so a window can be seen while it fades in as well as while it
    // fades out.
    r.visible = a.visible || b.visible;
    r.useTextureCheck = a.useTextureCheck || b.useTextureCheck;
    const GUIWindowOptions& half = t < 0.5 ? a : b;
    r.enabled = half.enabled;
    r.inputIgnore = half.inputIgnore;
    // This value switches at 0.6, later than the two above.
    r.textureCheckValue = (t < 0.6 ? a : b).textureCheckValue;
    // From here on a flag holds during the blend only if both goals set it, so behaviour that just
    // one end allows waits until that end is reached.
    r.drawSubWindows = a.drawSubWindows && b.drawSubWindows;
    r.activateParent = a.activateParent && b.activateParent;
    r.canBringParentToFront = a.canBringParentToFront && b.canBringParentToFront;
    r.canBringToFront = a.canBringToFront && b.canBringToFront;
    r.mouseMove = a.mouseMove && b.mouseMove;
    r.moveParent = a.moveParent && b.moveParent;
    r.drawInClientOnly = a.drawInClientOnly && b.drawInClientOnly;
    r.usableForLayoutManager = a.usableForLayoutManager && b.usableForLayoutManager;
    r.inputToParent = a.inputToParent && b.inputToParent;
    return r;
}

GUIAnimationsGoal interpolateGoals(const GUIAnimationsGoal& a, const GUIAnimationsGoal& b,
                                   const GUIAnimationsGoal& current, const GUIAnimationsGoal& live, double t) {
    GUIAnimationsGoal r;
    // At exactly 0.5 the name, mask and texture modes still come from a, while
    // interpolateRectParams already takes anchor and modes from b.
    const GUIAnimationsGoal& half = t <= 0.5 ? a : b;
    r.name = half.name;
    r.rectMode = half.rectMode;
    r.textureModes[0] = half.textureModes[0];
    r.textureModes[1] = half.textureModes[1];

    // If only one goal takes part, t = 1.0 applies its rectangle in full from the start, and live
    // fills the parts the mask leaves out. If neither does, the live rectangle stays.
    if (a.interpolateRect && b.interpolateRect)
        r.rect = interpolateRectParams(a.rect, b.rect, live.rect, t, r.rectMode);
    else if (b.interpolateRect)
        r.rect = interpolateRectParams(live.rect, b.rect, live.rect, 1.0, r.rectMode);
    else if (a.interpolateRect)
        r.rect = interpolateRectParams(live.rect, a.rect, live.rect, 1.0, r.rectMode);
    else
        r.rect = live.rect;

    // The texture modes are a's for the whole blend, not those of the nearer half, so the groups
    // do not change their rule midway. The mixed result is moved into r, which keeps shared
    // animation handles. The plain assignments below copy and therefore clone.
    if (a.interpolateDrawOptions && b.interpolateDrawOptions)
        r.drawOptions = interpolateDrawOptions(a.drawOptions, b.drawOptions, current.drawOptions, t, a.textureModes[0],
                                               a.textureModes[1]);
    else if (a.interpolateDrawOptions)
        r.drawOptions = a.drawOptions;
    else if (b.interpolateDrawOptions)
        r.drawOptions = b.drawOptions;
    else
        r.drawOptions = live.drawOptions;

    // current is the base here, so the mixed options keep its layout manager. With a single
    // willing goal its options are copied whole, at any t.
    if (a.interpolateOptions && b.interpolateOptions)
        r.options = interpolateWindowOptions(a.options, b.options, current.options, t);
    else if (a.interpolateOptions)
        r.options = a.options;
    else if (b.interpolateOptions)
        r.options = b.options;
    else
        r.options = live.options;

    r.interpolateRect = blendFlag(a.interpolateRect, b.interpolateRect, t);
    r.interpolateDrawOptions = blendFlag(a.interpolateDrawOptions, b.interpolateDrawOptions, t);
    r.interpolateOptions = blendFlag(a.interpolateOptions, b.interpolateOptions, t);
    // With a.speed 1 and b.speed 3, t = 0.25 gives 3 - 2 * 0.25 = 2.5.
    r.speed = b.speed + (a.speed - b.speed) * t;
    r.overshootPerc = 0.0f;
    r.overshootTime = 0.0f;
    return r;
}

GUIAnimationsGoal makeOvershootGoal(const GUIAnimationsGoal& s, const GUIAnimationsGoal& g, float percent) {
    // Starting from g means that name, anchor, draw options and window options are the goal's own.
    // Only position and size are pushed further.
    GUIAnimationsGoal o = g;
    // The factor stretches the way from start to goal. At 10 percent k is 1.1, so a move from 100
    // to 200 aims at 100 + 1.1 * 100 = 210. At 0 percent the goal itself results.
    const float k = 1.0f + percent / 100.0f;
    auto past = [k](float from, float to) { return from + k * (to - from); };
    auto shift = [&](GUIPosParam& out, const GUIPosParam& from, const GUIPosParam& to) {
        out.x_rel = past(from.x_rel, to.x_rel);
        out.y_rel = past(from.y_rel, to.y_rel);
        out.x_off = past(from.x_off, to.x_off);
        out.y_off = past(from.y_off, to.y_off);
    };
    // A coordinate that is equal in s and g has no distance to stretch and stays where it is.
    shift(o.rect.position, s.rect.position, g.rect.position);
    shift(o.rect.size, s.rect.size, g.rect.size);
    return o;
}

}  // namespace Orvo
