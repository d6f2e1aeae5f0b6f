"""Binary glTF 2.0 (.glb) writing: meshes with their materials, and an optional skin over a skeleton.

Plain Python (struct and json) on purpose: the files come out byte for byte the same on every
machine, so the generator's --check can compare them, and an artist's file from any tool that
writes glTF takes a generated one's place.
"""
import json
import struct

FLOAT, UBYTE, USHORT, UINT = 5126, 5121, 5123, 5125
ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER = 34962, 34963


class Mesh:
    """Vertices (position, normal, uv, four joints and weights, outline width) and, per material, triangles."""

    def __init__(self):
        self.pos, self.nrm, self.uv, self.joints, self.weights, self.ink = [], [], [], [], [], []
        self.tris = {}  # material name -> flat list of vertex indices

    def vertex(self, p, n, uv=(0.0, 0.0), skin=None, ink=1.0):
        self.ink.append(ink)
        self.pos.append(p)
        self.nrm.append(n)
        self.uv.append(uv)
        js, ws = [0, 0, 0, 0], [1.0, 0.0, 0.0, 0.0]
        if skin:
            items = sorted(skin.items(), key=lambda kv: -kv[1])[:4]
            total = sum(w for _, w in items) or 1.0
            for i, (j, w) in enumerate(items):
                js[i], ws[i] = j, w / total
        self.joints.append(js)
        self.weights.append(ws)
        return len(self.pos) - 1

    def triangle(self, material, a, b, c):
        self.tris.setdefault(material, []).extend((a, b, c))


def _pad(data, fill=b"\0"):
    return data + fill * ((4 - len(data) % 4) % 4)


def write_glb(mesh, materials, skeleton=None, name="Body"):
    """mesh: a Mesh; materials: [(name, (r, g, b, a))] in the order primitives take them (names
    without triangles are left out); skeleton: [(bone name, parent index or None, local translation,
    model-space rest position)] for a skinned mesh, else None. Returns the file's bytes."""
    blob = bytearray()
    views, accessors = [], []

    def add(data, target=None):
        off = len(blob)
        blob.extend(_pad(bytes(data)))
        view = {"buffer": 0, "byteOffset": off, "byteLength": len(data)}
        if target:
            view["target"] = target
        views.append(view)
        return len(views) - 1

    def accessor(view, ctype, count, kind, mn=None, mx=None, normalized=False):
        a = {"bufferView": view, "componentType": ctype, "count": count, "type": kind}
        if normalized:
            a["normalized"] = True
        if mn is not None:
            a["min"], a["max"] = mn, mx
        accessors.append(a)
        return len(accessors) - 1

    n = len(mesh.pos)
    f32 = lambda rows: b"".join(struct.pack("<%df" % len(r), *r) for r in rows)
    mn = [min(p[k] for p in mesh.pos) for k in range(3)]
    mx = [max(p[k] for p in mesh.pos) for k in range(3)]
    attrs = {"POSITION": accessor(add(f32(mesh.pos), ARRAY_BUFFER), FLOAT, n, "VEC3", _r(mn), _r(mx)),
             "NORMAL": accessor(add(f32(mesh.nrm), ARRAY_BUFFER), FLOAT, n, "VEC3"),
             "TEXCOORD_0": accessor(add(f32(mesh.uv), ARRAY_BUFFER), FLOAT, n, "VEC2")}
    if any(k != 1.0 for k in mesh.ink):
        # How wide the ink outline is drawn at each vertex (0: none, for the features of a face).
        attrs["_OUTLINE"] = accessor(add(f32([(k,) for k in mesh.ink]), ARRAY_BUFFER), FLOAT, n, "SCALAR")
    if skeleton:
        jb = b"".join(struct.pack("<4B", *j) for j in mesh.joints)
        attrs["JOINTS_0"] = accessor(add(jb, ARRAY_BUFFER), UBYTE, n, "VEC4")
        attrs["WEIGHTS_0"] = accessor(add(f32(mesh.weights), ARRAY_BUFFER), FLOAT, n, "VEC4")
    prims, mats = [], []
    wide = n > 65535
    for mname, colour in materials:
        idx = mesh.tris.get(mname)
        if not idx:
            continue
        data = struct.pack("<%d%s" % (len(idx), "I" if wide else "H"), *idx)
        acc = accessor(add(data, ELEMENT_ARRAY_BUFFER), UINT if wide else USHORT, len(idx), "SCALAR")
        mats.append({"name": mname, "pbrMetallicRoughness": {"baseColorFactor": _r(colour), "metallicFactor": 0.0,
                                                              "roughnessFactor": 1.0}})
        prims.append({"attributes": attrs, "indices": acc, "material": len(mats) - 1})
    nodes = []
    doc = {"asset": {"version": "2.0", "generator": "Fistline content generator"}, "scene": 0}
    if skeleton:
        for bone, parent, local, _ in skeleton:
            nodes.append({"name": bone, "translation": _r(local)})
        for i, (_, parent, _, _) in enumerate(skeleton):
            if parent is not None:
                nodes[parent].setdefault("children", []).append(i)
        # Bones sit at rest as pure translations: each inverse bind matrix moves its rest point home.
        ibm = b"".join(struct.pack("<16f", 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p[0], -p[1], -p[2], 1)
                       for _, _, _, p in skeleton)
        inv = accessor(add(ibm), FLOAT, len(skeleton), "MAT4")
        nodes.append({"name": name, "mesh": 0, "skin": 0})
        doc["skins"] = [{"joints": list(range(len(skeleton))), "inverseBindMatrices": inv, "skeleton": 0}]
        roots = [i for i, s in enumerate(skeleton) if s[1] is None] + [len(nodes) - 1]
    else:
        nodes.append({"name": name, "mesh": 0})
        roots = [0]
    doc.update({"scenes": [{"nodes": roots}], "nodes": nodes, "meshes": [{"name": name, "primitives": prims}],
                "materials": mats, "accessors": accessors, "bufferViews": views,
                "buffers": [{"byteLength": len(blob)}]})
    text = _pad(json.dumps(doc, separators=(",", ":"), sort_keys=True).encode("utf-8"), b" ")
    body = bytes(blob)
    total = 12 + 8 + len(text) + 8 + len(body)
    return (struct.pack("<4sII", b"glTF", 2, total) + struct.pack("<I4s", len(text), b"JSON") + text +
            struct.pack("<I4s", len(body), b"BIN\0") + body)


def _r(v):
    return [round(float(x), 5) for x in v]
