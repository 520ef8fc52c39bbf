/*
 * Turns XML attributes into the values that describe a GUI window's look and layout: positions,
 * rectangles, draw options, window options and the animation goals that bundle them. The readers
 * mostly overwrite only what the node names, so whatever a value held before acts as its default.
 * GUIAnimationsGoal::readConfig builds on this by copying the live window's state first and then
 * letting the child nodes change parts of it. GUIPosParam is the exception, since it resets itself
 * before reading. Textures are shared between copies through counted references, while animations
 * and layout managers are made anew for each copy.
 */
#include "engine/gui/gui_animations_goal.h"

#include <cmath>

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/gui/gui_layout.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/os/numbers.h"

namespace Orvo {

// ---- number forms ----

bool parseRatio(const std::wstring& text, float& out) {
    // Accepts one number or a dividend and a divisor: "1 4" gives 0.25 and "3" gives 3. Blank text
    // returns false and leaves out unchanged, and words after the second are ignored.
    const std::vector<std::wstring> words = splitAtBlanks(text);
    if (words.empty()) return false;
    double a = platform::os::parseDouble(words[0]);
    if (!std::isfinite(a)) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING, L"GUI: number out of range \"" + text + L"\", 0 used\n");
        a = 0.0;
    }
    if (words.size() >= 2) {
        const double b = platform::os::parseDouble(words[1]);
        const double q = a / b;
        // The quotient is computed before this test and used only if it is finite. "5 0" therefore
        // logs a warning and yields 5.
        if (b != 0.0 && std::isfinite(q))
            a = q;
        else
            logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                       L"GUI: ratio \"" + text + L"\" has no usable divisor, its first number used\n");
    }
    out = static_cast<float>(a);
    if (!std::isfinite(out)) out = 0.0f;  // a double beyond float's range
    return true;
}

platform::math::Color parseHexColor(const std::wstring& text) {
    // The digits are read in base 16, with the whole value passed to Color as one 32-bit number.
    return platform::math::Color(platform::os::parseUInt32(text, 16));
}

uint32_t parseDrawModeWords(const std::wstring& text) {
    // The words combine by bitwise or, so their order doesn't matter. Blank text yields 0, which
    // clears the mode a caller assigns it to.
    uint32_t mode = 0;
    for (const std::wstring& word : splitAtBlanks(text)) mode |= parseSpriteDrawMode(word);
    return mode;
}

namespace {

void readRatio(const XMLNode& node, const wchar_t* key, float& target) {
    // The result of parseRatio can be ignored because a blank value leaves target as it was.
    if (const XMLAttribute* a = node.findAttribute(key)) parseRatio(a->getValue(), target);
}

void readDouble(const XMLNode& node, const wchar_t* key, double& target) {
    if (const XMLAttribute* a = node.findAttribute(key)) {
        const double v = a->getDouble();
        // A non-finite number becomes 0 here, so it can't spread into later blending arithmetic.
        target = std::isfinite(v) ? v : 0.0;
    }
}

void readFloatFinite(const XMLNode& node, const wchar_t* key, float& target) {
    if (const XMLAttribute* a = node.findAttribute(key)) {
        const float v = a->getFloat();
        target = std::isfinite(v) ? v : 0.0f;
    }
}

void readDrawType(const XMLNode& node, const wchar_t* childName, uint32_t& x, uint32_t& y) {
    const XMLNode* child = node.getChild(childName);
    // A missing child keeps both modes, and a child with only X or only Y keeps the other one.
    if (!child) return;
    if (const XMLAttribute* a = child->findAttribute(L"X")) x = parseDrawModeWords(a->getValue());
    if (const XMLAttribute* a = child->findAttribute(L"Y")) y = parseDrawModeWords(a->getValue());
}

}  // namespace

// ---- GUIPosParam ----

GUIPosParam::GUIPosParam(const platform::math::Vector2& rel, const platform::math::Vector2& off,
                         const platform::math::Vector2& relScreen)
    : x_rel(rel.x), y_rel(rel.y), x_off(off.x), y_off(off.y), x_rel_screen(relScreen.x), y_rel_screen(relScreen.y) {}

