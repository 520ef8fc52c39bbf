#!/usr/bin/env bash
# Builds what is needed and starts the game from the build's run folder.
# Every argument goes to the game, e.g. ./play.sh -SHOW_VIDEO 0
#   BUILD_DIR  build folder (default: build)
#   JOBS       compile jobs at a time (default: every core, nproc)
set -euo pipefail
cd "$(dirname "$0")"
checkout=$(pwd)

build=${BUILD_DIR:-build}
jobs=${JOBS:-$(nproc)}
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "play: JOBS must be a positive number of jobs, not \"$jobs\"" >&2
  exit 2
fi

# Paths below the checkout are shown relative to it.
relative() { sed -u "s|$checkout/||g"; }
step() { echo "play: $*" | relative; }

step "1/4 checking the Debian packages the game needs (scripts/setup.sh; installs only what is missing)"
./scripts/setup.sh

if [ ! -f "$build/CMakeCache.txt" ]; then
  step "2/4 configuring the build in $build/ (first start only; its output goes to $build/configure.log)"
  mkdir -p "$build"
  generator=()
  if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
  if ! cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${generator[@]}" >"$build/configure.log" 2>&1; then
    step "configuring failed; the end of $build/configure.log:"
    tail -n 30 "$build/configure.log" | relative >&2
    exit 1
  fi
else
  step "2/4 the build in $build/ is configured already"
fi

# The program and its data (run/brannik.gob); ccache comes with the
# configuration when it is installed.
step "3/4 building the game and its data in $build/ with $jobs jobs (JOBS=$jobs; the first build takes several minutes)"
cmake --build "$build" -j"$jobs" --target brannik orvo_data 2>&1 | relative

step "4/4 starting $build/game/app/brannik in $build/run (its log: ${XDG_DATA_HOME:-$HOME/.local/share}/Brannik/logs/logfile.log)"
cd "$build/run"
exec ../game/app/brannik "$@"
