#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   BUILD_DIR            build folder (default: build)
#   SKIP_ASAN=1          skip the sanitizer pass
#   TEST_PROCESSES=mode  how CTest runs the test programs (mixed, case or
#                        program; default: program on two cores or fewer,
#                        mixed above)
#   ORVO_FORMAT_CHECK=0  skip the check that every source is formatted as
#                        .clang-format says (scripts/format.sh --check)
set -euo pipefail
cd "$(dirname "$0")"

./scripts/setup.sh

jobs=$(nproc)
build=${BUILD_DIR:-build}

# CTest runs as many test programs at once as there are cores, so each GL
# program's llvmpipe gets one rasterizer thread instead of one per core:
# on two cores the default spent a fifth more CPU time on the same pictures.
export LP_NUM_THREADS=${LP_NUM_THREADS:-1}

if [ "${ORVO_FORMAT_CHECK:-1}" = "1" ]; then
  ./scripts/format.sh --check
fi

# On two cores or fewer the GL and audio programs run whole only (every
# case still runs, and the cases named to need a fresh process keep an entry
# of their own): their cases' extra processes, each starting a device, cost
# more than the cores can run beside the build's other work. With more
# cores each case also runs in a process of its own (ORVO_TEST_PROCESSES).
# TEST_PROCESSES=mixed|case|program overrides the choice.
if [ "$jobs" -le 2 ]; then processes=program; else processes=mixed; fi
processes=${TEST_PROCESSES:-$processes}

# Warnings in our code fail the build here, so none can land.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_WERROR=ON \
  -DORVO_TEST_PROCESSES="$processes" >/dev/null
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 300

# The foundation, the resources, the engine runtime, the GUI, the card
# table, the player's progress and the application (GL tests included:
# llvmpipe runs under AddressSanitizer) once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, each test program whole and once: signals,
# node trees, archives, device loss and destroyed objects are where lifetime
# mistakes hide. This build uses clang, the compiler of the fuzzers
# (fuzz/run.sh), so code that only gcc takes fails here, and it links and
# briefly runs every harness as a libFuzzer program (fuzz/CMakeLists.txt).
if [ "${SKIP_ASAN:-0}" != "1" ]; then
  asan=${build}-asan
  cmake -S . -B "$asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DORVO_SANITIZE=ON -DORVO_TEST_PROCESSES=program >/dev/null
  # The target list in one form whatever the generator: Make prints
  # "... name", Ninja "name: phony" (a build folder made with Ninja once
  # matched nothing here and skipped the whole pass in silence).
  available=$(cmake --build "$asan" --target help | sed -E 's/^([A-Za-z0-9_.]+): .*/... \1/')
  targets=()
  labels=()
  for library in platform_os platform_math orvo_core orvo_resources orvo_runtime orvo_scene orvo_gui solitaire_table \
    solitaire_progress solitaire_app; do
    # The progress program's plain cases (whole games and catalogues played
    # through) ran past 15 minutes under the sanitizers on a loaded machine,
    # and the application's GL program (the real program driven through
    # whole games) past 10 minutes of a core: they run in the normal pass
    # only, the other program of each library here.
    plain=("$library")
    gl=("$library")
    if [ "$library" = solitaire_progress ]; then plain=(); fi
    if [ "$library" = solitaire_app ]; then gl=(); fi
    for t in "${plain[@]/%/_test}" "${gl[@]/%/_gl_test}"; do
      if grep -qx "\.\.\. $t" <<<"$available"; then targets+=(--target "$t"); fi
    done
    labels+=("${plain[@]}" "${gl[@]/%/_gl}")
  done
  # The fuzz replays too: a kept input that once wrote past a buffer fails
  # only where the sanitizers watch.
  if grep -qx "\.\.\. fuzzers" <<<"$available"; then
    targets+=(--target fuzzers)
    labels+=(fuzz)
  fi
  if [ ${#targets[@]} -eq 0 ]; then
    echo "test.sh: no test program of the sanitizer build found in $asan" >&2
    exit 1
  fi
  if [ ${#targets[@]} -gt 0 ]; then
    # The data the tests read comes with the programs (they depend on it).
    cmake --build "$asan" -j"$jobs" "${targets[@]}"
    label_regex="^($(IFS='|'; echo "${labels[*]}"))\$"
    # Leak checking is on by default; GL programs turn it off in their own
    # options (Mesa), so it is not forced here.
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      ctest --test-dir "$asan" --output-on-failure -j"$jobs" --timeout 900 -L "$label_regex"
  fi
fi
