#!/usr/bin/env python3
"""The release editor's resident memory over a long run of edits sent over its control server: a text
layer set one character longer again and again (as typing does), and one layer renamed again and again
with long names. Prints the editor's RSS at the start, after each part of the run and after some idle
seconds, with the machine's load.

    scripts/editor-memory.py build/release/apps/brendosta/brendosta [--typing 9000] [--renames 5000]
        [--name-bytes 25000] [--idle 10]
"""

import argparse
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


def run_edits(editor, pid, label, count, edit, report_every):
    start = time.perf_counter()
    for i in range(count):
        checked(edit(i))
        if (i + 1) % report_every == 0:
            print("  %s %6d: %7.1f MB  (load %s, %.0f s)" % (label, i + 1, rss_mb(pid), editor_drive.load_report(),
                                                             time.perf_counter() - start), flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--typing", type=int, default=9000)
    parser.add_argument("--renames", type=int, default=5000)
    parser.add_argument("--name-bytes", type=int, default=25000)
    parser.add_argument("--idle", type=float, default=10)
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="pelto-editor-memory-")
    path = os.path.join(folder, "empty.json")
    editor_drive.page_of_rectangles(path, 1)
    editor = editor_drive.Editor(args.program, path)
    editor.program = args.program
    try:
        editor.wait_idle()
        pid = editor_pid(editor)
        print("start: %.1f MB (load %s)" % (rss_mb(pid), editor_drive.load_report()), flush=True)
        if args.typing:
            layer = checked(editor.execute("text.create", {"text": "a", "x": 40, "y": 40, "width": 600}))["id"]
            text = ["a"]

            def type_one(i):
                text.append(" " if i % 12 == 11 else chr(ord("a") + i % 26))
                return editor.execute("text.set", {"ids": [layer], "characters": "".join(text)})

            run_edits(editor, pid, "typing", args.typing, type_one, max(1, args.typing // 6))
            editor.wait_idle()
            time.sleep(args.idle)
            print("  typing, %.0f s idle: %.1f MB" % (args.idle, rss_mb(pid)), flush=True)
        if args.renames:
            layer = checked(editor.execute("shape.rectangle", {"x": 40, "y": 300, "width": 100,
                                                              "height": 100}))["id"]

            def rename(i):
                name = (str(i) + ":").ljust(args.name_bytes, chr(ord("a") + i % 26))
                return editor.execute("node.set", {"ids": [layer], "name": name})

            run_edits(editor, pid, "renames", args.renames, rename, max(1, args.renames // 5))
            editor.wait_idle()
            time.sleep(args.idle)
            print("  renames, %.0f s idle: %.1f MB" % (args.idle, rss_mb(pid)), flush=True)
    finally:
        editor.close()
        os.remove(path)
        os.rmdir(folder)


if __name__ == "__main__":
    main()
