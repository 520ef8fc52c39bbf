/*
 * Finds out whether the process is being traced by reading the tracer's id from the kernel's
 * status text.
 */
#include "platform/os/debugger.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace platform::os {

long tracerPidOf(std::string_view status) {
    constexpr std::string_view key = "TracerPid:";
    size_t at = 0;
    while (at < status.size()) {
        // A last line without a newline makes find return npos; min cuts that to the text's end,
        // and the loop then stops.
        const size_t end = std::min(status.find('\n', at), status.size());
        std::string_view line = status.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(key)) continue;
        line.remove_prefix(key.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        long pid = 0;
        const auto [next, error] = std::from_chars(line.data(), line.data() + line.size(), pid);
        // "TracerPid:\t1234" gives 1234, while 0, a negative number or text without digits gives
        // 0.
        return error == std::errc() && pid > 0 ? pid : 0;
    }
    return 0;
}

bool debuggerAttached() {
    std::ifstream file("/proc/self/status");
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    return tracerPidOf(text.str()) != 0;
}

}  // namespace platform::os
