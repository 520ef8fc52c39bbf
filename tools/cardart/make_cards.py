#!/usr/bin/python3
"""Draws the card sets of the card table.

Every picture is written as SVG in card units (200 x 290, the proportions of
every card set) and rendered to PNG by rsvg-convert at the largest card size
of each card set. Next to the pictures the script writes each card set's
description, the KARTENSET node the style manager reads (texture names are
the card set's slot names).

Usage: make_cards.py OUTPUT_FOLDER [RSVG_CONVERT]

OUTPUT_FOLDER/kartensets/<set>.sty     the card set descriptions
OUTPUT_FOLDER/kartensets/<set>/*.png   their pictures
OUTPUT_FOLDER/svg/*.svg                the drawings (not packed)

The data build copies OUTPUT_FOLDER/kartensets into the archive as
data\\kartensets\\. Only the standard library is used.
"""

import concurrent.futures
import math
import os
import subprocess
import sys

W, H = 200, 290  # card units

# Card sets: (name, folder, smallest size, largest size). The pictures are
# rendered at the largest size, so the card is only ever scaled down.
CARD_SETS = [
    ("KLASSISCH_KLEIN", "klein", (64, 93), (80, 116)),  # 1024 x 768
    ("KLASSISCH_GROSS", "gross", (96, 139), (120, 174)),  # 1920 x 1080
]
CARD_SET_GROUP = "KLASSISCH"

# Palette: one flat look for everything.
RED = "#c8102e"
BLACK = "#1d1d1f"
PAPER = "#fbfaf6"
EDGE = "#8a8f99"
GOLD = "#d9a520"
BLUE = "#2c5aa0"
GREEN = "#2e7d4f"
PURPLE = "#5b3590"
TINT = {RED: "#fbe3e6", BLACK: "#e4e8ef"}
FONT = "Liberation Sans, DejaVu Sans, sans-serif"

# Suit words in slot order, with their colour and symbol path (100 x 100 box).
SUITS = [
    ("kreuz", BLACK, "M50 2 A22 22 0 0 1 69 35 A22 22 0 1 1 56 70 C56 84 60 92 70 100 L30 100 "
     "C40 92 44 84 44 70 A22 22 0 1 1 31 35 A22 22 0 0 1 50 2 Z"),
    ("karo", RED, "M50 0 L90 50 L50 100 L10 50 Z"),
    ("pik", BLACK, "M50 0 C38 20 0 38 0 62 C0 78 12 88 26 88 C36 88 43 83 47 76 C46 88 42 95 32 100 "
     "L68 100 C58 95 54 88 53 76 C57 83 64 88 74 88 C88 88 100 78 100 62 C100 38 62 20 50 0 Z"),
    ("herz", RED, "M50 96 C20 70 0 50 0 28 C0 11 12 0 27 0 C38 0 46 7 50 17 C54 7 62 0 73 0 "
     "C88 0 100 11 100 28 C100 50 80 70 50 96 Z"),
]
# Rank words of the texture names, and the index printed on the card.
RANKS = [("ass", "A"), ("2", "2"), ("3", "3"), ("4", "4"), ("5", "5"), ("6", "6"), ("7", "7"),
         ("8", "8"), ("9", "9"), ("10", "10"), ("bube", "B"), ("dame", "D"), ("koenig", "K")]

# Pip centres of the number cards (columns and rows in card units).
_L, _C, _R = 70, 100, 130
_PIPS = {
    2: [(_C, 62), (_C, 228)],
    3: [(_C, 62), (_C, 145), (_C, 228)],
    4: [(_L, 62), (_R, 62), (_L, 228), (_R, 228)],
    5: [(_L, 62), (_R, 62), (_C, 145), (_L, 228), (_R, 228)],
    6: [(_L, 62), (_R, 62), (_L, 145), (_R, 145), (_L, 228), (_R, 228)],
    7: [(_L, 62), (_R, 62), (_C, 103), (_L, 145), (_R, 145), (_L, 228), (_R, 228)],
    8: [(_L, 62), (_R, 62), (_C, 103), (_L, 145), (_R, 145), (_C, 187), (_L, 228), (_R, 228)],
    9: [(_L, 62), (_R, 62), (_L, 117), (_R, 117), (_C, 145), (_L, 173), (_R, 173), (_L, 228), (_R, 228)],
    10: [(_L, 62), (_R, 62), (_C, 90), (_L, 117), (_R, 117), (_L, 173), (_R, 173), (_C, 200), (_L, 228),
         (_R, 228)],
}
PIP = 30  # pip size


