#pragma once

// The records that make up a GUI window's state and its named goals: where
// the rectangle lies (GUIRectParams), how the window is drawn
// (GUIDrawOptions), how it takes input and lays out its children
// (GUIWindowOptions), and the goal that bundles them with its blend settings
// (GUIAnimationsGoal). All four are values: copies hold their own texture
// references, their own animation clones and their own layout manager, so
// the interpolation templates may copy a goal per key and per segment.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/resources/animations/texture_2d_animation.h"
#include "engine/resources/textures/texture_2d.h"
#include "platform/gfx/types.h"
#include "platform/math/color.h"
#include "platform/math/vector.h"

namespace Orvo {

class XMLNode;
class GUILayoutManager;

// One coordinate pair: a share of the parent rectangle, pixels and a share
// of the display mode, per axis.
struct GUIPosParam {
    float x_rel = 0.0f;
    float y_rel = 0.0f;
    float x_off = 0.0f;
    float y_off = 0.0f;
    float x_rel_screen = 0.0f;
    float y_rel_screen = 0.0f;

    GUIPosParam() = default;
    GUIPosParam(const platform::math::Vector2& rel, const platform::math::Vector2& off,
                const platform::math::Vector2& relScreen);

    // Zeroes all six, then reads X_REL, Y_REL, X_OFF, Y_OFF, X_REL_SCREEN,
    // Y_REL_SCREEN ("a" or "a b" meaning a / b).
    void readConfig(const XMLNode& node);

    GUIPosParam operator+(const GUIPosParam& o) const;
    GUIPosParam operator-(const GUIPosParam& o) const;
    GUIPosParam operator*(float factor) const;
    friend bool operator==(const GUIPosParam&, const GUIPosParam&) = default;
};

// Anchor codes of the GUIRECT coordinate children.
namespace GUIAnchor {
constexpr uint32_t TOP = 1, VCENTER = 2, BOTTOM = 4, LEFT = 8, HCENTER = 16, RIGHT = 32, SIZE = 64;
constexpr uint32_t TOP_LEFT = TOP | LEFT;
}  // namespace GUIAnchor

// The anchor code of a GUIRECT child name ("POS_TL", "SIZE", ...); false for
// a name that is none of them.
bool parseAnchorWord(const std::wstring& word, uint32_t& code);

struct GUIRectParams {
    int32_t paramModeX = 0;  // 1: "AS_VERH"
    int32_t paramModeY = 0;
    uint32_t anchor = GUIAnchor::TOP_LEFT;
    GUIPosParam position;  // always the top-left corner
    GUIPosParam size;
    GUIPosParam params;  // ratio terms of the AS_VERH modes

    // Reads a "GUIRECT" node over the current values.
    void readConfig(const XMLNode& node);
};

// Source rectangle of a texture slot and whether it is in use.
struct GUISourceRect {
    platform::gfx::Rect rect{};
    bool inUse = false;
};

struct GUIDrawOptions {
    double alpha = 1.0;
    platform::math::Color modulateColor{1.0f, 1.0f, 1.0f, 1.0f};
    double activeBlend = 0.0;
    double inactiveBlend = 0.0;
    bool playAniOnFocus = false;
    bool crossblend = false;
    bool drawUseFRect = true;
    GUISourceRect frontRect;
    uint32_t drawTypeX = 1, drawTypeY = 1;  // SDP_SCALE
    uint32_t shapeDrawTypeX = 1, shapeDrawTypeY = 1;
    GUISourceRect backRect;
    uint32_t backDrawTypeX = 4, backDrawTypeY = 4;  // SDP_STRETCH
    GUISourceRect foreRect;
    uint32_t foreDrawTypeX = 4, foreDrawTypeY = 4;
    uint32_t ebene = 0;

    Ref<Texture2D> texNormal;
    Ref<Texture2D> texPress;
    Ref<Texture2D> texMark;
    Ref<Texture2D> texPressMark;
    Ref<Texture2D> texDisable;
    Ref<Texture2D> texShape;
    Ref<Texture2D> texBackground;
    Ref<Texture2D> texForeground;
    // Copies of the draw options clone these, so each record runs its own
    // frames; a blended record may assign a source's handle to share it.
    Ref<Texture2DAnimation> aniNormal;
    Ref<Texture2DAnimation> aniMark;
    Ref<Texture2DAnimation> aniBackground;
    Ref<Texture2DAnimation> aniForeground;

    GUIDrawOptions() = default;
    GUIDrawOptions(const GUIDrawOptions& other);
    GUIDrawOptions& operator=(const GUIDrawOptions& other);
    GUIDrawOptions(GUIDrawOptions&&) noexcept = default;
    GUIDrawOptions& operator=(GUIDrawOptions&&) noexcept = default;
    ~GUIDrawOptions() = default;

