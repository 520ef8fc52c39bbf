#pragma once
// Names of mouse buttons and of input axes, shared by the device states,
// the input bindings and the keyboard layouts.
#include <cstdint>

namespace Orvo {

enum OrvoMouseButton : int32_t {
    MOUSE_LEFT = 0,
    MOUSE_RIGHT = 1,
    MOUSE_MIDDLE = 2,
    // 3 ... 7: further buttons, by number.
};

// Three codes per axis: its negative half, its positive half, any movement.
// The mouse reports its wheel as WHEEL_*; controllers use X ... RZ.
enum OrvoAchse : int32_t {
    X_MINUS = 0,
    X_PLUS = 1,
    X_MOVED = 2,
    Y_MINUS = 3,
    Y_PLUS = 4,
    Y_MOVED = 5,
    Z_MINUS = 6,
    Z_PLUS = 7,
    Z_MOVED = 8,
    RX_MINUS = 9,
    RX_PLUS = 10,
    RX_MOVED = 11,
    RY_MINUS = 12,
    RY_PLUS = 13,
    RY_MOVED = 14,
    RZ_MINUS = 15,
    RZ_PLUS = 16,
    RZ_MOVED = 17,
    WHEEL_MINUS = 18,
    WHEEL_PLUS = 19,
    WHEEL_MOVED = 20,
};

// The minus, plus and moved rule of the axis queries: the value itself for
// the matching half (the minus code gives the negative value), 0 otherwise.
inline double axisPart(int32_t code, double value) {
    switch (code % 3) {
    case 0: return value < 0.0 ? value : 0.0;
    case 1: return value > 0.0 ? value : 0.0;
    default: return value;
    }
}

}  // namespace Orvo
