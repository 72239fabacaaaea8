/*
 * Drives the path dialog headless over real folders on disk and checks both what it paints and
 * what it answers. A Folder makes the files, open_path_dialog lists them into a PathDialog, and
 * path_dialog_window draws that state and changes it on input. Input needs frames drawn after it
 * before the shapes or the state are read, which the click and key helpers see to. An answer is a
 * list of paths, an empty list means cancelled, and no answer means the dialog is still open. The
 * last test goes through dialog_host instead, to check how the dialog shares the screen and the
 * keys with another one.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "engine/dispatcher.h"
#include "ui/dialogs/host.h"
#include "ui/dialogs/path_dialog_window.h"
#include "ui/testing/headless_ui.h"

namespace brendosta::ui {
namespace {

namespace fs = std::filesystem;
using Kind = ui_support::PaintShape::Kind;
using Strings = std::vector<std::string>;

// A folder on disk that lives as long as the object: one subfolder, two .pelto files and one .svg.
// Tests rely on the order in which these are listed, Drafts, Logo.svg, Old.pelto, Plan.pelto, so
// another file here would shift the row numbers they expect.
struct Folder {
    fs::path root;
    explicit Folder(std::string_view tag) {
        // The process id keeps test runs at the same time apart, and the tag keeps the tests of
        // one run apart.
        root = fs::temp_directory_path() / fmt::format("pelto-drawn-{}-{}", tag, ::getpid());
        // Clears what a run that ended early under the same name may have left, as extra files
        // would show up as rows.
        fs::remove_all(root);
        fs::create_directories(root / "Drafts");
        for (const char* f : {"Plan.pelto", "Logo.svg", "Old.pelto"})
            std::ofstream(root / f) << "x";
    }
    ~Folder() { fs::remove_all(root); }
    std::string path(std::string_view rel = {}) const {
        // Joining an empty path would add a trailing separator, and the result would no longer
        // equal the text of the path field.
        return rel.empty() ? root.string() : (root / rel).string();
    }
};

// Compares the whole text, so "Save" doesn't find the title "Save as". Where the same words are
// painted twice, the later one is returned; null means that they were not painted.
const ui_support::PaintShape* galley(const testing::HeadlessUi& h, std::string_view text) {
    const ui_support::PaintShape* found = nullptr;
    for (const auto& s : h.painter.shapes())
        if (s.kind == Kind::galley && s.text == text) found = &s;
    return found;
}

// Clicks the middle of a painted text. A missing text fails the test but ends only this helper, so
// the calling test goes on with its next line.
void click(testing::HeadlessUi& h, std::string_view text, const std::function<void(ui_support::Ui&)>& draw) {
    const ui_support::PaintShape* s = galley(h, text);
    ASSERT_NE(s, nullptr) << text;
    h.click((s->rect.x0 + s->rect.x1) / 2, (s->rect.y0 + s->rect.y1) / 2);
    // A body that grew is centred anew over the next frames.
    for (int i = 0; i < 6; ++i)
        h.frame(draw);
}

// One dialog with its own headless screen. The draw function holds this, so the object must stay
// where it was built and is not to be copied or moved.
struct Drawn {
    testing::HeadlessUi h{1200, 800};
    PathDialog d;
    std::function<void(ui_support::Ui&)> draw = [this](ui_support::Ui& ui) { path_dialog_window(ui, d); };
    explicit Drawn(PathDialog dialog) : d(std::move(dialog)) {
        h.frame(draw);
        h.frame(draw);  // placed by its measured height
    }
    // Draws two frames after the key, so that the shapes read next show the state the key led to.
    void key(std::string_view name) {
        h.key(name);
        h.frame(draw);
        h.frame(draw);
    }
};

TEST(PathDialogWindow, ShowsTheFolderItsRowsInOrderAndTheType) {
    const Folder f("rows");
    Drawn w(open_path_dialog(DialogKind::open_one, "Open", {}, {{"Supported files", {"pelto", "fig"}}},
                             f.path(), "/"));
    EXPECT_NE(galley(w.h, "Open"), nullptr) << "the title";
    EXPECT_NE(galley(w.h, f.path()), nullptr) << "the path field";
    EXPECT_NE(galley(w.h, "Supported files (.pelto, .fig)"), nullptr);
    // The filter lets only .pelto and .fig files through, so the .svg in the folder gets no row.
    EXPECT_EQ(galley(w.h, "Logo.svg"), nullptr) << "another type";
    const auto* drafts = galley(w.h, "Drafts");
    const auto* old = galley(w.h, "Old.pelto");
    const auto* plan = galley(w.h, "Plan.pelto");
    ASSERT_TRUE(drafts && old && plan);
    // Folders come before files, and the files follow by name.
    EXPECT_LT(drafts->rect.y0, old->rect.y0);
    EXPECT_LT(old->rect.y0, plan->rect.y0);
    EXPECT_FLOAT_EQ(drafts->rect.x0, plan->rect.x0);
}

TEST(PathDialogWindow, ADialogOverAFolderAnEarlierOneListedShowsTheFolderAsItIsNow) {
    // Two exports in a row: the second dialog lists the folder with the file the first one wrote. The
    // names the first dialog fitted to its rows, kept in widget memory, are not the second one's.
    const Folder f("again");
    // Both dialogs draw on this one screen, so the widget memory of the first is still there for
    // the second. With a screen for each, the test would prove nothing.
    testing::HeadlessUi h{1200, 800};
    PathDialog first = open_path_dialog(DialogKind::save, "Export", "Plan card.svg", {}, f.path(), "/");
    const auto draw_first = [&](ui_support::Ui& ui) { path_dialog_window(ui, first); };
    h.frame(draw_first);
    h.frame(draw_first);
    // Makes sure that the first dialog has really painted its rows before the folder changes under
    // it.
    ASSERT_NE(galley(h, "Plan.pelto"), nullptr);
    for (const char* name : {"Plan card.svg", "Badge.png", "Card.png"})
        std::ofstream(f.path(name)) << "x";
    // Opened after the files were written: its list has to hold seven entries where the first
    // one's had four.
    PathDialog second = open_path_dialog(DialogKind::save, "Export", "Plan card.png", {}, f.path(), "/");
    const auto draw_second = [&](ui_support::Ui& ui) { path_dialog_window(ui, second); };
    h.frame(draw_second);
    h.frame(draw_second);
    for (const char* name :
         {"Drafts", "Badge.png", "Card.png", "Logo.svg", "Old.pelto", "Plan card.svg", "Plan.pelto"})
        EXPECT_NE(galley(h, name), nullptr) << name;
}

TEST(PathDialogWindow, ClicksSelectKeysMoveEnterChoosesAndEscapeCancels) {
    const Folder f("keys");
    Drawn w(
        open_path_dialog(DialogKind::open_one, "Open", {}, {{"Supported files", {"pelto"}}}, f.path(), "/"));
    click(w.h, "Old.pelto", w.draw);
    // Rows count from 0 and filtered files take none: Drafts is 0, Old.pelto 1 and Plan.pelto 2,
    // as Logo.svg is left out.
    EXPECT_EQ(w.d.selected, 1u);
    // The selected row is filled in the selection colour behind its name.
    const auto* name = galley(w.h, "Old.pelto");
    const ui_support::Colour selected = ui_support::light_tokens()[18];
    bool filled = false;
    // The fill has to cover the height of the name from top to bottom; a thinner line in the same
    // colour doesn't count.
    for (const auto& s : w.h.painter.shapes())
        if (s.kind == Kind::fill_rect && s.colour == selected && s.rect.y0 <= name->rect.y0 &&
            s.rect.y1 >= name->rect.y1)
            filled = true;
    EXPECT_TRUE(filled);
    w.key("Down");
    EXPECT_EQ(w.d.selected, 2u);
    w.key("Enter");
    EXPECT_EQ(w.d.answer, Strings{f.path("Plan.pelto")});

    Drawn c(open_path_dialog(DialogKind::open_one, "Open", {}, {}, f.path(), "/"));
    c.key("Escape");
    // Cancelling is an answer with no paths in it, which differs from having no answer yet.
    EXPECT_EQ(c.d.answer, Strings{});

    // Opening several: Ctrl+clicks gather files, Enter opens them all.
    Drawn m(open_path_dialog(DialogKind::open_many, "Open", {}, {}, f.path(), "/"));
    // The third flag is Ctrl; the first one is Shift, as the range test uses it.
    m.h.set_modifiers(false, false, true);
    click(m.h, "Logo.svg", m.draw);
    click(m.h, "Plan.pelto", m.draw);
    m.h.set_modifiers(false, false, false);
    m.key("Enter");
    EXPECT_EQ(m.d.answer, (Strings{f.path("Logo.svg"), f.path("Plan.pelto")}));
}

TEST(PathDialogWindow, ErrorsShowInTheDialogAndTheOverwriteQuestionAsksFirst) {
    const Folder f("save");
    Drawn w(open_path_dialog(DialogKind::save, "Save as", "a/b.pelto",
                             {{"Pelto (.pelto)", {"pelto"}}, {".fig (experimental)", {"fig"}}}, f.path(),
                             "/"));
    EXPECT_NE(galley(w.h, "a/b.pelto"), nullptr) << "the name field";
    // Typing replaces the proposed name's stem, the extension stays.
    w.h.type("Plan");
    w.h.frame(w.draw);
    EXPECT_EQ(w.d.name, "Plan.pelto");
    // Set in the state directly, to bring back a name that Save has to refuse.
    w.d.name = "a/b.pelto";
    EXPECT_NE(galley(w.h, "Pelto (.pelto)"), nullptr) << "the type list names the first type";
    click(w.h, "Save", w.draw);
    const auto* error = galley(w.h, "A file name can't contain \u201c/\u201d.");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->colour, ui_support::light_tokens()[22]);
    // A refused name leaves the dialog open, with the error in it.
    EXPECT_FALSE(w.d.answer);

    // Has no extension on purpose: the first type supplies ".pelto", and the result is a file that
    // Folder has already made, so the overwrite question comes up.
    w.d.name = "Plan";
    click(w.h, "Save", w.draw);
    EXPECT_NE(galley(w.h, "\u201cPlan.pelto\u201d already exists. Do you want to replace it?"), nullptr);
    EXPECT_EQ(galley(w.h, "Save"), nullptr) << "the question has its own buttons";
    w.key("Escape");  // back to choosing, the dialog stays
    EXPECT_FALSE(w.d.answer);
    // Escape took back the question only. Had it reached the dialog, the answer would be an empty
    // list.
    EXPECT_FALSE(w.d.replace);
    click(w.h, "Save", w.draw);
    ASSERT_TRUE(w.d.replace);
    click(w.h, "Replace", w.draw);
    EXPECT_EQ(w.d.answer, Strings{f.path("Plan.pelto")});
}

TEST(PathDialogWindow, AHugeFolderDrawsOnlyTheRowsInViewAndSaysItIsCut) {
    const Folder f("huge");
    for (int i = 0; i < 2100; ++i)
        std::ofstream(f.root / fmt::format("n{:04}.pelto", i)) << "x";
    // The last argument caps the listing at 2,000 entries, below the 2,100 files made here and the
    // four that Folder adds.
    Drawn w(open_path_dialog(DialogKind::open_one, "Open", {}, {}, f.path(), "/", 2000));
    EXPECT_NE(galley(w.h, "Only the first 2,000 entries of this folder are shown."), nullptr);
    // Counts painted rows by their ending. The path field shows the folder's own path, which
    // doesn't end in ".pelto", so it isn't counted.
    std::size_t rows = 0;
    for (const auto& s : w.h.painter.shapes())
        if (s.kind == Kind::galley && s.text.ends_with(".pelto")) ++rows;
    EXPECT_GT(rows, 0u);
    // Allows one row more than fits, for a row that is cut by the edge of the list.
    EXPECT_LE(rows, kPathRowsShown + 1);
    // The keys bring the selection into view.
    for (int i = 0; i < 30; ++i)
        w.key("Down");
    // Fatal, because the next line uses the selection as an index.
    ASSERT_TRUE(w.d.selected);
    EXPECT_NE(galley(w.h, w.d.entries[*w.d.selected].name), nullptr);
    EXPECT_EQ(galley(w.h, w.d.entries[0].name), nullptr) << "scrolled past the first row";
}

TEST(PathDialogWindow, AShiftClickChoosesARangeAndHiddenFilesShowOnCtrlHOrTheBox) {
    const Folder f("range");
    std::ofstream(f.root / ".draft.pelto") << "x";
    Drawn w(open_path_dialog(DialogKind::open_many, "Open", {}, {}, f.path(), "/"));
    click(w.h, "Logo.svg", w.draw);
    // Shift is held for the second click only. The plain click before it sets the start of the
    // range, so Old.pelto in between is chosen without being clicked.
    w.h.set_modifiers(true, false, false);
    click(w.h, "Plan.pelto", w.draw);
    w.h.set_modifiers(false, false, false);
    // Every row of the range is filled in the selection colour.
    const ui_support::Colour selected = ui_support::light_tokens()[18];
    for (const char* name : {"Logo.svg", "Old.pelto", "Plan.pelto"}) {
        const auto* row = galley(w.h, name);
        ASSERT_NE(row, nullptr) << name;
        bool filled = false;
        for (const auto& s : w.h.painter.shapes())
            if (s.kind == Kind::fill_rect && s.colour == selected && s.rect.y0 <= row->rect.y0 &&
                s.rect.y1 >= row->rect.y1)
                filled = true;
        EXPECT_TRUE(filled) << name;
    }

    EXPECT_EQ(galley(w.h, ".draft.pelto"), nullptr);
    w.h.key("H", false, false, true);
    w.h.frame(w.draw);
    w.h.frame(w.draw);
    EXPECT_NE(galley(w.h, ".draft.pelto"), nullptr) << "Ctrl+H";
    // Ctrl+H has already turned hidden files on, so this first click turns them off: the key and
    // the box change the same show_hidden.
    click(w.h, "Show hidden files", w.draw);
    EXPECT_FALSE(w.d.show_hidden);
    EXPECT_EQ(galley(w.h, ".draft.pelto"), nullptr) << "the box ticked off";
    click(w.h, "Show hidden files", w.draw);
    ASSERT_NE(galley(w.h, ".draft.pelto"), nullptr);

    click(w.h, ".draft.pelto", w.draw);
    // Shift+Down extends the choice by one row. Hidden files sort in among the files, after the
    // folder Drafts, so the row below .draft.pelto is Logo.svg.
    w.h.key("Down", true);
    w.h.frame(w.draw);
    w.h.frame(w.draw);
    w.key("Enter");
    EXPECT_EQ(w.d.answer, (Strings{f.path(".draft.pelto"), f.path("Logo.svg")}));
}

// Over another dialog the file dialog takes the keys: Escape cancels it and leaves the other open.
TEST(PathDialogWindow, TheHostDrawsItAboveOtherDialogsAndOnlyItTakesTheKeys) {
    const Folder f("host");
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    ASSERT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
    app.find_replace = FindReplaceState{};
    app.find_replace->fresh = false;
    app.pending_dialog = PendingDialog{};
    // The host finds the file dialog through this handle, so the test needs no dialog of the
    // platform.
    app.pending_dialog->handle = std::make_shared<InAppPathDialog>(
        open_path_dialog(DialogKind::folder, "Export", {}, {}, f.path(), "/"));
    EXPECT_TRUE(host_window_open(app, HostWindow::file_dialog));
    EXPECT_TRUE(any_dialog_open(app));
    EXPECT_TRUE(dialog_dims_frame(app));
    testing::HeadlessUi h(1200, 800);
    DialogHostContext ctx;
    auto draw = [&](ui_support::Ui& ui) { dialog_host(app, ui, ctx); };
    h.frame(draw);
    h.frame(draw);
    const auto* title = galley(h, "Export");
    const auto* other = galley(h, "Find and replace");
    ASSERT_TRUE(title && other);
    // Shapes are listed in the order they were painted, so the larger index lies on top. Both
    // pointers come from the same frame, which lets them be matched by address.
    std::size_t title_at = 0, other_at = 0;
    for (std::size_t i = 0; i < h.painter.shapes().size(); ++i) {
        if (&h.painter.shapes()[i] == title) title_at = i;
        if (&h.painter.shapes()[i] == other) other_at = i;
    }
    EXPECT_GT(title_at, other_at) << "drawn above";
    // One Escape for two open dialogs: it may close the upper one only.
    h.key("Escape");
    h.frame(draw);
    h.frame(draw);
    EXPECT_TRUE(app.find_replace);
    EXPECT_EQ(pending_in_app_dialog(app), nullptr);
    // The poll takes up the answer, here an empty one, and after it pending_dialog has to be gone.
    poll_pending_dialog(app);
    EXPECT_FALSE(app.pending_dialog);
    h.key("Escape");
    h.frame(draw);
    h.frame(draw);
    EXPECT_FALSE(app.find_replace) << "the next Escape is the other dialog's";
}

}  // namespace
}  // namespace brendosta::ui