void GUIPosParam::readConfig(const XMLNode& node) {
    *this = GUIPosParam();
    // Each component takes the ratio form, so X_REL="1 2" means 0.5. Attributes that are absent
    // keep the fresh value, not the one from before the call.
    readRatio(node, L"X_REL", x_rel);
    readRatio(node, L"Y_REL", y_rel);
    readRatio(node, L"X_OFF", x_off);
    readRatio(node, L"Y_OFF", y_off);
    readRatio(node, L"X_REL_SCREEN", x_rel_screen);
    readRatio(node, L"Y_REL_SCREEN", y_rel_screen);
}

// The three kinds of component are added separately and never converted into each other, so a sum
// can be formed before the parent or screen size is known.
GUIPosParam GUIPosParam::operator+(const GUIPosParam& o) const {
    GUIPosParam r = *this;
    r.x_rel += o.x_rel;
    r.y_rel += o.y_rel;
    r.x_off += o.x_off;
    r.y_off += o.y_off;
    r.x_rel_screen += o.x_rel_screen;
    r.y_rel_screen += o.y_rel_screen;
    return r;
}

// Scaling by -1 and adding keeps the list of components in just two operators; a new component has
// to be added to both.
GUIPosParam GUIPosParam::operator-(const GUIPosParam& o) const { return *this + o * -1.0f; }

GUIPosParam GUIPosParam::operator*(float f) const {
    GUIPosParam r = *this;
    r.x_rel *= f;
    r.y_rel *= f;
    r.x_off *= f;
    r.y_off *= f;
    r.x_rel_screen *= f;
    r.y_rel_screen *= f;
    return r;
}

// ---- GUIRectParams ----

bool parseAnchorWord(const std::wstring& word, uint32_t& code) {
    // The codes are bit sets. 1, 2 and 4 stand for top, centre and bottom, 8, 16 and 32 for left,
    // centre and right, so POS_TR is 32 + 1 = 33. SIZE has a bit of its own and none of the axis
    // bits. Both letter orders of a corner map to the same code.
    static const struct {
        const wchar_t* word;
        uint32_t code;
    } table[] = {{L"POS_TL", 9},  {L"POS_LT", 9},  {L"POS_TR", 33}, {L"POS_RT", 33}, {L"POS_TC", 17}, {L"POS_CT", 17},
                 {L"POS_CL", 10}, {L"POS_LC", 10}, {L"POS_CR", 34}, {L"POS_RC", 34}, {L"POS_CC", 18}, {L"POS_BL", 12},
                 {L"POS_LB", 12}, {L"POS_BR", 36}, {L"POS_RB", 36}, {L"POS_BC", 20}, {L"POS_CB", 20}, {L"SIZE", 64}};
    for (const auto& entry : table)
        if (word == entry.word) {
            code = entry.code;
            return true;
        }
    // code is untouched here, so callers can preset it with a default.
    return false;
}

namespace {

// One axis of the two-point combination: the three components of that axis
// as pointers into the pairs.
struct AxisRef {
    // Pointers to members let combineAxis serve both axes with the same code.
    float GUIPosParam::*members[3];
};

// Works out start and size on one axis from two points, where c1 and c2 tell which part of the
// rectangle each point marks. position and size are both input and output: a pair that no branch
// covers, such as two centres, keeps the old size and derives the position from it. The formulas
// are linear, so they hold for each of the three components on its own.
void combineAxis(const AxisRef& axis, uint32_t first, uint32_t c1, uint32_t c2, const GUIPosParam& a,
                 const GUIPosParam& b, GUIPosParam& position, GUIPosParam& size) {
    // The three bits of an axis lie next to each other, which is why the first one is enough to
    // find the others.
    const uint32_t start = first, centre = first << 1, end = first << 2;
    for (float GUIPosParam::*m : axis.members) {
        const float av = a.*m, bv = b.*m;
        float& pos = position.*m;
        float& sz = size.*m;
        // The first point is the start edge. With a = 10, an end at 110 gives size 100, and a
        // centre at 60 gives (60 - 10) * 2 = 100 as well.
        if (c1 & start) {
            if (c2 & centre)
                sz = (bv - av) * 2.0f;
            else if (c2 & end)
                sz = bv - av;
            else if (c2 == GUIAnchor::SIZE)
                sz = bv;
            pos = av;
        } else if (c1 & centre) {
            // The first point is the centre. With a = 50, a start at 30 gives size 40 and position
            // 50 - 20 = 30; an explicit size of 20 gives position 40.
            if (c2 & start)
                sz = (av - bv) * 2.0f;
            else if (c2 & end)
                sz = (bv - av) * 2.0f;
            else if (c2 == GUIAnchor::SIZE)
                sz = bv;
            pos = av - sz * 0.5f;
        } else if (c1 & end) {
            // The first point is the end edge. With a = 100, a start at 20 gives size 80 and
            // position 20; an explicit size of 30 gives position 70.
            if (c2 & start)
                sz = av - bv;
            else if (c2 & centre)
                sz = (av - bv) * 2.0f;
            else if (c2 == GUIAnchor::SIZE)
                sz = bv;
            pos = av - sz;
        }
    }
}

}  // namespace

