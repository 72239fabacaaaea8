/*
 * Drives the editor's own path dialog over real folders in the temp directory. Most tests open a
 * PathDialog value, act on it through free functions such as select_entry, set_filter and
 * confirm_path_dialog, and read the outcome from its fields. Confirming is the central step: going
 * by the selection, the path field and the name field, it enters a folder, sets the answer, asks
 * about replacing a file or sets an error. The later tests wrap the value in InAppPathDialog,
 * whose poll passes the answer to the app's pending dialog and leaves the folder and the hidden
 * setting in a shared memory. Row numbers index d.entries, where folders come first.
 */
#include "ui/files/path_dialog.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>

namespace brendosta::ui {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// A folder of folders, files of several types, hidden entries and a link to a folder.
struct Folder {
    fs::path root;
    // The tag and the process id make up the path. Two tests use the tag "typed"; clearing the
    // tree here and again in the destructor keeps the files of one out of the other.
    explicit Folder(std::string_view tag) {
        root = fs::temp_directory_path() / fmt::format("pelto-paths-{}-{}", tag, ::getpid());
        fs::remove_all(root);
        // The folders come before the files because an ofstream does not create the parent folder
        // that alpha/in.pelto needs.
        for (const char* f : {"Beta", "alpha", ".hidden"})
            fs::create_directories(root / f);
        for (const char* f :
             {"Plan.pelto", "b.PNG", "notes.txt", "Art.svg", ".secret.pelto", "alpha/in.pelto"})
            std::ofstream(root / f) << "x";
        // The list must treat a link to a folder as a folder, so this one shows up as "zlink/"
        // among the folders.
        fs::create_directory_symlink(root / "alpha", root / "zlink");
    }
    // remove_all deletes a link itself and does not follow it to its target.
    ~Folder() { fs::remove_all(root); }
    // Joining an empty path would add a trailing slash, and the result would no longer equal
    // d.folder. So the root is returned as it is.
    std::string path(std::string_view rel = {}) const {
        return rel.empty() ? root.string() : (root / rel).string();
    }
};

// Renders the rows now shown, with a slash after folders, so that one comparison checks the order,
// the names and which rows are folders.
Strings names(const PathDialog& d) {
    Strings out;
    for (const PathEntry& e : d.entries)
        out.push_back(e.folder ? e.name + "/" : e.name);
    return out;
}

// Opens at the root of the test folder, with "/" as home and the default bound on the list length.
PathDialog dialog(DialogKind kind, const Folder& f, std::vector<PathFilter> filters, std::string name = {}) {
    return open_path_dialog(kind, "Open", std::move(name), std::move(filters), f.path(), "/");
}

TEST(PathDialog, ListsFoldersFirstThenTheFilesOfTheChosenType) {
    const Folder f("list");
    struct Case {
        const char* name;
        DialogKind kind;
        std::vector<PathFilter> filters;
        Strings shown;
    };
    const Strings folders{"alpha/", "Beta/", "zlink/"};
    // Builds the expected list: the three folders are shown whatever the file type, followed by
    // the files given.
    auto with = [&](Strings files) {
        Strings all = folders;
        all.insert(all.end(), files.begin(), files.end());
        return all;
    };
    // An empty filter list and a filter without extensions act the same: the four files that are
    // not hidden all show. Extensions match without regard to case, so "png" finds b.PNG. A folder
    // dialog leaves files out even where a filter names their type.
    const Case cases[] = {
        {"one type", DialogKind::open_one, {{"Supported files", {"pelto"}}}, with({"Plan.pelto"})},
        {"types in any case",
         DialogKind::open_many,
         {{"Images", {"png", "svg"}}},
         with({"Art.svg", "b.PNG"})},
        {"no type: every file",
         DialogKind::open_one,
         {},
         with({"Art.svg", "b.PNG", "notes.txt", "Plan.pelto"})},
        {"a type without extensions",
         DialogKind::open_one,
         {{"All", {}}},
         with({"Art.svg", "b.PNG", "notes.txt", "Plan.pelto"})},
        {"folders only", DialogKind::folder, {{"Supported files", {"pelto"}}}, folders},
    };
    for (const Case& c : cases) {
        const PathDialog d = dialog(c.kind, f, c.filters);
        EXPECT_EQ(d.folder, f.path()) << c.name;
        // The path field starts out equal to the folder shown; later tests change it to say that a
        // path was typed.
        EXPECT_EQ(d.location, f.path()) << c.name;
        EXPECT_EQ(names(d), c.shown) << c.name;
        EXPECT_FALSE(d.more) << c.name;
        EXPECT_FALSE(d.error) << c.name;
    }
    // The second type of a save dialog shows its own files.
    PathDialog d =
        dialog(DialogKind::save, f, {{"Pelto (.pelto)", {"pelto"}}, {".fig (experimental)", {"svg"}}},
               "Untitled.pelto");
    // Changing the type redoes the list and swaps the extension of the proposed name, here from
    // .pelto to .svg.
    set_filter(d, 1);
    EXPECT_EQ(names(d), with({"Art.svg"}));
    EXPECT_EQ(d.name, "Untitled.svg") << "the name follows the type";
}

// Opening with a marker file: a folder holding it is the answer, whether Open is pressed on it, inside it
// with nothing chosen, or its path is typed; a folder without it is entered, and without a marker every
// folder is.
TEST(PathDialog, AFolderHoldingTheMarkerFileIsChosenAsItIs) {
    const Folder f("marker");
    std::ofstream(f.root / "alpha" / "brendosta-plugin.json") << "{}";
    const std::vector<PathFilter> json{{"Supported files", {"json"}}};
    // The marker is set after the dialog has opened, so confirming has to read the field at that
    // moment.
    const auto marked = [&] {
        PathDialog d = dialog(DialogKind::open_one, f, json);
        d.folder_marker = "brendosta-plugin.json";
        return d;
    };
    // Finds a row by name, so these cases do not depend on its number. A name not in the list
    // gives entries.size(), one past the last row.
    const auto row = [](const PathDialog& d, std::string_view name) {
        for (std::size_t i = 0; i < d.entries.size(); ++i)
            if (d.entries[i].name == name) return i;
        return d.entries.size();
    };
    PathDialog on = marked();
    select_entry(on, row(on, "alpha"));
    confirm_path_dialog(on);
    EXPECT_EQ(on.answer, Strings{f.path("alpha")});

    PathDialog inside = marked();
    activate_entry(inside, row(inside, "alpha"));
    EXPECT_EQ(inside.folder, f.path("alpha")) << "a double click still enters it, to show its manifest";
    EXPECT_FALSE(inside.answer);
    // With no row selected, confirming falls to the folder shown. It holds the marker, so it
    // becomes the answer instead of the error that asks for a file.
    inside.selected.reset();
    confirm_path_dialog(inside);
    EXPECT_EQ(inside.answer, Strings{f.path("alpha")});

    PathDialog typed = marked();
    // A path field that differs from the folder shown is what confirming goes by, ahead of the
    // list.
    typed.location = f.path("alpha");
    confirm_path_dialog(typed);
    EXPECT_EQ(typed.answer, Strings{f.path("alpha")});

    PathDialog other = marked();
    // Beta holds no marker file, so confirming opens it and the dialog stays unanswered.
    select_entry(other, row(other, "Beta"));
    confirm_path_dialog(other);
    EXPECT_FALSE(other.answer);
    EXPECT_EQ(other.folder, f.path("Beta"));

    // The marker file is still in alpha, but this dialog was given no folder_marker, so alpha is
    // entered like other folders.
    PathDialog plain = dialog(DialogKind::open_one, f, json);
    select_entry(plain, row(plain, "alpha"));
    confirm_path_dialog(plain);
    EXPECT_FALSE(plain.answer);
    EXPECT_EQ(plain.folder, f.path("alpha"));
}

// Runs of digits compare as numbers, so 9 comes before 10 and "Page 2" before "Page 10". "page
// 2.pelto" and "Page 02b.pelto" have the same number, and the order is settled by what follows it,
// "." before "b".
TEST(PathDialog, NamesSortByTheirNumbersAndWithoutCase) {
    const Folder f("natural");
    for (const char* n :
         {"Page 10.pelto", "page 2.pelto", "Page 1.pelto", "Page 02b.pelto", "a9.pelto", "A10.pelto"})
        std::ofstream(f.root / n) << "x";
    PathDialog d = dialog(DialogKind::open_one, f, {{"Supported files", {"pelto"}}});
    EXPECT_EQ(names(d), (Strings{"alpha/", "Beta/", "zlink/", "a9.pelto", "A10.pelto", "Page 1.pelto",
                                 "page 2.pelto", "Page 02b.pelto", "Page 10.pelto", "Plan.pelto"}));
}

TEST(PathDialog, AFolderIsListedOnlyUpToItsBoundWithANote) {
    const Folder f("bound");
    // With the three folders and four files already visible this makes 27 visible entries, well
    // over the bound of 8 used first.
    for (int i = 0; i < 20; ++i)
        std::ofstream(f.root / fmt::format("f{:02}.pelto", i)) << "x";
    PathDialog d = open_path_dialog(DialogKind::open_one, "Open", {}, {}, f.path(), "/", 8);
    EXPECT_TRUE(d.more);
    // Only the size is checked, since the order in which a directory is read is unspecified and so
    // is which names make it into the first 8.
    EXPECT_LE(d.listed.size(), 8u);
    EXPECT_LE(d.entries.size(), 8u);
    // The bound of 100 is above everything in the folder, hidden entries included, so nothing is
    // cut and the note goes away.
    d = open_path_dialog(DialogKind::open_one, "Open", {}, {}, f.path(), "/", 100);
    EXPECT_FALSE(d.more);
    EXPECT_EQ(d.entries.size(), 3u + 4u + 20u);
}

TEST(PathDialog, TypedPathsAreMadeAbsoluteAndNormalisedOrRefused) {
    struct Case {
        std::string typed;
        std::string expected;  // empty: refused
    };
    // Relative input is joined to /f/g, so "../c" gives /f/c. Extra ".." parts stop at the root,
    // while doubled slashes, "." parts and a trailing slash drop out. The NUL case passes its
    // length of 3, as a plain literal would end at "a". The last row is refused for its length.
    const Case cases[] = {
        {"x", "/f/g/x"},
        {"../c", "/f/c"},
        {"/../../..", "/"},
        {"a//b/./c/", "/f/g/a/b/c"},
        {"/tmp/./x/../y", "/tmp/y"},
        {"~/d", "/home/me/d"},
        {"~", "/home/me"},
        {"~x", "/f/g/~x"},  // only "~" and "~/" stand for home
        {"", "/f/g"},
        {" a b/ c ", "/f/g/ a b/ c "},  // spaces are a name's own
        {std::string("a\0b", 3), ""},
        {"/" + std::string(4100, 'a'), ""},
    };
    for (const Case& c : cases) {
        const auto r = resolve_typed_path(c.typed, "/f/g", "/home/me");
        // An empty expectation can stand for refusal because typing nothing is not refused: it
        // gives the folder shown.
        if (c.expected.empty()) {
            // Prints the size instead of the text, since the refused inputs hold a NUL or run to
            // thousands of characters.
            EXPECT_FALSE(r) << c.typed.size();
        } else {
            ASSERT_TRUE(r) << c.typed;
            EXPECT_EQ(*r, c.expected) << c.typed;
        }
    }
    EXPECT_EQ(parent_folder("/a/b"), "/a");
    EXPECT_EQ(parent_folder("/a"), "/");
    // The root is its own parent, which is what lets go_up stop there.
    EXPECT_EQ(parent_folder("/"), "/");
}

TEST(PathDialog, FileNamesWithASlashOrOnlyDotsAreRefused) {
    // file_name_problem gives a value when the name can't be used, so refused names are the ones
    // that test true.
    for (const char* bad : {"", "a/b", "/", ".", ".."})
        EXPECT_TRUE(file_name_problem(bad)) << bad;
    // One name of 256 characters, refused for its length alone.
    EXPECT_TRUE(file_name_problem(std::string(256, 'n')));
    // Just "." and ".." are special: three dots, a leading dot, spaces and letters outside ASCII
    // are all accepted.
    for (const char* good : {"Plan.pelto", "...", ".pelto", "a b", "n\u00e4me"})
        EXPECT_FALSE(file_name_problem(good)) << good;
}

TEST(PathDialog, OpeningChoosesASelectedFileAndEntersFolders) {
    const Folder f("open");
    PathDialog d = dialog(DialogKind::open_one, f, {{"Supported files", {"pelto"}}});
    // Nothing is selected and the path field still equals the folder shown, so confirming has
    // nothing to act on and sets an error.
    confirm_path_dialog(d);
    EXPECT_EQ(d.error, "Choose a file.");
    EXPECT_FALSE(d.answer);
    // A folder chosen with the keys opens; its file is chosen with Enter.
    move_selection(d, 1);
    // Moving down with no selection lands on the first row, which is alpha.
    EXPECT_EQ(d.selected, 0u);
    confirm_path_dialog(d);
    EXPECT_EQ(d.folder, f.path("alpha"));
    EXPECT_EQ(names(d), Strings{"in.pelto"});
    // Entering a folder clears the selection; a row number kept from the old list would point at
    // an unrelated entry.
    EXPECT_FALSE(d.selected);
    move_selection(d, 1);
    confirm_path_dialog(d);
    EXPECT_EQ(d.answer, Strings{f.path("alpha/in.pelto")});
    // Once answered, nothing changes the answer.
    cancel_path_dialog(d);
    EXPECT_EQ(d.answer, Strings{f.path("alpha/in.pelto")});

    d = dialog(DialogKind::open_many, f, {{"Supported files", {"pelto"}}});
    // Row 3 is Plan.pelto, after the three folders. Activating a file answers at once, with no
    // marks needed even where several files can be chosen.
    activate_entry(d, 3);
    EXPECT_EQ(d.answer, Strings{f.path("Plan.pelto")});
}

TEST(PathDialog, OpeningSeveralTakesTheCtrlClickedFilesInListOrder) {
    const Folder f("many");
    PathDialog d = dialog(DialogKind::open_many, f, {});
    // Fixes the rows that the numbers below refer to, and ends the test if they differ.
    ASSERT_EQ(names(d),
              (Strings{"alpha/", "Beta/", "zlink/", "Art.svg", "b.PNG", "notes.txt", "Plan.pelto"}));
    select_entry(d, 6);
    toggle_entry(d, 3);  // the selected file joins the first Ctrl+click
    toggle_entry(d, 0);  // a folder takes no part
    // The first call marks row 5 and the second takes the mark away again.
    toggle_entry(d, 5);
    toggle_entry(d, 5);
    // Marks are kept in row order, not click order: row 6 was chosen before row 3. The answer
    // below takes its order from this.
    EXPECT_EQ(d.marked, (std::vector<std::size_t>{3, 6}));
    confirm_path_dialog(d);
    EXPECT_EQ(d.answer, (Strings{f.path("Art.svg"), f.path("Plan.pelto")}));

    // A plain click starts over; a one-file dialog never marks.
    d = dialog(DialogKind::open_many, f, {});
    toggle_entry(d, 3);
    toggle_entry(d, 4);
    select_entry(d, 5);
    EXPECT_TRUE(d.marked.empty());
    d = dialog(DialogKind::open_one, f, {});
    toggle_entry(d, 3);
    toggle_entry(d, 4);
    EXPECT_TRUE(d.marked.empty());
    // Where one file can be chosen, a Ctrl+click acts as a plain click, so the last row clicked is
    // selected.
    EXPECT_EQ(d.selected, 4u);
}

TEST(PathDialog, ShiftClicksChooseTheFilesFromTheLastRowClickedWithoutShift) {
    const Folder f("range");
    // alpha/ Beta/ zlink/ Art.svg b.PNG notes.txt Plan.pelto
    enum Op { click, ctrl, shift, ctrl_shift, shift_down, shift_up };
    // The arrow steps leave row at its default, as they move from the current selection and do not
    // read it.
    struct Step {
        Op op;
        std::size_t row = 0;
    };
    struct Case {
        const char* name;
        DialogKind kind;
        std::vector<Step> steps;
        std::vector<std::size_t> marked;
        std::size_t selected;
    };
    using M = std::vector<std::size_t>;
    // The range runs from the last row clicked without Shift to the row of this step, and folders
    // in it are skipped: from 1 to 4 marks just 3 and 4. For Ctrl+Shift, rows 3 and 6 are marked
    // and the range starts at 6, so going to 4 adds 4 and 5. For the arrows, three steps down from
    // 3 reach 6 and one step up leaves 3 to 5.
    const Case cases[] = {
        {"down the list", DialogKind::open_many, {{click, 3}, {shift, 5}}, M{3, 4, 5}, 5},
        {"up the list", DialogKind::open_many, {{click, 5}, {shift, 3}}, M{3, 4, 5}, 3},
        {"folders take no part", DialogKind::open_many, {{click, 1}, {shift, 4}}, M{3, 4}, 4},
        {"from a Ctrl+click", DialogKind::open_many, {{ctrl, 6}, {shift, 4}}, M{4, 5, 6}, 4},
        {"a second Shift+click redraws the range from the same row",
         DialogKind::open_many,
         {{click, 3}, {shift, 6}, {shift, 4}},
         M{3, 4},
         4},
        {"Ctrl+Shift adds the range to the files chosen before",
         DialogKind::open_many,
         {{click, 3}, {ctrl, 6}, {ctrl_shift, 4}},
         M{3, 4, 5, 6},
         4},
        {"Shift+arrows grow and shrink the range",
         DialogKind::open_many,
         {{click, 3}, {shift_down}, {shift_down}, {shift_down}, {shift_up}},
         M{3, 4, 5},
         5},
        {"nothing clicked before: a plain selection", DialogKind::open_many, {{shift, 4}}, M{}, 4},
        {"one file only: a plain selection", DialogKind::open_one, {{click, 3}, {shift, 5}}, M{}, 5},
    };
    for (const Case& c : cases) {
        // No filter is given, so all seven rows show and the row numbers in the steps hold.
        PathDialog d = dialog(c.kind, f, {});
        for (const Step& s : c.steps)
            switch (s.op) {
                case click:
                    select_entry(d, s.row);
                    break;
                case ctrl:
                    toggle_entry(d, s.row);
                    break;
                case shift:
                    extend_selection(d, s.row);
                    break;
                case ctrl_shift:
                    // The last argument keeps the marks made before; without it the new range
                    // takes their place.
                    extend_selection(d, s.row, true);
                    break;
                case shift_down:
                    // The last argument makes the move extend the range from its starting row
                    // instead of selecting a single row.
                    move_selection(d, 1, true);
                    break;
                case shift_up:
                    move_selection(d, -1, true);
                    break;
            }
        EXPECT_EQ(d.marked, c.marked) << c.name;
        // The selected row is the end of the range that moved last, not the row where the range
        // began.
        EXPECT_EQ(d.selected, c.selected) << c.name;
    }
    // The files of a range open together, in list order.
    PathDialog d = dialog(DialogKind::open_many, f, {});
    // The range is drawn upwards, from row 6 to row 4, to show that the answer still follows the
    // list.
    select_entry(d, 6);
    extend_selection(d, 4);
    confirm_path_dialog(d);
    EXPECT_EQ(d.answer, (Strings{f.path("b.PNG"), f.path("notes.txt"), f.path("Plan.pelto")}));
}

TEST(PathDialog, HiddenEntriesShowOnlyWhenAskedAndTheSelectionStays) {
    const Folder f("hidden");
    PathDialog d = dialog(DialogKind::open_one, f, {{"Supported files", {"pelto"}}});
    EXPECT_EQ(names(d), (Strings{"alpha/", "Beta/", "zlink/", "Plan.pelto"}));
    select_entry(d, 3);
    set_show_hidden(d, true);
    // Two rows are added: .hidden/ before alpha/ and .secret.pelto before Plan.pelto. That moves
    // Plan.pelto from row 3 to row 5, so a selection kept by number would now be on another entry.
    EXPECT_EQ(names(d), (Strings{".hidden/", "alpha/", "Beta/", "zlink/", ".secret.pelto", "Plan.pelto"}));
    ASSERT_TRUE(d.selected);
    EXPECT_EQ(d.entries[*d.selected].name, "Plan.pelto") << "the same file, at its new row";
    // Row 4 is now .secret.pelto, which has no row once hidden entries are left out again.
    select_entry(d, 4);
    set_show_hidden(d, false);
    EXPECT_EQ(d.selected, std::nullopt) << "the hidden file chosen is no longer shown";
    // Entering another folder keeps the choice; a hidden file is opened by its row.
    set_show_hidden(d, true);
    activate_entry(d, 0);
    EXPECT_EQ(d.folder, f.path(".hidden"));
    EXPECT_TRUE(d.show_hidden);
    go_up(d);
    // Row 4 exists here only because hidden entries are still shown after going up; without them
    // the list ends at row 3.
    activate_entry(d, 4);
    EXPECT_EQ(d.answer, Strings{f.path(".secret.pelto")});

    // A folder of hidden entries alone looks empty until they are shown; without files of the type it
    // does not.
    const Folder g("only-hidden");
    d = dialog(DialogKind::open_one, g, {{"Supported files", {"pelto"}}});
    // A hidden folder can be entered by its path even though the list shows no row for it.
    enter_folder(d, g.path(".hidden"));
    std::ofstream(g.root / ".hidden" / ".inner.txt") << "x";
    // The list is read on entering, so the folder is entered again to pick up the file just
    // written.
    enter_folder(d, g.path(".hidden"));
    EXPECT_TRUE(d.entries.empty());
    // The list is empty both here and after hidden entries are shown; nothing_shown tells the two
    // apart. It is true while the one file is left out for being hidden, and false once the type
    // alone keeps it out.
    EXPECT_TRUE(d.nothing_shown);
    set_show_hidden(d, true);
    EXPECT_TRUE(d.entries.empty()) << "not of the type";
    EXPECT_FALSE(d.nothing_shown);
}

TEST(PathDialog, ThePathFieldGoesToFoldersTakesFilesAndReportsWhatIsMissing) {
    const Folder f("typed");
    PathDialog d = dialog(DialogKind::open_one, f, {{"Supported files", {"pelto"}}});
    // Relative typing is resolved against the folder shown, so this goes into Beta, back out and
    // on to alpha.
    d.location = "Beta/../alpha";
    confirm_path_dialog(d);
    EXPECT_EQ(d.folder, f.path("alpha"));
    // After a successful move the path field is rewritten as the plain absolute path.
    EXPECT_EQ(d.location, f.path("alpha"));
    d.location = "nothing.pelto";
    confirm_path_dialog(d);
    EXPECT_EQ(d.error, "No such file or folder: " + f.path("alpha/nothing.pelto"));
    EXPECT_EQ(d.location, "nothing.pelto") << "the typing stays to be corrected";
    EXPECT_FALSE(d.answer);
    // A file can be named whatever the type list shows.
    d.location = f.path("notes.txt");
    confirm_path_dialog(d);
    EXPECT_EQ(d.answer, Strings{f.path("notes.txt")});

    // A folder that cannot be listed leaves the dialog where it was, saying why.
    d = dialog(DialogKind::open_one, f, {});
    // The path names a file, so it can't be listed as a folder; the call returns false and puts
    // the reason in d.error.
    EXPECT_FALSE(enter_folder(d, f.path("notes.txt")));
    EXPECT_EQ(d.folder, f.path());
    ASSERT_TRUE(d.error);
    // Only the start is compared, because the text after the colon is the system's own reason and
    // its wording varies.
    EXPECT_TRUE(d.error->starts_with("Couldn't open " + f.path("notes.txt") + ": ")) << *d.error;
    // The earlier list of three folders and four files is kept along with the folder.
    EXPECT_EQ(names(d).size(), 7u);

    d.location = std::string("a\0b", 3);
    confirm_path_dialog(d);
    EXPECT_EQ(d.error, "A path can't contain a NUL character.");
}

TEST(PathDialog, UpStopsAtTheRootAndAMissingStartFallsBackToHome) {
    const Folder f("up");
    // The start folder does not exist, so the dialog opens at the home folder given last, here
    // alpha, and reports no error.
    PathDialog d = open_path_dialog(DialogKind::folder, "Export", {}, {}, f.path("gone"), f.path("alpha"));
    EXPECT_EQ(d.folder, f.path("alpha"));
    EXPECT_FALSE(d.error);
    go_up(d);
    EXPECT_EQ(d.folder, f.path());
    d = open_path_dialog(DialogKind::folder, "Export", {}, {}, "/", "/");
    go_up(d);
    EXPECT_EQ(d.folder, "/");
}

TEST(PathDialog, ArrowsMoveTheSelectionWithinTheList) {
    const Folder f("keys");
    PathDialog d = dialog(DialogKind::open_one, f, {{"Supported files", {"pelto"}}});  // 4 rows
    move_selection(d, -1);
    EXPECT_EQ(d.selected, 3u) << "up from nothing: the last row";
    move_selection(d, 1);
    EXPECT_EQ(d.selected, 3u);
    // A step larger than the list stops at the first row; it does not wrap around to the end.
    move_selection(d, -10);
    EXPECT_EQ(d.selected, 0u);
}

TEST(PathDialog, ChoosingAFolderTakesTheSelectedOneOrTheOneShown) {
    const Folder f("folder");
    PathDialog d = dialog(DialogKind::folder, f, {});
    // Row 1 is Beta. In a folder dialog confirming a selected folder answers with it, where an
    // open dialog would enter it.
    select_entry(d, 1);
    confirm_path_dialog(d);
    EXPECT_EQ(d.answer, Strings{f.path("Beta")});
    d = dialog(DialogKind::folder, f, {});
    // With no row selected, the folder being shown is itself the answer.
    confirm_path_dialog(d);
    EXPECT_EQ(d.answer, Strings{f.path()});
}

TEST(PathDialog, SavingAddsTheTypesExtensionAndAsksBeforeReplacing) {
    const Folder f("save");
    const std::vector<PathFilter> types{{"Pelto (.pelto)", {"pelto"}}, {".fig (experimental)", {"fig"}}};
    PathDialog d = dialog(DialogKind::save, f, types, "Untitled.pelto");
    // The name already has the extension and no such file exists, so the dialog answers without
    // asking.
    confirm_path_dialog(d);
    EXPECT_EQ(d.answer, Strings{f.path("Untitled.pelto")});

    d = dialog(DialogKind::save, f, types, "Plan");
    confirm_path_dialog(d);
    EXPECT_FALSE(d.answer);
    // "Plan" becomes Plan.pelto, which exists. The full path waits in replace and answer stays
    // empty until the question is settled.
    EXPECT_EQ(d.replace, f.path("Plan.pelto"));
    // Declining drops the question but leaves the dialog open, so confirming again asks again.
    answer_overwrite(d, false);
    EXPECT_FALSE(d.replace);
    EXPECT_FALSE(d.answer);
    confirm_path_dialog(d);
    ASSERT_TRUE(d.replace);
    confirm_path_dialog(d);  // Enter on the question replaces
    EXPECT_EQ(d.answer, Strings{f.path("Plan.pelto")});

    // Selecting a file takes its name; an existing one asks.
    d = dialog(DialogKind::save, f, types, "Untitled.pelto");
    // Row 3 is Plan.pelto; selecting it overwrites the proposed name.
    select_entry(d, 3);
    EXPECT_EQ(d.name, "Plan.pelto");
    confirm_path_dialog(d);
    EXPECT_EQ(d.replace, f.path("Plan.pelto"));

    d = dialog(DialogKind::save, f, types, "a/b.pelto");
    confirm_path_dialog(d);
    EXPECT_EQ(d.error, "A file name can't contain \u201c/\u201d.");
    EXPECT_FALSE(d.answer);
    // The same dialog goes on being used, since a refused name leaves it open; each confirmation
    // replaces the earlier error.
    d.name = "..";
    confirm_path_dialog(d);
    EXPECT_EQ(d.error, "\u201c..\u201d can't be used as a file name.");
    d.name = "";
    confirm_path_dialog(d);
    EXPECT_EQ(d.error, "Type a name for the file.");
    // Assigning d.name does not tell the dialog of a change. This call does, and it also clears
    // the error left by the last attempt.
    name_edited(d);
    EXPECT_FALSE(d.error);
}

// The proposed name's stem is selected; typing a whole name with its extension over it saves under the
// name as typed, not with the kept extension doubled.
TEST(PathDialog, ANameTypedWithItsExtensionKeepsOneExtension) {
    const Folder f("typed");
    const std::vector<PathFilter> types{{"Pelto (.pelto)", {"pelto"}}, {".fig (experimental)", {"fig"}}};
    struct Case {
        std::string typed_over_stem, saved;
        std::size_t filter = 0;
    };
    // The stem is typed over and the kept extension stays behind it, so "Settings screen.pelto"
    // reaches the dialog as "Settings screen.pelto.pelto" and one extension goes. The comparison
    // ignores case and the typed spelling wins, as with .PELTO. In the last row three extensions
    // become two: removing more would leave Plan.pelto, which exists and would bring up the
    // question about replacing.
    const Case cases[] = {
        {"Settings screen.pelto", "Settings screen.pelto"},
        {"Settings screen.PELTO", "Settings screen.PELTO"},
        {"Settings screen", "Settings screen.pelto"},
        {"notes.fig", "notes.fig.pelto"},       // another type's extension is part of the name
        {"notes.pelto", "notes.pelto.fig", 1},  // and so is this one, for the .fig type
        {"Plan.pelto.pelto", "Plan.pelto.pelto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed_over_stem);
        PathDialog d = dialog(DialogKind::save, f, types, "Untitled.pelto");
        // For filter 1 this turns the proposed name into Untitled.fig, so the extension kept
        // behind the stem is .fig.
        set_filter(d, c.filter);
        const std::string kept = c.filter == 0 ? ".pelto" : ".fig";
        d.name = c.typed_over_stem + kept;
        // Reports the name as typed by the user before it is confirmed, as the name field would.
        name_edited(d);
        confirm_path_dialog(d);
        EXPECT_EQ(d.answer, Strings{f.path(c.saved)});
    }
}

TEST(PathDialog, SavingEntersAFolderTheListOrTheNameFieldPoints) {
    const Folder f("save-folders");
    PathDialog d = dialog(DialogKind::save, f, {{"File", {"pelto"}}}, "Untitled.pelto");
    // Arrows onto a folder, then Enter: it opens; the proposed name stays.
    move_selection(d, 1);
    confirm_path_dialog(d);
    EXPECT_EQ(d.folder, f.path("alpha"));
    // Entering a folder from the list leaves the proposed name alone, so the user can save there
    // next.
    EXPECT_EQ(d.name, "Untitled.pelto");
    EXPECT_FALSE(d.answer);
    // After typing in the name field, Enter saves even with a folder selected.
    go_up(d);
    // Puts the selection on alpha again, so the next confirmation has both a selected folder and
    // an edited name to choose between.
    move_selection(d, 1);
    d.name = "New";
    // This makes the name field count over the selected folder; without it the confirmation above
    // shows that alpha would be entered.
    name_edited(d);
    confirm_path_dialog(d);
    EXPECT_EQ(d.answer, Strings{f.path("New.pelto")});
    // A typed folder name opens the folder.
    d = dialog(DialogKind::save, f, {{"File", {"pelto"}}}, "Beta");
    // Beta exists as a folder, so it is entered before an extension is added; otherwise this would
    // save as Beta.pelto.
    confirm_path_dialog(d);
    EXPECT_EQ(d.folder, f.path("Beta"));
    EXPECT_FALSE(d.answer);
    // A full path in the path field saves there.
    d.location = f.path("alpha/Out.pelto");
    confirm_path_dialog(d);
    // Out.pelto does not exist yet, which is fine when saving, whereas an open dialog reports an
    // error for such a path.
    EXPECT_EQ(d.answer, Strings{f.path("alpha/Out.pelto")});
}

// Waiting for the host's dialog polls it on a timer; the editor's own one wakes no frame while it waits.
TEST(PathDialog, OnlyTheHostsDialogIsPolledOnATimer) {
    // Counts the delayed repaints asked for, which is how the test sees the polling timer. The
    // other overrides do nothing or return fixed values.
    struct Log final : Toolkit {
        int delayed = 0;
        double now() const override { return 0; }
        std::optional<bool> window_hidden(std::uint64_t) const override { return false; }
        void capture_screenshot(std::uint64_t) override {}
        void close_main_window() override {}
        void repaint(std::uint64_t) override {}
        void repaint_after(std::uint64_t, double) override { ++delayed; }
    };
    // Stands for the host's dialog that is still open: its poll has no answer, so the app has to
    // arrange to ask again.
    struct Host final : PendingPaths {
        std::optional<std::vector<std::string>> poll() override { return std::nullopt; }
    };
    const Folder f("timer");
    Log log;
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    // The app holds a plain pointer to log, which is declared before it and so outlives it.
    app.toolkit = &log;
    // The pending dialog is put together by hand, so the test covers the polling alone, without a
    // request or a continuation.
    app.pending_dialog = PendingDialog{};
    app.pending_dialog->handle = std::make_shared<Host>();
    poll_pending_dialog(app);
    EXPECT_EQ(log.delayed, 1);
    app.pending_dialog->handle = std::make_shared<InAppPathDialog>(dialog(DialogKind::open_one, f, {}));
    poll_pending_dialog(app);
    // The count is still the 1 from the host's dialog, so polling the editor's own dialog added no
    // timer.
    EXPECT_EQ(log.delayed, 1);
}

TEST(PathDialog, AnInAppAnswerReachesThePendingDialogsContinuation) {
    const Folder f("pending");
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    // Shared between the test and the dialogs, so what a finished dialog stored can be read after
    // the app has dropped it.
    auto remember = std::make_shared<PathDialogMemory>();
    // Starts in the test folder each time and does not read the remembered folder, so this test
    // covers what is stored and not how it is used.
    app.platform.pick_file_dialog = [&](std::string_view title, const std::vector<std::string>& ext) {
        return std::make_shared<InAppPathDialog>(
            open_path_dialog(DialogKind::open_one, std::string(title), {}, {{"Supported files", ext}},
                             f.path(), "/"),
            remember);
    };
    Strings got;
    // The continuation takes the chosen paths; got stays empty until it runs, which shows when
    // that happens.
    ASSERT_TRUE(request_file_dialog(app, DialogKind::open_one, "Add library", {}, {"pelto"}, false,
                                    [&](AppState&, Strings paths) { got = std::move(paths); }));
    // Points into the dialog that the app's pending handle holds, so it must not be used once a
    // poll has dropped that handle.
    PathDialog* d = pending_in_app_dialog(app);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->title, "Add library");
    poll_pending_dialog(app);
    EXPECT_TRUE(app.pending_dialog) << "open until answered";
    activate_entry(*d, 0);  // into alpha
    // Row 0 is now in.pelto, the one entry of alpha. It is a file, so activating it answers the
    // dialog.
    activate_entry(*d, 0);
    EXPECT_EQ(pending_in_app_dialog(app), nullptr) << "answered: nothing more to draw";
    // Answering only fills in the dialog. It is this poll that hands the paths to the continuation
    // and clears the pending dialog.
    poll_pending_dialog(app);
    EXPECT_FALSE(app.pending_dialog);
    EXPECT_EQ(got, Strings{f.path("alpha/in.pelto")});
    EXPECT_EQ(remember->folder, f.path("alpha")) << "the next dialog starts there";

    // Cancelled: the continuation does not run.
    got.clear();
    ASSERT_TRUE(request_file_dialog(app, DialogKind::open_one, "Open", {}, {"pelto"}, false,
                                    [&](AppState&, Strings paths) { got = std::move(paths); }));
    // Cancelling also finishes the dialog, so the next poll clears it just as for an answer.
    cancel_path_dialog(*pending_in_app_dialog(app));
    poll_pending_dialog(app);
    EXPECT_FALSE(app.pending_dialog);
    EXPECT_TRUE(got.empty());
}

// The choice to show hidden entries carries from one dialog to the next, whether the dialog was
// answered or cancelled; a dialog without the memory starts with them left out.
TEST(PathDialog, TheNextDialogShowsHiddenEntriesWhenTheLastOneDid) {
    const Folder f("hidden-memory");
    auto memory = std::make_shared<PathDialogMemory>();
    // The dialog passed in starts without hidden entries each time, so if they show, the wrapper
    // has applied the memory to it.
    const auto open_one = [&] {
        return InAppPathDialog(dialog(DialogKind::open_one, f, {{"Supported files", {"pelto"}}}), memory);
    };
    const Strings shown{".hidden/", "alpha/", "Beta/", "zlink/", ".secret.pelto", "Plan.pelto"};
    const Strings left_out{"alpha/", "Beta/", "zlink/", "Plan.pelto"};

    InAppPathDialog first = open_one();
    EXPECT_EQ(names(*first.in_app_dialog()), left_out);
    set_show_hidden(*first.in_app_dialog(), true);
    cancel_path_dialog(*first.in_app_dialog());
    // A cancelled dialog gives a value from poll too, unlike one still open. The memory is checked
    // after this call because polling a finished dialog is what fills it.
    ASSERT_TRUE(first.poll());
    EXPECT_TRUE(memory->show_hidden);

    InAppPathDialog second = open_one();
    // Refers to the dialog inside second, so the changes below act on the one that second.poll()
    // reads.
    PathDialog& d = *second.in_app_dialog();
    EXPECT_TRUE(d.show_hidden);
    EXPECT_EQ(names(d), shown);
    set_show_hidden(d, false);
    // Row 3 is Plan.pelto again only because hidden entries were just turned off; with them shown,
    // row 3 is zlink.
    select_entry(d, 3);  // Plan.pelto
    confirm_path_dialog(d);
    ASSERT_EQ(second.poll(), Strings{f.path("Plan.pelto")});

    // The second dialog ended with hidden entries off, so the memory carries that choice as well
    // and not just the switch to on.
    InAppPathDialog third = open_one();
    EXPECT_FALSE(third.in_app_dialog()->show_hidden);
    EXPECT_EQ(names(*third.in_app_dialog()), left_out);
    // Shown in a dialog that is still open: nothing is left for the next one yet.
    set_show_hidden(*third.in_app_dialog(), true);
    // Polling an open dialog returns nothing and leaves the memory untouched, so an unfinished
    // change does not leak into another dialog.
    EXPECT_FALSE(third.poll());
    EXPECT_FALSE(memory->show_hidden);

    // The memory argument is left out here, so the wrapper keeps the dialog's own starting state.
    InAppPathDialog without(dialog(DialogKind::open_one, f, {{"Supported files", {"pelto"}}}));
    EXPECT_EQ(names(*without.in_app_dialog()), left_out);
}

}  // namespace
}  // namespace brendosta::ui
