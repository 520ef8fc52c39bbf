#!/usr/bin/env python3
"""Writes the small glTF meshes the mesh tests load (data/test/*.gltf) and
the terrain layer textures of the landscape test scene (data/test/*.png).

Run from the repository root: python3 tools/testmeshes/make_test_meshes.py
Each file keeps its buffer inline (a base64 data URI), so it loads from
memory as one file.
"""
import base64
import json
import struct
import zlib
from pathlib import Path

FLOAT, USHORT, UBYTE = 5126, 5123, 5121


class Buffer:
    def __init__(self):
        self.data = bytearray()
        self.views = []
        self.accessors = []

    def add(self, fmt, values, component, kind, count, target=None, minmax=None):
        while len(self.data) % 4:
            self.data.append(0)
        offset = len(self.data)
        self.data += struct.pack("<" + fmt * len(values), *values)
        view = {"buffer": 0, "byteOffset": offset, "byteLength": len(self.data) - offset}
        if target:
            view["target"] = target
        self.views.append(view)
        accessor = {"bufferView": len(self.views) - 1, "componentType": component, "count": count, "type": kind}
        if minmax:
            accessor["min"], accessor["max"] = minmax
        self.accessors.append(accessor)
        return len(self.accessors) - 1

    def positions(self, points):
        flat = [c for p in points for c in p]
        lows = [min(p[i] for p in points) for i in range(3)]
        highs = [max(p[i] for p in points) for i in range(3)]
        return self.add("f", flat, FLOAT, "VEC3", len(points), 34962, (lows, highs))

    def indices(self, values):
        return self.add("H", values, USHORT, "SCALAR", len(values), 34963)

    def finish(self, document):
        uri = "data:application/octet-stream;base64," + base64.b64encode(bytes(self.data)).decode()
        document["buffers"] = [{"byteLength": len(self.data), "uri": uri}]
        document["bufferViews"] = self.views
        document["accessors"] = self.accessors
        document["asset"] = {"version": "2.0", "generator": "tools/testmeshes/make_test_meshes.py"}
        return document


