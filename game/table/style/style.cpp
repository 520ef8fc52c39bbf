/*
 * Fills a table style from built-in defaults and an XML node, and writes the blended values,
 * marking values and hint duration back. A blended value is kept as two ends and a current value:
 * reading changes the ends, and applyParam has to follow before users of the current value see the
 * change. Reading is layered, so a node may hold just what differs from the values already there.
 * Where two keys feed one value, the key for both ends has to be read before the _MAX key.
 */
#include "game/table/style/style.h"

#include <algorithm>
#include <vector>

#include "engine/core/xml_node.h"
#include "game/table/style/style_values.h"

namespace Solitaire {

using platform::math::Color;
using platform::math::Vector2;

namespace {

// The position in this table is also the index into selectMotions and the bit number in
// getSelectMotion, so the order is fixed: SELECT_ACCEPT at index 2 answers state 4.
constexpr const wchar_t* SELECT_CHILDREN[Style::SELECT_STATE_COUNT] = {L"SELECT_ERROR",        L"SELECT_MOVEABLE",
                                                                       L"SELECT_ACCEPT",       L"SELECT_NACCEPT",
                                                                       L"SELECT_HASLEGALMOVE", L"SELECT_HASGOALMOVE"};

// "x" sets x and y of both ends, "x y" then y of both ends.
void readBothEnds(const Orvo::XMLNode& node, const wchar_t* key, StyleBlend<Vector2>& blend) {
    const std::vector<float> n = readNumbers(node, key);
    if (n.empty()) return;
    blend.set(Vector2(n[0], n[0]));
    // x already holds the first number, so y alone is replaced: "3 5" first gives (3, 3) and then
    // (3, 5) at both ends. Numbers after the second are ignored.
    if (n.size() > 1) blend.at0.y = blend.at1.y = n[1];
}

// The same for the parameter-1 end only.
void readEnd1(const Orvo::XMLNode& node, const wchar_t* key, StyleBlend<Vector2>& blend) {
    const std::vector<float> n = readNumbers(node, key);
    if (n.empty()) return;
    // at0 stays as it is. With VERSCHIEBUNG "1" and VERSCHIEBUNG_MAX "4 2" the blend runs from (1,
    // 1) to (4, 2) and stands at (2.5, 1.5) for parameter 0.5.
    blend.at1 = Vector2(n[0], n[0]);
    if (n.size() > 1) blend.at1.y = n[1];
}

// With the first key alone the rotation is the same for every parameter; with 10 and 30 it runs
// from 10 to 30. With the second key alone, the parameter-0 end keeps its earlier value.
void readRotation(const Orvo::XMLNode& node, const wchar_t* bothKey, const wchar_t* end1Key, StyleBlend<float>& blend) {
    float value = 0.0f;
    if (Orvo::readAttribute(node, bothKey, value)) blend.set(value);
    if (Orvo::readAttribute(node, end1Key, value)) blend.at1 = value;
}

// The first value sets both, a second the second.
template <class T, class Read>
void readPair(const Orvo::XMLNode& node, const wchar_t* key, std::array<T, 2>& target, Read read) {
    const auto values = read(node, key);
    if (values.empty()) return;
    // The reader is passed in, so the same steps serve colours, floats and counts; T(...) converts
    // its element type to that of the array. An absent key has already returned above and leaves
    // both elements alone.
    target[0] = target[1] = T(values[0]);
    if (values.size() > 1) target[1] = T(values[1]);
}

// Writes a vector in the "x y" form that readBothEnds and readEnd1 take apart again.
std::wstring vectorText(const Vector2& v) { return formatNumbers({v.x, v.y}); }

}  // namespace

// The defaults have to come first, because readConfig leaves alone what the node does not mention.
Style::Style(Orvo::XMLNode& node) : Orvo::NamedObject(node) {
    setDefaults();
    readConfig(node);
}

Style::Style(const std::wstring& name) : Orvo::NamedObject(name) { setDefaults(); }

// param itself is not touched: in a constructor it still has its initial 0, on a later call the
// defaults are blended with the PARAM read before.
void Style::setDefaults() {
    pileOffset.set(Vector2(1.0f, 1.0f));
    pileRandomOffset.set(Vector2(0.0f, 0.0f));
    pileRandomRotation.set(0.0f);
    hideExtraCards = true;
    useAutoCheckAutoFinish = false;
    markFalloff = 3;
    markMin = 0.2f;
    shadowDist = {3.0f, 3.0f, 3.0f, 3.0f};
    shadowColor.fill(Color(0.0f, 0.0f, 0.0f, 64.0f / 255.0f));
    shadowBlur = {2.0f, 2.0f};
    shadowRings = {1, 1};
    shadowSamples = {8, 8};
    shading.fill(Color(0.5f, 0.5f, 0.5f, 1.0f));
    useStyleBackground = false;
    hintOffset.set(Vector2(2.0f, 2.0f));
    hintRotation.set(0.0f);
    hintDuration = 1.25f;
    selectMotions.fill(StyleMotion{});
    arrangeSpeedReveal = 1.0f;
    arrangeSpeed = 1.0f;
    arrangeSpeedMove = 0.0f;
    arrangeSpeedAuto = 2.0f;
    arrangeSpeedUndo = 2.0f;
    revealWait = 0.75f;
    revealWait2 = 0.0f;
    arrangeSpeedMult = 100.0f;
    arrangeMaxLinDist = 100.0f;
    makeInvisibleSpeed = 4.0f;
    makeVisibleSpeed = 2.0f;
    undoVisibilitySpeed = 4.0f;
    makeAlpha0Speed = 1.0f;
    makeAlpha1Speed = 1.0f;
    undoAlphaSpeed = 4.0f;
    fadeoutRotation = 450.0f;
    fadeoutScale = 10.0f;
    fadeoutSpeed = 1.0f;
    flyLose = L"KARTEN_FLY_LOSE";
    flyWin = L"KARTEN_FLY_WIN";
    // The assignments above set just the two ends of each blend; without this step the current
    // values would still show the previous blend.
    applyParam(param);
}

void Style::readConfig(Orvo::XMLNode& node) {
    if (const Orvo::XMLNode* stapel = node.getChild(L"STAPEL")) {
        // readBothEnds sets the parameter-1 end as well, so the _MAX key has to follow it; in the
        // opposite order its value would be overwritten.
        readBothEnds(*stapel, L"VERSCHIEBUNG", pileOffset);
        readEnd1(*stapel, L"VERSCHIEBUNG_MAX", pileOffset);
        readBothEnds(*stapel, L"RAND_VERSCHIEBUNG", pileRandomOffset);
        readEnd1(*stapel, L"RAND_VERSCHIEBUNG_MAX", pileRandomOffset);
        readRotation(*stapel, L"RAND_ROTATION", L"RAND_ROTATION_MAX", pileRandomRotation);
        Orvo::readAttributeFlag(*stapel, L"HIDE_EXTRA_CARDS", hideExtraCards);
        Orvo::readAttributeFlag(*stapel, L"USE_AUTOCHECKAUTOFINISH", useAutoCheckAutoFinish);
    }
    if (const Orvo::XMLNode* karten = node.getChild(L"KARTEN")) {
        Orvo::readAttribute(*karten, L"MARK_FALLOFF", markFalloff);
        Orvo::readAttribute(*karten, L"MARK_MIN", markMin);
        const std::vector<float> dist = readNumbers(*karten, L"SHADOW_DIST");
        // Later numbers overwrite the tail: 1 2 3 gives (1, 2, 3, 3).
        if (!dist.empty()) shadowDist.fill(dist[0]);
        // Two numbers alternate: 1 2 gives (1, 2, 1, 2). Each further line refines what the lines
        // before it filled in, so their order matters.
        if (dist.size() > 1) shadowDist[1] = shadowDist[3] = dist[1];
        if (dist.size() > 2) shadowDist[2] = shadowDist[3] = dist[2];
        if (dist.size() > 3) shadowDist[3] = dist[3];
        readPair(*karten, L"SHADOW_COLOR", shadowColor, readColors);
        readPair(*karten, L"SHADOW_BLUR", shadowBlur, readNumbers);
        readPair(*karten, L"SHADOW_RINGS", shadowRings, readUnsignedNumbers);
        readPair(*karten, L"SHADOW_SAMPLES", shadowSamples, readUnsignedNumbers);
        readPair(*karten, L"ABSCHATTUNG", shading, readColors);
        Orvo::readAttributeFlag(*karten, L"USE_STYLE_BACKGROUND", useStyleBackground);
    }
    if (const Orvo::XMLNode* tip = node.getChild(L"TIP")) {
        readBothEnds(*tip, L"VERSCHIEBUNG", hintOffset);
        readEnd1(*tip, L"VERSCHIEBUNG_MAX", hintOffset);
        readRotation(*tip, L"ROTATION", L"ROTATION_MAX", hintRotation);
        Orvo::readAttribute(*tip, L"TIP_DAUER", hintDuration);
    }
    for (int32_t i = 0; i < SELECT_STATE_COUNT; ++i) {
        const Orvo::XMLNode* select = node.getChild(SELECT_CHILDREN[i]);
        if (!select) continue;
        StyleMotion& motion = selectMotions[size_t(i)];
        const std::vector<float> offset = readNumbers(*select, L"VERSCHIEBUNG");
        // As with the piles, one number serves x and y. A highlight motion has no second end and
        // does not take part in the blend.
        if (!offset.empty()) motion.offset = Vector2(offset[0], offset[0]);
        if (offset.size() > 1) motion.offset.y = offset[1];
        Orvo::readAttribute(*select, L"ROTATION", motion.rotation);
        Orvo::readAttribute(*select, L"SPEED", motion.speed);
    }
    Orvo::readAttribute(node, L"PARAM", param);
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"KARTEN_FLY_LOSE")) flyLose = a->getValue();
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"KARTEN_FLY_WIN")) flyWin = a->getValue();
    if (const Orvo::XMLNode* speeds = node.getChild(L"SPEEDS")) {
        // Pairs each key with the address of its member so that one loop can read them all. A new
        // speed needs a row here as well as a default in setDefaults.
        const std::pair<const wchar_t*, float*> keys[] = {
            {L"ANORDNENSPEED", &arrangeSpeed},
            {L"ANORDNENSPEED_AUFDECKEN", &arrangeSpeedReveal},
            {L"ANORDNENSPEED_MOVE", &arrangeSpeedMove},
            {L"ANORDNENSPEED_AUTO", &arrangeSpeedAuto},
            {L"ANORDNENSPEED_UNDO", &arrangeSpeedUndo},
            {L"ANORDNENSPEED_SPEED_MULT", &arrangeSpeedMult},
            {L"ANORDNENSPEED_MAX_LIN_DIST", &arrangeMaxLinDist},
            {L"MAKE_INVISIBLE_SPEED", &makeInvisibleSpeed},
            {L"MAKE_VISIBLE_SPEED", &makeVisibleSpeed},
            {L"UNDO_VISIBILITY_SPEED", &undoVisibilitySpeed},
            {L"MAKE_ALPHA0_SPEED", &makeAlpha0Speed},
            {L"MAKE_ALPHA1_SPEED", &makeAlpha1Speed},
            {L"UNDO_ALPHA_SPEED", &undoAlphaSpeed},
            {L"FADEOUT_ROTATION", &fadeoutRotation},
            {L"FADEOUT_SCALE", &fadeoutScale},
            {L"FADEOUT_SPEED", &fadeoutSpeed},
            {L"AUFDECKEN_WAITTIMER", &revealWait},
            {L"AUFDECKEN_WAITTIMER2", &revealWait2},
        };
        for (const auto& [key, target] : keys) Orvo::readAttribute(*speeds, key, *target);
    }
    // Comes after all ends and PARAM have been read; a blend made earlier would mix old and new
    // values.
    applyParam(param);
}

