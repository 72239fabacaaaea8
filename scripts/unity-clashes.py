#!/usr/bin/env python3
"""Finds the sources that cannot share a unity (jumbo) compile with the others of their library: a
file-local name (an anonymous namespace's helper, a static function) that another source of the library
defines too. Each library's sources are compiled as one file with g++ -fsyntax-only; a source an error
names leaves the set, until the rest compiles together. Any batch of what is left compiles then.

Usage: unity-clashes.py <g++ build dir, configured without unity> [jobs]
Prints the sources to compile alone, one a line, relative to the checkout (cmake/unity-alone.txt).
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


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) == 3 else 2
    found = []
    # The largest libraries first: they take longest.
    groups = sorted(libraries(build).items(), key=lambda kv: -len(kv[1]["sources"]))
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for target, alone in pool.map(lambda kv: clashing(kv[0], kv[1]["flags"], kv[1]["sources"], build),
                                      groups):
            print(f"unity-clashes: {target}: {len(alone)} alone", file=sys.stderr)
            found += alone
    for s in sorted(os.path.relpath(s, ROOT) for s in found):
        print(s)


main()
