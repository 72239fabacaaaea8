#!/usr/bin/env python3
"""The interface's translation catalogues, from data/i18n/<code>.po to C++ tables.

  gen-catalogues.py generate <po-dir> <out-dir>
      writes catalogue_<code>.inc for every language: three arrays (interface texts, command labels,
      menu labels), each sorted by key as raw bytes.
  gen-catalogues.py check <repo-root>
      compares the English catalogue with the tr/tr_plural literals of the interface's sources (a
      literal without an entry, or an entry without a literal, fails), checks every other language's
      entries against the English ones (keys, placeholders, plural forms, kept names, the language's
      glossary in data/i18n/glossary/<code>.tsv, which holds every term of glossary/vocabulary.txt its
      entries use), that no two choices read the same in a language where their English differs (two
      folders of one menu, a folder and one of its rows, two options of one table of the sources) and
      prints the coverage of each language; a language of COMPLETE must cover every text, command label
      and menu label.
  gen-catalogues.py sync-english <repo-root>
      rewrites data/i18n/en.po from the sources' literals (keeping the English singular forms of
      plural entries it already has).

The PO subset: `msgctxt`, `msgid`, `msgid_plural`, `msgstr`, `msgstr[n]`, continuation lines and
comments. Context "cmd" holds command labels and "menu" menu labels, both keyed by command id; no
context holds interface texts keyed by their English wording. A plural entry's key is its
`msgid_plural` (the English `other` form); its `msgstr[i]` follow the language's forms in the order of
PLURAL_FORMS. An empty translation is no entry. A "#, same-forms" line before a plural entry says its
language's grammar gives the one form the other's wording ("{n} Treffer").
"""

import os
import re
import sys

LANGUAGES = ["en", "bn", "cs", "de", "es", "es-419", "fi", "fr", "id", "ja", "ka", "ko", "nl", "pl",
             "pt-BR", "ru", "sv", "tr", "zh-Hans"]

# The plural categories each language's forms give, in msgstr[n] order.
PLURAL_FORMS = {"cs": ["one", "few", "other"], "pl": ["one", "few", "many", "other"],
                "ru": ["one", "few", "many", "other"]}
for _c in ["id", "ja", "ko", "tr", "zh-Hans"]:
    PLURAL_FORMS[_c] = ["other"]


# A language that falls back to another before English.
FALLBACKS = {"es-419": "es"}

# Languages whose translation is finished: the check fails when one of them lacks an entry.
COMPLETE = ["bn", "cs", "de", "es", "fi", "fr", "id", "ja", "ka", "ko", "nl", "pl", "pt-BR", "ru", "sv", "tr",
            "zh-Hans"]

# Names that stay as they are in every language: where the English text has one, its translation has it.
KEPT_NAMES = ["PNG", "JPEG", "WebP", "SVG", "PDF", "sRGB", "Display P3", "CSS", "HTML", "React", "Leptos",
              "SwiftUI", "Compose", "JSON", "MCP", "WebAssembly", "URL", "Pelto", ".pelto", ".fig", ".svg"]

# Key names and shortcuts stay as the keyboard prints them.
KEY_NAMES = ["Esc", "Escape", "Enter", "Alt", "Option"]
SHORTCUT = re.compile(r"(?<![\w+])(?:(?:Ctrl|Shift|Alt|Cmd|⌘|⌥|⇧)\+)+\w+")

PLACEHOLDER = re.compile(r"\{[A-Za-z_][A-Za-z0-9_]*\}")


def plural_forms(code):
    return PLURAL_FORMS.get(code, ["one", "other"])


# Where the interface's texts are written.
SOURCE_DIRS = ["ui", "ui-support", "apps/brendosta"]
# Where the engine's tables and the importers' notes hold texts the interface shows: only their marked
# literals count there.
ENGINE_DIRS = ["engine", "format", "svg"]
# The menu model, whose menu paths ("View/Panels") are names the main menu shows.
MENU_MODEL = "engine/menu_model.cpp"
SKIP_PARTS = {"tests", "testing"}
SKIP_FILES = {"ui/widgets/translate.h", "ui/widgets/translate.cpp"}

