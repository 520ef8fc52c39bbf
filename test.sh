#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   BUILD_DIR   build folder (default: build)
#   SKIP_ASAN=1 skip the sanitizer pass over the foundation
set -euo pipefail
cd "$(dirname "$0")"

./scripts/setup.sh

jobs=$(nproc)
build=${BUILD_DIR:-build}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 300

# The foundation (platform and engine core) once more under AddressSanitizer
# and UndefinedBehaviorSanitizer: signals, node trees and archives are where
# lifetime mistakes hide.
if [ "${SKIP_ASAN:-0}" != "1" ]; then
  asan=${build}-asan
  cmake -S . -B "$asan" -DCMAKE_BUILD_TYPE=Debug -DORVO_SANITIZE=ON >/dev/null
  available=$(cmake --build "$asan" --target help)
  targets=()
  # The fuzz replays too: a kept input that once wrote past a buffer fails
  # only where the sanitizers watch.
  for t in platform_os_tests platform_math_tests orvo_core_tests fuzzers; do
    if grep -qx "\.\.\. $t" <<<"$available"; then targets+=(--target "$t"); fi
  done
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$asan" -j"$jobs" "${targets[@]}"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      ctest --test-dir "$asan" --output-on-failure -j"$jobs" --timeout 300 -L '^(platform_os|platform_math|orvo_core|fuzz)$'
  fi
fi
