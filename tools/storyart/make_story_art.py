#!/usr/bin/env python3
"""Draws the pictures of the story sequences as SVG and renders them to PNG with rsvg-convert.

Usage: make_story_art.py OUTPUT_DIR [RSVG_CONVERT]

Writes OUTPUT_DIR/story/art/<name>.png (lower-case names); data/story/story.ani
names them as textures and animations. The story of the campaign: a traveller
with a deck of cards comes to the little village of Brannik and plays the
four card tables of the campaign's places - the village inn, the mill in the
forest, the pass in the mountains and the castle - until the lost Golden
Deck is back and the village celebrates.

Flat vector scenes in the palette of the menu art (tools/guiart): sky
gradients, layered hill silhouettes and simple shapes. Every scene is drawn
in layers that the story moves on their own: a background (800 x 560, the
size of the story window at 1024 x 768), and transparent layers drawn over
it (the sun, clouds, the traveller, the places, a text panel).
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "svgart"))
import svg_render  # noqa: E402  (renders the SVG pictures)

GOLD = "#d9a520"
SLATE = "#1b2836"
INK = "#0e1620"
PAPER = "#fbfaf6"
RED = "#c0392b"

# Sky and land of each chapter's scene: morning, noon, late afternoon, dusk.
SCENES = {
    0: {"sky": ("#7ec8f0", "#d8f0fb"), "far": "#8fb98a", "near": "#5e9a5a", "ground": "#4a7c45"},
    1: {"sky": ("#5fa8e8", "#c4e6f7"), "far": "#7fa9b8", "near": "#4f8a6a", "ground": "#3f6f55"},
    2: {"sky": ("#f0a860", "#fbe2b0"), "far": "#9a7f8f", "near": "#6f6a58", "ground": "#55503f"},
    3: {"sky": ("#3a3f7a", "#e08a6a"), "far": "#4b4a6e", "near": "#343553", "ground": "#26273f"},
}


def svg(width, height, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}"><defs>{defs}</defs>{body}</svg>\n')


def hills(seed, base, amplitude, colour, width=800, height=560, bumps=5):
    """A closed path of soft hills along y = base, filled to the bottom."""
    rng = random.Random(seed)
    step = width / bumps
    points = [(0, base)]
    for i in range(bumps):
        x0 = i * step
        peak = base - amplitude * (0.5 + rng.random() * 0.5)
        points.append((x0 + step * 0.5, peak))
        points.append((x0 + step, base - amplitude * 0.2 * rng.random()))
    d = f"M0 {height} L0 {base:.1f} "
    for i in range(1, len(points) - 1, 2):
        cx, cy = points[i]
        ex, ey = points[i + 1]
        d += f"Q{cx:.1f} {cy:.1f} {ex:.1f} {ey:.1f} "
    d += f"L{width} {height} Z"
    return f'<path d="{d}" fill="{colour}"/>'


def background(chapter):
    s = SCENES[chapter]
    top, bottom = s["sky"]
    defs = (f'<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient>')
    body = '<rect width="800" height="560" fill="url(#sky)"/>'
    body += hills(10 + chapter, 360, 120, s["far"], bumps=4)
    body += hills(20 + chapter, 430, 80, s["near"], bumps=6)
    body += f'<rect y="480" width="800" height="80" fill="{s["ground"]}"/>'
    if chapter == 2:
        # Snow-capped peaks behind the hills.
        peaks = ""
        for x, top, half in ((90, 150, 130), (300, 110, 150), (520, 140, 140), (720, 120, 130)):
            peaks += f'<path d="M{x - half} 380 L{x} {top} L{x + half} 380 Z" fill="#8a7f95"/>'
            peaks += (f'<path d="M{x - half * 0.22:.1f} {top + 50} L{x} {top} L{x + half * 0.22:.1f} {top + 50} '
                      f'L{x + 8} {top + 40} L{x - 6} {top + 52} Z" fill="#f4f1ea"/>')
        body = body.replace(hills(10 + chapter, 360, 120, s["far"], bumps=4), peaks + hills(10 + chapter, 360, 120, s["far"], bumps=4))
    if chapter == 1:
        # The forest on the hills.
        rng = random.Random(41)
        for i in range(34):
            x = i * 24 + rng.uniform(-6, 6)
            base = 440 + rng.uniform(-20, 10)
            h = rng.uniform(60, 110)
            body += f'<path d="M{x - h * 0.28:.1f} {base:.1f} L{x:.1f} {base - h:.1f} L{x + h * 0.28:.1f} {base:.1f} Z" fill="#2f5a3c"/>'
        # The stream across the valley.
        body += ('<path d="M0 500 C200 470 300 520 460 495 S700 470 800 490 L800 540 C640 520 520 560 380 540 '
                 'S120 520 0 545 Z" fill="#4f9fd0" opacity="0.9"/>')
    if chapter == 2:
        # The road up to the pass.
        body += '<path d="M340 560 C380 500 470 470 520 420 L545 425 C500 480 430 520 420 560 Z" fill="#a8906a"/>'
    if chapter == 3:
        # The first stars of the evening.
        rng = random.Random(33)
        for _ in range(40):
            x, y, r = rng.uniform(0, 800), rng.uniform(0, 220), rng.uniform(0.8, 2.2)
            body += f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r:.1f}" fill="#fffbe8" opacity="0.8"/>'
    return svg(800, 560, body, defs)


def night():
    """The festival night over the village: deep sky, stars and the roofs."""
    defs = ('<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#0b1030"/>'
            '<stop offset="1" stop-color="#2b2d63"/></linearGradient>')
    body = '<rect width="800" height="560" fill="url(#sky)"/>'
    rng = random.Random(7)
    for _ in range(90):
        x, y, r = rng.uniform(0, 800), rng.uniform(0, 360), rng.uniform(0.6, 2.0)
        body += f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r:.1f}" fill="#fffbe8" opacity="{rng.uniform(0.5, 1):.2f}"/>'
    body += hills(5, 420, 60, "#1c1d3a", bumps=5)
    # Roofs of the village, lit windows.
    x = 20
    rng = random.Random(8)
    while x < 780:
        w, h = rng.randint(50, 90), rng.randint(60, 130)
        body += f'<rect x="{x}" y="{560 - h}" width="{w}" height="{h}" fill="#14152c"/>'
        body += f'<path d="M{x - 6} {560 - h} L{x + w / 2} {560 - h - 36} L{x + w + 6} {560 - h} Z" fill="#14152c"/>'
        for wy in range(560 - h + 16, 545, 30):
            if rng.random() < 0.6:
                body += f'<rect x="{x + w / 2 - 8}" y="{wy}" width="16" height="14" fill="#ffd27a"/>'
        x += w + rng.randint(6, 20)
    return svg(800, 560, body, defs)


def sun():
    defs = ('<radialGradient id="glow"><stop offset="0" stop-color="#fff6c8" stop-opacity="1"/>'
            '<stop offset="0.45" stop-color="#ffd45c" stop-opacity="0.9"/>'
            '<stop offset="1" stop-color="#ffd45c" stop-opacity="0"/></radialGradient>')
    return svg(256, 256, '<circle cx="128" cy="128" r="126" fill="url(#glow)"/>'
                         '<circle cx="128" cy="128" r="52" fill="#ffe27a"/>', defs)


def moon():
    return svg(128, 128, '<circle cx="64" cy="64" r="50" fill="#f4f1dc"/>'
                         '<circle cx="48" cy="52" r="8" fill="#dcd8bd"/><circle cx="74" cy="80" r="11" fill="#dcd8bd"/>')


def clouds():
    body = ""
    for cx, cy, scale in ((90, 70, 1.0), (300, 50, 0.8), (470, 85, 1.1)):
        for dx, dy, r in ((-40, 10, 34), (0, -8, 46), (44, 8, 36), (10, 20, 38)):
            body += f'<circle cx="{cx + dx * scale:.1f}" cy="{cy + dy * scale:.1f}" r="{r * scale:.1f}" fill="#ffffff"/>'
    return svg(560, 160, f'<g opacity="0.9">{body}</g>')


def traveller():
    """A walking figure with a hat, a stick and a bag, in silhouette."""
    body = (f'<circle cx="80" cy="52" r="20" fill="{INK}"/>'
            f'<path d="M50 40 L110 40 L100 30 L60 30 Z" fill="{INK}"/>'
            f'<rect x="62" y="14" width="36" height="20" rx="4" fill="{INK}"/>'
            f'<path d="M58 80 Q80 70 102 80 L110 170 L50 170 Z" fill="{INK}"/>'
            f'<path d="M60 168 L46 270 L62 272 L80 190 L98 272 L114 270 L100 168 Z" fill="{INK}"/>'
            f'<path d="M104 88 L130 150" stroke="{INK}" stroke-width="8" stroke-linecap="round"/>'
            f'<path d="M132 60 L124 272" stroke="#6b4a2a" stroke-width="6" stroke-linecap="round"/>'
            f'<rect x="22" y="96" width="40" height="48" rx="8" fill="#7a4a22"/>'
            f'<rect x="30" y="108" width="24" height="4" fill="{GOLD}"/>')
    return svg(160, 280, body)


def card(x, y, angle, suit, colour):
    return (f'<g transform="translate({x} {y}) rotate({angle})">'
            f'<rect x="-40" y="-58" width="80" height="116" rx="8" fill="{PAPER}" stroke="#8a8f99" stroke-width="3"/>'
            f'<text x="0" y="18" font-family="DejaVu Sans" font-size="54" text-anchor="middle" '
            f'fill="{colour}">{suit}</text></g>')


def card_fan():
    body = ""
    for i, (suit, colour) in enumerate((("\u2663", INK), ("\u2666", RED), ("\u2660", INK), ("\u2665", RED))):
        body += card(150 + (i - 1.5) * 48, 130, (i - 1.5) * 14, suit, colour)
    return svg(300, 200, body)


def golden_deck():
    defs = ('<radialGradient id="shine"><stop offset="0" stop-color="#fff3b0" stop-opacity="0.9"/>'
            '<stop offset="1" stop-color="#fff3b0" stop-opacity="0"/></radialGradient>')
    body = '<circle cx="128" cy="128" r="124" fill="url(#shine)"/>'
    for i in range(5):
        body += (f'<rect x="{78 + i * 4}" y="{70 - i * 5}" width="100" height="140" rx="10" fill="{GOLD}" '
                 f'stroke="#8a6a10" stroke-width="4"/>')
    body += '<text x="144" y="162" font-family="DejaVu Sans" font-size="80" text-anchor="middle" fill="#8a6a10">\u2665</text>'
    return svg(256, 256, body, defs)


def inn():
    """The village inn with its sign of a card."""
    body = (f'<rect x="30" y="120" width="260" height="170" fill="#c98b55"/>'
            f'<path d="M10 124 L160 20 L310 124 Z" fill="#8e3b2e"/>'
            f'<rect x="130" y="200" width="60" height="90" rx="28" fill="#5a3418"/>'
            f'<rect x="55" y="160" width="50" height="44" fill="#ffd27a" stroke="#5a3418" stroke-width="6"/>'
            f'<rect x="215" y="160" width="50" height="44" fill="#ffd27a" stroke="#5a3418" stroke-width="6"/>'
            f'<path d="M290 150 L330 150" stroke="#5a3418" stroke-width="6"/>'
            + card(330, 196, 0, "\u2665", RED).replace('translate(330 196)', 'translate(330 196) scale(0.6)'))
    return svg(360, 300, body)


def mill():
    """The water mill on the river, with its wheel drawn on its own."""
    body = (f'<rect x="60" y="90" width="180" height="170" fill="#d8c8a8"/>'
            f'<path d="M40 96 L150 20 L260 96 Z" fill="#6b4a2a"/>'
            f'<rect x="130" y="180" width="44" height="80" fill="#5a3418"/>'
            f'<rect x="90" y="120" width="36" height="36" fill="#ffd27a" stroke="#5a3418" stroke-width="5"/>')
    return svg(300, 270, body)


def wheel():
    spokes = "".join(
        f'<path d="M128 128 L{128 + 110 * math.cos(a):.1f} {128 + 110 * math.sin(a):.1f}" stroke="#5a3418" '
        f'stroke-width="10"/>' for a in (i * math.pi / 4 for i in range(8)))
    return svg(256, 256, f'<circle cx="128" cy="128" r="112" fill="none" stroke="#5a3418" stroke-width="14"/>'
                         f'{spokes}<circle cx="128" cy="128" r="18" fill="#5a3418"/>')


def cart():
    """The carrier's cart on the road to the pass."""
    body = (f'<rect x="40" y="60" width="220" height="90" rx="8" fill="#8a5a2a"/>'
            f'<path d="M40 60 Q150 -10 260 60 Z" fill="#efe6cc"/>'
            f'<circle cx="90" cy="160" r="34" fill="{INK}"/><circle cx="90" cy="160" r="12" fill="#a8906a"/>'
            f'<circle cx="210" cy="160" r="34" fill="{INK}"/><circle cx="210" cy="160" r="12" fill="#a8906a"/>'
            f'<path d="M260 110 L320 100" stroke="{INK}" stroke-width="8" stroke-linecap="round"/>')
    return svg(330, 200, body)


