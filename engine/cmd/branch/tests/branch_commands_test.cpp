/*
 * Drives the branch commands through a Session and checks their JSON answers, their exact refusal
 * texts and the state they leave in the tabs. Each test builds its own BranchFile, so tab 0 is the
 * main file and the first branch made lands in tab 1. Many edits are written straight into a tab's
 * document instead of through a command, and the next command run carries them into the branch's
 * record. The active tab decides what a command without an id acts on, so tests set it to 0 before
 * acting as the main file.
 */
#include <filesystem>
#include <map>
#include <set>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

// Two rectangles in a one-tab session. The builder stays at hand after construction, so a test can
// add frames or styles and build the session again from it, and go on using the same layer ids.
struct BranchFile {
    DocBuilder b;
    NodeId a = 0, c = 0;
    Session s;
    BranchFile() {
        a = b.rect("A", 0, 0);
        c = b.rect("C", 20, 0);
        s = b.session();
    }
    const DocumentTab& main() const { return s.tabs[0]; }
};

TEST(Branches, CreateListOpenArchive) {
    BranchFile f;
    Session& s = f.s;
    Json first = run(s, "branch.create");
    EXPECT_EQ(first["name"], "Branch 1");
    EXPECT_EQ(first["index"], 1);
    EXPECT_EQ(s.active, 1u);
    // Create made the branch tab active, so this second call runs from a branch and is refused;
    // going back to tab 0 is what lets the next one through.
    expect_error(s, "branch.create", Json::object(),
                 "command `branch.create` is not available right now: this tab is a branch: make branches "
                 "from the main file");
    s.active = 0;
    // A name of blanks counts as no name, so the numbered default is used.
    Json second = run(s, "branch.create", Json{{"name", "   "}});
    EXPECT_EQ(second["name"], "Branch 2");
    // Made in the same millisecond or not, the ids differ and the later is never smaller.
    EXPECT_LT(std::stoull(first["id"].get<std::string>(), nullptr, 16),
              std::stoull(second["id"].get<std::string>(), nullptr, 16));
    // Making a branch is not an undo step of the main file.
    EXPECT_TRUE(f.main().history.undo.empty());

    Json listed = run(s, "branch.list");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["state"], "active");
    EXPECT_EQ(listed[0]["index"], 1);

    // The branch already has a tab, so opening it answers with that tab's index and the count
    // stays at 3: the main file and two branches.
    EXPECT_EQ(run(s, "branch.open", Json{{"id", first["id"]}})["index"], 1);
    EXPECT_EQ(s.tabs.size(), 3u);
    expect_error(s, "branch.open", Json{{"id", "zz"}},
                 "invalid parameters for `branch.open`: no branch `zz`");

    // Archiving closes the tab, 3 down to 2, but keeps the record, so the second try is refused
    // for the branch's state and not for an unknown id.
    run(s, "branch.archive", Json{{"id", first["id"]}});
    EXPECT_EQ(s.tabs.size(), 2u);
    expect_error(
        s, "branch.archive", Json{{"id", first["id"]}},
        "command `branch.archive` is not available right now: the branch was already merged or archived");
    s.active = 0;
    // On the main tab there is no branch to take as the default, so the id is required.
    expect_error(s, "branch.archive", Json::object(),
                 "invalid parameters for `branch.archive`: pass the branch `id`");
}

TEST(Branches, NewLayersOnBranchAndMainNeverShareAnId) {
    BranchFile f;
    Session& s = f.s;
    run(s, "branch.create");
    NodeId on_branch = take_new_id(document_make_mut(s.tabs[1].document));
    NodeId on_main = take_new_id(document_make_mut(s.tabs[0].document));
    EXPECT_NE(on_branch, on_main);
    // The upper 32 bits differ as well, so the two copies number their layers from separate blocks
    // rather than differing by chance.
    EXPECT_NE(on_branch >> 32, on_main >> 32);
}

