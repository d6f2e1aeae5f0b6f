#!/usr/bin/env python3
"""Writes all the generated content: the tables in tools/content_gen (fighters, enemies, levels,
sounds) under content/Resources, then the front end (tools/front_end_content.py), and the
manifest of what each writes (tools/content_gen/generated.txt).

    tools/generate_content.py                        write every generated file and the manifest
    tools/generate_content.py --check [content-dir]  list the generated files that are missing,
                                                     differ or are no longer generated, and the
                                                     stray files in generated folders; exit 1 if any
    tools/generate_content.py --help                 this text
"""
import os
import sys

from content_gen import enemies, fighters, levels, manifest, sounds, textures
from content_gen.common import ROOT, Output


def build():
    out = Output()
    enemies.generate(out)
    fighters.generate(out)
    levels.generate(out)
    textures.generate(out)
    items = sounds.generate(out, fighters.voices())
    out.put("AudioPlayer", {"kind": "template", "name": "AudioPlayer", "components": [
        {"type": "AudioSource", "playOnAwake": False, "output": "SFX"}, {"type": "AudioPlayer", "AudioList": items}]})
    return out


def tables():
    content = os.path.join(ROOT, "content")
    return {os.path.relpath(p, content).replace(os.sep, "/"): body for p, body in build().files.items()}


def front_end(content):
    import front_end_content
    front_end_content.ROOT = content
    front_end_content.RES = os.path.join(content, "Resources")
    return dict(front_end_content.collect())


def main(argv):
    if "--help" in argv or "-h" in argv:
        print(__doc__.strip())
        return 0
    unknown = [a for a in argv if a.startswith("-") and a != "--check"]
    if unknown:
        print("generate_content.py: unknown argument %s (--help lists them)" % unknown[0], file=sys.stderr)
        return 2
    args = [a for a in argv if a != "--check"]
    content = os.path.normpath(args[0] if args else os.path.join(ROOT, "content"))
    entries = manifest.read()
    if "--check" in argv:
        found = manifest.problems(content, {"content": tables(), "front_end": front_end(content)}, entries)
        for line in found:
            print(line)
        return 1 if found else 0
    # The front end reads what the tables make: the tables first.
    outputs = {"content": tables()}
    written = manifest.apply(content, outputs, {p: o for p, o in entries.items() if o != "front_end"})
    outputs["front_end"] = front_end(content)
    written += manifest.apply(content, outputs, manifest.read() | {p: o for p, o in entries.items() if o == "front_end"})
    strays = manifest.strays(content, {p: g for g, f in outputs.items() for p in f}, manifest.read())
    for path in strays:
        print("stray: %s (remove it, or declare it in tools/content_gen/generated.txt as hand)" % path)
    print("%d files written" % written)
    return 1 if strays else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
