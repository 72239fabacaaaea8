/*
 * Checks that edits to a file's copies of library variables, collections and components are
 * refused unless the command is one that brings in library content. The first tests call
 * library_edit_guard directly with the document before and after an edit; the later ones send
 * commands through execute_command and look at the tab. Both start from one document that holds
 * linked and local items, so cases differ only in the command id and the edit. The dispatcher
 * tests pass their edit through the shared hook testing::test_edit(), which the fixture clears
 * after each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/dispatcher.h"
#include "engine/library_guard.h"
#include "engine/tests/instance_fixture.h"

namespace brendosta::engine {
namespace {

using json::Json;
using model::Document;

// A file with a linked collection holding one linked variable, a local collection, and a linked
// component on the hidden library page.
struct LinkedFile {
    Document doc = model::new_document("Doc");
    NodeId page = 0, linked_root = 0, linked_child = 0, local = 0;

    LinkedFile() {
        page = model::add_page(doc, "Page 1");
        local = *model::add_new_node(doc, page, model::Rectangle{}, "Mine", 0, 0, 10, 10);
        NodeId store = model::library_components_page(doc);
        linked_root = *model::add_new_node(doc, store, model::Component{}, "Chip", 0, 0, 40, 20);
        linked_child = *model::add_new_node(doc, linked_root, model::Rectangle{}, "Dot", 2, 2, 4, 4);
        doc.variables.collections.push_back(model::Collection{"VariableCollectionId:1", "Brand", {}, {}});
        doc.variables.collections.push_back(model::Collection{"VariableCollectionId:2", "Local", {}, {}});
        model::Variable v;
        v.id = "VariableID:1";
        v.name = "brand/primary";
        v.collection = "VariableCollectionId:1";
        doc.variables.variables.push_back(v);
        // These rows are what make the copies linked: each ties something in `lib` to the id of
        // its copy in this document. The `Local` collection and the `Mine` layer get no row, so
        // they stay editable.
        model::Libraries& libs = model::libraries_mut(doc);
        libs.collections.push_back({"lib", "C1", "VariableCollectionId:1", 1});
        libs.variables.push_back({"lib", "V1", "VariableID:1", 1});
        // Only the component's root is listed. The layer inside it counts as linked through its
        // parent, which the case that moves linked_child relies on.
        libs.components.push_back({"lib", 7, linked_root, 1, {}});
        // Empties what building the file may have put in `touched`, so that afterwards it holds
        // only what a case's own edit adds.
        doc.touched.clear();
    }
};

model::Variable new_variable(std::string id, std::string collection) {
    model::Variable v;
    v.id = std::move(id);
    v.name = "added";
    v.collection = std::move(collection);
    return v;
}

TEST(LibraryGuard, LinkedCopiesAreReadOnly) {
    // `command` is only the id given to the guard; nothing is dispatched here. `edit` makes the
    // change directly on the document in that command's place.
    struct Case {
        std::string name;
        std::string command;
        std::function<void(LinkedFile&)> edit;
        bool refused;
    };
    auto rename_linked = [](LinkedFile& f) { f.doc.variables.variables.mutate("VariableID:1")->name = "x"; };
    // The child was added at 2, so 9 is a real difference. Several cases share this edit, and
    // their results then depend on the command id alone.
    auto move_linked = [](LinkedFile& f) { model::node_mut(f.doc, f.linked_child)->transform.e = 9; };
    const std::vector<Case> cases = {
        {"renaming a linked variable", "variable.rename", rename_linked, true},
        {"the library commands may", "library.acceptUpdates", rename_linked, false},
        {"deleting a linked variable", "variable.delete",
         [](LinkedFile& f) { f.doc.variables.variables.erase("VariableID:1"); }, true},
        {"renaming a linked collection", "collection.rename",
         [](LinkedFile& f) { f.doc.variables.collections.mutate("VariableCollectionId:1")->name = "B"; },
         true},
        {"a variable added to a linked collection", "variable.create",
         [](LinkedFile& f) {
             // The new variable has no library row of its own; the refusal comes from the linked
             // collection it joins.
             f.doc.variables.variables.push_back(new_variable("VariableID:2", "VariableCollectionId:1"));
         },
         true},
        {"a variable added to a local collection", "variable.create",
         [](LinkedFile& f) {
             // The same addition passes here because collection 2 has no library row.
             f.doc.variables.variables.push_back(new_variable("VariableID:2", "VariableCollectionId:2"));
         },
         false},
        {"a layer moved inside a linked component", "node.move", move_linked, true},
        {"a linked component deleted", "node.delete",
         [](LinkedFile& f) { (void)model::delete_node(f.doc, f.linked_root); }, true},
        {"pasting brings linked copies", "edit.paste", move_linked, false},
        {"so does any paste command", "edit.pasteOver", move_linked, false},
        {"and importing", "file.import", move_linked, false},
        {"but not a command merely named like one", "file.importImage", move_linked, true},
        {"a local layer", "node.move",
         [](LinkedFile& f) { model::node_mut(f.doc, f.local)->transform.e = 9; }, false},
        {"a linked layer touched but left as it was", "node.move",
         [](LinkedFile& f) { (void)model::node_mut(f.doc, f.linked_child); }, false},
        {"a change of the links themselves is judged by the layers alone", "variable.rename",
         [](LinkedFile& f) {
             // This changes the library records themselves, and the variable rename that follows
             // then passes, although the first case refuses the same rename under the same
             // command.
             model::libraries_mut(f.doc).enabled.push_back({"lib", "Brand kit", "lib.pelto", 1});
             f.doc.variables.variables.mutate("VariableID:1")->name = "x";
         },
         false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh file, so an edit can't leak into the next case.
        LinkedFile f;
        // The copy must be taken before the edit runs. Taken later, both documents would be equal
        // and the guard would have no change to judge.
        const Document before = f.doc;
        c.edit(f);
        auto refusal = library_edit_guard(c.command, before, f.doc);
        EXPECT_EQ(refusal.has_value(), c.refused) << c.name;
        if (refusal) {
            EXPECT_EQ(*refusal, kLibraryEditRefusal);
        }
    }
}

// Uses the same collection id that is linked in the tests above, but adds no library rows. Linking
// is therefore decided by those rows and not by how an id looks.
TEST(LibraryGuard, AFileWithoutLinksIsNeverRefused) {
    Document doc = model::new_document("Doc");
    NodeId page = model::add_page(doc, "Page 1");
    doc.variables.collections.push_back(model::Collection{"VariableCollectionId:1", "Local", {}, {}});
    doc.touched.clear();
    const Document before = doc;
    (void)model::add_new_node(doc, page, model::Rectangle{}, "r", 0, 0, 1, 1);
    doc.variables.variables.push_back(new_variable("VariableID:1", "VariableCollectionId:1"));
    EXPECT_FALSE(library_edit_guard("variable.create", before, doc));
}

// ---- Through the dispatcher

class LibraryCommands : public ::testing::Test {
  protected:
    // The hook outlives a test, while the lambdas stored in it capture locals of the test by
    // reference. Left in place, it would point at variables that no longer exist.
    void TearDown() override { testing::test_edit() = nullptr; }
};

// Runs one and the same edit under two command ids, so the different outcome can only come from
// the id.
TEST_F(LibraryCommands, AChangeToALinkedComponentIsRefusedButLibraryCommandsPass) {
    LinkedFile f;
    Session s = testing::edit_session(f.doc);
    const Snapshot before = s.tabs[0].document;
    const NodeId child = f.linked_child;
    testing::test_edit() = [&](Document& d) { model::node_mut(d, child)->transform.e = 9; };

    auto r = execute_command(s, "test.edit", Json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(
        r.error().text(),
        "command `test.edit` is not available right now: library components, styles and variables can't be "
        "edited in this file: edit them in their library file and publish it");
    // The refused edit must not reach the tab, which still holds the snapshot from before the
    // command.
    EXPECT_EQ(s.tabs[0].document, before);

    ASSERT_TRUE(execute_command(s, "library.update", Json::object()));
    EXPECT_EQ(model::node_by_id(*s.tabs[0].document, child)->transform.e, 9);
}

// `edit.repeat` gets no verdict of its own: the guard judges the command held in the session's
// `repeat` entry. Session `s` repeats a library command and passes, session `t` repeats
// `test.edit` and is refused.
TEST_F(LibraryCommands, ARepeatIsJudgedAsTheCommandItRepeats) {
    LinkedFile f;
    const NodeId child = f.linked_child;
    double x = 0;
    // Counts its own runs: the first sets 1 and the repeat sets 2, so reading 2 below proves that
    // the edit ran again.
    testing::test_edit() = [&](Document& d) { model::node_mut(d, child)->transform.e = ++x; };

    Session s = testing::edit_session(f.doc);
    ASSERT_TRUE(execute_command(s, "library.update", Json::object()));
    ASSERT_TRUE(s.repeat);
    ASSERT_TRUE(execute_command(s, "edit.repeat", Json::object()));  // runs library.update again
    EXPECT_EQ(model::node_by_id(*s.tabs[0].document, child)->transform.e, 2);

    Session t = testing::edit_session(f.doc);
    // The entry is set by hand, since running `test.edit` first would be refused, as the test
    // above shows.
    t.repeat = JournalEntry{.command = "test.edit", .params = std::make_shared<const Json>(Json::object())};
    const Snapshot before = t.tabs[0].document;
    auto r = execute_command(t, "edit.repeat", Json::object());
    // The text check below is a prefix test: rfind from position 0 can match only at the very
    // start.
    ASSERT_FALSE(r);
    // The refusal names the command that ran.
    EXPECT_EQ(
        r.error().text().rfind("command `edit.repeat` is not available right now: library components", 0),
        0u);
    EXPECT_EQ(t.tabs[0].document, before);
}

}  // namespace
}  // namespace brendosta::engine
