# Sourced by the tests that run the program on an X server of their own.
# start_xvfb <folder> [Xvfb options...]: starts Xvfb on a free display
# (the server picks it and writes its number), its log in <folder>; sets
# xpid and display (":N"). Ends the test as skipped (status 77) when the
# server does not start.
start_xvfb() {
  local folder=$1
  shift
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp "$@" 3>"$folder/display" 2>"$folder/xvfb.log" &
  xpid=$!
  # A minute only backs up a server that never starts.
  for _ in $(seq 1 600); do
    [ -s "$folder/display" ] && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$folder/display" ]; then
    echo "skipped: Xvfb did not start:"
    cat "$folder/xvfb.log"
    exit 77
  fi
  display=:$(head -n 1 "$folder/display")
}
