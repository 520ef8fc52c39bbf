/*
 * Keeps counted references to splines in the order they were added and lets the console reload one
 * by name. Both console callbacks compare against the name the constructor registers and leave
 * other commands untouched.
 */
#include "engine/core/spline_manager.h"

namespace Orvo {

namespace {
const wchar_t* const RELOAD_COMMAND = L"SPL_reload";
}

SplineManager::SplineManager() { addCommand(RELOAD_COMMAND, 1, L"SPL_reload Name; l\u00e4dt das Objekt erneut"); }

SplineManager::~SplineManager() {
    std::vector<Spline*> held;
    // The member is emptied before the first release, so code reached from a release sees an empty
    // list instead of splines already given up.
    held.swap(splines);
    for (Spline* spline : held) spline->release();
}

void SplineManager::handleCommand(ConsoleCommand& command, TypedConsoleCommand& line) {
    if (!command.isName(RELOAD_COMMAND)) return;
    // An unknown name is not answered.
    if (Spline* spline = getSpline(line.getArg(0))) {
        spline->reload();
        line.setResult(L"Spline reloaded!");
    }
}

void SplineManager::completeCommand(const TypedConsoleCommand& line, std::vector<std::wstring>& candidates) {
    if (!line.isCommand(RELOAD_COMMAND)) return;
    const std::wstring typed = line.getArg(0);
    for (const Spline* spline : splines) {
        // An empty prefix matches every spline.
        if (spline->getName().compare(0, typed.size(), typed) == 0) candidates.push_back(spline->getName());
    }
}

Spline* SplineManager::getSpline(const std::wstring& name) const { return findByName(splines, name); }

void SplineManager::addSpline(Spline* spline) {
    if (!spline) return;
    spline->addRef();
    splines.push_back(spline);
}

}  // namespace Orvo
