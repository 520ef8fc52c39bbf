#!/bin/sh
# Draws the splash screen shown while the game starts as an SVG and renders
# it to a 1024 x 576 PNG with rsvg-convert: a green card table with a fan of
# three cards (ace of spades, king of hearts, queen of diamonds) and the
# name "Brannik" below it. Flat colours keep the image small.
# Usage: make_splash_art.sh OUTPUT.png [RSVG_CONVERT]
set -eu
out="$1"
rsvg="${2:-rsvg-convert}"
svg="${out%.png}.svg"
mkdir -p "$(dirname "$out")"

# One card, $1 = rotation in degrees, $2 = corner letter, $3 = suit path id,
# $4 = suit colour; the card's centre bottom is the fan's pivot.
card() {
  cat <<CARD
  <g transform="rotate($1 512 330)">
    <rect x="442" y="90" width="140" height="200" rx="12" fill="#fbf8f0" stroke="#1c2b22" stroke-width="3"/>
    <text x="458" y="128" font-family="DejaVu Serif, Liberation Serif, serif" font-size="30"
          font-weight="bold" fill="$4">$2</text>
    <use href="#$3" transform="translate(512 200) scale(1.6)" fill="$4"/>
    <use href="#$3" transform="translate(468 150) scale(0.55)" fill="$4"/>
  </g>
CARD
}

{
  cat <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="1024" height="576" viewBox="0 0 1024 576">
  <defs>
    <path id="spade" d="M0 -26 C10 -12 26 -4 26 8 C26 18 16 22 8 16 C8 22 10 28 14 30 L-14 30 C-10 28 -8 22 -8 16 C-16 22 -26 18 -26 8 C-26 -4 -10 -12 0 -26 Z"/>
    <path id="heart" d="M0 26 C-14 14 -26 4 -26 -8 C-26 -18 -18 -24 -10 -24 C-4 -24 0 -20 0 -14 C0 -20 4 -24 10 -24 C18 -24 26 -18 26 -8 C26 4 14 14 0 26 Z"/>
    <path id="diamond" d="M0 -28 L20 0 L0 28 L-20 0 Z"/>
  </defs>
  <rect width="1024" height="576" fill="#0f3b24"/>
  <rect x="24" y="24" width="976" height="528" rx="40" fill="#17573a" stroke="#c9a44c" stroke-width="6"/>
  <rect x="40" y="40" width="944" height="496" rx="30" fill="none" stroke="#0f3b24" stroke-width="2"/>
SVG
  card -18 Q diamond "#b8202c"
  card 0 K heart "#b8202c"
  card 18 A spade "#15181c"
  cat <<'SVG'
  <text x="512" y="440" text-anchor="middle" font-family="DejaVu Serif, Liberation Serif, serif"
        font-size="92" font-weight="bold" fill="#f1d27a" stroke="#0f3b24" stroke-width="2">Brannik</text>
  <rect x="362" y="466" width="300" height="4" rx="2" fill="#c9a44c"/>
</svg>
SVG
} > "$svg"
"$rsvg" --width 1024 --height 576 --format png --output "$out" "$svg"
rm -f "$svg"
