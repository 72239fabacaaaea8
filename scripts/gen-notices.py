#!/usr/bin/env python3
"""Writes the notices the programs carry as C++: the NOTICE list and the text of every licence it names.

usage: gen-notices.py SOURCE_ROOT OUT.cpp

NOTICE lists every library of data/notices/libraries.tsv and every font family of
data/fonts/manifest.tsv, each with its copyright line (a font's from its own name table) and licence; then comes one document per licence
named, from data/notices/licences/ (the fonts' own texts are the OFL's and the Apache License's).
"""

import csv
import re
import os
import sys

# The program's own licence documents come first; a third-party licence with the same text is not repeated.
OWN = {'Apache-2.0': 'LICENSE-APACHE'}


def rows(path):
    with open(path, encoding='utf-8', newline='') as f:
        return list(csv.DictReader(f, delimiter='\t'))


# A font's tables are read only this far: every bundled font's name table lies well inside it.
MAX_FONT_BYTES = 64 << 20


def name_table_copyright(font_file):
    """The copyright notice of a font's own name table (name ID 0): the Windows English record first, then
    any Unicode record, then a Macintosh Roman one; None when the font has none."""
    with open(font_file, 'rb') as f:
        data = f.read(MAX_FONT_BYTES)

    def u16(at):
        if at + 2 > len(data):
            raise SystemExit(f'{font_file}: cut short')
        return int.from_bytes(data[at:at + 2], 'big')

    def u32(at):
        return u16(at) << 16 | u16(at + 2)

    tables = u16(4)
    name = None
    for i in range(min(tables, 256)):
        at = 12 + 16 * i
        if data[at:at + 4] == b'name':
            name = u32(at + 8)
    if name is None:
        return None
    count, strings = u16(name + 2), name + u16(name + 4)
    found = {}
    for i in range(min(count, 4096)):
        at = name + 6 + 12 * i
        platform, encoding, language, name_id = u16(at), u16(at + 2), u16(at + 4), u16(at + 6)
        length, offset = u16(at + 8), u16(at + 10)
        if name_id != 0:
            continue
        raw = data[strings + offset:strings + offset + length]
        if platform == 3 and encoding in (0, 1, 10):
            found.setdefault(0 if language == 0x409 else 1, raw.decode('utf-16-be', 'replace'))
        elif platform == 0:
            found.setdefault(2, raw.decode('utf-16-be', 'replace'))
        elif platform == 1 and encoding == 0:
            found.setdefault(3, raw.decode('mac_roman', 'replace'))
    if not found:
        return None
    return ' '.join(found[min(found)].split())


def font_copyright(font_files):
    """A family's copyright: the distinct name-ID-0 notices of its files, in the manifest's order."""
    lines = []
    for path in font_files:
        line = name_table_copyright(path)
        if line is None:
            raise SystemExit(f'{path}: the font has no copyright notice in its name table')
        if line not in lines:
            lines.append(line)
    return ' '.join(lines)


def holder(copyright):
    """A copyright line as the notice prints it: naming itself a copyright, without a closing stop."""
    text = copyright.rstrip('.').strip()
    if not re.search(r'copyright|\(c\)|written', text, re.I):
        text = 'Copyright ' + text
    return text


def notice(root):
    libraries = rows(os.path.join(root, 'data/notices/libraries.tsv'))
    files, licence_of = {}, {}
    for r in rows(os.path.join(root, 'data/fonts/manifest.tsv')):
        files.setdefault(r['family'], []).append(os.path.join(root, 'data/fonts', r['file']))
        licence_of.setdefault(r['family'], r['licence'])
    fonts = {family: (font_copyright(paths), licence_of[family]) for family, paths in files.items()}
    lines = [
        'Pelto (package vantrel-pelto)', '',
        'This copy of the program contains code from the libraries below and carries the fonts below, each '
        'used under its own licence. The full text of every licence named follows this notice.', '',
        'Libraries', ''
    ]
    licences = []
    for r in libraries:
        lines.append(f'- {r["name"]}. {holder(r["copyright"])}. Licence: {r["licence"]}.')
        licences.append(r['licence'])
    lines += ['', 'Fonts', '']
    for family in sorted(fonts):
        copyright, licence = fonts[family]
        lines.append(f'- {family}. {holder(copyright)}. Licence: {licence}.')
        licences.append(licence)
    return '\n'.join(lines), sorted(set(licences))


def literal(text):
    delimiter = 'pelto_notice'
    if ')' + delimiter + '"' in text:
        raise SystemExit('a text holds the raw string delimiter')
    return f'R"{delimiter}({text}){delimiter}"'


def main():
    root, out = sys.argv[1], sys.argv[2]
    text, licences = notice(root)
    docs = []
    for licence in licences:
        if licence in OWN:
            continue
        with open(os.path.join(root, 'data/notices/licences', licence + '.txt'), encoding='utf-8') as f:
            docs.append((f'licences/{licence}.txt', f.read().rstrip('\n')))
    body = [
        '// Generated by scripts/gen-notices.py from data/notices/ and data/fonts/manifest.tsv.',
        '#include <array>', '', '#include "ui/dialogs/notices_data.h"', '', 'namespace brendosta::ui {',
        'namespace {', '', f'constexpr std::string_view kNotice = {literal(text)};', '',
        f'constexpr std::array<NoticeDocument, {len(docs)}> kLicences = {{{{'
    ]
    for title, doc in docs:
        body.append(f'    {{{literal(title)}, {literal(doc)}}},')
    body += [
        '}};', '', '}  // namespace', '', 'std::string_view third_party_notice() {', '    return kNotice;', '}',
        '', 'std::span<const NoticeDocument> third_party_licences() {', '    return kLicences;', '}', '',
        '}  // namespace brendosta::ui', ''
    ]
    content = '\n'.join(body)
    if not os.path.exists(out) or open(out, encoding='utf-8').read() != content:
        with open(out, 'w', encoding='utf-8') as f:
            f.write(content)


if __name__ == '__main__':
    main()
