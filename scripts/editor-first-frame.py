#!/usr/bin/env python3
"""Time from starting `brendosta --control 0 <file>` under Xvfb to the first drawn frame that shows the
document's canvas, in turns over the given files. Prints each run with the machine's load, then medians.

    scripts/editor-first-frame.py build/release/apps/brendosta/brendosta doc.pelto [doc.json] [--runs 5]

The times: the control port printed, the first answer of `ui.inspect` (answered within a frame), and the
first report whose canvas shows a drawn image of the document. With each, the editor's peak resident set
(VmHWM) at that first frame and once the canvas has settled on its refined image.
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editor_drive  # noqa: E402


def editor_pid(session):
    """The editor process among those of the session xvfb-run leads."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open("/proc/%s/comm" % entry) as f:
                name = f.read().strip()
        except OSError:
            continue
        if int(fields[3]) == session and name == "brendosta":
            return int(entry)
    return None


def peak_mib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
    except (OSError, TypeError):
        pass
    return None


def one_run(program, document, limit=120):
    start = time.perf_counter()
    e = editor_drive.Editor(program, document)
    try:
        port = time.perf_counter() - start
        answered = drawn = None
        pid = editor_pid(e.proc.pid)
        while time.perf_counter() - start < limit:
            canvas = e.call("ui.inspect", {}).get("result", {}).get("canvas", {})
            now = time.perf_counter() - start
            answered = answered if answered is not None else now
            if canvas.get("renderMs") is not None:
                drawn = now
                break
            time.sleep(0.01)
        at_frame = peak_mib(pid)
        e.wait_idle()
        return port, answered, drawn, at_frame, peak_mib(pid)
    finally:
        e.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("documents", nargs="+")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    drawn = {d: [] for d in args.documents}
    peaks = {d: [] for d in args.documents}
    for _ in range(max(5, args.runs)):
        for d in args.documents:
            load = editor_drive.load_report()
            port, answered, shown, at_frame, settled = one_run(args.program, d)
            if shown is None:
                sys.exit("%s: no drawn canvas within the limit" % d)
            drawn[d].append(shown)
            if settled is not None:
                peaks[d].append(settled)
            print("%s: load %s, port %.2f s, first answer %.2f s, canvas drawn %.2f s, peak %s / %s MiB" % (
                os.path.basename(d), load, port, answered, shown,
                "%.0f" % at_frame if at_frame else "?", "%.0f" % settled if settled else "?"), flush=True)
    for d in args.documents:
        peak = " and %.0f MiB at the peak once settled" % statistics.median(peaks[d]) if peaks[d] else ""
        print("%s: median %.2f s to the first frame with the document%s" % (
            os.path.basename(d), statistics.median(drawn[d]), peak))


if __name__ == "__main__":
    main()
