#!/usr/bin/env python3
"""Draws the menu art of the game as SVG and renders it to PNG with rsvg-convert.

Usage: make_gui_art.py OUTPUT_DIR [RSVG_CONVERT]

Writes OUTPUT_DIR/gui/art/<name>.png (lower-case names); data/gui/guiart.tex
names them as textures. One flat look with the colours of the card art
(tools/cardart/make_cards.py): dark slate panels with a gold edge, blue
buttons with white captions, gold marks, green progress.

- Nine-part frames (96 x 96, cut into 32-pixel pieces by the texture
  description): panel, centre frame, tooltip, text box.
- Buttons (256 x 64) in the states normal, hover, pressed, disabled; round
  arrow buttons (64 x 64) left, right, up, down in the same states.
- Check boxes (64 x 64) off and on, each plain and under the mouse.
- Slider track and knob, scroll bar track and thumb, progress bar back and
  fills, medals (none, bronze, silver, gold), the four border fills around
  the centre of the screen, a plain white pixel block and the pictures of
  the help book's pages (600 x 210).
- The backdrop behind the menus (1024 x 768, the 4:3 centre of the screen):
  the table's felt, lit in the middle, with a faint lattice and large pale
  suits in the corners, soft enough to stay calm under the panels; the
  border fills beside it go on from its dark edge.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "svgart"))
import svg_render  # noqa: E402  (renders the SVG pictures)

# The card art's colours, and the menu's own shades around them.
GOLD = "#d9a520"
BLUE = "#2c5aa0"
GREEN = "#2e7d4f"
PAPER = "#fbfaf6"
EDGE = "#8a8f99"
SLATE = "#1b2836"
INK = "#0e1620"
BUTTON = {"normal": BLUE, "hover": "#3d72c4", "pressed": "#1f4478", "disabled": "#5c636e"}
BUTTON_EDGE = {"normal": "#173466", "hover": GOLD, "pressed": "#10254a", "disabled": "#454a52"}
MEDALS = {"bronze": ("#b8733a", "#7a4a22"), "silver": ("#c0c4cc", "#7d828c"), "gold": (GOLD, "#8a6a10")}


def svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">{body}</svg>\n')


def frame(fill, fill_opacity, stroke, stroke_width, radius, inner=""):
    """A 96 x 96 rounded frame; the corners stay inside the 32-pixel pieces."""
    half = stroke_width / 2
    return svg(96, 96,
               f'<rect x="{half}" y="{half}" width="{96 - stroke_width}" height="{96 - stroke_width}" '
               f'rx="{radius}" fill="{fill}" fill-opacity="{fill_opacity}" stroke="{stroke}" '
               f'stroke-width="{stroke_width}"/>' + inner)


def button(state):
    return svg(256, 64,
               f'<rect x="2" y="2" width="252" height="60" rx="14" fill="{BUTTON[state]}" '
               f'stroke="{BUTTON_EDGE[state]}" stroke-width="4"/>'
               '<rect x="10" y="8" width="236" height="4" rx="2" fill="#ffffff" fill-opacity="0.25"/>')


ARROWS = {"left": "M40 18 L22 32 L40 46 Z", "right": "M24 18 L42 32 L24 46 Z",
          "up": "M18 40 L32 22 L46 40 Z", "down": "M18 24 L32 42 L46 24 Z"}


def arrow(direction, state):
    ink = "#ffffff" if state != "disabled" else "#a0a6ae"
    return svg(64, 64,
               f'<circle cx="32" cy="32" r="29" fill="{BUTTON[state]}" stroke="{BUTTON_EDGE[state]}" '
               f'stroke-width="4"/><path d="{ARROWS[direction]}" fill="{ink}"/>')


def checkbox(on, hover):
    edge = GOLD if hover else "#ffffff"
    mark = (f'<path d="M16 33 L28 45 L49 19" fill="none" stroke="{GOLD}" stroke-width="8" '
            'stroke-linecap="round" stroke-linejoin="round"/>') if on else ""
    return svg(64, 64, f'<rect x="6" y="6" width="52" height="52" rx="10" fill="{INK}" stroke="{edge}" '
                       f'stroke-width="4"/>' + mark)


def star(cx, cy, outer, inner, colour, extra=""):
    import math
    points = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = math.pi / 2 + i * math.pi / 5
        points.append(f"{cx + r * math.cos(a):.2f},{cy - r * math.sin(a):.2f}")
    return f'<polygon points="{" ".join(points)}" fill="{colour}" {extra}/>'


def medal(kind):
    if kind == "none":
        return svg(128, 128, '<circle cx="64" cy="72" r="44" fill="none" stroke="#8a8f99" stroke-width="6" '
                             'stroke-dasharray="12 8"/>' + star(64, 72, 26, 11, "#8a8f99", 'fill-opacity="0.5"'))
    face, dark = MEDALS[kind]
    return svg(128, 128,
               '<path d="M36 4 L56 40 L44 46 L24 10 Z" fill="#c8102e"/>'
               '<path d="M92 4 L72 40 L84 46 L104 10 Z" fill="#2c5aa0"/>'
               f'<circle cx="64" cy="76" r="46" fill="{face}" stroke="{dark}" stroke-width="6"/>'
               f'<circle cx="64" cy="76" r="34" fill="none" stroke="{dark}" stroke-width="2" stroke-opacity="0.6"/>'
               + star(64, 78, 26, 11, "#ffffff", f'stroke="{dark}" stroke-width="2"'))


def bar(width, height, fill, stroke, radius):
    return svg(width, height, f'<rect x="1.5" y="1.5" width="{width - 3}" height="{height - 3}" rx="{radius}" '
                              f'fill="{fill}" stroke="{stroke}" stroke-width="3"/>')


def border(side):
    """The fill beside the centre of the screen: the backdrop's dark edge,
    darker outwards."""
    x1, y1, x2, y2 = {"left": (0, 0, 1, 0), "right": (1, 0, 0, 0), "top": (0, 0, 0, 1),
                      "bottom": (0, 1, 0, 0)}[side]
    return svg(64, 64,
               f'<defs><linearGradient id="g" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">'
               '<stop offset="0" stop-color="#06140c"/><stop offset="1" stop-color="#0c2416"/>'
               '</linearGradient></defs><rect width="64" height="64" fill="url(#g)"/>')


SUIT = {"heart": "M0 -6 C-4 -14 -16 -10 -14 -1 C-12 6 -4 10 0 16 C4 10 12 6 14 -1 C16 -10 4 -14 0 -6 Z",
        "spade": "M0 -16 C-6 -6 -16 -2 -14 7 C-12 13 -4 13 -2 8 L-5 16 L5 16 L2 8 C4 13 12 13 14 7 C16 -2 6 -6 0 -16 Z"}
RED = "#c8102e"
BLACK = "#1d1d1f"


def mini_card(x, y, rank, suit, colour, angle=0):
    return (f'<g transform="translate({x} {y}) rotate({angle})">'
            f'<rect x="-30" y="-42" width="60" height="84" rx="7" fill="{PAPER}" stroke="{EDGE}" stroke-width="2"/>'
            f'<text x="-22" y="-20" font-family="DejaVu Sans, Liberation Sans, sans-serif" font-size="18" '
            f'font-weight="bold" fill="{colour}">{rank}</text>'
            f'<path d="{SUIT[suit]}" transform="translate(4 12) scale(1.1)" fill="{colour}"/></g>')


def help_picture(page):
    """The pictures of the help book's pages (600 x 210): felt, and a sketch."""
    felt = '<rect width="600" height="210" rx="16" fill="#1f5a38"/>'
    arrow = ('<path d="M0 0 L50 0" stroke="#ffffff" stroke-width="6" stroke-linecap="round"/>'
             '<path d="M44 -12 L62 0 L44 12 Z" fill="#ffffff"/>')
    font = 'font-family="DejaVu Sans, Liberation Sans, sans-serif" font-weight="bold"'
    if page == 0:  # the game: a column, a card on its way to the foundation
        body = (mini_card(110, 70, "9", "spade", BLACK) + mini_card(110, 100, "8", "heart", RED)
                + mini_card(110, 130, "7", "spade", BLACK)
                + f'<rect x="430" y="58" width="64" height="88" rx="8" fill="none" stroke="#ffffff" '
                  'stroke-opacity="0.7" stroke-width="3" stroke-dasharray="8 5"/>'
                + mini_card(462, 102, "A", "heart", RED) + mini_card(300, 92, "2", "heart", RED, -8)
                + f'<g transform="translate(345 98)">{arrow}</g>')
    elif page == 1:  # the campaign: the three medals and stars
        body = ""
        for i, kind in enumerate(("bronze", "silver", "gold")):
            face, dark = MEDALS[kind]
            cx = 170 + i * 130
            body += (f'<circle cx="{cx}" cy="96" r="48" fill="{face}" stroke="{dark}" stroke-width="6"/>'
                     + star(cx, 98, 26, 11, "#ffffff", f'stroke="{dark}" stroke-width="2"'))
            for k in range(i + 1):
                body += star(cx - 18 * i + 36 * k, 178, 12, 5, GOLD)
    elif page == 2:  # a free game: a fan of cards and the game number
        body = (mini_card(160, 110, "K", "heart", RED, -18) + mini_card(195, 102, "Q", "spade", BLACK, -4)
                + mini_card(232, 104, "J", "heart", RED, 12)
                + f'<rect x="330" y="76" width="200" height="56" rx="10" fill="{INK}" stroke="{EDGE}" stroke-width="3"/>'
                + f'<text x="430" y="115" text-anchor="middle" {font} font-size="30" fill="#ffffff">#4711</text>')
    elif page == 3:  # score and helpers: points, undo, hint
        body = (f'<text x="130" y="118" text-anchor="middle" {font} font-size="48" fill="{GOLD}">+50</text>'
                '<g transform="translate(300 105)" fill="none" stroke="#ffffff" stroke-width="10" stroke-linecap="round">'
                '<path d="M-30 10 A34 34 0 1 0 -22 -26"/></g>'
                '<path d="M258 -6 L288 -6 L276 20 Z" transform="translate(-12 84) rotate(-30 273 0)" fill="#ffffff"/>'
                '<g transform="translate(470 100)"><circle cx="0" cy="-12" r="34" fill="#ffe08a" stroke="#ffffff" '
                'stroke-width="4"/><rect x="-16" y="22" width="32" height="26" rx="4" fill="#c0c4cc"/></g>')
    else:  # profiles and options: a player and the controls
        body = ('<g transform="translate(150 105)" fill="#ffffff"><circle cx="0" cy="-30" r="26"/>'
                '<path d="M-48 58 C-48 10 48 10 48 58 Z"/></g>'
                f'<rect x="290" y="62" width="220" height="14" rx="7" fill="{INK}" stroke="{EDGE}" stroke-width="2"/>'
                f'<rect x="380" y="48" width="26" height="42" rx="7" fill="{GOLD}" stroke="#ffffff" stroke-width="3"/>'
                f'<rect x="290" y="118" width="44" height="44" rx="8" fill="{INK}" stroke="#ffffff" stroke-width="4"/>'
                f'<path d="M298 140 L309 152 L327 126" fill="none" stroke="{GOLD}" stroke-width="7" '
                'stroke-linecap="round" stroke-linejoin="round"/>'
                f'<rect x="352" y="128" width="158" height="22" rx="6" fill="#ffffff" fill-opacity="0.5"/>')
    return svg(600, 210, felt + body)


