#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
# Idempotent: packages already present are skipped; apt-get runs only when something is missing.
set -euo pipefail

PACKAGES=(
  # toolchain (lld: the linker of every build, CMakeLists.txt)
  build-essential cmake pkg-config ccache git lld
  # the build tool of new build folders (./test.sh, ./play.sh)
  ninja-build
  # formatting check (scripts/format.sh)
  clang-format
  # the fuzzers (fuzz/run.sh) and the sanitizer pass of ./test.sh: clang with
  # its sanitizer and libFuzzer runtimes
  clang libclang-rt-14-dev
  # tests
  googletest libgtest-dev libgmock-dev
  # benchmarks and their reference libraries
  libbenchmark-dev libpugixml-dev
  # window, input, GL context (SDL2), GL loader, Mesa for headless rendering
  libsdl2-dev libepoxy-dev libegl-dev libgl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri mesa-utils
  # Xlib (the window layer watches its X server), and a virtual X server for
  # the tests of a program whose display goes and of one whose server's
  # keymap is German
  libx11-dev xvfb
  # sound and decoding
  libopenal-dev libopenal1 libsndfile1-dev
  # fonts and keyboard layouts (xkbcommon-x11: the X server's own keymap)
  libfreetype-dev libfontconfig-dev libxkbcommon-dev libxkbcommon-x11-dev fonts-dejavu-core fonts-liberation2
  # images and math
  libstb-dev libglm-dev libjpeg62-turbo-dev libpng-dev
  # video and music
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  # scene meshes, and the JSON reader of the glTF check before Assimp reads one
  libassimp-dev nlohmann-json3-dev
  # data build: vector art (drawn by our scripts on Debian's python3), synthesised sounds
  librsvg2-bin sox lame vorbis-tools python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
