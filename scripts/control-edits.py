#!/usr/bin/env python3
"""Edits over the editor's control server: 200 `node.set` sent back to back (each sent when the last one
answered) and as many read-only `view.get`, on a page of 1 k rectangles and one of 100 k, in one editor
each, the bursts interleaved. Prints the median of the runs' mean milliseconds a request, and the ratio of
the 100 k page to the 1 k page.

    scripts/control-edits.py build/release/apps/brendosta/brendosta [--runs 5]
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--count", type=int, default=200)
    parser.add_argument("--sizes", default="1000,100000")
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    with editor_drive.editors_on_rectangles(args.program, sizes, "pelto-control-edits-") as editors:
        for n in sizes:
            editors[n].wait_idle()
        edits = {n: [] for n in sizes}
        reads = {n: [] for n in sizes}
        frames = {n: [] for n in sizes}
        loads = []
        for run in range(args.runs):
            for n in sizes:
                e = editors[n]
                loads.append(editor_drive.load_report())

                def node_set(i, run=run):
                    ident = 2 + (i * 37 + run) % min(n, 1000)
                    return ("engine.execute", {"command": "node.set",
                                               "params": {"ids": [ident], "opacity": 0.5 + 0.25 * (i % 2)}})

                drawn = e.call("ui.inspect")["result"]["framesDrawn"]
                edits[n].append(burst(e, node_set, args.count))
                frames[n].append((e.call("ui.inspect")["result"]["framesDrawn"] - drawn - 1) / args.count)
                reads[n].append(burst(e, lambda i: ("engine.execute", {"command": "view.get"}), args.count))
                e.wait_idle()
        print("load average during the runs: %s" % " ".join(loads))
        for n in sizes:
            print("%7d layers: node.set %.3f ms each (runs %s), %.2f frames drawn an edit; view.get %.3f ms each" % (
                n, statistics.median(edits[n]), " ".join("%.2f" % v for v in edits[n]),
                statistics.median(frames[n]), statistics.median(reads[n])))
        if len(sizes) == 2:
            a, b = sizes
            print("ratio node.set %d / %d: %.2f" % (
                b, a, statistics.median(edits[b]) / statistics.median(edits[a])))


if __name__ == "__main__":
    main()
