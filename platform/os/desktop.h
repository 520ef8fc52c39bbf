#pragma once
// Handing a folder or a web address to the desktop's own opener.
#include <string>

namespace platform::os {

// Starts xdg-open with the target as its one argument, directly and without
// a shell, and does not wait for it (a thread of its own collects the ended
// child). False when the opener could not be started.
bool openWithDesktop(const std::string& target);

}  // namespace platform::os