    // Reads a "DRAWOPTIONS" node over the current values, textures last.
    void readConfig(const XMLNode& node);
    // TEXTURE_2D_NODE, the TEX_* names (device texture manager) and the ANI_*
    // names (global animation list).
    void readTextures(const XMLNode& node);
    // Empties all twelve texture and animation slots.
    void releaseAll();
};

struct GUIWindowOptions {
    bool visible = true;
    bool enabled = true;
    bool drawSubWindows = true;
    bool useTextureCheck = false;
    uint8_t textureCheckValue = 16;
    bool activateParent = false;
    bool canBringParentToFront = false;
    bool canBringToFront = true;
    bool mouseMove = false;
    bool moveParent = false;
    bool drawInClientOnly = false;
    bool usableForLayoutManager = true;
    GUILayoutManager* layoutManager = nullptr;  // owned
    std::wstring layoutParam = L"NULL";
    bool inputToParent = false;
    uint32_t inputIgnore = 0;

    static constexpr uint32_t INPUT_IGNORE_SELF = 1;
    static constexpr uint32_t INPUT_IGNORE_CHILDREN = 2;

    GUIWindowOptions() = default;
    GUIWindowOptions(const GUIWindowOptions& other);
    GUIWindowOptions& operator=(const GUIWindowOptions& other);
    ~GUIWindowOptions();

    // Reads an "OPTIONS" node over the current values.
    void readConfig(const XMLNode& node);
    // Replaces the manager: "DEFAULT" docks, "DEFAULT_USEOFFEST" docks with an
    // offset, any other name leaves none.
    void setLayoutManager(const std::wstring& name);
    // A new manager of other's kind (its state is not copied).
    void copyLayoutManager(const GUILayoutManager* other);
};

// INTERPOLATE_TEXTURES modes.
namespace GUITextureMode {
constexpr int32_t STATIC = 0, START_GOAL = 1, STATIC_GOAL = 2, START_STATIC = 3;
}

class GUIAnimationsGoal {
public:
    static constexpr uint32_t RECT_POS = 1, RECT_SIZE = 2, RECT_PARAM = 4, RECT_ALL = 7;

    GUIRectParams rect;
    GUIDrawOptions drawOptions;
    GUIWindowOptions options;
    double speed = 1.0;
    bool interpolateRect = true;
    uint32_t rectMode = 0xFFFFFFFFu;
    bool interpolateDrawOptions = true;
    bool interpolateOptions = true;
    int32_t textureModes[2] = {GUITextureMode::STATIC, GUITextureMode::STATIC};
    float overshootPerc = 0.0f;
    float overshootTime = 0.0f;
    std::wstring name;

    GUIAnimationsGoal() = default;
    GUIAnimationsGoal(const GUIAnimationsGoal& other) = default;
    GUIAnimationsGoal& operator=(const GUIAnimationsGoal& other) = default;
    GUIAnimationsGoal(GUIAnimationsGoal&&) noexcept = default;
    GUIAnimationsGoal& operator=(GUIAnimationsGoal&&) noexcept = default;
    ~GUIAnimationsGoal() = default;

    // Resets every field, copies the given parts (any may be null), then
    // reads the goal keys and the GUIRECT, OPTIONS and DRAWOPTIONS children.
    void readConfig(const XMLNode& node, const GUIRectParams* liveRect = nullptr,
                    const GUIDrawOptions* liveDrawOptions = nullptr, const GUIWindowOptions* liveOptions = nullptr);

    const std::wstring& getName() const { return name; }
    void setName(const std::wstring& newName) { name = newName; }
    float getSpeed() const { return static_cast<float>(speed); }
    void setSpeed(float newSpeed) { speed = newSpeed; }
};

// A window's VORLAGE_PRE / VORLAGE_POST value: a template name and the parts
// to copy from it.
struct GUIVorlageRef {
    std::wstring name;
    int32_t mask = 0;

    // First word the name, the rest copy-mask words from an empty mask.
    void readFrom(const std::wstring& value);
    bool isSet() const { return !name.empty(); }
};

// Copy-mask bits of the template words.
namespace GUIVorlage {
constexpr uint32_t POSITION = 1, SIZE = 2, TEXTURES = 4, TIMES = 8, COLORS = 16, TEXTIDS = 32, OPTIONS = 64,
                   ANIMATION_GOALS = 128, FONTSTYLES = 256, DRAWTYPES = 512, ALL = 0xFFFFFFFFu;
}
// Applies mask words left to right onto start: "ALL", a word, "!word";
// other words are ignored.
uint32_t parseVorlageMask(const std::vector<std::wstring>& words, uint32_t start = 0);

// Shared number forms of the GUI readers.
// "a" or "a b" (a / b); a zero or non-finite divisor leaves a. False when the
// text holds no number.
bool parseRatio(const std::wstring& text, float& out);
// Eight hex digits AARRGGBB to a float colour.
platform::math::Color parseHexColor(const std::wstring& text);
// OR of the draw-mode words of a value.
uint32_t parseDrawModeWords(const std::wstring& text);

}  // namespace Orvo
