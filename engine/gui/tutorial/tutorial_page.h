#pragma once

// One page of a tutorial strip: a text shown in a GUI window (the page
// window) that is placed where it does not cover what it explains, an
// optional darkening of the rest of the screen with the explained windows
// drawn again on top of it, and arrows from start points to goal points.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/core/ref.h"
#include "engine/core/sigslot.h"
#include "engine/gui/tutorial/tutorial_point.h"
#include "engine/resources/sprites/frect.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "platform/math/vector.h"

namespace Orvo {

class GUIWindow;
class Texture2D;
class Texture2DAnimation;
class TutorialStrip;
class XMLNode;

// What a page reads from its node and copies from a template. The phases
// and the time left travel with a copy as well.
struct TutorialPageSettings {
    double blendSpeed = 1.0;
    int32_t placementMode = 0;  // 0: first goal, else by occupied cells; 2 also resizes
    std::wstring animGoalToChange;
    platform::math::Vector2 extraSizeOff;  // pixels
    platform::math::Vector2 extraSizeRel;  // shares of the screen
    int16_t constantCheck = 0;             // placement every update; forced above 1
    std::wstring guiWindow;
    std::vector<TutorialAnimGoal> placementGoals;
    std::vector<TutorialBlend> showBlends;
    std::vector<TutorialBlend> hideBlends;
    bool useTextId = true;
    std::wstring text;
    std::wstring textId;
    std::wstring textLabel;
    std::wstring animation;
    std::wstring texture;
    std::wstring animWindow;
    bool darken = true;
    std::wstring darkenTex = L"Co_White";
    float darkenValue = 0.75f;
    bool inHg = true;         // arrows under the page window rather than over it
    float pfeilSize = 25.0f;  // half thickness as a share of the display width
    uint32_t pfeilDrawTypeX = SDP_STRETCH;
    uint32_t pfeilDrawTypeY = SDP_STRETCH;
    std::wstring pfeil;
    bool wobble = false;
    float wobblePhase = 0.0f;  // 0 .. 2: rest, peak at 1, rest
    float wobbleSpeed = 1.0f;  // pulses per second
    // Length at the peak, thickness at the peak, length at rest, thickness
    // at rest.
    float wobbleFaktor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    double timeLeft = -1.0;
    double maxTimeShown = -1.0;  // 0 or less: no limit
    bool movePfeil = false;
    float moveSpeed = 1.0f;  // phase per second; the sign flips at each end
    float movePhase = 0.0f;  // 0 .. 1
    float maxMoveRel = 0.2f;
    float maxMoveAbs = 0.0f;
};

// An arrow as a page draws it: from its tail along its direction for its
// length, its half thickness to either side.
struct TutArrow {
    platform::math::Vector2 tail;
    platform::math::Vector2 direction;  // unit length
    float length = 0.0f;
    float halfThickness = 0.0f;

    platform::math::Vector2 tip() const;
    // The corners of the drawn image, tail first.
    std::array<platform::math::Vector2, 4> corners() const;
    // The image lies over the rectangle (touching is not lying over).
    bool overlaps(const FRect& r) const;
    // The two images lie over each other.
    bool overlaps(const TutArrow& other) const;
};

class TutorialPage : public NamedObject {
public:
    // (page, TEXT_ID, TEXT, use text id) when the page is shown; receivers
    // may change the text and the flag.
    sigslot::signal4<TutorialPage&, const std::wstring&, std::wstring&, bool&> textRequested;

    // PAGE or PAGE_VORLAGE; a VORLAGE names a page template of the manager.
    // Templates have no owner.
    TutorialPage(XMLNode& node, TutorialStrip* owner);
    // A copy of the template's settings with new points and a new playing
    // animation; no receivers, not shown.
    TutorialPage(const TutorialPage& vorlage, TutorialStrip* owner);
    TutorialPage(const TutorialPage&) = delete;
    TutorialPage& operator=(const TutorialPage&) = delete;
    ~TutorialPage() override;

    // Shows or hides the page: blends, text, animation, placement and the
    // page window's draw signals.
    void show(bool on);
    // Time limit, arrow motion, placement checks and the animation.
    void update(double dt);

