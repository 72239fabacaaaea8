#!/usr/bin/env python3
"""Lists functions defined outside tests that nothing but tests calls: product code that only its tests keep
alive. A function counts as called when its name appears in the program's sources (outside tests, their harness,
benchmarks and fuzz targets, comments left out) anywhere but at its own definitions and declarations. Names are matched
as words, so a name shared by two functions hides both; operators, constructors and destructors are skipped.
Functions nothing calls at all are listed too, marked "(never called)". A function that exists only so
tests can reach inside (a test seam) says so with a `// Test seam: why` line right above one of its
declarations or definitions, and is then left out.

Usage: test-only-functions.py [folder ...]   check the functions defined in these folders (default: the
                                             editor's, ui/ and apps/brendosta/); prints file:line: name
Needs universal-ctags.
"""
import collections
import os
import re
import subprocess
import sys

SOURCES = ('.h', '.cpp', '.hpp', '.cc', '.inc')
SKIPPED_TOPS = {'build', 'scripts', 'cmake', 'data', 'examples', 'docs'}
NOT_PRODUCT_TOPS = {'bench', 'fuzz'}
# The harness that builds whole panels for the tests.
TEST_SUPPORT = ('ui/testing/',)
WORD = re.compile(r'[A-Za-z_]\w*')
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)
# An include names a file, not a function: `#include "ui/style/interface_style.h"` calls no interface_style.
SEAM = re.compile(r'^\s*//\s*Test seam:')
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[^\n]*', re.M)


def is_test(rel):
    return ('/tests/' in rel or rel.startswith('tests/') or rel.startswith(TEST_SUPPORT)
            or rel.split('/', 1)[0] in NOT_PRODUCT_TOPS)


def sources(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root).replace(os.sep, '/')
        if rel_dir == '.':
            dirnames[:] = [d for d in dirnames if not d.startswith('.') and d not in SKIPPED_TOPS]
        for name in filenames:
            if name.endswith(SOURCES):
                yield name if rel_dir == '.' else f'{rel_dir}/{name}'


def tags(root, files):
    """(name, kind, file, line) of the function definitions and declarations in the files."""
    out = subprocess.run(['ctags', '--language-force=C++', '--kinds-C++=fp', '-x',
                          '--_xformat=%N\t%K\t%F\t%n\t%s', '-L', '-'],
                         input='\n'.join(files), capture_output=True, text=True, cwd=root, check=True)
    for row in out.stdout.splitlines():
        name, kind, path, line, scope = (row.split('\t') + [''])[:5]
        yield name, kind, path, int(line), scope


def uses(root, files):
    """name -> {(file, line)} where the name appears outside comments."""
    seen = collections.defaultdict(set)
    for rel in files:
        with open(os.path.join(root, rel), encoding='utf-8', errors='replace') as f:
            text = f.read()
        # Comments give way to blanks of the same line count, so lines keep their numbers.
        text = COMMENT.sub(lambda m: '\n' * m.group(0).count('\n'), text)
        text = INCLUDE.sub('', text)
        for number, line in enumerate(text.split('\n'), 1):
            for name in set(WORD.findall(line)):
                seen[name].add((rel, number))
    return seen


def marked_seams(root, own):
    """The names with a test seam line right above one of their declarations or definitions."""
    lines = {}
    seams = set()
    for name, places in own.items():
        for path, line in places:
            if path not in lines:
                with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                    lines[path] = f.read().split('\n')
            if line >= 2 and SEAM.match(lines[path][line - 2]):
                seams.add(name)
    return seams


def find(root, folders):
    files = sorted(sources(root))
    product = [f for f in files if not is_test(f)]
    tests = [f for f in files if is_test(f)]
    checked = [f for f in product if any(f.startswith(d.rstrip('/') + '/') for d in folders)]
    own = collections.defaultdict(set)  # name -> its definitions and declarations anywhere in the product
    defined = {}                         # name -> its first definition in the checked folders
    for name, kind, path, line, scope in tags(root, product):
        own[name].add((path, line))
        if kind == 'function' and path in checked and name not in defined:
            defined[name] = (path, line)
    product_uses, test_uses = uses(root, product), uses(root, tests)
    seams = marked_seams(root, {name: own[name] for name in defined})
    hits = []
    for name, (path, line) in sorted(defined.items(), key=lambda kv: kv[1]):
        if name == 'main' or name.startswith(('operator', '~', '__anon')):
            continue
        if product_uses[name] - own[name] or name in seams:
            continue
        hits.append(f'{path}:{line}: {name}' + ('' if test_uses.get(name) else ' (never called)'))
    return hits


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folders = argv[1:] or ['ui', 'apps/brendosta']
    hits = find(root, folders)
    for h in hits:
        print(h)
    return 1 if hits else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