void GUIRectParams::readConfig(const XMLNode& node) {
    // Any value other than AS_VERH selects mode 0, while a missing attribute keeps the mode.
    if (const XMLAttribute* a = node.findAttribute(L"PARAMS_X")) paramModeX = a->getValue() == L"AS_VERH" ? 1 : 0;
    if (const XMLAttribute* a = node.findAttribute(L"PARAMS_Y")) paramModeY = a->getValue() == L"AS_VERH" ? 1 : 0;

    // Copies of the current rectangle serve as the two points, read as top left plus size. Without
    // coordinate children the combination below therefore reproduces the rectangle unchanged, and
    // with a single position child the old size stays in force.
    GUIPosParam points[2] = {position, size};
    uint32_t codes[2] = {GUIAnchor::TOP_LEFT, GUIAnchor::SIZE};
    int coordinateChildren = 0;
    for (const auto& child : node.children) {
        if (child->name == L"PARAMS") {
            params.readConfig(*child);
            continue;
        }
        // A third coordinate child has no meaning and is passed over.
        if (coordinateChildren >= 2) continue;
        // The order of the children counts: the first one fills the first point and the second one
        // the second. PARAMS is handled above and takes up no place.
        const int k = coordinateChildren++;
        points[k].readConfig(*child);
        uint32_t code = codes[k];
        // A child with an unknown name still supplies its numbers, under the default meaning of
        // its place.
        if (parseAnchorWord(child->name, code)) codes[k] = code;
        // The last position word among the two children wins, so POS_TL followed by POS_BR leaves
        // the anchor at bottom right.
        if (child->name != L"SIZE" && parseAnchorWord(child->name, code)) anchor = code;
    }
    static const AxisRef vertical{{&GUIPosParam::y_rel, &GUIPosParam::y_off, &GUIPosParam::y_rel_screen}};
    static const AxisRef horizontal{{&GUIPosParam::x_rel, &GUIPosParam::x_off, &GUIPosParam::x_rel_screen}};
    // The points are separate copies, so writing position and size for one axis can't disturb the
    // input of the other. POS_TL with offsets (10, 10) and POS_BR with (110, 60) give a size of
    // 100 by 50.
    combineAxis(vertical, GUIAnchor::TOP, codes[0], codes[1], points[0], points[1], position, size);
    combineAxis(horizontal, GUIAnchor::LEFT, codes[0], codes[1], points[0], points[1], position, size);
}

// ---- GUIDrawOptions ----

namespace {
Ref<Texture2DAnimation> cloneAnimation(const Ref<Texture2DAnimation>& source) {
    // clone hands over a reference that adopt takes without adding another. An empty source gives
    // an empty result.
    return source ? Ref<Texture2DAnimation>::adopt(source->clone()) : Ref<Texture2DAnimation>();
}
}  // namespace

