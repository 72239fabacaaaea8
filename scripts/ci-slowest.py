#!/usr/bin/env python3
"""Prints what CI spends its time on: the ten slowest compiles of a build (from Ninja's log) or the ten
slowest tests of its last CTest run (from CTest's cost data), so that a landing which makes either
dominate is seen in the log.

Usage: ci-slowest.py compiles <build dir> | tests <build dir>
"""
import os
import sys

TOP = 10


def compiles(build):
    # Ninja's log: "start end mtime output hash" in milliseconds; a rebuilt output appears again later.
    last = {}
    with open(os.path.join(build, ".ninja_log"), encoding="utf-8") as log:
        for line in log:
            if line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) >= 4:
                last[fields[3]] = int(fields[1]) - int(fields[0])
    rows = sorted(last.items(), key=lambda kv: -kv[1])[:TOP]
    print(f"== the {TOP} slowest steps of {build} (wall seconds, under the build's own load)")
    for output, ms in rows:
        print(f"  {ms / 1000:8.1f}  {output}")


def tests(build):
    # CTest's cost data: "name runs average-seconds" per test, then a "---" line and the failed ones.
    rows = []
    path = os.path.join(build, "Testing", "Temporary", "CTestCostData.txt")
    with open(path, encoding="utf-8") as costs:
        for line in costs:
            if line.startswith("---"):
                break
            fields = line.split()
            if len(fields) == 3:
                rows.append((float(fields[2]), fields[0]))
    rows.sort(reverse=True)
    print(f"== the {TOP} slowest tests of {build} (wall seconds, run {os.cpu_count()} at a time)")
    for seconds, name in rows[:TOP]:
        print(f"  {seconds:8.1f}  {name}")


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("compiles", "tests"):
        sys.exit(__doc__)
    try:
        {"compiles": compiles, "tests": tests}[sys.argv[1]](sys.argv[2])
    except OSError as error:
        # A report, never a reason to fail the run.
        print(f"ci-slowest: {error}", file=sys.stderr)


main()