TEST(Branches, MergeBringsTheBranchEditsAndUndoReopensIt) {
    BranchFile f;
    Session& s = f.s;
    const std::string id = run(s, "branch.create", Json{{"name", "Work"}})["id"];
    // Written past the command layer, which is why a command has to run before the record in the
    // main tab is looked at.
    model::node_mut(document_make_mut(s.tabs[1].document), f.a)->name = "Renamed";
    // Any command puts the branch tab's edits into its record.
    run(s, "branch.list");
    EXPECT_EQ(model::node_by_id(*s.tabs[0].branches[0].document, f.a)->name, "Renamed");

    // No id is given, so review takes the branch tab that create left active. One layer changed on
    // the branch and none on main, which leaves nothing to conflict.
    Json review = run(s, "branch.review");
    EXPECT_EQ(review["branch"]["layers"].size(), 1u);
    EXPECT_TRUE(review["main"]["layers"].empty());
    EXPECT_TRUE(review["conflicts"].empty());

    Json merged = run(s, "branch.merge");
    EXPECT_EQ(merged["merged"], true);
    EXPECT_EQ(merged["conflicts"], 0);
    EXPECT_EQ(s.tabs.size(), 1u);
    EXPECT_EQ(model::node_by_id(doc_of(s), f.a)->name, "Renamed");
    EXPECT_EQ(s.tabs[0].branches[0].state, BranchState::merged);
    EXPECT_EQ(s.tabs[0].versions.back().name, "Merged \u201cWork\u201d");
    expect_error(s, "branch.merge", Json{{"id", id}},
                 "command `branch.merge` is not available right now: the branch was merged or archived");

    // The merge is one undo step covering both the document and the branch's state: undo gives
    // back the name A and an active branch, and redo merges it once more.
    run(s, "edit.undo");
    EXPECT_EQ(model::node_by_id(doc_of(s), f.a)->name, "A");
    EXPECT_EQ(s.tabs[0].branches[0].state, BranchState::active);
    run(s, "edit.redo");
    EXPECT_EQ(s.tabs[0].branches[0].state, BranchState::merged);
}

TEST(Branches, ReviewWritesTheOriginForALayerMovedFromIt) {
    BranchFile f;
    Session& s = f.s;
    run(s, "branch.create");
    model::node_mut(document_make_mut(s.tabs[1].document), f.a)->transform = geom::Affine::translate(30, 0);
    Json review = run(s, "branch.review");
    ASSERT_EQ(review["branch"]["layers"].size(), 1u);
    const Json& rows = review["branch"]["layers"][0]["properties"];
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["property"], "transform");
    // The untouched side is written out as the full identity matrix instead of being left empty;
    // translate(30, 0) then shows as 30 in the fifth place.
    EXPECT_EQ(rows[0]["before"], "[1.0,0.0,0.0,1.0,0.0,0.0]");
    EXPECT_EQ(rows[0]["after"], "[1.0,0.0,0.0,1.0,30.0,0.0]");
}

TEST(Branches, ConflictsNeedResolutions) {
    BranchFile f;
    Session& s = f.s;
    const std::string id = run(s, "branch.create")["id"];
    model::node_mut(document_make_mut(s.tabs[1].document), f.a)->name = "On branch";
    s.active = 0;
    model::node_mut(document_make_mut(s.tabs[0].document), f.a)->name = "On main";
    // Both sides renamed the same layer, which makes one conflict whose key is the layer's id and
    // the property.
    const std::string key = std::to_string(f.a) + "/name";
    expect_error(
        s, "branch.merge", Json{{"id", id}},
        "command `branch.merge` is not available right now: resolve every conflict first (\"branch\" or "
        "\"main\" in `resolutions`): " +
            key);
    // The wrong type is reported first, although the conflict is still unresolved.
    expect_error(s, "branch.merge", Json{{"id", id}, {"resolutions", Json::array()}},
                 "invalid parameters for `branch.merge`: `resolutions` is an object: {<conflict key>: "
                 "\"branch\" | \"main\"}");
    // The two words are matched by exact case, and the refusal names the key whose value was
    // wrong.
    expect_error(
        s, "branch.merge", Json{{"id", id}, {"resolutions", Json{{key, "Branch"}}}},
        "invalid parameters for `branch.merge`: the resolution of `" + key + "` is \"branch\" or \"main\"");
    Json review = run(s, "branch.review", Json{{"id", id}});
    ASSERT_EQ(review["conflicts"].size(), 1u);
    EXPECT_EQ(review["conflicts"][0]["key"], key);

    // Choosing main for the only conflict replaces the branch's own name with the one from main,
    // in the open branch tab, and that tab's undo history is empty afterwards.
    Json updated = run(s, "branch.updateFromMain", Json{{"id", id}, {"resolutions", Json{{key, "main"}}}});
    EXPECT_EQ(updated["updated"], true);
    EXPECT_EQ(model::node_by_id(*s.tabs[1].document, f.a)->name, "On main");
    EXPECT_TRUE(s.tabs[1].history.undo.empty());
}

