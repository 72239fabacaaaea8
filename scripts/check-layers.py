#!/usr/bin/env python3
"""Fails when a source includes a header of a layer above its own, or a library links one above it; inside
a layer with rooms of its own (rows "layer: room ..."), when a file includes a header of a room above its own;
inside a room with areas of its own (rows "room: area ...", the room named by its last part, "panels" for
ui/panels), when a file includes a header of an area above its own.

Usage: check-layers.py [root]     check the tree (default: the checkout this script is in)
       check-layers.py --self-test plant an upward include and an upward link in a scratch tree
"""
import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
MODULE = re.compile(r'pelto_module\(\s*([\w-]+)([^)]*)\)', re.S)
SOURCE_SUFFIXES = ('.h', '.cpp', '.hpp', '.cc', '.inc')
UNLAYERED = {'bench', 'fuzz', 'scripts', 'cmake', 'data', 'examples', 'build'}


def read_order(root):
    """The rank of each layer, the allowed pairs, and per layer with rooms the rank of each room. A room is
    named by its path ("engine/canvas"); the files at the layer's top level (".") by the layer's name. A row
    whose name is no layer but the last part of a room already read orders that room's areas in the same
    way ("ui/panels/design"; "." is the room's own top level), kept under the room's path."""
    rank, allowed, rooms = {}, set(), {}
    with open(os.path.join(root, 'scripts', 'layers.txt'), encoding='utf-8') as f:
        row = 0
        for line in f:
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            if line.startswith('allow:'):
                a, b = (s.strip() for s in line[len('allow:'):].split('->'))
                allowed.add((a, b))
                continue
            if ':' in line:
                layer, names = line.split(':', 1)
                layer = layer.strip()
                if layer not in rank:
                    parents = {r for order in rooms.values() for r in order if r.split('/')[-1] == layer}
                    if len(parents) == 1:
                        layer = parents.pop()
                order = rooms.setdefault(layer, {})
                sub_row = len(set(order.values()))
                for name in names.split():
                    order[layer if name == '.' else f'{layer}/{name}'] = sub_row
                continue
            for name in line.split():
                rank[name] = row
            row += 1
    return rank, allowed, rooms


def may_use(user, used, rank, allowed):
    if user == used or (user, used) in allowed:
        return True
    return rank[used] < rank[user]


def layer_of(rel_path, rank):
    top = rel_path.split('/', 1)[0]
    return top if top in rank else None


def room_of(path, layer):
    """The room of a file or header path inside its layer (or room): its first folder below it, or the
    layer's (room's) top level."""
    depth = layer.count('/') + 1
    parts = path.split('/')
    return layer if len(parts) == depth + 1 else '/'.join(parts[:depth + 1])


def room_fault(rel, inc, line, layer, rooms, allowed, unplaced):
    """The fault of an include from one room of a layer into another (or from one area of a room with
    areas into another), or None."""
    user, used = room_of(rel, layer), room_of(inc, layer)
    if user == used and user in rooms and user != layer:
        return room_fault(rel, inc, line, user, rooms, allowed, unplaced)
    order = rooms[layer]
    for room in (user, used):
        if room not in order:
            unplaced.add(room)
    if user == used or user not in order or used not in order:
        return None
    if {(a, b) for a in (user, rel) for b in (used, inc)} & allowed:
        return None
    if order[used] < order[user]:
        return None
    return f'{rel}:{line}: {user} includes "{inc}" of room {used}'


def check(root):
    rank, allowed, rooms = read_order(root)
    faults = []
    unplaced = set()
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root).replace(os.sep, '/')
        top = rel_dir.split('/', 1)[0]
        if rel_dir == '.':
            dirnames[:] = [d for d in dirnames if not d.startswith('.') and d not in UNLAYERED]
            continue
        user = layer_of(rel_dir, rank)
        if user is None:
            dirnames[:] = []
            continue
        for name in sorted(filenames):
            path = os.path.join(dirpath, name)
            rel = f'{rel_dir}/{name}'
            if name.endswith(SOURCE_SUFFIXES):
                with open(path, encoding='utf-8', errors='replace') as f:
                    text = f.read()
                for m in INCLUDE.finditer(text):
                    used = layer_of(m.group(1), rank)
                    line = text.count('\n', 0, m.start()) + 1
                    if used and not may_use(user, used, rank, allowed):
                        faults.append(f'{rel}:{line}: {user} includes "{m.group(1)}" of layer {used}')
                    elif used == user and user in rooms and '/tests/' not in rel:
                        fault = room_fault(rel, m.group(1), line, user, rooms, allowed, unplaced)
                        if fault:
                            faults.append(fault)
            elif name == 'CMakeLists.txt':
                with open(path, encoding='utf-8') as f:
                    text = f.read()
                for m in MODULE.finditer(text):
                    for dep in re.findall(r'pelto_([\w-]+)', m.group(2)):
                        used = dep.replace('_', '-')
                        used = used if used in rank else dep.split('_', 1)[0]
                        if used in rank and not may_use(user, used, rank, allowed):
                            faults.append(f'{rel}: library of {user} links pelto_{dep} of layer {used}')
    faults += [f'{room}/: a room on no row of scripts/layers.txt' for room in sorted(unplaced)]
    return faults


