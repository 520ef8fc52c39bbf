#!/usr/bin/python3
"""Draws the table backgrounds and the particle pictures of the card table.

Every picture is written as SVG and rendered to PNG by rsvg-convert. The
palette follows the card art (tools/cardart/make_cards.py): flat colours, a
quiet pattern and a soft vignette, so the cards stay the brightest thing on
the table.

Usage: make_table_art.py OUTPUT_FOLDER [RSVG_CONVERT]

OUTPUT_FOLDER/backgrounds/<name>.png   the table backgrounds (1024 x 768)
OUTPUT_FOLDER/partikel/<name>.png      the particle pictures
OUTPUT_FOLDER/svg/*.svg                the drawings (not packed)

The data build copies backgrounds/ and partikel/ into the archive as
data\\backgrounds\\ and data\\partikel\\; their descriptions are in data/
(backgrounds/*.sty, partikel/partikel.ani). Only the standard library is
used.
"""

import concurrent.futures
import math
import os
import subprocess
import sys

BG_W, BG_H = 1024, 768


def svg(width, height, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}"><defs>{defs}</defs>{body}</svg>')


def vignette(ident, edge):
    """A radial darkening towards the corners."""
    return (f'<radialGradient id="{ident}" cx="50%" cy="48%" r="75%">'
            f'<stop offset="0.55" stop-color="{edge}" stop-opacity="0"/>'
            f'<stop offset="1" stop-color="{edge}" stop-opacity="0.55"/></radialGradient>')


def felt(name, base, light, dark):
    """Card-table felt: a flat cloth with a fine diagonal weave."""
    defs = (f'<pattern id="weave" width="8" height="8" patternUnits="userSpaceOnUse">'
            f'<path d="M0 8 L8 0" stroke="{light}" stroke-width="1" stroke-opacity="0.35"/>'
            f'<path d="M-2 2 L2 -2 M6 10 L10 6" stroke="{light}" stroke-width="1" stroke-opacity="0.35"/>'
            f'</pattern>' + vignette("vig", dark))
    body = (f'<rect width="{BG_W}" height="{BG_H}" fill="{base}"/>'
            f'<rect width="{BG_W}" height="{BG_H}" fill="url(#weave)"/>'
            f'<rect x="24" y="24" width="{BG_W - 48}" height="{BG_H - 48}" rx="28" fill="none" '
            f'stroke="{light}" stroke-opacity="0.25" stroke-width="3"/>'
            f'<rect width="{BG_W}" height="{BG_H}" fill="url(#vig)"/>')
    return name, svg(BG_W, BG_H, body, defs)


def wood(name):
    """Planks of a wooden table: bands of warm browns with thin grain lines."""
    planks = []
    colours = ["#8a5a34", "#94633a", "#84552f", "#9a6a40", "#8e5e36", "#875831"]
    plank_h = BG_H / 6
    for i, colour in enumerate(colours):
        y = i * plank_h
        planks.append(f'<rect x="0" y="{y:.1f}" width="{BG_W}" height="{plank_h:.1f}" fill="{colour}"/>')
        # Grain: gentle waves along the plank, the same for every build.
        for k in range(5):
            gy = y + plank_h * (k + 1) / 6
            amp = 3 + (i * 7 + k * 3) % 5
            phase = (i * 97 + k * 41) % 200
            d = f"M0 {gy:.1f}"
            for x in range(0, BG_W + 64, 64):
                d += f" Q{x + 32 - phase % 32} {gy + (amp if (x // 64) % 2 else -amp):.1f} {x + 64} {gy:.1f}"
            planks.append(f'<path d="{d}" fill="none" stroke="#5e3a1e" stroke-opacity="0.28" stroke-width="2"/>')
        planks.append(f'<rect x="0" y="{y + plank_h - 2:.1f}" width="{BG_W}" height="3" fill="#4a2c16" '
                      f'fill-opacity="0.6"/>')
    body = "".join(planks) + f'<rect width="{BG_W}" height="{BG_H}" fill="url(#vig)"/>'
    return name, svg(BG_W, BG_H, body, vignette("vig", "#2a160a"))


def slate(name):
    """A dark slate table: near black with faint hexagon tiles."""
    r = 28
    hexagon = " ".join(f"{r * math.cos(math.radians(60 * k + 30)):.2f},{r * math.sin(math.radians(60 * k + 30)):.2f}"
                       for k in range(6))
    w = r * math.sqrt(3)
    defs = (f'<pattern id="hex" width="{w:.3f}" height="{3 * r}" patternUnits="userSpaceOnUse">'
            f'<polygon points="{hexagon}" transform="translate({w / 2:.3f} {r})" fill="none" '
            f'stroke="#4a5468" stroke-opacity="0.35" stroke-width="1.5"/>'
            f'<polygon points="{hexagon}" transform="translate(0 {2.5 * r})" fill="none" '
            f'stroke="#4a5468" stroke-opacity="0.35" stroke-width="1.5"/>'
            f'<polygon points="{hexagon}" transform="translate({w:.3f} {2.5 * r})" fill="none" '
            f'stroke="#4a5468" stroke-opacity="0.35" stroke-width="1.5"/></pattern>'
            + vignette("vig", "#000000"))
    body = (f'<rect width="{BG_W}" height="{BG_H}" fill="#23272f"/>'
            f'<rect width="{BG_W}" height="{BG_H}" fill="url(#hex)"/>'
            f'<rect width="{BG_W}" height="{BG_H}" fill="url(#vig)"/>')
    return name, svg(BG_W, BG_H, body, defs)


