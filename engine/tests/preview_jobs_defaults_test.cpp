/*
 * Checks text style previews, the job list, the look of new layers and the unsaved-changes flag. A
 * preview changes the tab's document but keeps the snapshot from before it in text_preview; the
 * next preview starts from that snapshot again, and any other command first returns to it. The
 * preview tests point the session at a registry that adds a small `text.style` command, whose
 * parameters choose between a change, no change and a failure.
 */
#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "engine/jobs.h"
#include "engine/layers/layer_defaults.h"
#include "engine/tests/engine_fixture.h"
#include "engine/text_preview.h"

namespace brendosta::engine {
namespace {

using json::Json;

// Stands in for the style commands: renames the first layer to `name` and moves the selection.
CommandResult rename_first(Session& s, const Json& p) {
    // Without `name` the document is never opened for writing, which gives the tests a command
    // that succeeds and changes nothing.
    if (p.contains("name")) {
        auto doc = document_mut(s);
        if (!doc) return fail(doc.error());
        model::node_mut(**doc, testing::first_child(s))->name = p["name"];
    }
    // Fails after the rename and not before it, so the caller is left with a document that is
    // already changed and has to be put back.
    if (p.contains("fail")) return fail(Message{"no such style"});
    // Empties the selection on purpose: a preview has to keep the one that was there.
    s.tabs[s.active].selection.clear();
    return Json{{"ok", true}};
}

const CommandRegistry& preview_registry() {
    // Built once on first use and kept until the program ends, so sessions can hold its address.
    static const CommandRegistry r([] {
        auto rows = testing::test_commands();
        rows.push_back({"text.style", "Text style", "{}", rename_first, true});
        return rows;
    }());
    return r;
}

std::string first_name(const Session& s) {
    return model::node_by_id(*s.tabs[0].document, testing::first_child(s))->name;
}

TEST(TextPreview, PreviewsStartFromTheDocumentBeforeThem) {
    Session s = testing::test_session();
    s.registry = &preview_registry();
    Snapshot start = s.tabs[0].document;
    s.tabs[0].selection = {testing::first_child(s)};
    ASSERT_TRUE(preview_command(s, "text.style", Json{{"name", "A"}}));
    EXPECT_EQ(s.tabs[0].text_preview, start);
    EXPECT_EQ(s.tabs[0].selection.size(), 1u);  // the preview never changes the selection
    ASSERT_TRUE(preview_command(s, "text.style", Json{{"name", "B"}}));
    // Still the snapshot from before `A`, not the document named `A`; leaving the preview
    // therefore drops both renames at once.
    EXPECT_EQ(s.tabs[0].text_preview, start);
    EXPECT_EQ(first_name(s), "B");
    // A previewed change doesn't count as unsaved, although the document in the tab differs.
    EXPECT_FALSE(has_unsaved_changes(s.tabs[0]));
    // Any other command first puts the document back.
    ASSERT_TRUE(execute_command(s, "test.query", Json::object()));
    EXPECT_EQ(s.tabs[0].document, start);
    EXPECT_FALSE(text_preview_active(s));
}

TEST(TextPreview, RefusalsAndFailures) {
    Session s = testing::test_session();
    s.registry = &preview_registry();
    EXPECT_EQ(preview_command(s, "node.set", Json::object()).error().text(),
              "invalid parameters for `text.preview`: `node.set` can't be previewed (one of: style.apply, "
              "library.applyStyle, text.setVariations, text.style)");
    // This id is in the list of commands that can be previewed, but the registry used here lacks
    // it, so the error is a different one.
    EXPECT_EQ(preview_command(s, "style.apply", Json::object()).error(),
              EngineError(UnknownCommand{"style.apply"}));
    Snapshot start = s.tabs[0].document;
    EXPECT_FALSE(preview_command(s, "text.style", Json{{"name", "A"}, {"fail", true}}));
    // The rename had already happened when the command failed, so this shows that the starting
    // snapshot was put back.
    EXPECT_EQ(s.tabs[0].document, start);
    ASSERT_TRUE(preview_command(s, "text.style", Json::object()));  // changes nothing
    EXPECT_FALSE(text_preview_active(s));
    // While an earlier version is on view the tab refuses edits, and a preview counts as one.
    s.tabs[0].preview = VersionPreview{"v", "V", {}, start, s.tabs[0].page, {}};
    EXPECT_EQ(
        preview_command(s, "text.style", Json{{"name", "A"}}).error().text(),
        "command `text.preview` is not available right now: you're viewing an earlier version: restore it or "
        "go back to the current version to edit");
}

// Starting a job replaces a running one of the same name, and names are case-sensitive. Numbers
// are not used again: after 1 and 2, `x` gets 3 even though the list was emptied in between.
TEST(Jobs, OneJobPerName) {
    Session s;
    EXPECT_EQ(start_job(s, "plugin.directory.install", {}), 1u);
    EXPECT_FALSE(s.jobs[0].tab);
    EXPECT_EQ(start_job(s, "plugin.directory.install", {}), 2u);
    ASSERT_EQ(s.jobs.size(), 1u);
    EXPECT_EQ(s.jobs[0].number, 2u);
    EXPECT_TRUE(job_running(s, "plugin.directory.install"));
    EXPECT_FALSE(job_running(s, "Plugin.directory.install"));
    stop_jobs_named(s, "plugin.directory.install");
    EXPECT_EQ(start_job(s, "x", {}), 3u);
}

TEST(LayerDefaults, SectionLook) {
    // A negative width is raised to 0, while the height of 20 is kept.
    model::Node n = new_section_node(4, "S", -1, 20);
    EXPECT_EQ(n.width, 0);
    EXPECT_EQ(n.height, 20);
    EXPECT_FALSE(n.clip);
    ASSERT_EQ(n.fills.size(), 1u);
    auto c = model::paint_solid_color(n.fills[0]);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->r, 1.0f);
    ASSERT_EQ(n.strokes.size(), 1u);
    EXPECT_EQ(model::paint_solid_color(n.strokes[0])->g, 230.0f / 255.0f);
    EXPECT_EQ(n.corners.radii, (std::array<double, 4>{2, 2, 2, 2}));
    // For contrast, a plain frame clips its content by default and a section does not.
    EXPECT_TRUE(model::new_node(5, model::Frame{}, "F", 1, 1).clip);
}

// The flag follows the state of the document, not the number of commands run: after the undo it is
// clear again.
TEST(History, UndoBackToTheSavedStateIsUnchanged) {
    Session s = testing::test_session();
    NodeId a = testing::first_child(s);
    ASSERT_TRUE(execute_command(s, "test.setX", Json{{"id", a}, {"x", 9}}));
    EXPECT_TRUE(has_unsaved_changes(s.tabs[0]));
    ASSERT_TRUE(execute_command(s, "edit.undo", Json::object()));
    EXPECT_FALSE(has_unsaved_changes(s.tabs[0]));
}

}  // namespace
}  // namespace brendosta::engine
