#pragma once
// Files the console writes stay below the user's data folder: a typed name
// is taken relative to it, and one that is absolute, names a drive or steps
// up with ".." is refused. Names made from object names lose their folder
// separators instead.

#include <string>

namespace Orvo {

// The engine path below the user's data folder for a typed file name, or
// empty when the name is refused.
std::wstring consoleOutputPath(const std::wstring& typed);
// The name with every separator, drive colon and ".." made harmless, so it
// stays one file name.
std::wstring plainFileName(const std::wstring& name);

}  // namespace Orvo
