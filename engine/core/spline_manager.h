#pragma once

// The engine's register of splines that others look up by name; answers the
// console command SPL_reload.

#include <string>
#include <vector>

#include "engine/core/console_command.h"
#include "engine/core/spline.h"

namespace Orvo {

class SplineManager : public ConsoleCommandReceiver {
public:
    SplineManager();
    // Releases the reference held on every registered spline.
    ~SplineManager() override;

    SplineManager(const SplineManager&) = delete;
    SplineManager& operator=(const SplineManager&) = delete;

    void handleCommand(ConsoleCommand& command, TypedConsoleCommand& line) override;
    void completeCommand(const TypedConsoleCommand& line, std::vector<std::wstring>& candidates) override;

    // The first registered spline with exactly this name, or null.
    Spline* getSpline(const std::wstring& name) const;

    // Registers a spline; the manager takes a reference of its own.
    void addSpline(Spline* spline);
    const std::vector<Spline*>& getSplines() const { return splines; }

private:
    std::vector<Spline*> splines;
};

}  // namespace Orvo
