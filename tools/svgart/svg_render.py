"""Renders the pictures an art script draws as SVG into PNG files with
rsvg-convert, three at a time. Shared by the art scripts that are run by the
build (see orvo_drawn_art in data/CMakeLists.txt).

A script's main:  sys.exit(svg_render.main(sys.argv, ("gui", "art"), pictures, __doc__))
"""
import concurrent.futures
import os
import subprocess
import sys


def main(argv, subfolder, pictures, doc):
    """argv: the script, the build folder, optionally rsvg-convert's path.
    pictures(): (stem, width, height, svg text) for every picture; each is
    written to <build folder>/<subfolder>/<stem>.png."""
    tool = os.path.basename(argv[0])
    if len(argv) < 2:
        print(doc, file=sys.stderr)
        return 2
    out = os.path.join(argv[1], *subfolder)
    rsvg = argv[2] if len(argv) > 2 else "rsvg-convert"
    svg_dir = os.path.join(argv[1], "svg")
    os.makedirs(out, exist_ok=True)
    os.makedirs(svg_dir, exist_ok=True)
    jobs = []
    for stem, width, height, drawing in pictures():
        source = os.path.join(svg_dir, stem + ".svg")
        with open(source, "w", encoding="utf-8") as f:
            f.write(drawing)
        jobs.append([rsvg, "-w", str(width), "-h", str(height), "-o", os.path.join(out, stem + ".png"), source])
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        for job, result in zip(jobs, pool.map(lambda j: subprocess.run(j, capture_output=True), jobs)):
            if result.returncode != 0:
                failed.append(f"{job[-1]}: {result.stderr.decode(errors='replace').strip()}")
    for line in failed:
        print(f"{tool}: cannot render {line}", file=sys.stderr)
    return 1 if failed else 0