    // Both points get a reference.
    void addPointPair(TutPoint* start, TutPoint* goal);
    void clearPointPairs();
    // The first pair's start point of that name, else its goal point, pair
    // by pair.
    TutPoint* findPoint(const std::wstring& name) const;
    const std::vector<TutPointPair>& getPointPairs() const { return pairs; }
    // What the arrows keep off besides the buttons on the screen, the box
    // and the other goals (the game gives the cards on its table), in
    // screen pixels.
    void setArrowObstacles(std::vector<FRect> rects) { arrowObstacles = std::move(rects); }

    TutorialPageSettings& settings() { return s; }
    const TutorialPageSettings& settings() const { return s; }
    TutorialStrip* getOwner() const { return owner; }
    bool isShown() const { return shown; }
    const FRect& getTextRect() const { return textRect; }
    const std::wstring& getLastGoal() const { return lastGoal; }
    Texture2DAnimation* getAnimation() const { return animation.get(); }

    // Moves the page window to the goal the points leave free (mode 2 also
    // fits the goal to the text) and blends it there when the goal or its
    // rectangle changed or when forced.
    void placeWindow(GUIWindow& window, bool force);
    // The rectangle of a point that steers the placement; false for a window
    // point whose window does not exist.
    bool getPointRect(const TutPoint& point, FRect& rect) const;
    void drawArrows(double alpha);
    // The arrows drawArrows would draw now; none without an arrow image.
    std::vector<TutArrow> getArrows() const;
    void redrawPointWindow(GUIWindow& pageWindow, const TutPoint& point);

    // Slots of the page window's preDraw and drawnSelf.
    void onWindowPreDraw(GUIWindow& window, bool& drawSelf, bool& redrawn, bool& drawChildren);
    void onWindowDrawnSelf(GUIWindow& window, const bool& drawn);

private:
    void readPage(XMLNode& node);
    void readPointPairs(XMLNode& node);
    void readAnimGoals(XMLNode& node);
    void readMovePfeil(XMLNode& node);
    void copyFrom(const TutorialPage& vorlage);
    // Puts the current animation frame into the animation window's
    // background.
    void showAnimationFrame();
    // The placement goal for the cells the goal points occupy, kept off
    // what they stand for.
    std::wstring chooseClearGoal(GUIWindow& window, uint32_t occupied) const;
    // The mode-2 resize of the goal to change; true when its rectangle moved.
    bool fitGoalToText(GUIWindow& window, const std::wstring& chosen);
    // Where an arrow ends at the point; false when its window is missing.
    bool arrowEnd(const TutPoint& point, platform::math::Vector2& out) const;
    // The current frame of the arrow animation, else the arrow texture.
    bool arrowImage(Texture2D*& image, platform::gfx::Rect& source) const;
    // The arrow of a pair with the half thickness J and the image's source
    // rectangle, clear of the arrows placed before it where it can be;
    // false when the pair draws none.
    bool arrowOf(const TutPointPair& pair, float J, const platform::gfx::Rect& source,
                 const std::vector<TutArrow>& placed, TutArrow& out) const;
    // The rectangles an arrow onto the goal keeps off: the buttons on the
    // screen outside the page window and the goal's window, and the
    // obstacles the game gave.
    std::vector<FRect> arrowKeepOff(const TutPoint& goal) const;
    // The rectangles the page window keeps clear of: those of the goal
    // points that have an extent.
    std::vector<FRect> explainedRects() const;
    void connectWindow(GUIWindow& window);

    TutorialPageSettings s;
    std::vector<TutPointPair> pairs;
    Ref<Texture2DAnimation> animation;  // playing copy
    // Held while the page is shown, so a window the GUI drops meanwhile
    // stays valid for the animation updates.
    Ref<GUIWindow> animationWindow;
    TutorialStrip* owner = nullptr;
    bool shown = false;
    // Set while the page darkens: a redrawn window may hold the page window
    // of another shown page whose points lead back here.
    bool darkening = false;
    FRect textRect;
    std::wstring lastGoal;
    std::vector<FRect> arrowObstacles;
};

}  // namespace Orvo
