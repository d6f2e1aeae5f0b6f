#!/usr/bin/env python3
"""Writes the generated content under content/Resources from the tables in tools/content_gen.

    tools/generate_content.py          write every generated file
    tools/generate_content.py --check  list the generated files that are missing or differ; exit 1 if any
    tools/generate_content.py --help   this text
"""
import sys

from content_gen import enemies, fighters, levels, sounds
from content_gen.common import Output


def build():
    out = Output()
    enemies.generate(out)
    fighters.generate(out)
    levels.generate(out)
    items = sounds.generate(out, fighters.voices())
    out.put("AudioPlayer", {"kind": "template", "name": "AudioPlayer", "components": [
        {"type": "AudioSource", "playOnAwake": False, "output": "SFX"}, {"type": "AudioPlayer", "AudioList": items}]})
    return out


def main(argv):
    if "--help" in argv or "-h" in argv:
        print(__doc__.strip())
        return 0
    unknown = [a for a in argv if a != "--check"]
    if unknown:
        print("generate_content.py: unknown argument %s (--help lists them)" % unknown[0], file=sys.stderr)
        return 2
    out = build()
    if "--check" in argv:
        stale = out.stale()
        for path in stale:
            print("out of date: " + path + " (run tools/generate_content.py)")
        return 1 if stale else 0
    out.write()
    print("%d files generated" % len(out.files))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
