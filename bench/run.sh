#!/usr/bin/env bash
# Runs the benchmarks of an existing build (./test.sh builds them).
#   BUILD_DIR  build folder (default: build)
# Extra arguments go to the benchmark program, e.g. --benchmark_filter=Config.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
export ORVO_TEST_DATA=${ORVO_TEST_DATA:-$PWD/$build/run}
exec "$build/bench/orvo_bench" --benchmark_counters_tabular=true "$@"
