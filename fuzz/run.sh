#!/usr/bin/env bash
# Builds the fuzz harnesses with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for SECONDS, at most JOBS at once.
#   fuzz/run.sh SECONDS [HARNESS...]     (default: every harness)
#   BUILD_DIR  clang build folder (default: build-fuzz)
#   JOBS       fuzzers at once (default: 3; the machine is shared)
# Each run keeps new coverage in fuzz/corpus/<harness>/ (minimise it later
# with -merge=1, see fuzz/README.md) and writes what it finds to
# fuzz/findings/<harness>/; the log of each run is
# fuzz/findings/<harness>.log, ending in libFuzzer's figures.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: fuzz/run.sh SECONDS [HARNESS...]}
shift
build=${BUILD_DIR:-build-fuzz}
jobs=${JOBS:-3}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORVO_FUZZ=ON >/dev/null
cmake --build "$build" -j3 --target fuzzers

if [ $# -gt 0 ]; then
  harnesses=("$@")
else
  harnesses=()
  for source in fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    harnesses+=("$name")
  done
fi

# The runs use copies of the programs, so that rebuilding while they run
# (fixing what one found) does not disturb the others.
programs=$(mktemp -d)
trap 'rm -rf "$programs"' EXIT
for name in "${harnesses[@]}"; do cp "$build/fuzz/fuzz_$name" "$programs/"; done

export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1

run_one() {
  local name=$1
  local findings=fuzz/findings/$name
  mkdir -p "$findings" "fuzz/corpus/$name"
  # Dictionaries help the text formats past their keywords.
  local dict=()
  if [ -f "fuzz/dict/$name.dict" ]; then dict=(-dict="fuzz/dict/$name.dict"); fi
  "$programs/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$findings/" "${dict[@]}" \
    "fuzz/corpus/$name" >"fuzz/findings/$name.log" 2>&1 || true
  local found
  found=$(find "$findings" -type f | wc -l)
  echo "$name: $(grep -E '^stat::number_of_executed_units' "fuzz/findings/$name.log" | awk '{print $2}') executions, $found findings"
}

running=0
for name in "${harnesses[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait
