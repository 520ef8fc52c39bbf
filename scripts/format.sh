#!/usr/bin/env bash
# Formats our C++ sources with clang-format and the tree's .clang-format.
#   scripts/format.sh [FILE...]          formats the files (default: every tracked source)
#   scripts/format.sh --check [FILE...]  changes nothing; lists the files that are not
#                                        formatted and fails if there are any
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi

if ! command -v clang-format >/dev/null; then
  echo "format: clang-format is missing (run scripts/setup.sh)" >&2
  exit 2
fi

if [ $# -gt 0 ]; then
  files=("$@")
else
  # Tracked sources only: build folders and generated files are not ours to format.
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h' ':!:data/**')
fi
[ ${#files[@]} -gt 0 ] || exit 0

if [ $check -eq 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 clang-format -i --style=file
  exit 0
fi

# Batches of files, one clang-format run each (in turn, so reports do not
# mix); a file that would change is named in the report.
mapfile -t unformatted < <(printf '%s\0' "${files[@]}" |
  xargs -0 -n 100 clang-format --style=file --dry-run 2>&1 |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "format: ${#unformatted[@]} file(s) differ from .clang-format (scripts/format.sh formats them):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "format: ${#files[@]} files formatted as .clang-format says"