void Style::writeConfig(Orvo::XMLNode& node) {
    Orvo::NamedObject::writeConfig(node);
    Orvo::XMLNode& stapel = node.addChild(L"STAPEL");
    // The ends are written, not the current value, which can be computed from them again. at0 goes
    // under the key that sets both ends, at1 under the _MAX key; the reader finds them by name, so
    // the order here is free.
    stapel.addAttribute(L"VERSCHIEBUNG", vectorText(pileOffset.at0));
    stapel.addAttribute(L"RAND_VERSCHIEBUNG", vectorText(pileRandomOffset.at0));
    stapel.addAttribute(L"VERSCHIEBUNG_MAX", vectorText(pileOffset.at1));
    stapel.addAttribute(L"RAND_VERSCHIEBUNG_MAX", vectorText(pileRandomOffset.at1));
    stapel.addAttribute(L"RAND_ROTATION", pileRandomRotation.at0);
    // RAND_ROTATION sets both ends when read back; without its own end the
    // written style would lose the parameter-1 rotation.
    stapel.addAttribute(L"RAND_ROTATION_MAX", pileRandomRotation.at1);
    stapel.addAttribute(L"USE_AUTOCHECKAUTOFINISH", useAutoCheckAutoFinish);
    Orvo::XMLNode& karten = node.addChild(L"KARTEN");
    karten.addAttribute(L"MARK_FALLOFF", markFalloff);
    karten.addAttribute(L"MARK_MIN", markMin);
    Orvo::XMLNode& tip = node.addChild(L"TIP");
    tip.addAttribute(L"VERSCHIEBUNG", vectorText(hintOffset.at0));
    tip.addAttribute(L"ROTATION", hintRotation.at0);
    tip.addAttribute(L"TIP_DAUER", hintDuration);
    tip.addAttribute(L"VERSCHIEBUNG_MAX", vectorText(hintOffset.at1));
    tip.addAttribute(L"ROTATION_MAX", hintRotation.at1);
}

// The ends are not changed, so repeated calls do not add up. Ends 1 and 3 give 1.5 for t = 0.25; t
// is not clamped, so 2 would give 5. param keeps its value too.
void Style::applyParam(float t) {
    pileOffset.apply(t);
    pileRandomOffset.apply(t);
    pileRandomRotation.apply(t);
    hintOffset.apply(t);
    hintRotation.apply(t);
}

const StyleMotion* Style::getSelectMotion(int32_t state) const {
    for (int32_t i = 0; i < SELECT_STATE_COUNT; ++i) {
        // Exactly one bit has to be set: 8 is 1 << 3 and gives the fourth motion, while 0 or a
        // combination such as 3 matches nothing. The pointer leads into this style and is valid as
        // long as the style lives.
        if (state == (1 << i)) return &selectMotions[size_t(i)];
    }
    return nullptr;
}

// The clamp comes before the cast, since -1 as size_t would be a huge index: -1 gives the first
// colour, 5 the second.
const Color& Style::getShadingColor(int32_t index) const { return shading[size_t(std::clamp(index, 0, 1))]; }

}  // namespace Solitaire