TEST(Branches, ReviewListsFileRowsAndWhatEachSideWants) {
    BranchFile f;
    model::Style brand;
    brand.id = "S:1";
    brand.name = "Brand";
    brand.kind = model::StylePaint{};
    // The style has to be in the file before the branch is made, so that it is part of the base
    // both sides are compared with. The session is built again because the first one was made
    // without it.
    f.b.doc.styles.push_back(brand);
    f.s = f.b.session();
    Session& s = f.s;
    const std::string id = run(s, "branch.create")["id"];
    model::Document& branch = document_make_mut(s.tabs[1].document);
    model::node_mut(branch, f.a)->name = "On branch";
    branch.styles.mutate("S:1")->name = "Brand blue";
    model::Style extra = brand;
    extra.id = "S:2";
    // Ten characters more than a row shows: the expected text below has 60 of them.
    extra.name = std::string(70, 'x');
    branch.styles.push_back(extra);
    branch.document_colors.push_back(model::Color{1, 0, 0, 1});
    s.active = 0;
    model::Document& main = document_make_mut(s.tabs[0].document);
    model::node_mut(main, f.a)->name = "On main";
    main.styles.erase("S:1");

    Json review = run(s, "branch.review", Json{{"id", id}});
    // Turns the rows into strings such as "Changed Document colors" in a multiset, so their order
    // does not matter but a repeated row would still count.
    auto rows = [](const Json& list) {
        std::multiset<std::string> out;
        for (const Json& r : list)
            out.insert(r["change"].get<std::string>() + " " + r["what"].get<std::string>());
        return out;
    };
    EXPECT_EQ(rows(review["branch"]["document"]),
              (std::multiset<std::string>{"Changed style \u201cBrand blue\u201d",
                                          "Added style \u201c" + std::string(60, 'x') + "\u201d",
                                          "Changed Document colors"}));
    // Main no longer has the style, so its row shows the old name, while the branch's row above
    // shows the new one.
    EXPECT_EQ(rows(review["main"]["document"]),
              (std::multiset<std::string>{"Removed style \u201cBrand\u201d"}));

    std::map<std::string, Json> conflicts;
    for (const Json& c : review["conflicts"])
        conflicts[c["key"]] = c;
    ASSERT_EQ(conflicts.size(), 2u) << review["conflicts"].dump();
    const std::string name_key = std::to_string(f.a) + "/name";
    // A layer's conflict carries the layer's id and its name on main, and the two sides are the
    // property's values themselves.
    EXPECT_EQ(conflicts[name_key], (Json{{"key", name_key},
                                         {"id", f.a},
                                         {"name", "On main"},
                                         {"property", "name"},
                                         {"branch", "On branch"},
                                         {"main", "On main"}}));
    // A style is not a layer, so there is no id, and the sides tell what was done to it instead of
    // giving values. The name is the branch's, as main has erased the style.
    EXPECT_EQ(conflicts["style/S:1"], (Json{{"key", "style/S:1"},
                                            {"name", "Brand blue"},
                                            {"property", "style"},
                                            {"branch", "Changed"},
                                            {"main", "Removed"}}));
}

TEST(Branches, MovesOnBothSidesShowWhereEachPutTheLayer) {
    BranchFile f;
    const NodeId left = f.b.frame("Left", 0, 100, 50, 50);
    const NodeId right = f.b.frame("Right", 100, 100, 50, 50);
    f.s = f.b.session();
    Session& s = f.s;
    const std::string id = run(s, "branch.create")["id"];
    // The branch tab is still active here, so this moves the layer on the branch; the same layer
    // then goes to the other frame on main.
    run(s, "node.reparent", Json{{"ids", ids({f.a})}, {"parent", left}});
    s.active = 0;
    run(s, "node.reparent", Json{{"ids", ids({f.a})}, {"parent", right}});
    Json review = run(s, "branch.review", Json{{"id", id}});
    const std::string key = std::to_string(f.a) + "/parent";
    const Json* moved = nullptr;
    for (const Json& c : review["conflicts"])
        if (c["key"] == key) moved = &c;
    // Only the parent key is looked for, so further conflicts from the same moves would not fail
    // the test.
    ASSERT_NE(moved, nullptr) << review["conflicts"].dump();
    EXPECT_EQ((*moved)["property"], "place in layers") << moved->dump();
    // Each side is given as the name of the frame the layer went into, not as an id.
    EXPECT_EQ((*moved)["branch"], "Left");
    EXPECT_EQ((*moved)["main"], "Right");
}

TEST(Branches, SavedReopenedAndMerged) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("pelto-branches-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "file.pelto").string();
    BranchFile f;
    Session& s = f.s;
    const std::string id = run(s, "branch.create", Json{{"name", "Work"}})["id"];
    model::node_mut(document_make_mut(s.tabs[1].document), f.c)->name = "From branch";
    s.active = 0;
    // Saved from the main tab while the branch tab is open. The edit above was made directly, so
    // the save itself has to carry it into the branch's record.
    run(s, "file.saveAs", Json{{"path", path}});

    Session reopened;
    run(reopened, "file.open", Json{{"path", path}});
    // The file opens as one tab: the branch comes back as a record without a tab, and the merge
    // below works from that record.
    ASSERT_EQ(reopened.tabs.size(), 1u);
    Json listed = run(reopened, "branch.list");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["id"], id);
    run(reopened, "branch.merge", Json{{"id", id}});
    EXPECT_EQ(model::node_by_id(doc_of(reopened), f.c)->name, "From branch");

    run(reopened, "file.save");
    // A third session reads the file again, so the merged state is checked as saved and not as
    // held in memory.
    Session again;
    run(again, "file.open", Json{{"path", path}});
    EXPECT_EQ(run(again, "branch.list")[0]["state"], "merged");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace brendosta::engine::testing
