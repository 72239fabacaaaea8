#!/usr/bin/env python3
"""Lists the top-level parameter keys a command's handler reads that its description does not name.

Front ends tell callers about keys a command does not take by the names its description gives, so a
description that leaves out a key its handler reads would have a correct call told it is wrong. This
reads every command row under engine/cmd/, follows its handler and the helpers it hands the parameters
to (through engine/), gathers the keys they read from the parameters, and compares them with the names
of the description (read as engine/param_names.cpp reads them). Prints one line per missing key and
exits 1 when there is any.
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STRING = r'"(?:[^"\\]|\\.)*"'
# A row's description is its literal, or the catalogue's: `catalogue_entry("collab.join")->params`.
FROM_CATALOGUE = r'catalogue_entry\(\s*"[^"]+"\s*\)\s*->\s*params'
ROW = re.compile(
    r'\{\s*"([a-z][A-Za-z0-9]*(?:\.[A-Za-z0-9]+)+)"\s*,\s*(' + STRING + r')\s*,\s*((?:' + STRING +
    r'\s*)+|' + FROM_CATALOGUE + r'),\s*([^,{}]+?|\[[^\]]*\]\s*\([^)]*\)\s*(?:->\s*\w+\s*)?\{)\s*[,}]', re.S)
CATALOGUE_ROW = re.compile(r'\{\s*"([a-z][A-Za-z0-9]*(?:\.[A-Za-z0-9]+)+)"\s*,\s*' + STRING + r'\s*,\s*((?:' +
                           STRING + r'\s*)+),', re.S)
# A call handing the parameters on, and the key that follows them: `text_param(params, "name")`.
KEY_AFTER = r'(?<![\w.>])\*?{p}\s*,\s*"([A-Za-z_][A-Za-z0-9_]*)"'
KEY_MEMBER = r'(?<![\w.>]){p}\s*(?:\.|->)\s*(?:contains|find|value|at|count)\s*\(\s*"([A-Za-z_][A-Za-z0-9_]*)"'
KEY_INDEX = r'(?<![\w.>]){p}\s*\[\s*"([A-Za-z_][A-Za-z0-9_]*)"\s*\](?!\s*=[^=])'
# A copy of the parameters handed on in their place: `json::Json copy = params;`.
COPY = r'\bJson\s+(\w+)\s*=\s*(?:{p}\s*;|{p}\.is_object\(\)\s*\?\s*{p}\s*:)'
CALL = re.compile(r'\b([A-Za-z_]\w*)\s*(?:<[^;(){}]*>)?\s*\(')
JSON_PARAM = re.compile(r'(?:const\s+)?(?:json::)?Json\s*&\s*(\w+)')


# Keys the pattern sees read where they are not: each typed create row hands its parameters to
# node.create, which reads these only for other layer types.
_NOT_TYPED = {'type', 'text', 'characters', 'path', 'points', 'closed'}
NOT_READ = {
    'shape.rectangle': _NOT_TYPED,
    'shape.ellipse': _NOT_TYPED,
    'shape.polygon': _NOT_TYPED,
    'shape.star': _NOT_TYPED,
    'shape.line': _NOT_TYPED | {'height'},
    'shape.arrow': _NOT_TYPED | {'height'},
    'text.create': _NOT_TYPED - {'text', 'characters'},
    'vector.create': _NOT_TYPED - {'path', 'points', 'closed'},
    'frame.create': _NOT_TYPED,
    # The pattern given replaces any colour.
    'fill.pattern': {'color'},
    # Read for PDF only.
    'file.exportSvg': {'bleed'},
}


def strip_comments(text):
    literal = r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\''
    return re.sub(r'(' + literal + r')|//[^\n]*|/\*.*?\*/', lambda m: m.group(1) or '', text, flags=re.S)


def unquote(literals):
    return ''.join(bytes(m[1:-1], 'utf-8').decode('unicode_escape') for m in re.findall(STRING, literals))


def body_from(text, open_brace, pair='{}'):
    depth = 0
    i = open_brace
    while i < len(text):
        c = text[i]
        if c == '"':
            i += 1
            while i < len(text) and text[i] != '"':
                i += 2 if text[i] == '\\' else 1
        elif c == "'":
            i += 1
            while i < len(text) and text[i] != "'":
                i += 2 if text[i] == '\\' else 1
        elif c == pair[0]:
            depth += 1
        elif c == pair[1]:
            depth -= 1
            if depth == 0:
                return text[open_brace:i + 1]
        i += 1
    return text[open_brace:]


def leading_object(d):
    """(body, rest) of the object that opens `d`, or None."""
    d = d.lstrip(' ')
    if not d.startswith('{'):
        return None
    depth = 0
    for i, c in enumerate(d):
        if c in '{([':
            depth += 1
        if c in '})]':
            depth -= 1
            if depth == 0:
                return d[1:i], d[i + 1:]
    return None


def described_names(description):
    """The same reading as engine/param_names.cpp's described_parameter_names; None when the
    description is no object (and so not checked)."""
    obj = leading_object(description)
    if obj is None:
        return None
    names = []
    while obj:
        add_names(obj[0], names)
        rest = obj[1].lstrip(' ')
        obj = leading_object(rest[1:]) if rest.startswith('|') else None
    return names


def add_names(body, names):
    depth = 0
    expect, in_value = True, False
    i = 0
    while i < len(body):
        c = body[i]
        if c in '{([':
            depth += 1
            expect = False
        elif c in '})]':
            depth = max(0, depth - 1)
        elif depth > 0:
            pass
        elif c == ',':
            expect, in_value = True, False
        elif c == ':':
            in_value, expect = True, False
        elif c in '|+' and not in_value:
            expect = True
        elif c in ' ?.':
            pass
        else:
            if expect and (c.isalpha() or c == '_'):
                m = re.match(r'[A-Za-z_][A-Za-z0-9_]*', body[i:])
                if m.group(0) not in names:
                    names.append(m.group(0))
                i += len(m.group(0)) - 1
            expect = False
        i += 1


def taken(names):
    """The keys the front ends accept: the names, and `id` beside `ids` (commands on layers take their
    targets from `ids`, else `id`, else the selection)."""
    return set(names) | ({'id'} if 'ids' in names else set())


def load_sources():
    sources = {}
    for folder in ('engine', 'json'):
        for dirpath, dirnames, filenames in os.walk(os.path.join(ROOT, folder)):
            dirnames[:] = [d for d in dirnames if d != 'tests']
            for f in filenames:
                if f.endswith(('.cpp', '.h')):
                    path = os.path.join(dirpath, f)
                    with open(path, encoding='utf-8') as fh:
                        sources[os.path.relpath(path, ROOT)] = strip_comments(fh.read())
    return sources


def index_functions(sources):
    """name -> [(Json parameter names in order, body)] for every definition taking a Json."""
    defs = {}
    head = re.compile(r'\b([A-Za-z_]\w*)\s*\(([^;{}()]*(?:\([^()]*\)[^;{}()]*)*)\)\s*(?:const\s*)?(?:->[^{;]*)?\{')
    for path, text in sources.items():
        for m in head.finditer(text):
            name, args = m.group(1), m.group(2)
            if name in ('if', 'for', 'while', 'switch', 'catch', 'return'):
                continue
            params = [a.strip() for a in split_args(args)]
            json_names = [(k, jm.group(1)) for k, a in enumerate(params) for jm in [JSON_PARAM.search(a)] if jm]
            if not json_names:
                continue
            defs.setdefault(name, []).append((path, json_names, body_from(text, m.end() - 1)))
    return defs


def split_args(args):
    out, depth, cur = [], 0, ''
    for c in args:
        if c in '<([{':
            depth += 1
        elif c in '>)]}':
            depth -= 1
        if c == ',' and depth == 0:
            out.append(cur)
            cur = ''
        else:
            cur += c
    if cur.strip():
        out.append(cur)
    return out


def definitions(defs, name, path):
    """A name defined in the caller's own file is that one (functions of anonymous namespaces share
    names across files); else every definition of it."""
    found = defs.get(name, [])
    own = [d for d in found if d[0] == path]
    return own or found


def keys_read(body, p, path, defs, seen, depth=0):
    keys = set()
    for pattern in (KEY_AFTER, KEY_MEMBER, KEY_INDEX):
        keys.update(re.findall(pattern.format(p=re.escape(p)), body))
    if depth > 12:
        return keys
    for copy in set(re.findall(COPY.format(p=re.escape(p)), body)):
        if copy != p:
            # A key the copy is given is the handler's, not the caller's.
            given = set(re.findall(r'(?<![\w.>])' + copy + r'\s*\[\s*"(\w+)"\s*\]\s*=[^=]', body))
            keys |= keys_read(body, copy, path, defs, seen, depth + 1) - given
    for m in CALL.finditer(body):
        name = m.group(1)
        args = [a.strip() for a in split_args(body_from(body, m.end() - 1, '()')[1:-1])]
        positions = [k for k, a in enumerate(args) if a in (p, '*' + p)]
        for callee_path, json_names, callee in definitions(defs, name, path):
            for k, callee_p in json_names:
                if k not in positions:
                    continue
                key = (name, k, callee_p, hash(callee))
                if key in seen:
                    continue
                seen.add(key)
                keys |= keys_read(callee, callee_p, callee_path, defs, seen, depth + 1)
    return keys


def main():
    sources = load_sources()
    defs = index_functions(sources)
    catalogue = {m.group(1): unquote(m.group(2))
                 for m in CATALOGUE_ROW.finditer(sources.get(os.path.join('engine', 'catalogue.cpp'), ''))}
    missing = []
    rows = 0
    for path, text in sorted(sources.items()):
        if not path.startswith('engine/cmd/'):
            continue
        for m in ROW.finditer(text):
            command, handler = m.group(1), m.group(4).strip()
            if re.fullmatch(FROM_CATALOGUE, m.group(3).strip()):
                if command not in catalogue:
                    missing.append(f'{path}: {command} takes its description from the catalogue, which has none')
                    continue
                description = catalogue[command]
            else:
                description = unquote(m.group(3))
            names = described_names(description)
            if names is None:
                continue  # not checked by the front ends either
            rows += 1
            if handler.endswith('{'):
                lam = JSON_PARAM.search(handler)
                if not lam:
                    continue
                bodies = [(lam.group(1), body_from(text, m.end(4) - 1))]
            else:
                name = re.sub(r'<.*', '', handler).strip().lstrip('&')
                bodies = [(jn[-1][1], b) for _, jn, b in definitions(defs, name, path)]
            read = set()
            for p, b in bodies:
                read |= keys_read(b, p, path, defs, set())
            for key in sorted(read - taken(names) - NOT_READ.get(command, set())):
                missing.append(f'{path}: {command} reads `{key}` (it describes {", ".join(names) or "none"})')
            if bodies and 'ids' in names and 'id' not in names and 'id' not in read:
                missing.append(f'{path}: {command} is told it takes `id` beside `ids` but never reads it')
    for line in missing:
        print(line)
    if rows < 100:
        print(f'only {rows} command rows found: the row pattern no longer matches', file=sys.stderr)
        return 2
    return 1 if missing else 0


if __name__ == '__main__':
    sys.exit(main())
