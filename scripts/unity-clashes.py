#!/usr/bin/env python3
"""Sorts each library's sources into rounds that can share unity (jumbo) compiles: two sources clash when
both define one file-local name (an anonymous namespace's helper, a static function). Each library's
sources are compiled as one file with g++ -fsyntax-only; a source an error names leaves the set, until the
rest compiles together: that is round 0, and any batch of it compiles. What is left is sorted the same way
into round 1, and so on, so a name five sources define costs five rounds of batches, not five sources
compiled alone.

Usage: unity-clashes.py <g++ build dir configured as the g++ check, but without unity> [jobs]
                        [--from cmake/unity-rounds.txt]
(Precompiled headers stay on: what they include first changes what a file-local name hides.)
Prints "round source" for every source past round 0, relative to the checkout (cmake/unity-rounds.txt).
--from sorts again only the sources an earlier list names and those that clash with the rest, which
compiles once as round 0: much faster than sorting from nothing.
"""
import collections
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ERROR = re.compile(r"^(\S+?):(\d+):\d+: (?:fatal )?error: (.*)")
# Errors that are the clash itself; the others may follow from one (a name defined twice, then misused).
CLASH = re.compile(r"redefinition of|conflicting declaration|is ambiguous|previous declaration|No such file")
INCLUDED = re.compile(r"^(?:In file included| +) from (\S+?):(\d+)[:,]")


def libraries(build):
    # compile_commands.json: one entry a source, in each target's source order.
    groups = collections.OrderedDict()
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        for entry in json.load(f):
            words = shlex.split(entry["command"])
            out = words[words.index("-o") + 1]
            src = entry["file"]
            if not src.endswith(".cpp") or "/CMakeFiles/" not in out or out.startswith("bench/"):
                continue
            target = out.split("/CMakeFiles/")[0] + "/" + out.split("/CMakeFiles/")[1].split("/")[0]
            groups.setdefault(target, {"flags": None, "sources": []})
            g = groups[target]
            if g["flags"] is None:
                i = words.index("-o")
                flags = words[1:i] + words[i + 2:]
                c = flags.index("-c")
                g["flags"] = [words[0]] + flags[:c] + flags[c + 2:]
            g["sources"].append(src)
    return {t: g for t, g in groups.items() if len(g["sources"]) > 1}


def clashing(target, flags, sources, build):
    alone = []
    rest = list(sources)
    while len(rest) > 1:
        with tempfile.NamedTemporaryFile("w", suffix=".cxx", delete=False) as unit:
            unit.write("".join(f'#include "{s}"\n' for s in rest))
        try:
            run = subprocess.run(flags + ["-fsyntax-only", "-fmax-errors=0", "-w", unit.name], cwd=build,
                                 capture_output=True, text=True)
        finally:
            os.unlink(unit.name)
        if run.returncode == 0:
            break
        named = set()
        certain = set()
        context = None
        for line in run.stderr.splitlines():
            m = INCLUDED.match(line)
            if m and m.group(1) == unit.name:
                context = rest[int(m.group(2)) - 1]
                continue
            m = ERROR.match(line)
            if not m:
                continue
            where = m.group(1)
            if where == unit.name:
                continue
            source = where if where in rest else context
            named.add(source)
            if CLASH.search(m.group(3)):
                certain.add(source)
        named.discard(None)
        certain.discard(None)
        if certain:
            named = certain
        if not named:
            sys.exit(f"unity-clashes: {target} fails without naming a source:\n{run.stderr[-4000:]}")
        print(f"unity-clashes: {target}: {len(named)} of {len(rest)} clash", file=sys.stderr, flush=True)
        alone += [s for s in rest if s in named]
        rest = [s for s in rest if s not in named]
    return target, alone


def rounds(target, flags, sources, build, first_rest=None):
    # -> [(round, source)] for every source past round 0.
    rest = first_rest if first_rest is not None else clashing(target, flags, sources, build)[1]
    placed = []
    n = 1
    while rest:
        # In the library's order, as the build cuts a round into batches: what a file-local name hides
        # depends on which source came first.
        rest = [s for s in sources if s in rest]
        left = clashing(target, flags, rest, build)[1]
        if len(left) == len(rest):
            # Every one clashes with another: the first compiles on its own this round.
            left = rest[1:]
        placed += [(n, s) for s in rest if s not in left]
        rest = left
        n += 1
    print(f"unity-clashes: {target}: {len(placed)} past round 0, {n - 1} rounds", file=sys.stderr)
    return placed


def main():
    args = sys.argv[1:]
    earlier = None
    if "--from" in args:
        i = args.index("--from")
        with open(args[i + 1], encoding="utf-8") as f:
            earlier = {os.path.join(ROOT, line.split()[-1]) for line in f if line.strip() and line[0] != "#"}
        del args[i:i + 2]
    if len(args) not in (1, 2):
        sys.exit(__doc__)
    build = os.path.abspath(args[0])
    jobs = int(args[1]) if len(args) == 2 else 2
    found = []
    # The largest libraries first: they take longest.
    groups = sorted(libraries(build).items(), key=lambda kv: -len(kv[1]["sources"]))

    def sort(kv):
        target, g = kv
        first = None
        if earlier is not None:
            # Round 0 as it was is checked once more, for new sources that clash with it.
            first = [s for s in g["sources"] if s in earlier]
            first += clashing(target, g["flags"], [s for s in g["sources"] if s not in earlier], build)[1]
        return rounds(target, g["flags"], g["sources"], build, first)

    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for placed in pool.map(sort, groups):
            found += placed
    for s, n in sorted((os.path.relpath(s, ROOT), n) for n, s in found):
        print(n, s)


main()
