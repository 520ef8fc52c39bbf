#!/usr/bin/env bash
# Configures and builds the sanitizer build of ./test.sh (clang, Debug,
# AddressSanitizer and UndefinedBehaviorSanitizer): the named targets that
# the build has, and nothing else.
#   scripts/sanitizer_build.sh <build folder> <jobs> <target...>
#   TEST_DATA   data folder its tests read, made by another build (default:
#               the build packs its own, with its own tools)
# Fails when none of the targets is found. A new folder is made with Ninja
# where it is installed, as ./test.sh makes the normal one.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$1
jobs=$2
shift 2

generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DORVO_SANITIZE=ON -DORVO_TEST_PROCESSES=program \
  -DORVO_TEST_DATA_FROM="${TEST_DATA:-}" >/dev/null

# The target list in one form whatever the generator: Make prints
# "... name", Ninja "name: phony" (a build folder made with Ninja once
# matched nothing here and skipped the whole pass in silence).
available=$(cmake --build "$build" --target help | sed -E 's/^([A-Za-z0-9_.]+): .*/... \1/')
targets=()
for t in "$@"; do
  if grep -qx "\.\.\. $t" <<<"$available"; then targets+=(--target "$t"); fi
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "sanitizer build: none of the test programs ($*) found in $build" >&2
  exit 1
fi
# The data the tests read comes with the programs (they depend on it),
# unless TEST_DATA names another build's.
cmake --build "$build" -j"$jobs" "${targets[@]}"
