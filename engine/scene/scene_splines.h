#pragma once
// The paths of a scene: streets, arrangements and terrain flattening find
// their splines by name in the engine's spline manager. A scene file brings
// its own as SPLINE nodes (NAME and the spline's description), which the
// scene loader registers there before it makes the objects.

#include <string>

#include "engine/core/xml_node.h"

namespace Orvo {

class Spline;

// The engine's spline of exactly this name; null without an engine, an
// empty name or such a spline.
Spline* findSceneSpline(const std::wstring& name);

// Registers every SPLINE child of a scene description with the engine's
// spline manager. A node without NAME, or whose name is already registered
// (the first keeps it), is left out with a log line. Answers how many were
// registered.
int32_t registerSceneSplines(XMLNode& scene);

}  // namespace Orvo
