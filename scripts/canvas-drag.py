#!/usr/bin/env python3
"""Dragging one 10 x 10 rectangle at 100 % zoom through `ui.input` (down, 60 moves, up, each move its own
request, answered once the window applied it) on a page of 1 k rectangles and one of 100 k, an editor for
each, the drags interleaved. Prints the median of the runs' milliseconds a frame and the ratio; `--json`
also writes the medians to a file, as {"drag/1000": ms, ...}.

    scripts/canvas-drag.py build/release/apps/brendosta/brendosta [--runs 5] [--sizes 1000,1000000]
        [--json FILE]
"""

import argparse
import json
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editor_drive  # noqa: E402


def window_point(e, x, y):
    rect = e.call("ui.inspect")["result"]["canvas"]["rect"]
    view = e.execute("view.get")["result"]
    zoom = view["zoom"]
    ox = view["cx"] - (rect[2] - rect[0]) / (2 * zoom)
    oy = view["cy"] - (rect[3] - rect[1]) / (2 * zoom)
    return [rect[0] + zoom * (x - ox), rect[1] + zoom * (y - oy)]


def drag(e, moves):
    e.execute("select.none")
    e.execute("view.set", {"zoom": 1, "cx": 5, "cy": 5})
    e.wait_idle()
    x, y = window_point(e, 5, 5)
    e.call("ui.input", {"events": [{"move": [x, y]}]})
    start = time.perf_counter()
    e.call("ui.input", {"events": [{"down": [x, y]}]})
    for i in range(moves):
        e.call("ui.input", {"events": [{"move": [x + (i + 1), y + (i + 1) / 2]}]})
    e.call("ui.input", {"events": [{"up": [x + moves, y + moves / 2]}]})
    per_frame = (time.perf_counter() - start) * 1000 / (moves + 2)
    e.execute("edit.undo")
    return per_frame


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--moves", type=int, default=60)
    parser.add_argument("--sizes", default="1000,100000")
    parser.add_argument("--json", help="also write the medians to this file")
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    with editor_drive.editors_on_rectangles(args.program, sizes, "pelto-canvas-drag-") as editors:
        for n in sizes:
            editors[n].wait_idle()
        frames = {n: [] for n in sizes}
        loads = []
        for _ in range(args.runs):
            for n in sizes:
                loads.append(editor_drive.load_report())
                frames[n].append(drag(editors[n], args.moves))
        print("load average during the runs: %s" % " ".join(loads))
        for n in sizes:
            print("%7d layers: %.2f ms a frame (runs %s)" % (
                n, statistics.median(frames[n]), " ".join("%.2f" % v for v in frames[n])))
        if len(sizes) == 2:
            a, b = sizes
            print("ratio %d / %d: %.2f" % (b, a, statistics.median(frames[b]) / statistics.median(frames[a])))
        if args.json:
            with open(args.json, "w") as f:
                json.dump({"drag/%d" % n: statistics.median(frames[n]) for n in sizes}, f)


if __name__ == "__main__":
    main()