def svg(body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">'
            f"<defs>{defs}</defs>{body}</svg>\n")


def symbol(path, colour, cx, cy, size, flip=False, extra=""):
    s = size / 100.0
    turn = f" rotate(180 {cx} {cy})" if flip else ""
    return (f'<path d="{path}" fill="{colour}" {extra} '
            f'transform="{turn} translate({cx - size / 2} {cy - size / 2}) scale({s})"/>')


def card_base(fill=PAPER):
    return f'<rect x="2" y="2" width="{W - 4}" height="{H - 4}" rx="14" fill="{fill}" stroke="{EDGE}" stroke-width="3"/>'


def text(x, y, content, size, colour, weight="bold", extra=""):
    return (f'<text x="{x}" y="{y}" font-family="{FONT}" font-size="{size}" font-weight="{weight}" '
            f'fill="{colour}" text-anchor="middle" {extra}>{content}</text>')


def index_corner(label, colour, mark):
    """The index at the top left and, turned, at the bottom right. `mark` is
    an SVG fragment drawn below the label, centred on (27, 80)."""
    squeeze = ' transform="translate(27 0) scale(0.78 1) translate(-27 0)"' if len(label) > 1 else ""
    corner = (f"<g{squeeze}>{text(27, 52, label, 46, colour)}</g>" if label else "") + mark
    return corner + f'<g transform="rotate(180 {W / 2} {H / 2})">{corner}</g>'


def suit_mark(suit):
    _, colour, path = suit
    return symbol(path, colour, 27, 78, 30)


def number_face(suit, count):
    _, colour, path = suit
    pips = "".join(symbol(path, colour, x, y, PIP, flip=y > 145) for x, y in _PIPS[count])
    return svg(card_base() + pips + index_corner(str(count), colour, suit_mark(suit)))


def ace_face(suit):
    _, colour, path = suit
    return svg(card_base() + symbol(path, colour, 100, 145, 96) + index_corner("A", colour, suit_mark(suit)))


# Ornaments of the court cards, drawn in a 60 x 44 box.
COURT_ORNAMENTS = {
    "K": f'<path d="M0 44 L0 10 L15 26 L30 0 L45 26 L60 10 L60 44 Z" fill="{GOLD}"/>'
         f'<rect x="0" y="36" width="60" height="8" fill="#b8860b"/>'
         '<circle cx="30" cy="30" r="5" fill="#c8102e"/><circle cx="13" cy="34" r="3" fill="#2c5aa0"/>'
         '<circle cx="47" cy="34" r="3" fill="#2c5aa0"/>',
    "D": f'<path d="M4 44 L8 18 L20 30 L30 6 L40 30 L52 18 L56 44 Z" fill="{GOLD}"/>'
         '<circle cx="8" cy="16" r="4" fill="#ffffff" stroke="#b8860b" stroke-width="2"/>'
         '<circle cx="30" cy="5" r="5" fill="#ffffff" stroke="#b8860b" stroke-width="2"/>'
         '<circle cx="52" cy="16" r="4" fill="#ffffff" stroke="#b8860b" stroke-width="2"/>',
    "B": f'<path d="M4 44 Q4 12 30 12 Q56 12 56 44 Z" fill="{BLUE}"/>'
         f'<rect x="0" y="38" width="60" height="6" rx="3" fill="{GOLD}"/>'
         '<path d="M38 16 Q52 -6 64 2 Q54 6 44 20 Z" fill="#c8102e"/>',
}


def court_face(suit, letter):
    _, colour, path = suit
    panel = (f'<rect x="52" y="24" width="96" height="242" rx="8" fill="{TINT[colour]}" '
             f'stroke="{colour}" stroke-width="3"/>')
    ornament = f'<g transform="translate(70 46)">{COURT_ORNAMENTS[letter]}</g>'
    turned = f'<g transform="rotate(180 100 145)">{ornament}</g>'
    figure = text(100, 175, letter, 84, colour)
    suits = symbol(path, colour, 100, 102, 20) + symbol(path, colour, 100, 188, 20, flip=True)
    return svg(card_base() + panel + ornament + turned + suits + figure +
               index_corner(letter, colour, suit_mark(suit)))


