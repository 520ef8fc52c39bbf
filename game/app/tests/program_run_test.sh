#!/usr/bin/env bash
# The built program, headless: it loads with the built data, reaches its
# main loop, ends on SIGTERM with exit status 0 and has saved the profiles
# in the user folder.
#   program_run_test.sh <brannik>
set -uo pipefail
program=$1

work=$(mktemp -d)
trap 'kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/home" "$work/cwd"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null XDG_DATA_HOME="$work/data" HOME="$work/home"

# Notices in the log (the loading's last line is one); no intro video.
cd "$work/cwd"
"$program" -LOG_MISC 100 -SHOW_VIDEO 0 &
pid=$!

loaded=0
for _ in $(seq 1 1200); do
  if grep -qs "Spiel geladen" "$work"/data/*/logs/logfile.log; then
    loaded=1
    break
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    break
  fi
  sleep 0.1
done
if [ "$loaded" != 1 ]; then
  echo "the program did not finish loading; its log:" >&2
  cat "$work"/data/*/logs/logfile.log >&2 2>/dev/null
  exit 1
fi

kill -TERM "$pid"
wait "$pid"
status=$?
if [ "$status" != 0 ]; then
  echo "exit status $status after SIGTERM, expected 0" >&2
  exit 1
fi
if ! ls "$work"/data/*/profile.prf >/dev/null 2>&1; then
  echo "no profile.prf in the user folder" >&2
  ls -R "$work/data" >&2
  exit 1
fi
echo "loaded, ended on SIGTERM with status 0, profiles saved"