def two_subsets():
    """A red quad (x 0..1, y 0..1) and a half-transparent blue triangle (x 2..3)."""
    b = Buffer()
    quad = b.positions([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
    quad_indices = b.indices([0, 1, 2, 0, 2, 3])
    triangle = b.positions([(2, 0, 0), (3, 0, 0), (2, 1, 0)])
    triangle_indices = b.indices([0, 1, 2])
    return b.finish({
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Panel", "mesh": 0}],
        "meshes": [{"name": "Panel", "primitives": [
            {"attributes": {"POSITION": quad}, "indices": quad_indices, "material": 0},
            {"attributes": {"POSITION": triangle}, "indices": triangle_indices, "material": 1},
        ]}],
        "materials": [
            {"name": "Red", "pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}},
            {"name": "Blue", "alphaMode": "BLEND", "pbrMetallicRoughness": {"baseColorFactor": [0, 0, 1, 0.5]}},
        ],
    })


def skinned_bar(texture=None, bump=None):
    """A quad whose lower edge follows bone Base and upper edge bone Tip (one up
    from Base). The animation "Bend" moves Tip from (0, 1, 0) at 0 s to
    (0, 3, 0) at 2 s while turning it 90 degrees about z. With a texture (an
    image file's name) the quad's material takes it as its base colour and,
    with a bump texture, that one as its normal map."""
    b = Buffer()
    points = b.positions([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
    indices = b.indices([0, 1, 2, 0, 2, 3])
    joints = b.add("B", [0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0], UBYTE, "VEC4", 4, 34962)
    weights = b.add("f", [1, 0, 0, 0] * 4, FLOAT, "VEC4", 4, 34962)
    identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]
    tip_inverse = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1]  # column-major translation (0, -1, 0)
    inverse_binds = b.add("f", identity + tip_inverse, FLOAT, "MAT4", 2)
    times = b.add("f", [0, 2], FLOAT, "SCALAR", 2, None, ([0], [2]))
    moves = b.add("f", [0, 1, 0, 0, 3, 0], FLOAT, "VEC3", 2)
    half = 0.70710678
    turns = b.add("f", [0, 0, 0, 1, 0, 0, half, half], FLOAT, "VEC4", 2)
    document = {
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [
            {"name": "Root", "children": [1, 3]},
            {"name": "Base", "children": [2]},
            {"name": "Tip", "translation": [0, 1, 0]},
            {"name": "Body", "mesh": 0, "skin": 0},
        ],
        "skins": [{"joints": [1, 2], "inverseBindMatrices": inverse_binds, "skeleton": 1}],
        "meshes": [{"name": "Body", "primitives": [
            {"attributes": {"POSITION": points, "JOINTS_0": joints, "WEIGHTS_0": weights}, "indices": indices}]}],
        "animations": [{"name": "Bend",
                        "samplers": [{"input": times, "output": moves}, {"input": times, "output": turns}],
                        "channels": [{"sampler": 0, "target": {"node": 2, "path": "translation"}},
                                     {"sampler": 1, "target": {"node": 2, "path": "rotation"}}]}],
    }
    if texture:
        document["images"] = [{"uri": texture}]
        document["textures"] = [{"source": 0}]
        document["materials"] = [{"name": "Textured", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}]
        document["meshes"][0]["primitives"][0]["material"] = 0
    if texture and bump:
        document["images"].append({"uri": bump})
        document["textures"].append({"source": 1})
        document["materials"][0]["normalTexture"] = {"index": 1}
    return b.finish(document)


def green_block():
    """A green cube of edge 1 around the origin, every face wound both ways
    so it shows whatever the culling."""
    b = Buffer()
    corners = [(x, y, z) for z in (-0.5, 0.5) for y in (-0.5, 0.5) for x in (-0.5, 0.5)]
    points = b.positions(corners)
    faces = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    triangles = []
    for a, c, d, e in faces:
        triangles += [a, c, d, a, d, e, a, d, c, a, e, d]
    indices = b.indices(triangles)
    return b.finish({
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Block", "mesh": 0}],
        "meshes": [{"name": "Block", "primitives": [
            {"attributes": {"POSITION": points}, "indices": indices, "material": 0}]}],
        "materials": [{"name": "Green", "pbrMetallicRoughness": {"baseColorFactor": [0, 1, 0, 1]}}],
    })


def both_ways(quads):
    """Two triangles per quad, each wound both ways, so any culling shows it."""
    triangles = []
    for a, c, d, e in quads:
        triangles += [a, c, d, a, d, e, a, d, c, a, e, d]
    return triangles


def water_plane():
    """A blue square of edge 2 in the x-z plane around the origin (y 0),
    facing up (one winding, so its normals do not cancel). The loader turns
    the file's right-handed space into the engine's left-handed one, which
    mirrors the winding: the triangles run (-1, -1), (1, -1), (1, 1) here so
    that the normals the loader makes point up, along the water's own up
    axis, like the planes the water keeps."""
    b = Buffer()
    points = b.positions([(-1, 0, -1), (1, 0, -1), (1, 0, 1), (-1, 0, 1)])
    indices = b.indices([0, 1, 2, 0, 2, 3])
    return b.finish({
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Water", "mesh": 0}],
        "meshes": [{"name": "Water", "primitives": [
            {"attributes": {"POSITION": points}, "indices": indices, "material": 0}]}],
        "materials": [{"name": "Blue", "pbrMetallicRoughness": {"baseColorFactor": [0, 0, 1, 1]}}],
    })


def sky_box():
    """A sky-blue cube of edge 2 around the origin, seen from inside or out."""
    b = Buffer()
    corners = [(x, y, z) for z in (-1, 1) for y in (-1, 1) for x in (-1, 1)]
    points = b.positions(corners)
    faces = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    indices = b.indices(both_ways(faces))
    return b.finish({
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Sky", "mesh": 0}],
        "meshes": [{"name": "Sky", "primitives": [
            {"attributes": {"POSITION": points}, "indices": indices, "material": 0}]}],
        "materials": [{"name": "SkyBlue", "pbrMetallicRoughness": {"baseColorFactor": [0, 1, 1, 1]}}],
    })


def ground_plane():
    """A blue square of edge 2 in the x-z plane around the origin (y 0) with
    one winding facing up as glTF counts it (counter-clockwise seen from
    above) and normals given up, so it shows from above with back faces
    culled."""
    b = Buffer()
    points = b.positions([(-1, 0, -1), (1, 0, -1), (1, 0, 1), (-1, 0, 1)])
    normals = b.add("f", [0, 1, 0] * 4, FLOAT, "VEC3", 4, 34962)
    indices = b.indices([0, 2, 1, 0, 3, 2])
    return b.finish({
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Ground", "mesh": 0}],
        "meshes": [{"name": "Ground", "primitives": [
            {"attributes": {"POSITION": points, "NORMAL": normals}, "indices": indices, "material": 0}]}],
        "materials": [{"name": "Blue", "pbrMetallicRoughness": {"baseColorFactor": [0, 0, 1, 1]}}],
    })


def mirror_block():
    """A black cube of edge 1 around the origin, each face its own four
    corners with the face's normal, wound one way (outwards as glTF counts
    it): seen from inside, back faces culled, it is gone."""
    b = Buffer()
    corners, normals, triangles = [], [], []
    for axis in range(3):
        for sign in (-1, 1):
            u, v = (axis + 1) % 3, (axis + 2) % 3
            quad = []
            for du, dv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                p = [0.0, 0.0, 0.0]
                p[axis], p[u], p[v] = 0.5 * sign, 0.5 * du, 0.5 * dv
                quad.append(tuple(p))
            n = [0, 0, 0]
            n[axis] = sign
            base = len(corners)
            corners += quad
            normals += n * 4
            # u x v is the axis: counter-clockwise seen from outside on the
            # positive side, the other way round on the negative side.
            order = [0, 1, 2, 0, 2, 3] if sign > 0 else [0, 2, 1, 0, 3, 2]
            triangles += [base + i for i in order]
    points = b.positions(corners)
    normal_accessor = b.add("f", normals, FLOAT, "VEC3", len(corners), 34962)
    indices = b.indices(triangles)
    return b.finish({
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Mirror", "mesh": 0}],
        "meshes": [{"name": "Mirror", "primitives": [
            {"attributes": {"POSITION": points, "NORMAL": normal_accessor}, "indices": indices, "material": 0}]}],
        "materials": [{"name": "Black", "pbrMetallicRoughness": {"baseColorFactor": [0, 0, 0, 1]}}],
    })


def light_sphere():
    """The deferred point lights' volume: an icosahedron split twice (320
    faces), wound outwards as glTF counts it and blown up until every face
    lies outside the unit sphere, so the mesh scaled by a light's radius
    covers all the light reaches."""
    t = (1 + 5 ** 0.5) / 2
    points = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
              (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    faces = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
             (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5), (2, 4, 11),
             (6, 2, 10), (8, 6, 7), (9, 8, 1)]

    def unit(p):
        length = sum(c * c for c in p) ** 0.5
        return tuple(c / length for c in p)

    points = [unit(p) for p in points]
    for _ in range(2):
        middles = {}

        def middle(a, b):
            key = (min(a, b), max(a, b))
            if key not in middles:
                points.append(unit(tuple((points[a][i] + points[b][i]) / 2 for i in range(3))))
                middles[key] = len(points) - 1
            return middles[key]

        split = []
        for a, b, c in faces:
            ab, bc, ca = middle(a, b), middle(b, c), middle(c, a)
            split += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        faces = split
    # The face planes' nearest distance to the centre.
    inner = 1.0
    for a, b, c in faces:
        centre = [sum(points[i][k] for i in (a, b, c)) / 3 for k in range(3)]
        inner = min(inner, sum(x * x for x in centre) ** 0.5)
    points = [tuple(x / inner for x in p) for p in points]
    b = Buffer()
    positions = b.positions(points)
    normals = b.add("f", [c for p in points for c in unit(p)], FLOAT, "VEC3", len(points), 34962)
    indices = b.indices([i for face in faces for i in face])
    return b.finish({
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Kugel", "mesh": 0}],
        "meshes": [{"name": "Kugel", "primitives": [
            {"attributes": {"POSITION": positions, "NORMAL": normals}, "indices": indices, "material": 0}]}],
        "materials": [{"name": "White", "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1]}}],
    })


def solid_png(rgb, size=8):
    """A PNG of size x size pixels of one colour (8-bit RGB, no filter)."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    rows = b"".join(b"\x00" + bytes(rgb) * size for _ in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


# The landscape's layers: grass on the plain, rock on the hill.
LAYER_TEXTURES = (("terrain_grass.png", (0x30, 0xA0, 0x30)), ("terrain_rock.png", (0xA0, 0x70, 0x40)))


def main():
    out = Path("data/test")
    out.mkdir(parents=True, exist_ok=True)
    for name, document in (("two_subsets.gltf", two_subsets()), ("skinned_bar.gltf", skinned_bar()),
                           ("skinned_bar_textured.gltf", skinned_bar("terrain_grass.png", "terrain_rock.png")),
                           ("green_block.gltf", green_block()), ("water_plane.gltf", water_plane()),
                           ("sky_box.gltf", sky_box()), ("ground_plane.gltf", ground_plane()),
                           ("mirror_block.gltf", mirror_block()), ("light_sphere.gltf", light_sphere())):
        (out / name).write_text(json.dumps(document, indent=1) + "\n")
    for name, rgb in LAYER_TEXTURES:
        (out / name).write_bytes(solid_png(rgb))


if __name__ == "__main__":
    main()