def castle():
    """The castle on the hill where the tournament is held."""
    body = f'<rect x="80" y="120" width="240" height="200" fill="#5b5f78"/>'
    for x in range(80, 320, 40):
        body += f'<rect x="{x}" y="100" width="24" height="24" fill="#5b5f78"/>'
    for tx in (40, 300):
        body += (f'<rect x="{tx}" y="60" width="60" height="260" fill="#4b4f68"/>'
                 f'<path d="M{tx - 10} 62 L{tx + 30} 0 L{tx + 70} 62 Z" fill="#8e3b2e"/>'
                 f'<rect x="{tx + 22}" y="120" width="16" height="30" rx="8" fill="#ffd27a"/>')
    body += (f'<rect x="170" y="220" width="60" height="100" rx="30" fill="#2b2c3f"/>'
             f'<path d="M70 0 L70 -40" stroke="{INK}" stroke-width="4"/>'
             f'<path d="M330 0 L330 -40" stroke="{INK}" stroke-width="4"/>')
    return svg(400, 320, f'<g transform="translate(0 40) scale(1 0.875)">{body}</g>')


def banner():
    """The festival pennants strung across the night."""
    body = '<path d="M0 20 Q400 90 800 20" fill="none" stroke="#e9e4cf" stroke-width="3"/>'
    colours = (RED, GOLD, "#2c5aa0", "#2e7d4f")
    for i in range(16):
        t = (i + 0.5) / 16
        x = 800 * t
        y = 20 + 140 * t * (1 - t)
        body += f'<path d="M{x - 16:.1f} {y:.1f} L{x + 16:.1f} {y:.1f} L{x:.1f} {y + 36:.1f} Z" fill="{colours[i % 4]}"/>'
    return svg(800, 120, body)


def text_panel():
    """The box the story's lines are written on."""
    return svg(512, 160, f'<rect x="4" y="4" width="504" height="152" rx="22" fill="{SLATE}" fill-opacity="0.86" '
                         f'stroke="{GOLD}" stroke-width="6"/>')


def pictures():
    out = [(f"scene_{c}", 800, 560, background(c)) for c in SCENES]
    out += [("night", 800, 560, night()), ("sun", 256, 256, sun()), ("moon", 128, 128, moon()),
            ("clouds", 560, 160, clouds()), ("traveller", 160, 280, traveller()), ("cards", 300, 200, card_fan()),
            ("golden_deck", 256, 256, golden_deck()), ("inn", 360, 300, inn()), ("mill", 300, 270, mill()),
            ("wheel", 256, 256, wheel()), ("cart", 330, 200, cart()), ("castle", 400, 320, castle()),
            ("banner", 800, 120, banner()), ("text_panel", 512, 160, text_panel())]
    return out


def main(argv):
    return svg_render.main(argv, ("story", "art"), pictures, __doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
