#!/usr/bin/env bash
# The built program, headless, as a player starts it (no log switches): it
# loads with the built data and reaches its main loop; the log in the user
# folder tells what happened, in the language the session's locale picks.
# SIGTERM ends it with exit status 0, the profiles saved and the log's last
# line written; the next start removes the temporaries of stopped saves and
# keeps a cut profile aside, saying so in the log; a fatal signal leaves its name in the log and the program
# dies of it as it would have.
#   program_run_test.sh <brannik>
set -uo pipefail
program=$1

work=$(mktemp -d)
pid=
trap 'if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; fi; rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
unset LC_ALL LC_MESSAGES LANG
# A crash of the program under test leaves no core file.
ulimit -c 0

fail() {
  echo "$1" >&2
  echo "its log:" >&2
  cat "$log" >&2 2>/dev/null
  exit 1
}

# Starts the program in a fresh user folder with the given environment
# (e.g. LANG=en_US.UTF-8) and waits until it has loaded.
start() {
  local run=$work/$1
  shift
  mkdir -p "$run/data" "$run/home" "$run/cwd"
  (cd "$run/cwd" && exec env XDG_DATA_HOME="$run/data" HOME="$run/home" "$@" "$program" -SHOW_VIDEO 0) &
  pid=$!
  log=$run/data/Brannik/logs/logfile.log
  profile=$run/data/Brannik/profile.prf
  for _ in $(seq 1 1200); do
    grep -qs "Game loaded" "$log" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "the program ($*) did not log the end of its loading"
}

# Ends the program with the signal; its exit status must be the expected one.
stop() {
  kill "-$1" "$pid"
  wait "$pid" 2>/dev/null
  local status=$?
  pid=
  [ "$status" = "$2" ] || fail "exit status $status after SIG$1, expected $2"
}

expect_line() {
  grep -qxF -- "$1" "$log" || fail "no line \"$1\" in the log"
}

# English locale, ended by the desktop: a normal end.
start en LANG=en_US.UTF-8
expect_line "Language: EN"
grep -qs "^Graphics device: " "$log" || fail "the log does not name the graphics device"
# Everything the start reads is in the data.
! grep -s "Game data not found" "$log" || fail "the start asks for data the build does not ship"
stop TERM 0
[ -f "$profile" ] || fail "no profile.prf in the user folder"
[ "$(tail -n 1 "$log")" = "Program ended: code 0" ] || fail "the log does not end with the program's end"

# Started again on that folder: the temporary files of saves stopped half
# way are gone (only those of the program's own names), and a profile cut
# 30 bytes before its end (in its checksum line) is kept aside with a line
# in the log that says why.
user=$(dirname "$profile")
for name in profile.prf.tmp4242_0 profile.prf.tmp4242_1 config.cfg.tmp17_3 profile.prf.tmpnotes; do
  echo "left" >"$user/$name"
done
size=$(stat -c %s "$profile")
truncate -s $((size - 30)) "$profile"
rm -f "$log"
start en LANG=en_US.UTF-8
for name in profile.prf.tmp4242_0 profile.prf.tmp4242_1 config.cfg.tmp17_3; do
  [ ! -e "$user/$name" ] || fail "the left-over temporary file $name is still there"
  expect_line "Left-over temporary file removed: $name"
done
[ -e "$user/profile.prf.tmpnotes" ] || fail "a file of another name was removed"
grep -qF "is cut short: its checksum line is incomplete" "$log" || fail "no log line about the cut profile"
compgen -G "$profile.corrupt-*" >/dev/null || fail "the cut profile was not kept aside"
stop TERM 0

# German locale; a crash (SIGSEGV) is logged and kills the program.
start de LANG=de_DE.UTF-8
expect_line "Language: DE"
stop SEGV $((128 + 11))
[ "$(tail -n 1 "$log")" = "ERROR Programm abgebrochen: Signal 11 (SIGSEGV)" ] || fail "no SIGSEGV line at the log's end"

# LC_ALL wins over LANG; an abort is logged the same way.
start all LANG=en_US.UTF-8 LC_MESSAGES=en_GB.UTF-8 LC_ALL=de_CH.UTF-8
expect_line "Language: DE"
stop ABRT $((128 + 6))
[ "$(tail -n 1 "$log")" = "ERROR Programm abgebrochen: Signal 6 (SIGABRT)" ] || fail "no SIGABRT line at the log's end"

echo "loaded in the locale's language, logged, ended on SIGTERM with status 0 and profiles saved, left-over temporaries removed, a cut profile kept aside and logged, crashes logged"
