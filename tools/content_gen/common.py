"""Shared helpers of the content generators: stable JSON output and primitive objects."""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
RESOURCES = os.path.join(ROOT, "content", "Resources")


def dumps(value):
    # One stable layout, so a regenerated file differs only where its table changed.
    return json.dumps(value, indent=1, separators=(",", ": ")) + "\n"


def write_file(path, body):
    """Writes text (UTF-8) or bytes (pictures, models) to path."""
    if isinstance(body, bytes):
        with open(path, "wb") as f:
            f.write(body)
    else:
        with open(path, "w", encoding="utf-8") as f:
            f.write(body)


class Output:
    """Collects generated files; writes them or reports the ones that differ."""

    def __init__(self):
        self.files = {}

    def put(self, resource_path, value, ext=".json"):
        path = os.path.join(RESOURCES, resource_path + ext)
        if path in self.files:
            raise SystemExit("generated twice: " + resource_path)
        self.files[path] = dumps(value) if ext == ".json" else value

    @staticmethod
    def _read(path, like):
        # Bytes (models, images) compare as bytes, text as text.
        if isinstance(like, bytes):
            with open(path, "rb") as f:
                return f.read()
        with open(path, encoding="utf-8") as f:
            return f.read()

    def write(self):
        for path, text in sorted(self.files.items()):
            os.makedirs(os.path.dirname(path), exist_ok=True)
            old = None
            if os.path.exists(path):
                old = self._read(path, text)
            if old != text:
                write_file(path, text)

    def stale(self):
        out = []
        for path, text in sorted(self.files.items()):
            try:
                if self._read(path, text) == text:
                    continue
            except (OSError, UnicodeDecodeError):
                pass
            out.append(os.path.relpath(path, ROOT))
        return out


def r3(v):
    return [round(float(x), 3) for x in v]


def box(name, pos, size, color=None, material=None, collide=False, layer=None, children=None, rotation=None,
        extra=None, material_inline=None):
    mat = material_inline or ({"asset": material} if material else {"color": color})
    comps = [{"type": "MeshRenderer", "mesh": {"shape": "box", "size": r3(size)}, "materials": [mat]}]
    if collide:
        comps.append({"type": "BoxCollider", "size": r3(size)})
    if extra:
        comps.extend(extra)
    o = {"name": name, "position": r3(pos), "components": comps}
    if rotation:
        o["rotation"] = r3(rotation)
    if layer:
        o["layer"] = layer
    if children:
        o["children"] = children
    return o


def shape(name, pos, mesh, color, rotation=None, children=None, extra=None):
    o = {"name": name, "position": r3(pos),
         "components": [{"type": "MeshRenderer", "mesh": mesh, "materials": [{"color": color}]}] + (extra or [])}
    if rotation:
        o["rotation"] = r3(rotation)
    if children:
        o["children"] = children
    return o


def collider(name, pos, size, layer="Environment"):
    return {"name": name, "layer": layer, "position": r3(pos),
            "components": [{"type": "BoxCollider", "size": r3(size)}]}


def blob_shadow():
    """A unit's soft shadow on the ground, under its hips (SimpleBlobShadow keeps it there): a flat disc
    whose top takes the round texture."""
    return {"name": "BlobShadow",
            "components": [{"type": "MeshRenderer", "mesh": {"shape": "cylinder", "radius": 0.34, "height": 0.01},
                            "materials": [{"color": "#ffffffe0", "shading": "transparent",
                                           "textures": [{"name": "_MainTex",
                                                         "texture": {"asset": "Textures/BlobShadow"}}]}]},
                           {"type": "SimpleBlobShadow", "FollowBone": {"ref": "Model/Hips"}, "BlobShadowSize": 1,
                            "DistanceScale": 3, "Yoffset": 0.02, "GroundLayerMask": ["Environment"]}]}
