#pragma once
// A table style: how far the cards of a pile lie apart and how much they
// scatter, how marked, shadowed and hinted cards look and move, the speeds
// of re-arranging, revealing and fading cards, and the flight paths at the
// end of a game. Some values come as two ends between which the style
// parameter (0..1, the player's slider) blends; piles and cards read the
// blended "current" values.
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/named_object.h"
#include "platform/math/color.h"
#include "platform/math/vector.h"

namespace Solitaire {

// A value given at parameter 0 and at parameter 1, and the blend last applied.
template <class T>
struct StyleBlend {
    T at0{};
    T at1{};
    T current{};

    void set(const T& both) { at0 = at1 = both; }
    void apply(float t) { current = at0 + (at1 - at0) * t; }
};

// How a card in one highlight state moves: offset, rotation and the speed of
// getting there.
struct StyleMotion {
    platform::math::Vector2 offset;
    float rotation = 0.0f;
    float speed = 0.0f;
};

class Style : public Orvo::NamedObject {
public:
    // Highlight states with a motion of their own, in the order of the six
    // SELECT_ children.
    static constexpr int32_t SELECT_STATE_COUNT = 6;

    // The defaults, then the STYLE node.
    explicit Style(Orvo::XMLNode& node);
    // The defaults only (the built-in "DEFAULT" style).
    explicit Style(const std::wstring& name);

    // Every member to its default, then the blend of the style's own PARAM.
    void setDefaults();
    // The STAPEL, KARTEN, TIP, SELECT_*, SPEEDS children and the root keys,
    // then the blend of PARAM. Missing children and keys keep their values.
    void readConfig(Orvo::XMLNode& node) override;
    // NAME and the STAPEL, KARTEN and TIP values the reader takes back.
    void writeConfig(Orvo::XMLNode& node) override;
    // Every current value := at0 + (at1 - at0) * t; no signal.
    void applyParam(float t);

    // The motion of a highlight state bit (1, 2, 4, 8, 16 or 32); null for
    // any other state.
    const StyleMotion* getSelectMotion(int32_t state) const;
    // One of the two shading colours; a pile's index outside 0..1 is
    // clamped, as piles read it from their own files.
    const platform::math::Color& getShadingColor(int32_t index) const;

    // STAPEL
    StyleBlend<platform::math::Vector2> pileOffset;        // VERSCHIEBUNG, VERSCHIEBUNG_MAX
    StyleBlend<platform::math::Vector2> pileRandomOffset;  // RAND_VERSCHIEBUNG, RAND_VERSCHIEBUNG_MAX
    StyleBlend<float> pileRandomRotation;                  // RAND_ROTATION, RAND_ROTATION_MAX
    bool hideExtraCards = true;                            // HIDE_EXTRA_CARDS
    bool useAutoCheckAutoFinish = false;                   // USE_AUTOCHECKAUTOFINISH

    // KARTEN
    int32_t markFalloff = 3;  // MARK_FALLOFF
    float markMin = 0.2f;     // MARK_MIN
    std::array<float, 4> shadowDist{};
    std::array<platform::math::Color, 2> shadowColor{};
    std::array<float, 2> shadowBlur{};
    std::array<uint32_t, 2> shadowRings{};
    std::array<uint32_t, 2> shadowSamples{};
    std::array<platform::math::Color, 2> shading{};  // ABSCHATTUNG
    bool useStyleBackground = false;                 // USE_STYLE_BACKGROUND

    // TIP
    StyleBlend<platform::math::Vector2> hintOffset;  // VERSCHIEBUNG, VERSCHIEBUNG_MAX
    StyleBlend<float> hintRotation;                  // ROTATION, ROTATION_MAX
    float hintDuration = 1.25f;                      // TIP_DAUER

    // SELECT_ERROR, _MOVEABLE, _ACCEPT, _NACCEPT, _HASLEGALMOVE, _HASGOALMOVE
    std::array<StyleMotion, SELECT_STATE_COUNT> selectMotions{};

    // SPEEDS
    float arrangeSpeedReveal = 1.0f;  // ANORDNENSPEED_AUFDECKEN
    float arrangeSpeed = 1.0f;        // ANORDNENSPEED
    float arrangeSpeedMove = 0.0f;    // ANORDNENSPEED_MOVE
    float arrangeSpeedAuto = 2.0f;    // ANORDNENSPEED_AUTO
    float arrangeSpeedUndo = 2.0f;    // ANORDNENSPEED_UNDO
    float revealWait = 0.75f;         // AUFDECKEN_WAITTIMER
    // AUFDECKEN_WAITTIMER2 has no default of its own in the data; 0 is safe.
    float revealWait2 = 0.0f;
    float arrangeSpeedMult = 100.0f;   // ANORDNENSPEED_SPEED_MULT
    float arrangeMaxLinDist = 100.0f;  // ANORDNENSPEED_MAX_LIN_DIST
    float makeInvisibleSpeed = 4.0f;   // MAKE_INVISIBLE_SPEED
    float makeVisibleSpeed = 2.0f;     // MAKE_VISIBLE_SPEED
    float undoVisibilitySpeed = 4.0f;  // UNDO_VISIBILITY_SPEED
    float makeAlpha0Speed = 1.0f;      // MAKE_ALPHA0_SPEED
    float makeAlpha1Speed = 1.0f;      // MAKE_ALPHA1_SPEED
    float undoAlphaSpeed = 4.0f;       // UNDO_ALPHA_SPEED
    float fadeoutRotation = 450.0f;    // FADEOUT_ROTATION
    float fadeoutScale = 10.0f;        // FADEOUT_SCALE
    float fadeoutSpeed = 1.0f;         // FADEOUT_SPEED

    // Root
    std::wstring flyLose;  // KARTEN_FLY_LOSE
    std::wstring flyWin;   // KARTEN_FLY_WIN
    float param = 0.0f;    // PARAM
};

}  // namespace Solitaire
