/*
 * Runs the library commands by name on whole sessions and checks both their results and the
 * documents they leave behind. It covers publishing, linking a library file, importing, updating,
 * swapping, removing, pasting, variables and server links. LinkedFiles and VariableLibrary each
 * write a published library to a temporary folder and give a second session to use it from. Server
 * tests put a FakeLiveLink into the session, so answers come from the test itself. Error texts are
 * compared in full in most places, so rewording a message breaks tests too.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/library/library_lookup.h"
#include "engine/library/publish.h"
#include "engine/library/server.h"
#include "engine/live/live_link_fake.h"
#include "engine/live/server_replay.h"
#include "engine/registry.h"
#include "format/native_archive.h"

namespace brendosta::engine::testing {
namespace {

namespace fs = std::filesystem;

// A file with two components ("Button" holding a label, "Card") and a paint style "Brand".
struct LibraryFile {
    DocBuilder b;
    NodeId button = 0, label = 0, card = 0;
    LibraryFile() {
        b.doc.name = "Kit";
        button = b.add(model::Component{}, "Button", 10, 10, 80, 30);
        // Sits inside Button, so that editing the label counts as a change to Button. The version
        // and update tests depend on this.
        label = b.rect("Label", 5, 5, 20, 10, button);
        card = b.add(model::Component{}, "Card", 200, 10, 100, 100);
        model::Style st;
        st.id = "S:1";
        st.name = "Brand";
        st.kind = model::StylePaint{};
        b.doc.styles.push_back(st);
    }
};

// Saves the active tab's document with its published library.
void save_to(const Session& s, const fs::path& path) {
    auto bytes = format::write_native_document(doc_of(s), std::nullopt);
    // A fatal assertion in a helper returns from the helper only; the calling test goes on and
    // fails later at the missing file.
    ASSERT_TRUE(bytes);
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // following command reads it.
    std::ofstream(path, std::ios::binary) << *bytes;
}

// Needs an earlier publish, because the pointer is dereferenced unchecked. The reference leads
// into the current document, so the tests call this again after each command rather than keep it.
const model::LibraryManifest& manifest(const Session& s) {
    return doc_of(s).published_library->manifest;
}

// Gives 0 for a component the manifest doesn't list. Versions start at 1, so the two can't be
// confused.
std::uint64_t component_version(const Session& s, NodeId id) {
    for (const auto& a : manifest(s).components)
        if (a.id == id) return a.version;
    return 0;
}

TEST(LibraryPublish, NothingToPublishAndUnchangedRepublish) {
    DocBuilder empty;
    // A plain rectangle is content but nothing a library can offer, so the file counts as having
    // nothing to publish.
    empty.rect("R", 0, 0);
    Session none = empty.session();
    expect_error(none, "library.publish", Json::object(),
                 "command `library.publish` is not available right now: nothing to publish: the file has no "
                 "components, styles or variables to offer");

    LibraryFile f;
    Session s = f.b.session();
    Json first = run(s, "library.publish");
    EXPECT_EQ(first["version"], 1);
    EXPECT_EQ(first["components"], 2);
    EXPECT_EQ(first["styles"], 1);
    const std::string id = first["id"];
    // The id is 16 lower-case hexadecimal digits. Its value isn't fixed, so just the form is
    // checked.
    EXPECT_EQ(id.size(), 16u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    expect_error(
        s, "library.publish", Json::object(),
        "command `library.publish` is not available right now: no changes to publish since version 1");

    // A new description alone is enough for version 2 of the library. The assets didn't change, so
    // the checks below expect their own versions to stay at 1.
    Json second = run(s, "library.publish", Json{{"description", "  Buttons and cards  "}});
    EXPECT_EQ(second["version"], 2);
    // The id names the library and not one version of it; links in other files would break if a
    // republish changed it.
    EXPECT_EQ(second["id"], id);
    EXPECT_EQ(manifest(s).description, "Buttons and cards");
    for (const auto& a : manifest(s).components)
        EXPECT_EQ(a.version, 1u) << a.name;
    EXPECT_EQ(manifest(s).styles.at(0).version, 1u);

    // Undo takes the publication back.
    run(s, "edit.undo");
    // The publication lives in the document, so undo brings back the earlier manifest as a whole.
    EXPECT_EQ(manifest(s).version, 1u);
}

TEST(LibraryPublish, OnlyTheEditedComponentTakesTheNewVersion) {
    LibraryFile f;
    Session s = f.b.session();
    run(s, "library.publish");
    // Moving a component on its page is no change to publish.
    model::Document& moved = document_make_mut(s.tabs[0].document);
    // The card starts at x 200, so it now sits at 240, the value checked at the end of the test.
    model::node_mut(moved, f.card)->transform.e += 40;
    expect_error(
        s, "library.publish", Json::object(),
        "command `library.publish` is not available right now: no changes to publish since version 1");

    model::Document& edited = document_make_mut(s.tabs[0].document);
    // The change is made to the label, yet it is the component around it, Button, that must take
    // the new version.
    model::node_mut(edited, f.label)->opacity = 0.5f;
    run(s, "library.publish");
    EXPECT_EQ(manifest(s).version, 2u);
    // Button takes the library's version 2 because its content changed. Card keeps 1 although it
    // was moved, so files using Card see no update.
    EXPECT_EQ(component_version(s, f.button), 2u);
    EXPECT_EQ(component_version(s, f.card), 1u);
    // The library keeps the component where it sits on the page.
    const model::Document& lib = *doc_of(s).published_library->document;
    // The move was no reason to publish by itself, but it goes along once another change makes a
    // new version.
    EXPECT_DOUBLE_EQ(model::node_by_id(lib, f.card)->transform.e, 240);
    ASSERT_EQ(lib.pages.size(), 1u);
    EXPECT_EQ(model::node_by_id(lib, lib.pages[0])->name, "Library");
}

TEST(LibraryPublish, IncludeAndExcludeLists) {
    LibraryFile f;
    // Makes the card depend on the style, so publishing the card has to bring the style with it.
    f.b.node(f.card).styles->fill = "S:1";
    Session s = f.b.session();
    // Mixes a name and an id in one list. The style is both included and excluded, and exclusion
    // wins, which leaves one component and no styles in the counts.
    Json r = run(s, "library.publish",
                 Json{{"include", Json::array({"Card", "S:1"})}, {"exclude", Json::array({"S:1"})}});
    EXPECT_EQ(r["components"], 1);
    EXPECT_EQ(r["styles"], 0);
    // This call and the next fail while their lists are read, before the document is written, so
    // the manifest checked below is still the first one.
    expect_error(s, "library.publish", Json{{"include", Json::array({"Nope"})}},
                 "invalid parameters for `library.publish`: \"Nope\" is not a local component, component "
                 "set, style or "
                 "variable collection of this file");
    expect_error(
        s, "library.publish", Json{{"exclude", 3}},
        "invalid parameters for `library.publish`: `exclude` must be an array of component ids and style or "
        "variable collection ids or names");
    // The style went along unpublished, since the card uses it.
    ASSERT_EQ(manifest(s).styles.size(), 1u);
    EXPECT_FALSE(manifest(s).styles[0].published);
    // What the last publication left out by choice stays out by default; what it did not list comes in.
    model::Document& edited = document_make_mut(s.tabs[0].document);
    model::node_mut(edited, f.card)->opacity = 0.5f;
    Json again = run(s, "library.publish");
    // Traced through `offered`: the style has an entry that is unpublished under a visible name,
    // so it stays out. Card was published and Button has no entry, so both components are in.
    EXPECT_EQ(again["styles"], 0);
    EXPECT_EQ(again["components"], 2);
}

TEST(LibraryPublish, StyleBoundToAVariableBringsTheVariable) {
    LibraryFile f;
    model::Collection c{
        "VariableCollectionId:1", "Brand", {{"VariableCollectionId:1/mode1", "Default"}}, std::nullopt};
    f.b.doc.variables.collections.push_back(c);
    model::Variable v;
    v.id = "VariableID:1";
    v.name = "blue";
    v.collection = c.id;
    v.values = {{"VariableCollectionId:1/mode1", model::ColorValue{{0, 0, 1, 1}}}};
    f.b.doc.variables.variables.push_back(v);
    model::Style st = *f.b.doc.styles.find("S:1");
    // A binding fits only a paint the style has: an opened document drops the others.
    st.kind = model::StylePaint{{model::paint_solid(model::Color{0, 0, 1, 1})}};
    // Sets up a chain: the style names the variable, and the variable belongs to a collection.
    // Publishing the style must bring both.
    st.bound = {{"fills/0/color", "VariableID:1"}};
    *f.b.doc.styles.mutate("S:1") = st;
    Session s = f.b.session();
    run(s, "library.publish", Json{{"include", Json::array({"S:1"})}});
    const model::LibraryManifest& m = manifest(s);
    ASSERT_EQ(m.variables.size(), 1u);
    // Brought along because the style needs it, but not offered by itself; the same goes for the
    // collection.
    EXPECT_FALSE(m.variables[0].published);
    ASSERT_EQ(m.collections.size(), 1u);
    EXPECT_FALSE(m.collections[0].published);
}

// Member order matters, since members are set up in the order they are declared: `path` needs
// `scratch`, and `library` needs `lib`. The folder comes first and so is also the last to be
// destroyed.
struct LinkedFiles {
    base::testing::TempFolder scratch{"pelto-library"};
    fs::path path;
    LibraryFile lib;
    Session library;
    Session user;
    // The user's session starts from an empty document with no library enabled; each test adds the
    // link itself.
    LinkedFiles() : path(scratch / "kit.pelto"), library(lib.b.session()), user(DocBuilder().session()) {
        run(library, "library.publish");
        save_to(library, path);
    }
};

TEST(LibraryLinks, AddListImportAndRefresh) {
    LinkedFiles t;
    Session& s = t.user;
    Json added = run(s, "library.add", Json{{"path", t.path.string()}});
    EXPECT_EQ(added["name"], "Kit");
    EXPECT_EQ(added["components"].size(), 2u);
    // Adding the same file again must leave one link, not two.
    run(s, "library.add", Json{{"path", t.path.string()}});
    ASSERT_EQ(doc_of(s).libraries->enabled.size(), 1u);

    Json imported = run(s, "library.import", Json{{"library", "Kit"}, {"component", "Button"}});
    // This is the id of the copy in the user's file. The library's own id for the same component
    // is kept as `key`.
    const NodeId main = imported["component"];
    EXPECT_TRUE(model::in_library_components_page(doc_of(s), main));
    ASSERT_EQ(doc_of(s).libraries->components.size(), 1u);
    // Copied rather than held by reference, because later commands change the document it comes
    // from.
    const model::ImportedComponent rec = doc_of(s).libraries->components[0];
    EXPECT_EQ(rec.key, t.lib.button);
    EXPECT_EQ(rec.version, 1u);
    // `ids` leads from a node's id in the library to the id of its local copy. This one is used
    // after the update to show that the same node was changed in place.
    const NodeId label = rec.ids.at(t.lib.label);
    // Importing again copies nothing.
    EXPECT_EQ(run(s, "library.import", Json{{"library", "Kit"}, {"component", t.lib.button}})["component"],
              main);
    // The library is found but the component isn't; the next case fails one step earlier, at the
    // library.
    expect_error(s, "library.import", Json{{"library", "Kit"}, {"component", "Nope"}},
                 "invalid parameters for `library.import`: \"Kit\" publishes no component \"Nope\"");
    expect_error(
        s, "library.import", Json{{"library", "Other"}, {"component", 1}},
        "invalid parameters for `library.import`: no enabled library `Other` (library.list shows them; "
        "library.add enables one)");

    // An instance with an override of its own.
    NodeId inst = 0;
    {
        model::Document& doc = document_make_mut(s.tabs[0].document);
        model::Instance kind;
        kind.component = main;
        inst = *model::add_new_node(doc, s.tabs[0].page, kind, "Button", 300, 300, 80, 30);
        // An override that must survive the update, with a value unlike the 0.5 that the library
        // will set on its label.
        model::node_mut(doc, inst)->opacity = 0.25f;
        // The node was added directly and not by a command, so the document's record of touched
        // nodes is emptied by hand.
        doc.touched.clear();
    }

    // The library changes its button's label and publishes version 2.
    document_make_mut(t.library.tabs[0].document);
    model::node_mut(document_make_mut(t.library.tabs[0].document), t.lib.label)->opacity = 0.5f;
    run(t.library, "library.publish");
    // The user's session reads the file on disk, so version 2 is visible to it only after this
    // save.
    save_to(t.library, t.path);

    // One update is expected, though the library holds two components: Card kept its version, so
    // it isn't listed.
    Json updates = run(s, "library.updates");
    EXPECT_EQ(updates["count"], 1);
    ASSERT_EQ(updates["libraries"].size(), 1u);
    // `id` is the local copy and `key` the component in the library.
    EXPECT_EQ(updates["libraries"][0]["components"],
              Json::array({Json{{"id", main}, {"key", t.lib.button}, {"name", "Button"}}}));
    EXPECT_EQ(run(s, "library.list")["libraries"][0]["updates"], 1);

    Json accepted = run(s, "library.acceptUpdates");
    EXPECT_EQ(accepted["components"], 1);
    const model::Document& doc = doc_of(s);
    ASSERT_EQ(doc.libraries->components.size(), 1u);
    // The update rewrites the copy under its old id. That is why the instance still points at
    // `main` and keeps its 0.25, while the label inside the copy takes the library's 0.5.
    EXPECT_EQ(doc.libraries->components[0].root, main);
    EXPECT_EQ(doc.libraries->components[0].version, 2u);
    EXPECT_EQ(doc.libraries->enabled[0].version, 2u);
    EXPECT_FLOAT_EQ(model::node_by_id(doc, label)->opacity, 0.5f);
    EXPECT_EQ(std::get<model::Instance>(model::node_by_id(doc, inst)->kind).component, main);
    EXPECT_FLOAT_EQ(model::node_by_id(doc, inst)->opacity, 0.25f);
    // Accepting must also record the new version, or the same update would be offered again.
    EXPECT_EQ(run(s, "library.updates")["count"], 0);
}

TEST(LibraryLinks, AFileThatNowHoldsAnotherLibrary) {
    LinkedFiles t;
    Session& s = t.user;
    run(s, "library.add", Json{{"path", t.path.string()}});
    LibraryFile other;
    other.b.doc.name = "New";
    Session replaced = other.b.session();
    // A separate publish gets an id of its own. The path therefore leads to another library, even
    // though both files have the same components.
    run(replaced, "library.publish");
    save_to(replaced, t.path);
    // The message shows the absolute, normalized path, so the expected text is built the same way.
    const std::string path = fs::absolute(t.path).lexically_normal().string();
    expect_error(s, "library.import", Json{{"library", "Kit"}, {"component", "Button"}},
                 path + " now holds another library (\"New\"): remove \"Kit\" and add the file again");
    // Importing fails outright, but the list must still answer: it reports the trouble on the one
    // entry and leaves out the version.
    Json listed = run(s, "library.list");
    EXPECT_EQ(listed["libraries"][0]["error"], "the file now holds another library (\"New\")");
    EXPECT_FALSE(listed["libraries"][0].contains("version"));
}

TEST(LibraryLinks, RemoveDropsUnusedCopiesAndKeepsUsedOnes) {
    LinkedFiles t;
    Session& s = t.user;
    run(s, "library.add", Json{{"path", t.path.string()}});
    const NodeId button =
        run(s, "library.import", Json{{"library", "Kit"}, {"component", "Button"}})["component"];
    const NodeId card =
        run(s, "library.import", Json{{"library", "Kit"}, {"component", "Card"}})["component"];
    {
        model::Document& doc = document_make_mut(s.tabs[0].document);
        model::Instance kind;
        // Card gets an instance and Button none, which is the difference that removal has to
        // notice.
        kind.component = card;
        (void)model::add_new_node(doc, s.tabs[0].page, kind, "Card", 0, 0, 100, 100);
        doc.touched.clear();
    }
    expect_error(s, "library.remove", Json{{"id", "Nope"}},
                 "invalid parameters for `library.remove`: no enabled library `Nope`");
    // Removing the library ends the link at once. Button's copy has no user and goes with it,
    // while Card's copy and its record stay for the instance on the page.
    run(s, "library.remove", Json{{"id", "Kit"}});
    const model::Document& doc = doc_of(s);
    EXPECT_TRUE(doc.libraries->enabled.empty());
    EXPECT_FALSE(model::contains_node(doc, button));
    EXPECT_TRUE(model::contains_node(doc, card));
    ASSERT_EQ(doc.libraries->components.size(), 1u);
    EXPECT_EQ(doc.libraries->components[0].root, card);
}

TEST(LibraryLinks, AddingTheFilesOwnLibraryIsRefused) {
    LinkedFiles t;
    // The saved file holds the very library this session published, so linking it would make the
    // file a user of itself.
    expect_error(t.library, "library.add", Json{{"path", t.path.string()}},
                 "command `library.add` is not available right now: this file is the library \"Kit\"");
}

TEST(LibraryLinks, OnlyAddressesOfThisComputerOpen) {
    LinkedFiles t;
    Session& s = t.user;
    // A real file named with a look-alike slash is not opened under that name.
    const fs::path lookalike = t.path.parent_path() / "a\u2215b.pelto";
    // Copying a real library there makes sure the refusal comes from the name and not from a
    // missing file.
    fs::copy_file(t.path, lookalike);
    const std::string dir = t.path.parent_path().string();
    // Tries characters that look like a slash or backslash, control characters, an empty path, a
    // bare prefix, a web address and a file address on another host. One literal is split after
    // \x01 because the letter b that follows would otherwise be read as one more hexadecimal
    // digit.
    for (const std::string& path :
         {lookalike.string(), std::string(), dir + "/a\u29F5b.pelto", dir + "/a\uFF0Fb.pelto",
          dir + "/a\uFF3Cb.pelto",
          dir + "/a\x01"
                "b.pelto",
          dir + "/a\u0085b.pelto", std::string("file:"), std::string("https://example.com/kit.pelto"),
          std::string("file://elsewhere") + t.path.string()})
        expect_error(s, "library.add", Json{{"path", path}},
                     path + ": a library is opened only from this computer");
    // "file:" in any case comes off before the path is made absolute.
    for (const std::string& prefix : {"FILE:", "file://", "File://localhost"}) {
        // The three spellings lead to the same file, so they return one path and leave a single
        // link at the end.
        Json added = run(s, "library.add", Json{{"path", prefix + t.path.string()}});
        EXPECT_EQ(added["path"], fs::absolute(t.path).lexically_normal().string()) << prefix;
    }
    ASSERT_EQ(doc_of(s).libraries->enabled.size(), 1u);
}

TEST(LibraryLookup, EnabledLinkByIdBeforeNameOrPath) {
    // Arranged so that a search can hit two links: "first" is the name of one and the id of
    // another, and "/x" is the path of one and the name of another.
    model::Document doc = model::new_document("D");
    model::libraries_mut(doc).enabled = {
        {"a", "first", "/x", 1}, {"first", "second", "/y", 1}, {"c", "/x", "/z", 1}};
    // The link whose id is "first" wins, although a link with that name stands before it in the
    // list.
    EXPECT_EQ(find_enabled_library(doc, "first")->name, "second");
    EXPECT_EQ(find_enabled_library(doc, "/x")->id, "a");
    // Upper and lower case count, so "First" finds nothing.
    EXPECT_FALSE(find_enabled_library(doc, "First"));
}

TEST(LibraryLookup, ServerTokensAreHidden) {
    // The values of `key` and `token` are replaced by an ellipsis, whatever the case of the scheme
    // or the parameter name. Other parameters stay, and a path on disk is left alone even if it
    // contains "token=".
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"wss://h/f/1?token=abc&x=1", "wss://h/f/1?token=\u2026&x=1"},
        {"pelto://h/f?x=1&Token=abc", "pelto://h/f?x=1&Token=\u2026"},
        {"WS://h/f?key=k&token=t", "WS://h/f?key=\u2026&token=\u2026"},
        {"/home/me/token=abc.pelto", "/home/me/token=abc.pelto"},
        {"wss://h/f", "wss://h/f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(redact_server_token(c.in), c.out) << c.in;
    // Spaces around the address and the case of the scheme don't matter. "ws:/" fails for want of
    // its second slash, and http is no server scheme here.
    EXPECT_TRUE(is_server_link("  WSS://host/a "));
    EXPECT_FALSE(is_server_link("ws:/"));
    EXPECT_FALSE(is_server_link("http://host"));
}

}  // namespace
}  // namespace brendosta::engine::testing

namespace brendosta::engine::testing {
namespace {

TEST(LibrarySwap, InstancesMoveToTheSameNamedComponent) {
    LinkedFiles t;
    Session& s = t.user;
    LibraryFile second;
    second.b.doc.name = "Kit 2";
    Session other = second.b.session();
    // Publishes just Button, so Card will have no counterpart when the swap looks for one.
    run(other, "library.publish", Json{{"include", Json::array({"Button"})}});
    const fs::path second_path = t.path.parent_path() / "kit2.pelto";
    save_to(other, second_path);

    run(s, "library.add", Json{{"path", t.path.string()}});
    run(s, "library.add", Json{{"path", second_path.string()}});
    const NodeId old_main =
        run(s, "library.import", Json{{"library", "Kit"}, {"component", "Button"}})["component"];
    run(s, "library.import", Json{{"library", "Kit"}, {"component", "Card"}});
    NodeId inst = 0, card = 0;
    {
        model::Document& doc = document_make_mut(s.tabs[0].document);
        model::Instance kind;
        kind.component = old_main;
        inst = *model::add_new_node(doc, s.tabs[0].page, kind, "Button", 0, 0, 80, 30);
        // Records are kept in the order of the imports, and Card was imported second.
        kind.component = doc.libraries->components[1].root;
        card = *model::add_new_node(doc, s.tabs[0].page, kind, "Card", 0, 100, 100, 100);
        doc.touched.clear();
    }
    expect_error(s, "library.swap", Json{{"from", "Kit"}, {"to", "Kit"}},
                 "invalid parameters for `library.swap`: `from` and `to` are the same library");
    expect_error(s, "library.swap", Json{{"from", "Nope"}, {"to", "Kit"}},
                 "invalid parameters for `library.swap`: no enabled library `Nope`");
    // Button finds its namesake and moves. Card doesn't, so its instance still uses the first
    // library, which is why `removed` is false.
    Json swapped = run(s, "library.swap", Json{{"from", "Kit"}, {"to", "Kit 2"}});
    EXPECT_EQ(swapped["components"], 1);
    EXPECT_EQ(swapped["unmatched"], Json::array({"component Card"}));
    EXPECT_EQ(swapped["removed"], false);
    const model::Document& doc = doc_of(s);
    const NodeId new_main = std::get<model::Instance>(model::node_by_id(doc, inst)->kind).component;
    // Both libraries call it Button, but the swap must point the instance at a copy taken from the
    // second library.
    EXPECT_NE(new_main, old_main);
    EXPECT_FALSE(model::contains_node(doc, old_main));  // nothing uses it any more
    EXPECT_TRUE(model::in_library_components_page(doc, new_main));
    EXPECT_TRUE(model::contains_node(doc, card));
}

}  // namespace
}  // namespace brendosta::engine::testing

namespace brendosta::engine::testing {
namespace {

TEST(LibraryPlace, PlacesAnInstanceOfTheLinkedCopy) {
    LinkedFiles t;
    Session& s = t.user;
    // library.place needs this command, which is registered elsewhere; without it the test is
    // skipped rather than failed.
    if (!find_command(s, "instance.place")) GTEST_SKIP() << "instance.place is not registered in this build";
    run(s, "library.add", Json{{"path", t.path.string()}});
    // One coordinate is given as text with a unit and the other as a plain number; both must be
    // accepted.
    Json placed =
        run(s, "library.place", Json{{"library", "Kit"}, {"component", "Button"}, {"x", "40px"}, {"y", 0}});
    const NodeId main = placed["component"];
    EXPECT_TRUE(model::in_library_components_page(doc_of(s), main));
    const NodeId inst = placed["id"];
    // The result names two nodes: `component` is the linked copy, `id` the new instance that
    // points at it.
    EXPECT_EQ(std::get<model::Instance>(node(s, inst)->kind).component, main);
}

}  // namespace
}  // namespace brendosta::engine::testing

namespace brendosta::engine::testing {
namespace {

TEST(LibraryServer, UsageCountsPlacedInstancesOnly) {
    LinkedFiles t;
    Session& s = t.user;
    run(s, "library.add", Json{{"path", t.path.string()}});
    const NodeId main =
        run(s, "library.import", Json{{"library", "Kit"}, {"component", "Button"}})["component"];
    // Card's copy is needed just as a place to put the inner instance, which must not be counted.
    const NodeId card =
        run(s, "library.import", Json{{"library", "Kit"}, {"component", "Card"}})["component"];
    model::Document& doc = document_make_mut(s.tabs[0].document);
    model::Instance kind;
    kind.component = main;
    (void)model::add_new_node(doc, s.tabs[0].page, kind, "a", 0, 0, 10, 10);
    (void)model::add_new_node(doc, s.tabs[0].page, kind, "b", 0, 0, 10, 10);
    // One inside another linked copy is not a use of this file.
    (void)model::add_new_node(doc, card, kind, "inner", 0, 0, 10, 10);
    const std::string id = doc.libraries->enabled[0].id;
    LibraryUsage usage = library_usage(doc, id);
    EXPECT_EQ(usage.file, "Doc");
    // Two instances lie on the page and the third sits inside Card's copy, so the count is 2. The
    // entry uses the library's own id for Button, not the local copy's, because reports from
    // several files have to agree on it. Card has no instance and isn't listed.
    EXPECT_EQ(usage.components, (std::vector<std::pair<NodeId, std::uint32_t>>{{t.lib.button, 2}}));
    EXPECT_TRUE(library_usage(doc, "other").components.empty());
}

TEST(LibraryServer, PackedLibraryReadsBack) {
    LinkedFiles t;
    const model::PublishedLibrary& lib = *doc_of(t.library).published_library;
    auto bytes = pack_library_for_upload(lib);
    ASSERT_TRUE(bytes) << bytes.error().text();
    auto back = read_server_library(*bytes);
    ASSERT_TRUE(back) << back.error();
    // Comparing the whole manifest covers ids, names, versions and flags at once.
    EXPECT_EQ(back->manifest, lib.manifest);
    // A sound archive without a library and bytes that are no archive at all give two different
    // messages.
    auto plain = format::write_native_document(model::new_document("Plain"), std::nullopt);
    ASSERT_TRUE(plain);
    EXPECT_EQ(read_server_library(*plain).error(), "the server sent a file without a library");
    // Just the start of the text is checked, since the part in brackets comes from the archive
    // reader.
    EXPECT_TRUE(read_server_library("not an archive")
                    .error()
                    .starts_with("the server sent a library that can't be read ("));
}

}  // namespace
}  // namespace brendosta::engine::testing

namespace brendosta::engine::testing {
namespace {

TEST(LibraryPaste, APastedInstanceBringsItsLinkedCopy) {
    LinkedFiles t;
    Session& s = t.user;
    run(s, "library.add", Json{{"path", t.path.string()}});
    const NodeId main =
        run(s, "library.import", Json{{"library", "Kit"}, {"component", "Button"}})["component"];
    NodeId inst = 0;
    {
        model::Document& doc = document_make_mut(s.tabs[0].document);
        model::Instance kind;
        kind.component = main;
        inst = *model::add_new_node(doc, s.tabs[0].page, kind, "Button", 0, 0, 80, 30);
        doc.touched.clear();
    }
    // A second file to paste into.
    DocumentTab other = new_tab_from_document(DocBuilder().doc);
    // Adding a tab may move the others in memory. The reference to the first tab's document was
    // confined to the block above, so none is left to go stale.
    s.tabs.push_back(std::move(other));
    set_selection(s, {inst});
    run(s, "edit.copy");
    // Commands work on the active tab, so the copy was taken from the first file and the paste
    // goes into the second.
    s.active = 1;
    Json pasted = run(s, "edit.paste");
    EXPECT_FALSE(pasted.contains("warnings")) << pasted.dump();
    const model::Document& doc = doc_of(s);
    // The second file had no libraries. The paste must bring the component's copy, its record and
    // the link to the library, or the instance would point at nothing.
    ASSERT_EQ(doc.libraries->components.size(), 1u);
    const model::ImportedComponent& rec = doc.libraries->components[0];
    EXPECT_EQ(rec.key, t.lib.button);
    EXPECT_TRUE(model::in_library_components_page(doc, rec.root));
    ASSERT_EQ(doc.libraries->enabled.size(), 1u);
    EXPECT_EQ(doc.libraries->enabled[0].name, "Kit");
    // The paste leaves its new node selected, which is how the test finds it.
    const NodeId copy = doc_of(s).pages.empty() ? 0 : s.tabs[1].selection.at(0);
    EXPECT_EQ(std::get<model::Instance>(node(s, copy)->kind).component, rec.root);
}

}  // namespace
}  // namespace brendosta::engine::testing

namespace brendosta::engine::testing {
namespace {

// Two different libraries below use these same ids. Copies in the user's file stay apart because
// the library's id is put in front.
constexpr const char* kColors = "VariableCollectionId:1";
constexpr const char* kLight = "VariableCollectionId:1/mode1";
constexpr const char* kDark = "VariableCollectionId:1/mode2";

// A library publishing the collection "Colors" (Light, Dark) with the colour "blue".
struct VariableLibrary {
    base::testing::TempFolder scratch{"pelto-library"};
    fs::path path = scratch / "colors.pelto";
    // Starts as an empty document; the constructor puts the real one here once the library file
    // exists.
    Session user = DocBuilder().session();
    NodeId rect = 0;
    VariableLibrary() {
        DocBuilder b;
        b.doc.name = "Colors";
        b.doc.variables.collections.push_back(
            model::Collection{kColors, "Colors", {{kLight, "Light"}, {kDark, "Dark"}}, std::nullopt});
        model::Variable blue;
        blue.id = "VariableID:1";
        blue.name = "blue";
        blue.collection = kColors;
        blue.values = {{kLight, model::ColorValue{{0, 0, 1, 1}}},
                       {kDark, model::ColorValue{{0, 0, 0.5f, 1}}}};
        b.doc.variables.variables.push_back(blue);
        // Lives just as long as the constructor; tests meet this library through the file saved
        // here.
        Session lib = b.session();
        run(lib, "library.publish");
        save_to(lib, path);
        DocBuilder u;
        rect = u.rect("R", 0, 0);
        // Gives the rectangle a solid red fill, so binding `fill` has a paint to act on.
        u.node(rect).fills = {model::Paint{model::SolidPaint{model::Color{1, 0, 0, 1}}}};
        user = u.session();
        run(user, "library.add", Json{{"path", path.string()}});
    }
};

TEST(LibraryVariables, ImportBindModeAndExtend) {
    VariableLibrary t;
    Session& s = t.user;
    const std::string lib = doc_of(s).libraries->enabled[0].id;
    Json imported = run(s, "library.importVariable", Json{{"library", "Colors"}, {"variable", "blue"}});
    // The local id is the library's id, a colon and the published id, so it can be worked out
    // without searching.
    EXPECT_EQ(imported["variable"], lib + ":VariableID:1");
    expect_error(s, "library.importVariable", Json{{"library", "Colors"}, {"variable", "red"}},
                 "invalid parameters for `library.importVariable`: \"Colors\" publishes no variable `red`");
    // The copy is read-only here.
    expect_error(
        s, "variable.update", Json{{"variable", imported["variable"]}, {"name", "mine"}},
        "command `variable.update` is not available right now: library components, styles and variables "
        "can't be edited in this file: edit them in their library file and publish it");

    Json bound = run(
        s, "library.bindVariable",
        Json{{"library", "Colors"}, {"variable", "VariableID:1"}, {"field", "fill"}, {"ids", ids({t.rect})}});
    // The import named the variable by its name and this call by its id. Both must lead to the
    // same copy, not to a second one.
    EXPECT_EQ(bound["variable"], imported["variable"]);
    EXPECT_EQ(node(s, t.rect)->bound->at("fill"), imported["variable"]);

    Json moded =
        run(s, "library.setVariableMode",
            Json{{"library", "Colors"}, {"collection", "Colors"}, {"mode", "Dark"}, {"ids", ids({t.rect})}});
    const std::string local_collection = moded["collection"];
    EXPECT_EQ(local_collection, lib + ":" + kColors);
    // The collection's id has the library's id in front, but the mode's id is the same as in the
    // library.
    EXPECT_EQ(node(s, t.rect)->var_modes->at(local_collection), kDark);
    // Library and collection are found here, so the unknown mode is what fails.
    expect_error(s, "library.setVariableMode",
                 Json{{"library", "Colors"}, {"collection", "Colors"}, {"mode", "Dim"}},
                 "invalid parameters for `library.setVariableMode`: no such mode");

    Json extended = run(s, "library.extendCollection", Json{{"library", "Colors"}, {"collection", "Colors"}});
    const model::Collection* own = doc_of(s).variables.collections.find(extended["id"].get<std::string>());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->name, "Colors (extended)");
    // The new collection hangs on the linked copy in this file and starts with both of its modes,
    // Light and Dark.
    EXPECT_EQ(own->extends, local_collection);
    EXPECT_EQ(own->modes.size(), 2u);
    // Extending again makes another collection, and the number keeps the two names apart.
    Json twice = run(s, "library.extendCollection", Json{{"library", "Colors"}, {"collection", "Colors"}});
    EXPECT_EQ(doc_of(s).variables.collections.find(twice["id"].get<std::string>())->name,
              "Colors (extended) 2");
}

TEST(LibraryVariables, RemovingTheLibraryDropsACopyNamedOnlyByCopiesThatGo) {
    VariableLibrary t;
    // A second library file, "Tokens": "primary" aliases "blue".
    DocBuilder b;
    b.doc.name = "Tokens";
    b.doc.variables.collections.push_back(
        model::Collection{kColors, "Colors", {{kLight, "Light"}}, std::nullopt});
    model::Variable blue;
    blue.id = "VariableID:1";
    blue.name = "blue";
    blue.collection = kColors;
    blue.values = {{kLight, model::ColorValue{{0, 0, 1, 1}}}};
    // Starts as a copy of `blue` to share its collection, then takes its own id and name and a
    // value that points back at `blue`.
    model::Variable primary = blue;
    primary.id = "VariableID:2";
    primary.name = "primary";
    primary.values = {{kLight, model::AliasValue{"VariableID:1"}}};
    b.doc.variables.variables.push_back(blue);
    b.doc.variables.variables.push_back(primary);
    Session lib = b.session();
    run(lib, "library.publish");
    const base::testing::TempFolder scratch("pelto-library");
    const fs::path path = scratch / "tokens.pelto";
    save_to(lib, path);
    Session& s = t.user;
    run(s, "library.add", Json{{"path", path.string()}});
    run(s, "library.importVariable", Json{{"library", "Tokens"}, {"variable", "primary"}});
    // Only "primary" was asked for, but its value names "blue", so both copies come in.
    ASSERT_EQ(doc_of(s).variables.variables.size(), 2u);
    run(s, "library.remove", Json{{"id", "Tokens"}});
    // Just "primary" names "blue", and "primary" goes as well, so the mention must not keep "blue"
    // alive. The link to "Colors" remains but has no copies in the file.
    EXPECT_EQ(doc_of(s).variables.variables.size(), 0u);
    EXPECT_TRUE(doc_of(s).libraries->variables.empty());
}

TEST(LibraryVariables, AliasNeedsALocalVariableOfTheSameType) {
    VariableLibrary t;
    Session& s = t.user;
    {
        model::Document& doc = document_make_mut(s.tabs[0].document);
        doc.variables.collections.push_back(model::Collection{
            "VariableCollectionId:9", "Mine", {{"VariableCollectionId:9/mode1", "One"}}, std::nullopt});
        model::Variable ink;
        ink.id = "VariableID:9";
        ink.name = "ink";
        ink.collection = "VariableCollectionId:9";
        ink.values = {{"VariableCollectionId:9/mode1", model::ColorValue{{1, 1, 1, 1}}}};
        doc.variables.variables.push_back(ink);
        // Copied from `ink` to share its collection; the type and value are then changed to a
        // number.
        model::Variable gap = ink;
        gap.id = "VariableID:10";
        gap.name = "gap";
        gap.resolved_type = model::VariableType::number;
        gap.values = {{"VariableCollectionId:9/mode1", model::NumberValue{4}}};
        doc.variables.variables.push_back(gap);
    }
    expect_error(s, "library.aliasVariable",
                 Json{{"library", "Colors"}, {"alias", "blue"}, {"variable", "nope"}},
                 "invalid parameters for `library.aliasVariable`: no local variable `nope`");
    // "blue" is a colour and "gap" a number, so the alias could give no usable value and is
    // refused.
    expect_error(s, "library.aliasVariable",
                 Json{{"library", "Colors"}, {"alias", "blue"}, {"variable", "gap"}},
                 "invalid parameters for `library.aliasVariable`: the library variable has another type");
    Json aliased =
        run(s, "library.aliasVariable", Json{{"library", "Colors"}, {"alias", "blue"}, {"variable", "ink"}});
    const model::Variable* ink = doc_of(s).variables.variables.find(std::string("VariableID:9"));
    ASSERT_NE(ink, nullptr);
    // The variable's only mode now holds an alias to the linked copy instead of the white set
    // above. The alias uses the copy's local id, as the command returned it.
    EXPECT_EQ(ink->values.at("VariableCollectionId:9/mode1"),
              model::VariableValue(model::AliasValue{aliased["variable"].get<std::string>()}));
}

}  // namespace
}  // namespace brendosta::engine::testing

namespace brendosta::engine::testing {
namespace {

TEST(LibraryServerLinks, AddWaitsForTheDownloadThenFinishes) {
    LinkedFiles t;
    Session& s = t.user;
    auto link = std::make_shared<FakeLiveLink>();
    // Makes the fake record a request and leave it open, so the test decides when the answer
    // arrives.
    link->start_requests = true;
    s.live.link = link;
    const std::string address = "wss://relay.example/f/1?token=secret";
    // The address is given with spaces around it, and the request below must carry it without
    // them.
    EXPECT_TRUE(std::holds_alternative<Pending>(
        run_deferrable_command(s, "library.add", Json{{"path", "  " + address + " "}})));
    ASSERT_EQ(link->started.size(), 1u);
    const auto* item = std::get_if<LibraryFetchItem>(&link->started[0].second);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->address, address);
    // Nothing is cached for this address yet, so the request has no known version to name.
    EXPECT_FALSE(item->version);

    // The download arrives: the command runs again and finishes.
    auto bytes = format::write_native_document(doc_of(t.library), std::nullopt);
    ASSERT_TRUE(bytes);
    // The answer is matched to its request by the id the fake recorded.
    deliver_server_answer(s, link->started[0].first,
                          LibraryFetchAnswer{{LibraryFetchResult::Kind::bytes, std::move(*bytes), {}}});
    auto done = take_finished_command(s);
    ASSERT_TRUE(done && done->result);
    EXPECT_EQ((*done->result)["path"], address);
    // Still one request: the second run of the command used the delivered answer instead of asking
    // again.
    EXPECT_EQ(link->started.size(), 1u);

    // The list asks for a newer version at most once in a few seconds: it was asked just now.
    Json listed = run(s, "library.list");
    EXPECT_EQ(listed["libraries"][0]["server"], true);
    EXPECT_EQ(listed["libraries"][0]["version"], 1);
    // `ran` records requests answered on the spot, so being empty shows that the list made none.
    EXPECT_TRUE(link->ran.empty());
    expect_error(
        s, "library.import", Json{{"library", "Nope"}, {"component", 1}},
        "invalid parameters for `library.import`: no enabled library `Nope` (library.list shows them; "
        "library.add enables one)");
}

TEST(LibraryServerLinks, WithoutAReplayTheServerIsAskedAtOnce) {
    LinkedFiles t;
    Session& s = t.user;
    auto link = std::make_shared<FakeLiveLink>();
    s.live.link = link;
    using K = LibraryFetchResult::Kind;
    auto plain = format::write_native_document(model::new_document("Plain"), std::nullopt);
    ASSERT_TRUE(plain);
    // The exact wording depends on the archive reader, so the expected text is taken from the same
    // function and just its start is checked.
    const std::string unreadable = read_server_library("not an archive").error();
    ASSERT_TRUE(unreadable.starts_with("the server sent a library that can't be read ("));
    // Each case is one way to get no library: a failed connection, an archive without a library,
    // bytes that are no archive, a server file with no library, and an answer of another kind.
    const std::pair<ServerAnswer, std::string_view> cases[] = {
        {LibraryFetchAnswer{{K::error, {}, "no route to host"}}, "no route to host"},
        {LibraryFetchAnswer{{K::bytes, *plain, {}}}, "the server sent a file without a library"},
        {LibraryFetchAnswer{{K::bytes, "not an archive", {}}}, unreadable},
        {LibraryFetchAnswer{{K::no_library, {}, {}}},
         "that file has no library on the server yet: publish it there first (Libraries ▸ Publish to "
         "server)"},
        {DirectoryAnswer{}, "the server answered something else"},
    };
    for (const auto& [answer, text] : cases) {
        // The lambda refers to the answer inside `cases`, which outlives the loop, so the fake can
        // use it during the command.
        link->answer = [&answer = answer](const ServerRequest&) { return answer; };
        expect_error(s, "library.add", Json{{"path", "wss://relay.example/f/2"}}, text);
    }
    EXPECT_EQ(link->ran.size(), std::size(cases));  // a failure is no cached library: each add asks again
}

}  // namespace
}  // namespace brendosta::engine::testing

namespace brendosta::engine::testing {
namespace {

TEST(LibraryServer, ChecksAskOnlyAboutServerLinks) {
    LinkedFiles t;
    model::Document doc = model::new_document("D");
    // One link is a file on disk and the other a server address, so a single check is expected.
    model::libraries_mut(doc).enabled = {{"a", "File", "/x/kit.pelto", 1},
                                         {"b", "Relay", " wss://relay/f/2 ", 1}};
    LibraryCache cache;
    auto checks = server_library_checks(doc, cache);
    ASSERT_EQ(checks.size(), 1u);
    // The location keeps its spaces as stored in the link, so the answer can be matched to that
    // link again.
    EXPECT_EQ(checks[0].location, " wss://relay/f/2 ");
    EXPECT_FALSE(checks[0].version);
    EXPECT_EQ(checks[0].usage.file, "D");
    cache_fetched_library(cache, " wss://relay/f/2 ", doc_of(t.library).published_library);
    // Once the library is cached, the check names the version held, so the question becomes
    // whether there is a newer one.
    EXPECT_EQ(server_library_checks(doc, cache)[0].version, 1u);
}

}  // namespace
}  // namespace brendosta::engine::testing

namespace brendosta::engine::testing {
namespace {

// A full cache makes room by dropping a failed address, however recent, before a library it holds.
TEST(LibraryServer, AFullCacheDropsErrorsBeforeALibrary) {
    LinkedFiles t;
    LibraryCache cache;
    // Stored first and therefore the oldest entry: dropping by age alone would lose it.
    cache_fetched_library(cache, "wss://relay/f/0", doc_of(t.library).published_library);
    // The loop adds as many failed addresses as the cache has places. Together with the library
    // that is one too many, so exactly one entry has to go.
    for (std::size_t i = 1; i <= kMaxCachedLibraries; ++i)
        cache_fetched_library(cache, "wss://relay/f/" + std::to_string(i), std::string("no route to host"));
    EXPECT_EQ(cache.entries.size(), kMaxCachedLibraries);
    auto kept = load_library(cache, "wss://relay/f/0", 1 << 20);
    ASSERT_TRUE(kept) << kept.error().text();
    // Compares the shared pointers, so the cache must hand back the same object and not an equal
    // copy.
    EXPECT_EQ(*kept, doc_of(t.library).published_library);
    EXPECT_FALSE(cache.entries.contains("wss://relay/f/1"));  // the oldest error went
}

}  // namespace
}  // namespace brendosta::engine::testing
