#!/usr/bin/env bash
# The program on an X server of its own (Xvfb) whose keymap is German, in a
# session that names no layout anywhere else: the GL test program's session
# keyboard cases run on it through SDL's x11 driver and type "Jürgen" into
# the new-profile screen. The server's keymap is German from its start: it
# compiles its default keymap (rules "evdev", layout "us") from a copy of the
# system's XKB data whose "us" symbols are the German ones (Debian 12's Xvfb
# takes a keymap sent by setxkbmap without an error but keeps its own).
# Skipped (status 77) only when no Xvfb or XKB data is there.
#   session_keyboard_test.sh <solitaire_app_gl_test>
set -uo pipefail
source "$(dirname "$0")/xvfb_support.sh"
program=$1

work=$(mktemp -d)
xpid=
trap 'for p in $xpid; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; rm -rf "$work"' EXIT

xkb=/usr/share/X11/xkb
if ! command -v Xvfb >/dev/null || [ ! -f "$xkb/symbols/de" ]; then
  echo "skipped: no Xvfb or XKB data on this machine (scripts/setup.sh installs them)"
  exit 77
fi
# The XKB data as the system has it, but with German for "us".
mkdir -p "$work/xkb/symbols"
for entry in "$xkb"/*; do
  [ "$(basename "$entry")" = symbols ] || ln -s "$entry" "$work/xkb/"
done
for entry in "$xkb"/symbols/*; do
  [ "$(basename "$entry")" = us ] || ln -s "$entry" "$work/xkb/symbols/"
done
cp "$xkb/symbols/de" "$work/xkb/symbols/us"

start_xvfb "$work" -xkbdir "$work/xkb"

# No layout named in the environment: the server's keymap is the only word.
env -u XKB_DEFAULT_RULES -u XKB_DEFAULT_MODEL -u XKB_DEFAULT_LAYOUT -u XKB_DEFAULT_VARIANT -u XKB_DEFAULT_OPTIONS \
  DISPLAY="$display" SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null ORVO_GERMAN_X_KEYMAP=1 \
  "$program" --gtest_filter='SessionKeyboardGlTest.*' >"$work/run.log" 2>&1
status=$?
cat "$work/run.log"
if [ "$status" != 0 ]; then
  echo "the session keyboard cases failed on the German X server" >&2
  exit 1
fi
if grep -q "SKIPPED" "$work/run.log" || ! grep -q "PASSED .* [1-9][0-9]* test" "$work/run.log"; then
  echo "the session keyboard cases did not run on the German X server" >&2
  exit 1
fi
echo "the German X server's keymap types \"Jürgen\""
