#!/usr/bin/env python3
"""Peak memory and time of one long text layer: `brendosta-cli run --out` makes a document holding one text
of N characters (sentences of Latin text, a paragraph every few sentences, 780 wide), then `export` writes
it to PNG and to PDF. The same is done for a one-character document, in turns, and the peak RSS above it is
divided by N. Prints each run with the machine's load, then the medians and the time ratio of the longest
text to the first (linear time gives the ratio of their lengths).

    scripts/long-text-memory.py build/release/apps/brendosta-cli/brendosta-cli [--runs 5]
        [--chars 28500 114000 456000] [--sentences-per-paragraph 0] [--frame HEIGHT]
"""

import argparse
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

WORDS = (
    "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore et "
    "dolore magna aliqua enim ad minim veniam quis nostrud exercitation ullamco laboris nisi aliquip ex ea "
    "commodo consequat duis aute irure in reprehenderit voluptate velit esse cillum eu fugiat nulla "
    "pariatur excepteur sint occaecat cupidatat non proident sunt culpa qui officia deserunt mollit anim id "
    "est laborum curabitur pretium tincidunt lacus nunc viverra imperdiet faucibus praesent ligula"
).split()

STEPS = ("run --out", "PNG", "PDF")


def latin_text(chars, per_paragraph, seed=7):
    """Exactly `chars` characters of sentences of about 57 characters, a line feed after every
    `per_paragraph` sentences (none when 0)."""
    rng = random.Random(seed)
    parts = []
    length = 0
    count = 0
    while length < chars:
        words = [rng.choice(WORDS) for _ in range(rng.randint(7, 10))]
        sentence = " ".join(words).capitalize() + "."
        count += 1
        end = "\n" if per_paragraph and count % per_paragraph == 0 else " "
        parts.append(sentence + end)
        length += len(sentence) + 1
    text = "".join(parts)[:chars]
    return text[:-1] + "." if text[-1] in " \n" else text


def measured(argv, may_refuse=False):
    """(peak RSS in bytes, seconds) of one process, which must succeed; None when `may_refuse` and it
    failed (an image taller than the largest pixmap)."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0 and may_refuse:
        return None
    if proc.returncode != 0:
        sys.exit("%s failed (%d): %s" % (" ".join(argv), proc.returncode, err))
    return usage.ru_maxrss * 1024, seconds


def one_round(cli, folder, n):
    doc = os.path.join(folder, "text-%d.pelto" % n)
    script = os.path.join(folder, "text-%d.json" % n)
    return {
        "run --out": measured([cli, "run", script, "--out", doc]),
        "PNG": measured([cli, "export", doc, "-o", os.path.join(folder, "text-%d.png" % n)], True),
        "PDF": measured([cli, "export", doc, "-o", os.path.join(folder, "text-%d.pdf" % n)]),
    }


def load_report():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--chars", type=int, nargs="+", default=[28500, 114000, 456000])
    parser.add_argument("--sentences-per-paragraph", type=int, default=0)
    parser.add_argument("--frame", type=int, help="the text in a clipping frame 800 wide and this tall "
                        "(0: tall enough for the text)")
    args = parser.parse_args()
    sizes = [1] + args.chars
    folder = tempfile.mkdtemp(prefix="pelto-long-text-")
    try:
        for n in sizes:
            text = latin_text(n, args.sentences_per_paragraph) if n > 1 else "L"
            step = {"command": "text.create", "params": {"text": text, "x": 0, "y": 0, "width": 780}}
            steps = [step]
            if args.frame is not None:
                height = args.frame or 60000
                steps.insert(0, {"command": "frame.create", "params": {
                    "x": 0, "y": 0, "width": 800, "height": height, "props": {"clipsContent": True}}})
                step["params"].update({"x": 10, "y": 10, "parent": {"$step": 0}})
            with open(os.path.join(folder, "text-%d.json" % n), "w") as f:
                json.dump(steps, f)
        rss = {(n, s): [] for n in sizes for s in STEPS}
        secs = {(n, s): [] for n in sizes for s in STEPS}
        for r in range(max(5, args.runs)):
            for n in sizes:
                load = load_report()
                got = one_round(args.cli, folder, n)
                for s in STEPS:
                    if got[s]:
                        rss[(n, s)].append(got[s][0])
                        secs[(n, s)].append(got[s][1])
                print("run %d, %d chars, load %s: %s" % (r + 1, n, load, ", ".join(
                    "%s %.1f MiB %.2f s" % (s, got[s][0] / 2**20, got[s][1]) if got[s] else "%s refused" % s
                    for s in STEPS)), flush=True)
        for s in STEPS:
            if not rss[(1, s)]:
                print("%s: refused (the image is taller than the largest pixmap)" % s)
                continue
            base = statistics.median(rss[(1, s)])
            print("%s: one character %.1f MiB, %.2f s" % (s, base / 2**20, statistics.median(secs[(1, s)])))
            measured_sizes = [n for n in args.chars if rss[(n, s)]]
            for n in args.chars:
                if not rss[(n, s)]:
                    print("  %d chars: refused (the image is taller than the largest pixmap)" % n)
                    continue
                peak = statistics.median(rss[(n, s)])
                print("  %d chars: peak %.1f MiB, %.0f B a character above one, %.2f s" % (
                    n, peak / 2**20, (peak - base) / n, statistics.median(secs[(n, s)])))
            if len(measured_sizes) > 1:
                first, last = measured_sizes[0], measured_sizes[-1]
                ratio = statistics.median(secs[(last, s)]) / statistics.median(secs[(first, s)])
                print("  time %d ÷ %d chars: %.2f× for %.2f× the characters" % (
                    last, first, ratio, last / first))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
