/*
 * Runs the tab, recent file, new file, version history and color profile commands against
 * in-memory sessions and checks both their JSON results and the session state they leave behind.
 * Most commands act on the active tab, so tests set `s.active` before a step when an earlier one
 * opened another tab. Refusals are compared by their full message, and requests to the user
 * interface are read from `s.ui_requests`. Scratch files are used just where a command has to read
 * or write a real path.
 */
#include <functional>

#include "engine/cmd/file/tests/file_fixture.h"
#include "engine/save_jobs.h"

namespace brendosta::engine::testing {
namespace {

// The tabs hold no unsaved changes, so they can be closed without `force` until a test marks one
// as dirty.
Session three_tabs() {
    Session s;
    for (const char* n : {"A", "B", "C"})
        s.tabs.push_back(new_tab_from_document(named(n)));
    s.active = 0;
    return s;
}

std::vector<std::string> names(const Session& s) {
    std::vector<std::string> out;
    for (const DocumentTab& t : s.tabs)
        out.push_back(t.document->name);
    return out;
}

TEST(FileTabs, StepsWrapAroundAtBothEnds) {
    Session s = three_tabs();
    // Stepping back from index 0 lands on 2, the last of three tabs, and stepping on from there
    // returns to 0.
    EXPECT_EQ(run_ok(s, "doc.previousTab"), (Json{{"index", 2u}}));
    EXPECT_EQ(run_ok(s, "doc.nextTab"), (Json{{"index", 0u}}));
    // A single tab is its own neighbour, so the step succeeds and stays at 0.
    Session one;
    one.tabs.push_back(new_tab_from_document(named("Solo")));
    EXPECT_EQ(run_ok(one, "doc.previousTab"), (Json{{"index", 0u}}));
    // With no tabs at all a step is an error, while listing them still works and gives an empty
    // array.
    Session none;
    EXPECT_EQ(run_error(none, "doc.nextTab"), "no open document");
    EXPECT_EQ(run_ok(none, "doc.list"), Json::array());
}

TEST(FileTabs, CloseAsksAboutUnsavedChangesUnlessForced) {
    Session s = three_tabs();
    s.active = 2;
    // This flag alone makes the tab count as unsaved; its document has not changed.
    s.tabs[1].extra_dirty = true;
    EXPECT_EQ(
        run_error(s, "file.close", Json{{"index", 1}}),
        "command `file.close` is not available right now: the document has unsaved changes (pass force: "
        "true to discard)");
    // The refused close also asks the interface for a dialog, passing the tab's index so that the
    // question is about tab 1 and not about the active tab 2.
    ASSERT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(s.ui_requests[0].name, "dialog.unsaved");
    EXPECT_EQ(s.ui_requests[0].params, (Json{{"index", 1u}}));
    EXPECT_EQ(s.tabs.size(), 3u);
    // Removing tab 1 shifts C from index 2 to 1, and the active index has to follow it.
    EXPECT_EQ(run_ok(s, "file.close", Json{{"index", 1}, {"force", true}}), (Json{{"ok", true}}));
    EXPECT_EQ(names(s), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(s.active, 1u);  // still C
    EXPECT_EQ(run_error(s, "file.close", Json{{"index", 5}}),
              "invalid parameters for `file.close`: no such document");
}

TEST(FileTabs, ClosingTheActiveTabPicksANeighbour) {
    // Closing the last tab moves the active index down, from 2 to 1 (B). Closing the first keeps
    // index 0, which is now B as well.
    struct Case {
        std::size_t active;
        std::vector<std::string> left;
        std::size_t now;
    };
    for (const Case& c : {Case{2, {"A", "B"}, 1}, Case{0, {"B", "C"}, 0}}) {
        Session s = three_tabs();
        s.active = c.active;
        run_ok(s, "file.close");
        EXPECT_EQ(names(s), c.left);
        EXPECT_EQ(s.active, c.now);
    }
}

TEST(FileTabs, MoveKeepsTheActiveTabAndListShowsTheTabs) {
    Session s = three_tabs();
    s.active = 1;
    // Moving A from 0 to 2 gives B, C, A. The active tab was B at index 1, so the active index
    // must become 0.
    EXPECT_EQ(run_ok(s, "file.moveTab", Json{{"from", 0}, {"to", 2}}), (Json{{"index", 2u}}));
    EXPECT_EQ(names(s), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(s.active, 0u);
    Json list = run_ok(s, "doc.list");
    ASSERT_EQ(list.size(), 3u);
    // A tab that was never saved is listed as untitled with a null path, not with the path left
    // out.
    EXPECT_EQ(list[0], (Json{{"index", 0u},
                             {"name", "B"},
                             {"kind", "untitled"},
                             {"path", nullptr},
                             {"dirty", false},
                             {"active", true}}));
    EXPECT_EQ(run_ok(s, "doc.switch", Json{{"index", 2}}), (Json{{"ok", true}}));
    EXPECT_EQ(s.active, 2u);
    run_ok(s, "doc.home");
    EXPECT_EQ(s.ui_requests.back().name, "home");
}

TEST(FileRecent, TheListKeepsTwentyAndOpensByIndex) {
    Scratch t;
    Session s;
    // Files f0 to f20 make 21 entries, one more than the list holds. The newest goes to the front,
    // so f0 is the one that falls off the end.
    for (int i = 0; i < 21; ++i)
        remember_recent_file(s, t.at("f" + std::to_string(i) + ".pelto"));
    ASSERT_EQ(s.recent_files.size(), 20u);
    EXPECT_EQ(s.recent_files.front(), t.at("f20.pelto"));
    EXPECT_EQ(s.recent_files.back(), t.at("f1.pelto"));

    // Only f20 is really written to disk; the other entries name files that don't exist.
    spill(t.at("f20.pelto"), *native_file_bytes(named("Twenty"), {}, {}));
    Json listed = run_ok(s, "file.openRecent");
    EXPECT_EQ(listed["files"][0],
              (Json{{"path", t.at("f20.pelto")}, {"name", "f20.pelto"}, {"exists", true}}));
    EXPECT_EQ(listed["files"][1]["exists"], false);
    EXPECT_EQ(run_ok(s, "file.openRecent", Json{{"index", 0}})["index"], 0u);
    // Failing to open a missing file also takes its entry out of the list, which leaves 19 of the
    // 20.
    EXPECT_EQ(run_error(s, "file.openRecent", Json{{"index", 1}}),
              "invalid parameters for `file.openRecent`: " + t.at("f19.pelto") + " no longer exists");
    EXPECT_EQ(std::count(s.recent_files.begin(), s.recent_files.end(), t.at("f19.pelto")), 0);
    // The string "true" is not the boolean, so nothing is cleared and the 19 entries stay.
    run_ok(s, "file.openRecent", Json{{"clear", "true"}});
    EXPECT_EQ(s.recent_files.size(), 19u);
    run_ok(s, "file.openRecent", Json{{"clear", true}});
    EXPECT_TRUE(s.recent_files.empty());
    EXPECT_EQ(run_error(s, "file.openRecent", Json{{"index", 0}}),
              "invalid parameters for `file.openRecent`: no such recent file");
}

TEST(FileNew, NewDuplicateAndRename) {
    Session s;
    // The dark interface setting decides the background of the new page, which is checked below as
    // 30/255 in the red channel.
    s.dark_ui = 1;
    EXPECT_EQ(run_ok(s, "file.new"), (Json{{"index", 0u}}));
    // This refers into the snapshot the tab holds now. The checks after the renames go through
    // `s.tabs` again, since a rename gives the tab another document.
    const model::Document& doc = *s.tabs[0].document;
    EXPECT_EQ(doc.name, "Untitled");
    auto page = model::node_by_id(doc, doc.pages.at(0));
    EXPECT_EQ(page->name, "Page 1");
    EXPECT_FLOAT_EQ(std::get<model::Page>(page->kind).background.r, 30.0f / 255.0f);

    // A number is accepted as text and becomes "5"; leaving `name` out altogether is refused
    // further down.
    run_ok(s, "file.rename", Json{{"name", 5}});
    EXPECT_EQ(s.tabs[0].document->name, "5");
    run_ok(s, "file.rename", Json{{"name", "Plan"}});
    EXPECT_EQ(run_ok(s, "file.duplicate"), (Json{{"index", 1u}}));
    EXPECT_EQ(s.tabs[1].document->name, "Plan (Copy)");
    // The copy starts as a document of its own: it has no path, so it can't overwrite the
    // original, and it takes over no versions.
    EXPECT_FALSE(s.tabs[1].path);
    EXPECT_TRUE(s.tabs[1].versions.empty());
    EXPECT_FALSE(has_unsaved_changes(s.tabs[1]));
    EXPECT_EQ(run_error(s, "file.rename"), "invalid parameters for `file.rename`: `name` must be a string");
    // Renaming is an edit: undo takes it back.
    s.active = 0;
    run_ok(s, "edit.undo");
    EXPECT_EQ(s.tabs[0].document->name, "5");
}

TEST(FileNew, RevertReadsTheFileAgainAndRecoverOpensUnsaved) {
    Scratch t;
    Session s = session_with_document(named("Doc", 1));
    // Reverting needs a file to read, so it is refused until the document has been saved once.
    EXPECT_EQ(run_error(s, "file.revert"),
              "command `file.revert` is not available right now: the file was never saved");
    run_ok(s, "file.save", Json{{"path", t.at("doc.pelto")}});
    run_ok(s, "file.rename", Json{{"name", "Changed"}});
    run_ok(s, "file.revert");
    EXPECT_EQ(s.tabs[0].document->name, "Doc");
    // Reverting drops the undo steps as well, so the rename can't be brought back by undo or redo
    // from the old state.
    EXPECT_TRUE(s.tabs[0].history.undo.empty());
    EXPECT_FALSE(has_unsaved_changes(s.tabs[0]));

    Json r = run_ok(s, "file.recover", Json{{"path", t.at("doc.pelto")}});
    const DocumentTab& tab = s.tabs.at(r["index"].get<std::size_t>());
    // The recovered document is kept apart from the file it was read from: without a path, the
    // plain save below fails and asks where to save.
    EXPECT_FALSE(tab.path);
    EXPECT_TRUE(has_unsaved_changes(tab));
    run_error(s, "file.save");
    EXPECT_EQ(s.ui_requests.back().name, "dialog.saveAs");
}

TEST(FileVersions, NamesPruningAndDuplicates) {
    Session s = session_with_document(named("Home", 1));
    run_ok(s, "file.saveVersion", Json{{"name", "First"}});
    run_ok(s, "file.saveVersion", Json{{"name", "Before review"}});
    // A name of blanks is trimmed to nothing and replaced by one made from the count: two versions
    // exist, so this is "Version 3".
    Json third = run_ok(s, "file.saveVersion", Json{{"name", "   "}});
    EXPECT_EQ(third["name"], "Version 3");
    EXPECT_EQ(third["index"], 2u);
    // Versions are stored with the file, so adding one leaves the tab with something to save.
    EXPECT_TRUE(has_unsaved_changes(s.tabs[0]));

    EXPECT_EQ(run_ok(s, "version.duplicate", Json{{"index", 1}}), (Json{{"index", 1u}}));
    EXPECT_EQ(s.tabs[1].document->name, "Home (Before review)");
    s.active = 0;

    // Autosaves: one per change, the newest twenty kept, named versions never pruned.
    EXPECT_EQ(run_ok(s, "version.autosave")["saved"], false);  // nothing changed since the last version
    // Each rename gives the next autosave a new design. The second call in the same round finds
    // that design already kept and saves nothing.
    for (int i = 0; i < 21; ++i) {
        run_ok(s, "file.rename", Json{{"name", "Home " + std::to_string(i)}});
        Json a = run_ok(s, "version.autosave");
        ASSERT_EQ(a["saved"], true) << i;
        EXPECT_EQ(run_ok(s, "version.autosave")["saved"], false);
    }
    Json list = run_ok(s, "version.list");
    // Three named versions plus the twenty newest of 21 autosaves.
    EXPECT_EQ(list.size(), 23u);
    EXPECT_EQ(list[0]["name"], "First");
    // The oldest autosave (of "Home 0") went; ids freed by pruning may be taken again.
    for (const SavedVersion& v : s.tabs[0].versions)
        EXPECT_NE(v.document->name, "Home 0");
    // Indexes 0 to 2 are the named versions, so 3 is the oldest autosave still kept.
    EXPECT_EQ(s.tabs[0].versions[3].document->name, "Home 1");

    EXPECT_EQ(run_error(s, "version.delete", Json{{"id", "zz"}}),
              "invalid parameters for `version.delete`: no version `zz`");
    EXPECT_EQ(run_error(s, "version.delete", Json{{"index", 99}}),
              "invalid parameters for `version.delete`: no version at index 99");
    EXPECT_EQ(run_error(s, "version.delete"),
              "invalid parameters for `version.delete`: pass the version's `id` or `index`");
}

TEST(FileVersions, AutosaveCountsChangesSinceOpeningWhenSavingIsAutomatic) {
    for (bool auto_save : {false, true}) {
        Session s = session_with_document(named("Home", 1));
        s.prefs.auto_save = auto_save;
        run_ok(s, "file.rename", Json{{"name", "Home later"}});
        s.tabs[0].saved = s.tabs[0].document;  // written by the automatic save
        ASSERT_FALSE(has_unsaved_changes(s.tabs[0]));
        // The tab has nothing unsaved in either round. With `auto_save` off that ends the matter;
        // with it on, the rename has raised the tab's revision and that is enough to save a
        // version.
        EXPECT_EQ(run_ok(s, "version.autosave")["saved"], auto_save) << auto_save;
    }
}

TEST(FileVersions, PreviewRestoreAndRename) {
    Session s = session_with_document(named("Home", 1));
    Json v = run_ok(s, "file.saveVersion", Json{{"name", "One"}});
    run_ok(s, "file.rename", Json{{"name", "Home later"}});
    // A design change after the version, so that restoring the version changes the design.
    const model::Document& now = *s.tabs[0].document;
    const NodeId rect = now.nodes.find(*now.current_page)->children.at(0);
    run_ok(s, "object.rename", Json{{"ids", Json::array({rect})}, {"name", "Changed"}});
    // Kept to show that leaving the preview puts the tab's own snapshot back.
    const Snapshot mine = s.tabs[0].document;
    run_ok(s, "version.preview", Json{{"id", v["id"]}});
    EXPECT_TRUE(s.tabs[0].preview);
    EXPECT_EQ(run_ok(s, "version.list")[0]["previewing"], true);
    EXPECT_EQ(run_ok(s, "version.exitPreview"), (Json{{"ended", true}}));
    EXPECT_EQ(s.tabs[0].document, mine);

    // Restoring keeps the name, keeps the design first as an autosave, and is one undo step.
    Json restored = run_ok(s, "version.restore", Json{{"index", 0}});
    EXPECT_EQ(restored["name"], "One");
    EXPECT_EQ(s.tabs[0].document->name, "Home later");
    // The list now holds "One" and an autosave of the design that the restore replaced.
    ASSERT_EQ(s.tabs[0].versions.size(), 2u);
    EXPECT_TRUE(s.tabs[0].versions[1].is_auto);
    const std::size_t steps = s.tabs[0].history.undo.size();
    run_ok(s, "version.restore", Json{{"index", 0}});
    EXPECT_EQ(s.tabs[0].versions.size(), 2u);  // nothing new to keep
    // The design is the version's already: the second restore changes nothing and leaves no step.
    EXPECT_EQ(s.tabs[0].history.undo.size(), steps);
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Restore version");

    // Index 1 is the autosave made by the first restore. Naming it turns it into a named version,
    // so its record loses the `auto` field, and the blanks around the name are dropped.
    Json renamed = run_ok(s, "version.rename", Json{{"index", 1}, {"name", " Kept "}});
    EXPECT_EQ(renamed["name"], "Kept");
    EXPECT_FALSE(renamed.contains("auto"));
    EXPECT_EQ(run_error(s, "version.rename", Json{{"index", 1}, {"name", " "}}),
              "invalid parameters for `version.rename`: `name` can't be empty");
}

// Views of the version list are kept while its revision stays: every command that changes a version
// moves it, the ones that only read leave it.
TEST(FileVersions, EveryEditOfTheListMovesItsRevision) {
    // Leaves a named version at index 0, an autosave at index 1 and one more rename that no
    // version holds yet. Without that last rename the autosave and restore cases would have
    // nothing to add, and the revision would stay.
    const auto prepared = [] {
        Session s = session_with_document(named("Home", 1));
        run_ok(s, "file.saveVersion", Json{{"name", "One"}});
        run_ok(s, "file.rename", Json{{"name", "Home later"}});
        run_ok(s, "version.autosave");
        run_ok(s, "file.rename", Json{{"name", "Home latest"}});
        return s;
    };
    const struct {
        const char* what;
        std::function<void(Session&)> run;
        bool moves;
    } cases[] = {
        {"a version saved",
         [](Session& s) {
             run_ok(s, "file.saveVersion", Json{{"name", "Two"}});
         },
         true},
        {"an autosave", [](Session& s) { run_ok(s, "version.autosave"); }, true},
        {"a rename",
         [](Session& s) {
             run_ok(s, "version.rename", Json{{"index", 0}, {"name", "Kept"}});
         },
         true},
        {"an autosave named",
         [](Session& s) {
             run_ok(s, "version.rename", Json{{"index", 1}, {"name", "Kept"}});
         },
         true},
        {"a description given",
         [](Session& s) {
             // The name is the one it already has; the description alone is new.
             run_ok(s, "version.rename", Json{{"index", 0}, {"name", "One"}, {"description", "Notes"}});
         },
         true},
        {"a deletion",
         [](Session& s) {
             run_ok(s, "version.delete", Json{{"index", 0}});
         },
         true},
        {"a restore keeping the design",
         [](Session& s) {
             // A restore moves the revision only because it first adds the unsaved design as an
             // autosave.
             run_ok(s, "version.restore", Json{{"index", 0}});
         },
         true},
        {"the list read", [](Session& s) { run_ok(s, "version.list"); }, false},
        {"a preview and back",
         [](Session& s) {
             run_ok(s, "version.preview", Json{{"index", 0}});
             run_ok(s, "version.exitPreview");
         },
         false},
        {"a duplicate in a new tab",
         [](Session& s) {
             run_ok(s, "version.duplicate", Json{{"index", 0}});
         },
         false},
        {"a refused rename",
         [](Session& s) {
             // The blank name is refused before the list is touched.
             run_error(s, "version.rename", Json{{"index", 0}, {"name", " "}});
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s = prepared();
        s.active = 0;
        // Each case starts from a session of its own, so the cases can't influence each other and
        // their order doesn't matter.
        const std::uint64_t before = s.tabs[0].versions.revision();
        const std::size_t count = s.tabs[0].versions.size();
        c.run(s);
        // Only a difference counts, not by how much the revision moved.
        EXPECT_EQ(s.tabs[0].versions.revision() != before, c.moves);
        // The same revision is the same list, also once copied.
        const VersionList copy = s.tabs[0].versions;
        EXPECT_EQ(copy.revision(), s.tabs[0].versions.revision());
        // The count is checked just for cases that must not edit the list: a rename moves the
        // revision and keeps the count too.
        if (!c.moves) EXPECT_EQ(s.tabs[0].versions.size(), count);
    }
}

}  // namespace
}  // namespace brendosta::engine::testing

namespace brendosta::engine::testing {
namespace {

TEST(FileColorProfile, ReportsSwitchesAndRefuses) {
    Session none;
    // Without a document the command still asks for its dialog before it reports the error.
    EXPECT_EQ(run_error(none, "file.colorProfile"), "no open document");
    ASSERT_EQ(none.ui_requests.size(), 1u);
    EXPECT_EQ(none.ui_requests[0].name, "dialog.colorProfile");

    model::Document doc = named("Doc");
    NodeId id = *model::add_new_node(doc, *doc.current_page, model::Rectangle{}, "R", 0, 0, 10, 10);
    model::node_mut(doc, id)->fills = {model::Paint{model::SolidPaint{model::Color{1, 0, 0, 1}}}};
    doc.touched.clear();
    Session s = session_with_document(doc);
    EXPECT_EQ(run_ok(s, "file.colorProfile"), (Json{{"profile", "srgb"}, {"changed", false}}));
    // Asking for the profile already in use is no edit, so it adds no undo step.
    EXPECT_EQ(run_ok(s, "file.colorProfile", Json{{"profile", "srgb"}}),
              (Json{{"profile", "srgb"}, {"changed", false}}));
    EXPECT_TRUE(s.tabs[0].history.undo.empty());
    // The profile is matched despite the capital D and reported back in its usual spelling.
    EXPECT_EQ(run_ok(s, "file.colorProfile", Json{{"profile", "DisplayP3"}, {"convert", "no"}}),
              (Json{{"profile", "displayP3"}, {"changed", true}}));
    const auto& fill = model::node_by_id(*s.tabs[0].document, id)->fills[0];
    // Without conversion the stored numbers stay as they are: red is still 1.0 under the new
    // profile.
    EXPECT_EQ(model::paint_get<model::SolidPaint>(fill.kind).color.r, 1.0f);
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Color profile");
    EXPECT_EQ(run_error(s, "file.colorProfile", Json{{"profile", "cmyk"}}),
              "invalid parameters for `file.colorProfile`: profile: srgb or displayP3");
}

}  // namespace
}  // namespace brendosta::engine::testing
