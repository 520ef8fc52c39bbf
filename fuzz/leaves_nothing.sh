#!/bin/sh
# Runs a fuzz program with a temp folder of its own (TMPDIR) and fails when
# the program fails or leaves anything in that folder: a run of the fuzz
# entries keeps the system's temp folder as it found it.
set -u
tmp=$(mktemp -d) || exit 1
TMPDIR=$tmp "$@"
status=$?
left=$(ls -A "$tmp")
rm -rf "$tmp"
[ "$status" -eq 0 ] || exit "$status"
if [ -n "$left" ]; then
  echo "left behind in the temp folder: $left" >&2
  exit 1
fi
