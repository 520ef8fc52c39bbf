#pragma once
// A scripted mouse for the card table: presses, drags, drops and double
// clicks at table points, on a clock the test winds forward.
#include <cstdint>

#include "engine/resources/sprites/frect.h"
#include "engine/runtime/input/input_codes.h"
#include "engine/runtime/input/mouse_state.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/render/solitaire_camera.h"
#include "platform/math/vector.h"
#include "platform/os/clock.h"

namespace table_input_test {

using platform::math::Vector2;

class TablePointer {
public:
    // Installs the fake clock; the test reset restores the real one.
    TablePointer() {
        platform::os::setTickSource([this] { return now; });
    }

    static Solitaire::Kartenmanager& table() { return *Solitaire::Kartenmanager::getInstance(); }

    // Where a card lies (the end of its running move).
    static Vector2 at(const Solitaire::Karte* card) { return card->getPosition(false); }
    static Vector2 at(const Solitaire::Kartenstapel* pile) { return pile->getPosition(); }
    // A point on the card's top edge, which the cards lying on it leave
    // free in a column.
    static Vector2 grip(const Solitaire::Karte* card) {
        Orvo::FRect rect;
        card->getScreenRect(rect, nullptr, false);
        return Vector2((rect.x_min + rect.x_max) * 0.5f, rect.y_min + 3.0f);
    }

    // With a camera the points given are where cards lie, and the pointer
    // reaches the table where the camera shows them.
    Vector2 toTable(const Vector2& point) const { return camera ? camera->viewToTable(point, false) : point; }
    // Where the pointer is on the table, for the table's updates.
    Vector2 tablePoint() const { return toTable(pointer); }

    void press(const Vector2& point, Orvo::OrvoMouseButton button = Orvo::MOUSE_LEFT) {
        mouse.raw.buttons[static_cast<size_t>(button)] = 0x80;
        table().handleClick(mouse, button, toTable(point));
    }
    void release(const Vector2& point, Orvo::OrvoMouseButton button = Orvo::MOUSE_LEFT) {
        mouse.raw.buttons[static_cast<size_t>(button)] = 0;
        table().onMouseRelease(mouse, button, toTable(point));
    }
    // The pointer moves to the point with the buttons as they are.
    void moveTo(const Vector2& point) {
        mouse.lastDeltaX = point.x - pointer.x;
        mouse.lastDeltaY = point.y - pointer.y;
        pointer = point;
        const Orvo::OrvoAchse x = Orvo::X_MOVED, y = Orvo::Y_MOVED;
        table().onMouseMove(mouse, x, toTable(point));
        table().onMouseMove(mouse, y, toTable(point));
    }
    // Press at from, move to to, release there.
    void drag(const Vector2& from, const Vector2& to) {
        pointer = from;
        press(from);
        moveTo(to);
        release(to);
        wait(500);
    }
    // A click, and the second press as the input layer reports it.
    void doubleClick(const Vector2& point, Orvo::OrvoMouseButton button = Orvo::MOUSE_LEFT) {
        press(point, button);
        release(point, button);
        wait(150);
        mouse.raw.buttons[static_cast<size_t>(button)] = 0x80;
        table().onMouseButton(mouse, button, toTable(point));
        release(point, button);
        wait(500);
    }
    void wait(uint32_t ms) { now += ms; }

    uint32_t now = 100000;
    Vector2 pointer;
    const Solitaire::SolitaireCamera* camera = nullptr;
    Orvo::MouseState mouse;
};

}  // namespace table_input_test
