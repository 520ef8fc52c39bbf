#!/usr/bin/env bash
# Builds what is needed and starts the game from the build's run folder.
# Every argument goes to the game, e.g. ./play.sh -window
#   BUILD_DIR  build folder (default: build)
set -euo pipefail
cd "$(dirname "$0")"

# Installs only what is missing (the same check ./test.sh makes).
./scripts/setup.sh

build=${BUILD_DIR:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  if command -v ninja >/dev/null 2>&1; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -G Ninja >/dev/null
  else
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
fi
# The program and its data (run/brannik.gob); ccache comes with the
# configuration when it is installed.
cmake --build "$build" -j"$(nproc)" --target brannik orvo_data

cd "$build/run"
exec ../game/app/brannik "$@"
