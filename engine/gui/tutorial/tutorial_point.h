#pragma once

// What a tutorial page explains with: a point (a GUI window, a spot
// inside one or a position on the screen), a pair of points an arrow runs
// between, and a placement goal with the screen cells it must keep clear.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/core/ref.h"
#include "engine/resources/sprites/frect.h"
#include "platform/math/vector.h"

namespace Orvo {

class XMLNode;

// The members are public: the game's own tutorials copy template points and
// move them (OFFSET) before they hand them to a page.
class TutPoint : public NamedObject {
public:
    // Reads START, GOAL and PTS_VORLAGE nodes; a VORLAGE names a point
    // template of the tutorial manager, copied before the node's own keys.
    explicit TutPoint(XMLNode& node);
    // Every member, under a new id.
    TutPoint(const TutPoint& other);
    TutPoint& operator=(const TutPoint&) = delete;

    // Takes over every member of the template but the name.
    void copySettings(const TutPoint& other);

    bool hasWindow = false;
    std::wstring guiWindow;
    bool hasOffset = false;
    platform::math::Vector2 offset;
    bool hasRelativ = false;
    platform::math::Vector2 relativ;  // shares of the window's size from its top-left corner
    bool drawPfeil = true;
    bool redraw = true;
    bool useSize = false;  // kept and copied; nothing reads it
    platform::math::Vector2 size;
    platform::math::Vector2 sizeMult{1.0f, 1.0f};
    // What a point without window stands for on the screen, when the game
    // knows more than a spot (a pile with all its cards): the page window
    // keeps clear of it and the arrow stops at its edge. No file sets it.
    bool hasArea = false;
    FRect area;
};

// An arrow from start to goal; the goal also steers the placement.
struct TutPointPair {
    Ref<TutPoint> start;
    Ref<TutPoint> goal;
};

// A goal of the page window with its cell masks. The screen is cut into
// 3 x 3 cells by thirds; cell = column + 3 x row; bit c of a mask is cell c.
struct TutorialAnimGoal {
    static constexpr uint32_t ALL_CELLS = 0xFFFFFFFFu;

    std::wstring name;
    std::vector<uint32_t> masks;

    // At least one mask keeps clear of every occupied cell.
    bool fits(uint32_t occupiedCells) const;
};

// A window and the goal it blends to when a strip or page shows or hides.
struct TutorialBlend {
    std::wstring window;
    std::wstring goal;
};

// Helpers of the tutorial readers.
namespace tutorialread {
// The numbers of an attribute split at blanks, up to the first one that is
// not a finite float (logged).
std::vector<float> readFloats(const XMLNode& node, const wchar_t* key);
// One or two numbers of an attribute: the first sets both, a second sets y.
// False when the node lacks the attribute.
bool readPair(const XMLNode& node, const wchar_t* key, platform::math::Vector2& target);
// The free values of the node read as (window, goal) pairs; an odd last
// value is left out.
void readBlends(const XMLNode* node, std::vector<TutorialBlend>& target);
// A finite float of an attribute (a non-finite one is logged and refused).
bool readFloat(const XMLNode& node, const wchar_t* key, float& target);
bool readDouble(const XMLNode& node, const wchar_t* key, double& target);
}  // namespace tutorialread

}  // namespace Orvo
