#!/bin/sh
# Draws a mouse cursor of the menus as an SVG and renders it to a 32 x 32
# PNG with rsvg-convert: a flat arrow with an outline, tip at the top-left
# pixel (the cursor's hot spot). The output's name picks the choice:
# mouse_cursor.png a white arrow with a dark outline, mouse_cursor2.png a
# gold one, mouse_cursor3.png a dark one with a white outline.
# Usage: make_cursor_art.sh OUTPUT.png [RSVG_CONVERT]
set -eu
out="$1"
rsvg="${2:-rsvg-convert}"
svg="${out%.png}.svg"
case "$(basename "$out")" in
  mouse_cursor2.png) fill="#f0b429" stroke="#3b2a06" ;;
  mouse_cursor3.png) fill="#1d2430" stroke="#ffffff" ;;
  *) fill="#ffffff" stroke="#1d2430" ;;
esac
mkdir -p "$(dirname "$out")"
cat > "$svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <path d="M1.5 1.5 L1.5 24 L7.5 18.5 L11.5 28 L15.5 26.3 L11.6 17 L19.5 17 Z"
        fill="$fill" stroke="$stroke" stroke-width="1.6" stroke-linejoin="round"/>
</svg>
SVG
"$rsvg" --width 32 --height 32 --format png --output "$out" "$svg"
rm -f "$svg"
