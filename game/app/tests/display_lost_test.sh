#!/usr/bin/env bash
# The program on an X server of its own (Xvfb) that goes away under it, as
# at a closed session or a dropped remote display. A new player's free game
# is dealt (the table program plays the first steps before its main loop),
# the profile file is taken away, then the server ends: the program ends
# within a few seconds with status 1, its log says why, and it has saved the
# profile on its way out as an ordinary end does; the next start reads it
# back. Skipped (status 77) only when no Xvfb can be started.
#   display_lost_test.sh <table program> <brannik>
set -uo pipefail
source "$(dirname "$0")/xvfb_support.sh"
table_program=$1
program=$2

work=$(mktemp -d)
pid=
xpid=
trap 'for p in $pid $xpid; do kill -KILL "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
unset LC_ALL LC_MESSAGES LANG
ulimit -c 0

data=$work/data
user=$data/Brannik
log=$user/logs/logfile.log
profile=$user/profile.prf
mkdir -p "$data" "$work/home" "$work/cwd"

fail() {
  echo "$1" >&2
  echo "its log:" >&2
  cat "$log" >&2 2>/dev/null
  exit 1
}

# The profile file (UTF-16) names the player "lena".
holds_lena() {
  iconv -f UTF-16LE -t UTF-8 "$profile" >"$work/profile.txt" 2>/dev/null && grep -q "lena" "$work/profile.txt"
}

if ! command -v Xvfb >/dev/null; then
  echo "skipped: no Xvfb on this machine (scripts/setup.sh installs it)"
  exit 77
fi
start_xvfb "$work"

(cd "$work/cwd" && exec env DISPLAY="$display" SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null XDG_DATA_HOME="$data" \
  HOME="$work/home" "$table_program" -SHOW_VIDEO 0) &
pid=$!
for _ in $(seq 1 1800); do
  grep -qs "Table dealt" "$log" && break
  grep -qs "Table not dealt" "$log" && fail "the table program did not deal its table"
  kill -0 "$pid" 2>/dev/null || fail "the program ended before its table was dealt"
  sleep 0.1
done
grep -qs "Table dealt" "$log" || fail "no table dealt in three minutes"
# The main loop runs on the table for a moment.
sleep 2
kill -0 "$pid" 2>/dev/null || fail "the program ended on its own"

# Whatever profile file is found afterwards was written at the end.
rm -f "$profile" "$profile.bak"
kill -TERM "$xpid"
wait "$xpid" 2>/dev/null
xpid=
ended=
for _ in $(seq 1 600); do
  if ! kill -0 "$pid" 2>/dev/null; then
    ended=1
    break
  fi
  sleep 0.1
done
[ -n "$ended" ] || fail "the program still runs a minute after its display went away"
wait "$pid"
status=$?
pid=
[ "$status" = 1 ] || fail "exit status $status after the display went away, expected 1"
grep -qF "The connection to the display is lost" "$log" || fail "the log does not say that the display was lost"
[ "$(tail -n 1 "$log")" = "Program ended: code 1" ] || fail "the log does not end with the program's end"
[ -f "$profile" ] || fail "no profile saved when the display went away"
holds_lena || fail "the saved profile does not hold the player \"lena\""

# The next start (without a display of its own) reads the profile.
mv "$log" "$work/first.log"
(cd "$work/cwd" && exec env SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null XDG_DATA_HOME="$data" HOME="$work/home" \
  "$program" -SHOW_VIDEO 0) &
pid=$!
for _ in $(seq 1 1200); do
  grep -qs "Game loaded" "$log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -qs "Game loaded" "$log" || fail "the next start did not load"
kill -TERM "$pid"
wait "$pid"
status=$?
pid=
[ "$status" = 0 ] || fail "exit status $status of the next start"
if grep -qiE "profile (file|backup).*(damaged|fails)|Profiles read from the backup" "$log"; then
  fail "the next start did not read the saved profile"
fi
[ -f "$profile" ] || fail "the next start lost the profile"
holds_lena || fail "the next start lost the player \"lena\""

echo "the program ended within seconds of losing its display, with its profile saved and read back"