MAX_PO_BYTES = 4 << 20


class PoError(Exception):
    pass


def unquote_po(text, where):
    if len(text) < 2 or text[0] != '"' or text[-1] != '"':
        raise PoError(f"{where}: expected a quoted text")
    body = text[1:-1]
    out = []
    i = 0
    while i < len(body):
        c = body[i]
        if c == "\\":
            if i + 1 >= len(body):
                raise PoError(f"{where}: a backslash ends the text")
            e = body[i + 1]
            out.append({"n": "\n", "t": "\t", '"': '"', "\\": "\\"}.get(e))
            if out[-1] is None:
                raise PoError(f"{where}: unknown escape \\{e}")
            i += 2
        elif c == '"':
            raise PoError(f"{where}: an unescaped quote")
        else:
            out.append(c)
            i += 1
    return "".join(out)


def parse_po(path):
    """Entries as dicts: ctxt, id, plural (or None), strs (index -> text)."""
    with open(path, "rb") as f:
        data = f.read(MAX_PO_BYTES + 1)
    if len(data) > MAX_PO_BYTES:
        raise PoError(f"{path}: larger than {MAX_PO_BYTES} bytes")
    lines = data.decode("utf-8").split("\n")
    entries = []
    cur = None
    field = None
    flags = set()  # of the "#," line before the next entry

    def finish():
        nonlocal cur
        if cur is not None:
            if cur.get("id") is None:
                raise PoError(f"{path}: an entry without msgid")
            entries.append(cur)
        cur = None

    for n, raw in enumerate(lines, 1):
        line = raw.strip()
        where = f"{path}:{n}"
        if line.startswith("#,"):
            flags |= {f.strip() for f in line[2:].split(",") if f.strip()}
            continue
        if not line or line.startswith("#"):
            continue
        m = re.match(r'^(msgctxt|msgid_plural|msgid|msgstr(?:\[(\d+)\])?)\s+(".*")$', line)
        if m:
            key, index, text = m.group(1), m.group(2), unquote_po(m.group(3), where)
            if key == "msgctxt" or (key == "msgid" and cur is not None and "id" in cur):
                finish()
            if cur is None:
                cur = {"flags": flags}
                flags = set()
            if key == "msgctxt":
                cur["ctxt"] = text
                field = ("ctxt",)
            elif key == "msgid":
                cur["id"] = text
                field = ("id",)
            elif key == "msgid_plural":
                cur["plural"] = text
                field = ("plural",)
            else:
                i = int(index) if index is not None else -1
                cur.setdefault("strs", {})
                if i in cur["strs"]:
                    raise PoError(f"{where}: msgstr[{i}] twice")
                cur["strs"][i] = text
                field = ("strs", i)
            continue
        if line.startswith('"') and cur is not None and field is not None:
            text = unquote_po(line, where)
            if field[0] == "strs":
                cur["strs"][field[1]] += text
            else:
                cur[field[0]] += text
            continue
        raise PoError(f"{where}: not a line of the PO subset")
    finish()
    return [e for e in entries if not (e["id"] == "" and e.get("ctxt") is None)]  # the header


