#!/usr/bin/env python3
"""Draws the campaign map as SVG and renders it to PNG with rsvg-convert.

Usage: make_map_art.py OUTPUT_DIR [RSVG_CONVERT]

Writes OUTPUT_DIR/gui/map/<name>.png; data/gui/mapart.tex names them as
textures and data/gui/map.ani makes the animated map objects of them.

- karte: the map behind the level buttons, one strip of land per chapter
  (village meadow, forest, mountains, castle), with a dotted path through the
  places of the level buttons. The places come from the campaign's own
  script (tools/levelgen/make_levels.py), so the path follows the buttons.
- building_<chapter>: the picture of each chapter's building, with room
  above for the chapter's name and its medal flag.
- muehle: the village windmill, eight frames side by side.
- nebel: the fog over a chapter not yet reached, four frames side by side.
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "levelgen"))
import make_levels  # noqa: E402  (the map's places)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "svgart"))
import svg_render  # noqa: E402  (renders the SVG pictures)

SCALE = 2  # pictures are drawn at twice the size they have at 1024 x 768
LAND = [("#b7d68c", "#9cc06e"), ("#6f9f5a", "#587f47"), ("#a9b4bf", "#8c97a3"), ("#c9b894", "#b09d76")]
PATH = "#6b4f2a"
INK = "#1b2836"
GOLD = "#d9a520"


def svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">{body}</svg>\n')


def tree(x, y, size, colour):
    return (f'<rect x="{x - size * 0.08:.1f}" y="{y:.1f}" width="{size * 0.16:.1f}" height="{size * 0.3:.1f}" '
            f'fill="#5a3d1e"/><path d="M{x - size * 0.4:.1f} {y:.1f} L{x:.1f} {y - size:.1f} '
            f'L{x + size * 0.4:.1f} {y:.1f} Z" fill="{colour}"/>')


def peak(x, y, width, height):
    return (f'<path d="M{x:.1f} {y:.1f} L{x + width / 2:.1f} {y - height:.1f} L{x + width:.1f} {y:.1f} Z" '
            f'fill="#77828e"/><path d="M{x + width * 0.36:.1f} {y - height * 0.72:.1f} L{x + width / 2:.1f} '
            f'{y - height:.1f} L{x + width * 0.64:.1f} {y - height * 0.72:.1f} Z" fill="#f4f6f8"/>')


def karte():
    x0, y0, width, height = make_levels.MAP_INSET
    body = f'<rect width="{width}" height="{height}" rx="10" fill="#e9dfc4"/>'
    chapters = len(make_levels.CHAPTERS)
    for c in range(chapters):
        light, dark = LAND[c % len(LAND)]
        left = make_levels.column_x(c) - x0 - 4
        body += (f'<rect x="{left}" y="0" width="{make_levels.COLUMN_WIDTH + 8}" height="{height}" rx="8" '
                 f'fill="{light}"/>')
        # A few marks of the land, kept to the column's edges and away from the buttons.
        for k in range(6):
            x = left + (12 if k % 2 == 0 else make_levels.COLUMN_WIDTH - 12)
            y = 200 + 55 * k
            if c == 1:
                body += tree(x, y, 26, dark)
            elif c == 2:
                body += peak(x - 14, y, 30, 26)
            elif c == 3:
                body += f'<rect x="{x - 8}" y="{y - 14}" width="16" height="14" fill="{dark}"/>'
            else:
                body += f'<circle cx="{x}" cy="{y - 6}" r="6" fill="{dark}"/>'
    # The path from button to button, on through the chapters.
    points = []
    for c, (_, _, levels) in enumerate(make_levels.CHAPTERS):
        for l in range(len(levels)):
            x, y, w, h = make_levels.button_rect(c, l)
            points.append((x + w / 2 - x0, y + h / 2 - y0))
    if points:
        d = "M%.1f %.1f " % points[0] + " ".join("L%.1f %.1f" % p for p in points[1:])
        body += (f'<path d="{d}" fill="none" stroke="{PATH}" stroke-width="5" stroke-linecap="round" '
                 f'stroke-linejoin="round" stroke-dasharray="2 10" opacity="0.8"/>')
    return width * SCALE, height * SCALE, svg(width, height, body)


def building(chapter):
    width, height = make_levels.COLUMN_WIDTH, make_levels.BUILDING_HEIGHT
    ground = height - 14
    body = (f'<rect x="4" y="44" width="{width - 8}" height="{height - 48}" rx="12" fill="#fbfaf6" '
            f'fill-opacity="0.55"/><rect x="10" y="{ground}" width="{width - 20}" height="8" rx="4" fill="#6b4f2a"/>')
    cx = width / 2
    if chapter == 0:  # the village hall
        body += (f'<rect x="{cx - 60}" y="{ground - 70}" width="120" height="70" fill="#e8d2a6" stroke="{INK}" '
                 f'stroke-width="3"/><path d="M{cx - 72} {ground - 68} L{cx} {ground - 100} L{cx + 72} '
                 f'{ground - 68} Z" fill="#b5432f" stroke="{INK}" stroke-width="3"/>'
                 f'<rect x="{cx - 14}" y="{ground - 40}" width="28" height="40" fill="#6b4f2a"/>'
                 f'<rect x="{cx - 48}" y="{ground - 54}" width="22" height="20" fill="#9cc8e8" stroke="{INK}"/>'
                 f'<rect x="{cx + 26}" y="{ground - 54}" width="22" height="20" fill="#9cc8e8" stroke="{INK}"/>')
    elif chapter == 1:  # the forester's lodge among trees
        body += tree(cx - 80, ground, 70, "#3f6e3a") + tree(cx + 80, ground, 76, "#3f6e3a")
        body += (f'<rect x="{cx - 50}" y="{ground - 56}" width="100" height="56" fill="#8a5a2b" stroke="{INK}" '
                 f'stroke-width="3"/><path d="M{cx - 62} {ground - 54} L{cx} {ground - 96} L{cx + 62} '
                 f'{ground - 54} Z" fill="#4b3a26" stroke="{INK}" stroke-width="3"/>'
                 f'<rect x="{cx - 12}" y="{ground - 34}" width="24" height="34" fill="#3a2814"/>')
    elif chapter == 2:  # the mountain hut below the peaks
        body += peak(cx - 110, ground, 120, 88) + peak(cx - 10, ground, 130, 102)
        body += (f'<rect x="{cx - 40}" y="{ground - 44}" width="80" height="44" fill="#a0714a" stroke="{INK}" '
                 f'stroke-width="3"/><path d="M{cx - 52} {ground - 42} L{cx} {ground - 76} L{cx + 52} '
                 f'{ground - 42} Z" fill="#5b6570" stroke="{INK}" stroke-width="3"/>')
    else:  # the castle
        wall = "#9d9486"
        body += (f'<rect x="{cx - 80}" y="{ground - 56}" width="160" height="56" fill="{wall}" stroke="{INK}" '
                 f'stroke-width="3"/>')
        for tx in (cx - 96, cx + 64):
            body += (f'<rect x="{tx}" y="{ground - 78}" width="32" height="78" fill="{wall}" stroke="{INK}" '
                     f'stroke-width="3"/><path d="M{tx - 4} {ground - 76} L{tx + 16} {ground - 98} L{tx + 36} '
                     f'{ground - 76} Z" fill="#2c5aa0" stroke="{INK}" stroke-width="3"/>')
        for k in range(5):
            body += f'<rect x="{cx - 74 + 32 * k}" y="{ground - 66}" width="18" height="10" fill="{wall}"/>'
        body += (f'<path d="M{cx - 20} {ground} L{cx - 20} {ground - 30} A20 20 0 0 1 {cx + 20} {ground - 30} '
                 f'L{cx + 20} {ground} Z" fill="#3a2814"/>'
                 f'<path d="M{cx - 80} {ground - 98} L{cx - 80} {ground - 106} L{cx - 60} {ground - 100} '
                 f'L{cx - 80} {ground - 94}" fill="{GOLD}" stroke="{INK}" stroke-width="2"/>')
    return width * SCALE, height * SCALE, svg(width, height, body)


MILL_FRAMES = 8
MILL = 56


def muehle():
    body = ""
    for frame in range(MILL_FRAMES):
        ox = frame * MILL
        cx, cy = ox + MILL / 2, 20
        body += (f'<path d="M{ox + 18} {MILL - 2} L{ox + 22} {cy} L{ox + 34} {cy} L{ox + 38} {MILL - 2} Z" '
                 f'fill="#e8d2a6" stroke="{INK}" stroke-width="1.5"/>')
        for blade in range(4):
            angle = math.radians(blade * 90 + frame * 90 / MILL_FRAMES)
            ex, ey = cx + 19 * math.cos(angle), cy + 19 * math.sin(angle)
            nx, ny = -math.sin(angle) * 4, math.cos(angle) * 4
            body += (f'<path d="M{cx:.1f} {cy:.1f} L{ex:.1f} {ey:.1f} L{ex + nx:.1f} {ey + ny:.1f} '
                     f'L{cx + nx * 0.4:.1f} {cy + ny * 0.4:.1f} Z" fill="#fbfaf6" stroke="{INK}" '
                     f'stroke-width="1"/>')
        body += f'<circle cx="{cx}" cy="{cy}" r="3" fill="{INK}"/>'
    return MILL * MILL_FRAMES * SCALE, MILL * SCALE, svg(MILL * MILL_FRAMES, MILL, body)


FOG_FRAMES = 4


def nebel():
    _, _, width, height = make_levels.fog_rect(1)
    body = ('<defs><filter id="soft" x="-20%" y="-20%" width="140%" height="140%">'
            '<feGaussianBlur stdDeviation="8"/></filter></defs>')
    for frame in range(FOG_FRAMES):
        ox = frame * width
        body += f'<svg x="{ox}" y="0" width="{width}" height="{height}"><g filter="url(#soft)">'
        body += f'<rect x="6" y="6" width="{width - 12}" height="{height - 12}" rx="30" fill="#eef1f4" opacity="0.82"/>'
        for k in range(7):
            shift = math.sin((frame / FOG_FRAMES) * 2 * math.pi + k) * 10
            body += (f'<ellipse cx="{(30 + 37 * k + shift) % width:.1f}" cy="{40 + 48 * k:.1f}" rx="58" ry="26" '
                     f'fill="#ffffff" opacity="0.7"/>')
        body += "</g></svg>"
    return width * FOG_FRAMES, height, svg(width * FOG_FRAMES, height, body)


def pictures():
    yield ("karte",) + karte()
    for c in range(len(make_levels.CHAPTERS)):
        yield ("building_%d" % c,) + building(c)
    yield ("muehle",) + muehle()
    yield ("nebel",) + nebel()


def main(argv):
    return svg_render.main(argv, ("gui", "map"), pictures, __doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
