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

# A new build folder is made with Ninja where it is installed: it schedules
# the whole graph at once (objects of a target do not wait for the links of
# the libraries below it) and has no recursive make to pay for. A folder
# made before keeps its generator (CMake refuses a change).
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi

# Every library header compiled on its own (orvo_headers_alone, a quarter
# of the normal build's compile work) is built by the sanitizer build, which
# runs beside the tests as idle work, and where clang took a quarter less CPU
# time for it; without that build it is built here.
headers_alone=ON
if [ "${SKIP_ASAN:-0}" != "1" ]; then headers_alone=OFF; fi

# Warnings in our code fail the build here, so none can land.
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_WERROR=ON \
  -DORVO_TEST_PROCESSES="$processes" -DORVO_HEADERS_ALONE="$headers_alone" >/dev/null
cmake --build "$build" -j"$jobs"

# The foundation, the resources, the engine runtime, the scene, the render
# pipeline, the GUI, the card table, the player's progress and the
# application (GL tests included:
# llvmpipe runs under AddressSanitizer) once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, each test program whole and once: signals,
# node trees, archives, device loss and destroyed objects are where lifetime
# mistakes hide. This build uses clang, the compiler of the fuzzers
# (fuzz/run.sh), so code that only gcc takes fails here, and it links and
# briefly runs every harness as a libFuzzer program (fuzz/CMakeLists.txt).
asan=${build}-asan
programs=()
labels=()
for library in platform_os platform_math orvo_core orvo_resources orvo_runtime orvo_scene orvo_render orvo_gui \
  solitaire_table solitaire_progress solitaire_app; do
  # The progress program's plain cases (whole games and catalogues played
  # through) ran past 15 minutes under the sanitizers on a loaded machine,
  # and the application's GL program (the real program driven through
  # whole games) past 10 minutes of a core: they run in the normal pass
  # only, the other program of each library here.
  plain=("$library")
  gl=("$library")
  if [ "$library" = solitaire_progress ]; then plain=(); fi
  if [ "$library" = solitaire_app ]; then gl=(); fi
  programs+=("${plain[@]/%/_test}" "${gl[@]/%/_gl_test}")
  labels+=("${plain[@]}" "${gl[@]/%/_gl}")
done
# The fuzz replays too: a kept input that once wrote past a buffer fails
# only where the sanitizers watch.
programs+=(fuzzers)
labels+=(fuzz)
programs+=(orvo_headers_alone)

# The sanitizer build is made while the normal build's tests run, as idle
# work (SCHED_IDLE; nice 19 where that is refused): the tests keep the cores
# they need and the build takes what they leave (on two cores the
# application's GL program runs alone for the last minute or more, and the
# GL and audio programs wait on their devices). At nice 10 that program ran
# a tenth longer beside the build, as idle work as long as alone. Its
# output follows the tests' once it is done. It runs as a process group of
# its own (job control on while it starts), so a failed or stopped run
# stops the whole build with it; not a session of its own, where the
# kernel's per-session scheduling groups would give it half of the cores
# whatever its priority.
asan_pid=
stop_sanitizer_build() {
  if [ -n "$asan_pid" ]; then kill -- -"$asan_pid" 2>/dev/null || true; fi
}
if [ "${SKIP_ASAN:-0}" != "1" ]; then
  mkdir -p "$asan"
  trap stop_sanitizer_build EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  idle=(chrt --idle 0)
  if ! chrt --idle 0 true 2>/dev/null; then idle=(nice -n 19); fi
  set -m
  # Its tests read the normal build's data (made above): packing it again
  # there ran the sanitizer-built data tools, slowly, for the same files.
  TEST_DATA="$(cd "$build" && pwd)/run" "${idle[@]}" ./scripts/sanitizer_build.sh "$asan" "$jobs" "${programs[@]}" \
    >"$asan.log" 2>&1 &
  asan_pid=$!
  set +m
fi

ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 300

if [ -n "$asan_pid" ]; then
  status=0
  wait "$asan_pid" || status=$?
  asan_pid=
  cat "$asan.log"
  if [ "$status" -ne 0 ]; then
    echo "test.sh: the sanitizer build failed (its output is above and in $asan.log)" >&2
    exit "$status"
  fi
  label_regex="^($(IFS='|'; echo "${labels[*]}"))\$"
  # Leak checking is on by default; GL programs turn it off in their own
  # options (Mesa), so it is not forced here.
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir "$asan" --output-on-failure -j"$jobs" --timeout 900 -L "$label_regex"
fi
