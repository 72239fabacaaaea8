#!/usr/bin/env python3
"""The catalogue check's rules, each shown failing on a small repository of its own."""

import contextlib
import importlib.util
import io
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("gen", os.path.join(HERE, "..", "gen-catalogues.py"))
gen = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(gen)

SOURCE = '''
void draw() {
    tr("Add fill");
    tr("Export {name} as PNG");
    tr("Fill|sizing");
    tr_plural("{n} layer", "{n} layers", count);
    tr_plural("{n} match", "{n} matches", count);
}
// The ends a path may have: one list of options.
inline constexpr std::array<std::string_view, 3> kEnds = {i18n::tr_key("Round"), i18n::tr_key("Circle"),
                                                          i18n::tr_key("Fill|sizing")};
'''
COMMANDS = '''
    {"fill.add", "Add fill", "{}", true, 1},
    {"bool.union", "Union selection", "{}", true, 1},
'''
MENUS = '''
    {"Object", "Union", "bool.union"},
    {"Edit/Copy as", "Copy as text", "edit.copyAsText"},
'''
# An engine table's texts the interface shows, marked where they are defined.
TEMPLATES = '''
    {"landing-page", interface_text("Landing page"), "1440 \\u00d7 960"},
'''
GLOSSARY = "# english\ttranslation\tstem\nlayer\tEbene\tEbene\nfill\tFüllung\tFüll\n"

GOOD = '''# German
msgid "Add fill"
msgstr "Füllung hinzufügen"

msgid "Export {name} as PNG"
msgstr "{name} als PNG exportieren"

msgid "Fill|sizing"
msgstr "Füllen"

msgid "Round"
msgstr "Rund"

msgid "Circle"
msgstr "Kreis"

msgid "{n} layer"
msgid_plural "{n} layers"
msgstr[0] "{n} Ebene"
msgstr[1] "{n} Ebenen"

#, same-forms
msgid "{n} match"
msgid_plural "{n} matches"
msgstr[0] "{n} Treffer"
msgstr[1] "{n} Treffer"

msgid "Copy as"
msgstr "Kopieren als"

msgid "Edit"
msgstr "Bearbeiten"

msgid "Landing page"
msgstr "Zielseite"

msgid "Object"
msgstr "Objekt"

msgctxt "cmd"
msgid "bool.union"
msgstr "Auswahl vereinigen"

msgctxt "cmd"
msgid "fill.add"
msgstr "Füllung hinzufügen"

msgctxt "cmd"
msgid "edit.copyAsText"
msgstr "Als Text kopieren"

msgctxt "menu"
msgid "bool.union"
msgstr "Vereinigen"

msgctxt "menu"
msgid "edit.copyAsText"
msgstr "Als Text kopieren"
'''


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


