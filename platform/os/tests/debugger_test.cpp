/*
 * Feeds status texts in the format of Linux's /proc/self/status to the parser that finds the
 * tracing process's id, so no debugger is needed.
 */
#include "platform/os/debugger.h"

#include <gtest/gtest.h>

namespace platform::os {
namespace {

// Zero stands for "not traced" and equally for a missing, empty, negative or non-numeric value, so
// callers cannot tell these apart.
TEST(TracerPidOf, ReadsTheTracerLineOfAStatusText) {
    const struct {
        const char* name;
        const char* status;
        long pid;
    } cases[] = {
        {"untraced", "Name:\tbench\nState:\tR (running)\nTracerPid:\t0\nUid:\t1000\n", 0},
        {"traced", "Name:\tbench\nTracerPid:\t4321\nUid:\t1000\n", 4321},
        {"last line without newline", "Name:\tx\nTracerPid:\t17", 17},
        {"spaces instead of a tab", "TracerPid:   9\n", 9},
        {"line missing", "Name:\tx\nPid:\t12\n", 0},
        {"value missing", "TracerPid:\n", 0},
        {"not a number", "TracerPid:\tgdb\n", 0},
        {"negative", "TracerPid:\t-3\n", 0},
        {"key only at a line start", "XTracerPid:\t5\nTracerPid:\t6\n", 6},
        {"empty", "", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(tracerPidOf(c.status), c.pid) << c.name;
}

}  // namespace
}  // namespace platform::os
