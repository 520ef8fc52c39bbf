#!/bin/sh
# Draws the publisher's card the start shows after the branding pictures as
# an SVG and renders it to a 1024 x 768 PNG with rsvg-convert: the screen is
# cleared to white and the picture covers it, so the ground is plain white.
# On it, centred, a light card with a deep blue edge and a gold inner line
# holds the label's mark (a squared stock of three cards, a red heart on the
# top one) and its name, "Talonwerk", with "SPIELE · GAMES" below. Flat
# colours keep the image small; the game shows it once and lets it go.
# Usage: make_publisher_art.sh OUTPUT.png [RSVG_CONVERT]
set -eu
out="$1"
rsvg="${2:-rsvg-convert}"
svg="${out%.png}.svg"
mkdir -p "$(dirname "$out")"

# One card of the stock: $1 and $2 = its top left corner.
stock_card() {
  cat <<CARD
  <rect x="$1" y="$2" width="96" height="132" rx="10" fill="#ffffff" stroke="#1d3557" stroke-width="5"/>
CARD
}

{
  cat <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="1024" height="768" viewBox="0 0 1024 768">
  <rect width="1024" height="768" fill="#ffffff"/>
  <rect x="262" y="164" width="500" height="440" rx="28" fill="#f6f1e6" stroke="#1d3557" stroke-width="8"/>
  <rect x="280" y="182" width="464" height="404" rx="18" fill="none" stroke="#c9a44c" stroke-width="3"/>
SVG
  stock_card 440 212
  stock_card 458 224
  stock_card 476 236
  cat <<'SVG'
  <path transform="translate(524 302) scale(1.3)" fill="#b8202c"
        d="M0 26 C-14 14 -26 4 -26 -8 C-26 -18 -18 -24 -10 -24 C-4 -24 0 -20 0 -14 C0 -20 4 -24 10 -24 C18 -24 26 -18 26 -8 C26 4 14 14 0 26 Z"/>
  <text x="512" y="470" text-anchor="middle" font-family="DejaVu Serif, Liberation Serif, serif"
        font-size="72" font-weight="bold" fill="#1d3557">Talonwerk</text>
  <rect x="392" y="494" width="240" height="4" rx="2" fill="#c9a44c"/>
  <text x="512" y="540" text-anchor="middle" font-family="DejaVu Sans, Liberation Sans, sans-serif"
        font-size="26" letter-spacing="6" fill="#b8202c">SPIELE · GAMES</text>
</svg>
SVG
} > "$svg"
"$rsvg" --width 1024 --height 768 --format png --output "$out" "$svg"
rm -f "$svg"