BACKGROUNDS = [
    felt("filz_gruen", "#2e7d4f", "#5fae7f", "#0f3a22"),
    felt("filz_tanne", "#1f5e45", "#4f8f72", "#0a2a1d"),
    felt("filz_blau", "#2c5aa0", "#6a92d0", "#102a55"),
    felt("filz_rot", "#8c1c2c", "#c45a68", "#3a0810"),
    wood("holz"),
    slate("schiefer"),
]


def glow(name, size=64):
    """A soft white dot fading out from its centre (tinted by the particle)."""
    defs = ('<radialGradient id="g" cx="50%" cy="50%" r="50%">'
            '<stop offset="0" stop-color="#ffffff" stop-opacity="1"/>'
            '<stop offset="0.35" stop-color="#ffffff" stop-opacity="0.7"/>'
            '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></radialGradient>')
    return name, svg(size, size, f'<circle cx="{size / 2}" cy="{size / 2}" r="{size / 2}" fill="url(#g)"/>', defs)


def star_points(points, outer, inner, cx, cy):
    pts = []
    for k in range(points * 2):
        r = outer if k % 2 == 0 else inner
        a = math.pi * k / points - math.pi / 2
        pts.append(f"{cx + r * math.cos(a):.2f},{cy + r * math.sin(a):.2f}")
    return " ".join(pts)


def star(name, size=64):
    """A white five-point star with a soft halo."""
    c = size / 2
    defs = ('<radialGradient id="h" cx="50%" cy="50%" r="50%">'
            '<stop offset="0.3" stop-color="#ffffff" stop-opacity="0.45"/>'
            '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></radialGradient>')
    body = (f'<circle cx="{c}" cy="{c}" r="{c}" fill="url(#h)"/>'
            f'<polygon points="{star_points(5, c * 0.9, c * 0.38, c, c * 1.05)}" fill="#ffffff"/>')
    return name, svg(size, size, body, defs)


def spark_sheet(name, size=32, frames=4):
    """A four-ray spark in four frames (rays shrinking), side by side."""
    parts = []
    c = size / 2
    for f in range(frames):
        ray = c * (1.0 - 0.2 * f)
        x0 = f * size
        parts.append(f'<g transform="translate({x0} 0)">'
                     f'<circle cx="{c}" cy="{c}" r="{c * 0.55}" fill="url(#s)"/>'
                     f'<polygon points="{c},{c - ray} {c + 2.5},{c} {c},{c + ray} {c - 2.5},{c}" fill="#ffffff"/>'
                     f'<polygon points="{c - ray},{c} {c},{c - 2.5} {c + ray},{c} {c},{c + 2.5}" fill="#ffffff"/>'
                     f'</g>')
    defs = ('<radialGradient id="s" cx="50%" cy="50%" r="50%">'
            '<stop offset="0" stop-color="#ffffff" stop-opacity="0.9"/>'
            '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></radialGradient>')
    return name, svg(size * frames, size, "".join(parts), defs)


def ring(name, size=64):
    """A thin bright ring with soft edges, for a burst that widens."""
    c = size / 2
    defs = ('<radialGradient id="r" cx="50%" cy="50%" r="50%">'
            '<stop offset="0.7" stop-color="#ffffff" stop-opacity="0"/>'
            '<stop offset="0.85" stop-color="#ffffff" stop-opacity="1"/>'
            '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></radialGradient>')
    return name, svg(size, size, f'<circle cx="{c}" cy="{c}" r="{c}" fill="url(#r)"/>', defs)


PARTICLES = [glow("glow"), star("stern"), spark_sheet("funke"), ring("ring")]


def render(job):
    svg_path, png_path, rsvg = job
    subprocess.run([rsvg, "-o", png_path, svg_path], check=True)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    rsvg = sys.argv[2] if len(sys.argv) > 2 else "rsvg-convert"
    svg_dir = os.path.join(out, "svg")
    jobs = []
    for folder, pictures in (("backgrounds", BACKGROUNDS), ("partikel", PARTICLES)):
        os.makedirs(os.path.join(out, folder), exist_ok=True)
        os.makedirs(svg_dir, exist_ok=True)
        for name, drawing in pictures:
            svg_path = os.path.join(svg_dir, f"{folder}_{name}.svg")
            with open(svg_path, "w", encoding="utf-8") as f:
                f.write(drawing)
            jobs.append((svg_path, os.path.join(out, folder, f"{name}.png"), rsvg))
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        list(pool.map(render, jobs))


if __name__ == "__main__":
    main()