def star_path(points, outer, inner, cx=50, cy=50):
    coords = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = math.pi * i / points - math.pi / 2
        coords.append(f"{cx + r * math.cos(a):.2f} {cy + r * math.sin(a):.2f}")
    return "M" + " L".join(coords) + " Z"


def joker_face():
    hat = ('<g transform="translate(40 70)">'
           f'<path d="M0 70 L20 0 L60 60 Z" fill="{RED}"/>'
           f'<path d="M30 70 L60 -6 L90 70 Z" fill="{BLUE}"/>'
           f'<path d="M60 60 L100 0 L120 70 Z" fill="{GREEN}"/>'
           f'<rect x="-4" y="66" width="128" height="16" rx="6" fill="{GOLD}"/>'
           f'<circle cx="20" cy="0" r="8" fill="{GOLD}"/><circle cx="60" cy="-6" r="8" fill="{GOLD}"/>'
           f'<circle cx="100" cy="0" r="8" fill="{GOLD}"/></g>')
    word = text(100, 214, "JOKER", 34, PURPLE)
    mark = symbol(star_path(5, 50, 22), PURPLE, 27, 78, 28)
    return svg(card_base() + hat + word + index_corner("J", PURPLE, mark))


STAR_COLOURS = [GOLD, BLUE, RED, GREEN, PURPLE]


def extra_face(index):
    """Star cards: five colours times four stars."""
    colour = STAR_COLOURS[index % 5]
    points = 5 + index // 5
    path = star_path(points, 50, 24 if points == 5 else 30)
    back = (f'<rect x="30" y="52" width="140" height="186" rx="70" fill="{colour}" fill-opacity="0.14"/>')
    corner = symbol(path, colour, 27, 44, 40) + symbol(path, colour, 27, 80, 22)
    return svg(card_base() + back + symbol(path, colour, 100, 145, 110) + index_corner("", colour, corner))


def wildcard_overlay():
    defs = ('<linearGradient id="rainbow" x1="0" y1="0" x2="1" y2="1">'
            f'<stop offset="0" stop-color="{RED}"/><stop offset="0.33" stop-color="{GOLD}"/>'
            f'<stop offset="0.66" stop-color="{GREEN}"/><stop offset="1" stop-color="{BLUE}"/></linearGradient>')
    frame = '<rect x="7" y="7" width="186" height="276" rx="10" fill="none" stroke="url(#rainbow)" stroke-width="8"/>'
    badge = (f'<circle cx="100" cy="262" r="17" fill="{PURPLE}" stroke="#ffffff" stroke-width="3"/>'
             + symbol(star_path(5, 50, 22), "#ffffff", 100, 262, 26))
    return svg(frame + badge, defs)


def accept_rank(label):
    size = 70 if len(label) < 3 else 52
    return svg(text(100, 240, label, size, "#ffffff", extra='stroke="#00000060" stroke-width="3"'))


def accept_suits(suits):
    if len(suits) == 1:
        _, colour, path = suits[0]
        return svg(symbol(path, colour, 100, 95, 80, extra='stroke="#ffffff" stroke-width="5"'))
    spots = [(72, 68), (128, 68), (72, 124), (128, 124)]
    return svg("".join(symbol(p, c, x, y, 46, extra='stroke="#ffffff" stroke-width="6"')
                       for (_, c, p), (x, y) in zip(suits, spots)))


PLACE = ('<rect x="5" y="5" width="190" height="280" rx="14" fill="#ffffff" fill-opacity="0.12" '
         'stroke="#ffffff" stroke-opacity="0.7" stroke-width="5" stroke-dasharray="14 8"/>')
ICON = 'fill="none" stroke="#ffffff" stroke-opacity="0.6" stroke-width="9" stroke-linecap="round" stroke-linejoin="round"'

