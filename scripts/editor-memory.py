#!/usr/bin/env python3
"""The release editor's resident memory over a long run of edits sent over its control server: a text
layer set one character longer again and again (as typing does), and one layer renamed again and again
with long names. Prints the editor's RSS at the start, after each part of the run and after some idle
seconds, each also as the growth over the start, with the machine's load. `--rectangles N` opens a page of
N rectangles instead of one (the text is typed over them); `--json FILE` also writes the figures in MB.

    scripts/editor-memory.py build/release/apps/brendosta/brendosta [--typing 9000] [--renames 5000]
        [--name-bytes 25000] [--idle 10] [--rectangles 1000] [--json FILE]
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editor_drive  # noqa: E402


def editor_pid(editor):
    """The editor's own process under xvfb-run."""
    name = os.path.basename(editor.program)
    out = subprocess.run(["pgrep", "-g", str(editor.proc.pid), "-x", name[:15]], capture_output=True,
                         text=True).stdout.split()
    if not out:
        raise RuntimeError("no editor process")
    return int(out[0])


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0


def checked(answer):
    if not answer.get("ok"):
        raise RuntimeError("request failed: %s" % answer)
    return answer["result"]


def run_edits(editor, pid, label, count, edit, report_every, base):
    start = time.perf_counter()
    for i in range(count):
        checked(edit(i))
        if (i + 1) % report_every == 0:
            now = rss_mb(pid)
            print("  %s %6d: %7.1f MB, %+7.1f MB  (load %s, %.0f s)" % (
                label, i + 1, now, now - base, editor_drive.load_report(), time.perf_counter() - start), flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--typing", type=int, default=9000)
    parser.add_argument("--renames", type=int, default=5000)
    parser.add_argument("--name-bytes", type=int, default=25000)
    parser.add_argument("--idle", type=float, default=10)
    parser.add_argument("--rectangles", type=int, default=1, help="rectangles on the page (default 1)")
    parser.add_argument("--json", help="also write the figures (MB) to this file")
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="pelto-editor-memory-")
    path = os.path.join(folder, "page.json")
    editor_drive.page_of_rectangles(path, args.rectangles)
    figures = {}
    editor = editor_drive.Editor(args.program, path)
    editor.program = args.program
    try:
        editor.wait_idle()
        pid = editor_pid(editor)
        base = figures["start"] = rss_mb(pid)
        print("start: %.1f MB on a page of %d rectangles (load %s)" % (base, args.rectangles,
                                                                     editor_drive.load_report()), flush=True)
        if args.typing:
            layer = checked(editor.execute("text.create", {"text": "a", "x": 40, "y": 40, "width": 600}))["id"]
            text = ["a"]

            def type_one(i):
                text.append(" " if i % 12 == 11 else chr(ord("a") + i % 26))
                return editor.execute("text.set", {"ids": [layer], "characters": "".join(text)})

            run_edits(editor, pid, "typing", args.typing, type_one, max(1, args.typing // 6), base)
            figures["typing"] = rss_mb(pid)
            editor.wait_idle()
            time.sleep(args.idle)
            figures["typing idle"] = rss_mb(pid)
            print("  typing, %.0f s idle: %.1f MB, %+.1f MB" % (args.idle, figures["typing idle"],
                                                              figures["typing idle"] - base), flush=True)
        if args.renames:
            layer = checked(editor.execute("shape.rectangle", {"x": 40, "y": 300, "width": 100,
                                                              "height": 100}))["id"]

            def rename(i):
                name = (str(i) + ":").ljust(args.name_bytes, chr(ord("a") + i % 26))
                return editor.execute("node.set", {"ids": [layer], "name": name})

            run_edits(editor, pid, "renames", args.renames, rename, max(1, args.renames // 5), base)
            figures["renames"] = rss_mb(pid)
            editor.wait_idle()
            time.sleep(args.idle)
            figures["renames idle"] = rss_mb(pid)
            print("  renames, %.0f s idle: %.1f MB, %+.1f MB" % (args.idle, figures["renames idle"],
                                                               figures["renames idle"] - base), flush=True)
        if args.json:
            with open(args.json, "w") as f:
                json.dump(figures, f)
    finally:
        editor.close()
        os.remove(path)
        os.rmdir(folder)


if __name__ == "__main__":
    main()
