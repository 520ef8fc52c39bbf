#pragma once
// Times the engine and its reference side by side in one benchmark: each
// iteration runs both, alternating, so a busy machine slows both alike. The
// benchmark's own time is the engine's; the counters show both and their
// ratio (engine / reference, lower is better).
#include <benchmark/benchmark.h>

#include <chrono>

namespace orvo_bench {

class PairedTiming {
public:
    template <typename Ours, typename Reference>
    void iteration(benchmark::State& state, Ours&& ours, Reference&& reference) {
        const auto start = std::chrono::steady_clock::now();
        ours();
        const auto middle = std::chrono::steady_clock::now();
        reference();
        const auto end = std::chrono::steady_clock::now();
        const double oursSeconds = std::chrono::duration<double>(middle - start).count();
        ours_ += oursSeconds;
        reference_ += std::chrono::duration<double>(end - middle).count();
        ++count_;
        state.SetIterationTime(oursSeconds);
    }

    // Per-iteration times in microseconds and the ratio.
    void report(benchmark::State& state) const {
        if (count_ == 0) return;
        state.counters["ours_us"] = ours_ / double(count_) * 1e6;
        state.counters["ref_us"] = reference_ / double(count_) * 1e6;
        state.counters["ratio"] = reference_ > 0 ? ours_ / reference_ : 0.0;
    }

private:
    double ours_ = 0;
    double reference_ = 0;
    long count_ = 0;
};

}  // namespace orvo_bench