# The empty places of the piles, one icon per pile type.
PILE_ICONS = {
    "vorrat": f'<path d="M140 145 A40 40 0 1 1 128 116" {ICON}/><path d="M108 106 L130 112 L126 134" {ICON}/>',
    "muell": f'<rect x="62" y="104" width="56" height="80" rx="6" {ICON}/>'
             f'<rect x="84" y="96" width="56" height="80" rx="6" {ICON}/>',
    "basis": text(100, 172, "A", 90, "#ffffff", extra='fill-opacity="0.6"'),
    "tableau": "",
    "faecher": "".join(f'<rect x="78" y="100" width="44" height="70" rx="5" {ICON} '
                       f'transform="rotate({a} 100 190)"/>' for a in (-25, 0, 25)),
    "ablage": f'<path d="M100 92 L100 168 M72 140 L100 168 L128 140 M60 196 L140 196" {ICON}/>',
    "reserve": f'<rect x="66" y="111" width="68" height="68" rx="8" {ICON}/><path d="M100 128 L100 162 M83 145 L117 145" {ICON}/>',
}


def pile_place(kind):
    return svg(PLACE + PILE_ICONS[kind])


def mark_overlay():
    return svg('<rect x="6" y="6" width="188" height="278" rx="13" fill="none" stroke="#ffffff" stroke-width="12"/>')


def shape_picture():
    return svg(f'<rect x="2" y="2" width="{W - 4}" height="{H - 4}" rx="14" fill="#ffffff"/>')


def invalid_overlay():
    return svg(f'<rect x="2" y="2" width="{W - 4}" height="{H - 4}" rx="14" fill="{RED}" fill-opacity="0.25"/>'
               f'<circle cx="100" cy="145" r="60" fill="none" stroke="{RED}" stroke-width="16"/>'
               f'<path d="M58 103 L142 187" stroke="{RED}" stroke-width="16"/>')


LOCK_COLOURS = [(GOLD, "#8a6a10"), ("#c0c4cc", "#6d727c"), (RED, "#7d0a1c"), (BLUE, "#173466")]


def lock_overlay(index):
    fill, dark = LOCK_COLOURS[index]
    return svg(f'<path d="M72 140 L72 112 A28 28 0 0 1 128 112 L128 140" fill="none" stroke="{dark}" stroke-width="12"/>'
               f'<rect x="56" y="136" width="88" height="72" rx="10" fill="{fill}" stroke="{dark}" stroke-width="4"/>'
               f'<circle cx="100" cy="164" r="9" fill="{dark}"/><rect x="96" y="166" width="8" height="24" fill="{dark}"/>')


def key_overlay(index):
    fill, dark = LOCK_COLOURS[index]
    return svg(f'<g transform="rotate(-35 100 145)">'
               f'<circle cx="60" cy="145" r="26" fill="{fill}" stroke="{dark}" stroke-width="4"/>'
               f'<circle cx="60" cy="145" r="10" fill="{dark}"/>'
               f'<path d="M84 139 L150 139 L150 151 L84 151 Z M126 151 L126 170 L138 170 L138 151 Z '
               f'M144 151 L144 164 L150 164 L150 151 Z" fill="{fill}" stroke="{dark}" stroke-width="3"/></g>')


# Back designs: colour, lighter colour, pattern.
BACK_PATTERNS = [
    (BLUE, "#5d86c9", '<path d="M0 0 L20 20 M20 0 L0 20" stroke="{light}" stroke-width="3"/>', 20),
    ("#a8202e", "#d9606d", '<circle cx="10" cy="10" r="5" fill="{light}"/>', 20),
    (GREEN, "#5fae80", '<path d="M12 0 L24 12 L12 24 L0 12 Z" fill="none" stroke="{light}" stroke-width="3"/>', 24),
    (PURPLE, "#8f6cc4", '<path d="M0 15 L30 15 M15 0 L15 30" stroke="{light}" stroke-width="2"/>'
     '<circle cx="15" cy="15" r="6" fill="none" stroke="{light}" stroke-width="2"/>', 30),
]


def back(design):
    base, light, tile, size = BACK_PATTERNS[design]
    defs = (f'<pattern id="tile" width="{size}" height="{size}" patternUnits="userSpaceOnUse">'
            f'<rect width="{size}" height="{size}" fill="{base}"/>{tile.format(light=light)}</pattern>')
    emblem = (f'<circle cx="100" cy="145" r="38" fill="{base}" stroke="{GOLD}" stroke-width="6"/>'
              + symbol(star_path(8, 50, 30), GOLD, 100, 145, 48))
    return svg(card_base("#ffffff") +
               f'<rect x="14" y="14" width="172" height="262" rx="8" fill="url(#tile)" stroke="{base}" stroke-width="4"/>'
               + emblem, defs)