// Textures are shared with the source, but each animation is cloned, so the copy owns separate
// animation objects. A new member has to be added to this list by hand.
GUIDrawOptions::GUIDrawOptions(const GUIDrawOptions& other)
    : alpha(other.alpha),
      modulateColor(other.modulateColor),
      activeBlend(other.activeBlend),
      inactiveBlend(other.inactiveBlend),
      playAniOnFocus(other.playAniOnFocus),
      crossblend(other.crossblend),
      drawUseFRect(other.drawUseFRect),
      frontRect(other.frontRect),
      drawTypeX(other.drawTypeX),
      drawTypeY(other.drawTypeY),
      shapeDrawTypeX(other.shapeDrawTypeX),
      shapeDrawTypeY(other.shapeDrawTypeY),
      backRect(other.backRect),
      backDrawTypeX(other.backDrawTypeX),
      backDrawTypeY(other.backDrawTypeY),
      foreRect(other.foreRect),
      foreDrawTypeX(other.foreDrawTypeX),
      foreDrawTypeY(other.foreDrawTypeY),
      ebene(other.ebene),
      texNormal(other.texNormal),
      texPress(other.texPress),
      texMark(other.texMark),
      texPressMark(other.texPressMark),
      texDisable(other.texDisable),
      texShape(other.texShape),
      texBackground(other.texBackground),
      texForeground(other.texForeground),
      aniNormal(cloneAnimation(other.aniNormal)),
      aniMark(cloneAnimation(other.aniMark)),
      aniBackground(cloneAnimation(other.aniBackground)),
      aniForeground(cloneAnimation(other.aniForeground)) {}

