#!/usr/bin/env python3
"""Edits over the editor's control server: 200 `node.set` sent back to back (each sent when the last one
answered), as many read-only `view.get`, `edit.undo` and `edit.redo` in turn over those edits, and
`tool.set` between two tools, on a page of 1 k rectangles and one of 100 k, in one editor each, the bursts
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


def undo_redo(i):
    return ("engine.execute", {"command": "edit.undo" if i % 2 == 0 else "edit.redo"})


def tool_set(i):
    return ("engine.execute", {"command": "tool.set", "params": {"tool": "rectangle" if i % 2 == 0 else "move"}})


def view_get(i):
    return ("engine.execute", {"command": "view.get"})


def measure(program, sizes, runs, count):
    """Per size: the runs' mean milliseconds a request for each kind of burst, and the frames an edit."""
    rows = {n: {"node.set": [], "frames": [], "view.get": [], "undo/redo": [], "tool.set": []} for n in sizes}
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

                r = rows[n]
                drawn = e.call("ui.inspect")["result"]["framesDrawn"]
                r["node.set"].append(burst(e, node_set, count))
                r["frames"].append((e.call("ui.inspect")["result"]["framesDrawn"] - drawn - 1) / count)
                r["view.get"].append(burst(e, view_get, count))
                e.wait_idle()
                r["undo/redo"].append(burst(e, undo_redo, count))
                e.wait_idle()
                r["tool.set"].append(burst(e, tool_set, count))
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
            runs = lambda kind: " ".join("%.2f" % v for v in r[kind])
            print("%s%7d layers: node.set %.3f ms each (runs %s), %.2f frames drawn an edit; view.get %.3f ms "
                  "each; undo/redo %.3f ms each (runs %s); tool.set %.3f ms each (runs %s)" % (
                      label + " " if label else "", n, statistics.median(r["node.set"]), runs("node.set"),
                      statistics.median(r["frames"]), statistics.median(r["view.get"]),
                      statistics.median(r["undo/redo"]), runs("undo/redo"),
                      statistics.median(r["tool.set"]), runs("tool.set")))
        if len(sizes) == 2:
            a, b = sizes
            r = results[label]
            print("%sratio node.set %d / %d: %.2f" % (
                label + " " if label else "", b, a,
                statistics.median(r[b]["node.set"]) / statistics.median(r[a]["node.set"])))


if __name__ == "__main__":
    main()
