#pragma once
// The calling thread's CPU time, for tests that bound how much work a call
// does: unlike wall time it stays the same when the machine is busy.
#include <time.h>

namespace Orvo::test {

class ThreadCpuStopwatch {
public:
    ThreadCpuStopwatch() : start_(now()) {}
    double seconds() const { return now() - start_; }

private:
    static double now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    }
    double start_;
};

}  // namespace Orvo::test
