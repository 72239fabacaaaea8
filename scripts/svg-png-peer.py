#!/usr/bin/env python3
"""SVG to PNG of the W3C SVG 1.1 test files (every one has `<text>`) by `brendosta-cli export` and by
`rsvg-convert`, one process a file, the two programs in turns file by file. Prints each program's median
peak resident set and its median time over the files, each run's ratios and their medians.

    scripts/svg-png-peer.py build/release/apps/brendosta-cli/brendosta-cli [--runs 5] [--files 40]
        [--no-system-fonts]
"""

import argparse
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

W3C = "/usr/libexec/installed-tests/RSVG/fixtures/reftests/svg1.1"


def run(argv):
    """Wall seconds and peak resident KiB of one child process."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"failed: {' '.join(argv)}")
    return seconds, usage.ru_maxrss


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cli")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--files", type=int, default=40)
    ap.add_argument("--peer", default="rsvg-convert")
    ap.add_argument("--no-system-fonts", action="store_true", help="ours with the built-in fonts alone")
    args = ap.parse_args()
    if not shutil.which(args.peer):
        raise SystemExit(f"{args.peer} is not installed")
    files = sorted(glob.glob(os.path.join(W3C, "*.svg")))[: args.files]
    if not files:
        raise SystemExit(f"no SVG files under {W3C} (librsvg2-tests)")
    extra = ["--no-system-fonts"] if args.no_system_fonts else []
    with tempfile.TemporaryDirectory() as scratch:
        ours_png = os.path.join(scratch, "ours.png")
        peer_png = os.path.join(scratch, "peer.png")
        rows = []
        for r in range(args.runs):
            ours_t, peer_t, ours_m, peer_m = [], [], [], []
            for f in files:
                t, m = run([args.cli, "export", f, "-o", ours_png] + extra)
                ours_t.append(t)
                ours_m.append(m)
                t, m = run([args.peer, f, "-o", peer_png])
                peer_t.append(t)
                peer_m.append(m)
            row = {
                "ours_ms": statistics.median(ours_t) * 1e3,
                "peer_ms": statistics.median(peer_t) * 1e3,
                "ours_mib": statistics.median(ours_m) / 1024,
                "peer_mib": statistics.median(peer_m) / 1024,
                "load": os.getloadavg()[0],
            }
            row["time_ratio"] = row["ours_ms"] / row["peer_ms"]
            row["rss_ratio"] = row["ours_mib"] / row["peer_mib"]
            rows.append(row)
            print(
                f"run {r + 1}: ours {row['ours_ms']:.1f} ms {row['ours_mib']:.1f} MiB, "
                f"{args.peer} {row['peer_ms']:.1f} ms {row['peer_mib']:.1f} MiB, "
                f"time {row['time_ratio']:.2f}x, RSS {row['rss_ratio']:.2f}x, load {row['load']:.1f}",
                flush=True,
            )
    med = {k: statistics.median(r[k] for r in rows) for k in rows[0]}
    print(
        f"median of {args.runs} runs over {len(files)} files: ours {med['ours_ms']:.1f} ms "
        f"{med['ours_mib']:.1f} MiB, {args.peer} {med['peer_ms']:.1f} ms {med['peer_mib']:.1f} MiB; "
        f"time {med['time_ratio']:.2f}x, RSS {med['rss_ratio']:.2f}x (load {med['load']:.1f})"
    )


if __name__ == "__main__":
    sys.exit(main())