def language_entries(code, entries, where):
    """(texts, command labels, menu labels): dicts key -> single text or {category: text}."""
    texts, cmd, menu = {}, {}, {}
    forms = plural_forms(code)
    for e in entries:
        ctxt = e.get("ctxt")
        strs = e.get("strs", {})
        if ctxt not in (None, "cmd", "menu"):
            raise PoError(f"{where}: unknown context {ctxt!r}")
        target = texts if ctxt is None else cmd if ctxt == "cmd" else menu
        if e.get("plural") is not None:
            if ctxt is not None:
                raise PoError(f"{where}: label {e['id']!r} has plural forms")
            key = e["plural"]
            if code == "en":
                value = {"one": e["id"], "other": e["plural"]}
            else:
                value = {}
                for i, text in strs.items():
                    if i < 0 or i >= len(forms):
                        raise PoError(f"{where}: {key!r}: msgstr[{i}] is not a form of {code}")
                    if text:
                        value[forms[i]] = text
                if not value:
                    continue
                if "other" not in value:
                    raise PoError(f"{where}: {key!r} lacks its other form")
        else:
            key = e["id"]
            if set(strs) - {-1}:
                raise PoError(f"{where}: {key!r}: msgstr[n] without msgid_plural")
            value = strs.get(-1, "")
            if code == "en" and ctxt is None:
                value = value or key
            if not value:
                continue
        if key in target:
            raise PoError(f"{where}: {key!r} twice")
        if isinstance(value, dict) and "same-forms" in e.get("flags", ()):
            value["same-forms"] = True
        target[key] = value
    return texts, cmd, menu


def load_language(po_dir, code):
    path = os.path.join(po_dir, f"{code}.po")
    return language_entries(code, parse_po(path), path)


def cxx_string(text):
    out = ['"']
    for ch in text:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ch == "?":
            out.append("\\?")  # no trigraphs
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def byte_key(item):
    return item[0].encode("utf-8")


def cxx_array(name, table):
    rows = []
    for key, value in sorted(table.items(), key=byte_key):
        if isinstance(value, dict):
            mask = (1 if "one" in value else 0) | (2 if "few" in value else 0) | (4 if "many" in value else 0)
            rows.append("    {%s, %s, %s, %s, %s, %d, true}," % (
                cxx_string(key), cxx_string(value["other"]), cxx_string(value.get("one", "")),
                cxx_string(value.get("few", "")), cxx_string(value.get("many", "")), mask))
        else:
            rows.append("    {%s, %s, {}, {}, {}, 0, false}," % (cxx_string(key), cxx_string(value)))
    body = "\n".join(rows)
    return (f"inline constexpr std::array<CatalogEntry, {len(rows)}> {name}{{{{\n{body}\n}}}};\n"
            if rows else f"inline constexpr std::array<CatalogEntry, 0> {name}{{}};\n")


def ident(code):
    return code.replace("-", "_")


