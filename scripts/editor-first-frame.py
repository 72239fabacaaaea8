#!/usr/bin/env python3
"""Time from starting `brendosta --control 0 <file>` under Xvfb to the first drawn frame that shows the
document's canvas, in turns over the given files. Prints each run with the machine's load, then medians.

    scripts/editor-first-frame.py build/release/apps/brendosta/brendosta doc.pelto [doc.json] [--runs 5]

The times: the control port printed, the first answer of `ui.inspect` (answered within a frame), and the
first report whose canvas shows a drawn image of the document.
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editor_drive  # noqa: E402


def one_run(program, document, limit=120):
    start = time.perf_counter()
    e = editor_drive.Editor(program, document)
    try:
        port = time.perf_counter() - start
        answered = drawn = None
        while time.perf_counter() - start < limit:
            canvas = e.call("ui.inspect", {}).get("result", {}).get("canvas", {})
            now = time.perf_counter() - start
            answered = answered if answered is not None else now
            if canvas.get("renderMs") is not None:
                drawn = now
                break
            time.sleep(0.01)
        return port, answered, drawn
    finally:
        e.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("documents", nargs="+")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    drawn = {d: [] for d in args.documents}
    for _ in range(max(5, args.runs)):
        for d in args.documents:
            load = editor_drive.load_report()
            port, answered, shown = one_run(args.program, d)
            if shown is None:
                sys.exit("%s: no drawn canvas within the limit" % d)
            drawn[d].append(shown)
            print("%s: load %s, port %.2f s, first answer %.2f s, canvas drawn %.2f s" % (
                os.path.basename(d), load, port, answered, shown), flush=True)
    for d in args.documents:
        print("%s: median %.2f s to the first frame with the document" % (
            os.path.basename(d), statistics.median(drawn[d])))


if __name__ == "__main__":
    main()