GUIDrawOptions& GUIDrawOptions::operator=(const GUIDrawOptions& other) {
    if (this != &other) {
        // Cloning happens in a temporary, so the old contents stay whole until the copy is
        // complete. The move that follows needs a move assignment of the class; without one it
        // would call this operator again without end.
        GUIDrawOptions copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void GUIDrawOptions::releaseAll() {
    // Drops only the textures and animations; colours, rectangles and draw types keep their
    // values.
    for (Ref<Texture2D>* slot :
         {&texNormal, &texPress, &texMark, &texPressMark, &texDisable, &texShape, &texBackground, &texForeground})
        slot->reset();
    for (Ref<Texture2DAnimation>* slot : {&aniNormal, &aniMark, &aniBackground, &aniForeground}) slot->reset();
}

void GUIDrawOptions::readConfig(const XMLNode& node) {
    // Goes over the present values, so a goal can name just the few options in which it differs
    // from the live window.
    readDouble(node, L"ALPHA", alpha);
    readDouble(node, L"ACTIVE_BLEND", activeBlend);
    readDouble(node, L"INACTIVE_BLEND", inactiveBlend);
    if (const XMLAttribute* a = node.findAttribute(L"MODULATE_COLOR")) modulateColor = parseHexColor(a->getValue());
    readAttribute(node, L"EBENE", ebene);
    readAttributeFlag(node, L"CROSSBLEND", crossblend);
    readAttributeFlag(node, L"PLAY_ANI_ON_FOCUS", playAniOnFocus);
    readAttributeFlag(node, L"DRAW_USE_FRECT", drawUseFRect);
    readDrawType(node, L"DRAW_TYPE", drawTypeX, drawTypeY);
    readDrawType(node, L"SHAPE_DRAW_TYPE", shapeDrawTypeX, shapeDrawTypeY);
    readDrawType(node, L"BACK_DRAW_TYPE", backDrawTypeX, backDrawTypeY);
    readDrawType(node, L"FORE_DRAW_TYPE", foreDrawTypeX, foreDrawTypeY);
    readTextures(node);
}

void GUIDrawOptions::readTextures(const XMLNode& node) {
    TextureManager* textures = D3DInterface::getInstance().getTextureManager();
    // Textures described inside the node are loaded first, so the names looked up below can refer
    // to them. The load takes a copy because node is const.
    if (const XMLNode* description = node.getChild(L"TEXTURE_2D_NODE"); description && textures) {
        XMLNode copy(*description);
        textures->loadTextures(copy, TextureSizeLimits(0, 0xFFFFFFFFu, true, true));
    }
    const struct {
        const wchar_t* key;
        Ref<Texture2D>* slot;
    } textureKeys[] = {{L"TEX_NORMAL", &texNormal},         {L"TEX_MARK", &texMark},
                       {L"TEX_PRESS", &texPress},           {L"TEX_PRESS_MARK", &texPressMark},
                       {L"TEX_DISABLE", &texDisable},       {L"TEX_SHAPE", &texShape},
                       {L"TEX_BACKGROUND", &texBackground}, {L"TEX_FOREGROUND", &texForeground}};
    for (const auto& entry : textureKeys) {
        const XMLAttribute* a = node.findAttribute(entry.key);
        if (!a) continue;
        Texture2D* found = nullptr;
        // A texture that is named but not found leaves found null, which empties the slot. Only a
        // missing attribute keeps the old texture.
        if (textures) textures->findTexture2D(a->getValue(), found);
        *entry.slot = Ref<Texture2D>(found);
    }
    const struct {
        const wchar_t* key;
        Ref<Texture2DAnimation>* slot;
    } animationKeys[] = {{L"ANI_NORMAL", &aniNormal},
                         {L"ANI_MARK", &aniMark},
                         {L"ANI_BACKGROUND", &aniBackground},
                         {L"ANI_FOREGROUND", &aniForeground}};
    for (const auto& entry : animationKeys) {
        const XMLAttribute* a = node.findAttribute(entry.key);
        if (!a) continue;
        // Unlike with textures, a name that isn't found keeps the animation already in the slot.
        // The slot gets its own clone, not the manager's object.
        if (Texture2DAnimation* found = TextureManager::getInstance()->getAnimation(a->getValue()))
            *entry.slot = Ref<Texture2DAnimation>::adopt(found->clone());
    }
}

// ---- GUIWindowOptions ----

GUIWindowOptions::GUIWindowOptions(const GUIWindowOptions& other)
    : visible(other.visible),
      enabled(other.enabled),
      drawSubWindows(other.drawSubWindows),
      useTextureCheck(other.useTextureCheck),
      textureCheckValue(other.textureCheckValue),
      activateParent(other.activateParent),
      canBringParentToFront(other.canBringParentToFront),
      canBringToFront(other.canBringToFront),
      mouseMove(other.mouseMove),
      moveParent(other.moveParent),
      drawInClientOnly(other.drawInClientOnly),
      usableForLayoutManager(other.usableForLayoutManager),
      layoutParam(other.layoutParam),
      inputToParent(other.inputToParent),
      inputIgnore(other.inputIgnore) {
    // setLayoutManager deletes the old pointer first, so layoutManager must already be null from
    // its member initialiser when this runs.
    copyLayoutManager(other.layoutManager);
}

GUIWindowOptions& GUIWindowOptions::operator=(const GUIWindowOptions& other) {
    if (this == &other) return *this;
    visible = other.visible;
    enabled = other.enabled;
    drawSubWindows = other.drawSubWindows;
    useTextureCheck = other.useTextureCheck;
    textureCheckValue = other.textureCheckValue;
    activateParent = other.activateParent;
    canBringParentToFront = other.canBringParentToFront;
    canBringToFront = other.canBringToFront;
    mouseMove = other.mouseMove;
    moveParent = other.moveParent;
    drawInClientOnly = other.drawInClientOnly;
    usableForLayoutManager = other.usableForLayoutManager;
    layoutParam = other.layoutParam;
    inputToParent = other.inputToParent;
    inputIgnore = other.inputIgnore;
    // The pointer itself is never copied: both objects delete their layout manager, so each one
    // needs its own.
    copyLayoutManager(other.layoutManager);
    return *this;
}

GUIWindowOptions::~GUIWindowOptions() { delete layoutManager; }

// Takes ownership of a new manager and deletes the previous one. A name that matches neither
// branch, such as "NULL", leaves the window without a layout manager.
void GUIWindowOptions::setLayoutManager(const std::wstring& name) {
    delete layoutManager;
    layoutManager = nullptr;
    // The spelling is part of the configuration format and is repeated in copyLayoutManager, so
    // both places have to change together.
    if (name == L"DEFAULT_USEOFFEST")
        layoutManager = new GUILayoutFILL_WOffset();
    else if (name == L"DEFAULT")
        layoutManager = new GUILayoutFILL();
}

void GUIWindowOptions::copyLayoutManager(const GUILayoutManager* other) {
    // Only the type is carried over, through the matching name; the new manager starts from its
    // constructor's state. The offset kind is tested first so that it can't be taken for the plain
    // one if it derives from it. A null pointer fails both casts and ends at "NULL".
    if (dynamic_cast<const GUILayoutFILL_WOffset*>(other))
        setLayoutManager(L"DEFAULT_USEOFFEST");
    else if (dynamic_cast<const GUILayoutFILL*>(other))
        setLayoutManager(L"DEFAULT");
    else
        setLayoutManager(L"NULL");
}

void GUIWindowOptions::readConfig(const XMLNode& node) {
    readAttributeFlag(node, L"ENABLED", enabled);
    readAttributeFlag(node, L"DRAW_SUBWINDOWS", drawSubWindows);
    readAttributeFlag(node, L"VISIBLE", visible);
    readAttributeFlag(node, L"ACTIVATE_PARENT", activateParent);
    if (const XMLAttribute* a = node.findAttribute(L"INPUT_IGNORE")) inputIgnore = a->getUInt();
    readAttributeFlag(node, L"INPUT_TO_PARENT", inputToParent);
    readAttributeFlag(node, L"USE_TEXTURE_CHECK", useTextureCheck);
    if (const XMLAttribute* a = node.findAttribute(L"TEXTURE_CHECK_VALUE"))
        textureCheckValue = static_cast<uint8_t>(a->getInt());
    readAttributeFlag(node, L"MOUSE_MOVE", mouseMove);
    readAttributeFlag(node, L"MOVE_PARENT", moveParent);
    readAttributeFlag(node, L"CAN_BRING_TO_FRONT", canBringToFront);
    readAttributeFlag(node, L"CAN_BRING_PARENT_TO_FRONT", canBringParentToFront);
    readAttributeFlag(node, L"DRAW_IN_CLIENT_ONLY", drawInClientOnly);
    readAttributeFlag(node, L"USABLE_FOR_LAYOUTMANAGER", usableForLayoutManager);
    // An unknown name here removes the current manager, whereas a missing attribute keeps it.
    if (const XMLAttribute* a = node.findAttribute(L"LAYOUTMANAGER")) setLayoutManager(a->getValue());
    if (const XMLAttribute* a = node.findAttribute(L"LAYOUT_PARAM")) layoutParam = a->getValue();
}

// ---- GUIAnimationsGoal ----

namespace {
bool parseTextureMode(const std::wstring& word, int32_t& mode) {
    // The position in this table is the stored mode, so STATIC_GOAL gives 2 and reordering the
    // words would change what existing files mean.
    static const wchar_t* const words[] = {L"STATIC", L"START_GOAL", L"STATIC_GOAL", L"START_STATIC"};
    for (int32_t i = 0; i < 4; ++i)
        if (word == words[i]) {
            mode = i;
            return true;
        }
    return false;
}
}  // namespace

void GUIAnimationsGoal::readConfig(const XMLNode& node, const GUIRectParams* liveRect,
                                   const GUIDrawOptions* liveDrawOptions, const GUIWindowOptions* liveOptions) {
    *this = GUIAnimationsGoal();
    // The live state must be in place before the child nodes are read at the end, because those
    // readers change only parts of it. A null pointer leaves that part at its default.
    if (liveRect) rect = *liveRect;
    if (liveDrawOptions) drawOptions = *liveDrawOptions;
    if (liveOptions) options = *liveOptions;

    if (const XMLAttribute* a = node.findAttribute(L"NAME")) name = a->getValue();
    readAttributeFlag(node, L"INTERPOLATE_DRAWOPTIONS", interpolateDrawOptions);
    readAttributeFlag(node, L"INTERPOLATE_GUIRECTS", interpolateRect);
    if (const XMLAttribute* a = node.findAttribute(L"INTERPOLATE_GUIRECT_MODE")) {
        // The attribute replaces the mode instead of adding to it. Its words then build it up from
        // left to right: "POS SIZE" sets both parts, and "POS NONE SIZE" leaves only SIZE. Unknown
        // words are skipped.
        rectMode = 0;
        for (const std::wstring& word : splitAtBlanks(a->getValue())) {
            if (word == L"POS")
                rectMode |= RECT_POS;
            else if (word == L"SIZE")
                rectMode |= RECT_SIZE;
            else if (word == L"PARAM")
                rectMode |= RECT_PARAM;
            else if (word == L"ALL")
                rectMode |= RECT_ALL;
            else if (word == L"NONE")
                rectMode = 0;
        }
    }
    readAttributeFlag(node, L"INTERPOLATE_OPTIONS", interpolateOptions);
    readDouble(node, L"SPEED", speed);
    readFloatFinite(node, L"UEBERSCHWING_PERC", overshootPerc);
    readFloatFinite(node, L"UEBERSCHWING_TIME", overshootTime);
    if (const XMLAttribute* a = node.findAttribute(L"INTERPOLATE_TEXTURES")) {
        const std::vector<std::wstring> words = splitAtBlanks(a->getValue());
        // At most two words count. A single word sets only the first mode, and an unknown word
        // leaves its mode at the default.
        for (size_t i = 0; i < words.size() && i < 2; ++i) parseTextureMode(words[i], textureModes[i]);
    }
    // An absent child leaves the live copy as it is, so a goal without GUIRECT has the window's
    // current rectangle.
    if (const XMLNode* child = node.getChild(L"GUIRECT")) rect.readConfig(*child);
    if (const XMLNode* child = node.getChild(L"OPTIONS")) options.readConfig(*child);
    if (const XMLNode* child = node.getChild(L"DRAWOPTIONS")) drawOptions.readConfig(*child);
}

// ---- templates ----

uint32_t parseVorlageMask(const std::vector<std::wstring>& words, uint32_t mask) {
    // Words act from left to right on the mask passed in. "ALL !SIZE" gives everything except
    // SIZE, while "!SIZE ALL" ends with everything, since ALL overwrites what came before. Words
    // not in the table change nothing.
    static const struct {
        const wchar_t* word;
        uint32_t bit;
    } table[] = {{L"POSITION", GUIVorlage::POSITION},     {L"SIZE", GUIVorlage::SIZE},
                 {L"TEXTURES", GUIVorlage::TEXTURES},     {L"TIMES", GUIVorlage::TIMES},
                 {L"COLORS", GUIVorlage::COLORS},         {L"TEXTIDS", GUIVorlage::TEXTIDS},
                 {L"OPTIONS", GUIVorlage::OPTIONS},       {L"ANIMATION_GOALS", GUIVorlage::ANIMATION_GOALS},
                 {L"FONTSTYLES", GUIVorlage::FONTSTYLES}, {L"DRAWTYPES", GUIVorlage::DRAWTYPES}};
    for (const std::wstring& word : words) {
        if (word == L"ALL") {
            mask = GUIVorlage::ALL;
            continue;
        }
        const bool clear = !word.empty() && word[0] == L'!';
        const std::wstring bare = clear ? word.substr(1) : word;
        for (const auto& entry : table)
            if (bare == entry.word) {
                if (clear)
                    mask &= ~entry.bit;
                else
                    mask |= entry.bit;
            }
    }
    return mask;
}

void GUIVorlageRef::readFrom(const std::wstring& value) {
    std::vector<std::wstring> words = splitAtBlanks(value);
    // The old name and mask are cleared first, so blank text ends as an empty name with mask 0 and
    // not as the previous reference.
    name.clear();
    mask = 0;
    if (words.empty()) return;
    name = words[0];
    // The name has to be taken out before the rest is parsed, or a template called SIZE would also
    // set that bit. In "PANEL POSITION COLORS", PANEL is the name and the other two words form the
    // mask.
    words.erase(words.begin());
    mask = static_cast<int32_t>(parseVorlageMask(words));
}

}  // namespace Orvo