def backdrop():
    """The menus' backdrop: felt lit from the middle, a faint diamond lattice,
    four large pale suits near the corners and a thin gold line inside the
    edge, which is the colour the border fills start from."""
    width, height = 1024, 768
    lattice = "".join(
        f'<path d="M{x} 0 L{x + height} {height} M{x + height} 0 L{x} {height}" />'
        for x in range(-height, width + height, 160))
    suits = ""
    for (cx, cy, suit, angle) in ((150, 160, "spade", -14), (874, 160, "heart", 12),
                                  (150, 608, "heart", 10), (874, 608, "spade", -10)):
        suits += (f'<path d="{SUIT[suit]}" transform="translate({cx} {cy}) rotate({angle}) scale(7)" '
                  'fill="#ffffff" fill-opacity="0.05"/>')
    return svg(width, height,
               '<defs><radialGradient id="felt" cx="0.5" cy="0.5" r="0.5">'
               '<stop offset="0" stop-color="#246a43"/><stop offset="0.55" stop-color="#17492d"/>'
               '<stop offset="1" stop-color="#0c2416"/></radialGradient></defs>'
               f'<rect width="{width}" height="{height}" fill="url(#felt)"/>'
               f'<g stroke="#ffffff" stroke-opacity="0.035" stroke-width="2" fill="none">{lattice}</g>'
               + suits +
               f'<rect x="18" y="18" width="{width - 36}" height="{height - 36}" rx="26" fill="none" '
               f'stroke="{GOLD}" stroke-opacity="0.45" stroke-width="3"/>')


