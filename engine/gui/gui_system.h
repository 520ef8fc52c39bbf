#pragma once
// The process-wide owner of the GUI: the top-level windows, the templates
// and tooltips, the hovered, focused and pressed windows, the mouse
// dispatch into the window tree, the update and draw walks and the lookups
// by name. Mouse positions arrive in back-buffer pixels, the windows'
// unit.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/sigslot.h"
#include "engine/gui/gui_window.h"

namespace Orvo {

class MouseState;
class XMLNode;

// Include words a name must all contain, exclude words it must not.
struct GUINameFilter {
    std::vector<std::wstring> include;
    std::vector<std::wstring> exclude;
    GUINameFilter(const std::wstring& includeWord, const std::wstring& excludeWord = L"");
};

class GUISystem : public sigslot::has_slots<sigslot::single_threaded> {
public:
    sigslot::signal1<GUIWindow*> hoverChanged;
    sigslot::signal1<GUIWindow*> focusChanged;

    // Constructed on the first call.
    static GUISystem* getInstance();
    // The instance when one exists; windows ask this while the GUI may be
    // going away.
    static GUISystem* peekInstance();
    // Destroys the instance; the next getInstance builds a fresh one. Tests.
    static void resetForTests();

    GUISystem(const GUISystem&) = delete;
    GUISystem& operator=(const GUISystem&) = delete;
    ~GUISystem() override;

    // Description files (loading side).
    void load(XMLNode& root);
    GUIWindow* createWindow(XMLNode& node);

    // Mouse: button 0 left, 1 right.
    void mouseDown(MouseState& state, int button);
    void mouseUp(MouseState& state, int button);
    void mouseMove(MouseState& state, int axis);

    // Updates every window; marks the picture changed (engine/core/
    // picture_changes.h) when the visible windows look different after it.
    // While every tree rests, the same top-level windows are there and the
    // hover, focus and press stay, nothing can look different: the visible
    // windows are not stamped then, apart from a look every
    // PICTURE_WALK_INTERVAL updates for a change that woke no window.
    void update(double dt);
    static constexpr uint32_t PICTURE_WALK_INTERVAL = 15;
    // Updates that stamped the visible windows (for tests).
    uint64_t pictureWalkCount() const { return pictureWalks; }
    // Hover tests (a look for the window under the pointer) the updates ran.
    // An update looks only when the pointer moved, the press ended, a tree
    // was stepped, the top-level windows or the hover changed, or the
    // picture changed since the last look; and at least once every
    // PICTURE_WALK_INTERVAL updates, for a window moved without a word.
    uint64_t hoverTestCount() const { return hoverTests; }
    // Draws every tree. With a changed area (a frame that redraws only that
    // part of the screen, the rest clipped away), windows that paint only
    // inside their rectangles and lie outside the area are left out, and so
    // are those clipped to such a window.
    void draw(const FRect* changedArea = nullptr);
    // Windows whose drawSelf ran, since the start (for tests and counts).
    static uint64_t windowsPaintedCount();
    // Sums up what the visible windows are drawn from.
    uint64_t pictureStamp() const;
    // A window of the picture, in drawing order: what it drew from and where,
    // to tell a change of one label's text from one that needs the whole
    // screen drawn again.
    struct PictureEntry {
        const GUIWindow* window = nullptr;
        uint64_t stamp = 0;
        FRect rect;
        bool inside = false;  // drawsInsideRect while visible
    };

    GUIWindow* findWindow(const std::wstring& name) const;
    // Whether the window belongs to one of the top-level trees (so that
    // findWindow may find it): a window found once and kept is checked with
    // this instead of a search of every tree by name.
    bool holdsWindow(const GUIWindow* window) const;
    GUIWindow* findVorlage(const std::wstring& name) const;
    void getTopLevelWindows(GUIWindowList& out) const;
    void getAllWindows(GUIWindowList& out) const;
    void findWindows(GUIWindowList& out, const GUINameFilter& filter) const;
    GUIWindow* windowAt(float x, float y, uint32_t flags) const;

    GUIWindow* getHoverWindow() const { return hoverWindow; }
    void setHoverWindow(GUIWindow* window);
    GUIWindow* getFocusWindow() const { return focusWindow; }
    void setFocusWindow(GUIWindow* window);
    GUIWindow* getPressedWindow() const { return pressedWindow; }
    void setPressedWindow(GUIWindow* window, const MouseState& state);

    // Top-level windows: the list takes one reference of its own; the order
    // is kept stable by EBENE.
    void addTopLevelWindow(GUIWindow* window);
    void addVorlage(GUIWindow* window);
    void bringToFront(GUIWindow* window);
    void sendToBack(GUIWindow* window);

    // Drops the hover, focus and pressed references to the window and its
    // descendants: a window that leaves the tree must not stay reachable
    // from the mouse dispatch.
    void forgetWindowTree(GUIWindow* window);

    // Every tooltip window (GUIHoverWatcher) of the tree at the last load,
    // one reference each; the mouse handling drives them.
    const std::vector<GUIWindow*>& getTooltips() const { return tooltips; }
    void rebuildTooltips();

    void onDeviceLost() {}
    void onDeviceReset();
    void releaseAll();

protected:
    GUISystem();

private:
    void testHover(float x, float y);
    static void setSlot(GUIWindow*& slot, GUIWindow* window);

    GUIWindowList topLevel;
    GUIWindowList vorlagen;
    std::vector<GUIWindow*> tooltips;
    GUIWindow* hoverWindow = nullptr;
    GUIWindow* focusWindow = nullptr;
    GUIWindow* pressedWindow = nullptr;
    float pressOffsetX = 0.0f;
    float pressOffsetY = 0.0f;
    float lastDragX = 0.0f;
    float lastDragY = 0.0f;
    float lastMouseX = 0.0f;
    float lastMouseY = 0.0f;
    void notePictureEntries();

    // Whether the visible windows may look different from the last stamp.
    bool pictureWalkDue(bool treesAwake);
    // Whether the window under the pointer may have changed since the last
    // hover test of an update.
    bool hoverTestDue(bool treesAwake);

    uint64_t hoverTests = 0;
    uint32_t updatesSinceHoverTest = 0;
    float hoverTestX = std::nanf("");
    float hoverTestY = std::nanf("");
    uint64_t hoverTestChanges = 0;
    std::vector<const GUIWindow*> hoverTestTopLevel;
    const GUIWindow* hoverTestHover = nullptr;
    const GUIWindow* hoverTestPressed = nullptr;

    uint64_t lastPictureStamp = 0;
    uint64_t lastFocusStamp = 0;
    uint64_t pictureWalks = 0;
    uint32_t updatesSinceWalk = 0;
    // The top-level windows and the hover, focus and press at the last stamp.
    std::vector<const GUIWindow*> walkedTopLevel;
    const GUIWindow* walkedHover = nullptr;
    const GUIWindow* walkedFocus = nullptr;
    const GUIWindow* walkedPressed = nullptr;
    std::vector<PictureEntry> pictureEntries;
    std::vector<PictureEntry> pictureEntriesBuilt;
};

}  // namespace Orvo