def generate(po_dir, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    for code in LANGUAGES:
        texts, cmd, menu = load_language(po_dir, code)
        i = ident(code)
        content = (f"// Generated by scripts/gen-catalogues.py from data/i18n/{code}.po: do not edit.\n"
                   + cxx_array(f"kTexts_{i}", texts) + cxx_array(f"kCommandLabels_{i}", cmd)
                   + cxx_array(f"kMenuLabels_{i}", menu))
        path = os.path.join(out_dir, f"catalogue_{ident(code)}.inc")
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            f.write(content)
        os.replace(path + ".tmp", path)


# ---- Literals of the sources

CXX_LITERAL = r'(?:u8)?"(?:[^"\\\n]|\\.)*"'
# A kept text is declared as KeptText name{"…"} (one to a declaration) or made as KeptText("…").
CALL = re.compile(r'\b(tr|tr_or_key|tr_owned|tr_format|tr_capitalised|tr_plural|tr_key|KeptText(?:\s+\w+)?)[({]\s*((?:'
                  + CXX_LITERAL
                  + r'\s*)+)(,\s*((?:' + CXX_LITERAL + r'\s*)+))?')

# A choice of two literals: tr(flag ? "A" : "B").
TERNARY = re.compile(r'\b(tr|tr_or_key|tr_owned|tr_capitalised|tr_key)\([^;()"]*\?\s*(' + CXX_LITERAL + r')\s*:\s*('
                     + CXX_LITERAL + r')\s*\)')


# A text of an engine table the interface shows: interface_text("Mobile app").
ENGINE_MARK = re.compile(r'\binterface_text\(\s*((?:' + CXX_LITERAL + r'\s*)+)\)')
MENU_ROW = re.compile(r'\{"([^"\n]*)",\s*"(?:[^"\\\n]|\\.)*",\s*"[^"\n]*"\}')


def decode_cxx(literals):
    out = []
    for lit in re.findall(CXX_LITERAL, literals):
        body = lit[lit.index('"') + 1:-1]
        i = 0
        while i < len(body):
            c = body[i]
            if c != "\\":
                out.append(c)
                i += 1
                continue
            e = body[i + 1]
            if e == "u":
                out.append(chr(int(body[i + 2:i + 6], 16)))
                i += 6
            elif e == "U":
                out.append(chr(int(body[i + 2:i + 10], 16)))
                i += 10
            elif e == "x":
                m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
                out.append(chr(int(m.group(0), 16)))
                i += 2 + len(m.group(0))
            else:
                out.append({"n": "\n", "t": "\t", '"': '"', "\\": "\\", "'": "'", "?": "?"}[e])
                i += 2
    return "".join(out)


def strip_comments(text):
    # Line and block comments out, literals kept (a "//" inside a literal stays).
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == '"':
            m = re.match(r'"(?:[^"\\\n]|\\.)*"', text[i:])
            if m:
                out.append(m.group(0))
                i += len(m.group(0))
                continue
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            continue
        if c == "'":
            m = re.match(r"'(?:[^'\\\n]|\\.)*'", text[i:])
            if m:
                out.append(m.group(0))
                i += len(m.group(0))
                continue
        out.append(c)
        i += 1
    return "".join(out)


def source_files(root, dirs):
    for d in dirs:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, d)):
            dirnames[:] = sorted(x for x in dirnames if x not in SKIP_PARTS)
            for name in sorted(filenames):
                if name.endswith((".cpp", ".h")):
                    path = os.path.join(dirpath, name)
                    yield path, os.path.relpath(path, root)


def engine_literals(root, found):
    """The marked texts of the engine's tables and the names of the menu model's menu paths."""
    for path, rel in source_files(root, ENGINE_DIRS):
        with open(path, encoding="utf-8") as f:
            text = strip_comments(f.read())
        for m in ENGINE_MARK.finditer(text):
            found.setdefault(decode_cxx(m.group(1)), (None, f"{rel}:{text.count(chr(10), 0, m.start()) + 1}"))
        if rel == MENU_MODEL:
            for m in MENU_ROW.finditer(text):
                for name in decode_cxx(f'"{m.group(1)}"').split("/"):
                    if name:
                        found.setdefault(name, (None, f"{rel}:{text.count(chr(10), 0, m.start()) + 1}"))


def source_literals(root):
    """key -> (one form or None, first place)."""
    found = {}
    for d in SOURCE_DIRS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, d)):
            dirnames[:] = sorted(x for x in dirnames if x not in SKIP_PARTS)
            for name in sorted(filenames):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                if rel in SKIP_FILES:
                    continue
                with open(path, encoding="utf-8") as f:
                    text = strip_comments(f.read())
                for m in TERNARY.finditer(text):
                    line = text.count("\n", 0, m.start()) + 1
                    for lit in (m.group(2), m.group(3)):
                        found.setdefault(decode_cxx(lit), (None, f"{rel}:{line}"))
                for m in CALL.finditer(text):
                    fn, first, second = m.group(1), decode_cxx(m.group(2)), m.group(4)
                    line = text.count("\n", 0, m.start()) + 1
                    where = f"{rel}:{line}"
                    if fn == "tr_plural" and second is not None:
                        # The two-form call: the singular, then the plural that is the key.
                        key, one = decode_cxx(second), first
                    else:
                        key, one = first, None
                    if fn == "tr_plural":
                        prev = found.get(key)
                        found[key] = (one if one is not None else (prev[0] if prev else ""), where)
                    elif key not in found:
                        found[key] = (None, where)
    engine_literals(root, found)
    return found


