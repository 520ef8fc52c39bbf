#pragma once
// Whether a debugger is attached to this process (Linux: a tracer in
// /proc/self/status). Extra diagnostics, like GPU debug markers, switch on
// only then, so a normal run does not pay for them.
#include <string_view>

namespace platform::os {

bool debuggerAttached();
// The tracer's process id in the text of /proc/<pid>/status; 0 without one
// or when the line is missing or malformed.
long tracerPidOf(std::string_view status);

}  // namespace platform::os
