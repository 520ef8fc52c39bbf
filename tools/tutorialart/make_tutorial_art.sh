#!/bin/sh
# Draws the tutorial arrow as an SVG and renders it to a 128 x 64 PNG with
# rsvg-convert: a flat gold arrow with a dark outline pointing right, its tip
# on the right edge at half height (the tutorial pages draw it from the start
# point towards the explained window or card, the tip on the goal).
# Usage: make_tutorial_art.sh OUTPUT.png [RSVG_CONVERT]
set -eu
out="$1"
rsvg="${2:-rsvg-convert}"
svg="${out%.png}.svg"
mkdir -p "$(dirname "$out")"
cat > "$svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="128" height="64" viewBox="0 0 128 64">
  <path d="M4 22 L72 22 L72 5 L124 32 L72 59 L72 42 L4 42 Z"
        fill="#f4c430" stroke="#1d2430" stroke-width="4" stroke-linejoin="round"/>
  <path d="M10 27 L76 27 L76 15 L108 32" fill="none" stroke="#fff3c4" stroke-width="3"
        stroke-linecap="round" stroke-linejoin="round"/>
</svg>
SVG
"$rsvg" --width 128 --height 64 --format png --output "$out" "$svg"
rm -f "$svg"