def po_quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\t", "\\t") + '"'


def sync_english(root):
    po = os.path.join(root, "data", "i18n", "en.po")
    texts, _, _ = load_language(os.path.dirname(po), "en")
    literals = source_literals(root)
    lines = ["# English: the interface's own texts, gathered from the sources by",
             "# scripts/gen-catalogues.py sync-english. A plural entry's msgid is the singular.", ""]
    for key, (one, where) in sorted(literals.items(), key=lambda kv: kv[0].encode("utf-8")):
        lines.append(f"#: {where}")
        if one is not None:
            known = texts.get(key)
            singular = one or (known["one"] if isinstance(known, dict) else key)
            lines += [f"msgid {po_quote(singular)}", f"msgid_plural {po_quote(key)}", 'msgstr[0] ""',
                      'msgstr[1] ""', ""]
        else:
            lines += [f"msgid {po_quote(key)}", 'msgstr ""', ""]
    with open(po + ".tmp", "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    os.replace(po + ".tmp", po)


def english_labels(root):
    """(command id -> label, command id -> menu label where the menu's wording differs), no trailing "…"."""
    with open(os.path.join(root, "engine", "catalogue.cpp"), encoding="utf-8") as f:
        cmd = {i: decode_cxx(f'"{label}"').removesuffix("…") for i, label in re.findall(
            r'^\s*\{"([a-z][\w.-]*)",\s*"((?:[^"\\\n]|\\.)*)"', f.read(), re.M)}
    with open(os.path.join(root, "engine", "menu_model.cpp"), encoding="utf-8") as f:
        rows = re.findall(r'\{"[^"\n]*",\s*"((?:[^"\\\n]|\\.)*)",\s*"([a-z][\w.-]*)"\}', f.read())
    menu = {}
    for label, i in rows:
        label = decode_cxx(f'"{label}"').removesuffix("…")
        if cmd.get(i) != label:
            menu[i] = label
    return cmd, menu


def load_glossary(path):
    """[(english, word pattern, stems)]; a missing file is an empty glossary."""
    if not os.path.exists(path):
        return []
    rows = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if len(cells) != 3 or not all(c.strip() for c in cells):
                raise PoError(f"{path}:{n}: expected english<TAB>translation<TAB>stem")
            english, translation, stem = (c.strip() for c in cells)
            # A term with two senses ("fill": the paint, and filling a container) gives a stem for each,
            # split by "|"; the first is the translation's.
            stems = tuple(x.strip() for x in stem.split("|"))
            if not all(stems) or stems[0].casefold() not in translation.casefold():
                raise PoError(f"{path}:{n}: the stem {stems[0]!r} is not in {translation!r}")
            word = re.compile(r"(?<![\w-])" + re.escape(english) + r"(?:s|es)?(?![\w-])", re.IGNORECASE)
            rows.append((english, word, stems))
    return rows


def load_vocabulary(path):
    """The English terms every glossary must hold where its catalogue uses them."""
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def glossary_gaps(code, vocabulary, glossary, sources):
    """The vocabulary's terms that the language's entries (their English `sources`) use and its glossary
    lacks, each with one entry that uses it."""
    have = {english.casefold() for english, _, _ in glossary}
    gaps = []
    for term in vocabulary:
        if term.casefold() in have:
            continue
        word = re.compile(r"(?<![\w-])" + re.escape(term) + r"(?:s|es)?(?![\w-])", re.IGNORECASE)
        used = next((s for s in sources if word.search(re.sub(r"\{[^{}]*\}|`[^`]*`", " ", shown_english(s)))),
                    None)
        if used is not None:
            gaps.append(f"{code}: the catalogue uses {term!r} ({used!r}) and glossary/{code}.tsv lacks it")
    return gaps


def placeholders(text):
    return sorted(PLACEHOLDER.findall(text))


# Names that are English verbs too: opening a text ("React to comment"), they are the verb.
VERB_NAMES = {"React", "Compose", "Enter"}


def kept_names(text):
    found = []
    found += SHORTCUT.findall(text)
    for name in KEPT_NAMES + KEY_NAMES:
        pattern = (r"(?<![\w.])" if name[0].isalnum() else r"(?<!\w)") + re.escape(name) + r"(?!\w)"
        if any(m.start() > 0 or name not in VERB_NAMES for m in re.finditer(pattern, text)):
            found.append(name)
    return found


def shown_english(text):
    # A context after a bar ("Fill|sizing") is for translators and never shows.
    return text.split("|", 1)[0] if re.fullmatch(r"[^|]+\|[a-z ]+", text) else text


def translation_problems(code, key, english, value, glossary):
    """What is wrong with one translation (english and value: a text or {category: text})."""
    where = f"{code}.po: {key!r}"
    problems = []
    if isinstance(value, dict):
        forms = plural_forms(code)
        missing = [c for c in forms if c not in value]
        if missing:
            problems.append(f"{where}: lacks the plural forms {', '.join(missing)}")
        if "one" in value and "other" in value and value["one"] == value["other"] \
                and english["one"] != english["other"] and not value.get("same-forms"):
            problems.append(f"{where}: the one form is the other form")
        pairs = []
        for category, text in value.items():
            if category == "same-forms":
                continue
            source = english["one"] if category == "one" else english["other"]
            # An English singular that spells out "1" leaves the count's placeholder to the translation.
            if category == "one" and "{n}" not in source:
                pairs.append((source, text, {"{n}"}))
            else:
                pairs.append((source, text, set()))
    else:
        pairs = [(english, value, set())]
    for source, text, optional in pairs:
        source = shown_english(source)
        want = [p for p in placeholders(source) if p not in optional]
        got = [p for p in placeholders(text) if p not in optional]
        if want != got:
            problems.append(f"{where}: placeholders {got} where the English has {want}")
        for name in kept_names(source):
            if name not in text:
                problems.append(f"{where}: {name!r} is kept as it is, the translation lacks it")
        # Placeholders and code in backticks are no English words.
        words = re.sub(r"\{[^{}]*\}|`[^`]*`", " ", source)
        for term, word, stems in glossary:
            if word.search(words) and not any(x.casefold() in text.casefold() for x in stems):
                problems.append(f"{where}: {term!r} is translated with {' or '.join(map(repr, stems))} (glossary)")
    return problems


# ---- Choices that must read apart

# An initializer of a table: `... kName[] = {` or `std::array<...> name = {{`.
TABLE_START = re.compile(r'\b(?:constexpr|const)\b[^;{}()]*?(?:\barray\b[^;{}()=]*|\[\d*\])\s*=\s*\{')
TABLE_TEXT = re.compile(r'\b(?:i18n::)?(tr_key|tr|interface_text|KeptText)\(\s*(' + CXX_LITERAL + r')\s*\)')


def table_end(text, start):
    """The index past the brace that closes the one at `start`; literals and characters skipped."""
    depth = 0
    i = start
    while i < len(text):
        c = text[i]
        if c in "\"'":
            m = re.match(r'"(?:[^"\\\n]|\\.)*"' if c == '"' else r"'(?:[^'\\\n]|\\.)*'", text[i:])
            i += len(m.group(0)) if m else 1
            continue
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return len(text)


def option_tables(root):
    """[(place, [english keys])]: the texts each table of the sources lists, one option a text."""
    tables = []
    for path, rel in list(source_files(root, SOURCE_DIRS)) + list(source_files(root, ENGINE_DIRS)):
        if rel in SKIP_FILES:
            continue
        with open(path, encoding="utf-8") as f:
            text = strip_comments(f.read())
        for m in TABLE_START.finditer(text):
            body = text[m.end() - 1:table_end(text, m.end() - 1)]
            keys = []
            for t in TABLE_TEXT.finditer(body):
                key = decode_cxx(t.group(2))
                if key not in keys:
                    keys.append(key)
            if len(keys) > 1:
                tables.append((f"{rel}:{text.count(chr(10), 0, m.start()) + 1}", keys))
    return tables


def menu_rows(root):
    """The main menu's rows: (folder path, English label, command id)."""
    with open(os.path.join(root, MENU_MODEL), encoding="utf-8") as f:
        text = strip_comments(f.read())
    return [(decode_cxx(f'"{p}"'), decode_cxx(f'"{label}"'), i) for p, label, i in re.findall(
        r'\{"([^"\n]*)",\s*"((?:[^"\\\n]|\\.)*)",\s*"([^"\n]*)"\}', text) if label != "-"]


def same_readings(code, where, choices):
    """Two choices of `choices` ([(english, shown)]) that read alike while their English differs."""
    problems = []
    for i, (english_a, shown_a) in enumerate(choices):
        for english_b, shown_b in choices[i + 1:]:
            if shown_a.casefold() == shown_b.casefold() and english_a.casefold() != english_b.casefold():
                problems.append(f"{code}.po: {where}: {english_a!r} and {english_b!r} both read {shown_a!r}")
    return problems


def choice_collisions(code, lookup, label_lookup, tables, rows):
    """`lookup` (English text -> shown text) and `label_lookup` (command id, English label -> shown label)
    of one language; the problems of choices that read alike."""
    problems = []
    folders = sorted({p for p, _, _ in rows})
    paths = set()
    for p in folders:
        parts = p.split("/")
        for n in range(1, len(parts) + 1):
            paths.add("/".join(parts[:n]))
    # What each folder lists: its subfolders and its rows.
    content = {}
    for p in sorted(paths):
        parent, _, name = p.rpartition("/")
        content.setdefault(parent, []).append((name, lookup(name)))
    for p, label, i in rows:
        english = label.removesuffix("\u2026")
        shown = (label_lookup(i, label) if i else lookup(label)).removesuffix("\u2026")
        content.setdefault(p, []).append((english, shown))
    for p, choices in sorted(content.items()):
        where = f"the menu {p!r}" if p else "the main menu's folders"
        problems += same_readings(code, where, choices)
        if p:
            name = p.rpartition("/")[2]
            problems += same_readings(code, f"the menu {p!r} and its rows",
                                      [(name, lookup(name))] + [c for c in choices if c[0] != name])
    for where, keys in tables:
        problems += same_readings(code, f"the options of {where}", [(shown_english(k), lookup(k)) for k in keys])
    return problems


def check(root):
    po_dir = os.path.join(root, "data", "i18n")
    problems = []
    english, en_cmd, en_menu = load_language(po_dir, "en")
    if en_cmd or en_menu:
        problems.append("en.po: English labels are the callers' defaults, not catalogue entries")
    literals = source_literals(root)
    for key, (one, where) in sorted(literals.items()):
        if key not in english:
            problems.append(f"{where}: {key!r} has no entry in en.po (run sync-english)")
        elif (one is not None) != isinstance(english[key], dict):
            problems.append(f"{where}: {key!r} is plural in one of the sources and en.po only")
        elif one and english[key]["one"] != one:
            problems.append(f"{where}: {key!r}: the singular differs from en.po's")
    for key in sorted(english):
        if key not in literals:
            problems.append(f"en.po: {key!r} is no text of the sources (run sync-english)")
    label_cmd, label_menu = english_labels(root)
    # A menu row of a command with no label of its own gives the command's label too.
    all_cmd = dict(label_cmd)
    for key, label in label_menu.items():
        all_cmd.setdefault(key, label)

    def share(have, total):
        return 100.0 * have / total if total else 100.0

    print(f"{'language':10} {'texts':>12} {'plural':>6} {'commands':>12} {'menus':>11}")
    plural_en = sum(1 for v in english.values() if isinstance(v, dict))
    print(f"{'en':10} {len(english):5} 100.0% {plural_en:6} {len(all_cmd):5} 100.0% {len(label_menu):4} 100.0%")
    vocabulary = load_vocabulary(os.path.join(po_dir, "glossary", "vocabulary.txt"))
    tables = option_tables(root)
    rows = menu_rows(root)
    loaded = {}
    for code in LANGUAGES[1:]:
        try:
            texts, cmd, menu = load_language(po_dir, code)
            glossary = load_glossary(os.path.join(po_dir, "glossary", f"{code}.tsv"))
        except PoError as e:
            problems.append(str(e))
            continue
        loaded[code] = (texts, cmd, menu)
        fallback = loaded.get(FALLBACKS.get(code), ({}, {}, {}))

        def lookup(key, texts=texts, fallback=fallback):
            value = texts.get(key, fallback[0].get(key))
            if isinstance(value, dict):
                value = value["other"]
            return value if value is not None else shown_english(key)

        def label_lookup(i, default, cmd=cmd, menu=menu, fallback=fallback):
            for table in (menu, cmd, fallback[2], fallback[1]):
                if i in table:
                    return table[i]
            return default

        problems += choice_collisions(code, lookup, label_lookup, tables, rows)
        sources = []
        for key, value in texts.items():
            if key in english:
                sources += list(english[key].values()) if isinstance(english[key], dict) else [english[key]]
        sources += [all_cmd[k] for k in cmd if k in all_cmd] + [label_menu[k] for k in menu if k in label_menu]
        problems += glossary_gaps(code, vocabulary, glossary, sources)
        for key, value in texts.items():
            if key not in english:
                problems.append(f"{code}.po: {key!r} is no English text")
            elif isinstance(value, dict) != isinstance(english[key], dict):
                problems.append(f"{code}.po: {key!r} is plural in one language only")
            else:
                problems += translation_problems(code, key, english[key], value, glossary)
        for table, source, kind in ((cmd, all_cmd, "command label"), (menu, label_menu, "menu label")):
            for key, value in table.items():
                if key not in source:
                    problems.append(f"{code}.po: {key!r} has no English {kind}")
                else:
                    problems += translation_problems(code, key, source[key], value.removesuffix("…"), glossary)
        for key in menu:
            if key not in cmd:
                problems.append(f"{code}.po: the menu label of {key!r} has no command label")
        have_texts = sum(1 for k in texts if k in english)
        have_cmd = sum(1 for k in cmd if k in all_cmd)
        have_menu = sum(1 for k in menu if k in label_menu)
        plural = sum(1 for v in texts.values() if isinstance(v, dict))
        print(f"{code:10} {have_texts:5} {share(have_texts, len(english)):5.1f}% {plural:6} "
              f"{have_cmd:5} {share(have_cmd, len(all_cmd)):5.1f}% {have_menu:4} {share(have_menu, len(label_menu)):5.1f}%")
        if code in COMPLETE:
            for kind, have, source in (("texts", texts, english), ("command labels", cmd, all_cmd),
                                       ("menu labels", menu, label_menu)):
                lacking = sorted(k for k in source if k not in have)
                if lacking:
                    problems.append(f"{code}.po: complete, but lacks {len(lacking)} {kind}, e.g. {lacking[0]!r}")
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


def main(argv):
    try:
        if len(argv) == 4 and argv[1] == "generate":
            generate(argv[2], argv[3])
            return 0
        if len(argv) == 3 and argv[1] == "check":
            return check(argv[2])
        if len(argv) == 3 and argv[1] == "sync-english":
            sync_english(argv[2])
            return 0
    except PoError as e:
        print(e, file=sys.stderr)
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
