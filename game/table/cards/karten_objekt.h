#pragma once
// The common base of cards and piles: the mouse or mark state with its
// highlight colour, presence on the table, the id, the user name and the
// object's undo history.
#include <cstdint>
#include <string>

#include "game/table/render/render_objekt.h"
#include "game/table/undo/undo_objekt.h"
#include "platform/math/color.h"

namespace Orvo {
class XMLNode;
}

namespace Solitaire {

class Kartenset;

// Mark states of a card or pile: one value at a time, not a set.
enum MouseStates : int32_t {
    SELECT_NONE = 0,
    SELECT_ERROR = 1,
    SELECT_MOVEABLE = 2,
    SELECT_ACCEPT = 4,
    SELECT_NACCEPT = 8,
    SELECT_HASLEGALMOVE = 16,
    SELECT_HASGOALMOVE = 32,
    SELECT_TIP2 = 64,
    SELECT_TIP1 = 128,
    SELECT_NOT_MOVEABLE = 256,
};

// A mark duration of -10 or less never runs out; -11 marks an expired one.
inline constexpr float MOUSE_STATE_FOREVER = -10.0f;
inline constexpr float MOUSE_STATE_EXPIRED = -11.0f;

class KartenObjekt : public RenderObjekt {
public:
    explicit KartenObjekt(uint32_t id);
    KartenObjekt(Orvo::XMLNode& node, uint32_t id);

    // Lines joined by textSeparator; clears the tooltip-dirty flag.
    virtual void getTooltipText(std::wstring& out, bool withPile, bool withAccepted, bool withAcceptedToo);
    bool isTooltipDirty() const { return tooltipDirty; }
    void setTooltipDirty() { tooltipDirty = true; }

    // The object's part of a saved running game (the card manager's quick
    // save): written into and read from the object's own node.
    virtual void writeState(Orvo::XMLNode& node);
    virtual void readState(Orvo::XMLNode& node);

    int32_t getMouseState() const { return mouseState; }
    float getMouseStateTime() const { return mouseStateTime; }
    // The highlight becomes the card set's TIP_COLOR1 for state 64,
    // TIP_COLOR2 for 128, and nothing for every other state.
    virtual void setMouseState(int32_t state, float duration);
    const platform::math::Color& getHighlightColour() const { return highlightColour; }

    bool isVisible() const { return visible; }
    uint32_t getId() const { return id; }
    const std::wstring& getUserName() const { return userName; }
    void setUserName(const std::wstring& name) { userName = name; }

    UndoObjekt& getUndo() { return undo; }
    // Drops the redo steps and appends a snapshot of the object.
    virtual void saveUndo() { undo.save(); }

protected:
    // The card set the highlight colours come from (null: none).
    virtual const Kartenset* highlightKartenset() const { return nullptr; }

    bool tooltipDirty = true;
    int32_t mouseState = SELECT_NONE;
    float mouseStateTime = MOUSE_STATE_EXPIRED;
    platform::math::Color highlightColour;
    bool visible = true;
    uint32_t id = 0;
    std::wstring userName;
    UndoObjekt undo;
};

// Joins tooltip lines: a line feed until the game application sets " | ".
extern std::wstring textSeparator;

}  // namespace Solitaire
