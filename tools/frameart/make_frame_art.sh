#!/bin/sh
# Draws the frame designs of the menus' framed panels as an SVG and renders it
# to a 900 x 200 PNG with rsvg-convert. The image is a grid of 100-pixel
# cells; each cell holds a 90 x 90 design cut into nine 30 x 30 pieces
# (corners, edges, centre) that are stretched to any panel size. A panel is
# drawn in three layers, one cell from each group of three columns:
#   columns 0-2  body:   solid, shaded from top to bottom, translucent
#   columns 3-5  border: thin, thick, double
#   columns 6-8  light:  gloss at the top, glow along the inner edge, none
# Row 0 has round corners, row 1 nearly square ones. Everything is white or
# grey: the game tints each layer with a colour of its own.
# Usage: make_frame_art.sh OUTPUT.png [RSVG_CONVERT]
set -eu
out="$1"
rsvg="${2:-rsvg-convert}"
svg="${out%.png}.svg"
mkdir -p "$(dirname "$out")"

# One row of designs: $1 = row, $2 = corner radius.
row() {
    y=$(($1 * 100))
    r=$2
    cat <<ROW
  <g transform="translate(0 $y)">
    <rect x="0" y="0" width="90" height="90" rx="$r" fill="#ffffff"/>
    <rect x="100" y="0" width="90" height="90" rx="$r" fill="url(#shade)"/>
    <rect x="200" y="0" width="90" height="90" rx="$r" fill="#ffffff" fill-opacity="0.6"/>
    <rect x="301" y="1" width="88" height="88" rx="$(($r - 1))" fill="none" stroke="#ffffff" stroke-width="2"/>
    <rect x="402" y="2" width="86" height="86" rx="$(($r - 2))" fill="none" stroke="#ffffff" stroke-width="4"/>
    <rect x="501" y="1" width="88" height="88" rx="$(($r - 1))" fill="none" stroke="#ffffff" stroke-width="2"/>
    <rect x="505.5" y="5.5" width="79" height="79" rx="$(($r - 5))" fill="none" stroke="#ffffff" stroke-width="1"/>
    <rect x="600" y="0" width="90" height="90" rx="$r" fill="url(#gloss)"/>
    <g clip-path="url(#inner$1)">
      <rect x="700" y="0" width="90" height="90" rx="$r" fill="none" stroke="#ffffff" stroke-width="8" filter="url(#soft)"/>
    </g>
  </g>
ROW
}

{
    cat <<'HEAD'
<svg xmlns="http://www.w3.org/2000/svg" width="900" height="200" viewBox="0 0 900 200">
  <defs>
    <linearGradient id="shade" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#ffffff"/>
      <stop offset="1" stop-color="#b4b4b4"/>
    </linearGradient>
    <linearGradient id="gloss" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#ffffff" stop-opacity="0.55"/>
      <stop offset="0.5" stop-color="#ffffff" stop-opacity="0.1"/>
      <stop offset="0.66" stop-color="#ffffff" stop-opacity="0"/>
    </linearGradient>
    <filter id="soft" x="-0.1" y="-0.1" width="1.2" height="1.2">
      <feGaussianBlur stdDeviation="2.5"/>
    </filter>
    <clipPath id="inner0"><rect x="700" y="0" width="90" height="90" rx="24"/></clipPath>
    <clipPath id="inner1"><rect x="700" y="0" width="90" height="90" rx="8"/></clipPath>
  </defs>
HEAD
    row 0 24
    row 1 8
    echo '</svg>'
} > "$svg"
"$rsvg" --width 900 --height 200 --format png --output "$out" "$svg"
rm -f "$svg"
