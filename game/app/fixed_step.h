#pragma once
// The card table's fixed time step: the backlog of game time is spent in
// whole steps, all at once and at most one second of them, and only once it
// exceeds one step. What is left below one step stays in the backlog; time
// beyond the second is dropped.
#include <cmath>

namespace Solitaire {

inline constexpr double MAX_TABLE_STEP = 1.0;

struct FixedStep {
    double advance = 0.0;  // the time to advance by now; 0 means no advance
    double backlog = 0.0;  // the backlog kept for later frames
};

inline FixedStep takeFixedStep(double backlog, double stepLength) {
    if (!(stepLength > 0.0) || !(backlog > stepLength)) return {0.0, backlog};
    double advance = std::floor(backlog / stepLength) * stepLength;
    if (advance > MAX_TABLE_STEP) advance = MAX_TABLE_STEP;
    return {advance, std::fmod(backlog, stepLength)};
}

}  // namespace Solitaire