def pictures():
    """Every picture of a card set: (texture name, file stem, SVG)."""
    out = []
    for suit in SUITS:
        for rank, (word, label) in enumerate(RANKS):
            name = f"{suit[0]}_{word}"
            if rank == 0:
                drawing = ace_face(suit)
            elif rank < 10:
                drawing = number_face(suit, rank + 1)
            else:
                drawing = court_face(suit, label)
            out.append((name.upper(), name, drawing))
    for i in range(20):
        out.append((f"EXTRA_{i}", f"extra_{i}", extra_face(i)))
    out.append(("JOKER", "joker", joker_face()))
    out.append(("WILDCARD", "wildcard", wildcard_overlay()))
    for word, label in RANKS:
        out.append((f"ACCEPTS_{word.upper()}", f"accepts_{word}", accept_rank(label)))
    out.append(("ACCEPTS_ALL_W", "accepts_all_w", accept_rank("A\u2013K")))
    for suit in SUITS:
        out.append((f"ACCEPTS_{suit[0].upper()}", f"accepts_{suit[0]}", accept_suits([suit])))
    out.append(("ACCEPTS_ALL_F", "accepts_all_f", accept_suits(SUITS)))
    for design in range(4):
        out.append((f"BACK_{design + 1}", f"back_{design + 1}", back(design)))
    for kind in PILE_ICONS:
        out.append((f"STAPEL_{kind.upper()}", f"stapel_{kind}", pile_place(kind)))
    out.append(("MARK", "mark", mark_overlay()))
    out.append(("INVALID", "invalid", invalid_overlay()))
    out.append(("SHAPE", "shape", shape_picture()))
    for i in range(4):
        out.append((f"LOCK_{i}", f"lock_{i}", lock_overlay(i)))
        out.append((f"KEY_{i}", f"key_{i}", key_overlay(i)))
    return out


def description(name, folder, smallest, largest, entries):
    lines = [f'<KARTENSET NAME="{name}" DEFAULT_SIZE="{smallest[0]} {smallest[1]} {largest[0]} {largest[1]}"'
             ' VERSCHIEBUNG_MULT="1" TIP_COLOR1="FF40E0F0" TIP_COLOR2="FFF070D0" COLOR_MARK="FFFFD040"'
             ' COLOR_SELECT1="8040D060" COLOR_SELECT2="80E04040" USE_TEXTURE_CHECK="0">',
             "\t<!-- Drawn at build time by tools/cardart/make_cards.py; the pictures are",
             f"\t     {largest[0]} x {largest[1]} pixels. -->",
             f'\t<KARTENSET_SETS> "|{CARD_SET_GROUP}|" "|{name}|" </KARTENSET_SETS>']
    for texture, stem, _ in entries:
        lines.append(f'\t<TEXTUR2D NAME="{texture}"><FILE FILENAME="data\\kartensets\\{folder}\\{stem}.png"/>'
                     "</TEXTUR2D>")
    lines.append("</KARTENSET>")
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    out = argv[1]
    rsvg = argv[2] if len(argv) > 2 else "rsvg-convert"
    entries = pictures()
    svg_dir = os.path.join(out, "svg")
    os.makedirs(svg_dir, exist_ok=True)
    for _, stem, drawing in entries:
        with open(os.path.join(svg_dir, stem + ".svg"), "w", encoding="utf-8") as f:
            f.write(drawing)

    jobs = []
    for name, folder, smallest, largest in CARD_SETS:
        set_dir = os.path.join(out, "kartensets", folder)
        os.makedirs(set_dir, exist_ok=True)
        with open(os.path.join(out, "kartensets", folder + ".sty"), "w", encoding="utf-8") as f:
            f.write(description(name, folder, smallest, largest, entries))
        for _, stem, _ in entries:
            jobs.append([rsvg, "-w", str(largest[0]), "-h", str(largest[1]), "-o",
                         os.path.join(set_dir, stem + ".png"), os.path.join(svg_dir, stem + ".svg")])

    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for job, result in zip(jobs, pool.map(lambda j: subprocess.run(j, capture_output=True), jobs)):
            if result.returncode != 0:
                failed.append(f"{job[-1]}: {result.stderr.decode(errors='replace').strip()}")
    for line in failed:
        print("make_cards.py: cannot render " + line, file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
