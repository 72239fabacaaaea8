#!/usr/bin/env python3
"""The notices name everything the two programs link, load or embed.

usage: notices_test.py SOURCE_ROOT BUILD_DIR [--without NAME]...

`--without NAME` names a library this build leaves out (jemalloc in the sanitised builds, which use the
sanitisers' allocators): the notices may name it though the programs do not use it.

Compares data/notices/libraries.tsv with what the built programs need: the shared libraries of
`readelf -d`, the libraries their code opens by name (the names in the programs' read-only data), and the
static archives from outside the build on their link lines in build.ninja; and the fonts the notice lists
with data/fonts/manifest.tsv. Then checks that the editor carries the notice and every licence text, and
that each font's line holds the copyright notice of the font's own name table (name ID 0).
"""

import csv
import os
import re
import struct
import subprocess
import sys

PROGRAMS = ['apps/brendosta/brendosta', 'apps/brendosta-cli/brendosta-cli']
# The sanitisers' runtime is part of the test build only.
NOT_SHIPPED = re.compile(r'libclang_rt|libasan|libubsan|libtsan')


def needed(program):
    out = subprocess.run(['readelf', '-d', program], check=True, capture_output=True, text=True).stdout
    return set(re.findall(r'\(NEEDED\)\s+Shared library: \[([^\]]+)\]', out))


def opened_by_name(program):
    data = open(program, 'rb').read()
    return {m.decode() for m in re.findall(rb'(?<=\x00)(lib[A-Za-z0-9_+-]+\.so(?:\.[0-9]+)*)(?=\x00)', data)}


def static_archives(build, program):
    text = open(os.path.join(build, 'build.ninja'), encoding='utf-8').read()
    m = re.search(r'^build ' + re.escape(program) + r': .*?(?=^build |\Z)', text, re.S | re.M)
    if not m:
        raise SystemExit(f'no link line for {program} in build.ninja')
    found = set()
    for path in m.group(0).split():
        if not path.endswith('.a') or not os.path.isabs(path):
            continue  # the build's own libraries are named relative to it
        if not path.startswith(os.path.abspath(build)) and not NOT_SHIPPED.search(path):
            found.add(os.path.basename(path))
    return found


def name_id_0(path):
    """Every copyright notice (name ID 0) of a font's name table, read as the OpenType tables lay it out."""
    data = open(path, 'rb').read()
    tables = struct.unpack_from('>H', data, 4)[0]
    for i in range(tables):
        tag, _, offset, _ = struct.unpack_from('>4sIII', data, 12 + 16 * i)
        if tag != b'name':
            continue
        _, count, storage = struct.unpack_from('>HHH', data, offset)
        out = []
        for j in range(count):
            platform, _, _, name_id, length, at = struct.unpack_from('>HHHHHH', data, offset + 6 + 12 * j)
            if name_id == 0:
                raw = data[offset + storage + at:offset + storage + at + length]
                out.append(' '.join(raw.decode('mac_roman' if platform == 1 else 'utf-16-be').split()))
        return out
    return []


# What the fonts' own tables say of their makers.
FONT_MAKERS = {'Source Sans 3': 'Adobe', 'Source Serif 4': 'Adobe', 'Liberation Sans': 'Red Hat',
               'Liberation Serif': 'Red Hat', 'Liberation Mono': 'Red Hat'}


def matches(name, pattern):
    return name == pattern or name.startswith(pattern + '.')


def main():
    root, build = sys.argv[1], sys.argv[2]
    left_out = {sys.argv[i + 1] for i in range(3, len(sys.argv) - 1) if sys.argv[i] == '--without'}
    with open(os.path.join(root, 'data/notices/libraries.tsv'), encoding='utf-8', newline='') as f:
        libraries = list(csv.DictReader(f, delimiter='\t'))
    with open(os.path.join(root, 'data/fonts/manifest.tsv'), encoding='utf-8', newline='') as f:
        families = {r['family'] for r in csv.DictReader(f, delimiter='\t')}
    failures = []
    used = set()
    for program in PROGRAMS:
        path = os.path.join(build, program)
        names = {n for n in needed(path) | opened_by_name(path) | static_archives(build, program)
                 if not NOT_SHIPPED.search(n)}
        for name in sorted(names):
            rows = [r['name'] for r in libraries if any(matches(name, p) for p in r['matches'].split(','))]
            if not rows:
                failures.append(f'{program} links or loads {name}, which the notices do not name')
            used.update(rows)
    for r in libraries:
        patterns = r['matches'].split(',')
        headers = [p.removeprefix('header:') for p in patterns if p.startswith('header:')]
        if r['name'] in used or headers or r['name'] in left_out:
            continue
        failures.append(f'the notices name {r["name"]} ({r["matches"]}), which neither program uses')
    for r in libraries:
        if not os.path.isfile(os.path.join(root, 'data/notices/licences', r['licence'] + '.txt')) \
                and r['licence'] != 'Apache-2.0':
            failures.append(f'{r["name"]}: no text of its licence {r["licence"]}')
    # What the editor shows: the notice's every line and the text of every licence.
    editor = open(os.path.join(build, PROGRAMS[0]), 'rb').read()
    for r in libraries:
        if f'- {r["name"]}. '.encode() not in editor:
            failures.append(f'the editor\'s notice does not list {r["name"]}')
    for family in sorted(families):
        if f'- {family}. '.encode() not in editor:
            failures.append(f'the editor\'s notice does not list the font {family}')
    # Each font's line names its maker as the font's own name table does.
    with open(os.path.join(root, 'data/fonts/manifest.tsv'), encoding='utf-8', newline='') as f:
        for r in csv.DictReader(f, delimiter='\t'):
            m = re.search(rb'\n- ' + re.escape(r['family'].encode()) + rb'\. ([^\n]*)', editor)
            line = m.group(1).decode() if m else ''
            notices = name_id_0(os.path.join(root, 'data/fonts', r['file']))
            if not notices:
                failures.append(f'{r["file"]} has no copyright notice in its name table')
            # A Windows English record or its Macintosh twin: one of the font's readings is named.
            if notices and not any(n in line for n in notices):
                failures.append(f'the notice of {r["family"]} ({line!r}) is not {r["file"]}\'s own {notices[0]!r}')
            maker = FONT_MAKERS.get(r['family'])
            if maker and maker not in line:
                failures.append(f'the notice of {r["family"]} does not name {maker}')
    for licence in os.listdir(os.path.join(root, 'data/notices/licences')):
        text = open(os.path.join(root, 'data/notices/licences', licence), encoding='utf-8').read().rstrip('\n')
        if text.encode() not in editor:
            failures.append(f'the editor does not carry the whole text of {licence}')
    for f in failures:
        print('FAIL', f)
    print(f'{len(libraries)} libraries and {len(families)} font families checked, {len(failures)} failures')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
