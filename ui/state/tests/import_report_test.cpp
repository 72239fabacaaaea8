/*
 * Checks what becomes of an import's outcome: first the report built from a command's name,
 * parameters and result, then the wording of the importer's notes in the interface language. A
 * note is read as a known text or pattern, optionally followed by a repeat count and a list of
 * quoted layer names; a note that doesn't fit stays untouched. The language is shared state rather
 * than an argument, so the German tests hold a guard object while they run. The last test takes
 * its notes from opening a real file instead of from literals.
 */
#include "ui/state/import_report.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "engine/document_open.h"
#include "ui/i18n/interface_language.h"

namespace brendosta::ui {
namespace {

TEST(ImportReport, WhichResultsMakeAReportAndWhatItHolds) {
    struct Case {
        const char* id;
        json::Json params, result;
        std::optional<ImportReport> expected;
    };
    // The 7 is not a string, so it is neither kept nor counted: the expected reports hold one note
    // and a count of 1.
    const json::Json one_warning = json::Json::array({"gradient left out", 7});
    // An opened SVG or imported picture without warnings gives no report, and neither does a save
    // with them. Pages in the result are enough for an import. The name is the result's own, else
    // the one in the parameters, else the file name from the path, else "Imported document". A
    // negative count such as images -1 reads as absent. Of the two flags, an import with pages
    // sets the first and one without pages the second; opened files set neither.
    const Case cases[] = {
        {"file.save", {{"path", "/a/b.fig"}}, {{"warnings", one_warning}}, std::nullopt},
        {"file.open", {{"path", "/a/b.SVG"}}, {{"name", "B"}}, std::nullopt},
        {"file.open",
         {{"path", "/a/b.svg"}},
         {{"warnings", one_warning}},
         ImportReport{"b.svg", {}, {}, {}, false, false, {"gradient left out"}, 1}},
        {"file.openRecent",
         {{"path", "/a/b.fig"}},
         {{"name", "Plan"}, {"pages", json::json_uint(2)}, {"layers", json::json_uint(40)}, {"images", -1}},
         ImportReport{"Plan", 2, 40, {}, false, false, {}, 0}},
        {"file.import", {{"path", "/a/c.png"}}, {{"name", "c"}}, std::nullopt},
        {"file.import",
         {{"data", "…"}, {"name", "Drop"}},
         {{"warnings", one_warning}},
         ImportReport{"Drop", {}, {}, {}, false, true, {"gradient left out"}, 1}},
        {"file.import",
         {{"path", "/a/d.fig"}},
         {{"pages", json::json_uint(3)}},
         ImportReport{"d.fig", 3, {}, {}, true, false, {}, 0}},
        {"file.import",
         json::Json::object(),
         {{"pages", json::json_uint(1)}},
         ImportReport{"Imported document", 1, {}, {}, true, false, {}, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(build_import_report(c.id, c.params, c.result), c.expected)
            << c.id << " " << c.result.dump();
}

TEST(ImportReport, NotesAndNamesAreCappedAndCounted) {
    json::Json warnings = json::Json::array();
    // The first note is 2100 letters and an accented one, cut to 2000 characters. The others carry
    // their index, so "note 499" in the last kept place shows that the first 500 are kept in
    // order.
    for (int i = 0; i < 700; ++i)
        warnings.push_back(i == 0 ? std::string(2100, 'x') + "é" : "note " + std::to_string(i));
    // That is 513 characters in 515 bytes. The cap of 512 characters keeps 513 bytes, so a cut at
    // 512 bytes would split the first accented letter.
    const std::string long_name = std::string(511, 'n') + "éé";
    auto r = build_import_report("file.open", {{"path", "/a/x.fig"}},
                                 {{"warnings", warnings}, {"name", long_name}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->warning_count, 700u);
    ASSERT_EQ(r->warnings.size(), 500u);
    EXPECT_EQ(r->warnings[0], std::string(2000, 'x'));
    EXPECT_EQ(r->warnings[499], "note 499");
    EXPECT_EQ(r->name, std::string(511, 'n') + "é");  // 512 characters, the last one whole
    const json::Json j = import_report_to_json(*r);
    // The JSON reports the full count of 700 beside the 500 kept notes, and an absent page count
    // is written as null.
    EXPECT_EQ(j["warningCount"], 700u);
    EXPECT_TRUE(j["pages"].is_null());
    EXPECT_EQ(j["warnings"].size(), 500u);
}

// The interface in German for one test, English again after it.
struct German {
    German() { set_language("de", std::nullopt); }
    // Resetting in the destructor also covers a test that a failed ASSERT leaves early, so later
    // tests still start in English.
    ~German() { set_language("en", std::nullopt); }
};

TEST(ImportNoteText, FixedTextsPatternsCountsAndNamedLayersReadInTheLanguage) {
    const German german;
    // Each pair is the importer's note and the text shown for it. In "(×9)" with three names "and
    // 6 other layers", text, count, names and remainder are each recognised before the German line
    // is put together. The number must agree with its noun: "1 other layer" is a list ending, but
    // "2 other layer" is not, and that note stays wholly English even though its first part has a
    // translation.
    const std::pair<const char*, const char*> cases[] = {
        {"the file has no pages", "die Datei hat keine Seiten"},
        // A value is put back where the translation has its placeholder.
        {"layers nested deeper than 64 levels were skipped",
         "Ebenen, die tiefer als 64 Stufen verschachtelt sind, wurden übersprungen"},
        {"malformed image filter `glow: x` was skipped",
         "fehlerhafter Bildfilter `glow: x` wurde übersprungen"},
        {"filter a, b isn't a shadow or blur: the layer is drawn without it",
         "Filter a, b ist kein Schatten und keine Unschärfe: die Ebene wird ohne ihn gezeichnet"},
        {"3 image fill(s) beyond the 10000 images or 4 GiB of images a document holds show a grey "
         "placeholder",
         "3 Bildfüllung(en) über die 10000 Bilder oder 4 GiB an Bildern hinaus, die ein Dokument fasst, "
         "zeigen "
         "einen grauen Platzhalter"},
        // A repeat count stays after the text.
        {"layers without a type were skipped (\u00d712)", "Ebenen ohne Typ wurden übersprungen (\u00d712)"},
        // The layers a note names, one, two, three and more.
        {"connector labels were skipped: \u201cArrow\u201d",
         "Verbinderbeschriftungen wurden übersprungen: \u201cArrow\u201d"},
        {"table layers import as frames with their text: \u201cA\u201d and \u201cB\u201d",
         "table-Ebenen werden als Frames mit ihrem Text importiert: \u201cA\u201d und \u201cB\u201d"},
        {"vectors without geometry are empty: \u201cA\u201d, \u201cB\u201d and \u201cC\u201d",
         "Vektoren ohne Geometrie sind leer: \u201cA\u201d, \u201cB\u201d und \u201cC\u201d"},
        {"vectors without geometry are empty (\u00d79): \u201cA\u201d, \u201cB\u201d, \u201cC\u201d and 6 "
         "other "
         "layers",
         "Vektoren ohne Geometrie sind leer (\u00d79): \u201cA\u201d, \u201cB\u201d, \u201cC\u201d und 6 "
         "weitere "
         "Ebenen"},
        {"vectors without geometry are empty: \u201cA\u201d, \u201cB\u201d, \u201cC\u201d and 1 other layer",
         "Vektoren ohne Geometrie sind leer: \u201cA\u201d, \u201cB\u201d, \u201cC\u201d und 1 weitere "
         "Ebene"},
        // Names holding what parts names: the list is read whole, the names kept as they are.
        {"connector labels were skipped: \u201cSay \u201chi\u201d, \u201cyo\u201d\u201d and \u201cx: "
         "\u201cy\u201d",
         "Verbinderbeschriftungen wurden übersprungen: \u201cSay \u201chi\u201d, \u201cyo\u201d\u201d und "
         "\u201cx: "
         "\u201cy\u201d"},
        // What no catalogue holds, and what only looks like a count or a list, stays as it is.
        {"a note nobody translated", "a note nobody translated"},
        {"a note nobody translated: \u201cA\u201d", "a note nobody translated: \u201cA\u201d"},
        {"layers without a type were skipped (\u00d7)", "layers without a type were skipped (\u00d7)"},
        {"the file has no pages: \u201cA\u201d and 2 other layer",
         "the file has no pages: \u201cA\u201d and 2 other layer"},
        {"children of  layers were skipped x", "children of  layers were skipped x"},
    };
    for (const auto& [note, shown] : cases)
        EXPECT_EQ(import_note_text(note), shown) << note;
    // Many quoted names are more than an importer names: tried a bounded number of ways, then left as
    // they are.
    std::string many = "connector labels were skipped: ";
    // Each round adds another place where one name could end and the next begin, so the possible
    // readings multiply. The note must come back unchanged without all of them being tried.
    for (int i = 0; i < 600; ++i)
        many += "\u201ca\u201d, \u201c";
    many += "b\u201d";
    EXPECT_EQ(import_note_text(many), many);
}

TEST(ImportNoteText, EnglishReadsAsTheImporterWroteIt) {
    // In English the result must equal the note byte for byte. The last one has a count of 0 and
    // bytes that are not valid UTF-8, so taking it apart and joining it again would not reproduce
    // it.
    for (const char* note :
         {"vectors without geometry are empty (\u00d79): \u201cA\u201d, \u201cB\u201d, \u201cC\u201d "
          "and 6 other layers",
          "table layers import as frames with their text: \u201cA\u201d and \u201cB\u201d",
          "layers nested deeper than 64 levels were skipped",
          // Names and a count the file shaped so that the note rebuilt from its parts would differ.
          "r layers import as vectors (\xc3\x97"
          "0): \xe2\x80\x9c\xfe\xffthan C\xe2\x80\x9d and 1 other la\x07maloqesd: \xe2\x80\x9cyPho "
          "\xe2\x80\x9d and \xe2\x80\x9c"
          "B\xe2\x80\xe2"
          "er\x80\x9d\xe2\x80\x9d and \xe2\x80\x9c"
          "B\xe2\x80\x9d"})
        EXPECT_EQ(import_note_text(note), note);
}

// The notes of a real .fig import read in German, each one's layer names kept.
TEST(ImportNoteText, AFigFilesNotesReadInGerman) {
    // Binary mode keeps the bytes as stored, where text mode may translate line ends on some
    // platforms.
    std::ifstream in(std::string(PELTO_TEST_DATA) + "/../screens/data/s8_import.fig", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // A file that can't be opened reads as empty, so a wrong data path stops the test here.
    ASSERT_FALSE(bytes.empty());
    auto opened = engine::open_bytes(bytes, "s8_import.fig");
    ASSERT_TRUE(opened) << opened.error().text();
    // Without any notes the loop below would pass without checking anything.
    ASSERT_FALSE(opened->notes.empty());
    const German german;
    for (const std::string& note : opened->notes) {
        const std::string shown = import_note_text(note);
        EXPECT_NE(shown, note) << "left in English: " << note;
        // Skipping two bytes drops the colon and space and keeps the opening quote. The rest must
        // appear literally in the German text, which holds only while a note's list has no
        // translated word in it, such as the "and" between two names.
        const std::size_t names = note.find(": \u201c");
        if (names != std::string::npos)
            EXPECT_NE(shown.find(note.substr(names + 2)), std::string::npos) << shown;
    }
}

}  // namespace
}  // namespace brendosta::ui
