#!/usr/bin/env python3
"""A zoom step on a page fitted in the window: the refined image's latency (`canvas.refineLatencyMs`,
from the request to the image on screen) after `view.zoomIn` and after `view.zoomOut`, on a page of 1 k
rectangles and one of 100 k, an editor for each, the steps interleaved; and the longest interface frame
(`frameMs`) seen while it refines. Prints medians, the longest step and the ratio of the 100 k page to
the 1 k page. `--cpus 0,1` keeps the editors (and their displays) on those processors, as a loaded
machine would: the first zoom out of a page is where a preview drawn before the refined image shows.

`--at-100`: the steps start from 100 % on a screen of the same rectangles in every editor (the smallest
page's count, by the origin; a larger page has the rest far beyond), so that what the larger page costs
more is what its layers out of view cost.

`--json FILE` also writes the median latencies to a file, as {"zoomIn/1000": ms, ...}.

    scripts/canvas-zoom.py build/release/apps/brendosta/brendosta [--runs 5] [--cpus 0] [--at-100]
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


def step(e, command):
    before = e.call("ui.inspect")["result"]["canvas"].get("refineLatencyMs")
    e.execute(command)
    longest = 0.0
    deadline = time.time() + 120
    while time.time() < deadline:
        state = e.call("ui.inspect")["result"]
        longest = max(longest, state.get("frameMs") or 0.0)
        canvas = state["canvas"]
        latency = canvas.get("refineLatencyMs")
        if canvas.get("quality") == "refined" and latency is not None and latency != before:
            return latency, longest
        time.sleep(0.002)
    raise RuntimeError("no refined image after %s" % command)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sizes", default="1000,100000")
    parser.add_argument("--cpus", help="processors the editors run on, as 0,1 (all when not given)")
    parser.add_argument("--at-100", action="store_true", help="from 100 %% on the same screen of layers")
    parser.add_argument("--json", help="also write the median latencies to this file")
    args = parser.parse_args()
    if args.cpus:
        os.sched_setaffinity(0, {int(c) for c in args.cpus.split(",")})
    sizes = [int(s) for s in args.sizes.split(",")]
    near = min(sizes) if args.at_100 else None
    with editor_drive.editors_on_rectangles(args.program, sizes, "pelto-canvas-zoom-", near) as editors:
        for n in sizes:
            if not args.at_100:
                editors[n].execute("view.zoomFit")
            else:
                # The middle of the near grid (10-unit squares at a 20-unit pitch).
                middle = max(1, int(min(sizes) ** 0.5)) * 10.0
                editors[n].execute("view.set", {"zoom": 1.0, "cx": middle, "cy": middle})
            editors[n].wait_idle()
        results = {(n, c): [] for n in sizes for c in ("view.zoomIn", "view.zoomOut")}
        frames = {n: [] for n in sizes}
        loads = []
        for _ in range(args.runs):
            for n in sizes:
                for command in ("view.zoomIn", "view.zoomOut"):
                    loads.append(editor_drive.load_report())
                    latency, longest = step(editors[n], command)
                    results[(n, command)].append(latency)
                    frames[n].append(longest)
                    editors[n].wait_idle()
        print("load average during the runs: %s" % " ".join(loads))
        for n in sizes:
            for command in ("view.zoomIn", "view.zoomOut"):
                v = results[(n, command)]
                print("%7d layers %-12s refined after %.1f ms, longest %.0f ms (runs %s)" % (
                    n, command, statistics.median(v), max(v), " ".join("%.0f" % x for x in v)))
            print("%7d layers longest interface frame while refining: %.1f ms (median of runs), %.1f ms (max)" % (
                n, statistics.median(frames[n]), max(frames[n])))
        if len(sizes) == 2:
            a, b = sizes
            for command in ("view.zoomIn", "view.zoomOut"):
                print("ratio %s %d / %d: %.2f" % (command, b, a, statistics.median(results[(b, command)]) /
                                                  statistics.median(results[(a, command)])))
        if args.json:
            with open(args.json, "w") as f:
                json.dump({"%s/%d" % (c[len("view."):], n): statistics.median(v) for (n, c), v in results.items()},
                          f)


if __name__ == "__main__":
    main()
