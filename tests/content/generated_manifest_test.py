#!/usr/bin/env python3
"""tools/generate_content.py --check on a copy of the content: clean, then with a stray wave
(tests/fixtures/Generated/Wave29.json, a level nobody generates), a generated file missing and
one that differs. Each must be named, and the check must fail."""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
TOOL = os.path.join(ROOT, "tools", "generate_content.py")


def check(content):
    r = subprocess.run([sys.executable, TOOL, "--check", content], capture_output=True, text=True)
    return r.returncode, r.stdout


def main():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        content = os.path.join(tmp, "content")
        shutil.copytree(os.path.join(ROOT, "content"), content)
        rc, out = check(content)
        if rc != 0:
            failures.append("a clean copy fails:\n" + out)
        cases = [
            ("a stray file", lambda: shutil.copy(os.path.join(ROOT, "tests", "fixtures", "Generated", "Wave29.json"),
                                                 os.path.join(content, "Resources", "Waves")),
             "stray: Resources/Waves/Wave29.json"),
            ("a missing file", lambda: os.remove(os.path.join(content, "Resources", "Waves", "Wave10.json")),
             "missing: Resources/Waves/Wave10.json"),
            ("a stale file", lambda: open(os.path.join(content, "Scenes", "Boot.json"), "a").write(" "),
             "out of date: Scenes/Boot.json"),
        ]
        for what, spoil, expected in cases:
            spoil()
            rc, out = check(content)
            if rc == 0 or expected not in out:
                failures.append("%s: exit %d, expected a line %r in:\n%s" % (what, rc, expected, out))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
