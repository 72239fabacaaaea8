#!/usr/bin/env python3
"""Edits over the editor's control server: 200 `node.set` sent back to back (each sent when the last one
answered), as many read-only `view.get`, `edit.undo` and `edit.redo` in turn over those edits, `tool.set`
between two tools, and `file.new` and `file.close` in turn, on a page of 1 k rectangles and one of 100 k, in one editor each, the bursts
interleaved. Prints the median of the runs' mean milliseconds a request, and the ratio of the 100 k page to
the 1 k page. With `--before`, a second editor binary runs beside the first in alternate turns and each row
is printed for both.

    scripts/control-edits.py build/release/apps/brendosta/brendosta [--runs 5] [--before OLD_BINARY]
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editor_drive  # noqa: E402


def burst(editor, method_params, count):
    start = time.perf_counter()
    for i in range(count):
        answer = editor.call(*method_params(i))
        if not answer.get("ok", False):
            raise RuntimeError("request failed: %s" % answer)
    return (time.perf_counter() - start) * 1000 / count


def counted_burst(editor, method_params, count):
    """The burst's milliseconds a request and the frames drawn a request while it ran."""
    drawn = editor.call("ui.inspect")["result"]["framesDrawn"]
    ms = burst(editor, method_params, count)
    # The second `ui.inspect` is answered in a frame of its own.
    return ms, (editor.call("ui.inspect")["result"]["framesDrawn"] - drawn - 1) / count


def undo_redo(i):
    return ("engine.execute", {"command": "edit.undo" if i % 2 == 0 else "edit.redo"})


def tool_set(i):
    return ("engine.execute", {"command": "tool.set", "params": {"tool": "rectangle" if i % 2 == 0 else "move"}})


def file_new_close(i):
    return ("engine.execute", {"command": "file.new" if i % 2 == 0 else "file.close"})


def view_get(i):
    return ("engine.execute", {"command": "view.get"})


def measure(program, sizes, runs, count):
    """Per size: the runs' mean milliseconds a request for each kind of burst, and the frames an edit."""
    kinds = ("node.set", "view.get", "undo/redo", "tool.set", "file.new/close")
    rows = {n: {k: [] for k in kinds + tuple(k + " frames" for k in kinds)} for n in sizes}
    loads = []
    with editor_drive.editors_on_rectangles(program, sizes, "pelto-control-edits-") as editors:
        for n in sizes:
            editors[n].wait_idle()
        for run in range(runs):
            for n in sizes:
                e = editors[n]
                loads.append(editor_drive.load_report())

                def node_set(i, run=run):
                    ident = 2 + (i * 37 + run) % min(n, 1000)
                    return ("engine.execute", {"command": "node.set",
                                               "params": {"ids": [ident], "opacity": 0.5 + 0.25 * (i % 2)}})

                for kind, method_params in (("node.set", node_set), ("view.get", view_get),
                                            ("undo/redo", undo_redo), ("tool.set", tool_set),
                                            ("file.new/close", file_new_close)):
                    ms, frames = counted_burst(e, method_params, count)
                    rows[n][kind].append(ms)
                    rows[n][kind + " frames"].append(frames)
                    e.wait_idle()
    return rows, loads


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--before", help="an older editor binary measured in turns beside the first")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--count", type=int, default=200)
    parser.add_argument("--sizes", default="1000,100000")
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    programs = [("before", args.before), ("after", args.program)] if args.before else [("", args.program)]
    results = {label: {n: {} for n in sizes} for label, _ in programs}
    loads = []
    # One run of each binary in turn, so that the machine's load falls on both alike.
    for run in range(args.runs):
        for label, program in programs:
            rows, run_loads = measure(program, sizes, 1, args.count)
            loads += run_loads
            for n in sizes:
                for kind, values in rows[n].items():
                    results[label][n].setdefault(kind, []).extend(values)
    print("load average during the runs: %s" % " ".join(loads))
    for label, _ in programs:
        for n in sizes:
            r = results[label][n]
            cells = ["%s %.3f ms each (runs %s), %.2f frames a request" % (
                kind, statistics.median(r[kind]), " ".join("%.3f" % v for v in r[kind]),
                statistics.median(r[kind + " frames"])) for kind in r if not kind.endswith(" frames")]
            print("%s%7d layers: %s" % (label + " " if label else "", n, "; ".join(cells)))
        if len(sizes) == 2:
            a, b = sizes
            r = results[label]
            print("%sratio node.set %d / %d: %.2f" % (
                label + " " if label else "", b, a,
                statistics.median(r[b]["node.set"]) / statistics.median(r[a]["node.set"])))


if __name__ == "__main__":
    main()
