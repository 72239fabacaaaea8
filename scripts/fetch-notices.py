#!/usr/bin/env python3
"""Reproduces data/notices/licences/: the full text of every licence data/notices/libraries.tsv names.

Each text is taken from where Debian keeps it for the package the programs are built with: the licence
paragraph of the package's machine-readable copyright file, the whole file where it is free-form, or
/usr/share/common-licenses. The Apache License is the program's own LICENSE-APACHE. Usage: scripts/fetch-notices.py [OUT_FOLDER]
"""

import os
import re
import sys

DOC = '/usr/share/doc'
COMMON = '/usr/share/common-licenses'
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# licence id -> (package, paragraph name) | ('common', file) | (package, None: from a line to the end
# of its block) | ('fonts', licence file of data/fonts, paragraph name)
SOURCES = {
    'MIT': ('libdeflate0', 'Expat'),
    'MIT-fmt': ('libfmt9', 'Expat with embedded exception'),
    'LGPL-2.1': ('common', 'LGPL-2.1'),
    'CC0-1.0': ('common', 'CC0-1.0'),
    'Zlib': ('zlib1g', 'Zlib'),
    'HarfBuzz': ('libharfbuzz0b', 'MIT'),
    'FTL': ('libfreetype6', 'FTL'),
    'fontconfig': ('libfontconfig1', ('Copyright © 2001,2003 Keith Packard', None)),
    'ICU': ('libicu72', 'MIT'),
    'BSD-3-Clause': ('libzstd1', 'BSD-3-clause'),
    'libpng': ('libpng16-16', 'libpng'),
    'IJG': ('libjpeg62-turbo', 'BSD-BY-LC-NE'),
    'libtiff': ('libtiff6', 'Hylafax'),
    'pixman': ('libpixman-1-0', ('Copyright 1987, 1988, 1989, 1998', None)),
    'BSL-1.0': ('libpolyclipping22', 'boost'),
    'AFL-2.1': ('libdbus-1-3', 'AFL-2.1'),
    'BSD-2-Clause': ('libjemalloc2', 'BSD-2-Clause'),
    'X11': ('libx11-6', ('The following is the', 'DEALINGS IN THE SOFTWARE.')),
    'GCC-exception-3.1': ('libstdc++6', ('GCC RUNTIME LIBRARY EXCEPTION', 'requirements of the license of GCC.')),
    'OFL-1.1': ('fonts', 'fonts-lato.txt', 'OFL-1.1'),
}


def paragraph(text, name):
    """The text of the stand-alone `License: name` paragraph of a Debian copyright file."""
    for m in re.finditer(r'^License:[ \t]*' + re.escape(name) + r'[ \t]*\n((?:[ \t].*\n?)+)', text, re.M):
        lines = m.group(1).rstrip('\n').split('\n')
        if lines[0].strip().startswith('Comment:') or len(lines) < 3:
            continue
        return '\n'.join('' if l.strip() == '.' else l[1:] if l.startswith(' ') else l.lstrip('\t')
                         for l in lines).strip() + '\n'
    raise SystemExit(f'no licence paragraph {name!r}')


def between(text, start, end):
    i = text.index(start)
    if end is None:
        j = text.find('\n\n\n', i)
        return text[i:j if j >= 0 else len(text)].strip() + '\n'
    return text[i:text.index(end, i) + len(end)].strip() + '\n'


def licence_text(source):
    if source[0] == 'common':
        return open(os.path.join(COMMON, source[1]), encoding='utf-8').read()
    if source[0] == 'fonts':
        return paragraph(open(os.path.join(ROOT, 'data/fonts/licences', source[1]), encoding='utf-8').read(),
                         source[2])
    text = open(os.path.join(DOC, source[0], 'copyright'), encoding='utf-8', errors='replace').read()
    if isinstance(source[1], tuple):
        return between(text, *source[1])
    return paragraph(text, source[1])


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'data/notices/licences')
    os.makedirs(out, exist_ok=True)
    for licence, source in SOURCES.items():
        with open(os.path.join(out, licence + '.txt'), 'w', encoding='utf-8') as f:
            f.write(licence_text(source))


if __name__ == '__main__':
    main()