def self_test():
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, 'scripts'))
        with open(os.path.join(root, 'scripts', 'layers.txt'), 'w') as f:
            f.write('base\ngeom json\nmodel\nmodel: .\nmodel: doc\nmodel: edit view\n'
                    'allow: model/edit/over.cpp -> model/view/v.h\n'
                    'ui\nui: widgets style\nui: panels\nui: shell\n'
                    'allow: ui/panels -> ui/shell/named.h\n'
                    'panels: .\npanels: area low\npanels: high\n')
        files = {
            'base/ok.h': '#include <vector>\n#include "base/other.h"\n',
            'json/ok.cpp': '#include "base/ok.h"\n',
            'model/ok.cpp': '#include "json/value.h"\n#include "geom/bezier.h"\n',
            'json/up.cpp': '#include "base/ok.h"\n#include "model/node.h"\n',
            'geom/side.h': '#include "json/value.h"\n',
            'json/CMakeLists.txt': 'pelto_module(json DEPS pelto_base pelto_model)\n',
            'model/doc/d.h': '#include "model/ok.h"\n#include "geom/bezier.h"\n',
            'model/top.h': '#include "model/doc/d.h"\n',
            'model/edit/e.cpp': '#include "model/doc/d.h"\n#include "model/edit/e.h"\n#include "model/view/v.h"\n',
            'model/edit/over.cpp': '#include "model/view/v.h"\n',
            'model/stray/s.cpp': '#include "model/ok.h"\n',
            'model/doc/tests/t.cpp': '#include "model/edit/e.h"\n',
            'ui/widgets/w.cpp': '#include "ui/style/s.h"\n#include "ui/panels/area/p.h"\n',
            'ui/panels/area/p.cpp': '#include "ui/widgets/w.h"\n#include "ui/shell/named.h"\n'
                                    '#include "ui/shell/state.h"\n',
            'ui/shell/tests/t.cpp': '#include "ui/shell/state.h"\n',
            'ui/panels/top.h': '#include "ui/widgets/w.h"\n#include "ui/panels/low/l.h"\n',
            'ui/panels/low/l.cpp': '#include "ui/panels/top.h"\n#include "ui/panels/low/l.h"\n'
                                   '#include "ui/panels/high/h.h"\n#include "ui/panels/area/p.h"\n',
            'ui/panels/high/h.cpp': '#include "ui/panels/low/l.h"\n#include "ui/panels/area/p.h"\n',
            'ui/panels/stray/s.cpp': '#include "ui/panels/top.h"\n',
            'ui/panels/high/tests/t.cpp': '#include "ui/panels/stray/s.h"\n',
            'ui/widgets/tests/t.cpp': '#include "ui/shell/state.h"\n',
        }
        for rel, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), 'w') as f:
                f.write(text)
        faults = check(root)
        expected = [
            'geom/side.h:1: geom includes "json/value.h" of layer json',
            'json/CMakeLists.txt: library of json links pelto_model of layer model',
            'json/up.cpp:2: json includes "model/node.h" of layer model',
            'model/edit/e.cpp:3: model/edit includes "model/view/v.h" of room model/view',
            'model/stray/: a room on no row of scripts/layers.txt',
            'model/top.h:1: model includes "model/doc/d.h" of room model/doc',
            'ui/panels/area/p.cpp:3: ui/panels includes "ui/shell/state.h" of room ui/shell',
            'ui/panels/low/l.cpp:3: ui/panels/low includes "ui/panels/high/h.h" of room ui/panels/high',
            'ui/panels/low/l.cpp:4: ui/panels/low includes "ui/panels/area/p.h" of room ui/panels/area',
            'ui/panels/stray/: a room on no row of scripts/layers.txt',
            'ui/panels/top.h:2: ui/panels includes "ui/panels/low/l.h" of room ui/panels/low',
            'ui/widgets/w.cpp:1: ui/widgets includes "ui/style/s.h" of room ui/style',
            'ui/widgets/w.cpp:2: ui/widgets includes "ui/panels/area/p.h" of room ui/panels',
        ]
        if sorted(faults) != expected:
            print('check-layers self-test failed; found:', *faults, sep='\n  ')
            return 1
    print('check-layers self-test: planted upward includes (of a layer, of a room, of a ui/ room and of a panel '
          'area) and link found')
    return 0


def main(argv):
    if argv[1:] == ['--self-test']:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f'check-layers: {len(faults)} include(s) or link(s) against the layer order (scripts/layers.txt)')
        return 1
    print('check-layers: every include and link follows the layer order')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
