#!/usr/bin/env bash
# Remakes the golden pictures of the menu walk
# (game/app/tests/golden/menus/<language>/<MENU>.png) and of the screen walk
# (game/app/tests/golden/screens/<language>/<SCREEN>.png) after a deliberate
# change of the menus, the screens of a game, their texts or the art: packs
# the data, builds the test program and runs both walks with
# ORVO_UPDATE_GOLDEN=1 from the build folder (so the packed archive is read,
# not data/). Pictures of menus and screens that are gone are removed. Look
# at the changed pictures before committing them.
#   tools/golden/update_menu_goldens.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
source_dir=$(pwd)
build_dir=${1:-build}
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  echo "update_menu_goldens: $build_dir is not configured (see README.md, Working on it)" >&2
  exit 2
fi
jobs=${JOBS:-3}
cmake --build "$build_dir" -j"$jobs" --target orvo_data solitaire_app_gl_test

golden="$source_dir/game/app/tests/golden"
rm -rf "$golden/menus" "$golden/screens"
cd "$build_dir"
ORVO_UPDATE_GOLDEN=1 ORVO_SOURCE_DIR="$source_dir" \
  game/app/solitaire_app_gl_test --gtest_filter='MenuWalk*Matches*:ScreenWalk*Matches*' --gtest_brief=1
for walk in menus screens; do
  echo "update_menu_goldens: $(find "$golden/$walk" -name '*.png' | wc -l) pictures in $golden/$walk"
done