def pictures():
    """(file stem, width, height, SVG) of every picture."""
    out = [
        ("panel", 96, 96, frame(SLATE, 0.94, GOLD, 3, 18,
                                f'<rect x="7" y="7" width="82" height="82" rx="13" fill="none" stroke="{GOLD}" '
                                'stroke-opacity="0.35" stroke-width="1.5"/>')),
        ("center", 96, 96, frame(GREEN, 0.0, "#0c2416", 6, 16,
                                 f'<rect x="6" y="6" width="84" height="84" rx="12" fill="none" stroke="{GOLD}" '
                                 'stroke-width="2"/>')),
        ("tooltip", 96, 96, frame(PAPER, 0.97, EDGE, 3, 12)),
        ("textbox", 96, 96, frame(INK, 0.85, EDGE, 3, 10)),
        ("slider_track", 256, 32, svg(256, 32, f'<rect x="4" y="10" width="248" height="12" rx="6" fill="{INK}" '
                                               f'stroke="{EDGE}" stroke-width="2"/>')),
        ("slider_knob", 32, 48, bar(32, 48, GOLD, "#ffffff", 8)),
        ("slider_knob_hover", 32, 48, bar(32, 48, "#f0c040", "#ffffff", 8)),
        ("scroll_track", 32, 256, svg(32, 256, f'<rect x="10" y="4" width="12" height="248" rx="6" fill="{INK}" '
                                               f'stroke="{EDGE}" stroke-width="2"/>')),
        ("scroll_thumb", 32, 96, bar(32, 96, GOLD, "#ffffff", 10)),
        ("progress_back", 256, 32, bar(256, 32, INK, EDGE, 10)),
        ("progress_fill", 256, 32, bar(256, 32, "#3fa66a", "#1f5a38", 10)),
        ("progress_fill_gold", 256, 32, bar(256, 32, GOLD, "#8a6a10", 10)),
        ("white", 8, 8, svg(8, 8, '<rect width="8" height="8" fill="#ffffff"/>')),
        ("backdrop", 1024, 768, backdrop()),
    ]
    for state in BUTTON:
        out.append((f"button_{state}", 256, 64, button(state)))
        for direction in ARROWS:
            out.append((f"arrow_{direction}_{state}", 64, 64, arrow(direction, state)))
    for on in (False, True):
        for hover in (False, True):
            stem = "checkbox_" + ("on" if on else "off") + ("_hover" if hover else "")
            out.append((stem, 64, 64, checkbox(on, hover)))
    for kind in ("none", "bronze", "silver", "gold"):
        out.append((f"medal_{kind}", 128, 128, medal(kind)))
    for side in ("left", "right", "top", "bottom"):
        out.append((f"r_{side}", 64, 64, border(side)))
    for page in range(5):
        out.append((f"help_s{page}_p0", 600, 210, help_picture(page)))
    return out


def main(argv):
    return svg_render.main(argv, ("gui", "art"), pictures, __doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