class CheckRules(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        write(self.root, "ui/panel.cpp", SOURCE)
        write(self.root, "engine/catalogue.cpp", COMMANDS)
        write(self.root, "engine/menu_model.cpp", MENUS)
        write(self.root, "engine/templates/templates.cpp", TEMPLATES)
        for code in gen.LANGUAGES:
            write(self.root, f"data/i18n/{code}.po", "")
        gen.sync_english(self.root)
        write(self.root, "data/i18n/glossary/de.tsv", GLOSSARY)
        self.complete = gen.COMPLETE
        gen.COMPLETE = []

    def tearDown(self):
        gen.COMPLETE = self.complete
        self.tmp.cleanup()

    def run_check(self, german):
        write(self.root, "data/i18n/de.po", german)
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            rc = gen.check(self.root)
        return rc, out.getvalue(), err.getvalue()

    def test_a_sound_catalogue_passes_and_counts_its_coverage(self):
        gen.COMPLETE = ["de"]
        rc, out, err = self.run_check(GOOD)
        self.assertEqual((rc, err), (0, ""))
        row = next(line for line in out.splitlines() if line.startswith("de "))
        self.assertEqual(row.split(), ["de", "11", "100.0%", "2", "3", "100.0%", "2", "100.0%"])

    def test_the_engines_marked_texts_and_menu_folders_are_collected(self):
        found = gen.source_literals(self.root)
        for text in ["Landing page", "Object", "Edit", "Copy as"]:
            self.assertIn(text, found)
        # Unmarked literals of the engine are no interface texts.
        self.assertNotIn("landing-page", found)
        self.assertNotIn("1440 \u00d7 960", found)

    def test_a_vocabulary_term_the_catalogue_uses_must_be_in_its_glossary(self):
        write(self.root, "data/i18n/glossary/vocabulary.txt", "# terms\nfill\nstroke\n")
        rc, _, err = self.run_check(GOOD)
        self.assertEqual((rc, err), (0, ""))  # no entry uses "stroke"
        write(self.root, "data/i18n/glossary/de.tsv", "# english\ttranslation\tstem\nlayer\tEbene\tEbene\n")
        rc, _, err = self.run_check(GOOD)
        self.assertEqual(rc, 1)
        self.assertIn("uses 'fill' ('Add fill') and glossary/de.tsv lacks it", err)

    def test_a_term_of_two_senses_takes_either_stem(self):
        write(self.root, "data/i18n/glossary/de.tsv", GLOSSARY.replace("Füll\n", "Füll|Farbe\n"))
        changed = GOOD.replace('msgstr "Füllung hinzufügen"\n\nmsgid "Export', 'msgstr "Farbe hinzufügen"\n\nmsgid "Export')
        self.assertEqual(self.run_check(changed)[0], 0)
        self.assertEqual(self.run_check(changed.replace("Farbe hinzufügen", "Ton hinzufügen"))[0], 1)

    def test_each_rule_fails_the_check(self):
        cases = [
            ("an unknown key", ('msgid "Add fill"\n', 'msgid "Add fills"\n'), "is no English text"),
            ("a placeholder renamed", ('"{name} als PNG', '"{Name} als PNG'), "placeholders"),
            ("a placeholder lost in one form", ('msgstr[0] "{n} Ebene"', 'msgstr[0] "Eine Ebene"'),
             "placeholders"),
            ("a plural form missing", ('msgstr[0] "{n} Ebene"\n', ""), "lacks the plural forms one"),
            ("one the same as other", ('msgstr[0] "{n} Ebene"', 'msgstr[0] "{n} Ebenen"'),
             "the one form is the other form"),
            ("a kept name translated", ("als PNG", "als Bild"), "'PNG' is kept"),
            ("a glossary term changed", ('msgstr "Füllung hinzufügen"\n\nmsgid "Export',
                                         'msgstr "Farbe hinzufügen"\n\nmsgid "Export'), "glossary"),
            ("a glossary term in a label", ('msgstr "Füllung hinzufügen"\n\nmsgctxt "cmd"\nmsgid "edit',
                                            'msgstr "Farbe hinzufügen"\n\nmsgctxt "cmd"\nmsgid "edit'),
             "glossary"),
            ("a label of no command", ('msgid "fill.add"', 'msgid "fill.added"'), "no English command label"),
            ("a menu label without its command label",
             ('msgctxt "cmd"\nmsgid "edit.copyAsText"\nmsgstr "Als Text kopieren"\n', ""), "has no command label"),
        ]
        for name, (old, new), want in cases:
            with self.subTest(name):
                self.assertIn(old, GOOD)
                rc, _, err = self.run_check(GOOD.replace(old, new, 1))
                self.assertEqual(rc, 1)
                self.assertIn(want, err)

    def test_two_choices_that_read_alike_fail(self):
        cases = [
            ("two folders of the main menu", ('msgid "Edit"\nmsgstr "Bearbeiten"', 'msgid "Edit"\nmsgstr "Objekt"'),
             "the main menu's folders: 'Edit' and 'Object' both read 'Objekt'"),
            ("a row that reads as its folder",
             ('msgid "Copy as"\nmsgstr "Kopieren als"', 'msgid "Copy as"\nmsgstr "Als Text kopieren"'),
             "the menu 'Edit/Copy as' and its rows: 'Copy as' and 'Copy as text' both read 'Als Text kopieren'"),
            ("a subfolder that reads as its folder",
             ('msgid "Copy as"\nmsgstr "Kopieren als"', 'msgid "Copy as"\nmsgstr "Bearbeiten"'),
             "'Edit' and 'Copy as' both read 'Bearbeiten'"),
            ("two options of one table, in another letter case",
             ('msgid "Circle"\nmsgstr "Kreis"', 'msgid "Circle"\nmsgstr "rund"'),
             "the options of ui/panel.cpp:10: 'Round' and 'Circle' both read 'Rund'"),
        ]
        for name, (old, new), want in cases:
            with self.subTest(name):
                self.assertIn(old, GOOD)
                rc, _, err = self.run_check(GOOD.replace(old, new, 1))
                self.assertEqual(rc, 1)
                self.assertIn(want, err)

    def test_choices_alike_in_english_may_read_alike(self):
        # "Fill|sizing" is "Fill" to the user: a translation may say both alike.
        write(self.root, "ui/sizing.cpp",
              'constexpr std::array<std::string_view, 2> kModes = {tr_key("Fill|sizing"), tr_key("Fill")};\n')
        write(self.root, "data/i18n/en.po", "")
        gen.sync_english(self.root)
        german = GOOD + '\nmsgid "Fill"\nmsgstr "Füllen"\n'
        self.assertEqual(self.run_check(german)[0], 0)
        rc, _, err = self.run_check(german.replace('msgid "Round"\nmsgstr "Rund"', 'msgid "Round"\nmsgstr "Füllen"'))
        self.assertEqual(rc, 1)
        self.assertIn("'Round' and 'Fill' both read 'Füllen'", err)

    def test_a_complete_language_must_cover_everything(self):
        gen.COMPLETE = ["de"]
        rc, _, err = self.run_check(GOOD.replace('msgid "Fill|sizing"\nmsgstr "Füllen"\n', ""))
        self.assertEqual(rc, 1)
        self.assertIn("complete, but lacks 1 texts", err)
        rc, _, err = self.run_check(GOOD.replace('msgid "Object"\nmsgstr "Objekt"\n', ""))
        self.assertIn("complete, but lacks 1 texts, e.g. 'Object'", err)
        gen.COMPLETE = []
        self.assertEqual(self.run_check(GOOD.replace('msgid "Fill|sizing"\nmsgstr "Füllen"\n', ""))[0], 0)

    def test_a_verb_that_names_a_framework_is_no_kept_name(self):
        self.assertEqual(gen.kept_names("React to comment"), [])
        self.assertEqual(gen.kept_names("Choose React or Compose"), ["React", "Compose"])
        self.assertEqual(gen.kept_names("Open .pelto files"), [".pelto"])
        self.assertEqual(gen.kept_names("Enter to save · Esc to cancel"), ["Esc"])
        self.assertEqual(gen.kept_names("Show comments (Shift+C), {alt} merges"), ["Shift+C"])


if __name__ == "__main__":
    unittest.main()
