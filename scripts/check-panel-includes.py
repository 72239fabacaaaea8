#!/usr/bin/env python3
"""Fails when a panel's model or action file reaches an ImGui header. Panels live in ui/panels/<area>/;
only their drawing files (named draw_*.{h,cpp} or *_draw.{h,cpp}) may draw through the toolkit, so that
models and actions build and test without a window. Includes are followed through the repository's own
headers, so a header that pulls ImGui in counts as well.

Usage: check-panel-includes.py [root]     check the tree (default: the checkout this script is in)
       check-panel-includes.py --self-test plant an ImGui include behind a header in a scratch tree
"""
import os
import re
import sys
import tempfile

QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ANGLED = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.M)
IMGUI = re.compile(r'(^|/)imgui[^/]*$', re.I)
SOURCES = ('.h', '.cpp', '.hpp', '.inc')




def is_drawing_file(name):
    stem = os.path.splitext(name)[0]
    return stem.startswith('draw_') or stem.endswith('_draw')


def imgui_chain(root, rel, memo, visiting):
    """The include chain from `rel` to an ImGui header, or None."""
    if rel in memo:
        return memo[rel]
    if rel in visiting:
        return None
    visiting.add(rel)
    path = os.path.join(root, rel)
    chain = None
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            text = f.read()
    except OSError:
        text = ''
    for inc in ANGLED.findall(text):
        if IMGUI.search(inc):
            chain = [rel, '<' + inc + '>']
            break
    if chain is None:
        for inc in QUOTED.findall(text):
            if not os.path.isfile(os.path.join(root, inc)):
                continue
            sub = imgui_chain(root, inc, memo, visiting)
            if sub:
                chain = [rel] + sub
                break
    visiting.discard(rel)
    memo[rel] = chain
    return chain


def check(root):
    panels = os.path.join(root, 'ui', 'panels')
    problems = []
    memo = {}
    for folder, _, files in os.walk(panels):
        for name in sorted(files):
            if not name.endswith(SOURCES) or is_drawing_file(name) or '/tests' in folder:
                continue
            rel = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, '/')
            chain = imgui_chain(root, rel, memo, set())
            if chain:
                problems.append(f'{rel}: a panel model or action file reaches ImGui: {" -> ".join(chain)}')
    return problems


def self_test():
    with tempfile.TemporaryDirectory() as root:
        def put(rel, text):
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), 'w', encoding='utf-8') as f:
                f.write(text)
        put('ui-support/window.h', '#include <imgui.h>\n')
        put('ui-support/plain.h', '#include <vector>\n')
        put('ui/panels/layers/layers_model.cpp', '#include "ui-support/plain.h"\n#include "ui-support/window.h"\n')
        put('ui/panels/layers/layers_actions.cpp', '#include "ui-support/plain.h"\n')
        put('ui/panels/layers/layers_draw.cpp', '#include <imgui.h>\n')
        problems = check(root)
        if len(problems) != 1 or 'layers_model.cpp' not in problems[0] or '<imgui.h>' not in problems[0]:
            print('check-panel-includes self-test: expected one finding in layers_model.cpp, got', problems)
            return 1
    print('check-panel-includes self-test: ok')
    return 0


def main(argv):
    if argv[1:2] == ['--self-test']:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems = check(root)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
