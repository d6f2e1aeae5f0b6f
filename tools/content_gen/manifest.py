"""The manifest of generated content: which generator writes each file, and which files in the
same folders are made by hand. A check compares a content folder with it, so a file a generator
no longer writes, one it writes that is missing or differs, and one nobody declared (a stray) are
all found."""
import os

from content_gen.common import write_file

MANIFEST = os.path.join(os.path.dirname(__file__), "generated.txt")
HEADER = """# The files the content generators write (by generator) and the files made by hand that share
# their folders ("hand"). tools/generate_content.py writes the generators' lines; keep the hand
# lines as they are, adding one for a new hand-made file in a generated folder.
"""


def read():
    """{path: owner} from the manifest; owner is a generator's name or "hand"."""
    entries = {}
    if os.path.exists(MANIFEST):
        with open(MANIFEST, encoding="utf-8") as f:
            for line in f:
                line = line.rstrip("\n")
                if not line or line.startswith("#"):
                    continue
                owner, path = line.split(" ", 1)
                entries[path] = owner
    return entries


def write(entries):
    with open(MANIFEST, "w", encoding="utf-8") as f:
        f.write(HEADER)
        for path, owner in sorted(entries.items(), key=lambda e: (e[1] == "hand", e[1], e[0])):
            f.write("%s %s\n" % (owner, path))


def same(full, body):
    try:
        if isinstance(body, bytes):
            with open(full, "rb") as f:
                return f.read() == body
        with open(full, encoding="utf-8") as f:
            return f.read() == body
    except OSError:
        return False


def problems(root, outputs, entries):
    """What is wrong in the content folder root: outputs is {generator: {path: body}}."""
    out = []
    generated = {p: g for g, files in outputs.items() for p in files}
    for path, owner in sorted(entries.items()):
        if owner != "hand" and generated.get(path) != owner:
            out.append("no longer generated: %s (run tools/generate_content.py)" % path)
    for path, owner in sorted(generated.items()):
        if entries.get(path) != owner:
            out.append("not in the manifest: %s (run tools/generate_content.py)" % path)
        full = os.path.join(root, path)
        if not os.path.exists(full):
            out.append("missing: %s (run tools/generate_content.py)" % path)
        elif not same(full, outputs[owner][path]):
            out.append("out of date: %s (run tools/generate_content.py)" % path)
    for path in strays(root, generated, entries):
        out.append("stray: %s is in a generated folder but neither generated nor declared by hand in %s"
                   % (path, os.path.relpath(MANIFEST, os.path.join(os.path.dirname(__file__), "..", ".."))))
    return out


def strays(root, generated, entries):
    folders = sorted({os.path.dirname(p) for p in generated})
    out = []
    for folder in folders:
        full = os.path.join(root, folder)
        if not os.path.isdir(full):
            continue
        for name in sorted(os.listdir(full)):
            path = folder + "/" + name if folder else name
            if os.path.isfile(os.path.join(full, name)) and path not in entries and path not in generated:
                out.append(path)
    return out


def apply(root, outputs, entries):
    """Writes what differs, removes what a generator wrote before and no longer does, and
    updates the manifest; the number of files written."""
    generated = {p: g for g, files in outputs.items() for p in files}
    for path, owner in entries.items():
        if owner != "hand" and path not in generated and os.path.exists(os.path.join(root, path)):
            os.remove(os.path.join(root, path))
    written = 0
    for path, owner in sorted(generated.items()):
        body = outputs[owner][path]
        full = os.path.join(root, path)
        if same(full, body):
            continue
        os.makedirs(os.path.dirname(full), exist_ok=True)
        write_file(full, body)
        written += 1
    kept = {p: o for p, o in entries.items() if o == "hand"}
    kept.update(generated)
    write(kept)
    return written
